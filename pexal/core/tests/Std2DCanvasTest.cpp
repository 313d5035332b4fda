// The 2D routines end to end on the clip-checking canvas: random primitives
// with NaN, infinite and far-out points, random weights, caps, joins, dash
// patterns and pattern modes never write a pixel outside the hard clip.
#include "Std2DTestSupport.h"

#include "testing/Canvas_Device.h"

#include "pexal/PV_2D_Ellipse.h"
#include "pexal/PV_Standard_2D.h"

#include <gtest/gtest.h>

#include <random>

using cgtest::Canvas_Device;
using namespace std2dtest;

namespace {

TEST(Std2DCanvas, RandomPrimitivesStayInsideTheClip)
{
    auto canvas = Canvas_Device::make(64, 48);
    std::mt19937 rng(2468);
    for (int round = 0; round < 500; ++round) {
        PX_Rendition r(canvas.get());
        r.set_hard_clip(PX_Int_Rectangle{4, 55, 3, 40});
        Random_Style style(rng);
        style.apply(r);
        r.writeable_line()->line_weight = static_cast<int>(rng() % 8);
        r.writeable_marker()->marker_symbol = static_cast<int>(rng() % 38);
        r.writeable_marker()->marker_size = static_cast<int>(rng() % 12);
        int const n = 2 + static_cast<int>(rng() % 7);
        std::vector<PX_Point> pts = random_points(rng, n);
        std::vector<PX_RGB32> colours(n, PX_RGB32(200, 10, 10));
        PV_Standard_Draw_2D_Polyline(canvas.get(), &r, n, pts.data());
        PV_Standard_Draw_2D_Colorized_Polyline(canvas.get(), &r, n, pts.data(), colours.data(), rng() % 2);
        PV_Standard_Draw_2D_Polygon(canvas.get(), &r, n, pts.data(), nullptr);
        PV_Standard_Draw_2D_Polytriangle(canvas.get(), &r, n, pts.data());
        PV_Standard_Draw_2D_Gouraud_Polytriangle(canvas.get(), &r, n, pts.data(), colours.data());
        PV_Standard_Draw_2D_Polymarker(canvas.get(), &r, n, pts.data());
        PX_Point const radii{static_cast<float>(rng() % 40), static_cast<float>(rng() % 40), 0};
        PV_Standard_Draw_2D_Ellipse(canvas.get(), &r, &pts[0], &radii, 0.3, 4.0, 0.1 * (rng() % 3), nullptr);
        PV_Standard_Draw_2D_Elliptical_Arc(canvas.get(), &r, &pts[1], &radii, -1.0, 2.0, 0.0, nullptr);
        ASSERT_TRUE(canvas->clean()) << "round " << round << ": " << canvas->violations().front();
    }
    EXPECT_GT(canvas->pixels_written(), 0);
}

} // namespace
