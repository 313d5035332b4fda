#include "pexal/PX_Rendition.h"
#include "pexal/PX_Selector.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PV_Standard_Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A selector whose DCI polyline hit test reports the proximity and outside flag
// it is told; a polyline of fewer than two points never hits.
class Test_Selector : public PX_Selector_Data {
public:
    Test_Selector() { set_action<PX_Action::Draw_DCI_Polyline>(&hit_test); }
    int establish_configuration() override { return 0; }

    float next_proximity = 0.0f;
    bool next_missed = false;
    bool armed = true;
    int hit_tests = 0;

    static void hit_test(PX_Renderer_Data const* owner, PX_Rendition const*, int count, PX_DCI_Point const* points)
    {
        auto* s = static_cast<Test_Selector*>(const_cast<PX_Renderer_Data*>(owner));
        ++s->hit_tests;
        if (!s->armed || count < 2 || points == nullptr)
            return;
        s->hit = true;
        s->missed = s->missed || s->next_missed;
        s->proximity = s->next_proximity;
    }

    // One primitive broken into pieces that each reach the hit test.
    void draw(float p, int pieces = 1, bool outside = false)
    {
        PX_DCI_Point const line[2] = {{0, 0, 0}, {5, 5, 0}};
        next_proximity = p;
        next_missed = outside;
        begin_primitive();
        for (int i = 0; i < pieces; ++i)
            PV_Call_Action<PX_Action::Draw_DCI_Colorized_Polyline>(*this, &rendition(), 2, line, nullptr, true);
        end_primitive();
    }

    PX_Rendition const& rendition()
    {
        if (m_rendition == nullptr) {
            own_renderer_options().set_window_size(PX_Int_XY{100, 100});
            establish_all();
            m_rendition.reset(new PX_Rendition(this));
        }
        return *m_rendition;
    }

    std::vector<PX_Selector_Item> drain()
    {
        std::vector<PX_Selector_Item> items;
        PX_Selector_Item item;
        while (show_next_selection_item(&item))
            items.push_back(item);
        return items;
    }

private:
    std::unique_ptr<PX_Rendition> m_rendition;
};

struct Selector_Fixture : ::testing::Test {
    PX_Pointer<Test_Selector> holder{new Test_Selector()};
    Test_Selector& s = *holder;
    int a = 0, b = 0, c = 0;
};

TEST_F(Selector_Fixture, OptionMarksTheSelector)
{
    PX_Option* const own = s.own_option_table().find(PX_String(L"Is Selector"));
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->is_local());
    EXPECT_NE(s.current_option_table().find(PX_String(L"Is Selector")), nullptr);
    EXPECT_EQ(s.action(PX_Action::Draw_2D_Polyline).owner, &s);
    EXPECT_EQ(s.action(PX_Action::Draw_2D_Polyline).flag, PX_Action_Entry::Own);
    PX_Action_Routine const wrapper = s.action(PX_Action::Draw_2D_Polyline).function;
    (void)s.rendition();  // establishes the selector
    EXPECT_EQ(s.action(PX_Action::Draw_2D_Polyline).function, wrapper);
    EXPECT_EQ(s.action(PX_Action::Draw_DC_Colorized_Polyline).owner, &s);
}

template <class F>
PX_Action_Routine routine(F f)
{
    return reinterpret_cast<PX_Action_Routine>(f);
}

