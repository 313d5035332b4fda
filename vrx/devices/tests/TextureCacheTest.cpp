// The texture cache: one texture per file and loading options (a rewritten
// file gives a new one), the load paths (DDS through the device, other
// images through the image handler) and their failure codes, textures from
// pixels in memory, environment maps with cross conversion, and the private
// paging folder.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "testing/vrx/PngImageHandler.h"
#include "vrx/devices/caches/TextureCache.h"

namespace devtest {
namespace {

namespace fs = std::filesystem;
using cgtest::PngImageHandler;
using cgtest::TestTexture;
using VRX::Objects::EFORMAT_R8G8B8A8_UNORM;
using TexturePtr = AutoPtr<ASimpleTexture>;

std::string Narrowed(const KString& text) {
    std::string out;
    for (const wchar_t* c = text.ToChars(); c && *c; ++c) out += static_cast<char>(*c);
    return out;
}

UString* WideIntern(const std::string& text) { return Intern(std::wstring(text.begin(), text.end()).c_str()); }

// RGBA pixels whose value tells where they came from: (x, y, tag, 255).
std::vector<unsigned char> Pattern(int width, int height, unsigned char tag = 7) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = tag;
            p[3] = 255;
        }
    return rgba;
}

class TextureCacheTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        device->TestCaps().SupportAll(true);
        cache = TextureCacheOf(device);
        ASSERT_NE(cache, nullptr);
        images = new PngImageHandler;
        Sys::ImageHandler(images);  // owned by the system from here
        char pattern[] = "/tmp/texcacheXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        live = TestTexture::mLive;
    }
    void TearDown() override {
        fs::remove_all(folder);
        DeviceFixture::TearDown();
    }
    std::string Png(const std::string& name, int width, int height, unsigned char tag = 7) {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(PngImageHandler::WritePng(path, width, height, Pattern(width, height, tag)));
        return path;
    }
    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    int Load(TexturePtr& out, const std::string& path, int exponent = -1, ETextureCacheFlags flags = eTextureCacheLoad) {
        return cache->Acquire(out, WideIntern(path), 0, exponent, 0, 1, nullptr, flags);
    }
    TestTexture* Made(const TexturePtr& texture) { return dynamic_cast<TestTexture*>(texture.Get()); }

    TextureCache* cache = nullptr;
    PngImageHandler* images = nullptr;
    std::string folder;
    int live = 0;
};

TEST_F(TextureCacheTest, SameFileAndOptionsShareOneTextureUntilTheFileChanges) {
    const std::string path = Png("a.png", 8, 4);
    TexturePtr first, second;
    ASSERT_EQ(Load(first, path), 0);
    ASSERT_EQ(Load(second, path), 0);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(images->mLoads, 1);
    EXPECT_EQ(first->Width(), 8);
    EXPECT_EQ(first->Height(), 4);
    EXPECT_EQ(first->mFileName, WideIntern(path));
    EXPECT_EQ(first->mSizeExponent, -1);
    EXPECT_EQ(cache->Count(), 1);

    // The key: path, method, levels, frame, modification time, hook key, device.
    struct ::stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    char when[32];
    ctime_r(&info.st_mtime, when);
    char deviceText[32];
    std::snprintf(deviceText, sizeof deviceText, "0x%016lx", reinterpret_cast<unsigned long>(device));
    EXPECT_EQ(Narrowed(KString(first->Name()->Text())), path + "01_0_" + when + "0_VD" + deviceText);

    // A rewritten file (new modification time) gives a new texture.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(10));
    TexturePtr third;
    ASSERT_EQ(Load(third, path), 0);
    EXPECT_NE(third.Get(), first.Get());
    EXPECT_EQ(cache->Count(), 2);
}

