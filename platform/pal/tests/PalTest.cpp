#include "pal/Diagnostics.h"
#include "pal/FileIO.h"
#include "pal/FileSystem.h"
#include "pal/IFontProvider.h"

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
