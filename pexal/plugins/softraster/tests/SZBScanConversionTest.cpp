// The strip walk, its depth, face patterns and the DC rounding of the members.
#include "SZBTestSupport.h"

#include "pexal/PX_Pattern.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace szbtest;

namespace {

PX_RGB32 const Paper(0xFF000000u);
PX_RGB32 const Red(255, 0, 0);
PX_RGB32 const Green(0, 255, 0);

void draw(Stage const& s, PX_Rendition const& r, std::vector<PX_DCI_Point> const& p, PX_RGB32 c = Red)
{
    SZB_DCI_Polytriangle_C24_Z00_C(s.get(), &r, int(p.size()), p.data(), &c, true);
}

}  // namespace

TEST(SZBScanConversion, WorkedTriangles)
{
    struct Case {
        std::vector<PX_DCI_Point> points;
        std::vector<std::pair<int, int>> rows;  // span of rows 0 .. 4
    } const cases[] = {
        // Flat top drawn, row of the bottom point not drawn.
        {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{0, 4}, {0, 3}, {0, 2}, {0, 1}, {-1, -1}}},
        // Pointed top: its row empty, rows 1 to 3 drawn.
        {{{2, 0, 0}, {0, 4, 0}, {4, 4, 0}}, {{-1, -1}, {2, 3}, {1, 3}, {1, 4}, {-1, -1}}},
        // Without height: nothing.
        {{{0, 2, 0}, {3, 2, 0}, {6, 2, 0}}, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}},
    };
    for (Case const& c : cases) {
        Stage s(8, 8);
        s.fill(Paper);
        draw(s, s.rendition(), c.points);
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(span_of(s, row, Paper), c.rows[size_t(row)]) << "row " << row << "\n" << s.picture(Paper);
    }
}

// Edge steps lose the division's remainder toward zero: 20 -> 10 over 3 rows
// stands at 20, 17, 13, 10; 20 -> 30 at 20, 23, 27, 30.
TEST(SZBScanConversion, EdgeStepsTruncateTowardZero)
{
    Stage s(40, 8);
    s.fill(Paper);
    // Left edge 20 -> 10 (rows 0..3), right edge 30 straight up.
    draw(s, s.rendition(), {{20, 0, 0}, {30, 0, 0}, {10, 3, 0}, {30, 3, 0}});
    int const left[3] = {20, 17, 13};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(span_of(s, row, Paper).first, left[row]) << row;
    Stage t(40, 8);
    t.fill(Paper);
    draw(t, t.rendition(), {{0, 0, 0}, {20, 0, 0}, {0, 3, 0}, {30, 3, 0}});
    int const right[3] = {20, 23, 27};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(span_of(t, row, Paper).second, right[row]) << row;
}

// Triangles sharing an edge never both draw a pixel: blending each once at
// alpha 128 leaves no pixel blended twice.
TEST(SZBScanConversion, SharedEdgesDrawEachPixelOnce)
{
    Stage s(64, 64);
    s.fill(PX_RGB32(0, 0, 0, 255));
    PX_Rendition r = s.rendition();
    std::vector<PX_DCI_Point> strip;
    for (int i = 0; i < 12; ++i)
        strip.push_back(PX_DCI_Point{3 + 5 * i, (i % 2) ? 60 : 1 + (i * 7) % 13, 0});
    PX_RGB32 const half(200, 0, 0, 128);
    SZB_DCI_Polytriangle_C32_Z00_C(s.get(), &r, int(strip.size()), strip.data(), &half, true);
    long once = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            unsigned const red = s.rgb(x, y).red();
            ASSERT_TRUE(red == 0 || red == 100) << x << "," << y << " " << red;
            once += red == 100;
        }
    EXPECT_GT(once, 1000);
}

TEST(SZBScanConversion, SpanDepths)
{
    // A span of two pixels: the second takes the mean of the edges' depths.
    Stage s(16, 4, true, 1);
    s.fill(Paper);
    PX_Rendition r = s.rendition();
    PX_DCI_Point const pair[4] = {{0, 0, 1000}, {2, 0, 3000}, {0, 1, 1000}, {2, 1, 3000}};
    SZB_DCI_Polytriangle_C24_Z16_C(s.get(), &r, 4, pair, &Red, true);
    EXPECT_EQ(s.depth(0, 0), 1000);
    EXPECT_EQ(s.depth(1, 0), 2000);  // (1000 * 32768 + 16384) / 2 + (3000 * 32768 + 16384) / 2 >> 15
    EXPECT_EQ(s.depth(2, 0), 65535);

    // Three or more pixels: zL stepped by (zR - zL) / count, zR never attained.
    Stage t(16, 4, true, 1);
    PX_DCI_Point const four[4] = {{0, 0, 0}, {4, 0, 400}, {0, 1, 0}, {4, 1, 400}};
    SZB_DCI_Polytriangle_C24_Z16_C(t.get(), &r, 4, four, &Red, true);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(t.depth(x, 0), 100 * x) << x;

    // The depth bias is added and held to 0 .. 65535.
    struct Case {
        int z, bias, expected;
    } const cases[] = {{100, 50, 150}, {65000, 5000, 65535}, {10, -500, 0}, {-70000, 0, 0}};
    for (Case const& c : cases) {
        Stage u(8, 4, true, 1);
        PX_Rendition b = u.rendition();
        b.writeable_face()->face_displacement = c.bias;
        PX_DCI_Point const flat[4] = {{0, 0, c.z}, {4, 0, c.z}, {0, 2, c.z}, {4, 2, c.z}};
        SZB_DCI_Polytriangle_C24_Z16_C(u.get(), &b, 4, flat, &Red, true);
        EXPECT_EQ(u.depth(1, 0), c.expected) << c.z << " " << c.bias;
    }
}

