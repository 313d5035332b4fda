#pragma once
// Shade fragments and the effect compiled from them. Only what the effect
// cache uses is here: a fragment's name, and an effect holding the fragments
// it is made of. The shade-fragment and effects subsystems complete them.

#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class AFragment : public VRX::Objects::ARefCounted {
public:
    explicit AFragment(VRX::Objects::UString* name = nullptr) : mName(name) {}
    virtual VRX::Objects::UString* Name() const { return mName; }
    virtual void Name(VRX::Objects::UString* name) { mName = name; }

private:
    VRX::Objects::UString* mName;
};

class AFragmentEffect : public IRenderEffect {
public:
    static constexpr int kFragmentSlots = 15;

    explicit AFragmentEffect(AVirtualDevice& device) : mDevice(&device) {}
    ~AFragmentEffect() override;

    // The fragments the effect is made of (one reference each); null slots
    // stay empty.
    bool Initialize(AFragment* f0, AFragment* f1, AFragment* f2, AFragment* f3, AFragment* f4, AFragment* f5,
                    AFragment* f6, AFragment* f7, AFragment* f8, AFragment* f9, AFragment* f10, AFragment* f11,
                    AFragment* f12, AFragment* f13, AFragment* f14);
    AFragment* Fragment(int slot) const {
        return slot >= 0 && slot < kFragmentSlots ? mFragments[slot] : nullptr;
    }

    bool Terminate() override { return true; }
    AVertexFormat* RequiredVertexFormat(EffectInstance*, ShaderStageSet*) override { return nullptr; }
    // A new effect for the device made of the same fragments.
    IRenderEffect* CloneEffect(AVirtualDevice& device) override;
    AVirtualDevice* VirtualDevice() const override { return mDevice; }

private:
    AVirtualDevice* mDevice;
    AFragment* mFragments[kFragmentSlots] = {};
};

}  // namespace VRX::Devices
