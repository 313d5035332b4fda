// The renderer: options and buffers, slot choice, the mask cache in use,
// clipped strips, dots, pre-clippers, the glow pair, edges, clears, and a
// seeded run of hostile strips and option sets.
#include "SZBTestSupport.h"

#include "softraster/SZB_Dots.h"

#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Material.h"

#include <gtest/gtest.h>

#include <random>

using namespace szbtest;

namespace {

PX_RGB32 const Paper(0xFF000000u);
PX_RGB32 const Red(255, 0, 0);

PX_Option const* find(Software_Z_Buffer const& z, wchar_t const* name)
{
    return z.own_option_table().find(PX_String(name));
}

PX_Contour_Set rectangle(float left, float bottom, float right, float top)
{
    PX_Point const p[4] = {{left, bottom, 0}, {right, bottom, 0}, {right, top, 0}, {left, top, 0}};
    return PX_Contour_Set(4, p, true);
}

}  // namespace

TEST(SZBRenderer, OptionsAndOwnBuffers)
{
    Stage s(20, 10, true, 1);
    ASSERT_EQ(s.result, 0);
    struct Flag {
        wchar_t const* name;
        bool value;
    } const flags[] = {{L"Use Mask", false},       {L"Enable Tiling", false}, {L"Force Merge Control On", false},
                       {L"ZBuffer Write", true},   {L"Supports Antialiased Lines", false}};
    for (Flag const& f : flags) {
        PX_Option const* o = find(*s, f.name);
        ASSERT_NE(o, nullptr);
        ASSERT_NE(o->value().booleans(), nullptr);
        EXPECT_EQ(o->value().booleans()[0], f.value);
    }
    EXPECT_EQ(find(*s, L"ZBuffer Test")->value().integers()[0], 2);
    PX_Option const* background = find(*s, L"Merge Control Background Color");
    ASSERT_EQ(background->value().count(), 3);
    EXPECT_EQ(background->value().integers()[2], 255);

    // Its own buffers, published through the options and seen by renderers above.
    EXPECT_EQ(int32_t(s->color_buffer->format), PX_IMAGE_RGB32);
    EXPECT_EQ(find(*s, L"Color Buffer")->value().pointers()[0], s->color_buffer);
    EXPECT_EQ(s->current_option_table().find(PX_String(L"Depth Buffer"))->value().pointers()[0], s->depth_buffer);
    EXPECT_EQ(int32_t(s->depth_buffer->format), PX_IMAGE_DEPTH16);
    EXPECT_EQ(s.depth(19, 9), 65535);
    EXPECT_EQ(s->mask_cache.get(), nullptr);

    Stage palette(8, 8, false, 0);
    EXPECT_EQ(int32_t(palette->color_buffer->format), PX_IMAGE_INDEX8);
    EXPECT_EQ(palette->depth_buffer, nullptr);
    EXPECT_NE(palette->merge_key_index, palette->merge_alternate_index);

    // A new window size makes new own buffers; the same size keeps them.
    PX_Image_Data* const before = s->color_buffer;
    ASSERT_EQ(s->establish(), 0);
    EXPECT_EQ(s->color_buffer, before);
    s->own_renderer_options().set_window_size(PX_Int_XY{12, 30});
    ASSERT_EQ(s->establish(), 0);
    EXPECT_EQ(s->color_buffer->height, 30);
    EXPECT_EQ(find(*s, L"Color Buffer")->value().pointers()[0], s->color_buffer);
}

