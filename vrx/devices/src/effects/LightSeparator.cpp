#include "vrx/devices/effects/LightSeparator.h"

#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/GraphicScheme.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

LightSeparator::LightSeparator(const LightSeparator& other)
    : IClone(),
      IBaseInterface(),
      NetObjectCountImpl(other),
      mLightSets(other.mLightSets),
      mPass(other.mPass),
      mScheme(other.mScheme),
      mInstance(other.mInstance),
      mStates(nullptr) {}

VRX::Objects::UString* LightSeparator::InterfaceID() {
    static UString* id = VRX::Objects::Intern(L"LightSeparator");
    return id;
}

VRX::Objects::IBaseInterface* LightSeparator::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return IBaseInterface::GetInterface(id);
}

int LightSeparator::SetCount() const { return mLightSets ? mLightSets->Count() : 0; }

bool LightSeparator::InitLightPasses(GraphicScheme* scheme, const EffectInstance* instance) {
    if (!scheme || !instance) return false;
    mScheme = scheme;
    mInstance = instance;
    IRenderEffect* effect = instance->Effect();
    LightSetList* list = effect ? effect->CreateLightSets(scheme) : nullptr;
    if (!list || list->Count() == 0) {
        mLightSets = nullptr;
        return false;
    }
    mLightSets = list;
    mPass = 0;
    return true;
}

bool LightSeparator::Terminated() const { return !mLightSets || mPass >= SetCount(); }

void LightSeparator::NextPass() {
    if (mLightSets && mPass < SetCount()) ++mPass;
}

float LightSeparator::UnlitScale() const { return mLightSets && mPass == 0 ? 1.0f : 0.0f; }

bool LightSeparator::BeginPass(AVirtualDevice& device) {
    if (!mLightSets) return false;
    mStates.Initialization(device);
    LightSet* set = mPass < SetCount() ? (*mLightSets)[mPass] : nullptr;
    // The scheme's keys, connections and activation in this pass cover only
    // the pass's set.
    if (mScheme && (!set || mScheme->SeparateLights())) mScheme->ActiveLightSet(set);
    if (mPass != 1) return true;
    if (mStates.CommitIfValid(false)) return true;
    // Later passes add their lights onto the first: depth Equal, additive
    // blending, alpha left as the first pass wrote it.
    mStates.DepthFunction(eCompareEqual);
    ABlendState* current = device.BlendState();
    int targets = 1;
    if (current && current->IndependentBlendEnable) targets = device.TargetCount();
    for (int i = 0; i < targets && i < ABlendState::kTargets; ++i) {
        const BlendTarget* was = current ? &current->Targets[i] : nullptr;
        if (!was || !was->BlendEnable) mStates.SourceBlend(i, eBlendOne);
        mStates.SetBlendEnable(i, true);
        mStates.BlendOperation(i, eBlendOpAdd);
        mStates.DestinationBlend(i, eBlendOne);
        const int mask = was ? was->WriteMask : eWriteAll;
        mStates.SetWriteMask(i, static_cast<EColorWriteEnable>(mask & ~eWriteAlpha));
    }
    mStates.CommitNewStates();
    return true;
}

void LightSeparator::EndPass() {
    if (!mLightSets) return;
    if (mPass > 0 && mPass == SetCount() - 1) mStates.RestorePreviousState();
    if (mScheme) mScheme->ActiveLightSet(nullptr);
}

}  // namespace VRX::Devices
