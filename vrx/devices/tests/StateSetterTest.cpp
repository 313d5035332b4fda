#include <cwchar>
#include <string>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/states/StateCaches.h"
#include "vrx/devices/states/StateSetter.h"

namespace devtest {
namespace {

class Setters : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        cache = device->CacheManager()->RenderStates();
        device->DepthStencilState(static_cast<ADepthStencilState*>(cache->Acquire(Intern(L"ZLess"))), false);
        device->RasterizerState(static_cast<ARasterizerState*>(cache->Acquire(Intern(L"FillCullBack"))),
                                false);
        device->BlendState(static_cast<ABlendState*>(cache->Acquire(Intern(L"BlendOff"))), false);
        device->ClearCalls();
    }
    RenderStateCache* cache = nullptr;
};

TEST_F(Setters, FirstCycleBuildsTheCachedEquivalent) {
    ADepthStencilState* zless = device->DepthStencilState();
    ARasterizerState* raster = device->RasterizerState();
    StateSetter setter(device);
    EXPECT_FALSE(setter.CommitIfValid(false));
    setter.DepthWriteEnable(false);
    setter.CommitNewStates();
    ADepthStencilState* built = device->DepthStencilState();
    ASSERT_NE(built, zless);
    EXPECT_FALSE(built->DepthWriteEnable);
    EXPECT_EQ(built->mChangeMask, 1u << 1);
    EXPECT_GE(built->CacheIndex(), 0);
    EXPECT_EQ(device->RasterizerState(), raster);
    EXPECT_EQ(device->CountCalls("RasterizerState"), 0);
    EXPECT_EQ(device->CountCalls("BlendState"), 0);
    // The captured state itself was never modified.
    EXPECT_TRUE(zless->DepthWriteEnable);
    setter.RestorePreviousState();
    EXPECT_EQ(device->DepthStencilState(), zless);

    // The same cycle again replays the built state without a cache lookup.
    const int count = cache->Count();
    EXPECT_TRUE(setter.CommitIfValid(false));
    EXPECT_EQ(device->DepthStencilState(), built);
    EXPECT_EQ(cache->Count(), count);
    setter.RestorePreviousState();
}

TEST_F(Setters, AForeignChangeRebuildsOnlyThatKind) {
    StateSetter setter(device);
    setter.CommitIfValid(false);
    setter.DepthWriteEnable(false);
    setter.CommitNewStates();
    ADepthStencilState* built = device->DepthStencilState();
    setter.RestorePreviousState();
    device->BlendState(static_cast<ABlendState*>(cache->Acquire(Intern(L"BlendOver"))), false);
    EXPECT_FALSE(setter.CommitIfValid(false));
    EXPECT_TRUE(setter.Valid(1));
    EXPECT_FALSE(setter.Valid(2));
    setter.DepthEnable(false);  // ignored: the depth-stencil kind replays
    setter.SourceBlend(0, eBlendSrcAlpha);
    setter.CommitNewStates();
    EXPECT_EQ(device->DepthStencilState(), built);
    EXPECT_TRUE(built->DepthEnable);
    EXPECT_EQ(device->BlendState()->Targets[0].SourceBlend, eBlendSrcAlpha);
    EXPECT_EQ(device->BlendState()->Targets[0].DestinationBlend, eBlendInvSrcAlpha);
    setter.RestorePreviousState();
    EXPECT_EQ(device->BlendState()->Name(), Intern(L"BlendOver"));
}

TEST_F(Setters, SharedStatesAreClonedBeforeTheyChange) {
    auto* over = static_cast<ABlendState*>(cache->Acquire(Intern(L"BlendOver")));
    StateSetter setter(device);
    setter.CommitIfValid(false);
    setter.SetBlendState(over, true);
    setter.SourceBlend(0, eBlendSrcAlpha);
    EXPECT_EQ(over->Targets[0].SourceBlend, eBlendOne);
    ASSERT_NE(setter.PendingBlend(), over);
    EXPECT_EQ(setter.PendingBlend()->Targets[0].SourceBlend, eBlendSrcAlpha);
    // A shared state committed whole needs no cache lookup.
    StateSetter whole(device);
    whole.CommitIfValid(false);
    whole.SetBlendState(over, true);
    const int count = cache->Count();
    whole.CommitNewStates();
    EXPECT_EQ(device->BlendState(), over);
    EXPECT_EQ(cache->Count(), count);
}