TEST(SZBRenderer, RefusedConfigurationsInstallNothing)
{
    PX_Pointer<PX_Image_Data> small(new PX_Image_Data(10, 10, PX_Image_Format(PX_IMAGE_RGB32), 8, nullptr, false));
    PX_Pointer<PX_Image_Data> index(new PX_Image_Data(32, 32, PX_Image_Format(PX_IMAGE_INDEX8), 8, nullptr, false));
    PX_Pointer<PX_Image_Data> depth8(new PX_Image_Data(32, 32, PX_Image_Format(PX_IMAGE_INDEX8), 8, nullptr, false));
    struct Case {
        char const* what;
        std::function<void(Software_Z_Buffer&)> setup;
    } const cases[] = {
        {"small colour buffer", [&](Software_Z_Buffer& z) { set_option(z, L"Color Buffer", PX_Option_Value(static_cast<void const*>(small.get()))); }},
        {"wrong format", [&](Software_Z_Buffer& z) { set_option(z, L"Color Buffer", PX_Option_Value(static_cast<void const*>(index.get()))); }},
        {"wrong depth format", [&](Software_Z_Buffer& z) { set_option(z, L"Depth Buffer", PX_Option_Value(static_cast<void const*>(depth8.get()))); }},
        {"background above 255", [](Software_Z_Buffer& z) { set_option(z, L"Merge Control Background Color", PX_Option_Value(255, 256, 0)); }},
        {"background below 0", [](Software_Z_Buffer& z) { set_option(z, L"Merge Control Background Color", PX_Option_Value(-1, 0, 0)); }},
        {"window too wide", [](Software_Z_Buffer& z) { z.own_renderer_options().set_window_size(PX_Int_XY{40000, 2}); }},
        {"window empty", [](Software_Z_Buffer& z) { z.own_renderer_options().set_window_size(PX_Int_XY{0, 5}); }},
    };
    for (Case const& c : cases) {
        Stage s(16, 16, true, 1);
        ASSERT_EQ(s.result, 0);
        PX_Image_Data* const colour = s->color_buffer;
        PX_Action_Routine const dot = s->action(PX_Action::Draw_DCI_Dot).function;
        c.setup(*s);
        s->own_renderer_options().set_alpha_blending(true);  // would choose other routines
        EXPECT_NE(s->establish(), 0) << c.what;
        EXPECT_EQ(s->color_buffer, colour) << c.what;
        EXPECT_EQ(s->action(PX_Action::Draw_DCI_Dot).function, dot) << c.what;
    }
}

// Each configuration's slots: palette or RGB pixels, stored or blended, with
// or without depth.
TEST(SZBRenderer, SlotsFollowTheConfiguration)
{
    struct Case {
        bool rgb, blending;
        int depth;
    } const cases[] = {{false, false, 0}, {false, false, 1}, {true, false, 0},
                       {true, false, 1},  {true, true, 0},   {true, true, 1}};
    for (Case const& c : cases) {
        Stage s(8, 8, c.rgb, c.depth, c.blending);
        ASSERT_EQ(s.result, 0);
        if (c.rgb)
            s.fill(PX_RGB32(0, 0, 100, 255));
        PX_Rendition r = s.rendition();
        PX_RGB32 const half(200, 0, 0, 128);
        PX_DCI_Point const strip[4] = {{0, 0, 7}, {8, 0, 7}, {0, 8, 7}, {8, 8, 7}};
        PV_Call_Action<PX_Action::Draw_DCI_Colorized_Polytriangle>(*s.get(), &r, 4, strip, &half, true);
        if (c.depth > 0) {
            EXPECT_EQ(s.depth(3, 3), 7) << c.rgb << c.blending;
        }
        if (!c.rgb)
            EXPECT_EQ(int(s.index(3, 3)) & ~4, 0);  // red through the two-level cube: index 0 or 4
        else if (c.blending)
            EXPECT_EQ(s.rgb(3, 3), PX_RGB32(100, 0, 49, 255)) << c.depth;
        else
            EXPECT_EQ(s.rgb(3, 3), half) << c.depth;

        // The DC and 2DI forms reach the same members.
        Stage t(8, 8, c.rgb, c.depth, c.blending);
        if (c.rgb)
            t.fill(PX_RGB32(0, 0, 100, 255));
        PX_Rendition q = t.rendition();
        PX_Point const dc[4] = {{0, 0, 7}, {8, 0, 7}, {0, 8, 7}, {8, 8, 7}};
        PV_Call_Action<PX_Action::Draw_DC_Colorized_Polytriangle>(*t.get(), &q, 4, dc, &half, true);
        EXPECT_EQ(t.bytes(), s.bytes());
    }
}

