// The common path of a specialization update (same key as the current
// variant, no dirty values, the thread's nested instance present) allocates
// nothing.

#include <gtest/gtest.h>

#include "../DevicesTestSupport.h"
#include "CountingAllocator.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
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

// Repeated strip-set draws reuse the draw manager's scratch block and the
// device's dynamic buffers: after the first draw nothing is allocated.
class StripEffect : public cgtest::TestEffect {
public:
    explicit StripEffect(AVirtualDevice* device) : TestEffect(device) {}
    unsigned int GetPassCount(ADrawContext&) override { return 1; }
};

TEST_F(DeviceFixture, RepeatedStripSetDrawsAllocateNothing) {
    AutoPtr<ADrawContext> context(new ADrawContext(device));
    AutoPtr<VertexFormat> format = MakeFormat({{0, 2}});
    AutoPtr<StripEffect> effect(new StripEffect(device));
    effect->mRequired = format;
    AutoPtr<EffectInstance> instance(effect->NewInstance());
    device->mRecording = false;
    DrawManager dm;
    std::vector<vec3<float>> positions(40);
    const unsigned lengths[4] = {10, 10, 10, 10};
    auto draw = [&] {
        dm.mInputAssemblerCount = 1;
        dm.ConstructInputAssembler(nullptr, 0, 40, positions.data(), nullptr, nullptr, nullptr, 0);
        dm.mInputAssemblers[0].mStripSet.Set(lengths, 4, 4);
        dm.ImmediateDraw(*context, static_cast<EPrimitiveType>(5), instance, 1, false);
    };
    draw();
    const unsigned char* scratch = dm.mStripIndexScratch;
    ASSERT_NE(scratch, nullptr);
    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 50; ++i) draw();
    gCounting = false;
    EXPECT_EQ(gAllocations, 0);
    EXPECT_EQ(dm.mStripIndexScratch, scratch);
    dm.RemoveAllDynamicBufferSets(device);
    if (device->DynamicBuffers()) device->DynamicBuffers()->mSharedPool = nullptr;
    effect->Terminate();
}

}  // namespace
}  // namespace devtest
