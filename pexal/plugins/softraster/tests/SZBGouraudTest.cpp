// Gouraud members: near-flat triangles, span colour rules (one- and two-pixel
// spans, 24.8 against 16.16 stepping), dither of shaded pixels, C32 alpha and
// contrast rules, mask and depth, hand-overs and the installed slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <tuple>

#include "../src/szb_gouraud.h"
#include "SZBTestSupport.h"
#include "pexal/PV_Standard_DC.h"
#include "softraster/SZB_Polytriangle_G.h"

using namespace szbtest;

namespace {

PX_RGB32 const Paper(0xFF000000u);

using G_Member = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*);
using C_Member = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool);

struct Pair {
    char const* name;
    bool rgb, masked, z16;
    G_Member g;
    C_Member c;
};

Pair const Members[] = {
    {"C08_Z00", false, false, false, &SZB_DCI_Polytriangle_C08_Z00_G, &SZB_DCI_Polytriangle_C08_Z00_C},
    {"C08_Z16", false, false, true, &SZB_DCI_Polytriangle_C08_Z16_G, &SZB_DCI_Polytriangle_C08_Z16_C},
    {"C08M_Z00", false, true, false, &SZB_DCI_Polytriangle_C08M_Z00_G, &SZB_DCI_Polytriangle_C08M_Z00_C},
    {"C08M_Z16", false, true, true, &SZB_DCI_Polytriangle_C08M_Z16_G, &SZB_DCI_Polytriangle_C08M_Z16_C},
    {"C24_Z00", true, false, false, &SZB_DCI_Polytriangle_C24_Z00_G, &SZB_DCI_Polytriangle_C24_Z00_C},
    {"C24_Z16", true, false, true, &SZB_DCI_Polytriangle_C24_Z16_G, &SZB_DCI_Polytriangle_C24_Z16_C},
    {"C24M_Z00", true, true, false, &SZB_DCI_Polytriangle_C24M_Z00_G, &SZB_DCI_Polytriangle_C24M_Z00_C},
    {"C24M_Z16", true, true, true, &SZB_DCI_Polytriangle_C24M_Z16_G, &SZB_DCI_Polytriangle_C24M_Z16_C},
    {"C32_Z00", true, false, false, &SZB_DCI_Polytriangle_C32_Z00_G, &SZB_DCI_Polytriangle_C32_Z00_C},
    {"C32_Z16", true, false, true, &SZB_DCI_Polytriangle_C32_Z16_G, &SZB_DCI_Polytriangle_C32_Z16_C},
    {"C32M_Z00", true, true, false, &SZB_DCI_Polytriangle_C32M_Z00_G, &SZB_DCI_Polytriangle_C32_Z00_C},
};

PX_Contour_Set rectangle(float left, float bottom, float right, float top)
{
    PX_Point const p[4] = {{left, bottom, 0}, {right, bottom, 0}, {right, top, 0}, {left, top, 0}};
    return PX_Contour_Set(4, p, true);
}

// A stage for a member: 24 x 24, depth for every member (Z00 members ignore
// it), a six-level cube for the palette ones, and for the masked ones a mask
// cache with the given clip made current.
struct Member_Stage {
    Stage stage;
    PX_Rendition rendition;
    Member_Stage(Pair const& m, PX_Contour_Set const& clip = rectangle(-5, -5, 40, 40), int size = 24)
        : stage(size, size, m.rgb, 1), rendition(stage.rendition())
    {
        if (!m.rgb)
            use_cube(stage, 6, 16);
        else
            stage.fill(Paper);
        if (m.masked) {
            stage->mask_cache = PX_Pointer<Mask_Cache_Data>(new Mask_Cache_Data());
            rendition.set_complex_clip(clip);
            stage->set_mask(&rendition);
        }
    }
};

std::vector<PX_DCI_Point> const Triangle = {{0, 0, 100}, {23, 2, 100}, {3, 23, 100}};

}  // namespace

