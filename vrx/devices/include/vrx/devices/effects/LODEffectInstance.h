#pragma once
// Level-of-detail effect instances: one instance standing in for members
// registered per level. Standard drawing replaces it by the member for the
// draw context's effect level. The member registry is not part of the
// library yet: until it is, no level has a member.

#include "vrx/devices/effects/EffectInstance.h"

namespace VRX::Devices {

class LODEffectInstance : public EffectInstance {
public:
    // Instance number 0 on the device, no effect of its own.
    explicit LODEffectInstance(AVirtualDevice& device) : EffectInstance(0, device) {}

    // The interned "LODEffectInstance".
    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    VRX::Objects::IClone* Clone() const override { return new LODEffectInstance(*this); }

    // The member for a level; none while no member is registered.
    virtual EffectInstance* EffectInstanceByLOD(int) { return nullptr; }
};

}  // namespace VRX::Devices
