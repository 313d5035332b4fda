// Lit and textured span rasterisers and the lit span lines.
#include "ShadeTestSupport.h"

#include "testing/Canvas_Device.h"

#include "pexal/PV_Shaded_Spans.h"
#include "pexal/PX_Image_Texture.h"
#include "pexal/PX_Pattern.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Textured_Material.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

using cgtest::Canvas_Device;
using namespace shade_test;

namespace {

struct Fixture {
    PX_Pointer<Canvas_Device> canvas = Canvas_Device::make(64, 32);
    PX_Rendition rendition{canvas.get()};
    Logging_Shader shader;
    PX_Span_Data data{};

    Fixture()
    {
        rendition.set_shader(shader);
        data.color.index = data.contrast_color.index = -1;
        data.color.rgb = PX_RGB32(0xFF00FF00u);
        data.contrast_color.rgb = PX_RGB32(0xFF0000FFu);
        data.normal = PX_Vector{0.0f, 0.0f, 1.0f};
    }
    std::vector<Shade_Call> const& calls() const { return shader.body()->calls; }
    void set_flags(uint32_t flags) { rendition.writeable_misc()->parameter_flags = flags; }
};

// A 8 x 8 checker pattern body whose first byte is 0x01.
PX_Fill_Pattern first_bit_pattern()
{
    static unsigned char const bits[8] = {0x01, 0, 0, 0, 0, 0, 0, 0};
    return PX_Fill_Pattern(8, 8, bits, false);
}

}  // namespace

TEST(PhongSpans, SpanOfWidthOneShadesTheStartValuesAndPacksTruncatedChannels)
{
    Fixture f;
    PX_Span s = span(3, 4);
    set_colour(s.start, 255, 0, 51, 255);
    set_colour(s.end, 0, 0, 0, 0);
    s.start.normal_z = 2.0f;
    s.start.position_x = 7.0f;
    PV_Rasterize_DC_Spans_C24_R(f.canvas.get(), &f.rendition, &f.data, &s, 1, 5);
    ASSERT_EQ(f.calls().size(), 1u);
    Shade_Call const& c = f.calls()[0];
    EXPECT_FLOAT_EQ(c.colour.red, 1.0f);
    EXPECT_FLOAT_EQ(c.colour.blue, 51 * 0.003921568859368563f);
    EXPECT_EQ(c.normal, (PX_Vector{0.0f, 0.0f, 1.0f}));  // normalised per pixel
    EXPECT_FLOAT_EQ(c.point.x, 7.0f);
    EXPECT_TRUE(c.has_reference);
    EXPECT_FALSE(c.has_parameters);
    // 1.0 -> 255, 0.5 -> 127, 0 -> 0.
    EXPECT_EQ(f.canvas->rgb(3, 5), PX_RGB32(0xFFFF7F00u));
    EXPECT_TRUE(f.canvas->clean());
}

TEST(PhongSpans, PerspectivePositionsFollowTheWRatioAndBadWFallsBackToLinear)
{
    struct Case {
        float w0, w1;
        uint32_t flags;
        float expected_x2;  // position of pixel 2 of a 4-pixel span from 0 to 4
    };
    Case const cases[] = {
        {1.0f, 4.0f, 4, 0.8f},  // start + 2 d / (4 - 2 * 0.75) = start + 0.8 d, d = 1
        {1.0f, 4.0f, 0, 2.0f},                        // no flag: linear
        {0.0f, 4.0f, 4, 2.0f},                        // w of 0: linear, no division by zero
        {-1.0f, 4.0f, 4, 2.0f},                       // mixed signs: linear
        {NAN, 4.0f, 4, 2.0f},
    };
    for (Case const& k : cases) {
        Fixture f;
        f.set_flags(k.flags);
        PX_Span s = span(0, 4);
        s.start.w = k.w0;
        s.end.w = k.w1;
        s.end.position_x = 4.0f;
        PV_Rasterize_DC_Spans_C24_R(f.canvas.get(), &f.rendition, &f.data, &s, 1, 0);
        ASSERT_EQ(f.calls().size(), 4u);
        EXPECT_FLOAT_EQ(f.calls()[0].point.x, 0.0f);
        EXPECT_FLOAT_EQ(f.calls()[2].point.x, k.expected_x2) << k.w0 << " " << k.w1 << " " << k.flags;
        for (Shade_Call const& c : f.calls())
            EXPECT_TRUE(std::isfinite(c.point.x));
    }
}

