#include "vrx/gl/GLCoreProfile/GLTexture.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <vector>

#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

namespace {

struct FormatRow {
    unsigned int internal;
    unsigned int format;
    unsigned int type;
    unsigned int size;
};

// Rows 50 and 52 store the sRGB S3TC forms: the generic compressed sRGB
// format is refused by glCompressedTexImage2D; the blocks are the same 16 bytes.
constexpr FormatRow kRows[kRasterTableRows] = {
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
    {GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
    {GL_R8, GL_RED, GL_BYTE, 1},
    {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, 1},
    {GL_R8I, GL_RED_INTEGER, GL_BYTE, 1},
    {GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2},
    {GL_R16, GL_RED, GL_SHORT, 2},
    {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 2},
    {GL_R16I, GL_RED_INTEGER, GL_SHORT, 2},
    {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 4},
    {GL_R32I, GL_RED_INTEGER, GL_INT, 4},
    {GL_R16F, GL_RED, GL_HALF_FLOAT, 2},
    {GL_R32F, GL_RED, GL_FLOAT, 4},
    {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2},
    {GL_RG8, GL_RG, GL_BYTE, 2},
    {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE, 2},
    {GL_RG8I, GL_RG_INTEGER, GL_BYTE, 2},
    {GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4},
    {GL_RG16, GL_RG, GL_SHORT, 4},
    {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT, 4},
    {GL_RG16I, GL_RG_INTEGER, GL_SHORT, 4},
    {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, 8},
    {GL_RG32I, GL_RG_INTEGER, GL_INT, 8},
    {GL_RG16F, GL_RG, GL_HALF_FLOAT, 4},
    {GL_RG32F, GL_RG, GL_FLOAT, 8},
    {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2},
    {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 3},
    {GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT, 12},
    {GL_RGB32I, GL_RGB_INTEGER, GL_INT, 12},
    {GL_RGB16F, GL_RGB, GL_HALF_FLOAT, 6},
    {GL_RGB32F, GL_RGB, GL_FLOAT, 12},
    {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV, 4},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 4},
    {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4},
    {GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE, 4},
    {GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, 4},
    {GL_SRGB8_ALPHA8, GL_BGRA, GL_BYTE, 4},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, 4},
    {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8},
    {GL_RGBA16, GL_RGBA, GL_SHORT, 8},
    {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, 8},
    {GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT, 8},
    {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, 16},
    {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, 16},
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4},
    {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2},
    {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8},
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, 16},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16},
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, 16},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16},
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8},
    {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16},
    {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 2},
    {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 3},
    {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_FLOAT, 4},
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4},
};

bool InTable(_GLRasterFormat format) { return format >= 0 && format < kRasterTableRows; }

std::uint32_t Blocks(std::uint32_t extent) { return (extent + 3u) / 4u; }

// Bytes of a compressed image of the size in a block format.
std::size_t BlockImageSize(_GLRasterFormat format, std::uint32_t width, std::uint32_t height) {
    return static_cast<std::size_t>(Blocks(width)) * Blocks(height) * GLTexture::sysDataSize(format);
}

void BindFunctions(GLBindFunction& bind, GLNamesFunction& gen, GLConstNamesFunction& del) {
    bind = [](unsigned int target, unsigned int name) { glBindTexture(target, name); };
    gen = [](int n, unsigned int* names) { glGenTextures(n, names); };
    del = [](int n, const unsigned int* names) { glDeleteTextures(n, names); };
}

}  // namespace

// ---- Format tables

unsigned int GLTexture::sysInternalFormat(_GLRasterFormat format) {
    if (!InTable(format)) {
        Sys::Error(L"sysInternalFormat:: Unknown pixel format");
        return 0;
    }
    return kRows[format].internal;
}

