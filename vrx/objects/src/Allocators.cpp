// Heap manager, general and fixed-block allocators, the fixed-block allocator
// creator and MemoryPool.

#include "vrx/objects/Allocators.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <oneapi/tbb/scalable_allocator.h>

#include "vrx/objects/OS.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Objects {

// ---------------------------------------------------------------------------
// Heap callbacks

void* CreateHeapCRT(HeapCreateFlags, unsigned long, unsigned long) { return nullptr; }
void DestroyHeapCRT(void*) {}
void* HeapAllocCRT(void*, unsigned long size) { return std::malloc(size); }
void HeapDeallocCRT(void*, void* block) { std::free(block); }
void* HeapReallocCRT(void*, void* block, unsigned long size) { return std::realloc(block, size); }

namespace {

// The VRX::OS heap set: the scalable allocator, no separate heaps.
void* OsCreateHeap(HeapCreateFlags flags, unsigned long initial, unsigned long maximum) {
    return VRX::OS::NewHeap(flags, initial, maximum);
}
void OsDestroyHeap(void* heap) { VRX::OS::DeleteHeap(heap); }
void* OsHeapAlloc(void* heap, unsigned long size) { return VRX::OS::HeapAllocate(heap, size); }
void OsHeapDealloc(void* heap, void* block) { VRX::OS::HeapDeallocate(heap, block); }
void* OsHeapRealloc(void* heap, void* block, unsigned long size) {
    return VRX::OS::HeapReallocate(heap, block, size);
}

// Before the heap manager is initialised the OS set serves.
HeapAllocCallback AllocCB() { return HeapManager::mHeapAllocCB ? HeapManager::mHeapAllocCB : &OsHeapAlloc; }
HeapDeallocCallback DeallocCB() {
    return HeapManager::mHeapDeallocCB ? HeapManager::mHeapDeallocCB : &OsHeapDealloc;
}

// Free-list links live in the first 8 bytes of a block, which may be only
// 4-aligned: they are read and written bytewise.
void* LoadLink(const void* block) {
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}
void StoreLink(void* block, void* next) { std::memcpy(block, &next, sizeof next); }

}  // namespace

CreateHeapCallback HeapManager::mCreateHeapCB = nullptr;
DestroyHeapCallback HeapManager::mDestroyHeapCB = nullptr;
HeapAllocCallback HeapManager::mHeapAllocCB = nullptr;
HeapDeallocCallback HeapManager::mHeapDeallocCB = nullptr;
HeapReallocCallback HeapManager::mHeapReallocCB = nullptr;
void* HeapManager::mDefaultHeapHandle = nullptr;
bool HeapManager::mIsInitialized = false;
bool HeapManager::mUseCRTAllocation = false;
Threads::Mutex* HeapManager::mOOMSyncRoot = nullptr;

void HeapManager::InitializeHeapCallbacks(CreateHeapCallback create, DestroyHeapCallback destroy,
                                          HeapAllocCallback alloc, HeapDeallocCallback dealloc,
                                          HeapReallocCallback realloc) {
    if (!create || !destroy || !alloc || !dealloc || !realloc) return;
    mCreateHeapCB = create;
    mDestroyHeapCB = destroy;
    mHeapAllocCB = alloc;
    mHeapDeallocCB = dealloc;
    mHeapReallocCB = realloc;
}

void HeapManager::Initialize() {
    if (mIsInitialized) return;
    mOOMSyncRoot = new Threads::Mutex;
    // The scalable-allocator set installed by an earlier start is chosen
    // afresh, so that a new system-memory limit reaches the allocator.
    const bool builtIn = !mCreateHeapCB || mCreateHeapCB == &OsCreateHeap;
    if (!builtIn) {
        mDefaultHeapHandle = mCreateHeapCB(eHeapDefault, 0x100000, 0);
    } else if (mUseCRTAllocation) {
        mCreateHeapCB = &CreateHeapCRT;
        mDestroyHeapCB = &DestroyHeapCRT;
        mHeapAllocCB = &HeapAllocCRT;
        mHeapDeallocCB = &HeapDeallocCRT;
        mHeapReallocCB = &HeapReallocCRT;
        mDefaultHeapHandle = nullptr;
    } else {
        mCreateHeapCB = &OsCreateHeap;
        mDestroyHeapCB = &OsDestroyHeap;
        mHeapAllocCB = &OsHeapAlloc;
        mHeapDeallocCB = &OsHeapDealloc;
        mHeapReallocCB = &OsHeapRealloc;
        mDefaultHeapHandle = nullptr;
        scalable_allocation_mode(TBBMALLOC_SET_SOFT_HEAP_LIMIT, static_cast<intptr_t>(ObjModel::mSysMemoryLimit));
    }
    mIsInitialized = true;
}

bool HeapManager::UsesScalableAllocator() { return !mHeapAllocCB || mHeapAllocCB == &OsHeapAlloc; }

void HeapManager::Release() {
    delete mOOMSyncRoot;
    mOOMSyncRoot = nullptr;
    mIsInitialized = false;
}

