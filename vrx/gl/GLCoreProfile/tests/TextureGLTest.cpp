#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "vrx/devices/system/DDSFiles.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/gl/GLCoreProfile/MappableRasterGL.h"
#include "vrx/gl/GLCoreProfile/TargetGL.h"
#include "vrx/gl/GLCoreProfile/TextureGL.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using gltest::DeviceFixture;
using gltest::DeviceMemory;
using gltest::Held;
using gltest::RecordingErrors;

namespace {

// Texel (x, y) of a w x h RGBA image: (x, y, seed, 255).
std::vector<unsigned char> Pattern(int w, int h, unsigned char seed) {
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = seed;
            p[3] = 255;
        }
    return pixels;
}

TextureGL* FromMemory(AVirtualDevice* device, int type, int w, int h, int d, EFormat format, int mips,
                      EResourceUsage usage, EAccessFlags access, const void* data, int rowPitch = 0) {
    auto* texture =
        new TextureGL(device, static_cast<ETextureType>(type), w, h, d, format, mips, 1, usage, access, 0, nullptr, data, rowPitch, 0);
    texture->AddRef();
    return texture;
}

std::string TempPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/glcore_" + std::to_string(getpid()) + "_" + name;
}

KString Wide(const std::string& s) { return KString(std::wstring(s.begin(), s.end()).c_str()); }

}  // namespace

TEST_F(DeviceFixture, TextureFromMemoryLevelsAndRefusals) {
    const long before = DeviceMemory();
    {
        RecordingErrors errors;
        TextureGL* full = FromMemory(mDevice, 3, 256, 256, 1, EFORMAT_R8G8B8A8_UNORM, 0, 0, 3, nullptr);
        ASSERT_NE(full->Texture(), nullptr);
        EXPECT_EQ(full->MipLevels(), 9);
        EXPECT_EQ(full->State(), 4);
        EXPECT_TRUE(full->Resident());
        EXPECT_EQ(full->Texture()->MipCount(), 9u);
        EXPECT_EQ(DeviceMemory() - before, full->SizeInMemory(2));
        full->ReleaseRef();
        TextureGL* tooMany = FromMemory(mDevice, 3, 256, 256, 1, EFORMAT_R8G8B8A8_UNORM, 10, 0, 3, nullptr);
        EXPECT_EQ(tooMany->Texture(), nullptr);
        EXPECT_EQ(errors.Count(L"invalid mipmap number"), 1);
        tooMany->ReleaseRef();
    }
    struct Case {
        int type;
        const wchar_t* error;
    } refused[] = {{2, L"OpenGL 1D texture arrays are not supported"},
                   {4, L"OpenGL 2D texture arrays are not supported"},
                   {7, L"Cannot create swap chain or unknown texture format textures"},
                   {32, L"Cannot create swap chain or unknown texture format textures"}};
    for (const Case& c : refused) {
        RecordingErrors errors;
        TextureGL* t = FromMemory(mDevice, c.type, 16, 16, 1, EFORMAT_R8G8B8A8_UNORM, 1, 0, 3, nullptr);
        EXPECT_EQ(t->Texture(), nullptr);
        EXPECT_FALSE(t->Resident());
        EXPECT_EQ(errors.Count(c.error), 1) << c.type;
        EXPECT_EQ(errors.Count(L"Failed to create texture"), 1);
        t->ReleaseRef();
    }
    EXPECT_EQ(DeviceMemory(), before);
}

TEST_F(DeviceFixture, CubeTextureTakesItsShapeFromTheWidth) {
    TextureGL* cube = FromMemory(mDevice, 5, 64, 7, 3, EFORMAT_R8G8B8A8_UNORM, 0, 0x20, 3, nullptr);
    Held<TextureGL> hold(cube);
    cube->ReleaseRef();
    ASSERT_NE(cube->Texture(), nullptr);
    EXPECT_EQ(cube->Height(), 64);
    EXPECT_EQ(cube->Depth(), 1);
    EXPECT_EQ(cube->ArraySlices(), 6);
    EXPECT_EQ(cube->SubTextureCount(), 6 * 7);
    EXPECT_EQ(cube->Texture()->Kind(), EGLTextureCube);
    ATarget* target = cube->SubTarget(7 + 1);  // face 1, level 1
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Width(), 32);
    EXPECT_EQ(target->Height(), 32);
    EXPECT_EQ(static_cast<TargetGL*>(target)->SubResource(), 8);
    EXPECT_FALSE(target->Pageable());
    EXPECT_NE(cube->State() & kResourceStateKeep, 0);
    EXPECT_EQ(cube->SubTarget(6 * 7), nullptr);
    EXPECT_EQ(cube->SubTarget(-1), nullptr);
    target->Delete();
}

