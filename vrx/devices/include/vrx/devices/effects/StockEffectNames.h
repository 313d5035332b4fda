#pragma once
// Interned names of the stock effects that the effect cache makes by name.

#include "vrx/objects/UString.h"

namespace VRX::Devices {

class StockEffectNames {
public:
    // "Stock_Solid".
    static VRX::Objects::UString* Solid();
    // "Stock_SolidT".
    static VRX::Objects::UString* SolidTex();
};

}  // namespace VRX::Devices
