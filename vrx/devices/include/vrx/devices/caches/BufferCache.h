#pragma once
// The buffer, vertex-format, shader-stage-set and effect-instance caches: the
// buffer cache creates and registers a device's buffers, the format cache
// shares one vertex format per layout, the stage-set cache one set per
// composite key and the effect-instance cache one instance per set of values.

#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/shadergen/ShaderStageSet.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/VertexFormat.h"

namespace VRX::Devices {

class BufferCache : public ResourceHashCache, public VRX::Objects::NetObjectCountImpl<BufferCache> {
public:
    explicit BufferCache(AVirtualDevice* device);
    ~BufferCache() override = default;

    // A single-stream buffer, or a set of one buffer per stream.
    AVertexBuffer* Acquire(AVertexFormat* format, int count, EResourceUsage usage, EAccessFlags access,
                           EBufferState state, const void** data, bool dual);
    AVertexBuffer* Acquire(AVertexFormat* format, int count, EResourceUsage usage, EAccessFlags access,
                           EBufferState state, const VRX::Objects::PageHandle** handles, bool dual);
    VertexBuffer* Acquire(AVertexFormat* format, int count, int minFloats, const void* data, EResourceUsage usage,
                          EAccessFlags access, EBufferState state, bool dual);
    VertexBuffer* Acquire(AVertexFormat* format, int count, int minFloats, const VRX::Objects::PageHandle& handle,
                          EResourceUsage usage, EAccessFlags access, EBufferState state, bool dual);
    // Merges single-stream buffers of one resource state into a set.
    VertexBufferSet* Acquire(AVertexBuffer** buffers, int count);
    AIndexBuffer* Acquire(int count, EElementFormat format, bool flag, const void* data, EResourceUsage usage,
                          EAccessFlags access, EBufferState state, bool dual);
    AIndexBuffer* Acquire(int count, EElementFormat format, const VRX::Objects::PageHandle& handle,
                          EResourceUsage usage, EAccessFlags access, EBufferState state, bool dual);
    // Client buffers, whose storage the device provides; null without a device.
    VertexBuffer* AcquireClientVertexBuffer();
    AIndexBuffer* AcquireClientIndexBuffer();
    // Registers a buffer made elsewhere.
    virtual bool Add(IDeviceResource* resource);

    bool DualBufferMode() const { return mDualBufferMode; }

private:
    // Registers a new buffer in the buffer cache of the device's manager.
    template <class B>
    B* Register(B* buffer);
    FormatCache* Formats() const;
    // One buffer for a single-stream format, else a set of one buffer per
    // stream, each made by makeStream(stream format, stream index).
    template <class MakeStream>
    AVertexBuffer* AcquireStreams(AVertexFormat* format, MakeStream makeStream);

    bool mDualBufferMode;
};

class FormatCache : public OwningResourceCache, public VRX::Objects::NetObjectCountImpl<FormatCache> {
public:
    explicit FormatCache(AVirtualDevice* device);
    ~FormatCache() override = default;

    void AddDefaults() override {}
    // Vertex formats are never aged out.
    void FreeCrawl(int, int) override {}
    using OwningResourceCache::FreeCrawl;

    AVertexFormat* Acquire(EVertexFormat code);
    AVertexFormat* Acquire(AVertexFormat* format);
    AVertexFormat* Acquire(AVertexFormat* format, int stream);
    AVertexFormat* Acquire(AVertexFormat** formats, int count);
    AVertexFormat* Acquire(VRX::Objects::UString* name);
    using OwningResourceCache::IndexOf;
    int IndexOf(EVertexFormat code) const;
    int IndexOf(VRX::Objects::UString* name) const;
    int IndexOf(AVertexFormat* format) const;

private:
    AVertexFormat* FormatAt(int slot) const;
};

class ShaderStageSetCache : public OwningResourceCache, public VRX::Objects::NetObjectCountImpl<ShaderStageSetCache> {
public:
    explicit ShaderStageSetCache(AVirtualDevice* device);
    ~ShaderStageSetCache() override = default;

    void AddDefaults() override {}
    void FreeCrawl(int, int) override {}
    using OwningResourceCache::FreeCrawl;

    ShaderStageSet* Acquire(ShaderStageSet* set);
    ShaderStageSet* Acquire(VRX::Objects::UString* key);
    using OwningResourceCache::IndexOf;
    int IndexOf(VRX::Objects::UString* key) const;
    int IndexOf(ShaderStageSet* set) const;
};

class EffectInstanceCache : public ResourceHashCache, public VRX::Objects::NetObjectCountImpl<EffectInstanceCache> {
public:
    explicit EffectInstanceCache(AVirtualDevice* device);
    ~EffectInstanceCache() override = default;

    void FreeCrawl(int, int) override {}
    using ResourceHashCache::FreeCrawl;

    // Each answer carries one reference for the caller.
    VRX::Objects::AutoPtr<EffectInstance> Acquire(VRX::Objects::UString* name);
    VRX::Objects::AutoPtr<EffectInstance> Acquire(EffectInstance* instance);
    using ResourceHashCache::IndexOf;
    virtual int IndexOf(EffectInstance* instance) const;
};

// The vertex-format cache of the device's caches (through its real device).
AVertexFormat* AcquireFormat(AVirtualDevice* device, EVertexFormat code);
AVertexFormat* AcquireFormat(AVirtualDevice* device, AVertexFormat* format);
AVertexFormat* AcquireFormat(AVirtualDevice* device, AVertexFormat* format, int stream);
AVertexFormat* AcquireFormat(AVirtualDevice* device, AVertexFormat** formats, int count);
AVertexFormat* AcquireFormat(AVirtualDevice* device, VRX::Objects::UString* name);

}  // namespace VRX::Devices