TEST(SelectorActions, NamedActionsSitInTheirSlots)
{
    PX_Pointer<PX_Selector_Data> holder(new Test_Selector());
    PX_Selector_Data const& s = *holder;
    using Null_DC16 = void (*)(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int,
                               unsigned short const*);
    using Null_Clear = void (*)(PX_Renderer_Data const*, PX_Rendition const*);
    struct Case {
        int slot;
        PX_Action_Routine function;
    };
    Case const cases[] = {
        {PX_Action::Draw_3D_Tristrip, routine(&Select_3D_Tristrip)},
        {PX_Action::Draw_3D_Polygon, routine(&Select_3D_Polygon)},
        {PX_Action::Draw_2D_Polytriangle, routine(&Select_2D_Polytriangle)},
        {PX_Action::Draw_DCI_Colorized_Polytriangle, routine(&Select_DCI_Colorized_Polytriangle)},
        {PX_Action::Draw_2DI_Textured_Polytriangle, routine(&Select_2DI_Textured_Polytriangle)},
        {PX_Action::Draw_DC_Gouraud_Polyline, routine(&Select_DC_Gouraud_Polyline)},
        {PX_Action::Draw_2D_Textured_Polymarker, routine(&Select_2D_Textured_Polymarker)},
        {PX_Action::Draw_DCI_Elliptical_Arc, routine(&Select_DCI_Elliptical_Arc)},
        {PX_Action::Draw_2DI_Dot, routine(&Select_2DI_Dot)},
        {PX_Action::Draw_2D_Text_Wide, routine(&Select_2D_Text_Wide)},
        {PX_Action::Draw_DCI_RGB32_Image, routine(&Select_DCI_RGB32_Image)},
        {PX_Action::Draw_DC_Bitonal_Image, routine(&Select_DC_Bitonal_Image)},
        {PX_Action::Draw_DC_Depth16_Image, routine(static_cast<Null_DC16>(&null_function))},
        {PX_Action::Clear_Z_Buffer, routine(static_cast<Null_Clear>(&null_function))},
        {PX_Action::Clear_Drawing_Buffer, routine(static_cast<Null_Clear>(&null_function))},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(s.action(c.slot).function, c.function) << c.slot;
        EXPECT_EQ(s.action(c.slot).owner, &s) << c.slot;
        EXPECT_EQ(s.action(c.slot).flag, PX_Action_Entry::Own) << c.slot;
    }
    // Slots without a selector action keep the device's standard actions.
    EXPECT_EQ(s.action(PX_Action::Draw_DC_CMYK32_Image).function,
              routine(&PV_Standard_Draw_DC_CMYK32_Image));
    EXPECT_EQ(s.action(PX_Action::Draw_3D_Shell).function, routine(&PV_Standard_Draw_3D_Shell));
}

TEST_F(Selector_Fixture, ForwardingActionCarriesTheGeometryToThePlainAction)
{
    s.begin_picture(nullptr);
    PX_DCI_Point const line[2] = {{0, 0, 0}, {5, 5, 0}};
    PX_RGB32 const colors[2] = {PX_RGB32(0xFF0000FFu), PX_RGB32(0xFF00FF00u)};
    s.next_proximity = 2.0f;
    Select_DCI_Gouraud_Polyline(&s, &s.rendition(), 2, line, colors);
    EXPECT_EQ(s.hit_tests, 1);
    EXPECT_TRUE(s.hit);
}

TEST_F(Selector_Fixture, OrderAndNearestOnly)
{
    for (bool nearest : {false, true}) {
        s.begin_picture(nullptr);
        s.nearest_only = nearest;
        s.set_selection_key(&a, 0);
        s.set_selection_key(&b, 1);
        s.draw(5.0f);
        s.draw(3.0f);
        auto const items = s.drain();
        ASSERT_EQ(items.size(), nearest ? 1u : 2u) << nearest;
        EXPECT_FLOAT_EQ(items[0].proximity, 3.0f);
        EXPECT_EQ(items[0].primitive_ordinal, 2);
        EXPECT_EQ(items[0].key_count, 2);
        EXPECT_EQ(items[0].keys[1], &b);
        if (!nearest) {
            EXPECT_FLOAT_EQ(items[1].proximity, 5.0f);
        }
    }
}

TEST_F(Selector_Fixture, NearestOnlyKeepsOtherKeyPaths)
{
    s.begin_picture(nullptr);
    s.nearest_only = true;
    s.set_selection_key(&a, 0);
    s.draw(4.0f);
    s.set_selection_key(&b, 0);
    s.draw(6.0f);
    s.set_selection_key(&a, 0);
    s.draw(9.0f);  // farther than the recorded hit of a: dropped
    auto const items = s.drain();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].keys[0], &a);
    EXPECT_EQ(items[1].keys[0], &b);
}

TEST_F(Selector_Fixture, EqualProximityGoesFirst)
{
    s.begin_picture(nullptr);
    s.draw(2.0f);
    s.draw(2.0f);
    auto const items = s.drain();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].primitive_ordinal, 2);
    EXPECT_EQ(items[1].primitive_ordinal, 1);
}

