#include "select/Selection_Actions.h"
#include "select/Selection_Renderer.h"

#include "pexal/PX_Bundle.h"
#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Rendition.h"

#include "testing/Selector_Support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using cgtest::Picked;
using cgtest::set_option;

class SelectorFixture : public ::testing::Test {
protected:
    SelectorFixture() : selector(new Selection_Renderer()), rendition(selector.get())
    {
        selector->own_renderer_options().set_window_size(PX_Int_XY{200, 200});
    }

    void establish()
    {
        ASSERT_EQ(selector->establish_all(), 0);
        rendition = PX_Rendition(selector.get());  // the window known after establishing
    }

    // Draws each polyline under its own key and returns the items, best first.
    template <class Draw>
    std::vector<Picked> pick(int count, Draw draw)
    {
        selector->begin_picture(nullptr);
        for (int i = 0; i < count; ++i) {
            selector->set_selection_key(&keys[i], 0);
            draw(i);
            EXPECT_EQ(selector->nesting_depth(), 0);
        }
        selector->end_picture();
        return cgtest::selected_items(*selector);
    }

    void polyline(std::vector<PX_Point> const& p)
    {
        PV_Call_Action<PX_Action::Draw_DC_Polyline>(*selector, &rendition, static_cast<int>(p.size()), p.data());
    }

    PX_Pointer<Selection_Renderer> selector;
    PX_Rendition rendition;
    int keys[16] = {};
};

TEST_F(SelectorFixture, ProximityOrdersItemsNearestFirst)
{
    set_option(*selector, L"Selection Point", PX_Option_Value(50.0f, 50.0f, 0.0f));
    set_option(*selector, L"Selection Proximity", PX_Option_Value(10.0f));
    establish();
    std::vector<std::vector<PX_Point>> const lines = {
        {{0, 55, 0}, {100, 55, 0}},  // 5 away
        {{0, 90, 0}, {100, 90, 0}},  // 40 away: a miss
        {{52, 0, 0}, {52, 100, 0}},  // 2 away
    };
    auto items = pick(3, [&](int i) { polyline(lines[static_cast<size_t>(i)]); });
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].key, &keys[2]);
    EXPECT_FLOAT_EQ(items[0].value, 2.0f);
    EXPECT_EQ(items[1].key, &keys[0]);
    EXPECT_FLOAT_EQ(items[1].value, 5.0f);
}

TEST_F(SelectorFixture, DefaultRadiusNeverHitsADot)
{
    establish();
    auto items = pick(1, [&](int) {
        PX_Point const p{0, 0, 0};
        PV_Call_Action<PX_Action::Draw_DC_Dot>(*selector, &rendition, &p, static_cast<PX_RGB32 const*>(nullptr));
    });
    EXPECT_TRUE(items.empty());
}

TEST_F(SelectorFixture, TwoDAndIntegerPolylinesGiveTheDcResult)
{
    set_option(*selector, L"Selection Mode", PX_Option_Value(1));
    set_option(*selector, L"Selection Area", PX_Option_Value(40, 60, 40, 60));
    establish();
    std::vector<PX_Point> const f = {{0, 50, 3}, {100, 50, 3}};
    std::vector<PX_DCI_Point> const n = {{0, 50, 3}, {100, 50, 3}};
    auto items = pick(3, [&](int i) {
        if (i == 0)
            polyline(f);
        else if (i == 1)
            PV_Call_Action<PX_Action::Draw_2D_Polyline>(*selector, &rendition, 2, f.data());
        else
            PV_Call_Action<PX_Action::Draw_DCI_Polyline>(*selector, &rendition, 2, n.data());
    });
    ASSERT_EQ(items.size(), 3u);
    for (Picked const& p : items)
        EXPECT_FLOAT_EQ(p.value, 3.0f);
}

int calls = 0;
void count_call(void* data)
{
    ++*static_cast<int*>(data);
}

TEST_F(SelectorFixture, PatternedLineIsOneItemOrOneCallPerDash)
{
    set_option(*selector, L"Selection Mode", PX_Option_Value(1));
    set_option(*selector, L"Selection Area", PX_Option_Value(0, 200, 0, 200));
    establish();
    rendition.set_line_pattern(1);
    std::vector<PX_Point> const line = {{10, 50, 0}, {190, 50, 0}};
    auto items = pick(1, [&](int) { polyline(line); });
    EXPECT_EQ(items.size(), 1u);

    calls = 0;
    SelectionPldrSetupData setup{PX_Int_Rectangle{0, 200, 0, 200}, &calls, &count_call};
    auto* setup_function = reinterpret_cast<void (*)(Selection_Renderer*, SelectionPldrSetupData*)>(
        const_cast<void*>(selector->current_option_table().find(PX_String(L"Selection Pldr Setup Func"))
                              ->value()
                              .pointers()[0]));
    auto* self = static_cast<Selection_Renderer*>(const_cast<void*>(
        selector->current_option_table().find(PX_String(L"Selection Get this"))->value().pointers()[0]));
    ASSERT_EQ(self, selector.get());
    setup_function(self, &setup);
    items = pick(1, [&](int) { polyline(line); });
    EXPECT_TRUE(items.empty());
    EXPECT_GT(calls, 1);
}

