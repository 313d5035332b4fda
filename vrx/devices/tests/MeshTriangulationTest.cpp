// Polygon triangulation: quadrilateral splits, alternating ears of convex
// polygons, ear clipping of concave and degenerate ones, polygon-edge flags
// and refused input.

#include <cmath>

#include "MeshTestSupport.h"
#include "vrx/devices/Resources/Mesh/MeshSupplement.h"

namespace devtest {
namespace {

class MeshTriangulationTest : public MeshFixture {
protected:
    // Positions in the XY plane; the polygon uses vertices 0 .. n-1.
    static AutoPtr<AVertexBuffer> Plane(std::vector<std::pair<float, float>> xy) {
        std::vector<float> xyz;
        for (auto [x, y] : xy) xyz.insert(xyz.end(), {x, y, 0});
        return Positions(xyz);
    }
    struct Result {
        bool ok;
        std::vector<int> triangles;
        std::vector<bool> edges;
    };
    static Result Run(AVertexBuffer* vb, int n) {
        std::vector<int> polygon(n);
        for (int i = 0; i < n; ++i) polygon[i] = i;
        std::vector<int> out(3 * (n - 2) > 0 ? 3 * (n - 2) : 3, -1);
        BitArray edges;
        Result r;
        r.ok = MeshSupplement::TriangulatePolygon(vb, n, polygon.data(), out.data(), static_cast<int>(out.size()),
                                                  &edges);
        r.triangles = out;
        for (int i = 0; i < edges.Length(); ++i) r.edges.push_back(edges.Bit(i));
        return r;
    }
    // Twice the signed area of triangle t in the XY plane.
    static float Area2(const std::vector<std::pair<float, float>>& xy, const std::vector<int>& tri, int t) {
        auto [ax, ay] = xy[tri[3 * t]];
        auto [bx, by] = xy[tri[3 * t + 1]];
        auto [cx, cy] = xy[tri[3 * t + 2]];
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    }
};

TEST_F(MeshTriangulationTest, QuadrilateralsSplitAlongTheShorterDiagonal) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> xy;
        std::vector<int> triangles;
    };
    const Case cases[] = {
        {"square: equal diagonals", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 2, 2, 3, 0}},
        {"0-2 shorter", {{0, 0}, {1, -2}, {2, 0}, {1, 2}}, {0, 1, 2, 2, 3, 0}},
        {"1-3 much shorter", {{0, 0}, {2, -0.5f}, {4, 0}, {2, 0.5f}}, {1, 2, 3, 3, 0, 1}},
        {"reflex corner at 1", {{0, 0}, {1, 0.2f}, {2, 0}, {1, 2}}, {1, 2, 3, 3, 0, 1}},
    };
    for (const Case& c : cases) {
        AutoPtr<AVertexBuffer> vb = Plane(c.xy);
        const Result r = Run(vb.Get(), 4);
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.triangles, c.triangles) << c.name;
        EXPECT_EQ(r.edges, (std::vector<bool>{true, true, false, true, true, false})) << c.name;
        EXPECT_TRUE(Unmapped(vb.Get()));
    }
}

TEST_F(MeshTriangulationTest, ConvexPolygonsCutAlternateEars) {
    AutoPtr<AVertexBuffer> pentagon = Plane({{0, 0}, {2, 0}, {3, 1.5f}, {1, 3}, {-1, 1.5f}});
    Result r = Run(pentagon.Get(), 5);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(std::vector<int>(r.triangles.begin(), r.triangles.begin() + 3), (std::vector<int>{0, 1, 2}));
    std::vector<std::pair<float, float>> hex;
    for (int i = 0; i < 6; ++i) hex.push_back({std::cos(i * 3.14159265f / 3), std::sin(i * 3.14159265f / 3)});
    AutoPtr<AVertexBuffer> hexagon = Plane(hex);
    r = Run(hexagon.Get(), 6);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(std::vector<int>(r.triangles.begin(), r.triangles.begin() + 6), (std::vector<int>{0, 1, 2, 2, 3, 4}));
    // The last quad (4, 5, 0, 2): diagonals 4-0 and 5-2; 4-0 is shorter.
    EXPECT_EQ(std::vector<int>(r.triangles.begin() + 6, r.triangles.end()), (std::vector<int>{4, 5, 0, 0, 2, 4}));
    EXPECT_EQ(r.edges, (std::vector<bool>{true, true, false, true, true, false, true, true, false, false, false,
                                          false}));
}

TEST_F(MeshTriangulationTest, ConcavePolygonsAreEarClipped) {
    // An L-shaped hexagon with one reflex corner (at position 3).
    const std::vector<std::pair<float, float>> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    AutoPtr<AVertexBuffer> vb = Plane(l);
    const Result r = Run(vb.Get(), 6);
    ASSERT_TRUE(r.ok);
    float area = 0;
    for (int t = 0; t < 4; ++t) {
        EXPECT_GT(Area2(l, r.triangles, t), 0.0f) << t;  // the polygon's winding
        area += Area2(l, r.triangles, t);
    }
    EXPECT_FLOAT_EQ(area, 6.0f);  // twice the L's area: no overlap, no gap
    int polygonEdges = 0;
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 3; ++k) {
            const int a = r.triangles[3 * t + k], b = r.triangles[3 * t + (k + 1) % 3];
            EXPECT_EQ(r.edges[3 * t + k], b == (a + 1) % 6) << t << ":" << k;
            polygonEdges += r.edges[3 * t + k];
        }
    EXPECT_EQ(polygonEdges, 6);

    // Three collinear positions are not strictly convex; all collinear
    // positions still give n - 2 triangles.
    AutoPtr<AVertexBuffer> collinear = Plane({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}});
    EXPECT_TRUE(Run(collinear.Get(), 5).ok);
    AutoPtr<AVertexBuffer> line = Plane({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    const Result flat = Run(line.Get(), 5);
    ASSERT_TRUE(flat.ok);
    for (int v : flat.triangles) EXPECT_GE(v, 0);
}

TEST_F(MeshTriangulationTest, TrianglesAndRefusals) {
    AutoPtr<AVertexBuffer> vb = Plane({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 2}});
    const int tri[] = {2, 0, 1};
    int out[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_TRUE(MeshSupplement::TriangulatePolygon(vb.Get(), 3, tri, out, 3, nullptr));
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{2, 0, 1}));
    int untouched[3] = {-1, -1, -1};
    EXPECT_TRUE(MeshSupplement::TriangulatePolygon(vb.Get(), 3, tri, untouched, 2, nullptr));
    EXPECT_EQ(untouched[0], -1);

    const int quad[] = {0, 1, 2, 3};
    const int outside[] = {0, 1, 2, 7};
    int small[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_FALSE(MeshSupplement::TriangulatePolygon(vb.Get(), 4, quad, small, 5, nullptr));  // capacity
    EXPECT_FALSE(MeshSupplement::TriangulatePolygon(vb.Get(), 4, outside, small, 6, nullptr));
    EXPECT_EQ(small[0], -1);
    EXPECT_FALSE(MeshSupplement::TriangulatePolygon(vb.Get(), 2, quad, small, 6, nullptr));
    EXPECT_FALSE(MeshSupplement::TriangulatePolygon(nullptr, 4, quad, small, 6, nullptr));
    AutoPtr<AVertexBuffer> noPositions = Vertices(Format({{1, 2}}), 4, {});
    EXPECT_FALSE(MeshSupplement::TriangulatePolygon(noPositions.Get(), 4, quad, small, 6, nullptr));
}

}  // namespace
}  // namespace devtest