TEST(SZBScanConversion, DepthTestOfTheRenderer)
{
    struct Case {
        int test;
        bool write;
        uint16_t stored, drawn;
        bool coloured;
        uint16_t after;
    } const cases[] = {
        {2, true, 500, 500, true, 500},  {2, true, 500, 499, true, 499},  {2, true, 500, 501, false, 500},
        {1, true, 500, 500, false, 500}, {1, true, 500, 499, true, 499},  {5, true, 500, 501, true, 501},
        {5, true, 500, 499, false, 500}, {99, true, 500, 500, true, 500}, {2, false, 500, 400, true, 500},
    };
    for (Case const& c : cases) {
        Stage s(8, 4, true, 1, false, [&](Software_Z_Buffer& z) {
            set_option(z, L"ZBuffer Test", PX_Option_Value(c.test));
            set_option(z, L"ZBuffer Write", PX_Option_Value(c.write));
        });
        ASSERT_EQ(s.result, 0);
        s.fill(Paper);
        s.fill_depth(c.stored);
        PX_Rendition r = s.rendition();
        PX_DCI_Point const flat[4] = {{0, 0, c.drawn}, {4, 0, c.drawn}, {0, 2, c.drawn}, {4, 2, c.drawn}};
        SZB_DCI_Polytriangle_C24_Z16_C(s.get(), &r, 4, flat, &Red, true);
        EXPECT_EQ(s.rgb(1, 0) == Red, c.coloured) << c.test << " " << c.drawn;
        EXPECT_EQ(s.depth(1, 0), c.after) << c.test << " " << c.drawn;
    }
}

// Strips of distinct depths give one picture whatever their order, and under
// the default test no stored depth ever rises.
TEST(SZBScanConversion, DepthOrderIndependence)
{
    std::vector<PX_DCI_Point> const near = {{2, 2, 1000}, {30, 4, 1000}, {4, 28, 1000}, {28, 30, 1000}};
    std::vector<PX_DCI_Point> const far = {{10, 0, 2000}, {31, 10, 2000}, {0, 20, 9000}, {20, 31, 9000}};
    for (bool uniform_palette : {false, true}) {
        std::vector<uint8_t> pictures[2];
        for (int order = 0; order < 2; ++order) {
            Stage s(32, 32, !uniform_palette, 1);
            PX_Rendition r = s.rendition();
            auto strip = [&](std::vector<PX_DCI_Point> const& p, PX_RGB32 c) {
                std::vector<uint16_t> before = s.depths();
                if (uniform_palette) {
                    r.set_color_index(c == Red ? 7 : 9);
                    SZB_DCI_Polytriangle_C08_Z16_U(s.get(), &r, int(p.size()), p.data());
                } else {
                    SZB_DCI_Polytriangle_C24_Z16_C(s.get(), &r, int(p.size()), p.data(), &c, true);
                }
                std::vector<uint16_t> after = s.depths();
                for (size_t i = 0; i < after.size(); ++i)
                    ASSERT_LE(after[i], before[i]);
            };
            if (order == 0) {
                strip(near, Red);
                strip(far, Green);
            } else {
                strip(far, Green);
                strip(near, Red);
            }
            pictures[order] = s.bytes();
        }
        EXPECT_EQ(pictures[0], pictures[1]) << uniform_palette;
    }
}

TEST(SZBScanConversion, FacePatterns)
{
    PX_RGB32 const contrast(0, 0, 255);
    struct Case {
        int pattern, mode;
        long face, background;  // pixels of the 8 x 8 square
    } const cases[] = {
        {64, 0, 64, 0}, {64, 2, 0, 0}, {64, 3, 0, 64}, {0, 0, 0, 0}, {0, 1, 0, 64}, {0, 3, 64, 0}, {32, 0, 32, 0},
        {32, 1, 32, 32},
    };
    for (Case const& c : cases) {
        Stage s(8, 8);
        s.fill(Paper);
        PX_Rendition r = s.rendition();
        r.set_face_pattern(c.pattern);
        r.writeable_misc()->pattern_mode = c.mode;
        r.set_contrast_color(contrast);
        draw(s, r, {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}, {8, 8, 0}});
        EXPECT_EQ(s.count_rgb(Red), c.face) << c.pattern << " mode " << c.mode;
        EXPECT_EQ(s.count_rgb(contrast), c.background) << c.pattern << " mode " << c.mode;
    }
}

