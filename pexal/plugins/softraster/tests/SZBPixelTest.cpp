// Palette dither, merge pens, RGB pixel and run writers, the interpolant, and
// the pixel rules of the uniform and colorized members.
#include "SZBTestSupport.h"

#include "pexal/PX_Globals.h"

#include <gtest/gtest.h>

using namespace szbtest;

namespace {

PX_RGB32 const Paper(0xFF000000u);
PX_RGB32 const Red(255, 0, 0);

// A palette stage whose cube has the given levels per channel from base.
std::vector<PX_DCI_Point> const Square8 = {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}, {8, 8, 0}};

// Indices of the 8 x 8 square after painting it in one colour.
std::vector<int> dithered_square(int levels, int base, PX_RGB32 colour)
{
    Stage s(8, 8, false);
    use_cube(s, levels, base);
    PX_Rendition r = s.rendition();
    SZB_DCI_Polytriangle_C08_Z00_C(s.get(), &r, 4, Square8.data(), &colour, true);
    std::vector<int> out;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            out.push_back(s.index(x, y));
    return out;
}

}  // namespace

TEST(SZBDither, ThresholdMatrix)
{
    uint16_t const row0[8] = {65024, 15872, 52736, 3584, 61952, 12800, 49664, 512};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(SHARED.dither_thresholds[c], row0[c]);
}

TEST(SZBDither, WorkedCells)
{
    // Six levels: white is entry (5,5,5) but in the cell of rank 0 (row 0,
    // column 7), which gets (4,4,4); grey 153 is (3,3,3) but (2,2,2) there.
    auto entry = [](int r, int g, int b) { return 16 + r * 36 + g * 6 + b; };
    struct Case {
        PX_RGB32 colour;
        int usual, rank0;
    } const cases[] = {{PX_RGB32(255, 255, 255), entry(5, 5, 5), entry(4, 4, 4)},
                       {PX_RGB32(153, 153, 153), entry(3, 3, 3), entry(2, 2, 2)},
                       {PX_RGB32(0, 0, 0), 16, 16}};
    for (Case const& c : cases) {
        std::vector<int> const cells = dithered_square(6, 16, c.colour);
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(cells[size_t(i)], i == 7 ? c.rank0 : c.usual) << i << " " << c.colour.value;
    }
    // Two levels, grey 128: ranks 32 to 63 give (1,1,1), the others (0,0,0).
    std::vector<int> const half = dithered_square(2, 0, PX_RGB32(128, 128, 128));
    for (int i = 0; i < 64; ++i) {
        int const rank = (SHARED.dither_thresholds[i] - 512) / 1024;
        EXPECT_EQ(half[size_t(i)], rank >= 32 ? 7 : 0) << i;
    }
}

TEST(SZBMaskpen, PaletteAndRGB)
{
    Stage s(4, 4, false);
    use_cube(s, 2, 0);  // index = 4 r + 2 g + b
    s->merge_key_index = 7;
    s->merge_alternate_index = 3;
    struct Case {
        uint8_t pixel, pen, expected;
    } const indices[] = {{7, 2, 2}, {7, 7, 3}, {5, 5, 5}, {6, 3, 2}, {0, 5, 0}};
    for (Case const& c : indices) {
        uint8_t p = c.pixel;
        s->maskpen(&p, c.pen);
        EXPECT_EQ(p, c.expected) << int(c.pixel) << " " << int(c.pen);
    }

    Stage t(4, 4);
    ASSERT_EQ(t->merge_key_color, PX_RGB32(255, 255, 255));
    ASSERT_EQ(t->merge_alternate_color, PX_RGB32(255, 255, 254));
    struct Word {
        uint32_t pixel, pen, expected;
    } const words[] = {
        {0xFFFFFFFFu, 0x00123456u, 0xFF123456u},  // key takes the pen, alpha 255
        {0x00123456u, 0x00123456u, 0x00123456u},  // equal to the pen: untouched
        {0xFF0F0F0Fu, 0x80F0FF00u, 0xFF000F00u},  // AND, alpha 255
        {0xFFFFFFFFu, 0x00FFFFFFu, 0xFFFFFFFEu},  // a result equal to the key: alternate
    };
    for (Word const& w : words) {
        PX_RGB32 p(w.pixel);
        t->maskpen(&p, int(w.pen));
        EXPECT_EQ(p.value, w.expected) << std::hex << w.pixel;
    }
}

