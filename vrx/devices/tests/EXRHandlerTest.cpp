// EXR and HDR images: float RGBA buffers written as OpenEXR (RGB unless some
// alpha is not 1, PIZ or DWAB) and read back, Radiance HDR and PNG files read
// and converted, channel values outside [0, inf) read as 0, failed reads that
// keep the image held, and paths that are refused rather than cut short.

#include <gtest/gtest.h>

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfThreading.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "testing/vrx/PngImageHandler.h"
#include "vrx/devices/system/EXRHandler.h"

namespace {

using VRX::Devices::EXRHandler;
namespace fs = std::filesystem;

constexpr int kFormatHDR = 26, kFormatEXR = 29;

class EXRHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("exr-test-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Narrow(const std::string& name) { return (folder / name).string(); }
    std::wstring Wide(const std::string& name) {
        const std::string p = Narrow(name);
        return std::wstring(p.begin(), p.end());
    }
    void WriteBytes(const std::string& name, const std::string& bytes) {
        FILE* f = std::fopen(Narrow(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    int Channels(const std::string& name) {
        Imf::InputFile file(Narrow(name).c_str());
        int n = 0;
        for (auto it = file.header().channels().begin(); it != file.header().channels().end(); ++it) ++n;
        return n;
    }
    Imf::Compression CompressionOf(const std::string& name) {
        Imf::InputFile file(Narrow(name).c_str());
        return file.header().compression();
    }
    fs::path folder;
};

std::vector<float> Gradient(int w, int h, bool alpha) {
    std::vector<float> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            out.push_back(x * 0.25f);
            out.push_back(y * 0.5f);
            out.push_back(1.5f + x + y);
            if (alpha) out.push_back(1.0f);
        }
    return out;
}

TEST_F(EXRHandlerTest, BuffersRoundTripAsRGBUnlessSomeAlphaIsNotOne) {
    EXRHandler handler(true);
    EXPECT_TRUE(handler.supportsAlpha());
    EXPECT_EQ(handler.width(), -1);
    EXPECT_FALSE(handler.WriteToFile(Wide("none.exr").c_str(), false, 0));
    auto rgb = Gradient(3, 2, false);
    ASSERT_TRUE(handler.setFromBuffer(rgb.data(), 3, 2, false));
    ASSERT_TRUE(handler.WriteToFile(Wide("rgb.exr").c_str(), false, 0));
    EXPECT_EQ(Channels("rgb.exr"), 3);
    EXPECT_EQ(CompressionOf("rgb.exr"), Imf::PIZ_COMPRESSION);

    auto rgba = Gradient(3, 2, true);
    rgba[4 * 4 + 3] = 0.5f;  // one pixel
    ASSERT_TRUE(handler.setFromBuffer(rgba.data(), 3, 2, true));
    ASSERT_TRUE(handler.WriteToFile(Wide("rgba.exr").c_str(), false, 0));
    EXPECT_EQ(Channels("rgba.exr"), 4);

    EXRHandler reader(false);
    ASSERT_TRUE(reader.ReadFromFile(Wide("rgba.exr").c_str()));
    ASSERT_EQ(reader.width(), 3);
    ASSERT_EQ(reader.height(), 2);
    EXPECT_EQ(std::vector<float>(reader.internalBuffer(), reader.internalBuffer() + 24), rgba);
    ASSERT_TRUE(reader.ReadFromFile(Wide("rgb.exr").c_str()));
    const float* p = reader.internalBuffer();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p[i * 4], rgb[static_cast<size_t>(i * 3)]);
        EXPECT_EQ(p[i * 4 + 2], rgb[static_cast<size_t>(i * 3 + 2)]);
        EXPECT_EQ(p[i * 4 + 3], 1.0f);
    }
}

TEST_F(EXRHandlerTest, NegativeInfiniteAndNaNChannelsReadAsZero) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> pixels = {-1.0f, inf, nan, 0.5f, 2.0f, -inf, 0.0f, -0.25f};
    EXRHandler handler(true);
    ASSERT_TRUE(handler.setFromBuffer(pixels.data(), 2, 1, true));
    ASSERT_TRUE(handler.WriteToFile(Wide("odd.exr").c_str(), false, 0));
    ASSERT_TRUE(handler.ReadFromFile(Wide("odd.exr").c_str()));
    const std::vector<float> expected = {0, 0, 0, 0.5f, 2.0f, 0, 0, 0};
    EXPECT_EQ(std::vector<float>(handler.internalBuffer(), handler.internalBuffer() + 8), expected);
}