TEST(SZBRenderer, ClearSlots)
{
    Stage s(6, 4, true, 1);
    PX_Rendition r = s.rendition();
    r.set_background_color(PX_RGB32(1, 2, 3));
    s.fill_depth(0);
    PV_Call_Action<PX_Action::Clear_Drawing_Buffer>(*s.get(), &r);
    PV_Call_Action<PX_Action::Clear_Z_Buffer>(*s.get(), &r);
    EXPECT_EQ(s.count_rgb(PX_RGB32(1, 2, 3)), 24);
    for (uint16_t d : s.depths())
        EXPECT_EQ(d, 65535);
}

TEST(SZBRenderer, MaskCacheInUse)
{
    Stage s(16, 16, true, 0, false, [](Software_Z_Buffer& z) { set_option(z, L"Use Mask", true); });
    ASSERT_EQ(s.result, 0);
    ASSERT_NE(s->mask_cache.get(), nullptr);
    EXPECT_EQ(find(*s, L"Mask Cache")->value().pointers()[0], s->mask_cache.get());

    // Another renderer's cache given through the option is shared.
    PX_Pointer<Mask_Cache_Data> shared(new Mask_Cache_Data());
    Stage t(16, 16, true, 0, false, [&](Software_Z_Buffer& z) {
        set_option(z, L"Use Mask", true);
        set_option(z, L"Mask Cache", PX_Option_Value(static_cast<void const*>(shared.get())));
    });
    EXPECT_EQ(t->mask_cache.get(), shared.get());

    // Set mask bits protect; without a clip the strip is drawn unmasked.
    PX_Rendition r = s.rendition();
    PX_DCI_Point const all[4] = {{0, 0, 0}, {16, 0, 0}, {0, 16, 0}, {16, 16, 0}};
    s.fill(Paper);
    EXPECT_FALSE(s->set_mask(&r));
    SZB_DCI_Polytriangle_C24_Z00_C(s.get(), &r, 4, all, &Red, true);
    EXPECT_EQ(s.count_rgb(Red), 256);
    s.fill(Paper);
    r.set_complex_clip(rectangle(4, 4, 12, 12));
    SZB_DCI_Polytriangle_C24_Z00_C(s.get(), &r, 4, all, &Red, true);
    EXPECT_EQ(s.count_rgb(Red), 64);
    EXPECT_TRUE(s.rgb(4, 4) == Red && s.rgb(11, 11) == Red && s.rgb(3, 4) == Paper && s.rgb(12, 4) == Paper);

    // A warm cache survives a resize: the mask is made again for the new window.
    s->own_renderer_options().set_window_size(PX_Int_XY{40, 24});
    ASSERT_EQ(s->establish(), 0);
    s.fill(Paper);
    PX_Rendition big = s.rendition();
    big.set_complex_clip(r.transform().complex_clip);
    PX_DCI_Point const wide[4] = {{0, 0, 0}, {40, 0, 0}, {0, 24, 0}, {40, 24, 0}};
    SZB_DCI_Polytriangle_C24_Z00_C(s.get(), &big, 4, wide, &Red, true);
    EXPECT_EQ(s.count_rgb(Red), 64);
    EXPECT_EQ(s->mask_cache->current_mask()->mask_image.data()->width, 40);
}

