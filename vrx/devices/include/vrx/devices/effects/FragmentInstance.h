#pragma once
// Fragment instances as graphic schemes hold them: lights, environments,
// transparency and ambient-occlusion instances. Only what schemes and
// effects use is here; the materials-and-lights subsystem completes them.

#include <map>
#include <vector>

#include "vrx/devices/effects/Fragment.h"
#include "vrx/devices/effects/ParameterSet.h"
#include "vrx/objects/Attachments.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects {
class ALocale;
}

namespace VRX::Devices {

class ADrawContext;
class EffectEx;
class GraphicScheme;
class MaterialInstance;
class AConstantBuffer;
class TextureInstance;

// Makes identifiers unique per base name: the base itself first, then
// base1, base2 and so on.
class UniqueIDGenerator {
public:
    VRX::Objects::UString* Unique(VRX::Objects::UString* base);

private:
    std::map<VRX::Objects::UString*, int> mCounters;
};

class AFragmentInstanceBase : public VRX::Objects::ARefCounted, public VRX::Objects::IPlugInObject {
public:
    struct CBInstance {
        VRX::Objects::UString* key;
        AConstantBuffer* buffer;
    };

    AFragmentInstanceBase() = default;
    AFragmentInstanceBase(const AFragmentInstanceBase& other);
    AFragmentInstanceBase& operator=(const AFragmentInstanceBase&) = delete;
    ~AFragmentInstanceBase() override;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* id) override;
    VRX::Objects::UString* SuperClass() const override;
    AFragment* ShaderFragment() const { return mShaderFragment; }
    void ShaderFragment(AFragment* fragment);
    int ChangeStamp() const { return mChangeStamp; }
    void ChangeStamp(int stamp) { mChangeStamp = stamp; }
    int ActivationStamp() const { return mActivationStamp; }
    void ActivationStamp(int stamp) { mActivationStamp = stamp; }
    std::vector<CBInstance>& CBInstanceList() { return mCBInstances; }
    VRX::Objects::ALocale* Locale() const { return mLocale; }
    void Locale(VRX::Objects::ALocale* locale) { mLocale = locale; }
    // 1 with a root fragment, else 0.
    int ParameterSetCount() const { return mShaderFragment ? 1 : 0; }
    // The root's inputs for 0, the shared empty set otherwise.
    AParameterSet& Parameters(int i) const;
    static AParameterSet mEmptyParams;

protected:
    AFragment* mShaderFragment = nullptr;  // one reference
    int mChangeStamp = -1;
    int mActivationStamp = -1;
    std::vector<CBInstance> mCBInstances;
    VRX::Objects::ALocale* mLocale = nullptr;
};

class AFragmentInstance : public AFragmentInstanceBase {
public:
    AFragmentInstance() = default;
    AFragmentInstance(const AFragmentInstance& other) = default;

    VRX::Objects::UString* TargetInputName() const { return mTargetInputName; }
    void TargetInputName(VRX::Objects::UString* name) { mTargetInputName = name; }
    // Appends one identifier made unique from the instance's name.
    virtual void UniqueID(UniqueIDGenerator& generator, VRX::Objects::ListOfPUStrings& identifiers);
    // Marks the parameters changed once per frame and advances the cursor.
    virtual void Activate(ADrawContext& context, EffectEx* effect, VRX::Objects::UString* const*& cursor,
                          bool force);
    // The interned key: the instance's name, kept per frame.
    virtual VRX::Objects::UString* Key(int frameCount, const GraphicScheme& scheme);
    // Connects the instance's fragment to the material input named by the
    // target input name and records the input; answers whether it connected.
    virtual bool ConnectToGraph(AFragment*& root, MaterialInstance* material, VRX::Objects::AAttachable& attachments,
                                VRX::Objects::_ArrayList<InParameter*, VRX::Objects::NoLifetime>& connected,
                                VRX::Objects::UString* const* identifiers, const GraphicScheme& scheme);
    // Advances the cursor.
    virtual void DefineCBs(EffectEx* effect, VRX::Objects::UString* const*& cursor);
    VRX::Objects::IClone* Clone() const override { return new AFragmentInstance(*this); }

protected:
    VRX::Objects::UString* mTargetInputName = nullptr;
    VRX::Objects::UString* mKey = nullptr;
    int mKeyStamp = -1;
};

enum ELightType : unsigned char {
    eLightPoint = 1,
    eLightSpot = 2,
    eLightDirectional = 3,
    eLightDisc = 6,
    eLightRectangle = 7,
    eLightSphere = 8,
    eLightUser = 10,
};

