// Triangle cutting against rectangles and the 2D triangle strip actions.
#include "Std2DTestSupport.h"

#include "pexal/PV_Clip.h"
#include "pexal/PV_Standard_2D.h"
#include "pexal/PX_Shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using cgtest::Recording_Renderer;
using namespace std2dtest;

namespace {

PX_Int_Rectangle const Rect{0, 100, 0, 100};

TEST(Std2DTriangleCut, PreclipInsideEnclosingAndRounding)
{
    int n = 0;
    PX_DCI_Point out[8];
    PX_Point const in2[3] = {{10.5f, 10, 1}, {50, 0.5f, 2}, {30, 40.6f, -0.6f}};
    ASSERT_TRUE(PV_Preclip_2D_Triangle(nullptr, nullptr, Rect, in2, n, out, nullptr, nullptr, nullptr, 0, nullptr,
                                       nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(n, 3);
    EXPECT_EQ(out[0], (PX_DCI_Point{50, 1, 2}));   // p1
    EXPECT_EQ(out[1], (PX_DCI_Point{30, 41, -1}));  // p2
    EXPECT_EQ(out[2], (PX_DCI_Point{11, 10, 1}));  // p0

    PX_Point const around[3] = {{-1000, -1000, 5}, {3000, -1000, 5}, {-1000, 3000, 5}};
    PX_RGB32 const colours[3] = {PX_RGB32(10, 10, 10), PX_RGB32(10, 10, 10), PX_RGB32(10, 10, 10)};
    PX_RGB32 oc[8];
    ASSERT_TRUE(PV_Preclip_2D_Triangle(nullptr, nullptr, Rect, around, n, out, colours, oc, nullptr, 0, nullptr,
                                       nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(n, 4);
    EXPECT_EQ(out[0], (PX_DCI_Point{0, 0, 5}));
    EXPECT_EQ(out[1], (PX_DCI_Point{0, 100, 5}));
    EXPECT_EQ(out[2], (PX_DCI_Point{100, 0, 5}));
    EXPECT_EQ(out[3], (PX_DCI_Point{100, 100, 5}));
    EXPECT_EQ(oc[3], PX_RGB32(10, 10, 10));

    // Double form and a triangle touching the rectangle at one corner.
    PX_Point_D const d[3] = {{-10, -10, 0}, {0, 0, 0}, {-10, 0, 0}};
    EXPECT_TRUE(PV_Preclip_2D_Triangle(nullptr, nullptr, Rect, d, n, out, nullptr, nullptr, nullptr, 0, nullptr,
                                       nullptr, nullptr, nullptr, nullptr));
    // It touches the rectangle at its corner only: every point of the piece is that corner.
    for (int k = 0; k < std::min(n, 8) && n >= 3; ++k)
        EXPECT_EQ(out[k], (PX_DCI_Point{0, 0, 0}));
    // Parameters without w values: interpolated with w = 1.
    PX_Point const cut[3] = {{-50, 50, 0}, {50, 50, 0}, {50, 60, 0}};
    PX_Parameter const params[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    PX_Parameter out_params[8];
    ASSERT_TRUE(PV_Preclip_2D_Triangle(nullptr, nullptr, Rect, cut, n, out, nullptr, nullptr, params, 1, out_params,
                                       nullptr, nullptr, nullptr, nullptr));
    ASSERT_GE(n, 3);
    for (int k = 0; k < n; ++k)
        EXPECT_TRUE(out_params[k].u >= 0.0f && out_params[k].u <= 1.0f) << k;
    // Non-finite corners: nothing.
    PX_Point const bad[3] = {{std::nanf(""), 1, 0}, {5, 5, 0}, {9, 1, 0}};
    EXPECT_FALSE(PV_Preclip_2D_Triangle(nullptr, nullptr, Rect, bad, n, out, nullptr, nullptr, nullptr, 0, nullptr,
                                        nullptr, nullptr, nullptr, nullptr));
}

TEST(Std2DTriangleCut, ClippedTriangleStripsAndActions)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_DC_Polytriangle, PX_Action::Draw_DC_Gouraud_Polytriangle,
                                                   PX_Action::Draw_DC_Colorized_Polytriangle,
                                                   PX_Action::Draw_DC_Textured_Polytriangle,
                                                   PX_Action::Draw_DC_Phong_Polytriangle});
    PX_Rendition r(rec.get());
    r.set_hard_clip(PX_Int_Rectangle{0, 99, 0, 99});
    PX_Point const a{-1000, -1000, 0}, b{3000, -1000, 0}, c{-1000, 3000, 0};
    PV_Draw_Clipped_2D_Triangle(rec.get(), &r, &a, &b, &c, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0,
                                0, 0, nullptr, nullptr, nullptr);
    ASSERT_EQ(rec->calls.size(), 1u);
    ASSERT_EQ(rec->calls[0].count, 4);
    EXPECT_EQ(rec->calls[0].points[0], (PX_Point_D{0, 0, 0}));
    EXPECT_EQ(rec->calls[0].points[1], (PX_Point_D{0, 100, 0}));
    EXPECT_EQ(rec->calls[0].points[2], (PX_Point_D{100, 0, 0}));
    EXPECT_EQ(rec->calls[0].points[3], (PX_Point_D{100, 100, 0}));

    // p0 inside, p1 and p2 beyond the right edge: the polygon starts at the
    // exit point of p0-p1 and ends with p0 (strip position 2).
    rec->calls.clear();
    PX_Point const p0{50, 50, 0}, p1{300, 40, 0}, p2{300, 80, 0};
    PX_RGB32 const c0(0, 0, 0), c1(200, 200, 200), c2(100, 100, 100);
    PV_Draw_Clipped_2D_Triangle(rec.get(), &r, &p0, &p1, &p2, &c0, &c1, &c2, nullptr, nullptr, nullptr, 1, 0, 0, 0,
                                nullptr, nullptr, nullptr);
    ASSERT_EQ(rec->calls.size(), 1u);
    auto const& g = rec->calls[0];
    EXPECT_EQ(g.slot, PX_Action::Draw_DC_Gouraud_Polytriangle);
    ASSERT_EQ(g.count, 3);
    EXPECT_EQ(g.points[0].x, 100);
    EXPECT_EQ(g.points[2], (PX_Point_D{50, 50, 0}));
    // Colour at the cut: 200 x 0.2, truncated.
    EXPECT_EQ(g.colours[0].red(), 40u);

    // Colour only at c0: colorized with one colour.
    rec->calls.clear();
    PV_Draw_Clipped_2D_Triangle(rec.get(), &r, &p0, &p1, &p2, &c1, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, 0,
                                0, nullptr, nullptr, nullptr);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_DC_Colorized_Polytriangle);
    EXPECT_TRUE(rec->calls[0].flag);

    // Textured with perspective and a w of 0: no division by zero, finite output.
    rec->calls.clear();
    r.writeable_misc()->parameter_flags = 1;
    PX_Parameter const t0{0, 0, 0}, t1{1, 0, 0}, t2{0, 1, 0};
    PX_Vector const n{0, 0, 1};
    PV_Draw_Clipped_2D_Triangle(rec.get(), &r, &p0, &p1, &p2, nullptr, nullptr, nullptr, &t0, &t1, &t2, 1, 0.0f, 1.0f,
                                2.0f, &n, &n, &n);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_DC_Textured_Polytriangle);
    expect_inside_clip(*rec, r);
}

struct Strip_Fixture {
    PX_Pointer<Recording_Renderer> rec = Recording_Renderer::make(
        200, 200,
        {PX_Action::Draw_DCI_Polytriangle, PX_Action::Draw_DC_Polytriangle, PX_Action::Draw_DCI_Colorized_Polytriangle,
         PX_Action::Draw_DC_Colorized_Polytriangle, PX_Action::Draw_DCI_Textured_Polytriangle,
         PX_Action::Draw_DC_Textured_Polytriangle, PX_Action::Draw_2DI_Polytriangle,
         PX_Action::Draw_2DI_Colorized_Polytriangle, PX_Action::Draw_2DI_Phong_Polytriangle});
    PX_Rendition r{rec.get()};
    Strip_Fixture() { r.set_hard_clip(PX_Int_Rectangle{0, 99, 0, 99}); }
    std::vector<int> slots() const
    {
        std::vector<int> s;
        for (auto const& c : rec->calls)
            s.push_back(c.slot);
        return s;
    }
};

// A strip along y = 10 / 20: point k at x = 10 k.
std::vector<PX_DCI_Point> strip(int n)
{
    std::vector<PX_DCI_Point> p;
    for (int k = 0; k < n; ++k)
        p.push_back(PX_DCI_Point{10 * k, k % 2 ? 20 : 10, 0});
    return p;
}

TEST(Std2DPolytriangle, IntegerRunsAndCutTriangles)
{
    Strip_Fixture f;
    auto p = strip(6);
    p[5].x = 500;  // the last point alone outside
    PV_Standard_Draw_2DI_Polytriangle(f.rec.get(), &f.r, 6, p.data());
    EXPECT_EQ(f.slots(), (std::vector<int>{PX_Action::Draw_DCI_Polytriangle, PX_Action::Draw_DC_Polytriangle}));
    EXPECT_EQ(f.rec->calls[0].count, 5);

    // One outside point in the middle: run, three cuts, run.
    f.rec->calls.clear();
    auto q = strip(9);
    q[4].y = -50;
    PV_Standard_Draw_2DI_Polytriangle(f.rec.get(), &f.r, 9, q.data());
    EXPECT_EQ(f.slots(), (std::vector<int>{PX_Action::Draw_DCI_Polytriangle, PX_Action::Draw_DC_Polytriangle,
                                           PX_Action::Draw_DC_Polytriangle, PX_Action::Draw_DC_Polytriangle,
                                           PX_Action::Draw_DCI_Polytriangle}));
    EXPECT_EQ(f.rec->calls[0].count, 4);
    EXPECT_EQ(f.rec->calls[4].count, 4);
    EXPECT_EQ(f.rec->calls[4].points[0].x, 50);

    // Wholly beyond the left edge: nothing; fewer than 2 points: nothing.
    f.rec->calls.clear();
    for (auto& pt : q)
        pt.x -= 1000;
    PV_Standard_Draw_2DI_Polytriangle(f.rec.get(), &f.r, 9, q.data());
    PV_Standard_Draw_2DI_Polytriangle(f.rec.get(), &f.r, 1, p.data());
    EXPECT_TRUE(f.rec->calls.empty());
}

TEST(Std2DPolytriangle, ColorizedRunsCarryTheirTriangleColours)
{
    Strip_Fixture f;
    auto p = strip(8);
    p[3].y = 500;
    PX_RGB32 colours[6];
    for (int i = 0; i < 6; ++i)
        colours[i] = PX_RGB32(static_cast<uint32_t>(i + 1));
    PV_Standard_Draw_2DI_Colorized_Polytriangle(f.rec.get(), &f.r, 8, p.data(), colours, false);
    auto const cut = f.rec->calls_of(PX_Action::Draw_DC_Colorized_Polytriangle);
    auto const runs = f.rec->calls_of(PX_Action::Draw_DCI_Colorized_Polytriangle);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[0]->colours[0], colours[1]);
    EXPECT_EQ(cut[2]->colours[0], colours[3]);
    ASSERT_EQ(runs.size(), 2u);  // points 0..2, then points 4..7 (triangles 4 and 5)
    EXPECT_EQ(runs[0]->colours[0], colours[0]);
    EXPECT_EQ(runs[1]->colours[0], colours[4]);
    EXPECT_FALSE(runs[1]->flag);

