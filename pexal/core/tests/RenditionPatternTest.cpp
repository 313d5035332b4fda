#include "pexal/PX_Cutting_Plane.h"
#include "pexal/PX_Matrix.h"
#include "pexal/PX_Pattern.h"
#include "pexal/PX_Shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<int16_t> dash_array(PX_Dash_Pattern const& p)
{
    int16_t const* a = p.pattern();
    return std::vector<int16_t>(a, a + p.count() + 3);
}

TEST(DashPattern, LayoutWithAndWithoutLength)
{
    int16_t const dashes[] = {4, 2};
    struct Case {
        int16_t length;
        std::vector<int16_t> expected;
    } const cases[] = {
        {0, {6, 2, 4, 2, -1}},
        {-3, {6, 2, 4, 2, -1}},
        {10, {10, 2, 4, 2, -1}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(dash_array(PX_Dash_Pattern(2, dashes, c.length)), c.expected) << c.length;
}

TEST(DashPattern, DegenerateCountsMakeAnEmptyPattern)
{
    int16_t const dashes[] = {4, 2};
    EXPECT_EQ(dash_array(PX_Dash_Pattern(0, dashes, 0)), (std::vector<int16_t>{0, 0, -1}));
    EXPECT_EQ(dash_array(PX_Dash_Pattern(-5, dashes, 7)), (std::vector<int16_t>{7, 0, -1}));
    EXPECT_EQ(dash_array(PX_Dash_Pattern(3, nullptr, 0)), (std::vector<int16_t>{0, 0, -1}));
}

TEST(DashPattern, SumWrapsIn16Bits)
{
    int16_t const dashes[] = {30000, 30000};
    PX_Dash_Pattern p(2, dashes, 0);
    EXPECT_EQ(p.length(), static_cast<int16_t>(60000));
}

TEST(DashPattern, CopyIsIndependent)
{
    int16_t const dashes[] = {3, 1, 1, 1};
    PX_Dash_Pattern p(4, dashes, 0);
    PX_Dash_Pattern_Data* c = p.data()->copy();
    EXPECT_NE(c->array, p.data()->array);
    EXPECT_NE(c->serial_id(), p.data()->serial_id());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(c->array[i], p.pattern()[i]);
    delete c;
}

TEST(FillPattern, CopiedAndBorrowedBits)
{
    unsigned char bits[] = {0xAA, 0x55, 0x0F, 0xF0};
    PX_Fill_Pattern copied(9, 2, bits, true);
    EXPECT_EQ(copied.padding(), 2);
    EXPECT_EQ(copied.width(), 9);
    EXPECT_EQ(copied.height(), 2);
    EXPECT_NE(copied.pattern(), bits);
    bits[0] = 0;
    EXPECT_EQ(copied.pattern()[0], 0xAA);
    EXPECT_EQ(copied.pattern()[3], 0xF0);

    PX_Fill_Pattern borrowed(8, 4, bits, false);
    EXPECT_EQ(borrowed.pattern(), bits);
    EXPECT_EQ(borrowed.padding(), 1);
    // A copy of a borrowing body still borrows.
    PX_Fill_Pattern_Data* c = borrowed.data()->copy();
    EXPECT_EQ(c->bits, bits);
    EXPECT_FALSE(c->owns_bits);
    delete c;
    // A copy of an owning body owns its own bits.
    PX_Fill_Pattern_Data* d = copied.data()->copy();
    EXPECT_NE(d->bits, copied.data()->bits);
    EXPECT_EQ(d->bits[1], 0x55);
    delete d;
}

TEST(FillPattern, NegativeSizesCountAsEmpty)
{
    unsigned char bits[] = {1};
    PX_Fill_Pattern p(-4, -2, bits, true);
    EXPECT_EQ(p.width(), 0);
    EXPECT_EQ(p.height(), 0);
    EXPECT_EQ(p.padding(), 0);
}

TEST(ParallelLineSet, TotalLengthAndDeepCopies)
{
    struct Case {
        std::vector<float> dashes;
        float total;
    } const cases[] = {{{}, 1.0f}, {{0.5f, -0.25f}, 0.25f}, {{2.0f, 1.0f, 3.0f}, 6.0f}};
    for (auto const& c : cases) {
        PX_Parallel_Line_Set s(1, 2, 0.5f, 3, 0.1f, static_cast<int>(c.dashes.size()),
                               c.dashes.empty() ? nullptr : c.dashes.data());
        EXPECT_FLOAT_EQ(s.total_length, c.total);
        EXPECT_EQ(s.dashes == nullptr, c.dashes.empty());
        PX_Parallel_Line_Set t(s);
        EXPECT_FLOAT_EQ(t.total_length, c.total);
        if (!c.dashes.empty()) {
            EXPECT_NE(t.dashes, s.dashes);
            EXPECT_EQ(t.dashes[0], c.dashes[0]);
        }
        PX_Parallel_Line_Set u;
        u = s;
        u = u;  // self-assignment keeps the set
        EXPECT_EQ(u.dash_count, s.dash_count);
        EXPECT_FLOAT_EQ(u.spacing, 3.0f);
    }
}

TEST(HatchPattern, CopiedAndBorrowedSets)
{
    float const dashes[] = {1.0f, 2.0f};
    PX_Parallel_Line_Set sets[2] = {PX_Parallel_Line_Set(0, 0, 0.0f, 2, 0, 2, dashes),
                                    PX_Parallel_Line_Set(1, 1, 1.5f, 4, 0, 0, nullptr)};
    PX_Hatch_Pattern copied(2, sets, true);
    EXPECT_EQ(copied.count(), 2);
    EXPECT_NE(copied.line_sets(), sets);
    EXPECT_NE(copied.line_sets()[0].dashes, sets[0].dashes);
    EXPECT_FLOAT_EQ(copied.line_sets()[0].total_length, 3.0f);
    EXPECT_FLOAT_EQ(copied.line_sets()[1].angle, 1.5f);

    PX_Hatch_Pattern borrowed(2, sets, false);
    EXPECT_EQ(borrowed.line_sets(), sets);
    PX_Hatch_Pattern_Data* c = copied.data()->copy();
    EXPECT_NE(c->line_sets, copied.line_sets());
    EXPECT_FLOAT_EQ(c->line_sets[0].dashes[1], 2.0f);
    delete c;

    PX_Hatch_Pattern none(3, nullptr, false);
    EXPECT_EQ(none.count(), 0);
    PX_Hatch_Pattern defaults(2, nullptr, true);
    EXPECT_EQ(defaults.count(), 2);
    EXPECT_FLOAT_EQ(defaults.line_sets()[1].spacing, 1.0f);
}

TEST(CuttingPlanes, ConstructionWidensAndNarrows)
{
    PX_Cutting_Plane f(PX_Plane{1, 0, 0, -2});
    EXPECT_EQ(f->plane_d.d, -2.0);
    PX_Cutting_Plane d(PX_Plane_D{0, 1, 0, 0.5});
    EXPECT_FLOAT_EQ(d->plane.d, 0.5f);
}

TEST(CuttingPlanes, SetKeepsOrderAndCopiesForReal)
{
    PX_Cutting_Plane a(PX_Plane{1, 0, 0, 0}), b(PX_Plane{0, 1, 0, 0});
    PX_Cutting_Plane_Set set(a);
    set->add(b);
    EXPECT_EQ(set.count(), 2);
    EXPECT_EQ(set->first()->handle.data(), a.data());
    EXPECT_EQ(set->last()->handle.data(), b.data());

    // A shared set survives a copy-on-write step with all its planes.
    PX_Cutting_Plane_Set other = set;
    PX_Cutting_Plane_Set_Data* const before = set.data();
    PX_Cutting_Plane_Set_Data* const after = set.writeable(false);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->count(), 2);
    EXPECT_EQ(after->first()->handle.data(), a.data());
    EXPECT_EQ(other.data(), before);

    PX_Cutting_Plane_Set empty;
    empty.allocate();
    EXPECT_EQ(empty.count(), 0);
}

TEST(CuttingPlanes, ScreenPlanesFollowTheMatrixState)
{
    PX_Cutting_Plane p(PX_Plane{1, 0, 0, -1});  // x = 1
    PX_Cutting_Plane_Set set(p);
    PX_Matrix m;
    m.translate(2.0f, 0.0f, 0.0f);
    set->validate_screen_planes(m);
    // x = 1 moved by +2 is x = 3.
    PX_Plane const s = p->screen_plane;
    ASSERT_NE(s.a, 0.0f);
    EXPECT_NEAR(-s.d / s.a, 3.0f, 1e-5f);
    uint32_t const serial = set->serial_id();

    // Same matrix state: nothing recomputed.
    p->screen_plane = PX_Plane{9, 9, 9, 9};
    set->validate_screen_planes(m);
    EXPECT_EQ(p->screen_plane.a, 9.0f);
    EXPECT_EQ(set->serial_id(), serial);

    // The matrix changes: recomputed.
    m.translate(1.0f, 0.0f, 0.0f);
    set->validate_screen_planes(m);
    EXPECT_NEAR(-p->screen_plane.d / p->screen_plane.a, 4.0f, 1e-5f);
}

TEST(ShapeCoordinates, RoundingTable)
{
    struct Case {
        float v;
        int32_t expected;
    } const cases[] = {{2.5f, 3}, {-2.5f, -2}, {0.49f, 0}, {-2.4999f, -2}, {-0.6f, -1},
                       {1e20f, 2147483520}, {-1e20f, -2147483520}, {NAN, 0}};
    for (auto const& c : cases)
        EXPECT_EQ(PV_Round_Shape_Coordinate(c.v), c.expected) << c.v;
}

}  // namespace
