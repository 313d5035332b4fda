#include "pal/Diagnostics.h"
#include "pal/FileIO.h"
#include "pal/FileSystem.h"
#include "pal/FontUtils.h"
#include "pal/IFontProvider.h"
#include "testing/Test_Fonts.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace Morvane::Plandra::PAL;

namespace {

std::string read_all(std::filesystem::path const& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PalDiagnostics, AssertMessageGoesToStandardErrorAndReturns)
{
    testing::internal::CaptureStderr();
    Diagnostics::assertMessage(L"bad index\nline: 12", Diagnostics::kAssertLog);
    Diagnostics::assertMessage(L"caf\u00e9 \u20ac", Diagnostics::kAssertLog);
    Diagnostics::assertMessage(nullptr, Diagnostics::kAssertLog);
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "Assertion failed: bad index\nline: 12\n"
              "Assertion failed: caf\xc3\xa9 \xe2\x82\xac\n"
              "Assertion failed: \n");
}

TEST(PalFileSystem, SeparatorAndNarrowPaths)
{
    EXPECT_EQ(FileSystem::path_separator(), L'/');
    EXPECT_EQ(FileSystem::narrow_path(L"/tmp/a b"), "/tmp/a b");
    EXPECT_EQ(FileSystem::narrow_path(L"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(FileSystem::narrow_path(nullptr), "");
}

TEST(PalFile, WriteThenReadBack)
{
    cgtest::TempDir dir;
    std::wstring const path = (dir.path() / "data.bin").wstring();

    FileIO::File out;
    ASSERT_TRUE(out.openFile(path.c_str(), FileIO::kCharWide, FileIO::kOpenReadWrite, FileIO::kShareRead,
                             FileIO::kCreateAlways));
    unsigned int n = 99;
    EXPECT_TRUE(out.writeToFile("hello", 5, &n));
    EXPECT_EQ(n, 5u);
    EXPECT_TRUE(out.close());
    EXPECT_FALSE(out.close());
    EXPECT_EQ(read_all(dir.path() / "data.bin"), "hello");

    FileIO::File in;
    ASSERT_TRUE(in.openFile(path.c_str(), FileIO::kCharWide, FileIO::kOpenRead, FileIO::kShareRead,
                            FileIO::kOpenExisting));
    char buf[16] = {};
    EXPECT_TRUE(in.readFromFile(buf, sizeof buf, &n));
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(std::string(buf, n), "hello");
    EXPECT_TRUE(in.readFromFile(buf, sizeof buf, &n));  // end of file: success, nothing moved
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(in.writeToFile("x", 1, &n));  // opened for reading only
}

TEST(PalFile, RefusedOpens)
{
    cgtest::TempDir dir;
    std::wstring const missing = (dir.path() / "missing").wstring();
    FileIO::File f;
    EXPECT_FALSE(f.openFile(missing.c_str(), FileIO::kCharWide, FileIO::kOpenRead, 1, FileIO::kOpenExisting));
    EXPECT_FALSE(f.openFile(nullptr, FileIO::kCharWide, FileIO::kOpenRead, 1, FileIO::kOpenExisting));
    EXPECT_FALSE(f.openFile(missing.c_str(), FileIO::kCharWide, 7, 1, FileIO::kCreateAlways));
    EXPECT_FALSE(f.isOpen());
    unsigned int n = 5;
    char b;
    EXPECT_FALSE(f.readFromFile(&b, 1, &n));
    EXPECT_EQ(n, 0u);
}

TEST(PalFontProvider, IsAnInterface)
{
    struct Provider : IFontProvider {};
    IFontProvider* p = new Provider;
    delete p;  // deletes through the interface
    SUCCEED();
}

}  // namespace

namespace {

using namespace Morvane::Plandra::PAL;

TEST(PalFontUtils, ListsTheConfiguredFontsWithFileNameAndPath)
{
    cgtest::use_test_fonts();
    auto const all = FontUtils::getAllInstalledFonts(nullptr);
    bool dejavu = false;
    int collection_faces = 0;
    for (auto const& f : all) {
        EXPECT_FALSE(f.filePath.empty());
        EXPECT_EQ(f.filePath.substr(f.filePath.size() - f.fileName.size()), f.fileName);
        EXPECT_EQ(f.fileName.find(L'/'), std::wstring::npos);
        if (f.family == L"DejaVu Sans" && f.style == L"Book")
            dejavu = f.fileName == L"DejaVuSans.ttf";
        if (f.family == L"CG Collection")
            ++collection_faces;
    }
    EXPECT_TRUE(dejavu);
    EXPECT_EQ(collection_faces, 3);

    auto const only = FontUtils::getAllInstalledFonts(L"cg collection");
    ASSERT_EQ(only.size(), 3u);
    for (auto const& f : only)
        EXPECT_EQ(f.fileName, L"cg-collection.ttc");

    FontconfigFontProvider provider;
    IFontProvider const& base = provider;
    EXPECT_EQ(base.installedFonts(L"Arial").size(), all.size());
    EXPECT_TRUE(IFontProvider().installedFonts(L"Arial").empty());
}

TEST(PalUnicodeConvert, EncodesScalarValuesAndRefusesOthers)
{
    struct Case {
        std::wstring in;
        bool ok;
        std::string out;
    } const cases[] = {
        {L"abc", true, "abc"},
        {L"\u00e9\u20ac", true, "\xc3\xa9\xe2\x82\xac"},
        {std::wstring(1, wchar_t(0x1F600)), true, "\xf0\x9f\x98\x80"},
        {std::wstring(1, wchar_t(0xD800)), false, ""},
        {std::wstring(1, wchar_t(0x110000)), false, ""},
        {L"", true, ""},
    };
    for (auto const& c : cases) {
        std::string out = "junk";
        EXPECT_EQ(UnicodeConvert::wideCharToUtf8(c.in.c_str(), out), c.ok);
        EXPECT_EQ(out, c.out);
        if (c.ok) {
            std::wstring back;
            EXPECT_TRUE(UnicodeConvert::utf8ToWideChar(out.c_str(), back));
            EXPECT_EQ(back, c.in);
        }
    }
    std::string out = "junk";
    EXPECT_TRUE(UnicodeConvert::wideCharToUtf8(nullptr, out));
    EXPECT_TRUE(out.empty());
    std::wstring w;
    for (char const* bad : {"\xc0\x80", "\xe2\x82", "\xff", "\xed\xa0\x80"})
        EXPECT_FALSE(UnicodeConvert::utf8ToWideChar(bad, w)) << bad;
}

}  // namespace
