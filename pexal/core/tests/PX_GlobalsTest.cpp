#include "pexal/PX_Globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

int bits_set(uint8_t const* bits, int bytes)
{
    int n = 0;
    for (int i = 0; i < bytes; ++i)
        n += __builtin_popcount(bits[i]);
    return n;
}

bool cell(uint8_t const* bits8, int row, int column)
{
    return (bits8[row] >> column) & 1;
}

// Every cell set in a is also set in b.
bool is_subset(uint8_t const* a, uint8_t const* b, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        if ((a[i] & ~b[i]) != 0)
            return false;
    return true;
}

TEST(PexalGlobalScreening, LevelsFollowTheThresholdRanks)
{
    for (int level = 0; level <= 64; ++level)
        EXPECT_EQ(bits_set(PEXAL.screening_level(level), 8), 64 - level) << "level " << level;
    // Level 32 holds exactly the cells of ranks 0 to 31.
    uint8_t const* l32 = PEXAL.screening_level(32);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            int const rank = (SHARED.dither_thresholds[r * 8 + c] - 512) / 1024;
            EXPECT_EQ(cell(l32, r, c), rank < 32) << r << "," << c;
        }
    // Level 63: only the cell of rank 0 (row 0, column 7).
    uint8_t const* l63 = PEXAL.screening_level(63);
    EXPECT_EQ(l63[0], 0x80);
    EXPECT_EQ(bits_set(l63, 8), 1);
    // The face table's codes 0 to 64 are the levels themselves.
    for (int level = 0; level <= 64; ++level)
        EXPECT_EQ(PEXAL.face_pattern_bits(level), PEXAL.screening_level(level));
    EXPECT_EQ(PEXAL.screening_level(-1), nullptr);
    EXPECT_EQ(PEXAL.screening_level(65), nullptr);
}

TEST(PexalGlobalScreening, PatternByPercentage)
{
    struct Case {
        int code;
        float percent;
        int expected_face_code;
    };
    Case const cases[] = {
        {190, 0.0f, 112},   {190, 4.9f, 112},  {190, 5.0f, 113},   {190, 94.9f, 127}, {190, 95.0f, 128},
        {190, 100.0f, 128}, {191, 2.5f, 129},  {191, 97.4f, 143},  {191, 97.5f, 128}, {192, 2.5f, 144},
        {192, 97.0f, 161},  {193, 2.5f, 162},  {193, 97.0f, 175},  {194, 50.0f, 181}, {194, 97.0f, 189},
        {194, -3.0f, 112},  {189, 50.0f, 128}, {195, 50.0f, 128},  {-1, 50.0f, 128},
    };
    for (Case const& c : cases)
        EXPECT_EQ(PEXAL.screening_pattern_bits(c.code, c.percent), PEXAL.face_pattern_bits(c.expected_face_code))
            << "code " << c.code << " percent " << c.percent;
    EXPECT_EQ(PEXAL.screening_pattern_bits(190, std::nanf("")), PEXAL.face_pattern_bits(112));
    EXPECT_EQ(PEXAL.screening_thresholds(189), nullptr);
    EXPECT_EQ(PEXAL.screening_thresholds(194)[15], 101.0f);
}

TEST(PexalGlobalFacePatterns, NamedPatternsAndRanges)
{
    uint8_t const expected_checkerboard[8] = {0x0F, 0x09, 0x09, 0x0F, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(PEXAL.face_pattern_bits(65), expected_checkerboard, 8));
    EXPECT_EQ(PEXAL.face_pattern_bits(69)[0], 0x01);  // slant_left
    EXPECT_EQ(PEXAL.face_pattern_bits(70)[0], 0x80);  // slant_right
    EXPECT_EQ(PEXAL.face_pattern_bits(72)[5], 0x10);  // vertical_bars
    for (int code : {73, 74, 75, 76, 190, 194})
        EXPECT_EQ(PEXAL.face_pattern_bits(code)[0], 0xFF) << code;  // undefined
    EXPECT_EQ(PEXAL.face_pattern_bits(-1), nullptr);
    EXPECT_EQ(PEXAL.face_pattern_bits(195), nullptr);
    EXPECT_EQ(Pexal_Global::face_pattern_size(76), 8);
    EXPECT_EQ(Pexal_Global::face_pattern_size(77), 32);
    EXPECT_EQ(Pexal_Global::face_pattern_size(189), 32);
    EXPECT_EQ(Pexal_Global::face_pattern_size(190), 8);
    EXPECT_EQ(Pexal_Global::face_pattern_size(195), 0);
}

TEST(PexalGlobalFacePatterns, CoverageSeriesRise)
{
    // black_0 is empty, black_100 full.
    EXPECT_EQ(bits_set(PEXAL.face_pattern_bits(112), 128), 0);
    EXPECT_EQ(bits_set(PEXAL.face_pattern_bits(128), 128), 1024);
    struct Series {
        int first_code;
        std::vector<int> percents;
    };
    Series const series[] = {
        {112, {0, 10, 15, 20, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 100}},
        {129, {5, 10, 15, 20, 25, 35, 40, 45, 50, 65, 70, 80, 85, 90, 95}},
        {144, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 60, 65, 70, 75, 80, 85, 90, 95}},
        {162, {5, 10, 15, 20, 25, 30, 40, 50, 60, 70, 75, 85, 90, 95}},
        {176, {5, 10, 20, 30, 40, 50, 60, 65, 70, 75, 80, 85, 90, 95}},
    };
    for (Series const& s : series) {
        for (size_t i = 0; i < s.percents.size(); ++i) {
            int const code = s.first_code + static_cast<int>(i);
            uint8_t const* bits = PEXAL.face_pattern_bits(code);
            double const coverage = bits_set(bits, 128) / 10.24;
            EXPECT_NEAR(coverage, s.percents[i], 1.0) << "code " << code;
            if (i > 0) {
                EXPECT_TRUE(is_subset(PEXAL.face_pattern_bits(code - 1), bits, 128)) << "code " << code;
            }
        }
    }
    // Every named 32 x 32 pattern draws something and leaves something empty.
    for (int code = 77; code <= 111; ++code) {
        int const n = bits_set(PEXAL.face_pattern_bits(code), 128);
        EXPECT_GT(n, 0) << code;
        EXPECT_LT(n, 1024) << code;
    }
}

