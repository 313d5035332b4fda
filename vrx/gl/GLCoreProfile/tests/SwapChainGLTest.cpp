#include <vector>

#include "GLTestSupport.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/gl/GLCoreProfile/SwapChainGL.h"
#include "vrx/gl/GLCoreProfile/TargetGL.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using VRX::vec4;
using gltest::DeviceFixture;
using gltest::DeviceMemory;
using gltest::Held;
using gltest::RecordingErrors;

namespace {

ACreationParameters ChainParameters(nsgl::NSView* view, int w, int h, int samples = 1) {
    ACreationParameters p;
    p.mWindow = view;
    p.mCount1 = w;
    p.mCount2 = h;
    p.mMultiSampleCount = samples;
    return p;
}

// Records submits; accepts or refuses frames as told.
class RecordingVR : public AVRGraphics {
public:
    bool SubmitFrame(unsigned int left, unsigned int right) override {
        ++submits;
        lastLeft = left;
        lastRight = right;
        return accept;
    }
    void Synchronize(int flag) override { syncs.push_back(flag); }
    bool accept = true;
    int submits = 0;
    unsigned int lastLeft = 0, lastRight = 0;
    std::vector<int> syncs;
};

// The view's pixel at (x, y), bottom row first, read on the main context.
std::vector<unsigned char> ViewPixel(nsgl::NSView* view, int x, int y) {
    std::vector<unsigned char> all(static_cast<size_t>(view->width()) * view->height() * 4);
    if (!view->ReadPixels(all.data(), all.size())) return {};
    const unsigned char* p = &all[(static_cast<size_t>(y) * view->width() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST_F(DeviceFixture, SwapChainPresentsItsBackBufferIntoTheView) {
    ASSERT_TRUE(mDevice->SetDefaultState());
    const long before = DeviceMemory();
    ACreationParameters parameters = ChainParameters(mView, 64, 48);
    auto* chain = new SwapChainGL(mDevice, &parameters);
    Held<SwapChainGL> hold(chain);
    ASSERT_TRUE(chain->Initialize(nullptr, 0));
    EXPECT_EQ(chain->State(), 3);
    EXPECT_EQ(chain->Width(), 64);
    EXPECT_EQ(DeviceMemory() - before, 64 * 48 * 4);
    ATarget* targets[1] = {chain};
    ASSERT_TRUE(mDevice->SetTargets(1, targets, nullptr, false, true));
    ASSERT_TRUE(mDevice->Clear(1, vec4<float>{1.0f, 0.0f, 1.0f, 1.0f}, 1.0f, 0));
    EXPECT_EQ(chain->PresentFrame(), SwapChainGL::kPresented);
    EXPECT_EQ(ViewPixel(mView, 10, 10), (std::vector<unsigned char>{255, 0, 255, 255}));
    // The back buffer maps top row first.
    AMappableRaster* surface = chain->MappableSurface(0);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(chain->MappableSurface(1), nullptr);
    int row = 0, slice = 0;
    auto* bytes = static_cast<unsigned char*>(surface->Map(1, row, slice));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[2], 255);
    surface->UnMap();
    surface->Delete();
    // Resizing to the same size is free; another size changes the count.
    EXPECT_TRUE(chain->Resize(64, 48));
    ASSERT_TRUE(mDevice->SetTargets(0, nullptr, nullptr, false, false));
    EXPECT_TRUE(chain->Resize(32, 24));
    EXPECT_EQ(DeviceMemory() - before, 32 * 24 * 4);
    RecordingErrors errors;
    chain->SetDeviceObjects(nullptr, nullptr);
    EXPECT_EQ(errors.Count(L"Not supported in GL"), 1);
    chain->DisposeResource();
    EXPECT_EQ(DeviceMemory(), before);
}

TEST_F(DeviceFixture, PresentRestoresOtherTargetsOrStaysBound) {
    ASSERT_TRUE(mDevice->SetDefaultState());
    ACreationParameters parameters = ChainParameters(mView, 64, 48);
    auto* chain = new SwapChainGL(mDevice, &parameters);
    Held<SwapChainGL> hold(chain);
    ASSERT_TRUE(chain->Initialize(nullptr, 0));
    TargetGL* others[3];
    for (auto*& t : others) {
        t = new TargetGL(mDevice, 64, 48, EFORMAT_R8G8B8A8_UNORM, 1, 0);
        t->AddRef();
        ASSERT_TRUE(t->Initialize(nullptr, 0));
    }
    auto* depth = new TargetGL(mDevice, 64, 48, EFORMAT_D24S8, 1, 0);
    Held<TargetGL> holdDepth(depth);
    ASSERT_TRUE(depth->Initialize(nullptr, 0));
    ATarget* three[3] = {others[0], others[1], others[2]};
    ASSERT_TRUE(mDevice->SetTargets(3, three, depth, false, true));
    EXPECT_EQ(chain->PresentFrame(), SwapChainGL::kPresented);
    EXPECT_EQ(mDevice->TargetCount(), 3);
    EXPECT_EQ(mDevice->Target(2), others[2]);
    EXPECT_EQ(mDevice->ZBuffer(), depth);
    // With no targets bound the swap chain stays bound afterwards.
    mDevice->ClearDeviceStates();
    ASSERT_EQ(mDevice->TargetCount(), 0);
    EXPECT_EQ(chain->PresentFrame(), SwapChainGL::kPresented);
    EXPECT_EQ(mDevice->TargetCount(), 1);
    EXPECT_EQ(mDevice->Target(0), chain);
    mDevice->ClearDeviceStates();
    for (auto* t : others) t->ReleaseRef();
}

TEST_F(DeviceFixture, SwapChainWithoutAWindowFails) {
    ACreationParameters parameters = ChainParameters(nullptr, 16, 16);
    SwapChainGL chain(mDevice, &parameters);
    chain.AddRef();
    EXPECT_FALSE(chain.Initialize(nullptr, 0));
    SwapChainGL orphan(mDevice, nullptr);
    orphan.AddRef();
    EXPECT_FALSE(orphan.Initialize(nullptr, 0));
    chain.RefCount(0);
    orphan.RefCount(0);
}

TEST_F(DeviceFixture, ExternalContextSwapChainCannotBeBound) {
    ACreationParameters parameters = ChainParameters(mView, 16, 16);
    auto* chain = new SwapChainGL(mDevice, &parameters);
    Held<SwapChainGL> hold(chain);
    ASSERT_TRUE(chain->Initialize(nullptr, 0));
    const_cast<ACreationParameters*>(chain->CreationParameters())->mImplementation = mContext->NativeContext();
    ATarget* targets[1] = {chain};
    EXPECT_FALSE(mDevice->SetTargets(1, targets, nullptr, false, true));
}

TEST_F(DeviceFixture, StereoSwapChainIsRefusedWithoutAStereoFormat) {
    const long before = DeviceMemory();
    ACreationParameters parameters = ChainParameters(mView, 16, 16);
    parameters.mSwitch1 = true;
    auto* chain = new SwapChainStereoGL(mDevice, &parameters);
    Held<SwapChainStereoGL> hold(chain);
    EXPECT_FALSE(chain->Initialize(nullptr, 0));
    EXPECT_EQ(chain->StereoContext(), nullptr);
    EXPECT_EQ(chain->StereoBackLeft(), nullptr);
    EXPECT_EQ(chain->StereoBackRight(), nullptr);
    EXPECT_EQ(DeviceMemory(), before);
}

TEST_F(DeviceFixture, VRSwapChainSubmitsBothEyesAndShowsThemSideBySide) {
    ASSERT_TRUE(mDevice->SetDefaultState());
    auto* vr = new RecordingVR;
    Held<RecordingVR> holdVR(vr);
    mDevice->VRGraphics(vr);
    ACreationParameters parameters = ChainParameters(mView, 32, 48);
    auto* chain = new VRSwapChainGL(mDevice, &parameters);
    Held<VRSwapChainGL> hold(chain);
    ASSERT_TRUE(chain->Initialize(nullptr, 0));
    EXPECT_EQ(chain->ActiveEye(), 1);
    EXPECT_EQ(chain->BackBuffer(), chain->DeviceObject(false, false, false));
    // Left eye red, right eye green.
    ATarget* targets[1] = {chain};
    ASSERT_TRUE(mDevice->SetTargets(1, targets, nullptr, false, true));
    ASSERT_TRUE(mDevice->Clear(1, vec4<float>{1, 0, 0, 1}, 1.0f, 0));
    chain->ActiveEye(2);
    // Binding another target in between makes the device attach the chain again.
    auto* other = new TargetGL(mDevice, 32, 48, EFORMAT_R8G8B8A8_UNORM, 1, 0);
    Held<TargetGL> holdOther(other);
    ASSERT_TRUE(other->Initialize(nullptr, 0));
    ATarget* otherTargets[1] = {other};
    ASSERT_TRUE(mDevice->SetTargets(1, otherTargets, nullptr, false, true));
    ASSERT_TRUE(mDevice->SetTargets(1, targets, nullptr, false, true));
    EXPECT_EQ(mDevice->FrameBuffer()->ColorSlot(0).mObject, chain->BackBufferRight());
    ASSERT_TRUE(mDevice->Clear(1, vec4<float>{0, 1, 0, 1}, 1.0f, 0));
    chain->ActiveEye(1);
    EXPECT_EQ(chain->PresentFrame(), SwapChainGL::kPresented);
    EXPECT_EQ(vr->submits, 1);
    EXPECT_EQ(vr->lastLeft, chain->EyeTexture(0)->Name());
    EXPECT_EQ(vr->syncs, (std::vector<int>{1}));
    EXPECT_EQ(chain->ActiveEye(), 1);
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(ViewPixel(mView, 5, 5), (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_EQ(ViewPixel(mView, 60, 5), (std::vector<unsigned char>{0, 255, 0, 255}));
    vr->accept = false;
    EXPECT_EQ(chain->PresentFrame(), SwapChainGL::kRefusedByVR);
    EXPECT_EQ(vr->syncs.size(), 1u);
    // Disposal drops the eye textures; the next present makes new ones.
    chain->DisposeResource();
    EXPECT_EQ(chain->EyeTexture(0), nullptr);
    ASSERT_TRUE(chain->OnDeviceRestored());
    vr->accept = true;
    EXPECT_EQ(chain->PresentFrame(), SwapChainGL::kPresented);
    EXPECT_NE(chain->EyeTexture(1), nullptr);
    mDevice->SetTargets(0, nullptr, nullptr, false, false);
    mDevice->VRGraphics(nullptr);
}
