// Eight threads draw one mesh while its buffers page out and are swapped
// (run again under ThreadSanitizer).

#include <atomic>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/devices/system/BinaryPager.h"

namespace devtest {
namespace {

class SimpleMeshStress : public DeviceFixture {
protected:
    AutoPtr<VertexBuffer> Positions(int n) {
        std::vector<float> data(static_cast<size_t>(n) * 3, 1.0f);
        return AutoPtr<VertexBuffer>(new VertexBuffer(format, n, 0, data.data(), 0, 3, kBufferStateSystem, device, false));
    }
    void TearDown() override {
        DiskManager::SetBinaryPager(nullptr);
        DeviceFixture::TearDown();
    }
    AutoPtr<VertexFormat> format{new VertexFormat(EVertexFormat(0x1))};
};

TEST_F(SimpleMeshStress, ManyThreadsDrawWhileBuffersSwap) {
    AutoPtr<SimpleMesh> mesh(new SimpleMesh(static_cast<EPrimitiveType>(4), Positions(6), nullptr, nullptr));
    AutoPtr<ADrawContext> ctx(new ADrawContext(device));
    ctx->mParallel = true;
    device->mRecording = false;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            while (!stop) mesh->Draw(*ctx, 0);
        });
    for (int i = 0; i < 50; ++i) {
        AutoPtr<VertexBuffer> next = Positions(6 + i % 3);
        mesh->VertexBuffer(next);
        if (i % 10 == 0) mesh->SafeVertexBuffer()->PageToDisk();
    }
    stop = true;
    for (auto& t : threads) t.join();
    EXPECT_GE(mesh->PrimitiveCount(), 2);
}

}  // namespace
}  // namespace devtest
