#pragma once
// Render effects: a shader program on a virtual device with its declared
// parameters. IRenderEffect is the interface the draw manager and the effect
// cache drive; ARenderEffect keeps the general parameters and the seven
// groups of system parameters and pushes values group by group, only when
// what a group follows changed; AFXEffect adds techniques and passes for
// effects compiled from effect source.

#include <atomic>
#include <vector>

#include "vrx/devices/effects/ParameterActivation.h"
#include "vrx/devices/effects/ParameterSet.h"
#include "vrx/devices/system/DeviceResource.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/APrimitive.h"

namespace VRX::Objects {
class ALocale;
}

namespace VRX::Devices {

class AVirtualDevice;
class AVertexFormat;
class AConstantBuffer;
class EffectInstance;
class ShaderStageSet;
class EffectHashKey;
class EffectBufferHashKey;
class GraphicScheme;
class LightSetList;
class Annotations;

using EPrimitiveType = VRX::Objects::EPrimitiveType;

class IRenderEffect : public IDeviceResource {
public:
    using UString = VRX::Objects::UString;

    explicit IRenderEffect(AVirtualDevice* device = nullptr) : IDeviceResource(device) {}
    IRenderEffect(const IRenderEffect&) = delete;
    IRenderEffect& operator=(const IRenderEffect&) = delete;
    ~IRenderEffect() override;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }

    virtual AParameterSet* Parameters() const = 0;
    virtual int TextureCount() const = 0;
    virtual int TextureIndex(int t) const = 0;
    virtual EffectInstance* DefaultInstance() = 0;
    virtual void ActiveInstance(const EffectInstance* instance) = 0;
    // The vertex format the effect needs, or null.
    virtual AVertexFormat* RequiredVertexFormat(const EffectInstance* instance, ShaderStageSet* stages) = 0;
    virtual AVertexFormat* StreamOutFormat(const EffectInstance* instance) = 0;
    virtual EPrimitiveType RequiredPrimitiveType(EPrimitiveType requested, ShaderStageSet* stages) = 0;
    virtual EffectInstance* NewInstance() = 0;
    virtual unsigned int GetNextInstanceID() = 0;
    // Binds the effect to the context's device (unless nested only).
    virtual void Activate(ADrawContext& context, bool nestedOnly) = 0;
    // Ends the effect's current activation.
    virtual bool Terminate() = 0;
    virtual void Update(ADrawContext& context, const EffectInstance& instance) = 0;
    virtual unsigned int GetPassCount(ADrawContext& context) = 0;
    virtual void ActivatePass(ADrawContext& context, unsigned int pass) = 0;
    virtual void PassesFinished(ADrawContext&) {}
    virtual LightSetList* CreateLightSets(GraphicScheme* scheme) = 0;
    // The key the effect is cached under: the effect keeps its own copy (a
    // buffer key's copy owns its bytes). Null until one is set.
    virtual void SetHashKey(const EffectHashKey& key);
    virtual const EffectHashKey* GetHashKey() const { return mHashKey; }
    virtual void SetBufferHashKey(const EffectBufferHashKey& key);
    virtual const EffectBufferHashKey* GetBufferHashKey() const { return mBufferHashKey; }
    // A new effect of the same kind for the device, or null.
    virtual IRenderEffect* CloneEffect(AVirtualDevice& device) = 0;
    virtual const void* SortKey() const { return this; }

private:
    EffectHashKey* mHashKey = nullptr;              // owned
    EffectBufferHashKey* mBufferHashKey = nullptr;  // owned
};

class ARenderEffect : public IRenderEffect, public VRX::Objects::NetObjectCountImpl<ARenderEffect> {
public:
    static constexpr int kGroupCount = 8;

    explicit ARenderEffect(AVirtualDevice& device) : ARenderEffect(&device) {}
    explicit ARenderEffect(AVirtualDevice* device);
    ~ARenderEffect() override;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    int CurObjectCount() const override { return VRX::Objects::NetObjectCountImpl<ARenderEffect>::NetObjectCount(); }

    // ---- Device resource
    AResourceCache* Owner() const override;
    UString* Name() const override { return mName; }
    void Name(UString* name) override { mName = name; }
    int SizeInMemory(EMemoryScope) const override { return 0; }
    bool OnDeviceLost() override {
        mValuesValid = false;
        return false;
    }
    bool OnDeviceDispose() override { return false; }
    bool OnDeviceRestored() override { return false; }
    bool DisposeResource() override { return true; }
    bool DisposeOld(int now, int maxAge, float, float) override;

    // ---- Parameters
    AParameterSet* Parameters() const override { return mGroups[0]; }
    AParameterSet* ParametersFrame() const { return mGroups[eActivationFrame]; }
    AParameterSet* ParametersLighting() const { return mGroups[eActivationLighting]; }
    AParameterSet* ParametersItem() const { return mGroups[eActivationItem]; }
    AParameterSet* ParametersClipping() const { return mGroups[eActivationClipping]; }
    AParameterSet* ParametersAlphaTest() const { return mGroups[eActivationAlphaTest]; }
    AParameterSet* ParametersFrameLocale() const { return mGroups[eActivationFrameLocale]; }
    AParameterSet* ParametersLightingLocale() const { return mGroups[eActivationLightingLocale]; }
    // Files the parameter by its activation group; false (with a warning)
    // for a group outside 0 to 7.
    bool AddParameter(AParameter& parameter);
    void InitializeTextureIndexMap();
    void ReInitializeTextureIndexMap();
    int TextureCount() const override { return mTextureCount; }
    int TextureIndex(int t) const override;

