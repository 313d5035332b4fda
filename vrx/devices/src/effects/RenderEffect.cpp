#include "vrx/devices/effects/RenderEffect.h"

#include "DrawContextAccess.h"
#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/caches/ConstantsCache.h"
#include "vrx/devices/caches/EffectCache.h"
#include "vrx/devices/caches/EffectMaps.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/effects/Annotations.h"
#include "vrx/devices/effects/ConstantBuffer.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

using namespace VRX::Objects;

namespace VRX::Devices {

// ---------------------------------------------------------------- IRenderEffect

IRenderEffect::~IRenderEffect() {
    delete mHashKey;
    delete mBufferHashKey;
}

UString* IRenderEffect::InterfaceID() {
    static UString* id = Intern(L"VRX.Devices.IRenderEffect");
    return id;
}

IBaseInterface* IRenderEffect::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return IDeviceResource::GetInterface(id);
}

void IRenderEffect::SetHashKey(const EffectHashKey& key) {
    if (mHashKey)
        *mHashKey = key;
    else
        mHashKey = new EffectHashKey(key);
}

void IRenderEffect::SetBufferHashKey(const EffectBufferHashKey& key) {
    if (mBufferHashKey)
        *mBufferHashKey = key;
    else
        mBufferHashKey = new EffectBufferHashKey(key);
}

// ---------------------------------------------------------------- ARenderEffect

ARenderEffect::ARenderEffect(AVirtualDevice* device) : IRenderEffect(device) {
    mGroups[0] = new AParameterSet();
    mGroups[0]->AddRef();
    mStreamOutFormat = new VertexFormat(EVertexFormat(0));
    mStreamOutFormat->AddRef();
}

ARenderEffect::~ARenderEffect() {
    if (mActiveInstance) {
        AVirtualDevice* device = VirtualDevice();
        if (device) mActiveInstance->Finish(*device);
        const EffectInstance* active = mActiveInstance;
        mActiveInstance = nullptr;
        const_cast<EffectInstance*>(active)->ReleaseRef();
        if (!mNestedOnly && device && device->ActiveEffect() == this) device->ActiveEffect(nullptr);
    }
    if (mDefaultInstance) {
        EffectInstance* instance = mDefaultInstance;
        mDefaultInstance = nullptr;
        instance->ReleaseRef();
    }
    for (AParameterSet*& set : mGroups) {
        if (set) set->ReleaseRef();
        set = nullptr;
    }
    delete[] mTextureIndexMap;
    mStreamOutFormat->ReleaseRef();
}

UString* ARenderEffect::InterfaceID() {
    static UString* id = Intern(L"VRX.Devices.ARenderEffect");
    return id;
}

IBaseInterface* ARenderEffect::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return IRenderEffect::GetInterface(id);
}

AResourceCache* ARenderEffect::Owner() const {
    AVirtualDevice* device = VirtualDevice();
    if (!device || Sys::Resetting() || !device->RealDevice()) return nullptr;
    DevCacheManager* manager = device->RealDevice()->CacheManager();
    return manager ? manager->Effects() : nullptr;
}

bool ARenderEffect::DisposeOld(int now, int maxAge, float, float) {
    if ((State() & 0x100) != 0 || RefCount() > 1) return false;
    return IsOverAge(now, maxAge);
}

bool ARenderEffect::AddParameter(AParameter& parameter) {
    const int group = parameter.ActivationGroup();
    if (group < 0 || group >= kGroupCount) {
        Sys::Warning(L"Unrecognized shader parameter group.");
        return false;
    }
    if (!mGroups[group]) {
        mGroups[group] = new AParameterSet();
        mGroups[group]->AddRef();
    }
    mGroups[group]->Add(&parameter);
    return true;
}

