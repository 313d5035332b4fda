#include "vrx/devices/effects/StockEffectNames.h"

namespace VRX::Devices {

VRX::Objects::UString* StockEffectNames::Solid() {
    static VRX::Objects::UString* name = VRX::Objects::Intern(L"Stock_Solid");
    return name;
}

VRX::Objects::UString* StockEffectNames::SolidTex() {
    static VRX::Objects::UString* name = VRX::Objects::Intern(L"Stock_SolidT");
    return name;
}

}  // namespace VRX::Devices
