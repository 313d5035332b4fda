// The constant-buffer cache and the query pool under eight threads: one
// buffer per name, queries never lent to two users, references balanced.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/ConstantsCache.h"
#include "vrx/devices/caches/QueryCache.h"

namespace devtest {
namespace {

template <class F>
void EightThreads(F body) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) threads.emplace_back(body, t);
    for (std::thread& t : threads) t.join();
}

TEST_F(DeviceFixture, ConstantBuffersAreSharedByName) {
    ConstantsCache* cache = device->CacheManager()->Constants();
    const int live = AConstantBuffer::CurObjectCount();
    AConstantBuffer* seen[4] = {};
    for (int n = 0; n < 4; ++n) {
        seen[n] = cache->AcquireInternal(("_VRX_OBJ_b" + std::to_string(n)).c_str());
    }
    std::atomic<int> strangers{0};
    EightThreads([&](int t) {
        for (int i = 0; i < 500; ++i) {
            const int n = (t + i) % 4;
            AConstantBuffer* b = cache->AcquireInternal(("_VRX_OBJ_b" + std::to_string(n)).c_str());
            if (b != seen[n]) ++strangers;
            cache->Release(b);
        }
    });
    EXPECT_EQ(strangers.load(), 0);
    for (AConstantBuffer* b : seen) {
        EXPECT_EQ(b->RefCount(), 2);
        cache->Release(b);
        cache->Release(b);
    }
    EXPECT_EQ(cache->BufferCount(), 0);
    EXPECT_EQ(AConstantBuffer::CurObjectCount(), live);
}

TEST_F(DeviceFixture, QueriesAreLentToOneUserAtATime) {
    device->mRecording = false;
    QueryCache* pool = device->CacheManager()->Queries();
    std::atomic<int> clashes{0};
    EightThreads([&](int) {
        for (int i = 0; i < 500; ++i) {
            ADeviceQuery* q = pool->Acquire();
            if (!q) continue;
            if (q->Client() != nullptr) ++clashes;
            q->Client(&clashes);
            q->Client(nullptr);
            q->ReleaseToCache();
        }
    });
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(pool->FreeCount(), pool->Capacity());
}

}  // namespace
}  // namespace devtest
