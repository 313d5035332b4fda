// Class heap operators, the heap manager's retry loop, fixed-block allocators,
// the class-specific fixed-block scheme and MemoryPool.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <oneapi/tbb/scalable_allocator.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "ObjectsCoreSupport.h"
#include "vrx/objects/Allocators.h"
#include "vrx/objects/HeapOperators.h"
#include "vrx/objects/ObjModel.h"

using namespace VRX::Objects;

namespace {

// An allocator over malloc that records its requests.
class RecordingAllocator : public IMemoryAllocator {
public:
    explicit RecordingAllocator(unsigned long alignment = 8) : mAlignment(alignment) {}
    void* Allocate(unsigned long size) override {
        lastSize = size;
        ++allocations;
        return refuse ? nullptr : std::aligned_alloc(16, (size + 15) / 16 * 16);
    }
    void* Allocate(unsigned long size, const char* file, int line) override {
        lastFile = file;
        lastLine = line;
        return Allocate(size);
    }
    void Deallocate(void* p) override {
        lastFreed = p;
        ++deallocations;
        std::free(p);
    }
    unsigned long Alignment() const override { return mAlignment; }
    void Delete() override {}
    void* Heap() const override { return nullptr; }

    unsigned long lastSize = 0;
    const char* lastFile = nullptr;
    int lastLine = 0;
    void* lastFreed = nullptr;
    int allocations = 0;
    int deallocations = 0;
    bool refuse = false;

private:
    unsigned long mAlignment;
};

struct Forty : HeapOperators {
    char bytes[40];
};

// Swaps the default allocator for the duration of a test.
class DefaultAllocatorSwap {
public:
    explicit DefaultAllocatorSwap(IMemoryAllocator* a) : mSaved(ObjModel::mDefaultAllocator) {
        ObjModel::mDefaultAllocator = a;
    }
    ~DefaultAllocatorSwap() { ObjModel::mDefaultAllocator = mSaved; }

private:
    IMemoryAllocator* mSaved;
};

}  // namespace

TEST(HeapOperatorsTest, WithoutAllocatorTheCHeapServesWithANullHeader) {
    DefaultAllocatorSwap none(nullptr);
    Forty* f = new Forty;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(reinterpret_cast<void**>(f)[-1], nullptr);
    // ASan knows the block's size: the bytes up to 40 past the object are ours.
    f->bytes[39] = 1;
    delete f;  // frees the block from f - 8 (ASan reports a wrong address)
    Forty* many = new Forty[3];
    delete[] many;
}

TEST(HeapOperatorsTest, AllocatorIsAskedForSizePlusPadAndRecordedInTheHeader) {
    struct Case {
        unsigned long alignment;
        unsigned long pad;
    } cases[] = {{4, 8}, {8, 8}, {16, 16}, {32, 32}};
    for (const Case& c : cases) {
        RecordingAllocator alloc(c.alignment);
        EXPECT_EQ(HeapOperators::HeaderPad(c.alignment), c.pad);
        {
            DefaultAllocatorSwap swap(&alloc);
            Forty* f = new Forty;
            EXPECT_EQ(alloc.lastSize, sizeof(Forty) + c.pad);
            EXPECT_EQ(reinterpret_cast<IMemoryAllocator**>(f)[-1], &alloc);
            // Compared as addresses: the object is gone once deleted.
            std::uintptr_t const block = reinterpret_cast<std::uintptr_t>(f) - c.pad;
            delete f;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(alloc.lastFreed), block);
        }
    }
}

TEST(HeapOperatorsTest, FileAndLineFormsReachTheAllocator) {
    RecordingAllocator alloc;
    DefaultAllocatorSwap swap(&alloc);
    Forty* f = new (__FILE__, 77) Forty;
    EXPECT_EQ(alloc.lastLine, 77);
    delete f;
    void* g = ::operator new(24, &alloc, "here.cpp", 5);
    EXPECT_EQ(alloc.lastLine, 5);
    EXPECT_EQ(alloc.lastSize, 32u);
    VRXDelete(g);
    EXPECT_EQ(alloc.deallocations, 2);
}

TEST(HeapOperatorsTest, DeleteFollowsTheHeaderNotTheCurrentDefault) {
    RecordingAllocator first;
    Forty* f;
    {
        DefaultAllocatorSwap swap(&first);
        f = new Forty;
    }
    RecordingAllocator second;
    DefaultAllocatorSwap swap(&second);
    delete f;
    EXPECT_EQ(first.deallocations, 1);
    EXPECT_EQ(second.deallocations, 0);
    HeapOperators::operator delete(nullptr);  // null does nothing
    VRXDelete(nullptr);
}

