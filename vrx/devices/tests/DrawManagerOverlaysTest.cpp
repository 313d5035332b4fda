// Box, screen-quad and bitmap drawing: the device's unit cubes and quads,
// the matrices each draw installs, the texture-dependent choice of quad, the
// shared solid instances, light passes and the inputs that draw nothing.

#include <cmath>
#include <limits>
#include <thread>

#include "DrawTestSupport.h"
#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caches/EffectCache.h"
#include "vrx/devices/effects/GraphicScheme.h"
#include "vrx/devices/effects/SolidEffect.h"
#include "vrx/devices/geometry/SimpleMesh.h"

namespace devtest {
namespace {

using Log = std::vector<std::string>;

// What an effect pass saw of the context.
struct PassView {
    ADevMatrix world, view, projection;
    _Box2 viewport;
    const EffectInstance* instance = nullptr;
    const EffectInstance* contextInstance = nullptr;  // as the context reports it
};

class CapturingEffect : public cgtest::RecordingEffect {
public:
    CapturingEffect(AVirtualDevice* device, std::shared_ptr<cgtest::CallLog> log,
                    std::shared_ptr<std::vector<PassView>> seen, bool solid)
        : RecordingEffect(device, 1, std::move(log)), mSeen(std::move(seen)), mSolid(solid) {}
    void ActivatePass(ADrawContext& context, unsigned int pass) override {
        RecordingEffect::ActivatePass(context, pass);
        PassView v;
        v.world = context.CurrentWorldMatrix()->Matrix();
        if (context.InstalledViewMatrix()) v.view = context.InstalledViewMatrix()->Matrix();
        if (context.ProjMatrix()) v.projection = context.ProjMatrix()->Matrix();
        v.viewport = context.VirtualDevice()->Viewport();
        v.instance = ActiveInstance();
        v.contextInstance = DrawManager::CurrentEffectInstance(context);
        mSeen->push_back(v);
    }
    EffectInstance* NewInstance() override {
        if (!mSolid) return RecordingEffect::NewInstance();
        return new SolidEffectInstance(*this, GetNextInstanceID());
    }
    IRenderEffect* CloneEffect(AVirtualDevice& device) override {
        auto* clone = new CapturingEffect(&device, mLog, mSeen, mSolid);
        clone->mLightSets = mLightSets;
        return clone;
    }
    std::shared_ptr<std::vector<PassView>> mSeen;
    bool mSolid;
};

// An instance whose texture slots a test fills.
class TexturedInstance : public EffectInstance {
public:
    using EffectInstance::EffectInstance;
    int TextureCount() const override { return static_cast<int>(mTextures.size()); }
    TextureInstance* Texture(int t) const override { return mTextures[static_cast<size_t>(t)].Get(); }
    std::vector<AutoPtr<TextureInstance>> mTextures;
};

class OverlayTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        capturing = new CapturingEffect(device, log, seen, false);
        drawn = capturing->NewInstance();
    }
    void TearDown() override {
        if (IRenderEffect* active = device->ActiveEffect()) active->Terminate();
        if (capturing) capturing->ActiveInstance(nullptr);
        drawn = nullptr;
        capturing = nullptr;
        DrawFixture::TearDown();
    }
    void SetTarget(int w, int h) {
        target = new cgtest::TestTarget(device, VRX::Objects::EFORMAT_R8G8B8A8_UNORM, w, h);
        ATarget* list[1] = {target.Get()};
        ASSERT_TRUE(device->SetTargets(1, list, nullptr, false, false));
    }
    // Registers a solid test effect under a stock name on the device.
    void RegisterSolid(const wchar_t* name) {
        EffectHashKey key(Intern(name), nullptr, nullptr, 0, kEffectKeyVariant);
        IRenderEffect* made = new CapturingEffect(device, log, seen, true);
        made->Name(Intern(name));
        ASSERT_TRUE(device->CacheManager()->Effects()->Add(&made, key));
    }
    static ADevMatrix Matrix(std::initializer_list<std::pair<int, float>> entries) {
        ADevMatrix m;
        for (auto [i, v] : entries) m[i] = v;
        return m;
    }
    static void ExpectNear(const ADevMatrix& a, const ADevMatrix& b) {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-6f) << "element " << i;
    }
    // The slot whose vertex buffer was bound last (stamped with `stamp`).
    static int StampedSlot(VRX::Objects::ARefCounted* const* slots, int count, int stamp) {
        for (int i = 0; i < count; ++i) {
            auto* mesh = dynamic_cast<SimpleMesh*>(slots[i]);
            if (mesh && mesh->VertexBufferPtr()->FrameStamp() == stamp) return i;
        }
        return -1;
    }
    static std::vector<float> Floats(SimpleMesh* mesh) {
        AVertexBuffer* vb = mesh->VertexBufferPtr();
        const int n = vb->VertexCount() * vb->Format()->Stride();
        const float* p = vb->Map(0, 1, 0, 0, kBufferStateTemporary);
        std::vector<float> out(p, p + n);
        vb->UnMap(0, 0, 0);
        return out;
    }

    std::shared_ptr<std::vector<PassView>> seen = std::make_shared<std::vector<PassView>>();
    AutoPtr<CapturingEffect> capturing;
    AutoPtr<EffectInstance> drawn;
    AutoPtr<ATarget> target;
    DrawManager manager;
};

