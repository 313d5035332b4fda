// Seeded generators of bad input against the validation paths: refusals
// leave the device state unchanged and every object is freed.

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/states/StateCaches.h"
#include "vrx/devices/states/StateSetter.h"

namespace devtest {
namespace {

using cgtest::TestResource;
using cgtest::TestTarget;
using cgtest::TestTexture;

int Size(std::mt19937& rng) {
    static const int sizes[] = {-1, 0, 1, 2, 3, 64, 300, 4096, 65536, INT_MAX / 2, INT_MAX};
    return sizes[rng() % (sizeof sizes / sizeof sizes[0])];
}

TEST_F(DeviceFixture, GeneratedTargetSets) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 400; ++round) {
        std::vector<AutoPtr<TestTarget>> owned;
        std::vector<ATarget*> array;
        const int count = static_cast<int>(rng() % 22) - 1;
        const int slots = std::max(count, 0) + static_cast<int>(rng() % 3);
        const int w = Size(rng), h = Size(rng);
        for (int i = 0; i < slots; ++i) {
            if (rng() % 5 == 0) {
                array.push_back(nullptr);
                continue;
            }
            const bool same = rng() % 2 == 0;
            owned.emplace_back(new TestTarget(device, static_cast<EFormat>(rng() % 86), same ? w : Size(rng),
                                              same ? h : Size(rng)));
            array.push_back(owned.back());
        }
        AutoPtr<TestTarget> depth;
        if (rng() % 2) depth = new TestTarget(device, static_cast<EFormat>(rng() % 86), w, h);
        const int boundBefore = device->TargetCount();
        ATarget* firstBefore = device->Target(0);
        ATarget** targets = rng() % 8 == 0 ? nullptr : array.data();
        if (!device->SetTargets(count, targets, depth, false, true)) {
            EXPECT_EQ(device->TargetCount(), boundBefore);
            EXPECT_EQ(device->Target(0), firstBefore);
        } else {
            EXPECT_LE(count, 8);
        }
        device->SetTargets(0, nullptr, nullptr, false, true);
    }
}

TEST_F(DeviceFixture, GeneratedRegionCopies) {
    std::mt19937 rng(99);
    for (int round = 0; round < 400; ++round) {
        AutoPtr<TestTexture> texture(new TestTexture(device, static_cast<EFormat>(rng() % 86), Size(rng),
                                                     Size(rng), Size(rng), static_cast<int>(rng() % 40) - 2));
        texture->Usage(static_cast<int>(rng() % 2));
        AutoPtr<TestTarget> target(
            new TestTarget(device, static_cast<EFormat>(rng() % 86), Size(rng), Size(rng)));
        IBaseRaster* a = rng() % 2 ? static_cast<IBaseRaster*>(texture.Get()) : target.Get();
        IBaseRaster* b = rng() % 2 ? static_cast<IBaseRaster*>(texture.Get()) : target.Get();
        vec3<int> lo{Size(rng), Size(rng), Size(rng)}, hi{Size(rng), Size(rng), Size(rng)},
            at{Size(rng), 0, 0};
        const int sub1 = static_cast<int>(rng() % 70) - 2, sub2 = static_cast<int>(rng() % 70) - 2;
        const bool valid = device->CopyRasterRegion(a, sub1, lo, hi, b, sub2, at);
        if (valid) {
            EXPECT_GE(lo.x, 0);
            EXPECT_LE(lo.x, hi.x);
            EXPECT_GE(at.x, 0);
        }
    }
}

TEST_F(DeviceFixture, GeneratedTextureFits) {
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        RecordingDeviceCaps& caps = device->TestCaps();
        caps.mArbitrarySize = rng() % 2 ? 2 : 0;
        caps.mMaxTextureSize = vec3<int>{1 << (rng() % 15), 1 << (rng() % 15), 1};
        vec2<int> result{-7, -7};
        const vec2<int> requested{Size(rng), Size(rng)};
        const int budget = rng() % 3 ? static_cast<int>(rng() % (1 << 24)) - 10 : 0;
        const int flags = device->ResizeTextureDimension(static_cast<EFormat>(rng() % 86), eTexture2D,
                                                         requested, budget, result);
        if (requested.x <= 0 || requested.y <= 0) {
            EXPECT_EQ(flags, -1);
            continue;
        }
        if (flags < 0) continue;
        EXPECT_GE(result.x, 1);
        EXPECT_GE(result.y, 1);
        EXPECT_LE(result.x, std::max(caps.mMaxTextureSize.x, 2));
        EXPECT_LE(result.y, std::max(caps.mMaxTextureSize.y, 2));
    }
}

