#include "select/Selection_Tests.h"

#include "testing/Segment_Clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <vector>

namespace {

double point_segment(PX_Point s, PX_Point a, PX_Point b)
{
    double const dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    double const l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((double(s.x) - a.x) * dx + (double(s.y) - a.y) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - s.x, a.y + t * dy - s.y);
}

TEST(ProximityTests, PolylineDistanceMatchesBruteForce)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
    for (int trial = 0; trial < 2000; ++trial) {
        PX_Point const s{coord(rng), coord(rng), 0};
        float const r = 30.0f;
        std::vector<PX_Point> line(10);
        for (PX_Point& p : line)
            p = {coord(rng), coord(rng), 0};
        double best = 1e30;
        for (size_t i = 0; i + 1 < line.size(); ++i)
            best = std::min(best, point_segment(s, line[i], line[i + 1]));
        float const got = prox_test_polyline(s, r, 10, line.data());
        if (best > r * 1.0001) {
            EXPECT_EQ(got, select_no_hit) << trial;
        } else if (best < r * 0.9999) {
            EXPECT_NEAR(got, best, 1e-5 * std::max(1.0, best) + 1e-3) << trial;
        }
    }
}

TEST(ProximityTests, EdgeRules)
{
    PX_Point const s{0, 0, 0};
    PX_Point const one[1] = {{0, 0, 0}};
    EXPECT_EQ(prox_test_polyline(s, 10, 1, one), select_no_hit);  // one point never hits
    PX_Point const vertex_on_circle[2] = {{5, 0, 0}, {10, 0, 0}};
    EXPECT_FLOAT_EQ(prox_test_polyline(s, 5, 2, vertex_on_circle), 5.0f);
    // The strip's edge from the first to the third point is outside the
    // triangle test but found through the extra edges.
    PX_Point const strip[3] = {{-5, -5, 0}, {5, -5, 0}, {0, 0, 0}};
    EXPECT_FALSE(point_in_triangle(PX_Point{-2.5f, -2.5f, 0}, strip));
    EXPECT_FLOAT_EQ(prox_test_polytriangle(PX_Point{-2.5f, -2.5f, 0}, 1, 3, strip), 0.0f);
    EXPECT_FLOAT_EQ(prox_test_polytriangle(PX_Point{0, -2, 0}, 1, 3, strip), 0.0f);
    EXPECT_EQ(prox_test_polytriangle(s, 1, -3, strip), select_no_hit);
    EXPECT_EQ(prox_test_polytriangle(s, 1, 3, nullptr), select_no_hit);
}