TEST(PhongSpans, PatternModesChooseUnlitTransparentOrLitWithContrastBits)
{
    PX_Fill_Pattern const pattern = first_bit_pattern();
    {
        Fixture f;  // mode 0: unlit, handed to the transparent routine
        f.data.pattern = pattern.data();
        PX_Span s = span(0, 8);
        PV_Rasterize_DC_Spans_C24_R(f.canvas.get(), &f.rendition, &f.data, &s, 1, 0);
        EXPECT_TRUE(f.calls().empty());
        EXPECT_NE(f.canvas->rgb(1, 0), PX_RGB32(0xFFFF7F00u));  // never the shaded colour
        EXPECT_EQ(f.canvas->rgb(0, 0), PX_RGB32(0xFFFFFFFFu));  // a set bit: left untouched
    }
    {
        Fixture f;  // mode 2 (inverted, not opaque): lit, set bits in the contrast colour
        f.rendition.writeable_misc()->pattern_mode = 2;
        f.data.pattern = pattern.data();
        PX_Span s = span(0, 8);
        PV_Rasterize_DC_Spans_C24_R(f.canvas.get(), &f.rendition, &f.data, &s, 1, 0);
        EXPECT_EQ(f.calls().size(), 1u);  // only column 0 keeps a clear (inverted) bit
        EXPECT_EQ(f.canvas->rgb(0, 0), PX_RGB32(0xFFFF7F00u));
        EXPECT_EQ(f.canvas->rgb(1, 0), f.data.contrast_color.rgb);
    }
}

TEST(PhongSpans, NaNNormalsAndSpansBeyondTheClipStayInside)
{
    Fixture f;
    f.rendition.set_hard_clip(PX_Int_Rectangle{10, 20, 0, 31});
    PX_Span s[2] = {span(0, 64), span(5, 15)};
    s[0].start.normal_x = NAN;
    s[1].end.normal_y = INFINITY;
    PV_Rasterize_DC_Spans_C24_R(f.canvas.get(), &f.rendition, &f.data, s, 2, 3);
    EXPECT_TRUE(f.canvas->clean());
    EXPECT_EQ(f.canvas->pixels_written(), 11 + 5);
    EXPECT_EQ(f.calls().size(), 16u);
}

TEST(PhongSpanLines, RowsAndRunsOfSteepShallowAndFlatLines)
{
    struct Case {
        PX_DCI_Point a, b;
        std::vector<std::pair<int, std::pair<int, int>>> rows;  // row, [first, last)
    };
    Case const cases[] = {
        {{0, 0, 0}, {0, 5, 0}, {{0, {0, 1}}, {1, {0, 1}}, {2, {0, 1}}, {3, {0, 1}}, {4, {0, 1}}}},
        {{0, 0, 0}, {10, 2, 0}, {{0, {0, 5}}, {1, {5, 10}}}},
        {{3, 7, 0}, {9, 7, 0}, {{7, {3, 9}}}},
        {{4, 4, 0}, {4, 4, 0}, {}},
    };
    for (Case const& k : cases) {
        Fixture f;
        f.shader.body()->echo = true;
        PX_DCI_Point const p[2] = {k.a, k.b};
        PX_Vector const n[2] = {{0, 0, 1}, {0, 0, 1}};
        PV_Span_DCI_Phong_Line(f.canvas.get(), &f.rendition, p, n, nullptr, nullptr, nullptr);
        long expected = 0;
        for (auto const& r : k.rows) {
            expected += r.second.second - r.second.first;
            for (int x = r.second.first; x < r.second.second; ++x)
                EXPECT_NE(f.canvas->rgb(x, r.first), PX_RGB32(0xFFFFFFFFu)) << x << "," << r.first;
        }
        EXPECT_EQ(f.canvas->pixels_written(), expected);
    }
}

