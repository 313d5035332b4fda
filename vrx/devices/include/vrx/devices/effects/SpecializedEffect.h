#pragma once
// Specialization effects: one effect source compiled into variants, one per
// 64-bit key of preprocessor switches (with optional macro value texts).
// The outer effect keeps the caller's parameters; each drawing thread
// translates them into its own nested instance of the current variant.

#include <atomic>
#include <vector>

#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/devices/effects/ShaderMacros.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/Threads.h"

namespace VRX::Devices {

// One compiled variant.
struct SpecializedEffect {
    long long key = 0;
    MacroDefinitionList* definitions = nullptr;  // one reference, may be null
    IRenderEffect* effect = nullptr;             // one reference
    std::vector<int> semanticIndices;            // per semantic name of the table

    // Same key and, when definitions are given, equal ones.
    bool Matches(long long k, const MacroDefinitionList* d) const;
};

class SpecializedEffectTable : public VRX::Objects::HeapOperators {
public:
    static constexpr unsigned int kMaxMacros = 64;

    SpecializedEffectTable(AVirtualDevice* device, const void* source, unsigned int length,
                           const VRX::Objects::KStringA* macroNames, unsigned int macroCount,
                           VRX::Objects::UString** semantics, unsigned int semanticCount);
    SpecializedEffectTable(const SpecializedEffectTable&) = delete;
    SpecializedEffectTable& operator=(const SpecializedEffectTable&) = delete;
    ~SpecializedEffectTable();

    // The variant of key and definitions (exact match), compiled on first
    // demand; null when compiling failed.
    SpecializedEffect* GetSpecializedEffect(long long key, MacroDefinitionList* definitions);
    int Count() const;

private:
    AVirtualDevice* mDevice = nullptr;
    const void* mSource;
    unsigned int mLength;
    const VRX::Objects::KStringA* mMacroNames;
    unsigned int mMacroCount;
    VRX::Objects::UString** mSemantics = nullptr;
    unsigned int mSemanticCount = 0;
    std::vector<SpecializedEffect*> mVariants;
    mutable VRX::Objects::Threads::SpinMutex mLock;
};

class ASpecializationEffectInstance : public EffectInstance {
public:
    ASpecializationEffectInstance(IRenderEffect& effect, unsigned int id) : EffectInstance(effect, id) {}
    ASpecializationEffectInstance(const ASpecializationEffectInstance& other) = default;
    VRX::Objects::IClone* Clone() const override { return new ASpecializationEffectInstance(*this); }
    long long SpecializationKey() const { return mSpecializationKey; }
    void SpecializationKey(long long key) const { mSpecializationKey = key; }

private:
    mutable long long mSpecializationKey = 0;
};

class ASpecializationEffect : public ARenderEffect {
public:
    explicit ASpecializationEffect(AVirtualDevice& device) : ARenderEffect(device) {}
    explicit ASpecializationEffect(AVirtualDevice* device) : ARenderEffect(device) {}
    ~ASpecializationEffect() override;

    // Creates the variant table; false (no table) for more than 64 macro
    // names.
    bool InitializeSpecializationTable(const void* source, unsigned int length,
                                       const VRX::Objects::KStringA* macroNames, unsigned int macroCount,
                                       VRX::Objects::UString** semantics, unsigned int semanticCount);
    SpecializedEffectTable* Table() const { return mTable; }
    SpecializedEffect* Current() const { return mCurrent.load(std::memory_order_acquire); }

    AVertexFormat* RequiredVertexFormatForKey(long long key, MacroDefinitionList* definitions);
    AVertexFormat* StreamOutFormatForKey(long long key, MacroDefinitionList* definitions);
    // Brings the current variant to the key and the calling thread's nested
    // instance up to date; false with the warning "Failed to update effect."
    // when no variant can be had.
    bool UpdateSpecialization(VRX::Objects::AutoPtr<EffectInstance>& nested, ADrawContext& context,
                              const ASpecializationEffectInstance& instance, long long key,
                              MacroDefinitionList* definitions);
    // The stock protocol after the key is known: the frame stamp, the
    // specialization and the nested instance's own variant's Update.
    bool UpdateVariant(ADrawContext& context, const ASpecializationEffectInstance& instance, long long key,
                       MacroDefinitionList* definitions);
    // Copies the instance's values into the nested instance of the variant.
    virtual void TranslateValues(ADrawContext& context, const EffectInstance& instance, EffectInstance& nested,
                                 bool force) = 0;

    void Activate(ADrawContext& context, bool nestedOnly) override;
    bool Terminate() override;
    unsigned int GetPassCount(ADrawContext& context) override;
    void ActivatePass(ADrawContext& context, unsigned int pass) override;
    const void* SortKey() const override;

protected:
    // Whether drawing runs on several threads at once for this context.
    static bool ConcurrentDrawing(const ADrawContext& context);

    std::atomic<SpecializedEffect*> mCurrent{nullptr};
    SpecializedEffectTable* mTable = nullptr;
};

}  // namespace VRX::Devices
