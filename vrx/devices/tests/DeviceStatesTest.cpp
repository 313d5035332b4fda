#include <cmath>
#include <limits>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/states/StateCaches.h"
#include "vrx/devices/states/StockStates.h"

namespace devtest {
namespace {

// A native object whose deletion is counted.
class CountedWrapper : public DeviceObjectWrapper {
public:
    explicit CountedWrapper(int* deleted) : mDeleted(deleted) {}
    ~CountedWrapper() override { ++*mDeleted; }
    void* Object() const override { return mDeleted; }
    int* mDeleted;
};

TEST(StateValues, RasterizerMaskAndDeviceTakePart) {
    AutoPtr<ARasterizerState> a(new ARasterizerState), b(new ARasterizerState);
    EXPECT_TRUE(a->ValueEquals(b));
    b->mChangeMask = 1;
    EXPECT_FALSE(a->ValueEquals(b));
    EXPECT_FALSE(a->ValueEquals(nullptr));
    b->mChangeMask = 0;
    b->PointSize = std::numeric_limits<float>::quiet_NaN();
    a->PointSize = b->PointSize;
    EXPECT_FALSE(a->ValueEquals(b));
    EXPECT_TRUE(a->ValueEquals(a));
}

TEST_F(DeviceFixture, BoundStatesCompareOnlyWithTheirDeviceOrUnbound) {
    AutoPtr<ARasterizerState> bound(new ARasterizerState(device)), unbound(new ARasterizerState);
    EXPECT_TRUE(bound->ValueEquals(unbound));
    EXPECT_FALSE(unbound->ValueEquals(bound));
    AutoPtr<ASamplerState> s1(new ASamplerState(device)), s2(new ASamplerState);
    EXPECT_TRUE(s2->ValueEquals(s1));
    EXPECT_TRUE(s1->ValueEquals(s2));
}

TEST(StateValues, BlendComparesTargetsAndFactorsAsTheStateSays) {
    AutoPtr<ABlendState> a(new ABlendState), b(new ABlendState);
    b->Targets[3].SourceBlend = eBlendSrcAlpha;
    EXPECT_TRUE(a->ValueEquals(b));
    a->IndependentBlendEnable = b->IndependentBlendEnable = true;
    EXPECT_FALSE(a->ValueEquals(b));
    AutoPtr<ABlendState> c(new ABlendState), d(new ABlendState);
    c->BlendFactor.x = 0.5f;
    d->BlendFactor.x = 0.5000005f;
    EXPECT_TRUE(c->ValueEquals(d));
    d->BlendFactor.x = 0.501f;
    EXPECT_FALSE(c->ValueEquals(d));
    // Alpha factors of an unbound state are its own; targets outside 0 to 7 get the defaults.
    c->Targets[0].AlphaSourceBlend = eBlendDestAlpha;
    EXPECT_EQ(c->AlphaSourceBlend(0), eBlendDestAlpha);
    EXPECT_EQ(c->AlphaSourceBlend(8), eBlendOne);
    EXPECT_EQ(c->AlphaDestinationBlend(-1), eBlendZero);
}

TEST_F(DeviceFixture, AlphaFactorsFollowTheDeviceCaps) {
    AutoPtr<ABlendState> s(new ABlendState(device));
    s->Targets[2].SourceBlend = eBlendSrcColor;
    s->Targets[2].AlphaSourceBlend = eBlendDestAlpha;
    EXPECT_EQ(s->AlphaSourceBlend(2), eBlendDestAlpha);
    device->TestCaps().mSeparateAlphaBlend = false;
    EXPECT_EQ(s->AlphaSourceBlend(2), eBlendSrcColor);
}

TEST_F(DeviceFixture, StatesActivateOnTheContextDevice) {
    RecordingErrors errors;
    AutoPtr<ADrawContext> context(new ADrawContext(device));
    AutoPtr<ASamplerState> sampler(new ASamplerState(device));
    sampler->Name(Intern(L"mine"));
    EXPECT_FALSE(sampler->Activate(*context, false));
    EXPECT_EQ(errors.Count(L"set sampler w/o unit"), 1);
    EXPECT_TRUE(sampler->Activate(*context, ePixelShader, 2, true));
    EXPECT_EQ(device->SamplerState(ePixelShader, 2), sampler.Get());
    EXPECT_EQ(device->CountCalls("SetSamplerState pixel 2 mine force"), 1);
    device->SetSamplerState(ePixelShader, 2, nullptr, false);
    sampler->MaxLOD = 3.0f;
    sampler->SetDefault();
    EXPECT_EQ(sampler->MaxLOD, 16.0f);
    EXPECT_EQ(sampler->Name(), Intern(L"mine"));
    EXPECT_EQ(sampler->ClassName(), Intern(L"ASamplerState"));
}

TEST_F(DeviceFixture, DeviceObjectsBelongToTheirState) {
    int deleted = 0;
    {
        AutoPtr<ADepthStencilState> s(new ADepthStencilState(device));
        s->DeviceObject(new CountedWrapper(&deleted));
        EXPECT_EQ(s->DeviceObject(), &deleted);
        s->DeviceObject(new CountedWrapper(&deleted));
        EXPECT_EQ(deleted, 1);
        AutoPtr<ADepthStencilState> copy(s->Clone());
        EXPECT_EQ(copy->DeviceObject(), nullptr);
        EXPECT_EQ(copy->CacheIndex(), -1);
        EXPECT_EQ(copy->RefCount(), 1);
        s->DisposeResource();
        EXPECT_EQ(deleted, 2);
        s->DeviceObject(new CountedWrapper(&deleted));
    }
    EXPECT_EQ(deleted, 3);
}

TEST_F(DeviceFixture, ResolveTakesOnlyFieldsTheCurrentStateDidNotSet) {
    AutoPtr<ARasterizerState> current(new ARasterizerState(device));
    current->CullMode = eCullFront;
    current->mChangeMask = 1u << 1;
    AutoPtr<ARasterizerState> override(new ARasterizerState(device));
    override->CullMode = eCullNone;
    override->FillMode = eFillWireframe;
    override->mChangeMask = (1u << 0) | (1u << 1);
    ARasterizerState* resolved = current->Resolve(device, override);
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(resolved->CullMode, eCullFront);
    EXPECT_EQ(resolved->FillMode, eFillWireframe);
    EXPECT_EQ(resolved->mChangeMask, 1u << 1);
    EXPECT_GE(resolved->CacheIndex(), 0);
    EXPECT_EQ(current->Resolve(device, override), resolved);
    AutoPtr<ARasterizerState> empty(new ARasterizerState(device));
    EXPECT_EQ(current->Resolve(device, empty), current.Get());

    AutoPtr<ABlendState> blend(new ABlendState(device));
    AutoPtr<ABlendState> over(new ABlendState(device));
    over->Targets[0].WriteMask = eWriteRed;
    over->mChangeMask = 1u << 9;
    ABlendState* b = blend->Resolve(device, over);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Targets[0].WriteMask, eWriteRed);
    AutoPtr<ADepthStencilState> ds(new ADepthStencilState(device));
    AutoPtr<ADepthStencilState> dsOver(new ADepthStencilState(device));
    dsOver->FrontFace.mPass = eStencilReplace;
    dsOver->mChangeMask = 1u << 7;
    EXPECT_EQ(ds->Resolve(device, dsOver)->FrontFace.mPass, eStencilReplace);
}

TEST_F(DeviceFixture, OverridesResolvePushAndRestore) {
    OverrideDeviceState overrides;
    AutoPtr<ADepthStencilState> noDepth(new ADepthStencilState(device));
    noDepth->DepthEnable = false;
    noDepth->mChangeMask = 1;
    AutoPtr<ADepthStencilState> unchanged(new ADepthStencilState(device));
    overrides.DepthStencilState(unchanged);  // mask 0: ignored
    EXPECT_EQ(overrides.mDepthStencil[0], nullptr);
    overrides.DepthStencilState(noDepth);
    EXPECT_EQ(overrides.mDepthStencil[0], noDepth.Get());
    ADepthStencilState* before = device->DepthStencilState();
    overrides.Resolve(*device);
    ASSERT_NE(device->DepthStencilState(), nullptr);
    EXPECT_FALSE(device->DepthStencilState()->DepthEnable);
    EXPECT_EQ(device->StackDepth(1), 1);
    EXPECT_EQ(device->StackDepth(0), 0);
    overrides.Restore(*device);
    EXPECT_EQ(device->DepthStencilState(), before);
    EXPECT_EQ(device->StackDepth(1), 0);
    OverrideDeviceState* copy = static_cast<OverrideDeviceState*>(overrides.Clone());
    EXPECT_TRUE(copy->ValueEquals(&overrides));
    EXPECT_EQ(noDepth->RefCount(), 3);
    delete copy;
    EXPECT_EQ(noDepth->RefCount(), 2);
    EXPECT_GT(overrides.SizeInMemory(1), overrides.SizeInMemory(2));
}

class StockStates : public DeviceFixture {
protected:
    IDeviceState* Stock(const wchar_t* name) { return AcquireRenderState(device, Intern(name)); }
};

TEST_F(StockStates, CachesStartWithEveryStockStateInOrder) {
    RenderStateCache* rs = device->CacheManager()->RenderStates();
    SamplerStateCache* ss = device->CacheManager()->SamplerStates();
    ASSERT_EQ(rs->Count(), StockRenderStateCount());
    for (int i = 0; i < rs->Count(); ++i)
        EXPECT_EQ(rs->GetResource(i)->Name(), Intern(StockRenderStateName(i)));
    ASSERT_EQ(ss->Count(), 21);
    EXPECT_EQ(ss->GetResource(3)->Name(), Intern(L"PointBorderWhite"));
    EXPECT_EQ(ss->GetResource(20)->Name(), Intern(L"AnisotropicMirrorOnceEdge"));
    EXPECT_EQ(Intern(StockRenderStateName(38)), Intern(L"FillZNoBlendNoCull"));
    EXPECT_EQ(Intern(StockRenderStateName(82)), Intern(L"WireNoZBlendOverCullCW"));
    for (int i = 0; i < rs->Count(); ++i) {
        auto* s = static_cast<IDeviceState*>(rs->GetResource(i));
        EXPECT_EQ(s->VirtualDevice(), device);
    }
}

TEST_F(StockStates, ComponentValues) {
    auto* ccw = static_cast<ARasterizerState*>(Stock(L"FillCullCCW"));
    auto* cw = static_cast<ARasterizerState*>(Stock(L"MSAAWireCullCW"));
    ASSERT_TRUE(Sys::FrontIsCounterClockwise());
    EXPECT_EQ(ccw->CullMode, eCullFront);
    EXPECT_EQ(cw->CullMode, eCullBack);
    EXPECT_TRUE(cw->MultisampleEnable);
    EXPECT_EQ(cw->FillMode, eFillWireframe);
    EXPECT_TRUE(static_cast<ARasterizerState*>(Stock(L"FillNoCullScissor"))->ScissorEnable);
    EXPECT_TRUE(static_cast<ABlendState*>(Stock(L"ColorOn"))
                    ->ValueEquals(static_cast<ABlendState*>(Stock(L"BlendOff"))));
    auto* mult = static_cast<ABlendState*>(Stock(L"BlendMultOver"));
    EXPECT_EQ(mult->Targets[0].SourceBlend, eBlendSrcAlpha);
    EXPECT_EQ(mult->Targets[0].AlphaSourceBlend, eBlendOne);
    auto* sub = static_cast<ABlendState*>(Stock(L"BlendReverseSubtract"));
    EXPECT_EQ(sub->Targets[0].AlphaBlendOperation, eBlendOpRevSubtract);
    EXPECT_EQ(static_cast<ABlendState*>(Stock(L"ColorOff"))->Targets[7].WriteMask, eWriteNone);
    auto* zoff = static_cast<ADepthStencilState*>(Stock(L"ZOff"));
    EXPECT_FALSE(zoff->DepthEnable);
    EXPECT_EQ(zoff->DepthFunction, eCompareAlways);
    EXPECT_EQ(zoff->mChangeMask, 0);
    ASamplerState* aniso = AcquireSamplerState(device, Intern(L"AnisotropicWrap"));
    ASSERT_NE(aniso, nullptr);
    EXPECT_EQ(aniso->Filters, 85);
    EXPECT_EQ(aniso->MaxAnisotropy, 1);
    EXPECT_EQ(aniso->VirtualDevice(), device);
    EXPECT_EQ(AcquireSamplerState(device, Intern(L"PointBorderWhite"))->BorderColor.w, 1.0f);
}

TEST_F(StockStates, CombinedStatesNameTheirComponents) {
    auto* combined = static_cast<ABaseRenderState*>(Stock(L"FillZNoWNoColorCullBack"));
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(combined->DeviceStateType(), 7);
    EXPECT_EQ(combined->Rasterizer(), Stock(L"FillCullBack"));
    EXPECT_EQ(combined->DepthStencil(), Stock(L"ZLessNoW"));
    EXPECT_EQ(combined->Blend(), Stock(L"ColorOff"));
    auto* plain = static_cast<ABaseRenderState*>(Stock(L"FillZNoBlendNoCull"));
    EXPECT_EQ(plain->DepthStencil(), nullptr);
    AutoPtr<ADrawContext> context(new ADrawContext(device));
    EXPECT_TRUE(plain->Activate(*context, false));
    EXPECT_EQ(device->RasterizerState(), Stock(L"FillNoCull"));
    EXPECT_EQ(device->DepthStencilState(), device->DefaultDepthStencilState());
    EXPECT_EQ(device->BlendState(), device->DefaultBlendState());
    EXPECT_EQ(plain->SizeInMemory(0), static_cast<int>(sizeof(ARasterizerState)));
}

TEST_F(StockStates, DestroyingACombinedStateDisposesItsComponents) {
    int deleted = 0;
    auto* fill = static_cast<ARasterizerState*>(Stock(L"FillCullFront"));
    fill->DeviceObject(new CountedWrapper(&deleted));
    {
        AutoPtr<CombinedRenderState> combined(
            new CombinedRenderState(device, L"FillCullFront", L"ZOff", nullptr));
        EXPECT_TRUE(combined->Initialize());
        AutoPtr<CombinedRenderState> missing(
            new CombinedRenderState(device, L"NoSuchState", nullptr, nullptr));
        RecordingErrors errors;
        EXPECT_FALSE(missing->Initialize());
        EXPECT_EQ(errors.Count(L"does not exist"), 1);
    }
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(Stock(L"FillCullFront"), fill);
}

TEST(StockWinding, ClockwiseFrontSwapsTheWindingStates) {
    Sys::FrontIsCounterClockwise(false);
    ASSERT_TRUE(Sys::Initialize());
    RenderStateCache* rs = Sys::Caches()->RenderStates();
    EXPECT_EQ(static_cast<ARasterizerState*>(rs->Acquire(Intern(L"FillCullCCW")))->CullMode, eCullBack);
    EXPECT_EQ(static_cast<ARasterizerState*>(rs->Acquire(Intern(L"FillCullCW")))->CullMode, eCullFront);
    Sys::Shutdown();
    Sys::FrontIsCounterClockwise(true);
}

class StateCaches : public DeviceFixture {};

TEST_F(StateCaches, ByValueSharesOneCopyPerSetting) {
    RenderStateCache* rs = device->CacheManager()->RenderStates();
    const int count = rs->Count();
    auto* stock = static_cast<ARasterizerState*>(rs->Acquire(Intern(L"FillNoCull")));
    AutoPtr<ARasterizerState> changed(stock->Clone());
    changed->mChangeMask = 1;
    IDeviceState* first = rs->Acquire(changed.Get());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, stock);
    EXPECT_EQ(first->Name(), Intern(L"FillNoCull"));
    EXPECT_EQ(rs->Acquire(changed.Get()), first);
    EXPECT_EQ(rs->Count(), count + 1);
    EXPECT_EQ(rs->Acquire(Intern(L"FillNoCull")), stock);
    EXPECT_EQ(rs->IndexOf(static_cast<IDeviceState*>(changed.Get())), count);
    // The caller's object never enters the cache.
    EXPECT_EQ(changed->CacheIndex(), -1);
    EXPECT_EQ(changed->RefCount(), 1);
}