TEST(PhongSpanLines, InterpolatesColoursNormalsAndPositionsAlongTheRows)
{
    Fixture f;
    f.shader.body()->echo = true;
    PX_DCI_Point const p[2] = {{2, 0, 0}, {2, 4, 0}};
    PX_Vector const n[2] = {{0, 0, 1}, {1, 0, 0}};
    PX_RGB32 const c[2] = {PX_RGB32(0, 0, 0, 255), PX_RGB32(200, 0, 0, 255)};
    PX_Point const pos[2] = {{0, 0, 0}, {8, 0, 0}};
    PV_Span_DCI_Phong_Line(f.canvas.get(), &f.rendition, p, n, c, pos, nullptr);
    ASSERT_EQ(f.calls().size(), 4u);
    EXPECT_FLOAT_EQ(f.calls()[2].point.x, 4.0f);
    EXPECT_NEAR(f.calls()[2].normal.x, std::sqrt(0.5f), 1e-6);
    EXPECT_EQ(f.canvas->rgb(2, 2).red(), 100u);  // 0.5 + 2 * 50 truncated
    EXPECT_FLOAT_EQ(f.calls()[0].normal.z, 1.0f);
}

TEST(PhongSpanLines, DCFormRoundsHalvesAwayFromZero)
{
    Fixture f;
    PX_Point const p[2] = {{-0.5f, 0.4f, 0}, {2.5f, 0.4f, 0}};
    PX_Vector const n[2] = {{0, 0, 1}, {0, 0, 1}};
    PV_Span_DC_Phong_Line(f.canvas.get(), &f.rendition, p, n, nullptr, nullptr, nullptr);
    // -0.5 rounds to column 0 and 2.5 to 3: one run [0, 3) on row 0.
    EXPECT_EQ(f.canvas->pixels_written(), 3);
    EXPECT_TRUE(f.canvas->clean());
}

// ---- textured spans ----

namespace {

// An RGB32 image whose texel (column c, row r from the top) is 0xFF000000 | r << 8 | c.
PX_Pointer<PX_Image_Data> coded_image(int w, int h)
{
    PX_Pointer<PX_Image_Data> image(new PX_Image_Data(w, h, PX_Image_Format(PX_IMAGE_RGB32), 0, nullptr, false));
    for (int r = 0; r < h; ++r)
        for (int col = 0; col < w; ++col) {
            uint32_t const v = 0xFF000000u | uint32_t(r) << 8 | uint32_t(col);
            std::memcpy(image->rows[r] + 4 * col, &v, 4);
        }
    return image;
}

struct Textured : Fixture {
    PX_Simple_Image_Texture texture;
    explicit Textured(int w = 8, int h = 8, int tiling = PX_TILING_REPEAT)
    {
        texture.writeable()->image = coded_image(w, h);
        texture.set_tiling_modes(tiling, tiling, PX_TILING_KEEP);
        shader.body()->texture = texture;
        data.parameter_width = 1;
    }
    PX_RGB32 texel_at(float u, float v, int columns = 1)
    {
        canvas->clear();
        PX_Span s = span(0, columns);
        s.start.param_u = s.end.param_u = u;
        s.start.param_v = s.end.param_v = v;
        set_colour(s.start, 255, 255, 255, 255);
        set_colour(s.end, 255, 255, 255, 255);
        PV_Rasterize_DC_Spans_C24_T(canvas.get(), &rendition, &data, &s, 1, 0);
        return canvas->rgb(0, 0);
    }
};

PX_RGB32 texel(int column, int row) { return PX_RGB32(0xFF000000u | uint32_t(row) << 8 | uint32_t(column)); }

}  // namespace