TEST_F(SelectorFixture, AreaWaitsForEstablishWhileSetupActsAtOnce)
{
    set_option(*selector, L"Selection Mode", PX_Option_Value(1));
    set_option(*selector, L"Selection Area", PX_Option_Value(0, 10, 0, 10));
    establish();
    PX_Point const dot{50, 50, 1};
    auto draw_dot = [&](int) {
        PV_Call_Action<PX_Action::Draw_DC_Dot>(*selector, &rendition, &dot, static_cast<PX_RGB32 const*>(nullptr));
    };
    set_option(*selector, L"Selection Area", PX_Option_Value(40, 60, 40, 60));
    EXPECT_TRUE(pick(1, draw_dot).empty());
    SelectionPldrSetupData setup{PX_Int_Rectangle{45, 55, 45, 55}, nullptr, nullptr};
    SelectionPldrSetup(selector.get(), &setup);
    EXPECT_EQ(pick(1, draw_dot).size(), 1u);
}

TEST_F(SelectorFixture, PolygonModeStripInAndOut)
{
    std::vector<PX_Point> const region = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    set_option(*selector, L"Selection Mode", PX_Option_Value(2));
    set_option(*selector, L"Selection Count", PX_Option_Value(4));
    set_option(*selector, L"Selection Points", PX_Option_Value(static_cast<void const*>(region.data())));
    establish();
    std::vector<PX_Point> const strip = {{10, 10, 4}, {30, 10, 2}, {10, 30, 3}, {300, 300, 1}};
    auto draw = [&](int i) {
        PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*selector, &rendition, i == 0 ? 3 : 4, strip.data());
    };
    auto items = pick(2, draw);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FLOAT_EQ(items[0].value, 1.0f);
    selector->partial_allowed = false;
    items = pick(2, draw);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].key, &keys[0]);
    EXPECT_FLOAT_EQ(items[0].value, 2.0f);

    // A fence never selects in window selection.
    set_option(*selector, L"Selection Polygon Flag", PX_Option_Value(false));
    establish();
    EXPECT_TRUE(pick(2, draw).empty());
    // Back to mode 0: the copy and the wings are released once.
    set_option(*selector, L"Selection Mode", PX_Option_Value(0));
    establish();
    EXPECT_EQ(selector->polygon_wings, nullptr);
    EXPECT_EQ(selector->polygon_points, nullptr);
}

TEST_F(SelectorFixture, NoSelectionPointsMissEverything)
{
    set_option(*selector, L"Selection Mode", PX_Option_Value(2));
    set_option(*selector, L"Selection Count", PX_Option_Value(5));
    establish();
    EXPECT_EQ(selector->polygon_wing_count, 0);
    std::vector<PX_Point> const line = {{10, 10, 0}, {20, 20, 0}};
    EXPECT_TRUE(pick(1, [&](int) { polyline(line); }).empty());
}

TEST_F(SelectorFixture, ImagesAreTestedByTheirCorners)
{
    set_option(*selector, L"Selection Mode", PX_Option_Value(1));
    set_option(*selector, L"Selection Area", PX_Option_Value(40, 60, 40, 60));
    establish();
    PX_DCI_Point const start{50, 70, 2}, end{80, 50, 5};  // upper left, lower right
    unsigned char const pixels[4] = {};
    auto items = pick(1, [&](int) {
        PV_Call_Action<PX_Action::Draw_DCI_Index8_Image>(*selector, &rendition, &start, &end, 1, pixels);
    });
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].value, 2.0f);
    selector->partial_allowed = false;
    EXPECT_TRUE(pick(1, [&](int) {
                    PV_Call_Action<PX_Action::Draw_DCI_Index8_Image>(*selector, &rendition, &start, &end, 1, pixels);
                }).empty());
}

TEST_F(SelectorFixture, ModeOutsideTheRangeTakesNoSlots)
{
    set_option(*selector, L"Selection Mode", PX_Option_Value(7));
    establish();
    EXPECT_EQ(selector->mode, 7);
    std::vector<PX_Point> const line = {{10, 10, 0}, {20, 20, 0}};
    pick(1, [&](int) { polyline(line); });
    EXPECT_EQ(selector->nesting_depth(), 0);
}

TEST(SelectBundle, LoadsByName)
{
    PX_Dynamic_Load_Status status{};
    auto entry = reinterpret_cast<PX_Selector_Entry>(
        PV_Load_Dynamic_Routine(L"select.bundle", L"PV_Selector", nullptr, &status));
    ASSERT_NE(entry, nullptr) << status;
    PX_Pointer<PX_Renderer_Data> s(entry());
    PX_Option* const type = s->own_option_table().find(PX_String(L"Selector Type"));
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(static_cast<wchar_t const*>(type->value().pointers()[0]), L"General");
    EXPECT_NE(PV_Load_Dynamic_Routine(L"select.bundle", L"SelectionPldrSetup", nullptr, nullptr), nullptr);
}

}  // namespace

namespace {

TEST_F(SelectorFixture, TextWithoutAFontEngineIsAMiss)
{
    set_option(*selector, L"Selection Mode", PX_Option_Value(1));
    establish();
    PX_DCI_Point const at{50, 50, 0};
    auto items = pick(2, [&](int i) {
        if (i == 0)
            PV_Call_Action<PX_Action::Draw_2DI_Text>(*selector, &rendition, &at, "door", -1);
        else
            PV_Call_Action<PX_Action::Draw_2DI_Text_Wide>(*selector, &rendition, &at, L"door", 4);
    });
    EXPECT_TRUE(items.empty());
}

}  // namespace
