// Line types laid along 2D polylines.
#include "pexal/PV_Line_Type_Painter.h"

#include "testing/Recording_Renderer.h"

#include "pexal/PX_Line_Type.h"
#include "pexal/PX_Rendition.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

using cgtest::Recording_Renderer;
using namespace pv_linetype;

namespace {

PX_Line_Type_Pattern pattern(std::vector<double> const& v)
{
    return PX_Line_Type_Pattern::create(v.data(), int(v.size()), 0);
}

struct Drawn {
    std::vector<std::vector<PX_Point>> lines;
    bool set_removed = true;
};

template <class P>
Drawn lay(PX_Line_Type_Set const& set, std::vector<P> const& points, double margin = -1.0)
{
    auto rec = Recording_Renderer::make(10, 10, {});
    PX_Rendition r(rec.get());
    r.set_line_type(set);
    Drawn out;
    DrawPolylineWithLineType(&r, int(points.size()), points.data(), [&](PX_Rendition const* copy, int n, P const* p) {
        out.set_removed = out.set_removed && copy->line().line_type.data() == nullptr;
        std::vector<PX_Point> line;
        for (int i = 0; i < n; ++i)
            line.push_back(PX_Point{float(p[i].x), float(p[i].y), float(p[i].z)});
        out.lines.push_back(line);
    }, margin);
    return out;
}

PX_Line_Type_Set single(PX_Line_Type const& t, int slots = 1)
{
    PX_Line_Type_Set set;
    set.add(t);
    set.writeable()->scale = 1.0;
    set.writeable()->entry_count = slots;
    return set;
}

}  // namespace

TEST(LineTypes, CommonModeRunsThePatternAcrossVertices)
{
    PX_Line_Type const t(0, 0, 0, 1, pattern({10, -5}));
    Drawn const d = lay(single(t), std::vector<PX_Point>{{0, 0, 0}, {18, 0, 0}, {18, 20, 0}});
    ASSERT_EQ(d.lines.size(), 3u);
    EXPECT_TRUE(d.set_removed);
    // The dash [0, 10], then the dash [15, 25) crossing the vertex at 18 as one polyline, then [30, 38].
    ASSERT_EQ(d.lines[0].size(), 2u);
    EXPECT_EQ(d.lines[0][1].x, 10.0f);
    ASSERT_EQ(d.lines[1].size(), 3u);
    EXPECT_EQ(d.lines[1][0].x, 15.0f);
    EXPECT_EQ(d.lines[1][1].x, 18.0f);
    EXPECT_EQ(d.lines[1][2].y, 7.0f);
    EXPECT_EQ(d.lines[2][0].y, 12.0f);
    EXPECT_EQ(d.lines[2][1].y, 20.0f);
}