TEST_F(OverlayTest, UnitCubesAreBuiltOncePerDevice) {
    IRenderGeom* filled = DrawManager::GetBoxData(device, true);
    ASSERT_NE(filled, nullptr);
    IRenderGeom* wire = DrawManager::GetBoxData(device, false);
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(device->Settings().mWireBoxMesh, wire);
    EXPECT_EQ(DrawManager::GetBoxData(device, true), filled);
    EXPECT_EQ(filled->RefCount(), 1);
    EXPECT_EQ(DrawManager::GetBoxData(nullptr, true), nullptr);

    auto* cube = dynamic_cast<SimpleMesh*>(filled);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->PrimitiveType(), 4);
    EXPECT_EQ(cube->PrimitiveCount(), 12);
    EXPECT_EQ(static_cast<unsigned>(cube->VertexFormat()->FormatBits(false)), 0x10003u);
    EXPECT_EQ(cube->IndexBufferPtr()->ElementCount(), 36);
    EXPECT_EQ(cube->IndexBufferPtr()->ElementSizeBytes(), 2);
    EXPECT_TRUE(cube->VertexBufferPtr()->BufferState() & kBufferStateDevice);
    // Every face lies on its side of the unit cube, its normal pointing out,
    // and its triangles wind so that the normal is their cross product.
    const std::vector<float> v = Floats(cube);
    for (int t = 0; t < 12; ++t) {
        const float* a = &v[t * 24];
        const float* b = a + 8;
        const float* c = b + 8;
        int axis = 0;
        for (int k = 0; k < 3; ++k)
            if (a[3 + k] != 0.0f) axis = k;
        const float side = a[3 + axis] > 0 ? 1.0f : 0.0f;
        for (const float* p : {a, b, c}) EXPECT_EQ(p[axis], side) << "triangle " << t;
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        const float dot = n[0] * a[3] + n[1] * a[4] + n[2] * a[5];
        EXPECT_NE(dot, 0.0f) << "triangle " << t;
    }
    auto* lines = dynamic_cast<SimpleMesh*>(wire);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->PrimitiveType(), 2);
    EXPECT_EQ(lines->PrimitiveCount(), 12);
    const std::vector<float> w = Floats(lines);
    ASSERT_EQ(w.size(), 24u * 6);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(w[i * 6 + 5], 1.0f);
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(w[i * 6 + k] == 0.0f || w[i * 6 + k] == 1.0f);
    }
    // Each edge joins corners that differ in one coordinate.
    for (int e = 0; e < 12; ++e) {
        int diff = 0;
        for (int k = 0; k < 3; ++k) diff += w[e * 12 + k] != w[e * 12 + 6 + k];
        EXPECT_EQ(diff, 1) << "edge " << e;
    }
    // Without a device the cubes live in system memory.
    AutoPtr<SimpleMesh> system(DrawManager::CreateWireFrameBox(nullptr));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->VertexBufferPtr()->BufferState() & kBufferStateDevice, 0);
}

