// Device-coordinate colorized polylines: segment colours on hexagons, caps,
// joins, outlines of short pieces and clipped segments.
#include "DCTestSupport.h"

#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Contour_Set.h"

#include <gtest/gtest.h>

using cgtest::Recording_Renderer;

namespace {

PX_RGB32 const Red(255, 0, 0), Green(0, 255, 0), Blue(0, 0, 255);

PX_Pointer<Recording_Renderer> recorder()
{
    auto rec = Recording_Renderer::make(
        400, 400,
        {PX_Action::Draw_2D_Polygon, PX_Action::Draw_2D_Colorized_Polyline, PX_Action::Draw_2D_Polyline,
         PX_Action::Draw_2D_Dot, PX_Action::Draw_DC_Colorized_Polyline, PX_Action::Draw_DCI_Colorized_Polyline});
    rec->current_renderer_options().set_pattern_scale(100.0f);
    return rec;
}

TEST(DCColorizedPolyline, SegmentColoursOnPiecesCapsAndJoins)
{
    auto rec = recorder();
    PX_Rendition r(rec.get());
    r.writeable_line()->line_weight = 9;
    r.set_line_cap(1);
    PX_Point const p[3] = {{50, 50, 0}, {150, 50, 0}, {150, 150, 0}};
    PX_RGB32 const c[2] = {Red, Blue};
    PV_Standard_Draw_DC_Colorized_Polyline(rec.get(), &r, 3, p, c, false);
    auto polys = rec->calls_of(PX_Action::Draw_2D_Polygon);
    // start cap, hexagon 1, join, hexagon 2, end cap
    ASSERT_EQ(polys.size(), 5u);
    PX_RGB32 const expect[5] = {Red, Red, Red, Blue, Blue};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(polys[i]->colours.at(0), expect[i]) << i;
    EXPECT_TRUE(rec->calls_of(PX_Action::Draw_2D_Polyline).empty());
    rec->calls.clear();
    PX_RGB32 const one[1] = {Red};
    PV_Standard_Draw_DC_Colorized_Polyline(rec.get(), &r, 3, p, one, true);
    for (auto const* call : rec->calls_of(PX_Action::Draw_2D_Polygon))
        EXPECT_EQ(call->colours.at(0), Red);
}

TEST(DCColorizedPolyline, ZeroLengthSegmentsUseUpAColour)
{
    auto rec = recorder();
    PX_Rendition r(rec.get());
    r.writeable_line()->line_weight = 9;
    PX_Point const p[4] = {{50, 50, 0}, {150, 50, 0}, {150, 50, 0}, {150, 150, 0}};
    PX_RGB32 const c[3] = {Red, Green, Blue};
    PV_Standard_Draw_DC_Colorized_Polyline(rec.get(), &r, 4, p, c, false);
    auto polys = rec->calls_of(PX_Action::Draw_2D_Polygon);
    ASSERT_EQ(polys.size(), 3u);  // hexagon, join, hexagon (butt caps)
    EXPECT_EQ(polys[0]->colours.at(0), Red);
    EXPECT_EQ(polys[1]->colours.at(0), Green);
    EXPECT_EQ(polys[2]->colours.at(0), Blue);
}

TEST(DCColorizedPolyline, ShortWidePiecesLeaveOnlyTheirOutline)
{
    auto rec = recorder();
    PX_Rendition r(rec.get());
    int16_t const entries[2] = {1, 10};
    r.set_line_pattern(35);
    r.writeable_line()->dash_pattern = PX_Dash_Pattern(2, entries, 0);
    r.writeable_line()->line_weight = 5;
    PX_Point const p[2] = {{50, 50, 0}, {75, 50, 0}};
    PV_Standard_Draw_DC_Colorized_Polyline(rec.get(), &r, 2, p, &Red, false);
    EXPECT_TRUE(rec->calls_of(PX_Action::Draw_2D_Polygon).empty());
    EXPECT_TRUE(rec->calls_of(PX_Action::Draw_2D_Dot).empty());
    auto outlines = rec->calls_of(PX_Action::Draw_2D_Colorized_Polyline);
    ASSERT_FALSE(outlines.empty());
    EXPECT_EQ(outlines[0]->count, 7);
    EXPECT_EQ(outlines[0]->colours.at(0), Red);
}

TEST(DCColorizedPolyline, IntegerSegmentsAreClippedOneByOne)
{
    auto rec = recorder();
    rec->record(PX_Action::Draw_DCI_RGB32_Image);
    PX_Rendition r(rec.get());
    PX_Point const region[4] = {{0, 0, 0}, {100, 0, 0}, {100, 400, 0}, {0, 400, 0}};
    r.set_complex_clip(PX_Contour_Set(4, region, true));
    PX_DCI_Point const p[3] = {{50, 50, 0}, {150, 50, 0}, {50, 100, 0}};
    PX_RGB32 const c[2] = {Red, Blue};
    PV_Standard_Draw_DCI_Colorized_Polyline(rec.get(), &r, 3, p, c, false);
    auto pieces = rec->calls_of(PX_Action::Draw_DC_Colorized_Polyline);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->colours.at(0), Red);
    EXPECT_LE(pieces[0]->points[1].x, 100.0);
    EXPECT_EQ(pieces[1]->colours.at(0), Blue);
    EXPECT_TRUE(pieces[1]->rendition->transform().complex_clip.empty());
}

}  // namespace