// Clipped members: inside strips go whole to the DCI member, others are cut
// to the clip rectangle (within the window, whatever the hard clip says).
TEST(SZBRenderer, ClippedStrips)
{
    Stage a(16, 16), b(16, 16);
    a.fill(Paper);
    b.fill(Paper);
    PX_Rendition ra = a.rendition(), rb = b.rendition();
    PX_DCI_Point const inside[3] = {{1, 1, 0}, {12, 2, 0}, {3, 14, 0}};
    SZB_2DI_Polytriangle_C24_Z00_C(a.get(), &ra, 3, inside, &Red, true);
    SZB_DCI_Polytriangle_C24_Z00_C(b.get(), &rb, 3, inside, &Red, true);
    EXPECT_EQ(a.bytes(), b.bytes());

    Stage s(16, 16);
    s.fill(Paper);
    PX_Rendition r = s.rendition();
    r.set_hard_clip(PX_Int_Rectangle{4, 9, 2, 11});
    r.set_color(Red);
    PX_DCI_Point const across[4] = {{-20, -20, 0}, {40, -20, 0}, {-20, 40, 0}, {40, 40, 0}};
    SZB_2DI_Polytriangle_C24_Z00_U(s.get(), &r, 4, across);
    EXPECT_EQ(s.count_rgb(Paper), 256 - 6 * 10);
    EXPECT_TRUE(s.rgb(4, 2) == s.rgb(9, 11) && !(s.rgb(9, 11) == Paper));

    // A hard clip set beyond the window still draws inside the window only.
    PX_Pointer<PX_Image_Data> larger(new PX_Image_Data(24, 24, PX_Image_Format(PX_IMAGE_RGB32), 8, nullptr, false));
    Stage t(16, 16, true, 0, false, [&](Software_Z_Buffer& z) {
        set_option(z, L"Color Buffer", PX_Option_Value(static_cast<void const*>(larger.get())));
    });
    ASSERT_EQ(t.result, 0);
    PX_Rendition u = t.rendition();
    u.set_hard_clip_unrestricted(PX_Int_Rectangle{-100, 100, -100, 100});
    SZB_2DI_Polytriangle_C24_Z00_C(t.get(), &u, 4, across, &Red, true);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            EXPECT_EQ(t.rgb(x, y) == Red, x < 16 && y < 16) << x << "," << y;
}

TEST(SZBRenderer, Dots)
{
    Stage s(8, 8, true, 1, false, [](Software_Z_Buffer& z) { set_option(z, L"ZBuffer Test", 1); });
    s.fill(Paper);
    PX_Rendition r = s.rendition();
    PX_DCI_Point const p{3, 4, 900};
    SZB_DCI_Dot_C24_Z16(s.get(), &r, &p, &Red);
    EXPECT_EQ(s.rgb(3, 4), Red);
    EXPECT_EQ(s.depth(3, 4), 900);
    PX_RGB32 const blue(0, 0, 255);
    SZB_DCI_Dot_C24_Z16(s.get(), &r, &p, &blue);  // "ZBuffer Test" 1: equal fails
    EXPECT_EQ(s.rgb(3, 4), Red);
    PX_DCI_Point const outside[3] = {{8, 0, 0}, {-1, 3, 0}, {2, 8, 0}};
    for (PX_DCI_Point const& o : outside)
        SZB_DCI_Dot_C24_Z00(s.get(), &r, &o, &Red);
    EXPECT_EQ(s.count_rgb(Red), 1);

    // The blending dot: d + floor((s - d) w / 256), w from alphaTable.
    EXPECT_EQ(alphaTable[254], 254);
    EXPECT_EQ(alphaTable[255], 256);
    s.rgb(0, 0) = PX_RGB32(100, 100, 100, 7);
    PX_DCI_Point const q{0, 0, 0};
    PX_RGB32 const mid(0, 200, 255, 128);
    SZB_DCI_Dot_C32_Z00(s.get(), &r, &q, &mid);
    EXPECT_EQ(s.rgb(0, 0), PX_RGB32(50, 150, 177, 255));
}

TEST(SZBPreclip, Segments)
{
    PX_DCI_Point const in[2] = {{-6000, 100, 0}, {2000, 100, 800}};
    PX_RGB32 const colours[2] = {PX_RGB32(0, 0, 0, 0), PX_RGB32(200, 100, 40, 80)};
    PX_DCI_Point out[2];
    PX_RGB32 out_colours[2];
    ASSERT_TRUE(preclip_RGBXYZ(in, out, colours, out_colours));
    EXPECT_EQ(out[0], (PX_DCI_Point{-4000, 100, 200}));
    EXPECT_EQ(out[1], in[1]);
    EXPECT_EQ(out_colours[0], PX_RGB32(50, 25, 10, 20));  // alpha interpolated too
    EXPECT_EQ(out_colours[1], colours[1]);

    PX_DCI_Point const far[2] = {{30000, 0, 0}, {40000, 10, 0}};
    EXPECT_FALSE(preclip_dci(&far[0], &far[1], out, true));
    PX_DCI_Point const diagonal[2] = {{0, 0, 5}, {40000, 20000, 1000}};
    ASSERT_TRUE(preclip_dci(&diagonal[0], &diagonal[1], out, false));
    EXPECT_EQ(out[0], diagonal[0]);
    EXPECT_EQ(out[1], (PX_DCI_Point{28760, 14380, 0}));
}