TEST_F(OverlayTest, DeviceGeometryIsMadeOnceWhenThreadsAskTogether) {
    std::vector<std::thread> threads;
    std::vector<IRenderGeom*> cubes(8);
    _Box2 unit{{0, 0, 1, 1}};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t]() {
            cubes[static_cast<size_t>(t)] = DrawManager::GetBoxData(device, t % 2 == 0);
            _Box2 box = unit;
            DrawManager::InitScreenQuad(device, box);
        });
    for (auto& t : threads) t.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(cubes[static_cast<size_t>(t)], cubes[static_cast<size_t>(t % 2)]);
    EXPECT_EQ(device->Settings().mFilledBoxMesh->RefCount(), 1);
    EXPECT_EQ(device->Settings().mWireBoxMesh->RefCount(), 1);
    for (auto* quad : device->Settings().mScreenQuadMeshes) {
        ASSERT_NE(quad, nullptr);
        EXPECT_EQ(quad->RefCount(), 1);
    }
}

TEST_F(OverlayTest, BoxesAreDrawnUnderTheirOwnWorldMatrix) {
    struct Case {
        bool applyWorld;
        ADevMatrix expected;
    };
    const ADevMatrix shifted = Matrix({{12, 10.0f}});
    const Case cases[] = {
        {false, Matrix({{0, 3}, {5, 2}, {10, 1}, {12, 1}, {13, 2}, {14, 3}})},
        {true, Matrix({{0, 3}, {5, 2}, {10, 1}, {12, 11}, {13, 2}, {14, 3}})},
    };
    for (const Case& c : cases) {
        AutoPtr<SharedMatrix> world(new SharedMatrix(shifted));
        context->SetWorldMatrix(world.Get());
        item = MakeItem();
        context->SetRenderItem(item.Get());
        context->SetWorldMatrix(world.Get());
        context->CurrentRenderGeom();
        seen->clear();
        device->ClearCalls();
        manager.DrawBox(*context, SBox3({1, 2, 3}, {4, 4, 4}), true, c.applyWorld, *drawn);
        ASSERT_EQ(seen->size(), 1u);
        ExpectNear(seen->front().world, c.expected);
        EXPECT_EQ(seen->front().instance, drawn.Get());
        EXPECT_EQ(device->CountCalls("FinishCommands"), 1);
        EXPECT_GE(device->CountCalls("Draw 4 0 12"), 1);
        // The world values and the geometry come back; the override is gone.
        ExpectNear(context->CurrentWorldMatrix()->Matrix(), shifted);
        EXPECT_EQ(context->mRenderGeom, geometry.Get());
        EXPECT_TRUE(context->IsSet(2));
        EXPECT_EQ(context->mOverrideEffectInstance, nullptr);
        EXPECT_EQ(DrawManager::CurrentEffectInstance(*context), instance.Get());
    }
    // The wire-frame cube with the context's own instance.
    log->Clear();
    device->ClearCalls();
    manager.DrawBox(*context, SBox3({0, 0, 0}, {1, 1, 1}), false, false);
    EXPECT_EQ(log->Count("Pass "), 2);
    EXPECT_EQ(log->Count("Draw"), 0);  // the cube drew, not the item's geometry
    EXPECT_EQ(device->CountCalls("Draw 2 0 12"), 2);
}

TEST_F(OverlayTest, AnEmptyBoxDrawsNothingAndLeavesTheContext) {
    item = MakeItem();
    context->SetRenderItem(item.Get());
    SharedMatrix* world = context->CurrentWorldMatrix();
    const auto flags = context->mCacheFlags.load();
    manager.DrawBox(*context, SBox3(), true, true, *drawn);
    manager.DrawBox(*context, SBox3(), true, true, vec4<float>{1, 0, 0, 1});
    EXPECT_TRUE(seen->empty());
    EXPECT_TRUE(device->Calls().empty());
    EXPECT_EQ(context->CurrentWorldMatrix(), world);
    EXPECT_EQ(context->mCacheFlags.load(), flags);
}