void* HeapManager::SafeAllocate(void* heap, unsigned long size) {
    HeapAllocCallback alloc = AllocCB();
    if (void* p = alloc(heap, size)) return p;

    // Out-of-memory path: one thread at a time; a thread that allocates again
    // from inside the policy does not block itself (recursive mutex).
    Threads::Lock lock;
    if (mOOMSyncRoot) lock.Acquire(*mOOMSyncRoot);
    int attempt = 0;
    for (;;) {
        if (void* p = alloc(heap, size)) return p;
        ++attempt;
        if (ObjModel::RetryOutOfMemory(eSystemMemory, attempt) && attempt < ObjModel::MaxRetryCount()) continue;
        ObjModel::HandleOutOfMemory(eSystemMemory);
        throw std::bad_alloc();
    }
}

// ---------------------------------------------------------------------------
// GeneralAllocator

void* GeneralAllocator::Allocate(unsigned long size) { return HeapManager::SafeAllocate(mHeap, size); }

void* GeneralAllocator::Allocate(unsigned long size, const char*, int) { return Allocate(size); }

void GeneralAllocator::Deallocate(void* p) { DeallocCB()(mHeap, p); }

// ---------------------------------------------------------------------------
// DefaultFixedBlockedAllocator

namespace {

unsigned long BlockAlignment(unsigned long blockSize) {
    unsigned long a = blockSize & (0 - blockSize);
    if (a < 4) a = 4;
    if (a > 8) a = 8;
    return a;
}

}  // namespace

DefaultFixedBlockedAllocator::DefaultFixedBlockedAllocator(void* heap, unsigned long blockSize,
                                                           unsigned int blocksPerChunk, unsigned int)
    : mRequestedBlockSize(blockSize < 8 ? 8 : blockSize),
      mBlockSize(mRequestedBlockSize),
      mBlocksPerChunk(blocksPerChunk ? blocksPerChunk : 1),
      mChunks(nullptr),
      mFirstBlockOffset(0),
      mCarveBase(nullptr),
      mRemaining(0),
      mFreeList(nullptr),
      mHeap(heap),
      mAlignment(BlockAlignment(mBlockSize)),
      mFreeCount(0),
      mChunkCount(0) {
    mFirstBlockOffset = (mAlignment + 7) - ((mAlignment + 7) % mAlignment);
}

DefaultFixedBlockedAllocator::~DefaultFixedBlockedAllocator() {
    void* chunks;
    {
        Threads::SpinLock lock(mLock);
        chunks = TakeChunks();
    }
    FreeChunks(chunks);
}

void* DefaultFixedBlockedAllocator::TakeChunks() {
    void* const chunks = mChunks;
    mChunks = nullptr;
    mFreeList = nullptr;
    mFreeCount = 0;
    mCarveBase = nullptr;
    mRemaining = 0;
    mChunkCount = 0;
    return chunks;
}

void DefaultFixedBlockedAllocator::FreeChunks(void* chunks) const {
    while (chunks) {
        void* next = *static_cast<void**>(chunks);
        DeallocCB()(mHeap, chunks);
        chunks = next;
    }
}

void* DefaultFixedBlockedAllocator::Carve() {
    mRemaining -= mBlockSize;
    return mCarveBase + mRemaining;
}

void* DefaultFixedBlockedAllocator::Allocate() {
    Threads::SpinLock lock(mLock);
    if (mFreeList) {
        void* p = mFreeList;
        mFreeList = LoadLink(p);
        --mFreeCount;
        return p;
    }
    if (mRemaining) return Carve();
    lock.Release();

    const unsigned long chunkBytes = static_cast<unsigned long>(mBlocksPerChunk) * mBlockSize + mFirstBlockOffset;
    void* chunk = HeapManager::SafeAllocate(mHeap, chunkBytes);
    if (!chunk) return nullptr;

    lock.Acquire(mLock);
    if (mRemaining) {
        // Another thread provided a chunk meanwhile: carve from that one.
        void* p = Carve();
        lock.Release();
        DeallocCB()(mHeap, chunk);
        return p;
    }
    *static_cast<void**>(chunk) = mChunks;
    mChunks = chunk;
    mCarveBase = static_cast<char*>(chunk) + mFirstBlockOffset;
    mRemaining = static_cast<unsigned long>(mBlocksPerChunk) * mBlockSize;
    ++mChunkCount;
    return Carve();
}

void DefaultFixedBlockedAllocator::Deallocate(void* p) {
    if (!p) return;
    Threads::SpinLock lock(mLock);
    StoreLink(p, mFreeList);
    mFreeList = p;
    ++mFreeCount;
}

void DefaultFixedBlockedAllocator::FreeCrawl() {
    void* chunks;
    {
        Threads::SpinLock lock(mLock);
        const unsigned long freeBlocks = mRemaining / mBlockSize + static_cast<unsigned long>(mFreeCount);
        if (freeBlocks != static_cast<unsigned long>(mChunkCount) * mBlocksPerChunk) return;
        chunks = TakeChunks();
    }
    FreeChunks(chunks);
}

