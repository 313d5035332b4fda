// Perlin noise lookup textures: their contents, the per-device sets, the
// refill callbacks and the sets' end with the device system.

#include <cstring>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/Resources/Procedural/Noise.h"
#include "vrx/devices/Resources/Procedural/PerlinNoiseTextures.h"
#include "vrx/devices/states/DeviceStates.h"

namespace devtest {
namespace {

using cgtest::TestTexture;

class PerlinNoiseTexturesTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        device->TestCaps().SupportAll(true);
    }
    RecordingVirtualDevice* NewDevice(const wchar_t* className) {
        EXPECT_TRUE(RecordingVirtualDevice::Register(className));
        ACreationParameters parameters(nullptr, Intern(className));
        return static_cast<RecordingVirtualDevice*>(Sys::CreateVirtualDevice(&parameters));
    }
    static TestTexture* Texture(TextureInstance* instance) {
        return instance ? static_cast<TestTexture*>(instance->TheTexture()) : nullptr;
    }
};

TEST_F(PerlinNoiseTexturesTest, TheFourTexturesHoldTheNoiseTables) {
    PerlinNoiseTextures* set = PerlinNoiseTextureCache::Acquire(*device);
    ASSERT_NE(set, nullptr);
    TestTexture* perm = Texture(set->mPermTexture);
    TestTexture* grad = Texture(set->mGradTexture);
    TestTexture* plane = Texture(set->mPermTexture3D);
    TestTexture* grad3D = Texture(set->mGradTexture3D);
    ASSERT_TRUE(perm && grad && plane && grad3D);
    EXPECT_EQ(device->CountCalls("NewTexture 1 256x1"), 3);
    EXPECT_EQ(device->CountCalls("NewTexture 3 256x256"), 1);
    EXPECT_EQ(perm->mFormat, EFORMAT_R8_UNORM);
    EXPECT_EQ(grad->mFormat, EFORMAT_R32_FLOAT);
    EXPECT_EQ(plane->mFormat, EFORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(grad3D->mFormat, EFORMAT_R8G8B8A8_UNORM);

    ASSERT_EQ(perm->mPixels.size(), 256u);
    EXPECT_EQ(perm->mPixels[0], 151);
    EXPECT_EQ(perm->mPixels[5], 15);
    ASSERT_EQ(grad->mPixels.size(), 1024u);
    float firstGrads[2];
    std::memcpy(firstGrads, grad->mPixels.data(), sizeof firstGrads);
    EXPECT_FLOAT_EQ(firstGrads[0], 0.76617f);
    EXPECT_FLOAT_EQ(firstGrads[1], -0.691699f);
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(gGrads[i] > -1.0f && gGrads[i] < 1.0f) << i;
    ASSERT_EQ(plane->mPixels.size(), 262144u);
    EXPECT_EQ(std::vector<int>(plane->mPixels.begin(), plane->mPixels.begin() + 4),
              (std::vector<int>{17, 182, 119, 248}));
    // Texel (x 1, row 2): A = P[1] + 2, B = P[2] + 2.
    const unsigned char* P = gPermutation;
    const int a = (P[1] + 2) & 255, b = (P[2] + 2) & 255;
    const size_t at = (2 * 256 + 1) * 4;
    EXPECT_EQ(plane->mPixels[at], P[a]);
    EXPECT_EQ(plane->mPixels[at + 1], P[(a + 1) & 255]);
    EXPECT_EQ(plane->mPixels[at + 2], P[b]);
    EXPECT_EQ(plane->mPixels[at + 3], P[(b + 1) & 255]);
    // Texel 0: direction P[0] & 15 = 7, (-1, 0, -1).
    EXPECT_EQ(std::vector<int>(grad3D->mPixels.begin(), grad3D->mPixels.begin() + 4),
              (std::vector<int>{0, 127, 0, 0}));

    ASamplerState* sampler = set->mPermTexture->SamplerState();
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->Filters, 0);
    EXPECT_EQ(sampler->AddressU, 1);
    for (TextureInstance* i : {set->mGradTexture, set->mPermTexture3D, set->mGradTexture3D})
        EXPECT_EQ(i->SamplerState(), sampler);
    EXPECT_EQ(perm->mDataGenerator, &GeneratePermTextureData);
    EXPECT_EQ(grad->mDataGenerator, &GenerateGradTextureData);
    EXPECT_EQ(plane->mDataGenerator, &GeneratePermTexture3DData);
    EXPECT_EQ(grad3D->mDataGenerator, &GenerateGradTexture3DData);
}

