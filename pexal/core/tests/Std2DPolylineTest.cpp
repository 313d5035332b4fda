// 2D polylines: guard and window clipping of thin lines, the clipped segment,
// and the breakdown of patterned and wide lines.
#include "Std2DTestSupport.h"

#include "pexal/PV_Clip.h"
#include "pexal/PV_Standard_2D.h"
#include "pexal/PX_Globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using cgtest::Recording_Renderer;
using namespace std2dtest;

namespace {

TEST(Std2DClip, OutcodesAndResults)
{
    PX_Int_Rectangle const r{0, 10, 0, 10};
    PX_Point const p[4] = {{-1, 5, 0}, {11, 11, 0}, {5, -1, 0}, {10, 10, 0}};
    short c[4];
    EXPECT_EQ(PV_Clip(r, 4, p, c), 1);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[1], 4 | 2);
    EXPECT_EQ(c[2], 8);
    EXPECT_EQ(c[3], 0);
    PX_DCI_Point const left[2] = {{-5, 0, 0}, {-1, 20, 0}};
    EXPECT_EQ(PV_Clip(r, 2, left, c), 0);
    PX_Point_D const around[2] = {{-5, 5, 0}, {15, 5, 0}};
    EXPECT_EQ(PV_Clip(r, 2, around, c), -1);
    EXPECT_EQ(PV_Clip(r, 0, around, c), 0);
}

TEST(Std2DClip, NaNPointsAreNeverInside)
{
    PX_Int_Rectangle const r{0, 10, 0, 10};
    float const nan = std::numeric_limits<float>::quiet_NaN();
    short c[2];
    PX_Point const alone[1] = {{nan, 5, 0}};
    EXPECT_EQ(PV_Clip(r, 1, alone, c), 0);
    EXPECT_EQ(c[0], 15);
    // With a point left of the window, the AND keeps the left code.
    PX_Point const with_left[2] = {{5, nan, 0}, {-3, 5, 0}};
    EXPECT_EQ(PV_Clip(r, 2, with_left, c), 0);
    PX_Point_D const with_inside[2] = {{std::nan(""), 1, 0}, {5, 5, 0}};
    EXPECT_EQ(PV_Clip(r, 2, with_inside, c), 1);
    EXPECT_EQ(c[0], 15);
    EXPECT_EQ(c[1], 0);
}

TEST(Std2DPolyline, FloatPointsAreRoundedForTheIntegerPolyline)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_2DI_Polyline});
    PX_Rendition r(rec.get());
    PX_Point const p[3] = {{2.5f, -2.5f, -2.6f}, {-2.6f, 2.4f, 0.5f}, {7.0f, 8.0f, -0.4f}};
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 3, p);
    ASSERT_EQ(rec->calls.size(), 1u);
    auto const& pts = rec->calls[0].points;
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0].x, 3);
    EXPECT_EQ(pts[0].y, -2);
    EXPECT_EQ(pts[0].z, -3);
    EXPECT_EQ(pts[1].x, -3);
    EXPECT_EQ(pts[1].y, 2);
    EXPECT_EQ(pts[1].z, 1);
    EXPECT_EQ(pts[2].z, 0);

    // Double precision rounds by its own rule.
    rec->calls.clear();
    PX_Point_D const d[2] = {{-2.5, 2.5, 0}, {-2.50000000002, 0, 0}};
    PV_Standard_Draw_2DD_Polyline(rec.get(), &r, 2, d);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].points[0].x, -2);
    EXPECT_EQ(rec->calls[0].points[0].y, 3);
    EXPECT_EQ(rec->calls[0].points[1].x, -3);
}

TEST(Std2DPolyline, ShortPolylines)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_2DI_Polyline, PX_Action::Draw_DCI_Polyline,
                                                   PX_Action::Draw_DC_Polyline});
    PX_Rendition r(rec.get());
    PX_Point const one{5, 5, 0};
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 1, &one);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].count, 1);
    rec->calls.clear();
    PX_DCI_Point const ione{5, 5, 0};
    r.set_line_pattern(3);
    PV_Standard_Draw_2DI_Polyline(rec.get(), &r, 1, &ione);
    PV_Standard_Draw_2DI_Polyline(rec.get(), &r, 0, &ione);
    EXPECT_TRUE(rec->calls.empty());
}

