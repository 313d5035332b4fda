// Portable C-runtime layer: bounded copies, formatting, conversions, paths,
// files and time.

#include "vrx/objects/OS.h"

#include "vrx/objects/KString.h"
#include "vrx/objects/UString.h"
#include "testing/TempDir.h"
#include "ObjectsCoreSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace OS = VRX::OS;
using VRX::Objects::KString;
using vrxtest::ScopedLocale;

namespace {

// A destination of `size` characters followed by guard characters that no
// bounded function may touch.
template <typename C>
struct Guarded {
    static constexpr size_t kGuard = 8;
    explicit Guarded(size_t size, const C* initial = nullptr) : size(size)
    {
        for (auto& c : storage)
            c = C('#');
        if (initial != nullptr)
            for (size_t i = 0; i <= std::char_traits<C>::length(initial); ++i)
                storage[i] = initial[i];
    }
    C* data() { return storage.data(); }
    bool guardIntact() const
    {
        for (size_t i = size; i < size + kGuard; ++i)
            if (storage[i] != C('#'))
                return false;
        return true;
    }
    size_t size;
    std::array<C, 64> storage{};
};

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

TEST(OSBoundedCopy, NarrowCopiesAndAppends)
{
    struct Case {
        const char* name;
        const char* initial;
        size_t size;
        int (*call)(char*, size_t);
        int64_t result;
        const char* expected;  // destination afterwards (initial when refused)
    } cases[] = {
        {"strcpy fits", "", 4, [](char* d, size_t n) { return OS::strcpy_s(d, n, "abc"); }, 0, "abc"},
        {"strcpy too small", "ol", 3, [](char* d, size_t n) { return OS::strcpy_s(d, n, "abc"); }, -1, "ol"},
        {"strncpy cut", "", 8, [](char* d, size_t n) { return OS::strncpy_s(d, n, "abcdef", 3); }, 0, "abc"},
        {"strncpy count beyond size", "old", 4,
         [](char* d, size_t n) { return OS::strncpy_s(d, n, "ab", 9); }, -1, "old"},
        {"strcat fits", "xy", 6, [](char* d, size_t n) { return OS::strcat_s(d, n, "abc"); }, 0, "xyabc"},
        {"strcat overflow", "xyz", 6, [](char* d, size_t n) { return OS::strcat_s(d, n, "abc"); }, -1, "xyz"},
        {"CchCopyN", "", 5,
         [](char* d, size_t n) { return static_cast<int>(OS::StringCchCopyNA(d, n, "abcdef", 4)); }, 0, "abcd"},
        {"CchCopyN count = size", "old", 5,
         [](char* d, size_t n) { return static_cast<int>(OS::StringCchCopyNA(d, n, "abcdef", 5)); }, -1, "old"},
        {"CchCatN", "xyz", 10,
         [](char* d, size_t n) { return static_cast<int>(OS::StringCchCatNA(d, n, "ab", 3)); }, 0, "xyzab"},
        {"CchCatN count > size", "xyz", 10,
         [](char* d, size_t n) { return static_cast<int>(OS::StringCchCatNA(d, n, "ab", 11)); }, -1, "xyz"},
        {"CchCatN cut", "xyz", 10,
         [](char* d, size_t n) { return static_cast<int>(OS::StringCchCatNA(d, n, "abcdef", 2)); }, 0, "xyzab"},
        {"CchCat overflow", "xyz", 5,
         [](char* d, size_t n) { return static_cast<int>(OS::StringCchCatA(d, n, "ab")); }, -1, "xyz"},
        {"CchCopy", "", 3, [](char* d, size_t n) { return static_cast<int>(OS::StringCchCopyA(d, n, "ab")); }, 0,
         "ab"},
        {"clower", "", 6, [](char* d, size_t n) { return OS::clower("AbC!", d, n); }, 0, "abc!"},
        {"clower too small", "old", 4, [](char* d, size_t n) { return OS::clower("ABCD", d, n); }, -1, "old"},
    };
    for (const Case& c : cases) {
        Guarded<char> dst(c.size, c.initial);
        EXPECT_EQ(c.call(dst.data(), c.size), c.result) << c.name;
        EXPECT_STREQ(dst.data(), c.expected) << c.name;
        EXPECT_TRUE(dst.guardIntact()) << c.name;
    }
}

TEST(OSBoundedCopy, UnterminatedDestinationIsNotAppendedTo)
{
    Guarded<char> dst(4);
    std::memset(dst.data(), 'z', 4);  // no terminator within the size
    EXPECT_EQ(OS::strcat_s(dst.data(), 4, ""), -1);
    EXPECT_EQ(OS::StringCchCatA(dst.data(), 4, "a"), -1);
    EXPECT_TRUE(dst.guardIntact());
    EXPECT_EQ(OS::strcpy_s(nullptr, 4, "a"), -1);
    EXPECT_EQ(OS::strcpy_s(dst.data(), 4, nullptr), -1);
}

TEST(OSBoundedCopy, WideCopiesAlwaysTerminate)
{
    struct Case {
        const char* name;
        size_t size;
        int (*call)(wchar_t*, size_t);
        int result;
        const wchar_t* expected;
    } cases[] = {
        {"wcscpy fits", 4, [](wchar_t* d, size_t n) { return OS::wcscpy_s(d, n, L"abc"); }, 0, L"abc"},
        {"wcscpy too long", 3, [](wchar_t* d, size_t n) { return OS::wcscpy_s(d, n, L"abcdef"); }, -1, L"ab"},
        {"wcsncpy short count", 8, [](wchar_t* d, size_t n) { return OS::wcsncpy_s(d, n, L"abcdef", 2); }, 0,
         L"ab"},
        {"wcsncpy count beyond size", 3,
         [](wchar_t* d, size_t n) { return OS::wcsncpy_s(d, n, L"abcdef", 10); }, -1, L"ab"},
        {"wcsncpy source shorter", 6, [](wchar_t* d, size_t n) { return OS::wcsncpy_s(d, n, L"ab", 6); }, 0,
         L"ab"},
        {"wcscat", 6,
         [](wchar_t* d, size_t n) {
             OS::wcscpy_s(d, n, L"ab");
             return OS::wcscat_s(d, n, L"cde");
         },
         0, L"abcde"},
        {"wcscat overflow", 5,
         [](wchar_t* d, size_t n) {
             OS::wcscpy_s(d, n, L"ab");
             return OS::wcscat_s(d, n, L"cde");
         },
         -1, L"ab"},
        {"CchCopyNW", 5, [](wchar_t* d, size_t n) { return int(OS::StringCchCopyNW(d, n, L"abcdef", 4)); }, 0,
         L"abcd"},
        {"CchCatNW", 10,
         [](wchar_t* d, size_t n) {
             OS::StringCchCopyW(d, n, L"xyz");
             return int(OS::StringCchCatNW(d, n, L"ab", 3));
         },
         0, L"xyzab"},
    };
    for (const Case& c : cases) {
        Guarded<wchar_t> dst(c.size);
        EXPECT_EQ(c.call(dst.data(), c.size), c.result) << c.name;
        EXPECT_STREQ(dst.data(), c.expected) << c.name;
        EXPECT_TRUE(dst.guardIntact()) << c.name;
    }
    Guarded<wchar_t> mem(4);
    EXPECT_EQ(OS::wmemcpy_s(mem.data(), 4, L"abcdef", 5), -1);
    EXPECT_EQ(OS::wmemcpy_s(mem.data(), 4, L"abcdef", 4), 0);
    EXPECT_EQ(std::wstring(mem.data(), 4), L"abcd");
    EXPECT_TRUE(mem.guardIntact());
    EXPECT_EQ(OS::wcscpy_s(mem.data(), 0, L"a"), -1);
    EXPECT_TRUE(mem.guardIntact());
}

TEST(OSFormatting, BoundedResultsAndTerminators)
{
    char buf[8];
    EXPECT_EQ(OS::sprintf_s(buf, 4, "%s", "abcdef"), 6);
    EXPECT_STREQ(buf, "abc");
    wchar_t wbuf[8];
    std::wmemset(wbuf, L'#', 8);
    EXPECT_LT(OS::swprintf_s(wbuf, 4, L"%s", L"abcdef"), 0);
    EXPECT_EQ(wbuf[3], L'\0');
    EXPECT_EQ(wbuf[4], L'#');
    char itoa[16];
    EXPECT_STREQ(OS::ItoA(-42, itoa, sizeof itoa), "-42");
}

TEST(OSFormatting, WideFormatSwapsStringConversions)
{
    wchar_t buf[64];
    EXPECT_EQ(OS::swprintf_s(buf, 64, L"%s and %S", L"wide", "narrow"), 15);
    EXPECT_STREQ(buf, L"wide and narrow");
    EXPECT_GT(OS::swprintf_s(buf, 64, L"%ls|%5d|%%s", L"w", 7), 0);
    EXPECT_STREQ(buf, L"w|    7|%S");  // "%%s" is rewritten like any "%s"
}

TEST(OSFormatting, LocaleObjectKeepsNumbersInTheCForm)
{
    ScopedLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok());
    char buf[32];
    OS::sprintf_s(buf, sizeof buf, "%.2f", 1.5);
    EXPECT_STREQ(buf, "1,50");  // the user's locale, for contrast
    OS::sprintf_s_l(buf, sizeof buf, OS::get_ansi_locale(), "%.2f", 1.5);
    EXPECT_STREQ(buf, "1.50");
    wchar_t wbuf[32];
    OS::swprintf_s_l(wbuf, 32, OS::get_ansi_locale(), L"%.1f", 2.25);
    EXPECT_STREQ(wbuf, L"2.2");
    // The thread's locale is restored after the call.
    OS::sprintf_s(buf, sizeof buf, "%.1f", 0.5);
    EXPECT_STREQ(buf, "0,5");
    EXPECT_EQ(OS::get_ansi_locale(), OS::get_ansi_locale());
    locale_t own = OS::new_locale(LC_NUMERIC_MASK, "de_DE.UTF-8");
    ASSERT_NE(own, nullptr);
    OS::free_locale(own);
}