TEST(SZBGlow, HaloAndCentre)
{
    Stage s(8, 8);
    PX_Rendition line = s.rendition();
    PX_Glow_Material glow;
    glow.writeable()->first_word = 3;
    glow.writeable()->colors[0] = PX_RGB32(10, 20, 30, 128);
    glow.writeable()->colors[1] = PX_RGB32(1, 2, 3);
    line.set_shader(glow);
    line.set_color(PX_RGB32(200, 0, 0));
    PX_Rendition plain = s.rendition();
    EXPECT_FALSE(s->need_draw_px_glow(&plain));

    PX_Rendition copy = line;
    ASSERT_TRUE(s->need_draw_px_glow(&copy));
    EXPECT_EQ(copy.line().line_weight, 2 * 3 + 2);
    EXPECT_EQ(copy.colors().front.rgb, PX_RGB32(10, 20, 30, 128));
    EXPECT_EQ(copy.face_pattern(), 64);
    EXPECT_EQ(copy.advanced_options() & 8u, 8u);
    EXPECT_NE(copy.colors().front_shader.type(), 7);
    EXPECT_EQ(line.colors().front_shader.type(), 7);  // the caller's rendition is untouched
    EXPECT_FALSE(s->need_draw_px_glow(&copy));

    s->prepare_draw_px_glow_center(&line, &copy);
    EXPECT_EQ(copy.line().line_weight, 1);
    EXPECT_EQ(copy.colors().front.rgb, PX_RGB32(200, 0, 0));
    EXPECT_EQ(copy.advanced_options() & 8u, 0u);

    line.writeable_line()->line_weight = 3;
    PX_Rendition wide = line;
    ASSERT_TRUE(s->need_draw_ht_glow(&wide));
    EXPECT_EQ(wide.line().line_weight, 8);
    s->prepare_draw_ht_glow_center(&line, &wide);
    EXPECT_EQ(wide.line().line_weight, 4);
    EXPECT_EQ(wide.colors().front.rgb, PX_RGB32(1, 2, 3));
}

TEST(SZBEdges, EdgesOnlyDrawsTheOutline)
{
    Stage s(16, 16, true, 1, true);
    s.fill(Paper);
    PX_Rendition r = s.rendition();
    r.set_color(Red);
    r.set_advanced_options(32);
    PX_DCI_Point const square[4] = {{1, 1, 10}, {14, 1, 10}, {1, 14, 10}, {14, 14, 10}};
    SZB_DCI_Polytriangle_C32_Z16_U(s.get(), &r, 4, square);
    EXPECT_EQ(s.rgb(1, 1), Red);
    EXPECT_EQ(s.rgb(10, 3), Paper);  // inside: not filled
    // A palette strip ignores the bit and fills.
    Stage p(16, 16, false, 1);
    PX_Rendition q = p.rendition();
    q.set_color_index(5);
    q.set_advanced_options(32);
    SZB_DCI_Polytriangle_C08_Z16_U(p.get(), &q, 4, square);
    EXPECT_EQ(p.index(10, 3), 5);
}

