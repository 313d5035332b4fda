// Draw context: cache bits and change kinds, copying, schemes, matrices with
// locales and device conventions, frustum, view planes and screen mapping.

#include <cmath>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/Material.h"
#include "vrx/devices/shadergen/ShaderStageSet.h"
#include "vrx/objects/GridLocaleStrategy.h"

namespace devtest {
namespace {

bool Bit(ADrawContext& c, int b) { return c.IsSet(b); }

class DrawContextTest : public DeviceFixture {
protected:
    AutoPtr<ADrawContext> Make() { return AutoPtr<ADrawContext>(new ADrawContext(device)); }
    void SetViewport(float l, float t, float r, float b) {
        _Box2 box{{l, t, r, b}};
        device->Viewport(&box);
    }
    void SetTarget(int w, int h) {
        AutoPtr<ATarget> target(new cgtest::TestTarget(device, VRX::Objects::EFORMAT_R8G8B8A8_UNORM, w, h));
        ATarget* list[1] = {target};
        ASSERT_TRUE(device->SetTargets(1, list, nullptr, false, false));
    }
};

TEST_F(DrawContextTest, ConstructionAndChangeKinds) {
    AutoPtr<ADrawContext> c = Make();
    EXPECT_EQ(c->mCacheFlags.load(), 0u);
    EXPECT_FALSE(Bit(*c, 21));
    EXPECT_FALSE(Bit(*c, 50));
    EXPECT_TRUE(c->mDeviceDependentProjection);  // depth does not start from zero
    EXPECT_EQ(c->mAlphaTestFunction, 8);
    EXPECT_EQ(c->mIteratorFilter, 3);
    EXPECT_TRUE(c->mFrustumBox.IsEmpty());

    RecordingErrors errors;
    c->mCacheFlags.store(~0ull);
    c->Invalidate(0);
    EXPECT_EQ(c->mCacheFlags.load(), ~0ull);
    EXPECT_EQ(errors.Count(L"unimplemented drawContext invalidate!"), 1);
    c->Invalidate(ADrawContext::kChangeProjection);
    EXPECT_FALSE(Bit(*c, 22));
    EXPECT_FALSE(Bit(*c, 21));
    EXPECT_TRUE(Bit(*c, 9));
    EXPECT_TRUE(Bit(*c, 12));
    EXPECT_TRUE(Bit(*c, 50));
    c->Invalidate(ADrawContext::kChangeView);
    EXPECT_FALSE(Bit(*c, 50));
    EXPECT_FALSE(Bit(*c, 17));
    EXPECT_TRUE(Bit(*c, 9));
    c->Invalidate(ADrawContext::kChangeRenderItem);
    for (int b : {0, 1, 2, 3, 4, 9, 10, 11, 12, 29, 36, 46, 49, 52, 53}) EXPECT_FALSE(Bit(*c, b)) << b;
    EXPECT_TRUE(Bit(*c, 5));
    c->Invalidate(-1);
    EXPECT_EQ(c->mCacheFlags.load(), 0u);
}

TEST_F(DrawContextTest, CloneKeepsItemBitsAndFreshCaches) {
    AutoPtr<ADrawContext> c = Make();
    AutoPtr<SharedMatrix> view(new SharedMatrix(ADevMatrix::Translation({1, 2, 3})));
    const double absolute[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    c->SetViewMatrix(view, nullptr, absolute);
    c->SetProjMatrix(nullptr);
    c->ViewProjMatrix();
    c->SetBit(1);
    c->SetBit(2);
    AutoPtr<ShaderStageSet> stages(new ShaderStageSet());
    c->LocalShaderStageSet(stages);
    c->mLineWeight = 3.0f;
    int octants[6] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) c->mViewPlaneOctants[i] = octants[i];
    c->AddVoidAttachment(Intern(L"tag"), &octants);

    AutoPtr<TextureInstance> depth(new TextureInstance());
    c->DepthPeelingTexture(depth);
    EXPECT_EQ(depth->RefCount(), 2);

    AutoPtr<ADrawContext> copy(static_cast<ADrawContext*>(c->Clone()));
    EXPECT_EQ(copy->mDepthPeelingTexture, depth.Get());
    EXPECT_EQ(depth->RefCount(), 3);
    EXPECT_TRUE(Bit(*copy, 1));
    EXPECT_TRUE(Bit(*copy, 2));
    EXPECT_TRUE(Bit(*copy, 9));
    EXPECT_TRUE(Bit(*copy, 21));
    EXPECT_TRUE(Bit(*copy, 50));
    EXPECT_FALSE(Bit(*copy, 25));
    EXPECT_NE(copy->MatrixCache(ADrawContext::kViewProj), c->MatrixCache(ADrawContext::kViewProj));
    EXPECT_TRUE(copy->mHasAbsoluteView);
    EXPECT_EQ(copy->mAbsoluteView.m[12], 5.0);
    EXPECT_EQ(copy->InstalledViewMatrix(), view.Get());
    EXPECT_NE(copy->LocalShaderStageSet(), stages.Get());
    EXPECT_NE(copy->LocalShaderStageSet(), nullptr);
    EXPECT_EQ(copy->mLineWeight, 3.0f);
    EXPECT_EQ(copy->mViewPlaneOctants[5], 6);
    EXPECT_NE(copy->mViewPlanes, c->mViewPlanes);
    EXPECT_EQ(copy->GetAttachmentVoidData(Intern(L"tag")), &octants);
}

TEST_F(DrawContextTest, SchemesPlanesAndLevels) {
    AutoPtr<ADrawContext> c = Make();
    GraphicScheme* global = c->ActiveGraphicScheme();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(c->GlobalGraphicScheme(), global);
    EXPECT_EQ(c->ActiveGraphicScheme(), global);
    AutoPtr<GraphicScheme> local(new GraphicScheme());
    c->LocalGraphicScheme(local);
    EXPECT_EQ(c->ActiveGraphicScheme(), local.Get());

    // The empty scheme is made once, also when first asked from many threads.
    ADrawContext::ClearEmptyGraphicScheme();
    std::vector<GraphicScheme*> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = ADrawContext::EmptyGraphicScheme(); });
    for (auto& t : threads) t.join();
    for (auto* s : seen) EXPECT_EQ(s, seen[0]);
    ADrawContext::ClearEmptyGraphicScheme();