TEST_F(StateCaches, RefusedInputs) {
    RecordingErrors errors;
    RenderStateCache* rs = device->CacheManager()->RenderStates();
    EXPECT_EQ(rs->Acquire(static_cast<IDeviceState*>(nullptr)), nullptr);
    EXPECT_EQ(rs->Acquire(rs->Acquire(Intern(L"FillZNoBlendNoCull"))), nullptr);
    EXPECT_EQ(errors.Count(L"Invalid input"), 1);
    AutoPtr<ASamplerState> sampler(new ASamplerState);
    EXPECT_EQ(rs->Acquire(sampler.Get()), nullptr);
    EXPECT_EQ(errors.Count(L"Sampler states object should go to SamplerStateCache"), 1);
    EXPECT_EQ(rs->Acquire(Intern(L"Nothing")), nullptr);
    EXPECT_EQ(errors.Count(L"does not exist"), 1);
    EXPECT_EQ(AcquireSamplerState(device, Intern(L"Nothing")), nullptr);
    EXPECT_EQ(AcquireSamplerState(device, static_cast<UString*>(nullptr)), nullptr);
    EXPECT_EQ(errors.messages.size(), 3u);
}

TEST_F(StateCaches, SamplersByFilterAddressAndValue) {
    SamplerStateCache* ss = device->CacheManager()->SamplerStates();
    const int count = ss->Count();
    ASamplerState* border = AcquireSamplerState(device, static_cast<ETextureFilter>(0), eAddressBorder);
    EXPECT_EQ(border->Name(), Intern(L"PointBorder"));
    ASamplerState* made = AcquireSamplerState(device, static_cast<ETextureFilter>(5), eAddressClamp);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ss->Count(), count + 1);
    EXPECT_EQ(made->VirtualDevice(), device);
    EXPECT_EQ(AcquireSamplerState(device, static_cast<ETextureFilter>(5), eAddressClamp), made);
    AutoPtr<ASamplerState> custom(new ASamplerState);
    custom->LODBias = 1.5f;
    ASamplerState* cached = AcquireSamplerState(device, custom.Get());
    ASSERT_NE(cached, nullptr);
    EXPECT_NE(cached, custom.Get());
    EXPECT_EQ(AcquireSamplerState(device, custom.Get()), cached);
    EXPECT_EQ(ss->Count(), count + 2);
}

TEST_F(StateCaches, SystemWideSamplerCacheUnbindsWhatItAnswers) {
    SamplerStateCache* global = Sys::Caches()->SamplerStates();
    ASamplerState* s = global->Acquire(Intern(L"LinearClamp"));
    ASSERT_NE(s, nullptr);
    s->VirtualDevice(device);
    EXPECT_EQ(global->Acquire(Intern(L"LinearClamp")), s);
    EXPECT_EQ(s->VirtualDevice(), nullptr);
    // The crawl never ages a state out.
    Sys::FrameStamp(100000);
    const int count = global->Count();
    global->FreeCrawl(100, 0);
    global->FreeCrawl(100);
    EXPECT_EQ(global->Count(), count);
    Sys::FrameStamp(0);
}

}  // namespace
}  // namespace devtest