TEST(OSConversion, MultibyteToWideTable)
{
    ScopedLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    struct Case {
        const char* name;
        const char* src;
        size_t srcMax;
        size_t dstCount;
        int result;
        size_t count;
        const wchar_t* text;  // converted text (prefix before a bad sequence)
    } cases[] = {
        {"plain", "abc", SIZE_MAX, 8, 0, 4, L"abc"},
        {"two-byte", "n\xC3\xA9", SIZE_MAX, 8, 0, 3, L"n\u00e9"},
        {"exact fit", "n\xC3\xA9", SIZE_MAX, 3, 0, 3, L"n\u00e9"},
        {"one short", "n\xC3\xA9", SIZE_MAX, 2, 0, 2, L"n"},
        {"terminator only", "abc", SIZE_MAX, 1, 0, 1, L""},
        {"invalid", "ab\xFF" "c", SIZE_MAX, 8, -1, size_t(-1), L"ab"},
        {"truncated sequence", "ab\xC3", SIZE_MAX, 8, -1, size_t(-1), L"ab"},
        {"cut by srcMax inside a character", "a\xC3\xA9", 2, 8, -1, size_t(-1), L"a"},
        {"cut by srcMax", "abcdef", 2, 8, 0, 3, L"ab"},
    };
    for (const Case& c : cases) {
        Guarded<wchar_t> dst(c.dstCount);
        size_t count = 12345;
        EXPECT_EQ(OS::mbstowcs(&count, dst.data(), c.dstCount, c.src, c.srcMax), c.result) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_STREQ(dst.data(), c.text) << c.name;
        EXPECT_TRUE(dst.guardIntact()) << c.name;
    }
    size_t count = 7;
    wchar_t one[1];
    EXPECT_EQ(OS::mbstowcs(&count, one, 0, "a", SIZE_MAX), -1);
    EXPECT_EQ(count, 0u);

    EXPECT_EQ(OS::mbstowcslen(&count, "n\xC3\xA9x", SIZE_MAX), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(OS::mbstowcslen(&count, "n\xC3", SIZE_MAX), -1);
    EXPECT_EQ(count, size_t(-1));
    EXPECT_EQ(OS::wcstombslen(&count, L"n\u00e9\U0001F600", SIZE_MAX), 0);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(OS::wcstombslen(&count, L"n\u00e9x", 2), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(OS::wcstombslen(&count, L"a\xD800", SIZE_MAX), -1);
    EXPECT_EQ(count, size_t(-1));
}

TEST(OSConversion, NumbersAndCopies)
{
    EXPECT_EQ(OS::wtoi(L"  -123xyz"), -123);
    EXPECT_DOUBLE_EQ(OS::wtof(L"2.5e2"), 250.0);
    char* n = OS::strdup("copy");
    EXPECT_STREQ(n, "copy");
    std::free(n);
    wchar_t* w = OS::wcsdup(L"wide");
    EXPECT_STREQ(w, L"wide");
    std::free(w);
    EXPECT_EQ(OS::strdup(nullptr), nullptr);
}

TEST(OSCompare, CaseBlindAndTokens)
{
    ScopedLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok());
    EXPECT_EQ(OS::wcsicmp(L"Abc", L"aBd"), L'c' - L'd');
    EXPECT_EQ(OS::wcsnicmp(L"Abc", L"aBd", 2), 0);
    EXPECT_EQ(OS::wcsnicmp(L"Abc", L"xyz", 0), 0);
    EXPECT_EQ(OS::wcsicmp(L"\u0160\u00c4", L"\u0161\u00e4"), 0);  // above 255 too
    EXPECT_GT(OS::wcsicmp(L"ab", L"a"), 0);
    // Codes far apart (beyond 0x7FFFFFFF as unsigned) keep the sign wcscmp gives.
    wchar_t const high[2] = {static_cast<wchar_t>(0x80000000u), 0};
    wchar_t const top[2] = {static_cast<wchar_t>(0x7FFFFFFF), 0};
    wchar_t const above[2] = {static_cast<wchar_t>(0x90000000u), 0};
    for (auto [a, b] : {std::pair{top, high}, std::pair{high, top}, std::pair{above, L"a"}, std::pair{L"a", above}}) {
        int const expected = std::wcscmp(a, b);
        EXPECT_EQ(OS::wcsicmp(a, b) > 0, expected > 0);
        EXPECT_EQ(OS::wcsnicmp(a, b, 1) < 0, expected < 0);
    }
    wchar_t text[] = L"AB\u0160";
    EXPECT_EQ(OS::wcslwr(text, 4), 0);
    EXPECT_STREQ(text, L"ab\u0161");
    EXPECT_EQ(OS::wcslwr(text, 3), -1);

    char line[] = ",,a,b;;c";
    char* context = nullptr;
    std::string seen;
    for (char* t = OS::strtok(line, ",;", &context); t != nullptr; t = OS::strtok(nullptr, ",;", &context))
        seen += std::string(t) + "|";
    EXPECT_EQ(seen, "a|b|c|");
    EXPECT_EQ(*context, '\0');
    wchar_t wline[] = L"x y";
    wchar_t* wctx = nullptr;
    EXPECT_STREQ(OS::wcstok(wline, L" ", &wctx), L"x");
    EXPECT_STREQ(wctx, L"y");
    EXPECT_STREQ(OS::wcstok(nullptr, L" ", &wctx), L"y");
    EXPECT_EQ(OS::wcstok(nullptr, L" ", &wctx), nullptr);
}

TEST(OSPaths, SplitTable)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* drive;
        const wchar_t* dir;
        const wchar_t* name;
        const wchar_t* ext;
    } cases[] = {
        {L"C:dir/sub\\file.tar.gz", L"C:", L"dir/sub\\", L"file.tar", L".gz"},
        {L"dir.d/file", L"", L"dir.d/", L"file", L""},
        {L".profile", L"", L"", L"", L".profile"},
        {L"/abs/x.y", L"", L"/abs/", L"x", L".y"},
        {L"", L"", L"", L"", L""},
        {L"name", L"", L"", L"name", L""},
    };
    for (const Case& c : cases) {
        wchar_t drive[64], dir[64], name[64], ext[64];
        OS::_wsplitpath(c.path, drive, dir, name, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    Guarded<wchar_t> small(4);
    wchar_t name[64];
    EXPECT_EQ(OS::wsplitpath(L"long/dir/name.ext", nullptr, 0, small.data(), 4, name, 64, nullptr, 0), -1);
    EXPECT_TRUE(small.guardIntact());
    EXPECT_STREQ(small.data(), L"");
    wchar_t dir[64];
    EXPECT_EQ(OS::wsplitpath(L"long/dir/name.ext", nullptr, 0, dir, 64, name, 64, nullptr, 0), 0);
    EXPECT_STREQ(dir, L"long/dir/");

    wchar_t out[10];
    EXPECT_EQ(OS::wsplitpath(L"a/b\\c", out, 10), 3);
    EXPECT_STREQ(out, L"a/b\\");
    EXPECT_EQ(OS::wsplitpath(L"abc", out, 10), -1);
    Guarded<wchar_t> tight(4);
    EXPECT_EQ(OS::wsplitpath(L"abcd/e", tight.data(), 4), -1);
    EXPECT_TRUE(tight.guardIntact());
}

TEST(OSPaths, NormalizePathBadInput)
{
    cgtest::TempDir temp;
    const auto base = temp.path();
    std::filesystem::create_directories(base / "with space");
    temp.write("with space/file.txt", "x");
    temp.write("star1", "x");
    temp.write("star2", "x");
    ::setenv("VRX_OS_TEST_DIR", base.c_str(), 1);
    ::setenv("VRX_OS_TEST_LONG", ("/" + std::string(1100, 'c') + "/" + std::string(1100, 'd')).c_str(), 1);
    const std::string marker = (base / "ran").string();
    const std::string b = base.string();

    struct Case {
        const char* name;
        std::string path;
        bool resolves;
        std::string expected;  // when it resolves
    } cases[] = {
        {"empty", "", false, ""},
        {"plain", b + "/star1", true, b + "/star1"},
        {"dot dot", b + "/with space/../star2", true, b + "/star2"},
        {"spaces kept", b + "/with space/file.txt", true, b + "/with space/file.txt"},
        {"variable", "$VRX_OS_TEST_DIR/star1", true, b + "/star1"},
        {"braced variable", "${VRX_OS_TEST_DIR}/with space", true, b + "/with space"},
        {"missing file", b + "/nothing", false, ""},
        {"command substitution", "$(touch " + marker + ")" + b, false, ""},
        {"backticks", "`touch " + marker + "`" + b, false, ""},
        {"glob", b + "/star*", false, ""},
        {"question glob", b + "/star?", false, ""},
        {"long", "/" + std::string(1100, 'a'), false, ""},
        {"long after expansion", "$VRX_OS_TEST_LONG", false, ""},
        {"shell operators", b + "/x;rm -rf " + b, false, ""},
        {"assignment", "${VRX_OS_TEST_SET=" + b + "}/star1", false, ""},
        {"assignment if empty", "${VRX_OS_TEST_SET:=" + b + "}/star1", false, ""},
        {"default value", "${VRX_OS_TEST_SET:-" + b + "}/star1", false, ""},
        {"error report", "${VRX_OS_TEST_SET?gone}", false, ""},
        {"unclosed brace", "${VRX_OS_TEST_DIR", false, ""},
    };
    ::unsetenv("VRX_OS_TEST_SET");
    for (const Case& c : cases) {
        wchar_t* result = OS::NormalizePath(Wide(c.path).c_str());
        if (c.resolves) {
            ASSERT_NE(result, nullptr) << c.name;
            EXPECT_EQ(std::wstring(result), Wide(c.expected)) << c.name;
        } else {
            EXPECT_EQ(result, nullptr) << c.name;
        }
        std::free(result);
        EXPECT_FALSE(std::filesystem::exists(marker)) << c.name << ": a command ran";
        EXPECT_EQ(std::getenv("VRX_OS_TEST_SET"), nullptr) << c.name << ": the environment was changed";
    }
    EXPECT_TRUE(std::filesystem::exists(base / "star1"));
    EXPECT_EQ(OS::NormalizePath(nullptr), nullptr);

    const char* home = std::getenv("HOME");
    if (home != nullptr && std::filesystem::exists(home)) {
        wchar_t* result = OS::NormalizePath(L"~");
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(std::filesystem::path(result), std::filesystem::canonical(home));
        std::free(result);
    }
    ::unsetenv("VRX_OS_TEST_DIR");
    ::unsetenv("VRX_OS_TEST_LONG");
}

TEST(OSFiles, OpenByWideAndStringNames)
{
    ScopedLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    cgtest::TempDir temp;
    const std::wstring dir = temp.path().wstring();
    const std::wstring path = dir + L"/gr\u00fc\u00df.txt";

    FILE* f = nullptr;
    ASSERT_EQ(OS::wfopen(&f, path.c_str(), L"w"), 0);
    ASSERT_NE(f, nullptr);
    EXPECT_GT(OS::fprintf(f, "%d", 42), 0);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "gr\xC3\xBC\xC3\x9F.txt"));

    // The string forms: a KString by reference or pointer, an interned name.
    const KString kname(path.c_str());
    for (int form = 0; form < 3; ++form) {
        f = nullptr;
        const int rc = form == 0   ? OS::ufopen(&f, kname, "r")
                       : form == 1 ? OS::ufopen(&f, &kname, "r")
                                   : OS::ufopen(&f, VRX::Objects::Intern(path.c_str()), "r");
        ASSERT_EQ(rc, 0) << form;
        int value = 0;
        EXPECT_EQ(std::fscanf(f, "%d", &value), 1) << form;
        EXPECT_EQ(value, 42) << form;
        std::fclose(f);
    }
    f = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(OS::ufopen(&f, nullptr, "r"), -1);
    EXPECT_EQ(f, nullptr);
    f = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(OS::ufopen(&f, static_cast<const KString*>(nullptr), "r"), -1);
    EXPECT_EQ(f, nullptr);

    f = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(OS::wfopen(&f, (dir + L"/missing").c_str(), L"r"), -1);
    EXPECT_EQ(f, nullptr);

    std::wifstream in;
    EXPECT_EQ(OS::wfopen(in, path.c_str(), std::ios_base::openmode{}), 0);
    EXPECT_TRUE(in.good());
    std::wifstream missing;
    EXPECT_EQ(OS::ufopen(missing, KString((dir + L"/missing").c_str()), std::ios_base::openmode{}), -1);
    EXPECT_TRUE(missing.fail());
    std::wifstream byPointer;
    EXPECT_EQ(OS::ufopen(byPointer, &kname, std::ios_base::openmode{}), 0);
    EXPECT_TRUE(byPointer.good());

    struct ::stat info {};
    EXPECT_EQ(OS::wstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 2);

    ASSERT_EQ(OS::tmpfile(&f), 0);
    std::fclose(f);
    wchar_t* name = OS::wtempnam(dir.c_str(), L"vx");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::wstring(name).rfind(dir, 0), 0u);
    std::free(name);
}

