#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>

#include "DevicesTestSupport.h"
#include "testing/Paths.h"
#include "testing/TempDir.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/states/StateCaches.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/primitives/ADevMatrix.h"

namespace devtest {
namespace {

TEST(SysStart, NestedStartsOnlyCount) {
    EXPECT_EQ(Sys::Shutdown(), 0);
    ASSERT_TRUE(Sys::Initialize());
    ACacheManager* caches = Sys::Caches();
    ASSERT_NE(caches, nullptr);
    EXPECT_TRUE(Sys::Initialize());
    EXPECT_EQ(Sys::Caches(), caches);
    EXPECT_EQ(Sys::Shutdown(), 1);
    EXPECT_EQ(Sys::Caches(), caches);
    ADevMatrix::Identity();
    ADevMatrix::Zero();
    EXPECT_EQ(Sys::Shutdown(), 0);
    EXPECT_EQ(Sys::Caches(), nullptr);
    EXPECT_EQ(ADevMatrix::mIdentity, nullptr);
    EXPECT_EQ(ADevMatrix::mZeroMtx, nullptr);
    EXPECT_EQ(Sys::Shutdown(), 0);
}

TEST(SysStart, GlobalCachesAreFilledAndCrawled) {
    ASSERT_TRUE(Sys::Initialize());
    EXPECT_TRUE(ObjModel::mMemoryScheduler.Contains(Sys::Caches()));
    EXPECT_EQ(Sys::Caches()->RenderStates()->Count(), 83);
    EXPECT_EQ(Sys::Caches()->SamplerStates()->Count(), 21);
    Sys::Shutdown();
    EXPECT_EQ(ObjModel::mMemoryScheduler.Count(), 0);
}

class MemoryLimits : public ::testing::Test {
protected:
    void TearDown() override {
        while (Sys::Shutdown() > 0) {
        }
        Sys::mGPULimitPercent = 0.95f;
        Sys::mCPULimitPercent = 0.95f;
        Sys::mTotalDeviceMemory = 1073741824ul;
        Sys::mTotalSystemMemory = 2147483648ul;
    }
};

TEST_F(MemoryLimits, PercentagesAreClampedBeforeConversion) {
    struct Case {
        float fraction;
        unsigned long total;
        unsigned long expected;
    } cases[] = {
        {0.5f, 1000, 500},
        {std::numeric_limits<float>::quiet_NaN(), 1000, 0},
        {std::numeric_limits<float>::infinity(), 1000, 0},
        {-0.5f, 1000, 0},
        {1e30f, 1ul << 40, ~0ul},
        {0.0f, 1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sys::LimitFromPercent(c.total, c.fraction), c.expected) << c.fraction;
}

TEST_F(MemoryLimits, StartAppliesLimitsWithFallbacks) {
    Sys::mGPULimitPercent = 0.5f;
    Sys::mCPULimitPercent = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(Sys::Initialize());
    EXPECT_EQ(ObjModel::mDeviceMemoryLimit, 536870912ul);
    EXPECT_EQ(ObjModel::mMemoryMonitor.DeviceMemoryLimit(), 536870912ul);
    EXPECT_EQ(ObjModel::mSysMemoryLimit, 0ul);
    EXPECT_EQ(ObjModel::mMemoryMonitor.SystemMemoryLimit(), 0x80000000ul);
}

class CountingMemoryQuery : public IMemoryQueryHandler {
public:
    explicit CountingMemoryQuery(int* deleted) : mDeleted(deleted) {}
    void Delete() override {
        ++*mDeleted;
        delete this;
    }
    unsigned long TotalDeviceMemory(int) override { return 4000; }
    unsigned long TotalSystemMemory() override { return 8000; }
    int* mDeleted;
};

TEST_F(MemoryLimits, QueryHandlerAnswersReplaceTotalsAndIsDeletedAtStop) {
    int deleted = 0;
    Sys::MemoryQueryHandler(new CountingMemoryQuery(&deleted));
    Sys::mGPULimitPercent = 0.5f;
    ASSERT_TRUE(Sys::Initialize());
    EXPECT_EQ(Sys::mTotalDeviceMemory, 4000ul);
    EXPECT_EQ(ObjModel::mDeviceMemoryLimit, 2000ul);
    Sys::Shutdown();
    EXPECT_EQ(deleted, 1);
}

TEST(SysFrameStamp, WrapsWithoutOverflow) {
    Sys::FrameStamp(INT_MAX);
    EXPECT_EQ(Sys::NextFrameStamp(), INT_MIN);
    EXPECT_EQ(Sys::FrameStamp(), INT_MIN);
    Sys::FrameStamp(0);
}

class PluginFolder : public StartedSystem {
protected:
    void SetUp() override {
        StartedSystem::SetUp();
        std::filesystem::copy_file(cgtest::libDir() / "cg_testing_vrx_plugin.so",
                                   folder.path() / "libvrxglcore.so");
        Sys::PluginDirectory(KString((folder.path().wstring() + L"/").c_str()));
    }
    void TearDown() override {
        StartedSystem::TearDown();
        ObjModel::PluginDirectory(KString(L""));
    }
    cgtest::TempDir folder;
};

TEST_F(PluginFolder, LibraryLoadedLoadsTheProvidingPlugin) {
    RecordingErrors errors;
    UString* core = VirtualDeviceNames::VirtualDeviceGLCore();
    EXPECT_FALSE(ObjModel::Factory()->Contains(core));
    EXPECT_TRUE(Sys::LibraryLoaded(core));
    EXPECT_TRUE(ObjModel::Factory()->Contains(core));
    EXPECT_EQ(Sys::mPluginHandleList->Count(), 1);
    // Already registered: nothing more is loaded.
    EXPECT_TRUE(Sys::LibraryLoaded(core));
    EXPECT_EQ(Sys::mPluginHandleList->Count(), 1);
    // A class no table row names is never loaded.
    EXPECT_FALSE(Sys::LibraryLoaded(Intern(L"VirtualDeviceDx11")));
    EXPECT_EQ(errors.Count(L"Can't load plugin: "), 0);
    // The font library is not in the folder.
    EXPECT_FALSE(Sys::LibraryLoaded(Intern(L"SHFontDevice")));
    ASSERT_EQ(errors.Count(L"Can't load plugin: "), 1);
    EXPECT_EQ(errors.detailsList.back(), L"libvrxshapefont.so");
}

TEST_F(PluginFolder, ListedPluginIsLoadedAtStartAndDeviceCreatedByName) {
    Sys::Shutdown();
    Sys::Plugins()->Append(Intern(L"libvrxglcore.so"));
    ASSERT_TRUE(Sys::Initialize());
    EXPECT_TRUE(ObjModel::Factory()->Contains(VirtualDeviceNames::VirtualDeviceGLCore()));
    ACreationParameters parameters(nullptr, VirtualDeviceNames::VirtualDeviceGLCore());
    AVirtualDevice* device = Sys::CreateVirtualDevice(&parameters);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Name(), VirtualDeviceNames::VirtualDeviceGLCore());
    EXPECT_EQ(Sys::FindVirtualDevice(nullptr), device);
    // The shutdown tears the device down and unloads the plug-in.
}

class SysDevices : public StartedSystem {
protected:
    void SetUp() override {
        StartedSystem::SetUp();
        RecordingVirtualDevice::ClearCreateAttempts();
    }
};

TEST_F(SysDevices, CreateChoosesTheClassFromTheParameters) {
    RecordingDeviceConfig config;
    ASSERT_TRUE(RecordingVirtualDevice::Register(L"VirtualDeviceDx9SW", config));
    ASSERT_TRUE(RecordingVirtualDevice::Register(L"VirtualDeviceDiag", config));
    ACreationParameters p(nullptr, VirtualDeviceNames::VirtualDeviceDx9());
    p.mDeviceType = 3;
    AVirtualDevice* sw = Sys::CreateVirtualDevice(&p);
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->Name(), VirtualDeviceNames::VirtualDeviceDx9SW());
    // The software rule looks at the class name, so it wins over the diagnostic flag.
    p.mDiagnostic = true;
    AVirtualDevice* again = Sys::CreateVirtualDevice(&p);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Name(), VirtualDeviceNames::VirtualDeviceDx9SW());
    ACreationParameters q(nullptr, Intern(L"Anything"));
    q.mDiagnostic = true;
    AVirtualDevice* diag = Sys::CreateVirtualDevice(&q);
    ASSERT_NE(diag, nullptr);
    EXPECT_EQ(diag->Name(), VirtualDeviceNames::VirtualDeviceDiag());
    EXPECT_EQ(Sys::VirtualDevices()->Count(), 3);
    EXPECT_EQ(Sys::FindVirtualDevice(VirtualDeviceNames::VirtualDeviceDiag()), diag);
    EXPECT_EQ(Sys::FindVirtualDevice(Intern(L"Nothing")), nullptr);
    // The device's own caches are crawled by the memory scheduler.
    EXPECT_TRUE(ObjModel::mMemoryScheduler.Contains(sw->CacheManager()));
}