unsigned int GLTexture::sysDataFormat(_GLRasterFormat format) {
    if (!InTable(format)) {
        Sys::Error(L"sysDataFormat:: Unknown format");
        return 0;
    }
    if (IsCompressed(format)) {
        Sys::Error(L"Compressed formats do not have format");
        return 0;
    }
    return kRows[format].format;
}

unsigned int GLTexture::sysDataType(_GLRasterFormat format) {
    if (!InTable(format)) {
        Sys::Error(L"sysDataType:: Unknown type");
        return 0;
    }
    if (IsCompressed(format)) {
        Sys::Error(L"Compressed formats do not have type");
        return 0;
    }
    return kRows[format].type;
}

unsigned int GLTexture::sysDataSize(_GLRasterFormat format) {
    if (!InTable(format)) {
        Sys::Error(L"sysDataSize:: Unknown size");
        return 0;
    }
    return kRows[format].size;
}

std::uint32_t GLTexture::ceilPow2(std::uint32_t value) {
    std::uint32_t result = 1;
    while (result < value && result < 0x80000000u) result <<= 1;
    return result < value ? 0x80000000u : result;
}

_GLRasterFormat TextureGL::rasterFormatToGL(EFormat format, bool renderable) {
    using namespace VRX::Objects;
    switch (format) {
        case EFORMAT_L16: return 2;
        case EFORMAT_R8_UNORM: return 3;
        case EFORMAT_R8_SNORM: return 4;
        case EFORMAT_R8_UINT: return 5;
        case EFORMAT_R8_SINT: return 6;
        case EFORMAT_R16_UNORM: return 7;
        case EFORMAT_R16_SNORM: return 8;
        case EFORMAT_R16_UINT: return 9;
        case EFORMAT_R16_SINT: return 10;
        case EFORMAT_R32_UINT: return 11;
        case EFORMAT_R32_SINT: return 12;
        case EFORMAT_R16_FLOAT: return 13;
        case EFORMAT_R32_FLOAT: return 14;
        case EFORMAT_R8G8_UNORM: return 15;
        case EFORMAT_R8G8_SNORM: return 16;
        case EFORMAT_R8G8_UINT: return 17;
        case EFORMAT_R8G8_SINT: return 18;
        case EFORMAT_R16G16_UNORM: return 19;
        case EFORMAT_R16G16_SNORM: return 20;
        case EFORMAT_R16G16_UINT: return 21;
        case EFORMAT_R16G16_SINT: return 22;
        case EFORMAT_R32G32_UINT: return 23;
        case EFORMAT_R32G32_SINT: return 24;
        case EFORMAT_R16G16_FLOAT: return 25;
        case EFORMAT_R32G32_FLOAT: return 26;
        case EFORMAT_B5G6R5: return 27;
        case EFORMAT_R32G32B32_UINT: return 29;
        case EFORMAT_R32G32B32_SINT: return 30;
        case EFORMAT_R32G32B32_FLOAT: return 32;
        case EFORMAT_R9G9B9E5_FLOAT: return 33;
        case EFORMAT_R8G8B8A8_UNORM:
        case EFORMAT_R8G8B8X8: return 34;
        case EFORMAT_R8G8B8A8_SNORM: return 35;
        case EFORMAT_R8G8B8A8_UINT: return 36;
        case EFORMAT_R8G8B8A8_SINT: return 37;
        case EFORMAT_B8G8R8A8:
        case EFORMAT_B8G8R8X8: return 38;
        case EFORMAT_A8B8G8R8: return 40;
        case EFORMAT_R16G16B16A16_UNORM: return 41;
        case EFORMAT_R16G16B16A16_SNORM: return 42;
        case EFORMAT_R16G16B16A16_UINT: return 43;
        case EFORMAT_R16G16B16A16_SINT: return 44;
        case EFORMAT_R32G32B32A32_UINT: return 45;
        case EFORMAT_R32G32B32A32_SINT: return 46;
        case EFORMAT_R10G10B10A2_UNORM:
        case EFORMAT_R10G10B10A2_UINT: return 47;
        case EFORMAT_B5G5R5A1: return 48;
        case EFORMAT_X1_UNORM:
        case EFORMAT_X1_UNORM_SRGB: return renderable ? kRasterUnsupported : 49;
        case EFORMAT_X2_UNORM:
        case EFORMAT_X2_UNORM_SRGB: return renderable ? kRasterUnsupported : 50;
        case EFORMAT_X2_UNORM_PREALPHA: return renderable ? kRasterUnsupported : 51;
        case EFORMAT_X3_UNORM:
        case EFORMAT_X3_UNORM_SRGB: return renderable ? kRasterUnsupported : 52;
        case EFORMAT_X3_UNORM_PREALPHA: return renderable ? kRasterUnsupported : 53;
        case EFORMAT_R16G16B16A16_FLOAT: return 54;
        case EFORMAT_R32G32B32A32_FLOAT: return 55;
        case EFORMAT_D32_FLOAT: return 58;
        case EFORMAT_D24S8:
        case EFORMAT_D24X8:
        case EFORMAT_R24G8:
        case EFORMAT_R24X8: return 59;
        default: return kRasterUnsupported;
    }
}

