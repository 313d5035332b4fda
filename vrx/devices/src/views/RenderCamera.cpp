#include "vrx/devices/views/RenderCamera.h"

namespace VRX::Devices {

VRX::Objects::UString* IRenderCamera::InterfaceID() {
    static VRX::Objects::UString* id = VRX::Objects::Intern(L"IRenderCamera");
    return id;
}

VRX::Objects::IBaseInterface* IRenderCamera::GetInterface(VRX::Objects::UString* id) {
    if (id == InterfaceID()) return this;
    return ARefCounted::GetInterface(id);
}

}  // namespace VRX::Devices