TEST_F(DeviceFixture, SubTargetNeedsTargetUsageAndA2DOrCubeTexture) {
    Held<TextureGL> plain(FromMemory(mDevice, 3, 16, 16, 1, EFORMAT_R8G8B8A8_UNORM, 1, 0, 3, nullptr));
    plain->ReleaseRef();
    EXPECT_EQ(plain->SubTarget(0), nullptr);
    Held<TextureGL> volume(FromMemory(mDevice, 6, 8, 8, 8, EFORMAT_R8G8B8A8_UNORM, 1, 0x20, 3, nullptr));
    volume->ReleaseRef();
    EXPECT_EQ(volume->SubTarget(0), nullptr);
}

TEST_F(DeviceFixture, UpdateSubTextureWritesTheBoxOnly) {
    Held<TextureGL> texture(FromMemory(mDevice, 3, 64, 64, 1, EFORMAT_R8G8B8A8_UNORM, 1, 0, 2, nullptr));
    texture->ReleaseRef();
    ASSERT_NE(texture->Texture(), nullptr);
    std::vector<unsigned char> zero(64 * 64 * 4, 0);
    ASSERT_TRUE(texture->UpdateSubTexture(0, nullptr, zero.data(), 0, 0));
    const std::vector<unsigned char> region = Pattern(32, 16, 77);
    IBOX3 box;
    box.mLeft = 16;
    box.mTop = 16;
    box.mRight = 48;
    box.mBottom = 32;
    box.mFront = 0;
    box.mBack = 1;
    ASSERT_TRUE(texture->UpdateSubTexture(0, &box, region.data(), 0, 0));
    std::vector<unsigned char> read(64 * 64 * 4);
    ASSERT_TRUE(texture->Texture()->getMipLevel(read.data(), 0));
    auto at = [&](int x, int y) { return &read[(static_cast<size_t>(y) * 64 + x) * 4]; };
    EXPECT_EQ(at(16, 16)[2], 77);
    EXPECT_EQ(at(47, 31)[0], 31);
    EXPECT_EQ(at(47, 31)[1], 15);
    EXPECT_EQ(at(15, 16)[2], 0);
    EXPECT_EQ(at(48, 16)[2], 0);
    EXPECT_EQ(at(16, 32)[2], 0);
    // Empty, inverted, out-of-level boxes and indexes outside the texture are refused.
    const IBOX3 bad[] = {{0, 0, 0, 0, 4, 1}, {8, 8, 0, 4, 4, 1}, {60, 0, 0, 65, 4, 1}, {0, 0, 0, 4, 4, 2},
                         {-1, 0, 0, 4, 4, 1}};
    for (const IBOX3& b : bad) EXPECT_FALSE(texture->UpdateSubTexture(0, &b, region.data(), 0, 0));
    EXPECT_FALSE(texture->UpdateSubTexture(1, &box, region.data(), 0, 0));
    EXPECT_FALSE(texture->UpdateSubTexture(-1, &box, region.data(), 0, 0));
    RecordingErrors errors;
    Held<TextureGL> immutable(FromMemory(mDevice, 3, 8, 8, 1, EFORMAT_R8G8B8A8_UNORM, 1, 0, 1, nullptr));
    immutable->ReleaseRef();
    EXPECT_FALSE(immutable->UpdateSubTexture(0, nullptr, zero.data(), 0, 0));
    EXPECT_EQ(errors.Count(L"can't update an immutable texture"), 1);
    Held<TextureGL> dynamic(FromMemory(mDevice, 3, 8, 8, 1, EFORMAT_R8G8B8A8_UNORM, 1, 1, 4, nullptr));
    dynamic->ReleaseRef();
    EXPECT_FALSE(dynamic->UpdateSubTexture(0, nullptr, zero.data(), 0, 0));
    EXPECT_EQ(errors.Count(L"use IMappableRaster to update the sub-resource"), 1);
}

