// Stress tests of the device system's shared structures, run from several
// threads at once: reference releases against cache lookups and crawls, the
// format memo, state caches, manager and scheduler lists, and state setters.
// Built as their own program with the ctest label "concurrency" and run again
// under ThreadSanitizer.

#include <atomic>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/states/StateCaches.h"
#include "vrx/devices/states/StateSetter.h"

namespace devtest {
namespace {

using cgtest::RecordingDeviceCaps;
using cgtest::TestResource;

constexpr int kThreads = 8;

template <class F>
void RunThreads(int count, F body) {
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t) threads.emplace_back(body, t);
    for (std::thread& t : threads) t.join();
}

TEST(ConcurrentRelease, TwoReleasesFromThreeLeaveOne) {
    for (int round = 0; round < 200; ++round) {
        auto* cache = new IndexingResourceCache;
        auto* r = new TestResource;
        r->mOwner = cache;
        r->RefCount(3);
        ASSERT_TRUE(cache->InternalAdd(r));
        RunThreads(2, [r](int) { r->ReleaseRef(); });
        EXPECT_EQ(r->RefCount(), 1);
        EXPECT_EQ(cache->Count(), 1);
        r->ReleaseRef();
        EXPECT_EQ(cache->Count(), 0);
        cache->Delete();
    }
}

TEST_F(StartedSystem, LastReleasesRaceLookupsAndCrawls) {
    auto* cache = new ResourceHashCache;
    const int live = TestResource::mLive;
    std::atomic<bool> done{false};
    std::thread crawler([&] {
        while (!done) cache->FreeCrawl(10, 1000000);
    });
    RunThreads(kThreads, [&](int t) {
        for (int i = 0; i < 300; ++i) {
            UString* name = Intern((L"s" + std::to_wstring(t) + L"_" + std::to_wstring(i % 7)).c_str());
            ICacheableResource* found = nullptr;
            {
                // A lookup takes its reference under the cache's lock.
                Threads::Lock lock(cache->Mutex());
                found = cache->GetResource(static_cast<void*>(name));
                if (found) found->AddRef();
            }
            if (!found) {
                auto* r = new TestResource(nullptr, name);
                r->mOwner = cache;
                r->AddRef();
                if (!cache->InternalAdd(r)) {
                    r->ReleaseRef();
                    continue;
                }
                found = r;
            }
            found->ReleaseRef();
        }
    });
    done = true;
    crawler.join();
    EXPECT_EQ(cache->Count(), 0);
    EXPECT_EQ(TestResource::mLive, live);
    cache->Delete();
}

TEST(ConcurrentCaps, FormatMemoFromManyThreads) {
    RecordingDeviceCaps caps;
    caps.Support(EFORMAT_B8G8R8A8);
    caps.Support(EFORMAT_R32G32B32A32_FLOAT);
    RunThreads(kThreads, [&caps](int t) {
        for (int i = 0; i < 2000; ++i) {
            const EFormat f = static_cast<EFormat>(1 + (i + t) % 79);
            const EFormat answer = caps.GetCompatibleFormat(f, eUsageTexture2D, 1, i % 3);
            EXPECT_EQ(answer, caps.GetCompatibleFormat(f, eUsageTexture2D, 1, i % 3));
        }
    });
    EXPECT_EQ(caps.MemoSize(), 79 * 3);
}

TEST_F(DeviceFixture, StateCachesShareOneStatePerSettingAcrossThreads) {
    RenderStateCache* rs = device->CacheManager()->RenderStates();
    const int before = rs->Count();
    std::vector<IDeviceState*> answers(kThreads * 16, nullptr);
    RunThreads(kThreads, [&](int t) {
        for (int k = 0; k < 16; ++k) {
            AutoPtr<ADepthStencilState> s(new ADepthStencilState(device));
            s->ReferenceStencil = 1000 + k;
            s->mChangeMask = 1u << 6;
            answers[t * 16 + k] = rs->Acquire(s.Get());
            ASamplerState* sampler =
                AcquireSamplerState(device, static_cast<ETextureFilter>(100 + k), eAddressClamp);
            EXPECT_NE(sampler, nullptr);
        }
    });
    EXPECT_EQ(rs->Count(), before + 16);
    for (int t = 1; t < kThreads; ++t)
        for (int k = 0; k < 16; ++k) EXPECT_EQ(answers[t * 16 + k], answers[k]);
}

TEST_F(StartedSystem, ManagerAndSchedulerListsGrowWhileCrawled) {
    AutoPtr<ACacheManager> manager(new ACacheManager(nullptr));
    std::atomic<bool> done{false};
    std::thread crawler([&] {
        while (!done) {
            ObjModel::mMemoryScheduler.FreeCrawlAll(2.0f);
            AVirtualDevice::EndOfFrameCrawl();
        }
    });
    RunThreads(4, [&](int t) {
        for (int i = 0; i < 50; ++i) {
            if (t == 0) {
                auto* cache = new OwningResourceCache;
                cache->InternalAdd(new TestResource);
                manager->AddResourceCache(cache);
            } else if (t == 1) {
                ObjModel::mMemoryScheduler.Add(manager.Get());
                ObjModel::mMemoryScheduler.Remove(manager.Get());
            } else {
                manager->FreeCrawl(50.0f);
                manager->LineStyles();
            }
        }
    });
    done = true;
    crawler.join();
    ObjModel::mMemoryScheduler.Remove(manager.Get());
    // The manager's own five caches and the fifty added.
    EXPECT_EQ(manager->ResourceCacheCount(), 55);
}

TEST_F(StartedSystem, SettersOnTheirOwnDevicesRunTogether) {
    ASSERT_TRUE(RecordingVirtualDevice::Register(L"RecordingDevice"));
    std::vector<AVirtualDevice*> devices;
    for (int t = 0; t < 4; ++t) {
        ACreationParameters p(nullptr, Intern(L"RecordingDevice"));
        devices.push_back(Sys::CreateVirtualDevice(&p));
        ASSERT_NE(devices.back(), nullptr);
    }
    RunThreads(4, [&](int t) {
        AVirtualDevice* device = devices[t];
        StateSetter setter(device);
        for (int cycle = 0; cycle < 200; ++cycle) {
            if (!setter.CommitIfValid(false)) {
                setter.DepthWriteEnable(false);
                setter.SetBlendEnable(0, true);
                setter.CommitNewStates();
            }
            EXPECT_FALSE(device->DepthStencilState()->DepthWriteEnable);
            setter.RestorePreviousState();
            // Foreign changes between cycles force a rebuild now and then.
            if (cycle % 17 == 0) device->BlendState(nullptr, false);
            Sys::Caches()->SamplerStates()->Acquire(Intern(L"LinearWrap"));
        }
    });
}

}  // namespace
}  // namespace devtest