// Near-flat triples: the Z00 members and every palette member compare the
// first colour with both others, the RGB Z16 members neighbours. A near-flat
// triangle is drawn exactly as the colorized member draws its first colour.
TEST(SZBGouraud, NearFlatTriangles)
{
    struct Triple {
        PX_RGB32 c[3];
        bool flat_first_with_others, flat_neighbours;
    } const triples[] = {
        {{PX_RGB32(10, 10, 10), PX_RGB32(13, 13, 13), PX_RGB32(7, 7, 7)}, true, false},
        {{PX_RGB32(10, 10, 10), PX_RGB32(14, 10, 10), PX_RGB32(10, 10, 10)}, false, false},
        {{PX_RGB32(10, 10, 10), PX_RGB32(13, 13, 13), PX_RGB32(16, 16, 16)}, false, true},
        {{PX_RGB32(200, 90, 40, 0), PX_RGB32(200, 90, 40, 255), PX_RGB32(203, 87, 43, 9)}, true, true},
        {{PX_RGB32(10, 10, 10), PX_RGB32(10, 10, 10), PX_RGB32(10, 10, 14)}, false, false},
    };
    for (Pair const& m : Members) {
        bool const neighbours = m.rgb && m.z16;
        for (Triple const& t : triples) {
            // Bright colours make the shaded triangles visible in the palette.
            PX_RGB32 colours[3] = {t.c[0], t.c[1], t.c[2]};
            if (!m.rgb)
                for (PX_RGB32& c : colours)
                    c = PX_RGB32(std::min(c.red() + 100u, 255u), std::min(c.green() + 100u, 255u),
                                 std::min(c.blue() + 100u, 255u), c.alpha());
            Member_Stage shaded(m), flat(m);
            m.g(shaded.stage.get(), &shaded.rendition, 3, Triangle.data(), colours);
            m.c(flat.stage.get(), &flat.rendition, 3, Triangle.data(), colours, true);
            bool const expect_flat = neighbours ? t.flat_neighbours : t.flat_first_with_others;
            EXPECT_EQ(shaded.stage.bytes() == flat.stage.bytes(), expect_flat)
                << m.name << " " << colours[1].value << " " << colours[2].value;
        }
    }
}

// In a strip of near-flat triangles, triangle i takes colour i: the strip
// draws exactly the colorized strip with one colour per triangle.
TEST(SZBGouraud, NearFlatStripTakesEachTrianglesFirstColour)
{
    PX_DCI_Point const strip[5] = {{0, 0, 5}, {12, 0, 5}, {0, 20, 5}, {12, 20, 5}, {0, 23, 5}};
    PX_RGB32 const colours[5] = {PX_RGB32(100, 40, 200, 255), PX_RGB32(103, 40, 200, 90),
                                 PX_RGB32(100, 43, 197, 255), PX_RGB32(103, 40, 200, 20),
                                 PX_RGB32(100, 40, 200, 255)};
    for (Pair const& m : Members) {
        Member_Stage g(m), c(m);
        m.g(g.stage.get(), &g.rendition, 5, strip, colours);
        m.c(c.stage.get(), &c.rendition, 5, strip, colours, false);
        EXPECT_EQ(g.stage.bytes(), c.stage.bytes()) << m.name;
        EXPECT_NE(g.stage.bytes(), Member_Stage(m).stage.bytes()) << m.name;
    }
}

