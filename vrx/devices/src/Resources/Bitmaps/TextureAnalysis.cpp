// Analysis of simple textures for materials and image-based lighting: the top
// level is read back from the device and measured by the image handler.

#include <memory>

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/caches/TextureCache.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

namespace {

bool IsUnmeasured(const vec4<float>& c) { return c.x == -999.0f && c.y == -999.0f && c.z == -999.0f && c.w == -999.0f; }

// Reads level 0 of a two-dimensional texture and calls `measure` with the
// image description and the mapped pixels; false when the texture cannot be
// read (another type, no staging copy, no mapping).
template <class Measure>
bool ReadBack(ASimpleTexture& texture, AVirtualDevice& device, Measure&& measure) {
    if (texture.mTextureType != VRX::Objects::eTexture2D) return false;
    TextureCache::TexturePtr read;
    if (texture.Usage() == 0 && (texture.Access() | 2) == 3) {
        read = &texture;
    } else {
        // The CPU may not read the texture: copy its top level into a staging texture.
        TextureAttribute attributes;
        attributes.mTextureType = VRX::Objects::eTexture2D;
        attributes.mWidth = texture.mWidth;
        attributes.mHeight = texture.mHeight;
        attributes.mDepth = 1;
        attributes.mFormat = texture.mFormat;
        attributes.mMipLevels = 1;
        attributes.mArraySlices = 1;
        attributes.mUsage = 2;
        attributes.mAccess = 1;
        TextureCache* cache = TextureCacheOf(&device);
        if (!cache || cache->Acquire(attributes, nullptr, 0, read, nullptr, &device) != eTextureCacheOK || !read)
            return false;
        if (!device.CopyRasterRegion(&texture, 0, vec3<int>{0, 0, 0}, vec3<int>{texture.mWidth, texture.mHeight, 1},
                                     read, 0, vec3<int>{0, 0, 0}))
            return false;
    }
    std::unique_ptr<AMappableRaster> raster(read->SubTexture(0));
    if (!raster) return false;
    int rowPitch = 0, slicePitch = 0;
    void* data = raster->Map(1, rowPitch, slicePitch);
    if (!data) {
        raster->UnMap();
        return false;
    }
    ImageDescription description;
    description.mWidth = texture.mWidth;
    description.mHeight = texture.mHeight;
    // An image placed unscaled in a larger texture is described at its own
    // size, unless that size is unset or larger than the texture (the
    // handler must not read past the mapped rows).
    if (texture.mResizeMethod == 2 && texture.mRequestedWidth > 0 && texture.mRequestedHeight > 0 &&
        texture.mRequestedWidth <= texture.mWidth && texture.mRequestedHeight <= texture.mHeight) {
        description.mWidth = texture.mRequestedWidth;
        description.mHeight = texture.mRequestedHeight;
    }
    description.mDepth = 0;
    description.mFormat = texture.mFormat;
    description.mRowPitch = rowPitch;
    description.mFaceSize = 0;
    description.mTextureType = texture.mTextureType;
    description.mZeroAlpha = false;
    description.mTransparentAlpha = false;
    description.mAlpha = false;
    description.mFirstRowIsTopOfImage = true;
    measure(description, static_cast<const void*>(data));
    raster->UnMap();
    return true;
}

}  // namespace

vec4<float> ASimpleTexture::AverageColor(AVirtualDevice& device, bool flag) {
    if (!IsUnmeasured(mAverageColor) || mTextureType != VRX::Objects::eTexture2D) return mAverageColor;
    IImageHandler* images = Sys::ImageHandler();
    if (!images) return mAverageColor;
    vec4<float> measured = mAverageColor;
    if (ReadBack(*this, device, [&](const ImageDescription& description, const void* data) {
            measured = images->GetAverageColor(description, data, flag);
        }))
        mAverageColor = measured;
    return mAverageColor;
}

vec3<float> ASimpleTexture::IBLIntensity(AVirtualDevice& device, bool flag, vec3<float>* out) {
    vec3<float> result{-999.0f, -999.0f, -999.0f};
    IImageHandler* images = mTextureType == VRX::Objects::eTexture2D ? Sys::ImageHandler() : nullptr;
    if (!images) return result;
    ReadBack(*this, device, [&](const ImageDescription& description, const void* data) {
        result = images->GetIBLIntensity(description, data, flag, out);
    });
    return result;
}

unsigned ASimpleTexture::FindIBLLightDirections(AVirtualDevice& device, vec3<float>* first, vec3<float>* second,
                                                unsigned count) {
    unsigned found = 0;
    IImageHandler* images = mTextureType == VRX::Objects::eTexture2D ? Sys::ImageHandler() : nullptr;
    if (!images) return found;
    ReadBack(*this, device, [&](const ImageDescription& description, const void* data) {
        found = images->FindIBLLightDirections(description, data, first, second, count);
    });
    return found;
}

}  // namespace VRX::Devices
