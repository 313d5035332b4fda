#include "vrx/devices/geometry/RenderGeom.h"

#include "vrx/objects/UString.h"

namespace VRX::Devices {

int PrimitiveCountOf(int type, int n) {
    if (n < 1) return 0;
    const int t = type & 0xfff;
    switch (t) {
    case 1: return n;
    case 2: return n / 2;
    case 3: return n - 1;
    case 4: return n / 3;
    case 5: return n - 2 > 0 ? n - 2 : 0;
    case 8: return n / 4;
    case 9: return n - 3 > 0 ? n - 3 : 0;
    case 10: return n / 6;
    // Two indices per primitive plus two, as the core-profile device draws it.
    case 11: return n - 2 > 0 ? (n - 2) / 2 : 0;
    default:
        if (t >= 12 && t <= 43) return n / (t - 11);
        return 0;
    }
}

VRX::Objects::UString* IRenderGeom::InterfaceID() {
    static VRX::Objects::UString* id = VRX::Objects::Intern(L"IRenderGeom");
    return id;
}

VRX::Objects::IBaseInterface* IRenderGeom::GetInterface(VRX::Objects::UString* name) {
    if (name == InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

bool IRenderGeom::ConvertPrimitiveType(EPrimitiveType target) {
    const int current = PrimitiveType();
    const bool allowed = (target == 2 && current == 13) || (target == 4 && current == 14) ||
                         (target == 13 && current == 2) || (target == 14 && current == 4) || target == 12;
    if (!allowed) return false;
    // A geometry may refuse the type: success only when it took it.
    PrimitiveType(target);
    return PrimitiveType() == target;
}

bool IRenderGeom::CanConsolidatePrimitiveType() {
    const int t = PrimitiveType() & 0xfff;
    return t == 1 || t == 2 || t == 3 || t == 4 || t == 5 || t == 14;
}

}  // namespace VRX::Devices
