#include <vector>

#include "GLTestSupport.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/gl/GLCoreProfile/SwapChainGL.h"
#include "vrx/gl/GLCoreProfile/TargetGL.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using VRX::vec2;
using VRX::vec4;
using gltest::DeviceFixture;
using gltest::Held;
using gltest::PixelAt;

namespace {

TargetGL* NewTarget(AVirtualDevice* device, int w, int h, EFormat format, int samples = 1) {
    auto* target = new TargetGL(device, w, h, format, samples, 0);
    if (!target->Initialize(nullptr, 0)) {
        target->Delete();
        return nullptr;
    }
    return target;
}

_Box2 Box(float a, float b, float c, float d) {
    _Box2 box;
    box.mValues[0] = a;
    box.mValues[1] = b;
    box.mValues[2] = c;
    box.mValues[3] = d;
    return box;
}

class TargetsFixture : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(mDevice->SetDefaultState());
        colour.p = NewTarget(mDevice, 200, 100, EFORMAT_R8G8B8A8_UNORM);
        ASSERT_TRUE(colour);
        colour->AddRef();
        depth.p = NewTarget(mDevice, 200, 100, EFORMAT_D24S8);
        ASSERT_TRUE(depth);
        depth->AddRef();
    }
    void TearDown() override {
        if (mDevice && !IsSkipped()) mDevice->SetTargets(0, nullptr, nullptr, false, false);
        if (colour) colour->ReleaseRef();
        if (depth) depth->ReleaseRef();
        colour.p = depth.p = nullptr;
        DeviceFixture::TearDown();
    }
    Held<TargetGL> colour;
    Held<TargetGL> depth;
};

}  // namespace

TEST_F(TargetsFixture, BindsColourAndDepthAndSkipsRepeats) {
    ATarget* targets[1] = {colour.get()};
    ASSERT_TRUE(mDevice->SetTargets(1, targets, depth.get(), false, true));
    EXPECT_EQ(mDevice->TargetCount(), 1);
    EXPECT_EQ(mDevice->Target(0), colour.get());
    EXPECT_EQ(mDevice->ZBuffer(), depth.get());
    GLFrameBuffer* frame = mDevice->FrameBuffer();
    EXPECT_EQ(frame->ColorSlot(0).mObject, colour->Texture());
    EXPECT_EQ(frame->DepthSlot().mObject, depth->Texture());
    EXPECT_EQ(frame->StencilSlot().mObject, depth->Texture());
    // Viewport and scissor were reset to the target.
    const _Box2& v = mDevice->Viewport();
    EXPECT_EQ(v.mValues[2], 200.0f);
    EXPECT_EQ(v.mValues[3], 100.0f);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 200);
    // The same targets again: nothing re-attached.
    frame->AttachColor(0, GLFrameBufferAttachment{});
    ASSERT_TRUE(mDevice->SetTargets(1, targets, depth.get(), false, true));
    EXPECT_EQ(frame->ColorSlot(0).mObject, nullptr);
    frame->AttachColor(0, {colour->Texture(), 0});
    // Unbinding with a count of 0 and nothing given.
    EXPECT_TRUE(mDevice->SetTargets(0, nullptr, nullptr, false, false));
    EXPECT_FALSE(mDevice->SetTargets(0, targets, nullptr, false, false));
}

TEST_F(TargetsFixture, DepthFormatsPickTheirAttachments) {
    Held<TargetGL> d32(NewTarget(mDevice, 200, 100, EFORMAT_D32_FLOAT));
    ATarget* targets[1] = {colour.get()};
    ASSERT_TRUE(mDevice->SetTargets(1, targets, d32.get(), false, true));
    GLFrameBuffer* frame = mDevice->FrameBuffer();
    EXPECT_EQ(frame->DepthSlot().mObject, d32->Texture());
    EXPECT_EQ(frame->StencilSlot().mObject, nullptr);
    ASSERT_TRUE(mDevice->SetTargets(1, targets, nullptr, false, true));
    EXPECT_EQ(frame->DepthSlot().mObject, nullptr);
    EXPECT_EQ(mDevice->ZBuffer(), nullptr);
}

