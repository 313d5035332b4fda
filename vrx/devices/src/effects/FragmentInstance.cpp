#include "vrx/devices/effects/FragmentInstance.h"

#include <string>

#include "vrx/devices/effects/FragmentCompilers.h"
#include "vrx/devices/effects/GraphicScheme.h"
#include "vrx/devices/effects/Material.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"

using namespace VRX::Objects;

namespace VRX::Devices {

AParameterSet AFragmentInstanceBase::mEmptyParams;

UString* UniqueIDGenerator::Unique(UString* base) {
    const int n = mCounters[base]++;
    if (n == 0) return base;
    return Intern((std::wstring(base ? base->Text() : L"") + std::to_wstring(n)).c_str());
}

// ---------------------------------------------------------------- base

AFragmentInstanceBase::AFragmentInstanceBase(const AFragmentInstanceBase& other)
    : ARefCounted(other),
      IPlugInObject(other.Name()),
      mChangeStamp(other.mChangeStamp),
      mActivationStamp(-1),
      mLocale(other.mLocale) {
    ShaderFragment(other.mShaderFragment);
}

AFragmentInstanceBase::~AFragmentInstanceBase() { ShaderFragment(nullptr); }

IBaseInterface* AFragmentInstanceBase::GetInterface(UString* id) { return ARefCounted::GetInterface(id); }

UString* AFragmentInstanceBase::SuperClass() const {
    static UString* name = Intern(L"AFragmentInstance");
    return name;
}

void AFragmentInstanceBase::ShaderFragment(AFragment* fragment) { HoldReference(mShaderFragment, fragment); }

AParameterSet& AFragmentInstanceBase::Parameters(int i) const {
    return i == 0 && mShaderFragment ? mShaderFragment->Inputs() : mEmptyParams;
}

// ---------------------------------------------------------------- instance

void AFragmentInstance::UniqueID(UniqueIDGenerator& generator, ListOfPUStrings& identifiers) {
    identifiers.Append(generator.Unique(Name()));
}

void AFragmentInstance::Activate(ADrawContext&, EffectEx*, UString* const*& cursor, bool) {
    ++cursor;
}

UString* AFragmentInstance::Key(int frameCount, const GraphicScheme&) {
    if (mKey && (frameCount == mKeyStamp || mKeyStamp >= mChangeStamp)) return mKey;
    mKey = Name() ? Name() : Intern(L"");
    mKeyStamp = frameCount;
    return mKey;
}

bool AFragmentInstance::ConnectToGraph(AFragment*& root, MaterialInstance*, AAttachable&,
                                       _ArrayList<InParameter*, NoLifetime>& connected, UString* const*,
                                       const GraphicScheme&) {
    if (!root || !mShaderFragment || !mTargetInputName || mShaderFragment->OutputCount() == 0) return false;
    InParameter* input = root->Input(mTargetInputName);
    if (!input || input->Connection()) return false;
    FragmentGraph::Connect(mShaderFragment->Output(0), input);
    connected.Append(input);
    return true;
}

void AFragmentInstance::DefineCBs(EffectEx*, UString* const*& cursor) { ++cursor; }

// ---------------------------------------------------------------- lights

vec2<float> BasicLightProperties::ConeCosines() const {
    if (mConeLink && mConeLink->AsFloat2()) return *mConeLink->AsFloat2();
    return mCone;
}

float BasicLightProperties::CutoffRange() const {
    return mRangeLink && mRangeLink->Type() == AParameter::Float ? mRangeLink->AsFloat() : mRange;
}

bool BasicLightProperties::IsDegenerate() const {
    const vec2<float> cone = ConeCosines();
    if (mType == eLightSpot && cone.x == 1.0f && cone.y == 1.0f) return true;
    auto zero = [](const vec3<float>& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; };
    return zero(Color()) && zero(mAmbient) && zero(SpecularColor());
}

LightInstance::LightInstance(const LightInstance& other)
    : AFragmentInstance(other), mEnabled(other.mEnabled), mProperties(other.mProperties) {
    Shadower(other.mShadower);
}

LightInstance::~LightInstance() { Shadower(nullptr); }

UString* LightInstance::InterfaceID() {
    static UString* id = Intern(L"LightInstance");
    return id;
}

IBaseInterface* LightInstance::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    if (id == EnvironmentInstance::InterfaceID()) return this;
    return AFragmentInstance::GetInterface(id);
}

void LightInstance::Shadower(AFragmentInstance* shadower) { HoldReference(mShadower, shadower); }

UString* LightInstance::Key(int frameCount, const GraphicScheme& scheme) {
    if (scheme.KeysChanged()) mKey = nullptr;
    UString* own = AFragmentInstance::Key(frameCount, scheme);
    if (!mShadower || !scheme.ShadowsEnabled()) return own;
    UString* shadow = mShadower->Key(frameCount, scheme);
    return Intern((std::wstring(own->Text()) + L"_" + shadow->Text()).c_str());
}

UString* EnvironmentInstance::InterfaceID() {
    static UString* id = Intern(L"EnvironmentInstance");
    return id;
}

IBaseInterface* EnvironmentInstance::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return AFragmentInstance::GetInterface(id);
}

UString* IBLInstance::InterfaceID() {
    static UString* id = Intern(L"IBLInstance");
    return id;
}

IBaseInterface* IBLInstance::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return EnvironmentInstance::GetInterface(id);
}

void OITInstance::OITMode(EOITMode mode) {
    mMode = mode;
    const wchar_t* base = nullptr;
    switch (mode) {
        case eOITWeightedAverage: base = L"weightedAverage"; break;
        case eOITDepthPeelingInit:
        case eOITDepthPeelingInitLayered: base = L"depthPeelingInit"; break;
        case eOITDepthPeelingPeel:
        case eOITDepthPeelingPeelLayered: base = L"depthPeelingPeel"; break;
        case eOITLinkedList: base = L"linkedList"; break;
        case eOITWeightedProduct:
        case eOITWeightedProduct16: base = L"weightedProduct"; break;
        default: return;
    }
    Name(Intern(base));
    mTargetInputName = Intern((std::wstring(base) + L"InColor").c_str());
    ClassFactory* factory = ObjModel::Factory();
    IClone* made = factory && factory->Contains(Intern(base)) ? factory->Create(Intern(base)) : nullptr;
    auto* fragment = dynamic_cast<AFragment*>(made);
    if (made && !fragment) delete made;
    ShaderFragment(fragment);
}

}  // namespace VRX::Devices
