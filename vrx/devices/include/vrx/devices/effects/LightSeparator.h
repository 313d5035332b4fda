#pragma once
// Light separation for multi-pass lighting: when a graphic scheme has more
// lights than one compiled effect takes, an item is drawn once per light set
// of the item's effect. The first pass carries the unlit terms; from the
// second pass on the device blends additively with depth test Equal, and
// the states from before are restored after the last pass.

#include "vrx/devices/states/StateSetter.h"
#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

class AVirtualDevice;
class EffectInstance;
class GraphicScheme;
class LightSetList;

class LightSeparator : public VRX::Objects::IClone,
                       public VRX::Objects::IBaseInterface,
                       public VRX::Objects::NetObjectCountImpl<LightSeparator> {
public:
    using UString = VRX::Objects::UString;

    LightSeparator() : mStates(nullptr) {}
    // Copies the list, pass, scheme and instance; a fresh state setter.
    LightSeparator(const LightSeparator& other);
    LightSeparator& operator=(const LightSeparator&) = delete;
    ~LightSeparator() override = default;

    VRX::Objects::IClone* Clone() const override { return new LightSeparator(*this); }
    // The interned "LightSeparator".
    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }

    // True when the draw is to be split into light passes: the instance's
    // effect made a non-empty list of light sets for the scheme.
    virtual bool InitLightPasses(GraphicScheme* scheme, const EffectInstance* instance);
    virtual bool Terminated() const;
    virtual void NextPass();
    // True when this pass is to be drawn; sets up the additive states in
    // the second pass.
    virtual bool BeginPass(AVirtualDevice& device);
    virtual void EndPass();
    // 1 in the first pass of a separator with a list, else 0.
    virtual float UnlitScale() const;
    virtual bool IsFirstPass() const { return mPass == 0; }
    virtual int CurObjectCount() const { return NetObjectCount(); }

    int Pass() const { return mPass; }
    LightSetList* LightSets() const { return mLightSets; }

private:
    int SetCount() const;

    LightSetList* mLightSets = nullptr;  // owned by the scheme's light-set table
    int mPass = 0;
    GraphicScheme* mScheme = nullptr;
    const EffectInstance* mInstance = nullptr;
    StateSetter mStates;
};

}  // namespace VRX::Devices
