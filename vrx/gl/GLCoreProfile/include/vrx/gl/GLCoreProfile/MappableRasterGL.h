#pragma once
// A CPU copy of one sub-resource of a texture, render target or swap chain:
// read on Map, written back to a texture on UnMap when the access writes.

#include <cstdint>

#include "vrx/devices/Resources/Bitmaps/Rasters.h"

namespace VRX::Devices {

class GLContext;
class GLFrameBufferAttachable;

class MappableRasterGL : public AMappableRaster {
public:
    // `deviceObject` is the GLFrameBufferAttachable to read.
    MappableRasterGL(GLContext* context, ASimpleTexture* parent, int subResource, void* deviceObject,
                     EBitmapType type);
    ~MappableRasterGL() override;

    void* Map(EAccessFlags access, int& rowPitch, int& slicePitch) override;
    void UnMap() override;
    int BitmapType() const override { return mBitmapType; }
    void BitmapType(EBitmapType type) { mBitmapType = type; }
    EAccessFlags MapAccess() const { return mMapAccess; }

private:
    // The level of the sub-resource and its size; false when the object
    // does not have it.
    bool LevelSize(std::uint32_t& level, std::uint32_t& width, std::uint32_t& height, std::uint32_t& depth) const;
    void* MapImpl(EAccessFlags access, int& rowPitch, int& slicePitch);

    GLContext* mContext;
    unsigned char* mBuffer = nullptr;
    long long mCapacity = 0;
    EBitmapType mBitmapType;
    EAccessFlags mMapAccess = 0;
    // Set only when the copy was filled by this mapping: UnMap writes back
    // nothing after a refused or failed Map.
    bool mFilled = false;
};

}  // namespace VRX::Devices
