#include <cstring>
#include <vector>

#include "GLTestSupport.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using gltest::DeviceFixture;
using gltest::RecordingErrors;

namespace {

template <class T>
struct Ref {
    explicit Ref(T* object) : p(object) { p->AddRef(); }
    ~Ref() { p->ReleaseRef(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return p; }
    T* get() const { return p; }
    T* p;
};

GLint TexParameter(GLenum target, GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(target, name, &value);
    return value;
}

}  // namespace

TEST(GLTextureFormats, TablesAndTheirErrors) {
    RecordingErrors errors;
    EXPECT_EQ(GLTexture::sysInternalFormat(34), static_cast<unsigned>(GL_SRGB8_ALPHA8));
    EXPECT_EQ(GLTexture::sysDataFormat(38), static_cast<unsigned>(GL_BGRA));
    EXPECT_EQ(GLTexture::sysDataType(59), static_cast<unsigned>(GL_UNSIGNED_INT_24_8));
    EXPECT_EQ(GLTexture::sysDataSize(31), 6u);
    EXPECT_EQ(GLTexture::sysDataSize(49), 8u);
    EXPECT_EQ(GLTexture::sysDataSize(53), 16u);
    // The sRGB compressed rows use the S3TC sRGB forms, inside the sRGB range.
    EXPECT_EQ(GLTexture::sysInternalFormat(50), 0x8C4Eu);
    EXPECT_EQ(GLTexture::sysInternalFormat(52), 0x8C4Fu);
    EXPECT_EQ(GLTexture::sysInternalFormat(60), 0u);
    EXPECT_EQ(errors.Count(L"sysInternalFormat:: Unknown pixel format"), 1);
    EXPECT_EQ(GLTexture::sysDataType(49), 0u);
    EXPECT_EQ(errors.Count(L"Compressed formats do not have type"), 1);
    EXPECT_EQ(GLTexture::sysDataFormat(53), 0u);
    EXPECT_EQ(errors.Count(L"Compressed formats do not have format"), 1);
    for (int format : {-1, 60, 62, 65, 70}) {
        EXPECT_EQ(GLTexture::sysDataFormat(format), 0u);
        EXPECT_EQ(GLTexture::sysDataType(format), 0u);
        EXPECT_EQ(GLTexture::sysDataSize(format), 0u);
    }
    EXPECT_EQ(errors.Count(L"sysDataSize:: Unknown size"), 5);
    EXPECT_EQ(GLTexture::ceilPow2(0), 1u);
    EXPECT_EQ(GLTexture::ceilPow2(1), 1u);
    EXPECT_EQ(GLTexture::ceilPow2(5), 8u);
    EXPECT_EQ(GLTexture::ceilPow2(1024), 1024u);
    EXPECT_EQ(GLTexture::ceilPow2(0x80000001u), 0x80000000u);
}

TEST(GLTextureFormats, SystemFormatsMapToRasterRows) {
    struct Case {
        int format;
        int sampled;
        int renderable;
    };
    const Case cases[] = {{EFORMAT_UNKNOWN, 62, 62},   {EFORMAT_D24S8, 59, 59},     {EFORMAT_D24X8, 59, 59},
                          {EFORMAT_D32_FLOAT, 58, 58}, {EFORMAT_R24X8, 59, 59},     {EFORMAT_X1_UNORM, 49, 62},
                          {EFORMAT_X2_UNORM_SRGB, 50, 62}, {EFORMAT_X3_UNORM_PREALPHA, 53, 62},
                          {EFORMAT_X4_UNORM, 62, 62},  {EFORMAT_X5_SNORM, 62, 62},  {EFORMAT_A8, 62, 62},
                          {EFORMAT_L8, 62, 62},        {EFORMAT_L16, 2, 2},         {EFORMAT_R32_FLOAT, 14, 14},
                          {EFORMAT_R8G8B8A8_UNORM, 34, 34}, {EFORMAT_R8G8B8X8, 34, 34}, {EFORMAT_B8G8R8A8, 38, 38},
                          {EFORMAT_B8G8R8X8, 38, 38},  {EFORMAT_A8B8G8R8, 40, 40},  {EFORMAT_R8G8B8, 62, 62},
                          {EFORMAT_D16, 62, 62},       {EFORMAT_BC7_UNORM, 62, 62}, {EFORMAT_DONTCARE, 62, 62},
                          {80, 62, 62},                {-3, 62, 62},                {EFORMAT_R9G9B9E5_FLOAT, 33, 33}};
    for (const Case& c : cases) {
        EXPECT_EQ(TextureGL::rasterFormatToGL(static_cast<EFormat>(c.format), false), c.sampled) << c.format;
        EXPECT_EQ(TextureGL::rasterFormatToGL(static_cast<EFormat>(c.format), true), c.renderable) << c.format;
    }
    // Every row a system format reaches is a row of the tables; the device's
    // convertor calls exactly those formats native.
    FormatConvertorGL convertor;
    for (int format = 0; format < 80; ++format) {
        const int raster = TextureGL::rasterFormatToGL(static_cast<EFormat>(format), false);
        EXPECT_TRUE(raster == 62 || (raster >= 0 && raster < 60)) << format;
        EXPECT_EQ(convertor.IsNativeFormat(static_cast<EFormat>(format)), raster != 62) << format;
    }
}

TEST_F(DeviceFixture, LoadChecksSizesAndAllocates) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    const auto max = static_cast<std::uint32_t>(largest);
    struct Case {
        std::uint32_t width;
        bool loads;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{max + 1, false}, Case{1u << 31, false}}) {
        Ref<GLTexture2D> texture(new GLTexture2D(mContext, EGLTexture2D, 3, c.width, 1, 1, 1));
        EXPECT_EQ(texture->load(nullptr, kRasterOwnFormat, 0), c.loads) << c.width;
    }
    // The largest size is accepted (one row of one-byte texels).
    Ref<GLTexture2D> widest(new GLTexture2D(mContext, EGLTexture2D, 3, max, 1, 1, 1));
    EXPECT_TRUE(widest->load(nullptr, kRasterOwnFormat, 0));
    // Formats outside the tables are refused before any GL call.
    Ref<GLTexture2D> bad(new GLTexture2D(mContext, EGLTexture2D, 62, 4, 4, 1, 1));
    EXPECT_FALSE(bad->load(nullptr, kRasterOwnFormat, 0));
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, TextureUploadMipmapsAndReadBack) {
    const int live = GLTexture::NetObjectCountImpl<GLTexture>::NetObjectCount();
    std::vector<unsigned char> pixels(8 * 4 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    Ref<GLTexture2D> texture(new GLTexture2D(mContext, EGLTexture2D, 34, 8, 4, 3, 1));
    ASSERT_TRUE(texture->load(pixels.data(), kRasterOwnFormat, 0));
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL), 2);
    std::vector<unsigned char> read(8 * 4 * 4 + 8, 0xEE);
    ASSERT_TRUE(texture->getMipLevel(read.data(), 0));
    EXPECT_EQ(0, std::memcmp(read.data(), pixels.data(), pixels.size()));
    EXPECT_EQ(read[pixels.size()], 0xEE);
    // Level 2 is 2 x 1 texels.
    std::fill(read.begin(), read.end(), 0xEE);
    ASSERT_TRUE(texture->getMipLevel(read.data(), 2));
    EXPECT_EQ(read[8], 0xEE);
    EXPECT_FALSE(texture->getMipLevel(read.data(), 3));
    EXPECT_FALSE(texture->getMipLevel(nullptr, 0));
    // A region of level 0 from rows 8 texels long.
    const unsigned char patch[4 * 2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                            17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    ASSERT_TRUE(texture->updateMipLevel(patch, 4, 0, 2, 1, 0, 2, 2, 1, 0));
    ASSERT_TRUE(texture->getMipLevel(read.data(), 0));
    EXPECT_EQ(read[(1 * 8 + 2) * 4], 1);
    EXPECT_EQ(read[(2 * 8 + 2) * 4], 17);
    EXPECT_EQ(read[(2 * 8 + 3) * 4 + 3], 24);
    EXPECT_FALSE(texture->updateMipLevel(patch, 0, 0, 0, 0, 0, 1, 1, 1, 3));
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(GLTexture::NetObjectCountImpl<GLTexture>::NetObjectCount(), live + 1);
}

