#include "vrx/devices/effects/EffectInstance.h"

#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

using VRX::Objects::IBaseInterface;
using VRX::Objects::Intern;
using VRX::Objects::UString;

EffectInstance::EffectInstance(const EffectInstance& other)
    : IDeviceResource(nullptr), IClone(), NetObjectCountImpl<EffectInstance>(), mValues(other.mValues) {}

UString* EffectInstance::InterfaceID() {
    static UString* id = Intern(L"EffectInstance");
    return id;
}

IBaseInterface* EffectInstance::GetInterface(UString* name) {
    if (name == InterfaceID()) return static_cast<IDeviceResource*>(this);
    return IDeviceResource::GetInterface(name);
}

bool EffectInstance::ValueEquals(EffectInstance* other) const {
    return other && (other == this || other->mValues == mValues);
}

AResourceCache* EffectInstance::Owner() const {
    if (!mDevice || Sys::Resetting()) return nullptr;
    DevCacheManager* manager = mDevice->RealDevice()->CacheManager();
    if (!manager || !manager->EffectInstances()) return nullptr;
    return manager->EffectInstances();
}

}  // namespace VRX::Devices
