// Device-coordinate polylines: thin and wide paths, the dash walk, caps and joins.
#include "DCTestSupport.h"

#include "pexal/PV_DC_Routines.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using cgtest::Canvas_Device;
using cgtest::Recording_Renderer;

namespace {

PX_Pointer<Recording_Renderer> recorder()
{
    auto rec = Recording_Renderer::make(
        400, 400,
        {PX_Action::Draw_DCI_Polyline, PX_Action::Draw_DC_Polyline, PX_Action::Draw_DC_Colorized_Polyline,
         PX_Action::Draw_DC_Dot, PX_Action::Draw_2D_Polygon, PX_Action::Draw_2D_Polyline,
         PX_Action::Draw_2D_Colorized_Polyline, PX_Action::Draw_2D_Dot, PX_Action::Draw_2D_Ellipse,
         PX_Action::Draw_2D_Elliptical_Arc});
    rec->current_renderer_options().set_pattern_scale(100.0f);
    return rec;
}

TEST(DCPolyline, ThinSolidLinesAreRoundedOnce)
{
    auto rec = recorder();
    PX_Rendition r(rec.get());
    PX_Point const p[3] = {{2.5f, -2.5f, 0}, {-2.6f, 4, 0}, {10, 10, 0}};
    PV_Standard_Draw_DC_Polyline(rec.get(), &r, 3, p);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_DCI_Polyline);
    EXPECT_EQ(rec->calls[0].points[0], (PX_Point_D{3, -2, 0}));
    EXPECT_EQ(rec->calls[0].points[1], (PX_Point_D{-3, 4, 0}));
}

TEST(DCPolyline, WideOffsetsUseTheMaxNormBetweenOneAndAHalfAndThree)
{
    struct Case {
        int weight;
        float thickness;
        float expect_dx, expect_dy;
    } const cases[] = {{2, 1.0f, -1.0f, 1.0f}, {2, 0.6f, -0.70710677f, 0.70710677f}};
    for (Case const& c : cases) {
        auto rec = recorder();
        rec->current_renderer_options().set_line_thickness(c.thickness);
        PX_Rendition r(rec.get());
        r.writeable_line()->line_weight = c.weight;
        PX_DCI_Point const p[2] = {{10, 10, 0}, {50, 50, 0}};
        PV_Standard_Draw_DCI_Polyline(rec.get(), &r, 2, p);
        auto polys = rec->calls_of(PX_Action::Draw_2D_Polygon);
        ASSERT_EQ(polys.size(), 1u) << c.weight;
        EXPECT_EQ(polys[0]->count, 6);
        EXPECT_NEAR(polys[0]->points[0].x, 10 + c.expect_dx, 1e-5);
        EXPECT_NEAR(polys[0]->points[0].y, 10 + c.expect_dy, 1e-5);
        EXPECT_EQ(polys[0]->points[1], (PX_Point_D{10, 10, 0}));
        EXPECT_EQ(rec->calls_of(PX_Action::Draw_2D_Polyline).size(), 1u);  // outline of 7 points
        EXPECT_EQ(rec->calls_of(PX_Action::Draw_2D_Polyline)[0]->count, 7);
    }
}

TEST(DCPolyline, ThinDashesCarryOverVertices)
{
    auto rec = recorder();
    PX_Rendition r(rec.get());
    r.set_line_pattern(1);  // dashed: 30 on, 20 off
    PX_Point const p[3] = {{0, 10, 0}, {90, 10, 0}, {90, 100, 0}};
    PV_Standard_Draw_DC_Polyline(rec.get(), &r, 3, p);
    auto dashes = rec->calls_of(PX_Action::Draw_DC_Polyline);
    ASSERT_GE(dashes.size(), 3u);
    EXPECT_EQ(dashes[0]->points[0].x, 0);
    EXPECT_EQ(dashes[0]->points[1].x, 30);
    EXPECT_EQ(dashes[1]->points[0].x, 50);
    EXPECT_EQ(dashes[1]->points[1].x, 80);
    EXPECT_EQ(dashes[2]->points[0].y, 20);  // the gap went on 10 pixels into the second segment
    EXPECT_EQ(dashes[2]->points[1].y, 50);
    EXPECT_EQ(dashes[0]->rendition->line().line_pattern, 0);
    EXPECT_EQ(dashes[0]->rendition->line().line_weight, 0);
    EXPECT_TRUE(rec->calls_of(PX_Action::Draw_DC_Colorized_Polyline).empty());
    // Two-colour mode: gaps in the contrast colour.
    rec->calls.clear();
    r.writeable_misc()->pattern_mode = 1;
    r.set_contrast_color(PX_RGB32(0xFF00FF00u));
    PV_Standard_Draw_DC_Polyline(rec.get(), &r, 3, p);
    auto gaps = rec->calls_of(PX_Action::Draw_DC_Colorized_Polyline);
    ASSERT_FALSE(gaps.empty());
    EXPECT_EQ(gaps[0]->points[0].x, 30);
    EXPECT_EQ(gaps[0]->colours[0], PX_RGB32(0xFF00FF00u));
}

