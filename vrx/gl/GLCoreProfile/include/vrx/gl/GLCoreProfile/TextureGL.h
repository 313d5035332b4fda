#pragma once
// Device textures of the OpenGL device: made from memory or image files
// (DDS through the device system's reader, others through the image
// handler), saved as DDS files for paging, reloaded after device loss, with
// sub-targets and mappable sub-resources; and the mapping of system formats
// to raster formats.

#include <cstdint>

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/objects/KString.h"

namespace VRX::Devices {

class GLTexture;

class TextureGL : public ASimpleTexture {
public:
    using KString = VRX::Objects::KString;
    using EResizeState = int;

    TextureGL(AVirtualDevice* device, const KString& name, LODTexture* lod);
    TextureGL(AVirtualDevice* device, const KString& name, int width, int height, int depth, EFormat format,
              int mipLevels, EResourceUsage usage, EAccessFlags access, LODTexture* lod);
    TextureGL(AVirtualDevice* device, ETextureType type, int width, int height, int depth, EFormat format,
              int mipLevels, int arraySlices, EResourceUsage usage, EAccessFlags access, EResizeState resizeState,
              LODTexture* lod, const void* data, int rowPitch, int slicePitch);
    ~TextureGL() override;

    static _GLRasterFormat rasterFormatToGL(EFormat format, bool renderable);

    void CreateTextureFromMem(AVirtualDevice* device, ETextureType type, int width, int height, int depth,
                              EFormat format, int mipLevels, int arraySlices, EResourceUsage usage,
                              EAccessFlags access, LODTexture* lod, const void* data, int rowPitch, int slicePitch,
                              EFormat dataFormat);

    bool OnDeviceLost() override;
    bool OnDeviceDispose() override;
    bool OnDeviceRestored() override;
    bool DisposeResource() override;
    void ReleaseToCache() override {}
    void* DeviceObject(bool activate, bool, bool) override;
    using ARenderTexture::DeviceObject;

    bool GenerateMipLevels() override;
    bool SaveTexture(const KString& name) override;
    int SubTextureCount() const override { return mArraySlices * mMipLevels; }
    AMappableRaster* SubTexture(int index) override;
    ATarget* SubTarget(int index) override;
    bool UpdateSubTexture(int index, const IBOX3* box, const void* data, int rowPitch, int slicePitch) override;
    bool LoadTexture(const KString& name, int width, int height, int depth, EFormat format,
                     int mipLevels) override;
    virtual bool LoadTexture(const KString& name);

    GLTexture* Texture() const { return mTexture; }
    int BytesPerPixel() const { return mBytesPerPixel; }
    int LoadCount() const { return mLoadCount; }
    EResizeState ResizeState() const { return mResizeState; }
    // Bytes of level `level` of one slice as stored (whole 4x4 blocks for
    // block formats); 0 for a format without a size.
    long long LevelBytes(int level) const;

private:
    void InitialiseBase(LODTexture* lod);
    void MakePlaceholder(const KString& name);
    // Bytes of every slice and level as LevelBytes counts them.
    long long StoredBytes() const;

    GLTexture* mTexture = nullptr;
    std::uint32_t mGLName = 0;
    int mBytesPerPixel = 0;
    int mLoadCount = 0;
    EResizeState mResizeState = 0;
    // Bytes this texture added to the device-memory total.
    unsigned long mCounted = 0;
};

}  // namespace VRX::Devices
