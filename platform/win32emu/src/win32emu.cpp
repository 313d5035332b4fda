#include "win32emu/win32emu.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>

int memcpy_s(void* dest, unsigned long dest_size, void const* src, unsigned long count)
{
    if (count == 0)
        return 0;
    if (dest == nullptr)
        return EINVAL;
    if (src == nullptr) {
        std::memset(dest, 0, dest_size);
        return EINVAL;
    }
    if (count > dest_size) {
        std::memset(dest, 0, dest_size);
        return ERANGE;
    }
    std::memmove(dest, src, count);
    return 0;
}

int wcscpy_s(wchar_t* dest, unsigned long size, wchar_t const* src)
{
    if (dest == nullptr || size == 0)
        return EINVAL;
    if (src == nullptr) {
        dest[0] = L'\0';
        return EINVAL;
    }
    unsigned long const length = std::wcslen(src);
    if (length + 1 > size) {
        dest[0] = L'\0';
        return ERANGE;
    }
    std::wmemmove(dest, src, length + 1);
    return 0;
}

int _wmakepath_s(wchar_t* path, unsigned long size, wchar_t const* drive, wchar_t const* dir,
                 wchar_t const* fname, wchar_t const* ext)
{
    if (path == nullptr || size == 0)
        return EINVAL;
    std::wstring out;
    if (drive != nullptr && drive[0] != L'\0') {
        out += drive;
        if (out.back() != L':')
            out += L':';
    }
    if (dir != nullptr && dir[0] != L'\0') {
        out += dir;
        if (out.back() != L'/' && out.back() != L'\\')
            out += L'/';
    }
    if (fname != nullptr)
        out += fname;
    if (ext != nullptr && ext[0] != L'\0') {
        if (ext[0] != L'.')
            out += L'.';
        out += ext;
    }
    if (out.size() + 1 > size) {
        path[0] = L'\0';
        return ERANGE;
    }
    std::wmemcpy(path, out.c_str(), out.size() + 1);
    return 0;
}

int ms_wcsicmp(wchar_t const* a, wchar_t const* b)
{
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    for (;; ++a, ++b) {
        std::wint_t const ca = std::towlower(static_cast<std::wint_t>(*a));
        std::wint_t const cb = std::towlower(static_cast<std::wint_t>(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

namespace {

// Rewrites a format with Windows wide-printf conversions into the C library's:
// %s/%c become %ls/%lc, %S/%C and %hs/%hc become %s/%c; everything else is kept.
std::wstring translate_format(wchar_t const* format)
{
    std::wstring out;
    for (wchar_t const* p = format; *p != L'\0';) {
        if (*p != L'%') {
            out += *p++;
            continue;
        }
        out += *p++;
        if (*p == L'%') {
            out += *p++;
            continue;
        }
        // flags, width, precision
        while (*p != L'\0' && std::wcschr(L"-+ #0'", *p) != nullptr)
            out += *p++;
        while (*p != L'\0' && (std::iswdigit(static_cast<std::wint_t>(*p)) || *p == L'*'))
            out += *p++;
        if (*p == L'.') {
            out += *p++;
            while (*p != L'\0' && (std::iswdigit(static_cast<std::wint_t>(*p)) || *p == L'*'))
                out += *p++;
        }
        // length modifiers: remember h/l/w for the string and character conversions
        std::wstring length;
        while (*p != L'\0' && std::wcschr(L"hlLqjztw", *p) != nullptr)
            length += *p++;
        wchar_t const conv = *p;
        if (conv == L'\0')
            break;
        ++p;
        if (conv == L's' || conv == L'c' || conv == L'S' || conv == L'C') {
            bool narrow = (conv == L'S' || conv == L'C');
            if (length == L"h")
                narrow = true;
            else if (length == L"l" || length == L"w")
                narrow = false;
            if (!narrow)
                out += L'l';
            out += (conv == L's' || conv == L'S') ? L's' : L'c';
            continue;
        }
        if (length == L"w")
            length.clear();
        out += length;
        out += conv;
    }
    return out;
}

}  // namespace

int _vscwprintf(wchar_t const* format, va_list args)
{
    if (format == nullptr)
        return -1;
    std::wstring const fmt = translate_format(format);
    wchar_t* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_wmemstream(&text, &size);
    if (stream == nullptr)
        return -1;
    va_list copy;
    va_copy(copy, args);
    int const written = std::vfwprintf(stream, fmt.c_str(), copy);
    va_end(copy);
    std::fclose(stream);
    std::free(text);
    return written < 0 ? -1 : written;
}

int vswprintf_s(wchar_t* buffer, unsigned long count, wchar_t const* format, va_list args)
{
    if (buffer == nullptr || count == 0)
        return -1;
    if (format == nullptr) {
        buffer[0] = L'\0';
        return -1;
    }
    std::wstring const fmt = translate_format(format);
    va_list copy;
    va_copy(copy, args);
    int const written = std::vswprintf(buffer, count, fmt.c_str(), copy);
    va_end(copy);
    if (written < 0) {
        buffer[0] = L'\0';
        return -1;
    }
    return written;
}