// The span colour rules, through the pixel policies.
TEST(SZBGouraud, SpanRules)
{
    using namespace szb;
    // RGB: left red 10.0, right red 13.9: a solid two-pixel span of an
    // unmasked member gives the second pixel 11 (the mean 11.95 truncated); a
    // masked or patterned one gives 12 (10.5 + 1.5).
    Shaded_Edge<3> left{}, right{};
    left.value[0] = 10 * 65536;
    right.value[0] = 13 * 65536 + 58982;  // 13.9
    auto second_pixel = [&](Channel_Run const& run) {
        return run.has_pair ? run.pair : (run.accumulator + run.step) >> run.shift;
    };
    Channel_Run run[3];
    RGB_Gouraud<Depth_Rule::None, false, false, Shade_Write::Store>{PX_RGB32(0u)}.runs(run, left, right, 2, true);
    EXPECT_EQ(second_pixel(run[0]), 11);
    EXPECT_EQ(run[0].accumulator >> run[0].shift, 10);
    RGB_Gouraud<Depth_Rule::None, true, false, Shade_Write::Store>{PX_RGB32(0u)}.runs(run, left, right, 2, true);
    EXPECT_EQ(second_pixel(run[0]), 12);
    RGB_Gouraud<Depth_Rule::None, false, false, Shade_Write::Store>{PX_RGB32(0u)}.runs(run, left, right, 2, false);
    EXPECT_EQ(second_pixel(run[0]), 12);

    // Palette: a solid one-pixel span keeps the edge's fraction, a patterned
    // one takes the integer part plus one half.
    Software_Z_Buffer* const none = nullptr;
    Palette_Gouraud<Depth_Rule::None, false> z00{none, 0};
    Palette_Gouraud<Depth_Rule::Fixed, false> z16{none, 0};
    left.value[0] = 50 * 65536 + 50000;
    z00.runs(run, left, right, 1, true);
    EXPECT_EQ(run[0].accumulator >> run[0].shift, (50 * 65536 + 50000) >> 8);
    z00.runs(run, left, right, 1, false);
    EXPECT_EQ(run[0].accumulator >> run[0].shift, 50 * 256 + 128);
    // A solid pair: the second pixel the mean of the edges, each halved first.
    z16.runs(run, left, right, 2, true);
    EXPECT_EQ(run[0].pair, ((50 * 65536 + 50000) >> 9) + ((13 * 65536 + 58982) >> 9));

    // Z00 spans step in 24.8, dropping the step's low 8 bits; Z16 spans keep
    // them: from 0 to 1 over three pixels the fifth value differs.
    left.value[0] = 0;
    right.value[0] = 65536;
    Channel_Run a[3], b[3];
    z00.runs(a, left, right, 3, false);
    z16.runs(b, left, right, 3, false);
    int64_t va[5], vb[5];
    for (int k = 0; k < 5; ++k) {
        va[k] = (a[0].accumulator + k * a[0].step) >> a[0].shift;
        vb[k] = (b[0].accumulator + k * b[0].step) >> b[0].shift;
    }
    EXPECT_EQ(va[2], 128 + 2 * 85);
    EXPECT_EQ(vb[2], va[2]);
    EXPECT_EQ(va[4], 128 + 4 * 85);
    EXPECT_EQ(vb[4], va[4] + 1);
}

// Dither of shaded pixels: with a cube of maxima 5, a channel of 255 gives
// level 4 in the cell of threshold 512 and level 5 elsewhere; 0 gives level 0.
TEST(SZBGouraud, DitherCells)
{
    Stage s(8, 8, false);
    use_cube(s, 6, 16);
    PX_Rendition r = s.rendition();
    // Red 255 at every point, blue from 0 to 255 across: shaded, red constant.
    PX_DCI_Point const square[4] = {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}, {8, 8, 0}};
    PX_RGB32 const colours[4] = {PX_RGB32(255, 0, 0), PX_RGB32(255, 0, 255), PX_RGB32(255, 0, 0),
                                 PX_RGB32(255, 0, 255)};
    SZB_DCI_Polytriangle_C08_Z00_G(s.get(), &r, 4, square, colours);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            int const index = s.index(x, y) - 16;
            int const red = index / 36, green = index / 6 % 6;
            uint16_t const d =
                SHARED.dither_thresholds[(y & 7) * 8 + int(reinterpret_cast<uintptr_t>(&s.index(x, y)) & 7)];
            EXPECT_EQ(red, d == 512 ? 4 : 5) << x << "," << y;
            EXPECT_EQ(green, 0);
        }
    // Blue rises from left to right on every row.
    EXPECT_LE((s.index(0, 3) - 16) % 6, 1);
    EXPECT_GE((s.index(7, 3) - 16) % 6, 4);
}

// C32: alpha 0 keeps the colour (its depth is still stored with depth);
// alpha 128 over red 0 gives red 128; the alpha byte reads 255 after a blend
// in the unmasked members and keeps its value in the masked one.
TEST(SZBGouraud, C32AlphaRules)
{
    PX_RGB32 const under(0, 0, 0, 7);
    struct Case {
        Pair const* member;
        uint8_t alpha_after;
    } const cases[] = {{&Members[8], 255}, {&Members[9], 255}, {&Members[10], 7}};
    for (Case const& c : cases) {
        Member_Stage s(*c.member);
        s.stage.fill(under);
        PX_RGB32 const invisible[3] = {PX_RGB32(255, 0, 0, 0), PX_RGB32(0, 255, 0, 0), PX_RGB32(0, 0, 255, 0)};
        c.member->g(s.stage.get(), &s.rendition, 3, Triangle.data(), invisible);
        EXPECT_EQ(s.stage.count_rgb(under), 24 * 24) << c.member->name;
        if (c.member->z16) {
            EXPECT_EQ(s.stage.depth(5, 5), 100);
        }

        PX_RGB32 const half[3] = {PX_RGB32(255, 0, 0, 128), PX_RGB32(255, 0, 0, 128), PX_RGB32(255, 40, 0, 128)};
        c.member->g(s.stage.get(), &s.rendition, 3, Triangle.data(), half);
        EXPECT_EQ(s.stage.rgb(2, 1).red(), 128) << c.member->name;
        EXPECT_EQ(s.stage.rgb(2, 1).alpha(), c.alpha_after) << c.member->name;
    }
}

