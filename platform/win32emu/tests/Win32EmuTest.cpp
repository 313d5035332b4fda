#include "win32emu/win32emu.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <string>

namespace {

int count_of(wchar_t const* format, ...)
{
    va_list args;
    va_start(args, format);
    int const n = _vscwprintf(format, args);
    va_end(args);
    return n;
}

// Counts, then formats with the same argument list, as the wide string does.
std::wstring format(wchar_t const* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int const n = _vscwprintf(fmt, args);
    std::wstring out;
    if (n >= 0) {
        out.resize(static_cast<size_t>(n) + 1);
        int const written = vswprintf_s(out.data(), out.size(), fmt, args);
        EXPECT_EQ(written, n);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

std::wstring format_into(unsigned long size, wchar_t const* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::wstring out(size, L'#');
    int const written = vswprintf_s(out.data(), size, fmt, args);
    va_end(args);
    if (written < 0)
        return L"<error:" + out.substr(0, out.find(L'\0')) + L">";
    return out.substr(0, static_cast<size_t>(written));
}

TEST(Win32EmuFormat, CountsAndFormatsWithoutConsumingTheArguments)
{
    EXPECT_EQ(format(L"%dx%d", 640, 480), L"640x480");
    EXPECT_EQ(format(L"%ls: %ls\n\n", L"Name", L"Value"), L"Name: Value\n\n");
    EXPECT_EQ(count_of(L"%d", 123456), 6);
    EXPECT_EQ(count_of(L""), 0);
    // A long result is counted exactly (a fixed scratch buffer would cut it).
    std::wstring const big(5000, L'x');
    EXPECT_EQ(count_of(L"<%ls>", big.c_str()), 5002);
    EXPECT_EQ(format(L"<%ls>", big.c_str()), L"<" + big + L">");
}

TEST(Win32EmuFormat, WindowsConversionLetters)
{
    // In a wide format %s and %c take wide arguments; %S, %hs and %hc narrow ones.
    EXPECT_EQ(format(L"[%s]", L"wide"), L"[wide]");
    EXPECT_EQ(format(L"[%c]", static_cast<wint_t>(L'W')), L"[W]");
    EXPECT_EQ(format(L"[%S|%hs|%hc]", "narrow", "n2", 'q'), L"[narrow|n2|q]");
    EXPECT_EQ(format(L"[%-6s][%5.2f][%%]", L"ab", 3.14159), L"[ab    ][ 3.14][%]");
    EXPECT_EQ(format(L"%lld|%zu", 1LL << 40, static_cast<size_t>(7)), L"1099511627776|7");
}

TEST(Win32EmuFormat, TooSmallBufferIsEmptiedAndReported)
{
    EXPECT_EQ(format_into(4, L"%d", 12345), L"<error:>");
    EXPECT_EQ(format_into(6, L"%d", 12345), L"12345");
}

TEST(Win32EmuCopy, BoundedCopies)
{
    char dest[4] = {1, 2, 3, 4};
    char const src[4] = {9, 8, 7, 6};
    EXPECT_EQ(memcpy_s(dest, 4, src, 4), 0);
    EXPECT_EQ(dest[3], 6);
    EXPECT_EQ(memcpy_s(dest, 2, src, 4), ERANGE);
    EXPECT_EQ(dest[0], 0);
    EXPECT_EQ(memcpy_s(dest, 4, src, 0), 0);

    wchar_t name[6];
    EXPECT_EQ(wcscpy_s(name, 6, L"Hello"), 0);
    EXPECT_EQ(std::wstring(name), L"Hello");
    EXPECT_EQ(wcscpy_s(name, 5, L"Hello"), ERANGE);
    EXPECT_EQ(std::wstring(name), L"");
}

TEST(Win32EmuPath, MakePathCases)
{
    struct Case {
        wchar_t const* dir;
        wchar_t const* fname;
        wchar_t const* ext;
        wchar_t const* expected;
    };
    Case const cases[] = {
        {L"/usr/lib", L"void.bundle", nullptr, L"/usr/lib/void.bundle"},
        {L"/usr/lib/", L"void.bundle", nullptr, L"/usr/lib/void.bundle"},
        {L"C:\\bundles\\", L"a", nullptr, L"C:\\bundles\\a"},
        {nullptr, L"alone", nullptr, L"alone"},
        {L"", L"alone", L"bundle", L"alone.bundle"},
        {L"dir", L"f", L".txt", L"dir/f.txt"},
    };
    for (Case const& c : cases) {
        wchar_t path[1025];
        EXPECT_EQ(_wmakepath_s(path, 1025, nullptr, c.dir, c.fname, c.ext), 0) << c.expected;
        EXPECT_EQ(std::wstring(path), c.expected);
    }
    wchar_t small[8];
    EXPECT_EQ(_wmakepath_s(small, 8, nullptr, L"/folder", L"file", nullptr), ERANGE);
    EXPECT_EQ(std::wstring(small), L"");
}

TEST(Win32EmuCompare, CaseBlind)
{
    EXPECT_EQ(ms_wcsicmp(L"Marble", L"mARBLE"), 0);
    EXPECT_LT(ms_wcsicmp(L"abc", L"ABD"), 0);
    EXPECT_GT(ms_wcsicmp(L"abcd", L"ABC"), 0);
    EXPECT_LT(ms_wcsicmp(L"", L"a"), 0);
    EXPECT_EQ(ms_wcsicmp(nullptr, nullptr), 0);
    EXPECT_LT(ms_wcsicmp(nullptr, L""), 0);
}

}  // namespace