// ---- GLTexture

GLTexture::GLTexture(GLContext* context, _GLObjectType kind, _GLRasterFormat format, std::uint32_t width,
                     std::uint32_t height, std::uint32_t depth, std::uint32_t mipCount, std::uint32_t samples)
    : GLFrameBufferAttachable(context, kind, format, width, height, depth), mMipCount(mipCount), mSamples(samples) {
    InitGLFunctions();
    GenObject();
}

GLTexture::~GLTexture() { DeleteObject(); }

bool GLTexture::InitGLFunctions() {
    BindFunctions(mBindFunction, mGenFunction, mDeleteFunction);
    return true;
}

void GLTexture::Bind() {
    glBindTexture(mTarget, mName);
    if (GLContext* context = ThreadContext()) context->BoundName(mKind, mName);
}

void GLTexture::Unbind() {
    glBindTexture(mTarget, 0);
    if (GLContext* context = ThreadContext()) context->BoundName(mKind, 0);
}

bool GLTexture::IsBound() const {
    GLContext* context = ThreadContext();
    if (!context) return false;
    context->RefreshObjectBinding(mKind);
    return context->BoundName(mKind) == mName;
}

bool GLTexture::validDimensions(std::uint32_t width, std::uint32_t height, std::uint32_t depth, bool& tooLarge,
                                bool& resized) {
    // Read once per process; a read without a current context answers 0 and is tried again.
    static std::atomic<std::uint32_t> remembered{0};
    std::uint32_t largest = remembered.load(std::memory_order_relaxed);
    if (largest == 0) {
        GLint value = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
        largest = value > 0 ? static_cast<std::uint32_t>(value) : 0u;
        remembered.store(largest, std::memory_order_relaxed);
    }
    auto inRange = [largest](std::uint32_t v) { return v >= 1 && v <= largest; };
    if (inRange(width) && inRange(height) && inRange(depth)) {
        resized = false;
        return true;
    }
    tooLarge = true;
    return false;
}

std::uint32_t GLTexture::LevelWidth(std::uint32_t level) const {
    return level < 32 ? std::max(1u, mWidth >> level) : 1u;
}

std::uint32_t GLTexture::LevelHeight(std::uint32_t level) const {
    return level < 32 ? std::max(1u, mHeight >> level) : 1u;
}

std::size_t GLTexture::LevelSize(std::uint32_t level) const {
    if (!InTable(mFormat)) return 0;
    const std::uint32_t w = LevelWidth(level);
    const std::uint32_t h = LevelHeight(level);
    if (IsCompressed(mFormat)) return BlockImageSize(mFormat, w, h);
    const std::uint32_t d = mKind == EGLTexture3D ? (level < 32 ? std::max(1u, mDepth >> level) : 1u) : 1u;
    return static_cast<std::size_t>(w) * h * d * sysDataSize(mFormat);
}