// Hostile strips and option sets: no sanitizer report, nothing written beyond
// the window (a sentinel band of a larger colour buffer), refused strips draw
// nothing.
TEST(SZBHostile, SeededStripsAndOptions)
{
    std::mt19937 random(20261217);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    PX_RGB32 const sentinel(0x5A5A5A5Au);
    unsigned char const pattern_bits[4] = {0x5A, 0xA5, 0x0F, 0xF0};
    for (int round = 0; round < 60; ++round) {
        bool const rgb = pick(0, 1) == 1;
        int const w = pick(1, 40), h = pick(1, 30);
        int const depth = pick(0, 1), test = pick(0, 1) ? 99 : pick(1, 5);
        PX_Pointer<PX_Image_Data> buffer(new PX_Image_Data(w + 8, h + 8, PX_Image_Format(rgb ? PX_IMAGE_RGB32 : PX_IMAGE_INDEX8), 8, nullptr, false));
        Stage s(w, h, rgb, depth, pick(0, 1) == 1, [&](Software_Z_Buffer& z) {
            set_option(z, L"Color Buffer", PX_Option_Value(static_cast<void const*>(buffer.get())));
            set_option(z, L"Use Mask", pick(0, 1) == 1);
            set_option(z, L"Force Merge Control On", pick(0, 3) == 0);
            set_option(z, L"ZBuffer Test", test);
            z.own_renderer_options().set_window_origin(PX_Int_XY{pick(-5, 5), pick(-5, 5)});
        });
        ASSERT_EQ(s.result, 0);
        PX_Image_Data* const image = buffer.get();
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                if (rgb)
                    reinterpret_cast<PX_RGB32*>(image->rows_bottom_up[y])[x] = sentinel;
                else
                    image->rows_bottom_up[y][x] = 0x5A;
            }
        PX_Int_XY const o = s->origin;
        for (int strip = 0; strip < 12; ++strip) {
            PX_Rendition r = s.rendition();
            r.set_face_pattern(pick(0, 194));
            if (pick(0, 4) == 0) {
                r.set_face_pattern(PX_Fill_Pattern(pick(0, 3), pick(0, 2), pattern_bits, true));
                r.set_face_pattern(74);
            }
            r.writeable_misc()->pattern_mode = pick(0, 3);
            r.writeable_misc()->mixing_mode = pick(0, 1) ? 20 : 13;
            r.writeable_face()->face_displacement = pick(-70000, 70000);
            r.set_advanced_options(uint32_t(pick(0, 1) * 8 | pick(0, 1) * 32));
            if (pick(0, 2) == 0)
                r.set_complex_clip(rectangle(float(o.x + pick(-3, w)), float(o.y + pick(-3, h)), float(o.x + pick(0, w + 3)), float(o.y + pick(0, h + 3))));
            int const n = pick(0, 3) == 0 ? pick(0, 200) : pick(0, 8);
            std::vector<PX_DCI_Point> dci;
            std::vector<PX_Point> dc;
            std::vector<PX_RGB32> colours;
            for (int i = 0; i < n; ++i) {
                int const x = o.x + pick(-10, w + 10), y = o.y + pick(-10, h + 10), z = pick(-1000, 70000);
                dci.push_back(PX_DCI_Point{x, y, z});
                float fx = float(x) + float(pick(-60, 60)) / 100.0f;
                if (pick(0, 20) == 0)
                    fx = pick(0, 1) ? std::numeric_limits<float>::quiet_NaN() : 3e20f;
                dc.push_back(PX_Point{fx, float(y), float(z)});
                colours.push_back(PX_RGB32(uint32_t(random())));
            }
            colours.push_back(PX_RGB32(uint32_t(random())));
            bool const one = pick(0, 1) == 1;
            PX_RGB32 const* c = pick(0, 10) == 0 ? nullptr : colours.data();
            switch (pick(0, 5)) {
            case 0:
                PV_Call_Action<PX_Action::Draw_DCI_Polytriangle>(*s.get(), &r, n, dci.data());
                break;
            case 1:
                PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*s.get(), &r, n, dc.data());
                break;
            case 2:
                PV_Call_Action<PX_Action::Draw_DCI_Colorized_Polytriangle>(*s.get(), &r, n, dci.data(), c, one);
                break;
            case 3:
                PV_Call_Action<PX_Action::Draw_DC_Colorized_Polytriangle>(*s.get(), &r, n, dc.data(), c, one);
                break;
            case 4:
                PV_Call_Action<PX_Action::Draw_2DI_Colorized_Polytriangle>(*s.get(), &r, n, dci.data(), c, one);
                break;
            default:
                PV_Call_Action<PX_Action::Draw_2DI_Polytriangle>(*s.get(), &r, n, dci.data());
                break;
            }
        }
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                if (x < w && y < h)
                    continue;
                if (rgb)
                    ASSERT_EQ(reinterpret_cast<PX_RGB32*>(image->rows_bottom_up[y])[x], sentinel) << round << " " << x << "," << y;
                else
                    ASSERT_EQ(image->rows_bottom_up[y][x], 0x5A) << round << " " << x << "," << y;
            }
    }

    // Strips the members refuse draw nothing: too few points, points beyond
    // the window, no colours.
    Stage s(8, 8);
    s.fill(Paper);
    PX_Rendition r = s.rendition();
    PX_DCI_Point const beyond[3] = {{0, 0, 0}, {9, 0, 0}, {0, 8, 0}};
    PX_DCI_Point const two[2] = {{0, 0, 0}, {8, 8, 0}};
    SZB_DCI_Polytriangle_C24_Z00_C(s.get(), &r, 3, beyond, &Red, true);
    SZB_DCI_Polytriangle_C24_Z00_C(s.get(), &r, 2, two, &Red, true);
    SZB_DCI_Polytriangle_C24_Z00_C(s.get(), &r, 3, beyond, nullptr, true);
    EXPECT_EQ(s.count_rgb(Paper), 64);
}

