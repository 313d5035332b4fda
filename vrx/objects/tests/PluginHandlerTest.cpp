// Plug-in loading: search order, bad inputs, entry points and version check.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ObjectsCoreSupport.h"
#include "testing/Paths.h"
#include "testing/TempDir.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/PluginHandler.h"

using namespace VRX::Objects;

namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class PluginTest : public vrxtest::StartedObjModel {
protected:
    void TearDown() override {
        ObjModel::PluginDirectory(KString(L""));
        StartedObjModel::TearDown();
    }
    void SetPluginDirectory(const std::filesystem::path& dir) {
        ObjModel::PluginDirectory(KString(Wide(dir.string()).c_str()));
    }
    static void* Attach(const wchar_t* name) { return PluginHandler::AttachPlugin(Intern(name)); }
};

}  // namespace

TEST(ToolkitTest, VersionAndCompatibility) {
    EXPECT_STREQ(Toolkit::GetVersion(), "2016.11.1.0");
    EXPECT_EQ(Toolkit::GetMajor(), 2016);
    EXPECT_EQ(Toolkit::GetMinor(), 11);
    EXPECT_EQ(Toolkit::GetRelease(), 1);
    EXPECT_EQ(Toolkit::GetBuild(), 0);
    struct Case {
        int major, minor, release, build;
        bool compatible;
    } cases[] = {{2016, 11, 1, 0, true},  {2016, 11, 7, 3, true},  {2016, 12, 1, 0, false},
                 {2017, 11, 1, 0, false}, {2015, 11, 1, 0, false}, {0, 0, 0, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Toolkit::CheckCompatibleVersion(c.major, c.minor, c.release, c.build), c.compatible)
            << c.major << "." << c.minor;
}

TEST(ToolkitTest, DllVersionCheckReportsOnlyAMismatch) {
    vrxtest::RecordingErrorHandler errors;
    DLLVersionCheck ok(2016, 11, 0, 0);
    EXPECT_TRUE(errors.reports.empty());
    DLLVersionCheck old(2015, 11, 1, 0);
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].message, L"Dll version conflict!");
}

TEST_F(PluginTest, LoadsNextToTheObjectModelLibraryAndRegistersItsPrototype) {
    EXPECT_EQ(std::filesystem::path(PluginHandler::LibraryDirectory()),
              std::filesystem::path(cgtest::libDir().string() + "/"));
    void* handle = Attach(L"vrxtest_plugin.so");
    ASSERT_NE(handle, nullptr);
    auto init = reinterpret_cast<VRXPluginEntry>(PluginHandler::GetProcAddress(handle, "VRXInitialize"));
    auto shutdown = reinterpret_cast<VRXPluginEntry>(PluginHandler::GetProcAddress(handle, "VRXShutdown"));
    ASSERT_NE(init, nullptr);
    ASSERT_NE(shutdown, nullptr);
    EXPECT_EQ(PluginHandler::GetProcAddress(handle, "NoSuchSymbol"), nullptr);
    ASSERT_TRUE(init());
    EXPECT_TRUE(init());  // already registered: nothing is added twice
    UString* name = Intern(L"VRXTest.PluginDevice");
    EXPECT_TRUE(ObjModel::Factory()->Contains(name));
    {
        std::unique_ptr<IClone> device(ObjModel::Factory()->Create(name));
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(dynamic_cast<IBaseInterface*>(device.get())->ClassName(), name);
    }
    ListOfPUStrings list;
    EXPECT_GE(ObjModel::Factory()->ClassList(Intern(L"ARefCounted"), &list), 1);
    EXPECT_TRUE(shutdown());
    EXPECT_FALSE(ObjModel::Factory()->Contains(name));
    EXPECT_TRUE(PluginHandler::FreePlugin(handle));
}

TEST_F(PluginTest, PluginFolderIsTheOnlyPlaceSearchedWhenSet) {
    cgtest::TempDir empty;
    SetPluginDirectory(empty.path());
    EXPECT_EQ(Attach(L"vrxtest_plugin.so"), nullptr);
    SetPluginDirectory(cgtest::libDir());
    void* handle = Attach(L"vrxtest_plugin.so");
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(PluginHandler::FreePlugin(handle));
}

TEST_F(PluginTest, BadInputsFailCleanly) {
    cgtest::TempDir dir;
    dir.write("notelf.so", "this is a text file, not a shared object\n");
    dir.write("empty.so", "");
    struct Case {
        const char* what;
        const wchar_t* name;
        bool useTempDir;
    } cases[] = {
        {"missing file", L"vrxtest_absent.so", false},
        {"missing file in plug-in folder", L"vrxtest_absent.so", true},
        {"not an ELF file", L"notelf.so", true},
        {"empty file", L"empty.so", true},
        {"name with a folder", L"../lib/vrxtest_plugin.so", false},
        {"absolute path", L"/etc/passwd", false},
        {"empty name", L"", false},
    };
    for (const Case& c : cases) {
        if (c.useTempDir)
            SetPluginDirectory(dir.path());
        else
            ObjModel::PluginDirectory(KString(L""));
        EXPECT_EQ(Attach(c.name), nullptr) << c.what;
    }
    EXPECT_EQ(PluginHandler::AttachPlugin(nullptr), nullptr);
    EXPECT_FALSE(PluginHandler::FreePlugin(nullptr));
    EXPECT_EQ(PluginHandler::GetProcAddress(nullptr, "VRXInitialize"), nullptr);
}

TEST_F(PluginTest, ModuleWithoutEntryPointsIsNotAPlugin) {
    void* handle = Attach(L"vrxtest_noentry.so");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(PluginHandler::GetProcAddress(handle, "VRXInitialize"), nullptr);
    EXPECT_EQ(PluginHandler::GetProcAddress(handle, "VRXShutdown"), nullptr);
    EXPECT_NE(PluginHandler::GetProcAddress(handle, "VRXTestUnrelatedFunction"), nullptr);
    EXPECT_TRUE(PluginHandler::FreePlugin(handle));
}

TEST_F(PluginTest, VersionMismatchIsReportedByThePluginAndRegistersNothing) {
    vrxtest::RecordingErrorHandler errors;
    const int before = ObjModel::Factory()->Count();
    void* handle = Attach(L"vrxtest_oldversion.so");
    ASSERT_NE(handle, nullptr);
    auto init = reinterpret_cast<VRXPluginEntry>(PluginHandler::GetProcAddress(handle, "VRXInitialize"));
    ASSERT_NE(init, nullptr);
    EXPECT_FALSE(init());
    EXPECT_EQ(errors.Count(L"Dll version conflict!"), 1);
    EXPECT_EQ(ObjModel::Factory()->Count(), before);
    EXPECT_TRUE(PluginHandler::FreePlugin(handle));
}

TEST_F(PluginTest, PluginSurvivesAnObjectModelRestart) {
    for (int round = 0; round < 2; ++round) {
        void* handle = Attach(L"vrxtest_plugin.so");
        ASSERT_NE(handle, nullptr);
        auto init = reinterpret_cast<VRXPluginEntry>(PluginHandler::GetProcAddress(handle, "VRXInitialize"));
        auto shutdown = reinterpret_cast<VRXPluginEntry>(PluginHandler::GetProcAddress(handle, "VRXShutdown"));
        EXPECT_TRUE(init());
        EXPECT_TRUE(shutdown());
        EXPECT_TRUE(PluginHandler::FreePlugin(handle));
        ObjModel::Release();
        ObjModel::Initialize();
    }
}