TEST_F(OverlayTest, ColourBoxesShareOneInstancePerDevice) {
    // Without the stock effect there is nothing to draw with.
    manager.DrawBox(*context, SBox3({0, 0, 0}, {1, 1, 1}), true, false, vec4<float>{1, 0, 0, 1});
    EXPECT_TRUE(seen->empty());
    RegisterSolid(L"Stock_Solid");
    std::vector<vec3<float>> colours;
    std::vector<float> opacities;
    for (vec4<float> c : {vec4<float>{1, 0, 0, 0.5f}, vec4<float>{0, 0.25f, 1, 0}}) {
        manager.DrawBox(*context, SBox3({0, 0, 0}, {1, 1, 1}), true, false, c);
        ASSERT_FALSE(seen->empty());
        auto* solid = dynamic_cast<const SolidEffectInstance*>(seen->back().instance);
        ASSERT_NE(solid, nullptr);
        colours.push_back(solid->Color());
        opacities.push_back(solid->Opacity());
    }
    ASSERT_EQ(seen->size(), 2u);
    EXPECT_EQ((*seen)[0].instance, (*seen)[1].instance);
    EXPECT_EQ(colours[0].x, 1.0f);
    EXPECT_EQ(colours[1].y, 0.25f);
    EXPECT_EQ(opacities, (std::vector<float>{0.5f, 0.0f}));
    AutoPtr<EffectInstance> cached =
        device->CacheManager()->EffectInstances()->Acquire(Intern(L"DrawBoxSolidTex"));
    EXPECT_EQ(cached.Get(), (*seen)[0].instance);
}

TEST_F(OverlayTest, ScreenQuadsMapThePixelRectangle) {
    SetTarget(200, 100);
    struct Case {
        vec2<int> origin, size;
        ADevMatrix expected;
    };
    const Case cases[] = {
        {{0, 0}, {200, 100}, Matrix({{14, 0.25f}})},
        {{50, 25}, {100, 50}, Matrix({{0, 0.5f}, {5, 0.5f}, {14, 0.25f}})},
        {{0, 0}, {100, 100}, Matrix({{0, 0.5f}, {12, -0.5f}, {14, 0.25f}})},
    };
    _Box2 unit{{0, 0, 1, 1}};
    for (const Case& c : cases) {
        seen->clear();
        manager.DrawScreenQuad(*context, false, *drawn, c.origin, c.size, 0.25f, false, unit);
        ASSERT_EQ(seen->size(), 1u);
        ExpectNear(seen->front().world, c.expected);
        ExpectNear(seen->front().view, ADevMatrix());
        ExpectNear(seen->front().projection, ADevMatrix());
    }
    // The context keeps the quad's matrices; the instance override is gone.
    EXPECT_TRUE(context->IsSet(50) && context->IsSet(21) && context->IsSet(9));
    EXPECT_EQ(context->mOverrideEffectInstance, nullptr);
    seen->clear();
    manager.DrawScreenQuad(*context, false, *drawn, 0.0f, false);
    ASSERT_EQ(seen->size(), 1u);
    ExpectNear(seen->front().world, ADevMatrix());
}

TEST_F(OverlayTest, AScreenQuadLendsItsInstanceOnlyToAContextWithoutOne) {
    SetTarget(64, 64);
    manager.DrawScreenQuad(*context, false, *drawn, 0.0f, false);
    ASSERT_EQ(seen->size(), 1u);
    EXPECT_EQ(seen->back().contextInstance, drawn.Get());
    EXPECT_EQ(context->mOverrideEffectInstance, nullptr);
    item = MakeItem();
    context->SetRenderItem(item.Get());
    manager.DrawScreenQuad(*context, false, *drawn, 0.0f, false);
    ASSERT_EQ(seen->size(), 2u);
    EXPECT_EQ(seen->back().instance, drawn.Get());
    EXPECT_EQ(seen->back().contextInstance, instance.Get());
}