void ARenderEffect::InitializeTextureIndexMap() {
    if (mTextureIndexMap) return;
    AParameterSet* set = mGroups[0];
    mTextureCount = 0;
    for (int i = 0; i < set->Count(); ++i) mTextureCount += set->At(i)->IsTextureType() ? 1 : 0;
    if (mTextureCount == 0) return;
    mTextureIndexMap = new int[static_cast<size_t>(mTextureCount)];
    int t = 0;
    for (int i = 0; i < set->Count(); ++i)
        if (set->At(i)->IsTextureType()) mTextureIndexMap[t++] = i;
}

void ARenderEffect::ReInitializeTextureIndexMap() {
    delete[] mTextureIndexMap;
    mTextureIndexMap = nullptr;
    mTextureCount = 0;
    InitializeTextureIndexMap();
}

int ARenderEffect::TextureIndex(int t) const {
    return mTextureIndexMap && t >= 0 && t < mTextureCount ? mTextureIndexMap[t] : -1;
}

EffectInstance* ARenderEffect::DefaultInstance() {
    if (!mDefaultInstance) {
        mDefaultInstance = new EffectInstance(*this, 0);
        mDefaultInstance->AddRef();
    }
    return mDefaultInstance;
}

EffectInstance* ARenderEffect::NewInstance() { return new EffectInstance(*this, GetNextInstanceID()); }

void ARenderEffect::ActiveInstance(const EffectInstance* instance) {
    if (mActiveInstance && VirtualDevice()) mActiveInstance->Finish(*VirtualDevice());
    if (instance) const_cast<EffectInstance*>(instance)->AddRef();
    const EffectInstance* previous = mActiveInstance;
    mActiveInstance = instance;
    if (previous) const_cast<EffectInstance*>(previous)->ReleaseRef();
}

void ARenderEffect::ActivateBase(ADrawContext& context, bool nestedOnly) {
    if (mActive) return;
    mActive = true;
    mNestedOnly = nestedOnly;
    if (nestedOnly) return;
    AVirtualDevice* device = context.VirtualDevice();
    if (!device) return;
    if (device->IsValid()) {
        IRenderEffect* other = device->ActiveEffect();
        if (other && other != this) other->Terminate();
    } else {
        Sys::Error(L"Virtual device now is invalid!");
    }
    device->ActiveEffect(this);
}

bool ARenderEffect::Terminate() {
    ActiveInstance(nullptr);
    if (!mNestedOnly) {
        AVirtualDevice* device = VirtualDevice();
        if (device && device->ActiveEffect() == this) device->ActiveEffect(nullptr);
    }
    mActive = false;
    mNestedOnly = false;
    mCurrentPass = -1;
    return true;
}

void ARenderEffect::UpdateBase(ADrawContext&, const EffectInstance&) { FrameStamp(Sys::FrameStamp()); }

EPrimitiveType ARenderEffect::RequiredPrimitiveType(EPrimitiveType requested, ShaderStageSet*) {
    const int value = static_cast<int>(requested);
    if (value < 8) return requested;
    switch (value) {
        case 12: return static_cast<EPrimitiveType>(1);
        case 13: return static_cast<EPrimitiveType>(2);
        case 14: return static_cast<EPrimitiveType>(4);
        default: return static_cast<EPrimitiveType>(0);
    }
}

AConstantBuffer* ARenderEffect::GetConstantBuffer(const char* name) {
    if (!name) return nullptr;
    const unsigned int hash = UStringA::HashCodeOfString(name);
    UString* interned = AConstantBuffer::InternName(name);
    // Names are interned: equal hashes are confirmed by the name itself.
    for (int i = 0; i < mConstantBuffers.Count(); ++i)
        if (mConstantBuffers[i]->Name() == interned) return mConstantBuffers[i];
    AVirtualDevice* device = VirtualDevice();
    if (!device || !device->RealDevice() || !device->RealDevice()->CacheManager()) return nullptr;
    ConstantsCache* cache = device->RealDevice()->CacheManager()->Constants();
    AConstantBuffer* found = cache ? cache->Find(hash) : nullptr;
    if (!found || found->Name() != interned) return nullptr;
    mConstantBuffers.Append(found);
    return found;
}