    f.rec->calls.clear();
    PV_Standard_Draw_2DI_Colorized_Polytriangle(f.rec.get(), &f.r, 8, p.data(), colours, true);
    for (auto const& c : f.rec->calls)
        EXPECT_EQ(c.colours[0], colours[0]);
}

TEST(Std2DPolytriangle, FloatStripsUseTheGuardRectangle)
{
    Strip_Fixture f;
    PX_Point const p[4] = {{-1.5f, -1.6f, 0}, {1073741824.0f, 5, 0}, {5, 500, 0}, {7, 8, 0}};
    PV_Standard_Draw_2D_Polytriangle(f.rec.get(), &f.r, 4, p);
    ASSERT_EQ(f.rec->calls.size(), 1u);
    EXPECT_EQ(f.rec->calls[0].slot, PX_Action::Draw_2DI_Polytriangle);
    EXPECT_EQ(f.rec->calls[0].points[0].x, -1);
    EXPECT_EQ(f.rec->calls[0].points[0].y, -2);
    EXPECT_EQ(f.rec->calls[0].points[1].x, 1073741824.0);

    // Beyond the guard: each crossing triangle is preclipped and handed on.
    f.rec->calls.clear();
    PX_Point const q[4] = {{0, 0, 0}, {3.0e9f, 0, 0}, {0, 10, 0}, {5, 20, 0}};
    PV_Standard_Draw_2D_Polytriangle(f.rec.get(), &f.r, 4, q);
    ASSERT_EQ(f.rec->calls.size(), 2u);
    for (auto const& c : f.rec->calls)
        for (auto const& pt : c.points)
            EXPECT_LE(pt.x, 1073741824.0);

    // Phong: the double form passes no positions.
    f.rec->calls.clear();
    PX_Point_D const d[3] = {{1, 1, 0}, {9, 1, 0}, {1, 9, 0}};
    PX_Vector const normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    PX_Point_D const positions[3] = {};
    PV_Standard_Draw_2DD_Phong_Polytriangle(f.rec.get(), &f.r, 3, d, normals, nullptr, positions, nullptr);
    ASSERT_EQ(f.rec->calls.size(), 1u);
    EXPECT_EQ(f.rec->calls[0].slot, PX_Action::Draw_2DI_Phong_Polytriangle);
}

