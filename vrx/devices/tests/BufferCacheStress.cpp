// The buffer, vertex-format, shader-stage-set and effect-instance caches under
// eight threads acquiring and releasing the same keys while a crawler walks
// the manager: one cached object per key, and every buffer leaves its cache.

#include <atomic>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/BufferCache.h"

namespace devtest {
namespace {

TEST_F(DeviceFixture, BufferAndFormatCachesKeepOneObjectPerKey) {
    device->mRecording = false;
    DevCacheManager* manager = device->CacheManager();
    FormatCache* formats = manager->Formats();
    BufferCache* buffers = manager->Buffers();
    ShaderStageSetCache* sets = manager->DeviceShaderStageSets();
    EffectInstanceCache* instances = manager->EffectInstances();
    const int buffersBefore = buffers->Count();
    const int instancesLive = EffectInstance::mNetObjectCount;

    constexpr int kKeys = 4;
    const EVertexFormat codes[kKeys] = {0x1, 0x3, 0x10003, 0x183};
    UString* keys[kKeys] = {Intern(L"K0"), Intern(L"K1"), Intern(L"K2"), Intern(L"K3")};
    AutoPtr<cgtest::TestEffect> alphaEffect = AlphaEffect();
    // Each value is held here throughout, so every thread must get this object.
    std::vector<AutoPtr<EffectInstance>> held;
    for (int k = 0; k < kKeys; ++k) {
        AutoPtr<EffectInstance> probe = AlphaInstance(*alphaEffect, static_cast<float>(k));
        held.push_back(instances->Acquire(probe.Get()));
    }

    std::atomic<AVertexFormat*> byCode[kKeys] = {};
    std::atomic<AVertexFormat*> byValue[kKeys] = {};
    std::atomic<ShaderStageSet*> byKey[kKeys] = {};
    std::atomic<int> clashes{0};
    auto same = [&](auto& slot, auto* got) {
        decltype(got) expected = nullptr;
        if (!got || (!slot.compare_exchange_strong(expected, got) && expected != got)) ++clashes;
    };

    std::atomic<bool> done{false};
    std::thread crawler([&] {
        while (!done) manager->FreeCrawl(50.0f);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const int k = (t + i) % kKeys;
                same(byCode[k], formats->Acquire(codes[k]));

                AutoPtr<VertexFormat> local(new VertexFormat());
                local->AddField(VertexField(1, 2, 0, 0, nullptr));
                local->AddField(VertexField(2 + 256 * k, 1, 3, 0, nullptr));
                same(byValue[k], formats->Acquire(local.Get()));

                same(byKey[k], sets->Acquire(keys[k]));

                AutoPtr<EffectInstance> probe = AlphaInstance(*alphaEffect, static_cast<float>(k));
                AutoPtr<EffectInstance> got = instances->Acquire(probe.Get());
                if (got.Get() != held[k].Get()) ++clashes;

                AVertexFormat* single = byCode[k].load();
                AutoPtr<VertexBuffer> a(buffers->Acquire(single, 16, 0, nullptr, 0, 0, kBufferStateSystem, false));
                AutoPtr<VertexBuffer> b(buffers->Acquire(formats->Acquire(EVertexFormat(0x10000)), 16, 0, nullptr,
                                                         0, 0, kBufferStateSystem, false));
                AVertexBuffer* pair[] = {a.Get(), b.Get()};
                AutoPtr<VertexBufferSet> set(buffers->Acquire(pair, 2));
                if (!set || set->StreamCount() != 2) ++clashes;
                AutoPtr<AIndexBuffer> indices(buffers->Acquire(32, i % 2, false, nullptr, 0, 0, kBufferStateSystem, false));
            }
        });
    }
    for (std::thread& t : threads) t.join();
    done = true;
    crawler.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(buffers->Count(), buffersBefore);
    EXPECT_EQ(sets->Count(), kKeys);
    EXPECT_EQ(instances->Count(), kKeys);
    held.clear();
    EXPECT_EQ(instances->Count(), 0);
    EXPECT_EQ(EffectInstance::mNetObjectCount, instancesLive);
}

}  // namespace
}  // namespace devtest