TEST_F(DeviceFixture, MapAccessRulesAndWriteBack) {
    const std::vector<unsigned char> pixels = Pattern(8, 8, 5);
    Held<TextureGL> texture(FromMemory(mDevice, 3, 8, 8, 1, EFORMAT_R8G8B8A8_UNORM, 1, 0, 3, pixels.data()));
    texture->ReleaseRef();
    AMappableRaster* raster = texture->SubTexture(0);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(texture->SubTexture(1), nullptr);
    int row = 0, slice = 0;
    // Write-discard is refused for a read-write texture; the raster stays
    // mapped until UnMap, and UnMap writes nothing back.
    EXPECT_EQ(raster->Map(4, row, slice), nullptr);
    EXPECT_EQ(raster->Map(1, row, slice), nullptr);
    raster->UnMap();
    std::vector<unsigned char> read(8 * 8 * 4);
    ASSERT_TRUE(texture->Texture()->getMipLevel(read.data(), 0));
    EXPECT_EQ(read, pixels);
    auto* bytes = static_cast<unsigned char*>(raster->Map(2, row, slice));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(row, 32);
    EXPECT_EQ(slice, 256);
    EXPECT_EQ(bytes[4 * 3 + 0], 3);
    bytes[0] = 200;
    raster->UnMap();
    ASSERT_TRUE(texture->Texture()->getMipLevel(read.data(), 0));
    EXPECT_EQ(read[0], 200);
    // A read mapping never writes back.
    bytes = static_cast<unsigned char*>(raster->Map(3, row, slice));
    ASSERT_NE(bytes, nullptr);
    raster->UnMap();
    raster->Delete();
    struct Rule {
        EResourceUsage usage;
        EAccessFlags textureAccess;
        EAccessFlags mapAccess;
        bool granted;
    } rules[] = {{0, 3, 1, true}, {0, 3, 3, true},  {0, 3, 5, false}, {0, 2, 2, true},  {0, 2, 1, false},
                 {1, 4, 4, true}, {1, 4, 2, false}, {0, 1, 1, true},  {0, 1, 2, false}};
    for (const Rule& r : rules) {
        Held<TextureGL> t(FromMemory(mDevice, 3, 4, 4, 1, EFORMAT_R8G8B8A8_UNORM, 1, r.usage, r.textureAccess,
                                     pixels.data(), 32));
        t->ReleaseRef();
        AMappableRaster* m = t->SubTexture(0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Map(r.mapAccess, row, slice) != nullptr, r.granted)
            << r.usage << " " << int(r.textureAccess) << " " << int(r.mapAccess);
        m->UnMap();
        m->Delete();
    }
}

TEST_F(DeviceFixture, BlockCompressedLevelsBelowFourTexelsMapWholeBlocks) {
    // 8 x 8 DXT1 (8-byte blocks) with 4 levels: 8x8, 4x4, 2x2, 1x1.
    std::vector<unsigned char> blocks(4 * 8, 0x5a);
    Held<TextureGL> texture(FromMemory(mDevice, 3, 8, 8, 1, EFORMAT_X1_UNORM, 4, 0, 3, blocks.data()));
    texture->ReleaseRef();
    ASSERT_NE(texture->Texture(), nullptr);
    for (int level = 0; level < 4; ++level) {
        AMappableRaster* raster = texture->SubTexture(level);
        ASSERT_NE(raster, nullptr);
        int row = 0, slice = 0;
        void* bytes = raster->Map(1, row, slice);
        EXPECT_NE(bytes, nullptr) << level;
        EXPECT_EQ(row, level == 0 ? 16 : 8) << level;
        EXPECT_EQ(slice, level == 0 ? 32 : 8) << level;
        raster->UnMap();
        raster->Delete();
    }
    EXPECT_EQ(texture->LevelBytes(3), 8);
}

