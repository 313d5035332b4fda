#include <cstring>

#include "GLTestSupport.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/states/StateBlock.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/gl/GLCoreProfile/TargetGL.h"
#include "vrx/gl/GLCoreProfile/TextureGL.h"
#include "vrx/objects/surfaces/XPlaneSet.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using gltest::DeviceFixture;
using gltest::RecordingErrors;

namespace {

// A state object on the stack that the device may hold while the test runs.
template <class S>
struct LocalState : S {
    explicit LocalState(AVirtualDevice* device) : S(device) { this->AddRef(); }
    ~LocalState() override { this->RefCount(0); }
};

GLint Integer(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

class StateFixture : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(mDevice->SetDefaultState());
    }
    void TearDown() override {
        if (mDevice && !IsSkipped()) mDevice->SetDefaultState();
        DeviceFixture::TearDown();
    }
};

}  // namespace

TEST_F(StateFixture, RepeatedBlendStateMakesNoCallsUnlessForced) {
    LocalState<ABlendState> blend(mDevice);
    blend.Targets[0].BlendEnable = true;
    blend.Targets[0].SourceBlend = eBlendSrcAlpha;
    blend.Targets[0].DestinationBlend = eBlendInvSrcAlpha;
    ASSERT_TRUE(mDevice->BlendState(&blend, false));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    unsigned long calls = mDevice->StateCallCount();
    ASSERT_TRUE(mDevice->BlendState(&blend, false));
    EXPECT_EQ(mDevice->StateCallCount(), calls);
    ASSERT_TRUE(mDevice->BlendState(&blend, true));
    EXPECT_EQ(mDevice->StateCallCount() - calls, 5u);
    // Blend factors closer than 1e-7 are not re-sent; 2e-7 apart they are.
    LocalState<ABlendState> near(mDevice);
    near.Targets[0] = blend.Targets[0];
    near.BlendFactor.x = 1.0f - 5e-8f;
    calls = mDevice->StateCallCount();
    ASSERT_TRUE(mDevice->BlendState(&near, false));
    EXPECT_EQ(mDevice->StateCallCount() - calls, 1u);  // the equation only
    LocalState<ABlendState> far(mDevice);
    far.Targets[0] = blend.Targets[0];
    far.BlendFactor.x = 1.0f - 2.4e-7f;
    calls = mDevice->StateCallCount();
    ASSERT_TRUE(mDevice->BlendState(&far, false));
    EXPECT_EQ(mDevice->StateCallCount() - calls, 2u);
    ASSERT_TRUE(mDevice->SetDefaultState());
}