    AutoPtr<XPlaneSet<float>> planes(new XPlaneSet<float>(2, nullptr));
    c->ClippingPlanes(planes);
    EXPECT_EQ(c->mClippingPlanesSingle, planes.Get());
    EXPECT_EQ(c->mClippingPlanesDouble, nullptr);
    c->ClippingPlanes(nullptr);
    EXPECT_EQ(c->mClippingPlanes, nullptr);
    EXPECT_EQ(c->mClippingPlanesSingle, nullptr);

    EXPECT_EQ(ADrawContext::DefaultLODforDeviceCB(8.0f), 1.0f);
    EXPECT_EQ(ADrawContext::DefaultLODforDeviceCB(8.5f), 4.0f);
    EXPECT_EQ(ADrawContext::DefaultLODforDeviceCB(NAN), 4.0f);
}

TEST_F(DrawContextTest, FrameCallbacksRunInOrder) {
    AutoPtr<ADrawContext> c = Make();
    std::vector<int> calls;
    auto cb = [](void* user, ADrawContext&, void* data) {
        static_cast<std::vector<int>*>(user)->push_back(*static_cast<int*>(data));
    };
    c->mBeginFrameCBs.Add(cb, &calls);
    c->mBeginFrameCBs.Add(cb, &calls);
    int value = 7;
    c->BeginFrame(&value);
    c->EndFrame(&value);
    EXPECT_EQ(calls, (std::vector<int>{7, 7}));
}

TEST_F(DrawContextTest, MissingViewReportsEveryComputation) {
    AutoPtr<ADrawContext> c = Make();
    RecordingErrors errors;
    const ADevMatrix& v = c->ViewMatrix()->Matrix();
    EXPECT_EQ(v(3, 3), 1.0f);
    EXPECT_EQ(errors.Count(L"get view matrix without set"), 1);
    c->Invalidate(ADrawContext::kChangeWorldLocale);
    c->ViewMatrix();
    EXPECT_EQ(errors.Count(L"get view matrix without set"), 2);
}