TEST_F(Setters, RefusedChanges) {
    StateSetter setter(device);
    // Nothing captured yet: setters do nothing.
    setter.CullMode(eCullNone);
    EXPECT_EQ(setter.PendingRasterizer(), nullptr);
    setter.CommitIfValid(false);
    _SStencilOperation op;
    op.mPass = eStencilReplace;
    setter.StencilFrontFaceOp(nullptr);
    EXPECT_EQ(setter.PendingDepthStencil(), nullptr);
    setter.StencilBackFaceOp(&op);
    ASSERT_NE(setter.PendingDepthStencil(), nullptr);
    EXPECT_EQ(setter.PendingDepthStencil()->BackFace.mPass, eStencilReplace);
    for (int target : {-1, 8, 1 << 30}) {
        setter.SetBlendEnable(target, true);
        setter.SetWriteMask(target, eWriteNone);
        setter.AlphaBlendOperation(target, eBlendOpMax);
    }
    EXPECT_EQ(setter.PendingBlend(), nullptr);
    setter.SetWriteMask(7, eWriteRed);
    ASSERT_NE(setter.PendingBlend(), nullptr);
    EXPECT_EQ(setter.PendingBlend()->Targets[7].WriteMask, eWriteRed);
    EXPECT_EQ(setter.PendingBlend()->mChangeMask, 1u << 9);
}

TEST_F(Setters, EveryFieldSetsItsMaskBit) {
    StateSetter setter(device);
    setter.CommitIfValid(false);
    setter.FillMode(eFillWireframe);
    setter.CullMode(eCullNone);
    setter.ColorInterpolationEnable(false);
    setter.DepthBias(0.25f);
    setter.DepthBiasClamp(1.0f);
    setter.SlopeScaledDepthBias(2.0f);
    setter.DepthClipEnable(false);
    setter.ScissorEnable(true);
    setter.MultisampleEnable(true);
    setter.AntialiasedLineEnable(true);
    setter.PointSize(3.0f);
    EXPECT_EQ(setter.PendingRasterizer()->mChangeMask, 0x7FFu);
    EXPECT_TRUE(setter.PendingRasterizer()->DepthBiasIsFloat);
    setter.DepthBiasBits(4);
    EXPECT_FALSE(setter.PendingRasterizer()->DepthBiasIsFloat);
    setter.BlendFactor(vec4<float>{0.5f, 0.5f, 0.5f, 0.5f});
    setter.AlphaToCoverageEnable(true);
    setter.IndependentBlendEnable(true);
    setter.MultiSampleMask(3);
    setter.DestinationBlend(1, eBlendZero);
    setter.BlendOperation(1, eBlendOpMin);
    setter.AlphaSourceBlend(1, eBlendOne);
    setter.AlphaDestinationBlend(1, eBlendOne);
    setter.AlphaBlendOperation(1, eBlendOpAdd);
    setter.SetBlendEnable(1, true);
    setter.SourceBlend(1, eBlendOne);
    setter.SetWriteMask(1, eWriteAll);
    EXPECT_EQ(setter.PendingBlend()->mChangeMask, 0xFFFu);
    setter.DepthEnable(true);
    setter.DepthWriteEnable(true);
    setter.DepthFunction(eCompareGreater);
    setter.StencilEnable(true);
    setter.StencilReadMask(1);
    setter.StencilWriteMask(2);
    setter.ReferenceStencil(3);
    _SStencilOperation op;
    setter.StencilFrontFaceOp(&op);
    setter.StencilBackFaceOp(&op);
    EXPECT_EQ(setter.PendingDepthStencil()->mChangeMask, 0x1FFu);
    setter.CommitNewStates();
    EXPECT_EQ(device->RasterizerState()->FillMode, eFillWireframe);
    EXPECT_EQ(device->DepthStencilState()->ReferenceStencil, 3);
    EXPECT_EQ(device->BlendState()->MultiSampleMask, 3u);
}

