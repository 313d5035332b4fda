// Texture analysis: the top level of a two-dimensional texture is read back
// (directly when the CPU may read it, else through a staging copy) and handed
// to the image handler with the description the handler relies on; the
// average colour is cached, other texture types never reach the handler.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "DevicesTestSupport.h"
#include "testing/vrx/PngImageHandler.h"
#include "vrx/devices/Resources/Bitmaps/Rasters.h"

namespace devtest {
namespace {

using cgtest::TestTexture;

// Records what the measuring operations were handed.
class MeasuringImageHandler : public cgtest::PngImageHandler {
public:
    vec4<float> GetAverageColor(const ImageDescription& d, const void* pixels, bool flag) override {
        Seen(d, pixels);
        flag_ = flag;
        return vec4<float>{0.25f, 0.5f, 0.75f, 0.0f};
    }
    vec3<float> GetIBLIntensity(const ImageDescription& d, const void* pixels, bool, vec3<float>* out) override {
        Seen(d, pixels);
        if (out) *out = vec3<float>{1, 2, 3};
        return vec3<float>{4, 5, 6};
    }
    unsigned FindIBLLightDirections(const ImageDescription& d, const void* pixels, vec3<float>* first,
                                    vec3<float>* second, unsigned count) override {
        Seen(d, pixels);
        for (unsigned i = 0; i < count; ++i) first[i] = second[i] = vec3<float>{0, 1, 0};
        return count;
    }
    void Seen(const ImageDescription& d, const void* pixels) {
        ++calls;
        description = d;
        firstByte = pixels ? *static_cast<const unsigned char*>(pixels) : -1;
    }
    int calls = 0;
    ImageDescription description;
    int firstByte = -1;
    bool flag_ = false;
};

class TextureAnalysisTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        handler = new MeasuringImageHandler;
        Sys::ImageHandler(handler);
    }
    AutoPtr<TestTexture> Texture(int w, int h, EResourceUsage usage, EAccessFlags access,
                                 ETextureType type = VRX::Objects::eTexture2D) {
        AutoPtr<TestTexture> t(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, w, h, 1, 1));
        t->mPixels.assign(static_cast<size_t>(w * h * 4), 77);
        t->Usage(usage);
        t->Access(access);
        t->mTextureType = type;
        return t;
    }
    MeasuringImageHandler* handler = nullptr;
};

TEST_F(TextureAnalysisTest, ReadableTexturesAreMeasuredDirectlyAndTheColourIsCached) {
    for (EAccessFlags access : {1, 3}) {
        handler->calls = 0;
        auto t = Texture(8, 4, 0, access);
        device->ClearCalls();
        const vec4<float> colour = t->AverageColor(*device, true);
        EXPECT_EQ(colour.y, 0.5f);
        EXPECT_EQ(handler->calls, 1);
        EXPECT_TRUE(handler->flag_);
        EXPECT_EQ(handler->firstByte, 77);
        const ImageDescription& d = handler->description;
        EXPECT_EQ(d.mWidth, 8);
        EXPECT_EQ(d.mHeight, 4);
        EXPECT_EQ(d.mDepth, 0);
        EXPECT_EQ(d.mRowPitch, 32);
        EXPECT_EQ(d.mFaceSize, 0);
        EXPECT_EQ(d.mFormat, EFORMAT_R8G8B8A8_UNORM);
        EXPECT_FALSE(d.mZeroAlpha || d.mTransparentAlpha || d.mAlpha);
        EXPECT_TRUE(d.mFirstRowIsTopOfImage);
        const auto calls = device->Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "CopyRasterRegion"), 0);
        // The second call answers the cached colour without reading again.
        EXPECT_EQ(t->AverageColor(*device, true).z, 0.75f);
        EXPECT_EQ(handler->calls, 1);
    }
}

TEST_F(TextureAnalysisTest, OtherTexturesGoThroughAStagingCopy) {
    struct Case {
        EResourceUsage usage;
        EAccessFlags access;
    };
    for (Case c : {Case{0, 2}, Case{1, 3}, Case{2, 1}}) {
        handler->calls = 0;
        auto t = Texture(8, 4, c.usage, c.access);
        device->ClearCalls();
        // The recording device's staging texture has no pixels to map: the
        // result is the default and nothing is cached.
        const vec4<float> colour = t->AverageColor(*device, false);
        EXPECT_EQ(colour.x, -999.0f);
        EXPECT_EQ(handler->calls, 0);
        const auto calls = device->Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "NewTexture 3 8x4"), 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "CopyRasterRegion"), 1);
        EXPECT_EQ(t->mAverageColor.x, -999.0f);
    }
}

TEST_F(TextureAnalysisTest, OnlyTwoDimensionalTexturesReachTheHandler) {
    for (ETextureType type : {VRX::Objects::eTextureCube, VRX::Objects::eTextureVolume}) {
        auto t = Texture(4, 4, 0, 3, type);
        const vec4<float> colour = t->AverageColor(*device, true);
        EXPECT_EQ(colour.x, -999.0f);
        EXPECT_EQ(colour.w, -999.0f);
        vec3<float> out{7, 7, 7};
        EXPECT_EQ(t->IBLIntensity(*device, true, &out).x, -999.0f);
        EXPECT_EQ(out.x, 7.0f);
        vec3<float> first[2], second[2];
        EXPECT_EQ(t->FindIBLLightDirections(*device, first, second, 2), 0u);
    }
    EXPECT_EQ(handler->calls, 0);
}

TEST_F(TextureAnalysisTest, IntensityAndDirectionsPassTheirArgumentsThrough) {
    auto t = Texture(4, 4, 0, 3);
    vec3<float> out{0, 0, 0};
    const vec3<float> intensity = t->IBLIntensity(*device, false, &out);
    EXPECT_EQ(intensity.y, 5.0f);
    EXPECT_EQ(out.z, 3.0f);
    vec3<float> first[3], second[3];
    EXPECT_EQ(t->FindIBLLightDirections(*device, first, second, 3), 3u);
    EXPECT_EQ(first[2].y, 1.0f);
    EXPECT_EQ(handler->calls, 2);  // neither is cached
    t->IBLIntensity(*device, false, &out);
    EXPECT_EQ(handler->calls, 3);
}

TEST_F(TextureAnalysisTest, UnscaledImagesInLargerTexturesAreDescribedAtTheirOwnSize) {
    struct Case {
        int requestedWidth, requestedHeight, width, height;
    };
    // A requested size that is unset or larger than the texture falls back
    // to the texture's size: the handler never reads past the mapped rows.
    for (Case c : {Case{5, 3, 5, 3}, Case{-1, -1, 8, 4}, Case{9, 3, 8, 4}, Case{5, 40, 8, 4}}) {
        auto t = Texture(8, 4, 0, 3);
        t->mResizeMethod = 2;
        t->mRequestedWidth = c.requestedWidth;
        t->mRequestedHeight = c.requestedHeight;
        t->AverageColor(*device, false);
        EXPECT_EQ(handler->description.mWidth, c.width);
        EXPECT_EQ(handler->description.mHeight, c.height);
        EXPECT_EQ(handler->description.mRowPitch, 32);  // the larger texture's rows
    }
}

}  // namespace
}  // namespace devtest