TEST_F(DeviceFixture, DDSSaveAndLoadRoundTrip) {
    struct Case {
        EFormat format;
        int w, h, mips;
    } cases[] = {{EFORMAT_R8G8B8A8_UNORM, 16, 8, 5}, {EFORMAT_B8G8R8A8, 4, 4, 1}, {EFORMAT_X1_UNORM, 8, 8, 4},
                 {EFORMAT_X3_UNORM, 4, 4, 3}};
    for (const Case& c : cases) {
        const bool block = c.format >= 6 && c.format <= 17;
        const int bytes = block ? (c.format == EFORMAT_X1_UNORM ? 8 : 16) * ((c.w + 3) / 4) * ((c.h + 3) / 4)
                                : c.w * c.h * 4;
        std::vector<unsigned char> level0(static_cast<size_t>(bytes));
        for (size_t i = 0; i < level0.size(); ++i) level0[i] = static_cast<unsigned char>(i * 7 + 3);
        Held<TextureGL> source(
            FromMemory(mDevice, 3, c.w, c.h, 1, c.format, c.mips, 0, 3, level0.data(), block ? 0 : c.w * 4));
        source->ReleaseRef();
        ASSERT_NE(source->Texture(), nullptr) << c.format;
        const std::string path = TempPath("roundtrip.dds");
        ASSERT_TRUE(source->SaveTexture(Wide(path))) << c.format;
        Held<TextureGL> loaded(new TextureGL(mDevice, Wide(path), 0, 0, 0, c.format, 0, 0, 3, nullptr));
        ASSERT_NE(loaded->Texture(), nullptr) << c.format;
        EXPECT_EQ(loaded->Width(), c.w);
        // A file of one level asked for with no level count gets the full
        // chain, generated from level 0.
        EXPECT_EQ(loaded->MipLevels(), c.mips == 1 ? TextureGL::CalcMipLevels(c.w, c.h, 1) : c.mips);
        EXPECT_EQ(loaded->LoadCount(), 1);
        for (int k = 0; k < c.mips; ++k) {
            std::vector<unsigned char> a(static_cast<size_t>(source->LevelBytes(k))), b(a.size());
            ASSERT_TRUE(source->Texture()->getMipLevel(a.data(), static_cast<std::uint32_t>(k)));
            ASSERT_TRUE(loaded->Texture()->getMipLevel(b.data(), static_cast<std::uint32_t>(k)));
            EXPECT_EQ(a, b) << c.format << " level " << k;
        }
        std::remove(path.c_str());
    }
}

TEST_F(DeviceFixture, PlaceholderAndMissingFiles) {
    for (const wchar_t* name : {L"None", L"none", L""}) {
        TextureGL texture(mDevice, KString(name), nullptr);
        texture.AddRef();
        EXPECT_EQ(texture.Name(), Intern(L"none"));
        EXPECT_EQ(texture.State(), 1);
        EXPECT_EQ(texture.Format(), EFORMAT_B8G8R8A8);
        EXPECT_EQ(texture.Width(), 1);
        texture.RefCount(0);
    }
    RecordingErrors errors;
    TextureGL missing(mDevice, KString(L"/nonexistent/folder/file.dds"), nullptr);
    missing.AddRef();
    EXPECT_EQ(missing.Texture(), nullptr);
    EXPECT_EQ(errors.Count(L"texture is not loaded!"), 1);
    missing.RefCount(0);
    TextureGL target(mDevice, KString(L"/nonexistent/x.dds"), 4, 4, 1, EFORMAT_R8G8B8A8_UNORM, 1, 32, 3, nullptr);
    target.AddRef();
    EXPECT_EQ(target.Usage(), 0);
    EXPECT_EQ(errors.Count(L"Can't create texture from file with target usage; it will be modified to ENormalUsage"),
              1);
    target.RefCount(0);
}

TEST_F(DeviceFixture, DeviceLossDropsAndRestoresMemoryTextures) {
    const long before = DeviceMemory();
    Held<TextureGL> texture(FromMemory(mDevice, 3, 32, 32, 1, EFORMAT_R8G8B8A8_UNORM, 0, 0, 3, nullptr));
    texture->ReleaseRef();
    const long counted = DeviceMemory() - before;
    EXPECT_GT(counted, 0);
    EXPECT_TRUE(texture->OnDeviceLost());
    EXPECT_EQ(texture->Texture(), nullptr);
    EXPECT_EQ(DeviceMemory(), before);
    EXPECT_TRUE(texture->OnDeviceRestored());
    ASSERT_NE(texture->Texture(), nullptr);
    EXPECT_EQ(DeviceMemory() - before, counted);
}
