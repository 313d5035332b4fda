// Device-coordinate dots, markers, ellipses and arcs.
#include "DCTestSupport.h"

#include "pexal/PV_DC_Routines.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Contour_Set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using cgtest::Canvas_Device;
using cgtest::Recording_Renderer;

namespace {

constexpr double Two_Pi = double(6.2831854820251465f);

TEST(DCDot, RoundingClipAndColour)
{
    auto rec = Recording_Renderer::make(640, 480, {PX_Action::Draw_DCI_Dot, PX_Action::Draw_DCI_RGB32_Image});
    PX_Rendition r(rec.get());
    PX_Point const in{639.4f, 479.4f, 0}, out{639.6f, 100, 0}, neg{-0.5f, 3, 0};
    PV_Standard_Draw_DC_Dot(rec.get(), &r, &in, nullptr);
    PV_Standard_Draw_DC_Dot(rec.get(), &r, &out, nullptr);
    PV_Standard_Draw_DC_Dot(rec.get(), &r, &neg, nullptr);
    ASSERT_EQ(rec->calls.size(), 2u);
    EXPECT_EQ(rec->calls[0].points[0], (PX_Point_D{639, 479, 0}));
    EXPECT_EQ(rec->calls[1].points[0], (PX_Point_D{0, 3, 0}));
    rec->calls.clear();
    r.set_color(PX_RGB32(0xFF102030u));
    PX_DCI_Point const p{5, 6, 7};
    PV_Standard_Draw_DCI_Dot(rec.get(), &r, &p, nullptr);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(dctest::pixels_of(rec->calls[0])[0], PX_RGB32(0xFF102030u));
    // Outside the complex clip: nothing.
    rec->calls.clear();
    PX_Point const square[4] = {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}};
    r.set_complex_clip(PX_Contour_Set(4, square, true));
    PV_Standard_Draw_DCI_Dot(rec.get(), &r, &p, nullptr);
    EXPECT_TRUE(rec->calls.empty());
}

TEST(DCMarker, GlyphsWithColoursAdvancing)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_DC_Polyline, PX_Action::Draw_DC_Colorized_Polyline,
                                                   PX_Action::Draw_DCI_Polyline, PX_Action::Draw_DCI_Colorized_Polyline,
                                                   PX_Action::Draw_DC_Polygon, PX_Action::Draw_DCI_Polygon,
                                                   PX_Action::Draw_DC_Dot, PX_Action::Draw_DCI_Dot,
                                                   PX_Action::Draw_DC_Ellipse, PX_Action::Draw_DCI_Ellipse,
                                                   PX_Action::Draw_2D_Polyline, PX_Action::Draw_2D_Colorized_Polyline,
                                                   PX_Action::Draw_2D_Polygon, PX_Action::Draw_2D_Dot});
    PX_Rendition r(rec.get());
    PX_DCI_Point const p[2] = {{50, 50, 0}, {100, 100, 0}};
    PX_RGB32 const c[2] = {PX_RGB32(1), PX_RGB32(2)};
    PV_Standard_Draw_DCI_Colorized_Polymarker(rec.get(), &r, 2, p, c, false);
    ASSERT_FALSE(rec->calls.empty());
    EXPECT_EQ(rec->calls.front().colours.at(0), PX_RGB32(1));
    EXPECT_EQ(rec->calls.back().colours.at(0), PX_RGB32(2));
    rec->calls.clear();
    PV_Standard_Draw_DCI_Colorized_Polymarker(rec.get(), &r, 2, p, nullptr, false);
    for (auto const& call : rec->calls)
        for (PX_RGB32 colour : call.colours)
            EXPECT_EQ(colour, r.colors().front.rgb);  // no marker takes a colour of its own
}

TEST(DCEllipse, DotsPolygonsAndSectors)
{
    auto rec = Recording_Renderer::make(400, 400, {PX_Action::Draw_DC_Dot, PX_Action::Draw_DCI_Dot,
                                                   PX_Action::Draw_DCI_Polygon});
    PX_Rendition r(rec.get());
    PX_Point const c{200, 200, 0}, small{0.5f, 0.9f, 0};
    PV_Standard_Draw_DC_Ellipse(rec.get(), &r, &c, &small, 0, Two_Pi, 0, nullptr);
    PX_DCI_Point const ci{200, 200, 0}, zero{0, 0, 0}, thin{0, 1, 0};
    PV_Standard_Draw_DCI_Ellipse(rec.get(), &r, &ci, &zero, 0, Two_Pi, 0, nullptr);
    PV_Standard_Draw_DCI_Ellipse(rec.get(), &r, &ci, &thin, 0, Two_Pi, 0, nullptr);
    ASSERT_EQ(rec->calls.size(), 3u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_DC_Dot);
    EXPECT_EQ(rec->calls[1].slot, PX_Action::Draw_DCI_Dot);
    EXPECT_EQ(rec->calls[2].slot, PX_Action::Draw_DCI_Polygon);
    rec->calls.clear();
    PX_Point const r100{100, 100, 0};
    PV_Standard_Draw_DC_Ellipse(rec.get(), &r, &c, &r100, 0, Two_Pi, 0, nullptr);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].count, 41);
    EXPECT_EQ(rec->calls[0].points[40], rec->calls[0].points[0]);
    EXPECT_EQ(rec->calls[0].points[0], (PX_Point_D{300, 200, 0}));
    rec->calls.clear();
    PX_Point const sc{10.7f, 20.2f, 0};
    PV_Standard_Draw_DC_Ellipse(rec.get(), &r, &sc, &r100, 0, M_PI, 0, nullptr);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].count, 21);
    EXPECT_EQ(rec->calls[0].points[20], (PX_Point_D{10, 20, 0}));
    // Start greater than end: the start goes back by a turn.
    rec->calls.clear();
    PV_Standard_Draw_DC_Ellipse(rec.get(), &r, &c, &r100, 1.5 * M_PI, 0.5 * M_PI, 0, nullptr);
    EXPECT_EQ(rec->calls[0].points[0], (PX_Point_D{200, 100, 0}));
}

