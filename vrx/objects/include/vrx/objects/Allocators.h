#pragma once
// Allocators behind the class heap operators: the allocator interfaces, the
// general allocator on the object model's heap, the heap manager with its
// replaceable heap callbacks and its out-of-memory retry loop, fixed-block
// allocators with their creator keyed by block size, and MemoryPool.

#include <cstddef>

#include <oneapi/tbb/concurrent_hash_map.h>

#include "vrx/objects/HeapOperators.h"
#include "vrx/objects/Threads.h"

namespace VRX::Objects {

class IMemoryAllocator {
public:
    virtual ~IMemoryAllocator() = default;
    virtual void* Allocate(unsigned long size) = 0;
    virtual void* Allocate(unsigned long size, const char* file, int line) = 0;
    virtual void Deallocate(void* p) = 0;
    virtual unsigned long Alignment() const = 0;
    virtual void Delete() = 0;
    virtual void* Heap() const = 0;
};

class IFixedBlockAllocator : public IMemoryAllocator {
public:
    virtual unsigned long BlockSize() const = 0;
    virtual void* Allocate() = 0;
    virtual void FreeCrawl() = 0;
    using IMemoryAllocator::Allocate;
};

class IFixedBlockAllocatorCreator {
public:
    virtual ~IFixedBlockAllocatorCreator() = default;
    // (heap, block size, blocks per chunk, unused: callers pass -1)
    virtual IFixedBlockAllocator* CreateFixedBlockAllocator(void* heap, unsigned long blockSize,
                                                            unsigned int blocksPerChunk, unsigned int) = 0;
    virtual void FreeCrawl() = 0;
    virtual void Delete() = 0;
};

enum HeapCreateFlags : unsigned int { eHeapDefault = 0 };

using CreateHeapCallback = void* (*)(HeapCreateFlags flags, unsigned long initialSize, unsigned long maximumSize);
using DestroyHeapCallback = void (*)(void* heap);
using HeapAllocCallback = void* (*)(void* heap, unsigned long size);
using HeapDeallocCallback = void (*)(void* heap, void* block);
using HeapReallocCallback = void* (*)(void* heap, void* block, unsigned long size);

// The heap callbacks of the object model and the out-of-memory retry loop.
class HeapManager {
public:
    HeapManager() = delete;

    // Installs all five callbacks when none is null; otherwise changes nothing.
    static void InitializeHeapCallbacks(CreateHeapCallback create, DestroyHeapCallback destroy,
                                        HeapAllocCallback alloc, HeapDeallocCallback dealloc,
                                        HeapReallocCallback realloc);
    static void Initialize();
    static void Release();
    // Allocates from the heap, retrying under the out-of-memory policy; raises
    // std::bad_alloc when the policy gives up.
    static void* SafeAllocate(void* heap, unsigned long size);
    // True while the built-in set over the scalable allocator is installed.
    static bool UsesScalableAllocator();

    static CreateHeapCallback mCreateHeapCB;
    static DestroyHeapCallback mDestroyHeapCB;
    static HeapAllocCallback mHeapAllocCB;
    static HeapDeallocCallback mHeapDeallocCB;
    static HeapReallocCallback mHeapReallocCB;
    static void* mDefaultHeapHandle;
    static bool mIsInitialized;
    static bool mUseCRTAllocation;
    static Threads::Mutex* mOOMSyncRoot;
};

// The C-runtime heap set.
void* CreateHeapCRT(HeapCreateFlags flags, unsigned long initialSize, unsigned long maximumSize);
void DestroyHeapCRT(void* heap);
void* HeapAllocCRT(void* heap, unsigned long size);
void HeapDeallocCRT(void* heap, void* block);
void* HeapReallocCRT(void* heap, void* block, unsigned long size);

// The allocator on the object model's default heap.
class GeneralAllocator : public HeapOperators, public IMemoryAllocator {
public:
    explicit GeneralAllocator(void* heap) : mHeap(heap) {}
    void* Allocate(unsigned long size) override;
    void* Allocate(unsigned long size, const char* file, int line) override;
    void Deallocate(void* p) override;
    unsigned long Alignment() const override { return 8; }
    void Delete() override { delete this; }
    void* Heap() const override { return mHeap; }

private:
    void* mHeap;
};

// Blocks of one size carved from chunks; freed blocks go to a free list and
// chunks return to the heap only in whole-allocator units.
class DefaultFixedBlockedAllocator : public HeapOperators, public IFixedBlockAllocator {
public:
    // The fourth number of the creator's request is accepted and not stored.
    DefaultFixedBlockedAllocator(void* heap, unsigned long blockSize, unsigned int blocksPerChunk,
                                 unsigned int unused = ~0u);
    DefaultFixedBlockedAllocator(const DefaultFixedBlockedAllocator&) = delete;
    DefaultFixedBlockedAllocator& operator=(const DefaultFixedBlockedAllocator&) = delete;
    ~DefaultFixedBlockedAllocator() override;

