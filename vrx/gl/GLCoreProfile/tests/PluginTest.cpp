#include <dlfcn.h>

#include "GLTestSupport.h"
#include "testing/Paths.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/MemoryManager.h"
#include "vrx/objects/ObjModel.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using gltest::DeviceFixture;
using gltest::RecordingErrors;

namespace {

class StartedSystem : public ::testing::Test {
protected:
    void SetUp() override {
        if (!nsgl::DisplayAvailable()) GTEST_SKIP() << "no EGL display can be opened";
        ASSERT_TRUE(Sys::Initialize());
        Sys::PluginDirectory(KString((cgtest::libDir().wstring() + L"/").c_str()));
    }
    void TearDown() override {
        while (Sys::Shutdown() > 0) {
        }
        ObjModel::PluginDirectory(KString(L""));
        GLContext::ClearCurrentContext();
    }
};

}  // namespace

TEST_F(StartedSystem, ModuleLoadsByNameAndItsPrototypeCreatesADevice) {
    UString* core = VirtualDeviceNames::VirtualDeviceGLCore();
    ASSERT_TRUE(Sys::LibraryLoaded(core));
    ASSERT_TRUE(ObjModel::Factory()->Contains(core));
    // A second initialisation registers nothing more and succeeds.
    void* module = dlopen((cgtest::libDir() / "libvrxglcore.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto initialize = reinterpret_cast<bool (*)()>(dlsym(module, "VRXInitialize"));
    ASSERT_NE(initialize, nullptr);
    EXPECT_TRUE(initialize());
    EXPECT_NE(dlsym(module, "gModuleOpenGL32"), nullptr);
    EXPECT_NE(*static_cast<void**>(dlsym(module, "gModuleOpenGL32")), nullptr);
    dlclose(module);

    nsgl::NSView* view = nsgl::NSView::Create(32, 32);
    ACreationParameters parameters(view, core);
    AVirtualDevice* device = Sys::CreateVirtualDevice(&parameters);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Name(), core);
    EXPECT_NE(device->GPUDevice(), nullptr);
    EXPECT_TRUE(device->Caps().API() == L"OpenGL");
    EXPECT_GE(device->FeatureLevel(), 20);
    EXPECT_NE(device->GetEnumerator(), nullptr);
    EXPECT_EQ(device->Caps().AvailableBackBufferFormats()[0], EFORMAT_B8G8R8A8);
    // The shutdown disposes of the device and unloads the plug-in.
    while (Sys::Shutdown() > 0) {
    }
    view->release();
}

TEST_F(DeviceFixture, DisposalLifeCycleAndInvalidDevice) {
    RecordingErrors errors;
    EXPECT_FALSE(mDevice->ResetDevice(nullptr));
    EXPECT_EQ(errors.Count(L"not implemented"), 1);
    mDevice->FinishCommands(1);  // no shared contexts: nothing
    mDevice->AlphaTest(true, 3, 0.5f, false);  // a valid device: nothing reported
    EXPECT_EQ(errors.messages.size(), 1u);
    mDevice->ClearDeviceStates();
    EXPECT_EQ(mDevice->DefaultBlendState(), nullptr);
    EXPECT_TRUE(mDevice->DisposeDevice());
    EXPECT_EQ(mDevice->GPUDevice(), nullptr);
    EXPECT_TRUE(mDevice->DisposeDevice());  // twice: still true
    EXPECT_FALSE(mDevice->SetDefaultState());
    EXPECT_EQ(errors.Count(L"Virtual device now is invalid!"), 1);
    mDevice->AlphaTest(true, 8, 0.0f, false);  // the trivial test reports nothing
    mDevice->AlphaTest(true, 4, 0.0f, false);
    EXPECT_EQ(errors.Count(L"Virtual device now is invalid!"), 2);
    mContext = nullptr;
}

TEST(VirtualDeviceGLPrototype, NeverCreatedDeviceDisposesAndClonesEmpty) {
    auto* prototype = new VirtualDeviceGL();
    prototype->AddRef();
    EXPECT_EQ(prototype->Name(), VirtualDeviceNames::VirtualDeviceGLCore());
    EXPECT_TRUE(prototype->DisposeDevice());
    auto* clone = static_cast<VirtualDeviceGL*>(static_cast<AVirtualDevice*>(
        dynamic_cast<AVirtualDevice*>(prototype->Clone())));
    ASSERT_NE(clone, nullptr);
    clone->AddRef();
    EXPECT_EQ(clone->GPUDevice(), nullptr);
    EXPECT_EQ(clone->Name(), prototype->Name());
    EXPECT_EQ(clone->FormatDesc(), nullptr);
    clone->ReleaseRef();
    prototype->ReleaseRef();
}

TEST_F(DeviceFixture, VRRenderingWithoutVRGraphicsFailsCreation) {
    RecordingErrors errors;
    auto* device = new VirtualDeviceGL();
    device->AddRef();
    ACreationParameters parameters;
    parameters.mWindow = mView;
    parameters.mSwitch2 = true;
    EXPECT_FALSE(device->CreateDevice(&parameters));
    EXPECT_EQ(errors.Count(L"VirtualDeviceGL::CreateDevice():"), 1);
    EXPECT_EQ(errors.details_.back(), L"Device creation failed: Unable to initialize VR Graphics.");
    device->ClearDeviceStates();
    device->DisposeDevice();
    device->ReleaseRef();
    ASSERT_TRUE(mContext->MakeContextCurrent(nullptr, nullptr, nullptr));
}

TEST(DeviceMemoryCheck, FitsOrRetriesUnderTheLimit) {
    const unsigned long limit = ObjModel::mDeviceMemoryLimit;
    const long inUse = ObjModel::mMemoryMonitor.DeviceMemoryInUse();
    const unsigned long used = inUse > 0 ? static_cast<unsigned long>(inUse) : 0ul;
    ObjModel::mDeviceMemoryLimit = used + 1000;
    EXPECT_TRUE(AMemoryScheduler::CheckMemoryAvailable(0));
    EXPECT_TRUE(AMemoryScheduler::CheckMemoryAvailable(1000));
    EXPECT_TRUE(AMemoryScheduler::CheckMemoryAvailable(-5));
    ObjModel::mDeviceMemoryLimit = used;
    EXPECT_TRUE(AMemoryScheduler::CheckMemoryAvailable(0));  // at the limit, nothing asked
    // Nothing to free: the retries give up and the answer is no.
    EXPECT_FALSE(AMemoryScheduler::CheckMemoryAvailable(1 << 30));
    ObjModel::mDeviceMemoryLimit = limit;
}

TEST_F(DeviceFixture, ProbeEffectCompilesAtCreation) {
    GTEST_SKIP() << "the probe effect of device creation needs the effect language, not built yet";
}
