#include "vrx/devices/system/DeviceResource.h"

#include "vrx/devices/caches/QueryCache.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

using namespace VRX::Objects;

UString* ICacheableResource::InterfaceID() {
    static UString* id = Intern(L"VRX.Devices.ICacheableResource");
    return id;
}

IBaseInterface* ICacheableResource::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

UString* ICacheableResource::ClassName() const {
    return InterfaceID();
}

IDeviceResource::IDeviceResource(AVirtualDevice* device) : mFrameStamp(Sys::FrameStamp()), mDevice(device) {
    if (mDevice) mDevice->AddRef();
}

IDeviceResource::IDeviceResource(const IDeviceResource& other)
    : ICacheableResource(other),
      mUsage(other.mUsage),
      mAccess(other.mAccess),
      mState(other.mState),
      mFrameStamp(Sys::FrameStamp()),
      mDevice(other.mDevice),
      mClient(other.mClient) {
    if (mDevice) mDevice->AddRef();
}

IDeviceResource::~IDeviceResource() {
    AVirtualDevice* device = mDevice;
    mDevice = nullptr;
    if (device) device->ReleaseRef();
    ReleaseAttachments();
}

UString* IDeviceResource::InterfaceID() {
    static UString* id = Intern(L"VRX.Devices.IDeviceResource");
    return id;
}

IBaseInterface* IDeviceResource::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ICacheableResource::GetInterface(name);
}

void IDeviceResource::VirtualDevice(AVirtualDevice* device) {
    if (device) device->AddRef();
    AVirtualDevice* old = mDevice;
    mDevice = device;
    if (old) old->ReleaseRef();
}

int IDeviceResource::ReleaseRef() {
    int count = __atomic_load_n(&mRefCount, __ATOMIC_SEQ_CST);
    while (count >= 2) {
        if (__atomic_compare_exchange_n(&mRefCount, &count, count - 1, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST))
            return count - 1;
    }
    AResourceCache* owner = Owner();
    if (!owner || owner->TakesOwnership()) return ARefCounted::ReleaseRef();
    bool last = false;
    int after;
    {
        Threads::Lock lock(owner->Mutex());
        const int before = __atomic_fetch_sub(&mRefCount, 1, __ATOMIC_SEQ_CST);
        after = before - 1;
        if (before <= 1) {
            owner->Remove(this);
            last = true;
        }
    }
    // Deleted after the cache's lock is given back: the resource may hold the
    // last reference on the device that owns the cache.
    if (last) {
        Delete();
        return 0;
    }
    return after;
}

bool IDeviceResource::IsOverAge(int currentFrame, int ageLimit) const {
    if (mState & kResourceStateKeep) return false;
    return FrameAge(currentFrame, FrameStamp()) > ageLimit;
}

bool IDeviceResource::DisposeOld(int currentFrame, int ageLimit, float, float) {
    if (!IsOverAge(currentFrame, ageLimit)) return false;
    DisposeResource();
    return true;
}

UString* ADeviceQuery::InterfaceID() {
    static UString* id = Intern(L"DeviceQuery");
    return id;
}

IBaseInterface* ADeviceQuery::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IDeviceResource::GetInterface(name);
}

AResourceCache* ADeviceQuery::Owner() const {
    if (!mDevice || Sys::Resetting()) return nullptr;
    DevCacheManager* manager = mDevice->RealDevice()->CacheManager();
    return manager ? manager->QueryResourceCache() : nullptr;
}

void ADeviceQuery::ReleaseToCache() {
    DevCacheManager* manager = mDevice ? mDevice->RealDevice()->CacheManager() : nullptr;
    if (manager && manager->Queries()) manager->Queries()->Release(this);
}

}  // namespace VRX::Devices