TEST_F(StartedSystem, GeneratedCacheSequencesMatchAModel) {
    std::mt19937 rng(42);
    auto* cache = new OwningResourceCache;
    std::vector<ICacheableResource*> model;
    const int live = TestResource::mLive;
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(rng() % 5);
        if (op <= 1) {
            auto* r = new TestResource;
            r->AddRef();
            if (cache->InternalAdd(r)) model.push_back(r);
            EXPECT_FALSE(cache->InternalAdd(r));
            r->ReleaseRef();
        } else if (op == 2 && !model.empty()) {
            const int slot = static_cast<int>(rng() % model.size());
            EXPECT_TRUE(cache->RemoveAt(slot));
            model[slot] = model.back();
            model.pop_back();
        } else if (op == 3) {
            const int slot = static_cast<int>(rng() % 40) - 5;
            const bool inRange = slot >= 0 && slot < static_cast<int>(model.size());
            EXPECT_EQ(cache->GetResource(slot), inRange ? model[slot] : nullptr);
            EXPECT_EQ((*cache)[slot], inRange ? model[slot] : nullptr);
            if (!inRange) {
                EXPECT_FALSE(cache->RemoveAt(slot));
            }
        } else {
            // Young entries: the crawl only moves its cursor.
            cache->FreeCrawl(static_cast<int>(rng() % 30), 1000000);
            EXPECT_GE(cache->CrawlCursor(), -1);
            EXPECT_LT(cache->CrawlCursor(), std::max(1, cache->Count()));
        }
        ASSERT_EQ(cache->Count(), static_cast<int>(model.size()));
        for (int i = 0; i < cache->Count(); ++i) {
            ASSERT_EQ(cache->GetResource(i), model[i]);
            ASSERT_EQ(model[i]->CacheIndex(), i);
        }
    }
    cache->Delete();
    EXPECT_EQ(TestResource::mLive, live);
}

TEST_F(DeviceFixture, GeneratedSetterCyclesWithForeignChanges) {
    std::mt19937 rng(5);
    RenderStateCache* rs = device->CacheManager()->RenderStates();
    const wchar_t* names[] = {L"ZOff", L"ZLess", L"BlendOver", L"FillNoCull", L"WireCullBack"};
    StateSetter setter(device);
    for (int cycle = 0; cycle < 300; ++cycle) {
        if (rng() % 4 == 0) {
            IDeviceState* s = rs->Acquire(Intern(names[rng() % 5]));
            switch (s->DeviceStateType()) {
                case eRasterizerStateType:
                    device->RasterizerState(static_cast<ARasterizerState*>(s), false);
                    break;
                case eDepthStencilStateType:
                    device->DepthStencilState(static_cast<ADepthStencilState*>(s), false);
                    break;
                default:
                    device->BlendState(static_cast<ABlendState*>(s), false);
                    break;
            }
        }
        ADepthStencilState* before = device->DepthStencilState();
        if (!setter.CommitIfValid(false)) {
            setter.StencilEnable(true);
            setter.SetBlendEnable(static_cast<int>(rng() % 12) - 2, true);
            setter.CommitNewStates();
        }
        ASSERT_NE(device->DepthStencilState(), nullptr);
        EXPECT_TRUE(device->DepthStencilState()->StencilEnable);
        setter.RestorePreviousState();
        EXPECT_EQ(device->DepthStencilState(), before);
    }
    // Every built state went into the cache: no cycle grows it twice.
    EXPECT_LT(rs->Count(), 83 + 40);
}

}  // namespace
}  // namespace devtest