TEST_F(OverlayTest, ScreenQuadsWithoutPixelsDrawNothing) {
    _Box2 unit{{0, 0, 1, 1}};
    manager.DrawScreenQuad(*context, false, *drawn, 0.0f, false);  // no target
    SetTarget(0, 0);
    manager.DrawScreenQuad(*context, false, *drawn, 0.0f, false);
    SetTarget(64, 64);
    manager.DrawScreenQuad(*context, false, *drawn, {0, 0}, {0, 10}, 0.0f, false, unit);
    manager.DrawScreenQuad(*context, false, *drawn, {0, 0}, {10, -1}, 0.0f, false, unit);
    EXPECT_TRUE(seen->empty());
    EXPECT_EQ(device->CountCalls("Draw"), 0);
}

TEST_F(OverlayTest, ScreenQuadsAreRebuiltOnlyForANewBox) {
    SetTarget(64, 64);
    _Box2 a{{0, 0, 1, 1}}, b{{0.25f, 0.5f, 0.75f, 1}};
    manager.DrawScreenQuad(*context, true, *drawn, {0, 0}, {64, 64}, 0.0f, false, a);
    auto& slots = device->Settings().mScreenQuadMeshes;
    VRX::Objects::ARefCounted* first[3] = {slots[0], slots[1], slots[2]};
    for (auto* s : first) ASSERT_NE(s, nullptr);
    manager.DrawScreenQuad(*context, true, *drawn, {0, 0}, {64, 64}, 0.0f, false, a);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(slots[i], first[i]);
    manager.DrawScreenQuad(*context, true, *drawn, {0, 0}, {64, 64}, 0.0f, false, b);
    for (int i = 0; i < 3; ++i) EXPECT_NE(slots[i], first[i]);
    // Texture coordinates of the flipped (v from the box's maximum at
    // y = -1) and upright quads; positions, normal and the usage-5 value.
    const std::vector<float> flipped = Floats(dynamic_cast<SimpleMesh*>(slots[1]));
    const std::vector<float> upright = Floats(dynamic_cast<SimpleMesh*>(slots[2]));
    ASSERT_EQ(flipped.size(), 54u);
    for (int i = 0; i < 6; ++i) {
        const float* f = &flipped[i * 9];
        const float* u = &upright[i * 9];
        EXPECT_EQ(f[5], 1.0f);
        EXPECT_EQ(f[6], 1.0f);
        EXPECT_EQ(f[7], f[0] < 0 ? 0.25f : 0.75f);
        EXPECT_EQ(f[8], f[1] < 0 ? 1.0f : 0.5f);
        EXPECT_EQ(u[8], u[1] < 0 ? 0.5f : 1.0f);
    }
    const std::vector<float> plain = Floats(dynamic_cast<SimpleMesh*>(slots[0]));
    EXPECT_EQ(plain.size(), 42u);
    EXPECT_EQ(static_cast<AVertexBuffer*>(dynamic_cast<SimpleMesh*>(slots[0])->VertexBufferPtr())->ResourceState() &
                  ~0x100,
              0);
}

