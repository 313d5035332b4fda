// Texture functions baked into textures: every texel holds the function's
// value at the texel's centre, per-bake state (sorted gradient stops, tile
// sizes, a loaded image) is in place during the fill and freed after it, and
// equal trees share one cached texture.

#include <cstring>
#include <memory>

#include "DevicesTestSupport.h"
#include "ProceduralTestSupport.h"
#include "vrx/devices/Resources/Bitmaps/ProceduralTexture.h"
#include "vrx/devices/Resources/Procedural/CheckerTexture.h"
#include "vrx/devices/Resources/Procedural/GradientTexture.h"
#include "vrx/devices/Resources/Procedural/ImageTexture.h"
#include "vrx/devices/Resources/Procedural/TileTexture.h"
#include "vrx/devices/Resources/Procedural/WoodTexture.h"
#include "vrx/objects/UString.h"

namespace {

using namespace proctest;
using cgtest::TestTexture;
using VRX::mat4;
using VRX::Objects::EFORMAT_R32G32B32A32_FLOAT;
using VRX::Objects::Intern;

class BakedFunction : public devtest::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        device->TestCaps().SupportAll(true);
    }
    AutoPtr<ASimpleTexture> Bake(ATextureFunction* f, vec3<int> size, vec3<float> lo = {},
                                 vec3<float> hi = {}) {
        ProceduralTextureData data(f, size, 0, true, EFORMAT_R32G32B32A32_FLOAT);
        data.mMipLevels = 1;
        if (!f->IsTileable()) {
            data.mDomainMin = lo;
            data.mDomainMax = hi;
        }
        mat4<float> m = mat4<float>::Identity();
        return BuildProceduralTexture(*device, data, m);
    }
    static vec4<float> Texel(ASimpleTexture* t, int x, int y, int layer = 0) {
        auto* tt = static_cast<TestTexture*>(t);
        const size_t row = static_cast<size_t>(tt->mWidth) * 16 + static_cast<size_t>(tt->mRowPadding);
        const size_t at = static_cast<size_t>(tt->mGuard) +
                          row * static_cast<size_t>(tt->mHeight * layer + y) + static_cast<size_t>(x) * 16;
        vec4<float> c;
        std::memcpy(&c, tt->mPixels.data() + at, 16);
        return c;
    }
    // Every texel against the function at its centre over the unit square.
    void ExpectTileableTexels(ASimpleTexture* t, const ATextureFunction& f, int size) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const vec3<float> p{(x + 0.5f) / size, 1.0f - (y + 0.5f) / size, 0.5f};
                ASSERT_TRUE(ColourNear(Texel(t, x, y), f.Evaluate(p), 1e-6f)) << x << "," << y;
            }
    }
};

TEST_F(BakedFunction, TileableFunctionsFillEveryTexel) {
    AutoPtr<CheckerTexture> checker(new CheckerTexture);
    checker->mSoften = 0.05f;
    checker->Color1(new Probe({1, 0, 0, 1}));
    AutoPtr<ASimpleTexture> t = Bake(checker, {16, 16, 1});
    ASSERT_NE(t.Get(), nullptr);
    ExpectTileableTexels(t, *checker, 16);

    // The bake sorts the stops before the fill.
    AutoPtr<GradientTexture> gradient(new GradientTexture);
    gradient->mGradientType = 8;
    gradient->AddFlag(1.0f, {0, 0, 1, 1}, 4);
    gradient->AddFlag(0.0f, {1, 1, 0, 1}, 4);
    gradient->AddFlag(0.5f, {0, 1, 0, 0.5f}, 4);
    t = Bake(gradient, {16, 16, 1});
    ASSERT_NE(t.Get(), nullptr);
    EXPECT_EQ(gradient->mFlags[0].position, 0.0f);
    ExpectTileableTexels(t, *gradient, 16);

    AutoPtr<TileTexture> tile(new TileTexture);
    tile->mHorizontalCount = 3.0f;
    tile->mVerticalGap = 8.0f;
    tile->mColorVariance = 0.5f;
    t = Bake(tile, {16, 16, 1});
    ASSERT_NE(t.Get(), nullptr);
    EXPECT_FLOAT_EQ(tile->mTileWidth, 1.0f / 3.005f);  // derived by the bake
    ExpectTileableTexels(t, *tile, 16);
}

TEST_F(BakedFunction, VolumeFunctionsFillEverySlice) {
    AutoPtr<WoodTexture> wood(new WoodTexture);
    wood->Thickness(0.7f);
    AutoPtr<ASimpleTexture> t = Bake(wood, {4, 4, 4}, {0, 0, 0}, {4, 4, 8});
    ASSERT_NE(t.Get(), nullptr);
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const vec3<float> p{x + 0.5f, 4.0f - (y + 0.5f), 1.0f + 2.0f * k};
                ASSERT_TRUE(ColourNear(Texel(t, x, y, k), wood->Evaluate(p), 1e-6f))
                    << x << "," << y << "," << k;
            }
}

TEST_F(BakedFunction, ImagesAreLoadedAtTheBakeSizeForTheFillOnly) {
    auto* handler = new MemoryImageHandler;
    Sys::ImageHandler(handler);
    handler->mDescription.mWidth = 2;
    handler->mDescription.mHeight = 2;
    handler->mDescription.mFormat = VRX::Objects::EFORMAT_R8G8B8A8_UNORM;
    handler->mDescription.mRowPitch = 8;
    handler->mBytes = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    AutoPtr<ImageTexture> image(new ImageTexture);
    image->mPath = Intern(L"/maps/four.png");
    AutoPtr<ASimpleTexture> t = Bake(image, {8, 8, 1});
    ASSERT_NE(t.Get(), nullptr);
    EXPECT_EQ(handler->mWidth, 8);
    EXPECT_EQ(handler->mHeight, 8);
    EXPECT_EQ(handler->mDeleted, 1);
    EXPECT_FALSE(image->HasImage());
    EXPECT_TRUE(ColourNear(Texel(t, 0, 0), {1, 0, 0, 1}));  // top-left texel of the image
    EXPECT_TRUE(ColourNear(Texel(t, 7, 0), {0, 1, 0, 1}));
    EXPECT_TRUE(ColourNear(Texel(t, 0, 7), {0, 0, 1, 1}));
    EXPECT_TRUE(ColourNear(Texel(t, 7, 7), {1, 1, 1, 1}));
}

TEST_F(BakedFunction, EqualTreesShareOneCachedTexture) {
    const auto make = [](float soften) {
        AutoPtr<CheckerTexture> c(new CheckerTexture);
        c->mSoften = soften;
        return c;
    };
    AutoPtr<CheckerTexture> a = make(0.1f), b = make(0.1f), c = make(0.2f);
    AutoPtr<ASimpleTexture> ta = Bake(a, {8, 8, 1});
    AutoPtr<ASimpleTexture> tb = Bake(b, {8, 8, 1});
    AutoPtr<ASimpleTexture> tc = Bake(c, {8, 8, 1});
    ASSERT_TRUE(ta && tb && tc);
    EXPECT_EQ(ta.Get(), tb.Get());
    EXPECT_NE(ta.Get(), tc.Get());
}

}  // namespace