TEST(DCPolyline, AdaptFitsWholeCycles)
{
    auto rec = recorder();
    PX_Rendition r(rec.get());
    r.set_line_pattern(1);
    r.writeable_line()->adapt_patterns = true;
    PX_Point const p[2] = {{0, 10, 0}, {130, 10, 0}};
    PV_Standard_Draw_DC_Polyline(rec.get(), &r, 2, p);
    auto dashes = rec->calls_of(PX_Action::Draw_DC_Polyline);
    ASSERT_EQ(dashes.size(), 4u);  // half dash, two whole dashes, the half dash at the end
    float const u = 130.0f / 150.0f;
    EXPECT_NEAR(dashes[0]->points[1].x, 15 * u, 1e-4);
    EXPECT_NEAR(dashes[1]->points[0].x, 35 * u, 1e-4);
    EXPECT_NEAR(dashes[3]->points[1].x, 130, 1e-4);
}

TEST(DCPolyline, CapsAndJoinsOfOpenAndClosedSquares)
{
    auto rec = recorder();
    PX_Rendition r(rec.get());
    r.writeable_line()->line_weight = 9;  // h = 4
    r.set_line_cap(1);
    PX_DCI_Point const open[4] = {{100, 100, 0}, {200, 100, 0}, {200, 200, 0}, {100, 200, 0}};
    PV_Standard_Draw_DCI_Polyline(rec.get(), &r, 4, open);
    // 3 hexagons, 2 caps, 2 joins.
    EXPECT_EQ(rec->calls_of(PX_Action::Draw_2D_Polygon).size(), 7u);
    rec->calls.clear();
    PX_DCI_Point const closed[5] = {{100, 100, 0}, {200, 100, 0}, {200, 200, 0}, {100, 200, 0}, {100, 100, 0}};
    PV_Standard_Draw_DCI_Polyline(rec.get(), &r, 5, closed);
    auto polys = rec->calls_of(PX_Action::Draw_2D_Polygon);
    EXPECT_EQ(polys.size(), 8u);  // 4 hexagons, 4 joins
    // The first join (at (200, 100), turning left by 90 degrees): c, outer of d1, miter point, outer of d2.
    auto const* join = polys[1];
    ASSERT_EQ(join->count, 4);
    EXPECT_EQ(join->points[0], (PX_Point_D{200, 100, 0}));
    EXPECT_NEAR(join->points[1].y, 96, 1e-4);
    EXPECT_NEAR(join->points[2].x, 204, 1e-4);
    EXPECT_NEAR(join->points[2].y, 96, 1e-4);
    EXPECT_NEAR(join->points[3].x, 204, 1e-4);
    // No outline asked: no outline polylines at all.
    rec->calls.clear();
    r.writeable_line()->no_cap_outline = true;
    PV_Standard_Draw_DCI_Polyline(rec.get(), &r, 4, open);
    EXPECT_TRUE(rec->calls_of(PX_Action::Draw_2D_Polyline).empty());
}

TEST(DCPolyline, CapShapes)
{
    auto rec = recorder();
    PX_Rendition r(rec.get());
    struct Case {
        int cap;
        int points;
    } const cases[] = {{0, 0}, {1, 5}, {2, 6}, {3, 4}, {7, 5}};
    for (Case const& c : cases) {
        rec->calls.clear();
        PV_Draw_Line_Cap(rec.get(), r, c.cap, PX_Point{50, 50, 0}, PX_Vector{1, 0, 0}, 4.0f, nullptr);
        auto polys = rec->calls_of(PX_Action::Draw_2D_Polygon);
        if (c.points == 0) {
            EXPECT_TRUE(polys.empty());
            continue;
        }
        ASSERT_EQ(polys.size(), 1u) << c.cap;
        EXPECT_EQ(polys[0]->count, c.points) << c.cap;
        EXPECT_EQ(polys[0]->points[1], (PX_Point_D{50, 46, 0}));  // S1, right of a start
        EXPECT_EQ(polys[0]->points[c.points - 1], (PX_Point_D{50, 54, 0}));
    }
    // A sharp turn (175 degrees) with the default miter limits is bevelled.
    rec->calls.clear();
    float const a = 175.0f * 3.1415927f / 180.0f;
    PX_Vector const d2{-std::cos(5.0f * 3.1415927f / 180.0f), std::sin(5.0f * 3.1415927f / 180.0f), 0};
    PV_Draw_Line_Join(rec.get(), r, 0, PX_Point{50, 50, 0}, PX_Vector{1, 0, 0}, a, d2, 4.0f, nullptr);
    EXPECT_EQ(rec->calls_of(PX_Action::Draw_2D_Polygon)[0]->count, 3);
    rec->calls.clear();
    PV_Draw_Line_Join(rec.get(), r, 4, PX_Point{50, 50, 0}, PX_Vector{1, 0, 0}, a, d2, 4.0f, nullptr);
    EXPECT_TRUE(rec->calls.empty());
}

