#pragma once
// Shade fragments and the effect compiled from them. Only what the effect
// cache uses is here: a fragment's name, and an effect holding the fragments
// it is made of. The shade-fragment and effects subsystems complete them.

#include <memory>
#include <vector>

#include "vrx/devices/effects/ParameterSet.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class AFragment;

// An output of a fragment; the mark tells graph walks it was visited.
class OutParameter {
public:
    explicit OutParameter(AFragment* fragment) : mFragment(fragment) {}
    AFragment* Fragment() const { return mFragment; }
    int TraversalMark() const { return mTraversalMark; }
    void TraversalMark(int mark) { mTraversalMark = mark; }

private:
    AFragment* mFragment;  // the fragment owning the output
    int mTraversalMark = 0;
};

// An input of a fragment (an effect parameter), possibly connected to
// another fragment's output. Compilers may rename a non-sharable input;
// callers restore it afterwards.
class InParameter : public AParameter {
public:
    explicit InParameter(VRX::Objects::UString* name, EType type = Undefined)
        : AParameter(name, type, 0, SubNone) {}
    OutParameter* Connection() const { return mConnection; }
    void Connect(OutParameter* output) { mConnection = output; }

private:
    OutParameter* mConnection = nullptr;  // not owned
};

class AFragment : public VRX::Objects::ARefCounted {
public:
    explicit AFragment(VRX::Objects::UString* name = nullptr) : mName(name) {}
    virtual VRX::Objects::UString* Name() const { return mName; }
    virtual void Name(VRX::Objects::UString* name) { mName = name; }

    // Inputs (in the fragment's parameter set) and outputs, owned by the
    // fragment.
    InParameter* AddInput(VRX::Objects::UString* name, AParameter::EType type = AParameter::Undefined);
    OutParameter* AddOutput();
    int InputCount() const { return mInputs.Count(); }
    int OutputCount() const { return static_cast<int>(mOutputs.size()); }
    InParameter* Input(int i) const { return static_cast<InParameter*>(mInputs.At(i)); }
    // The input of a name, or null.
    InParameter* Input(VRX::Objects::UString* name) const { return static_cast<InParameter*>(mInputs[name]); }
    AParameterSet& Inputs() { return mInputs; }
    OutParameter* Output(int i) const { return i >= 0 && i < OutputCount() ? mOutputs[i].get() : nullptr; }

private:
    VRX::Objects::UString* mName;
    AParameterSet mInputs;
    std::vector<std::unique_ptr<OutParameter>> mOutputs;
};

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