TEST(SZBPixelWrites, Blends)
{
    struct Case {
        uint32_t colour, pixel, opaque, tested;
    } const cases[] = {
        {0x80C80000u, 0x10640000u, 0xFF960000u, 0x10960000u},  // red 200 over 100 at 128: 150
        {0x00FFFFFFu, 0x10203040u, 0xFF203040u, 0x10203040u},  // alpha 0
        {0xFF123456u, 0x10203040u, 0xFF123456u, 0xFF123456u},  // alpha 255
    };
    for (Case const& c : cases) {
        PX_RGB32 a(c.pixel), b(c.pixel);
        SZB_Opaque_Blend(&a, PX_RGB32(c.colour));
        SZB_Alpha_Tested_Blend(&b, PX_RGB32(c.colour));
        EXPECT_EQ(a.value, c.opaque) << std::hex << c.colour;
        EXPECT_EQ(b.value, c.tested) << std::hex << c.colour;
    }
}

TEST(SZBPixelWrites, RunWriters)
{
    // Masked runs start at a bit and carry into the next mask byte.
    unsigned char const mask[2] = {0x04, 0x40};  // bit 5 of byte 0, bit 1 of byte 1
    PX_RGB32 px[5] = {};
    set_row(PX_Masked_Color<PX_RGB32>{px, mask, 5}, 5, PX_RGB32(9u));
    uint32_t const expected[5] = {0, 9, 9, 9, 0};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(px[k].value, expected[k]) << k;
    PX_RGB32 blended[2] = {PX_RGB32(0xFF000000u), PX_RGB32(0xFF000000u)};
    unsigned char const open[1] = {0x00};
    set_row(PX_Masked_RGBA{blended, open, 0}, 2, PX_RGB32(0x00FFFFFFu));
    EXPECT_EQ(blended[0].value, 0xFF000000u);

    unsigned char bytes[10] = {};
    unsigned char const mask8[2] = {0x01, 0x80};  // bits 7 and 8 of the run start: pixels 1 and 2
    set_row(PX_Masked_Color<unsigned char>{bytes, mask8, 6}, 10, 5);
    unsigned char const want[10] = {5, 0, 0, 5, 5, 5, 5, 5, 5, 5};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(bytes[k], want[k]) << k;
    for (int count : {0, -3}) {
        set_row(PX_Masked_Color<unsigned char>{bytes, mask8, 0}, count, 99);
        set_row(px, count, 77);
    }
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(px[0].value, 0u);
}

TEST(SZBPixelWrites, InterpolantAndSameColours)
{
    struct Case {
        int start, end, steps, slope;
    } const cases[] = {{0, 1, 3, 21845}, {0, -1, 3, -21845}, {5, 9, 0, 4}, {10, 20, 4, 163840}};
    for (Case const& c : cases) {
        PX_UFixed_Interpolant i;
        i.setup(c.start, c.end, c.steps);
        EXPECT_EQ(i.entire_slope(), c.slope);
        EXPECT_EQ(i.value(), c.start);
    }
    PX_UFixed_Interpolant e;
    e.setup(20, 10, 3);
    int const columns[4] = {20, 17, 13, 10};
    for (int k = 0; k < 4; ++k, e.step())
        EXPECT_EQ(e.value(), columns[k]) << k;

    EXPECT_TRUE(RGB32_Same(PX_RGB32(10, 20, 30, 0), PX_RGB32(13, 17, 33, 255)));
    EXPECT_FALSE(RGB32_Same(PX_RGB32(10, 20, 30), PX_RGB32(14, 20, 30)));
}

TEST(SZBColorized, ColoursPerTriangle)
{
    PX_RGB32 const colours[3] = {PX_RGB32(1, 0, 0), PX_RGB32(2, 0, 0), PX_RGB32(3, 0, 0)};
    // Five points: three triangles; the middle one has no height but keeps colour 1.
    PX_DCI_Point const strip[5] = {{0, 8, 0}, {0, 0, 0}, {8, 0, 0}, {4, 0, 0}, {8, 8, 0}};
    for (bool one : {false, true}) {
        Stage s(8, 8);
        s.fill(Paper);
        PX_Rendition r = s.rendition();
        SZB_DCI_Polytriangle_C24_Z00_C(s.get(), &r, 5, strip, colours, one);
        EXPECT_EQ(s.count_rgb(colours[1]), 0);
        EXPECT_EQ(s.rgb(7, 2), one ? colours[0] : colours[2]);
        EXPECT_EQ(s.rgb(1, 5), colours[0]);
    }
}