TEST_F(SysDevices, WeakOrFailingDevicesAreRefusedAndFreed) {
    RecordingDeviceConfig weak;
    weak.mFeatureLevel = 5;
    RecordingDeviceConfig failing;
    failing.mFailCreateDevice = true;
    ASSERT_TRUE(RecordingVirtualDevice::Register(L"WeakDevice", weak));
    ASSERT_TRUE(RecordingVirtualDevice::Register(L"VirtualDeviceNull", weak));
    ASSERT_TRUE(RecordingVirtualDevice::Register(L"FailingDevice", failing));
    const int live = RecordingVirtualDevice::mLiveDevices;
    ACreationParameters p(nullptr, Intern(L"WeakDevice"));
    EXPECT_EQ(Sys::CreateVirtualDevice(&p), nullptr);
    p.mClassName = Intern(L"FailingDevice");
    EXPECT_EQ(Sys::CreateVirtualDevice(&p), nullptr);
    EXPECT_EQ(RecordingVirtualDevice::mLiveDevices, live);
    p.mClassName = VirtualDeviceNames::VirtualDeviceNull();
    EXPECT_NE(Sys::CreateVirtualDevice(&p), nullptr);
    p.mClassName = Intern(L"NotRegistered");
    EXPECT_EQ(Sys::CreateVirtualDevice(&p), nullptr);
}