TEST_F(Selector_Fixture, NaNProximityGoesLast)
{
    s.begin_picture(nullptr);
    s.draw(NAN);
    s.draw(4.0f);
    s.draw(NAN);
    s.draw(1.0f);
    auto const items = s.drain();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_FLOAT_EQ(items[0].proximity, 1.0f);
    EXPECT_FLOAT_EQ(items[1].proximity, 4.0f);
    EXPECT_EQ(items[2].primitive_ordinal, 1);
    EXPECT_EQ(items[3].primitive_ordinal, 3);
}

TEST_F(Selector_Fixture, PartialHits)
{
    for (bool partial : {true, false}) {
        s.begin_picture(nullptr);
        s.partial_allowed = partial;
        s.draw(1.0f, 1, true);
        EXPECT_EQ(s.item_count(), partial ? 1 : 0) << partial;
        s.drain();
    }
}

TEST_F(Selector_Fixture, PiecesOfOnePrimitiveRecordOneItem)
{
    s.begin_picture(nullptr);
    s.draw(1.0f, 4);
    EXPECT_EQ(s.hit_tests, 4);
    EXPECT_EQ(s.item_count(), 1);
    EXPECT_EQ(s.nesting_depth(), 0);
}

TEST_F(Selector_Fixture, WrappedActionCountsAndClearsAtTheOutermostLevel)
{
    s.begin_picture(nullptr);
    PX_Rendition const& r = s.rendition();
    PX_Point const pts[2] = {{10, 10, 0}, {20, 20, 0}};
    s.armed = false;
    s.hit = true;
    PV_Call_Action<PX_Action::Draw_2D_Polyline>(s, &r, 2, pts);
    EXPECT_FALSE(s.hit);  // cleared on entry; nothing in the breakdown hit
    EXPECT_EQ(s.primitive_ordinal(), 1);
    EXPECT_EQ(s.item_count(), 0);

    // Nested inside an open primitive, a wrapped action neither counts nor records.
    s.begin_primitive();
    s.hit = true;
    s.proximity = 0.5f;
    PV_Call_Action<PX_Action::Draw_2D_Polyline>(s, &r, 2, pts);
    EXPECT_TRUE(s.hit);
    EXPECT_EQ(s.item_count(), 0);
    s.end_primitive();
    EXPECT_EQ(s.primitive_ordinal(), 2);
    EXPECT_EQ(s.item_count(), 1);
}

// A 2D polyline goes through the wrapped action and the standard breakdown: it
// records one item however many device pieces reach the hit test.
TEST_F(Selector_Fixture, BreakdownRecordsOneItemPerPrimitive)
{
    s.begin_picture(nullptr);
    PX_Point const pts[4] = {{10, 10, 0}, {20, 20, 0}, {30, 10, 0}, {40, 20, 0}};
    s.next_proximity = 1.0f;
    PV_Call_Action<PX_Action::Draw_2D_Polyline>(s, &s.rendition(), 4, pts);
    EXPECT_EQ(s.item_count(), s.hit_tests > 0 ? 1 : 0);
    EXPECT_EQ(s.nesting_depth(), 0);
}

TEST_F(Selector_Fixture, KeysResetOrdinalAndMatchByDepth)
{
    s.begin_picture(nullptr);
    s.set_selection_key(&a, 0);
    s.draw(1.0f);
    s.draw(1.0f);
    EXPECT_EQ(s.primitive_ordinal(), 2);
    s.set_selection_key(&c, 0);
    EXPECT_EQ(s.primitive_ordinal(), 0);
    s.draw(1.0f);
    EXPECT_EQ(s.primitive_ordinal(), 1);

    void const* keys[2] = {&c, &b};
    EXPECT_TRUE(s.keys_match(PX_Selector_Item(1, keys, 1, 0.0f)));
    EXPECT_FALSE(s.keys_match(PX_Selector_Item(2, keys, 1, 0.0f)));
    s.set_selection_key(&b, 1);
    EXPECT_TRUE(s.keys_match(PX_Selector_Item(2, keys, 1, 0.0f)));

    s.set_selection_key(&a, -1);  // refused
    EXPECT_EQ(s.key(0), &c);
    s.set_selection_key(&a, 40);  // grows the key array
    EXPECT_EQ(s.key_depth(), 40);
    EXPECT_EQ(s.key(40), &a);
}

