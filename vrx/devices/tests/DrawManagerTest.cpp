// Standard drawing: resolution of the current geometry and effect
// instance, the pass loop, light separation, level-of-detail and layered
// instances, the draw-pass method, and the draw manager's own state.

#include "DrawTestSupport.h"
#include "vrx/devices/effects/GraphicScheme.h"
#include "vrx/devices/effects/LODEffectInstance.h"
#include "vrx/devices/effects/LayeredEffectInstance.h"
#include "vrx/devices/geometry/IndexBufferBuilder.h"

namespace devtest {
namespace {

using Log = std::vector<std::string>;
using DrawManagerTest = DrawFixture;

// Level-of-detail and layered instances with members a test chooses.
class TestLODInstance : public LODEffectInstance {
public:
    using LODEffectInstance::LODEffectInstance;
    EffectInstance* EffectInstanceByLOD(int level) override {
        asked = level;
        return level >= 0 && level < 16 ? members[level] : nullptr;
    }
    EffectInstance* members[16] = {};
    int asked = -1;
};
class TestLayeredInstance : public LayeredEffectInstance {
public:
    using LayeredEffectInstance::LayeredEffectInstance;
    void Draw(ADrawContext&) override { ++draws; }
    int draws = 0;
};

const Log kTwoPasses = {"Activate", "Apply", "Pass 0", "Draw geom 0", "Pass 1", "Draw geom 0", "PassesFinished"};

TEST_F(DrawManagerTest, NewManagerState) {
    const int live = DrawManager::NetObjectCount();
    {
        DrawManager m;
        EXPECT_EQ(DrawManager::NetObjectCount(), live + 1);
        EXPECT_TRUE(m.mPreTransform);
        EXPECT_EQ(m.mIndexSize, 4);
        EXPECT_FALSE(m.mConsolidate || m.mChainConsolidation || m.mConsolidating || m.mMultiStream);
        EXPECT_EQ(m.mWorldMatrix, nullptr);
        ASSERT_NE(m.mIndexBufferBuilder, nullptr);
        VRX::mat4<float> look, ortho;
        ADevMatrix::LookAtMatrix<float>(look, {0, 0, -1}, {0, 0, 0}, {0, 1, 0});
        ADevMatrix::ComputeOrthoProjection<float>(ortho, 1, 1, 0, 2, true);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(m.mBitmapView->Matrix()[i], look.m[i]);
            EXPECT_EQ(m.mBitmapProjection->Matrix()[i], ortho.m[i]);
            EXPECT_EQ(m.mBitmapWorld->Matrix()[i], (i % 5 == 0) ? 1.0f : 0.0f);
        }
        for (SharedMatrix* s : {m.mBitmapView, m.mBitmapProjection, m.mBitmapWorld, m.mSavedView, m.mSavedProjection})
            EXPECT_EQ(s->RefCount(), 1);
        m.VirtualDevice(nullptr);
        m.Clear(0, {0, 0, 0, 0}, 1.0f, 0);
        m.Clear({0, 0}, {1, 1}, 0, {0, 0, 0, 0}, 1.0f, 0);
        EXPECT_TRUE(device->Calls().empty());
        m.VirtualDevice(device);
        EXPECT_NE(device->DynamicBuffers(), nullptr);
    }
    EXPECT_EQ(DrawManager::NetObjectCount(), live);
}

TEST_F(DrawManagerTest, NothingToDrawLeavesTheCachesEmpty) {
    DrawManager::StdDraw(*context);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(context->mRenderGeom, nullptr);
    // A geometry without an instance, an instance without an effect.
    AutoPtr<RenderItem> it(new RenderItem());
    it->RenderGeometry(geometry.Get());
    context->SetRenderItem(it.Get());
    DrawManager::StdDraw(*context);
    EXPECT_TRUE(Calls().empty());
    AutoPtr<EffectInstance> bare(new EffectInstance(0, *device));
    it->EffectInst(bare.Get());
    context->SetRenderItem(it.Get());
    DrawManager::StdDraw(*context);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(DrawManagerTest, StdDrawRunsEveryPassOverTheCurrentGeometry) {
    item = MakeItem();
    context->mGeomLOD = 3;
    item->Draw(*context, true);
    EXPECT_EQ(Calls(), (Log{"Activate", "Apply", "Pass 0", "Draw geom 3", "Pass 1", "Draw geom 3", "PassesFinished"}));
    EXPECT_EQ(context->mRenderGeom, geometry.Get());
    EXPECT_TRUE(context->IsSet(1) && context->IsSet(2));
    EXPECT_EQ(context->mEffectInstance, instance.Get());

    log->Clear();
    effect->mPasses = 0;
    item->Draw(*context, true);
    EXPECT_EQ(Calls(), (Log{"Activate", "Apply", "PassesFinished"}));

    // The context's override wins over the item's instance.
    log->Clear();
    effect->mPasses = 1;
    auto other = std::make_shared<cgtest::CallLog>();
    AutoPtr<cgtest::RecordingEffect> second(new cgtest::RecordingEffect(device, 1, other));
    AutoPtr<EffectInstance> overriding(second->NewInstance());
    context->Invalidate(ADrawContext::kChangeEffectInstance);
    context->mOverrideEffectInstance = overriding.Get();
    DrawManager::StdDraw(*context);
    EXPECT_EQ(other->Calls(), (Log{"Activate", "Apply", "Pass 0", "PassesFinished"}));
    EXPECT_EQ(Calls(), (Log{"Draw geom 3"}));
    context->mOverrideEffectInstance = nullptr;
    second->Terminate();
}

TEST_F(DrawManagerTest, LightSetsSplitTheDrawAndScaleTheUnlitTerms) {
    item = MakeItem();
    effect->mPasses = 1;
    GraphicScheme* scheme = context->ActiveGraphicScheme();
    scheme->SeparateLights(true);
    context->mUnlitScale = 0.5f;
    // No light sets: drawn once as usual.
    item->Draw(*context, true);
    EXPECT_EQ(log->Count("Draw"), 1);
    EXPECT_EQ(geometry->mUnlitScales, (std::vector<float>{0.5f}));

    LightSetList sets;
    sets.Append(new LightSet());
    sets.Append(new LightSet());
    effect->mLightSets = &sets;
    log->Clear();
    geometry->mUnlitScales.clear();
    item->Draw(*context, true);
    EXPECT_EQ(log->Count("Draw"), 2);
    EXPECT_EQ(log->Count("Activate"), 2);
    EXPECT_EQ(geometry->mUnlitScales, (std::vector<float>{0.5f, 0.0f}));
    EXPECT_EQ(context->mUnlitScale, 0.5f);
    EXPECT_EQ(scheme->ActiveLightSet(), nullptr);

    // Without the scheme's flag the sets are not asked for.
    scheme->SeparateLights(false);
    log->Clear();
    item->Draw(*context, true);
    EXPECT_EQ(log->Count("Draw"), 1);
    effect->mLightSets = nullptr;
}

TEST_F(DrawManagerTest, LevelOfDetailInstancesDrawTheirMemberForTheEffectLevel) {
    AutoPtr<TestLODInstance> lod(new TestLODInstance(*device));
    AutoPtr<TestLayeredInstance> layered(new TestLayeredInstance(*effect, 7));
    lod->members[2] = instance.Get();
    lod->members[5] = layered.Get();
    EXPECT_EQ(lod->ClassName(), Intern(L"LODEffectInstance"));
    EXPECT_EQ(layered->ClassName(), Intern(L"LayeredEffectInstance"));
    item = MakeItem();
    item->EffectInst(lod.Get());
    struct Case {
        int level;
        int draws;
        int layeredDraws;
    };
    for (Case c : {Case{2, 2, 0}, Case{5, 0, 1}, Case{9, 0, 0}}) {
        log->Clear();
        layered->draws = 0;
        context->mEffectLOD = c.level;
        item->Draw(*context, true);
        EXPECT_EQ(lod->asked, c.level);
        EXPECT_EQ(log->Count("Draw"), c.draws) << c.level;
        EXPECT_EQ(layered->draws, c.layeredDraws) << c.level;
        if (c.layeredDraws) {
            EXPECT_EQ(log->Count("Activate"), 0);
        }
    }
}

TEST_F(DrawManagerTest, StdDrawPassAppliesAndDrawsOnce) {
    DrawManager::StdDrawPass(*context, *instance);
    EXPECT_TRUE(Calls().empty());
    item = MakeItem();
    context->mGeomLOD = 1;
    item->DrawPass(*context, *instance);
    EXPECT_EQ(Calls(), (Log{"Apply", "Draw geom 1"}));
    EXPECT_EQ(effect->ActiveInstance(), instance.Get());
}

TEST_F(DrawManagerTest, DrawEffectPassesUsesTheEffectForTheContextDevice) {
    DrawManager::DrawEffectPasses(*context, *instance, geometry.Get());
    EXPECT_EQ(Calls(), kTwoPasses);
    DrawManager::DrawEffectPasses(*context, *instance, nullptr);
    EXPECT_EQ(Calls(), kTwoPasses);
    // On another device the instance draws through its effect's counterpart
    // there (a clone sharing the log).
    ACreationParameters parameters(nullptr, Intern(L"RecordingDevice"));
    AVirtualDevice* other = Sys::CreateVirtualDevice(&parameters);
    ASSERT_NE(other, nullptr);
    IRenderEffect* counterpart = instance->GetContextEffect(*other);
    ASSERT_NE(counterpart, nullptr);
    EXPECT_NE(counterpart, effect.Get());
    AutoPtr<ADrawContext> otherContext(new ADrawContext(other));
    log->Clear();
    DrawManager::DrawEffectPasses(*otherContext, *instance, geometry.Get());
    EXPECT_EQ(Calls(), kTwoPasses);
    EXPECT_EQ(effect->CurrentPass(), -1);
}

}  // namespace
}  // namespace devtest
