// The device system's hot paths against plain baselines: the compatible-format
// memo, resource-cache add, remove and crawl, the cache-aware release, the
// render-state lookup by value, and a replayed state-setter cycle.

#include <benchmark/benchmark.h>

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/states/StateCaches.h"
#include "vrx/devices/states/StateSetter.h"
#include "vrx/devices/system/Sys.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using cgtest::RecordingDeviceCaps;
using cgtest::RecordingVirtualDevice;
using cgtest::TestResource;

namespace {

// ---- Compatible-format memo hits

void FormatMemo(benchmark::State& state) {
    RecordingDeviceCaps caps;
    caps.SupportAll(true);
    for (int f = 1; f < 80; ++f) caps.GetCompatibleFormat(static_cast<EFormat>(f), eUsageTexture2D, 1, 0);
    int f = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(caps.GetCompatibleFormat(static_cast<EFormat>(f), eUsageTexture2D, 1, 0));
        f = f == 79 ? 1 : f + 1;
    }
}
BENCHMARK(FormatMemo);

void FormatMemoBaseline(benchmark::State& state) {
    std::recursive_mutex mutex;
    std::unordered_map<unsigned int, int> memo;
    for (unsigned int f = 1; f < 80; ++f) memo[f << 21 | 8u << 11] = static_cast<int>(f);
    unsigned int f = 1;
    for (auto _ : state) {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        benchmark::DoNotOptimize(memo.find(f << 21 | 8u << 11)->second);
        f = f == 79 ? 1 : f + 1;
    }
}
BENCHMARK(FormatMemoBaseline);

// ---- Resource cache: add, remove and a 2 percent crawl over 10^5 entries

constexpr int kEntries = 100000;

void CacheChurn(benchmark::State& state) {
    Sys::Initialize();
    auto* cache = new OwningResourceCache;
    std::vector<TestResource*> spare;
    for (int i = 0; i < kEntries; ++i) cache->InternalAdd(new TestResource);
    unsigned int seed = 1;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        auto* r = new TestResource;
        cache->InternalAdd(r);
        cache->RemoveAt(static_cast<int>(seed % static_cast<unsigned int>(cache->Count())));
        if ((seed & 1023u) == 0) cache->FreeCrawl(kEntries / 50, 1 << 30);
    }
    cache->Delete();
    Sys::Shutdown();
}
BENCHMARK(CacheChurn);

// The same resources in a std::vector with swap-remove under a mutex: the
// difference is the cache's own bookkeeping.
void CacheChurnBaseline(benchmark::State& state) {
    Sys::Initialize();
    std::mutex mutex;
    std::vector<TestResource*> list;
    for (int i = 0; i < kEntries; ++i) {
        list.push_back(new TestResource);
        list.back()->AddRef();
    }
    unsigned int seed = 1;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        std::lock_guard<std::mutex> lock(mutex);
        auto* r = new TestResource;
        r->AddRef();
        list.push_back(r);
        const size_t slot = seed % list.size();
        TestResource* gone = list[slot];
        list[slot] = list.back();
        list[slot]->CacheIndex(static_cast<int>(slot));
        list.pop_back();
        gone->ReleaseRef();
        if ((seed & 1023u) == 0)
            for (size_t i = 0; i < list.size() / 50; ++i)
                benchmark::DoNotOptimize(list[list.size() - 1 - i]->DisposeOld(0, 1 << 30, 0.0f, 0.0f));
    }
    for (TestResource* r : list) r->ReleaseRef();
    Sys::Shutdown();
}
BENCHMARK(CacheChurnBaseline);

// ---- Release from 8 threads

TestResource* gShared = nullptr;
IndexingResourceCache* gSharedCache = nullptr;
std::atomic<int> gPlain{0};

void Release(benchmark::State& state) {
    if (state.thread_index() == 0) {
        gSharedCache = new IndexingResourceCache;
        gShared = new TestResource;
        gShared->mOwner = gSharedCache;
        gShared->AddRef();
        gSharedCache->InternalAdd(gShared);
    }
    for (auto _ : state) {
        gShared->AddRef();
        gShared->ReleaseRef();
    }
    if (state.thread_index() == 0) {
        gShared->ReleaseRef();
        gSharedCache->Delete();
    }
}
BENCHMARK(Release)->Threads(8);

void ReleaseBaseline(benchmark::State& state) {
    for (auto _ : state) {
        gPlain.fetch_add(1);
        benchmark::DoNotOptimize(gPlain.fetch_sub(1));
    }
}
BENCHMARK(ReleaseBaseline)->Threads(8);

// ---- Render-state lookup by value and the setter cycle

struct DeviceScope {
    DeviceScope() {
        Sys::Initialize();
        RecordingVirtualDevice::Register(L"RecordingDevice");
        ACreationParameters p(nullptr, Intern(L"RecordingDevice"));
        device = Sys::CreateVirtualDevice(&p);
        static_cast<RecordingVirtualDevice*>(device)->mRecording = false;
        cache = device->CacheManager()->RenderStates();
        // 100 acquired settings besides the 83 stock states.
        for (int i = 0; i < 100; ++i) {
            AutoPtr<ADepthStencilState> s(new ADepthStencilState(device));
            s->ReferenceStencil = i + 1;
            s->mChangeMask = 1u << 6;
            cache->Acquire(s.Get());
        }
    }
    ~DeviceScope() { Sys::Shutdown(); }
    AVirtualDevice* device;
    RenderStateCache* cache;
};

void AcquireByValue(benchmark::State& state) {
    DeviceScope scope;
    AutoPtr<ADepthStencilState> probe(new ADepthStencilState(scope.device));
    probe->ReferenceStencil = 100;
    probe->mChangeMask = 1u << 6;
    for (auto _ : state) benchmark::DoNotOptimize(scope.cache->Acquire(probe.Get()));
}
BENCHMARK(AcquireByValue);

// A plain linear scan over the same 183 cached states, comparing the values
// of the depth-stencil ones directly.
void AcquireByValueBaseline(benchmark::State& state) {
    DeviceScope scope;
    std::vector<IDeviceState*> states;
    for (int i = 0; i < scope.cache->Count(); ++i)
        states.push_back(static_cast<IDeviceState*>(scope.cache->GetResource(i)));
    std::mutex mutex;
    for (auto _ : state) {
        std::lock_guard<std::mutex> lock(mutex);
        IDeviceState* found = nullptr;
        for (IDeviceState* s : states) {
            if (s->DeviceStateType() != eDepthStencilStateType) continue;
            auto* d = static_cast<ADepthStencilState*>(s);
            if (d->mChangeMask == (1u << 6) && d->ReferenceStencil == 100) {
                found = s;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(AcquireByValueBaseline);

void SetterReplayed(benchmark::State& state) {
    DeviceScope scope;
    StateSetter setter(scope.device);
    for (auto _ : state) {
        if (!setter.CommitIfValid(false)) {
            setter.DepthWriteEnable(false);
            setter.SetBlendEnable(0, true);
            setter.CommitNewStates();
        }
        setter.RestorePreviousState();
    }
}
BENCHMARK(SetterReplayed);

void SetterRebuilt(benchmark::State& state) {
    DeviceScope scope;
    for (auto _ : state) {
        StateSetter setter(scope.device);
        setter.CommitIfValid(false);
        setter.DepthWriteEnable(false);
        setter.SetBlendEnable(0, true);
        setter.CommitNewStates();
        setter.RestorePreviousState();
    }
}
BENCHMARK(SetterRebuilt);

}  // namespace
