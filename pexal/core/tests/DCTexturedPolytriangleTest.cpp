// Textured device polytriangles.
#include "ShadeTestSupport.h"

#include "testing/Canvas_Device.h"
#include "testing/Recording_Renderer.h"

#include "pexal/PV_Shaded_Spans.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Light.h"
#include "pexal/PX_Rendition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using cgtest::Canvas_Device;
using cgtest::Recording_Renderer;
using namespace shade_test;

namespace {

struct Tex {
    PX_Pointer<Canvas_Device> canvas = Canvas_Device::make(64, 64);
    PX_Rendition rendition{canvas.get()};
    Logging_Shader shader;
    Tex()
    {
        shader.body()->echo = true;
        rendition.set_shader(shader);
        rendition.set_front_color(PX_RGB32(0xFF406080u));
    }
    std::vector<Shade_Call> const& calls() const { return shader.body()->calls; }
};

PX_Parameter const uv[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}};

}  // namespace

TEST(DCTexturedPolytriangle, StripsDrawEachTriangleInTheFrontColourWithoutVertexColours)
{
    Tex f;
    PX_DCI_Point const p[5] = {{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {20, 20, 0}, {0, 40, 0}};
    PV_Standard_Draw_DCI_Textured_Polytriangle(f.canvas.get(), &f.rendition, 2, p, nullptr, uv, 1, nullptr, nullptr);
    EXPECT_EQ(f.canvas->pixels_written(), 0);
    PV_Standard_Draw_DCI_Textured_Polytriangle(f.canvas.get(), &f.rendition, 5, p, nullptr, uv, 1, nullptr, nullptr);
    EXPECT_TRUE(f.canvas->clean());
    EXPECT_GT(f.canvas->pixels_written(), 3 * 150);
    EXPECT_EQ(long(f.calls().size()), f.canvas->pixels_written());
    EXPECT_EQ(f.canvas->rgb(5, 5), PX_RGB32(0xFF406080u));
    EXPECT_EQ(f.canvas->rgb(5, 30), PX_RGB32(0xFF406080u));
    for (Shade_Call const& c : f.calls()) {
        EXPECT_FALSE(c.has_normal);
        EXPECT_FALSE(c.has_reference);
        EXPECT_EQ(c.count, 1);
    }
}

TEST(DCTexturedPolytriangle, PerspectiveParametersAlongAnEdge)
{
    for (uint32_t flags : {0u, 1u}) {
        Tex f;
        f.rendition.writeable_misc()->parameter_flags = flags;
        PX_DCI_Point const p[3] = {{0, 0, 0}, {0, 2, 0}, {4, 2, 0}};
        PX_Parameter const q[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
        float const w[3] = {1.0f, 3.0f, 3.0f};
        PV_Standard_Draw_DCI_Textured_Polytriangle(f.canvas.get(), &f.rendition, 3, p, nullptr, q, 1, w, nullptr);
        ASSERT_EQ(f.calls().size(), 2u);
        EXPECT_FLOAT_EQ(f.calls()[0].parameter.u, flags ? 0.25f : 0.5f);
    }
}

TEST(DCTexturedPolytriangle, VariantsByNormalsAndInterpolationMode)
{
    PX_DCI_Point const p[3] = {{0, 0, 0}, {40, 0, 0}, {0, 40, 0}};
    PX_Vector const same[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    PX_Vector const differ[3] = {{0, 0, 1}, {0, 0, 0.2f}, {0, 0, 0.5f}};
    struct Case {
        PX_Vector const* normals;
        int interpolation;
        bool shade_gets_normal;
        bool uniform;  // one colour over the whole triangle
    };
    Case const cases[] = {
        {nullptr, 0, false, true},
        {same, 3, true, true},
        {same, 0, false, true},     // flat lit: one scale and offset
        {differ, 0, false, false},  // lit per vertex: the lighting changes across the triangle
    };
    for (Case const& k : cases) {
        Tex f;
        f.rendition.writeable_misc()->lighting_interpolation = k.interpolation;
        f.rendition.writeable_colors()->lights.add(PX_Distant_Light(PX_Vector{0.0f, 0.0f, 1.0f}));
        f.rendition.writeable_colors()->lights.add(PX_Distant_Light(PX_Vector{0.0f, 0.0f, -1.0f}));
        PV_Standard_Draw_DCI_Textured_Polytriangle(f.canvas.get(), &f.rendition, 3, p, nullptr, uv, 1, nullptr,
                                                   k.normals);
        ASSERT_FALSE(f.calls().empty());
        EXPECT_EQ(f.calls()[0].has_normal, k.shade_gets_normal);
        std::set<uint32_t> colours;
        for (int y = 1; y < 38; ++y)
            for (int x = 1; x + y < 39; ++x)
                colours.insert(f.canvas->rgb(x, y).value);
        EXPECT_EQ(colours.size() == 1, k.uniform) << colours.size();
        EXPECT_TRUE(f.canvas->clean());
    }
}

TEST(DCTexturedPolytriangle, ComplexClipPiecesLieOnThePlaneWithMixedVertexValues)
{
    PX_Point const square[4] = {{0, 0, 0}, {5, 0, 0}, {5, 20, 0}, {0, 20, 0}};
    PX_RGB32 const c[3] = {PX_RGB32(200, 0, 0, 255), PX_RGB32(0, 200, 0, 255), PX_RGB32(0, 0, 200, 255)};
    std::vector<std::vector<PX_Point_D>> outcomes;
    for (bool reversed : {false, true}) {
        auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DC_Textured_Polytriangle});
        PX_Rendition r(rec.get());
        r.set_complex_clip(PX_Contour_Set(4, square, true));
        PX_DCI_Point p[3] = {{0, 0, 0}, {10, 0, 10}, {0, 10, 20}};
        PX_RGB32 cc[3] = {c[0], c[1], c[2]};
        if (reversed) {
            std::swap(p[1], p[2]);
            std::swap(cc[1], cc[2]);
        }
        PV_Standard_Draw_DCI_Textured_Polytriangle(rec.get(), &r, 3, p, cc, uv, 1, nullptr, nullptr);
        ASSERT_FALSE(rec->calls.empty());
        std::vector<PX_Point_D> all;
        for (auto const& call : rec->calls) {
            EXPECT_EQ(call.count, 3);
            EXPECT_TRUE(call.rendition->transform().complex_clip.empty());
            for (std::size_t i = 0; i < call.points.size(); ++i) {
                PX_Point_D const& q = call.points[i];
                EXPECT_LE(q.x, 5.0 + 1e-4);
                EXPECT_NEAR(q.z, q.x + 2.0 * q.y, 1e-3);  // the plane z = x + 2y
                if (q.x == 0.0 && q.y == 0.0) {
                    EXPECT_EQ(call.colours[i], c[0]);  // on the first vertex: its colour exactly
                }
                if (q.x == 5.0 && q.y == 0.0) {
                    EXPECT_EQ(call.colours[i], PX_RGB32(100, 100, 0, 255));  // halfway to the second
                }
                all.push_back(q);
            }
        }
        std::sort(all.begin(), all.end(), [](PX_Point_D const& a, PX_Point_D const& b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        outcomes.push_back(all);
    }
    EXPECT_EQ(outcomes[0].size(), outcomes[1].size());
}

TEST(ProjectOntoPlane, TakesZFromThePlaneOrTheMeanOfADegenerateTriangle)
{
    PX_Point const t[3] = {{0, 0, 1}, {2, 0, 3}, {0, 2, 5}};  // z = 1 + x + 2y
    PX_Point p[2] = {{1, 1, 0}, {-1, 3, 0}};
    project_pts_onto_plane(t, 2, p);
    EXPECT_FLOAT_EQ(p[0].z, 4.0f);
    EXPECT_FLOAT_EQ(p[1].z, 6.0f);
    EXPECT_EQ(p[0].x, 1.0f);
    PX_Point const line[3] = {{0, 0, 1}, {1, 1, 2}, {2, 2, 6}};
    project_pts_onto_plane(line, 2, p);
    EXPECT_FLOAT_EQ(p[0].z, 3.0f);
    EXPECT_FLOAT_EQ(p[1].z, 3.0f);
}

TEST(DCTexturedPolytriangle, DCFormHatchesAndRounds)
{
    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DCI_Textured_Polytriangle,
                                                   PX_Action::Draw_DC_Polygon});
    PX_Rendition r(rec.get());
    r.set_face_pattern(PX_Face_Pattern_User_Hatch);
    r.writeable_misc()->pattern_mode = 1;
    PX_Point const p[4] = {{2.5f, -1.5f, 0.49f}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    PV_Standard_Draw_DC_Textured_Polytriangle(rec.get(), &r, 4, p, nullptr, uv, 1, nullptr, nullptr);
    auto const fills = rec->calls_of(PX_Action::Draw_DCI_Textured_Polytriangle);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->points[0], (PX_Point_D{3, -1, 0}));
    EXPECT_EQ(fills[0]->rendition->face_pattern(), PX_Face_Pattern_Solid);
    auto const outlines = rec->calls_of(PX_Action::Draw_DC_Polygon);
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[0]->rendition->pattern_mode(), 0);
}
