// Textures through the image handler: a small handler over libpng for
// two-dimensional RGBA images, registered with the device system while a
// test runs, recording what it is asked.

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/gl/GLCoreProfile/TextureGL.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using gltest::DeviceFixture;
using gltest::Held;

namespace {

std::string Narrow(const KString& text) {
    std::string out;
    for (const wchar_t* c = text.ToChars(); c && *c; ++c) out += static_cast<char>(*c);
    return out;
}

class Pixels : public IMemoryWrapper<void> {
public:
    explicit Pixels(std::vector<unsigned char> bytes) : mBytes(std::move(bytes)) {}
    void* GetData() override { return mBytes.empty() ? nullptr : mBytes.data(); }
    void Delete() override { delete this; }

private:
    std::vector<unsigned char> mBytes;
};

bool ReadPNG(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

class PngHandler : public IImageHandler {
public:
    int GetNumberOfFrames(const KString&) override { return 1; }
    VRX::vec3<int> GetImageSize(const KString& file) override {
        int w = 0, h = 0;
        std::vector<unsigned char> rgba;
        ReadPNG(Narrow(file), w, h, rgba);
        return {w, h, 1};
    }
    IMemoryWrapper<void>* LoadTexture(ImageDescription& out, const KString& file, int width, int height, int depth,
                                      EFormat format, int frame, int, IImageFormatHandler*) override {
        ++loads;
        lastFrame = frame;
        int w = 0, h = 0;
        std::vector<unsigned char> rgba;
        if (!ReadPNG(Narrow(file), w, h, rgba) || width != w || height != h || depth != 1) return nullptr;
        out.mWidth = w;
        out.mHeight = h;
        out.mDepth = 1;
        out.mFormat = format ? format : EFORMAT_R8G8B8A8_UNORM;
        out.mRowPitch = w * 4;
        out.mFaceSize = w * h * 4;
        out.mTextureType = VRX::Objects::eTexture2D;
        return new Pixels(std::move(rgba));
    }
    ImageDesc* GetImageDesc(const KString& file) override {
        int w = 0, h = 0;
        std::vector<unsigned char> rgba;
        if (!ReadPNG(Narrow(file), w, h, rgba)) return nullptr;
        auto* desc = new ImageDesc;
        desc->mWidth = w;
        desc->mHeight = h;
        desc->mFormat = EFORMAT_R8G8B8A8_UNORM;
        return desc;
    }
    bool SaveTexture(const KString&) override { return false; }
    bool SaveTexture(const KString& file, const ImageDescription& d, const void* pixels) override {
        saved.push_back(d);
        if (d.mTextureType != 3 || d.mFormat != EFORMAT_R8G8B8A8_UNORM) return true;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(d.mWidth);
        image.height = static_cast<png_uint_32>(d.mHeight);
        image.format = PNG_FORMAT_RGBA;
        return png_image_write_to_file(&image, Narrow(file).c_str(), 0, pixels, d.mRowPitch, nullptr) != 0;
    }
    bool SaveTarget(const KString&, ATarget*, bool) override { return false; }
    EFormat GetActualFormat(const KString&) override { return EFORMAT_R8G8B8A8_UNORM; }
    int GetTextureType(const KString&) override { return 3; }
    VRX::vec4<float> GetAverageColor(const ImageDescription&, const void*, bool) override { return {}; }
    void Delete() override {}

    int loads = 0;
    int lastFrame = -1;
    std::vector<ImageDescription> saved;
};

class HandlerFixture : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        previous = Sys::ImageHandler();
        Sys::ImageHandler(&handler);
    }
    void TearDown() override {
        Sys::ImageHandler(previous);
        DeviceFixture::TearDown();
    }
    std::string Path(const char* name) const {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir ? dir : "/tmp") + "/glcore_png_" + std::to_string(getpid()) + "_" + name;
    }
    PngHandler handler;
    IImageHandler* previous = nullptr;
};

KString Wide(const std::string& s) { return KString(std::wstring(s.begin(), s.end()).c_str()); }

}  // namespace