// Image rows from the standard routines land in the colour buffer, clipped;
// update hands the buffer down to the device as image rows.
TEST(SZBRenderer, ImageRowsAndUpdate)
{
    Stage s(8, 6);
    s.fill(Paper);
    PX_Rendition r = s.rendition();
    r.set_hard_clip(PX_Int_Rectangle{0, 5, 0, 5});
    // Two rows of three pixels, red and green swapped by the packing, from (4, 3) down.
    uint32_t const rows[2][3] = {{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u}, {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu}};
    PX_DCI_Point const start{4, 3, 0}, end{6, 2, 0};
    PX_Packing const swapped(0x00010203);  // red in byte 0, blue in byte 2
    PV_Call_Action<PX_Action::Draw_DCI_RGB32_Image>(*s.get(), &r, &start, &end, 12,
                                                    reinterpret_cast<PX_RGB32 const*>(rows), 0, &swapped);
    EXPECT_EQ(s.rgb(4, 3), PX_RGB32(255, 0, 0));
    EXPECT_EQ(s.rgb(5, 3), PX_RGB32(0, 255, 0));
    EXPECT_EQ(s.rgb(6, 3), Paper);  // beyond the hard clip
    EXPECT_EQ(s.rgb(4, 2), PX_RGB32(255, 0, 0));
    EXPECT_EQ(s.count_rgb(Paper), 48 - 4);

    s->update(PX_Int_Rectangle{0, 7, 0, 5});
    EXPECT_EQ(s.device->rgb(4, 3), PX_RGB32(255, 0, 0));
    EXPECT_EQ(s.device->rgb(5, 2), PX_RGB32(255, 0, 0));
    EXPECT_EQ(s.device->rgb(0, 0), Paper);

    // Index rows: stored in a palette buffer.
    Stage p(4, 4, false);
    PX_Rendition q = p.rendition();
    unsigned char const indices[2] = {9, 11};
    PX_DCI_Point const at{1, 1, 0}, to{2, 1, 0};
    PV_Call_Action<PX_Action::Draw_DCI_Index8_Image>(*p.get(), &q, &at, &to, 2, indices);
    EXPECT_EQ(p.index(1, 1), 9);
    EXPECT_EQ(p.index(2, 1), 11);
}