TEST_F(DrawContextTest, ViewRelativeToTheWorldLocale) {
    GridLocaleStrategy* strategy = GridLocaleStrategy::Create(100.0);
    ALocale* far = strategy->FindLocale(vec3<double>{1050, 0, 0});
    ALocale* near = strategy->FindLocale(vec3<double>{10, 0, 0});
    ASSERT_NE(far, near);
    AutoPtr<ADrawContext> c = Make();
    AutoPtr<SharedMatrix> view(new SharedMatrix(ADevMatrix::Translation({1, 0, 0})));
    c->SetViewMatrix(view, near);
    c->mWorldLocale = near;
    c->Invalidate(ADrawContext::kChangeWorldLocale);
    EXPECT_EQ(c->ViewMatrix()->Matrix()(3, 0), 1.0f);
    // The same world point in the far locale is 1000 units nearer its origin.
    c->mWorldLocale = far;
    c->Invalidate(ADrawContext::kChangeWorldLocale);
    const vec3<double> nearOrigin = static_cast<GridLocaleStrategy::GridLocale*>(near)->Origin();
    const vec3<double> farOrigin = static_cast<GridLocaleStrategy::GridLocale*>(far)->Origin();
    EXPECT_FLOAT_EQ(c->ViewMatrix()->Matrix()(3, 0), static_cast<float>(1.0 + (farOrigin.x - nearOrigin.x)));
    strategy->Delete();
}

TEST_F(DrawContextTest, DeviceDependentProjection) {
    {
        AutoPtr<ADrawContext> c = Make();  // pixel centre 0.5, depth from -1
        c->SetViewMatrix(nullptr, nullptr);
        c->SetProjMatrix(nullptr);
        const ADevMatrix& p = c->DeviceDependentProjMatrix()->Matrix();
        EXPECT_EQ(p(3, 2), -1.0f);
        EXPECT_EQ(p(3, 3), 1.0f);
        EXPECT_EQ(p(2, 2), 2.0f);
        EXPECT_EQ(p(2, 3), 0.0f);
        EXPECT_EQ(c->DeviceDependentViewProjMatrix()->Matrix()(3, 2), -1.0f);
    }
    {
        device->TestCaps().mPixelCenter = 0.0f;
        SetViewport(0, 0, 800, 600);
        AutoPtr<ADrawContext> c = Make();
        c->SetProjMatrix(nullptr);
        const ADevMatrix& p = c->DeviceDependentProjMatrix()->Matrix();
        EXPECT_FLOAT_EQ(p(3, 0), -1.0f / 800);
        EXPECT_FLOAT_EQ(p(3, 1), 1.0f / 600);
    }
    {
        device->TestCaps().mPixelCenter = 0.5f;
        device->TestCaps().mDepthFromZero = true;
        AutoPtr<ADrawContext> c = Make();
        EXPECT_FALSE(c->mDeviceDependentProjection);
        c->SetViewMatrix(nullptr, nullptr);
        c->SetProjMatrix(nullptr);
        EXPECT_EQ(c->DeviceDependentViewProjMatrix(), c->ViewProjMatrix());
        EXPECT_EQ(c->DeviceDependentProjMatrix(), c->ProjMatrix());
    }
}

TEST_F(DrawContextTest, WorldMatrixWithOffsetNeverWritesTheSharedIdentity) {
    AutoPtr<ADrawContext> c = Make();
    c->SetWorldMatrix(nullptr);
    EXPECT_EQ(c->mWorldMatrix, SharedMatrix::Identity());
    ADevMatrix m = ADevMatrix::Translation({10, 20, 30});
    m(0, 2) = 5.0f;
    c->SetWorldMatrixWithOffset(&m, {1, 2, 3});
    const ADevMatrix& w = c->CurrentWorldMatrix()->Matrix();
    EXPECT_EQ(w(3, 0), 11.0f);
    EXPECT_EQ(w(3, 1), 22.0f);
    EXPECT_EQ(w(3, 2), 3.0f);
    EXPECT_EQ(w(0, 2), 0.0f);
    EXPECT_TRUE(Bit(*c, 9));
    const ADevMatrix& id = SharedMatrix::Identity()->Matrix();
    EXPECT_EQ(id(3, 0), 0.0f);
    EXPECT_EQ(id(0, 2), 0.0f);
    EXPECT_EQ(id(2, 2), 1.0f);
}

TEST_F(DrawContextTest, ViewportQueriesAndReports) {
    SetTarget(800, 600);
    SetViewport(10, 20, 810, 620);
    AutoPtr<ADrawContext> c = Make();
    EXPECT_EQ(c->ViewportSize().x, 790);
    EXPECT_EQ(c->ViewportSize().y, 580);
    EXPECT_EQ(c->ViewportOrigin().x, 10);
    EXPECT_EQ(c->ViewportOrigin().y, 20);
    EXPECT_EQ(c->TargetSize().x, 800);

    RecordingErrors errors;
    AutoPtr<ADrawContext> none(new ADrawContext(nullptr));
    EXPECT_EQ(none->ViewportSize().x, 0);
    EXPECT_EQ(errors.Count(L"no virtual device"), 1);
    // A viewport of height 0 is refused by the mapping operations.
    SetViewport(0, 0, 100, 0);
    c->SetViewMatrix(nullptr, nullptr);
    c->SetProjMatrix(nullptr);
    vec3<float> o{1, 1, 1}, d{1, 1, 1};
    c->ScreenPointToWorldRay(o, d, 5, 5);
    EXPECT_EQ(d.x, 0.0f);
    vec2<float> pixel{3, 3};
    EXPECT_FALSE(c->WorldPointToScreenPoint({0, 0, 0}, pixel));
    EXPECT_EQ(c->WidthToScreen(1.0f), 0.0f);
    EXPECT_EQ(errors.Count(L"bad target size = 0"), 3);
}

