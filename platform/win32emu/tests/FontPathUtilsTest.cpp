// The product's font folder and the CoreFoundation string conversion.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "win32emu/FontPathUtils.h"

namespace {

namespace fs = std::filesystem;

TEST(FontPathUtils, ReportsTheShareFontsFolderOnlyWhenItExists)
{
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&FontPathUtils::GetPlandraFontPaths), &info), 0);
    fs::path const prefix = fs::canonical(info.dli_fname).parent_path().parent_path();
    fs::path const folder = prefix / "share" / "fonts";
    // The build tree normally has no such folder; either way the answer
    // follows the folder (tests running beside this one may read it, so it is
    // not made here).
    FontPathUtils::FontPathList paths{L"stale"};
    FontPathUtils::GetPlandraFontPaths(paths);
    if (fs::is_directory(folder)) {
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths.front(), folder.wstring());
    } else {
        EXPECT_TRUE(paths.empty());
    }
}

TEST(CfUtils, WideStringsRoundTrip)
{
    __CFString const* s = cf_utils::ToCFString(L"Gr\u00fc\u00dfe");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(cf_utils::FromCFString(s), L"Gr\u00fc\u00dfe");
    CFRelease(s);
    EXPECT_EQ(cf_utils::ToCFString(static_cast<wchar_t const*>(nullptr)), nullptr);
    EXPECT_EQ(cf_utils::ToCFString(std::wstring(1, wchar_t(0xD800))), nullptr);
    EXPECT_EQ(cf_utils::FromCFString(nullptr), L"");
}

}  // namespace
