// Memory accounting, the memory scheduler and the out-of-memory policy.

#include "vrx/objects/MemoryManager.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <oneapi/tbb/scalable_allocator.h>

#include "vrx/objects/Allocators.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/Threads.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects {

// ---------------------------------------------------------------------------
// AMemoryMonitor

namespace {

long AtomicLoad(const long& v) { return __atomic_load_n(&v, __ATOMIC_SEQ_CST); }

}  // namespace

AMemoryMonitor::AMemoryMonitor()
    : mDevicePressure(0.0f),
      mDeviceInUse(0),
      mDeviceAtLastUpdate(0),
      mDeviceLimit(kDefaultDeviceLimit),
      mSystemPressure(0.0f),
      mSystemInUse(0),
      mSystemAtLastUpdate(0),
      mSystemLimit(kDefaultSystemLimit) {
    Reset();
}

void AMemoryMonitor::Reset() {
    std::atomic_ref<float>(mDevicePressure).store(0.0f);
    std::atomic_ref<float>(mSystemPressure).store(0.0f);
    __atomic_store_n(&mDeviceInUse, 0L, __ATOMIC_SEQ_CST);
    __atomic_store_n(&mSystemInUse, 0L, __ATOMIC_SEQ_CST);
    mDeviceAtLastUpdate = 0;
    mSystemAtLastUpdate = 0;
    mDeviceLimit = kDefaultDeviceLimit;
    mSystemLimit = kDefaultSystemLimit;
}

void AMemoryMonitor::StorePressure(float* pressure, long inUse, unsigned long limit) {
    const float value = static_cast<float>(static_cast<double>(inUse) / static_cast<double>(limit));
    std::atomic_ref<float> target(*pressure);
    float expected = target.load();
    while (!target.compare_exchange_weak(expected, value)) {
    }
}

void AMemoryMonitor::UpdateDeviceMemoryPressure() {
    if (mDeviceLimit == 0) mDeviceLimit = kDefaultDeviceLimit;
    StorePressure(&mDevicePressure, AtomicLoad(mDeviceInUse), mDeviceLimit);
}

void AMemoryMonitor::UpdateSystemMemoryPressure() {
    if (mSystemLimit == 0) mSystemLimit = kDefaultSystemLimit;
    StorePressure(&mSystemPressure, AtomicLoad(mSystemInUse), mSystemLimit);
}

void AMemoryMonitor::AddToDeviceMemory(unsigned long bytes) {
    const long inUse = __atomic_add_fetch(&mDeviceInUse, static_cast<long>(bytes), __ATOMIC_SEQ_CST);
    Threads::Lock lock(mMutex);
    if (inUse > mDeviceAtLastUpdate + kUpdateStep) {
        UpdateDeviceMemoryPressure();
        mDeviceAtLastUpdate = AtomicLoad(mDeviceInUse);
    }
}

void AMemoryMonitor::ReduceFromDeviceMemory(unsigned long bytes) {
    const long delta = static_cast<int>(bytes);
    const long inUse = __atomic_sub_fetch(&mDeviceInUse, delta, __ATOMIC_SEQ_CST);
    if (inUse + kUpdateStep < mDeviceAtLastUpdate) {
        UpdateDeviceMemoryPressure();
        mDeviceAtLastUpdate = AtomicLoad(mDeviceInUse);
    }
}

void AMemoryMonitor::AddToSystemMemory(unsigned long bytes) {
    const long inUse = __atomic_add_fetch(&mSystemInUse, static_cast<long>(bytes), __ATOMIC_SEQ_CST);
    Threads::Lock lock(mMutex);
    if (inUse > mSystemAtLastUpdate + kUpdateStep) {
        UpdateSystemMemoryPressure();
        mSystemAtLastUpdate = AtomicLoad(mSystemInUse);
    }
}

void AMemoryMonitor::ReduceFromSystemMemory(unsigned long bytes) {
    const long delta = static_cast<int>(bytes);
    const long inUse = __atomic_sub_fetch(&mSystemInUse, delta, __ATOMIC_SEQ_CST);
    if (inUse + kUpdateStep < mSystemAtLastUpdate) {
        UpdateSystemMemoryPressure();
        mSystemAtLastUpdate = AtomicLoad(mSystemInUse);
    }
}

float AMemoryMonitor::DeviceMemoryPressure() const {
    return std::atomic_ref<float>(const_cast<float&>(mDevicePressure)).load();
}
float AMemoryMonitor::SystemMemoryPressure() const {
    return std::atomic_ref<float>(const_cast<float&>(mSystemPressure)).load();
}
long AMemoryMonitor::DeviceMemoryInUse() const { return AtomicLoad(mDeviceInUse); }
long AMemoryMonitor::SystemMemoryInUse() const { return AtomicLoad(mSystemInUse); }

// ---------------------------------------------------------------------------
// AMemoryScheduler

void AMemoryScheduler::FreeCrawlAll(float percentage) {
    Threads::Lock lock(mListMutex);
    for (int i = 0; i < mFreeCrawlables.Count(); ++i) {
        IFreeCrawlable* cache = mFreeCrawlables[i];
        if (cache) cache->FreeCrawl(percentage);
    }
}

// ---------------------------------------------------------------------------
// PageHandle

UString* PageHandle::InterfaceID() {
    static UString* id = Intern(L"PageHandle");
    return id;
}
IBaseInterface* PageHandle::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}
UString* PageHandle::ClassName() const { return InterfaceID(); }

// ---------------------------------------------------------------------------
// ObjModel: budgets and the out-of-memory policy

