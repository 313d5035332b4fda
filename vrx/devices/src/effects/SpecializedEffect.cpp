#include "vrx/devices/effects/SpecializedEffect.h"

#include "DrawContextAccess.h"

#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caches/EffectCache.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/ObjModel.h"

using namespace VRX::Objects;

namespace VRX::Devices {

namespace {

template <class M>
struct SpinGuard {
    explicit SpinGuard(M& m) : mutex(m) { mutex.lock(); }
    ~SpinGuard() { mutex.unlock(); }
    M& mutex;
};

}  // namespace

bool SpecializedEffect::Matches(long long k, const MacroDefinitionList* d) const {
    if (key != k) return false;
    return !d || (definitions && definitions->Equals(*d));
}

// ---------------------------------------------------------------- table

SpecializedEffectTable::SpecializedEffectTable(AVirtualDevice* device, const void* source, unsigned int length,
                                               const KStringA* macroNames, unsigned int macroCount,
                                               UString** semantics, unsigned int semanticCount)
    : mSource(source), mLength(length), mMacroNames(macroNames), mMacroCount(macroCount) {
    HoldReference(mDevice, device);
    if (semantics && semanticCount) {
        mSemantics = semantics;
        mSemanticCount = semanticCount;
    }
}

SpecializedEffectTable::~SpecializedEffectTable() {
    for (SpecializedEffect* variant : mVariants) {
        if (variant->effect) variant->effect->ReleaseRef();
        if (variant->definitions) variant->definitions->ReleaseRef();
        delete variant;
    }
    HoldReference(mDevice, static_cast<AVirtualDevice*>(nullptr));
}

int SpecializedEffectTable::Count() const {
    SpinGuard<Threads::SpinMutex> guard(mLock);
    return static_cast<int>(mVariants.size());
}

SpecializedEffect* SpecializedEffectTable::GetSpecializedEffect(long long key, MacroDefinitionList* definitions) {
    SpinGuard<Threads::SpinMutex> guard(mLock);
    for (SpecializedEffect* variant : mVariants) {
        const bool both = definitions && variant->definitions;
        const bool neither = !definitions && !variant->definitions;
        if (variant->key == key && (neither || (both && variant->definitions->Equals(*definitions))))
            return variant;
    }
    // The macros of the key's bits; values are copies made for this compile.
    std::vector<KStringA> values;
    values.reserve(mMacroCount);
    std::vector<ShaderMacro> macros;
    int next = 0;
    const long long mask = definitions ? definitions->DefinedMask() : 0;
    for (unsigned int j = 0; j < mMacroCount; ++j) {
        const long long bit = 1LL << j;
        if ((key & bit) == 0) continue;
        ShaderMacro macro{const_cast<KStringA*>(&mMacroNames[j]), nullptr};
        if ((mask & bit) != 0 && next < definitions->Count()) {
            values.push_back(definitions->Definition(next++));
            macro.value = &values.back();
        }
        macros.push_back(macro);
    }
    DevCacheManager* manager = mDevice && mDevice->RealDevice() ? mDevice->RealDevice()->CacheManager() : nullptr;
    EffectCache* cache = manager ? manager->Effects() : nullptr;
    IRenderEffect* effect =
        cache ? cache->Acquire(mSource, mLength, nullptr, macros.empty() ? nullptr : macros.data(),
                               static_cast<unsigned int>(macros.size()), mDevice)
              : nullptr;
    if (!effect) return nullptr;
    auto* variant = new SpecializedEffect();
    variant->key = key;
    HoldReference(variant->definitions, definitions);
    HoldReference(variant->effect, effect);
    for (unsigned int k = 0; k < mSemanticCount; ++k)
        variant->semanticIndices.push_back(effect->Parameters() ? effect->Parameters()->IndexOfSemantic(mSemantics[k])
                                                                : -1);
    mVariants.push_back(variant);
    return variant;
}

// ---------------------------------------------------------------- effect

ASpecializationEffect::~ASpecializationEffect() { delete mTable; }

bool ASpecializationEffect::InitializeSpecializationTable(const void* source, unsigned int length,
                                                          const KStringA* macroNames, unsigned int macroCount,
                                                          UString** semantics, unsigned int semanticCount) {
    // Key bits name the macros: a 64-bit key cannot name more.
    if (macroCount > SpecializedEffectTable::kMaxMacros) return false;
    delete mTable;
    mTable = new SpecializedEffectTable(VirtualDevice(), source, length, macroNames, macroCount, semantics,
                                        semanticCount);
    mCurrent.store(nullptr);
    return true;
}

AVertexFormat* ASpecializationEffect::RequiredVertexFormatForKey(long long key, MacroDefinitionList* definitions) {
    SpecializedEffect* variant = Current();
    if (!variant || !variant->Matches(key, definitions))
        variant = mTable ? mTable->GetSpecializedEffect(key, definitions) : nullptr;
    return variant ? variant->effect->RequiredVertexFormat(nullptr, nullptr) : nullptr;
}

AVertexFormat* ASpecializationEffect::StreamOutFormatForKey(long long key, MacroDefinitionList* definitions) {
    SpecializedEffect* variant = Current();
    if (!variant || !variant->Matches(key, definitions))
        variant = mTable ? mTable->GetSpecializedEffect(key, definitions) : nullptr;
    return variant ? variant->effect->StreamOutFormat(nullptr) : nullptr;
}

bool ASpecializationEffect::ConcurrentDrawing(const ADrawContext& context) { return DrawState::Concurrent(context); }

bool ASpecializationEffect::UpdateSpecialization(AutoPtr<EffectInstance>& nested, ADrawContext& context,
                                                 const ASpecializationEffectInstance& instance, long long key,
                                                 MacroDefinitionList* definitions) {
    bool force = false;
    SpecializedEffect* current = Current();
    if (!current || !current->Matches(key, definitions)) {
        if (current) current->effect->Terminate();
        current = mTable ? mTable->GetSpecializedEffect(key, definitions) : nullptr;
        mCurrent.store(current, std::memory_order_release);
        if (!current) {
            ObjModel::Warning(L"Failed to update effect.", nullptr, nullptr, nullptr, 0);
            return false;
        }
        current->effect->Activate(context, true);
    }
    auto& outer = const_cast<ASpecializationEffectInstance&>(instance);
    outer.InitNestedEffectData(*current->effect);
    if (instance.SpecializationKey() != key) {
        instance.SpecializationKey(key);
        force = true;
    }
    ParameterValues* values = instance.Values();
    auto* data = static_cast<NestedEffectData*>(instance.EffectData());
    const bool concurrent = ConcurrentDrawing(context);
    if (values && values->AnyDirty() && concurrent) {
        Threads::Lock lock(instance.SyncRoot());
        if (values->AnyDirty()) {
            data->SetDirty();
            values->ClearDirty();
        }
    }
    AutoPtr<EffectInstance>& slot = data->LocalInstance();
    if (!slot || slot->Effect() != current->effect) {
        slot = AutoPtr<EffectInstance>(current->effect->NewInstance());
        force = true;
    }
    if (slot->Values() && slot->Values()->AnyDirty() && concurrent) force = true;
    nested = slot.Get();
    if ((values && values->AnyDirty()) || force) {
        TranslateValues(context, instance, *slot, force);
        if (values && values->AnyDirty()) values->ClearDirty();
    }
    return true;
}

bool ASpecializationEffect::UpdateVariant(ADrawContext& context, const ASpecializationEffectInstance& instance,
                                          long long key, MacroDefinitionList* definitions) {
    UpdateBase(context, instance);
    AutoPtr<EffectInstance> nested;
    if (!UpdateSpecialization(nested, context, instance, key, definitions)) return false;
    // The variant of this thread's nested instance: another thread may have
    // switched the current variant meanwhile.
    if (IRenderEffect* variant = nested->Effect()) variant->Update(context, *nested);
    return true;
}

void ASpecializationEffect::Activate(ADrawContext& context, bool nestedOnly) {
    ActivateBase(context, nestedOnly);
    if (SpecializedEffect* current = Current()) current->effect->Activate(context, true);
}

bool ASpecializationEffect::Terminate() {
    if (SpecializedEffect* current = Current()) current->effect->Terminate();
    return ARenderEffect::Terminate();
}

unsigned int ASpecializationEffect::GetPassCount(ADrawContext& context) {
    SpecializedEffect* current = Current();
    return current ? current->effect->GetPassCount(context) : 0;
}

void ASpecializationEffect::ActivatePass(ADrawContext& context, unsigned int pass) {
    ActivatePassBase(context, pass);
    if (SpecializedEffect* current = Current()) current->effect->ActivatePass(context, pass);
}

const void* ASpecializationEffect::SortKey() const {
    SpecializedEffect* current = Current();
    return current ? static_cast<const void*>(current->effect) : static_cast<const void*>(this);
}

}  // namespace VRX::Devices
