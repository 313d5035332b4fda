// 2D colorized polylines: segment colours through clipping, patterns and the
// wide breakdown.
#include "Std2DTestSupport.h"

#include "pexal/PV_Standard_2D.h"
#include "pexal/PX_Shape.h"

#include <gtest/gtest.h>

#include <random>

using cgtest::Recording_Renderer;
using namespace std2dtest;

namespace {

PX_RGB32 const C[4] = {PX_RGB32(10, 0, 0), PX_RGB32(20, 0, 0), PX_RGB32(30, 0, 0), PX_RGB32(40, 0, 0)};

TEST(Std2DColorizedPolyline, ThinRunsCarryTheirFirstSegmentColour)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_2DI_Colorized_Polyline});
    PX_Rendition r(rec.get());
    PX_Point const in[3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    PV_Standard_Draw_2D_Colorized_Polyline(rec.get(), &r, 3, in, C, false);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].colours, (std::vector<PX_RGB32>{C[0], C[1]}));

    // Far out in the middle: two pieces, the second starting at segment 2.
    rec->calls.clear();
    PX_Point const out[4] = {{0, 0, 0}, {3.0e9f, 0, 0}, {3.0e9f, 10, 0}, {5, 10, 0}};
    PV_Standard_Draw_2D_Colorized_Polyline(rec.get(), &r, 4, out, C, false);
    ASSERT_EQ(rec->calls.size(), 2u);
    EXPECT_EQ(rec->calls[0].colours[0], C[0]);
    EXPECT_EQ(rec->calls[1].colours[0], C[2]);
}

TEST(Std2DColorizedPolyline, IntegerCutSegmentsKeepTheirColour)
{
    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DCI_Colorized_Polyline,
                                                   PX_Action::Draw_DC_Gouraud_Polyline});
    PX_Rendition r(rec.get());
    r.set_hard_clip(PX_Int_Rectangle{10, 90, 10, 90});
    PX_DCI_Point const p[5] = {{20, 20, 0}, {30, 20, 0}, {120, 20, 0}, {50, 50, 0}, {60, 60, 0}};
    PV_Standard_Draw_2DI_Colorized_Polyline(rec.get(), &r, 5, p, C, false);
    auto runs = rec->calls_of(PX_Action::Draw_DCI_Colorized_Polyline);
    auto cuts = rec->calls_of(PX_Action::Draw_DC_Gouraud_Polyline);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->colours[0], C[0]);
    EXPECT_EQ(runs[1]->colours[0], C[3]);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0]->colours, (std::vector<PX_RGB32>{C[1], C[1]}));
    EXPECT_EQ(cuts[1]->colours, (std::vector<PX_RGB32>{C[2], C[2]}));
}

TEST(Std2DColorizedPolyline, PatternAndWidePiecesInSegmentColours)
{
    auto rec = Recording_Renderer::make(400, 400, {PX_Action::Draw_2D_Colorized_Polyline, PX_Action::Draw_2D_Polyline,
                                                   PX_Action::Draw_2D_Polygon, PX_Action::Draw_2D_Dot,
                                                   PX_Action::Draw_DC_Colorized_Polyline});
    PX_Rendition r(rec.get());
    r.set_line_pattern(1);
    // A repeated point: segment 2 still takes entry 2.
    PX_Point const p[4] = {{-10, 50, 0}, {40, 50, 0}, {40, 50, 0}, {40, 100, 0}};
    PV_Standard_Draw_2D_Colorized_Polyline(rec.get(), &r, 4, p, C, false);
    EXPECT_TRUE(rec->calls_of(PX_Action::Draw_2D_Polyline).empty());
    bool saw0 = false, saw2 = false;
    for (auto const& c : rec->calls) {
        ASSERT_EQ(c.slot, PX_Action::Draw_2D_Colorized_Polyline);
        if (c.points[0].y == 50 && c.points[1].y == 50) {
            EXPECT_EQ(c.colours[0], C[0]);
        }
        if (c.points[1].y > 50) {
            EXPECT_EQ(c.colours[0], C[2]);
            saw2 = true;
        } else {
            saw0 = true;
        }
    }
    EXPECT_TRUE(saw0 && saw2);

    // Wide: polygons and outlines in the segment colour; short pieces show
    // their outline only.
    rec->calls.clear();
    PX_Rendition w(rec.get());
    w.writeable_line()->line_weight = 5;
    PX_Point const q[3] = {{-10, 50, 0}, {60, 50, 0}, {60, 120, 0}};
    PV_Standard_Draw_2D_Colorized_Polyline(rec.get(), &w, 3, q, C, false);
    // Two hexagons, one per segment, and the join between them in the colour
    // of the segment before it.
    std::vector<PX_RGB32> pieces, others;
    for (auto* c : rec->calls_of(PX_Action::Draw_2D_Polygon))
        (c->count == 6 ? pieces : others).push_back(c->colours[0]);
    EXPECT_EQ(pieces, (std::vector<PX_RGB32>{C[0], C[1]}));
    for (auto const& c : others)
        EXPECT_EQ(c, C[0]);

    // Inside the inner rectangle: the whole call goes to the device action.
    rec->calls.clear();
    PX_Point const inner[2] = {{100, 100, 0}, {200, 100, 0}};
    PV_Standard_Draw_2D_Colorized_Polyline(rec.get(), &w, 2, inner, C, true);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_DC_Colorized_Polyline);
    EXPECT_TRUE(rec->calls[0].flag);

    // One colour for all.
    rec->calls.clear();
    PV_Standard_Draw_2D_Colorized_Polyline(rec.get(), &w, 3, q, C + 3, true);
    for (auto const& c : rec->calls)
        EXPECT_EQ(c.colours[0], C[3]);
}