TEST(Std2DPolyline, GuardRectangleCutsFloatRuns)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_2DI_Polyline});
    PX_Rendition r(rec.get());
    float const far = -2.0e9f;
    PX_Point const left[3] = {{far, 0, 0}, {far, 100, 0}, {far * 2, 50, 0}};
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 3, left);
    EXPECT_TRUE(rec->calls.empty());

    PX_Point const across[3] = {{far, 10, 0}, {10, 10, 0}, {20, 30, 0}};
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 3, across);
    ASSERT_EQ(rec->calls.size(), 1u);
    ASSERT_EQ(rec->calls[0].count, 3);
    EXPECT_EQ(rec->calls[0].points[0].x, -1073741824.0);
    EXPECT_EQ(rec->calls[0].points[0].y, 10.0);
    EXPECT_EQ(rec->calls[0].points[2].y, 30.0);

    // In, out, in again: two runs with exit and entry points on the guard.
    rec->calls.clear();
    PX_Point const inout[4] = {{0, 0, 0}, {3.0e9f, 0, 0}, {3.0e9f, 10, 0}, {5, 10, 0}};
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 4, inout);
    ASSERT_EQ(rec->calls.size(), 2u);
    EXPECT_EQ(rec->calls[0].count, 2);
    EXPECT_EQ(rec->calls[0].points[1].x, 1073741824.0);
    EXPECT_EQ(rec->calls[1].count, 2);
    EXPECT_EQ(rec->calls[1].points[0].x, 1073741824.0);
    EXPECT_EQ(rec->calls[1].points[1].x, 5.0);
}

TEST(Std2DPolyline, IntegerPolylineRunsAndCrossingSegments)
{
    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DCI_Polyline, PX_Action::Draw_DC_Polyline});
    PX_Rendition r(rec.get());
    r.set_hard_clip(PX_Int_Rectangle{10, 90, 10, 90});
    PX_DCI_Point const p[6] = {{20, 20, 0}, {30, 20, 0}, {120, 40, 0}, {150, 60, 0}, {50, 80, 0}, {40, 80, 0}};
    PV_Standard_Draw_2DI_Polyline(rec.get(), &r, 6, p);
    auto dci = rec->calls_of(PX_Action::Draw_DCI_Polyline);
    auto dc = rec->calls_of(PX_Action::Draw_DC_Polyline);
    ASSERT_EQ(dci.size(), 2u);
    EXPECT_EQ(dci[0]->count, 2);
    EXPECT_EQ(dci[1]->count, 2);
    EXPECT_EQ(dci[1]->points[0].x, 50);
    ASSERT_EQ(dc.size(), 2u);  // (30,20)-(120,40) and (150,60)-(50,80); (120,40)-(150,60) is beyond the right edge
    EXPECT_EQ(dc[0]->points[0].x, 30);
    EXPECT_EQ(dc[0]->points[1].x, 90);
    EXPECT_GE(dc[0]->points[1].y, 10);
    EXPECT_LE(dc[0]->points[1].y, 90);
    // The second segment starts far out (entry parameter above 0.99 is not
    // reached here): its ends keep their order.
    EXPECT_EQ(dc[1]->points[0].x, 90);
    EXPECT_EQ(dc[1]->points[1].x, 50);
}