TEST_F(HandlerFixture, PngSavedAndLoadedBackThroughTheHandler) {
    std::vector<unsigned char> pixels(12 * 6 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 5);
    auto* source =
        new TextureGL(mDevice, static_cast<ETextureType>(3), 12, 6, 1, EFORMAT_R8G8B8A8_UNORM, 1, 1, 0, 3, 0, nullptr, pixels.data(), 0, 0);
    Held<TextureGL> hold(source);
    const std::string path = Path("image.png");
    ASSERT_TRUE(source->SaveTexture(Wide(path)));
    ASSERT_EQ(handler.saved.size(), 1u);
    EXPECT_EQ(handler.saved[0].mRowPitch, 48);
    EXPECT_TRUE(handler.saved[0].mFirstRowIsTopOfImage);
    auto* loaded = new TextureGL(mDevice, Wide(path), nullptr);
    Held<TextureGL> holdLoaded(loaded);
    ASSERT_NE(loaded->Texture(), nullptr);
    EXPECT_EQ(handler.loads, 1);
    EXPECT_EQ(handler.lastFrame, 0);
    EXPECT_EQ(loaded->Width(), 12);
    EXPECT_EQ(loaded->Height(), 6);
    EXPECT_EQ(loaded->LoadCount(), 1);
    std::vector<unsigned char> read(pixels.size());
    ASSERT_TRUE(loaded->Texture()->getMipLevel(read.data(), 0));
    EXPECT_EQ(read, pixels);
    std::remove(path.c_str());
}

TEST_F(HandlerFixture, CubeSavesItsSixFacesOfLevelZero) {
    auto* cube = new TextureGL(mDevice, static_cast<ETextureType>(5), 8, 8, 1, EFORMAT_R8G8B8A8_UNORM, 2, 6, 0, 3, 0, nullptr, nullptr, 0, 0);
    Held<TextureGL> hold(cube);
    ASSERT_TRUE(cube->SaveTexture(Wide(Path("cube.png"))));
    ASSERT_EQ(handler.saved.size(), 1u);
    EXPECT_EQ(handler.saved[0].mTextureType, 5);
    EXPECT_EQ(handler.saved[0].mFaceSize, 8 * 8 * 4);
}

TEST_F(HandlerFixture, UnreadableFilesLoadNothing) {
    gltest::RecordingErrors errors;
    auto* missing = new TextureGL(mDevice, Wide(Path("absent.png")), nullptr);
    Held<TextureGL> hold(missing);
    EXPECT_EQ(missing->Texture(), nullptr);
    EXPECT_EQ(errors.Count(L"texture is not loaded!"), 1);
}

namespace {

// Answers a DDS file of 512 x 512 with 10 levels through the handler (as when
// the DDS reader refuses the size asked for), recording the levels asked.
class LevelHandler : public PngHandler {
public:
    IMemoryWrapper<void>* LoadTexture(ImageDescription& out, const KString&, int width, int height, int depth,
                                      EFormat format, int frame, int, IImageFormatHandler*) override {
        frames.push_back(frame);
        sizes.push_back(width);
        out.mWidth = width;
        out.mHeight = height;
        out.mDepth = depth;
        out.mFormat = format;
        out.mRowPitch = width * 4;
        out.mFaceSize = width * height * 4;
        out.mTextureType = VRX::Objects::eTexture2D;
        return new Pixels(std::vector<unsigned char>(static_cast<size_t>(width) * height * 4, 0x40));
    }
    ImageDesc* GetImageDesc(const KString&) override {
        auto* desc = new ImageDesc;
        desc->mWidth = desc->mHeight = 512;
        desc->mFormat = EFORMAT_R8G8B8A8_UNORM;
        desc->mFrameCount = 10;
        return desc;
    }
    std::vector<int> frames, sizes;
};

}  // namespace

TEST_F(HandlerFixture, SmallerRequestsSkipTheFilesLargerLevels) {
    LevelHandler levels;
    Sys::ImageHandler(&levels);
    // A DDS file the reader refuses at the size asked for: the magic is all it checks first.
    const std::string path = Path("levels.dds");
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite("DDS ", 1, 4, file);
    std::fclose(file);
    struct Case {
        int size;
        std::vector<int> frames;
        int levels;
    } cases[] = {{128, {2, 3, 4, 5, 6, 7, 8, 9}, 8}, {100, {2, 3, 4, 5, 6, 7, 8}, 7}};
    for (const Case& c : cases) {
        levels.frames.clear();
        levels.sizes.clear();
        auto* texture = new TextureGL(mDevice, Wide(path), c.size, c.size, 1, EFORMAT_R8G8B8A8_UNORM, 0, 0, 3,
                                      nullptr);
        Held<TextureGL> hold(texture);
        ASSERT_NE(texture->Texture(), nullptr) << c.size;
        EXPECT_EQ(levels.frames, c.frames) << c.size;
        EXPECT_EQ(levels.sizes.front(), c.size);
        EXPECT_EQ(texture->Width(), c.size);
        EXPECT_EQ(texture->MipLevels(), c.levels);
    }
    std::remove(path.c_str());
    Sys::ImageHandler(&handler);
}