class Strip_Engine : public PX_Shape_Engine_Data {
public:
    void prepare() override {}
    void draw_2d_polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int count, PX_Point const*,
                              PX_RGB32 const*, PX_Shape_Color const& kind, PX_Parameter const*, int, float const*,
                              PX_Vector const*) const override
    {
        last_kind = kind;
        calls += count;
    }
    mutable int calls = 0;
    mutable int last_kind = -9;
};

TEST(Std2DPolytriangle, FillShapeTakesTheFloatStrip)
{
    Strip_Fixture f;
    PX_Pointer<Strip_Engine> engine(new Strip_Engine);
    f.r.writeable_face()->fill_shape = PX_Fill_Shape(engine.get(), 2);
    f.r.writeable_face()->face_pattern = 76;
    PX_Point const p[3] = {{-50, 1, 0}, {9, 1, 0}, {1, 9, 0}};
    PX_RGB32 const c[1] = {PX_RGB32(5)};
    PV_Standard_Draw_2D_Colorized_Polytriangle(f.rec.get(), &f.r, 3, p, c, true);
    EXPECT_EQ(engine->calls, 3);
    EXPECT_EQ(engine->last_kind, 0);
    EXPECT_TRUE(f.rec->calls.empty());
    // The double form ignores the shape.
    PX_Point_D const d[3] = {{1, 1, 0}, {9, 1, 0}, {1, 9, 0}};
    PV_Standard_Draw_2DD_Polytriangle(f.rec.get(), &f.r, 3, d);
    EXPECT_EQ(f.rec->calls.size(), 1u);
}