TEST(LineTypes, SeparateModeSkipsSlotsAndStartsEachSegmentAfresh)
{
    PX_Line_Type_Pattern const p = pattern({4, -4});
    PX_Line_Type_Set set;
    set.add(PX_Line_Type(0, 0, 0, 1, p));
    set.add(PX_Line_Type(0, 0, 0, 1, p));
    set.add(PX_Line_Type::None);  // the third element: solid
    static int skip[1] = {1};
    PX_Line_Type_Set_Data* s = set.writeable();
    s->scale = 1.0;
    s->entry_count = 3;
    s->skip_count = 1;
    s->skip_list = skip;
    Drawn const d = lay(set, std::vector<PX_Point>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    // Segment 1 dashed [0, 4], [8, 10]; segment 2 solid, joined to the last dash at the vertex.
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0][1].x, 4.0f);
    ASSERT_EQ(d.lines[1].size(), 3u);
    EXPECT_EQ(d.lines[1][2].y, 10.0f);

    // A point count that does not match the slots draws nothing; 2-point lines use the slots too.
    EXPECT_TRUE(lay(set, std::vector<PX_Point>{{0, 0, 0}, {10, 0, 0}}).lines.empty());

    // Entry counts that cannot match the points, the greatest included, draw nothing.
    for (int entries : {INT_MAX, INT_MIN, 0}) {
        s->entry_count = entries;
        EXPECT_TRUE(lay(set, std::vector<PX_Point>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}).lines.empty());
    }
    s->entry_count = 3;

    // Slots past the elements, up to the greatest first index, are solid.
    for (int first : {3, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(first);
        s->first_index = first;
        Drawn const solid = lay(set, std::vector<PX_Point>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
        ASSERT_EQ(solid.lines.size(), 1u);
        EXPECT_EQ(solid.lines[0].size(), 3u);
    }
}

TEST(LineTypes, StartAndEndPartsAndDotPatterns)
{
    // A start length beyond the line: all of it is the solid start part.
    Drawn d = lay(single(PX_Line_Type(50, 0, 0, 1, pattern({1, -1}))), std::vector<PX_Point>{{0, 0, 0}, {20, 0, 0}});
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_EQ(d.lines[0][1].x, 20.0f);

    // Dots and gaps with start and end parts: one dot at each end of those parts.
    d = lay(single(PX_Line_Type(3, 3, 0, 1, pattern({0, -2}))), std::vector<PX_Point>{{0, 0, 0}, {20, 0, 0}});
    ASSERT_GE(d.lines.size(), 2u);
    EXPECT_EQ(d.lines.front()[0].x, 0.0f);
    EXPECT_EQ(d.lines.front()[1].x, 0.0f);
    EXPECT_EQ(d.lines.back()[0].x, 20.0f);
    for (auto const& l : d.lines)
        EXPECT_EQ(l[0].x, l[1].x);  // dots only

    // A dot entry followed by a dash: the dot's point starts the dash.
    d = lay(single(PX_Line_Type(0, 0, 0, 1, pattern({0, 5, -5}))), std::vector<PX_Point>{{0, 0, 0}, {8, 0, 0}});
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_EQ(d.lines[0].size(), 2u);
    EXPECT_EQ(d.lines[0][1].x, 5.0f);
}

TEST(LineTypes, OffsetsIntegerPointsAndHostilePatternsEnd)
{
    // An offset of three and a half cycles: the line starts 5 into the dash [0, 6) of the cycle.
    Drawn d = lay(single(PX_Line_Type(0, 0, 35, 1, pattern({6, -4}))), std::vector<PX_Point>{{0, 0, 0}, {20, 0, 0}});
    ASSERT_GE(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0][1].x, 1.0f);
    EXPECT_EQ(d.lines[1][0].x, 5.0f);

    // A huge offset ends, with the same phase as its remainder.
    d = lay(single(PX_Line_Type(0, 0, 1e15 + 5, 1, pattern({6, -4}))), std::vector<PX_Point>{{0, 0, 0}, {20, 0, 0}});
    ASSERT_GE(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0][1].x, 1.0f);
    EXPECT_EQ(d.lines[1][0].x, 5.0f);

    // Integer points: piece ends truncated toward zero.
    Drawn const di = lay(single(PX_Line_Type(0, 0, 0, 1, pattern({2.7, -10}))),
                         std::vector<PX_DCI_Point>{{0, 0, 0}, {-20, 0, 0}});
    ASSERT_FALSE(di.lines.empty());
    EXPECT_EQ(di.lines[0][1].x, -2.0f);

    // Scale 0, zero-sum and far too fine patterns end, laid solid.
    PX_Line_Type_Set zero = single(PX_Line_Type(0, 0, 0, 1, pattern({2, -2})));
    zero.writeable()->scale = 0.0;
    EXPECT_EQ(lay(zero, std::vector<PX_Point>{{0, 0, 0}, {1e6f, 0, 0}}).lines.size(), 1u);
    EXPECT_EQ(lay(single(PX_Line_Type(0, 0, 0, 1e-9, pattern({2, -2}))),
                  std::vector<PX_Point>{{0, 0, 0}, {1e6f, 0, 0}})
                  .lines.size(),
              1u);
    EXPECT_EQ(lay(single(PX_Line_Type(0, 0, 0, 1, pattern({0, 0}))), std::vector<PX_Point>{{0, 0, 0}, {100, 0, 0}})
                  .lines.size(),
              1u);
}

