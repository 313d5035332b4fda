#pragma once
// Layered effect instances: one piece of geometry drawn once per layer, each
// layer an instance of another effect. Standard drawing hands such an
// instance its draw. The layer list is not part of the library yet: until it
// is, a layered instance has no layers and draws nothing.

#include "vrx/devices/effects/EffectInstance.h"

namespace VRX::Devices {

class LayeredEffectInstance : public EffectInstance {
public:
    LayeredEffectInstance(IRenderEffect& effect, unsigned int id) : EffectInstance(effect, id) {}

    // The interned "LayeredEffectInstance".
    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    VRX::Objects::IClone* Clone() const override { return new LayeredEffectInstance(*this); }

    // Draws the context's current geometry once for each layer.
    virtual void Draw(ADrawContext&) {}
};

}  // namespace VRX::Devices