bool GLTexture::SplitSubresource(std::uint32_t subresource, std::uint32_t& face, std::uint32_t& level) const {
    if (mKind != EGLTextureCube) {
        face = 0;
        level = subresource;
        return level < std::max(1u, mMipCount);
    }
    // A cube with no levels, a face past 5 or a level past the count is never sent to GL.
    if (mMipCount == 0) return false;
    face = subresource / mMipCount;
    level = subresource % mMipCount;
    return face <= 5;
}

bool GLTexture::generateMipMaps() {
    Bind();
    const bool ok = AllocateWithRetry([this] { glGenerateMipmap(mTarget); });
    if (ok) FlushIfNeeded();
    return ok;
}

bool GLTexture::Upload2D(unsigned int target, const void* data, std::uint32_t rowLength, std::uint32_t x,
                         std::uint32_t y, std::uint32_t width, std::uint32_t height, std::uint32_t level) {
    if (!InTable(mFormat)) return false;
    if (IsCompressed(mFormat)) {
        // A row length below the width would read past the caller's rows.
        if (rowLength != 0 && rowLength < width) return false;
        const std::size_t imageSize = BlockImageSize(mFormat, width, height);
        const unsigned int blockSize = sysDataSize(mFormat);
        std::vector<unsigned char> packed;
        const void* source = data;
        if (rowLength != 0 && rowLength != width && data) {
            const std::size_t rowBytes = static_cast<std::size_t>(Blocks(width)) * blockSize;
            const std::size_t stride = static_cast<std::size_t>(rowLength / 4) * blockSize;
            packed.resize(imageSize);
            for (std::uint32_t row = 0; row < Blocks(height); ++row)
                std::memcpy(packed.data() + row * rowBytes, static_cast<const unsigned char*>(data) + row * stride,
                            rowBytes);
            source = packed.data();
        }
        glCompressedTexSubImage2D(target, static_cast<GLint>(level), static_cast<GLint>(x), static_cast<GLint>(y),
                                  static_cast<GLsizei>(width), static_cast<GLsizei>(height), sysInternalFormat(mFormat),
                                  static_cast<GLsizei>(imageSize), source);
    } else {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowLength));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(target, static_cast<GLint>(level), static_cast<GLint>(x), static_cast<GLint>(y),
                        static_cast<GLsizei>(width), static_cast<GLsizei>(height), sysDataFormat(mFormat),
                        sysDataType(mFormat), data);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    FlushIfNeeded();
    return true;
}

bool GLTexture::Read2D(unsigned int target, void* data, std::uint32_t level) {
    if (!InTable(mFormat)) return false;
    if (IsCompressed(mFormat)) {
        glGetCompressedTexImage(target, static_cast<GLint>(level), data);
        return true;
    }
    const unsigned int format = sysDataFormat(mFormat);
    const unsigned int type = sysDataType(mFormat);
    const std::uint32_t w = LevelWidth(level);
    const std::uint32_t h = LevelHeight(level);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (mFormat == 56 || mFormat == 57) {
        // The client type writes 4 bytes per texel into a buffer of 2 or 3: read
        // through a temporary and keep the stored depth size.
        const unsigned int size = sysDataSize(mFormat);
        std::vector<std::uint32_t> texels(static_cast<std::size_t>(w) * h);
        glGetTexImage(target, static_cast<GLint>(level), format, type, texels.data());
        PackDepthTexels(texels.data(), texels.size(), size, static_cast<unsigned char*>(data));
    } else {
        DrainGLErrors();
        glGetTexImage(target, static_cast<GLint>(level), format, type, data);
        if (format == GL_RG && type == GL_UNSIGNED_SHORT && glGetError() != GL_NO_ERROR) {
            // Fallback for drivers without RG reads: RGB with the rows last to first.
            std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 6);
            glGetTexImage(target, static_cast<GLint>(level), GL_RGB, GL_UNSIGNED_SHORT, rgb.data());
            auto* out = static_cast<unsigned char*>(data);
            std::size_t n = 0;
            for (std::uint32_t row = h; row-- > 0;)
                for (std::uint32_t col = 0; col < w; ++col, ++n)
                    std::memcpy(out + n * 4, rgb.data() + (static_cast<std::size_t>(row) * w + col) * 6, 4);
        }
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return true;
}