bool ARenderEffect::RunGroup(ADrawContext& context, int group, IParameterActivationTarget* target) {
    AParameterSet* set = mGroups[group];
    if (!set) return false;
    for (int i = 0; i < set->Count(); ++i) {
        const AParameter* parameter = set->At(i);
        if (ParameterActivationFunction f = parameter->ActivationFunction()) f(context, parameter, nullptr, 0, target);
    }
    return true;
}

void ARenderEffect::ActivateOne(ADrawContext& context, int i, const ParameterValues& values,
                                IParameterActivationTarget* target, bool full) {
    AParameterSet* set = mGroups[0];
    const AParameter* parameter = set->At(i);
    ParameterActivationFunction f = parameter->ActivationFunction();
    if (!f || !parameter->ActivationContext()) return;
    f(context, parameter, &values, i, target);
    AVirtualDevice* device = VirtualDevice();
    static UString* gl = Intern(L"VirtualDeviceGL");
    if (!parameter->IsTextureType() || !device || device->Name() != gl) return;
    // On that device a texture and its sampler are bound together.
    for (int s = i; s < set->Count(); ++s) {
        const AParameter* sampler = set->At(s);
        if (sampler->Type() != AParameter::Sampler || sampler->ActivationContext() != parameter->ActivationContext())
            continue;
        if (!full && !values.IsDirty(s))
            if (ParameterActivationFunction g = sampler->ActivationFunction()) g(context, sampler, &values, s, target);
        break;
    }
}

bool ARenderEffect::ActivateParameters(ADrawContext& context, const EffectInstance& instance,
                                       IParameterActivationTarget* target) {
    AVirtualDevice* device = context.VirtualDevice();
    const int scene = device ? static_cast<int>(device->SceneCounter()) : 0;
    ALocale* locale = DrawState::Locale(context);
    const bool sceneChanged = scene != mLastScene;
    const bool localeChanged = locale != mLastLocale;
    mLastScene = scene;
    mLastLocale = locale;
    bool ran = false;

    if (sceneChanged || !mValuesValid) ran |= RunGroup(context, eActivationFrame, target);
    if (sceneChanged || localeChanged || !mValuesValid) ran |= RunGroup(context, eActivationFrameLocale, target);

    GraphicScheme* scheme = DrawState::Scheme(context);
    UString* schemeKey = scheme ? scheme->ActivateCompositeKey() : nullptr;
    const bool schemeChanged = scheme != mLastScheme || schemeKey != mLastSchemeKey;
    mLastScheme = scheme;
    mLastSchemeKey = schemeKey;
    if (sceneChanged || schemeChanged || localeChanged || !mValuesValid)
        ran |= RunGroup(context, eActivationLightingLocale, target);
    if (sceneChanged || schemeChanged || !mValuesValid) ran |= RunGroup(context, eActivationLighting, target);
    ran |= RunGroup(context, eActivationItem, target);

    const bool clipping = DrawState::HasClippingPlanes(context);
    if (mClippingWasActive || clipping || !mValuesValid) ran |= RunGroup(context, eActivationClipping, target);
    mClippingWasActive = clipping;

    const bool alpha = DrawState::AlphaTest(context);
    const int function = DrawState::AlphaFunction(context);
    const float reference = DrawState::AlphaReference(context);
    if (!mValuesValid || alpha != mAlphaTestEnabled ||
        (alpha && (function != mAlphaFunction || !(reference == mAlphaReference))))
        ran |= RunGroup(context, eActivationAlphaTest, target);
    mAlphaTestEnabled = alpha;
    mAlphaFunction = function;
    mAlphaReference = reference;

    ParameterValues* values = instance.Values();
    if (!values) {
        mValuesValid = true;
        return ran;
    }
    const bool full = &instance != mLastInstance || !mValuesValid;
    const int level = DrawState::TextureLOD(context);
    const bool levelChanged = values->TextureLOD() != level;
    values->TextureLOD(level);
    AParameterSet* set = mGroups[0];
    const int count = values->Count() < set->Count() ? values->Count() : set->Count();
    if (full || levelChanged || values->AnyDirty()) {
        for (int i = 0; i < count; ++i) {
            if (!full && !values->IsDirty(i) && !(levelChanged && set->At(i)->IsTextureType())) continue;
            ActivateOne(context, i, *values, target, full);
        }
        mLastInstance = &instance;
        values->ClearDirty();
        ran = true;
    }
    if (!full) {
        for (int t = 0; t < mTextureCount; ++t) {
            const int i = TextureIndex(t);
            if (i < 0 || i >= count) continue;
            AParameter* parameter = set->At(i);
            const unsigned int size = parameter->ArraySize();
            const int elements = size == 0 ? 1 : (size < kMaxActivatedTextures ? static_cast<int>(size)
                                                                                 : kMaxActivatedTextures);
            bool again = false;
            for (int e = 0; e < elements; ++e) {
                TextureInstance* texture = size == 0 ? values->AsTexture(i) : values->AsTextureInstanceArray(i, e);
                IBaseRaster* raster = texture ? texture->TheTextureByLOD(values->TextureLOD()) : nullptr;
                if (!raster || raster->BitmapType() != 0) continue;
                raster->FrameStamp(Sys::FrameStamp());
                auto* simple = dynamic_cast<ASimpleTexture*>(raster);
                if (simple && (simple->UpdateStamp() > parameter->TextureStamp() || !simple->Resident())) again = true;
            }
            if (again) ActivateOne(context, i, *values, target, false);
        }
    }
    mValuesValid = true;
    return ran;
}