TEST(Std2DPolyline, ClippedLineFromFarOutsideArrivesSwapped)
{
    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DC_Polyline, PX_Action::Draw_DC_Gouraud_Polyline});
    PX_Rendition r(rec.get());
    r.writeable_transform()->has_z_buffer = false;
    PX_Point const a{-100000, 50, 7}, b{50, 50, 9};
    PV_Draw_Clipped_2D_Line(rec.get(), &r, &a, &b, nullptr, nullptr, false);
    ASSERT_EQ(rec->calls.size(), 1u);
    auto const& pts = rec->calls[0].points;
    EXPECT_EQ(pts[0].x, 50);
    EXPECT_EQ(pts[0].z, 9);  // the uncut end keeps its depth
    EXPECT_EQ(pts[1].x, 0);
    EXPECT_EQ(pts[1].z, 0);  // no depth buffer: a cut end has z 0

    rec->calls.clear();
    r.writeable_transform()->has_z_buffer = true;
    PX_Point const c{-50, 50, 0}, d{50, 50, 100};
    PX_RGB32 const c0(0, 0, 0, 0), c1(200, 100, 50, 255);
    PV_Draw_Clipped_2D_Line(rec.get(), &r, &c, &d, &c0, &c1, false);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_DC_Gouraud_Polyline);
    EXPECT_EQ(rec->calls[0].points[0].x, 0);
    EXPECT_EQ(rec->calls[0].points[0].z, 50);
    EXPECT_EQ(rec->calls[0].colours[0], PX_RGB32(100, 50, 25, 127));

    // Both ends beyond the same edge, and vertical segments outside: nothing.
    rec->calls.clear();
    PX_Point const e{-5, -50, 0}, f{-5, 50, 0};
    PV_Draw_Clipped_2D_Line(rec.get(), &r, &e, &f, nullptr, nullptr, false);
    PX_Point const nan{std::numeric_limits<float>::quiet_NaN(), 5, 0};
    PV_Draw_Clipped_2D_Line(rec.get(), &r, &nan, &f, nullptr, nullptr, false);
    EXPECT_TRUE(rec->calls.empty());
}

TEST(Std2DPolyline, WideLineInsideGoesWholeToTheDeviceAction)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_DC_Polyline, PX_Action::Draw_2D_Polygon});
    PX_Rendition r(rec.get());
    r.writeable_line()->line_weight = 3;  // margin 18
    PX_Point const p[3] = {{18, 18, 0}, {100, 50, 0}, {181, 181, 0}};
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 3, p);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_DC_Polyline);
    EXPECT_EQ(rec->calls[0].count, 3);

    // One point inside the margin: the breakdown draws hexagons instead.
    rec->calls.clear();
    PX_Point const q[2] = {{17, 18, 0}, {100, 18, 0}};
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 2, q);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_2D_Polygon);
    ASSERT_EQ(rec->calls[0].count, 6);
    // h = 1 and 1.5 <= w < 3 does not hold for w = 3: offset (0, 1).
    EXPECT_EQ(rec->calls[0].points[0].y, 19);
    EXPECT_EQ(rec->calls[0].points[2].y, 17);
    EXPECT_EQ(rec->calls[0].points[4].x, 100);

    // A window too small for the inner rectangle never takes the fast path.
    rec->calls.clear();
    r.set_hard_clip(PX_Int_Rectangle{0, 30, 0, 30});
    PX_Point const s[2] = {{15, 15, 0}, {16, 15, 0}};
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 2, s);
    EXPECT_TRUE(rec->calls_of(PX_Action::Draw_DC_Polyline).empty());
}