    // ---- Instances
    EffectInstance* DefaultInstance() override;
    EffectInstance* NewInstance() override;
    // Instances are made from any thread.
    unsigned int GetNextInstanceID() override { return mNextInstanceID.fetch_add(1, std::memory_order_relaxed); }
    void ActiveInstance(const EffectInstance* instance) override;
    const EffectInstance* ActiveInstance() const { return mActiveInstance; }

    // ---- Drawing
    void Activate(ADrawContext& context, bool nestedOnly) override = 0;
    bool Terminate() override;
    void Update(ADrawContext& context, const EffectInstance& instance) override = 0;
    unsigned int GetPassCount(ADrawContext&) override { return mPassCount; }
    void ActivatePass(ADrawContext& context, unsigned int pass) override = 0;
    void PassesFinished(ADrawContext&) override { mCurrentPass = -1; }
    bool IsActive() const { return mActive; }
    bool IsNestedOnly() const { return mNestedOnly; }
    int CurrentPass() const { return mCurrentPass; }
    // Pushes the values whose sources changed; true when any group set ran
    // or instance values were pushed.
    bool ActivateParameters(ADrawContext& context, const EffectInstance& instance, IParameterActivationTarget* target);
    // A constant buffer of the effect by name (hash, then text), from the
    // device's constants cache on first use; null when there is none.
    AConstantBuffer* GetConstantBuffer(const char* name);
    EPrimitiveType RequiredPrimitiveType(EPrimitiveType requested, ShaderStageSet* stages) override;
    AVertexFormat* StreamOutFormat(const EffectInstance*) override { return mStreamOutFormat; }
    LightSetList* CreateLightSets(GraphicScheme*) override { return nullptr; }

protected:
    // Bodies for derived effects.
    void ActivateBase(ADrawContext& context, bool nestedOnly);
    void UpdateBase(ADrawContext& context, const EffectInstance& instance);
    void ActivatePassBase(ADrawContext&, unsigned int pass) { mCurrentPass = static_cast<int>(pass); }
    // Runs every parameter of a group set with no values; false without a set.
    bool RunGroup(ADrawContext& context, int group, IParameterActivationTarget* target);
    void ActivateOne(ADrawContext& context, int i, const ParameterValues& values, IParameterActivationTarget* target,
                     bool full);

    AParameterSet* mGroups[kGroupCount] = {};
    VRX::Objects::ALocale* mLastLocale = nullptr;
    std::atomic<unsigned int> mNextInstanceID{1};
    EffectInstance* mDefaultInstance = nullptr;
    const EffectInstance* mActiveInstance = nullptr;
    bool mActive = false;
    bool mNestedOnly = false;
    bool mValuesValid = false;
    unsigned int mPassCount = 0;
    int mCurrentPass = -1;
    UString* mName = nullptr;
    int mLastScene = -1;
    GraphicScheme* mLastScheme = nullptr;
    UString* mLastSchemeKey = nullptr;
    bool mClippingWasActive = false;
    bool mAlphaTestEnabled = false;
    int mAlphaFunction = 8;
    float mAlphaReference = 0.0f;
    const EffectInstance* mLastInstance = nullptr;
    VRX::Objects::_ArrayList<AConstantBuffer*, VRX::Objects::RefCountedLifetime> mConstantBuffers;
    int mTextureCount = 0;
    int* mTextureIndexMap = nullptr;
    AVertexFormat* mStreamOutFormat = nullptr;
};

// An effect compiled from effect source, with named techniques and passes.
class AFXEffect : public ARenderEffect, public VRX::Objects::NetObjectCountImpl<AFXEffect> {
public:
    explicit AFXEffect(AVirtualDevice& device) : AFXEffect(&device) {}
    explicit AFXEffect(AVirtualDevice* device) : ARenderEffect(device) {}
    ~AFXEffect() override;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    int CurObjectCount() const override { return VRX::Objects::NetObjectCountImpl<AFXEffect>::NetObjectCount(); }

    // The interned technique names, in index order.
    virtual const std::vector<UString*>& Techniques() const { return mTechniques; }
    virtual unsigned int GetActiveTechnique() const { return static_cast<unsigned int>(mActiveTechnique); }
    // Stores the index; device effects override it and refuse indices they
    // do not have.
    virtual bool SetTechnique(unsigned int index) {
        mActiveTechnique = static_cast<int>(index);
        return true;
    }
    virtual Annotations* TechniqueAnnotations(int technique) const;
    virtual Annotations* PassAnnotations(int technique, int pass) const;
    virtual void UpdatePass(AVirtualDevice*, unsigned int) {}
    virtual void SetInputSignature(AVirtualDevice*) {}

    // The active technique's formats; null without a valid technique.
    AVertexFormat* RequiredVertexFormat(const EffectInstance* instance, ShaderStageSet* stages) override;
    AVertexFormat* StreamOutFormat(const EffectInstance* instance) override;
    // The effect itself for its own device, else null.
    IRenderEffect* CloneEffect(AVirtualDevice& device) override;
    void Activate(ADrawContext& context, bool nestedOnly) override { ActivateBase(context, nestedOnly); }

protected:
    bool ValidTechnique() const {
        return mActiveTechnique >= 0 && mActiveTechnique < static_cast<int>(mTechniques.size());
    }

    std::vector<UString*> mTechniques;
    std::vector<AVertexFormat*> mTechniqueFormats;          // one reference each, null allowed
    std::vector<AVertexFormat*> mTechniqueStreamOutFormats;  // one reference each, null allowed
    std::vector<Annotations*> mTechniqueAnnotations;         // owned
    std::vector<std::vector<Annotations*>> mPassAnnotations;  // owned
    int mActiveTechnique = -1;
};

}  // namespace VRX::Devices
