// Gouraud and Phong device polylines.
#include "ShadeTestSupport.h"

#include "testing/Canvas_Device.h"
#include "testing/Recording_Renderer.h"

#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Rendition.h"

#include <gtest/gtest.h>

#include <cmath>

using cgtest::Canvas_Device;
using cgtest::Recording_Renderer;
using namespace shade_test;

namespace {

PX_RGB32 grey(unsigned v, unsigned a = 255) { return PX_RGB32(v, v, v, a); }

// Normals handed to the lit line and strip actions, in call order.
struct Normal_Call {
    int slot;
    std::vector<PX_Point> points;
    std::vector<PX_Vector> normals;
    std::vector<PX_RGB32> colours;
};
std::vector<Normal_Call> g_normal_calls;

template <int Slot>
void log_normals(PX_Renderer_Data const*, PX_Rendition const*, int count, PX_Point const* p, PX_Vector const* n,
                 PX_RGB32 const* c, PX_Point const*, float const*)
{
    Normal_Call call{Slot, {}, {}, {}};
    for (int i = 0; i < count; ++i) {
        call.points.push_back(p[i]);
        call.normals.push_back(n[i]);
        if (c != nullptr)
            call.colours.push_back(c[i]);
    }
    g_normal_calls.push_back(call);
}

PX_Pointer<Recording_Renderer> phong_spy(std::initializer_list<int> recorded)
{
    auto rec = Recording_Renderer::make(200, 200, recorded);
    rec->set_action<PX_Action::Draw_DC_Phong_Polyline>(&log_normals<PX_Action::Draw_DC_Phong_Polyline>);
    rec->set_action<PX_Action::Draw_2D_Phong_Polytriangle>(&log_normals<PX_Action::Draw_2D_Phong_Polytriangle>);
    rec->set_action<PX_Action::Draw_2D_Phong_Polyline>(&log_normals<PX_Action::Draw_2D_Phong_Polyline>);
    g_normal_calls.clear();
    return rec;
}

}  // namespace

TEST(DCGouraudPolyline, ThinDashesCarryTheColoursAtTheirEnds)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_DC_Gouraud_Polyline});
    rec->own_renderer_options().set_pattern_scale(100.0f);
    rec->establish_all();
    PX_Rendition r(rec.get());
    r.set_line_pattern(1);  // dashed: 30, 20
    PX_Point const p[2] = {{0, 0, 0}, {100, 0, 0}};
    PX_RGB32 const c[2] = {grey(0, 200), grey(255, 10)};
    PV_Standard_Draw_DC_Gouraud_Polyline(rec.get(), &r, 2, p, c);
    auto const dashes = rec->calls_of(PX_Action::Draw_DC_Gouraud_Polyline);
    ASSERT_EQ(dashes.size(), 3u);  // the third dash starts on the end point: zero long
    EXPECT_EQ(dashes[2]->points[0].x, 100.0);
    EXPECT_EQ(dashes[0]->points[1].x, 30.0);
    EXPECT_EQ(dashes[0]->colours[0], grey(0, 200));
    EXPECT_EQ(dashes[0]->colours[1], grey(76, 200));
    EXPECT_EQ(dashes[1]->points[0].x, 50.0);
    EXPECT_EQ(dashes[1]->colours[0], grey(127, 200));
    EXPECT_EQ(dashes[1]->colours[1], grey(204, 200));

    // A dash running over the end of the segment ends exactly in the second colour.
    rec->calls.clear();
    PX_Point const q[2] = {{0, 0, 0}, {20, 0, 0}};
    PV_Standard_Draw_DC_Gouraud_Polyline(rec.get(), &r, 2, q, c);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].colours[1], grey(255, 10));
}

