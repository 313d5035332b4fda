// Image texture: loading through the image handler for one bake, texel
// addressing (row 0 on top), channel orders, scaling, inversion, repeat
// flags, and images the lookup refuses.

#include <cstring>
#include <vector>

#include "DevicesTestSupport.h"
#include "ProceduralTestSupport.h"
#include "testing/vrx/PngImageHandler.h"
#include "vrx/devices/Resources/Procedural/ImageTexture.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/objects/UString.h"

namespace {

using namespace proctest;
using devtest::RecordingErrors;
using VRX::Objects::EFormat;
using VRX::Objects::Intern;
using VRX::Objects::KString;

class ImageTextureTest : public devtest::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        handler = new MemoryImageHandler;
        Sys::ImageHandler(handler);
        image = new ImageTexture;
        image->mPath = Intern(L"/images/wall.png");
    }
    void TearDown() override {
        image.Reset();
        DeviceFixture::TearDown();
    }
    // A 4 x 2 image of 4-byte texels, each texel (column, row, 10 + column, 200), with
    // `pad` spare bytes after every row.
    void SetBytes4(EFormat format, int pad = 0) {
        const int pitch = 4 * 4 + pad;
        handler->mDescription = ImageDescription();
        handler->mDescription.mWidth = 4;
        handler->mDescription.mHeight = 2;
        handler->mDescription.mFormat = format;
        handler->mDescription.mRowPitch = pitch;
        handler->mBytes.assign(static_cast<size_t>(pitch) * 2, 0xEE);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 4; ++column) {
                unsigned char* t = &handler->mBytes[row * pitch + column * 4];
                t[0] = static_cast<unsigned char>(column * 50);
                t[1] = static_cast<unsigned char>(row * 100);
                t[2] = static_cast<unsigned char>(10 + column);
                t[3] = 200;
            }
    }
    void Start() { image->StartEvaluation({16, 8}, *device); }
    MemoryImageHandler* handler = nullptr;
    AutoPtr<ImageTexture> image;
};

TEST_F(ImageTextureTest, LoadsAtTheBakeSizeAndFreesAtTheEnd) {
    SetBytes4(VRX::Objects::EFORMAT_B8G8R8A8);
    EXPECT_TRUE(ColourNear(image->Evaluate({0.5f, 0.5f, 0}), {0, 0, 0, 1}));  // outside a bake
    Start();
    EXPECT_EQ(handler->mLoadsAsked, 1);
    EXPECT_EQ(handler->mFile, L"/images/wall.png");
    EXPECT_EQ(handler->mWidth, 16);
    EXPECT_EQ(handler->mHeight, 8);
    EXPECT_EQ(handler->mDepth, 1);
    EXPECT_EQ(handler->mFormat,
              device->Caps().GetCompatibleFormat(VRX::Objects::EFORMAT_B8G8R8X8, eUsageTexture2D, 1, 0));
    EXPECT_TRUE(image->HasImage());
    image->EndEvaluation();
    EXPECT_FALSE(image->HasImage());
    EXPECT_EQ(handler->mDeleted, 1);
    EXPECT_TRUE(ColourNear(image->Evaluate({0.5f, 0.5f, 0}), {0, 0, 0, 1}));
}

TEST_F(ImageTextureTest, TexelAddressingAndChannelOrders) {
    struct Case {
        EFormat format;
        bool redFirst;
    } formats[] = {{VRX::Objects::EFORMAT_B8G8R8A8, false},
                   {VRX::Objects::EFORMAT_B8G8R8X8, false},
                   {VRX::Objects::EFORMAT_R8G8B8A8_UNORM, true},
                   {VRX::Objects::EFORMAT_R8G8B8X8, true}};
    for (const auto& f : formats) {
        SetBytes4(f.format, 12);  // rows padded: the pitch, not the width, steps rows
        Start();
        const auto texel = [&](int column, int row) {
            const float b0 = column * 50 / 255.0f, b2 = (10 + column) / 255.0f;
            return vec4<float>{f.redFirst ? b0 : b2, row * 100 / 255.0f, f.redFirst ? b2 : b0, 200 / 255.0f};
        };
        // v = 0 is the bottom row (row 1), v = 1 the top row; u = 1 the last column.
        EXPECT_TRUE(ColourNear(image->Evaluate({0.0f, 0.0f, 0}), texel(0, 1)));
        EXPECT_TRUE(ColourNear(image->Evaluate({0.0f, 1.0f, 0}), texel(0, 0)));
        EXPECT_TRUE(ColourNear(image->Evaluate({1.0f, 0.9f, 0}), texel(3, 0)));
        EXPECT_TRUE(ColourNear(image->Evaluate({0.6f, 0.3f, 0}), texel(2, 1)));
        image->EndEvaluation();
    }
}

