#include "pexal/PX_Renderer_Options.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

TEST(PexalRendererOptions, DefaultsAndOrder)
{
    PX_Option_Table table;
    PX_Renderer_Options const view(table);
    EXPECT_FALSE(view.alpha_blending());
    EXPECT_EQ(view.color_resolution(), 256);
    EXPECT_EQ(view.pattern_scale(), 50.0f);
    EXPECT_EQ(view.line_thickness(), 1.0f);
    EXPECT_EQ(view.pixel_aspect(), 1.0f);
    EXPECT_EQ(view.packing_order(), 0x02010003);
    EXPECT_EQ(view.bitonal_format(), 0);
    EXPECT_EQ(view.window_size(), (PX_Int_XY{0, 0}));
    EXPECT_EQ(view.window_origin(), (PX_Int_XY{0, 0}));
    EXPECT_EQ(view.palette().use_count(0), 0);
    std::vector<std::wstring> names;
    for (PX_Option* o = table.first(); o != nullptr; o = table.next()) {
        names.emplace_back(o->name().text());
        EXPECT_TRUE(o->is_global());
        EXPECT_FALSE(o->is_set());
    }
    std::vector<std::wstring> const expected = {
        L"Alpha Blending", L"Backing Store",  L"Bitonal Format", L"Buffer Depth",          L"Color System",
        L"Color Resolution", L"Double Buffer", L"Line Thickness", L"Local Coordinates",   L"Palette",
        L"Pattern_Scale",  L"Pixel Aspect",   L"Packing Order",  L"Supports Complex Clip", L"Window Origin",
        L"Window Size",    L"Dpi_Scale",      L"BackingScaleFactor"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(table.find(L"Dpi_Scale")->value().floats()[0], 1.0f);
}

TEST(PexalRendererOptions, SettersMarkSetAndRoundTrip)
{
    PX_Option_Table table;
    PX_Renderer_Options view(table);
    view.set_buffer_depth(24);
    view.set_double_buffer(true);
    view.set_packing_order(PX_Packing(0x03020100));
    view.set_color_system(2);
    EXPECT_EQ(view.buffer_depth(), 24);
    EXPECT_TRUE(view.double_buffer());
    EXPECT_EQ(view.packing_order(), 0x03020100);
    EXPECT_EQ(view.color_system(), 2);
    EXPECT_TRUE(view.buffer_depth_option()->is_set());
    EXPECT_FALSE(view.backing_store_option()->is_set());
    // Out-of-range values are stored unchanged.
    view.set_window_size(PX_Int_XY{-5, 7});
    EXPECT_EQ(view.window_size(), (PX_Int_XY{-5, 7}));
    // A value of another type set directly is refused; the getter keeps reading the integer.
    EXPECT_FALSE(view.buffer_depth_option()->set(PX_Option_Value(3.5f)));
    EXPECT_EQ(view.buffer_depth(), 24);
}

TEST(PexalRendererOptions, WindowExtents)
{
    PX_Option_Table table;
    PX_Renderer_Options view(table);
    view.set_window_extent(PX_Int_Rectangle{10, 19, 5, 14});
    EXPECT_EQ(view.window_origin(), (PX_Int_XY{10, 5}));
    EXPECT_EQ(view.window_size(), (PX_Int_XY{10, 10}));
    EXPECT_EQ(view.window_extent(), (PX_Int_Rectangle{10, 19, 5, 14}));
    EXPECT_EQ(view.local_extent(), (PX_Int_Rectangle{0, 9, 0, 9}));
    // Extents saturate instead of overflowing.
    view.set_window_origin(PX_Int_XY{INT_MAX - 1, 0});
    view.set_window_size(PX_Int_XY{100, 1});
    EXPECT_EQ(view.window_extent().right, INT_MAX);
    view.set_window_extent(PX_Int_Rectangle{INT_MIN, INT_MAX, 0, -3});
    EXPECT_EQ(view.window_size(), (PX_Int_XY{INT_MAX, 0}));
}

TEST(PexalRendererOptions, CheckitClipsIntoTheInheritedWindow)
{
    struct Case {
        char const* what;
        PX_Int_XY origin, size;                      // this window
        PX_Int_XY in_origin, in_size;                // inherited window
        PX_Int_XY expected_origin, expected_size;
    };
    Case const cases[] = {
        {"overhanging on every side", {-5, -5}, {20, 20}, {0, 0}, {10, 10}, {0, 0}, {10, 10}},
        {"inside", {2, 3}, {4, 5}, {0, 0}, {10, 10}, {2, 3}, {4, 5}},
        {"partly right", {8, 0}, {10, 10}, {0, 0}, {10, 10}, {8, 0}, {2, 10}},
        {"offset inherited", {0, 0}, {50, 50}, {10, 20}, {5, 5}, {10, 20}, {5, 5}},
        {"wholly outside: clamped to the edge", {50, 50}, {10, 10}, {0, 0}, {10, 10}, {9, 9}, {1, 1}},
        {"negative size", {2, 2}, {-4, 3}, {0, 0}, {10, 10}, {2, 2}, {0, 3}},
        {"inherited empty", {0, 0}, {10, 10}, {3, 4}, {0, -2}, {3, 4}, {0, 0}},
        {"huge values, wholly left and below", {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {0, 0}, {640, 480}, {0, 0}, {1, 1}},
        {"huge window", {-1000, -1000}, {INT_MAX, INT_MAX}, {0, 0}, {640, 480}, {0, 0}, {640, 480}},
        {"empty window at the lowest origin", {5, 5}, {10, 10}, {INT_MIN, INT_MIN}, {0, 0}, {INT_MIN, INT_MIN},
         {0, 0}},
        {"empty in x at the lowest origin", {5, 5}, {10, 10}, {INT_MIN, 0}, {0, 100}, {INT_MIN, 5}, {0, 10}},
    };
    for (Case const& c : cases) {
        PX_Option_Table mine_table, below_table;
        PX_Renderer_Options mine(mine_table), below(below_table);
        mine.set_window_origin(c.origin);
        mine.set_window_size(c.size);
        below.set_window_origin(c.in_origin);
        below.set_window_size(c.in_size);
        mine.checkit(below);
        EXPECT_EQ(mine.window_origin(), c.expected_origin) << c.what;
        EXPECT_EQ(mine.window_size(), c.expected_size) << c.what;
    }
}

TEST(PexalRendererOptions, CheckitNeedsBothWindowsSet)
{
    PX_Option_Table mine_table, below_table;
    PX_Renderer_Options mine(mine_table), below(below_table);
    mine.set_window_origin(PX_Int_XY{-5, -5});
    mine.set_window_size(PX_Int_XY{20, 20});
    below.set_window_size(PX_Int_XY{10, 10});  // origin never set below
    mine.checkit(below);
    EXPECT_EQ(mine.window_origin(), (PX_Int_XY{-5, -5}));
    below.set_window_origin(PX_Int_XY{0, 0});
    mine.window_size_option()->unset();
    mine.checkit(below);
    EXPECT_EQ(mine.window_size(), (PX_Int_XY{20, 20}));
}

TEST(PexalRendererOptions, OptimizeMergesThePaletteSetAbove)
{
    PX_Option_Table below_table, above_table;
    PX_Renderer_Options below(below_table), above(above_table);
    EXPECT_FALSE(below.optimize(above));  // nothing set above

    PX_Palette request;
    ASSERT_TRUE(request.install(PX_Color_Cube(PX_Int_RGB{2, 2, 2}, 1.0f, 0)));
    above.set_palette(request);
    ASSERT_TRUE(below.optimize(above));
    EXPECT_TRUE(below.palette_option()->is_set());
    EXPECT_FALSE(above.palette_option()->is_set());
    EXPECT_EQ(below.palette().use_count(7), 1);
    EXPECT_EQ(above.palette().data(), below.palette().data());

    // A conflicting colour below refuses the merge and changes nothing.
    PX_Option_Table other_table;
    PX_Renderer_Options other(other_table);
    PX_Palette taken;
    taken.set_entry(0, PX_RGB32(9, 9, 9), 1);
    other.set_palette(taken);
    other.palette_option()->unset();
    above.set_palette(request);
    EXPECT_FALSE(other.optimize(above));
    EXPECT_TRUE(above.palette_option()->is_set());
    EXPECT_EQ(other.palette().color(0), PX_RGB32(9, 9, 9));
}

}  // namespace
