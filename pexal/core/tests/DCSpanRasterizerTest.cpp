// Span rasterisers: row boundaries, patterns, Gouraud steps and transparent modes.
#include "DCTestSupport.h"

#include "pexal/PX_Span.h"

#include <gtest/gtest.h>

using cgtest::Recording_Renderer;

namespace {

PX_Span span(int x0, int x1, int z0 = 0, int z1 = 0)
{
    PX_Span s{};
    s.start.x = uint32_t(x0) << 16;
    s.end.x = uint32_t(x1) << 16;
    s.start.z = z0;
    s.end.z = z1;
    return s;
}

void set_colour(PX_Span_End& e, int r, int g, int b, int a)
{
    e.red = uint32_t(r) << 16;
    e.green = uint32_t(g) << 16;
    e.blue = uint32_t(b) << 16;
    e.alpha = uint32_t(a) << 16;
}

struct Fixture {
    PX_Pointer<Recording_Renderer> rec =
        Recording_Renderer::make(5000, 64, {PX_Action::Draw_DCI_RGB32_Image, PX_Action::Draw_DCI_Index8_Image,
                                            PX_Action::Draw_DCI_Dot});
    PX_Rendition r{rec.get()};
    PX_Span_Data data{};
    Fixture()
    {
        data.color.index = 7;
        data.color.rgb = PX_RGB32(0xFF112233u);
        data.contrast_color.index = 9;
        data.contrast_color.rgb = PX_RGB32(0xFF445566u);
    }
};

TEST(DCSpanRasterizer, EmptySpanKeepsTheRowCount)
{
    Fixture f;
    PX_Span const s[3] = {span(5, 9), span(4, 4), span(2, 3)};
    PV_Rasterize_DC_Spans_C24_C(f.rec.get(), &f.r, &f.data, s, 3, 10);
    auto calls = f.rec->calls_of(PX_Action::Draw_DCI_RGB32_Image);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]->points[0], (PX_Point_D{5, 10, 0}));
    EXPECT_EQ(calls[0]->points[1], (PX_Point_D{8, 10, 0}));
    EXPECT_EQ(calls[1]->points[0], (PX_Point_D{2, 12, 0}));
    EXPECT_EQ(calls[1]->points[1], (PX_Point_D{2, 12, 0}));
    EXPECT_EQ(calls[0]->numbers[0], 0);    // row bytes
    EXPECT_EQ(calls[0]->numbers[1], 256);  // channel range
    EXPECT_EQ(calls[0]->packing, 0x02010003);
    for (PX_RGB32 p : dctest::pixels_of(*calls[0]))
        EXPECT_EQ(p, f.data.color.rgb);
}

TEST(DCSpanRasterizer, WideRowsGoOutInOneCall)
{
    Fixture f;
    for (int w : {4096, 4097}) {
        f.rec->calls.clear();
        PX_Span const s = span(0, w);
        PV_Rasterize_DC_Spans_C24_C(f.rec.get(), &f.r, &f.data, &s, 1, 0);
        PV_Rasterize_DC_Spans_C08_U(f.rec.get(), &f.r, &f.data, &s, 1, 1);
        ASSERT_EQ(f.rec->calls.size(), 2u);
        EXPECT_EQ(f.rec->calls[0].width(), w);
        EXPECT_EQ(f.rec->calls[1].width(), w);
        EXPECT_EQ(f.rec->calls[1].bytes[w - 1], 7);
    }
}

TEST(DCSpanRasterizer, OpaquePatternTakesTheContrastColourWhereBitsAreSet)
{
    unsigned char bits[8] = {0x01, 0, 0, 0, 0, 0, 0, 0};
    PX_Fill_Pattern const pattern(8, 8, bits, false);
    struct Case {
        int mode;
        bool first_contrast;
    } const cases[] = {{1, true}, {3, false}};
    for (Case const& c : cases) {
        Fixture f;
        f.data.pattern = pattern.data();
        f.r.writeable_misc()->pattern_mode = c.mode;
        PX_Span const s = span(0, 8);
        PV_Rasterize_DC_Spans_C24_C(f.rec.get(), &f.r, &f.data, &s, 1, 0);
        PV_Rasterize_DC_Spans_C08_U(f.rec.get(), &f.r, &f.data, &s, 1, 0);
        ASSERT_EQ(f.rec->calls.size(), 2u);
        auto const px = dctest::pixels_of(f.rec->calls[0]);
        auto const& idx = f.rec->calls[1].bytes;
        PX_RGB32 const first = c.first_contrast ? f.data.contrast_color.rgb : f.data.color.rgb;
        PX_RGB32 const rest = c.first_contrast ? f.data.color.rgb : f.data.contrast_color.rgb;
        EXPECT_EQ(px[0], first);
        EXPECT_EQ(idx[0], c.first_contrast ? 9 : 7);
        for (int k = 1; k < 8; ++k) {
            EXPECT_EQ(px[k], rest);
            EXPECT_EQ(idx[k], c.first_contrast ? 7 : 9);
        }
    }
}

TEST(DCSpanRasterizer, PatternOriginWrapsAcrossNegativeRemainders)
{
    unsigned char bits[8] = {0x01, 0, 0, 0, 0, 0, 0, 0};
    PX_Fill_Pattern const pattern(8, 8, bits, false);
    Fixture f;
    f.data.pattern = pattern.data();
    f.r.writeable_misc()->pattern_mode = 1;
    f.r.writeable_misc()->fill_pattern_offset = PX_Int_XY{3, 5};
    // Set bit at column 3 + 8k and row 5 + 8k; row -3 is 5 - 8.
    EXPECT_TRUE(PV_Span_Pattern_Bit(pattern.data(), {3, 5}, 1, 3, 5));
    EXPECT_TRUE(PV_Span_Pattern_Bit(pattern.data(), {3, 5}, 1, -5, -3));
    EXPECT_FALSE(PV_Span_Pattern_Bit(pattern.data(), {3, 5}, 1, -4, -3));
    PX_Span const s = span(0, 16);
    PV_Rasterize_DC_Spans_C24_C(f.rec.get(), &f.r, &f.data, &s, 1, 13);
    auto const px = dctest::pixels_of(f.rec->calls[0]);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(px[k], (k % 8 == 3) ? f.data.contrast_color.rgb : f.data.color.rgb) << k;
}