TEST(DCEllipse, ToleranceOfArcsAndEllipses)
{
    auto rec = Recording_Renderer::make(400, 400, {PX_Action::Draw_DCI_Polygon, PX_Action::Draw_DCI_Polyline});
    PX_Rendition r(rec.get());
    PX_DCI_Point const c{200, 200, 0}, r200{200, 200, 0};
    double const sweep = Two_Pi - 0.005;
    PV_Standard_Draw_DCI_Ellipse(rec.get(), &r, &c, &r200, 0, sweep, 0, nullptr);
    PV_Standard_Draw_DCI_Elliptical_Arc(rec.get(), &r, &c, &r200, 0, sweep, 0, nullptr);
    ASSERT_EQ(rec->calls.size(), 2u);
    int const n = rec->calls[0].count;
    EXPECT_NE(rec->calls[0].points[n - 1], rec->calls[0].points[0]);  // a sector: ends at the centre
    int const m = rec->calls[1].count;
    EXPECT_EQ(rec->calls[1].points[m - 1], rec->calls[1].points[0]);  // the whole ellipse
    EXPECT_EQ(rec->calls[1].rendition->line().line_join, 1);
}

TEST(DCEllipse, GeneratorGivesIntegersAndArcsInsideTheClipAreDrawnWhole)
{
    PX_Point out[5];
    PV_Generate_Elliptical_Points(PX_Point{0, 0, 0}, PX_Point{0.4f, 0.4f, 0}, 0.0f, 6.0f, 0.0f, 5, out);
    for (auto const& p : out) {
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
    }
    auto rec = Recording_Renderer::make(400, 400, {PX_Action::Draw_DCI_Polyline, PX_Action::Draw_DC_Polyline,
                                                   PX_Action::Draw_DCI_Elliptical_Arc});
    rec->set_pass_on(true);
    PX_Rendition r(rec.get());
    PX_Point const big[4] = {{0, 0, 0}, {400, 0, 0}, {400, 400, 0}, {0, 400, 0}};
    r.set_complex_clip(PX_Contour_Set(4, big, true));
    PX_DCI_Point const c{200, 200, 0}, r50{50, 30, 0};
    PV_Standard_Draw_DCI_Elliptical_Arc(rec.get(), &r, &c, &r50, 0.5, 2.0, 0, nullptr);
    auto again = rec->calls_of(PX_Action::Draw_DCI_Elliptical_Arc);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0]->rendition->transform().complex_clip.empty());
    EXPECT_EQ(rec->calls_of(PX_Action::Draw_DCI_Polyline).size(), 1u);
}

TEST(DCEllipse, HugeRadiiAndNanAnglesAreBounded)
{
    auto canvas = Canvas_Device::make(100, 100);
    PX_Rendition r(canvas.get());
    PX_Point const c{50, 50, 0}, huge{1e30f, 1e30f, 0}, inf{std::numeric_limits<float>::infinity(), 5, 0};
    double const nan = std::numeric_limits<double>::quiet_NaN();
    PV_Standard_Draw_DC_Ellipse(canvas.get(), &r, &c, &huge, 0, Two_Pi, 0, nullptr);
    PV_Standard_Draw_DC_Elliptical_Arc(canvas.get(), &r, &c, &huge, 0, 3.0, 0, nullptr);
    PV_Standard_Draw_DC_Ellipse(canvas.get(), &r, &c, &inf, 0, 1.0, 0, nullptr);
    PX_Point const r10{10, 10, 0};
    PV_Standard_Draw_DC_Ellipse(canvas.get(), &r, &c, &r10, nan, 1.0, 0, nullptr);
    PV_Standard_Draw_DC_Elliptical_Arc(canvas.get(), &r, &c, &r10, 0, nan, 0, nullptr);
    PV_Standard_Draw_DC_Ellipse(canvas.get(), &r, &c, &r10, 0, 1e300, 0, nullptr);
    EXPECT_TRUE(canvas->clean()) << canvas->violations()[0];
}

}  // namespace