TEST(TexturedSpans, FastCaseAddressesTexelsFromTheBottomRowAndRepeats)
{
    Textured t;
    struct Case {
        float u, v;
        PX_RGB32 expected;
    };
    Case const cases[] = {
        {0.0f, 0.0f, texel(0, 7)},   {1.0f, 0.0f, texel(0, 7)},  {0.0f, 0.999f, texel(0, 0)},
        {-0.1f, 0.0f, texel(0, 7)},  {-0.2f, 0.0f, texel(7, 7)}, {0.5f, 0.5f, texel(4, 3)},
        {1e30f, NAN, texel(0, 7)},
    };
    for (Case const& k : cases)
        EXPECT_EQ(t.texel_at(k.u, k.v), k.expected) << k.u << ", " << k.v;
    EXPECT_TRUE(t.calls().empty());  // no shade call on the direct path
}

TEST(TexturedSpans, ModulateMultipliesTexelsByTheInterpolatedColour)
{
    Textured t;
    PX_Pointer<PX_Image_Data> image(new PX_Image_Data(1, 1, PX_Image_Format(PX_IMAGE_RGB32), 0, nullptr, false));
    uint32_t const v = 0xFFC8C8C8u;  // 200 in every colour channel
    std::memcpy(image->rows[0], &v, 4);
    t.texture.writeable()->image = image;
    t.texture.writeable()->modulate = true;
    t.shader.body()->texture = t.texture;
    EXPECT_EQ(t.texel_at(0.3f, 0.3f).red(), 200u);
    PX_Span s = span(0, 1);
    set_colour(s.start, 128, 255, 0, 255);
    PV_Rasterize_DC_Spans_C24_T(t.canvas.get(), &t.rendition, &t.data, &s, 1, 0);
    EXPECT_EQ(t.canvas->rgb(0, 0).red(), 100u);
    EXPECT_EQ(t.canvas->rgb(0, 0).green(), 200u);
    EXPECT_EQ(t.canvas->rgb(0, 0).blue(), 0u);
}

TEST(TexturedSpans, TexturesOutsideTheFastCaseGoThroughShade)
{
    struct Case {
        int w, h, tiling;
    };
    Case const cases[] = {{8, 6, PX_TILING_REPEAT}, {8, 8, PX_TILING_CLAMP}, {8, 8, PX_TILING_MIRROR},
                          {0, 0, PX_TILING_REPEAT}};
    for (Case const& k : cases) {
        Textured t(k.w, k.h, k.tiling);
        t.texel_at(0.25f, 0.5f, 3);
        ASSERT_EQ(t.calls().size(), 3u) << k.w << "x" << k.h;
        EXPECT_FALSE(t.calls()[0].has_normal);
        EXPECT_FLOAT_EQ(t.calls()[0].parameter.u, 0.25f);
        EXPECT_EQ(t.calls()[0].count, 1);
        EXPECT_EQ(t.canvas->rgb(0, 0), PX_RGB32(0xFFFF7F00u));
    }
    Textured one(1, 1);
    EXPECT_EQ(one.texel_at(0.7f, -3.2f), texel(0, 0));
}

TEST(TexturedSpans, PerspectiveParametersAlongASpan)
{
    for (uint32_t flags : {0u, 1u}) {
        Textured t(8, 6);  // not the fast case: parameters reach shade
        t.set_flags(flags);
        PX_Span s = span(0, 4);
        s.start.w = 1.0f;
        s.end.w = 3.0f;
        s.end.param_u = 1.0f;
        PV_Rasterize_DC_Spans_C24_T(t.canvas.get(), &t.rendition, &t.data, &s, 1, 0);
        ASSERT_EQ(t.calls().size(), 4u);
        float const expected[2][4] = {{0.0f, 0.25f, 0.5f, 0.75f}, {0.0f, 0.1f, 0.25f, 0.5f}};
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(t.calls()[k].parameter.u, expected[flags][k]) << flags << " pixel " << k;
    }
}