// Face patterns above 74 go to the standard routine with the strip unchanged:
// the member draws exactly what the standard routine draws when called itself.
TEST(SZBRenderer, ComplexPatternsGoToTheStandardRoutine)
{
    PX_DCI_Point const dci[4] = {{1, 1, 5}, {30, 2, 5}, {2, 29, 5}, {28, 30, 5}};
    PX_Point const dc[4] = {{1, 1, 5}, {30, 2, 5}, {2, 29, 5}, {28, 30, 5}};
    PX_RGB32 const colours[2] = {PX_RGB32(200, 10, 10), PX_RGB32(10, 10, 200)};
    for (int pattern : {75, 77, 120, 190}) {
        for (int form = 0; form < 4; ++form) {
            Stage a(32, 32, true, 1), b(32, 32, true, 1);
            a.fill(Paper);
            b.fill(Paper);
            PX_Rendition ra = a.rendition(), rb = b.rendition();
            for (PX_Rendition* r : {&ra, &rb}) {
                r->set_face_pattern(pattern);
                r->set_color(Red);
            }
            switch (form) {
            case 0:
                SZB_DCI_Polytriangle_C24_Z16_C(a.get(), &ra, 4, dci, colours, false);
                PV_Standard_Draw_DCI_Colorized_Polytriangle(b.get(), &rb, 4, dci, colours, false);
                break;
            case 1:
                SZB_DC_Polytriangle_C24_Z16_C(a.get(), &ra, 4, dc, colours, false);
                PV_Standard_Draw_DC_Colorized_Polytriangle(b.get(), &rb, 4, dc, colours, false);
                break;
            case 2:
                SZB_DCI_Polytriangle_C24_Z16_U(a.get(), &ra, 4, dci);
                PV_Standard_Draw_DCI_Colorized_Polytriangle(b.get(), &rb, 4, dci, &Red, true);
                break;
            default:
                SZB_DC_Polytriangle_C24_Z00_U(a.get(), &ra, 4, dc);
                PV_Standard_Draw_DC_Colorized_Polytriangle(b.get(), &rb, 4, dc, &Red, true);
                break;
            }
            EXPECT_EQ(a.bytes(), b.bytes()) << pattern << " form " << form;
            if (pattern == 77) {
                EXPECT_LT(a.count_rgb(Paper), 1024) << form;  // the standard routine drew
            }
        }
    }
}

TEST(SZBRenderer, PaletteDots)
{
    Stage s(8, 8, false, 1, false, [](Software_Z_Buffer& z) {
        set_option(z, L"ZBuffer Write", false);
        set_option(z, L"Use Mask", true);
    });
    ASSERT_EQ(s.result, 0);
    PX_Color_Cube cube(PX_Int_RGB{2, 2, 2}, 1.0f, 0);
    cube.validate();
    PX_Palette palette;
    palette.install(cube);
    s->color_cube = cube;
    s->palette = palette;
    s->merge_key_index = 7;
    s->merge_alternate_index = 3;
    PX_Rendition r = s.rendition();
    r.set_color_index(3);
    r.writeable_misc()->mixing_mode = 20;
    s.index(2, 2) = 6;
    PX_DCI_Point const p{2, 2, 40};
    SZB_DCI_Dot_C08_Z00(s.get(), &r, &p, nullptr);
    EXPECT_EQ(s.index(2, 2), 2);  // 6 AND 3 through the pen
    PX_RGB32 const white(255, 255, 255);
    SZB_DCI_Dot_C08_Z00(s.get(), &r, &p, &white);
    EXPECT_EQ(s.index(2, 2), 7);  // a given colour is dithered and stored
    // The Z16 dot stores its depth whatever "ZBuffer Write" says.
    SZB_DCI_Dot_C08_Z16(s.get(), &r, &p, nullptr);
    EXPECT_EQ(s.depth(2, 2), 40);
    EXPECT_EQ(s.index(2, 2), 3);
    // Under a clip mask a protected pixel is left alone.
    r.set_complex_clip(rectangle(4, 4, 8, 8));
    PX_DCI_Point const outside{1, 1, 0}, inside{5, 5, 0};
    SZB_DCI_Dot_C08_Z00(s.get(), &r, &outside, &white);
    SZB_DCI_Dot_C08_Z00(s.get(), &r, &inside, &white);
    EXPECT_EQ(s.index(1, 1), 0);
    EXPECT_EQ(s.index(5, 5), 7);
}