TEST(DCPolyline, RoundDotsAndDashCaps)
{
    auto rec = recorder();
    PX_Rendition r(rec.get());
    int16_t const entries[4] = {0, 20, 30, 20};
    r.set_line_pattern(35);
    r.writeable_line()->dash_pattern = PX_Dash_Pattern(4, entries, 0);
    r.writeable_line()->line_weight = 9;
    r.writeable_line()->dash_start_cap = 2;
    r.writeable_line()->dash_end_cap = 2;
    r.writeable_line()->start_cap = 2;
    r.writeable_line()->end_cap = 2;
    PX_Point const p[2] = {{10, 10, 0}, {150, 10, 0}};
    PV_Standard_Draw_DC_Polyline(rec.get(), &r, 2, p);
    auto discs = rec->calls_of(PX_Action::Draw_2D_Ellipse);
    ASSERT_FALSE(discs.empty());
    EXPECT_EQ(discs[0]->points[0], (PX_Point_D{10, 10, 0}));
    EXPECT_EQ(discs[0]->points[1], (PX_Point_D{4, 4, 0}));
    EXPECT_EQ(rec->calls_of(PX_Action::Draw_2D_Elliptical_Arc).size(), discs.size());
}

TEST(DCPolyline, HostileLinesTerminateAndStayInsideTheClip)
{
    auto canvas = Canvas_Device::make(160, 120);
    PX_Rendition r(canvas.get());
    r.set_hard_clip(PX_Int_Rectangle{10, 150, 10, 110});
    std::mt19937 rng(7);
    float const specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              2147483000.0f, -2147483000.0f, 1e-30f};
    int16_t const zero[3] = {0, 0, 0};
    int16_t const tiny[2] = {1, 0};
    for (int it = 0; it < 200; ++it) {
        int const n = 2 + int(rng() % 6);
        PX_Point p[8];
        PX_DCI_Point q[8];
        for (int i = 0; i < n; ++i) {
            p[i] = PX_Point{float(int(rng() % 200)) - 20.0f, float(int(rng() % 160)) - 20.0f, 0};
            if (rng() % 10 == 0)
                p[i].y = specials[rng() % 5];
            q[i] = PX_DCI_Point{int32_t(rng() % 3 ? rng() % 200 : rng()), int32_t(rng() % 160) - 20, 0};
        }
        PX_Rendition s(r);
        s.set_line_pattern(PX_Line_Pattern(rng() % 36));
        if (rng() % 4 == 0) {
            s.set_line_pattern(35);
            s.writeable_line()->dash_pattern = rng() % 2 ? PX_Dash_Pattern(3, zero, 0) : PX_Dash_Pattern(2, tiny, 0);
        }
        PX_Line_Data* line = s.writeable_line();
        line->line_weight = int(rng() % 4);
        line->start_cap = line->end_cap = int(rng() % 5);
        line->dash_start_cap = line->dash_end_cap = int(rng() % 4);
        line->line_join = int(rng() % 6);
        line->adapt_patterns = rng() % 2;
        line->line_pattern_factor = rng() % 8 == 0 ? 0.0f : 1.0f;
        s.writeable_misc()->pattern_mode = int(rng() % 4);
        PV_Standard_Draw_DC_Polyline(canvas.get(), &s, n, p);
        PV_Standard_Draw_DCI_Polyline(canvas.get(), &s, n, q);
    }
    EXPECT_TRUE(canvas->clean()) << canvas->violations()[0];
    EXPECT_GT(canvas->pixels_written(), 0);
}

}  // namespace
