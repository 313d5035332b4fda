// Mesh partitioning and line joins against baselines: the vertex-to-primitive
// incidence of a 10^6-triangle grid against a vector-of-vectors incidence
// (goal: at least 2x faster), the partition at split counts 255 and 65535
// against meshoptimizer's meshlets of 255 vertices (within 2x), and joining
// 10^5 segments into polylines against a plain loop over the same points (2x).

#include <benchmark/benchmark.h>

#include <vector>

#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/geometry/LineSupplement.h"
#include "vrx/devices/geometry/MeshAdjTris.h"
#include "vrx/devices/geometry/MeshPartition.h"
#include "vrx/devices/system/Sys.h"

#ifdef CG_HAVE_MESHOPT
#include <meshoptimizer.h>
#endif

using namespace VRX::Devices;
using namespace VRX::Objects;

namespace {

// A grid of 500 x 1000 quads: 10^6 triangles.
struct Grid {
    static constexpr int kW = 500, kH = 1000;
    Grid() {
        Sys::Initialize();
        for (int y = 0; y <= kH; ++y)
            for (int x = 0; x <= kW; ++x) positions.insert(positions.end(), {float(x), float(y), 0});
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const unsigned a = y * (kW + 1) + x, b = a + 1, c = a + kW + 1, d = c + 1;
                indices.insert(indices.end(), {a, b, c, c, b, d});
            }
        format = new VertexFormat();
        format->ClearFields();
        format->AddField(VertexField(0, 2, 0, 0, nullptr));
        format->SetStdOffsets();
        vb = new VertexBuffer(format, Vertices(), 0, positions.data(), 0, 3, kBufferStateSystem, nullptr,
                              false);
        ib = new AIndexBuffer(static_cast<int>(indices.size()), 1, false, indices.data(), 0, 3,
                              kBufferStateSystem, nullptr, false);
    }
    int Vertices() const { return (kW + 1) * (kH + 1); }
    std::vector<float> positions;
    std::vector<unsigned> indices;
    AutoPtr<VertexFormat> format;
    AutoPtr<VertexBuffer> vb;
    AutoPtr<AIndexBuffer> ib;
};

Grid& TheGrid() {
    static Grid grid;
    return grid;
}

void BM_MeshAdjTris(benchmark::State& state) {
    Grid& g = TheGrid();
    for (auto _ : state) {
        MeshAdjTris adj(g.vb, g.ib, static_cast<EPrimitiveType>(4));
        benchmark::DoNotOptimize(adj.SetSize(0));
    }
}
BENCHMARK(BM_MeshAdjTris)->Unit(benchmark::kMillisecond);

void BM_IncidenceVectorOfVectors(benchmark::State& state) {
    Grid& g = TheGrid();
    for (auto _ : state) {
        std::vector<std::vector<int>> sets(static_cast<size_t>(g.Vertices()));
        for (size_t i = 0; i < g.indices.size(); ++i) sets[g.indices[i]].push_back(static_cast<int>(i / 3));
        benchmark::DoNotOptimize(sets[0].data());
    }
}
BENCHMARK(BM_IncidenceVectorOfVectors)->Unit(benchmark::kMillisecond);

void BM_MeshPartition(benchmark::State& state) {
    Grid& g = TheGrid();
    const int split = static_cast<int>(state.range(0));
    for (auto _ : state) {
        MeshPartition partition(g.vb, g.ib, static_cast<int>(g.indices.size() / 3),
                                static_cast<EPrimitiveType>(4), split);
        MeshPartition::VertexBufferList vbs;
        MeshPartition::IndexBufferList ibs;
        partition.Partition(vbs, ibs);
        for (int i = 0; i < vbs.Count(); ++i) {
            AutoPtr<AVertexBuffer> v(vbs[i]);
            AutoPtr<AIndexBuffer> x(ibs[i]);
        }
        state.counters["pieces"] = vbs.Count();
    }
}
BENCHMARK(BM_MeshPartition)->Arg(255)->Arg(65535)->Unit(benchmark::kMillisecond);

#ifdef CG_HAVE_MESHOPT
void BM_MeshoptMeshlets255(benchmark::State& state) {
    Grid& g = TheGrid();
    const size_t maxTriangles = 512;
    for (auto _ : state) {
        const size_t bound = meshopt_buildMeshletsBound(g.indices.size(), 255, maxTriangles);
        std::vector<meshopt_Meshlet> meshlets(bound);
        std::vector<unsigned> vertices(bound * 255);
        std::vector<unsigned char> triangles(bound * maxTriangles * 3);
        const size_t n = meshopt_buildMeshlets(meshlets.data(), vertices.data(), triangles.data(),
                                               g.indices.data(), g.indices.size(), g.positions.data(),
                                               g.Vertices(), 12, 255, maxTriangles, 0.0f);
        state.counters["pieces"] = static_cast<double>(n);
    }
}
BENCHMARK(BM_MeshoptMeshlets255)->Unit(benchmark::kMillisecond);
#endif

// 10^5 segments of a zigzag, every other one given reversed.
std::vector<float>& Segments() {
    static std::vector<float> pts = [] {
        std::vector<float> out;
        for (int i = 0; i < 100000; ++i) {
            const float x0 = float(i), y0 = float(i % 2), x1 = float(i + 1), y1 = float((i + 1) % 2);
            if (i % 2)
                out.insert(out.end(), {x1, y1, 0, x0, y0, 0});
            else
                out.insert(out.end(), {x0, y0, 0, x1, y1, 0});
        }
        return out;
    }();
    return pts;
}

void BM_JoinLineList(benchmark::State& state) {
    std::vector<float>& pts = Segments();
    for (auto _ : state) {
        ListOfPolylines<float> lines;
        LineSupplement::JoinLineListInXYProj(pts.data(), static_cast<int>(pts.size() / 3), lines, 100);
        benchmark::DoNotOptimize(lines.Count());
    }
}
BENCHMARK(BM_JoinLineList)->Unit(benchmark::kMicrosecond);

// The baseline: one pass over the same points comparing consecutive ends and
// copying the chain's points.
void BM_JoinPlainLoop(benchmark::State& state) {
    std::vector<float>& pts = Segments();
    for (auto _ : state) {
        std::vector<float> chain;
        chain.reserve(pts.size());
        const size_t segments = pts.size() / 6;
        for (size_t k = 0; k < segments; ++k) {
            const float* s = &pts[k * 6];
            const bool forward =
                k == 0 || (s[0] == chain[chain.size() - 3] && s[1] == chain[chain.size() - 2]);
            if (k == 0) chain.insert(chain.end(), s, s + 3);
            chain.insert(chain.end(), forward ? s + 3 : s, forward ? s + 6 : s + 3);
        }
        benchmark::DoNotOptimize(chain.data());
    }
}
BENCHMARK(BM_JoinPlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