TEST(HeapOperatorsTest, RefusedAllocationRaisesInsteadOfConstructingAtNull) {
    RecordingAllocator alloc;
    alloc.refuse = true;
    EXPECT_THROW((void)new (&alloc) Forty, std::bad_alloc);
    DefaultAllocatorSwap swap(&alloc);
    EXPECT_THROW((void)new Forty, std::bad_alloc);
}

TEST(FixedBlockAllocatorTest, BlockSizeAndAlignment) {
    struct Case {
        unsigned long requested, blockSize, alignment;
    } cases[] = {{4, 8, 8}, {8, 8, 8}, {12, 12, 4}, {24, 24, 8}, {48, 48, 8}, {20, 20, 4}};
    for (const Case& c : cases) {
        DefaultFixedBlockedAllocator a(nullptr, c.requested, 4);
        EXPECT_EQ(a.BlockSize(), c.blockSize) << c.requested;
        EXPECT_EQ(a.Alignment(), c.alignment) << c.requested;
        void* p = a.Allocate();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % c.alignment, 0u) << c.requested;
        a.Deallocate(p);
    }
}

TEST(FixedBlockAllocatorTest, CarvesFromTheEndAndReusesFreedBlocks) {
    DefaultFixedBlockedAllocator a(nullptr, 24, 4, -1);  // the fourth number has no effect
    char* first = static_cast<char*>(a.Allocate(100));  // the size is ignored
    char* second = static_cast<char*>(a.Allocate());
    EXPECT_EQ(first - second, 24);  // highest block first
    EXPECT_EQ(a.ChunkCount(), 1);
    a.Deallocate(second);
    EXPECT_EQ(a.FreeListLength(), 1);
    EXPECT_EQ(a.Allocate(), second);
    std::set<void*> blocks{first, second};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(blocks.insert(a.Allocate()).second);
    EXPECT_EQ(a.ChunkCount(), 2);
    for (void* p : blocks) a.Deallocate(p);
}

TEST(FixedBlockAllocatorTest, FreeCrawlReturnsChunksOnlyWhenEveryBlockIsFree) {
    DefaultFixedBlockedAllocator a(nullptr, 16, 8);
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i) blocks.push_back(a.Allocate());
    EXPECT_EQ(a.ChunkCount(), 2);
    for (int i = 1; i < 10; ++i) a.Deallocate(blocks[i]);
    a.FreeCrawl();
    EXPECT_EQ(a.ChunkCount(), 2);
    a.Deallocate(blocks[0]);
    a.FreeCrawl();
    EXPECT_EQ(a.ChunkCount(), 0);
    EXPECT_EQ(a.FreeListLength(), 0);
    void* again = a.Allocate();
    EXPECT_EQ(a.ChunkCount(), 1);
    a.Deallocate(again);
}

TEST(FixedBlockAllocatorTest, ConcurrentAllocationHandsOutDistinctBlocks) {
    DefaultFixedBlockedAllocator a(nullptr, 32, 16);
    constexpr int kThreads = 8, kEach = 500;
    std::vector<std::vector<void*>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&a, &got, t] {
            for (int i = 0; i < kEach; ++i) {
                void* p = a.Allocate();
                *static_cast<int*>(p) = t;
                got[t].push_back(p);
                if (i % 3 == 0) {
                    a.Deallocate(got[t].back());
                    got[t].pop_back();
                }
            }
        });
    for (auto& th : threads) th.join();
    std::set<void*> all;
    for (int t = 0; t < kThreads; ++t)
        for (void* p : got[t]) {
            EXPECT_TRUE(all.insert(p).second);
            EXPECT_EQ(*static_cast<int*>(p), t);
        }
    for (void* p : all) a.Deallocate(p);
}