TEST(OSTime, CalendarTextAndTicks)
{
    wchar_t buf[32];
    time_t t = 0;
    wmemset(buf, L'#', 32);
    EXPECT_EQ(OS::wctime(buf, 25, &t), -1);
    EXPECT_STREQ(buf, L"");
    EXPECT_EQ(OS::wctime(buf, 26, &t), 0);
    EXPECT_EQ(std::wcslen(buf), 25u);
    EXPECT_EQ(buf[24], L'\n');
    time_t negative = -1;
    EXPECT_EQ(OS::wctime(buf, 26, &negative), -1);
    EXPECT_EQ(OS::wctime(buf, 26, nullptr), -1);
    EXPECT_EQ(OS::wctime(nullptr, 26, &t), -1);

    EXPECT_FLOAT_EQ(OS::TicksToMSec(1500), 1.5f);
    int64_t accumulator = 0;
    OS::StartTime(accumulator);
    OS::EndTime(accumulator);
    EXPECT_GE(accumulator, 0);
    int64_t byPointer = 0;  // the pointer forms add the same way
    OS::StartTime(&byPointer);
    OS::EndTime(&byPointer);
    EXPECT_GE(byPointer, 0);
    OS::StartTime(static_cast<int64_t*>(nullptr));
    EXPECT_GT(OS::ClockTicks(), 1000000000000000LL);
}

TEST(OSThreads, StackLimitAndIds)
{
    EXPECT_FALSE(OS::SetThreadStackLimit(0));
    EXPECT_EQ(OS::GetThreadStackLimit(), 262144u);
    EXPECT_TRUE(OS::SetThreadStackLimit(1 << 20));
    EXPECT_EQ(OS::GetThreadStackLimit(), 1u << 20);
    EXPECT_TRUE(OS::SetThreadStackLimit(262144));
    EXPECT_NE(OS::ThreadID(), 0u);

    EXPECT_EQ(OS::NewHeap(0, 0, 0), nullptr);
    void* p = OS::HeapAllocate(nullptr, 16);
    ASSERT_NE(p, nullptr);
    OS::ClearMemory(p, 16);
    p = OS::HeapReallocate(nullptr, p, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(p)[15], 0);
    OS::HeapDeallocate(nullptr, p);
}