// Opaque patterns with a contrast colour of alpha 0: the unmasked C32 member
// without depth copies it, alpha 0 included; the Z16 and masked ones leave the
// pixel's colour (the Z16 member still stores its depth).
TEST(SZBGouraud, ContrastOfAlphaZero)
{
    PX_RGB32 const contrast(0, 0, 255, 0);
    PX_RGB32 const colours[3] = {PX_RGB32(255, 0, 0), PX_RGB32(0, 255, 0), PX_RGB32(0, 0, 255)};
    struct Case {
        Pair const* member;
        bool copied;
    } const cases[] = {{&Members[8], true}, {&Members[9], false}, {&Members[10], false}};
    for (Case const& c : cases) {
        Member_Stage s(*c.member);
        s.rendition.set_face_pattern(32);
        s.rendition.writeable_misc()->pattern_mode = 1;
        s.rendition.set_contrast_color(contrast);
        c.member->g(s.stage.get(), &s.rendition, 3, Triangle.data(), colours);
        EXPECT_EQ(s.stage.count_rgb(contrast) > 0, c.copied) << c.member->name;
        if (c.member->z16) {
            int stored = 0;
            for (uint16_t d : s.stage.depths())
                stored += d == 100;
            EXPECT_GT(stored, 200);  // face and background pixels alike
        }
    }
}

// Masked members: a shaded pixel under a set mask bit keeps its colour and
// depth; the unmasked member with a mask cache and a clip hands the strip to
// its masked twin, while the C32 Z16 member draws across the whole window.
TEST(SZBGouraud, MaskProtectsAndHandOvers)
{
    PX_RGB32 const colours[3] = {PX_RGB32(255, 0, 0), PX_RGB32(0, 255, 0), PX_RGB32(0, 0, 255)};
    PX_Contour_Set const left_half = rectangle(0, 0, 10, 30);
    for (Pair const& m : Members) {
        Member_Stage s(m, left_half);
        if (!m.masked) {
            s.stage->mask_cache = PX_Pointer<Mask_Cache_Data>(new Mask_Cache_Data());
            s.rendition.set_complex_clip(left_half);
        }
        std::vector<uint8_t> const before = s.stage.bytes();
        m.g(s.stage.get(), &s.rendition, 3, Triangle.data(), colours);
        std::vector<uint8_t> const after = s.stage.bytes();
        bool const whole_window = std::string(m.name) == "C32_Z16";
        bool const right_changed = m.rgb ? !(s.stage.rgb(14, 3) == Paper) : s.stage.index(14, 3) != before[3 * 24 + 14];
        EXPECT_EQ(right_changed, whole_window) << m.name;
        EXPECT_NE(after, before) << m.name;
        if (m.z16 && !whole_window) {
            EXPECT_EQ(s.stage.depth(14, 3), 65535) << m.name;
        }
    }
}