TEST(ProximityTests, PointInTriangleTable)
{
    PX_Point const t[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    struct {
        PX_Point p;
        bool inside;
    } const cases[] = {
        {{2, 2, 0}, true},   {{20, 2, 0}, false}, {{5, 5, 0}, true},  // on the edge B-C
        {{5, 0, 0}, true},   {{0, 5, 0}, false},                      // on A-B inside, on A-C outside
        {{-1, 2, 0}, false}, {{0, 0, 0}, false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(point_in_triangle(c.p, t), c.inside) << c.p.x << "," << c.p.y;
    PX_Point const degenerate[3] = {{0, 0, 0}, {5, 5, 0}, {10, 10, 0}};
    EXPECT_FALSE(point_in_triangle(PX_Point{5, 5, 0}, degenerate));
}

PX_Int_Rectangle const box{0, 100, 0, 100};

TEST(AreaTests, PolylineTable)
{
    struct Case {
        char const* name;
        std::vector<PX_Point> points;
        float crossing;
        float window;
    } const cases[] = {
        {"all inside", {{10, 10, 5}, {20, 20, 3}, {30, 10, 4}}, 3, 3},
        {"on the border", {{0, 0, 7}, {100, 0, 8}}, 7, 7},
        {"through, ends outside", {{-50, 50, 0}, {150, 50, 10}}, 2.5f, select_no_hit},
        {"beyond one side", {{-50, 10, 0}, {-10, 90, 0}}, select_no_hit, select_no_hit},
        {"past a corner", {{-10, 90, 0}, {10, 120, 0}}, select_no_hit, select_no_hit},
        {"one end inside", {{50, 50, 4}, {150, 50, 1}}, 2.5f, select_no_hit},
        {"a single point outside", {{150, 50, 1}}, select_no_hit, select_no_hit},
    };
    for (Case const& c : cases) {
        int const n = static_cast<int>(c.points.size());
        EXPECT_FLOAT_EQ(area_test_polyline(box, n, c.points.data(), true), c.crossing) << c.name;
        EXPECT_FLOAT_EQ(area_test_polyline(box, n, c.points.data(), false), c.window) << c.name;
    }
    EXPECT_EQ(area_test_polyline(box, -3, nullptr, true), select_no_hit);
}

TEST(AreaTests, CornerTouchMissesAndLateEntryIsMeasuredFromTheOtherEnd)
{
    PX_Point const p{-10, 110, 0}, q{10, 90, 0};
    PX_Int_Rectangle const small{0, 0, 100, 100};
    EXPECT_EQ(select_clipped_polyline(small, &p, &q, false), select_no_hit);  // touches the corner only
    PX_Point const a{-990, 50, 100}, b{10, 50, 0};  // enters in the last hundredth
    float const v = select_clipped_polyline(box, &a, &b, false);
    EXPECT_NEAR(v, 0.0f, 1e-3);
}

TEST(AreaTests, LongPolylinesUseTheHeap)
{
    std::vector<PX_Point> line;
    for (int i = 0; i < 200; ++i)
        line.push_back({float(i - 50), 50.0f, float(200 - i)});
    EXPECT_FLOAT_EQ(area_test_polyline(box, 200, line.data(), true), 50.0f);
    EXPECT_EQ(area_test_polyline(box, 200, line.data(), false), select_no_hit);
}

TEST(AreaTests, StripHoldingTheRectangleTakesThePlaneDepth)
{
    // A sloped plane z = x / 10 covering the rectangle with two triangles.
    PX_Point const strip[4] = {{-1000, -1000, -100}, {1000, -1000, 100}, {-1000, 1000, -100}, {1000, 1000, 100}};
    EXPECT_NEAR(area_test_polytriangle(box, 4, strip, true), 0.0f, 1e-3);
    EXPECT_EQ(area_test_polytriangle(box, 4, strip, false), select_no_hit);
    PX_Point const inside[3] = {{10, 10, 3}, {20, 10, 2}, {10, 20, 1}};
    EXPECT_FLOAT_EQ(area_test_polytriangle(box, 3, inside, false), 1.0f);
}

TEST(AreaTests, PolygonContainingTheRectangle)
{
    PX_Point const big[4] = {{-10, -10, -4}, {110, -10, 0}, {110, 110, 0}, {-10, 110, 0}};
    EXPECT_FLOAT_EQ(area_test_polygon(box, 4, big, true), 4.0f);
    EXPECT_EQ(area_test_polygon(box, 4, big, false), select_no_hit);
    // The closing edge alone crosses the rectangle.
    PX_Point const open[4] = {{-10, 50, 2}, {-10, 150, 0}, {110, 150, 0}, {110, 50, 2}};
    EXPECT_FLOAT_EQ(area_test_polygon(box, 4, open, true), 2.0f);
}

TEST(AreaTests, RoundingSaturates)
{
    struct {
        float in;
        int32_t out;
    } const cases[] = {{0.4f, 0},   {0.5f, 1},      {-0.4f, 0},          {-0.6f, -1},     {2.5f, 3},
                       {3e9f, INT_MAX}, {-3e9f, INT_MIN}, {INFINITY, INT_MAX}, {std::nanf(""), INT_MIN}};
    for (auto const& c : cases)
        EXPECT_EQ(select_round(c.in), c.out) << c.in;
}

}  // namespace

namespace {

// Liang-Barsky in double precision: the depths where the segment enters and
// leaves the rectangle, or nothing.
bool clip_depths(PX_Int_Rectangle const& r, PX_Point a, PX_Point b, double& z)
{
    double t0, t1;
    if (!cgtest::clip_segment(a.x, a.y, b.x, b.y, r.left, r.right, r.bottom, r.top, t0, t1) || !(t0 < t1))
        return false;
    z = std::min(a.z + t0 * (double(b.z) - a.z), a.z + t1 * (double(b.z) - a.z));
    return true;
}

TEST(AreaTests, CrossingMatchesSegmentClippingOnSeededScenes)
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> coord(-50.0f, 250.0f), depth(0.0f, 100.0f);
    PX_Int_Rectangle const r{60, 140, 40, 170};
    int hits = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        PX_Point line[10];
        for (PX_Point& p : line)
            p = {coord(rng), coord(rng), depth(rng)};
        bool found = false;
        double best = 1e30;
        bool all_inside = true;
        for (int i = 0; i + 1 < 10; ++i) {
            double z;
            if (clip_depths(r, line[i], line[i + 1], z)) {
                found = true;
                best = std::min(best, z);
            }
        }
        for (PX_Point const& p : line)
            all_inside = all_inside && p.x >= r.left && p.x <= r.right && p.y >= r.bottom && p.y <= r.top;
        float const got = area_test_polyline(r, 10, line, true);
        ASSERT_EQ(got < select_no_hit, found) << trial;
        if (found) {
            ++hits;
            EXPECT_NEAR(got, best, 1e-3 * std::max(1.0, std::fabs(best))) << trial;
        }
        EXPECT_EQ(area_test_polyline(r, 10, line, false) < select_no_hit, all_inside) << trial;
    }
    EXPECT_GT(hits, 100);
}

}  // namespace