void GLTexture::ApplySamplerState(const ASamplerState& state, bool noMipmaps) {
    if (mTarget == GL_TEXTURE_2D_MULTISAMPLE) return;
    Bind();
    GLint minFilter = 0;
    GLint magFilter = 0;
    bool anisotropic = false;
    switch (state.Filters) {
        case 0: minFilter = GL_NEAREST_MIPMAP_NEAREST; magFilter = GL_NEAREST; break;
        case 1: minFilter = GL_NEAREST_MIPMAP_LINEAR; magFilter = GL_NEAREST; break;
        case 4: minFilter = GL_NEAREST_MIPMAP_NEAREST; magFilter = GL_LINEAR; break;
        case 5: minFilter = GL_NEAREST_MIPMAP_LINEAR; magFilter = GL_LINEAR; break;
        case 16: minFilter = GL_LINEAR_MIPMAP_NEAREST; magFilter = GL_NEAREST; break;
        case 17: minFilter = GL_LINEAR_MIPMAP_LINEAR; magFilter = GL_NEAREST; break;
        case 20: minFilter = GL_LINEAR_MIPMAP_NEAREST; magFilter = GL_LINEAR; break;
        case 21: minFilter = GL_LINEAR_MIPMAP_LINEAR; magFilter = GL_LINEAR; break;
        case 85: minFilter = GL_LINEAR_MIPMAP_LINEAR; magFilter = GL_LINEAR; anisotropic = true; break;
        default: break;
    }
    auto wrap = [](int mode) -> GLint {
        switch (mode) {
            case 2: return GL_MIRRORED_REPEAT;
            case 3: return GL_CLAMP_TO_EDGE;
            case 4: return GL_CLAMP_TO_BORDER;
            default: return GL_REPEAT;
        }
    };
    glTexParameteri(mTarget, GL_TEXTURE_WRAP_S, wrap(state.AddressU));
    glTexParameteri(mTarget, GL_TEXTURE_WRAP_T, wrap(state.AddressV));
    glTexParameteri(mTarget, GL_TEXTURE_WRAP_R, wrap(state.AddressW));
    if (noMipmaps) {
        if (minFilter == GL_NEAREST_MIPMAP_NEAREST || minFilter == GL_NEAREST_MIPMAP_LINEAR) minFilter = GL_NEAREST;
        if (minFilter == GL_LINEAR_MIPMAP_NEAREST || minFilter == GL_LINEAR_MIPMAP_LINEAR) minFilter = GL_LINEAR;
    }
    glTexParameteri(mTarget, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(mTarget, GL_TEXTURE_MAG_FILTER, magFilter);
    const float border[4] = {state.BorderColor.x, state.BorderColor.y, state.BorderColor.z, state.BorderColor.w};
    glTexParameterfv(mTarget, GL_TEXTURE_BORDER_COLOR, border);
    if (anisotropic && static_cast<float>(state.MaxAnisotropy) > 0.0f)
        glTexParameterf(mTarget, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(state.MaxAnisotropy));
    glTexParameterf(mTarget, GL_TEXTURE_MIN_LOD, state.MinLOD);
    glTexParameterf(mTarget, GL_TEXTURE_MAX_LOD, state.MaxLOD);
    glTexParameterf(mTarget, GL_TEXTURE_LOD_BIAS, state.LODBias);
    glTexParameteri(mTarget, GL_TEXTURE_SRGB_DECODE_EXT, state.LinearizeSRGB ? GL_DECODE_EXT : GL_SKIP_DECODE_EXT);
}

// ---- Families

namespace {

void SetLevelRange(unsigned int target, std::uint32_t mipCount) {
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(mipCount > 0 ? mipCount - 1 : 0));
}

bool Finish(GLTexture& texture, const void* data, std::uint32_t mipCount) {
    if (mipCount > 1) return texture.generateMipMaps();
    if (data) texture.FlushIfNeeded();
    return true;
}

_GLRasterFormat DataFormat(_GLRasterFormat dataFormat, _GLRasterFormat own) {
    return dataFormat == kRasterOwnFormat ? own : dataFormat;
}

}  // namespace

