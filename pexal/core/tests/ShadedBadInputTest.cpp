// Seeded property tests: lit and textured primitives with hostile input never
// draw outside the clip, never divide by zero into NaN positions that crash,
// and never read outside their arrays (the sanitizers watch the last part).
#include "ShadeTestSupport.h"

#include "testing/Canvas_Device.h"

#include "pexal/PV_Shaded_Spans.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Image_Texture.h"
#include "pexal/PX_Light.h"
#include "pexal/PX_Matrix.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Textured_Material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using cgtest::Canvas_Device;
using namespace shade_test;

namespace {

float hostile(std::mt19937& rng, float typical)
{
    switch (rng() % 12) {
    case 0: return 0.0f;
    case 1: return NAN;
    case 2: return INFINITY;
    case 3: return -INFINITY;
    case 4: return -typical;
    case 5: return 1e30f;
    default: return std::uniform_real_distribution<float>(-typical, typical)(rng);
    }
}

// A world-to-device matrix: degenerate (all zero, or rank 1), or the default.
void set_matrix(PX_Rendition& r, int kind)
{
    if (kind == 0)
        return;
    PX_Matrix m;
    m.allocate(PX_Precision{0}, kind == 2);
    PX_Matrix_Single_Data* s = m.single_body();
    if (kind == 2) {
        s->elements[1][1] = 0.0f;
        s->elements[2][2] = 0.0f;
        s->elements[3][3] = 0.0f;  // w of every point 0
    }
    r.writeable_transform()->world_to_device = m;
}

PX_Texture texture_of(int side)
{
    PX_Simple_Image_Texture t;
    t.writeable()->image =
        PX_Pointer<PX_Image_Data>(new PX_Image_Data(side, side, PX_Image_Format(PX_IMAGE_RGB32), 0, nullptr, false));
    return t;
}

}  // namespace

TEST(ShadedBadInput, LitAndTexturedStripsStayInsideTheClip)
{
    std::mt19937 rng(20261217);
    auto canvas = Canvas_Device::make(48, 40);
    long drawn = 0;
    for (int round = 0; round < 120; ++round) {
        canvas->clear();
        PX_Rendition r(canvas.get());
        r.set_hard_clip(PX_Int_Rectangle{4, 40, 3, 33});
        set_matrix(r, int(rng() % 3));
        r.writeable_misc()->parameter_flags = rng() % 2 ? 5u : 0u;
        r.writeable_misc()->lighting_interpolation = rng() % 2 ? 3 : 0;
        if (rng() % 2)
            r.writeable_colors()->lights.add(PX_Distant_Light(PX_Vector{0.3f, -0.2f, 1.0f}));
        PX_Basic_Textured_Material material;
        int const sides[3] = {0, 1, 4};
        material.writeable()->texture = texture_of(sides[rng() % 3]);
        r.set_shader(material);

        int const count = 3 + int(rng() % 6);
        std::vector<PX_DCI_Point> p(count);
        std::vector<PX_Point> fp(count);
        std::vector<PX_Vector> n(count);
        std::vector<PX_RGB32> c(count);
        std::vector<PX_Parameter> q(count * 2);
        std::vector<float> w(count);
        for (int i = 0; i < count; ++i) {
            p[i] = PX_DCI_Point{4 + int(rng() % 37), 3 + int(rng() % 31), int(rng() % 1000) - 500};
            fp[i] = PX_Point{float(p[i].x) + 0.3f, float(p[i].y) - 0.2f, float(p[i].z)};
            n[i] = PX_Vector{hostile(rng, 1.0f), hostile(rng, 1.0f), hostile(rng, 1.0f)};
            c[i] = PX_RGB32(uint32_t(rng()));
            q[2 * i] = PX_Parameter{hostile(rng, 3.0f), hostile(rng, 3.0f), hostile(rng, 3.0f)};
            q[2 * i + 1] = q[2 * i];
            w[i] = rng() % 3 == 0 ? 0.0f : hostile(rng, 4.0f);
        }
        bool const colours = rng() % 2;
        bool const ws = rng() % 2;
        PX_RGB32 const* cp = colours ? c.data() : nullptr;
        float const* wp = ws ? w.data() : nullptr;
        PV_Standard_Draw_DCI_Phong_Polytriangle(canvas.get(), &r, count, p.data(), n.data(), cp, nullptr, wp);
        PV_Standard_Draw_DC_Phong_Polytriangle(canvas.get(), &r, count, fp.data(), n.data(), cp, nullptr, wp);
        PV_Standard_Draw_DCI_Textured_Polytriangle(canvas.get(), &r, count, p.data(), cp, q.data(), 2, wp,
                                                   rng() % 2 ? n.data() : nullptr);
        PV_Standard_Draw_DC_Textured_Polytriangle(canvas.get(), &r, count, fp.data(), cp, q.data(), 2, wp, n.data());
        PX_DCI_Point const line[2] = {p[0], p[1]};
        PV_Span_DCI_Phong_Line(canvas.get(), &r, line, n.data(), cp, nullptr, wp);
        ASSERT_TRUE(canvas->clean()) << "round " << round << ": " << canvas->violations().front();
        drawn += canvas->pixels_written();
    }
    EXPECT_GT(drawn, 10000);  // the hostile values still leave most triangles drawn
}

TEST(ShadedBadInput, SpansWithZeroAndMixedWInterpolateLinearly)
{
    std::mt19937 rng(7);
    auto canvas = Canvas_Device::make(64, 8);
    PX_Rendition r(canvas.get());
    r.writeable_misc()->parameter_flags = 5;
    Logging_Shader shader;
    r.set_shader(shader);
    PX_Span_Data data{};
    data.parameter_width = 1;
    for (int round = 0; round < 50; ++round) {
        PX_Span s = span(0, 1 + int(rng() % 63));
        s.start.w = rng() % 2 ? 0.0f : hostile(rng, 2.0f);
        s.end.w = rng() % 2 ? -s.start.w : hostile(rng, 2.0f);
        s.end.param_u = 1.0f;
        s.end.position_x = 1.0f;
        shader.body()->calls.clear();
        PV_Rasterize_DC_Spans_C24_T(canvas.get(), &r, &data, &s, 1, 0);
        PV_Rasterize_DC_Spans_C24_R(canvas.get(), &r, &data, &s, 1, 1);
        for (Shade_Call const& call : shader.body()->calls) {
            EXPECT_TRUE(std::isfinite(call.parameter.u));
            EXPECT_TRUE(std::isfinite(call.point.x));
            EXPECT_GE(call.point.x, -1e-5f);
            EXPECT_LE(call.point.x, 1.0f + 1e-5f);
        }
    }
    EXPECT_TRUE(canvas->clean());
}
