#include "vrx/devices/effects/LayeredEffectInstance.h"

namespace VRX::Devices {

VRX::Objects::UString* LayeredEffectInstance::InterfaceID() {
    static UString* id = VRX::Objects::Intern(L"LayeredEffectInstance");
    return id;
}

VRX::Objects::IBaseInterface* LayeredEffectInstance::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return EffectInstance::GetInterface(id);
}

}  // namespace VRX::Devices
