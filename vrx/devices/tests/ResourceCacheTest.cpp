#include <climits>
#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/states/StateCaches.h"
#include "vrx/objects/ClassFactory.h"

namespace devtest {
namespace {

using cgtest::TestQuery;
using cgtest::TestResource;

UString* Named(int i) {
    return Intern((L"r" + std::to_wstring(i)).c_str());
}

TEST(DeviceResources, AgeIsAWrappingFrameDifference) {
    Sys::FrameStamp(10);
    AutoPtr<TestResource> r(new TestResource);
    struct Case {
        int stamp, current, limit;
        bool old;
    } cases[] = {
        {10, 15, 5, false},
        {10, 16, 5, true},
        {INT_MAX, INT_MIN + 4, 5, false},
        {INT_MAX, INT_MIN + 5, 5, true},
        // A stamp one frame ahead of the current one is not old.
        {INT_MIN, INT_MAX, 200, false},
    };
    for (const Case& c : cases) {
        r->FrameStamp(c.stamp);
        EXPECT_EQ(r->IsOverAge(c.current, c.limit), c.old) << c.stamp << " " << c.current;
    }
    r->State(kResourceStateKeep | 1);
    EXPECT_FALSE(r->IsOverAge(INT_MAX, 0));
    EXPECT_FALSE(r->DisposeOld(INT_MAX, 0, 0.0f, 0.0f));
    r->State(0);
    r->FrameStamp(0);
    EXPECT_TRUE(r->DisposeOld(1000, 5, 0.0f, 0.0f));
    EXPECT_EQ(r->mDisposed, 1);
    Sys::FrameStamp(0);
}

TEST(DeviceResources, CopyTakesTheCurrentFrameAndNoCacheSlot) {
    Sys::FrameStamp(3);
    AutoPtr<TestResource> r(new TestResource);
    r->CacheIndex(4);
    r->Client(r.Get());
    r->Usage(2);
    Sys::FrameStamp(9);
    AutoPtr<TestResource> copy(new TestResource(*r));
    EXPECT_EQ(copy->FrameStamp(), 9);
    EXPECT_EQ(copy->CacheIndex(), -1);
    EXPECT_EQ(copy->Client(), r.Get());
    EXPECT_EQ(copy->Usage(), 2);
    Sys::FrameStamp(0);
}

TEST_F(DeviceFixture, ResourcesHoldTheirDevice) {
    const int before = device->RefCount();
    {
        AutoPtr<TestResource> r(new TestResource(device));
        EXPECT_EQ(device->RefCount(), before + 1);
        r->VirtualDevice(nullptr);
        EXPECT_EQ(device->RefCount(), before);
        r->VirtualDevice(device);
    }
    EXPECT_EQ(device->RefCount(), before);
    // A query belongs to its device's query pool.
    AutoPtr<TestQuery> query(new TestQuery(device));
    EXPECT_EQ(query->Owner(), device->CacheManager()->QueryResourceCache());
    EXPECT_NE(query->Owner(), nullptr);
    EXPECT_EQ(query->SizeInMemory(0), 128);
    EXPECT_EQ(query->Name(), Intern(L"DeviceQuery"));
}

TEST_F(StartedSystem, LastReleaseLeavesAnIndexingCache) {
    auto* cache = new IndexingResourceCache;
    const int live = TestResource::mLive;
    auto* r = new TestResource(nullptr, Intern(L"kept"));
    r->mOwner = cache;
    r->AddRef();
    r->AddRef();
    ASSERT_TRUE(cache->InternalAdd(r));
    EXPECT_EQ(r->RefCount(), 2);
    r->ReleaseRef();
    EXPECT_EQ(cache->Count(), 1);
    r->ReleaseRef();
    EXPECT_EQ(cache->Count(), 0);
    EXPECT_EQ(TestResource::mLive, live);
    cache->Delete();
}

// Caches work with the device system started (while it is stopped or
// resetting they leave cache slots alone).
class Caches : public StartedSystem {
protected:
    void SetUp() override { StartedSystem::SetUp(); }
    void TearDown() override {
        StartedSystem::TearDown();
        Sys::FrameStamp(0);
        ObjModel::mMemoryScheduler.mCrawlFactor = 1.0f;
    }
    // n named resources in an owning cache, stamped at frame 0.
    OwningResourceCache* Filled(int n) {
        auto* cache = new OwningResourceCache;
        for (int i = 0; i < n; ++i) cache->InternalAdd(new TestResource(nullptr, Named(i)));
        return cache;
    }
    static void ExpectSlotsConsistent(AResourceCache* cache) {
        for (int i = 0; i < cache->Count(); ++i) EXPECT_EQ(cache->GetResource(i)->CacheIndex(), i);
    }
};

TEST_F(Caches, AddWarnsOnNullForeignAndRepeatedResources) {
    RecordingErrors errors;
    OwningResourceCache* cache = Filled(1);
    OwningResourceCache other;
    EXPECT_FALSE(cache->InternalAdd(nullptr));
    EXPECT_EQ(errors.Count(L"Resource must exist."), 1);
    ICacheableResource* first = cache->GetResource(0);
    EXPECT_FALSE(cache->InternalAdd(first));
    EXPECT_EQ(errors.Count(L"Attempting to add existing resource again to the cache."), 1);
    // A resource that names another cache as owner and has a device.
    ASSERT_TRUE(RecordingVirtualDevice::Register(L"RecordingDevice"));
    ACreationParameters p(nullptr, Intern(L"RecordingDevice"));
    AVirtualDevice* device = Sys::CreateVirtualDevice(&p);
    ASSERT_NE(device, nullptr);
    AutoPtr<TestResource> foreign(new TestResource(device));
    foreign->mOwner = &other;
    EXPECT_FALSE(cache->InternalAdd(foreign));
    EXPECT_EQ(errors.Count(L"Bad owner."), 1);
    EXPECT_EQ(cache->Count(), 1);
    cache->Delete();
}

TEST_F(Caches, RemovalFillsTheHoleWithTheLastEntry) {
    OwningResourceCache* cache = Filled(3);
    ICacheableResource* last = cache->GetResource(2);
    EXPECT_TRUE(cache->RemoveAt(0));
    EXPECT_EQ(cache->Count(), 2);
    EXPECT_EQ(cache->GetResource(0), last);
    ExpectSlotsConsistent(cache);
    EXPECT_FALSE(cache->RemoveAt(5));
    EXPECT_FALSE(cache->RemoveAt(-1));
    EXPECT_EQ(cache->GetResource(2), nullptr);
    EXPECT_EQ((*cache)[-1], nullptr);
    EXPECT_EQ(cache->IndexOf(static_cast<const void*>(Named(1))), 1);
    EXPECT_TRUE(cache->Contains(static_cast<void*>(Named(2))));
    EXPECT_EQ(cache->GetResource(static_cast<void*>(Named(1)))->Name(), Named(1));
    EXPECT_FALSE(cache->Remove(nullptr));
    cache->Delete();
}

TEST_F(Caches, ClearRemovesByClient) {
    OwningResourceCache* cache = Filled(5);
    int marker = 0;
    for (int i = 0; i < 5; i += 2) static_cast<TestResource*>(cache->GetResource(i))->Client(&marker);
    cache->Clear(&marker);
    EXPECT_EQ(cache->Count(), 2);
    ExpectSlotsConsistent(cache);
    cache->Clear(nullptr);
    EXPECT_EQ(cache->Count(), 0);
    cache->Delete();
}

bool Cached(AResourceCache* cache, int i) {
    return cache->IndexOf(static_cast<const void*>(Named(i))) >= 0;
}

TEST_F(Caches, PartialCrawlsResumeWhereTheyStopped) {
    OwningResourceCache* cache = Filled(100);
    Sys::FrameStamp(1000);
    // A new cache's cursor is slot 0: the first crawl takes slot 0, then
    // wraps to the last slot and walks down.
    cache->FreeCrawl(10);
    EXPECT_EQ(cache->Count(), 90);
    EXPECT_FALSE(Cached(cache, 0));
    EXPECT_TRUE(Cached(cache, 99));
    for (int i = 90; i < 99; ++i) EXPECT_FALSE(Cached(cache, i)) << i;
    EXPECT_TRUE(Cached(cache, 89));
    cache->FreeCrawl(10);
    EXPECT_EQ(cache->Count(), 80);
    EXPECT_TRUE(Cached(cache, 79));
    EXPECT_FALSE(Cached(cache, 80));
    ExpectSlotsConsistent(cache);
    cache->Delete();

    Sys::FrameStamp(0);
    OwningResourceCache* small = Filled(3);
    Sys::FrameStamp(1000);
    small->FreeCrawl(10);
    EXPECT_EQ(small->Count(), 0);
    small->Delete();
}

TEST_F(Caches, CursorWrapsToTheLastSlot) {
    OwningResourceCache* cache = Filled(30);
    // Young entries are only examined; the cursor walks down and wraps.
    Sys::FrameStamp(10);
    cache->FreeCrawl(10);
    EXPECT_EQ(cache->CrawlCursor(), 20);
    cache->FreeCrawl(10);
    cache->FreeCrawl(10);
    EXPECT_EQ(cache->CrawlCursor(), 0);
    cache->FreeCrawl(10);
    EXPECT_EQ(cache->CrawlCursor(), 20);
    Sys::FrameStamp(1000);
    cache->FreeCrawl(10);
    EXPECT_EQ(cache->Count(), 20);
    EXPECT_FALSE(Cached(cache, 20));
    EXPECT_FALSE(Cached(cache, 11));
    EXPECT_TRUE(Cached(cache, 21));
    EXPECT_TRUE(Cached(cache, 10));
    cache->Delete();
}

TEST_F(Caches, EffectiveAgeLimitFollowsTheCrawlFactor) {
    struct Case {
        float factor;
        int frame;
        bool removed;
    } cases[] = {{1.0f, 300, false}, {1.0f, 301, true}, {0.25f, 150, false}, {0.25f, 151, true}};
    for (const Case& c : cases) {
        Sys::FrameStamp(100);
        OwningResourceCache* cache = Filled(1);
        ObjModel::mMemoryScheduler.mCrawlFactor = c.factor;
        Sys::FrameStamp(c.frame);
        cache->FreeCrawl(10);
        EXPECT_EQ(cache->Count(), c.removed ? 0 : 1) << c.factor << " " << c.frame;
        cache->Delete();
    }
}

TEST_F(Caches, DisposingEntriesLeaveWhateverTheirAge) {
    OwningResourceCache* cache = Filled(2);
    static_cast<TestResource*>(cache->GetResource(0))->State(kResourceStateDisposing);
    cache->FreeCrawl(10);
    EXPECT_EQ(cache->Count(), 1);
    cache->Delete();
}

TEST_F(Caches, NotificationsReachEveryEntry) {
    OwningResourceCache* cache = Filled(3);
    EXPECT_TRUE(cache->NotifyDeviceLost());
    EXPECT_TRUE(cache->NotifyDeviceRestored());
    for (int i = 0; i < 3; ++i) {
        auto* r = static_cast<TestResource*>(cache->GetResource(i));
        EXPECT_EQ(r->mLostCalls, 1);
        EXPECT_EQ(r->mRestoredCalls, 1);
    }
    cache->Delete();
}

TEST_F(Caches, HashCacheKeepsTheFirstOfAName) {
    const int live = TestResource::mLive;
    auto* cache = new ResourceHashCache;
    auto* first = new TestResource(nullptr, Intern(L"same"));
    auto* second = new TestResource(nullptr, Intern(L"same"));
    auto* unnamed = new TestResource;
    for (TestResource* r : {first, second, unnamed}) {
        r->mOwner = cache;
        r->AddRef();
    }
    EXPECT_TRUE(cache->InternalAdd(first));
    EXPECT_FALSE(cache->InternalAdd(second));
    EXPECT_TRUE(cache->InternalAdd(unnamed));
    EXPECT_EQ(cache->GetResource(static_cast<void*>(Intern(L"same"))), first);
    EXPECT_EQ(cache->IndexOf(static_cast<void*>(Intern(L"same"))), 0);
    EXPECT_EQ(cache->GetResource(static_cast<void*>(nullptr)), nullptr);
    EXPECT_EQ(cache->IndexOf(static_cast<void*>(nullptr)), -1);
    // The last release removes the entry and its name.
    first->ReleaseRef();
    EXPECT_EQ(cache->GetResource(static_cast<void*>(Intern(L"same"))), nullptr);
    EXPECT_EQ(cache->Count(), 1);
    EXPECT_EQ(unnamed->CacheIndex(), 0);
    EXPECT_TRUE(cache->InternalAdd(second));
    EXPECT_EQ(cache->GetResource(static_cast<void*>(Intern(L"same"))), second);
    second->ReleaseRef();
    unnamed->ReleaseRef();
    EXPECT_EQ(TestResource::mLive, live);
    cache->Delete();
}

class Managers : public Caches {};

TEST_F(Managers, RegisteredCachesAndRangeChecks) {
    RecordingErrors errors;
    AutoPtr<ACacheManager> manager(new ACacheManager(nullptr));
    const wchar_t* const expected[] = {L"BufferCache", L"FormatCache", L"SamplerStateCache", L"RenderStateCache",
                                       L"ShaderStageSetCache"};
    ASSERT_EQ(manager->ResourceCacheCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(manager->IndexOfCache(Intern(expected[i])), i) << i;
    EXPECT_EQ(manager->ResourceCache(Intern(L"RenderStateCache")), manager->RenderStates());
    EXPECT_EQ(manager->ResourceCache(0), static_cast<AResourceCache*>(manager->Buffers()));
    EXPECT_EQ(manager->ResourceCache(1), static_cast<AResourceCache*>(manager->Formats()));
    EXPECT_EQ(manager->ResourceCache(4), static_cast<AResourceCache*>(manager->ShaderStageSets()));
    EXPECT_EQ(manager->ResourceCache(5), nullptr);
    EXPECT_EQ(manager->ResourceCache(-1), nullptr);
    EXPECT_EQ(errors.Count(L"index out of range"), 2);
    EXPECT_EQ(manager->GetInterface(Intern(L"ACacheManager")), static_cast<IBaseInterface*>(manager.Get()));
    AutoPtr<DevCacheManager> device(new DevCacheManager(nullptr));
    EXPECT_NE(device->GetInterface(Intern(L"ACacheManager")), nullptr);
    EXPECT_EQ(device->ClassName(), Intern(L"DevCacheManager"));
}

TEST_F(Managers, CrawlExaminesAPercentageAndAtLeastTen) {
    AutoPtr<ACacheManager> manager(new ACacheManager(nullptr));
    OwningResourceCache* big = Filled(1000);
    OwningResourceCache* small = Filled(100);
    manager->AddResourceCache(big);
    manager->AddResourceCache(small);
    Sys::FrameStamp(1000);
    manager->FreeCrawl(2.0f);
    EXPECT_EQ(big->Count(), 980);
    EXPECT_EQ(small->Count(), 90);
}

TEST_F(Managers, CrawlRelaxesLoweredMemoryLimits) {
    AMemoryMonitor& monitor = ObjModel::mMemoryMonitor;
    const unsigned long device = ObjModel::mDeviceMemoryLimit, system = ObjModel::mSysMemoryLimit;
    ObjModel::mDeviceMemoryLimit = 0x40000000ul;
    monitor.DeviceMemoryLimit(500000000ul);
    ACacheManager::RelaxMemoryLimits();
    EXPECT_EQ(monitor.DeviceMemoryLimit(), 550000000ul);
    monitor.DeviceMemoryLimit(1000000000ul);
    ACacheManager::RelaxMemoryLimits();
    EXPECT_EQ(monitor.DeviceMemoryLimit(), 0x40000000ul);
    ObjModel::mDeviceMemoryLimit = device;
    ObjModel::mSysMemoryLimit = system;
    monitor.DeviceMemoryLimit(device);
    monitor.SystemMemoryLimit(system);
}

// A cache the scene layer would register for line styles.
class LineStyleCache : public OwningResourceCache, public IClone {
public:
    IClone* Clone() const override { return new LineStyleCache; }
};

TEST_F(Managers, LineStylesComeFromTheFactoryOnce) {
    AutoPtr<ACacheManager> manager(new ACacheManager(nullptr));
    EXPECT_EQ(manager->LineStyles(), nullptr);
    EXPECT_EQ(manager->LineStyles(), nullptr);
    EXPECT_EQ(manager->ResourceCacheCount(), 5);
    auto* prototype = new LineStyleCache;
    ASSERT_TRUE(ObjModel::Factory()->AddObject(Intern(L"LineStyleCache"), prototype));
    AResourceCache* lines = manager->LineStyles();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(manager->LineStyles(), lines);
    EXPECT_EQ(manager->ResourceCacheCount(), 6);
    manager.Reset();
    ObjModel::Factory()->RemoveObject(Intern(L"LineStyleCache"));
}

}  // namespace
}  // namespace devtest