// A fill pattern 12 wide: columns 0..11 read bits 0..7 of byte 0 and 0..3 of
// byte 1, then start again; the offset (3, 5) puts pattern column 0 at window
// column 3 and row 0 at window row 5.
TEST(SZBScanConversion, FillPatternWidthAndOffset)
{
    unsigned char const bits[2 * 2] = {0x01, 0x08, 0x00, 0x00};  // row 0: columns 0 and 11 set
    Stage s(30, 8);
    s.fill(Paper);
    PX_Rendition r = s.rendition();
    r.set_face_pattern(PX_Fill_Pattern(12, 2, bits, true));
    r.set_face_pattern(74);
    r.writeable_misc()->fill_pattern_offset = PX_Int_XY{3, 5};
    draw(s, r, {{0, 0, 0}, {30, 0, 0}, {0, 8, 0}, {30, 8, 0}});
    // The odd rows hold pattern row 0 (background at columns 2, 3, 14, 15, 26, 27).
    for (int row : {1, 3, 5, 7}) {
        for (int x = 0; x < 30; ++x) {
            int const pc = ((x - 3) % 12 + 12) % 12;
            bool const background = pc == 0 || pc == 11;
            EXPECT_EQ(s.rgb(x, row) == Paper, background) << x << "," << row;
        }
    }
    EXPECT_EQ(s.count_rgb(Paper), 4 * 6);  // pattern row 1 is all face
    // An empty fill pattern draws nothing.
    Stage e(8, 8);
    e.fill(Paper);
    PX_Rendition empty = e.rendition();
    empty.set_face_pattern(PX_Fill_Pattern(0, 0, nullptr, true));
    empty.set_face_pattern(74);
    draw(e, empty, {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}});
    EXPECT_EQ(e.count_rgb(Paper), 64);
}

TEST(SZBScanConversion, DCRounding)
{
    struct Case {
        float c;
        int expected;
    } const cases[] = {{-0.5f, 0}, {-0.6f, -1}, {2.5f, 3}, {2.4999f, 2}, {0.0f, 0}, {7.49f, 7}};
    for (Case const& c : cases) {
        Stage s(16, 4);
        s.fill(Paper);
        PX_Rendition r = s.rendition();
        float const x = 4.0f + c.c;
        PX_Point const p[3] = {{x, 0, 0}, {x + 4, 0, 0}, {x, 3, 0}};
        SZB_DC_Polytriangle_C24_Z00_C(s.get(), &r, 3, p, &Red, true);
        EXPECT_EQ(span_of(s, 0, Paper).first, 4 + c.expected) << c.c;
    }
}

// A DC strip draws exactly what its rounded DCI strip draws, on the stack up
// to 64 points and on the heap beyond; non-finite values draw nothing.
TEST(SZBScanConversion, DCStripEqualsRoundedDCIStrip)
{
    for (int count : {3, 64, 65, 130}) {
        std::vector<PX_Point> dc;
        std::vector<PX_DCI_Point> dci;
        for (int i = 0; i < count; ++i) {
            float const x = 1.3f + float(i % 40) * 0.77f, y = (i % 2) ? 30.6f : 0.4f + float(i % 7);
            dc.push_back(PX_Point{x, y, float(i * 100) + 0.4f});
            dci.push_back(PX_DCI_Point{int(x + 0.5f), int(y + 0.5f), i * 100});
        }
        Stage a(40, 32, true, 1), b(40, 32, true, 1);
        PX_Rendition ra = a.rendition(), rb = b.rendition();
        PX_RGB32 const colours[2] = {Red, Green};
        SZB_DC_Polytriangle_C24_Z16_C(a.get(), &ra, count, dc.data(), colours, true);
        SZB_DCI_Polytriangle_C24_Z16_C(b.get(), &rb, count, dci.data(), colours, true);
        EXPECT_EQ(a.bytes(), b.bytes()) << count;
        EXPECT_EQ(a.depths(), b.depths()) << count;
        EXPECT_GT(a.count_rgb(Red), 0);
    }
    Stage s(16, 16);
    s.fill(Paper);
    PX_Rendition r = s.rendition();
    for (float bad : {std::nanf(""), 1e30f, -3e9f}) {
        PX_Point const p[3] = {{1, 1, 0}, {bad, 1, 0}, {1, 9, 0}};
        SZB_DC_Polytriangle_C24_Z00_C(s.get(), &r, 3, p, &Red, true);
    }
    EXPECT_EQ(s.count_rgb(Paper), 256);
}
