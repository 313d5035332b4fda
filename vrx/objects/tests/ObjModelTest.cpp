// Object model lifecycle, report lines, suppression and directories.

#include <gtest/gtest.h>

#include <string>

#include "ObjectsCoreSupport.h"
#include "vrx/objects/Allocators.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/Threads.h"
#include "vrx/objects/primitives/PrimitiveCache.h"

using namespace VRX::Objects;

namespace {

// Every test starts and ends with the object model stopped.
class ObjModelLifecycle : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ObjModel::InitCount(), 0); }
    void TearDown() override {
        while (ObjModel::InitCount() > 0) ObjModel::Release();
    }
};

std::string CaptureError(const wchar_t* message, const wchar_t* details, const wchar_t* file,
                         const wchar_t* function, int line, bool warning = false) {
    ::testing::internal::CaptureStdout();
    if (warning)
        ObjModel::Warning(message, details, file, function, line);
    else
        ObjModel::Error(message, details, file, function, line);
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace

TEST_F(ObjModelLifecycle, NestedStartsShutDownOnTheMatchingRelease) {
    const int releases = ObjModel::mReleaseCount;
    EXPECT_TRUE(ObjModel::Initialize());
    EXPECT_TRUE(ObjModel::Initialize());
    ClassFactory* factory = ObjModel::mFactory;
    ASSERT_NE(factory, nullptr);
    EXPECT_NE(ObjModel::mReservedMemory, nullptr);
    EXPECT_NE(ObjModel::mpMutexCache, nullptr);
    EXPECT_NE(PrimitiveCache::mInstance, nullptr);
    EXPECT_NE(ObjModel::mDefaultAllocator, nullptr);
    EXPECT_NE(ObjModel::mFixedBlockAllocatorCreator, nullptr);
    EXPECT_TRUE(HeapManager::mIsInitialized);
    EXPECT_EQ(ObjModel::mSuppressedAssertsSize, 200);
    EXPECT_EQ(ObjModel::Release(), 1);
    EXPECT_EQ(ObjModel::mFactory, factory);  // nothing freed yet
    EXPECT_EQ(ObjModel::Release(), 0);
    EXPECT_EQ(ObjModel::mFactory, nullptr);
    EXPECT_EQ(ObjModel::mReservedMemory, nullptr);
    EXPECT_EQ(ObjModel::mpMutexCache, nullptr);
    EXPECT_EQ(PrimitiveCache::mInstance, nullptr);
    EXPECT_EQ(ObjModel::mFixedBlockAllocatorCreator, nullptr);
    EXPECT_EQ(ObjModel::mSuppressedAsserts, nullptr);
    EXPECT_FALSE(HeapManager::mIsInitialized);
    EXPECT_NE(ObjModel::mDefaultAllocator, nullptr);  // survives shutdown
    EXPECT_EQ(ObjModel::mReleaseCount, releases + 1);
}

TEST_F(ObjModelLifecycle, ReleaseWithNothingStartedChangesNothing) {
    const int releases = ObjModel::mReleaseCount;
    EXPECT_EQ(ObjModel::Release(), 0);
    EXPECT_EQ(ObjModel::mReleaseCount, releases);
}

TEST_F(ObjModelLifecycle, ImplicitStartThroughTheFactoryIsCountedAsUnmatched) {
    ClassFactory* factory = ObjModel::Factory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(ObjModel::UnmatchedInitialize(), 2);
    EXPECT_EQ(ObjModel::Factory(), factory);  // no second implicit start
    ObjModel::Initialize();
    EXPECT_EQ(ObjModel::Release(), 0);  // nesting 2 equals unmatched 2
    EXPECT_EQ(ObjModel::mFactory, nullptr);
    EXPECT_EQ(ObjModel::UnmatchedInitialize(), 1);
}

namespace {

struct RestartProbe : ARefCounted, IClone {
    IClone* Clone() const override { return new RestartProbe; }
};

}  // namespace

TEST_F(ObjModelLifecycle, RestartBuildsFreshStateWithoutLeaksOrDoubleRegistration) {
    for (int round = 0; round < 3; ++round) {
        ObjModel::Initialize();
        ClassFactory* factory = ObjModel::Factory();
        const int registered = factory->Count();
        UString* name = Intern(L"ObjModelTest.RestartProbe");
        EXPECT_TRUE(factory->AddObject(name, new RestartProbe));
        EXPECT_EQ(factory->Count(), registered + 1) << round;
        // Every start registers exactly what the previous one did.
        static int firstCount = -1;
        if (firstCount < 0) firstCount = registered;
        EXPECT_EQ(registered, firstCount) << round;
        Threads::NamedLock<Threads::Lock> lock(Intern(L"ObjModelTest.Restart"));
        EXPECT_TRUE(lock.IsHeld());
        lock.Release();
        EXPECT_EQ(ObjModel::Release(), 0);
    }
    // LeakSanitizer checks that every round freed what it made.
}

TEST(ObjModelReportTest, ErrorLineWithFileFunctionAndLine) {
    struct Case {
        const wchar_t *details, *file, *function;
        int line;
        const char* expected;
    } cases[] = {
        {nullptr, L"a.cpp", L"Fn", 12, "VRX ERROR: Boom | File: a.cpp | Function: Fn | Line: 12\n"},
        {nullptr, L"a.cpp", L"Fn", 0, "VRX ERROR: Boom | File: a.cpp | Function: Fn\n"},
        {nullptr, nullptr, L"Fn", 3, "VRX ERROR: Boom | Function: Fn | Line: 3\n"},
        {L"why", nullptr, nullptr, -1, "VRX ERROR: Boom | Details: why\n"},
        {nullptr, nullptr, nullptr, 0, "VRX ERROR: Boom\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(CaptureError(L"Boom", c.details, c.file, c.function, c.line), c.expected);
}

TEST(ObjModelReportTest, PercentSignsAndWideTextArePrintedLiterally) {
    EXPECT_EQ(CaptureError(L"100% %s %d %n", nullptr, nullptr, nullptr, 0), "VRX ERROR: 100% %s %d %n\n");
    EXPECT_EQ(CaptureError(L"caf\u00e9", nullptr, nullptr, nullptr, 0), "VRX ERROR: caf\xc3\xa9\n");
}

TEST(ObjModelReportTest, NullMessageAndSwitches) {
    EXPECT_EQ(CaptureError(nullptr, L"d", L"f", L"g", 1), "");
    ::testing::internal::CaptureStdout();
    ObjModel::Error(nullptr, nullptr);
    ObjModel::Error(static_cast<KString*>(nullptr), nullptr);
    ObjModel::Warning(nullptr, nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(ObjModel::WarningLogEnabled());
    EXPECT_EQ(CaptureError(L"quiet", nullptr, nullptr, nullptr, 0, true), "");
    ObjModel::WarningLogEnabled(true);
    EXPECT_EQ(CaptureError(L"loud", nullptr, nullptr, nullptr, 0, true), "VRX WARNING: loud\n");
    ObjModel::WarningLogEnabled(false);
    ObjModel::ErrorLogEnabled(false);
    EXPECT_EQ(CaptureError(L"off", nullptr, nullptr, nullptr, 0), "");
    ObjModel::ErrorLogEnabled(true);
}

TEST(ObjModelReportTest, HandlerReceivesTheReportInsteadOfTheConsole) {
    vrxtest::RecordingErrorHandler handler;
    const std::string printed = CaptureError(L"Handled", nullptr, L"h.cpp", nullptr, 9);
    EXPECT_EQ(printed, "");
    ASSERT_EQ(handler.reports.size(), 1u);
    EXPECT_EQ(handler.reports[0].prefix, L"VRX ERROR: ");
    EXPECT_EQ(handler.reports[0].message, L"Handled");
    EXPECT_EQ(handler.reports[0].details, L"");
    EXPECT_EQ(handler.reports[0].function, L"");
    EXPECT_EQ(handler.reports[0].file, L"h.cpp");
    EXPECT_EQ(handler.reports[0].line, 9);
    KString message(L"From KString");
    ObjModel::Error(&message, nullptr);
    ObjModel::Error(static_cast<KString*>(nullptr), nullptr);
    ASSERT_EQ(handler.reports.size(), 2u);
    EXPECT_EQ(handler.reports[1].message, L"From KString");
}

TEST_F(ObjModelLifecycle, DialogTextAndSuppression) {
    ObjModel::Initialize();
    ObjModel::ErrorDialogEnabled(true);
    ::testing::internal::CaptureStdout();
    ObjModel::Error(L"Shown", L"det", L"d.cpp", L"Fn", 5);
    EXPECT_STREQ(ObjModel::LastDialogText(), L"Shown\nDetails: det\nFile: d.cpp\nFunction: Fn\nLine: 5");
    ObjModel::AddSuppressedFileAndLine(L"d.cpp", 5, L"whatever");
    EXPECT_TRUE(ObjModel::IsSuppressedFileAndLine(L"d.cpp", 5, L"other message"));
    ObjModel::Error(L"Hidden", nullptr, L"d.cpp", L"Fn", 5);
    EXPECT_STREQ(ObjModel::LastDialogText(), L"Shown\nDetails: det\nFile: d.cpp\nFunction: Fn\nLine: 5");
    // Without file and line the message is the key.
    ObjModel::AddSuppressedFileAndLine(nullptr, 0, L"By message");
    EXPECT_TRUE(ObjModel::IsSuppressedFileAndLine(nullptr, 0, L"By message"));
    EXPECT_FALSE(ObjModel::IsSuppressedFileAndLine(L"x.cpp", 0, L"Other"));
    (void)::testing::internal::GetCapturedStdout();
    ObjModel::ErrorDialogEnabled(false);
}

TEST_F(ObjModelLifecycle, SuppressionArrayGrowsToTwiceItsCapacityPlusOne) {
    ObjModel::Initialize();
    for (int i = 0; i < 201; ++i) ObjModel::AddSuppressedFileAndLine(L"grow.cpp", i + 1, L"m");
    EXPECT_EQ(ObjModel::mSuppressedAssertsSize, 401);
    EXPECT_EQ(ObjModel::mSuppressedAssertsCount, 201);
    EXPECT_TRUE(ObjModel::IsSuppressedFileAndLine(L"grow.cpp", 1, nullptr));
    EXPECT_TRUE(ObjModel::IsSuppressedFileAndLine(L"grow.cpp", 201, nullptr));
}

TEST(ObjModelDirectoryTest, TrailingSeparatorIsAddedOnce) {
    struct Case {
        const wchar_t *given, *stored;
    } cases[] = {{L"/opt/plugins", L"/opt/plugins/"},
                 {L"/opt/plugins/", L"/opt/plugins/"},
                 {L"C:\\plugins\\", L"C:\\plugins\\"},
                 {L"", L""}};
    for (const Case& c : cases) {
        ObjModel::PluginDirectory(KString(c.given));
        KString* got = ObjModel::PluginDirectory();
        EXPECT_STREQ(got->ToChars(), c.stored) << c.given;
        EXPECT_NE(got, &ObjModel::mPluginDirectory);  // a copy the caller owns
        EXPECT_STREQ(ObjModel::mPluginDirectory.ToChars(), c.stored) << c.given;
        delete got;
        ObjModel::ApplicationTempDirectory(KString(c.given));
        got = ObjModel::ApplicationTempDirectory();
        EXPECT_STREQ(got->ToChars(), c.stored) << c.given;
        EXPECT_STREQ(ObjModel::mAppTempDirectory.ToChars(), c.stored) << c.given;
        delete got;
    }
    ObjModel::PluginDirectory(KString(L""));
    ObjModel::ApplicationTempDirectory(KString(L""));
}

namespace {
class Unregistered : public IClone {
public:
    IClone* Clone() const override { return new Unregistered; }
};
}  // namespace

TEST_F(ObjModelLifecycle, FactoryNameStartsTheObjectModelImplicitly) {
    Unregistered object;
    EXPECT_EQ(object.FactoryName(), nullptr);
    EXPECT_EQ(ObjModel::InitCount(), 1);
    EXPECT_EQ(ObjModel::UnmatchedInitialize(), 2);
    ObjModel::Initialize();  // the application's own start
    EXPECT_EQ(ObjModel::Release(), 0);
}
