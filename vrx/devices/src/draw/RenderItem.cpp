#include "vrx/devices/draw/RenderItem.h"

#include "vrx/objects/UString.h"

namespace VRX::Devices {

VRX::Objects::UString* IRenderItem::InterfaceID() {
    static VRX::Objects::UString* id = VRX::Objects::Intern(L"VRX.Devices.IRenderItem");
    return id;
}

VRX::Objects::IBaseInterface* IRenderItem::GetInterface(VRX::Objects::UString* name) {
    if (name == InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

}  // namespace VRX::Devices
