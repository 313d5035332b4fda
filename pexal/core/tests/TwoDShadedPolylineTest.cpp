// Gouraud and Phong polylines in screen coordinates.
#include "ShadeTestSupport.h"

#include "testing/Canvas_Device.h"
#include "testing/Recording_Renderer.h"

#include "pexal/PV_Standard_2D.h"
#include "pexal/PX_Rendition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using cgtest::Canvas_Device;
using cgtest::Recording_Renderer;
using namespace shade_test;

namespace {

PX_RGB32 grey(unsigned v, unsigned a = 255) { return PX_RGB32(v, v, v, a); }

// Whether the positions reached the 2DI Phong action, per call.
std::vector<bool> g_positions_given;
std::vector<int> g_counts;
void log_2di_phong(PX_Renderer_Data const*, PX_Rendition const*, int count, PX_DCI_Point const*, PX_Vector const*,
                   PX_RGB32 const*, PX_Point const* positions, float const*)
{
    g_positions_given.push_back(positions != nullptr);
    g_counts.push_back(count);
}

}  // namespace

TEST(TwoDGouraudPolyline, ThinLinesLeavingTheGuardAreCutWithTheirColours)
{
    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_2DI_Gouraud_Polyline});
    PX_Rendition r(rec.get());
    PX_Point const p[3] = {{10, 10, 0}, {20, 10, 0}, {2e9f, 10, 0}};
    PX_RGB32 const c[3] = {grey(50, 50), grey(0, 0), grey(255, 255)};
    PV_Standard_Draw_2D_Gouraud_Polyline(rec.get(), &r, 3, p, c);
    ASSERT_EQ(rec->calls.size(), 1u);
    auto const& call = rec->calls[0];
    ASSERT_EQ(call.count, 3);
    EXPECT_EQ(call.colours[0], grey(50, 50));
    EXPECT_EQ(call.colours[1], grey(0, 0));
    EXPECT_NEAR(call.points[2].x, 1073741824.0, 32.0);
    // t = (2^30 - 20) / (2e9 - 20): every channel, alpha included, about 136.9 -> 137.
    EXPECT_EQ(call.colours[2], grey(137, 137));

    // The double form takes the same path.
    rec->calls.clear();
    PX_Point_D const d[2] = {{-2e9, 10, 0}, {20, 10, 0}};
    PV_Standard_Draw_2DD_Gouraud_Polyline(rec.get(), &r, 2, d, c + 1);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_NEAR(rec->calls[0].points[0].x, -1073741824.0, 32.0);
}

TEST(TwoDGouraudPolyline, IntegerThinLinesRunInsideAndCutAtTheWindow)
{
    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DCI_Gouraud_Polyline,
                                                   PX_Action::Draw_DC_Gouraud_Polyline});
    PX_Rendition r(rec.get());
    PX_DCI_Point const p[4] = {{10, 10, 0}, {50, 10, 0}, {50, 50, 0}, {150, 50, 0}};
    PX_RGB32 const c[4] = {grey(0), grey(10), grey(20), grey(220)};
    PV_Standard_Draw_2DI_Gouraud_Polyline(rec.get(), &r, 4, p, c);
    auto const runs = rec->calls_of(PX_Action::Draw_DCI_Gouraud_Polyline);
    auto const cuts = rec->calls_of(PX_Action::Draw_DC_Gouraud_Polyline);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->count, 3);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0]->points[1].x, 99.0);  // cut at the window's right edge
    EXPECT_GT(cuts[0]->colours[1].red(), 100u);
    EXPECT_LT(cuts[0]->colours[1].red(), 130u);
}

TEST(TwoDGouraudPolyline, WideLinesGoWholeInsideAndAreBrokenDownAtTheEdge)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_DC_Gouraud_Polyline,
                                                   PX_Action::Draw_2D_Gouraud_Polytriangle,
                                                   PX_Action::Draw_2D_Gouraud_Polyline});
    PX_Rendition r(rec.get());
    r.writeable_line()->line_weight = 3;
    PX_RGB32 const c[2] = {grey(0), grey(200)};
    PX_Point const inside[2] = {{50, 50, 0}, {150, 50, 0}};
    PV_Standard_Draw_2D_Gouraud_Polyline(rec.get(), &r, 2, inside, c);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_DC_Gouraud_Polyline);

    rec->calls.clear();
    PX_Point const edge[2] = {{5, 50, 0}, {150, 50, 0}};  // within the margin 6 x 3 of the left edge
    PV_Standard_Draw_2D_Gouraud_Polyline(rec.get(), &r, 2, edge, c);
    auto const strips = rec->calls_of(PX_Action::Draw_2D_Gouraud_Polytriangle);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0]->colours[0], grey(0));
    EXPECT_EQ(strips[0]->colours[5], grey(200));
    auto const outline = rec->calls_of(PX_Action::Draw_2D_Gouraud_Polyline);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0]->colours, (std::vector<PX_RGB32>{grey(0), grey(0), grey(200), grey(200), grey(0)}));
}

