// Immediate drawing through dynamic buffers against plain baselines: many
// small draws with and without consolidation, a buffer fill against memcpy,
// the position transform task against a plain loop, strip-to-list
// conversion against a plain loop and the shared pool against a locked
// vector.

#include <benchmark/benchmark.h>

#include <cstring>
#include <mutex>
#include <vector>

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/Utilities/CopyHelper.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/draw/DynamicBuffer.h"
#include "vrx/devices/draw/DynamicBufferManager.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/devices/system/Sys.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using cgtest::RecordingVirtualDevice;

namespace {

class OnePassEffect : public cgtest::TestEffect {
public:
    explicit OnePassEffect(AVirtualDevice* device) : TestEffect(device) {}
    unsigned int GetPassCount(ADrawContext&) override { return 1; }
};

// A started system with a recording device that counts draws only.
struct DrawScope {
    DrawScope() {
        Sys::Initialize();
        RecordingVirtualDevice::Register(L"RecordingDevice");
        ACreationParameters p(nullptr, Intern(L"RecordingDevice"));
        device = static_cast<RecordingVirtualDevice*>(Sys::CreateVirtualDevice(&p));
        device->mRecording = false;
        format = new VertexFormat();
        format->ClearFields();
        format->AddField(VertexField(0, 2, 0, 0, nullptr));
        format->SetStdOffsets();
        format->AddRef();
        effect = new OnePassEffect(device);
        effect->AddRef();
        effect->mRequired = format;
        instance = effect->NewInstance();
        instance->AddRef();
        context = new ADrawContext(device);
        context->AddRef();
        manager = new DrawManager();
    }
    ~DrawScope() {
        manager->RemoveAllDynamicBufferSets(device);
        if (device->DynamicBuffers()) device->DynamicBuffers()->mSharedPool = nullptr;
        delete manager;
        effect->Terminate();
        context->ReleaseRef();
        instance->ReleaseRef();
        effect->ReleaseRef();
        format->ReleaseRef();
        Sys::Shutdown();
    }
    RecordingVirtualDevice* device;
    VertexFormat* format;
    OnePassEffect* effect;
    EffectInstance* instance;
    ADrawContext* context;
    DrawManager* manager;
};

// Counts device draws through a second recording pass after the timed loop.
int CountDraws(DrawScope& s, bool consolidate, int draws) {
    s.device->mRecording = true;
    s.device->ClearCalls();
    std::vector<VRX::vec3<float>> p(12);
    s.manager->mConsolidate = consolidate;
    for (int i = 0; i < draws; ++i)
        s.manager->DrawPrimitive(*s.context, static_cast<EPrimitiveType>(4), 12, p.data(), s.instance, true, nullptr,
                                 nullptr, 0);
    s.manager->FlushConsolidated(*s.context);
    const int n = s.device->CountCalls("Draw ");
    s.device->mRecording = false;
    return n;
}

// ---- 10^4 draws of 12 vertices

void SmallDraws(benchmark::State& state) {
    DrawScope s;
    const bool consolidate = state.range(0) != 0;
    std::vector<VRX::vec3<float>> p(12);
    for (auto _ : state) {
        s.manager->mConsolidate = consolidate;
        for (int i = 0; i < 10000; ++i)
            s.manager->DrawPrimitive(*s.context, static_cast<EPrimitiveType>(4), 12, p.data(), s.instance, true,
                                     nullptr, nullptr, 0);
        s.manager->FlushConsolidated(*s.context);
    }
    state.counters["device_draws"] = CountDraws(s, consolidate, 10000);
}
BENCHMARK(SmallDraws)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- One buffer fill of 64 KiB against memcpy

constexpr int kFillBytes = 1 << 16;

void FillDynamicBuffer(benchmark::State& state) {
    DrawScope s;
    s.manager->InitializeDynamicBuffers(s.device);
    std::vector<float> vertices(kFillBytes / 4, 1.0f);
    DynamicBufferManager* m = s.device->DynamicBuffers();
    for (auto _ : state) {
        DynamicBufferRequest& r = m->RequestBuffer(kFillBytes, 0, false);
        s.manager->FlushDynamicBuffer(*s.context, static_cast<EPrimitiveType>(1), nullptr, r, vertices.data(),
                                      s.format, kFillBytes, nullptr, 0, 4);
    }
    state.SetBytesProcessed(state.iterations() * kFillBytes);
}
BENCHMARK(FillDynamicBuffer);

void FillMemcpy(benchmark::State& state) {
    std::vector<float> vertices(kFillBytes / 4, 1.0f), target(kFillBytes / 4);
    for (auto _ : state) {
        std::memcpy(target.data(), vertices.data(), kFillBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kFillBytes);
}
BENCHMARK(FillMemcpy);

// ---- Positions of 10^6 vertices into world space

constexpr int kVertices = 1000000;

void TransformTask(benchmark::State& state) {
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(state.range(0)));
    std::vector<float> source(kVertices * 3, 1.5f), destination(kVertices * 3);
    const ADevMatrix m = ADevMatrix::Multiply(ADevMatrix::Rotation(1, 0.4f), ADevMatrix::Translation({1, 2, 3}));
    for (auto _ : state) {
        VRX::Utilities::CopyTransformPositionTask task(source.data(), destination.data(), 0, 0, m, kVertices, 3, 3);
        tbb::parallel_for(tbb::blocked_range<int>(0, kVertices, 50000), task, tbb::auto_partitioner());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TransformTask)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

void TransformLoop(benchmark::State& state) {
    std::vector<float> source(kVertices * 3, 1.5f), destination(kVertices * 3);
    const ADevMatrix m = ADevMatrix::Multiply(ADevMatrix::Rotation(1, 0.4f), ADevMatrix::Translation({1, 2, 3}));
    for (auto _ : state) {
        for (int i = 0; i < kVertices; ++i) {
            const float* p = &source[i * 3];
            float h[4];
            for (int k = 0; k < 4; ++k) h[k] = p[0] * m.m[k] + p[1] * m.m[4 + k] + p[2] * m.m[8 + k] + m.m[12 + k];
            const float s = h[3] == 0.0f ? 1.0f : 1.0f / h[3];
            for (int k = 0; k < 3; ++k) destination[i * 3 + k] = h[k] * s;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TransformLoop)->Unit(benchmark::kMillisecond);

// ---- Triangle strip of 10^5 indices into a list

constexpr int kStrip = 100000;

void StripToList(benchmark::State& state) {
    DrawScope s;
    std::vector<int> indices(kStrip);
    for (int i = 0; i < kStrip; ++i) indices[i] = i;
    std::vector<VRX::vec3<float>> p(kStrip);
    s.manager->ConstructInputAssembler(nullptr, 0, kStrip, p.data(), nullptr, nullptr, indices.data(), kStrip);
    const InputStream saved = s.manager->mInputAssemblers[0].mIndices;
    for (auto _ : state) {
        s.manager->ConvertTriStriptoTriList<unsigned, unsigned>();
        benchmark::DoNotOptimize(s.manager->mInputAssemblers[0].mIndices.mData);
        s.manager->RestoreIndexStream(saved);
    }
}
BENCHMARK(StripToList)->Unit(benchmark::kMicrosecond);

void StripToListLoop(benchmark::State& state) {
    std::vector<int> indices(kStrip);
    for (int i = 0; i < kStrip; ++i) indices[i] = i;
    for (auto _ : state) {
        std::vector<unsigned> out;
        for (int i = 0; i + 2 < kStrip; ++i) {
            const bool odd = i & 1;
            out.push_back(static_cast<unsigned>(indices[i]));
            out.push_back(static_cast<unsigned>(indices[odd ? i + 2 : i + 1]));
            out.push_back(static_cast<unsigned>(indices[odd ? i + 1 : i + 2]));
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(StripToListLoop)->Unit(benchmark::kMicrosecond);

// ---- Pool request and release on 8 threads

SharedDynamicBufferManager* gPool = nullptr;

void PoolRequestRelease(benchmark::State& state) {
    if (state.thread_index() == 0) {
        gPool = new SharedDynamicBufferManager();
        gPool->AddDynamicBuffers(nullptr, 8, 64, 16, false, false);
    }
    for (auto _ : state) {
        DynamicBufferRequest r;
        gPool->RequestBuffer(r, 16, 4, false);
        r.ReturnSharedBuffer();
    }
    if (state.thread_index() == 0) {
        delete gPool;
        gPool = nullptr;
    }
}
BENCHMARK(PoolRequestRelease)->Threads(1)->Threads(8)->UseRealTime();

std::mutex gMutex;
std::vector<int*> gVectorPool;

void PoolMutexBaseline(benchmark::State& state) {
    static int items[8];
    if (state.thread_index() == 0) {
        gVectorPool.clear();
        for (int& i : items) gVectorPool.push_back(&i);
    }
    for (auto _ : state) {
        int* item = nullptr;
        while (!item) {
            std::lock_guard<std::mutex> lock(gMutex);
            if (!gVectorPool.empty()) {
                item = gVectorPool.back();
                gVectorPool.pop_back();
            }
        }
        benchmark::DoNotOptimize(item);
        std::lock_guard<std::mutex> lock(gMutex);
        gVectorPool.push_back(item);
    }
}
BENCHMARK(PoolMutexBaseline)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