TEST(FixedBlockAllocatorCreatorTest, OneAllocatorPerRequestedSize) {
    DefaultFixedBlockAllocatorCreator creator;
    IFixedBlockAllocator* a = creator.CreateFixedBlockAllocator(nullptr, 24, 64, ~0u);
    IFixedBlockAllocator* b = creator.CreateFixedBlockAllocator(nullptr, 24, 8, ~0u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(static_cast<DefaultFixedBlockedAllocator*>(a)->BlocksPerChunk(), 64u);
    // Sizes 4 and 8 are two keys, each with 8-byte blocks.
    IFixedBlockAllocator* four = creator.CreateFixedBlockAllocator(nullptr, 4, 8, ~0u);
    IFixedBlockAllocator* eight = creator.CreateFixedBlockAllocator(nullptr, 8, 8, ~0u);
    EXPECT_NE(four, eight);
    EXPECT_EQ(four->BlockSize(), 8u);
    EXPECT_EQ(creator.Count(), 3);
    void* p = a->Allocate();
    creator.FreeCrawl();  // a block in use: nothing is returned
    EXPECT_EQ(static_cast<DefaultFixedBlockedAllocator*>(a)->ChunkCount(), 1);
    a->Deallocate(p);
    creator.FreeCrawl();
    EXPECT_EQ(static_cast<DefaultFixedBlockedAllocator*>(a)->ChunkCount(), 0);
}

TEST(FixedBlockAllocatorCreatorTest, RacingFirstRequestsAgreeOnOneAllocator) {
    DefaultFixedBlockAllocatorCreator creator;
    std::vector<IFixedBlockAllocator*> got(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] { got[t] = creator.CreateFixedBlockAllocator(nullptr, 40, 16, ~0u); });
    for (auto& th : threads) th.join();
    for (auto* g : got) EXPECT_EQ(g, got[0]);
    EXPECT_EQ(creator.Count(), 1);
}

namespace {

// A small hot class with its own fixed-block allocation.
struct Hot : FixedBlockOperators<Hot, 24, 64> {
    long a = 1, b = 2, c = 3;
};
struct HotDerived : Hot {
    long d = 4;
};

}  // namespace

class FixedBlockOperatorsTest : public vrxtest::StartedObjModel {};

TEST_F(FixedBlockOperatorsTest, ClassBlocksComeFromOneAllocatorRenewedAfterRestart) {
    Hot* h = new Hot;
    IFixedBlockAllocator* first = Hot::mpDefaultAllocator;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->BlockSize(), 24u);
    EXPECT_EQ(Hot::mAllocatorGeneration, ObjModel::mReleaseCount);
    Hot* k = new Hot;
    EXPECT_EQ(reinterpret_cast<char*>(h) - reinterpret_cast<char*>(k), 24);
    delete k;
    delete h;
    // Objects of another size take the global heap, in both new forms.
    HotDerived* d = new HotDerived;
    EXPECT_EQ(d->d, 4);
    delete d;
    HotDerived* e = new (__FILE__, __LINE__) HotDerived;
    delete e;  // ASan checks that the global delete matches the allocation
    Hot* f = new (__FILE__, __LINE__) Hot;
    EXPECT_EQ(f->c, 3);
    delete f;

    ObjModel::Release();
    ObjModel::Initialize();
    Hot* after = new Hot;
    EXPECT_EQ(Hot::mAllocatorGeneration, ObjModel::mReleaseCount);
    EXPECT_EQ(Hot::mpDefaultAllocator->BlockSize(), 24u);
    delete after;
}

namespace {

int gFailuresLeft = 0;
int gAllocCalls = 0;
void* FlakyCreate(HeapCreateFlags, unsigned long, unsigned long) { return reinterpret_cast<void*>(0x1); }
void FlakyDestroy(void*) {}
void* FlakyAlloc(void*, unsigned long size) {
    ++gAllocCalls;
    if (gFailuresLeft > 0) {
        --gFailuresLeft;
        return nullptr;
    }
    return std::malloc(size);
}
void FlakyDealloc(void*, void* p) { std::free(p); }
void* FlakyRealloc(void*, void* p, unsigned long size) { return std::realloc(p, size); }

// Installs the flaky heap callbacks and restores the previous set afterwards.
class FlakyHeap : public ::testing::Test {
protected:
    void SetUp() override {
        saved[0] = reinterpret_cast<void*>(HeapManager::mCreateHeapCB);
        saved[1] = reinterpret_cast<void*>(HeapManager::mDestroyHeapCB);
        saved[2] = reinterpret_cast<void*>(HeapManager::mHeapAllocCB);
        saved[3] = reinterpret_cast<void*>(HeapManager::mHeapDeallocCB);
        saved[4] = reinterpret_cast<void*>(HeapManager::mHeapReallocCB);
        savedHandle = HeapManager::mDefaultHeapHandle;
        HeapManager::InitializeHeapCallbacks(&FlakyCreate, &FlakyDestroy, &FlakyAlloc, &FlakyDealloc, &FlakyRealloc);
        HeapManager::Initialize();
        gAllocCalls = 0;
    }
    void TearDown() override {
        HeapManager::Release();
        HeapManager::mCreateHeapCB = reinterpret_cast<CreateHeapCallback>(saved[0]);
        HeapManager::mDestroyHeapCB = reinterpret_cast<DestroyHeapCallback>(saved[1]);
        HeapManager::mHeapAllocCB = reinterpret_cast<HeapAllocCallback>(saved[2]);
        HeapManager::mHeapDeallocCB = reinterpret_cast<HeapDeallocCallback>(saved[3]);
        HeapManager::mHeapReallocCB = reinterpret_cast<HeapReallocCallback>(saved[4]);
        HeapManager::mDefaultHeapHandle = savedHandle;
        ObjModel::mMemoryMonitor.Reset();
        if (!ObjModel::mReservedMemory) ObjModel::mReservedMemory = std::malloc(1024);
    }
    void* saved[5];
    void* savedHandle;
};

}  // namespace