TEST_F(DrawContextTest, FrustumRaysAndPixels) {
    SetViewport(0, 0, 100, 100);
    AutoPtr<ADrawContext> c = Make();
    c->SetViewMatrix(nullptr, nullptr);
    c->SetProjMatrix(nullptr);
    const SBox3& box = c->FrustumBox();
    EXPECT_EQ(box.mMin.x, -1.0);
    EXPECT_EQ(box.mMin.z, 0.0);
    EXPECT_EQ(box.mMax.y, 1.0);
    EXPECT_EQ(box.mMax.z, 1.0);
    EXPECT_TRUE(Bit(*c, 8));

    vec3<float> origin, direction;
    c->ScreenPointToWorldRay(origin, direction, 50, 50);
    EXPECT_EQ(origin.x, 0.0f);
    EXPECT_EQ(origin.y, 0.0f);
    EXPECT_EQ(direction.z, 1.0f);
    vec2<float> pixel;
    EXPECT_TRUE(c->WorldPointToScreenPoint({0, 0, 0.5f}, pixel));
    EXPECT_EQ(pixel.x, 50.0f);
    EXPECT_FALSE(c->WorldPointToScreenPoint({1, 0, 0.5f}, pixel));  // right edge: x == w
    EXPECT_FLOAT_EQ(c->WidthToScreen(0.5f), 25.0f);
}

TEST_F(DrawContextTest, ViewPlanesAndScissor) {
    SetViewport(0, 0, 100, 100);
    AutoPtr<ADrawContext> c = Make();
    c->SetViewMatrix(nullptr, nullptr);
    c->SetProjMatrix(nullptr);
    c->ComputeViewPlanes();
    const XPlane<float>& left = c->mViewPlanes->Plane(1);
    EXPECT_NEAR(left.A(), 1.0f, 1e-6);
    EXPECT_NEAR(left.D(), 1.0f, 1e-6);
    EXPECT_EQ(c->mViewPlaneOctants[1], 7);
    EXPECT_EQ(c->mViewPlaneOctants[2], 6);
    // Near plane z = 0 nudged outward: the origin is inside.
    EXPECT_GE(c->mViewPlanes->Plane(0).Evaluate({0, 0, 0}), 0.0f);

    // Scissor on the right half: the left plane moves to the centre line.
    ARasterizerState* rs = new ARasterizerState(device);
    rs->ScissorEnable = true;
    device->RasterizerState(rs, true);
    _Box2 scissor{{50, 0, 100, 100}};
    device->ScissorBox(&scissor);
    c->Invalidate(ADrawContext::kChangeProjection);
    c->Invalidate(ADrawContext::kChangeView);
    c->SetViewMatrix(nullptr, nullptr);
    c->SetProjMatrix(nullptr);
    c->ComputeViewPlanes();
    EXPECT_NEAR(c->mViewPlanes->Plane(1).Evaluate({0, 0.3f, 0.5f}), 0.0f, 1e-5);
    EXPECT_NEAR(c->mViewPlanes->Plane(2).Evaluate({1, 0.3f, 0.5f}), 0.0f, 1e-5);
    device->RasterizerState(nullptr, true);
}

TEST_F(DrawContextTest, CachesFilledByManyThreadsAgree) {
    AutoPtr<ADrawContext> c = Make();
    AutoPtr<SharedMatrix> view(new SharedMatrix(ADevMatrix::Rotation(1, 0.5f)));
    c->SetViewMatrix(view, nullptr);
    c->SetProjMatrix(nullptr);
    std::vector<SharedMatrix*> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = c->ViewProjInverse(); });
    for (auto& t : threads) t.join();
    for (auto* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_NEAR(seen[0]->Matrix()(0, 0), std::cos(0.5f), 1e-6);
}

}  // namespace
}  // namespace devtest