// ---------------------------------------------------------------- AFXEffect

AFXEffect::~AFXEffect() {
    for (AVertexFormat* f : mTechniqueFormats)
        if (f) f->ReleaseRef();
    for (AVertexFormat* f : mTechniqueStreamOutFormats)
        if (f) f->ReleaseRef();
    for (Annotations* a : mTechniqueAnnotations) delete a;
    for (auto& passes : mPassAnnotations)
        for (Annotations* a : passes) delete a;
}

UString* AFXEffect::InterfaceID() {
    static UString* id = Intern(L"VRX.Devices.AFXEffect");
    return id;
}

IBaseInterface* AFXEffect::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return ARenderEffect::GetInterface(id);
}

Annotations* AFXEffect::TechniqueAnnotations(int technique) const {
    return technique >= 0 && technique < static_cast<int>(mTechniqueAnnotations.size())
               ? mTechniqueAnnotations[static_cast<size_t>(technique)]
               : nullptr;
}

Annotations* AFXEffect::PassAnnotations(int technique, int pass) const {
    if (technique < 0 || technique >= static_cast<int>(mPassAnnotations.size())) return nullptr;
    const auto& passes = mPassAnnotations[static_cast<size_t>(technique)];
    return pass >= 0 && pass < static_cast<int>(passes.size()) ? passes[static_cast<size_t>(pass)] : nullptr;
}

AVertexFormat* AFXEffect::RequiredVertexFormat(const EffectInstance*, ShaderStageSet*) {
    if (!ValidTechnique() || mActiveTechnique >= static_cast<int>(mTechniqueFormats.size())) return nullptr;
    return mTechniqueFormats[static_cast<size_t>(mActiveTechnique)];
}

AVertexFormat* AFXEffect::StreamOutFormat(const EffectInstance* instance) {
    if (!ValidTechnique()) return nullptr;
    if (mActiveTechnique < static_cast<int>(mTechniqueStreamOutFormats.size()))
        if (AVertexFormat* f = mTechniqueStreamOutFormats[static_cast<size_t>(mActiveTechnique)]) return f;
    return ARenderEffect::StreamOutFormat(instance);
}

IRenderEffect* AFXEffect::CloneEffect(AVirtualDevice& device) { return &device == VirtualDevice() ? this : nullptr; }

}  // namespace VRX::Devices
