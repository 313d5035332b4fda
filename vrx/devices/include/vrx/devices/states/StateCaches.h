#pragma once
// The render-state and sampler-state caches of a cache manager: filled with
// the stock states, answering by name and by value, never aged out.

#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/states/DeviceStates.h"

namespace VRX::Devices {

class RenderStateCache : public ResourceCache<ResourceListWithOwning>,
                         public VRX::Objects::NetObjectCountImpl<RenderStateCache> {
public:
    explicit RenderStateCache(AVirtualDevice* device = nullptr) : ResourceCache(device) {}
    void AddDefaults() override;
    void FreeCrawl(int, int) override {}
    using ResourceCache::FreeCrawl;
    virtual bool Add(IDeviceResource* resource) { return InternalAdd(resource); }

    // The state registered under the name; "does not exist" and null when none.
    IDeviceState* Acquire(VRX::Objects::UString* name);
    // The cached state equal to the given one, added as a copy when missing.
    IDeviceState* Acquire(IDeviceState* state);
    int IndexOf(VRX::Objects::UString* name) const;
    int IndexOf(IDeviceState* state) const;
    using ResourceCache::IndexOf;
};

class SamplerStateCache : public ResourceCache<ResourceListWithOwning>,
                          public VRX::Objects::NetObjectCountImpl<SamplerStateCache> {
public:
    explicit SamplerStateCache(AVirtualDevice* device = nullptr) : ResourceCache(device) {}
    void AddDefaults() override;
    void FreeCrawl(int, int) override {}
    using ResourceCache::FreeCrawl;

    // Found states are bound to the cache's device (none for the system-wide cache).
    ASamplerState* Acquire(VRX::Objects::UString* name);
    ASamplerState* Acquire(ETextureFilter filter, ETextureAddress address);
    ASamplerState* Acquire(ASamplerState* state);
};

}  // namespace VRX::Devices