TEST(PexalGlobalDashes, EveryRowHasOneLayout)
{
    for (int code = 0; code < Pexal_Global::Line_Pattern_Count; ++code) {
        int16_t const* row = PEXAL.line_pattern(code);
        ASSERT_NE(row, nullptr);
        int const n = row[1];
        int sum = 0;
        for (int i = 0; i < n; ++i) {
            EXPECT_GE(row[2 + i], 0) << "code " << code;
            sum += row[2 + i];
        }
        EXPECT_EQ(n % 2, 0) << "code " << code;  // drawn and skipped alternate
        EXPECT_EQ(row[2 + n], -1) << "code " << code;
        if (code < 33) {
            EXPECT_EQ(row[0], sum) << "code " << code;  // the period is the pattern's length
        }
    }
    int16_t const row0[] = {0, 0, -1};
    EXPECT_EQ(0, std::memcmp(PEXAL.line_pattern(0), row0, sizeof row0));
    int16_t const row3[] = {50, 4, 26, 12, 0, 12, -1};
    EXPECT_EQ(0, std::memcmp(PEXAL.line_pattern(3), row3, sizeof row3));
    int16_t const row32[] = {154, 10, 47, 12, 47, 12, 0, 12, 0, 12, 0, 12, -1};
    EXPECT_EQ(0, std::memcmp(PEXAL.line_pattern(32), row32, sizeof row32));
    EXPECT_EQ(PEXAL.line_pattern(33), PEXAL.line_pattern(35));
    EXPECT_EQ(PEXAL.line_pattern(-1), nullptr);
    EXPECT_EQ(PEXAL.line_pattern(36), nullptr);
}

TEST(PexalGlobalShared, ConstantTables)
{
    EXPECT_EQ(SHARED.acos_table[0], 0.0f);
    EXPECT_EQ(SHARED.acos_table[250], static_cast<float>(M_PI / 2));
    EXPECT_EQ(SHARED.acos_table[500], 3.1415927f);
    for (int i = 0; i <= 500; ++i) {
        float const nearest = static_cast<float>(std::acos(1.0 - i / 250.0));
        float const expected = i == 7 || i == 124 ? std::nextafter(nearest, 4.0f)
                               : i == 267         ? std::nextafter(nearest, 0.0f)
                                                  : nearest;
        EXPECT_EQ(SHARED.acos_table[i], expected) << i;
    }
    EXPECT_EQ(SHARED.bit_reversal[0x01], 0x80);
    EXPECT_EQ(SHARED.bit_reversal[0xC4], 0x23);
    EXPECT_EQ(SHARED.bit_counts[63], 6);
    EXPECT_EQ(SHARED.lower_case['Q'], 'q');
    EXPECT_EQ(SHARED.lower_case[0xC4], 0xC4);
    EXPECT_EQ(SHARED.dither_thresholds[7], 512);  // row 0, column 7: rank 0
}

TEST(PexalAssertion, MessageComposition)
{
    struct Case {
        wchar_t const* facility;
        wchar_t const* file;
        int line;
        std::string expected;
    };
    Case const cases[] = {
        {nullptr, L"", 0, "Assertion failed: index out of range\n"},
        {L"", nullptr, -4, "Assertion failed: index out of range\n"},
        {nullptr, nullptr, 12, "Assertion failed: index out of range\nline: 12\n"},
        {L"PEXAL", L"PX_Palette.cpp", 7,
         "Assertion failed: index out of range\nfacility: PEXAL\nfile: PX_Palette.cpp\nline: 7\n"},
    };
    for (Case const& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(PV_Fail_Assertion(L"index out of range", c.facility, c.file, c.line), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    }
}

TEST(PexalMemoryHooks, ProcessHeap)
{
    void* p = PV_AllocateMemory(64, PV_Create_PexalHeap());
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 64);
    PV_ReleaseMemory(p);
    PV_ReleaseMemory(PV_AllocateMemory(0));  // like malloc(0): releasable either way
    EXPECT_EQ(PV_Create_PexalHeap(), nullptr);
    PV_Disable_PexalHeap_Freeing(nullptr);
    PV_Enable_PexalHeap_Freeing(nullptr);
    PV_Destroy_PexalHeap(nullptr);
    EXPECT_EQ(dprintf("%d", 5), 0);
}

}  // namespace

namespace {

TEST(PexalSharedTables, RandomFloatsAreSpreadOverTheOpenUnitInterval)
{
    int below_half = 0, per_tenth[10] = {};
    double sum = 0;
    for (float const v : SHARED.random_floats) {
        ASSERT_GT(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        below_half += v < 0.5f;
        ++per_tenth[static_cast<int>(v * 10)];
        sum += v;
    }
    EXPECT_NEAR(sum / 1024, 0.5, 0.03);
    EXPECT_NEAR(below_half, 512, 64);
    for (int n : per_tenth)
        EXPECT_NEAR(n, 102, 40);
}

}  // namespace