TEST(Std2DPolyline, ThinPatternedDashesAndOpaqueGaps)
{
    auto rec = Recording_Renderer::make(400, 400, {PX_Action::Draw_2D_Polyline, PX_Action::Draw_2D_Colorized_Polyline,
                                                   PX_Action::Draw_2D_Dot});
    PX_Rendition r(rec.get());
    r.set_line_pattern(1);  // 30 drawn, 20 gap; unit 0.5: 15 and 10 pixels
    r.set_contrast_color(PX_RGB32(1, 2, 3));
    // Reaches outside the window so that the fast path is not taken.
    PX_Point const q[2] = {{-10, 50, 0}, {80, 50, 0}};
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 2, q);
    auto dashes = rec->calls_of(PX_Action::Draw_2D_Polyline);
    ASSERT_EQ(dashes.size(), 4u);
    double const starts[4] = {-10, 15, 40, 65};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dashes[i]->points[0].x, starts[i]);
        EXPECT_EQ(dashes[i]->points[1].x, std::min(starts[i] + 15, 80.0));
        // The pieces are thin and solid.
        EXPECT_EQ(dashes[i]->rendition->line().line_pattern, 0);
        EXPECT_EQ(dashes[i]->rendition->line().line_weight, 0);
    }
    EXPECT_TRUE(rec->calls_of(PX_Action::Draw_2D_Colorized_Polyline).empty());

    rec->calls.clear();
    r.writeable_misc()->pattern_mode = 1;
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 2, q);
    auto gaps = rec->calls_of(PX_Action::Draw_2D_Colorized_Polyline);
    // The last dash ends exactly on the end point: the gap that follows is
    // the segment's (empty) last piece.
    ASSERT_EQ(gaps.size(), 4u);
    EXPECT_EQ(gaps[0]->points[0].x, 5);
    EXPECT_EQ(gaps[3]->points[0].x, 80);
    EXPECT_EQ(gaps[3]->points[1].x, 80);
    EXPECT_EQ(gaps[0]->colours[0], PX_RGB32(1, 2, 3));
    EXPECT_TRUE(gaps[0]->flag);

    // Dashes entirely before the window are skipped in whole cycles: a line
    // from far outside makes no more pieces than its visible part needs.
    rec->calls.clear();
    r.writeable_misc()->pattern_mode = 0;
    PX_Point const longline[2] = {{-1.0e7f, 50, 0}, {100, 50, 0}};
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 2, longline);
    EXPECT_LT(rec->calls.size(), 20u);
}

TEST(Std2DPolyline, AdaptedPatternHoldsWholeCyclesPerSegment)
{
    auto rec = Recording_Renderer::make(400, 400, {PX_Action::Draw_2D_Polyline});
    PX_Rendition r(rec.get());
    r.set_line_pattern(1);
    r.writeable_line()->adapt_patterns = true;
    PX_Point const q[2] = {{-5, 50, 0}, {95, 50, 0}};  // 100 pixels: 4 cycles of 25
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 2, q);
    auto dashes = rec->calls_of(PX_Action::Draw_2D_Polyline);
    // Half a dash at each end and three whole dashes between.
    ASSERT_EQ(dashes.size(), 5u);
    EXPECT_EQ(dashes[0]->points[0].x, -5);
    EXPECT_FLOAT_EQ(dashes[0]->points[1].x, 2.5);
    EXPECT_FLOAT_EQ(dashes[4]->points[0].x, 87.5);
    EXPECT_EQ(dashes[4]->points[1].x, 95);
}