TEST_F(DeviceFixture, RestoreWithoutCaptureSetsTheDefaults) {
    StateSetter setter(device);
    setter.RestorePreviousState();
    EXPECT_EQ(device->RasterizerState(), nullptr);
    EXPECT_EQ(device->CountCalls("RasterizerState null"), 1);
    EXPECT_EQ(device->CountCalls("BlendState null"), 1);
    // A captured null replays as long as the device keeps it.
    EXPECT_FALSE(setter.CommitIfValid(false));
    EXPECT_TRUE(setter.CommitIfValid(false));
}

TEST_F(DeviceFixture, ExtendedSetterCarriesTheAlphaTest) {
    AutoPtr<ADrawContext> context(new ADrawContext(device));
    context->mAlphaTestReference = 0.25f;
    ExtendedStateSetter setter(context);
    EXPECT_FALSE(setter.CommitIfValid(false));
    setter.AlphaTestEnabled(true);
    setter.AlphaTestFunction(eCompareGreater);
    setter.AlphaTestReference(1.5f);
    EXPECT_TRUE(setter.AlphaTestChanged());
    EXPECT_EQ(setter.NewAlphaTestReference(), 0.25f);
    setter.AlphaTestReference(0.75f);
    setter.CommitNewStates();
    EXPECT_TRUE(context->mAlphaTest);
    EXPECT_EQ(context->mAlphaTestFunction, eCompareGreater);
    EXPECT_EQ(context->mAlphaTestReference, 0.75f);
    setter.RestorePreviousState();
    EXPECT_FALSE(context->mAlphaTest);
    EXPECT_EQ(context->mAlphaTestFunction, eCompareAlways);
    EXPECT_EQ(context->mAlphaTestReference, 0.25f);
    // Unchanged context and device: the cycle replays.
    EXPECT_TRUE(setter.CommitIfValid(false));
    setter.RestorePreviousState();
    context->mAlphaTest = true;
    EXPECT_FALSE(setter.CommitIfValid(false));
}

TEST(StateChangeConverter, NamesToCodes) {
    EXPECT_EQ(StateChangeConverter::StringToStateChangeOp(Intern(L"StencilFrontFace")), 32);
    EXPECT_EQ(StateChangeConverter::StringToStateChangeOp(Intern(L"FillMode")), 1);
    EXPECT_EQ(StateChangeConverter::StringToStateChangeOp(Intern(L"AlphaTestReference")), 36);
    EXPECT_EQ(StateChangeConverter::StringToStateChangeOp(Intern(L"Nothing")), 0);
    EXPECT_EQ(StateChangeConverter::StringToStateChangeOp(nullptr), 0);
    struct Case {
        int (*convert)(UString*);
        const wchar_t* name;
        int expected;
    } cases[] = {
        {StateChangeConverter::StringToCullMode, L"Nothing", 1},
        {StateChangeConverter::StringToCullMode, L"ECullBack", 3},
        {StateChangeConverter::StringToFillMode, L"Nothing", 3},
        {StateChangeConverter::StringToFillMode, L"EFillWireFrame", 2},
        {StateChangeConverter::StringToFillMode, L"FILLMODE_FORCE_DWORD", 0x7FFFFFFF},
        {StateChangeConverter::StringToMultiSampleType, L"TwelveSamples", 12},
        {StateChangeConverter::StringToColorWriteEnable, L"RedGreenBlue", 7},
        {StateChangeConverter::StringToColorWriteEnable, L"Nothing", 0},
        {StateChangeConverter::StringToBlend, L"BothInvSourceAlpha", 13},
        {StateChangeConverter::StringToBlend, L"Nothing", 1},
        {StateChangeConverter::StringToBlendOperation, L"ReverseSubtract", 3},
        {StateChangeConverter::StringToCompare, L"GreaterEqual", 7},
        {StateChangeConverter::StringToCompare, L"Nothing", 1},
        {StateChangeConverter::StringToStencilOperation, L"ZeroStencil", 2},
        {StateChangeConverter::StringToStencilOperation, L"DecrementSaturation", 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.convert(Intern(c.name)), c.expected) << std::string(c.name, c.name + wcslen(c.name));
        EXPECT_EQ(c.convert(Intern(c.name)), c.expected);
        EXPECT_EQ(c.convert(nullptr), c.convert(Intern(L"Nothing")));
    }
}

}  // namespace
}  // namespace devtest
