// The texture cache under eight threads asking for the same few textures
// (files, named pixels, environment maps) while others are released: every
// thread holding a key holds the one cached texture, and once all are
// released the cache is empty and every texture is gone.

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "testing/vrx/PngImageHandler.h"
#include "vrx/devices/caches/TextureCache.h"

namespace devtest {
namespace {

using cgtest::PngImageHandler;
using cgtest::TestTexture;
using TexturePtr = AutoPtr<ASimpleTexture>;

TEST_F(DeviceFixture, ConcurrentRequestsShareOneTexturePerKey) {
    device->mRecording = false;
    device->TestCaps().SupportAll(true);
    TextureCache* cache = TextureCacheOf(device);
    ASSERT_NE(cache, nullptr);
    Sys::ImageHandler(new PngImageHandler);
    char pattern[] = "/tmp/texstressXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    std::vector<UString*> files;
    for (int k = 0; k < 3; ++k) {
        const std::string path = folder + "/t" + std::to_string(k) + ".png";
        std::vector<unsigned char> rgba(static_cast<size_t>(16) * 12 * 4, static_cast<unsigned char>(k * 40));
        ASSERT_TRUE(PngImageHandler::WritePng(path, 16, 12, rgba));
        files.push_back(Intern(std::wstring(path.begin(), path.end()).c_str()));
    }
    const int live = TestTexture::mLive;
    TextureAttribute attributes;
    attributes.mWidth = 16;
    attributes.mHeight = 12;
    attributes.mFormat = VRX::Objects::EFORMAT_R8G8B8A8_UNORM;
    const std::vector<unsigned char> cross(static_cast<size_t>(16) * 12 * 4, 9);

    constexpr int kThreads = 8, kRounds = 30, kKeys = 5;
    std::barrier<> sync(kThreads);
    std::vector<std::vector<ASimpleTexture*>> seen(kThreads, std::vector<ASimpleTexture*>(kKeys));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                TexturePtr held[kKeys];
                int codes = 0;
                for (int k = 0; k < 3; ++k)
                    codes |= cache->Acquire(held[k], files[(k + t) % 3], 0, -1, 0, 1, nullptr, eTextureCacheLoad);
                KString name(L"shared");
                codes |= cache->Acquire(name, attributes, cross.data(), 0, held[3], nullptr, nullptr,
                                        eTextureCacheLoad);
                codes |= cache->AcquireEnvironmentMap(held[4], Intern(L"sky"), attributes, cross.data(), 0, 1,
                                                      (t & 1) != 0, nullptr, eTextureCacheLoad);
                if (codes != 0) ++failures;
                // Re-order the file answers by file so that threads compare alike.
                seen[t][0] = held[(3 - t % 3) % 3].Get();
                seen[t][1] = held[(4 - t % 3) % 3].Get();
                seen[t][2] = held[(5 - t % 3) % 3].Get();
                seen[t][3] = held[3].Get();
                seen[t][4] = held[4].Get();
                sync.arrive_and_wait();  // everyone holds its textures
                if (t == 0)
                    for (int other = 1; other < kThreads; ++other)
                        if (seen[other] != seen[0]) ++failures;
                sync.arrive_and_wait();  // compared; now everyone releases
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(cache->Count(), 0);
    EXPECT_EQ(TestTexture::mLive, live);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace devtest
