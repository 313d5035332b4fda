// The common path of a specialization update (same key as the current
// variant, no dirty values, the thread's nested instance present) allocates
// nothing.

#include <gtest/gtest.h>

#include "../DevicesTestSupport.h"
#include "CountingAllocator.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/SpecializedEffect.h"

using alloctest::gAllocations;
using alloctest::gCounting;

namespace devtest {
namespace {

const char kSource[] = "float4 main() { return 1; }";
const KStringA kMacros[1] = {KStringA("USE_A")};

class CountedEffect : public ASpecializationEffect {
public:
    explicit CountedEffect(AVirtualDevice* device) : ASpecializationEffect(device) {
        InitializeSpecializationTable(kSource, sizeof(kSource), kMacros, 1, nullptr, 0);
        AddParameter(*new AParameter(Intern(L"alpha"), 0.0f, true, false));
    }
    void Update(ADrawContext& context, const EffectInstance& instance) override {
        UpdateVariant(context, static_cast<const ASpecializationEffectInstance&>(instance), 1, nullptr);
    }
    void TranslateValues(ADrawContext&, const EffectInstance&, EffectInstance&, bool) override {}
    AVertexFormat* RequiredVertexFormat(const EffectInstance*, ShaderStageSet*) override { return nullptr; }
    IRenderEffect* CloneEffect(AVirtualDevice&) override { return nullptr; }
    EffectInstance* NewInstance() override { return new ASpecializationEffectInstance(*this, GetNextInstanceID()); }
};

TEST_F(DeviceFixture, UnchangedSpecializationUpdatesAllocateNothing) {
    AutoPtr<ADrawContext> context(new ADrawContext(device));
    AutoPtr<CountedEffect> effect(new CountedEffect(device));
    AutoPtr<EffectInstance> instance(effect->NewInstance());
    const auto& outer = static_cast<const ASpecializationEffectInstance&>(*instance);
    AutoPtr<EffectInstance> nested;
    ASSERT_TRUE(effect->UpdateSpecialization(nested, *context, outer, 1, nullptr));  // compiles, makes the nested
    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 100; ++i) effect->UpdateSpecialization(nested, *context, outer, 1, nullptr);
    gCounting = false;
    EXPECT_EQ(gAllocations, 0);
    // The counter sees the libraries' allocations: a new key allocates.
    gCounting = true;
    effect->UpdateSpecialization(nested, *context, outer, 0, nullptr);
    gCounting = false;
    EXPECT_GT(gAllocations, 0);
    effect->Terminate();
}

}  // namespace
}  // namespace devtest
