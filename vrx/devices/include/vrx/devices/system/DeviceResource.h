#pragma once
// Device resources: the base of every object a virtual device owns (bound to
// its device, stamped with the frame of its last use, able to live in a
// resource cache) and the abstract device query.

#include "vrx/devices/system/DeviceEnums.h"
#include "vrx/objects/Attachments.h"
#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

class AVirtualDevice;
class AResourceCache;
class ADrawContext;

// Stores a reference-counted object in a slot that holds one reference: the
// new object is retained before the old one is released (so storing the
// object already held is safe). Null empties the slot.
template <class T>
void HoldReference(T*& slot, T* object) {
    if (object) object->AddRef();
    T* old = slot;
    slot = object;
    if (old) old->ReleaseRef();
}

// What a resource cache needs of its entries.
class ICacheableResource : public VRX::Objects::ARefCounted, public VRX::Objects::AAttachable {
public:
    ICacheableResource() = default;
    ICacheableResource(const ICacheableResource&) : ARefCounted(), AAttachable(), mCacheIndex(-1) {}
    ~ICacheableResource() override = default;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override;
    static VRX::Objects::UString* InterfaceID();

    virtual AResourceCache* Owner() const = 0;
    virtual VRX::Objects::UString* Name() const = 0;
    virtual void Name(VRX::Objects::UString* name) = 0;
    virtual const void* ID() const { return Name(); }
    virtual void* Client() const = 0;
    virtual bool Disposing() const = 0;
    virtual bool OnDeviceLost() = 0;
    virtual bool OnDeviceDispose() = 0;
    virtual bool OnDeviceRestored() = 0;
    virtual bool DisposeOld(int currentFrame, int ageLimit, float systemRatio, float graphicsRatio) = 0;
    virtual void FrameStamp(int frame) = 0;
    virtual AVirtualDevice* VirtualDevice() const = 0;

    // Position in the list of the cache that holds the resource, -1 when none.
    int CacheIndex() const { return mCacheIndex; }
    void CacheIndex(int index) { mCacheIndex = index; }

protected:
    int mCacheIndex = -1;
};

class IDeviceResource : public ICacheableResource {
public:
    explicit IDeviceResource(AVirtualDevice* device = nullptr);
    IDeviceResource(const IDeviceResource& other);
    IDeviceResource& operator=(const IDeviceResource&) = delete;
    ~IDeviceResource() override;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    static VRX::Objects::UString* InterfaceID();

    // The last release of a resource held by a cache that does not own it
    // removes the resource from that cache under the cache's lock.
    int ReleaseRef() override;
    virtual int CurObjectCount() const = 0;
    AVirtualDevice* VirtualDevice() const override { return mDevice; }
    // The bound device without a virtual call.
    AVirtualDevice* BoundDevice() const { return mDevice; }
    // Rebinds: a reference on the new device, the old one released.
    void VirtualDevice(AVirtualDevice* device);
    virtual int SizeInMemory(EMemoryScope scope) const = 0;
    void* Client() const override { return mClient; }
    void Client(void* client) { mClient = client; }
    bool Disposing() const override { return mState == kResourceStateDisposing; }
    virtual bool DisposeResource() = 0;
    bool DisposeOld(int currentFrame, int ageLimit, float systemRatio, float graphicsRatio) override;
    int FrameStamp() const { return __atomic_load_n(&mFrameStamp, __ATOMIC_RELAXED); }
    void FrameStamp(int frame) override { __atomic_store_n(&mFrameStamp, frame, __ATOMIC_RELAXED); }
    EResourceState State() const { return mState; }
    void State(EResourceState state) { mState = static_cast<short>(state); }
    // True when more than ageLimit frames passed since the last use; frame
    // numbers wrap, so the age is their wrapping difference.
    bool IsOverAge(int currentFrame, int ageLimit) const;

    EResourceUsage Usage() const { return mUsage; }
    EAccessFlags Access() const { return mAccess; }
    void Usage(EResourceUsage usage) { mUsage = static_cast<short>(usage); }
    void Access(EAccessFlags access) { mAccess = static_cast<unsigned char>(access); }

    // Frames elapsed from `from` to `to`, as a wrapping 32-bit difference.
    static int FrameAge(int to, int from) {
        return static_cast<int>(static_cast<unsigned int>(to) - static_cast<unsigned int>(from));
    }

protected:
    short mUsage = 0;
    unsigned char mAccess = 0;
    short mState = 0;
    int mFrameStamp = 0;
    AVirtualDevice* mDevice = nullptr;
    void* mClient = nullptr;
};

// Abstract GPU query, recycled through its device's query cache.
class ADeviceQuery : public IDeviceResource, public VRX::Objects::NetObjectCountImpl<ADeviceQuery> {
public:
    explicit ADeviceQuery(AVirtualDevice* device = nullptr) : IDeviceResource(device) {}
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return NetObjectCountImpl<ADeviceQuery>::mNetObjectCount; }
    // Null without a device or while the device system resets. The query
    // cache is built with the device caches; until then queries have none.
    AResourceCache* Owner() const override;
    VRX::Objects::UString* Name() const override { return InterfaceID(); }
    void Name(VRX::Objects::UString*) override {}
    int SizeInMemory(EMemoryScope) const override { return 128; }

    virtual int GetDataSize() const = 0;
    virtual EQUERYTYPE QueryType() const = 0;
    virtual bool GetData(void* buffer, int size, bool flush) = 0;
    virtual bool Begin(ADrawContext& context) = 0;
    virtual bool End(ADrawContext& context, bool flag) = 0;
    // Gives the query back to its device's query pool.
    void ReleaseToCache();
};

}  // namespace VRX::Devices
