#include "vrx/devices/Resources/Bitmaps/Rasters.h"

#include "vrx/devices/caches/TargetCache.h"
#include "vrx/devices/caches/TextureCache.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

int IBaseRaster::SizeInMemory(EMemoryScope) const {
    const long bits = static_cast<long>(mWidth) * mHeight * (mDepth > 0 ? mDepth : 1) *
                      AFormatConvertor::BitsPerPixel(mFormat);
    const long bytes = bits / 8;
    return bytes > 0x7fffffffL ? 0x7fffffff : static_cast<int>(bytes < 0 ? 0 : bytes);
}

AResourceCache* ATarget::Owner() const {
    return TargetCacheOf(mDevice);
}

void ATarget::ReleaseToCache() {
    TargetCache* cache = TargetCacheOf(mDevice);
    if (!cache || !cache->Contains(static_cast<ICacheableResource*>(this))) return;
    if (BitmapType() == 2 && !(mRasterFlags & kShareable))
        cache->Remove(this);
    else
        cache->ReleaseToCache(this);
}

bool ATarget::DisposeOld(int frame, int ageLimit, float, float graphicsRatio) {
    using VRX::Objects::ObjModel;
    if (mState & kResourceStateKeep) return false;
    const float high = ObjModel::mThresholdForHighGPUMemoryPressure;
    const float paging = ObjModel::mThresholdForGPUMemoryPaging;
    if (graphicsRatio < high && FrameAge(frame, FrameStamp()) <= ageLimit) return false;
    if (!InUse() && RefCount() < 2) return true;
    if ((graphicsRatio >= paging || graphicsRatio >= high) && Pageable() && mMultiSampleType == 1) {
        bool current = false;
        if (mDevice) {
            current = mDevice->ZBuffer() == this;
            for (int i = 0; i < mDevice->TargetCount() && !current; ++i) current = mDevice->Target(i) == this;
        }
        if (!current) PageToDisk();
    }
    return false;
}

AResourceCache* ASimpleTexture::Owner() const {
    return TextureCacheOf(mDevice);
}

bool ASimpleTexture::DisposeOld(int frame, int ageLimit, float, float graphicsRatio) {
    using VRX::Objects::ObjModel;
    if (mUsage == 1 || (mState & kResourceStateKeep) || ageLimit < 0) return false;
    const float high = ObjModel::mThresholdForHighGPUMemoryPressure;
    const float paging = ObjModel::mThresholdForGPUMemoryPaging;
    if (graphicsRatio >= high || (graphicsRatio >= paging && IsOverAge(frame, ageLimit))) PageToDisk();
    return false;
}

}  // namespace VRX::Devices
