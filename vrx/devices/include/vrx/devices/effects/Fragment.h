#pragma once
// The effect compiled from shade fragments, holding the fragments it is
// made of. The fragments themselves are in fragments/Fragments.h.

#include <memory>
#include <vector>

#include "vrx/devices/effects/ParameterSet.h"
#include "vrx/devices/fragments/Fragments.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class AFragmentEffect : public ARenderEffect {
public:
    static constexpr int kFragmentSlots = 15;

    explicit AFragmentEffect(AVirtualDevice& device) : ARenderEffect(device) {}
    ~AFragmentEffect() override;

    // The fragments the effect is made of (one reference each); null slots
    // stay empty.
    bool Initialize(AFragment* f0, AFragment* f1, AFragment* f2, AFragment* f3, AFragment* f4, AFragment* f5,
                    AFragment* f6, AFragment* f7, AFragment* f8, AFragment* f9, AFragment* f10, AFragment* f11,
                    AFragment* f12, AFragment* f13, AFragment* f14);
    AFragment* Fragment(int slot) const {
        return slot >= 0 && slot < kFragmentSlots ? mFragments[slot] : nullptr;
    }

    void Activate(ADrawContext& context, bool nestedOnly) override { ActivateBase(context, nestedOnly); }
    void Update(ADrawContext& context, const EffectInstance& instance) override { UpdateBase(context, instance); }
    void ActivatePass(ADrawContext& context, unsigned int pass) override { ActivatePassBase(context, pass); }
    AVertexFormat* RequiredVertexFormat(const EffectInstance*, ShaderStageSet*) override { return nullptr; }
    // A new effect for the device made of the same fragments.
    IRenderEffect* CloneEffect(AVirtualDevice& device) override;

private:
    AFragment* mFragments[kFragmentSlots] = {};
};

}  // namespace VRX::Devices