TEST(DCGouraudPolyline, ThinSolidLinesGoToTheIntegerActionAndTheSpanLines)
{
    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DCI_Gouraud_Polyline});
    PX_Rendition r(rec.get());
    PX_Point const p[2] = {{2.5f, -2.5f, 0}, {-2.6f, 10, 0}};
    PX_RGB32 const c[2] = {grey(0), grey(255)};
    PV_Standard_Draw_DC_Gouraud_Polyline(rec.get(), &r, 2, p, c);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].points[0], (PX_Point_D{3, -2, 0}));
    EXPECT_EQ(rec->calls[0].points[1], (PX_Point_D{-3, 10, 0}));

    // Weight 2 made thin by a line thickness of 0.5: drawn as a thin line once,
    // not handed back and forth between the span lines and the polyline.
    auto canvas = Canvas_Device::make(20, 20);
    canvas->own_renderer_options().set_line_thickness(0.5f);
    canvas->establish_all();
    PX_Rendition t(canvas.get());
    t.writeable_line()->line_weight = 2;
    PX_DCI_Point const q[3] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    PX_RGB32 const cc[3] = {grey(0), grey(100), grey(200)};
    PV_Standard_Draw_DCI_Gouraud_Polyline(canvas.get(), &t, 3, q, cc);
    EXPECT_GT(canvas->pixels_written(), 15);
    EXPECT_TRUE(canvas->clean());
}

TEST(DCGouraudPolyline, ComplexClipInterpolatesAlphaAndUsesTheLongerAxis)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_DC_Gouraud_Polyline});
    PX_Rendition r(rec.get());
    PX_Point const square[4] = {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}};
    r.set_complex_clip(PX_Contour_Set(4, square, true));
    PX_DCI_Point const p[2] = {{0, 0, 0}, {10, 100, 0}};  // near-vertical: by y
    PX_RGB32 const c[2] = {PX_RGB32(0, 0, 0, 0), PX_RGB32(200, 100, 0, 255)};
    PV_Standard_Draw_DCI_Gouraud_Polyline(rec.get(), &r, 2, p, c);
    ASSERT_EQ(rec->calls.size(), 1u);
    auto const& call = rec->calls[0];
    ASSERT_EQ(call.points.size(), 2u);
    EXPECT_NEAR(call.points[1].y, 50.0, 1e-3);
    EXPECT_EQ(call.colours[1], PX_RGB32(100, 50, 0, 127));
    EXPECT_TRUE(call.rendition->transform().complex_clip.empty());
}

TEST(DCGouraudPolyline, WideLinesColourPiecesCapsAndJoins)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_2D_Gouraud_Polytriangle,
                                                   PX_Action::Draw_2D_Gouraud_Polyline, PX_Action::Draw_2D_Polygon});
    PX_Rendition r(rec.get());
    r.writeable_line()->line_weight = 5;
    r.set_line_cap(1);
    PX_Point const p[3] = {{10, 10, 0}, {60, 10, 0}, {60, 60, 0}};
    PX_RGB32 const c[3] = {grey(10), grey(20), grey(30)};
    PV_Standard_Draw_DC_Gouraud_Polyline(rec.get(), &r, 3, p, c);
    auto const strips = rec->calls_of(PX_Action::Draw_2D_Gouraud_Polytriangle);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0]->count, 6);
    EXPECT_EQ(strips[0]->colours[0], grey(10));
    EXPECT_EQ(strips[0]->colours[5], grey(20));
    EXPECT_EQ(strips[0]->points[0], (PX_Point_D{10, 10, 0}));  // start-centre first
    EXPECT_EQ(strips[0]->points[5], (PX_Point_D{60, 10, 0}));  // end-centre last
    auto const outlines = rec->calls_of(PX_Action::Draw_2D_Gouraud_Polyline);
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[0]->count, 5);
    // Caps and the join: start cap in the first colour, join in the vertex colour, end cap in the last.
    auto const polygons = rec->calls_of(PX_Action::Draw_2D_Polygon);
    ASSERT_EQ(polygons.size(), 3u);
    EXPECT_EQ(polygons[0]->colours[0], grey(10));
    EXPECT_EQ(polygons[1]->colours[0], grey(20));
    EXPECT_EQ(polygons[2]->colours[0], grey(30));
}

TEST(DCGouraudPolyline, ShortWideDashesLeaveOnlyTheirShadedOutline)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_2D_Gouraud_Polytriangle,
                                                   PX_Action::Draw_2D_Gouraud_Polyline});
    rec->own_renderer_options().set_pattern_scale(1.0f);  // u = 0.01: every dash far below 1.25
    rec->establish_all();
    PX_Rendition r(rec.get());
    r.writeable_line()->line_weight = 3;
    r.set_line_pattern(4);  // s_: 25, 75 -> 0.25 and 0.75 pixels
    PX_Point const p[2] = {{0, 0, 0}, {4, 0, 0}};
    PX_RGB32 const c[2] = {grey(0), grey(200)};
    PV_Standard_Draw_DC_Gouraud_Polyline(rec.get(), &r, 2, p, c);
    EXPECT_TRUE(rec->calls_of(PX_Action::Draw_2D_Gouraud_Polytriangle).empty());
    auto const outlines = rec->calls_of(PX_Action::Draw_2D_Gouraud_Polyline);
    ASSERT_FALSE(outlines.empty());
    EXPECT_NE(outlines[1]->colours[0], outlines[1]->colours[2]);  // from its start colour to its end colour
}

