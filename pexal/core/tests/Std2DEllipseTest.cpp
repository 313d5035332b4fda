// 2D ellipses and elliptical arcs: the inside test and the flattening.
#include "Std2DTestSupport.h"

#include "pexal/PV_2D_Ellipse.h"
#include "pexal/PV_Standard_2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using cgtest::Recording_Renderer;
using namespace std2dtest;

namespace {

constexpr double Two_Pi = 6.2831854820251465;

struct Ellipse_Fixture {
    PX_Pointer<Recording_Renderer> rec = Recording_Renderer::make(
        200, 200,
        {PX_Action::Draw_DC_Ellipse, PX_Action::Draw_DCI_Ellipse, PX_Action::Draw_DC_Elliptical_Arc,
         PX_Action::Draw_DCI_Elliptical_Arc, PX_Action::Draw_2DI_Polygon, PX_Action::Draw_2DI_Polyline,
         PX_Action::Draw_2DI_Colorized_Polyline, PX_Action::Draw_2DI_Dot, PX_Action::Draw_2D_Dot,
         PX_Action::Draw_2D_Polygon, PX_Action::Draw_2D_Polyline});
    PX_Rendition r{rec.get()};
    Ellipse_Fixture() { r.set_hard_clip(PX_Int_Rectangle{0, 99, 0, 99}); }
    int slot() const { return rec->calls.empty() ? -1 : rec->calls.back().slot; }
};

TEST(Std2DEllipse, InsideTestAndFlattening)
{
    Ellipse_Fixture f;
    PX_Point const r10{10, 10, 0};
    PX_Point const in{50, 50, 0}, edge{10.2f, 50, 0};
    PV_Standard_Draw_2D_Ellipse(f.rec.get(), &f.r, &in, &r10, 0, Two_Pi, 0, nullptr);
    EXPECT_EQ(f.slot(), PX_Action::Draw_DC_Ellipse);
    PV_Standard_Draw_2D_Ellipse(f.rec.get(), &f.r, &edge, &r10, 0, Two_Pi, 0, nullptr);
    EXPECT_EQ(f.slot(), PX_Action::Draw_2DI_Polygon);

    // Rotated: the box takes the larger radius on both axes.
    PX_Point const flat{40, 5, 0}, low{50, 8, 0};
    PV_Standard_Draw_2D_Elliptical_Arc(f.rec.get(), &f.r, &low, &flat, 0, 1, 0, nullptr);
    EXPECT_EQ(f.slot(), PX_Action::Draw_DC_Elliptical_Arc);
    PV_Standard_Draw_2D_Elliptical_Arc(f.rec.get(), &f.r, &low, &flat, 0, 1, 0.25, nullptr);
    EXPECT_EQ(f.slot(), PX_Action::Draw_2DI_Polyline);

    // A negative radius never passes the inside test by an inverted box.
    PX_Point const neg{-45, -45, 0}, near{10, 50, 0};
    PV_Standard_Draw_2D_Ellipse(f.rec.get(), &f.r, &near, &neg, 0, Two_Pi, 0, nullptr);
    EXPECT_EQ(f.slot(), PX_Action::Draw_2D_Dot);  // flattened: its larger radius is below 1
    // The integer form draws such an ellipse through the float template.
    f.rec->calls.clear();
    PX_DCI_Point const ic{50, 50, 0}, ineg{-10, 10, 0};
    PV_Standard_Draw_2DI_Ellipse(f.rec.get(), &f.r, &ic, &ineg, 0, Two_Pi, 0, nullptr);
    EXPECT_EQ(f.slot(), PX_Action::Draw_2DI_Polygon);
}

TEST(Std2DEllipse, PointCountsSectorsAndDots)
{
    Ellipse_Fixture f;
    PX_Point const c{-50, 50, 0}, r100{100, 100, 0};
    PV_Standard_Draw_2D_Ellipse(f.rec.get(), &f.r, &c, &r100, 0, Two_Pi, 0, nullptr);
    ASSERT_EQ(f.slot(), PX_Action::Draw_2DI_Polygon);
    auto const& whole = f.rec->calls.back();
    ASSERT_EQ(whole.count, 41);
    EXPECT_EQ(whole.points.front(), whole.points.back());
    EXPECT_EQ(whole.points[0], (PX_Point_D{50, 50, 0}));

    PX_Point const cs{-50.7f, 20.2f, 0};
    PV_Standard_Draw_2D_Ellipse(f.rec.get(), &f.r, &cs, &r100, 0, M_PI, 0, nullptr);
    auto const& half = f.rec->calls.back();
    ASSERT_EQ(half.count, 21);  // 20 arc points and the centre
    EXPECT_EQ(half.points.back(), (PX_Point_D{-50, 20, 0}));

    // Small ellipses and arcs are dots; a short arc whose points coincide too.
    PX_Point const tiny{0.5f, 0.9f, 0};
    PV_Standard_Draw_2D_Ellipse(f.rec.get(), &f.r, &c, &tiny, 0, Two_Pi, 0, nullptr);
    EXPECT_EQ(f.slot(), PX_Action::Draw_2D_Dot);
    PX_Point const small{1.2f, 1.2f, 0}, far{-20.0f, 50.0f, 0};
    PV_Standard_Draw_2D_Elliptical_Arc(f.rec.get(), &f.r, &far, &small, 0.0, 0.05, 0, nullptr);
    EXPECT_EQ(f.slot(), PX_Action::Draw_2DI_Dot);

    // Start above end: the arc runs from start - 2 pi.
    f.rec->calls.clear();
    PV_Draw_2D_Elliptical_Arc(f.rec.get(), &f.r, &c, &r100, 1.5 * M_PI, 0.5 * M_PI, 0, nullptr);
    ASSERT_EQ(f.slot(), PX_Action::Draw_2DI_Polyline);
    EXPECT_EQ(f.rec->calls.back().points.front(), (PX_Point_D{-50, -50, 0}));
    EXPECT_EQ(f.rec->calls.back().points.back(), (PX_Point_D{-50, 150, 0}));
    EXPECT_EQ(f.rec->calls.back().rendition->line().line_join, 1);
}

TEST(Std2DEllipse, DegenerateInputIsRefusedOrBounded)
{
    Ellipse_Fixture f;
    double const nan = std::numeric_limits<double>::quiet_NaN();
    PX_Point const c{50, 50, 0}, r{1.0e12f, 3, 0}, r10{10, 10, 0};
    PV_Standard_Draw_2D_Elliptical_Arc(f.rec.get(), &f.r, &c, &r10, nan, 1.0, 0, nullptr);
    PV_Standard_Draw_2D_Ellipse(f.rec.get(), &f.r, &c, &r10, 0, 1.0, nan, nullptr);
    EXPECT_TRUE(f.rec->calls.empty());
    PV_Standard_Draw_2D_Ellipse(f.rec.get(), &f.r, &c, &r, 0, Two_Pi, 0, nullptr);
    PV_Standard_Draw_2D_Elliptical_Arc(f.rec.get(), &f.r, &c, &r, 0, 1e30, 0.3, nullptr);
    ASSERT_EQ(f.rec->calls.size(), 2u);
    EXPECT_EQ(f.rec->calls[0].slot, PX_Action::Draw_2D_Polygon);
    EXPECT_LE(f.rec->calls[0].count, 16385);
    PX_Point_D const dc{1e15, 0, 0}, dr{1e14, 1e14, 0};
    PV_Standard_Draw_2DD_Elliptical_Arc(f.rec.get(), &f.r, &dc, &dr, 0, 1, 0, nullptr);
    EXPECT_EQ(f.slot(), PX_Action::Draw_2D_Polyline);
}

} // namespace
