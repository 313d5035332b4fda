#include "vrx/devices/effects/GraphicScheme.h"

#include "vrx/devices/effects/Material.h"

namespace VRX::Devices {

using VRX::Objects::Intern;
using VRX::Objects::UString;

UString* GraphicScheme::ActivateCompositeKey() {
    return mCompositeKey ? mCompositeKey : Intern(L"");
}

AFragment* GraphicScheme::ConnectFragments(MaterialInstance* instance,
                                           VRX::Objects::_ArrayList<InParameter*, VRX::Objects::NoLifetime>&) {
    return instance ? instance->ShaderFragment() : nullptr;
}

void GraphicScheme::DisconnectFragments(FragmentGraph*,
                                        VRX::Objects::_ArrayList<InParameter*, VRX::Objects::NoLifetime>& connected) {
    for (int i = connected.Count() - 1; i >= 0; --i) connected[i]->Connect(nullptr);
    connected.Clear();
}

}  // namespace VRX::Devices