TEST_F(DeviceFixture, CompressedTexturesUseBlocks) {
    // 6 x 6 in DXT1 is 2 x 2 blocks of 8 bytes; loading without data zero-fills.
    Ref<GLTexture2D> small(new GLTexture2D(mContext, EGLTexture2D, 49, 6, 6, 1, 1));
    ASSERT_TRUE(small->load(nullptr, kRasterOwnFormat, 0));
    GLint size = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
    EXPECT_EQ(size, 32);
    // sRGB DXT3 and DXT5 rows allocate.
    for (int raster : {50, 52}) {
        Ref<GLTexture2D> srgb(new GLTexture2D(mContext, EGLTexture2D, raster, 8, 8, 1, 1));
        EXPECT_TRUE(srgb->load(nullptr, kRasterOwnFormat, 0)) << raster;
    }
    // An 8 x 8 region from rows of 16 texels: two blocks per row, rows four blocks apart.
    Ref<GLTexture2D> texture(new GLTexture2D(mContext, EGLTexture2D, 49, 8, 8, 1, 1));
    ASSERT_TRUE(texture->load(nullptr, kRasterOwnFormat, 0));
    std::vector<unsigned char> source(4 * 2 * 8);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i);
    ASSERT_TRUE(texture->updateMipLevel(source.data(), 16, 0, 0, 0, 0, 8, 8, 1, 0));
    std::vector<unsigned char> read(4 * 8 + 4, 0xEE);
    ASSERT_TRUE(texture->getMipLevel(read.data(), 0));
    EXPECT_EQ(0, std::memcmp(read.data(), source.data(), 16));
    EXPECT_EQ(0, std::memcmp(read.data() + 16, source.data() + 32, 16));
    EXPECT_EQ(read[32], 0xEE);
    // A row length below the width would read past the caller's rows.
    EXPECT_FALSE(texture->updateMipLevel(source.data(), 4, 0, 0, 0, 0, 8, 8, 1, 0));
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, CubeSubresourcesSplitIntoFaceAndLevel) {
    Ref<GLTextureCubeMap> cube(new GLTextureCubeMap(mContext, 34, 16, 4));
    ASSERT_TRUE(cube->load(nullptr, kRasterOwnFormat, 0));
    std::vector<unsigned char> texels(8 * 8 * 4, 0);
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>(200 + i % 50);
    // Sub-resource 9 with 4 levels: face 2 (positive y in GL order), level 1.
    ASSERT_TRUE(cube->updateMipLevel(texels.data(), 0, 0, 0, 0, 0, 8, 8, 1, 9));
    std::vector<unsigned char> read(8 * 8 * 4, 0);
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 1, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    EXPECT_EQ(read, texels);
    std::fill(read.begin(), read.end(), 0);
    ASSERT_TRUE(cube->getMipLevel(read.data(), 9));
    EXPECT_EQ(read, texels);
    // Outside the cube: never sent to GL.
    for (std::uint32_t sub : {24u, 1000000u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(cube->updateMipLevel(texels.data(), 0, 0, 0, 0, 0, 1, 1, 1, sub)) << sub;
        EXPECT_FALSE(cube->getMipLevel(read.data(), sub)) << sub;
    }
    Ref<GLTextureCubeMap> levelless(new GLTextureCubeMap(mContext, 36, 16, 0));
    EXPECT_FALSE(levelless->updateMipLevel(texels.data(), 0, 0, 0, 0, 0, 1, 1, 1, 0));
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, VolumeAndLineTextures) {
    RecordingErrors errors;
    std::vector<unsigned char> voxels(4 * 4 * 2);
    for (std::size_t i = 0; i < voxels.size(); ++i) voxels[i] = static_cast<unsigned char>(i + 1);
    Ref<GLTexture3D> volume(new GLTexture3D(mContext, 5, 4, 4, 2, 1));
    ASSERT_TRUE(volume->load(voxels.data(), kRasterOwnFormat, 0));
    std::vector<unsigned char> read(voxels.size() + 4, 0xEE);
    ASSERT_TRUE(volume->getMipLevel(read.data(), 0));
    EXPECT_EQ(0, std::memcmp(read.data(), voxels.data(), voxels.size()));
    EXPECT_EQ(read[voxels.size()], 0xEE);
    const unsigned char one = 99;
    ASSERT_TRUE(volume->updateMipLevel(&one, 0, 0, 1, 1, 1, 1, 1, 1, 0));
    ASSERT_TRUE(volume->getMipLevel(read.data(), 0));
    EXPECT_EQ(read[16 + 4 + 1], 99);
    Ref<GLTexture3D> compressed(new GLTexture3D(mContext, 49, 4, 4, 4, 1));
    EXPECT_FALSE(compressed->updateMipLevel(voxels.data(), 0, 0, 0, 0, 0, 4, 4, 1, 0));
    EXPECT_EQ(errors.Count(L"OGL virtual device does not support compressed volume texture."), 1);

    Ref<GLTexture1D> line(new GLTexture1D(mContext, 5, 8, 1));
    ASSERT_TRUE(line->load(voxels.data(), kRasterOwnFormat, 0));
    ASSERT_TRUE(line->getMipLevel(read.data(), 0));
    EXPECT_EQ(0, std::memcmp(read.data(), voxels.data(), 8));
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, DepthLevelsNeverWritePastTheirStoredSize) {
    for (int raster : {56, 57}) {
        Ref<GLTexture2D> depth(new GLTexture2D(mContext, EGLTexture2D, raster, 4, 4, 1, 1));
        ASSERT_TRUE(depth->load(nullptr, kRasterOwnFormat, 0)) << raster;
        const std::size_t size = 4 * 4 * GLTexture::sysDataSize(raster);
        std::vector<unsigned char> read(size + 16, 0xEE);
        ASSERT_TRUE(depth->getMipLevel(read.data(), 0));
        for (std::size_t i = size; i < read.size(); ++i) ASSERT_EQ(read[i], 0xEE) << raster << " " << i;
    }
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, SamplerStatesSetFiltersWrapsAndDecoding) {
    Ref<GLTexture2D> texture(new GLTexture2D(mContext, EGLTexture2D, 34, 4, 4, 1, 1));
    ASSERT_TRUE(texture->load(nullptr, kRasterOwnFormat, 0));
    struct Case {
        int filter;
        bool noMipmaps;
        GLint min, mag;
    };
    const Case cases[] = {{0, false, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
                          {5, false, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR},
                          {17, false, GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST},
                          {21, true, GL_LINEAR, GL_LINEAR},
                          {1, true, GL_NEAREST, GL_NEAREST},
                          {85, false, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR}};
    ASamplerState state;
    for (const Case& c : cases) {
        state.Filters = c.filter;
        texture->ApplySamplerState(state, c.noMipmaps);
        EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), c.min) << c.filter;
        EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), c.mag) << c.filter;
    }
    // A filter outside the table sets 0, which GL refuses: the filters stay.
    for (int filter = 0; filter < 128; ++filter) {
        state.Filters = filter;
        texture->ApplySamplerState(state, false);
        gltest::DrainErrors();
    }
    state.Filters = 85;
    state.MaxAnisotropy = 8;
    state.AddressU = 5;
    state.AddressV = 2;
    state.AddressW = 4;
    state.LinearizeSRGB = true;
    texture->ApplySamplerState(state, false);
    GLfloat anisotropy = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    EXPECT_EQ(anisotropy, 8.0f);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R), GL_CLAMP_TO_BORDER);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_SRGB_DECODE_EXT), GL_DECODE_EXT);
    for (int mode = 0; mode <= 9; ++mode) {
        state.AddressU = mode;
        texture->ApplySamplerState(state, false);
        const GLint expected = mode == 2 ? GL_MIRRORED_REPEAT : mode == 3 ? GL_CLAMP_TO_EDGE
                                                            : mode == 4 ? GL_CLAMP_TO_BORDER : GL_REPEAT;
        EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), expected) << mode;
    }
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
    // A multisample texture takes no sampler state.
    Ref<GLTexture2D> multi(new GLTexture2D(mContext, EGLTexture2DMultisample, 34, 4, 4, 1, 4));
    ASSERT_TRUE(multi->load(nullptr, kRasterOwnFormat, 0));
    multi->ApplySamplerState(state, false);
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, EveryRasterFormatLoadsReadsAndKeepsToItsBuffer) {
    RecordingErrors errors;  // rows without client forms report them
    for (int raster = 0; raster <= 70; ++raster) {
        for (std::uint32_t mips : {0u, 1u, 16u}) {
            Ref<GLTexture2D> texture(new GLTexture2D(mContext, EGLTexture2D, raster, 4, 4, mips, 1));
            const bool loaded = texture->load(nullptr, kRasterOwnFormat, 0);
            if (raster >= 60) {
                EXPECT_FALSE(loaded) << raster;
                continue;
            }
            gltest::DrainErrors();
            if (!loaded) continue;  // a driver may refuse a format; nothing is read then
            const std::size_t size = texture->LevelSize(0);
            ASSERT_GT(size, 0u) << raster;
            std::vector<unsigned char> read(size + 32, 0xEE);
            texture->getMipLevel(read.data(), 0);
            for (std::size_t i = size; i < read.size(); ++i) ASSERT_EQ(read[i], 0xEE) << raster << " at " << i;
            std::fill(read.begin(), read.end(), 0xEE);
            GLFrameBuffer::ReadFrameBuffer(mContext, texture.get(), read.data(), 0, 0);
            for (std::size_t i = size; i < read.size(); ++i) ASSERT_EQ(read[i], 0xEE) << raster << " at " << i;
            gltest::DrainErrors();
        }
    }
    // Sub-resources outside the texture are refused.
    Ref<GLTexture2D> texture(new GLTexture2D(mContext, EGLTexture2D, 34, 4, 4, 3, 1));
    ASSERT_TRUE(texture->load(nullptr, kRasterOwnFormat, 0));
    std::vector<unsigned char> read(64);
    for (std::uint32_t sub : {3u, 18u, 1000000u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(texture->getMipLevel(read.data(), sub)) << sub;
        EXPECT_FALSE(texture->updateMipLevel(read.data(), 0, 0, 0, 0, 0, 1, 1, 1, sub)) << sub;
    }
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}