TEST_F(PerlinNoiseTexturesTest, CallbacksFillOnlyBuffersOfTheirSize) {
    struct Case {
        TextureDataGenerator generator;
        int bytes;
    };
    for (const Case& c : std::vector<Case>{{&GeneratePermTextureData, 256},
                                           {&GenerateGradTextureData, 1024},
                                           {&GeneratePermTexture3DData, 262144},
                                           {&GenerateGradTexture3DData, 1024}}) {
        std::vector<unsigned char> buffer(static_cast<size_t>(c.bytes) + 16, 0xAB);
        for (int wrong : {c.bytes - 1, c.bytes + 1, 0, -c.bytes}) {
            EXPECT_FALSE(c.generator(nullptr, wrong, buffer.data())) << c.bytes << " " << wrong;
            EXPECT_EQ(buffer[0], 0xAB);
        }
        EXPECT_FALSE(c.generator(nullptr, c.bytes, nullptr));
        ASSERT_TRUE(c.generator(nullptr, c.bytes, buffer.data())) << c.bytes;
        for (size_t i = static_cast<size_t>(c.bytes); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAB) << i;
    }
}

TEST_F(PerlinNoiseTexturesTest, OneSetPerDeviceNewestFirstUntilShutdown) {
    PerlinNoiseTextures* first = PerlinNoiseTextureCache::Acquire(*device);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PerlinNoiseTextureCache::Acquire(*device), first);
    EXPECT_EQ(device->CountCalls("NewTexture"), 4);
    RecordingVirtualDevice* dx9 = NewDevice(L"VirtualDeviceDx9");
    ASSERT_NE(dx9, nullptr);
    dx9->TestCaps().SupportAll(true);
    PerlinNoiseTextures* second = PerlinNoiseTextureCache::Acquire(*dx9);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(PerlinNoiseTextureCache::mHead.load(), second);
    EXPECT_EQ(second->mNext, first);
    // The Direct3D 9 device reads the planes blue first.
    EXPECT_EQ(Texture(second->mPermTexture3D)->mFormat, EFORMAT_B8G8R8A8);
    EXPECT_EQ(Texture(second->mGradTexture3D)->mFormat, EFORMAT_B8G8R8A8);
    EXPECT_EQ(Texture(second->mPermTexture)->mFormat, EFORMAT_R8_UNORM);

    const int instances = TextureInstance::NetObjectCount();
    while (Sys::Shutdown() > 0) {
    }
    EXPECT_EQ(PerlinNoiseTextureCache::mHead.load(), nullptr);
    EXPECT_EQ(TextureInstance::NetObjectCount(), instances - 8);
}

TEST_F(PerlinNoiseTexturesTest, ResetFreesTheSetsWhileTheDevicesLive) {
    ASSERT_NE(PerlinNoiseTextureCache::Acquire(*device), nullptr);
    const int instances = TextureInstance::NetObjectCount();
    const int textures = TestTexture::mLive;
    EXPECT_TRUE(Sys::Reset());
    EXPECT_EQ(PerlinNoiseTextureCache::mHead.load(), nullptr);
    EXPECT_EQ(TextureInstance::NetObjectCount(), instances - 4);
    EXPECT_EQ(TestTexture::mLive, textures - 4);
}

TEST_F(PerlinNoiseTexturesTest, FailedSetsAreNotKeptAndTheNextRequestTriesAgain) {
    device->mConfig.mTextureCode = 3;
    EXPECT_EQ(PerlinNoiseTextureCache::Acquire(*device), nullptr);
    EXPECT_EQ(PerlinNoiseTextureCache::mHead.load(), nullptr);
    device->mConfig.mTextureCode = 0;
    EXPECT_NE(PerlinNoiseTextureCache::Acquire(*device), nullptr);

    // A device format of another texel size would read past the tables.
    RecordingVirtualDevice* narrow = NewDevice(L"NarrowDevice");
    ASSERT_NE(narrow, nullptr);
    narrow->TestCaps().SupportAll(false);
    narrow->TestCaps().Support(EFORMAT_R16_UNORM);
    EXPECT_EQ(PerlinNoiseTextureCache::Acquire(*narrow), nullptr);
    EXPECT_EQ(narrow->CountCalls("NewTexture"), 0);
}

TEST_F(PerlinNoiseTexturesTest, ConcurrentRequestsMakeOneSet) {
    std::vector<std::thread> threads;
    std::vector<PerlinNoiseTextures*> sets(8, nullptr);
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { sets[i] = PerlinNoiseTextureCache::Acquire(*device); });
    for (auto& t : threads) t.join();
    ASSERT_NE(sets[0], nullptr);
    for (PerlinNoiseTextures* s : sets) EXPECT_EQ(s, sets[0]);
    EXPECT_EQ(device->CountCalls("NewTexture"), 4);
}

}  // namespace
}  // namespace devtest
