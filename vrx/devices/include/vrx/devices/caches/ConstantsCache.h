#pragma once
// The constant-buffer cache of a device: one constant buffer per name shared
// by all effects of the device, sorted into an update group by its name.

#include <map>

#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/fragments/ConstantBuffer.h"

namespace VRX::Devices {

class ConstantsCache : public OwningResourceCache, public VRX::Objects::NetObjectCountImpl<ConstantsCache> {
public:
    explicit ConstantsCache(AVirtualDevice* device);
    // Releases the cache's reference on every buffer and deletes the
    // parameter target.
    ~ConstantsCache() override;

    // The buffer of the name with one reference for the caller, made on first
    // request; null when the name belongs to no update group.
    AConstantBuffer* AcquireInternal(const char* name);
    // The buffer whose name hashes to `hash` (the first such), or null; no
    // reference is taken.
    AConstantBuffer* Find(unsigned int hash) const;
    AConstantBuffer* Acquire(unsigned int hash) const { return Find(hash); }
    // Gives back one reference; a buffer the cache does not hold is left alone.
    void Release(AConstantBuffer* buffer);
    // The update group of a buffer name, or -1: the longest part before an
    // underscore that is one of the six group names (any case).
    static int UpdateGroupOf(const char* name);

    // The device installs the target once; the cache owns it.
    void ParameterTarget(IParameterTarget* target);
    IParameterTarget* ParameterTarget() const { return mParameterTarget; }
    // The buffers held (constant buffers are not in the resource list).
    int BufferCount() const;

    void FreeCrawl(int, int) override {}
    static int CurObjectCount() { return VRX::Objects::NetObjectCountImpl<ConstantsCache>::NetObjectCount(); }

private:
    // Keyed by the interned name: names that share a hash code never share a buffer.
    std::map<VRX::Objects::UString*, AConstantBuffer*> mBuffers;
    IParameterTarget* mParameterTarget = nullptr;
};

}  // namespace VRX::Devices