    void* Allocate(unsigned long size) override { (void)size; return Allocate(); }
    void* Allocate(unsigned long size, const char*, int) override { (void)size; return Allocate(); }
    void* Allocate() override;
    void Deallocate(void* p) override;
    unsigned long Alignment() const override { return mAlignment; }
    void Delete() override { delete this; }
    void* Heap() const override { return mHeap; }
    unsigned long BlockSize() const override { return mBlockSize; }
    void FreeCrawl() override;

    unsigned long RequestedBlockSize() const { return mRequestedBlockSize; }
    unsigned int BlocksPerChunk() const { return mBlocksPerChunk; }
    int FreeListLength() const { return mFreeCount; }
    int ChunkCount() const { return mChunkCount; }

private:
    void* Carve();
    // Empties the allocator (the caller holds the lock) and returns its chain
    // of chunks, which FreeChunks hands back to the heap.
    void* TakeChunks();
    void FreeChunks(void* chunks) const;

    unsigned long mRequestedBlockSize;
    unsigned long mBlockSize;
    unsigned int mBlocksPerChunk;
    void* mChunks;
    unsigned long mFirstBlockOffset;
    char* mCarveBase;
    unsigned long mRemaining;
    void* mFreeList;
    Threads::SpinMutex mLock;
    void* mHeap;
    unsigned long mAlignment;
    int mFreeCount;
    int mChunkCount;
};

// One fixed-block allocator per requested block size.
class DefaultFixedBlockAllocatorCreator : public HeapOperators, public IFixedBlockAllocatorCreator {
public:
    DefaultFixedBlockAllocatorCreator() = default;
    DefaultFixedBlockAllocatorCreator(const DefaultFixedBlockAllocatorCreator&) = delete;
    DefaultFixedBlockAllocatorCreator& operator=(const DefaultFixedBlockAllocatorCreator&) = delete;
    ~DefaultFixedBlockAllocatorCreator() override;

    IFixedBlockAllocator* CreateFixedBlockAllocator(void* heap, unsigned long blockSize, unsigned int blocksPerChunk,
                                                    unsigned int) override;
    void FreeCrawl() override;
    void Delete() override { delete this; }
    int Count() const { return static_cast<int>(mMap.size()); }

private:
    struct SizeHash {
        static std::size_t hash(unsigned long k) { return k; }
        static bool equal(unsigned long a, unsigned long b) { return a == b; }
    };
    tbb::concurrent_hash_map<unsigned long, IFixedBlockAllocator*, SizeHash> mMap;
};

// The class-specific fixed-block scheme of small hot classes: a class of size
// S derives FixedBlockOperators<itself, S, B> and keeps a per-class allocator
// that is fetched again after every restart of the object model.

// The class's allocator for blocks of the size: the one held when it is set
// and its generation is -1 or the object model's release count; otherwise a
// fresh one from the creator, stored with the current generation.
IFixedBlockAllocator* FixedBlockAllocatorFor(IFixedBlockAllocator*& allocator, int& generation,
                                             unsigned long size, unsigned int blocksPerChunk);

template <class C, unsigned long S, unsigned int B>
class FixedBlockOperators {
public:
    static void* operator new(std::size_t size) {
        if (size != S) return ::operator new(size);
        return Block();
    }
    // Other sizes (derived classes) take the global heap in both forms, so
    // that the sized delete below can give them back with the global delete.
    static void* operator new(std::size_t size, const char*, int) {
        if (size != S) return ::operator new(size);
        return Block();
    }
    static void operator delete(void* p, std::size_t size) noexcept {
        if (!p) return;
        if (size == S)
            mpDefaultAllocator->Deallocate(p);
        else
            ::operator delete(p);
    }
    // Only reached when a constructor of the file-and-line form throws.
    static void operator delete(void* p, const char*, int) noexcept {
        if (p) mpDefaultAllocator->Deallocate(p);
    }
    static void operator delete[](void*) noexcept {}

    // The class's fixed-block allocator (null at load) and the release count
    // of the object model it was fetched under (-1 at load).
    static inline IFixedBlockAllocator* mpDefaultAllocator = nullptr;
    static inline int mAllocatorGeneration = -1;

private:
    static void* Block() {
        void* p = FixedBlockAllocatorFor(mpDefaultAllocator, mAllocatorGeneration, S, B)->Allocate();
        if (!p) throw std::bad_alloc();
        return p;
    }
};

// Stand-alone fixed-block pool on the C heap.
class MemoryPool {
public:
    MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;
    ~MemoryPool();

    void ConstructPool(int blockSize, int blocksPerChunk);
    void* Alloc();
    void Free(void* p);

    int BlockSize() const { return mBlockSize; }

private:
    int mBlockSize;
    int mBlocksPerChunk;
    void* mChunks;
    int mFirstBlockOffset;
    char* mCarveBase;
    int mRemaining;
    void* mFreeList;
    Threads::SpinMutex mLock;
    bool mConstructed;
};

}  // namespace VRX::Objects