TEST(DCPhongPolyline, ThinSolidLinesAndSpanLines)
{
    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DCI_Phong_Polyline});
    PX_Rendition r(rec.get());
    PX_Point const p[2] = {{2.5f, 1, 0}, {-2.6f, 10, 0}};
    PX_Vector const n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    PV_Standard_Draw_DC_Phong_Polyline(rec.get(), &r, 2, p, n, nullptr, nullptr, nullptr);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].points[0], (PX_Point_D{3, 1, 0}));

    auto canvas = Canvas_Device::make(20, 20);
    PX_Rendition lit(canvas.get());
    Logging_Shader shader;
    shader.body()->echo = true;
    lit.set_shader(shader);
    PX_DCI_Point const q[3] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    PV_Standard_Draw_DCI_Phong_Polyline(canvas.get(), &lit, 3, q, n, nullptr, nullptr, nullptr);
    EXPECT_EQ(canvas->pixels_written(), 20);  // two span lines, each without its last row or column
    EXPECT_EQ(long(shader.body()->calls.size()), 20);
}

TEST(DCPhongPolyline, ComplexClipCutsCarryNormalisedNormalsColoursAndDepth)
{
    auto rec = phong_spy({});
    PX_Rendition r(rec.get());
    PX_Point const square[4] = {{-50, -50, 0}, {5, -50, 0}, {5, 50, 0}, {-50, 50, 0}};
    r.set_complex_clip(PX_Contour_Set(4, square, true));
    PX_DCI_Point const p[2] = {{0, 0, 0}, {10, 0, 100}};
    PX_Vector const n[2] = {{0, 0, 1}, {1, 0, 0}};
    PX_RGB32 const c[2] = {PX_RGB32(0, 0, 0, 0), PX_RGB32(200, 100, 50, 255)};
    PV_Standard_Draw_DCI_Phong_Polyline(rec.get(), &r, 2, p, n, c, nullptr, nullptr);
    ASSERT_EQ(g_normal_calls.size(), 1u);
    Normal_Call const& call = g_normal_calls[0];
    ASSERT_EQ(call.points.size(), 2u);
    EXPECT_NEAR(call.points[1].x, 5.0f, 1e-4);
    EXPECT_NEAR(call.points[1].z, 50.0f, 1e-3);
    EXPECT_NEAR(call.normals[1].x, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(call.normals[1].z, std::sqrt(0.5f), 1e-6);
    EXPECT_EQ(call.colours[1], PX_RGB32(100, 50, 25, 127));
}

TEST(DCPhongPolyline, WideDashesInterpolateNormalsAndEndOnTheLastNormal)
{
    auto rec = phong_spy({});
    rec->own_renderer_options().set_pattern_scale(100.0f);
    rec->establish_all();
    PX_Rendition r(rec.get());
    r.writeable_line()->line_weight = 5;
    r.set_line_pattern(1);  // 30, 20
    PX_Point const p[2] = {{0, 100, 0}, {100, 100, 0}};
    PX_Vector const n[2] = {{0, 0, 1}, {1, 0, 0}};
    PV_Standard_Draw_DC_Phong_Polyline(rec.get(), &r, 2, p, n, nullptr, nullptr, nullptr);
    std::vector<Normal_Call const*> strips;
    for (auto const& c : g_normal_calls)
        if (c.slot == PX_Action::Draw_2D_Phong_Polytriangle)
            strips.push_back(&c);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0]->normals[0], (PX_Vector{0, 0, 1}));  // the first piece starts with N0 as given
    PX_Vector expected{0.3f, 0.0f, 0.7f};
    expected.normalize();
    EXPECT_NEAR(strips[0]->normals[5].x, expected.x, 1e-6);
    EXPECT_NEAR(strips[0]->normals[5].z, expected.z, 1e-6);
    EXPECT_TRUE(strips[0]->colours.empty());  // no colours given: none passed

    // The last piece of a segment ends with the second normal exactly.
    g_normal_calls.clear();
    PX_Point const q[2] = {{0, 100, 0}, {20, 100, 0}};
    PV_Standard_Draw_DC_Phong_Polyline(rec.get(), &r, 2, q, n, nullptr, nullptr, nullptr);
    Normal_Call const* last = nullptr;
    for (auto const& c : g_normal_calls)
        if (c.slot == PX_Action::Draw_2D_Phong_Polytriangle)
            last = &c;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->normals[5], (PX_Vector{1, 0, 0}));
}