// A light's properties: stored values, each replaced by the current value
// of its linked fragment parameter when one is linked.
class BasicLightProperties : public VRX::Objects::HeapOperators {
public:
    vec3<float> Color() const { return Linked(mColorLink, mColor); }
    vec3<float> SpecularColor() const { return Linked(mSpecularLink, mSpecular); }
    vec3<float> Position() const { return Linked(mPositionLink, mPosition); }
    vec3<float> Direction() const { return Linked(mDirectionLink, mDirection); }
    vec2<float> ConeCosines() const;
    vec3<float> Attenuation() const { return Linked(mAttenuationLink, mAttenuation); }
    float CutoffRange() const;
    // Spot cone cosines both 1, or colour, ambient and specular all zero.
    bool IsDegenerate() const;

    ELightType mType = eLightPoint;
    VRX::Objects::ALocale* mLocale = nullptr;
    vec3<float> mColor{1, 1, 1};
    vec3<float> mSpecular{1, 1, 1};
    vec3<float> mPosition{0, 0, 0};
    vec3<float> mDirection{0, 0, 1};
    vec2<float> mCone{0, 0};
    vec3<float> mAttenuation{1, 0, 0};
    float mRange = 10000.0f;
    vec3<float> mAmbient{0.1f, 0.1f, 0.1f};
    AParameter* mColorLink = nullptr;
    AParameter* mSpecularLink = nullptr;
    AParameter* mPositionLink = nullptr;
    AParameter* mDirectionLink = nullptr;
    AParameter* mConeLink = nullptr;
    AParameter* mAttenuationLink = nullptr;
    AParameter* mRangeLink = nullptr;
    AParameter* mShadowMapLink = nullptr;
    TextureInstance* mShadowMap = nullptr;  // not held
    AParameter* mShadowTransformLink = nullptr;
    mat4<float> mShadowTransform = mat4<float>::Identity();

private:
    static vec3<float> Linked(AParameter* link, const vec3<float>& stored) {
        return link && link->AsFloat3() ? *link->AsFloat3() : stored;
    }
};

class LightInstance : public AFragmentInstance {
public:
    LightInstance() = default;
    LightInstance(const LightInstance& other);
    ~LightInstance() override;
    static VRX::Objects::UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* id) override;
    VRX::Objects::IClone* Clone() const override { return new LightInstance(*this); }
    bool Enabled() const { return mEnabled; }
    void Enabled(bool on) { mEnabled = on; }
    BasicLightProperties& LightProperties() { return mProperties; }
    const BasicLightProperties& LightProperties() const { return mProperties; }
    // The shadow caster, null when the light casts no shadows (one reference).
    AFragmentInstance* Shadower() const { return mShadower; }
    void Shadower(AFragmentInstance* shadower);
    // Covers the shadower's key while the scheme's shadows are on.
    VRX::Objects::UString* Key(int frameCount, const GraphicScheme& scheme) override;

private:
    bool mEnabled = true;
    BasicLightProperties mProperties;
    AFragmentInstance* mShadower = nullptr;
};

class EnvironmentInstance : public AFragmentInstance {
public:
    EnvironmentInstance() = default;
    static VRX::Objects::UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* id) override;
    VRX::Objects::IClone* Clone() const override { return new EnvironmentInstance(*this); }
};

class IBLInstance : public EnvironmentInstance {
public:
    static VRX::Objects::UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* id) override;
    VRX::Objects::IClone* Clone() const override { return new IBLInstance(*this); }
    AFragment* SpecularShader() const { return mSpecular; }
    void SpecularShader(AFragment* fragment) { mSpecular = fragment; }

private:
    AFragment* mSpecular = nullptr;  // not held
};

enum EOITMode : int {
    eOITNone = 0,
    eOITWeightedAverage = 1,
    eOITDepthPeelingInit = 2,
    eOITDepthPeelingInitLayered = 3,
    eOITDepthPeelingPeel = 4,
    eOITDepthPeelingPeelLayered = 5,
    eOITLinkedList = 6,
    eOITWeightedProduct = 7,
    eOITWeightedProduct16 = 8,
};

class OITInstance : public AFragmentInstance {
public:
    OITInstance() = default;
    VRX::Objects::IClone* Clone() const override { return new OITInstance(*this); }
    // Stores the mode with its unique name, shade fragment and target input.
    void OITMode(EOITMode mode);
    EOITMode OITMode() const { return mMode; }

private:
    EOITMode mMode = eOITNone;
};

class SSAOTargetInstance : public AFragmentInstance {
public:
    SSAOTargetInstance() = default;
    VRX::Objects::IClone* Clone() const override { return new SSAOTargetInstance(*this); }
};

}  // namespace VRX::Devices