TEST_F(TextureCacheTest, SizeExponentsAndBadArguments) {
    const std::string path = Png("b.png", 8, 4);
    TexturePtr own, square;
    ASSERT_EQ(Load(own, path, -1), 0);
    ASSERT_EQ(Load(square, path, 8), 0);
    EXPECT_NE(own.Get(), square.Get());
    EXPECT_EQ(square->Width(), 256);
    EXPECT_EQ(square->Height(), 256);
    EXPECT_EQ(square->mSizeExponent, 8);

    const int described = images->mDescribes;
    TexturePtr out(own.Get());
    for (int exponent : {-2, 16, 100})
        EXPECT_EQ(Load(out, path, exponent), eTextureCacheBadArgument) << exponent;
    EXPECT_EQ(out.Get(), nullptr);  // emptied before anything else
    EXPECT_EQ(cache->Acquire(out, nullptr, 0, -1, 0, 1, nullptr, eTextureCacheLoad), eTextureCacheBadArgument);
    EXPECT_EQ(Load(out, folder + "/missing.png"), eTextureCacheNotFound);
    EXPECT_EQ(images->mDescribes, described);  // nothing was opened
}

TEST_F(TextureCacheTest, AMissWithoutTheLoadFlagLoadsNothing) {
    const std::string path = Png("c.png", 4, 4);
    TexturePtr out;
    EXPECT_EQ(Load(out, path, -1, eTextureCacheLookUpOnly), eTextureCacheNotFound);
    EXPECT_EQ(out.Get(), nullptr);
    EXPECT_EQ(images->mDescribes, 0);
    ASSERT_EQ(Load(out, path), 0);
    TexturePtr hit;
    EXPECT_EQ(Load(hit, path, -1, eTextureCacheLookUpOnly), 0);
    EXPECT_EQ(hit.Get(), out.Get());
}

TEST_F(TextureCacheTest, ImageFailuresAnswerTheirCodesAndCacheNothing) {
    RecordingErrors errors;
    const std::string path = Png("d.png", 4, 4);
    struct Case {
        const char* what;
        void (*arrange)(PngImageHandler&, RecordingDeviceConfig&);
        int code;
        const wchar_t* report;
    } cases[] = {
        {"throws", [](PngImageHandler& h, RecordingDeviceConfig&) { h.mThrowOnDescribe = true; }, 2,
         L"Format is not supported."},
        {"null", [](PngImageHandler& h, RecordingDeviceConfig&) { h.mNullDescribe = true; }, 2, nullptr},
        {"format 0",
         [](PngImageHandler& h, RecordingDeviceConfig&) {
             ImageDesc d;
             d.mWidth = d.mHeight = 4;
             h.mFixedDesc = d;
         },
         2, L"Unsupported format encoding!"},
        {"load fails", [](PngImageHandler& h, RecordingDeviceConfig&) { h.mFailLoad = true; }, 8,
         L"Failed to load image"},
        {"device code", [](PngImageHandler&, RecordingDeviceConfig& c) { c.mTextureCode = 77; }, 77, nullptr},
    };
    for (const Case& c : cases) {
        images->mThrowOnDescribe = images->mNullDescribe = images->mFailLoad = false;
        images->mFixedDesc.reset();
        RecordingDeviceConfig& config = device->mConfig;
        config = RecordingDeviceConfig();
        c.arrange(*images, config);
        errors.messages.clear();
        TexturePtr out;
        EXPECT_EQ(Load(out, path), c.code) << c.what;
        EXPECT_EQ(out.Get(), nullptr) << c.what;
        if (c.report) {
            EXPECT_EQ(errors.Count(c.report), 1) << c.what;
        }
        EXPECT_EQ(cache->Count(), 0) << c.what;
    }
    device->mConfig = RecordingDeviceConfig();
}

TEST_F(TextureCacheTest, DDSFilesGoToTheDeviceFirst) {
    RecordingErrors errors;
    const std::string dds = File("e.dds", std::string("DDS ") + std::string(124, '\0'));
    ImageDesc cube;
    cube.mWidth = cube.mHeight = 16;
    cube.mFormat = EFORMAT_R8G8B8A8_UNORM;
    cube.mTextureType = eTextureCube;
    images->mFixedDesc = cube;
    TexturePtr out;
    ASSERT_EQ(Load(out, dds), 0);
    EXPECT_TRUE(Made(out)->mFromFile);
    EXPECT_TRUE(out->FirstRowIsTopOfImage());
    EXPECT_EQ(images->mLoads, 0);

    // A DDS file the device refuses goes to the image handler, which cannot
    // read this one.
    device->mConfig.mTextureFileCode = 3;
    const std::string refused = File("f.dds", std::string("DDS ") + std::string(124, '\0'));
    EXPECT_EQ(Load(out, refused), eTextureCacheLoadFailed);
    EXPECT_EQ(images->mLoads, 1);
    // "DDS " and nothing after, and a file shorter than the magic.
    for (const char* bytes : {"DDS ", "DD"}) {
        const std::string path = File(std::string("g") + bytes[1] + std::to_string(bytes[2] != 0) + ".dds", bytes);
        EXPECT_EQ(Load(out, path), eTextureCacheLoadFailed);
    }
}

