// Wide and patterned polylines drawn as pen strokes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pexal/PV_Fill.h"
#include "pexal/PX_Pattern.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Renderer_Options.h"
#include "pexal/PX_Rendition.h"

namespace {

std::vector<std::string>* g_log = nullptr;

void log_polyline(PX_Renderer_Data const*, PX_Rendition const*, int n, PX_Point const*) {
    g_log->push_back("polyline " + std::to_string(n));
}
void log_polyline_i(PX_Renderer_Data const*, PX_Rendition const*, int n, PX_DCI_Point const*) {
    g_log->push_back("polyline_i " + std::to_string(n));
}
void log_colorized(PX_Renderer_Data const*, PX_Rendition const*, int n, PX_Point const*, PX_RGB32 const*, bool) {
    g_log->push_back("colorized " + std::to_string(n));
}
void log_ellipse(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, double, double, double,
                 PX_RGB32 const*) {
    g_log->push_back("circle");
}
void log_dot(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_RGB32 const*) { g_log->push_back("dot"); }
// Caps and joins of the device-coordinate routines arrive as filled polygons.
void log_polygon(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*) {
    g_log->push_back("polygon");
}

class Plotter : public PX_Renderer_Data {
public:
    Plotter() {
        set_action<PX_Action::Draw_2D_Polyline>(&log_polyline);
        set_action<PX_Action::Draw_2DI_Polyline>(&log_polyline_i);
        set_action<PX_Action::Draw_2D_Colorized_Polyline>(&log_colorized);
        set_action<PX_Action::Draw_2D_Ellipse>(&log_ellipse);
        set_action<PX_Action::Draw_2D_Dot>(&log_dot);
        set_action<PX_Action::Draw_2D_Polygon>(&log_polygon);
    }
    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
};

struct Fixture {
    PX_Renderer device{new Plotter()};
    PX_Rendition rendition{device};
    std::vector<std::string> log;
    Fixture(int weight) {
        g_log = &log;
        rendition.set_hard_clip_unrestricted(PX_Int_Rectangle{0, 1000, 0, 1000});
        rendition.writeable_line()->line_weight = weight;
        device->current_renderer_options().set_pattern_scale(100.0f);
    }
    ~Fixture() { g_log = nullptr; }
    int count(std::string const& what) const {
        int n = 0;
        for (auto const& s : log) n += s.rfind(what, 0) == 0;
        return n;
    }
};

}  // namespace

TEST(GeometryVectorFill, WideSolidLineWithRoundCaps) {
    Fixture f(9);
    f.rendition.writeable_line()->start_cap = 2;
    f.rendition.writeable_line()->end_cap = 2;
    PX_Point const pts[2] = {{100, 100, 0}, {300, 100, 0}};
    PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 2, pts, 3, false);
    // t = ceil((9 - 3) / 3) = 2: one stroke of 2t + 3 = 7 points between the two caps
    int strokes = 0;
    for (auto const& s : f.log) strokes += s == "polyline 7";
    EXPECT_EQ(strokes, 1);
    EXPECT_EQ(f.count("polygon"), 2);
    EXPECT_EQ(f.log.front(), "polygon");
}

TEST(GeometryVectorFill, ClosedSquareGetsJoinsAndNoCaps) {
    Fixture f(9);
    f.rendition.writeable_line()->line_join = 2;
    f.rendition.writeable_line()->start_cap = 2;
    f.rendition.writeable_line()->end_cap = 2;
    PX_Point const sq[5] = {{100, 100, 0}, {300, 100, 0}, {300, 300, 0}, {100, 300, 0}, {100, 100, 0}};
    PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 5, sq, 3, false);
    EXPECT_EQ(f.count("polygon"), 4);  // three inner joins and the closing join, no caps
    Fixture g(9);
    g.rendition.writeable_line()->line_join = 2;
    PX_Point const straight[3] = {{100, 100, 0}, {200, 100, 0}, {300, 100, 0}};
    PV_Vector_Fill_2D_Polyline(g.device.data(), &g.rendition, 3, straight, 3, false);
    EXPECT_EQ(g.count("polygon"), 0);  // no join at the straight middle point
}

TEST(GeometryVectorFill, PenWideLineIsPlain) {
    Fixture f(3);
    PX_DCI_Point const pts[3] = {{100, 100, 0}, {300, 100, 0}, {300, 200, 0}};
    PV_Vector_Fill_2DI_Polyline(f.device.data(), &f.rendition, 3, pts, 3, false);
    ASSERT_EQ(f.log.size(), 1u);
    EXPECT_EQ(f.log[0], "polyline_i 3");
}

TEST(GeometryVectorFill, ThinDashesOfOneUnitAreDots) {
    Fixture f(1);
    int16_t const dashes[2] = {1, 1};
    f.rendition.set_line_pattern(35);
    f.rendition.writeable_line()->dash_pattern = PX_Dash_Pattern(2, dashes, 2);
    PX_Point const pts[2] = {{100, 100, 0}, {110, 100, 0}};
    PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 2, pts, 1, false);
    EXPECT_GE(f.count("dot"), 4);
    EXPECT_EQ(f.count("polyline"), 0);
}

TEST(GeometryVectorFill, DegeneratePatternsAndScalesTerminate) {
    for (float scale : {0.0f, 100.0f}) {
        Fixture f(7);
        f.device->current_renderer_options().set_pattern_scale(scale);
        int16_t const dots[2] = {0, 0};
        f.rendition.set_line_pattern(35);
        f.rendition.writeable_line()->dash_pattern = PX_Dash_Pattern(2, dots, 0);
        PX_Point const pts[3] = {{100, 100, 0}, {900, 100, 0}, {900, 900, 0}};
        PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 3, pts, 2, false);
        PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 1, pts, 0, false);
    }
    Fixture g(7);
    PX_Point const far[2] = {{-5000, -5000, 0}, {-4000, -5000, 0}};
    PV_Vector_Fill_2D_Polyline(g.device.data(), &g.rendition, 2, far, 2, false);
    EXPECT_TRUE(g.log.empty());  // wholly outside on one side
}
