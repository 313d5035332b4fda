#include "select/Polygon_Wings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Wings of one outline, released with the fixture.
class Wings {
public:
    Wings(std::vector<PX_Point> points, bool closed, int set_id) : m_points(std::move(points))
    {
        m_count = create_wings(static_cast<int>(m_points.size()), m_points.data(), closed, set_id, &m_wings);
    }
    ~Wings() { free_wings(m_count, m_wings); }
    Wings(Wings const&) = delete;
    Wings& operator=(Wings const&) = delete;
    int count() const { return m_count; }
    wing** get() const { return m_wings; }

private:
    std::vector<PX_Point> m_points;
    wing** m_wings = nullptr;
    int m_count = 0;
};

bool meets(Wings const& primitive, Wings const& region, bool window)
{
    return intersect_wings(primitive.count(), primitive.get(), region.count(), region.get(), window);
}

std::vector<PX_Point> square(float x0, float y0, float x1, float y1)
{
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

TEST(PolygonWings, ConstructionSortsBottomToTopWithKinds)
{
    Wings w({{0, 0, 0}, {10, 5, 0}, {0, 10, 0}, {-10, 5, 0}}, true, 1);
    ASSERT_EQ(w.count(), 4);
    int const kinds[] = {3, 1, 2, 0};
    float const ys[] = {0, 5, 5, 10};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w.get()[i]->left_point->y, ys[i]) << i;
        EXPECT_EQ(w.get()[i]->fill_id, 1);
        if (i == 0 || i == 3) {
            EXPECT_EQ(w.get()[i]->kind, kinds[i]) << i;
        }
    }
    // The bottom vertex's left side is its left edge.
    EXPECT_LT(w.get()[0]->left_other->x, w.get()[0]->right_other->x);
}

TEST(PolygonWings, OpenLineWithEndsAtOneHeightHasAGap)
{
    Wings w({{0, 0, 0}, {5, 10, 0}, {10, 0, 0}}, false, 2);
    ASSERT_EQ(w.count(), 2);
    wing const* bottom = w.get()[0];
    EXPECT_FALSE(bottom->solid);
    EXPECT_EQ(bottom->gap_from, 0.0f);
    EXPECT_EQ(bottom->gap_to, 10.0f);
    EXPECT_EQ(bottom->fill_id, 0);
}

TEST(PolygonWings, EmptyInputMakesNoWings)
{
    wing** out = reinterpret_cast<wing**>(1);
    EXPECT_EQ(create_wings(0, nullptr, true, 1, &out), 0);
    EXPECT_EQ(out, nullptr);
    PX_Point p{0, 0, 0};
    EXPECT_EQ(create_wings(-3, &p, true, 1, &out), 0);
    free_wings(0, out);
    EXPECT_FALSE(intersect_wings(0, nullptr, 0, nullptr, false));
}

TEST(PolygonWings, SegmentIntersectionRules)
{
    PX_Point const a{0, 0, 0}, b{10, 10, 0}, c{0, 10, 0}, d{10, 0, 0}, e{20, 20, 0}, f{5, 5, 0};
    PX_Point out{};
    EXPECT_EQ(intersect_2d_line_segments(&a, &b, &c, &d, &out), 1);
    EXPECT_FLOAT_EQ(out.x, 5.0f);
    EXPECT_FLOAT_EQ(out.y, 5.0f);
    EXPECT_EQ(intersect_2d_line_segments(&a, &b, &d, &b, nullptr), 0);  // shared end by address
    EXPECT_EQ(intersect_2d_line_segments(&a, &b, &a, &d, nullptr), 0);
    EXPECT_EQ(intersect_2d_line_segments(&a, &b, &f, &e, nullptr), -1);  // collinear overlap
    PX_Point const g{11, 0, 0}, h{20, 5, 0};
    EXPECT_EQ(intersect_2d_line_segments(&a, &b, &g, &h, nullptr), 0);
    PX_Point const b2{10, 10, 0};
    EXPECT_EQ(intersect_2d_line_segments(&a, &b, &b2, &d, nullptr), 1);  // equal end by value meets
}

struct Case {
    char const* name;
    std::vector<PX_Point> primitive;
    bool primitive_closed;
    std::vector<PX_Point> region;
    bool region_closed;
    bool crossing;
    bool window;
};