TEST(TexturedSpans, GouraudAndFlatLitScaleAndOffsetAreClamped)
{
    Textured t(8, 6);
    t.shader.body()->answer = PX_RGBA{1.0f, 1.0f, 0.5f, 1.0f};
    PX_Span s = span(0, 2);
    s.start.scale_red = 0.5f;
    s.start.offset_red = 0.6f;  // 1.1 -> 255
    s.start.scale_green = 1.0f;
    s.start.offset_green = -0.7f;  // 0.3 -> 76
    s.start.scale_blue = 1.0f;
    s.end.scale_red = 0.5f;
    s.end.offset_red = -0.7f;  // TG: pixel 1 is halfway: 0.5 - 0.05 = 0.45 -> 115
    s.end.scale_green = 1.0f;
    s.end.offset_green = -0.7f;
    s.end.scale_blue = 1.0f;
    PV_Rasterize_DC_Spans_C24_TG(t.canvas.get(), &t.rendition, &t.data, &s, 1, 0);
    EXPECT_EQ(t.canvas->rgb(0, 0), PX_RGB32(255, 76, 127, 255));
    EXPECT_EQ(t.canvas->rgb(1, 0).red(), 115u);
    PV_Rasterize_DC_Spans_C24_TF(t.canvas.get(), &t.rendition, &t.data, &s, 1, 1);
    EXPECT_EQ(t.canvas->rgb(1, 1).red(), 255u);  // the start end's terms for the whole span
    s.start.offset_red = -0.7f;
    PV_Rasterize_DC_Spans_C24_TF(t.canvas.get(), &t.rendition, &t.data, &s, 1, 2);
    EXPECT_EQ(t.canvas->rgb(0, 2).red(), 0u);
}

TEST(TexturedSpans, LitTexturedSpansHandTheNormalisedNormalAndTheFaceNormal)
{
    Textured t(8, 6);
    PX_Span s = span(0, 1);
    s.start.normal_x = 3.0f;
    PV_Rasterize_DC_Spans_C24_TR(t.canvas.get(), &t.rendition, &t.data, &s, 1, 0);
    ASSERT_EQ(t.calls().size(), 1u);
    EXPECT_EQ(t.calls()[0].normal, (PX_Vector{1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(t.calls()[0].has_reference);
}

TEST(TexturedSpans, WideRowsBorrowTheRasterBufferAndEveryParameterSetIsAnInterpolatedCopy)
{
    Textured t(8, 6);
    t.data.parameter_width = 3;  // only one interpolated set exists: the shader sees three copies
    auto wide = Canvas_Device::make(5000, 2);
    PX_Rendition r(wide.get());
    r.set_shader(t.shader);
    PX_Span s = span(0, 4097);
    PV_Rasterize_DC_Spans_C24_T(wide.get(), &r, &t.data, &s, 1, 0);
    EXPECT_EQ(wide->pixels_written(), 4097);
    EXPECT_TRUE(wide->clean());
    EXPECT_EQ(t.calls().back().count, 3);
}

TEST(TexturedSpans, DirectTexelsAreTheSameFromManyThreads)
{
    Textured t;  // not baked yet: the threads race to bake it
    PX_RGB32 const expected = texel(4, 3);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            auto canvas = Canvas_Device::make(16, 4);
            PX_Rendition r(canvas.get());
            r.set_shader(t.shader);
            for (int n = 0; n < 50; ++n) {
                PX_Span s = span(0, 16);
                s.start.param_u = s.end.param_u = 0.5f;
                s.start.param_v = s.end.param_v = 0.5f;
                PV_Rasterize_DC_Spans_C24_T(canvas.get(), &r, &t.data, &s, 1, 0);
                if (canvas->rgb(3, 0) != expected)
                    ++wrong;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}