TEST_F(StateFixture, BlendMappingsAndColourMasks) {
    struct Mask {
        int mask;
        bool r, g, b, a;
    } masks[] = {{1, 1, 0, 0, 0}, {2, 0, 1, 0, 0}, {4, 0, 0, 1, 0},  {7, 1, 1, 1, 0},
                 {8, 0, 0, 0, 1}, {15, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {3, 0, 0, 0, 0}};
    for (const Mask& m : masks) {
        LocalState<ABlendState> blend(mDevice);
        blend.Targets[0].WriteMask = m.mask;
        ASSERT_TRUE(mDevice->BlendState(&blend, false));
        GLboolean got[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, got);
        EXPECT_EQ(got[0] != 0, m.r) << m.mask;
        EXPECT_EQ(got[1] != 0, m.g) << m.mask;
        EXPECT_EQ(got[2] != 0, m.b) << m.mask;
        EXPECT_EQ(got[3] != 0, m.a) << m.mask;
        ASSERT_TRUE(mDevice->BlendState(nullptr, false));
    }
    for (int value = -3; value <= 20; ++value) {
        const unsigned int gl = mDevice->mapEBlendToGL(value);
        const int back = mDevice->mapGLToEBlend(gl);
        if (value >= 1 && value <= 15 && value != 12 && value != 13) EXPECT_EQ(back, value) << value;
        else if (value == 12) EXPECT_EQ(back, 5);
        else if (value == 13) EXPECT_EQ(back, 6);
        else EXPECT_EQ(gl, static_cast<unsigned>(GL_ONE)) << value;
    }
    for (int value = 1; value <= 8; ++value)
        EXPECT_EQ(mDevice->mapGLToECompare(mDevice->mapECompareToGL(value, GL_LESS), 0), value);
    EXPECT_EQ(mDevice->mapECompareToGL(9, GL_ALWAYS), static_cast<unsigned>(GL_ALWAYS));
    EXPECT_EQ(mDevice->mapEStencilOperationToGL(7, false), static_cast<unsigned>(GL_INCR));
    EXPECT_EQ(mDevice->mapEStencilOperationToGL(7, true), static_cast<unsigned>(GL_INCR_WRAP));
    EXPECT_EQ(mDevice->mapGLToStencilOperation(GL_INCR, true), 4);
    EXPECT_EQ(mDevice->mapGLToStencilOperation(GL_INCR, false), 7);
    EXPECT_EQ(mDevice->mapBlendOperationToGL(99), static_cast<unsigned>(GL_FUNC_ADD));
}

TEST_F(StateFixture, RasterizerDepthBiasAndSwitches) {
    LocalState<ARasterizerState> r(mDevice);
    r.DepthBiasBits(4);
    r.CullMode = eCullFront;
    r.FillMode = eFillWireframe;
    r.ScissorEnable = true;
    ASSERT_TRUE(mDevice->RasterizerState(&r, false));
    GLfloat units = 0, factor = -1;
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    EXPECT_FLOAT_EQ(units, 1.0f);
    EXPECT_FLOAT_EQ(factor, 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
    GLint mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    ASSERT_TRUE(mDevice->RasterizerState(nullptr, false));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // Values outside the tables make no call.
    LocalState<ARasterizerState> odd(mDevice);
    odd.CullMode = static_cast<ECull>(9);
    odd.FillMode = static_cast<EFillMode>(1);
    ASSERT_TRUE(mDevice->RasterizerState(&odd, false));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_TRUE(mDevice->SetDefaultState());
}

TEST_F(StateFixture, StencilGroupsUseSingleOrSeparateCalls) {
    // A stencil buffer to draw into: the reference reads back clamped to its bits.
    auto* colour = new TargetGL(mDevice, 8, 8, EFORMAT_R8G8B8A8_UNORM, 1, 0);
    auto* depth = new TargetGL(mDevice, 8, 8, EFORMAT_D24S8, 1, 0);
    gltest::Held<TargetGL> holdColour(colour), holdDepth(depth);
    ASSERT_TRUE(colour->Initialize(nullptr, 0) && depth->Initialize(nullptr, 0));
    ATarget* targets[1] = {colour};
    ASSERT_TRUE(mDevice->SetTargets(1, targets, depth, false, true));
    LocalState<ADepthStencilState> same(mDevice);
    same.StencilEnable = true;
    same.FrontFace = {eStencilReplace, eStencilIncr, eStencilDecrSat, eCompareEqual};
    same.BackFace = same.FrontFace;
    same.ReferenceStencil = 3;
    ASSERT_TRUE(mDevice->DepthStencilState(&same, false));
    EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(Integer(GL_STENCIL_BACK_FUNC), GL_EQUAL);
    EXPECT_EQ(Integer(GL_STENCIL_FAIL), GL_REPLACE);
    EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_FAIL), GL_INCR_WRAP);
    EXPECT_EQ(Integer(GL_STENCIL_BACK_PASS_DEPTH_PASS), GL_DECR);
    EXPECT_EQ(Integer(GL_STENCIL_REF), 3);
    LocalState<ADepthStencilState> split(mDevice);
    split.FrontFace = {eStencilZero, eStencilKeep, eStencilInvert, eCompareLess};
    split.BackFace = {eStencilKeep, eStencilZero, eStencilKeep, eCompareGreater};
    split.DepthFunction = static_cast<ECompare>(42);
    ASSERT_TRUE(mDevice->DepthStencilState(&split, false));
    EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_LESS);
    EXPECT_EQ(Integer(GL_STENCIL_BACK_FUNC), GL_GREATER);
    EXPECT_EQ(Integer(GL_STENCIL_FAIL), GL_ZERO);
    EXPECT_EQ(Integer(GL_STENCIL_BACK_PASS_DEPTH_FAIL), GL_ZERO);
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    ASSERT_TRUE(mDevice->SetDefaultState());
    mDevice->ClearDeviceStates();
}

