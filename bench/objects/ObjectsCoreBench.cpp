// Object-model core benchmarks: interning (hits and misses) against a
// std::unordered_set behind a std::shared_mutex, class-heap allocation of
// 24-byte objects against malloc and scalable_malloc, and reference counting
// under contention.

#include <benchmark/benchmark.h>

#include <oneapi/tbb/scalable_allocator.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "vrx/objects/Allocators.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"

using namespace VRX::Objects;

namespace {

// ---------------------------------------------------------------------------
// Interning

constexpr int kMissesPerThread = 2000;
constexpr int kMaxThreads = 16;

// Names: the first N are present in the table, the rest are fresh per thread.
const std::vector<std::wstring>& Names() {
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> v;
        const int total = 100000 + kMaxThreads * kMissesPerThread;
        v.reserve(total);
        for (int i = 0; i < total; ++i) v.push_back(L"VRX.Bench.Name." + std::to_wstring(i * 7919));
        return v;
    }();
    return names;
}

// The baseline: an interning set of std::wstring under a reader-writer mutex.
class StdInternSet {
public:
    const std::wstring* Intern(const std::wstring& text) {
        {
            std::shared_lock lock(mMutex);
            auto it = mSet.find(text);
            if (it != mSet.end()) return &*it;
        }
        std::unique_lock lock(mMutex);
        return &*mSet.insert(text).first;
    }

private:
    std::shared_mutex mMutex;
    std::unordered_set<std::wstring> mSet;
};

std::unique_ptr<UniqueStringTable> gTable;
std::unique_ptr<StdInternSet> gSet;

void FillTable(int n) {
    gTable = std::make_unique<UniqueStringTable>();
    for (int i = 0; i < n; ++i) gTable->InternImp(Names()[i].c_str());
}
void FillSet(int n) {
    gSet = std::make_unique<StdInternSet>();
    for (int i = 0; i < n; ++i) gSet->Intern(Names()[i]);
}

void BM_InternHit(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (state.thread_index() == 0) FillTable(n);
    const auto& names = Names();
    int i = state.thread_index() * 7919 % n;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gTable->InternImp(names[i].c_str()));
        if (++i == n) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) state.counters["names"] = n;
}

void BM_StdSetHit(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (state.thread_index() == 0) FillSet(n);
    const auto& names = Names();
    int i = state.thread_index() * 7919 % n;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gSet->Intern(names[i]));
        if (++i == n) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_InternMiss(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (state.thread_index() == 0) FillTable(n);
    const auto& names = Names();
    int i = 100000 + state.thread_index() * kMissesPerThread;
    for (auto _ : state) benchmark::DoNotOptimize(gTable->InternImp(names[i++].c_str()));
    state.SetItemsProcessed(state.iterations());
}

void BM_StdSetMiss(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (state.thread_index() == 0) FillSet(n);
    const auto& names = Names();
    int i = 100000 + state.thread_index() * kMissesPerThread;
    for (auto _ : state) benchmark::DoNotOptimize(gSet->Intern(names[i++]));
    state.SetItemsProcessed(state.iterations());
}

#define INTERN_ARGS(fn)                                                      \
    BENCHMARK(fn)->Arg(1000)->Arg(100000)->Threads(1)->Threads(4)->Threads(16)->UseRealTime()
#define MISS_ARGS(fn)                                                                                  \
    BENCHMARK(fn)->Arg(1000)->Arg(100000)->Threads(1)->Threads(4)->Threads(16)->Iterations(kMissesPerThread) \
        ->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()

INTERN_ARGS(BM_InternHit);
INTERN_ARGS(BM_StdSetHit);
MISS_ARGS(BM_InternMiss);
MISS_ARGS(BM_StdSetMiss);

// ---------------------------------------------------------------------------
// Allocation of 24-byte objects, in batches

constexpr int kBatch = 256;

struct Object24 : HeapOperators {
    long a, b, c;
};
static_assert(sizeof(Object24) == 24);

struct Fixed24 : FixedBlockOperators<Fixed24, 24, 64> {
    long a, b, c;
};
static_assert(sizeof(Fixed24) == 24);

// Takes a batch of kBatch items from make, then hands each to drop.
template <class Make, class Drop>
void AllocateBatches(benchmark::State& state, Make make, Drop drop) {
    decltype(make()) items[kBatch];
    for (auto _ : state) {
        for (auto& item : items) item = make();
        benchmark::ClobberMemory();
        for (auto* item : items) drop(item);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_ClassHeap24(benchmark::State& state) {
    AllocateBatches(state, [] { return new Object24; }, [](Object24* o) { delete o; });
}

void BM_FixedBlock24(benchmark::State& state) {
    AllocateBatches(state, [] { return new Fixed24; }, [](Fixed24* o) { delete o; });
}

void BM_Malloc24(benchmark::State& state) {
    AllocateBatches(state, [] { return std::malloc(24); }, [](void* b) { std::free(b); });
}

void BM_ScalableMalloc24(benchmark::State& state) {
    AllocateBatches(state, [] { return scalable_malloc(24); }, [](void* b) { scalable_free(b); });
}

// The same work as BM_ClassHeap24 and BM_FixedBlock24, reported under their own
// names when run on several threads.
void BM_ClassHeap24MT(benchmark::State& state) { BM_ClassHeap24(state); }
void BM_FixedBlock24MT(benchmark::State& state) { BM_FixedBlock24(state); }

BENCHMARK(BM_ClassHeap24);
BENCHMARK(BM_FixedBlock24);
BENCHMARK(BM_Malloc24);
BENCHMARK(BM_ScalableMalloc24);
BENCHMARK(BM_ClassHeap24MT)->Threads(4)->UseRealTime();
BENCHMARK(BM_FixedBlock24MT)->Threads(4)->UseRealTime();
BENCHMARK(BM_Malloc24)->Threads(4)->UseRealTime();
BENCHMARK(BM_ScalableMalloc24)->Threads(4)->UseRealTime();

// ---------------------------------------------------------------------------
// Reference counting

ARefCounted* gShared = nullptr;

void BM_AddRefReleaseShared(benchmark::State& state) {
    if (state.thread_index() == 0) {
        gShared = new ARefCounted;
        gShared->AddRef();
    }
    for (auto _ : state) {
        gShared->AddRef();
        gShared->ReleaseRef();
    }
    state.SetItemsProcessed(state.iterations());
    // Every thread has left the loop here (the loop ends at a barrier).
    if (state.thread_index() == 0) {
        gShared->ReleaseRef();
        gShared = nullptr;
    }
}

void BM_AddRefReleaseOwn(benchmark::State& state) {
    ARefCounted own;
    own.AddRef();
    for (auto _ : state) {
        own.AddRef();
        own.ReleaseRef();
    }
    own.RefCount(0);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_AddRefReleaseShared)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();
BENCHMARK(BM_AddRefReleaseOwn)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

// The object model runs for the whole program on its default heap (the
// scalable allocator), as in the application.
[[maybe_unused]] const bool gStarted = [] {
    ObjModel::Initialize();
    return true;
}();

}  // namespace