class Line_Engine : public PX_Shape_Engine_Data {
public:
    void prepare() override {}
    void draw_2d_polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*,
                          PX_RGB32 const* colors, PX_Shape_Color const& kind, PX_Parameter const*, int, float const*,
                          PX_Vector const*) const override
    {
        last_kind = kind;
        last_colours = colors;
    }
    mutable int last_kind = -9;
    mutable PX_RGB32 const* last_colours = nullptr;
};

TEST(Std2DColorizedPolyline, LineShapeGetsTheShapeColour)
{
    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DCI_Colorized_Polyline});
    PX_Rendition r(rec.get());
    PX_Pointer<Line_Engine> engine(new Line_Engine);
    r.writeable_line()->line_shape = PX_Line_Shape(engine.get(), 1);
    r.writeable_line()->line_pattern = 36;
    PX_DCI_Point const p[1] = {{5, 5, 0}};
    PV_Standard_Draw_2DI_Colorized_Polyline(rec.get(), &r, 1, p, C, false);
    EXPECT_EQ(engine->last_kind, 1);
    EXPECT_EQ(engine->last_colours, C);
    PV_Standard_Draw_2DI_Colorized_Polyline(rec.get(), &r, 1, p, C, true);
    EXPECT_EQ(engine->last_kind, 0);
    EXPECT_TRUE(rec->calls.empty());
}

TEST(Std2DColorizedPolyline, RandomColorizedPolylinesStayInsideTheClip)
{
    auto rec = Recording_Renderer::make(120, 90, {PX_Action::Draw_DC_Colorized_Polyline,
                                                  PX_Action::Draw_DCI_Colorized_Polyline, PX_Action::Draw_DC_Polyline,
                                                  PX_Action::Draw_DCI_Polyline, PX_Action::Draw_DC_Gouraud_Polyline,
                                                  PX_Action::Draw_DC_Dot, PX_Action::Draw_DCI_Dot,
                                                  PX_Action::Draw_DC_Polytriangle, PX_Action::Draw_DCI_Polytriangle,
                                                  PX_Action::Draw_DC_Colorized_Polytriangle,
                                                  PX_Action::Draw_DCI_Colorized_Polytriangle,
                                                  PX_Action::Draw_DC_Polygon, PX_Action::Draw_DCI_Polygon});
    std::mt19937 rng(4321);
    std::vector<PX_RGB32> colours(20, PX_RGB32(1, 2, 3));
    for (int round = 0; round < 200; ++round) {
        PX_Rendition r(rec.get());
        r.set_hard_clip(PX_Int_Rectangle{5, 100, 3, 80});
        Random_Style style(rng);
        style.apply(r);
        std::vector<PX_Point> pts = random_points(rng, 1 + static_cast<int>(rng() % 12));
        bool const single = rng() % 2;
        PV_Standard_Draw_2D_Colorized_Polyline(rec.get(), &r, static_cast<int>(pts.size()), pts.data(),
                                               colours.data(), single);
        PV_Standard_Draw_2D_Polyline(rec.get(), &r, static_cast<int>(pts.size()), pts.data());
        expect_inside_clip(*rec, r);
    }
}

} // namespace