TEST_F(StateFixture, DumpAfterDefaultStates) {
    AStateBlock block;
    ASSERT_TRUE(mDevice->DumpHWState(block));
    EXPECT_EQ(block.Entry(0), 3);
    EXPECT_EQ(block.Entry(22), 2);
    EXPECT_EQ(static_cast<unsigned>(block.Entry(20)), 0xFFFFFFFFu);
    EXPECT_EQ(block.Entry(19), 15);
    EXPECT_EQ(block.Entry(18), 2);
    EXPECT_EQ(block.Entry(17), 1);
    EXPECT_EQ(block.Entry(21), 1);
    EXPECT_EQ(block.Entry(23), 1);
    EXPECT_EQ(block.Entry(31), 8);
    EXPECT_EQ(block.Entry(5), -1);
    // Components outside 0..1 are clamped before packing.
    glBlendColor(2.0f, -1.0f, 0.5f, 1.0f);
    ASSERT_TRUE(mDevice->DumpHWState(block));
    EXPECT_EQ(static_cast<unsigned>(block.Entry(20)), 0xFF007FFFu);
}

TEST_F(StateFixture, SamplerSlotsAndTextureParameters) {
    RecordingErrors errors;
    LocalState<ASamplerState> sampler(mDevice);
    sampler.AddressU = 3;
    for (int index : {-1, 16, 200}) EXPECT_FALSE(mDevice->SetSamplerState(ePixelShader, index, &sampler, false));
    ASSERT_TRUE(mDevice->SetSamplerState(ePixelShader, 3, &sampler, false));
    EXPECT_EQ(mDevice->SamplerState(ePixelShader, 3), &sampler);
    // A texture bound in the slot receives the sampler's parameters.
    auto* texture = new TextureGL(mDevice, static_cast<ETextureType>(3), 4, 4, 1, EFORMAT_R8G8B8A8_UNORM, 1, 1, 0, 3, 0, nullptr, nullptr, 0, 0);
    texture->AddRef();
    mDevice->Textures(ePixelShader)[5] = texture;
    ASSERT_TRUE(mDevice->SetSamplerState(ePixelShader, 5, &sampler, false));
    texture->Texture()->Bind();
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    mDevice->Textures(ePixelShader)[5] = nullptr;
    texture->ReleaseRef();
    EXPECT_TRUE(mDevice->SetSamplerState(static_cast<EShaderType>(7), 0, &sampler, false));
    EXPECT_EQ(errors.Count(L"bad shader target in set samplers"), 1);
    ASSERT_TRUE(mDevice->SetSamplerState(ePixelShader, 3, nullptr, false));
}

namespace {

struct PlaneSet : APlaneSetBase {
    PlaneSet(int count, unsigned mask) : APlaneSetBase(false) {
        mPlaneCount = count;
        mEnableMask = static_cast<std::uint16_t>(mask);
        AddRef();
    }
    ~PlaneSet() override { RefCount(0); }
    int CurObjectCount() const override { return 0; }
};

}  // namespace

TEST_F(StateFixture, ClipPlanesSwitchTheLowestDistances) {
    PlaneSet a(5, 0x15);  // 3 of 5 enabled
    PlaneSet b(4, 0x7);
    // The context is handed on unused; storage of its size stands in for one.
    alignas(16) static unsigned char storage[4096];
    auto* context = reinterpret_cast<ADrawContext*>(storage);
    ASSERT_TRUE(mDevice->ClippingPlanes(&a, *context));
    EXPECT_TRUE(glIsEnabled(GL_CLIP_DISTANCE0));
    EXPECT_TRUE(glIsEnabled(GL_CLIP_DISTANCE2));
    EXPECT_FALSE(glIsEnabled(GL_CLIP_DISTANCE3));
    EXPECT_EQ(mDevice->ClippingPlanes(), &a);
    ASSERT_TRUE(mDevice->ClippingPlanes(&b, *context));
    EXPECT_EQ(mDevice->ClippingPlanes(), &a);  // same mask: the first set stays
    ASSERT_TRUE(mDevice->ClippingPlanes(nullptr, *context));
    EXPECT_FALSE(glIsEnabled(GL_CLIP_DISTANCE0));
    EXPECT_EQ(mDevice->ClippingPlanes(), nullptr);
}
