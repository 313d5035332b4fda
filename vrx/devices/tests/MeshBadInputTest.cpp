// Seeded damaged meshes through the supplement, the mesh data and every
// channel, silhouettes, edge detection and triangulation: out-of-range
// indices, degenerate and repeated-corner triangles, coincident vertices,
// NaN positions, short strips. Oracle: no sanitizer report, every mapping
// balanced, a refused call leaves its buffer unchanged. Edge matching on a
// large manifold mesh does not depend on how the triangles are split.

#include <oneapi/tbb/global_control.h>

#include <limits>
#include <random>

#include "MeshTestSupport.h"
#include "vrx/devices/Resources/Mesh/MeshDualVerticesChannel.h"
#include "vrx/devices/Resources/Mesh/MeshEdgeDetectionChannel.h"
#include "vrx/devices/Resources/Mesh/MeshEdgeMatchChannel.h"
#include "vrx/devices/Resources/Mesh/MeshPolygonEdgeChannel.h"
#include "vrx/devices/geometry/IndexBufferBuilder.h"

namespace devtest {
namespace {

class MeshBadInputTest : public MeshFixture {};

TEST_F(MeshBadInputTest, SeededMeshesStaySound) {
    const wchar_t* channels[] = {L"MeshVertexFaceChannel",       L"MeshVertexIDChannel",
                                 L"MeshEdgeMatchChannel",        L"MeshPolygonEdgeChannel",
                                 L"MeshPolygonEdgeSeamIDChannel", L"MeshPolygonIDChannel",
                                 L"MeshPolygonPerimeterChannel", L"MeshVertexIDPolygonChannel",
                                 L"MeshDualVerticesChannel",     L"MeshEdgeDetectionChannel"};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AVertexFormat* withNormals = Format({{0, 2}, {1, 2}});
    AVertexFormat* required = Format({{0, 2}, {1, 2}, {3, 2}, {4, 2}, {2, 1}, {5, 0}});
    for (unsigned seed = 1; seed <= 400; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const int vertices = pick(30);
        std::vector<float> data;
        for (int v = 0; v < vertices; ++v)
            for (int c = 0; c < 6; ++c) data.push_back(pick(20) == 0 ? nan : static_cast<float>(pick(3)));
        std::vector<uint32_t> idx;
        const int positions = pick(10) == 0 ? pick(3) : pick(60);
        const bool outside = pick(4) == 0;
        for (int i = 0; i < positions; ++i)
            idx.push_back(static_cast<uint32_t>(pick(vertices + (outside ? 3 : 0) > 0 ? vertices + (outside ? 3 : 0) : 1)));
        const int type = pick(2) == 0 ? 4 : 5;
        const bool normals = pick(2) == 0;
        AutoPtr<AVertexBuffer> vb = normals ? Vertices(withNormals, vertices, data) : [&] {
            std::vector<float> xyz;
            for (int v = 0; v < vertices; ++v) xyz.insert(xyz.end(), data.begin() + 6 * v, data.begin() + 6 * v + 3);
            return Vertices(Format({{0, 2}}), vertices, xyz);
        }();
        if (!vb) continue;
        AutoPtr<AIndexBuffer> ib = idx.empty() ? AutoPtr<AIndexBuffer>() : Indices(idx, pick(2) == 0);

        // The supplement: refused calls leave the buffer as it was.
        const std::vector<float> before = Floats(vb.Get());
        AVertexBuffer* buffer = vb.Get();
        MeshSupplement s;
        const bool done = s.ComputeMissingData(&buffer, required, ib.Get(), static_cast<EPrimitiveType>(type),
                                               pick(2) == 0, false);
        AutoPtr<AVertexBuffer> result(buffer);
        if (!done) {
            EXPECT_EQ(buffer, vb.Get()) << seed;
            EXPECT_EQ(Floats(vb.Get()).size(), before.size()) << seed;
        }
        EXPECT_TRUE(Unmapped(buffer) && Unmapped(vb.Get()) && Unmapped(ib.Get())) << seed;

        // Mesh data and every channel.
        AutoPtr<MeshData> mesh(new MeshData());
        mesh->Initialize(ib.Get(), vb.Get(), static_cast<EPrimitiveType>(type));
        if (!mesh->mVertexBuffer) {
            bool reaches = false;
            for (uint32_t i : idx) reaches |= static_cast<int>(i) >= vertices;
            EXPECT_TRUE(reaches) << seed;
            continue;
        }
        mesh->InitializeBindings(pick(2) == 0 ? 0.0f : 1e-5f);
        if (pick(3) == 0) {
            AutoPtr<MeshPolygonEdgeChannel> flags(new MeshPolygonEdgeChannel());
            flags->NumEdges(mesh->mNumIndices);
            for (int e = 0; e < mesh->mNumIndices; ++e)
                if (pick(3) == 0) flags->Set(e, false);
            mesh->PolygonEdge(flags.Get());
        }
        for (const wchar_t* n : channels) mesh->BuildChannel(Intern(n));
        if (auto* match = mesh->Channel<MeshEdgeMatchChannel>()) {
            IntTable in, out;
            for (int t = 0; t < mesh->mNumTriangles; ++t) match->GetEdgesAroundVertex(t, pick(3), in, out);
        }
        if (auto* dual = mesh->Channel<MeshDualVerticesChannel>()) {
            Vec3List points;
            dual->GetPerspSilhouette({0.5f, 7, 3}, points, mesh.Get());
            MeshCoordList coords;
            dual->GetOrthoSilhouetteOnMesh({0, 0, 1}, coords, mesh.Get());
        }
        if (auto* edges = mesh->Channel<MeshEdgeDetectionChannel>()) {
            edges->ConstructData(mesh.Get(), pick(2) == 0, true, 30, 20, pick(2) == 0, false);
            AutoPtr<TestCamera> camera(new TestCamera({3, 3, 3}, {-1, -1, -1}, pick(2) == 0));
            IndexBufferBuilder lines(8, false);
            edges->GetViewLineBuffer(mesh.Get(), camera.Get(), &lines, nullptr);
            for (int i = 0; i < lines.Count(); ++i) EXPECT_LT(static_cast<int>(lines.GetAt(i)), vertices);
        }
        EXPECT_TRUE(Unmapped(vb.Get()) && Unmapped(ib.Get())) << seed;

        // Triangulating a random polygon of the vertices.
        std::vector<int> polygon(static_cast<size_t>(3 + pick(6)));
        for (int& p : polygon) p = pick(vertices + 1);
        std::vector<int> tri(3 * polygon.size(), -1);
        BitArray flags;
        const bool ok = MeshSupplement::TriangulatePolygon(vb.Get(), static_cast<int>(polygon.size()), polygon.data(),
                                                           tri.data(), static_cast<int>(tri.size()), &flags);
        bool inside = true;
        for (int p : polygon) inside &= p < vertices;
        EXPECT_EQ(ok, inside) << seed;
        if (ok && polygon.size() > 3) {
            for (size_t i = 0; i < 3 * (polygon.size() - 2); ++i) EXPECT_LT(tri[i], vertices) << seed;
        }
        EXPECT_TRUE(Unmapped(vb.Get())) << seed;
    }
}

TEST_F(MeshBadInputTest, EdgeMatchOfLargeManifoldMeshIsIndependentOfTheSplit) {
    // A grid of 400 x 375 quads: 300000 triangles, consistently wound.
    const int w = 400, h = 375;
    std::vector<float> xyz;
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x) xyz.insert(xyz.end(), {float(x), float(y), 0});
    std::vector<uint32_t> idx;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
            idx.insert(idx.end(), {a, b, d, a, d, c});
        }
    AutoPtr<AVertexBuffer> vb = Positions(xyz);
    AutoPtr<AIndexBuffer> ib = Indices(idx);
    auto build = [&](int threads) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        AutoPtr<MeshData> mesh(new MeshData());
        mesh->Initialize(ib.Get(), vb.Get(), static_cast<EPrimitiveType>(4));
        mesh->InitializeBindings(0.0f);
        EXPECT_TRUE(mesh->BuildChannel(Intern(L"MeshEdgeMatchChannel")));
        auto* m = mesh->Channel<MeshEdgeMatchChannel>();
        return std::vector<int>(m->mMatch, m->mMatch + m->mNumEdges);
    };
    const std::vector<int> one = build(1), many = build(4);
    ASSERT_EQ(one.size(), idx.size());
    EXPECT_TRUE(one == many);
    int borders = 0;
    for (size_t e = 0; e < one.size(); ++e) {
        if (one[e] < 0) {
            ++borders;
            continue;
        }
        ASSERT_EQ(one[one[e]], static_cast<int>(e));
    }
    EXPECT_EQ(borders, 2 * (w + h));
}

}  // namespace
}  // namespace devtest
