// The statistics recorder: counters that add up, settings that overwrite,
// reset of public counters, and the dump through the error log.

#include <gtest/gtest.h>

#include "DevicesTestSupport.h"
#include "vrx/devices/system/Statistics.h"

namespace devtest {
namespace {

int IntOf(Statistics& stats, const wchar_t* name) {
    AParameter* p = stats.Parameters()[stats.Parameters().IndexOfName(Intern(name))];
    return p ? p->AsInt() : -12345;
}

TEST_F(StartedSystem, StatisticsRecorderIsMadeAtStart) {
    ASSERT_NE(Sys::Stats(), nullptr);
    EXPECT_EQ(Sys::Stats()->Parameters().Count(), 6);
}

TEST(Statistics, CountersAddAndSettingsOverwrite) {
    Statistics stats;
    KString name(L"Frames");
    stats.AddToParameter(name, 5, true);
    stats.AddToParameter(name, 7, true);
    EXPECT_EQ(IntOf(stats, L"Frames"), 12);
    EXPECT_EQ(stats.Parameters().Count(), 7);
    stats.SetParameter(name, 3, true);
    EXPECT_EQ(IntOf(stats, L"Frames"), 3);

    KString hidden(L"Hidden");
    stats.AddToParameter(hidden, 9, false);
    KString ticks(L"Ticks");
    stats.AddToParameter(ticks, 1500000LL, true);
    stats.Reset();
    EXPECT_EQ(IntOf(stats, L"Frames"), 0);
    EXPECT_EQ(IntOf(stats, L"Hidden"), 9);
    EXPECT_EQ(stats.Parameters()[stats.Parameters().IndexOfName(Intern(L"Ticks"))]->AsLongLong(), 0);

    KString out(L"picture.png");
    stats.OutputFilename(&out);
    EXPECT_EQ(stats.OutputFilename(), out);
    long long accumulator = 0;
    stats.StartTime(&accumulator);
    stats.EndTime(&accumulator);
    EXPECT_GE(accumulator, 0);
    EXPECT_FLOAT_EQ(stats.MSecPerIteration(3000, 3), 1.0f);
}

TEST_F(StartedSystem, DumpGoesThroughTheErrorLogUnescaped) {
    RecordingErrors errors;
    ObjModel::ErrorDialogEnabled(true);
    Statistics stats;
    KString ticks(L"RenderTime");
    stats.SetParameter(ticks, 1500000LL, true);
    KString note(L"Note");
    KString text(L"a<b");
    stats.AddToParameter(note, text, true);
    stats.Dump();
    EXPECT_TRUE(ObjModel::ErrorDialogEnabled());  // restored
    ObjModel::ErrorDialogEnabled(false);
    const std::vector<std::wstring> expected = {
        L"<Statistics>",
        L"  <StatisticsRun>",
        L"    <InputFilename></InputFilename>",
        L"    <OutputFilename></OutputFilename>",
        L"    <TimeStamp></TimeStamp>",
        L"    <StatsTimingExists>false</StatsTimingExists>",
        L"    <StatsCountingExists>false</StatsCountingExists>",
        L"    <StatsReleaseCompile>true</StatsReleaseCompile>",
        std::wstring(L"    <RenderTime>") + KString(1500.0f).ToChars() + L"</RenderTime>",
        L"    <Note>a<b</Note>",
        L"  </StatisticsRun>",
        L"</Statistics>",
    };
    EXPECT_EQ(errors.messages, expected);
}

}  // namespace
}  // namespace devtest