TEST(Std2DPolyline, WideLineRoundStartDotAndOpaqueGaps)
{
    auto rec = Recording_Renderer::make(400, 400, {PX_Action::Draw_2D_Polygon, PX_Action::Draw_2D_Polyline,
                                                   PX_Action::Draw_2D_Colorized_Polyline, PX_Action::Draw_2D_Ellipse,
                                                   PX_Action::Draw_2D_Elliptical_Arc, PX_Action::Draw_2D_Dot});
    PX_Rendition r(rec.get());
    r.writeable_line()->line_weight = 5;  // h = 2
    int16_t const dots[2] = {0, 20};
    r.writeable_line()->line_pattern = 35;
    r.writeable_line()->dash_pattern = PX_Dash_Pattern(2, dots, 20);
    r.writeable_line()->dash_start_cap = 2;
    r.writeable_line()->dash_end_cap = 2;
    r.writeable_line()->start_cap = 2;
    PX_Point const q[2] = {{-10, 50, 0}, {50, 50, 0}};
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 2, q);
    // The first point is outside: no start dot there; dots every 10 pixels inside.
    auto discs = rec->calls_of(PX_Action::Draw_2D_Ellipse);
    auto arcs = rec->calls_of(PX_Action::Draw_2D_Elliptical_Arc);
    ASSERT_GE(discs.size(), 5u);
    EXPECT_EQ(discs.size(), arcs.size());
    EXPECT_EQ(discs[0]->points[1].x, 2);  // radius (h, h)
    ASSERT_GE(discs[0]->numbers.size(), 2u);
    EXPECT_EQ(discs[0]->numbers[1], 6.2831854820251465);
    EXPECT_TRUE(rec->calls_of(PX_Action::Draw_2D_Polygon).empty());

    // Starting inside, the first point gets the dot too; no outline asked.
    rec->calls.clear();
    r.writeable_line()->no_cap_outline = true;
    PX_Point const s[2] = {{5, 50, 0}, {-50, 50, 0}};
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 2, s);
    discs = rec->calls_of(PX_Action::Draw_2D_Ellipse);
    ASSERT_FALSE(discs.empty());
    EXPECT_EQ(discs[0]->points[0].x, 5);
    EXPECT_TRUE(rec->calls_of(PX_Action::Draw_2D_Elliptical_Arc).empty());

    // Opaque pattern mode: gaps in the contrast colour, dash caps off.
    rec->calls.clear();
    PX_Rendition o(rec.get());
    o.writeable_line()->line_weight = 5;
    o.set_line_pattern(1);
    o.writeable_misc()->pattern_mode = 1;
    o.set_contrast_color(PX_RGB32(9, 9, 9));
    PX_Point const t[2] = {{-10, 50, 0}, {60, 50, 0}};
    PV_Standard_Draw_2D_Polyline(rec.get(), &o, 2, t);
    auto polys = rec->calls_of(PX_Action::Draw_2D_Polygon);
    ASSERT_GE(polys.size(), 4u);
    bool saw_gap = false;
    for (auto* c : polys)
        if (c->has_colours && c->colours[0] == PX_RGB32(9, 9, 9))
            saw_gap = true;
    EXPECT_TRUE(saw_gap);
    auto outlines = rec->calls_of(PX_Action::Draw_2D_Colorized_Polyline);
    ASSERT_FALSE(outlines.empty());
    EXPECT_EQ(outlines[0]->count, 7);
    EXPECT_EQ(outlines[0]->points[0], outlines[0]->points[6]);
}

// Degenerate patterns, units, weights and coordinates end and draw nothing
// outside the window.
TEST(Std2DPolyline, DegeneratePatternsAndUnitsTerminate)
{
    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DC_Polyline, PX_Action::Draw_DCI_Polyline,
                                                   PX_Action::Draw_DC_Dot, PX_Action::Draw_DCI_Dot});
    PX_Rendition r(rec.get());
    PX_Point const q[3] = {{-50, 50, 0}, {150, 50, 0}, {50, -1.0e30f, 0}};
    int16_t const zeros[4] = {0, 0, 0, 0};
    int16_t const one[1] = {1};
    struct Case {
        int count;
        int16_t const* entries;
        int16_t cycle;
        float unit;
        int weight;
    } const cases[] = {
        {4, zeros, 0, 1.0f, 1}, {4, zeros, 10, 1.0f, 5}, {1, one, 1, 0.0f, 1},
        {1, one, 1, 1e-30f, 5}, {1, one, 0, std::numeric_limits<float>::quiet_NaN(), 3},
        {1, one, 30000, 1.0f, 1},
    };
    for (auto const& c : cases) {
        PX_Rendition x(r);
        x.writeable_line()->line_pattern = 35;
        x.writeable_line()->dash_pattern = PX_Dash_Pattern(c.count, c.entries, c.cycle);
        x.writeable_line()->line_pattern_factor = c.unit;
        x.writeable_line()->line_weight = c.weight;
        x.writeable_line()->adapt_patterns = c.weight == 5;
        PV_Standard_Draw_2D_Polyline(rec.get(), &x, 3, q);
        expect_inside_clip(*rec, x);
    }
}