// Entry rules: face patterns above 74 go to the standard routine, depth
// buffering off to the Z00 twin, blend to the C32 twin; edges only makes the
// unmasked RGB Z16 members draw the outline while the palette one fills.
TEST(SZBGouraud, EntryRules)
{
    PX_RGB32 const colours[4] = {PX_RGB32(255, 0, 0), PX_RGB32(0, 255, 0), PX_RGB32(0, 0, 255), PX_RGB32(255, 255, 0)};
    PX_DCI_Point const strip[4] = {{1, 1, 50}, {20, 2, 60}, {2, 20, 70}, {22, 22, 80}};
    for (bool rgb : {false, true}) {
        Stage a(24, 24, rgb, 1), b(24, 24, rgb, 1);
        PX_Rendition r = a.rendition();
        r.set_face_pattern(80);
        (rgb ? SZB_DCI_Polytriangle_C24_Z16_G : SZB_DCI_Polytriangle_C08_Z16_G)(a.get(), &r, 4, strip, colours);
        PV_Standard_Draw_DCI_Gouraud_Polytriangle(b.get(), &r, 4, strip, colours);
        EXPECT_EQ(a.bytes(), b.bytes()) << rgb;
    }
    struct Twin {
        char const* name;
        bool rgb, blend;
        G_Member member, twin;
    } const twins[] = {
        {"C08_Z16", false, false, &SZB_DCI_Polytriangle_C08_Z16_G, &SZB_DCI_Polytriangle_C08_Z00_G},
        {"C24_Z16", true, false, &SZB_DCI_Polytriangle_C24_Z16_G, &SZB_DCI_Polytriangle_C24_Z00_G},
        {"C32_Z16", true, false, &SZB_DCI_Polytriangle_C32_Z16_G, &SZB_DCI_Polytriangle_C32_Z00_G},
        {"C24M_Z16", true, false, &SZB_DCI_Polytriangle_C24M_Z16_G, &SZB_DCI_Polytriangle_C24M_Z00_G},
        {"C24_Z00 blend", true, true, &SZB_DCI_Polytriangle_C24_Z00_G, &SZB_DCI_Polytriangle_C32_Z00_G},
        {"C24_Z16 blend", true, true, &SZB_DCI_Polytriangle_C24_Z16_G, &SZB_DCI_Polytriangle_C32_Z16_G},
    };
    PX_RGB32 const see_through[4] = {PX_RGB32(255, 0, 0, 100), PX_RGB32(0, 255, 0, 200), PX_RGB32(0, 0, 255, 50),
                                     PX_RGB32(255, 255, 0, 255)};
    for (Twin const& t : twins) {
        Stage a(24, 24, t.rgb, 1), b(24, 24, t.rgb, 1);
        for (Stage const* s : {&a, &b}) {
            s->get()->mask_cache = PX_Pointer<Mask_Cache_Data>(new Mask_Cache_Data());
            if (t.rgb)
                s->fill(PX_RGB32(0, 0, 90, 255));
        }
        PX_Rendition r = a.rendition();
        r.set_complex_clip(rectangle(-5, -5, 40, 40));
        ASSERT_TRUE(a->set_mask(&r));
        ASSERT_TRUE(b->set_mask(&r));
        if (t.blend)
            r.set_advanced_options(8);
        else
            r.writeable_transform()->has_z_buffer = false;
        t.member(a.get(), &r, 4, strip, see_through);
        t.twin(b.get(), &r, 4, strip, see_through);
        EXPECT_EQ(a.bytes(), b.bytes()) << t.name;
        if (!t.blend) {
            EXPECT_EQ(a.depth(5, 5), 65535) << t.name;
        }
    }
    for (auto [name, rgb, member] : {std::tuple{"C24", true, &SZB_DCI_Polytriangle_C24_Z16_G},
                                     std::tuple{"C32", true, &SZB_DCI_Polytriangle_C32_Z16_G},
                                     std::tuple{"C08", false, &SZB_DCI_Polytriangle_C08_Z16_G}}) {
        Stage s(24, 24, rgb, 1);
        if (!rgb)
            use_cube(s, 6, 16);
        PX_Rendition r = s.rendition();
        r.set_advanced_options(32);
        std::vector<uint8_t> const before = s.bytes();
        member(s.get(), &r, 4, strip, colours);
        // The edges only touch the outline: the middle of the strip stays.
        bool const middle = rgb ? !(s.rgb(10, 10) == s.rgb(23, 12)) : s.index(10, 10) != before[10 * 24 + 10];
        EXPECT_EQ(middle, !rgb) << name;
        EXPECT_NE(s.bytes(), before) << name;
    }
}