TEST(DCSpanRasterizer, GouraudSteps)
{
    Fixture f;
    PX_Span s[2] = {span(0, 256), span(10, 11)};
    set_colour(s[0].start, 0, 10, 20, 255);
    set_colour(s[0].end, 255, 10, 20, 255);
    set_colour(s[1].start, 40, 50, 60, 70);
    set_colour(s[1].end, 200, 200, 200, 200);
    PV_Rasterize_DC_Spans_C24_G(f.rec.get(), &f.r, &f.data, s, 2, 0);
    ASSERT_EQ(f.rec->calls.size(), 2u);
    auto const row = dctest::pixels_of(f.rec->calls[0]);
    ASSERT_EQ(row.size(), 256u);
    EXPECT_EQ(row[0], PX_RGB32(0, 10, 20, 255));
    EXPECT_EQ(row[255], PX_RGB32(254, 10, 20, 255));
    EXPECT_EQ(dctest::pixels_of(f.rec->calls[1])[0], PX_RGB32(40, 50, 60, 70));
}

TEST(DCSpanRasterizer, TransparentPatterns)
{
    unsigned char bits[8] = {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F};
    PX_Fill_Pattern const pattern(8, 8, bits, false);
    Fixture f;
    f.data.pattern = pattern.data();
    f.r.writeable_misc()->pattern_mode = 2;  // inverted, not opaque
    PX_Span s = span(0, 8, 0, 80);
    set_colour(s.start, 1, 2, 3, 4);
    set_colour(s.end, 1, 2, 3, 4);
    // Flat: inverted bits are set on columns 4..7, so columns 0..3 are drawn as dots.
    PV_Rasterize_DC_Spans_C24_C(f.rec.get(), &f.r, &f.data, &s, 1, 0);
    auto dots = f.rec->calls_of(PX_Action::Draw_DCI_Dot);
    ASSERT_EQ(dots.size(), 4u);
    EXPECT_EQ(dots[0]->points[0], (PX_Point_D{0, 0, 0}));
    EXPECT_EQ(dots[1]->points[0], (PX_Point_D{1, 0, 10}));
    EXPECT_EQ(dots[3]->points[0], (PX_Point_D{3, 0, 30}));
    EXPECT_EQ(dots[0]->colours[0], f.data.color.rgb);
    // Gouraud with mode 2 is drawn opaque in two colours.
    f.rec->calls.clear();
    PV_Rasterize_DC_Spans_C24_G(f.rec.get(), &f.r, &f.data, &s, 1, 0);
    ASSERT_EQ(f.rec->calls.size(), 1u);
    auto const row = dctest::pixels_of(f.rec->calls[0]);
    EXPECT_EQ(row[0], PX_RGB32(1, 2, 3, 4));
    EXPECT_EQ(row[7], f.data.contrast_color.rgb);
    // C08 transparent: one-pixel index rows at depth 0.
    f.rec->calls.clear();
    f.r.writeable_misc()->pattern_mode = 0;
    PV_Rasterize_DC_Spans_C08_U(f.rec.get(), &f.r, &f.data, &s, 1, 3);
    ASSERT_EQ(f.rec->calls.size(), 4u);  // bits clear on columns 4..7
    EXPECT_EQ(f.rec->calls[0].points[0], (PX_Point_D{4, 3, 0}));
    EXPECT_EQ(f.rec->calls[0].points[1], (PX_Point_D{4, 3, 0}));
}

TEST(DCSpanRasterizer, IndexMinusOneFillsWith255)
{
    Fixture f;
    f.data.color.index = -1;
    PX_Span const s = span(0, 3);
    PV_Rasterize_DC_Spans_C08_U(f.rec.get(), &f.r, &f.data, &s, 1, 0);
    ASSERT_EQ(f.rec->calls.size(), 1u);
    EXPECT_EQ(f.rec->calls[0].bytes, (std::vector<uint8_t>{255, 255, 255}));
}

TEST(DCSpanRasterizer, SpansOutsideTheHardClipAreCut)
{
    auto canvas = cgtest::Canvas_Device::make(50, 50);
    PX_Rendition r(canvas.get());
    r.set_hard_clip(PX_Int_Rectangle{10, 20, 10, 20});
    PX_Span_Data data{};
    data.color.rgb = PX_RGB32(0xFF000000u);
    PX_Span s[3] = {span(0, 40), span(15, 16), span(0, 5)};
    PV_Rasterize_DC_Spans_C24_C(canvas.get(), &r, &data, s, 3, 20);
    PX_Span g[1] = {span(0, 60000)};
    PV_Rasterize_DC_Spans_C24_G(canvas.get(), &r, &data, g, 1, 15);
    EXPECT_TRUE(canvas->clean()) << canvas->violations()[0];
    EXPECT_EQ(canvas->rgb(10, 20), PX_RGB32(0xFF000000u));
    EXPECT_EQ(canvas->rgb(20, 20), PX_RGB32(0xFF000000u));
    EXPECT_EQ(canvas->rgb(21, 20), PX_RGB32(0xFFFFFFFFu));
}

}  // namespace
