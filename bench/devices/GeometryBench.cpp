// Render geometry against plain baselines: building 10^6 vertices one at a
// time and packed against a std::vector<float> fill (goals: within 3x and
// 1.2x), strip-to-list index conversion against a plain loop (1.5x), read
// mappings of a vertex buffer from 1 and 8 threads against a std::shared_mutex
// guard (2x), paging a 16 MB vertex buffer out and in against pwrite/pread
// (0.7x of their throughput) and SimpleMesh::Draw against the device's Draw
// (3x).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/IndexBufferBuilder.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/devices/geometry/VertexBufferBuilder.h"
#include "vrx/devices/system/BinaryPager.h"
#include "vrx/devices/system/Sys.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using cgtest::RecordingVirtualDevice;
using vec2f = VRX::vec2<float>;
using vec3f = VRX::vec3<float>;
using vec4f = VRX::vec4<float>;

namespace {

constexpr int kVertices = 1000000;

// The device system and one recording device that records nothing.
struct DeviceScope {
    DeviceScope() {
        Sys::Initialize();
        RecordingVirtualDevice::Register(L"RecordingDevice");
        ACreationParameters p(nullptr, Intern(L"RecordingDevice"));
        device = static_cast<RecordingVirtualDevice*>(Sys::CreateVirtualDevice(&p));
        device->mRecording = false;
    }
    ~DeviceScope() {
        DiskManager::SetBinaryPager(nullptr);
        while (Sys::Shutdown() > 0) {
        }
    }
    RecordingVirtualDevice* device;
};

// Positions (3 floats) and normals (3 floats) in one stream.
AutoPtr<VertexFormat> PositionNormal() {
    AutoPtr<VertexFormat> format(new VertexFormat());
    format->ClearFields();
    format->AddField(VertexField(0, 2, 0, 0, nullptr));
    format->AddField(VertexField(1, 2, 3, 0, nullptr));
    return format;
}

void BM_BuilderAddVertex(benchmark::State& state) {
    Sys::Initialize();
    {
        AutoPtr<VertexFormat> format = PositionNormal();
        VertexBufferBuilder builder(kVertices, format);
        for (auto _ : state) {
            builder.Clear();
            for (int i = 0; i < kVertices; ++i)
                builder.AddVertex({float(i), 1.0f, 2.0f}, {0.0f, 0.0f, 1.0f}, {1, 1, 1, 1}, {0, 0});
            benchmark::DoNotOptimize(builder.VertexCount());
        }
    }
    Sys::Shutdown();
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_BuilderAddVertex)->Unit(benchmark::kMillisecond);

void BM_BuilderAddVertices(benchmark::State& state) {
    Sys::Initialize();
    {
        AutoPtr<VertexFormat> format = PositionNormal();
        VertexBufferBuilder builder(kVertices, format);
        std::vector<float> packed(static_cast<size_t>(kVertices) * 6, 1.0f);
        for (auto _ : state) {
            builder.Clear();
            builder.AddVertices(kVertices, packed.data());
            benchmark::DoNotOptimize(builder.VertexCount());
        }
    }
    Sys::Shutdown();
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_BuilderAddVertices)->Unit(benchmark::kMillisecond);

void BM_VectorFill(benchmark::State& state) {
    std::vector<float> out;
    out.reserve(static_cast<size_t>(kVertices) * 6);
    for (auto _ : state) {
        out.clear();
        for (int i = 0; i < kVertices; ++i) {
            const float v[6] = {float(i), 1.0f, 2.0f, 0.0f, 0.0f, 1.0f};
            out.insert(out.end(), v, v + 6);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_VectorFill)->Unit(benchmark::kMillisecond);

// A triangle strip of 10^6 indices as an index buffer.
constexpr int kStrip = 1000000;

void BM_StripToListAddIndices(benchmark::State& state) {
    DeviceScope scope;
    {
        std::vector<unsigned int> strip(kStrip);
        for (int i = 0; i < kStrip; ++i) strip[static_cast<size_t>(i)] = static_cast<unsigned int>(i);
        AutoPtr<AIndexBuffer> source(
            new AIndexBuffer(kStrip, 1, false, strip.data(), 0, 3, kBufferStateSystem, scope.device, false));
        IndexBufferBuilder builder(3 * (kStrip - 2), false);
        for (auto _ : state) {
            builder.Clear();
            builder.AddIndices(source, 0, kTriangleStrip);
            benchmark::DoNotOptimize(builder.Count());
        }
    }
    state.SetItemsProcessed(state.iterations() * (kStrip - 2));
}
BENCHMARK(BM_StripToListAddIndices)->Unit(benchmark::kMillisecond);

void BM_StripToListLoop(benchmark::State& state) {
    std::vector<unsigned int> strip(kStrip);
    for (int i = 0; i < kStrip; ++i) strip[static_cast<size_t>(i)] = static_cast<unsigned int>(i);
    std::vector<unsigned int> list(static_cast<size_t>(3) * (kStrip - 2));
    for (auto _ : state) {
        unsigned int* out = list.data();
        for (int i = 0; i + 2 < kStrip; ++i) {
            const bool odd = i & 1;
            out[0] = strip[static_cast<size_t>(i)];
            out[1] = strip[static_cast<size_t>(i + (odd ? 2 : 1))];
            out[2] = strip[static_cast<size_t>(i + (odd ? 1 : 2))];
            out += 3;
        }
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * (kStrip - 2));
}
BENCHMARK(BM_StripToListLoop)->Unit(benchmark::kMillisecond);

// One shared vertex buffer read-mapped by every benchmark thread.
DeviceScope* gScope = nullptr;
VertexBuffer* gShared = nullptr;
std::shared_mutex gGuard;
std::vector<float> gPlain(3000, 1.0f);

void BM_ReadMap(benchmark::State& state) {
    if (state.thread_index() == 0) {
        gScope = new DeviceScope();
        AutoPtr<VertexFormat> format = PositionNormal();
        gShared = new VertexBuffer(format, 500, 0, gPlain.data(), 0, 3, kBufferStateSystem, gScope->device, false);
        gShared->AddRef();
    }
    for (auto _ : state) {
        const float* p = gShared->Map(0, 1, 0, 0, kBufferStateSystem);
        benchmark::DoNotOptimize(p ? p[0] : 0.0f);
        gShared->UnMap(0, 0, 0);
    }
    if (state.thread_index() == 0) {
        gShared->ReleaseRef();
        delete gScope;
    }
}
BENCHMARK(BM_ReadMap)->Threads(1)->Threads(8)->UseRealTime();

void BM_SharedMutexGuard(benchmark::State& state) {
    for (auto _ : state) {
        std::shared_lock<std::shared_mutex> lock(gGuard);
        benchmark::DoNotOptimize(gPlain[0]);
    }
}
BENCHMARK(BM_SharedMutexGuard)->Threads(1)->Threads(8)->UseRealTime();

// 16 MB of vertices paged to the page file and back.
constexpr int kPagedVertices = (16 << 20) / 24;

void BM_PageOutIn(benchmark::State& state) {
    DeviceScope scope;
    {
        AutoPtr<VertexFormat> format = PositionNormal();
        std::vector<float> data(static_cast<size_t>(kPagedVertices) * 6, 0.5f);
        AutoPtr<VertexBuffer> vb(new VertexBuffer(format, kPagedVertices, 0, data.data(), 0, 3, kBufferStateSystem,
                                                  scope.device, false));
        for (auto _ : state) {
            if (!vb->PageToDisk() || !vb->PageToSysMemory(kBufferStateSystem)) state.SkipWithError("paging failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kPagedVertices} * 24 * 2);
}
BENCHMARK(BM_PageOutIn)->Unit(benchmark::kMillisecond);

void BM_PwritePreadPage(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(kPagedVertices) * 24;
    std::vector<unsigned char> data(bytes, 7), back(bytes);
    const std::string path = "/tmp/cg-bench-geometry-" + std::to_string(getpid());
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    for (auto _ : state) {
        if (pwrite(fd, data.data(), bytes, 0) != static_cast<ssize_t>(bytes) ||
            pread(fd, back.data(), bytes, 0) != static_cast<ssize_t>(bytes))
            state.SkipWithError("pwrite/pread failed");
    }
    close(fd);
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes) * 2);
}
BENCHMARK(BM_PwritePreadPage)->Unit(benchmark::kMillisecond);

// A 4 x 4 grid mesh drawn through a draw context, against the device's Draw
// of the same triangles.
void MeshDraw(benchmark::State& state, bool direct) {
    DeviceScope scope;
    {
        AutoPtr<VertexFormat> format = PositionNormal();
        VertexBufferBuilder vertices(16, format);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) vertices.AddVertex({float(x), float(y), 5.0f}, {0, 0, -1}, {1, 1, 1, 1}, {0, 0});
        IndexBufferBuilder indices(54, false);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                const int v = y * 4 + x;
                indices.AddTriangle(v, v + 1, v + 5);
                indices.AddTriangle(v, v + 5, v + 4);
            }
        AutoPtr<AVertexBuffer> vb(vertices.ToVertexBuffer(scope.device, 0, 3, kBufferStateSystem, true));
        AutoPtr<AIndexBuffer> ib(indices.ToIndexBuffer(scope.device, true, 0, 3, kBufferStateSystem, true));
        AutoPtr<SimpleMesh> mesh(new SimpleMesh(kTriangleList, vb, ib, nullptr));
        AutoPtr<ADrawContext> context(new ADrawContext(scope.device));
        const int triangles = mesh->PrimitiveCount();
        for (auto _ : state) {
            if (direct) benchmark::DoNotOptimize(scope.device->Draw(kTriangleList, 0, triangles));
            else benchmark::DoNotOptimize(mesh->Draw(*context, 0));
        }
    }
}
void BM_SimpleMeshDraw(benchmark::State& state) { MeshDraw(state, false); }
void BM_DeviceDraw(benchmark::State& state) { MeshDraw(state, true); }
BENCHMARK(BM_SimpleMeshDraw);
BENCHMARK(BM_DeviceDraw);

}  // namespace
