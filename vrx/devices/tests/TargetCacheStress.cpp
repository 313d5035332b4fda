// The target cache under eight threads acquiring and handing back targets of
// a few kinds while a crawler ages them out: a free target is never lent to
// two users at once.

#include <atomic>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/TargetCache.h"

namespace devtest {
namespace {

TEST_F(DeviceFixture, TargetsAreLentToOneUserAtATime) {
    device->mRecording = false;
    device->TestCaps().SupportAll(true);
    TargetCache* cache = TargetCacheOf(device);
    ASSERT_NE(cache, nullptr);
    std::atomic<bool> done{false};
    std::thread crawler([&] {
        while (!done) cache->FreeCrawl(10, 0);
    });
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                const int size = 16 << ((t + i) % 3);
                ATarget* target = AcquireTarget(device, size, size, VRX::Objects::EFORMAT_B8G8R8A8, 1, 0, 1, true,
                                                0, true, false, false);
                if (!target) continue;
                // The client pointer marks the user; a second user would see it set.
                if (target->Client() != nullptr) ++clashes;
                target->Client(&clashes);
                target->Client(nullptr);
                ReleaseTargetToCache(target);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    done = true;
    crawler.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_LE(cache->Count(), 8 * 3);
}

}  // namespace
}  // namespace devtest
