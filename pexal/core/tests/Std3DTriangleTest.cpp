// Single triangles cut at the near limit and by cutting planes, and 3D
// polytriangles sorted into device, sub-strip and single-triangle work.
#include "Std3DTestSupport.h"

#include <limits>

using namespace std3dtest;

namespace {

TEST(Std3DClippedTriangle, OneOrTwoCornersBehind)
{
    Scene s(true, 0.5f);
    // 2DW points: in front divided (w given), behind undivided.
    PX_Point const a{10, 10, 0.5f}, b{20, 10, 0.5f};
    PX_Point const hb{2, 3, 0.1f}, hc{1, 1, 0.2f};
    // Two behind: one triangle.
    PV_Draw_Clipped_2DW_Triangle(s.renderer(), &s.rendition, nullptr, &a, &hb, &hc, 1.0f, 0.1f, 0.2f, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 10);
    EXPECT_EQ(s.calls()[0].count, 3);
    EXPECT_EQ(s.calls()[0].points[0], (PX_Point_D{10, 10, 0.5}));
    EXPECT_EQ(s.calls()[0].points[1].z, 0.0);
    EXPECT_EQ(s.calls()[0].points[2].z, 0.0);
    s.calls().clear();
    // One behind: a strip of four, with per-vertex colours through Gouraud.
    PX_RGB32 const c0(255, 0, 0), c1(0, 255, 0), c2(0, 0, 255);
    PV_Draw_Clipped_2DW_Triangle(s.renderer(), &s.rendition, nullptr, &a, &b, &hc, 1.0f, 1.0f, 0.2f, &c0, &c1, &c2,
                                 nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 20);
    EXPECT_EQ(s.calls()[0].count, 4);
    s.calls().clear();
    // One colour: colorized with true.
    PV_Draw_Clipped_2DW_Triangle(s.renderer(), &s.rendition, nullptr, &a, &b, &hc, 1.0f, 1.0f, 0.2f, &c0, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 15);
    EXPECT_TRUE(s.calls()[0].flag);
    s.calls().clear();
    // Double precision: the 2DD action.
    PX_Point_D const ad{10, 10, 0.5}, bd{20, 10, 0.5}, hd{1, 1, 0.2};
    PV_Draw_Clipped_2DW_Triangle(s.renderer(), &s.rendition, nullptr, &ad, &bd, &hd, 1.0f, 1.0f, 0.2f, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 14);
    EXPECT_EQ(s.calls()[0].count, 4);
}

TEST(Std3DClippedTriangle, WAtTheLimitIsBehindAsInTheCodes)
{
    Scene s(true, 0.5f);
    PX_Point const a{10, 10, 0.5f}, b{5, 5, 0.25f}, c{1, 1, 0.1f};
    // b has w exactly at the limit: coded 16 and undivided, so it is cut like
    // a corner behind (its cut point is b / limit, the divided point).
    PV_Draw_Clipped_2DW_Triangle(s.renderer(), &s.rendition, nullptr, &a, &b, &c, 1.0f, 0.5f, 0.2f, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].count, 3);
    EXPECT_NEAR(s.calls()[0].points[1].x, 10.0, 1e-5);
    EXPECT_NEAR(s.calls()[0].points[1].y, 10.0, 1e-5);
    s.calls().clear();
    // Nothing in front, or no limit: nothing drawn, nothing divided by zero.
    PV_Draw_Clipped_2DW_Triangle(s.renderer(), &s.rendition, nullptr, &b, &b, &c, 0.5f, 0.5f, 0.2f, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    s.rendition.writeable_transform()->scaled_wlimit = 0.0;
    PV_Draw_Clipped_2DW_Triangle(s.renderer(), &s.rendition, nullptr, &a, &b, &c, 1.0f, 0.0f, -0.2f, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    EXPECT_TRUE(s.calls().empty());
}

TEST(Std3DClippedTriangle, WithPlanesEachPieceIsCut)
{
    Scene s(true, 0.5f);
    s.set_planes({PX_Plane{1, 0, 0, -1000}});  // keeps everything here
    PX_Point const a{10, 10, 0.5f}, b{20, 10, 0.5f}, hc{1, 1, 0.2f};
    PX_RGB32 const c0(9, 9, 9);
    PV_Draw_Clipped_2DW_Triangle(s.renderer(), &s.rendition, s.screen_planes(), &a, &b, &hc, 1.0f, 1.0f, 0.2f, &c0,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    // Two pieces, each cut: a single colour reaches the cut as three equal
    // per-vertex colours, so Gouraud draws them.
    ASSERT_EQ(s.calls().size(), 2u);
    for (auto const& c : s.calls()) {
        EXPECT_EQ(c.slot, 20);
        EXPECT_EQ(c.count, 3);
        EXPECT_EQ(c.colours, std::vector<PX_RGB32>(3, c0));
    }
}

TEST(Std3DCutTriangle, PlanesCutAndStop)
{
    Scene s;
    PX_Point const p0{0, 0, 0}, p1{100, 0, 0}, p2{0, 100, 0};
    struct Case {
        std::initializer_list<PX_Plane> planes;
        int count;  // points drawn, 0 for nothing
    } const cases[] = {
        {{PX_Plane{1, 0, 0, -1000}}, 3},                          // wholly kept
        {{PX_Plane{-1, 0, 0, 1000}}, 0},                          // wholly cut away
        {{PX_Plane{1, 0, 0, -50}}, 4},                            // a corner cut off
        {{PX_Plane{1, 0, 0, -50}, PX_Plane{0, 1, 0, -70}}, 5},    // two corners
        {{PX_Plane{-1, 0, 0, 1000}, PX_Plane{1, 0, 0, -50}}, 0},  // stops early
        {{PX_Plane{1, 0, 0, 0}}, 0},                              // only touching at x = 0
    };
    for (auto const& c : cases) {
        s.set_planes(c.planes);
        s.calls().clear();
        PV_Cut_2DW_Triangle(s.renderer(), &s.rendition, s.screen_planes(), &p0, &p1, &p2, 1, 1, 1, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
        if (c.count == 0)
            EXPECT_TRUE(s.calls().empty());
        else {
            ASSERT_EQ(s.calls().size(), 1u);
            EXPECT_EQ(s.calls()[0].slot, 10);
            EXPECT_EQ(s.calls()[0].count, c.count);
        }
    }
}

TEST(Std3DCutTriangle, ManyPlanesStayBounded)
{
    // A thousand planes through one corner: a corner on a plane between two
    // kept corners is emitted twice per pass; the polygon stays in its buffers.
    Scene s;
    std::vector<PX_Plane> planes(1000, PX_Plane{1, 0, 0, 0});
    PX_Cutting_Plane_Set set;
    set.allocate();
    for (auto const& p : planes)
        set.writeable()->add(PX_Cutting_Plane(p));
    s.rendition.writeable_misc()->cutting_planes = set;
    PX_Point const p0{0, 50, 0}, p1{-100, 0, 0}, p2{-100, 100, 0};
    std::vector<PX_Parameter> par(3 * 9, PX_Parameter{1, 1, 1});
    PX_RGB32 const c(1, 2, 3);
    PX_Vector const n{0, 0, 1};
    PV_Cut_2DW_Triangle(s.renderer(), &s.rendition, s.screen_planes(), &p0, &p1, &p2, 1, 1, 1, &c, &c, &c, &par[0],
                        &par[9], &par[18], 9, &n, &n, &n);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 30);
    EXPECT_LE(s.calls()[0].count, 2 * 1003);
    expect_sound_calls(s);
}

std::vector<PX_Point> strip_points(std::initializer_list<float> ws, float x0 = 10)
{
    std::vector<PX_Point> p;
    int i = 0;
    for (float w : ws) {
        float const x = x0 + 10 * (i / 2), y = 20 + 20 * (i % 2);
        p.push_back(PX_Point{x * w, y * w, w});
        ++i;
    }
    return p;
}

struct Call_Summary {
    int slot;
    int count;
    friend bool operator==(Call_Summary const&, Call_Summary const&) = default;
};

std::vector<Call_Summary> summary(Scene& s)
{
    std::vector<Call_Summary> r;
    for (auto const& c : s.calls())
        r.push_back(Call_Summary{c.slot, c.count});
    return r;
}

TEST(Std3DPolytriangle, SortsTheStrip)
{
    struct Case {
        char const* name;
        std::vector<PX_Point> points;
        bool planes;
        std::vector<Call_Summary> calls;
    } const cases[] = {
        {"inside", strip_points({1, 1, 1, 1}), false, {{11, 4}}},
        {"p2 behind", strip_points({1, 1, 0.25f, 1, 1}), false, {{10, 4}, {10, 4}, {10, 4}}},
        {"p5 behind", strip_points({1, 1, 1, 1, 1, 0.25f}), false, {{10, 5}, {10, 4}}},
        {"first two left", strip_points({1, 1, 1, 1, 1, 1}, -15), false, {{10, 4}}},
        {"planes", strip_points({1, 1, 1, 1, 1}), true, {{10, 3}, {10, 3}, {10, 3}}},
        {"two points", strip_points({1, 1}), false, {}},
    };
    for (auto const& c : cases) {
        Scene s(true, 0.5f);
        if (c.planes)
            s.set_planes({PX_Plane{1, 0, 0, -1000}});
        PX_Polytriangle strip(static_cast<int>(c.points.size()), c.points.data(), false);
        PV_Standard_Draw_3D_Polytriangle(s.renderer(), &s.rendition, &strip);
        EXPECT_EQ(summary(s), c.calls) << c.name;
        expect_sound_calls(s);
    }
    // "first two left": points 0 to 3 lie left of the window; the sub-strip
    // starts at point 2.
    Scene s(true, 0.5f);
    auto pts = strip_points({1, 1, 1, 1, 1, 1}, -15);
    PX_Polytriangle strip(6, pts.data(), false);
    PV_Standard_Draw_3D_Polytriangle(s.renderer(), &s.rendition, &strip);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].points[0].x, -5.0);
    // Double points: the 2DD action for a strip wholly inside.
    std::vector<PX_Point_D> pd;
    for (auto const& p : strip_points({1, 1, 1, 1}))
        pd.push_back(PX_Point_D{p.x, p.y, p.z});
    Scene sd(true, 0.5f);
    PX_Polytriangle strip_d(4, pd.data(), false);
    PV_Standard_Draw_3D_Polytriangle(sd.renderer(), &sd.rendition, &strip_d);
    EXPECT_EQ(summary(sd), (std::vector<Call_Summary>{{14, 4}}));
}

}  // namespace