TEST(SZBColorized, AlphaAndMerge)
{
    std::vector<PX_DCI_Point> const square = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}};
    PX_RGB32 const clear(200, 0, 0, 0);
    {
        // One colour of alpha 0: nothing; per triangle: the alpha byte becomes 255.
        Stage s(4, 4, true, 0, true);
        s.fill(PX_RGB32(0x10203040u));
        PX_Rendition r = s.rendition();
        SZB_DCI_Polytriangle_C32_Z00_C(s.get(), &r, 4, square.data(), &clear, true);
        EXPECT_EQ(s.count_rgb(PX_RGB32(0x10203040u)), 16);
        PX_RGB32 const two[2] = {clear, clear};
        SZB_DCI_Polytriangle_C32_Z00_C(s.get(), &r, 4, square.data(), two, false);
        EXPECT_EQ(s.count_rgb(PX_RGB32(0xFF203040u)), 16);
    }
    {
        // Merge through the pen: mixing mode 20, even for the C24 member.
        Stage s(4, 4);
        s.fill(PX_RGB32(0xFF0F0F0Fu));
        PX_Rendition r = s.rendition();
        r.writeable_misc()->mixing_mode = 20;
        PX_RGB32 const pen(0x80F0FF00u);
        SZB_DCI_Polytriangle_C24_Z00_C(s.get(), &r, 4, square.data(), &pen, true);
        EXPECT_EQ(s.count_rgb(PX_RGB32(0xFF000F00u)), 16);
        // The uniform C24 member under merge draws a colour of alpha 0 too.
        s.fill(PX_RGB32(0xFFFFFFFFu));
        r.set_color(PX_RGB32(0x00123456u));
        SZB_DCI_Polytriangle_C24_Z00_U(s.get(), &r, 4, square.data());
        EXPECT_EQ(s.count_rgb(PX_RGB32(0xFF123456u)), 16);
    }
    {
        // Blend requested: the C24 member draws what the C32 member draws.
        Stage a(4, 4), b(4, 4);
        a.fill(Paper);
        b.fill(Paper);
        PX_Rendition r = a.rendition();
        r.set_advanced_options(8);
        PX_RGB32 const half(200, 100, 0, 128);
        SZB_DCI_Polytriangle_C24_Z00_C(a.get(), &r, 4, square.data(), &half, true);
        SZB_DCI_Polytriangle_C32_Z00_C(b.get(), &r, 4, square.data(), &half, true);
        EXPECT_EQ(a.bytes(), b.bytes());
        EXPECT_EQ(a.rgb(1, 1), PX_RGB32(100, 50, 0, 255));
    }
}

TEST(SZBColorized, DepthWritingRules)
{
    std::vector<PX_DCI_Point> const square = {{0, 0, 100}, {4, 0, 100}, {0, 4, 100}, {4, 4, 100}};
    Stage s(4, 4, true, 1, false, [](Software_Z_Buffer& z) { set_option(z, L"ZBuffer Write", false); });
    PX_Rendition r = s.rendition();
    SZB_DCI_Polytriangle_C24_Z16_C(s.get(), &r, 4, square.data(), &Red, true);
    EXPECT_EQ(s.depth(1, 1), 65535);  // "ZBuffer Write" off
    EXPECT_EQ(s.rgb(1, 1), Red);
    SZB_DCI_Polytriangle_C32_Z16_C(s.get(), &r, 4, square.data(), &Red, true);
    EXPECT_EQ(s.depth(1, 1), 65535);
    s->mask_cache = PX_Pointer<Mask_Cache_Data>(new Mask_Cache_Data());
    PX_Point const all[4] = {{-10, -10, 0}, {20, -10, 0}, {20, 20, 0}, {-10, 20, 0}};
    r.set_complex_clip(PX_Contour_Set(4, all, true));
    ASSERT_TRUE(s->set_mask(&r));
    SZB_DCI_Polytriangle_C24M_Z16_C(s.get(), &r, 4, square.data(), &Red, true);
    EXPECT_EQ(s.depth(1, 1), 100);  // the masked member always writes
}