GLTexture1D::GLTexture1D(GLContext* context, _GLRasterFormat format, std::uint32_t width, std::uint32_t mipCount)
    : GLTexture(context, EGLTexture1D, format, width, 1, 1, mipCount, 1) {}

bool GLTexture1D::load(const void* data, _GLRasterFormat dataFormat, std::uint32_t) {
    const _GLRasterFormat source = DataFormat(dataFormat, mFormat);
    bool tooLarge = false, resized = false;
    if (!validDimensions(mWidth, mHeight, mDepth, tooLarge, resized)) return false;
    if (!InTable(mFormat) || !InTable(source)) return false;
    Bind();
    SetLevelRange(GL_TEXTURE_1D, mMipCount);
    const unsigned int internal = sysInternalFormat(mFormat);
    const unsigned int format = sysDataFormat(source);
    const unsigned int type = sysDataType(source);
    if (!AllocateWithRetry([&] {
            glTexImage1D(GL_TEXTURE_1D, 0, static_cast<GLint>(internal), static_cast<GLsizei>(mWidth), 0, format, type,
                         data);
        }))
        return false;
    return Finish(*this, data, mMipCount);
}

bool GLTexture1D::updateMipLevel(const void* data, std::uint32_t, std::uint32_t, std::uint32_t x, std::uint32_t,
                                 std::uint32_t, std::uint32_t width, std::uint32_t, std::uint32_t,
                                 std::uint32_t subresource) {
    if (!InTable(mFormat) || subresource >= std::max(1u, mMipCount)) return false;
    Bind();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage1D(GL_TEXTURE_1D, static_cast<GLint>(subresource), static_cast<GLint>(x), static_cast<GLsizei>(width),
                    sysDataFormat(mFormat), sysDataType(mFormat), data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    FlushIfNeeded();
    return true;
}

bool GLTexture1D::getMipLevel(void* data, std::uint32_t subresource) {
    if (!data || subresource >= std::max(1u, mMipCount)) return false;
    Bind();
    return Read2D(GL_TEXTURE_1D, data, subresource);
}

GLTexture2D::GLTexture2D(GLContext* context, _GLObjectType kind, _GLRasterFormat format, std::uint32_t width,
                         std::uint32_t height, std::uint32_t mipCount, std::uint32_t samples)
    : GLTexture(context, kind, format, width, height, 1, mipCount, samples) {}

bool GLTexture2D::load(const void* data, _GLRasterFormat dataFormat, std::uint32_t) {
    const _GLRasterFormat source = DataFormat(dataFormat, mFormat);
    bool tooLarge = false, resized = false;
    if (!validDimensions(mWidth, mHeight, mDepth, tooLarge, resized)) return false;
    if (!InTable(mFormat) || !InTable(source)) return false;
    Bind();
    const bool multisample = mSamples >= 2;
    if (!multisample) SetLevelRange(GL_TEXTURE_2D, mMipCount);
    const unsigned int internal = sysInternalFormat(mFormat);
    bool ok = false;
    if (IsCompressed(source)) {
        // The image is the texture's own block format; a source of another block size is refused.
        if (!IsCompressed(mFormat) || sysDataSize(source) != sysDataSize(mFormat)) return false;
        const std::size_t imageSize = BlockImageSize(mFormat, mWidth, mHeight);
        std::vector<unsigned char> zeros;
        const void* pixels = data;
        if (!pixels) {
            zeros.assign(imageSize, 0);
            pixels = zeros.data();
        }
        ok = AllocateWithRetry([&] {
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, internal, static_cast<GLsizei>(mWidth),
                                   static_cast<GLsizei>(mHeight), 0, static_cast<GLsizei>(imageSize), pixels);
        });
    } else if (!multisample) {
        if (IsCompressed(mFormat)) return false;  // a block texture takes block data only
        const unsigned int format = sysDataFormat(source);
        const unsigned int type = sysDataType(source);
        ok = AllocateWithRetry([&] {
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), static_cast<GLsizei>(mWidth),
                         static_cast<GLsizei>(mHeight), 0, format, type, data);
        });
    } else {
        ok = AllocateWithRetry([&] {
            glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, static_cast<GLsizei>(mSamples), internal,
                                    static_cast<GLsizei>(mWidth), static_cast<GLsizei>(mHeight), GL_TRUE);
        });
    }
    if (!ok) return false;
    return Finish(*this, data, multisample ? 1 : mMipCount);
}

