// The mesh clipper: its buffer holding, classification of regions, cutting of
// points, lines and triangles, interpolation of fields and output assembly,
// checked against a Sutherland-Hodgman reference over random regions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "MeshTestBuffers.h"
#include "testing/vrx/PolygonClip.h"
#include "vrx/devices/Resources/Mesh/MeshClipping.h"

namespace devtest {
namespace {

using V = vec3<float>;
using Plane = vec4<float>;

struct Tri {
    V p[3];
};

V Sub(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Cross(const V& a, const V& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(const V& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float Value(const Plane& q, const V& p) { return q.x * p.x + q.y * p.y + q.z * p.z + q.w; }

class MeshClippingTest : public SystemCachesFixture {
protected:
    // Position, normal and object ID: 7 floats a vertex.
    AVertexFormat* Format7() { return Format({{0, 2}, {1, 2}, {6, 0}}); }

    // A bumpy (n+1) x (n+1) grid over [0, n] x [0, n] facing +z; normal
    // (0, 0, 1), object ID the vertex number.
    std::vector<float> GridVertices(int n) {
        std::vector<float> v;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const float x = static_cast<float>(i), y = static_cast<float>(j);
                v.insert(v.end(), {x, y, 0.2f * std::sin(3.0f * x) * std::cos(2.0f * y), 0, 0, 1,
                                   static_cast<float>(j * (n + 1) + i)});
            }
        return v;
    }
    std::vector<uint32_t> GridIndices(int n) {
        std::vector<uint32_t> t;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                t.insert(t.end(), {a, b, d, a, d, c});
            }
        return t;
    }
    // The triangles of a vertex list of stride 7, by index list.
    static std::vector<Tri> Triangles(const std::vector<float>& v, const std::vector<uint32_t>& indices) {
        std::vector<Tri> out;
        for (size_t k = 0; k + 2 < indices.size(); k += 3) {
            Tri t;
            for (int c = 0; c < 3; ++c) {
                const float* p = &v[indices[k + c] * 7];
                t.p[c] = {p[0], p[1], p[2]};
            }
            out.push_back(t);
        }
        return out;
    }
    std::vector<Tri> OutputTriangles(MeshClipping& clip) {
        std::vector<float> v = Floats(clip.OutputVertexBuffer());
        std::vector<uint32_t> indices;
        if (clip.OutputIndexBuffer())
            indices = IndexValues(clip.OutputIndexBuffer());
        else
            for (uint32_t i = 0; i < v.size() / 7; ++i) indices.push_back(i);
        return Triangles(v, indices);
    }
    static double Area(const std::vector<Tri>& tris) {
        double a = 0;
        for (const Tri& t : tris) a += 0.5 * Length(Cross(Sub(t.p[1], t.p[0]), Sub(t.p[2], t.p[0])));
        return a;
    }
    static double ReferenceArea(const std::vector<Tri>& tris, const std::vector<Plane>& planes) {
        double a = 0;
        for (const Tri& t : tris) {
            std::vector<cgtest::Point3> poly;
            for (const V& p : t.p) poly.push_back({p.x, p.y, p.z});
            a += cgtest::polygon_area(cgtest::clip_polygon(poly, &planes[0].x, static_cast<int>(planes.size())));
        }
        return a;
    }
    // Clips by each region in turn and finishes.
    bool Clip(MeshClipping& clip, AVertexBuffer* vb, AIndexBuffer* ib, EPrimitiveType type,
              std::vector<std::vector<Plane>> regions) {
        clip.Initialize(vb, ib, type);
        for (auto& r : regions) clip.ClipGeometry(static_cast<int>(r.size()), r.data());
        return clip.Finish();
    }
};

TEST_F(MeshClippingTest, AlgorithmBaseHoldsItsBuffersAndCreationParameters) {
    AutoPtr<AVertexBuffer> vb = Vertices(Format7(), {0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0});
    {
        MeshClipping never;  // destroyed without buffers
    }
    MeshClipping clip;
    clip.Initialize(vb.Get(), nullptr, VRX::Objects::kTriangleList);
    const int held = vb->RefCount();
    clip.Initialize(vb.Get(), nullptr, VRX::Objects::kTriangleList);
    EXPECT_EQ(vb->RefCount(), held);
    clip.Initialize(vb.Get(), nullptr, static_cast<EPrimitiveType>(7));  // ignored
    EXPECT_EQ(clip.InputPrimitiveType(), VRX::Objects::kTriangleList);

    clip.BufferCreationParameters(1, 3, kBufferStateSystem);
    Plane half{-1, 0, 0, 1};
    ASSERT_TRUE(clip.ClipGeometry(1, &half));
    ASSERT_TRUE(clip.Finish());
    AutoPtr<AVertexBuffer> first(clip.OutputVertexBuffer());
    EXPECT_EQ(first->Usage(), 1);
    clip.BufferCreationParameters(0, 3, kBufferStateSystem);
    ASSERT_TRUE(clip.Finish());
    EXPECT_NE(clip.OutputVertexBuffer(), first.Get());
    EXPECT_EQ(first->Usage(), 1);
    EXPECT_EQ(clip.OutputVertexBuffer()->Usage(), 0);
    EXPECT_EQ(clip.OutputPrimitiveType(), VRX::Objects::kTriangleList);
    ExpectBalanced({first.Get(), clip.OutputVertexBuffer()});
}

TEST_F(MeshClippingTest, RegionsAgainstTheBoundingBox) {
    AutoPtr<AVertexBuffer> vb = Vertices(Format7(), GridVertices(2));
    AutoPtr<AIndexBuffer> ib = Indices(GridIndices(2));
    MeshClipping clip;

    // Every plane holds the whole box: nothing to clip.
    clip.Initialize(vb.Get(), ib.Get(), VRX::Objects::kTriangleList);
    std::vector<Plane> around{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, -1, 5}};
    EXPECT_TRUE(clip.ClipGeometry(3, around.data()));
    EXPECT_TRUE(clip.Done());
    Plane cut{-1, 0, 0, 1};
    EXPECT_TRUE(clip.ClipGeometry(1, &cut));  // done: later regions change nothing
    EXPECT_TRUE(clip.Finish());
    EXPECT_EQ(clip.OutputVertexBuffer(), nullptr);
    EXPECT_EQ(clip.OutputIndexBuffer(), nullptr);

    // A region beyond one face of the box keeps nothing; a later region
    // still contributes.
    clip.Initialize(vb.Get(), ib.Get(), VRX::Objects::kTriangleList);
    std::vector<Plane> beyond{{1, 0, 0, -10}, {-1, 0, 0, 1}};
    EXPECT_FALSE(clip.ClipGeometry(2, beyond.data()));
    EXPECT_EQ(clip.OutputVertexCount(), 0);
    EXPECT_FALSE(clip.Finish());
    EXPECT_TRUE(clip.ClipGeometry(1, &cut));
    EXPECT_TRUE(clip.Finish());
    EXPECT_NE(clip.OutputVertexBuffer(), nullptr);

    // No planes, or no positions: done, or refused.
    clip.Initialize(vb.Get(), ib.Get(), VRX::Objects::kTriangleList);
    EXPECT_TRUE(clip.ClipGeometry(0, nullptr));
    AutoPtr<AVertexBuffer> normalsOnly = Vertices(Format({{1, 2}}), {0, 0, 1, 0, 0, 1, 0, 0, 1});
    clip.Initialize(normalsOnly.Get(), nullptr, VRX::Objects::kTriangleList);
    EXPECT_FALSE(clip.ClipGeometry(1, &cut));
    EXPECT_FALSE(clip.Finish());
    clip.Initialize(vb.Get(), ib.Get(), VRX::Objects::kTriangleList);
    EXPECT_FALSE(clip.ClipGeometry(1, nullptr));
    ExpectBalanced({clip.OutputVertexBuffer()});
}

TEST_F(MeshClippingTest, OneTriangleCutByOnePlane) {
    // Corner 1 lies beyond x = 1: a quadrilateral of two triangles remains.
    // Normals of lengths 1 and 2 meet at t = 0.5 with length sqrt(2); the
    // object ID at t = 0.5 comes from the second end.
    AutoPtr<AVertexBuffer> vb = Vertices(Format7(), {0, 0, 0, 1, 0, 0, 10,  //
                                                     2, 0, 0, 0, 2, 0, 20,  //
                                                     0, 2, 0, 0, 0, 1, 30});
    AutoPtr<AIndexBuffer> ib = Indices({0, 1, 2});
    MeshClipping clip;
    ASSERT_TRUE(Clip(clip, vb.Get(), ib.Get(), VRX::Objects::kTriangleList, {{{-1, 0, 0, 1}}}));
    const std::vector<float> v = Floats(clip.OutputVertexBuffer());
    ASSERT_EQ(v.size(), 4u * 7);
    const std::vector<Tri> tris = OutputTriangles(clip);
    ASSERT_EQ(tris.size(), 2u);
    EXPECT_NEAR(Area(tris), 1.5, 1e-6);
    for (const Tri& t : tris) EXPECT_GT(Cross(Sub(t.p[1], t.p[0]), Sub(t.p[2], t.p[0])).z, 0.0f);
    bool sawMiddle = false;
    for (size_t k = 0; k < 4; ++k) {
        const float* p = &v[k * 7];
        EXPECT_LE(p[0], 1.0f);
        if (p[0] == 1.0f && p[1] == 0.0f) {
            sawMiddle = true;
            EXPECT_NEAR(Length({p[3], p[4], p[5]}), std::sqrt(2.0f), 1e-5);
            EXPECT_NEAR(p[3] / p[4], 0.5f, 1e-6);
            EXPECT_EQ(p[6], 20.0f);
        }
    }
    EXPECT_TRUE(sawMiddle);
    ExpectBalanced({clip.OutputVertexBuffer(), clip.OutputIndexBuffer()});
}

TEST_F(MeshClippingTest, PlanesThroughVerticesKeepThemAndRegionsUnite) {
    AutoPtr<AVertexBuffer> vb = Vertices(Format7(), GridVertices(2));
    AutoPtr<AIndexBuffer> ib = Indices(GridIndices(2));
    MeshClipping clip;
    // x >= 1 passes through the middle column: its vertices stay, none is cut.
    ASSERT_TRUE(Clip(clip, vb.Get(), ib.Get(), VRX::Objects::kTriangleList, {{{1, 0, 0, -1}}}));
    EXPECT_EQ(clip.OutputVertexCount(), 6);
    EXPECT_EQ(IndexValues(clip.OutputIndexBuffer()).size(), 12u);

    // x <= 1 and x >= 1: each region keeps its half; the middle column twice.
    ASSERT_TRUE(Clip(clip, vb.Get(), ib.Get(), VRX::Objects::kTriangleList, {{{-1, 0, 0, 1}}, {{1, 0, 0, -1}}}));
    EXPECT_EQ(clip.OutputVertexCount(), 12);
    const std::vector<uint32_t> all = GridIndices(2);
    EXPECT_NEAR(Area(OutputTriangles(clip)), Area(Triangles(GridVertices(2), all)), 1e-5);
    ExpectBalanced({clip.OutputVertexBuffer(), clip.OutputIndexBuffer()});
}

TEST_F(MeshClippingTest, UnreferencedVerticesNeverReachTheOutput) {
    // Vertex 3 is far away and unused; a region holding only it keeps nothing.
    AutoPtr<AVertexBuffer> vb = Vertices(Format7(), {0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0,
                                                     0, 0, 1, 2, 50, 0, 0, 0, 0, 1, 3});
    AutoPtr<AIndexBuffer> ib = Indices({0, 1, 2});
    MeshClipping clip;
    clip.Initialize(vb.Get(), ib.Get(), VRX::Objects::kTriangleList);
    Plane far{1, 0, 0, -10};
    EXPECT_FALSE(clip.ClipGeometry(1, &far));
    Plane left{-1, 0, 0, 0.5f};
    EXPECT_TRUE(clip.ClipGeometry(1, &left));
    ASSERT_TRUE(clip.Finish());
    const std::vector<float> v = Floats(clip.OutputVertexBuffer());
    for (size_t k = 0; k < v.size(); k += 7) EXPECT_LE(v[k], 0.5f);
    ExpectBalanced({clip.OutputVertexBuffer(), clip.OutputIndexBuffer()});
}

TEST_F(MeshClippingTest, PointListsKeepOrDropWholePoints) {
    AutoPtr<AVertexBuffer> vb = Vertices(Format({{0, 2}}), {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0});
    MeshClipping clip;
    std::vector<Plane> band{{1, 0, 0, -0.5f}, {-1, 0, 0, 2}};
    ASSERT_TRUE(Clip(clip, vb.Get(), nullptr, VRX::Objects::kPointList, {band}));
    EXPECT_EQ(Floats(clip.OutputVertexBuffer()), (std::vector<float>{1, 0, 0, 2, 0, 0}));
    EXPECT_EQ(clip.OutputIndexBuffer(), nullptr);
    EXPECT_EQ(clip.OutputPrimitiveType(), VRX::Objects::kPointList);

    // Each point outside one plane or another: nothing is kept.
    std::vector<Plane> apart{{1, 0, 0, -0.5f}, {-1, 0, 0, 0.25f}};
    clip.Initialize(vb.Get(), nullptr, VRX::Objects::kPointList);
    EXPECT_FALSE(clip.ClipGeometry(2, apart.data()));
    EXPECT_FALSE(clip.Finish());
    ExpectBalanced();
}

TEST_F(MeshClippingTest, Lines) {
    // Five points on the x axis at 0..4, and three off it.
    AutoPtr<AVertexBuffer> vb = Vertices(Format({{0, 2}}), {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0,  //
                                                            2, 5, 0, 0, 1, 0, 2, -1, 0});
    struct Case {
        const char* name;
        EPrimitiveType type;
        std::vector<uint32_t> indices;
        std::vector<Plane> region;
        std::vector<float> xs;  // x of each output index, in order
    } cases[] = {
        {"strip cut at 2.5", VRX::Objects::kLineStrip, {0, 1, 2, 3, 4}, {{-1, 0, 0, 2.5f}}, {0, 1, 1, 2, 2, 2.5f}},
        {"list ignores the odd index", VRX::Objects::kLineList, {0, 1, 3, 4, 2}, {{-1, 0, 0, 3.5f}}, {0, 1, 3, 3.5f}},
        // Both ends outside different planes; the middle part survives.
        {"through the band", VRX::Objects::kLineList, {0, 4}, {{1, 0, 0, -1}, {-1, 0, 0, 3}}, {1, 3}},
        // (0, 1) to (2, -1) touches the corner (1, 0) of x >= 1, y >= 0 only: dropped.
        {"touching", VRX::Objects::kLineList, {6, 7, 2, 3}, {{1, 0, 0, -1}, {0, 1, 0, 0}}, {2, 3}},
    };
    for (auto& c : cases) {
        AutoPtr<AIndexBuffer> ib = Indices(c.indices);
        MeshClipping clip;
        ASSERT_TRUE(Clip(clip, vb.Get(), ib.Get(), c.type, {c.region})) << c.name;
        EXPECT_EQ(clip.OutputPrimitiveType(), VRX::Objects::kLineList) << c.name;
        const std::vector<float> v = Floats(clip.OutputVertexBuffer());
        std::vector<float> xs;
        for (uint32_t i : IndexValues(clip.OutputIndexBuffer())) xs.push_back(v[i * 3]);
        EXPECT_EQ(xs, c.xs) << c.name;
        ExpectBalanced({clip.OutputVertexBuffer(), clip.OutputIndexBuffer()});
    }
}

TEST_F(MeshClippingTest, OutputIndexWidth) {
    // Segments (0, 1) repeated, and one segment (0, 2) cut by x >= -0.5.
    AutoPtr<AVertexBuffer> vb = Vertices(Format({{0, 2}}), {0, 0, 0, 1, 0, 0, -1, 0, 0});
    for (int total : {65278, 65280}) {
        std::vector<uint32_t> indices;
        while (static_cast<int>(indices.size()) < total - 2) indices.insert(indices.end(), {0, 1});
        indices.insert(indices.end(), {0, 2});
        AutoPtr<AIndexBuffer> ib = Indices(indices);
        MeshClipping clip;
        ASSERT_TRUE(Clip(clip, vb.Get(), ib.Get(), VRX::Objects::kLineList, {{{1, 0, 0, 0.5f}}}));
        ASSERT_EQ(clip.OutputIndexBuffer()->ElementCount(), total);
        EXPECT_EQ(clip.OutputIndexBuffer()->ElementSizeBytes(), total > 65279 ? 4 : 2) << total;
        EXPECT_EQ(IndexValues(clip.OutputIndexBuffer()).back(), 2u);
    }
    ExpectBalanced();
}

TEST_F(MeshClippingTest, FacePointsWherePlanesMeetInsideATriangle) {
    // A large triangle with a colour per corner (usage 7, one float).
    AutoPtr<AVertexBuffer> vb = Vertices(Format({{0, 2}, {7, 0}}), {0, 0, 0, 0,  //
                                                                     9, 0, 0, 9,  //
                                                                     0, 9, 0, 18});
    AutoPtr<AIndexBuffer> ib = Indices({0, 1, 2});
    auto colourAt = [](float x, float y) { return x + 2 * y; };  // linear over the triangle
    struct Case {
        const char* name;
        std::vector<Plane> region;
        double area;
        bool facePoint;  // an output vertex lies off every edge
    } cases[] = {
        // x <= 1 and y <= 1 meet at (1, 1) inside the triangle.
        {"two planes", {{-1, 0, 0, 1}, {0, -1, 0, 1}}, 1.0, true},
        // A small triangle strictly inside: every corner outside some plane.
        {"three planes", {{0, 1, 0, -1}, {1, 0, 0, -1}, {-1, -1, 0, 4}}, 2.0, true},
        // A band between parallel planes never makes a face point.
        {"parallel planes", {{1, 0, 0, -1}, {-1, 0, 0, 2}}, 7.5, false},
    };
    for (auto& c : cases) {
        for (bool indexed : {true, false}) {
            MeshClipping clip;
            ASSERT_TRUE(Clip(clip, vb.Get(), indexed ? ib.Get() : nullptr, VRX::Objects::kTriangleList, {c.region}))
                << c.name;
            const std::vector<float> v = Floats(clip.OutputVertexBuffer());
            std::vector<uint32_t> indices;
            if (indexed)
                indices = IndexValues(clip.OutputIndexBuffer());
            else
                for (uint32_t i = 0; i < v.size() / 4; ++i) indices.push_back(i);
            double area = 0;
            for (size_t k = 0; k + 2 < indices.size(); k += 3) {
                V p[3];
                for (int j = 0; j < 3; ++j) p[j] = {v[indices[k + j] * 4], v[indices[k + j] * 4 + 1], 0};
                const V n = Cross(Sub(p[1], p[0]), Sub(p[2], p[0]));
                EXPECT_GE(n.z, 0.0f) << c.name;
                area += 0.5 * n.z;
            }
            EXPECT_NEAR(area, c.area, 1e-5) << c.name << indexed;
            bool off = false;
            for (size_t k = 0; k < v.size(); k += 4) {
                const float x = v[k], y = v[k + 1];
                for (const Plane& q : c.region) EXPECT_GE(Value(q, {x, y, 0}), -1e-4f) << c.name;
                EXPECT_NEAR(v[k + 3], colourAt(x, y), 1e-4) << c.name;
                off = off || (x > 1e-4f && y > 1e-4f && std::fabs(x + y - 9) > 1e-4f);
            }
            EXPECT_EQ(off, c.facePoint) << c.name;
            ExpectBalanced({clip.OutputVertexBuffer(), clip.OutputIndexBuffer()});
        }
    }
}

TEST_F(MeshClippingTest, RandomRegionsMatchTheReferenceClipper) {
    const int n = 6;
    const std::vector<float> grid = GridVertices(n);
    const std::vector<uint32_t> list = GridIndices(n);
    // The same grid as rows of strips and as a list without indices.
    std::vector<uint32_t> strip;
    std::vector<float> loose;
    for (uint32_t i : list) loose.insert(loose.end(), grid.begin() + i * 7, grid.begin() + i * 7 + 7);
    for (int i = 0; i <= n; ++i) strip.insert(strip.end(), {static_cast<uint32_t>(i + n + 1), static_cast<uint32_t>(i)});
    AutoPtr<AVertexBuffer> vb = Vertices(Format7(), grid);
    AutoPtr<AVertexBuffer> looseVb = Vertices(Format7(), loose);
    AutoPtr<AIndexBuffer> ib = Indices(list);
    AutoPtr<AIndexBuffer> ib16 = Indices(list, true);
    AutoPtr<AIndexBuffer> stripIb = Indices(strip);
    const std::vector<Tri> all = Triangles(grid, list);
    std::vector<Tri> firstRow;
    for (int i = 0; i < n; ++i) {
        firstRow.push_back(all[2 * i]);
        firstRow.push_back(all[2 * i + 1]);
    }

    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), offset(0.5f, 5.5f);
    for (int round = 0; round < 120; ++round) {
        const int count = 1 + round % 5;
        std::vector<Plane> region;
        for (int i = 0; i < count; ++i) {
            V nrm{unit(random), unit(random), 0.3f * unit(random)};
            const float l = Length(nrm);
            nrm = {nrm.x / l, nrm.y / l, nrm.z / l};
            const V through{offset(random), offset(random), 0};
            region.push_back({nrm.x, nrm.y, nrm.z, -(nrm.x * through.x + nrm.y * through.y)});
        }
        struct Layout {
            AVertexBuffer* vb;
            AIndexBuffer* ib;
            EPrimitiveType type;
            const std::vector<Tri>* input;
        } layouts[] = {{vb.Get(), ib.Get(), VRX::Objects::kTriangleList, &all},
                       {vb.Get(), ib16.Get(), VRX::Objects::kTriangleList, &all},
                       {looseVb.Get(), nullptr, VRX::Objects::kTriangleList, &all},
                       {vb.Get(), stripIb.Get(), VRX::Objects::kTriangleStrip, &firstRow}};
        for (const Layout& l : layouts) {
            const double reference = ReferenceArea(*l.input, region);
            MeshClipping clip;
            clip.Initialize(l.vb, l.ib, l.type);
            const bool kept = clip.ClipGeometry(count, region.data());
            if (!kept) {
                EXPECT_LT(reference, 1e-6) << round;
                continue;
            }
            ASSERT_TRUE(clip.Finish());
            if (clip.Done()) {
                EXPECT_NEAR(reference, Area(*l.input), 1e-4) << round;
                continue;
            }
            const std::vector<Tri> out = OutputTriangles(clip);
            EXPECT_NEAR(Area(out), reference, 1e-3 * (1 + reference)) << "round " << round << " planes " << count;
            for (const Tri& t : out) {
                EXPECT_GE(Cross(Sub(t.p[1], t.p[0]), Sub(t.p[2], t.p[0])).z, -1e-5f) << round;
                for (const V& p : t.p)
                    for (const Plane& q : region) EXPECT_GE(Value(q, p), -1e-4f) << round;
            }
            ExpectBalanced({clip.OutputVertexBuffer(), clip.OutputIndexBuffer()});
        }
    }
}

TEST_F(MeshClippingTest, StripsReadOddTrianglesWithSwappedCorners) {
    AutoPtr<AVertexBuffer> vb = Vertices(Format7(), GridVertices(2));
    AutoPtr<AIndexBuffer> ib = Indices({3, 0, 4, 1, 5, 2});
    MeshClipping clip;
    ASSERT_TRUE(Clip(clip, vb.Get(), ib.Get(), VRX::Objects::kTriangleStrip, {{{-1, 0, 0, 1.5f}}}));
    EXPECT_EQ(clip.OutputPrimitiveType(), VRX::Objects::kTriangleList);
    for (const Tri& t : OutputTriangles(clip)) EXPECT_GT(Cross(Sub(t.p[1], t.p[0]), Sub(t.p[2], t.p[0])).z, 0.0f);
    ExpectBalanced({clip.OutputVertexBuffer(), clip.OutputIndexBuffer()});
}

TEST_F(MeshClippingTest, SeededBadMeshesAreRefusedOrClippedSoundly) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<float> positions;
        std::vector<uint32_t> indices;
        EPrimitiveType type;
        bool refused;
    } cases[] = {
        {"index past the vertices", {0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 1, 7}, VRX::Objects::kTriangleList, true},
        {"huge index", {0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 0xFFFFFFFFu, 1}, VRX::Objects::kLineStrip, true},
        {"NaN position", {0, 0, 0, 2, 0, 0, nan, 1, 0, 0, 2, 0}, {0, 1, 2, 0, 1, 3}, VRX::Objects::kTriangleList,
         false},
        {"degenerate and repeated corners", {0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 1, 2, 0, 0, 3, 1, 1, 1},
         VRX::Objects::kTriangleList, false},
        {"strip of two", {0, 0, 0, 2, 0, 0}, {0, 1}, VRX::Objects::kTriangleStrip, false},
        {"strip of none", {0, 0, 0, 2, 0, 0}, {}, VRX::Objects::kTriangleStrip, false},
        {"partial triangle", {0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 1, 2, 1}, VRX::Objects::kTriangleList, false},
        // Three triangles on one edge, and coincident vertices.
        {"edge of three triangles", {0, 0, 0, 2, 0, 0, 1, 2, 0, 1, -2, 0, 1, 0, 2, 1, 2, 0},
         {0, 1, 2, 1, 0, 3, 0, 1, 4, 2, 1, 5}, VRX::Objects::kTriangleList, false},
    };
    std::mt19937 random(77);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (auto& c : cases) {
        for (int round = 0; round < 12; ++round) {
            // The half space x <= 1 first, then random regions of 1 to 3 planes.
            std::vector<Plane> region{{-1, 0, 0, 1}};
            if (round > 0) {
                region.clear();
                for (int i = 0; i <= round % 3; ++i)
                    region.push_back({unit(random), unit(random), unit(random), unit(random)});
            }
            AutoPtr<AVertexBuffer> vb = Vertices(Format({{0, 2}}), c.positions);
            AutoPtr<AIndexBuffer> ib = c.indices.empty() ? AutoPtr<AIndexBuffer>() : Indices(c.indices);
            MeshClipping clip;
            clip.Initialize(vb.Get(), ib.Get(), c.type);
            const bool kept = clip.ClipGeometry(static_cast<int>(region.size()), region.data());
            if (c.refused) {
                if (round == 0) {
                    EXPECT_FALSE(kept) << c.name;
                    EXPECT_EQ(clip.OutputVertexCount(), 0) << c.name;
                    EXPECT_FALSE(clip.Finish()) << c.name;
                }
            } else if (clip.Finish() && clip.OutputVertexBuffer()) {
                const std::vector<float> v = Floats(clip.OutputVertexBuffer());
                for (size_t k = 0; k < v.size(); k += 3) {
                    const V p{v[k], v[k + 1], v[k + 2]};
                    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) continue;
                    for (const Plane& q : region) EXPECT_GE(Value(q, p), -1e-4f) << c.name << " " << round;
                }
                if (clip.OutputIndexBuffer()) {
                    for (uint32_t i : IndexValues(clip.OutputIndexBuffer())) EXPECT_LT(i, v.size() / 3) << c.name;
                }
            }
            ExpectBalanced({clip.OutputVertexBuffer(), clip.OutputIndexBuffer()});
        }
    }
}

}  // namespace
}  // namespace devtest