TEST(SZBUniform, PaletteMergeAndMask)
{
    std::vector<PX_DCI_Point> const square = {{0, 0, 50}, {8, 0, 50}, {0, 8, 50}, {8, 8, 50}};
    Stage s(8, 8, false, 1);
    use_cube(s, 2, 0);
    s->merge_key_index = 7;
    s->merge_alternate_index = 3;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            s.index(x, y) = x < 4 ? 6 : 7;
    PX_Rendition r = s.rendition();
    r.set_color_index(3);
    r.writeable_misc()->mixing_mode = 20;
    SZB_DCI_Polytriangle_C08_Z00_U(s.get(), &r, 4, square.data());
    EXPECT_EQ(s.index(1, 1), 2);  // 6 AND 3
    EXPECT_EQ(s.index(5, 1), 3);  // the key takes the pen
    // With depth the member never merges.
    SZB_DCI_Polytriangle_C08_Z16_U(s.get(), &r, 4, square.data());
    EXPECT_EQ(s.index(1, 1), 3);
    EXPECT_EQ(s.depth(1, 1), 50);

    // Under the clip mask a protected pixel keeps its index and depth.
    s->mask_cache = PX_Pointer<Mask_Cache_Data>(new Mask_Cache_Data());
    PX_Point const left[4] = {{0, 0, 0}, {4, 0, 0}, {4, 9, 0}, {0, 9, 0}};
    r.set_complex_clip(PX_Contour_Set(4, left, true));
    r.set_color_index(1);
    std::vector<PX_DCI_Point> const nearer = {{0, 0, 10}, {8, 0, 10}, {0, 8, 10}, {8, 8, 10}};
    SZB_DCI_Polytriangle_C08_Z16_U(s.get(), &r, 4, nearer.data());
    EXPECT_EQ(s.index(1, 1), 1);
    EXPECT_EQ(s.depth(1, 1), 10);
    EXPECT_EQ(s.index(6, 1), 3);
    EXPECT_EQ(s.depth(6, 1), 50);
}

// With the rendition's depth buffering off, every Z16 member draws what its
// Z00 twin draws and leaves the depth buffer alone.
TEST(SZBColorized, DepthBufferingOffDrawsAsZ00)
{
    using Member = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool);
    struct Case {
        char const* name;
        bool rgb;
        Member z16, z00;
    } const cases[] = {
        {"C08", false, &SZB_DCI_Polytriangle_C08_Z16_C, &SZB_DCI_Polytriangle_C08_Z00_C},
        {"C08M", false, &SZB_DCI_Polytriangle_C08M_Z16_C, &SZB_DCI_Polytriangle_C08M_Z00_C},
        {"C24", true, &SZB_DCI_Polytriangle_C24_Z16_C, &SZB_DCI_Polytriangle_C24_Z00_C},
        {"C24M", true, &SZB_DCI_Polytriangle_C24M_Z16_C, &SZB_DCI_Polytriangle_C24M_Z00_C},
        {"C32", true, &SZB_DCI_Polytriangle_C32_Z16_C, &SZB_DCI_Polytriangle_C32_Z00_C},
    };
    PX_DCI_Point const strip[5] = {{0, 0, 10}, {9, 1, 20}, {2, 9, 30}, {8, 8, 40}, {5, 5, 50}};
    PX_RGB32 const colours[3] = {PX_RGB32(10, 200, 30, 128), PX_RGB32(90, 20, 230), PX_RGB32(250, 250, 0, 40)};
    PX_Point const everywhere[4] = {{-5, -5, 0}, {20, -5, 0}, {20, 20, 0}, {-5, 20, 0}};
    for (Case const& c : cases) {
        Stage a(10, 10, c.rgb, 1), b(10, 10, c.rgb, 1);
        for (Stage const* s : {&a, &b})
            s->get()->mask_cache = PX_Pointer<Mask_Cache_Data>(new Mask_Cache_Data());
        PX_Rendition r = a.rendition();
        r.writeable_transform()->has_z_buffer = false;
        r.set_complex_clip(PX_Contour_Set(4, everywhere, true));
        ASSERT_TRUE(a->set_mask(&r));
        ASSERT_TRUE(b->set_mask(&r));
        c.z16(a.get(), &r, 5, strip, colours, false);
        c.z00(b.get(), &r, 5, strip, colours, false);
        EXPECT_EQ(a.bytes(), b.bytes()) << c.name;
        EXPECT_NE(a.bytes(), Stage(10, 10, c.rgb, 1).bytes()) << c.name;  // something was drawn
        for (uint16_t d : a.depths())
            ASSERT_EQ(d, 65535) << c.name;
    }
}