TEST_F(EXRHandlerTest, LossyWritesUseTheDWALevelOfTheRequestedLevel) {
    EXPECT_NEAR(EXRHandler::DWACompressionLevel(45.0f), std::pow(10.0f, 1.64f), 1e-3);
    EXPECT_NEAR(EXRHandler::DWACompressionLevel(1000.0f), 1000.0f, 1e-1);
    for (float none : {1.0f, 0.5f, 0.0f, -3.0f, 2e5f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(EXRHandler::DWACompressionLevel(none), 0.0f) << none;
    std::vector<float> pixels;
    for (int i = 0; i < 64 * 64; ++i) {
        const float v = static_cast<float>((i * 7919) % 997) / 997.0f;
        pixels.insert(pixels.end(), {v, v * 0.5f, 1 - v});
    }
    EXRHandler handler(false);
    ASSERT_TRUE(handler.setFromBuffer(pixels.data(), 64, 64, false));
    ASSERT_TRUE(handler.WriteToFile(Wide("default.exr").c_str(), true, 1.0f));
    ASSERT_TRUE(handler.WriteToFile(Wide("coarse.exr").c_str(), true, 1e4f));
    EXPECT_EQ(CompressionOf("coarse.exr"), Imf::DWAB_COMPRESSION);
    EXPECT_LT(fs::file_size(folder / "coarse.exr"), fs::file_size(folder / "default.exr"));
    ASSERT_TRUE(handler.ReadFromFile(Wide("default.exr").c_str()));
    EXPECT_NEAR(handler.internalBuffer()[4 * 100], pixels[300], 0.05f);
}

TEST_F(EXRHandlerTest, RadianceAndPNGFilesAreReadAndConverted) {
    // 2 x 1 flat RGBE scanline: (128, 64, 32, 129) is about (1, 0.5, 0.25).
    std::string hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n";
    hdr += std::string("\x80\x40\x20\x81", 4) + std::string("\x80\x80\x80\x80", 4);
    WriteBytes("sky.hdr", hdr);
    EXPECT_EQ(VRX::Devices::GetFormat(Wide("sky.hdr").c_str()), kFormatHDR);
    EXPECT_TRUE(EXRHandler::IsPreferedHandler(Wide("sky.hdr").c_str()));
    EXRHandler handler(false);
    ASSERT_TRUE(handler.ReadFromFile(Wide("sky.hdr").c_str()));
    ASSERT_EQ(handler.width(), 2);
    EXPECT_NEAR(handler.internalBuffer()[0], 1.0f, 0.01f);
    EXPECT_NEAR(handler.internalBuffer()[1], 0.5f, 0.01f);
    EXPECT_NEAR(handler.internalBuffer()[2], 0.25f, 0.01f);
    EXPECT_EQ(handler.internalBuffer()[3], 1.0f);

    // A PNG: converted to float RGBA, top row first; not the preferred handler.
    const std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255, 255};
    ASSERT_TRUE(cgtest::PngImageHandler::WritePng(Narrow("small.png"), 2, 2, rgba));
    EXPECT_FALSE(EXRHandler::IsPreferedHandler(Wide("small.png").c_str()));
    ASSERT_TRUE(handler.ReadFromFile(Wide("small.png").c_str()));
    ASSERT_EQ(handler.height(), 2);
    const float* p = handler.internalBuffer();
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 0.0f);
    EXPECT_NEAR(p[7], 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(p[10], 1.0f);
    EXPECT_FLOAT_EQ(p[11], 0.0f);
}

TEST_F(EXRHandlerTest, FailedReadsKeepTheImageHeld) {
    auto rgb = Gradient(2, 2, false);
    WriteBytes("empty.exr", "");
    WriteBytes("garbage.exr", "not an image at all, just words");
    WriteBytes("truncated.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4000 +X 4000\n\x01\x02");
    WriteBytes("huge.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2000000000 +X 2000000000\n");
    EXRHandler handler(false);
    ASSERT_TRUE(handler.setFromBuffer(rgb.data(), 2, 2, false));
    ASSERT_TRUE(handler.WriteToFile(Wide("good.exr").c_str(), false, 0));
    std::string good;
    {
        FILE* f = std::fopen(Narrow("good.exr").c_str(), "rb");
        int c;
        while ((c = std::fgetc(f)) != EOF) good.push_back(static_cast<char>(c));
        std::fclose(f);
    }
    WriteBytes("cut.exr", good.substr(0, good.size() / 2));
    {  // the header whole, the pixels cut short
        EXRHandler big(false);
        std::vector<float> pixels(static_cast<size_t>(64 * 64 * 3), 0.25f);
        ASSERT_TRUE(big.setFromBuffer(pixels.data(), 64, 64, false));
        ASSERT_TRUE(big.WriteToFile(Wide("big.exr").c_str(), false, 0));
        fs::resize_file(folder / "big.exr", fs::file_size(folder / "big.exr") - 40);
        // Its line table is whole: read as far as it goes, or refused; never
        // values outside [0, inf).
        EXRHandler reader(false);
        if (reader.ReadFromFile(Wide("big.exr").c_str())) {
            ASSERT_EQ(reader.width(), 64);
            for (int i = 0; i < 64 * 64 * 4; ++i) {
                const float v = reader.internalBuffer()[i];
                ASSERT_TRUE(v >= 0 && std::isfinite(v));
            }
        }
    }
    // Unrecognised content named ".exr" is still taken for OpenEXR.
    EXPECT_EQ(VRX::Devices::GetFormat(Wide("garbage.exr").c_str()), kFormatEXR);
    for (const char* name : {"empty.exr", "garbage.exr", "truncated.hdr", "huge.hdr", "cut.exr", "missing.exr"}) {
        EXPECT_FALSE(handler.ReadFromFile(Wide(name).c_str())) << name;
        ASSERT_EQ(handler.width(), 2) << name;
        EXPECT_EQ(handler.internalBuffer()[2], rgb[2]) << name;
    }
}

TEST_F(EXRHandlerTest, BadBuffersAndPathsAreRefused) {
    EXRHandler handler(false);
    auto rgb = Gradient(2, 2, false);
    ASSERT_TRUE(handler.setFromBuffer(rgb.data(), 2, 2, false));
    EXPECT_FALSE(handler.setFromBuffer(nullptr, 2, 2, false));
    EXPECT_FALSE(handler.setFromBuffer(rgb.data(), 0, 2, false));
    EXPECT_FALSE(handler.setFromBuffer(rgb.data(), 2, -1, true));
    EXPECT_EQ(handler.width(), 2);  // kept
    // A path of more than 2047 bytes is refused, never cut into another path.
    const std::wstring longPath = Wide(std::string(2100, 'a') + ".exr");
    EXPECT_FALSE(handler.WriteToFile(longPath.c_str(), false, 0));
    EXPECT_FALSE(handler.ReadFromFile(longPath.c_str()));
    EXPECT_FALSE(EXRHandler::IsPreferedHandler(longPath.c_str()));
    // A character the C locale cannot encode.
    const std::wstring unencodable = Wide("") + L"caf\u00e9.exr";
    EXPECT_FALSE(handler.WriteToFile(unencodable.c_str(), false, 0));
    EXPECT_FALSE(fs::exists(folder / "caf"));
    EXPECT_FALSE(handler.ReadFromFile(nullptr));
}

TEST(EXRThreads, MaxThreadsSetsTheCodecOnlyOnChange) {
    EXRHandler::maxThreads(3);
    EXPECT_EQ(Imf::globalThreadCount(), 3);
    Imf::setGlobalThreadCount(5);
    EXRHandler::maxThreads(3);  // already in force: nothing
    EXPECT_EQ(Imf::globalThreadCount(), 5);
    EXRHandler::maxThreads(2);
    EXPECT_EQ(Imf::globalThreadCount(), 2);
}

}  // namespace
