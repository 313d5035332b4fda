// Mesh supplements against plain baselines: position-binding detection
// against a hash weld of exact positions (1M vertices), edge matching on 1M
// triangles at 1 and 16 threads, and the in-place vertex-buffer transform
// against a copy of the same bytes (10M vertices).

#include <benchmark/benchmark.h>

#include <oneapi/tbb/global_control.h>

#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "vrx/devices/Resources/Mesh/MeshData.h"
#include "vrx/devices/Resources/Mesh/MeshEdgeMatchChannel.h"
#include "vrx/devices/Resources/Mesh/MeshSupplement.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/supplements/TransformHelper.h"
#include "vrx/devices/system/Sys.h"

using namespace VRX::Devices;
using namespace VRX::Objects;

namespace {

struct SystemScope {
    SystemScope() { Sys::Initialize(); }
    ~SystemScope() { Sys::Shutdown(); }
};

AVertexFormat* Format(std::initializer_list<std::pair<int, int>> fields) {
    AutoPtr<VertexFormat> f(new VertexFormat());
    f->ClearFields();
    int offset = 0;
    for (auto [usage, type] : fields) {
        f->AddField(VertexField(usage, type, offset, 0, nullptr));
        offset += VertexFieldTypeSize(type) / 4;
    }
    return Sys::Caches()->Formats()->Acquire(f.Get());
}

// A grid of (w + 1) x (h + 1) positions split into 2wh triangles; with
// `seams`, every quad has vertices of its own (positions repeat 6 times).
void Grid(int w, int h, bool seams, std::vector<float>& xyz, std::vector<uint32_t>& idx) {
    xyz.clear();
    idx.clear();
    if (!seams) {
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x) xyz.insert(xyz.end(), {float(x), float(y), 0});
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seams) {
                const uint32_t b = static_cast<uint32_t>(xyz.size() / 3);
                const float q[4][3] = {{float(x), float(y), 0}, {float(x + 1), float(y), 0},
                                       {float(x + 1), float(y + 1), 0}, {float(x), float(y + 1), 0}};
                for (auto& p : q) xyz.insert(xyz.end(), p, p + 3);
                idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
            } else {
                const uint32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
                idx.insert(idx.end(), {a, b, d, a, d, c});
            }
        }
}

// A grid's positions and indices with its position buffer.
struct GridMesh {
    GridMesh(int w, int h, bool seams) {
        Grid(w, h, seams, xyz, idx);
        vb = Sys::Caches()->Buffers()->Acquire(Format({{0, 2}}), static_cast<int>(xyz.size() / 3), 0, xyz.data(), 0,
                                               3, kBufferStateSystem, true);
    }
    std::vector<float> xyz;
    std::vector<uint32_t> idx;
    AutoPtr<AVertexBuffer> vb;
};

// ---- Position bindings on 1M vertices (a grid of 250 x 250 quads with
// split vertices: every position shared by up to six vertices)

void DetectPositionBindings(benchmark::State& state) {
    SystemScope system;
    GridMesh grid(250, 1000, true);
    for (auto _ : state) {
        MeshSupplement s;
        s.DetectPositionBindings(grid.vb.Get(), 0.0f);
        benchmark::DoNotOptimize(s.mBoundVertices->NumBoundVertices());
    }
    state.SetItemsProcessed(state.iterations() * (grid.xyz.size() / 3));
}
BENCHMARK(DetectPositionBindings)->Unit(benchmark::kMillisecond);

struct PositionKey {
    float x, y, z;
    bool operator==(const PositionKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct PositionHash {
    size_t operator()(const PositionKey& k) const {
        uint32_t b[3];
        std::memcpy(b, &k, sizeof b);
        return (static_cast<size_t>(b[0]) * 73856093u) ^ (static_cast<size_t>(b[1]) * 19349663u) ^
               (static_cast<size_t>(b[2]) * 83492791u);
    }
};

void WeldBaseline(benchmark::State& state) {
    std::vector<float> xyz;
    std::vector<uint32_t> idx;
    Grid(250, 1000, true, xyz, idx);
    const size_t n = xyz.size() / 3;
    for (auto _ : state) {
        std::unordered_map<PositionKey, int, PositionHash> weld;
        weld.reserve(n);
        std::vector<int> first(n);
        for (size_t v = 0; v < n; ++v)
            first[v] = weld.emplace(PositionKey{xyz[3 * v], xyz[3 * v + 1], xyz[3 * v + 2]}, int(v)).first->second;
        benchmark::DoNotOptimize(first.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(WeldBaseline)->Unit(benchmark::kMillisecond);

// ---- Edge match on 1M triangles at 1 and 16 threads

void EdgeMatch(benchmark::State& state) {
    SystemScope system;
    GridMesh grid(1000, 500, false);
    const std::vector<uint32_t>& idx = grid.idx;
    AutoPtr<AIndexBuffer> ib(Sys::Caches()->Buffers()->Acquire(static_cast<int>(idx.size()), 1, false, idx.data(),
                                                               0, 3, kBufferStateSystem, true));
    AutoPtr<MeshData> data(new MeshData());
    data->Initialize(ib.Get(), grid.vb.Get(), static_cast<EPrimitiveType>(4));
    data->InitializeBindings(0.0f);
    data->BuildChannel(Intern(L"MeshVertexFaceChannel"));
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        AutoPtr<MeshEdgeMatchChannel> channel(new MeshEdgeMatchChannel());
        channel->ConstructData(data.Get());
        benchmark::DoNotOptimize(channel->mNumUniqueEdges);
    }
    state.SetItemsProcessed(state.iterations() * (idx.size() / 3));
}
BENCHMARK(EdgeMatch)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- TransformBuffer on 10M vertices of position, normal and tangent

constexpr int kVertices = 10000000;

void TransformBuffer(benchmark::State& state) {
    SystemScope system;
    AVertexFormat* format = Format({{0, 2}, {1, 2}, {3, 2}});
    std::vector<float> data(static_cast<size_t>(kVertices) * 9);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1, 1);
    for (float& f : data) f = u(rng);
    const float rotation[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    ADevMatrix m(rotation);
    float* streams[1] = {data.data()};
    for (auto _ : state) {
        VRX::Utilities::TransformHelper::TransformBuffer(streams, format, 0, kVertices, &m);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size() * sizeof(float)));
}
BENCHMARK(TransformBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

void MemcpyBaseline(benchmark::State& state) {
    std::vector<float> src(static_cast<size_t>(kVertices) * 9, 1.0f), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(float));
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.size() * sizeof(float)));
}
BENCHMARK(MemcpyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
