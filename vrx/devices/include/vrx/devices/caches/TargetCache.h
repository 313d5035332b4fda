#pragma once
// The render target cache of a device: lends out offscreen targets,
// depth-stencil buffers and swap chains matched by size, format,
// multisampling, layers, usage and window, keeps a released target for the
// next equal request and frees it after four frames without use.

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/caches/ResourceCache.h"

namespace VRX::Devices {

class TargetCache : public OwningResourceCache, public VRX::Objects::NetObjectCountImpl<TargetCache> {
public:
    static constexpr int kAgeLimit = 4;

    explicit TargetCache(AVirtualDevice* device);
    ~TargetCache() override = default;

    // Clears the target's in-use flag so that an equal request may take it
    // again; the target is not checked to belong to this cache.
    virtual void ReleaseToCache(ATarget* target);

    ATarget* AcquireTarget(int width, int height, EFormat format, EMultiSampleType type, int quality, int layers,
                           bool firstUsage, EAccessFlags access, bool keepFormat, bool secondUsage, bool pageable,
                           bool thirdUsage);
    ATarget* AcquirePresentableTarget(void* window, int width, int height, EFormat format, EMultiSampleType type,
                                      int quality, bool keepFormat, bool pageable, bool shareable);
    // Quality 0, created through the device's five-argument swap chain.
    ATarget* AcquirePresentableTarget(void* window, int width, int height, EFormat format, int type,
                                      bool keepFormat, bool pageable, bool shareable);
    ATarget* AcquirePresentableTarget(const ACreationParameters* parameters, bool keepFormat, bool pageable,
                                      bool shareable);

    // The first free shareable target of the device matching the request, or
    // null. A request with access flags never reuses a target; the tenth
    // argument is not consulted.
    ATarget* ExistsInCache(AVirtualDevice* device, bool presentable, void* window, int width, int height,
                           EFormat format, EMultiSampleType type, int quality, int layers, bool,
                           EAccessFlags access, bool secondUsage);

    static int CurObjectCount() { return VRX::Objects::NetObjectCountImpl<TargetCache>::mNetObjectCount; }

private:
    // Files a target the device has just made, or destroys one it could not
    // create (state 0); the target answered is marked in use.
    ATarget* Adopt(ATarget* created);
    // The matching free swap chain, or a new one from `create`, marked as
    // `shareable` asks.
    template <class Create>
    ATarget* Presentable(void* window, int width, int height, EFormat format, EMultiSampleType type, int quality,
                         bool pageable, bool shareable, Create create);
};

// The target cache of the device's real device, or null.
TargetCache* TargetCacheOf(AVirtualDevice* device);

// Formats 1 to 3 are the depth-stencil formats.
inline bool IsDepthStencilFormat(EFormat format) { return format >= 1 && format <= 3; }

}  // namespace VRX::Devices
