// Lit (Phong) device polytriangles.
#include "ShadeTestSupport.h"

#include "testing/Canvas_Device.h"
#include "testing/Recording_Renderer.h"

#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Rendition.h"

#include <gtest/gtest.h>

using cgtest::Canvas_Device;
using cgtest::Recording_Renderer;
using namespace shade_test;

namespace {

struct Lit {
    PX_Pointer<Canvas_Device> canvas = Canvas_Device::make(64, 64);
    PX_Rendition rendition{canvas.get()};
    Logging_Shader shader;
    Lit()
    {
        shader.body()->echo = true;
        rendition.set_shader(shader);
        rendition.set_front_color(PX_RGB32(0xFF406080u));
    }
    std::vector<Shade_Call> const& calls() const { return shader.body()->calls; }
};

}  // namespace

TEST(DCPhongPolytriangle, OneLitTriangleInTheFrontColourWithTheFaceNormalOfItsPositions)
{
    Lit f;
    PX_DCI_Point const p[3] = {{10, 10, 0}, {20, 20, 0}, {0, 20, 0}};
    PX_Vector const n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    PX_Point const pos[3] = {{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}};
    PV_Standard_Draw_DCI_Phong_Polytriangle(f.canvas.get(), &f.rendition, 3, p, n, nullptr, pos, nullptr);
    EXPECT_TRUE(f.canvas->clean());
    ASSERT_FALSE(f.calls().empty());
    EXPECT_EQ(long(f.calls().size()), f.canvas->pixels_written());
    // Rows 10 to 19, row 10 empty: 2 + 4 + ... + 18 pixels.
    EXPECT_EQ(f.canvas->pixels_written(), 90);
    EXPECT_EQ(f.canvas->rgb(10, 15), PX_RGB32(0xFF406080u));  // echoed front colour
    // Sorted top (10, 10), middle (20, 20), bottom (0, 20): (P_M - P_T) x (P_B - P_M).
    EXPECT_EQ(f.calls()[0].reference, (PX_Vector{0.0f, 0.0f, 2.0f}));
}

TEST(DCPhongPolytriangle, PerspectivePositionsAlongAnEdge)
{
    for (uint32_t flags : {0u, 4u}) {
        Lit f;
        f.rendition.writeable_misc()->parameter_flags = flags;
        PX_DCI_Point const p[3] = {{0, 0, 0}, {0, 2, 0}, {4, 2, 0}};
        PX_Vector const n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        PX_Point const pos[3] = {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}};
        float const w[3] = {1.0f, 3.0f, 3.0f};
        PV_Standard_Draw_DCI_Phong_Polytriangle(f.canvas.get(), &f.rendition, 3, p, n, nullptr, pos, w);
        ASSERT_EQ(f.calls().size(), 2u);  // row 0 empty, row 1 of two pixels
        // P_U + (P_L - P_U) (1/2) / (3 + (1 - 3) / 2) = a quarter of the way; linearly half.
        EXPECT_FLOAT_EQ(f.calls()[0].point.x, flags ? 2.0f : 4.0f);
    }
}

TEST(DCPhongPolytriangle, HatchPatternFillsThenOutlinesOnTheDCForm)
{
    struct Case {
        int mode;
        bool fill;
        int polygon_mode;
    };
    for (Case const k : {Case{1, true, 0}, Case{2, false, 2}, Case{0, false, 0}}) {
        auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DCI_Phong_Polytriangle,
                                                       PX_Action::Draw_DC_Polygon});
        PX_Rendition r(rec.get());
        r.set_face_pattern(PX_Face_Pattern_User_Hatch);
        r.writeable_misc()->pattern_mode = k.mode;
        PX_Point const p[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
        PX_Vector const n[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        PV_Standard_Draw_DC_Phong_Polytriangle(rec.get(), &r, 4, p, n, nullptr, nullptr, nullptr);
        auto const fills = rec->calls_of(PX_Action::Draw_DCI_Phong_Polytriangle);
        auto const polygons = rec->calls_of(PX_Action::Draw_DC_Polygon);
        ASSERT_EQ(fills.size(), k.fill ? 1u : 0u);
        if (k.fill) {
            EXPECT_EQ(fills[0]->rendition->face_pattern(), PX_Face_Pattern_Solid);
        }
        ASSERT_EQ(polygons.size(), 2u);
        for (auto const* c : polygons) {
            EXPECT_EQ(c->count, 3);
            EXPECT_FALSE(c->has_colours);
            EXPECT_EQ(c->rendition->pattern_mode(), k.polygon_mode);
        }
    }
}

TEST(DCPhongPolytriangle, ComplexClipPiecesComeOutFlatAndStrayPointsNeverDraw)
{
    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DC_Polytriangle});
    PX_Rendition r(rec.get());
    Logging_Shader shader;
    r.set_shader(shader);
    PX_Point const square[4] = {{0, 0, 0}, {5, 0, 0}, {5, 20, 0}, {0, 20, 0}};
    r.set_complex_clip(PX_Contour_Set(4, square, true));
    PX_DCI_Point const p[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    PX_Vector const n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    PV_Standard_Draw_DCI_Phong_Polytriangle(rec.get(), &r, 3, p, n, nullptr, nullptr, nullptr);
    auto const pieces = rec->calls_of(PX_Action::Draw_DC_Polytriangle);
    ASSERT_FALSE(pieces.empty());
    for (auto const* c : pieces) {
        EXPECT_TRUE(c->rendition->transform().complex_clip.empty());
        for (auto const& q : c->points)
            EXPECT_LE(q.x, 5.0 + 1e-4);
    }
    EXPECT_TRUE(shader.body()->calls.empty());

    // Fewer than three points, or a flat triangle, draw nothing.
    Lit f;
    PV_Standard_Draw_DCI_Phong_Polytriangle(f.canvas.get(), &f.rendition, 2, p, n, nullptr, nullptr, nullptr);
    PX_DCI_Point const flat[3] = {{0, 5, 0}, {10, 5, 0}, {20, 5, 0}};
    PV_Standard_Draw_DCI_Phong_Polytriangle(f.canvas.get(), &f.rendition, 3, flat, n, nullptr, nullptr, nullptr);
    EXPECT_EQ(f.canvas->pixels_written(), 0);
}

TEST(DCPhongPolytriangle, DCFormRoundsThePointsForTheIntegerAction)
{
    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DCI_Phong_Polytriangle});
    PX_Rendition r(rec.get());
    r.writeable_misc()->parameter_flags = 1;
    PX_Point const p[3] = {{2.5f, -1.5f, 0.49f}, {-2.6f, 0.5f, -0.5f}, {10, 10, 0}};
    PX_Vector const n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    PV_Standard_Draw_DC_Phong_Polytriangle(rec.get(), &r, 3, p, n, nullptr, nullptr, nullptr);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].points[0], (PX_Point_D{3, -1, 0}));
    EXPECT_EQ(rec->calls[0].points[1], (PX_Point_D{-3, 1, 0}));
}
