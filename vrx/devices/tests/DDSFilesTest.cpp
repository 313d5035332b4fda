// DDS texture files: every pixel format written and read back for each
// texture kind with one level and a full chain (equal bytes, or the refusal
// of layouts that need a conversion), the exact header bytes, the reader's
// type and level rules, and files whose headers lie about their sizes.

#include <gtest/gtest.h>

#include <FreeImage.h>
#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"
#include "vrx/devices/system/DDSFiles.h"

namespace {

using namespace VRX::Devices;
using namespace VRX::Objects;
namespace fs = std::filesystem;

class DDSFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("dds-test-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    KString Path(const std::string& name) {
        const std::string p = (folder / name).string();
        return KString(std::wstring(p.begin(), p.end()).c_str());
    }
    std::vector<unsigned char> ReadAll(const std::string& name) {
        std::vector<unsigned char> out;
        FILE* f = std::fopen((folder / name).c_str(), "rb");
        if (!f) return out;
        int c;
        while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
        return out;
    }
    void WriteAll(const std::string& name, const std::vector<unsigned char>& bytes) {
        FILE* f = std::fopen((folder / name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    fs::path folder;
};

int OpenFiles() {
    int n = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}

// Bytes of one level of one face: depth slices of the DXGI pitch (L8 is
// written as the luminance layout, 8 bits).
uint64_t LevelBytes(EFormat format, int w, int h, int d) {
    DXGI_FORMAT dxgi = VRXFormatToDXGIFormat(format);
    if (format == EFORMAT_L8) dxgi = 61;
    uint64_t row = 0, slice = 0;
    if (dxgi) {
        ComputePitch(dxgi, static_cast<uint64_t>(w), static_cast<uint64_t>(h), row, slice, 0);
    } else {
        slice = static_cast<uint64_t>(w * h) * 4;
    }
    return slice * static_cast<uint64_t>(d);
}

struct Kind {
    int type, width, height, depth, faces;
};

const std::set<int> kNeedsConversion = {EFORMAT_B5G6R5, EFORMAT_B5G5R5A1, EFORMAT_R8G8B8X8, EFORMAT_R16_FLOAT};

TEST_F(DDSFilesTest, EveryFormatAndKindRoundTripsOrIsRefusedAsDocumented) {
    const Kind kinds[] = {{1, 8, 1, 1, 1}, {3, 8, 4, 1, 1}, {5, 4, 4, 1, 6}, {6, 4, 4, 4, 1}};
    int loaded = 0;
    for (int f = 1; f < 80; ++f) {
        const auto format = static_cast<EFormat>(f);
        const bool refused = kNeedsConversion.count(f) || (VRXFormatToDXGIFormat(format) == 0 && f != EFORMAT_L8);
        for (const Kind& kind : kinds) {
            for (bool chain : {false, true}) {
                SCOPED_TRACE("format " + std::to_string(f) + " type " + std::to_string(kind.type) +
                             (chain ? " chain" : " one level"));
                int largest = std::max(kind.width, std::max(kind.height, kind.depth));
                int levels = 1;
                while (chain && (largest >> levels) > 0) ++levels;
                // File order: per face, every level from the largest down.
                std::vector<std::vector<unsigned char>> parts;  // [face * levels + level]
                std::vector<unsigned char> data;
                for (int face = 0; face < kind.faces; ++face)
                    for (int level = 0; level < levels; ++level) {
                        const uint64_t n = LevelBytes(format, std::max(1, kind.width >> level),
                                                      std::max(1, kind.height >> level),
                                                      std::max(1, kind.depth >> level));
                        std::vector<unsigned char> part(n);
                        for (size_t i = 0; i < n; ++i)
                            part[i] = static_cast<unsigned char>(i * 13 + face * 41 + level * 7 + f);
                        data.insert(data.end(), part.begin(), part.end());
                        parts.push_back(part);
                    }
                DDSWriter writer{};
                ASSERT_TRUE(writer.Construct(static_cast<ETextureType>(kind.type), format, kind.width, kind.height,
                                             kind.depth, levels, static_cast<int>(data.size()), 0));
                ASSERT_TRUE(writer.Write(Path("t.dds"), data.data()));
                DDSReader reader;
                if (refused) {
                    EXPECT_FALSE(reader.Load(Path("t.dds")));
                    continue;
                }
                ASSERT_TRUE(reader.Load(Path("t.dds")));
                ++loaded;
                // L8 has no DXGI number: its file is an R8_UNORM file.
                EXPECT_EQ(reader.IsCompatibleWithFormat(format), f != EFORMAT_L8);
                EXPECT_EQ(reader.Mipmaps(), levels);
                EXPECT_EQ(static_cast<int>(reader.TextureType()), kind.type);
                EXPECT_EQ(reader.Width(), kind.width);
                EXPECT_EQ(reader.Depth(), kind.depth);
                for (int level = 0; level < levels; ++level) {
                    const int w = std::max(1, kind.width >> level), h = std::max(1, kind.height >> level),
                              d = std::max(1, kind.depth >> level);
                    if (level == 1 && levels > 2) {  // skip one level, read the next
                        EXPECT_TRUE(reader.SkipMipLevel(level));
                        continue;
                    }
                    ImageDescription description;
                    std::unique_ptr<MemoryArrayWrapper<void, unsigned char>> level_(reader.Load(description, w, h, d));
                    ASSERT_TRUE(level_);
                    EXPECT_EQ(description.mFormat, reader.Format());
                    std::vector<unsigned char> expected;
                    for (int face = 0; face < kind.faces; ++face) {
                        const auto& part = parts[static_cast<size_t>(face * levels + level)];
                        expected.insert(expected.end(), part.begin(), part.end());
                    }
                    ASSERT_EQ(level_->Count(), expected.size());
                    EXPECT_EQ(std::memcmp(level_->Array(), expected.data(), expected.size()), 0);
                    EXPECT_EQ(static_cast<uint64_t>(description.mFaceSize), expected.size() / kind.faces);
                }
            }
        }
    }
    EXPECT_GT(loaded, 400);
}

TEST_F(DDSFilesTest, LoadedFormatsFollowTheLowestPixelFormatOfTheirDXGINumber) {
    struct Case {
        EFormat written, loadsAs;
    };
    const Case cases[] = {
        {EFORMAT_X2_UNORM_PREALPHA, EFORMAT_X2_UNORM}, {EFORMAT_X3_UNORM_PREALPHA, EFORMAT_X3_UNORM},
        {EFORMAT_L8, EFORMAT_R8_UNORM},                {EFORMAT_D24X8, EFORMAT_D24S8},
        {EFORMAT_R24X8, EFORMAT_R24G8},                {EFORMAT_R16G16_UNORM, EFORMAT_R16G16_UNORM},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> data(64, 1);
        DDSWriter writer{};
        writer.Construct(eTexture2D, c.written, 4, 4, 1, 1, static_cast<int>(data.size()), 0);
        ASSERT_TRUE(writer.Write(Path("f.dds"), data.data()));
        DDSReader reader;
        ASSERT_TRUE(reader.Load(Path("f.dds"))) << c.written;
        EXPECT_EQ(reader.Format(), c.loadsAs);
        EXPECT_EQ(reader.IsCompatibleWithFormat(c.written), c.written != EFORMAT_L8);
        EXPECT_TRUE(reader.IsCompatibleWithFormat(c.loadsAs));
        EXPECT_FALSE(reader.IsCompatibleWithFormat(EFORMAT_R32_FLOAT));
    }
}

TEST_F(DDSFilesTest, HeadersAreWrittenByteExact) {
    DDSWriter writer{};
    std::vector<unsigned char> data(8 + 8 + 8, 0);  // BC1 4x4, 2x2, 1x1
    writer.Construct(eTexture2D, EFORMAT_X1_UNORM, 4, 4, 1, 3, 24, 16);
    ASSERT_TRUE(writer.Write(Path("h.dds"), data.data()));
    auto bytes = ReadAll("h.dds");
    ASSERT_EQ(bytes.size(), 4 + 124 + 24u);
    auto word = [&](size_t offset) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    };
    EXPECT_EQ(word(0), 0x20534444u);
    EXPECT_EQ(word(4), 124u);
    EXPECT_EQ(word(8), 0xA1007u);          // caps, height, width, pixel format, mip count, linear size
    EXPECT_EQ(word(4 + 16), 24u);          // the whole data
    EXPECT_EQ(word(4 + 24), 3u);           // mip count
    EXPECT_EQ(word(4 + 72), 32u);          // pixel format size
    EXPECT_EQ(word(4 + 76), DDPF_FOURCC);  // flags
    EXPECT_EQ(word(4 + 80), MakeFourCC('D', 'X', 'T', '1'));
    EXPECT_EQ(word(4 + 104), 0x401000u);  // texture, mip map; no complex for mips alone

    // A DX10 cube: the extension header follows with the DXGI number.
    DDSWriter cube{};
    std::vector<unsigned char> faces(6 * 4 * 4 * 16, 0);
    cube.Construct(eTextureCube, EFORMAT_R32G32B32A32_UINT, 4, 4, 1, 1, static_cast<int>(faces.size()), 64);
    ASSERT_TRUE(cube.Write(Path("c.dds"), faces.data()));
    bytes = ReadAll("c.dds");
    ASSERT_EQ(bytes.size(), 4 + 124 + 20 + faces.size());
    EXPECT_EQ(word(8), 0x100Fu);  // pitch given
    EXPECT_EQ(word(4 + 16), 64u);
    EXPECT_EQ(word(4 + 80), MakeFourCC('D', 'X', '1', '0'));
    EXPECT_EQ(word(4 + 104), 0x1008u);
    EXPECT_EQ(word(4 + 108), 0xFE00u);
    EXPECT_EQ(word(128), 3u);  // R32G32B32A32_UINT
    EXPECT_EQ(word(132), 3u);  // 2D
    EXPECT_EQ(word(136), 4u);  // cube
    EXPECT_EQ(word(140), 6u);

    // R8_UNORM: DX10 and the luminance layout beside it.
    DDSWriter r8{};
    r8.Construct(eTexture2D, EFORMAT_R8_UNORM, 4, 4, 1, 1, 16, 0);
    ASSERT_TRUE(r8.Write(Path("r8.dds"), data.data()));
    bytes = ReadAll("r8.dds");
    EXPECT_EQ(word(4 + 76), DDPF_FOURCC | DDPF_LUMINANCE);
    EXPECT_EQ(word(4 + 84), 8u);
    EXPECT_EQ(word(4 + 88), 0xFFu);
    EXPECT_EQ(word(128), 61u);

    DDSWriter unbuilt{};
    EXPECT_FALSE(unbuilt.Write(Path("u.dds"), data.data()));
    EXPECT_FALSE(fs::exists(folder / "u.dds"));
}

// Headers patched after writing: the reader's own rules for kinds and levels.
class PatchedHeader : public DDSFilesTest {
protected:
    std::vector<unsigned char> Written(EFormat format, int w, int h, int levels, ETextureType type = eTexture2D) {
        DDSWriter writer{};
        std::vector<unsigned char> data(4096, 7);
        writer.Construct(type, format, w, h, 1, levels, 2048, 0);
        EXPECT_TRUE(writer.Write(Path("p.dds"), data.data()));
        return ReadAll("p.dds");
    }
    static void Put(std::vector<unsigned char>& bytes, size_t offset, uint32_t value) {
        std::memcpy(bytes.data() + offset, &value, 4);
    }
    bool Load(const std::vector<unsigned char>& bytes, DDSReader& reader) {
        WriteAll("p.dds", bytes);
        return reader.Load(Path("p.dds"));
    }
};

TEST_F(PatchedHeader, KindsAndLevelsFollowTheHeaderRules) {
    {  // legacy, no mip-count flag: one level whatever the count says
        auto bytes = Written(EFORMAT_B8G8R8A8, 8, 8, 1);
        Put(bytes, 4 + 24, 4);
        DDSReader reader;
        ASSERT_TRUE(Load(bytes, reader));
        EXPECT_EQ(reader.Mipmaps(), 1);
    }
    {  // legacy 2D of height 1 reports the 1D type
        auto bytes = Written(EFORMAT_B8G8R8A8, 8, 1, 1);
        DDSReader reader;
        ASSERT_TRUE(Load(bytes, reader));
        EXPECT_EQ(static_cast<int>(reader.TextureType()), 1);
    }
    {  // a DX10 cube marked only in miscFlag loads as 2D
        auto bytes = Written(EFORMAT_R32_UINT, 4, 4, 1);
        Put(bytes, 128 + 8, 4);
        DDSReader reader;
        ASSERT_TRUE(Load(bytes, reader));
        EXPECT_EQ(reader.TextureType(), eTexture2D);
    }
    {  // only the first array slice of a DX10 array is read
        auto bytes = Written(EFORMAT_R32_UINT, 4, 4, 1);
        Put(bytes, 128 + 12, 3);
        DDSReader reader;
        ASSERT_TRUE(Load(bytes, reader));
        ImageDescription description;
        std::unique_ptr<MemoryArrayWrapper<void, unsigned char>> level(reader.Load(description, 4, 4, 1));
        ASSERT_TRUE(level);
        EXPECT_EQ(level->Count(), 64u);
        EXPECT_EQ(description.mRowPitch, 16);
    }
    {  // a mip count of 2^32 - 1 is bounded by the dimensions
        auto bytes = Written(EFORMAT_R8G8B8A8_UNORM, 8, 2, 4);
        Put(bytes, 4 + 24, 0xFFFFFFFFu);
        DDSReader reader;
        ASSERT_TRUE(Load(bytes, reader));
        EXPECT_EQ(reader.Mipmaps(), 4);
    }
}

TEST_F(PatchedHeader, LyingOrBrokenFilesAreRefusedAndClosed) {
    const int open = OpenFiles();
    const auto good = Written(EFORMAT_R8G8B8A8_UNORM, 8, 8, 1);
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
        size_t truncate;
    };
    const Case cases[] = {
        {"wrong magic", 0, 0x20534445u, 0},
        {"width beyond the file", 4 + 12, 0x7FFFFFFFu, 0},
        {"height beyond the file", 4 + 8, 100000u, 0},
        {"huge volume depth", 4 + 20, 0xFFFFFFFFu, 0},
        {"no layout matches", 4 + 84, 24u, 0},
        {"DX10 without its extension", 4 + 80, MakeFourCC('D', 'X', '1', '0'), 130},
        {"short header", 0, kDDSMagic, 60},
        {"data cut short", 0, kDDSMagic, 4 + 124 + 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = good;
        Put(bytes, c.offset, c.value);
        if (std::string(c.what) == "huge volume depth") Put(bytes, 8, 0x801007u);
        if (c.truncate) bytes.resize(c.truncate);
        DDSReader reader;
        EXPECT_FALSE(Load(bytes, reader));
        EXPECT_EQ(OpenFiles(), open);
        ImageDescription description;
        EXPECT_EQ(reader.Load(description, 8, 8, 1), nullptr);
    }
    for (uint32_t dxgi : {0u, 68u, 94u, 100u, 0xFFFFFFFFu}) {
        auto bytes = Written(EFORMAT_R32_UINT, 4, 4, 1);
        Put(bytes, 128, dxgi);
        DDSReader reader;
        EXPECT_FALSE(Load(bytes, reader)) << dxgi;
    }
    EXPECT_EQ(OpenFiles(), open);
    DDSReader missing;
    EXPECT_FALSE(missing.Load(Path("missing.dds")));
}

TEST_F(PatchedHeader, ReadingPastTheDataGivesNull) {
    const auto bytes = Written(EFORMAT_R8G8B8A8_UNORM, 8, 8, 1);
    DDSReader reader;
    ASSERT_TRUE(Load(bytes, reader));
    ImageDescription description;
    EXPECT_EQ(reader.Load(description, 64, 64, 1), nullptr);  // larger than the file holds
    EXPECT_EQ(reader.Load(description, 0, 8, 1), nullptr);
    std::unique_ptr<MemoryArrayWrapper<void, unsigned char>> level(reader.Load(description, 8, 8, 1));
    ASSERT_TRUE(level);  // the refusal did not move the position
    EXPECT_EQ(level->Count(), 256u);
}

// Writer output with seeded mutations of header bytes and lengths: the
// reader refuses or reads within the file, and leaves no file open.
TEST_F(PatchedHeader, SeededMutationsOfWriterOutputStayBounded) {
    std::vector<std::vector<unsigned char>> seeds;
    seeds.push_back(Written(EFORMAT_X1_UNORM, 8, 8, 4));
    seeds.push_back(Written(EFORMAT_B8G8R8A8, 4, 4, 3, eTextureCube));
    seeds.push_back(Written(EFORMAT_R32G32B32A32_UINT, 4, 2, 1, eTextureCube));
    seeds.push_back(Written(EFORMAT_R16G16_UNORM, 4, 4, 1, eTextureVolume));
    std::mt19937 random(77);
    const int open = OpenFiles();
    int accepted = 0;
    for (int round = 0; round < 1500; ++round) {
        auto bytes = seeds[random() % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % std::min<size_t>(bytes.size(), 148);
            const unsigned pick = random() % 4;
            bytes[at] = pick == 0 ? 0xFF : pick == 1 ? 0 : static_cast<unsigned char>(random());
        }
        if (random() % 4 == 0) bytes.resize(random() % bytes.size());
        DDSReader reader;
        if (!Load(bytes, reader)) continue;
        ++accepted;
        for (int level = 0; level < reader.Mipmaps(); ++level) {
            ImageDescription description;
            std::unique_ptr<MemoryArrayWrapper<void, unsigned char>> pixels(reader.Load(
                description, std::max(1, reader.Width() >> level), std::max(1, reader.Height() >> level),
                std::max(1, reader.Depth() >> level)));
            if (pixels) {
                EXPECT_LE(pixels->Count(), 6 * bytes.size());
            }
        }
    }
    EXPECT_GT(accepted, 50);
    EXPECT_EQ(OpenFiles(), open + 0);
}

// An independent reader agrees on the block files and the 32-bit layout.
TEST_F(DDSFilesTest, FreeImageReadsTheBlockAndThirtyTwoBitFilesWritten) {
    FreeImage_Initialise(FALSE);
    struct Case {
        EFormat format;
        size_t bytes;
    };
    for (const Case& c : {Case{EFORMAT_X1_UNORM, 4 * 8}, Case{EFORMAT_X2_UNORM_PREALPHA, 4 * 16},
                          Case{EFORMAT_X3_UNORM_PREALPHA, 4 * 16}, Case{EFORMAT_B8G8R8A8, 8 * 8 * 4}}) {
        std::vector<unsigned char> data(c.bytes, 0);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 3);
        DDSWriter writer{};
        writer.Construct(eTexture2D, c.format, 8, 8, 1, 1, static_cast<int>(data.size()), 0);
        ASSERT_TRUE(writer.Write(Path("x.dds"), data.data()));
        const std::string path = (folder / "x.dds").string();
        EXPECT_EQ(FreeImage_GetFileType(path.c_str(), 0), FIF_DDS);
        FIBITMAP* bitmap = FreeImage_Load(FIF_DDS, path.c_str(), 0);
        ASSERT_NE(bitmap, nullptr) << c.format;
        EXPECT_EQ(FreeImage_GetWidth(bitmap), 8u);
        EXPECT_EQ(FreeImage_GetHeight(bitmap), 8u);
        if (c.format == EFORMAT_B8G8R8A8) {
            // Top row first in the file, bottom-up scan lines in the library.
            const BYTE* top = FreeImage_GetScanLine(bitmap, 7);
            EXPECT_EQ(std::memcmp(top, data.data(), 32), 0);
        }
        FreeImage_Unload(bitmap);
    }
    FreeImage_DeInitialise();
}

TEST(DDSPitch, BlockPackedAndLegacyRules) {
    struct Case {
        DXGI_FORMAT format;
        uint64_t w, h;
        uint32_t flags;
        uint64_t row, slice;
    };
    const Case cases[] = {
        {71, 2, 2, 0, 8, 8},          {71, 5, 5, 0, 16, 32},     {77, 1, 1, 0, 16, 16},  {68, 3, 2, 0, 8, 16},
        {28, 3, 2, 0, 12, 24},        {66, 9, 1, 0, 2, 2},       {28, 3, 1, 0x10000, 9, 9}, {28, 3, 1, 0x10001, 12, 12},
        {2, 0xFFFFFFFFull, 0xFFFFFFFFull, 0, 0xFFFFFFFFull * 16, UINT64_MAX},
    };
    for (const Case& c : cases) {
        uint64_t row = 0, slice = 0;
        ComputePitch(c.format, c.w, c.h, row, slice, c.flags);
        EXPECT_EQ(row, c.row) << c.format << " " << c.w;
        EXPECT_EQ(slice, c.slice) << c.format << " " << c.w;
    }
    EXPECT_TRUE(IsCompressed(70));
    EXPECT_TRUE(IsCompressed(99));
    EXPECT_FALSE(IsCompressed(85));
    EXPECT_TRUE(IsPacked(69));
    EXPECT_EQ(BitsPerPixel(0), 0u);
    EXPECT_EQ(BitsPerPixel(100), 0u);
    EXPECT_EQ(BitsPerPixel(67), 32u);
}

}  // namespace