// ---------------------------------------------------------------------------
// DefaultFixedBlockAllocatorCreator

DefaultFixedBlockAllocatorCreator::~DefaultFixedBlockAllocatorCreator() {
    for (auto& entry : mMap) entry.second->Delete();
    mMap.clear();
}

IFixedBlockAllocator* DefaultFixedBlockAllocatorCreator::CreateFixedBlockAllocator(void* heap,
                                                                                   unsigned long blockSize,
                                                                                   unsigned int blocksPerChunk,
                                                                                   unsigned int) {
    {
        decltype(mMap)::const_accessor found;
        if (mMap.find(found, blockSize)) return found->second;
    }
    IFixedBlockAllocator* fresh = new DefaultFixedBlockedAllocator(heap, blockSize, blocksPerChunk);
    IFixedBlockAllocator* result;
    {
        decltype(mMap)::accessor slot;
        if (mMap.insert(slot, blockSize)) {
            slot->second = fresh;
            return fresh;
        }
        result = slot->second;
    }
    // Another thread inserted the same size first.
    fresh->Delete();
    return result;
}

void DefaultFixedBlockAllocatorCreator::FreeCrawl() {
    for (auto& entry : mMap) entry.second->FreeCrawl();
}

// ---------------------------------------------------------------------------
// Class-specific fixed-block allocation

IFixedBlockAllocator* FixedBlockAllocatorFor(IFixedBlockAllocator*& allocator, int& generation,
                                             unsigned long size, unsigned int blocksPerChunk) {
    if (allocator && (generation == -1 || generation == ObjModel::mReleaseCount)) return allocator;
    // Without a started object model there is no creator yet: make the one
    // that the next start adopts, rather than dereference null.
    if (!ObjModel::mFixedBlockAllocatorCreator)
        ObjModel::mFixedBlockAllocatorCreator = new DefaultFixedBlockAllocatorCreator;
    allocator = ObjModel::mFixedBlockAllocatorCreator->CreateFixedBlockAllocator(HeapManager::mDefaultHeapHandle,
                                                                                size, blocksPerChunk, ~0u);
    generation = ObjModel::mReleaseCount;
    return allocator;
}

// ---------------------------------------------------------------------------
// MemoryPool

MemoryPool::MemoryPool()
    : mBlockSize(0),
      mBlocksPerChunk(0),
      mChunks(nullptr),
      mFirstBlockOffset(0),
      mCarveBase(nullptr),
      mRemaining(0),
      mFreeList(nullptr),
      mConstructed(false) {}

MemoryPool::~MemoryPool() {
    if (!mConstructed) return;
    void* chunks;
    {
        Threads::SpinLock lock(mLock);
        chunks = mChunks;
        mChunks = nullptr;
        mFreeList = nullptr;
        mRemaining = 0;
    }
    while (chunks) {
        void* next = *static_cast<void**>(chunks);
        std::free(chunks);
        chunks = next;
    }
}

void MemoryPool::ConstructPool(int blockSize, int blocksPerChunk) {
    mBlockSize = blockSize < 8 ? 8 : blockSize;
    mBlocksPerChunk = blocksPerChunk > 0 ? blocksPerChunk : 1;
    const int alignment = static_cast<int>(BlockAlignment(static_cast<unsigned long>(mBlockSize)));
    mFirstBlockOffset = ((8 + alignment - 1) / alignment) * alignment;
    mChunks = nullptr;
    mCarveBase = nullptr;
    mRemaining = 0;
    mFreeList = nullptr;
    mConstructed = true;
}

void* MemoryPool::Alloc() {
    if (!mConstructed) return nullptr;
    Threads::SpinLock lock(mLock);
    if (mFreeList) {
        void* p = mFreeList;
        mFreeList = LoadLink(p);
        return p;
    }
    if (mRemaining) {
        mRemaining -= mBlockSize;
        return mCarveBase + mRemaining;
    }
    lock.Release();
    void* chunk = std::malloc(static_cast<size_t>(mBlockSize) * static_cast<size_t>(mBlocksPerChunk) +
                              static_cast<size_t>(mFirstBlockOffset));
    if (!chunk) return nullptr;
    lock.Acquire(mLock);
    if (!mRemaining) {
        *static_cast<void**>(chunk) = mChunks;
        mChunks = chunk;
        mCarveBase = static_cast<char*>(chunk) + mFirstBlockOffset;
        mRemaining = mBlockSize * mBlocksPerChunk;
        chunk = nullptr;
    }
    mRemaining -= mBlockSize;
    void* p = mCarveBase + mRemaining;
    lock.Release();
    std::free(chunk);  // a surplus chunk made while another thread made one
    return p;
}

void MemoryPool::Free(void* p) {
    if (!p) return;
    Threads::SpinLock lock(mLock);
    StoreLink(p, mFreeList);
    mFreeList = p;
}

}  // namespace VRX::Objects
