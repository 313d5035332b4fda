// Effect maps under eight threads adding, finding and removing the same keys:
// one stored effect per key at a time, every reference given back.

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/EffectCache.h"
#include "vrx/devices/caches/EffectMaps.h"

namespace devtest {
namespace {

class StressEffect : public cgtest::TestEffect {
public:
    StressEffect() { ++mLive; }
    ~StressEffect() override { --mLive; }
    static inline std::atomic<int> mLive{0};
};

TEST(EffectMapsStress, OneEffectPerKeyAndBalancedReferences) {
    const int live = StressEffect::mLive;
    {
        EffectHashMap names;
        EffectBufferHashMap sources;
        constexpr int kKeys = 4;
        UString* keyNames[kKeys] = {Intern(L"E0"), Intern(L"E1"), Intern(L"E2"), Intern(L"E3")};
        const char* texts[kKeys] = {"fx zero", "fx one", "fx two", "fx three"};
        std::atomic<int> clashes{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 300; ++i) {
                    const int k = (t + i) % kKeys;
                    EffectHashKey key(keyNames[k], nullptr, nullptr, 0, kEffectKeyVariant);
                    AutoPtr<StressEffect> mine(new StressEffect);
                    IRenderEffect* stored = names.Add(key, mine.Get());
                    if (!stored) ++clashes;
                    // A found effect stays valid while this thread holds no
                    // removal; only thread 0 removes.
                    if (t == 0 && i % 7 == 0) names.Remove(key);

                    EffectBufferHashKey source(texts[k], static_cast<unsigned int>(std::strlen(texts[k])), nullptr,
                                               nullptr, 0, kEffectKeyVariant, true);
                    AutoPtr<StressEffect> fromText(new StressEffect);
                    IRenderEffect* first = sources.Add(source, fromText.Get());
                    if (sources.Find(source) != first) ++clashes;
                }
            });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(clashes.load(), 0);
        EXPECT_LE(names.Count(), static_cast<size_t>(kKeys));
        EXPECT_EQ(sources.Count(), static_cast<size_t>(kKeys));
        EXPECT_EQ(StressEffect::mLive, live + static_cast<int>(names.Count() + sources.Count()));
    }
    EXPECT_EQ(StressEffect::mLive, live);
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

TEST_F(DeviceFixture, EffectCacheMakesEachKeyOnceAcrossThreads) {
    device->mRecording = false;
    EffectCache* cache = device->CacheManager()->Effects();
    ASSERT_NE(cache, nullptr);
    constexpr int kKeys = 4;
    UString* names[kKeys] = {Intern(L"S0.fx"), Intern(L"S1.fx"), Intern(L"S2.fx"), Intern(L"S3.fx")};
    const std::string sources[kKeys] = {"fx 0", "fx 1", "fx 2", "fx 3"};
    std::atomic<IRenderEffect*> byName[kKeys] = {};
    std::atomic<IRenderEffect*> bySource[kKeys] = {};
    std::atomic<int> clashes{0};
    auto same = [&](std::atomic<IRenderEffect*>& slot, IRenderEffect* got) {
        IRenderEffect* expected = nullptr;
        if (!got || (!slot.compare_exchange_strong(expected, got) && expected != got)) ++clashes;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const int k = (t + i) % kKeys;
                same(byName[k], cache->Acquire(names[k], KString(L"shared.fx"), nullptr, nullptr, 0, nullptr));
                const std::string text = sources[k];  // a private copy of equal bytes
                same(bySource[k], cache->Acquire(text.data(), static_cast<unsigned int>(text.size()), nullptr,
                                                 nullptr, 0, nullptr));
                if (cache->Find(names[k], nullptr, nullptr, 0, nullptr) == nullptr) ++clashes;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(cache->Count(), 2 * kKeys);
}

}  // namespace
}  // namespace devtest