TEST_F(SysDevices, DefaultDeviceWalksTheRingThenTheSoftwareGL) {
    RecordingDeviceConfig failing;
    failing.mFailCreateDevice = true;
    for (const wchar_t* name : {L"VirtualDeviceDx11", L"VirtualDeviceDx10", L"VirtualDeviceDx9",
                                L"VirtualDeviceGLCore", L"VirtualDeviceGL"})
        ASSERT_TRUE(RecordingVirtualDevice::Register(name, failing));
    EXPECT_EQ(Sys::DefaultVirtualDevice(nullptr, VirtualDeviceNames::VirtualDeviceGL(), false), nullptr);
    const std::vector<std::wstring> expected = {L"VirtualDeviceGL 1",     L"VirtualDeviceDx11 1",
                                                L"VirtualDeviceDx10 1",   L"VirtualDeviceDx9 1",
                                                L"VirtualDeviceGLCore 1", L"VirtualDeviceGL 3"};
    EXPECT_EQ(RecordingVirtualDevice::CreateAttempts(), expected);
}

TEST_F(SysDevices, DefaultDeviceStopsAtTheFirstCreated) {
    RecordingDeviceConfig failing;
    failing.mFailCreateDevice = true;
    ASSERT_TRUE(RecordingVirtualDevice::Register(L"VirtualDeviceDx11", failing));
    ASSERT_TRUE(RecordingVirtualDevice::Register(L"VirtualDeviceDx10"));
    AVirtualDevice* device = Sys::DefaultVirtualDevice(nullptr, nullptr, false);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Name(), VirtualDeviceNames::VirtualDeviceDx10());
    EXPECT_EQ(device->CreationParameters()->mBackBufferFormat, EFORMAT_R8G8B8A8_UNORM);
}

TEST_F(SysDevices, ResetDisposesDevicesAndKeepsTheCount) {
    ASSERT_TRUE(RecordingVirtualDevice::Register(L"RecordingDevice"));
    ACreationParameters p(nullptr, Intern(L"RecordingDevice"));
    ASSERT_NE(Sys::CreateVirtualDevice(&p), nullptr);
    ACacheManager* before = Sys::Caches();
    const int live = RecordingVirtualDevice::mLiveDevices;
    EXPECT_TRUE(Sys::Reset());
    EXPECT_EQ(Sys::VirtualDevices()->Count(), 0);
    EXPECT_EQ(RecordingVirtualDevice::mLiveDevices, live - 1);
    EXPECT_NE(Sys::Caches(), before);
    EXPECT_EQ(Sys::Caches()->RenderStates()->Count(), 83);
    EXPECT_FALSE(Sys::Resetting());
    EXPECT_EQ(initCount, 1);
}

class CountingImageHandler : public IImageHandler {
public:
    explicit CountingImageHandler(int* deleted) : mDeleted(deleted) {}
    ~CountingImageHandler() override { ++*mDeleted; }
    int GetNumberOfFrames(const KString&) override { return 1; }
    vec3<int> GetImageSize(const KString&) override { return {}; }
    IMemoryWrapper<void>* LoadTexture(ImageDescription&, const KString&, int, int, int, EFormat, int, int,
                                      IImageFormatHandler*) override {
        return nullptr;
    }
    ImageDesc* GetImageDesc(const KString&) override { return nullptr; }
    vec4<float> GetAverageColor(const ImageDescription&, const void*, bool) override { return {}; }
    bool SaveTexture(const KString&) override { return false; }
    bool SaveTexture(const KString&, const ImageDescription&, const void*) override { return false; }
    bool SaveTarget(const KString&, ATarget*, bool) override { return false; }
    EFormat GetActualFormat(const KString&) override { return EFORMAT_UNKNOWN; }
    int GetTextureType(const KString&) override { return 3; }
    int* mDeleted;
};