TEST_F(TextureCacheTest, DescribedFileKeysOnEveryOptionAndAsksForADeviceFormat) {
    const std::string path = Png("h.png", 8, 8);
    TexturePtr a, b, c;
    KString file(std::wstring(path.begin(), path.end()).c_str());
    ASSERT_EQ(cache->Acquire(file, 8, 8, 1, VRX::Objects::EFORMAT_UNKNOWN, 1, 0, 0, 0, a, nullptr, nullptr,
                             eTextureCacheLoad), 0);
    EXPECT_TRUE(images->mLastHadFormatHandler);
    ASSERT_EQ(cache->Acquire(file, 8, 8, 1, EFORMAT_R8G8B8A8_UNORM, 1, 0, 0, 0, b, nullptr, nullptr,
                             eTextureCacheLoad), 0);
    EXPECT_FALSE(images->mLastHadFormatHandler);
    ASSERT_EQ(cache->Acquire(file, 8, 8, 1, EFORMAT_R8G8B8A8_UNORM, 1, 0, 0, 0, c, nullptr, nullptr,
                             eTextureCacheLoad), 0);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(b.Get(), c.Get());
    KString missing(L"/no/such/file.png");
    EXPECT_EQ(cache->Acquire(missing, 8, 8, 1, EFORMAT_R8G8B8A8_UNORM, 1, 0, 0, 0, c, nullptr, nullptr,
                             eTextureCacheLoad), eTextureCacheNotFound);
}

TEST_F(TextureCacheTest, TexturesFromMemoryAndTheirLifetime) {
    RecordingErrors errors;
    TextureAttribute attributes;
    attributes.mWidth = attributes.mHeight = 4;
    attributes.mFormat = EFORMAT_R8G8B8A8_UNORM;
    const auto pixels = Pattern(4, 4);
    KString name(L"swatch");
    {
        TexturePtr a, b, unnamed1, unnamed2, found;
        EXPECT_EQ(cache->Acquire(name, attributes, pixels.data(), 0, a, nullptr, nullptr, eTextureCacheLookUpOnly),
                  eTextureCacheNotFound);
        ASSERT_EQ(cache->Acquire(name, attributes, pixels.data(), 0, a, nullptr, nullptr, eTextureCacheLoad), 0);
        ASSERT_EQ(cache->Acquire(name, attributes, pixels.data(), 0, b, nullptr, nullptr, eTextureCacheLoad), 0);
        EXPECT_EQ(a.Get(), b.Get());
        EXPECT_EQ(Made(a)->mPixels, pixels);
        ASSERT_EQ(cache->Acquire(attributes, pixels.data(), 0, unnamed1, nullptr, nullptr), 0);
        ASSERT_EQ(cache->Acquire(attributes, pixels.data(), 0, unnamed2, nullptr, nullptr), 0);
        EXPECT_NE(unnamed1.Get(), unnamed2.Get());
        EXPECT_EQ(cache->Count(), 3);

        // A failed unnamed creation leaves `out` as it was.
        device->mConfig.mTextureCode = 6;
        EXPECT_EQ(cache->Acquire(attributes, pixels.data(), 0, unnamed1, nullptr, nullptr), 6);
        EXPECT_NE(unnamed1.Get(), nullptr);
        device->mConfig.mTextureCode = 0;

        UString* key = a->Name();
        EXPECT_EQ(cache->FindInCache(found, key, nullptr), 0);
        EXPECT_EQ(found.Get(), a.Get());
        EXPECT_EQ(cache->FindInCache(found, Intern(L"nothing"), nullptr), eTextureCacheNotFound);
        EXPECT_EQ(found.Get(), a.Get());  // unchanged
        EXPECT_EQ(cache->RemoveByName(Intern(L"nothing"), nullptr), eTextureCacheNotFound);
        EXPECT_EQ(cache->RemoveByName(key, nullptr), 0);
        EXPECT_EQ(cache->RemoveByName(key, nullptr), eTextureCacheNotFound);
        EXPECT_EQ(a->RefCount(), 3);  // the users keep it
        EXPECT_EQ(cache->Count(), 2);
    }
    // Textures leave the cache on their last release.
    EXPECT_EQ(cache->Count(), 0);
    EXPECT_EQ(TestTexture::mLive, live);
}