TEST_F(OverlayTest, TheQuadFollowsWhatTheTexturesAre) {
    SetTarget(32, 32);
    AutoPtr<cgtest::TestTexture> image(new cgtest::TestTexture(device, VRX::Objects::EFORMAT_R8G8B8A8_UNORM, 4, 4));
    AutoPtr<cgtest::TestTarget> rendered(
        new cgtest::TestTarget(device, VRX::Objects::EFORMAT_R8G8B8A8_UNORM, 4, 4));
    _Box2 unit{{0, 0, 1, 1}};
    DrawManager::InitScreenQuad(device, unit);
    struct Case {
        bool useTexture;
        std::vector<IBaseRaster*> textures;
        int slot;  // 0 plain, 1 flipped, 2 upright
    };
    const Case cases[] = {
        {false, {rendered.Get()}, 0}, {true, {}, 1},          {true, {image.Get()}, 1},
        {true, {rendered.Get()}, 2},  {true, {rendered.Get(), nullptr}, 2}, {true, {rendered.Get(), image.Get()}, 1},
    };
    int stamp = 500;
    for (const Case& c : cases) {
        AutoPtr<TexturedInstance> textured(new TexturedInstance(*capturing, 9));
        for (IBaseRaster* r : c.textures) textured->mTextures.emplace_back(r ? new TextureInstance(r) : nullptr);
        Sys::FrameStamp(++stamp);
        manager.DrawScreenQuadEffect(*context, *textured, c.useTexture);
        EXPECT_EQ(StampedSlot(device->Settings().mScreenQuadMeshes, 3, stamp), c.slot) << c.textures.size();
        capturing->ActiveInstance(nullptr);
    }
    EXPECT_EQ(device->CountCalls("FinishCommands"), 6);
}

TEST_F(OverlayTest, BitmapsAtAPixelPositionRefuseWhatTheyCannotDraw) {
    SetTarget(200, 100);
    RegisterSolid(L"Stock_SolidT");
    AutoPtr<cgtest::TestTexture> image(new cgtest::TestTexture(device, VRX::Objects::EFORMAT_R8G8B8A8_UNORM, 64, 32));
    AutoPtr<cgtest::TestTexture> cube(new cgtest::TestTexture(device, VRX::Objects::EFORMAT_R8G8B8A8_UNORM, 8, 8));
    cube->mTextureType = VRX::Objects::eTextureCube;
    device->ClearCalls();
    RecordingErrors errors;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float opacity : {1.5f, -0.1f, nan}) manager.DrawBitmap(*context, {0, 0}, image.Get(), opacity, true);
    manager.DrawBitmap(*context, {0, 0}, nullptr, 1.0f, true);
    manager.DrawBitmap(*context, {0, 0}, cube.Get(), 1.0f, true);
    EXPECT_TRUE(seen->empty());
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_TRUE(device->Calls().empty());
    manager.DrawBitmap(*context, {0, 0}, image.Get(), 0.0f, true);
    EXPECT_EQ(seen->size(), 1u);
}