bool GLTexture2D::updateMipLevel(const void* data, std::uint32_t rowLength, std::uint32_t, std::uint32_t x,
                                 std::uint32_t y, std::uint32_t, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t, std::uint32_t subresource) {
    if (subresource >= std::max(1u, mMipCount)) return false;
    Bind();
    return Upload2D(GL_TEXTURE_2D, data, rowLength, x, y, width, height, subresource);
}

bool GLTexture2D::getMipLevel(void* data, std::uint32_t subresource) {
    if (!data || subresource >= std::max(1u, mMipCount) || mSamples >= 2) return false;
    Bind();
    return Read2D(GL_TEXTURE_2D, data, subresource);
}

GLTexture3D::GLTexture3D(GLContext* context, _GLRasterFormat format, std::uint32_t width, std::uint32_t height,
                         std::uint32_t depth, std::uint32_t mipCount)
    : GLTexture(context, EGLTexture3D, format, width, height, depth, mipCount, 1) {}

bool GLTexture3D::load(const void* data, _GLRasterFormat dataFormat, std::uint32_t) {
    const _GLRasterFormat source = DataFormat(dataFormat, mFormat);
    bool tooLarge = false, resized = false;
    if (!validDimensions(mWidth, mHeight, mDepth, tooLarge, resized)) return false;
    if (!InTable(mFormat) || !InTable(source)) return false;
    Bind();
    SetLevelRange(GL_TEXTURE_3D, mMipCount);
    const unsigned int internal = sysInternalFormat(mFormat);
    const unsigned int format = sysDataFormat(source);
    const unsigned int type = sysDataType(source);
    if (!AllocateWithRetry([&] {
            glTexImage3D(GL_TEXTURE_3D, 0, static_cast<GLint>(internal), static_cast<GLsizei>(mWidth),
                         static_cast<GLsizei>(mHeight), static_cast<GLsizei>(mDepth), 0, format, type, data);
        }))
        return false;
    return Finish(*this, data, mMipCount);
}

bool GLTexture3D::updateMipLevel(const void* data, std::uint32_t rowLength, std::uint32_t slicePitch,
                                 std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t width,
                                 std::uint32_t height, std::uint32_t depth, std::uint32_t subresource) {
    if (IsCompressed(mFormat)) {
        Sys::Error(L"OGL virtual device does not support compressed volume texture.");
        return false;
    }
    if (!InTable(mFormat) || subresource >= std::max(1u, mMipCount)) return false;
    Bind();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowLength));
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, rowLength ? static_cast<GLint>(slicePitch / rowLength) : 0);
    glTexSubImage3D(GL_TEXTURE_3D, static_cast<GLint>(subresource), static_cast<GLint>(x), static_cast<GLint>(y),
                    static_cast<GLint>(z), static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                    static_cast<GLsizei>(depth), sysDataFormat(mFormat), sysDataType(mFormat), data);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    FlushIfNeeded();
    return true;
}