TEST_F(TargetsFixture, DepthOnlyFrameBufferIsAccepted) {
    ATarget* none[1] = {nullptr};
    EXPECT_TRUE(mDevice->SetTargets(1, none, depth.get(), false, false));
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TargetsFixture, ViewportAndScissorFlipTheVerticalAxis) {
    ATarget* targets[1] = {colour.get()};
    ASSERT_TRUE(mDevice->SetTargets(1, targets, nullptr, false, true));
    const _Box2 box = Box(10, 20, 110, 70);
    ASSERT_TRUE(mDevice->Viewport(&box));
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[1], 30);
    EXPECT_EQ(v[2], 100);
    EXPECT_EQ(v[3], 50);
    // An oversized box is stored without a GL call.
    const _Box2 big = Box(0, 0, 400, 50);
    ASSERT_TRUE(mDevice->Viewport(&big));
    EXPECT_EQ(mDevice->Viewport().mValues[2], 400.0f);
    glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(v[2], 100);
    ASSERT_TRUE(mDevice->ScissorBox(&box));
    glGetIntegerv(GL_SCISSOR_BOX, v);
    EXPECT_EQ(v[1], 30);
    EXPECT_EQ(v[3], 50);
    const vec2<float> range{0.25f, 0.75f};
    ASSERT_TRUE(mDevice->DepthRange(range));
    GLfloat r[2] = {};
    glGetFloatv(GL_DEPTH_RANGE, r);
    EXPECT_FLOAT_EQ(r[0], 0.25f);
    EXPECT_FLOAT_EQ(r[1], 0.75f);
    ASSERT_TRUE(mDevice->SetTargets(0, nullptr, nullptr, false, false));
}

TEST_F(TargetsFixture, ClearsAndRegionalClearsReadBack) {
    ATarget* targets[1] = {colour.get()};
    ASSERT_TRUE(mDevice->SetTargets(1, targets, depth.get(), false, true));
    ASSERT_TRUE(mDevice->Clear(7, vec4<float>{0.0f, 0.0f, 1.0f, 1.0f}, 1.0f, 0));
    // A region partly outside the viewport is clipped to it.
    ASSERT_TRUE(mDevice->ClearRegion(vec2<int>{-10, -10}, vec2<int>{5, 5}, 1, vec4<float>{1.0f, 0.0f, 0.0f, 1.0f},
                                     1.0f, 0));
    mDevice->FrameBuffer()->Bind();
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Box (0,0)-(5,5) from the top left is GL rows 95 to 99.
    EXPECT_EQ(PixelAt(0, 99), (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(4, 95), (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(5, 95), (std::vector<unsigned char>{0, 0, 255, 255}));
    EXPECT_EQ(PixelAt(4, 94), (std::vector<unsigned char>{0, 0, 255, 255}));
    EXPECT_EQ(PixelAt(199, 0), (std::vector<unsigned char>{0, 0, 255, 255}));
    // The scissor box is back as it was.
    EXPECT_EQ(mDevice->ScissorBox().mValues[2], 200.0f);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // Write masks closed by the blend state open for the clear and close again.
    ABlendState red(mDevice);
    red.Targets[0].WriteMask = 7;
    red.AddRef();
    ASSERT_TRUE(mDevice->BlendState(&red, false));
    ASSERT_TRUE(mDevice->Clear(1, vec4<float>{0.0f, 1.0f, 0.0f, 0.5f}, 1.0f, 0));
    EXPECT_EQ(PixelAt(50, 50), (std::vector<unsigned char>{0, 255, 0, 128}));
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2]);
    EXPECT_FALSE(mask[3]);
    ASSERT_TRUE(mDevice->BlendState(nullptr, false));
    red.RefCount(0);
    // Empty regions and regions outside the viewport clear nothing.
    ASSERT_TRUE(mDevice->ClearRegion(vec2<int>{10, 10}, vec2<int>{10, 20}, 1, vec4<float>{1, 1, 1, 1}, 1.0f, 0));
    ASSERT_TRUE(mDevice->ClearRegion(vec2<int>{300, 10}, vec2<int>{400, 20}, 1, vec4<float>{1, 1, 1, 1}, 1.0f, 0));
    EXPECT_EQ(PixelAt(10, 85), (std::vector<unsigned char>{0, 255, 0, 128}));
}

TEST_F(TargetsFixture, InvalidDeviceRefusesEverything) {
    gltest::RecordingErrors errors;
    ATarget* targets[1] = {colour.get()};
    mDevice->Invalidate();
    EXPECT_FALSE(mDevice->SetTargets(1, targets, nullptr, false, true));
    const _Box2 box = Box(0, 0, 1, 1);
    EXPECT_FALSE(mDevice->Viewport(&box));
    EXPECT_FALSE(mDevice->Clear(1, vec4<float>{0, 0, 0, 0}, 1.0f, 0));
    EXPECT_GE(errors.Count(L"Virtual device now is invalid!"), 3);
}
