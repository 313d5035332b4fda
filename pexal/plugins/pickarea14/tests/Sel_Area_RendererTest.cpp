#include "pickarea14/Sel_Area_Renderer.h"

#include "pexal/PX_Bundle.h"
#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Rendition.h"

#include "testing/Selector_Support.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using cgtest::Picked;
using cgtest::set_option;

// A selector established over the area, with a rendition made afterwards.
struct Stack {
    explicit Stack(PX_Renderer_Data* s, PX_Int_Rectangle const& a, bool general) : selector(s)
    {
        selector->own_renderer_options().set_window_size(PX_Int_XY{400, 400});
        if (general)
            set_option(*selector, L"Selection Mode", PX_Option_Value(1));
        set_option(*selector, L"Selection Area", PX_Option_Value(a.left, a.right, a.bottom, a.top));
        EXPECT_EQ(selector->establish_all(), 0);
        rendition = PX_Rendition(selector.get());
    }
    PX_Selector_Data* base() const { return static_cast<PX_Selector_Data*>(selector.get()); }

    template <class Draw>
    std::vector<Picked> pick(int count, Draw draw, void const* const* keys)
    {
        base()->begin_picture(nullptr);
        for (int i = 0; i < count; ++i) {
            base()->set_selection_key(keys[i], 0);
            draw(*selector, rendition, i);
            EXPECT_EQ(base()->nesting_depth(), 0);
        }
        return cgtest::selected_items(*base());
    }

    PX_Pointer<PX_Renderer_Data> selector;
    PX_Rendition rendition{static_cast<PX_Renderer_Data const*>(nullptr)};
};

PX_Renderer_Data* load_general_selector()
{
    auto entry = reinterpret_cast<PX_Selector_Entry>(
        PV_Load_Dynamic_Routine(L"select.bundle", L"PV_Selector", nullptr, nullptr));
    return entry != nullptr ? entry() : nullptr;
}

TEST(AreaSelector, MatchesTheGeneralSelectorInAreaMode)
{
    PX_Renderer_Data* general = load_general_selector();
    ASSERT_NE(general, nullptr);
    PX_Int_Rectangle const area{100, 250, 120, 300};
    Stack a(new Sel_Area_Renderer(), area, false);
    Stack g(general, area, true);

    std::mt19937 rng(99);
    std::uniform_int_distribution<int> coord(0, 399), depth(-50, 50);
    int const n = 300;
    std::vector<std::vector<PX_DCI_Point>> scene(n);
    std::vector<int> keys(n);
    std::vector<void const*> key_ptrs(n);
    for (int i = 0; i < n; ++i) {
        int const count = 1 + i % 6;
        for (int k = 0; k < count; ++k)
            scene[static_cast<size_t>(i)].push_back({coord(rng), coord(rng), depth(rng)});
        key_ptrs[static_cast<size_t>(i)] = &keys[static_cast<size_t>(i)];
    }
    auto draw = [&](PX_Renderer_Data& r, PX_Rendition& rendition, int i) {
        auto const& p = scene[static_cast<size_t>(i)];
        int const c = static_cast<int>(p.size());
        switch (i % 4) {
        case 0:
            PV_Call_Action<PX_Action::Draw_DCI_Polyline>(r, &rendition, c, p.data());
            break;
        case 1:
            PV_Call_Action<PX_Action::Draw_DCI_Polytriangle>(r, &rendition, c, p.data());
            break;
        case 2:
            PV_Call_Action<PX_Action::Draw_DCI_Polygon>(r, &rendition, c, p.data(), static_cast<PX_RGB32 const*>(nullptr));
            break;
        default:
            PV_Call_Action<PX_Action::Draw_DCI_Dot>(r, &rendition, p.data(), static_cast<PX_RGB32 const*>(nullptr));
        }
    };
    for (bool partial : {true, false}) {
        a.base()->partial_allowed = partial;
        g.base()->partial_allowed = partial;
        auto const from_area = a.pick(n, draw, key_ptrs.data());
        auto const from_general = g.pick(n, draw, key_ptrs.data());
        EXPECT_FALSE(from_area.empty());
        EXPECT_EQ(from_area, from_general) << "partial " << partial;
    }
}

TEST(AreaSelector, SinglePrecisionPolylinesAreRoundedFirst)
{
    Stack a(new Sel_Area_Renderer(), PX_Int_Rectangle{0, 100, 0, 100}, false);
    a.base()->partial_allowed = false;
    PX_Point const line[2] = {{50, 50, 0}, {100.4f, 60, 0}};  // 0.4 beyond the right edge
    void const* key = &line;
    auto items = a.pick(1, [&](PX_Renderer_Data& r, PX_Rendition& rd, int) {
        PV_Call_Action<PX_Action::Draw_DC_Polyline>(r, &rd, 2, line);
    }, &key);
    EXPECT_EQ(items.size(), 1u);
    // A Gouraud strip is tested like a plain one.
    PX_Point const strip[3] = {{10, 10, 3}, {20, 10, 2}, {10, 20, 1}};
    PX_RGB32 const colours[3] = {};
    items = a.pick(1, [&](PX_Renderer_Data& r, PX_Rendition& rd, int) {
        PV_Call_Action<PX_Action::Draw_DC_Gouraud_Polytriangle>(r, &rd, 3, strip, colours);
    }, &key);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].value, 1.0f);
}

TEST(AreaSelector, AreaWaitsForEstablishAndBorderImagesHit)
{
    Stack a(new Sel_Area_Renderer(), PX_Int_Rectangle{0, 100, 0, 100}, false);
    set_option(*a.selector, L"Selection Area", PX_Option_Value(200, 300, 200, 300));
    a.base()->partial_allowed = false;
    PX_DCI_Point const start{0, 100, 4}, end{100, 0, 6};
    unsigned char const pixels[1] = {};
    void const* key = &start;
    auto draw = [&](PX_Renderer_Data& r, PX_Rendition& rd, int) {
        PV_Call_Action<PX_Action::Draw_DCI_Index8_Image>(r, &rd, &start, &end, 1, pixels);
    };
    auto items = a.pick(1, draw, &key);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].value, 4.0f);
    ASSERT_EQ(a.selector->establish_all(), 0);
    EXPECT_TRUE(a.pick(1, draw, &key).empty());
}

TEST(AreaSelector, BundleEntry)
{
    auto entry = reinterpret_cast<PX_Selector_Entry>(
        PV_Load_Dynamic_Routine(L"pickarea14.bundle", L"PV_Selector", nullptr, nullptr));
    ASSERT_NE(entry, nullptr);
    PX_Pointer<PX_Renderer_Data> s(entry());
    PX_Option* const type = s->own_option_table().find(PX_String(L"Selector Type"));
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(static_cast<wchar_t const*>(type->value().pointers()[0]), L"Area");
}

}  // namespace