TEST(TwoDGouraudPolyline, WholeCyclesBeforeTheWindowAreSkipped)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_2D_Gouraud_Polytriangle});
    rec->own_renderer_options().set_pattern_scale(100.0f);
    rec->establish_all();
    PX_Rendition r(rec.get());
    r.writeable_line()->line_weight = 3;
    r.set_line_pattern(1);  // 30, 20
    PX_Point const p[2] = {{-1e6f, 50, 0}, {100, 50, 0}};
    PX_RGB32 const c[2] = {grey(0), grey(255)};
    PV_Standard_Draw_2D_Gouraud_Polyline(rec.get(), &r, 2, p, c);
    auto const strips = rec->calls_of(PX_Action::Draw_2D_Gouraud_Polytriangle);
    ASSERT_FALSE(strips.empty());
    EXPECT_LT(strips.size(), 20u);  // only the dashes near the window
    EXPECT_GT(strips[0]->points[0].x, -100.0);
    EXPECT_GE(strips[0]->colours[0].red(), 250u);  // interpolated at the skip, near the end colour
}

TEST(TwoDPhongPolyline, ThinLinesReachTheIntegerActionWholeWithOrWithoutPositions)
{
    auto rec = Recording_Renderer::make(100, 100, {});
    rec->set_action<PX_Action::Draw_2DI_Phong_Polyline>(&log_2di_phong);
    g_positions_given.clear();
    g_counts.clear();
    PX_Rendition r(rec.get());
    PX_Point const p[3] = {{-5000, 10, 0}, {20, 10, 0}, {30, 40, 0}};
    PX_Point_D const d[3] = {{-5000, 10, 0}, {20, 10, 0}, {30, 40, 0}};
    PX_Vector const n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    PX_Point const pos[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    PX_Point_D const posd[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    PV_Standard_Draw_2D_Phong_Polyline(rec.get(), &r, 3, p, n, nullptr, pos, nullptr);
    PV_Standard_Draw_2DD_Phong_Polyline(rec.get(), &r, 3, d, n, nullptr, posd, nullptr);
    EXPECT_EQ(g_positions_given, (std::vector<bool>{true, false}));
    EXPECT_EQ(g_counts, (std::vector<int>{3, 3}));
}

TEST(TwoDPhongPolyline, IntegerThinLinesSendCrossingSegmentsToTheClippedLine)
{
    for (bool coloured : {true, false}) {
        auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DCI_Phong_Polyline,
                                                       PX_Action::Draw_DC_Gouraud_Polyline,
                                                       PX_Action::Draw_DC_Polyline});
        PX_Rendition r(rec.get());
        PX_DCI_Point const p[5] = {{10, 10, 0}, {50, 10, 0}, {150, 10, 0}, {150, 50, 0}, {50, 50, 0}};
        PX_Vector const n[5] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        PX_RGB32 const c[5] = {grey(0), grey(1), grey(2), grey(3), grey(4)};
        PV_Standard_Draw_2DI_Phong_Polyline(rec.get(), &r, 5, p, n, coloured ? c : nullptr, nullptr, nullptr);
        EXPECT_EQ(rec->calls_of(PX_Action::Draw_DCI_Phong_Polyline).size(), 1u);
        EXPECT_EQ(rec->calls_of(PX_Action::Draw_DC_Gouraud_Polyline).size(), coloured ? 2u : 0u);
        EXPECT_EQ(rec->calls_of(PX_Action::Draw_DC_Polyline).size(), coloured ? 0u : 2u);
    }
}

TEST(TwoDShadedPolylines, HostileLinesStayInsideTheClip)
{
    std::mt19937 rng(1217);
    auto canvas = Canvas_Device::make(60, 50);
    auto coordinate = [&](float range) {
        switch (rng() % 8) {
        case 0: return -1e9f;
        case 1: return 3e9f;
        default: return std::uniform_real_distribution<float>(-range, range)(rng);
        }
    };
    for (int round = 0; round < 60; ++round) {
        canvas->clear();
        PX_Rendition r(canvas.get());
        r.set_hard_clip(PX_Int_Rectangle{5, 50, 4, 44});
        r.writeable_line()->line_weight = int(rng() % 6);
        r.set_line_pattern(int(rng() % 5));
        r.set_line_cap(int(rng() % 4));
        r.set_line_join(int(rng() % 4));
        Logging_Shader shader;
        shader.body()->echo = true;
        r.set_shader(shader);
        int const count = 2 + int(rng() % 5);
        std::vector<PX_Point> p(count);
        std::vector<PX_DCI_Point> q(count);
        std::vector<PX_Vector> n(count);
        std::vector<PX_RGB32> c(count);
        for (int i = 0; i < count; ++i) {
            p[i] = PX_Point{coordinate(80.0f), coordinate(80.0f), 0.0f};
            q[i] = PX_DCI_Point{int(rng() % 200) - 70, int(rng() % 200) - 70, 0};
            n[i] = PX_Vector{0.0f, rng() % 4 == 0 ? NAN : 0.5f, 1.0f};
            c[i] = PX_RGB32(uint32_t(rng()));
        }
        PV_Standard_Draw_2D_Gouraud_Polyline(canvas.get(), &r, count, p.data(), c.data());
        PV_Standard_Draw_2DI_Gouraud_Polyline(canvas.get(), &r, count, q.data(), c.data());
        PV_Standard_Draw_2D_Phong_Polyline(canvas.get(), &r, count, p.data(), n.data(), c.data(), nullptr, nullptr);
        PV_Standard_Draw_2DI_Phong_Polyline(canvas.get(), &r, count, q.data(), n.data(), nullptr, nullptr, nullptr);
        ASSERT_TRUE(canvas->clean()) << "round " << round << ": " << canvas->violations().front();
    }
}