TEST_F(FlakyHeap, InitializeTakesTheInstalledCreateCallback) {
    EXPECT_EQ(HeapManager::mDefaultHeapHandle, reinterpret_cast<void*>(0x1));
    EXPECT_EQ(HeapManager::mHeapAllocCB, &FlakyAlloc);
}

TEST_F(FlakyHeap, InitializeHeapCallbacksWithANullCallbackChangesNothing) {
    HeapManager::InitializeHeapCallbacks(&CreateHeapCRT, nullptr, &HeapAllocCRT, &HeapDeallocCRT, &HeapReallocCRT);
    EXPECT_EQ(HeapManager::mHeapAllocCB, &FlakyAlloc);
    EXPECT_EQ(HeapManager::mCreateHeapCB, &FlakyCreate);
}

TEST_F(FlakyHeap, SafeAllocateRetriesUnderThePolicyThenRaises) {
    struct Case {
        int failures;
        bool succeeds;
        int calls;
    } cases[] = {{0, true, 1}, {1, true, 2}, {3, true, 4}, {4, false, 4}, {10, false, 4}};
    for (const Case& c : cases) {
        gFailuresLeft = c.failures;
        gAllocCalls = 0;
        if (!ObjModel::mReservedMemory) ObjModel::mReservedMemory = std::malloc(1024);
        if (c.succeeds) {
            void* p = HeapManager::SafeAllocate(nullptr, 64);
            EXPECT_NE(p, nullptr) << c.failures;
            std::free(p);
        } else {
            EXPECT_THROW(HeapManager::SafeAllocate(nullptr, 64), std::bad_alloc) << c.failures;
        }
        EXPECT_EQ(gAllocCalls, c.calls) << c.failures;
    }
    gFailuresLeft = 0;
}

TEST(MemoryPoolTest, CarvesReusesAndFreesOnTheCHeap) {
    MemoryPool pool;
    EXPECT_EQ(pool.Alloc(), nullptr);  // not constructed yet
    pool.ConstructPool(4, 3);
    EXPECT_EQ(pool.BlockSize(), 8);
    std::set<void*> blocks;
    for (int i = 0; i < 7; ++i) {
        void* p = pool.Alloc();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
        EXPECT_TRUE(blocks.insert(p).second);
    }
    void* some = *blocks.begin();
    pool.Free(some);
    pool.Free(nullptr);
    EXPECT_EQ(pool.Alloc(), some);
    // The destructor frees every chunk (LeakSanitizer checks).
}

namespace {

// Runs body in a child process and answers its exit status (0: success).
template <class F>
int InChild(F body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(body() ? 0 : 1);
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

// The application's default heap: without installed callbacks the object
// model draws from the scalable allocator and cleans its buffers when a
// system allocation is retried. Run in a child process, because a process
// must not change heaps while blocks of the old one are alive.
TEST(DefaultHeapTest, ScalableAllocatorServesTheClassHeapAndIsCleanedOnRetry) {
    const int status = InChild([] {
        if (ObjModel::InitCount() != 0) return false;
        HeapManager::mCreateHeapCB = nullptr;
        HeapManager::mDestroyHeapCB = nullptr;
        HeapManager::mHeapAllocCB = nullptr;
        HeapManager::mHeapDeallocCB = nullptr;
        HeapManager::mHeapReallocCB = nullptr;
        ObjModel::Initialize();
        if (!HeapManager::UsesScalableAllocator() || HeapManager::mDefaultHeapHandle != nullptr) return false;
        Forty* f = new Forty;
        f->bytes[39] = 7;
        const bool fromScalable = scalable_msize(static_cast<char*>(static_cast<void*>(f)) - 8) >= sizeof(Forty) + 8;
        delete f;
        const bool retried = ObjModel::RetryOutOfMemory(eSystemMemory, 1);
        ObjModel::Release();
        ObjModel::CPUMemoryLimit(0x40000000ul);
        ObjModel::Initialize();  // a restart takes the new soft limit
        const bool restarted = HeapManager::UsesScalableAllocator();
        ObjModel::Release();
        ObjModel::CPUMemoryLimit(0x80000000ul);
        return fromScalable && retried && restarted;
    });
    EXPECT_EQ(status, 0);
}
