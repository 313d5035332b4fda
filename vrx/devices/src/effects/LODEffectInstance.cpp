#include "vrx/devices/effects/LODEffectInstance.h"

namespace VRX::Devices {

VRX::Objects::UString* LODEffectInstance::InterfaceID() {
    static UString* id = VRX::Objects::Intern(L"LODEffectInstance");
    return id;
}

VRX::Objects::IBaseInterface* LODEffectInstance::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return EffectInstance::GetInterface(id);
}

}  // namespace VRX::Devices
