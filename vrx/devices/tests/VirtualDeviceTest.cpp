#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/states/DeviceStates.h"

namespace devtest {
namespace {

using cgtest::TestEffect;
using cgtest::TestTarget;
using cgtest::TestTexture;
using cgtest::TestVertexFormat;

using VirtualDevice = DeviceFixture;

TEST_F(VirtualDevice, DefaultStateTerminatesTheEffectAndResetsBindings) {
    TestEffect effect;
    device->ActiveEffect(&effect);
    device->TestCaps().mMaxTextures = 1000;  // more than the 128 slots there are
    EXPECT_TRUE(device->SetDefaultState());
    EXPECT_EQ(effect.mTerminated, 1);
    EXPECT_EQ(device->ActiveEffect(), nullptr);
    EXPECT_EQ(device->RasterizerState(), device->DefaultRasterizerState());
    EXPECT_EQ(device->CountCalls("RasterizerState null force"), 1);
    EXPECT_EQ(device->CountCalls("Viewport null"), 1);
    EXPECT_EQ(device->CountCalls("DepthRange 0 1"), 1);
}

TEST_F(VirtualDevice, StateStacks) {
    ARasterizerState* fill =
        static_cast<ARasterizerState*>(AcquireRenderState(device, Intern(L"FillNoCull")));
    ASSERT_NE(fill, nullptr);
    device->RasterizerState(fill, false);
    EXPECT_TRUE(device->PushRasterizerState());
    device->RasterizerState(nullptr, false);
    EXPECT_TRUE(device->PopRasterizerState(false));
    EXPECT_EQ(device->RasterizerState(), fill);
    EXPECT_EQ(device->StackDepth(0), 0);
    // Popping an empty stack sets the null state.
    EXPECT_TRUE(device->PopBlendState(false));
    EXPECT_EQ(device->BlendState(), nullptr);
    EXPECT_EQ(device->StackDepth(2), 0);
    device->PushDepthStencilState();
    device->PushDepthStencilState();
    device->ClearDepthStencilStack();
    EXPECT_EQ(device->StackDepth(1), 0);
    EXPECT_EQ(device->DepthStencilState(), device->DefaultDepthStencilState());
}

TEST_F(VirtualDevice, TargetValidation) {
    AutoPtr<TestTarget> colour(new TestTarget(device, EFORMAT_B8G8R8A8, 64, 32));
    AutoPtr<TestTarget> colour2(new TestTarget(device, EFORMAT_R16G16B16A16_FLOAT, 64, 32));
    AutoPtr<TestTarget> otherQuality(new TestTarget(device, EFORMAT_B8G8R8A8, 64, 32, 1, 2));
    AutoPtr<TestTarget> depth(new TestTarget(device, EFORMAT_D24S8, 64, 32));
    AutoPtr<TestTarget> depth16(new TestTarget(device, EFORMAT_D16, 64, 32));
    AutoPtr<TestTarget> colourDepth(new TestTarget(device, EFORMAT_D32_FLOAT, 64, 32));
    AutoPtr<TestTarget> refusing(new TestTarget(device, EFORMAT_B8G8R8A8, 64, 32));
    refusing->mActivateAnswer = false;
    ATarget* nine[9];
    for (ATarget*& t : nine) t = colour;
    device->TestCaps().mMaxTargets = 16;
    struct Case {
        int count;
        std::vector<ATarget*> targets;
        bool nullArray;
        ATarget* depth;
        bool expected;
    } cases[] = {
        {0, {}, true, nullptr, true},
        {0, {colour}, false, nullptr, false},
        {0, {}, true, depth, false},
        {1, {colour}, false, depth, true},
        {2, {colour, colour2}, false, nullptr, true},
        {2, {colour, otherQuality}, false, nullptr, false},
        {1, {colourDepth}, false, nullptr, false},
        {1, {colour}, false, depth16, false},
        {1, {refusing}, false, nullptr, false},
        {-1, {colour}, false, nullptr, false},
        {1, {}, true, nullptr, false},
        {2, {nullptr, colour}, false, nullptr, true},
    };
    for (const Case& c : cases) {
        std::vector<ATarget*> array = c.targets;
        ATarget** targets = c.nullArray ? nullptr : array.data();
        EXPECT_EQ(device->SetTargets(c.count, targets, c.depth, false, true), c.expected) << c.count;
    }
    // More than eight colour targets never fit, whatever the caps say.
    EXPECT_FALSE(device->SetTargets(9, nine, nullptr, false, true));
    device->TestCaps().mMaxTargets = 1;
    EXPECT_FALSE(device->SetTargets(2, nine, nullptr, false, true));
    // Views are not supported by the base.
    EXPECT_FALSE(device->SetTargetsAndUnorderedAccessViews(1, nine, nullptr, 1, nullptr, nullptr));
    // Passing targets are stamped with the frame.
    Sys::FrameStamp(41);
    EXPECT_TRUE(device->SetTargets(1, nine, depth, false, true));
    EXPECT_EQ(colour->FrameStamp(), 41);
    EXPECT_EQ(depth->FrameStamp(), 41);
    device->SetTargets(0, nullptr, nullptr, false, true);
}

TEST_F(VirtualDevice, FramesAndScenes) {
    Sys::FrameStamp(7);
    EXPECT_FALSE(device->EndFrame());
    EXPECT_EQ(Sys::FrameStamp(), 7);
    EXPECT_TRUE(device->BeginFrame());
    EXPECT_FALSE(device->BeginFrame());
    EXPECT_TRUE(device->BeginScene());
    EXPECT_FALSE(device->EndFrame());
    const unsigned int scenes = device->SceneCounter();
    TestEffect effect;
    device->ActiveEffect(&effect);
    EXPECT_TRUE(device->EndScene(true));
    EXPECT_EQ(device->SceneCounter(), scenes + 1);
    EXPECT_EQ(effect.mTerminated, 1);
    device->RasterizerState(device->DefaultRasterizerState(), false);
    device->DefaultRasterizerState()->FrameStamp(0);
    EXPECT_TRUE(device->EndFrame());
    EXPECT_EQ(Sys::FrameStamp(), 8);
    EXPECT_EQ(device->DefaultRasterizerState()->FrameStamp(), 7);
}

TEST_F(VirtualDevice, InvalidDeviceReports) {
    RecordingErrors errors;
    TestEffect effect;
    device->ActiveEffect(&effect);
    device->Invalidate();
    device->ActiveEffect(nullptr);
    EXPECT_EQ(device->ActiveEffect(), &effect);
    EXPECT_FALSE(device->ValidateVertexFormats());
    EXPECT_TRUE(device->SetDefaultState());
    EXPECT_EQ(errors.Count(L"Virtual device now is invalid!"), 3);
}

TEST_F(VirtualDevice, TextureFitting) {
    RecordingDeviceCaps& caps = device->TestCaps();
    caps.mMaxTextureSize = vec3<int>{4096, 2048, 1};
    struct Case {
        int arbitrary;
        vec2<int> requested;
        int budget;
        EFormat format;
        int flags;
        vec2<int> result;
    } cases[] = {
        {0, {300, 200}, 0, EFORMAT_B8G8R8A8, 1, {512, 256}},
        {0, {1, 1}, 0, EFORMAT_B8G8R8A8, 1, {2, 2}},
        {2, {300, 200}, 0, EFORMAT_B8G8R8A8, 0, {300, 200}},
        {2, {8192, 8192}, 0, EFORMAT_B8G8R8A8, 2, {2048, 2048}},
        {2, {8192, 1024}, 0, EFORMAT_B8G8R8A8, 2, {4096, 512}},
        {0, {1024, 1024}, 1 << 20, EFORMAT_B8G8R8A8, 3, {512, 512}},
        // Formats without a texel size have no budget to fit, and never divide by it.
        {0, {1024, 1024}, 1 << 20, EFORMAT_UNKNOWN, 0, {1024, 1024}},
        {0, {1024, 1024}, 1 << 20, EFORMAT_DONTCARE, 0, {1024, 1024}},
        {0, {1024, 1024}, 1 << 20, static_cast<EFormat>(90), 0, {1024, 1024}},
        // Sizes of 0 or less, and sizes whose power of two does not fit, are refused.
        {0, {0, 16}, 0, EFORMAT_B8G8R8A8, -1, {5, 5}},
        {0, {16, -1}, 0, EFORMAT_B8G8R8A8, -1, {5, 5}},
        {0, {INT_MAX, 16}, 0, EFORMAT_B8G8R8A8, -1, {5, 5}},
        {2, {INT_MAX, 16}, 1 << 20, EFORMAT_B8G8R8A8, 2, {4096, 1}},
    };
    for (const Case& c : cases) {
        caps.mArbitrarySize = c.arbitrary;
        vec2<int> result{5, 5};
        EXPECT_EQ(device->ResizeTextureDimension(c.format, eTexture2D, c.requested, c.budget, result),
                  c.flags)
            << c.requested.x << "x" << c.requested.y;
        EXPECT_EQ(result.x, c.result.x) << c.requested.x;
        EXPECT_EQ(result.y, c.result.y) << c.requested.y;
    }
}

TEST_F(VirtualDevice, RegionCopyValidation) {
    AutoPtr<TestTexture> depthTexture(new TestTexture(device, EFORMAT_D32_FLOAT, 64, 64, 1, 0));
    AutoPtr<TestTarget> r32(new TestTarget(device, EFORMAT_R32_FLOAT, 64, 64));
    AutoPtr<TestTarget> r16(new TestTarget(device, EFORMAT_R16_FLOAT, 64, 64));
    AutoPtr<TestTexture> plainTexture(new TestTexture(device, EFORMAT_R32_FLOAT, 64, 64, 1, 3));
    const vec3<int> zero{0, 0, 0}, full{64, 64, 1}, half{32, 32, 1};
    EXPECT_TRUE(device->CopyRasterRegion(depthTexture, 0, zero, full, r32, 0, zero));
    EXPECT_FALSE(device->CopyRasterRegion(depthTexture, 0, zero, full, r16, 0, zero));
    // A texture destination needs a usage or access flags.
    EXPECT_FALSE(device->CopyRasterRegion(r32, 0, zero, full, plainTexture, 0, zero));
    plainTexture->Usage(1);
    EXPECT_TRUE(device->CopyRasterRegion(r32, 0, zero, half, plainTexture, 1, zero));
    EXPECT_FALSE(device->CopyRasterRegion(r32, 0, zero, full, plainTexture, 1, zero));
    // Texture levels wrap by the mip count; a target level is the index.
    EXPECT_TRUE(device->CopyRasterRegion(r32, 0, zero, full, plainTexture, 3, zero));
    EXPECT_FALSE(device->CopyRasterRegion(r32, 32, zero, full, r32, 0, zero));
    EXPECT_FALSE(device->CopyRasterRegion(r32, 0, zero, full, r32, 40, zero));
    EXPECT_TRUE(device->CopyRasterRegion(r32, 1, zero, half, r32, 1, zero));
    EXPECT_FALSE(device->CopyRasterRegion(r32, 0, vec3<int>{-1, 0, 0}, full, r32, 0, zero));
    EXPECT_FALSE(device->CopyRasterRegion(r32, 0, half, zero, r32, 0, zero));
    EXPECT_FALSE(device->CopyRasterRegion(r32, 0, zero, half, r32, 0, vec3<int>{40, 0, 0}));
    EXPECT_FALSE(device->CopyRasterRegion(r32, 0, zero, half, r32, 0, vec3<int>{INT_MAX, 0, 0}));
    EXPECT_FALSE(device->CopyRasterRegion(nullptr, 0, zero, half, r32, 0, zero));
}

TEST_F(VirtualDevice, VertexFormatValidation) {
    AutoPtr<TestVertexFormat> bound(new TestVertexFormat(device, 0x80 | 0x1));
    AutoPtr<TestVertexFormat> needs(new TestVertexFormat(device, 0x100 | 0x1));
    AutoPtr<TestVertexFormat> texcoord(new TestVertexFormat(device, 0x200000));
    EXPECT_FALSE(device->ValidateVertexFormats());
    device->VertexFormat(bound, false);
    EXPECT_FALSE(device->ValidateVertexFormats());  // no active effect
    TestEffect effect;
    effect.mRequired = needs;
    device->ActiveEffect(&effect);
    EXPECT_TRUE(device->ValidateVertexFormats());
    effect.mRequired = texcoord;
    AutoPtr<TestVertexFormat> eight(new TestVertexFormat(device, 0x8));
    device->VertexFormat(eight, false);
    EXPECT_FALSE(device->ValidateVertexFormats());
    device->Name(VirtualDeviceNames::VirtualDeviceGL());
    EXPECT_TRUE(device->ValidateVertexFormats());
    device->ActiveEffect(nullptr);
}

TEST_F(VirtualDevice, StateDumpPacksAndClampsTheBlendFactor) {
    AutoPtr<ABlendState> blend(new ABlendState(device));
    blend->BlendFactor = vec4<float>{std::numeric_limits<float>::quiet_NaN(), 2.0f, -1.0f, 0.5f};
    blend->Targets[0].AlphaSourceBlend = eBlendSrcAlpha;
    device->BlendState(blend, false);
    AStateBlock block;
    // A marker no dumped value takes shows every entry written.
    for (int i = 0; i < AStateBlock::kEntries; ++i) block.Write(static_cast<ESTATETYPE>(i), 0x5A5A5A5A);
    device->DumpVRXState(block);
    for (int i = 0; i < AStateBlock::kEntries; ++i) EXPECT_NE(block.Entry(i), 0x5A5A5A5A) << i;
    EXPECT_EQ(static_cast<unsigned int>(block.Entry(20)), 0x00FF007Fu);
    EXPECT_EQ(block.Entry(5), -1);
    EXPECT_EQ(block.Entry(14), static_cast<int>(eBlendSrcAlpha));
    EXPECT_EQ(block.Entry(0), static_cast<int>(eCullBack));
    EXPECT_EQ(block.Entry(33), 255);
    // Without separate alpha blending the colour factor is dumped.
    device->TestCaps().mSeparateAlphaBlend = false;
    device->DumpVRXState(block);
    EXPECT_EQ(block.Entry(14), static_cast<int>(eBlendOne));
    device->BlendState(nullptr, false);
}

TEST(StateSettings, CloneHoldsItsOwnReferencesAndClearKeepsTextures) {
    auto* settings = new _SDeviceStateSettings;
    AutoPtr<ARasterizerState> raster(new ARasterizerState);
    settings->mRasterizerState = raster;
    raster->AddRef();
    settings->mCreationParameters = new ACreationParameters;
    settings->mTextures[0][3] = reinterpret_cast<IBaseRaster*>(0x1);
    _SDeviceStateSettings* copy = settings->Clone();
    EXPECT_EQ(raster->RefCount(), 3);
    EXPECT_NE(copy->mCreationParameters, settings->mCreationParameters);
    copy->Clear();
    EXPECT_EQ(copy->mRasterizerState, nullptr);
    EXPECT_EQ(copy->mTextures[0][3], reinterpret_cast<IBaseRaster*>(0x1));
    delete copy;
    delete settings;
    EXPECT_EQ(raster->RefCount(), 1);
    uint32_t bits;
    _Box2 empty = _SDeviceStateSettings::EmptyBox();
    std::memcpy(&bits, &empty.mValues[0], 4);
    EXPECT_EQ(bits, 0x71c9f2cau);
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

// Counts the pages a raster would write.
template <class Base>
class Paging : public Base {
public:
    using Base::Base;
    bool PageToDisk() override {
        ++pages;
        return true;
    }
    int pages = 0;
};

using PagingTarget = Paging<cgtest::TestTarget>;
using PagingTexture = Paging<cgtest::TestTexture>;

TEST_F(DeviceFixture, TargetsLeaveWhenOldAndUnusedOrPageUnderPressure) {
    AutoPtr<PagingTarget> t(new PagingTarget(device, EFORMAT_B8G8R8A8, 8, 8));
    t->FrameStamp(100);
    EXPECT_FALSE(t->DisposeOld(104, 4, 0.0f, 0.0f));  // young
    EXPECT_FALSE(t->DisposeOld(105, 4, 0.0f, 0.0f));  // old but in use
    t->mFlags &= ~IBaseRaster::kInUse;
    EXPECT_TRUE(t->DisposeOld(105, 4, 0.0f, 0.0f));
    t->AddRef();  // held by someone besides the cache
    t->mFlagByte |= IBaseRaster::kPageable;
    EXPECT_FALSE(t->DisposeOld(105, 4, 0.6f, 0.6f));
    EXPECT_EQ(t->pages, 1);
    // High pressure ignores the age; a bound target never pages.
    ATarget* bound[1] = {t};
    ASSERT_TRUE(device->SetTargets(1, bound, nullptr, false, true));
    EXPECT_FALSE(t->DisposeOld(100, 4, 0.99f, 0.99f));
    EXPECT_EQ(t->pages, 1);
    device->SetTargets(0, nullptr, nullptr, false, true);
    EXPECT_FALSE(t->DisposeOld(100, 4, 0.99f, 0.99f));
    EXPECT_EQ(t->pages, 2);
    t->State(kResourceStateKeep);
    EXPECT_FALSE(t->DisposeOld(1000, 4, 0.99f, 0.99f));
    EXPECT_EQ(t->pages, 2);
    t->ReleaseRef();
}

TEST_F(DeviceFixture, TexturesNeverLeaveButPageWhenOldUnderPressure) {
    AutoPtr<PagingTexture> t(new PagingTexture(device, EFORMAT_B8G8R8A8, 8, 8));
    t->FrameStamp(0);
    EXPECT_FALSE(t->DisposeOld(1000, 10, 0.0f, 0.3f));
    EXPECT_EQ(t->pages, 0);
    EXPECT_FALSE(t->DisposeOld(1000, 10, 0.0f, 0.6f));
    EXPECT_EQ(t->pages, 1);
    EXPECT_FALSE(t->DisposeOld(5, 10, 0.0f, 0.6f));
    EXPECT_EQ(t->pages, 1);
    EXPECT_FALSE(t->DisposeOld(5, 10, 0.0f, 0.96f));
    EXPECT_EQ(t->pages, 2);
    t->Usage(1);
    EXPECT_FALSE(t->DisposeOld(1000, 10, 0.0f, 0.99f));
    EXPECT_EQ(t->pages, 2);
}

}  // namespace
}  // namespace devtest