TEST_F(Selector_Fixture, EmptyListLeavesTheItemAlone)
{
    s.begin_picture(nullptr);
    void const* keys[1] = {&a};
    PX_Selector_Item item(1, keys, 7, 2.5f);
    EXPECT_FALSE(s.show_next_selection_item(&item));
    EXPECT_EQ(item.primitive_ordinal, 7);
    EXPECT_EQ(item.keys[0], &a);
    EXPECT_FALSE(s.show_next_selection_item(nullptr));
}

TEST_F(Selector_Fixture, BeginPictureEmptiesListAndKeys)
{
    s.set_selection_key(&a, 2);
    s.draw(1.0f);
    s.begin_picture(nullptr);
    EXPECT_EQ(s.item_count(), 0);
    EXPECT_EQ(s.key_depth(), 0);
    EXPECT_EQ(s.key(0), nullptr);
    EXPECT_TRUE(s.drain().empty());
}

// Degenerate primitives through every form of selector action record nothing
// and leave the selector balanced.
TEST_F(Selector_Fixture, DegeneratePrimitives)
{
    s.begin_picture(nullptr);
    PX_Rendition const& r = s.rendition();
    PX_Point const one[1] = {{1, 1, 0}};
    PX_DCI_Point const dci[1] = {{1, 1, 0}};
    struct Case {
        char const* what;
        void (*call)(Test_Selector&, PX_Rendition const*, PX_Point const*, PX_DCI_Point const*);
    } const cases[] = {
        {"2D polyline, no points", [](Test_Selector& t, PX_Rendition const* rr, PX_Point const*, PX_DCI_Point const*) {
             PV_Call_Action<PX_Action::Draw_2D_Polyline>(t, rr, 0, static_cast<PX_Point const*>(nullptr));
         }},
        {"DCI polyline, one point", [](Test_Selector& t, PX_Rendition const* rr, PX_Point const*, PX_DCI_Point const* d) {
             PV_Call_Action<PX_Action::Draw_DCI_Gouraud_Polyline>(t, rr, 1, d, nullptr);
         }},
        {"DC polytriangle, negative count", [](Test_Selector& t, PX_Rendition const* rr, PX_Point const* p, PX_DCI_Point const*) {
             PV_Call_Action<PX_Action::Draw_DC_Textured_Polytriangle>(t, rr, -3, p, nullptr, nullptr, 0,
                                                                       nullptr, nullptr);
         }},
        {"2DI polymarker, no points", [](Test_Selector& t, PX_Rendition const* rr, PX_Point const*, PX_DCI_Point const*) {
             PV_Call_Action<PX_Action::Draw_2DI_Colorized_Polymarker>(
                 t, rr, 0, static_cast<PX_DCI_Point const*>(nullptr), nullptr, false);
         }},
        {"DCI polygon, one point", [](Test_Selector& t, PX_Rendition const* rr, PX_Point const*, PX_DCI_Point const* d) {
             PV_Call_Action<PX_Action::Draw_DCI_Polygon>(t, rr, 1, d, nullptr);
         }},
        {"depth image clear", [](Test_Selector& t, PX_Rendition const* rr, PX_Point const*, PX_DCI_Point const*) {
             PV_Call_Action<PX_Action::Clear_Z_Buffer>(t, rr);
         }},
    };
    for (auto const& c : cases) {
        c.call(s, &r, one, dci);
        EXPECT_EQ(s.item_count(), 0) << c.what;
        EXPECT_EQ(s.nesting_depth(), 0) << c.what;
    }
}

TEST(SelectorItem, CopyAndAssignKeepKeys)
{
    int x = 0, y = 0;
    void const* keys[2] = {&x, &y};
    PX_Selector_Item a(2, keys, 3, 1.5f);
    PX_Selector_Item b(a);
    EXPECT_NE(b.keys, a.keys);
    EXPECT_EQ(b.keys[1], &y);
    PX_Selector_Item c(1, keys, 1, 0.0f);
    c = a;
    EXPECT_EQ(c.key_count, 2);
    EXPECT_EQ(c.keys[1], &y);
    void const** const before = c.keys;
    c = b;  // same count: the array stays
    EXPECT_EQ(c.keys, before);
    c = c;
    EXPECT_EQ(c.primitive_ordinal, 3);
}

}  // namespace