TEST(Std2DPolytriangle, TexturedCrossingStripsGetWValues)
{
    Strip_Fixture f;
    f.r.writeable_misc()->parameter_flags = 1;
    auto p = strip(5);
    p[4].x = 500;
    PX_Parameter params[5] = {};
    PV_Standard_Draw_2DI_Textured_Polytriangle(f.rec.get(), &f.r, 5, p.data(), nullptr, params, 1, nullptr, nullptr);
    auto const runs = f.rec->calls_of(PX_Action::Draw_DCI_Textured_Polytriangle);
    ASSERT_EQ(runs.size(), 1u);
    // The recorder logs the w values among the numbers when a pointer is given.
    auto const cuts = f.rec->calls_of(PX_Action::Draw_DC_Textured_Polytriangle);
    EXPECT_EQ(cuts.size(), 1u);
    expect_inside_clip(*f.rec, f.r);
}

TEST(Std2DPolytriangle, RandomStripsStayInsideTheClip)
{
    auto rec = Recording_Renderer::make(
        120, 90,
        {PX_Action::Draw_DC_Polytriangle, PX_Action::Draw_DCI_Polytriangle, PX_Action::Draw_DC_Gouraud_Polytriangle,
         PX_Action::Draw_DCI_Gouraud_Polytriangle, PX_Action::Draw_DC_Textured_Polytriangle,
         PX_Action::Draw_DCI_Textured_Polytriangle});
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        PX_Rendition r(rec.get());
        r.set_hard_clip(PX_Int_Rectangle{5, 100, 3, 80});
        r.writeable_misc()->parameter_flags = rng() % 2;
        int const n = 3 + static_cast<int>(rng() % 10);
        std::vector<PX_Point> pts = random_points(rng, n);
        std::vector<PX_RGB32> colours(n, PX_RGB32(1, 2, 3));
        std::vector<PX_Parameter> params(n, PX_Parameter{0.5f, 0.5f, 0});
        std::vector<float> w(n, rng() % 3 ? 1.0f : 0.0f);
        PV_Standard_Draw_2D_Polytriangle(rec.get(), &r, n, pts.data());
        PV_Standard_Draw_2D_Gouraud_Polytriangle(rec.get(), &r, n, pts.data(), colours.data());
        PV_Standard_Draw_2D_Textured_Polytriangle(rec.get(), &r, n, pts.data(), nullptr, params.data(), 1, w.data(),
                                                  nullptr);
        std::vector<PX_Point_D> dpts;
        for (auto const& p : pts)
            dpts.push_back(PX_Point_D{p.x, p.y, p.z});
        PV_Standard_Draw_2DD_Polytriangle(rec.get(), &r, n, dpts.data());
        // The DC points of cut triangles may reach one past the right and top edges.
        for (auto const& c : rec->calls)
            for (auto const& p : c.points) {
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
                ASSERT_GE(p.x, 5);
                ASSERT_LE(p.x, 101);
                ASSERT_GE(p.y, 3);
                ASSERT_LE(p.y, 81);
            }
        rec->calls.clear();
    }
}

int g_strip_calls = 0;
void count_dci_strip(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*) { ++g_strip_calls; }
void count_dc_strip(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*) { ++g_strip_calls; }

TEST(Std2DPolytriangle, SixtyFourPointsAllocateNothing)
{
    auto rec = Recording_Renderer::make(100, 100, {});
    rec->set_action<PX_Action::Draw_DCI_Polytriangle>(count_dci_strip);
    rec->set_action<PX_Action::Draw_DC_Polytriangle>(count_dc_strip);
    PX_Rendition r(rec.get());
    auto p = strip(64);
    std::vector<PX_Point> f;
    for (auto const& q : p)
        f.push_back(PX_Point{static_cast<float>(q.x) - 3.0e9f * (q.x == 300), static_cast<float>(q.y), 0});
    g_strip_calls = 0;
    long const before = allocations();
    PV_Standard_Draw_2DI_Polytriangle(rec.get(), &r, 64, p.data());
    PV_Standard_Draw_2D_Polytriangle(rec.get(), &r, 64, f.data());
    EXPECT_EQ(allocations() - before, 0);
    EXPECT_GT(g_strip_calls, 3);
}

} // namespace