// The renderer installs the Gouraud members in its DC, DCI and 2DI slots; a
// clipped strip wholly inside equals its DCI strip, one crossing the clip
// writes only inside it.
TEST(SZBGouraud, SlotsAndClippedStrips)
{
    struct Case {
        bool rgb, blending;
        int depth;
        G_Member member;
    } const cases[] = {
        {false, false, 0, &SZB_DCI_Polytriangle_C08_Z00_G}, {false, false, 1, &SZB_DCI_Polytriangle_C08_Z16_G},
        {true, false, 0, &SZB_DCI_Polytriangle_C24_Z00_G},  {true, false, 1, &SZB_DCI_Polytriangle_C24_Z16_G},
        {true, true, 0, &SZB_DCI_Polytriangle_C32_Z00_G},   {true, true, 1, &SZB_DCI_Polytriangle_C32_Z16_G}};
    PX_DCI_Point const strip[4] = {{1, 1, 5}, {14, 2, 6}, {2, 14, 7}, {15, 15, 8}};
    PX_Point const dc[4] = {{1, 1, 5}, {14, 2, 6}, {2, 14, 7}, {15, 15, 8}};
    PX_RGB32 const colours[4] = {PX_RGB32(255, 0, 0, 255), PX_RGB32(0, 255, 0, 128), PX_RGB32(0, 0, 255, 255),
                                 PX_RGB32(255, 255, 0, 60)};
    for (Case const& c : cases) {
        Stage direct(16, 16, c.rgb, c.depth, c.blending), dci(16, 16, c.rgb, c.depth, c.blending),
            dcf(16, 16, c.rgb, c.depth, c.blending), clipped(16, 16, c.rgb, c.depth, c.blending);
        PX_Rendition r = direct.rendition();
        c.member(direct.get(), &r, 4, strip, colours);
        PV_Call_Action<PX_Action::Draw_DCI_Gouraud_Polytriangle>(*dci.get(), &r, 4, strip, colours);
        PV_Call_Action<PX_Action::Draw_DC_Gouraud_Polytriangle>(*dcf.get(), &r, 4, dc, colours);
        PV_Call_Action<PX_Action::Draw_2DI_Gouraud_Polytriangle>(*clipped.get(), &r, 4, strip, colours);
        EXPECT_EQ(dci.bytes(), direct.bytes()) << c.rgb << c.depth << c.blending;
        EXPECT_EQ(dcf.bytes(), direct.bytes()) << c.rgb << c.depth << c.blending;
        EXPECT_EQ(clipped.bytes(), direct.bytes()) << c.rgb << c.depth << c.blending;

        // A clip of columns 4 to 9: nothing changes outside it.
        Stage cut(16, 16, c.rgb, c.depth, c.blending);
        PX_Rendition q = cut.rendition();
        q.writeable_transform()->hard_clip = PX_Int_Rectangle{4, 9, 0, 15};
        std::vector<uint8_t> const before = cut.bytes();
        PV_Call_Action<PX_Action::Draw_2DI_Gouraud_Polytriangle>(*cut.get(), &q, 4, strip, colours);
        std::vector<uint8_t> const after = cut.bytes();
        int const bytes_per_pixel = c.rgb ? 4 : 1;
        int const row_bytes = cut->color_buffer->row_bytes;
        bool inside_drawn = false;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                size_t const at = size_t(y) * size_t(row_bytes) + size_t(x * bytes_per_pixel);
                bool const changed = std::memcmp(&before[at], &after[at], size_t(bytes_per_pixel)) != 0;
                if (x < 4 || x > 9) {
                    EXPECT_FALSE(changed) << x << "," << y;
                }
                else
                    inside_drawn = inside_drawn || changed;
            }
        EXPECT_TRUE(inside_drawn);
    }
}

// Seeded hostile strips: points on and beyond the window, every alpha,
// triples around the near-flat threshold, patterns and masks, in buffers of
// exactly the window's size: the sanitizers report any write beyond them.
TEST(SZBGouraud, HostileStrips)
{
    std::mt19937 random(42);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 300; ++round) {
        Pair const& m = Members[size_t(pick(0, 10))];
        Member_Stage s(m, rectangle(float(pick(-3, 12)), float(pick(-3, 12)), float(pick(0, 30)), float(pick(0, 30))),
                       12);
        s.rendition.set_face_pattern(pick(0, 1) != 0 ? 64 : pick(0, 80));
        s.rendition.writeable_misc()->pattern_mode = pick(0, 3);
        int const n = pick(0, 20);
        std::vector<PX_DCI_Point> points;
        std::vector<PX_RGB32> colours;
        PX_RGB32 const base(unsigned(pick(0, 255)), unsigned(pick(0, 255)), unsigned(pick(0, 255)));
        for (int i = 0; i < n; ++i) {
            points.push_back({pick(-2, 14), pick(-2, 14), pick(-100, 70000)});
            int const near = pick(-4, 4);
            colours.push_back(pick(0, 1) != 0 ? PX_RGB32(unsigned(std::clamp(int(base.red()) + near, 0, 255)),
                                                         base.green(), base.blue(), unsigned(pick(0, 255)))
                                              : PX_RGB32(uint32_t(random())));
        }
        m.g(s.stage.get(), &s.rendition, n, points.data(), n > 0 ? colours.data() : nullptr);
        SUCCEED();
    }
}