TEST_F(OverlayTest, BitmapsAtAPixelPositionPlaceTheImageOneToOne) {
    SetTarget(200, 100);
    RegisterSolid(L"Stock_SolidT");
    AutoPtr<cgtest::TestTexture> image(new cgtest::TestTexture(device, VRX::Objects::EFORMAT_R8G8B8A8_UNORM, 64, 32));
    image->HasAlpha(true);
    image->FirstRowIsTopOfImage(true);
    RecordingErrors errors;
    Sys::FrameStamp(700);
    manager.DrawBitmap(*context, {10, 20}, image.Get(), 0.5f, true);
    EXPECT_EQ(errors.Count(L"get view matrix without set"), 1);
    EXPECT_EQ(errors.Count(L"get view locale without set"), 1);
    EXPECT_EQ(errors.Count(L"get projection matrix without set"), 1);
    ASSERT_EQ(seen->size(), 1u);
    const PassView& v = seen->front();
    ExpectNear(v.world, Matrix({{0, 0.32f}, {5, 0.32f}, {12, -0.45f}, {13, -0.02f}}));
    ExpectNear(v.view, manager.mBitmapView->Matrix());
    ExpectNear(v.projection, manager.mBitmapProjection->Matrix());
    auto* solid = dynamic_cast<const SolidEffectInstance*>(v.instance);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->Opacity(), 0.5f);
    EXPECT_TRUE(solid->TextureAlphaFlag());
    ASSERT_NE(solid->Texture(), nullptr);
    EXPECT_EQ(solid->Texture()->TheTexture(), image.Get());
    EXPECT_NE(solid->Texture()->SamplerState(), nullptr);
    // Blend over for a texture with alpha; the states come back.
    EXPECT_EQ(device->CountCalls("BlendState"), 2);
    EXPECT_EQ(device->CountCalls("FinishCommands"), 0);
    // View and projection are put back (the identity installed for the
    // missing view); the drawn instance stays the context's.
    EXPECT_TRUE(context->IsSet(50));
    ExpectNear(context->InstalledViewMatrix()->Matrix(), ADevMatrix());
    EXPECT_EQ(context->mViewLocale, nullptr);
    EXPECT_EQ(context->mEffectInstance, v.instance);

    // A partly used texture reads only its image through the texture matrix.
    image->mResizeMethod = 2;
    image->mRequestedWidth = 48;
    image->mRequestedHeight = 8;
    image->FirstRowIsTopOfImage(false);
    seen->clear();
    Sys::FrameStamp(701);
    manager.DrawBitmap(*context, {0, 0}, image.Get(), 1.0f, false);
    ASSERT_EQ(seen->size(), 1u);
    solid = dynamic_cast<const SolidEffectInstance*>(seen->front().instance);
    EXPECT_FLOAT_EQ(solid->Texture()->Transform()(0, 0), 0.75f);
    EXPECT_FLOAT_EQ(solid->Texture()->Transform()(1, 1), 0.25f);
    EXPECT_NEAR(seen->front().world[0], 0.24f, 1e-6f);
    // The first row at the top of the image takes the flipped quad.
    EXPECT_EQ(StampedSlot(device->Settings().mBitmapMeshes, 2, 701), 0);
    image->FirstRowIsTopOfImage(true);
    Sys::FrameStamp(702);
    manager.DrawBitmap(*context, {0, 0}, image.Get(), 1.0f, false);
    EXPECT_EQ(StampedSlot(device->Settings().mBitmapMeshes, 2, 702), 1);
}

TEST_F(OverlayTest, OverlaysHonourLightPasses) {
    SetTarget(64, 64);
    RegisterSolid(L"Stock_SolidT");
    AutoPtr<cgtest::TestTexture> image(new cgtest::TestTexture(device, VRX::Objects::EFORMAT_R8G8B8A8_UNORM, 8, 8));
    context->ActiveGraphicScheme()->SeparateLights(true);
    LightSetList sets;
    sets.Append(new LightSet());
    sets.Append(new LightSet());
    _Box2 unit{{0, 0, 1, 1}};
    auto count = [&](auto&& draw) {
        seen->clear();
        draw();
        return static_cast<int>(seen->size());
    };
    auto bitmap = [&]() { manager.DrawBitmap(*context, {0, 0}, image.Get(), 1.0f, false); };
    auto quad = [&]() { manager.DrawScreenQuad(*context, false, *drawn, {0, 0}, {8, 8}, 0.0f, false, unit); };
    EXPECT_EQ(count(bitmap), 1);
    EXPECT_EQ(count(quad), 1);
    // The effects made for the device share these light sets.
    capturing->mLightSets = &sets;
    AutoPtr<EffectInstance> bitmapInstance =
        device->CacheManager()->EffectInstances()->Acquire(Intern(L"DrawMgrSolidTex"));
    ASSERT_NE(bitmapInstance, nullptr);
    static_cast<CapturingEffect*>(bitmapInstance->Effect())->mLightSets = &sets;
    context->mUnlitScale = 1.0f;
    EXPECT_EQ(count(bitmap), 2);
    EXPECT_EQ(count(quad), 2);
    EXPECT_EQ(context->mUnlitScale, 1.0f);
    capturing->mLightSets = nullptr;
    static_cast<CapturingEffect*>(bitmapInstance->Effect())->mLightSets = nullptr;
}

