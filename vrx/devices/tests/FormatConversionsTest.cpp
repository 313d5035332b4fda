// Float-to-texel conversions: exact bytes, truncation, NaN/infinity handling
// and never writing past the given length.

#include <cmath>
#include <cstring>
#include <limits>

#include "DevicesTestSupport.h"
#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"

namespace devtest {
namespace {

using F = AFormatConvertor;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(FormatConversions, HalfFloatsTruncate) {
    struct Case {
        float value;
        unsigned short bits;
    } cases[] = {
        {1.0f, 0x3C00},   {-2.0f, 0xC000},  {65504.0f, 0x7BFF}, {65505.0f, 0x7C00}, {1e-5f, 0x00A7},
        {3e-8f, 0x0000},  {-0.0f, 0x8000},  {kInf, 0x7C00},     {-kInf, 0xFC00},    {1e30f, 0x7C00},
        {6.103515625e-05f, 0x0400},  // smallest normal half
        {0.5f, 0x3800},
    };
    for (const Case& c : cases) EXPECT_EQ(F::Float32ToFloat16(c.value), c.bits) << c.value;
    const unsigned short nan = F::Float32ToFloat16(kNaN);
    EXPECT_EQ(nan & 0x7E00, 0x7E00) << "a NaN stays a quiet NaN";
}

TEST(FormatConversions, FloatToUIntEdges) {
    EXPECT_EQ(F::FloatToUInt(0.5f, 8), 127u);
    EXPECT_EQ(F::FloatToUInt(1.0f, 8), 255u);
    EXPECT_EQ(F::FloatToUInt(2.0f, 32), 0xFFFFFFFFu);
    EXPECT_EQ(F::FloatToUInt(1.0f, 32), 0xFFFFFFFFu);
    EXPECT_EQ(F::FloatToUInt(0.5f, 33), 0u);
    EXPECT_EQ(F::FloatToUInt(0.5f, 0), 0u);
    EXPECT_EQ(F::FloatToUInt(0.5f, -3), 0u);
    EXPECT_EQ(F::FloatToUInt(-0.1f, 8), 0u);
    EXPECT_EQ(F::FloatToUInt(kNaN, 8), 0u);
    EXPECT_EQ(F::FloatToUInt(kInf, 16), 65535u);
    EXPECT_EQ(F::FloatToUInt(-kInf, 16), 0u);
}

TEST(FormatConversions, FormatsTableStaysInside) {
    EXPECT_EQ(F::FormatsTable(46)->name, Intern(L"EFORMAT_R8G8B8A8_UNORM"));
    EXPECT_EQ(F::FormatsTable(46)->bitsPerPixel, 32);
    EXPECT_EQ(F::FormatsTable(80), F::FormatsTable(0));
    EXPECT_EQ(F::FormatsTable(-1), F::FormatsTable(0));
    EXPECT_EQ(F::FormatsTable(1 << 30)->kind, 255);
}

struct Expected {
    float colour[4];
    EFormat format;
    unsigned len;
    std::vector<unsigned char> bytes;
};

TEST(FormatConversions, ExactBytes) {
    const Expected cases[] = {
        {{1, 0, 0, 1}, EFORMAT_B5G5R5A1, 2, {0x00, 0xFC}},
        {{0, 1, 0, 0}, EFORMAT_B5G5R5A1, 2, {0xE0, 0x03}},
        {{0, 0, 0, kNaN}, EFORMAT_B5G5R5A1, 2, {0x00, 0x80}},
        {{1, 1, 1, 0.5f}, EFORMAT_R10G10B10A2_UNORM, 4, {0xFF, 0xFF, 0xFF, 0x7F}},
        {{0.5f, 0.5f, 0.5f, 0.5f}, EFORMAT_R8G8B8A8_UNORM, 4, {127, 127, 127, 127}},
        {{1, 0, 0, 0}, EFORMAT_B5G6R5, 2, {0x00, 0xF8}},
        {{0, 1, 0, 0}, EFORMAT_B5G6R5, 2, {0xE0, 0x07}},
        {{0.25f, 0.5f, 1, 0.2f}, EFORMAT_B8G8R8A8, 4, {255, 127, 63, 51}},
        {{0.25f, 0.5f, 1, 0.2f}, EFORMAT_B8G8R8X8, 4, {255, 127, 63, 0}},
        {{0, 0, 0, 1}, EFORMAT_A8, 1, {255}},
        {{kNaN, 0, 0, 0}, EFORMAT_R8_UNORM, 1, {0}},
        {{2.0f, 0, 0, 0}, EFORMAT_R8_UNORM, 1, {255}},
        {{1, -2, 0, 0}, EFORMAT_R16G16_FLOAT, 4, {0x00, 0x3C, 0x00, 0xC0}},
        {{1, 1, 1, 1}, EFORMAT_R16G16B16A16_UNORM, 4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {{1, 0.5f, 0, 1}, EFORMAT_R16G16B16A16_UNORM, 8, {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0xFF, 0xFF}},
        {{1, 1, 0, 0}, EFORMAT_R16G16_UNORM, 2, {0xFF, 0xFF}},
        {{1, 0, 0, 0}, EFORMAT_R32_FLOAT, 3, {}},
        {{1, 0, 0, 0}, EFORMAT_R32_FLOAT, 4, {0x00, 0x00, 0x80, 0x3F}},
        {{1, 1, 0, 0}, EFORMAT_L16, 2, {0xFF, 0xFF}},
        {{-1, 2, 0, 0}, EFORMAT_R32G32_FLOAT, 7, {0x00, 0x00, 0x80, 0xBF}},
    };
    for (const Expected& e : cases) {
        unsigned char buffer[20];
        std::memset(buffer, 0xAB, sizeof buffer);
        vec4<float> colour{e.colour[0], e.colour[1], e.colour[2], e.colour[3]};
        RecordingErrors errors;
        EXPECT_TRUE(F::FloatToFormat(colour, e.format, reinterpret_cast<char*>(buffer), e.len)) << e.format;
        EXPECT_TRUE(errors.messages.empty());
        for (size_t i = 0; i < e.bytes.size(); ++i)
            EXPECT_EQ(buffer[i], e.bytes[i]) << "format " << e.format << " byte " << i;
        for (size_t i = e.bytes.size(); i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], 0xAB) << "format " << e.format << " wrote byte " << i;
    }
}

TEST(FormatConversions, UnsupportedFormatsReportAndWriteNothing) {
    unsigned char buffer[16];
    std::memset(buffer, 0xAB, sizeof buffer);
    vec4<float> colour{1, 1, 1, 1};
    RecordingErrors errors;
    EXPECT_FALSE(F::FloatToFormat(colour, EFORMAT_R8G8_UNORM, reinterpret_cast<char*>(buffer), 16));
    EXPECT_EQ(errors.Count(L"Currently not supported"), 1);
    for (unsigned char b : buffer) EXPECT_EQ(b, 0xAB);
}

// Every format, a range of awkward colours and every length 0-16: nothing is
// ever written past `len`; whole-texel formats refuse a short `len` and write
// nothing; supported formats succeed once the texel fits.
TEST(FormatConversions, NeverWritesBeyondLength) {
    const float values[] = {kNaN, kInf, -kInf, -0.5f, 1.5f, 0.5f, 1e-5f, 70000.0f};
    for (int format = 0; format < AFormatConvertor::kFormatCount; ++format) {
        for (float v : values) {
            for (unsigned len = 0; len <= 16; ++len) {
                unsigned char buffer[32];
                std::memset(buffer, 0xAB, sizeof buffer);
                vec4<float> colour{v, v, v, v};
                RecordingErrors errors;
                const bool ok =
                    F::FloatToFormat(colour, static_cast<EFormat>(format), reinterpret_cast<char*>(buffer), len);
                for (unsigned i = len; i < sizeof buffer; ++i)
                    ASSERT_EQ(buffer[i], 0xAB) << "format " << format << " len " << len << " byte " << i;
                if (!ok) {
                    EXPECT_EQ(errors.messages.size(), 1u);
                    for (unsigned i = 0; i < len; ++i) ASSERT_EQ(buffer[i], 0xAB) << format;
                } else {
                    EXPECT_TRUE(errors.messages.empty());
                }
                if (len >= static_cast<unsigned>(F::BitsPerPixel(format) / 8) && len > 0) {
                    const bool convertible = format == 20 || format == 21 || format == 26 || format == 27 ||
                                             format == 31 || format == 36 || format == 37 || format == 38 ||
                                             format == 41 || format == 42 || format == 46 || format == 50 ||
                                             format == 52 || format == 53 || format == 55 || format == 58 ||
                                             format == 59 || format == 66;
                    EXPECT_EQ(ok, convertible) << "format " << format << " len " << len;
                }
            }
        }
    }
}

TEST(FormatConversions, WholeTexelFormatsRefuseShortLength) {
    unsigned char buffer[8];
    std::memset(buffer, 0xAB, sizeof buffer);
    vec4<float> colour{1, 1, 1, 1};
    RecordingErrors errors;
    EXPECT_FALSE(F::FloatToFormat(colour, EFORMAT_R16G16B16A16_FLOAT, reinterpret_cast<char*>(buffer), 7));
    EXPECT_FALSE(F::FloatToFormat(colour, EFORMAT_R8G8B8A8_UNORM, reinterpret_cast<char*>(buffer), 3));
    EXPECT_FALSE(F::FloatToFormat(colour, EFORMAT_A8, nullptr, 1));
    EXPECT_EQ(errors.messages.size(), 3u);
    for (unsigned char b : buffer) EXPECT_EQ(b, 0xAB);
}

}  // namespace
}  // namespace devtest
