// Light separation: the pass protocol, the unlit scale and the additive
// device states from the second light set on.

#include "DrawTestSupport.h"
#include "vrx/devices/effects/GraphicScheme.h"
#include "vrx/devices/effects/LightSeparator.h"
#include "vrx/devices/states/StateCaches.h"

namespace devtest {
namespace {

class LightSeparatorTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        RenderStateCache* cache = device->CacheManager()->RenderStates();
        device->DepthStencilState(static_cast<ADepthStencilState*>(cache->Acquire(Intern(L"ZLess"))), false);
        device->BlendState(static_cast<ABlendState*>(cache->Acquire(Intern(L"BlendOff"))), false);
        scheme = new GraphicScheme();
    }
    void TearDown() override {
        scheme = nullptr;
        DrawFixture::TearDown();
    }
    void Sets(int n) {
        lists.ClearAllLightSets();
        for (int i = 0; i < n; ++i) lists.Append(new LightSet());
        effect->mLightSets = &lists;
    }
    LightSetList lists;
    AutoPtr<GraphicScheme> scheme;
};

TEST_F(LightSeparatorTest, WithoutListsEveryQueryAnswersOnePass) {
    LightSeparator s;
    EXPECT_TRUE(s.IsFirstPass());
    EXPECT_EQ(s.UnlitScale(), 0.0f);
    EXPECT_TRUE(s.Terminated());
    EXPECT_FALSE(s.BeginPass(*device));
    EXPECT_FALSE(s.InitLightPasses(nullptr, instance.Get()));
    EXPECT_FALSE(s.InitLightPasses(scheme.Get(), nullptr));
    EXPECT_FALSE(s.InitLightPasses(scheme.Get(), instance.Get()));  // the effect makes no list
    Sets(0);
    EXPECT_FALSE(s.InitLightPasses(scheme.Get(), instance.Get()));
    s.NextPass();
    EXPECT_EQ(s.Pass(), 0);
    EXPECT_EQ(s.ClassName(), Intern(L"LightSeparator"));
    EXPECT_EQ(s.GetInterface(Intern(L"LightSeparator")), static_cast<IBaseInterface*>(&s));
}

TEST_F(LightSeparatorTest, OneSetDrawsOnceWithTheDeviceStatesAsTheyAre) {
    Sets(1);
    ADepthStencilState* depth = device->DepthStencilState();
    ABlendState* blend = device->BlendState();
    LightSeparator s;
    ASSERT_TRUE(s.InitLightPasses(scheme.Get(), instance.Get()));
    EXPECT_FALSE(s.Terminated());
    EXPECT_TRUE(s.BeginPass(*device));
    EXPECT_EQ(s.UnlitScale(), 1.0f);
    EXPECT_EQ(device->DepthStencilState(), depth);
    EXPECT_EQ(device->BlendState(), blend);
    s.EndPass();
    EXPECT_EQ(scheme->ActiveLightSet(), nullptr);
    s.NextPass();
    EXPECT_TRUE(s.Terminated());
    s.NextPass();
    EXPECT_EQ(s.Pass(), 1);
}

TEST_F(LightSeparatorTest, LaterPassesAddOntoTheFirstAndTheLastRestores) {
    Sets(3);
    scheme->SeparateLights(true);
    ADepthStencilState* depth = device->DepthStencilState();
    ABlendState* blend = device->BlendState();
    LightSeparator s;
    ASSERT_TRUE(s.InitLightPasses(scheme.Get(), instance.Get()));
    std::vector<float> scales;
    for (int pass = 0; !s.Terminated(); ++pass) {
        ASSERT_TRUE(s.BeginPass(*device));
        EXPECT_EQ(scheme->ActiveLightSet(), lists[pass]);
        scales.push_back(s.UnlitScale());
        if (pass == 0) {
            EXPECT_EQ(device->DepthStencilState(), depth);
        } else {
            EXPECT_EQ(device->DepthStencilState()->DepthFunction, eCompareEqual);
            const BlendTarget& t = device->BlendState()->Targets[0];
            EXPECT_TRUE(t.BlendEnable);
            EXPECT_EQ(t.SourceBlend, eBlendOne);
            EXPECT_EQ(t.DestinationBlend, eBlendOne);
            EXPECT_EQ(t.BlendOperation, eBlendOpAdd);
            EXPECT_EQ(t.WriteMask, eWriteRGB);
        }
        s.EndPass();
        s.NextPass();
    }
    EXPECT_EQ(scales, (std::vector<float>{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(device->DepthStencilState(), depth);
    EXPECT_EQ(device->BlendState(), blend);
}

TEST_F(LightSeparatorTest, ATargetThatBlendsKeepsItsSourceFactor) {
    Sets(2);
    device->BlendState(static_cast<ABlendState*>(device->CacheManager()->RenderStates()->Acquire(Intern(L"BlendOver"))),
                       false);
    const EBlend source = device->BlendState()->Targets[0].SourceBlend;
    ASSERT_TRUE(device->BlendState()->Targets[0].BlendEnable);
    LightSeparator s;
    ASSERT_TRUE(s.InitLightPasses(scheme.Get(), instance.Get()));
    s.BeginPass(*device);
    s.EndPass();
    s.NextPass();
    ASSERT_TRUE(s.BeginPass(*device));
    EXPECT_EQ(device->BlendState()->Targets[0].SourceBlend, source);
    EXPECT_EQ(device->BlendState()->Targets[0].DestinationBlend, eBlendOne);
    s.EndPass();
}

TEST_F(LightSeparatorTest, CopiesKeepThePassAndStartAFreshStateSetter) {
    Sets(2);
    LightSeparator s;
    ASSERT_TRUE(s.InitLightPasses(scheme.Get(), instance.Get()));
    s.NextPass();
    const int live = LightSeparator::NetObjectCount();
    std::unique_ptr<LightSeparator> copy(static_cast<LightSeparator*>(s.Clone()));
    EXPECT_EQ(LightSeparator::NetObjectCount(), live + 1);
    EXPECT_EQ(copy->Pass(), 1);
    EXPECT_EQ(copy->LightSets(), &lists);
    EXPECT_FALSE(copy->IsFirstPass());
}

}  // namespace
}  // namespace devtest
