// The mesh clipper on a grid of about a million triangles, cut by regions of
// 1, 3 and 6 planes (from ClipGeometry to the finished output buffers),
// against a Sutherland-Hodgman clipper that cuts every triangle into a
// polygon and fans it out into a triangle list of positions.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "vrx/devices/Resources/Mesh/MeshClipping.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/system/Sys.h"

using namespace VRX::Devices;
using VRX::Objects::AutoPtr;
using VRX::vec4;

namespace {

constexpr int kCells = 708;  // 2 x 708^2 = 1,002,528 triangles

struct Grid {
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    AutoPtr<AVertexBuffer> vertices;
    AutoPtr<AIndexBuffer> indexBuffer;
};

Grid& SharedGrid() {
    static Grid* grid = [] {
        Sys::Initialize();
        auto* g = new Grid;
        const int n = kCells;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                g->positions.insert(g->positions.end(),
                                    {static_cast<float>(i), static_cast<float>(j), 0.5f * std::sin(0.05f * i)});
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                g->indices.insert(g->indices.end(), {a, b, d, a, d, c});
            }
        AutoPtr<VertexFormat> format(new VertexFormat());
        format->ClearFields();
        format->AddField(VertexField(0, 2, 0, 0, nullptr));
        format->SetStdOffsets();
        BufferCache* buffers = Sys::Caches()->Buffers();
        AVertexFormat* cached = Sys::Caches()->Formats()->Acquire(format.Get());
        const void* data[1] = {g->positions.data()};
        g->vertices = buffers->Acquire(cached, (n + 1) * (n + 1), 0, 3, kBufferStateSystem, data, false);
        g->indexBuffer = buffers->Acquire(static_cast<int>(g->indices.size()), 1, false, g->indices.data(), 0, 3,
                                          kBufferStateSystem, false);
        return g;
    }();
    return *grid;
}

// Regions that cut the grid through its middle: a half space, a wedge
// closed by a third plane, and a box around the centre.
std::vector<vec4<float>> Region(int planes) {
    const float c = kCells * 0.5f;
    switch (planes) {
    case 1: return {{-0.6f, -0.8f, 0, c * 1.4f}};
    case 3: return {{1, 0.2f, 0, -c * 0.5f}, {0.1f, 1, 0, -c * 0.4f}, {-0.7f, -0.7f, 0, c * 1.9f}};
    default:
        return {{1, 0, 0, -c * 0.5f}, {-1, 0, 0, c * 1.5f}, {0, 1, 0, -c * 0.5f},
                {0, -1, 0, c * 1.5f}, {0, 0, 1, 0.3f},      {0.05f, 0.05f, -1, 2.0f}};
    }
}

void MeshClipper(benchmark::State& state) {
    Grid& g = SharedGrid();
    std::vector<vec4<float>> region = Region(static_cast<int>(state.range(0)));
    long long outputs = 0;
    for (auto _ : state) {
        MeshClipping clip;
        clip.Initialize(g.vertices.Get(), g.indexBuffer.Get(), VRX::Objects::kTriangleList);
        clip.ClipGeometry(static_cast<int>(region.size()), region.data());
        clip.Finish();
        outputs = clip.OutputIndexBuffer() ? clip.OutputIndexBuffer()->ElementCount() : 0;
        benchmark::DoNotOptimize(outputs);
    }
    state.counters["indices"] = static_cast<double>(outputs);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(g.indices.size() / 3));
}
BENCHMARK(MeshClipper)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

// Sutherland-Hodgman in single precision with fixed buffers: each triangle
// becomes a polygon of at most 3 + planes corners, written out as a fan.
void SutherlandHodgman(benchmark::State& state) {
    Grid& g = SharedGrid();
    std::vector<vec4<float>> region = Region(static_cast<int>(state.range(0)));
    std::vector<float> out;
    for (auto _ : state) {
        out.clear();
        float a[16][3], b[16][3];
        for (size_t t = 0; t < g.indices.size(); t += 3) {
            int n = 3;
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c) a[k][c] = g.positions[g.indices[t + k] * 3 + c];
            float(*in)[3] = a;
            float(*next)[3] = b;
            for (const vec4<float>& q : region) {
                int m = 0;
                for (int k = 0; k < n; ++k) {
                    const float* p = in[k];
                    const float* r = in[(k + 1) % n];
                    const float vp = q.x * p[0] + q.y * p[1] + q.z * p[2] + q.w;
                    const float vr = q.x * r[0] + q.y * r[1] + q.z * r[2] + q.w;
                    if (vp >= 0)
                        for (int c = 0; c < 3; ++c) next[m][c] = p[c];
                    if (vp >= 0) ++m;
                    if ((vp >= 0) != (vr >= 0)) {
                        const float s = vp / (vp - vr);
                        for (int c = 0; c < 3; ++c) next[m][c] = p[c] + (r[c] - p[c]) * s;
                        ++m;
                    }
                }
                n = m;
                std::swap(in, next);
                if (n == 0) break;
            }
            for (int k = 1; k + 1 < n; ++k)
                for (int v : {0, k, k + 1}) out.insert(out.end(), in[v], in[v] + 3);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["vertices"] = static_cast<double>(out.size() / 3);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(g.indices.size() / 3));
}
BENCHMARK(SutherlandHodgman)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
