#pragma once
// OpenGL textures (1D, 2D and multisample 2D, 3D, cube) and the tables that
// translate raster formats into OpenGL internal formats, client formats,
// client types and client sizes.

#include <cstdint>

#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"

namespace VRX::Devices {

class ASamplerState;

// Raster formats: rows 0 to 59 of the format tables.
enum : int {
    kRasterCompressedFirst = 49,
    kRasterCompressedLast = 53,
    kRasterDepthStencil = 59,
    kRasterTableRows = 60,
    kRasterUnsupported = 62,
    kRasterOwnFormat = 65,
};

class GLTexture : public GLFrameBufferAttachable, public VRX::Objects::NetObjectCountImpl<GLTexture> {
public:
    GLTexture(GLContext* context, _GLObjectType kind, _GLRasterFormat format, std::uint32_t width,
              std::uint32_t height, std::uint32_t depth, std::uint32_t mipCount, std::uint32_t samples);
    ~GLTexture() override;

    int CurObjectCount() const override { return NetObjectCountImpl<GLTexture>::NetObjectCount(); }
    bool InitGLFunctions() override;
    void Bind() override;
    void Unbind() override;
    bool IsBound() const override;
    int SampleCount() const override { return static_cast<int>(mSamples); }
    std::uint32_t MipCount() const override { return mMipCount; }
    virtual bool load(const void* data, _GLRasterFormat dataFormat, std::uint32_t faceStride) = 0;
    virtual bool updateMipLevel(const void* data, std::uint32_t rowLength, std::uint32_t slicePitch, std::uint32_t x,
                                std::uint32_t y, std::uint32_t z, std::uint32_t width, std::uint32_t height,
                                std::uint32_t depth, std::uint32_t subresource) = 0;
    virtual bool getMipLevel(void* data, std::uint32_t subresource) = 0;
    virtual bool generateMipMaps();

    static unsigned int sysInternalFormat(_GLRasterFormat format);
    static unsigned int sysDataFormat(_GLRasterFormat format);
    static unsigned int sysDataType(_GLRasterFormat format);
    static unsigned int sysDataSize(_GLRasterFormat format);
    static std::uint32_t ceilPow2(std::uint32_t value);
    static bool IsCompressed(_GLRasterFormat format) {
        return format >= kRasterCompressedFirst && format <= kRasterCompressedLast;
    }

    static bool validDimensions(std::uint32_t width, std::uint32_t height, std::uint32_t depth, bool& tooLarge,
                                bool& resized);
    void ApplySamplerState(const ASamplerState& state, bool noMipmaps);

    // Bytes of one level of this texture (one face), or 0 when it is unknown.
    std::size_t LevelSize(std::uint32_t level) const;
    std::uint32_t LevelWidth(std::uint32_t level) const;
    std::uint32_t LevelHeight(std::uint32_t level) const;

protected:
    // Splits a cube sub-resource; false when it is outside the texture.
    bool SplitSubresource(std::uint32_t subresource, std::uint32_t& face, std::uint32_t& level) const;
    bool Upload2D(unsigned int target, const void* data, std::uint32_t rowLength, std::uint32_t x, std::uint32_t y,
                  std::uint32_t width, std::uint32_t height, std::uint32_t level);
    bool Read2D(unsigned int target, void* data, std::uint32_t level);

    std::uint32_t mMipCount;
    std::uint32_t mSamples;
};

class GLTexture1D : public GLTexture {
public:
    GLTexture1D(GLContext* context, _GLRasterFormat format, std::uint32_t width, std::uint32_t mipCount);
    bool load(const void* data, _GLRasterFormat dataFormat, std::uint32_t faceStride) override;
    bool updateMipLevel(const void* data, std::uint32_t rowLength, std::uint32_t slicePitch, std::uint32_t x,
                        std::uint32_t y, std::uint32_t z, std::uint32_t width, std::uint32_t height,
                        std::uint32_t depth, std::uint32_t subresource) override;
    bool getMipLevel(void* data, std::uint32_t subresource) override;
};

class GLTexture2D : public GLTexture {
public:
    GLTexture2D(GLContext* context, _GLObjectType kind, _GLRasterFormat format, std::uint32_t width,
                std::uint32_t height, std::uint32_t mipCount, std::uint32_t samples);
    bool load(const void* data, _GLRasterFormat dataFormat, std::uint32_t faceStride) override;
    bool updateMipLevel(const void* data, std::uint32_t rowLength, std::uint32_t slicePitch, std::uint32_t x,
                        std::uint32_t y, std::uint32_t z, std::uint32_t width, std::uint32_t height,
                        std::uint32_t depth, std::uint32_t subresource) override;
    bool getMipLevel(void* data, std::uint32_t subresource) override;
};

class GLTexture3D : public GLTexture {
public:
    GLTexture3D(GLContext* context, _GLRasterFormat format, std::uint32_t width, std::uint32_t height,
                std::uint32_t depth, std::uint32_t mipCount);
    bool load(const void* data, _GLRasterFormat dataFormat, std::uint32_t faceStride) override;
    bool updateMipLevel(const void* data, std::uint32_t rowLength, std::uint32_t slicePitch, std::uint32_t x,
                        std::uint32_t y, std::uint32_t z, std::uint32_t width, std::uint32_t height,
                        std::uint32_t depth, std::uint32_t subresource) override;
    bool getMipLevel(void* data, std::uint32_t subresource) override;
};

class GLTextureCubeMap : public GLTexture {
public:
    GLTextureCubeMap(GLContext* context, _GLRasterFormat format, std::uint32_t size, std::uint32_t mipCount);
    bool load(const void* data, _GLRasterFormat dataFormat, std::uint32_t faceStride) override;
    bool updateMipLevel(const void* data, std::uint32_t rowLength, std::uint32_t slicePitch, std::uint32_t x,
                        std::uint32_t y, std::uint32_t z, std::uint32_t width, std::uint32_t height,
                        std::uint32_t depth, std::uint32_t subresource) override;
    bool getMipLevel(void* data, std::uint32_t subresource) override;
};

}  // namespace VRX::Devices

#include "vrx/gl/GLCoreProfile/TextureGL.h"