TEST_F(SysDevices, HostImageHandlersAreOwned) {
    int first = 0, second = 0;
    Sys::ImageHandler(new CountingImageHandler(&first));
    Sys::ImageHandler(new CountingImageHandler(&second));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    Sys::Shutdown();
    EXPECT_EQ(second, 1);
}

TEST_F(SysDevices, RegistrarAddsTheFiltersOnce) {
    ClassFactory* factory = ObjModel::Factory();
    const int count = factory->Count();
    Registrar::RegisterAll();
    EXPECT_EQ(factory->Count(), count);
    ListOfPUStrings filters;
    EXPECT_EQ(factory->ClassList(Intern(L"Filter1"), &filters), 11);
    EXPECT_TRUE(factory->Contains(Intern(L"TentFilter")));
    EXPECT_TRUE(factory->Contains(Intern(L"DevMatrix")));
}

TEST_F(SysDevices, WindingIsFixedWhileStarted) {
    const bool before = Sys::FrontIsCounterClockwise();
    Sys::FrontIsCounterClockwise(!before);
    EXPECT_EQ(Sys::FrontIsCounterClockwise(), before);
    EXPECT_GT(Sys::MaxPipelineThreads(), 0);
    Sys::mMaxPipelineThreads = 3;
    EXPECT_EQ(Sys::MaxPipelineThreads(), 3);
    Sys::mMaxPipelineThreads = 0;
}

TEST_F(SysDevices, ReportsGoThroughTheObjectModel) {
    RecordingErrors errors;
    Sys::Error(L"message", L"details");
    Sys::Warning(L"careful");
    ASSERT_EQ(errors.messages.size(), 2u);
    EXPECT_EQ(errors.detailsList[0], L"details");
    EXPECT_EQ(errors.prefixes[0], L"VRX ERROR: ");
    EXPECT_EQ(errors.prefixes[1], L"VRX WARNING: ");
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

TEST(VRInterfaces, BaseQueriesAnswerFalseAndLeaveOutputs) {
    AutoPtr<AVRDevices> devices(new AVRDevices);
    ADevMatrix m;
    m.m[1] = 5.0f;
    ControllerState state;
    state.mButtonsPressed = 3;
    VRDeviceIDList ids;
    EXPECT_FALSE(devices->GetDeviceTransformMatrix(1, m, false));
    EXPECT_FALSE(devices->GetEyeProjMatrix(0, 0.1f, 10.0f, m, true));
    EXPECT_FALSE(devices->GetControllerState(1, state));
    EXPECT_FALSE(devices->GetDeviceIDs(0, ids));
    EXPECT_EQ(m.m[1], 5.0f);
    EXPECT_EQ(state.mButtonsPressed, 3u);
    EXPECT_EQ(ids.Count(), 0);
    // Without a VR plug-in there is no VR system.
    EXPECT_EQ(Sys::CreateVRSystem(nullptr), nullptr);
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

TEST_F(StartedSystem, SettingsAreEnumeratedThroughTemporaryDevices) {
    ASSERT_TRUE(RecordingVirtualDevice::Register(L"RecordingDevice"));
    const int live = RecordingVirtualDevice::mLiveDevices;
    Sys::EnumerateDeviceSettings();
    DeviceSettingsList* settings = Sys::AvailableDeviceSettings();
    ASSERT_EQ(settings->Count(), 1);
    EXPECT_EQ((*settings)[0]->mClassName, Intern(L"RecordingDevice"));
    EXPECT_EQ(RecordingVirtualDevice::mLiveDevices, live);
    // Enumerating again replaces the list.
    Sys::EnumerateDeviceSettings();
    EXPECT_EQ(settings->Count(), 1);
    // A class without an enumerator validates nothing.
    SDeviceConfig config;
    EXPECT_EQ(Sys::GetEnumerator(Intern(L"RecordingDevice")), nullptr);
    EXPECT_FALSE(Sys::ValidateDevice(Intern(L"RecordingDevice"), config, nullptr, nullptr));
    EXPECT_EQ(RecordingVirtualDevice::mLiveDevices, live);
}

}  // namespace
}  // namespace devtest