unsigned long ObjModel::mSysMemoryLimit = 0x80000000ul;
unsigned long ObjModel::mDeviceMemoryLimit = 0x40000000ul;
unsigned long ObjModel::mReservedSystemMemorySize = 0x4000000ul;
unsigned long ObjModel::mReservedDeviceMemorySize = 0x4000000ul;
int ObjModel::mMaxMemoryRetryCount = 3;
bool ObjModel::mForceCheckOnMemoryAvailableBeforeAllocation = false;
float ObjModel::mLowMemoryThreshold = 0.9f;
float ObjModel::mPercentageForFreeCrawl = 2.0f;
float ObjModel::mPercentageForLowMemoryFreeCrawl = 30.0f;
float ObjModel::mThresholdForGPUMemoryPaging = 0.5f;
float ObjModel::mThresholdForCPUMemoryPaging = 0.8f;
float ObjModel::mThresholdForHighGPUMemoryPressure = 0.95f;
float ObjModel::mThresholdForHighCPUMemoryPressure = 0.95f;
IOutOfMemoryHandler* ObjModel::mOutOfMemoryHandler = nullptr;

void ObjModel::CPUMemoryLimit(unsigned long bytes) { mSysMemoryLimit = bytes; }

void ObjModel::GPUMemoryLimit(unsigned long bytes, bool checkBeforeAllocation) {
    mDeviceMemoryLimit = bytes;
    mForceCheckOnMemoryAvailableBeforeAllocation = checkBeforeAllocation;
}

int ObjModel::MaxRetryCount() { return mMaxMemoryRetryCount; }
void ObjModel::MaxRetryCount(int count) { mMaxMemoryRetryCount = count; }

IOutOfMemoryHandler* ObjModel::OutOfMemoryHandler() { return mOutOfMemoryHandler; }

void ObjModel::OutOfMemoryHandler(IOutOfMemoryHandler* handler) {
    if (handler == mOutOfMemoryHandler) return;
    if (mOutOfMemoryHandler) mOutOfMemoryHandler->Delete();
    mOutOfMemoryHandler = handler;
}

bool ObjModel::RetryOutOfMemory(EOutOfMemoryIn kind, int attempt) {
    if (attempt >= mMaxMemoryRetryCount)
        return mOutOfMemoryHandler ? mOutOfMemoryHandler->RetryAllocation(kind, attempt) : false;
    const unsigned long remaining = static_cast<unsigned long>(mMaxMemoryRetryCount - attempt - 1);
    if (kind == eSystemMemory) {
        unsigned long limit =
            static_cast<unsigned long>(mMemoryMonitor.SystemMemoryInUse()) + remaining * mReservedSystemMemorySize;
        if (limit == 0) limit = AMemoryMonitor::kDefaultSystemLimit;
        mMemoryMonitor.SystemMemoryLimit(limit);
        mMemoryMonitor.UpdateSystemMemoryPressure();
        if (mFixedBlockAllocatorCreator) mFixedBlockAllocatorCreator->FreeCrawl();
        if (!HeapManager::mUseCRTAllocation && HeapManager::UsesScalableAllocator())
            scalable_allocation_command(TBBMALLOC_CLEAN_ALL_BUFFERS, nullptr);
    } else if (kind == eDeviceMemory) {
        unsigned long limit =
            static_cast<unsigned long>(mMemoryMonitor.DeviceMemoryInUse()) + remaining * mReservedDeviceMemorySize;
        if (limit == 0) limit = AMemoryMonitor::kDefaultDeviceLimit;
        mMemoryMonitor.DeviceMemoryLimit(limit);
        mMemoryMonitor.UpdateDeviceMemoryPressure();
    } else {
        return false;
    }
    mMemoryScheduler.CrawlFactor(static_cast<float>(remaining) / static_cast<float>(mMaxMemoryRetryCount));
    mMemoryScheduler.FreeCrawlAll(100.0f);
    mMemoryScheduler.CrawlFactor(1.0f);
    return true;
}

void ObjModel::HandleOutOfMemory(EOutOfMemoryIn kind) {
    if (kind == eFileStorage || kind == eDeviceMemory) {
        if (mOutOfMemoryHandler) mOutOfMemoryHandler->OutOfMemory(kind);
        return;
    }
    if (mReservedMemory) {
        std::free(mReservedMemory);
        mReservedMemory = nullptr;
        if (mOutOfMemoryHandler) mOutOfMemoryHandler->OutOfMemory(kind);
    }
    throw std::bad_alloc();
}

}  // namespace VRX::Objects

namespace VRX::Objects {

bool AMemoryScheduler::CheckMemoryAvailable(int bytes) {
    // Negative requests ask for nothing; the sum is compared as unsigned 64-bit.
    const unsigned long wanted = bytes > 0 ? static_cast<unsigned long>(bytes) : 0ul;
    auto fits = [wanted] {
        const long inUse = ObjModel::mMemoryMonitor.DeviceMemoryInUse();
        const unsigned long used = inUse > 0 ? static_cast<unsigned long>(inUse) : 0ul;
        return used + wanted <= ObjModel::mDeviceMemoryLimit;
    };
    if (fits()) return true;
    Threads::Lock lock(ObjModel::mDeviceAllocSyncRoot);
    for (int attempt = 1; !fits(); ++attempt) {
        if (!ObjModel::RetryOutOfMemory(eDeviceMemory, attempt)) break;
        if (attempt >= ObjModel::MaxRetryCount() + 1) break;
    }
    return fits();
}

}  // namespace VRX::Objects