TEST_F(OverlayTest, BitmapsOverARegionMapItOntoTheViewport) {
    _Box2 original{{0, 0, 640, 480}};
    device->Viewport(&original);
    AutoPtr<SharedMatrix> view(new SharedMatrix(Matrix({{12, 5.0f}})));
    context->SetViewMatrix(view.Get(), nullptr);
    context->SetProjMatrix(SharedMatrix::Identity());
    _Box2 viewport{{10, 20, 110, 70}};
    _Box2 region{{0, 0, 10, 20}};
    device->ClearCalls();
    manager.DrawBitmap(*context, viewport, region, *drawn, geometry.Get(), true);
    ASSERT_EQ(seen->size(), 1u);
    ExpectNear(seen->front().world, Matrix({{0, 0.2f}, {5, -0.1f}, {12, -1.0f}, {13, 1.0f}}));
    ExpectNear(seen->front().view, ADevMatrix());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(seen->front().viewport.mValues[i], viewport.mValues[i]);
    EXPECT_EQ(log->Count("Draw geom"), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(device->Viewport().mValues[i], original.mValues[i]);
    EXPECT_EQ(context->InstalledViewMatrix(), view.Get());
    EXPECT_EQ(device->CountCalls("FinishCommands"), 1);
    EXPECT_EQ(context->mEffectInstance, drawn.Get());
    // The state switch pushes and pops around the draw.
    EXPECT_EQ(device->CountCalls("BlendState"), 2);
    // A region of no extent maps nothing.
    seen->clear();
    _Box2 flat{{0, 5, 10, 5}};
    manager.DrawBitmap(*context, viewport, flat, *drawn, geometry.Get(), true);
    EXPECT_TRUE(seen->empty());
}

TEST_F(OverlayTest, SeededOddInputsAlwaysReturn) {
    // Boxes, pixel rectangles, regions, positions and opacities drawn from
    // a seeded generator, with non-finite and extreme values among them:
    // every call returns, restores what it saved, and leaves the references
    // as they were.
    SetTarget(128, 64);
    RegisterSolid(L"Stock_Solid");
    RegisterSolid(L"Stock_SolidT");
    AutoPtr<cgtest::TestTexture> image(new cgtest::TestTexture(device, VRX::Objects::EFORMAT_R8G8B8A8_UNORM, 16, 8));
    item = MakeItem();
    context->SetRenderItem(item.Get());
    AutoPtr<SharedMatrix> view(new SharedMatrix());
    context->SetViewMatrix(view.Get(), nullptr);
    context->SetProjMatrix(view.Get());
    const float odd[] = {0.0f, -1.0f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), 0.5f, 3.0f};
    const int oddInts[] = {0, -1, 1, 64, 128, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    unsigned seed = 12345;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    auto f = [&]() { return odd[next(8)]; };
    auto i = [&]() { return oddInts[next(7)]; };
    context->CurrentRenderGeom();
    const int itemRefs = item->RefCount(), geomRefs = geometry->RefCount();
    for (int round = 0; round < 200; ++round) {
        SBox3 box({f(), f(), f()}, {f(), f(), f()});
        manager.DrawBox(*context, box, next(2) == 0, next(2) == 0, vec4<float>{f(), f(), f(), f()});
        manager.DrawBox(*context, box, next(2) == 0, next(2) == 0, *drawn);
        _Box2 b{{f(), f(), f(), f()}};
        manager.DrawScreenQuad(*context, next(2) == 0, *drawn, {i(), i()}, {i(), i()}, f(), next(2) == 0, b);
        manager.DrawBitmap(*context, {f(), f()}, image.Get(), f(), next(2) == 0);
        _Box2 v{{f(), f(), f(), f()}}, r{{f(), f(), f(), f()}};
        manager.DrawBitmap(*context, v, r, *drawn, next(2) == 0 ? geometry.Get() : nullptr, next(2) == 0);
        ASSERT_EQ(device->StackDepth(0) + device->StackDepth(1) + device->StackDepth(2), 0) << round;
    }
    EXPECT_EQ(context->mOverrideEffectInstance, nullptr);
    EXPECT_EQ(item->RefCount(), itemRefs);
    EXPECT_EQ(geometry->RefCount(), geomRefs);
}

}  // namespace
}  // namespace devtest