TEST(Std2DPolyline, RandomPolylinesStayInsideTheClip)
{
    auto rec = Recording_Renderer::make(120, 90, {PX_Action::Draw_DC_Polyline, PX_Action::Draw_DCI_Polyline,
                                                  PX_Action::Draw_DC_Dot, PX_Action::Draw_DCI_Dot,
                                                  PX_Action::Draw_DC_Gouraud_Polyline});
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round) {
        PX_Rendition r(rec.get());
        r.set_hard_clip(PX_Int_Rectangle{5, 100, 3, 80});
        Random_Style style(rng);
        style.apply(r);
        std::vector<PX_Point> pts = random_points(rng, 2 + static_cast<int>(rng() % 12));
        PV_Standard_Draw_2D_Polyline(rec.get(), &r, static_cast<int>(pts.size()), pts.data());
        std::vector<PX_DCI_Point> ipts;
        for (auto const& p : pts)
            if (std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 2e9f && std::fabs(p.y) < 2e9f)
                ipts.push_back(PX_DCI_Point{static_cast<int>(p.x), static_cast<int>(p.y), 0});
        PV_Standard_Draw_2DI_Polyline(rec.get(), &r, static_cast<int>(ipts.size()), ipts.data());
        std::vector<PX_Point_D> dpts;
        for (auto const& p : pts)
            dpts.push_back(PX_Point_D{p.x, p.y, p.z});
        PV_Standard_Draw_2DD_Polyline(rec.get(), &r, static_cast<int>(dpts.size()), dpts.data());
        expect_inside_clip(*rec, r);
    }
}

TEST(Std2DPolyline, LineTypesComeBackPieceByPieceWithoutTheSet)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_2DI_Polyline, PX_Action::Draw_DCI_Polyline});
    PX_Rendition r(rec.get());
    double const entries[2] = {10, -5};
    PX_Line_Type_Set set;
    set.add(PX_Line_Type(0, 0, 0, 1, PX_Line_Type_Pattern::create(entries, 2, 0)));
    set.writeable()->scale = 1.0;
    set.writeable()->entry_count = 1;
    r.set_line_type(set);
    PX_Point const p[3] = {{0, 0, 0}, {18, 0, 0}, {18, 20, 0}};
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 3, p);
    ASSERT_EQ(rec->calls.size(), 3u);
    for (auto const& c : rec->calls) {
        EXPECT_EQ(c.slot, PX_Action::Draw_2DI_Polyline);
        EXPECT_TRUE(c.rendition->line().line_type.empty());
    }
    EXPECT_EQ(rec->calls[0].points[1].x, 10);
    // The integer form likewise, down to the device action.
    rec->calls.clear();
    PX_DCI_Point const q[3] = {{0, 0, 0}, {18, 0, 0}, {18, 20, 0}};
    PV_Standard_Draw_2DI_Polyline(rec.get(), &r, 3, q);
    ASSERT_EQ(rec->calls.size(), 3u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_DCI_Polyline);
}

int g_device_calls = 0;
void count_dc(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*) { ++g_device_calls; }
void count_dci(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*) { ++g_device_calls; }

TEST(Std2DPolyline, SixtyFourPointsAllocateNothing)
{
    auto rec = Recording_Renderer::make(100, 100, {});
    rec->set_action<PX_Action::Draw_DC_Polyline>(count_dc);
    rec->set_action<PX_Action::Draw_DCI_Polyline>(count_dci);
    PX_Rendition r(rec.get());
    std::vector<PX_Point> pts;
    std::vector<PX_DCI_Point> ipts;
    for (int i = 0; i < 64; ++i) {
        pts.push_back(PX_Point{static_cast<float>(i * 40 % 300) - 100.0f, static_cast<float>(i % 7) * 30.0f, 0});
        ipts.push_back(PX_DCI_Point{i * 40 % 300 - 100, (i % 7) * 30, 0});
    }
    pts[3].x = -4.0e9f;
    g_device_calls = 0;
    long const before = allocations();
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 64, pts.data());
    PV_Standard_Draw_2DI_Polyline(rec.get(), &r, 64, ipts.data());
    EXPECT_EQ(allocations() - before, 0);
    EXPECT_GT(g_device_calls, 10);
    // 65 points may use the heap.
    ipts.push_back(ipts[0]);
    PV_Standard_Draw_2DI_Polyline(rec.get(), &r, 65, ipts.data());
    EXPECT_GT(allocations() - before, 0);
}

} // namespace