bool GLTexture3D::getMipLevel(void* data, std::uint32_t subresource) {
    if (!data || subresource >= std::max(1u, mMipCount) || !InTable(mFormat) || IsCompressed(mFormat)) return false;
    Bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_3D, static_cast<GLint>(subresource), sysDataFormat(mFormat), sysDataType(mFormat), data);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return true;
}

GLTextureCubeMap::GLTextureCubeMap(GLContext* context, _GLRasterFormat format, std::uint32_t size,
                                   std::uint32_t mipCount)
    : GLTexture(context, EGLTextureCube, format, size, size, 1, mipCount, 1) {}

bool GLTextureCubeMap::load(const void* data, _GLRasterFormat dataFormat, std::uint32_t faceStride) {
    const _GLRasterFormat source = DataFormat(dataFormat, mFormat);
    if (!InTable(mFormat) || !InTable(source)) return false;
    Bind();
    SetLevelRange(GL_TEXTURE_CUBE_MAP, mMipCount);
    const unsigned int internal = sysInternalFormat(mFormat);
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (IsCompressed(source)) {
        if (!IsCompressed(mFormat) || sysDataSize(source) != sysDataSize(mFormat)) return false;
        const std::size_t imageSize = BlockImageSize(mFormat, mWidth, mHeight);
        const std::size_t stride = faceStride ? faceStride : imageSize;
        std::vector<unsigned char> zeros;
        if (!bytes) {
            zeros.assign(stride * 6, 0);
            bytes = zeros.data();
        }
        for (int face = 0; face < 6; ++face) {
            const unsigned char* pixels = bytes + stride * static_cast<std::size_t>(face);
            if (!AllocateWithRetry([&] {
                    glCompressedTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0, internal,
                                           static_cast<GLsizei>(mWidth), static_cast<GLsizei>(mHeight), 0,
                                           static_cast<GLsizei>(imageSize), pixels);
                }))
                return false;
        }
    } else {
        if (IsCompressed(mFormat)) return false;
        const std::size_t stride =
            faceStride ? faceStride : static_cast<std::size_t>(mWidth) * mHeight * sysDataSize(mFormat);
        const unsigned int format = sysDataFormat(source);
        const unsigned int type = sysDataType(source);
        for (int face = 0; face < 6; ++face) {
            const unsigned char* pixels = bytes ? bytes + stride * static_cast<std::size_t>(face) : nullptr;
            if (!AllocateWithRetry([&] {
                    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0,
                                 static_cast<GLint>(internal), static_cast<GLsizei>(mWidth),
                                 static_cast<GLsizei>(mHeight), 0, format, type, pixels);
                }))
                return false;
        }
    }
    return Finish(*this, data, mMipCount);
}

bool GLTextureCubeMap::updateMipLevel(const void* data, std::uint32_t rowLength, std::uint32_t, std::uint32_t x,
                                      std::uint32_t y, std::uint32_t, std::uint32_t width, std::uint32_t height,
                                      std::uint32_t, std::uint32_t subresource) {
    std::uint32_t face = 0, level = 0;
    if (!SplitSubresource(subresource, face, level)) return false;
    Bind();
    return Upload2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, data, rowLength, x, y, width, height, level);
}

bool GLTextureCubeMap::getMipLevel(void* data, std::uint32_t subresource) {
    std::uint32_t face = 0, level = 0;
    if (!data || !SplitSubresource(subresource, face, level)) return false;
    Bind();
    return Read2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, data, level);
}

}  // namespace VRX::Devices
