#pragma once
// Memory budgets and the out-of-memory policy: the memory monitor (system and
// device bytes in use, budgets and pressures), the memory scheduler with its
// list of caches that can free memory on demand, the application's
// out-of-memory handler and the paging handle.

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/Threads.h"

namespace VRX::Objects {

// Kinds of exhaustion.
enum EOutOfMemoryIn : int {
    eSystemMemory = 1,
    eDeviceMemory = 16,
    eFileStorage = 4096,
};

// A cache that frees about the given percentage of what it holds on demand.
class IFreeCrawlable {
public:
    virtual void FreeCrawl(float percentage) = 0;
    virtual ~IFreeCrawlable() = default;
};

// Implemented by the application; disposed of by the object model.
class IOutOfMemoryHandler {
public:
    virtual ~IOutOfMemoryHandler() = default;
    virtual void Delete() = 0;
    virtual bool RetryAllocation(EOutOfMemoryIn kind, int attempt) = 0;
    virtual void OutOfMemory(EOutOfMemoryIn kind) = 0;
};

// Process-wide memory accounting. Byte counts change atomically; a pressure
// (bytes in use / limit) is recomputed only after its count has moved by more
// than 10 MiB since the last update.
class AMemoryMonitor {
public:
    static constexpr unsigned long kDefaultDeviceLimit = 0x40000000ul;
    static constexpr unsigned long kDefaultSystemLimit = 0x80000000ul;
    static constexpr long kUpdateStep = 0xA00000;

    AMemoryMonitor();
    AMemoryMonitor(const AMemoryMonitor&) = delete;
    AMemoryMonitor& operator=(const AMemoryMonitor&) = delete;

    void Reset();

    // Device side.
    void AddToDeviceMemory(unsigned long bytes);
    void ReduceFromDeviceMemory(unsigned long bytes);
    void UpdateDeviceMemoryPressure();
    float DeviceMemoryPressure() const;
    long DeviceMemoryInUse() const;
    unsigned long DeviceMemoryLimit() const { return mDeviceLimit; }
    void DeviceMemoryLimit(unsigned long bytes) { mDeviceLimit = bytes; }

    // System side (counted by the subsystems that hand memory out).
    void AddToSystemMemory(unsigned long bytes);
    void ReduceFromSystemMemory(unsigned long bytes);
    void UpdateSystemMemoryPressure();
    float SystemMemoryPressure() const;
    long SystemMemoryInUse() const;
    unsigned long SystemMemoryLimit() const { return mSystemLimit; }
    void SystemMemoryLimit(unsigned long bytes) { mSystemLimit = bytes; }

    Threads::Mutex& DeviceMutex() { return mMutex; }

    // The monitor's fields, in order (the byte counts change atomically, the
    // pressures by compare-and-exchange).
    float mDevicePressure;
    long mDeviceInUse;
    long mDeviceAtLastUpdate;
    unsigned long mDeviceLimit;
    float mSystemPressure;
    long mSystemInUse;
    long mSystemAtLastUpdate;
    unsigned long mSystemLimit;
    Threads::Mutex mMutex;

private:
    static void StorePressure(float* pressure, long inUse, unsigned long limit);
};

using FreeCrawlablesList = _ArrayList<IFreeCrawlable*, NoLifetime>;

// The caches that free memory on demand; it does not own them. The list is
// changed and walked under its own recursive lock, so that a crawl on one
// thread (the end of a frame, an allocation retry) never walks a list that
// another thread is growing; a cache may still unregister itself while it is
// crawled on the same thread.
class AMemoryScheduler {
public:
    AMemoryScheduler() : mCrawlFactor(1.0f) {}
    bool Add(IFreeCrawlable* cache) {
        Threads::Lock lock(mListMutex);
        return mFreeCrawlables.Append(cache);
    }
    bool Remove(IFreeCrawlable* cache) {
        Threads::Lock lock(mListMutex);
        return mFreeCrawlables.Remove(cache);
    }
    // Adds the cache unless it is registered already; true when it is there.
    bool AddOnce(IFreeCrawlable* cache) {
        Threads::Lock lock(mListMutex);
        return mFreeCrawlables.Contains(cache) || mFreeCrawlables.Append(cache);
    }
    bool Contains(IFreeCrawlable* cache) {
        Threads::Lock lock(mListMutex);
        return mFreeCrawlables.Contains(cache);
    }
    void RemoveAll() {
        Threads::Lock lock(mListMutex);
        mFreeCrawlables.Clear();
    }
    int Count() {
        Threads::Lock lock(mListMutex);
        return mFreeCrawlables.Count();
    }
    // Asks every registered cache in list order, re-reading the length after
    // each call (a cache may unregister itself).
    void FreeCrawlAll(float percentage);
    // Whether `bytes` more device memory fit under the device-memory limit,
    // after letting the out-of-memory policy free memory (retries serialised
    // on the device-allocation lock).
    static bool CheckMemoryAvailable(int bytes);
    FreeCrawlablesList& Crawlables() { return mFreeCrawlables; }
    float CrawlFactor() const { return mCrawlFactor; }
    void CrawlFactor(float factor) { mCrawlFactor = factor; }

    // The registered caches (not owned) and the crawl factor.
    FreeCrawlablesList mFreeCrawlables;
    float mCrawlFactor;
    Threads::Mutex mListMutex;
};

// A page of the paging file; invalid when both fields are -1.
class PageHandle : public ARefCounted, public NetObjectCountImpl<PageHandle> {
public:
    PageHandle() : mPageFile(-1), mPageSize(-1) {}
    PageHandle(int pageFile, int pageSize) : mPageFile(pageFile), mPageSize(pageSize) {}

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    virtual int CurObjectCount() const { return mNetObjectCount; }
    virtual bool IsValid() const { return !(mPageFile == -1 && mPageSize == -1); }
    virtual void Invalidate() {
        mPageFile = -1;
        mPageSize = -1;
    }
    int PageFile() const { return mPageFile; }
    int PageSize() const { return mPageSize; }

protected:
    int mPageFile;
    int mPageSize;
};

}  // namespace VRX::Objects