TEST(PolygonWings, SweepDecisionTable)
{
    std::vector<PX_Point> const region = square(0, 0, 100, 100);
    Case const cases[] = {
        {"dot inside", {{50, 50, 0}}, true, region, true, true, true},
        {"dot outside", {{150, 50, 0}}, true, region, true, false, false},
        {"segment across the boundary", {{50, 50, 0}, {150, 60, 0}}, false, region, true, true, false},
        {"segment inside", {{20, 30, 0}, {60, 70, 0}}, false, region, true, true, true},
        {"segment outside", {{120, 30, 0}, {160, 70, 0}}, false, region, true, false, false},
        {"segment through, ends outside", {{-10, 50, 0}, {110, 55, 0}}, false, region, true, true, false},
        {"primitive containing the region", square(-10, -10, 110, 110), true, region, true, true, false},
        {"triangle inside", {{10, 10, 0}, {90, 10, 0}, {50, 90, 0}}, true, region, true, true, true},
        {"primitive wholly above", square(10, 120, 20, 130), true, region, true, false, false},
        {"primitive wholly below", square(10, -30, 20, -20), true, region, true, false, false},
        {"concave region, primitive in the notch",
         {{45, 70, 0}, {55, 70, 0}, {50, 90, 0}}, true,
         {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {50, 50, 0}, {0, 100, 0}}, true, false, false},
        {"fence crossing a polyline", {{50, 0, 0}, {50, 100, 0}}, false,
         {{0, 40, 0}, {100, 60, 0}}, false, true, false},
        {"fence beside a polyline", {{50, 0, 0}, {50, 100, 0}}, false,
         {{60, 40, 0}, {100, 60, 0}}, false, false, false},
        {"filled primitive holding a fence", square(0, 0, 100, 100), true,
         {{20, 40, 0}, {80, 60, 0}}, false, true, false},
    };
    for (Case const& c : cases) {
        Wings p(c.primitive, c.primitive_closed, 2);
        Wings r(c.region, c.region_closed, 1);
        EXPECT_EQ(meets(p, r, false), c.crossing) << c.name << " (crossing)";
        EXPECT_EQ(meets(p, r, true), c.window) << c.name << " (window)";
    }
}

// Brute force in double precision for simple convex shapes in general position.
bool segments_meet(PX_Point a, PX_Point b, PX_Point c, PX_Point d)
{
    auto orient = [](PX_Point p, PX_Point q, PX_Point r) {
        double v = (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
        return (v > 0) - (v < 0);
    };
    return orient(a, b, c) * orient(a, b, d) <= 0 && orient(c, d, a) * orient(c, d, b) <= 0;
}

bool inside_convex(PX_Point p, std::vector<PX_Point> const& poly)
{
    int sign = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        PX_Point a = poly[i], b = poly[(i + 1) % poly.size()];
        double v = (double(b.x) - a.x) * (double(p.y) - a.y) - (double(b.y) - a.y) * (double(p.x) - a.x);
        int s = (v > 0) - (v < 0);
        if (s != 0) {
            if (sign != 0 && s != sign)
                return false;
            sign = s;
        }
    }
    return true;
}

TEST(PolygonWings, PolylinesAgainstTriangleMatchBruteForce)
{
    std::mt19937 rng(4711);
    std::uniform_real_distribution<float> coord(0.0f, 100.0f);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<PX_Point> tri = {{coord(rng), coord(rng), 0}, {coord(rng), coord(rng), 0}, {coord(rng), coord(rng), 0}};
        std::vector<PX_Point> line;
        int const n = 2 + trial % 4;
        for (int i = 0; i < n; ++i)
            line.push_back({coord(rng), coord(rng), 0});
        bool any_edge = false;
        for (int i = 0; i + 1 < n; ++i)
            for (int k = 0; k < 3; ++k)
                any_edge = any_edge || segments_meet(line[i], line[i + 1], tri[k], tri[(k + 1) % 3]);
        bool all_inside = true;
        for (PX_Point const& p : line)
            all_inside = all_inside && inside_convex(p, tri);
        Wings p(line, false, 2);
        Wings r(tri, true, 1);
        EXPECT_EQ(meets(p, r, false), any_edge || all_inside) << trial;
        EXPECT_EQ(meets(p, r, true), all_inside && !any_edge) << trial;
    }
}

TEST(PolygonWings, BadPointsNeverCrash)
{
    float const nan = std::nanf("");
    std::vector<std::vector<PX_Point>> inputs = {
        {{nan, 0, 0}, {10, nan, 0}, {5, 5, 0}},
        {{INFINITY, 0, 0}, {-INFINITY, 10, 0}, {0, 2147483648.0f, 0}},
        {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}},
        {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}},
    };
    Wings region(square(0, 0, 100, 100), true, 1);
    for (auto const& in : inputs)
        for (bool closed : {true, false}) {
            Wings p(in, closed, 2);
            (void)meets(p, region, false);
            (void)meets(p, region, true);
        }
}

}  // namespace