TEST_F(ImageTextureTest, FloatTexelsAmountClampAndInvert) {
    handler->mDescription.mWidth = 1;
    handler->mDescription.mHeight = 1;
    handler->mDescription.mFormat = VRX::Objects::EFORMAT_R32G32B32A32_FLOAT;
    handler->mDescription.mRowPitch = 16;
    const float texel[4] = {0.5f, 0.8f, -0.25f, 1.5f};
    handler->mBytes.resize(16);
    std::memcpy(handler->mBytes.data(), texel, 16);
    image->mAmount = {0.5f, 2.0f, 1.0f};
    Start();
    EXPECT_TRUE(ColourNear(image->Evaluate({0.3f, 0.3f, 0}), {0.25f, 1.0f, 0.0f, 1.0f}));
    image->mInvert = true;  // inverted images are opaque
    EXPECT_TRUE(ColourNear(image->Evaluate({0.3f, 0.3f, 0}), {0.75f, 0.0f, 1.0f, 1.0f}));
}

TEST_F(ImageTextureTest, RepeatFlags) {
    SetBytes4(VRX::Objects::EFORMAT_R8G8B8A8_UNORM);
    Start();
    const vec4<float> wrapped = image->Evaluate({0.25f, 0.75f, 0});
    EXPECT_TRUE(ColourNear(image->Evaluate({2.25f, -0.25f, 0}), wrapped));
    image->RepeatX(false);
    EXPECT_TRUE(ColourNear(image->Evaluate({1.25f, 0.75f, 0}), {0, 0, 0, 0}));
    EXPECT_TRUE(ColourNear(image->Evaluate({0.25f, 1.75f, 0}), wrapped));
    image->RepeatY(false);
    EXPECT_TRUE(ColourNear(image->Evaluate({0.25f, 1.75f, 0}), {0, 0, 0, 0}));
    // Coordinates that are not numbers stay inside the image.
    image->RepeatX(true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    (void)image->Evaluate({nan, 0.5f, 0});
}

TEST_F(ImageTextureTest, UnusableImagesCountAsNone) {
    struct Case {
        const char* name;
        int width, height, pitch;
        EFormat format;
        const wchar_t* warning;
    } cases[] = {
        {"zero width", 0, 2, 16, VRX::Objects::EFORMAT_B8G8R8A8, nullptr},
        {"zero height", 4, 0, 16, VRX::Objects::EFORMAT_B8G8R8A8, nullptr},
        {"short pitch", 4, 2, 12, VRX::Objects::EFORMAT_B8G8R8A8, nullptr},
        {"negative pitch", 4, 2, -16, VRX::Objects::EFORMAT_B8G8R8A8, nullptr},
        {"two-byte texels", 4, 2, 16, VRX::Objects::EFORMAT_R16_FLOAT, nullptr},
        {"format past the table", 4, 2, 16, static_cast<EFormat>(200), nullptr},
        {"other 4-byte layout", 4, 2, 16, VRX::Objects::EFORMAT_R32_FLOAT, L"Currently not supported."},
    };
    for (const auto& c : cases) {
        SetBytes4(VRX::Objects::EFORMAT_B8G8R8A8);
        handler->mDescription.mWidth = c.width;
        handler->mDescription.mHeight = c.height;
        handler->mDescription.mRowPitch = c.pitch;
        handler->mDescription.mFormat = c.format;
        RecordingErrors errors;
        const int deleted = handler->mDeleted;
        Start();
        EXPECT_FALSE(image->HasImage()) << c.name;
        EXPECT_EQ(errors.messages.size(), 1u) << c.name;
        if (c.warning) {
            EXPECT_EQ(errors.Count(c.warning), 1) << c.name;
        }
        EXPECT_EQ(handler->mDeleted, deleted + 1) << c.name;  // given back at once
        EXPECT_TRUE(ColourNear(image->Evaluate({0.5f, 0.5f, 0}), {0, 0, 0, 1})) << c.name;
        image->EndEvaluation();
    }
}

TEST_F(ImageTextureTest, MissingFileOrPathGivesOpaqueBlackSilently) {
    handler->mFail = true;
    RecordingErrors errors;
    Start();
    EXPECT_FALSE(image->HasImage());
    EXPECT_TRUE(ColourNear(image->Evaluate({0.5f, 0.5f, 0}), {0, 0, 0, 1}));
    EXPECT_TRUE(errors.messages.empty());
    image->mPath = nullptr;
    Start();
    EXPECT_EQ(handler->mLoadsAsked, 1);  // no path: no load
}

TEST(ImageTexture, DefaultsAndKey) {
    AutoPtr<ImageTexture> image(new ImageTexture);
    EXPECT_TRUE(image->IsTileable());
    EXPECT_EQ(image->SubTextureCount(), 0);
    image->mPath = Intern(L"C:/maps/brick.png");
    image->mInvert = true;
    image->mAmount = {0.5f, 1.0f, 1.0f};
    EXPECT_EQ(KeyOf(*image), L"Image_C:/maps/brick.png_1_( 0.500000, 1.000000, 1.000000 )_" + kIdentityBase);
}

}  // namespace