TEST_F(TextureCacheTest, PagingFolderIsPrivateAndMovesOnce) {
    const std::string first = Narrowed(cache->CacheFolder());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), '/');
    EXPECT_TRUE(fs::is_directory(first));
    EXPECT_NE(first.find(std::to_string(::getpid()) + "_TextureCache"), std::string::npos);
    struct ::stat info {};
    ASSERT_EQ(::stat(first.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(Narrowed(cache->FileExtension()), ".dds");

    // Two caches made at once never share a folder.
    auto* other = new TextureCache(device);
    EXPECT_NE(Narrowed(other->CacheFolder()), first);

    KString notAFolder(std::wstring(folder.begin(), folder.end()).c_str());
    notAFolder = notAFolder + L"/nothing";
    other->TextureCachePath(&notAFolder);
    EXPECT_FALSE(other->HostFolderSet());
    const std::string before = Narrowed(other->CacheFolder());
    KString parent(std::wstring(folder.begin(), folder.end()).c_str());
    other->TextureCachePath(&parent);
    ASSERT_TRUE(other->HostFolderSet());
    const std::string moved = Narrowed(other->CacheFolder());
    EXPECT_EQ(moved.rfind(folder + "/", 0), 0u);
    EXPECT_FALSE(fs::exists(before));
    other->TextureCachePath(&parent);
    EXPECT_EQ(Narrowed(other->CacheFolder()), moved);

    // A paged file in the folder goes with the cache.
    std::ofstream(moved + "SimpleTexture1.dds") << "paged";
    delete other;
    EXPECT_FALSE(fs::exists(moved));
    EXPECT_TRUE(fs::is_directory(first));
}

TEST_F(TextureCacheTest, AverageColourComesFromTheImageHandler) {
    const std::string path = Png("i.png", 2, 2, 255);
    const vec4<float> colour = cache->AcquireAverageColor(KString(std::wstring(path.begin(), path.end()).c_str()));
    EXPECT_FLOAT_EQ(colour.x, 0.5f / 255.0f);
    EXPECT_FLOAT_EQ(colour.z, 1.0f);
    EXPECT_FLOAT_EQ(colour.w, 1.0f);
}

// ---- Environment maps

TEST_F(TextureCacheTest, EnvironmentMapsFromMemoryByShape) {
    struct Case {
        int width, height;
        ETextureType type;
        EEnvMapType expected;
        int madeWidth, madeHeight;
        ETextureType madeType;
    } cases[] = {
        {64, 48, eTexture2D, 6, 16, 16, eTextureCube},   // horizontal cross
        {48, 64, eTexture2D, 6, 16, 16, eTextureCube},   // vertical cross
        {65, 48, eTexture2D, 7, 65, 48, eTexture2D},     // within 1% of 4:3, not exact
        {64, 32, eTexture2D, 3, 64, 32, eTexture2D},
        {128, 32, eTexture2D, 2, 128, 32, eTexture2D},
        {32, 32, eTexture2D, 1, 32, 32, eTexture2D},
        {40, 30, eTextureCube, 6, 40, 30, eTextureCube},
        {50, 30, eTexture2D, 7, 50, 30, eTexture2D},
        {32, 32, eTextureVolume, 7, 32, 32, eTextureVolume},
    };
    int n = 0;
    for (const Case& c : cases) {
        TextureAttribute attributes;
        attributes.mWidth = c.width;
        attributes.mHeight = c.height;
        attributes.mFormat = EFORMAT_R8G8B8A8_UNORM;
        attributes.mTextureType = c.type;
        // A cube texture's pixels are its six faces one after another.
        const auto pixels = Pattern(c.width, c.type == eTextureCube ? c.height * 6 : c.height);
        TexturePtr out;
        UString* name = Intern((L"env" + std::to_wstring(n++)).c_str());
        ASSERT_EQ(cache->AcquireEnvironmentMap(out, name, attributes, pixels.data(), 0, 1, false, nullptr,
                                               eTextureCacheLoad), 0) << c.width << "x" << c.height;
        EXPECT_EQ(out->EnvMapType(), c.expected) << c.width << "x" << c.height;
        EXPECT_EQ(out->Width(), c.madeWidth) << c.width << "x" << c.height;
        EXPECT_EQ(out->Height(), c.madeHeight) << c.width << "x" << c.height;
        EXPECT_EQ(Made(out)->mType, c.madeType) << c.width << "x" << c.height;
        EXPECT_EQ(Made(out)->mCreationAccess, 3);
        if (c.madeType != eTextureCube || c.type == eTextureCube) {
            EXPECT_EQ(Made(out)->mPixels.size(), pixels.size());
        }
    }
}

TEST_F(TextureCacheTest, ACrossBecomesSixFacesAndRowPaddingIsSkipped) {
    const int w = 64, h = 48, e = 16;
    const auto tight = Pattern(w, h);
    // The same cross with 8 bytes of padding after every row.
    std::vector<unsigned char> padded;
    for (int y = 0; y < h; ++y) {
        padded.insert(padded.end(), tight.begin() + y * w * 4, tight.begin() + (y + 1) * w * 4);
        padded.insert(padded.end(), 8, 0xEE);
    }
    TextureAttribute attributes;
    attributes.mWidth = w;
    attributes.mHeight = h;
    attributes.mFormat = EFORMAT_R8G8B8A8_UNORM;
    TexturePtr a, b;
    ASSERT_EQ(cache->AcquireEnvironmentMap(a, Intern(L"tight"), attributes, tight.data(), 0, 1, false, nullptr,
                                           eTextureCacheLoad), 0);
    attributes.mRowPitch = w * 4 + 8;
    ASSERT_EQ(cache->AcquireEnvironmentMap(b, Intern(L"padded"), attributes, padded.data(), 0, 1, false, nullptr,
                                           eTextureCacheLoad), 0);
    const auto& faces = Made(a)->mPixels;
    ASSERT_EQ(faces.size(), 6u * e * e * 4);
    EXPECT_EQ(Made(b)->mPixels, faces);
    EXPECT_EQ(Made(a)->mPitch, 0);
    // Slot 0 is the face at column 1, row 0; slot 5 the face at column 3,
    // row 1 turned by half a turn.
    for (int r = 0; r < e; ++r)
        for (int c = 0; c < e; ++c) {
            const unsigned char* s0 = &faces[(static_cast<size_t>(r) * e + c) * 4];
            EXPECT_EQ(s0[0], e + c);
            EXPECT_EQ(s0[1], r);
            const unsigned char* s5 = &faces[(5u * e * e + static_cast<size_t>(r) * e + c) * 4];
            EXPECT_EQ(s5[0], 3 * e + (e - 1 - c));
            EXPECT_EQ(s5[1], e + (e - 1 - r));
        }

    // A cross in a format the device cannot make a cube of is refused.
    RecordingErrors errors;
    device->TestCaps().SupportAll(false);
    TexturePtr refused;
    attributes.mRowPitch = 0;
    attributes.mFormat = VRX::Objects::EFORMAT_B8G8R8A8;
    EXPECT_EQ(cache->AcquireEnvironmentMap(refused, Intern(L"refused"), attributes, tight.data(), 0, 1, false,
                                           nullptr, eTextureCacheLoad),
              eTextureCacheBadImage);
    EXPECT_EQ(errors.Count(L"Unsupported format encoding!"), 1);
}

TEST_F(TextureCacheTest, EnvironmentMapsFromFiles) {
    const std::string cross = Png("cross.png", 64, 48);
    TexturePtr a, b, none;
    ASSERT_EQ(cache->AcquireEnvironmentMap(a, WideIntern(cross), 0, 1, false, nullptr, eTextureCacheLoad), 0);
    EXPECT_EQ(a->EnvMapType(), eEnvMapCube);
    EXPECT_EQ(a->Width(), 16);
    ASSERT_EQ(cache->AcquireEnvironmentMap(b, WideIntern(cross), 0, 1, false, nullptr, eTextureCacheLoad), 0);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(images->mLoads, 1);
    EXPECT_EQ(cache->AcquireEnvironmentMap(none, WideIntern(folder + "/none.png"), 0, 1, false, nullptr,
                                           eTextureCacheLoad), eTextureCacheBadArgument);
    EXPECT_EQ(cache->AcquireEnvironmentMap(none, nullptr, 0, 1, false, nullptr, eTextureCacheLoad),
              eTextureCacheBadArgument);
    const std::string pano = Png("pano.png", 64, 32);
    EXPECT_EQ(cache->AcquireEnvironmentMap(none, WideIntern(pano), 0, 1, false, nullptr, eTextureCacheLookUpOnly),
              eTextureCacheNotFound);
    ASSERT_EQ(cache->AcquireEnvironmentMap(none, WideIntern(pano), 0, 1, false, nullptr, eTextureCacheLoad), 0);
    EXPECT_EQ(none->EnvMapType(), eEnvMapTwoToOne);

    // A cube described by a DDS file is made by the device from the file.
    ImageDesc cube;
    cube.mWidth = 40;
    cube.mHeight = 30;
    cube.mFormat = EFORMAT_R8G8B8A8_UNORM;
    cube.mTextureType = eTextureCube;
    images->mFixedDesc = cube;
    const std::string dds = File("sky.dds", std::string("DDS ") + std::string(124, '\0'));
    TexturePtr sky;
    const int loads = images->mLoads;
    ASSERT_EQ(cache->AcquireEnvironmentMap(sky, WideIntern(dds), 0, 1, false, nullptr, eTextureCacheLoad), 0);
    EXPECT_TRUE(Made(sky)->mFromFile);
    EXPECT_EQ(Made(sky)->mCreationAccess, 3);
    EXPECT_EQ(sky->EnvMapType(), eEnvMapCube);
    device->mConfig.mTextureFileCode = 12;
    const std::string refused = File("refused.dds", std::string("DDS ") + std::string(124, '\0'));
    EXPECT_EQ(cache->AcquireEnvironmentMap(sky, WideIntern(refused), 0, 1, false, nullptr, eTextureCacheLoad), 12);
    EXPECT_EQ(images->mLoads, loads);  // no second attempt through the handler
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

// Texture types outside 1, 3, 5 and 6 are reported and loaded with the
// two-dimensional usage; empty and non-image files answer 2.
TEST_F(TextureCacheTest, OddTextureTypesAndEmptyFiles) {
    RecordingErrors errors;
    const std::string path = Png("types.png", 4, 4);
    for (int type = 0; type <= 7; ++type) {
        ImageDesc described;
        described.mWidth = described.mHeight = 4;
        described.mFormat = EFORMAT_R8G8B8A8_UNORM;
        described.mTextureType = static_cast<ETextureType>(type);
        images->mFixedDesc = described;
        errors.messages.clear();
        TexturePtr out;
        // Each type is its own key: the level count changes with it.
        ASSERT_EQ(cache->Acquire(out, WideIntern(path), 0, -1, 0, type + 1, nullptr, eTextureCacheLoad), 0) << type;
        const bool known = type == 1 || type == 3 || type == 5 || type == 6;
        EXPECT_EQ(errors.Count(L"It should not be here"), known ? 0 : 1) << type;
        EXPECT_EQ(Made(out)->mType, type) << type;
    }
    images->mFixedDesc.reset();
    TexturePtr out;
    EXPECT_EQ(Load(out, File("empty.png", "")), eTextureCacheBadImage);
    EXPECT_EQ(Load(out, File("text.png", "not an image")), eTextureCacheBadImage);
    EXPECT_EQ(cache->Count(), 0);  // each left on its release
}

}  // namespace
}  // namespace devtest