TEST(DCPhongPolyline, CapsAndJoinsAreShadedAndAClosedStraightLineGetsAShadedStartCap)
{
    auto rec = phong_spy({PX_Action::Draw_2D_Polygon, PX_Action::Draw_DC_Dot});
    PX_Rendition r(rec.get());
    Logging_Shader shader;
    shader.body()->answer = PX_RGBA{1.0f, 0.5f, 0.0f, 1.0f};
    r.set_shader(shader);
    r.writeable_line()->line_weight = 5;
    r.set_line_cap(1);
    PX_Point const open[2] = {{10, 10, 0}, {60, 10, 0}};
    PX_Vector const n[5] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    PV_Standard_Draw_DC_Phong_Polyline(rec.get(), &r, 2, open, n, nullptr, nullptr, nullptr);
    auto polygons = rec->calls_of(PX_Action::Draw_2D_Polygon);
    ASSERT_EQ(polygons.size(), 2u);  // start and end cap, shaded
    EXPECT_EQ(polygons[0]->colours[0], PX_RGB32(0xFFFF7F00u));
    EXPECT_EQ(polygons[1]->colours[0], PX_RGB32(0xFFFF7F00u));

    // Closed, solid, straight at the closing vertex: the dash start cap in the
    // line's shaded colour (not a grey placeholder).
    rec->calls.clear();
    r.writeable_line()->dash_start_cap = 1;
    PX_Point const closed[5] = {{10, 10, 0}, {60, 10, 0}, {60, 60, 0}, {0, 10, 0}, {10, 10, 0}};
    PV_Standard_Draw_DC_Phong_Polyline(rec.get(), &r, 5, closed, n, nullptr, nullptr, nullptr);
    polygons = rec->calls_of(PX_Action::Draw_2D_Polygon);
    ASSERT_FALSE(polygons.empty());
    EXPECT_EQ(polygons.back()->colours[0], PX_RGB32(0xFFFF7F00u));

    // A thin dash of 1.5 pixels or less is a dot in the shaded colour.
    rec->calls.clear();
    rec->own_renderer_options().set_pattern_scale(1.0f);
    rec->establish_all();
    PX_Rendition thin(rec.get());
    thin.set_shader(shader);
    thin.set_line_pattern(1);
    PV_Standard_Draw_DC_Phong_Polyline(rec.get(), &thin, 2, open, n, nullptr, nullptr, nullptr);
    auto const dots = rec->calls_of(PX_Action::Draw_DC_Dot);
    ASSERT_FALSE(dots.empty());
    EXPECT_EQ(dots[0]->colours[0], PX_RGB32(0xFFFF7F00u));
}

TEST(DCShadedPolylines, ZeroSumPatternsAndTinyDashesAreBounded)
{
    auto canvas = Canvas_Device::make(64, 64);
    canvas->own_renderer_options().set_pattern_scale(1e-6f);  // dashes of a ten-millionth of a pixel
    canvas->establish_all();
    PX_Rendition r(canvas.get());
    r.set_line_pattern(1);
    PX_DCI_Point const p[2] = {{0, 0, 0}, {60, 60, 0}};
    PX_Vector const n[2] = {{0, 0, 1}, {0, 0, 1}};
    PX_RGB32 const c[2] = {grey(0), grey(255)};
    PV_Standard_Draw_DCI_Gouraud_Polyline(canvas.get(), &r, 2, p, c);  // drawn as a solid line
    EXPECT_GT(canvas->pixels_written(), 50);
    r.writeable_line()->line_weight = 4;
    PV_Standard_Draw_DCI_Phong_Polyline(canvas.get(), &r, 2, p, n, c, nullptr, nullptr);
    EXPECT_TRUE(canvas->clean());
}
