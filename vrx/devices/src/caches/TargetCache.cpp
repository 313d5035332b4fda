#include "vrx/devices/caches/TargetCache.h"

#include <memory>

#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/system/VirtualDevice.h"

using namespace VRX::Objects;

namespace VRX::Devices {

namespace {

// Resource usage of a new offscreen target.
constexpr EResourceUsage kFirstUsage = 0x1;
constexpr EResourceUsage kSecondUsage = 0x40;
constexpr EResourceUsage kThirdUsage = 0x80;
// The raster kind the device's NewTarget receives for offscreen targets.
constexpr int kOffscreenTarget = 3;

void SetPageable(ATarget* target, bool pageable) {
    if (pageable)
        target->mFlagByte = static_cast<unsigned char>(target->mFlagByte | IBaseRaster::kPageable);
    else
        target->mFlagByte = static_cast<unsigned char>(target->mFlagByte & ~IBaseRaster::kPageable);
}

}  // namespace

TargetCache* TargetCacheOf(AVirtualDevice* device) {
    AVirtualDevice* real = device ? device->RealDevice() : nullptr;
    DevCacheManager* manager = real ? real->CacheManager() : nullptr;
    return manager ? manager->Targets() : nullptr;
}

TargetCache::TargetCache(AVirtualDevice* device) : OwningResourceCache(device) {
    Name(Intern(L"TargetCache"));
    AgeLimit(kAgeLimit);
}

void TargetCache::ReleaseToCache(ATarget* target) {
    if (!target) return;
    Threads::Lock lock(mMutex);
    target->mFlags &= ~IBaseRaster::kInUse;
}

ATarget* TargetCache::ExistsInCache(AVirtualDevice* device, bool presentable, void* window, int width, int height,
                                    EFormat format, EMultiSampleType type, int quality, int layers, bool,
                                    EAccessFlags access, bool secondUsage) {
    // A request with access flags always gets a target of its own.
    if (access != 0) return nullptr;
    Threads::Lock lock(mMutex);
    for (int i = 0; i < mList.Count(); ++i) {
        auto* target = dynamic_cast<ATarget*>(mList[i]);
        if (!target) continue;
        const unsigned int flags = target->mFlags;
        if (!(flags & IBaseRaster::kShareable) || (flags & IBaseRaster::kInUse)) continue;
        if (target->VirtualDevice() != device) continue;
        if (!target->Matches(format, width, height, type, quality)) continue;
        if (target->mLayers != layers || target->mSecondUsage != secondUsage) continue;
        const bool swapChain = target->BitmapType() == 2;
        if (swapChain != presentable) continue;
        if (presentable && static_cast<ASwapChain*>(target)->mParameters.mWindow != window) continue;
        return target;
    }
    return nullptr;
}

ATarget* TargetCache::Adopt(ATarget* created) {
    if (!created) return nullptr;
    if (created->State() == 0) {
        // Never created on the device: one reference taken and dropped destroys it.
        created->AddRef();
        created->ReleaseRef();
        return nullptr;
    }
    if (!InternalAdd(created)) {
        created->AddRef();
        created->ReleaseRef();
        return nullptr;
    }
    return created;
}

ATarget* TargetCache::AcquireTarget(int width, int height, EFormat format, EMultiSampleType type, int quality,
                                    int layers, bool firstUsage, EAccessFlags access, bool keepFormat,
                                    bool secondUsage, bool pageable, bool thirdUsage) {
    AVirtualDevice* device = Device();
    if (!device) return nullptr;
    if (!keepFormat) {
        const ERasterUsage usage = IsDepthStencilFormat(format) ? eUsageDepthStencil : eUsageRenderTarget;
        format = device->Caps().GetCompatibleFormat(format, usage, 1, 0);
    }
    const bool depth = IsDepthStencilFormat(format);
    Threads::Lock lock(mMutex);
    ATarget* target =
        ExistsInCache(device, false, nullptr, width, height, format, type, quality, layers, false, access, secondUsage);
    if (!target) {
        if (type < 1 || type > 16) return nullptr;
        EResourceUsage usage = secondUsage ? kSecondUsage : (firstUsage ? kFirstUsage : 0);
        if (thirdUsage) usage |= kThirdUsage;
        // The device works outside the cache's lock.
        mMutex.unlock();
        ATarget* created =
            depth ? device->NewDepthStencil(width, height, format, type, quality, layers, usage, access, pageable)
                  : device->NewTarget(width, height, kOffscreenTarget, format, layers, usage, access, type, quality);
        mMutex.lock();
        target = Adopt(created);
        if (!target) return nullptr;
    }
    target->mFlags |= IBaseRaster::kInUse;
    // A depth-stencil buffer got its pageable flag from the device.
    if (!depth) SetPageable(target, pageable);
    return target;
}

template <class Create>
ATarget* TargetCache::Presentable(void* window, int width, int height, EFormat format, EMultiSampleType type,
                                  int quality, bool pageable, bool shareable, Create create) {
    AVirtualDevice* device = Device();
    if (!device) return nullptr;
    Threads::Lock lock(mMutex);
    ATarget* target = ExistsInCache(device, true, window, width, height, format, type, quality, 1, false, 0, false);
    if (!target) {
        mMutex.unlock();
        ATarget* created = create(device);
        mMutex.lock();
        target = Adopt(created);
        if (!target) return nullptr;
    }
    SetPageable(target, pageable);
    if (shareable)
        target->mFlags |= IBaseRaster::kInUse | IBaseRaster::kShareable;
    else
        target->mFlags = (target->mFlags & ~IBaseRaster::kShareable) | IBaseRaster::kInUse;
    return target;
}

ATarget* TargetCache::AcquirePresentableTarget(void* window, int width, int height, EFormat format,
                                               EMultiSampleType type, int quality, bool keepFormat, bool pageable,
                                               bool shareable) {
    if (!Device()) return nullptr;
    if (!keepFormat) format = Device()->Caps().GetCompatibleFormat(format, static_cast<ERasterUsage>(4), 1, 0);
    return Presentable(window, width, height, format, type, quality, pageable, shareable,
                       [&](AVirtualDevice* device) -> ATarget* {
                           return device->NewSwapChain(window, width, height, format, type, quality);
                       });
}

ATarget* TargetCache::AcquirePresentableTarget(void* window, int width, int height, EFormat format, int type,
                                               bool keepFormat, bool pageable, bool shareable) {
    if (!Device()) return nullptr;
    if (!keepFormat) format = Device()->Caps().GetCompatibleFormat(format, static_cast<ERasterUsage>(4), 1, 0);
    return Presentable(window, width, height, format, type, 0, pageable, shareable,
                       [&](AVirtualDevice* device) -> ATarget* {
                           return device->NewSwapChain(window, width, height, format, type);
                       });
}

ATarget* TargetCache::AcquirePresentableTarget(const ACreationParameters* parameters, bool keepFormat,
                                               bool pageable, bool shareable) {
    if (!parameters || !Device()) return nullptr;
    // The parameters' two counts are the swap chain's width and height.
    std::unique_ptr<ACreationParameters> copy;
    if (!keepFormat) {
        copy = std::make_unique<ACreationParameters>(*parameters);
        copy->mBackBufferFormat =
            Device()->Caps().GetCompatibleFormat(copy->mBackBufferFormat, static_cast<ERasterUsage>(4), 1, 0);
        parameters = copy.get();
    }
    return Presentable(parameters->mWindow, parameters->mCount1, parameters->mCount2, parameters->mBackBufferFormat,
                       parameters->mMultiSampleCount, parameters->mMultiSampleQuality, pageable, shareable,
                       [&](AVirtualDevice* device) -> ATarget* { return device->NewSwapChain(parameters); });
}

}  // namespace VRX::Devices