TEST(LineTypes, SeededHostilePatternsOffsetsAndScalesAlwaysEnd)
{
    std::mt19937 rng(4242);
    auto pick = [&](std::initializer_list<double> values) {
        return *(values.begin() + std::ptrdiff_t(rng() % values.size()));
    };
    long pieces = 0;
    for (int round = 0; round < 200; ++round) {
        std::vector<double> entries;
        int const n = int(rng() % 6);
        for (int i = 0; i < n; ++i)
            entries.push_back(pick({0.0, 1e-9, 0.3, 5.0, -2.0, -1e-7, 1e6}));
        PX_Line_Type const t(pick({0.0, 3.0, 1e9}), pick({0.0, 2.0}), pick({0.0, 7.5, 1e15, 1e300, -4.0, NAN}),
                             pick({1.0, 0.0, 1e-12, 1e12}), PX_Line_Type_Pattern::create(entries.data(), n, 0));
        PX_Line_Type_Set set = single(t, 2);
        set.writeable()->scale = pick({1.0, 0.0, 1e-6, 3.0});
        std::vector<PX_Point> points;
        int const count = 2 + int(rng() % 3);
        for (int i = 0; i < count; ++i)
            points.push_back(PX_Point{float(pick({0.0, 10.0, -1e7, 3e8})), float(pick({0.0, 5.0, 1e6})), 0.0f});
        Drawn const d = lay(set, points);
        for (auto const& line : d.lines)
            pieces += long(line.size());
    }
    EXPECT_LT(pieces, 4L << 20);  // bounded however fine the pattern
}

// Given how far beyond the window (here 10 x 10) pieces can reach it, whole
// passes of the pattern beyond that are passed over: a fine pattern along a
// long line lays a bounded number of pieces, and every piece near the window
// is the one laid without the bound (same phase, the same points but for the
// rounding of the step over the passes), at the vertices too.
TEST(LineTypes, PassesBeyondTheReachOfTheWindowAreNotLaid)
{
    PX_Line_Type_Pattern const p = pattern({3, -1, 0, -2});
    std::vector<PX_Point> const line{{-5000, 3, 0}, {5000, 8, 0}, {-3000, 6, 0}, {40, -4000, 0}};
    double const margin = 4.0;
    auto near = [&](std::vector<PX_Point> const& piece) {
        for (PX_Point const& q : piece) {
            if (q.x >= -margin && q.x <= 9 + margin && q.y >= -margin && q.y <= 9 + margin)
                return true;
        }
        return false;
    };
    struct Case {
        char const* name;
        PX_Line_Type_Set set;
    };
    PX_Line_Type_Set separate;
    separate.add(PX_Line_Type(0, 0, 0, 0.25, p));
    separate.add(PX_Line_Type(2, 1, 0.7, 0.5, p));
    separate.add(PX_Line_Type(0, 0, 1.3, 0.25, p));
    separate.writeable()->scale = 1.0;
    separate.writeable()->entry_count = 3;
    Case const cases[] = {
        {"common", single(PX_Line_Type(5, 7, 1.5, 0.25, p))},
        {"separate", separate},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn const all = lay(c.set, line);
        Drawn const bounded = lay(c.set, line, margin);
        EXPECT_GT(all.lines.size(), 10000u);
        EXPECT_LT(bounded.lines.size(), 300u);
        std::vector<std::vector<PX_Point>> seen_all, seen_bounded;
        for (auto const& piece : all.lines)
            if (near(piece))
                seen_all.push_back(piece);
        for (auto const& piece : bounded.lines)
            if (near(piece))
                seen_bounded.push_back(piece);
        EXPECT_GT(seen_all.size(), 20u);
        ASSERT_EQ(seen_bounded.size(), seen_all.size());
        for (std::size_t i = 0; i < seen_all.size(); ++i) {
            ASSERT_EQ(seen_bounded[i].size(), seen_all[i].size());
            for (std::size_t k = 0; k < seen_all[i].size(); ++k) {
                EXPECT_NEAR(seen_bounded[i][k].x, seen_all[i][k].x, 1e-3);
                EXPECT_NEAR(seen_bounded[i][k].y, seen_all[i][k].y, 1e-3);
            }
        }
    }
}

// Lengths run along the line in depth too: a segment that runs mostly in
// depth holds many passes within a few pixels of the screen. A pass shorter
// across the screen than can be drawn lays the part solid, as a pattern that
// fine on the screen itself does.
TEST(LineTypes, PassesFinerThanAPixelAcrossTheScreenLaySolid)
{
    PX_Line_Type const t(0, 0, 0, 1, pattern({3, -1}));
    Drawn const deep = lay(single(t), std::vector<PX_Point>{{0, 0, 0}, {10, 0, 1e6f}});
    ASSERT_EQ(deep.lines.size(), 1u);
    EXPECT_EQ(deep.lines[0].back().x, 10.0f);
    // A slant in depth that leaves passes of a pixel or more still lays them.
    Drawn const slant = lay(single(t), std::vector<PX_Point>{{0, 0, 0}, {40, 0, 30}});
    EXPECT_EQ(slant.lines.size(), 13u);  // 50 units along the line: 12.5 passes
}
