// Portable C-runtime layer over glibc and POSIX.

#include "vrx/objects/OS.h"

#include "vrx/objects/KString.h"
#include "vrx/objects/UString.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <string>
#include <vector>

#include <sys/time.h>
#include <tbb/scalable_allocator.h>
#include <unistd.h>
#include <wordexp.h>

namespace VRX {
namespace OS {

namespace {

size_t gThreadStackLimit = 262144;

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Converts a wide text to multibyte for a file name or mode: at most
// budget - 1 bytes, cut at a character boundary or before the first character
// without a multibyte form. Returns true when the whole text was converted.
bool WideToFileName(const wchar_t* src, char* out, size_t budget)
{
    mbstate_t state{};
    size_t used = 0;
    size_t left = budget;
    char piece[MB_LEN_MAX];
    bool complete = true;
    for (; *src != L'\0'; ++src) {
        if (left < 2) {
            complete = false;
            break;
        }
        size_t n = ::wcrtomb(piece, *src, &state);
        if (n == static_cast<size_t>(-1) || n >= left) {
            complete = false;
            break;
        }
        std::memcpy(out + used, piece, n);
        used += n;
        left -= n;
    }
    out[used] = '\0';
    return complete;
}

// Converts a narrow file mode to wide, at most kMaxModeChars characters.
void NarrowModeToWide(const char* src, wchar_t* out)
{
    mbstate_t state{};
    size_t stored = 0;
    size_t len = std::strlen(src);
    const char* p = src;
    while (stored < kMaxModeChars && p < src + len) {
        wchar_t wc;
        size_t n = ::mbrtowc(&wc, p, static_cast<size_t>(src + len - p), &state);
        if (n == 0 || n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2))
            break;
        out[stored++] = wc;
        p += n;
    }
    out[stored] = L'\0';
}

// Narrow formatting under a locale object: glibc has no *printf_l, so the
// thread's locale is switched for the duration of the call.
int FormatNarrow(char* buf, size_t size, locale_t loc, const char* format, va_list args)
{
    if (buf == nullptr && size != 0)
        return -1;
    locale_t previous = loc ? ::uselocale(loc) : nullptr;
    int result = std::vsnprintf(buf, size, format, args);
    if (loc)
        ::uselocale(previous);
    if (size != 0) {
        if (result < 0)
            buf[0] = '\0';
        buf[size - 1] = '\0';
    }
    return result;
}

// Swaps the meaning of "%s" and "%S": formats written for a runtime where
// "%s" takes a wide string run unchanged on glibc, where it takes a narrow one.
std::wstring RewriteWideFormat(const wchar_t* format)
{
    std::wstring rewritten(format);
    for (size_t i = 1; i < rewritten.size(); ++i) {
        if (rewritten[i - 1] != L'%')
            continue;
        if (rewritten[i] == L's')
            rewritten[i] = L'S';
        else if (rewritten[i] == L'S')
            rewritten[i] = L's';
    }
    return rewritten;
}

int FormatWide(wchar_t* buf, size_t size, locale_t loc, const wchar_t* format, va_list args)
{
    if (buf == nullptr || size == 0 || format == nullptr)
        return -1;
    std::wstring rewritten = RewriteWideFormat(format);
    locale_t previous = loc ? ::uselocale(loc) : nullptr;
    int result = std::vswprintf(buf, size, rewritten.c_str(), args);
    if (loc)
        ::uselocale(previous);
    buf[size - 1] = L'\0';
    return result;
}

template <typename C>
size_t BoundedLength(const C* text, size_t size)
{
    size_t n = 0;
    while (n < size && text[n] != 0)
        ++n;
    return n;
}

template <typename C>
size_t Length(const C* text)
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// Shared body of the copy functions that fail when src does not fit.
template <typename C>
int CopyWhole(C* dst, size_t size, const C* src)
{
    if (dst == nullptr || src == nullptr)
        return -1;
    size_t n = Length(src);
    if (size < n + 1)
        return -1;
    std::memmove(dst, src, (n + 1) * sizeof(C));
    return 0;
}

// Appends at most count characters of src; refused when the result and its
// terminator do not fit, or when dst holds no terminated text within size.
template <typename C>
int AppendBounded(C* dst, size_t size, const C* src, size_t count)
{
    if (dst == nullptr || src == nullptr)
        return -1;
    size_t present = BoundedLength(dst, size);
    if (present == size)
        return -1;
    size_t srcLen = Length(src);
    if (size < srcLen + 1)
        return -1;
    size_t take = srcLen < count ? srcLen : count;
    if (present + take + 1 > size)
        return -1;
    std::memmove(dst + present, src, take * sizeof(C));
    dst[present + take] = 0;
    return 0;
}

template <typename C>
int64_t CopyN(C* dst, size_t size, const C* src, size_t count)
{
    if (dst == nullptr || src == nullptr || count == SIZE_MAX || size < count + 1)
        return -1;
    size_t i = 0;
    for (; i < count && src[i] != 0; ++i)
        dst[i] = src[i];
    for (; i < count; ++i)
        dst[i] = 0;
    dst[count] = 0;
    return 0;
}

template <typename C>
C* Tokenize(C* text, const C* delimiters, C** context)
{
    C* p = text != nullptr ? text : (context != nullptr ? *context : nullptr);
    if (p == nullptr)
        return nullptr;
    auto isDelimiter = [delimiters](C c) {
        if (delimiters == nullptr)
            return false;
        for (const C* d = delimiters; *d != 0; ++d)
            if (*d == c)
                return true;
        return false;
    };
    while (*p != 0 && isDelimiter(*p))
        ++p;
    if (*p == 0) {
        if (context != nullptr)
            *context = p;
        return nullptr;
    }
    C* token = p;
    while (*p != 0 && !isDelimiter(*p))
        ++p;
    if (*p != 0) {
        *p = 0;
        ++p;
    }
    if (context != nullptr)
        *context = p;
    return token;
}

// Part boundaries of a path split into drive, directory, name and extension.
struct PathParts {
    const wchar_t* drive = nullptr;
    size_t driveLen = 0;
    const wchar_t* dir = nullptr;
    size_t dirLen = 0;
    const wchar_t* name = nullptr;
    size_t nameLen = 0;
    const wchar_t* ext = nullptr;
    size_t extLen = 0;
};

PathParts SplitPath(const wchar_t* path)
{
    PathParts parts;
    const wchar_t* rest = path;
    if (path[0] != L'\0' && path[1] == L':') {
        parts.drive = path;
        parts.driveLen = 2;
        rest = path + 2;
    }
    const wchar_t* end = std::wcschr(rest, L':');
    if (end == nullptr)
        end = rest + std::wcslen(rest);
    const wchar_t* extStart = end;
    for (const wchar_t* q = end; q > rest;) {
        --q;
        if (*q == L'.') {
            extStart = q;
            break;
        }
        if (IsSeparator(*q))
            break;
    }
    const wchar_t* nameStart = rest;
    for (const wchar_t* q = extStart; q > rest;) {
        --q;
        if (IsSeparator(*q)) {
            nameStart = q + 1;
            break;
        }
    }
    parts.dir = rest;
    parts.dirLen = static_cast<size_t>(nameStart - rest);
    parts.name = nameStart;
    parts.nameLen = static_cast<size_t>(extStart - nameStart);
    parts.ext = extStart;
    parts.extLen = std::wcslen(extStart);
    return parts;
}

void WritePart(wchar_t* out, const wchar_t* from, size_t n)
{
    if (out == nullptr)
        return;
    if (n != 0)
        std::wmemcpy(out, from, n);
    out[n] = L'\0';
}

// Multibyte text to a wide copy made with the C allocator; null on failure.
wchar_t* MultibyteToWideCopy(const char* text)
{
    size_t count = 0;
    if (mbstowcslen(&count, text, SIZE_MAX) != 0)
        return nullptr;
    auto* out = static_cast<wchar_t*>(std::malloc((count + 1) * sizeof(wchar_t)));
    if (out == nullptr)
        return nullptr;
    size_t written = 0;
    if (mbstowcs(&written, out, count + 1, text, SIZE_MAX) != 0) {
        std::free(out);
        return nullptr;
    }
    return out;
}

// Holder of the process-wide C locale object.
struct AnsiLocaleObject {
    locale_t locale = nullptr;
    AnsiLocaleObject() { locale = ::newlocale(0, "C", static_cast<locale_t>(nullptr)); }
    ~AnsiLocaleObject()
    {
        if (locale != nullptr)
            ::freelocale(locale);
        locale = nullptr;
    }
};

}  // namespace

// ---------------------------------------------------------------- files

int fopen(FILE** out, const char* path, const char* mode)
{
    FILE* f = (path != nullptr && mode != nullptr) ? std::fopen(path, mode) : nullptr;
    if (out != nullptr)
        *out = f;
    return f != nullptr ? 0 : -1;
}

int wfopen(FILE** out, const wchar_t* path, const wchar_t* mode)
{
    if (path == nullptr || mode == nullptr) {
        if (out != nullptr)
            *out = nullptr;
        return -1;
    }
    char name[kMaxFileNameBytes + 1];
    char narrowMode[kMaxModeChars + 1];
    WideToFileName(path, name, sizeof name);
    WideToFileName(mode, narrowMode, sizeof narrowMode);
    return fopen(out, name, narrowMode);
}

int ufopen(FILE** out, const Objects::KString& path, const char* mode)
{
    if (mode == nullptr) {
        if (out != nullptr)
            *out = nullptr;
        return -1;
    }
    wchar_t wideMode[kMaxModeChars + 1];
    NarrowModeToWide(mode, wideMode);
    return wfopen(out, path.ToChars(), wideMode);
}

int ufopen(FILE** out, const Objects::KString* path, const char* mode)
{
    if (path == nullptr) {
        if (out != nullptr)
            *out = nullptr;
        return -1;
    }
    return ufopen(out, *path, mode);
}

int ufopen(FILE** out, std::nullptr_t, const char*)
{
    if (out != nullptr)
        *out = nullptr;
    return -1;
}

int ufopen(FILE** out, const Objects::UString* path, const char* mode)
{
    if (path == nullptr || mode == nullptr) {
        if (out != nullptr)
            *out = nullptr;
        return -1;
    }
    wchar_t wideMode[kMaxModeChars + 1];
    NarrowModeToWide(mode, wideMode);
    return wfopen(out, path->Text(), wideMode);
}

int wfopen(std::wifstream& stream, const wchar_t* path, std::ios_base::openmode mode)
{
    if (path == nullptr) {
        stream.setstate(std::ios_base::failbit);
        return -1;
    }
    char name[kMaxFileNameBytes + 1];
    WideToFileName(path, name, sizeof name);
    if (stream.rdbuf()->open(name, mode | std::ios_base::in) == nullptr) {
        stream.setstate(std::ios_base::failbit);
        return -1;
    }
    stream.clear();
    return 0;
}

int ufopen(std::wifstream& stream, const Objects::KString& path, std::ios_base::openmode mode)
{
    return wfopen(stream, path.ToChars(), mode);
}

int ufopen(std::wifstream& stream, const Objects::KString* path, std::ios_base::openmode mode)
{
    if (path == nullptr) {
        stream.setstate(std::ios_base::failbit);
        return -1;
    }
    return wfopen(stream, path->ToChars(), mode);
}

int ufopen(std::wifstream& stream, const Objects::UString* path, std::ios_base::openmode mode)
{
    if (path == nullptr) {
        stream.setstate(std::ios_base::failbit);
        return -1;
    }
    return wfopen(stream, path->Text(), mode);
}

int tmpfile(FILE** out)
{
    FILE* f = std::tmpfile();
    if (out != nullptr)
        *out = f;
    return f != nullptr ? 0 : -1;
}

// ---------------------------------------------------------------- bounded copies

int strcpy_s(char* dst, size_t size, const char* src) { return CopyWhole(dst, size, src); }

int strncpy_s(char* dst, size_t size, const char* src, size_t count)
{
    if (dst == nullptr || src == nullptr || count > size)
        return -1;
    size_t n = std::strlen(src);
    if (size < n + 1)
        return -1;
    size_t i = 0;
    for (; i < count && src[i] != '\0'; ++i)
        dst[i] = src[i];
    for (; i < count; ++i)
        dst[i] = '\0';
    // A count shorter than the text cuts it; the cut copy is still terminated.
    if (count <= n)
        dst[count] = '\0';
    return 0;
}

int wcscpy_s(wchar_t* dst, size_t size, const wchar_t* src)
{
    if (dst == nullptr || src == nullptr || size == 0)
        return -1;
    size_t i = 0;
    for (; i < size && src[i] != L'\0'; ++i)
        dst[i] = src[i];
    if (i == size) {
        // The text does not fit: keep the terminated head and report it.
        dst[size - 1] = L'\0';
        return -1;
    }
    for (; i < size; ++i)
        dst[i] = L'\0';
    return 0;
}

int wcsncpy_s(wchar_t* dst, size_t size, const wchar_t* src, size_t count)
{
    if (dst == nullptr || src == nullptr || size == 0)
        return -1;
    size_t limit = size < count ? size : count;
    size_t i = 0;
    for (; i < limit && src[i] != L'\0'; ++i)
        dst[i] = src[i];
    bool textLeft = (i == limit) && src[i] != L'\0';
    for (; i < limit; ++i)
        dst[i] = L'\0';
    if (limit < size) {
        if (textLeft)
            dst[limit] = L'\0';
        return 0;
    }
    // limit == size: the last slot must hold the terminator.
    if (dst[size - 1] != L'\0') {
        dst[size - 1] = L'\0';
        return -1;
    }
    return 0;
}

int wmemcpy_s(wchar_t* dst, size_t size, const wchar_t* src, size_t count)
{
    if (size < count || (count != 0 && (dst == nullptr || src == nullptr)))
        return -1;
    if (count != 0)
        std::wmemmove(dst, src, count);
    return 0;
}

int strcat_s(char* dst, size_t size, const char* src) { return AppendBounded(dst, size, src, SIZE_MAX); }

int wcscat_s(wchar_t* dst, size_t size, const wchar_t* src) { return AppendBounded(dst, size, src, SIZE_MAX); }

int64_t StringCchCopyA(char* dst, size_t size, const char* src) { return CopyWhole(dst, size, src); }

int64_t StringCchCopyW(wchar_t* dst, size_t size, const wchar_t* src) { return CopyWhole(dst, size, src); }

int64_t StringCchCopyNA(char* dst, size_t size, const char* src, size_t count) { return CopyN(dst, size, src, count); }

int64_t StringCchCopyNW(wchar_t* dst, size_t size, const wchar_t* src, size_t count)
{
    return CopyN(dst, size, src, count);
}

int64_t StringCchCatA(char* dst, size_t size, const char* src) { return AppendBounded(dst, size, src, SIZE_MAX); }

int64_t StringCchCatW(wchar_t* dst, size_t size, const wchar_t* src) { return AppendBounded(dst, size, src, SIZE_MAX); }

int64_t StringCchCatNA(char* dst, size_t size, const char* src, size_t count)
{
    if (size < count)
        return -1;
    return AppendBounded(dst, size, src, count);
}

int64_t StringCchCatNW(wchar_t* dst, size_t size, const wchar_t* src, size_t count)
{
    if (size < count)
        return -1;
    return AppendBounded(dst, size, src, count);
}

int clower(const char* src, char* dst, size_t size)
{
    if (src == nullptr || dst == nullptr)
        return -1;
    size_t n = std::strlen(src);
    if (size < n + 1)
        return -1;
    for (size_t i = 0; i < n; ++i)
        dst[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(src[i])));
    dst[n] = '\0';
    return 0;
}

int wcslwr(wchar_t* text, size_t size)
{
    if (text == nullptr)
        return -1;
    size_t n = BoundedLength(text, size);
    if (n == size)
        return -1;
    for (size_t i = 0; i < n; ++i)
        text[i] = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i])));
    return 0;
}

// ---------------------------------------------------------------- formatting

int sprintf_s(char* buf, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = FormatNarrow(buf, size, nullptr, format, args);
    va_end(args);
    return result;
}

int sprintf_s_l(char* buf, size_t size, locale_t locale, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = FormatNarrow(buf, size, locale, format, args);
    va_end(args);
    return result;
}

int swprintf_s(wchar_t* buf, size_t size, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = FormatWide(buf, size, nullptr, format, args);
    va_end(args);
    return result;
}

int swprintf_s_l(wchar_t* buf, size_t size, locale_t locale, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = FormatWide(buf, size, locale, format, args);
    va_end(args);
    return result;
}

int fprintf(FILE* file, const char* format, ...)
{
    if (file == nullptr || format == nullptr)
        return -1;
    va_list args;
    va_start(args, format);
    int result = std::vfprintf(file, format, args);
    va_end(args);
    return result;
}

char* ItoA(int value, char* buf, size_t size)
{
    sprintf_s(buf, size, "%i", value);
    return buf;
}

// ---------------------------------------------------------------- conversion

int mbstowcs(size_t* outCount, wchar_t* dst, size_t dstCount, const char* src, size_t srcMax)
{
    size_t dummy = 0;
    size_t& count = outCount != nullptr ? *outCount : dummy;
    if (dstCount == 0 || dst == nullptr) {
        count = 0;
        return -1;
    }
    if (src == nullptr) {
        dst[0] = L'\0';
        count = static_cast<size_t>(-1);
        return -1;
    }
    mbstate_t state{};
    size_t consumed = 0;
    size_t written = 0;
    while (written + 1 < dstCount && consumed < srcMax) {
        wchar_t wc;
        size_t n = ::mbrtowc(&wc, src + consumed, srcMax - consumed, &state);
        if (n == 0)
            break;
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            // Keep the characters converted before the bad sequence, terminated.
            dst[written] = L'\0';
            count = static_cast<size_t>(-1);
            return -1;
        }
        dst[written++] = wc;
        consumed += n;
    }
    dst[written] = L'\0';
    count = written + 1;
    return 0;
}

int mbstowcslen(size_t* outCount, const char* src, size_t max)
{
    size_t dummy = 0;
    size_t& count = outCount != nullptr ? *outCount : dummy;
    if (src == nullptr) {
        count = static_cast<size_t>(-1);
        return -1;
    }
    mbstate_t state{};
    size_t consumed = 0;
    size_t chars = 0;
    while (consumed < max) {
        wchar_t wc;
        size_t n = ::mbrtowc(&wc, src + consumed, max - consumed, &state);
        if (n == 0)
            break;
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            count = static_cast<size_t>(-1);
            return -1;
        }
        ++chars;
        consumed += n;
    }
    count = chars;
    return 0;
}

int wcstombslen(size_t* outCount, const wchar_t* src, size_t n)
{
    size_t dummy = 0;
    size_t& count = outCount != nullptr ? *outCount : dummy;
    if (src == nullptr) {
        count = static_cast<size_t>(-1);
        return -1;
    }
    mbstate_t state{};
    char piece[MB_LEN_MAX];
    size_t bytes = 0;
    for (size_t i = 0; i < n && src[i] != L'\0'; ++i) {
        size_t k = ::wcrtomb(piece, src[i], &state);
        if (k == static_cast<size_t>(-1)) {
            count = static_cast<size_t>(-1);
            return -1;
        }
        bytes += k;
    }
    count = bytes;
    return 0;
}

int wtoi(const wchar_t* text)
{
    if (text == nullptr)
        return 0;
    return static_cast<int>(std::wcstol(text, nullptr, 10));
}

double wtof(const wchar_t* text)
{
    if (text == nullptr)
        return 0.0;
    return std::wcstod(text, nullptr);
}

char* strdup(const char* text)
{
    if (text == nullptr)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy != nullptr)
        std::memcpy(copy, text, n);
    return copy;
}

wchar_t* wcsdup(const wchar_t* text)
{
    if (text == nullptr)
        return nullptr;
    size_t n = std::wcslen(text) + 1;
    auto* copy = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
    if (copy != nullptr)
        std::wmemcpy(copy, text, n);
    return copy;
}

// ---------------------------------------------------------------- comparison

int wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n)
{
    if (a == nullptr)
        a = L"";
    if (b == nullptr)
        b = L"";
    for (size_t i = 0; i < n; ++i) {
        // The difference of the lowered codes as wchar_t values (the order
        // wcscmp uses), taken in 64 bits and held within int: the difference
        // of codes far apart would overflow int and give the wrong sign.
        auto la = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(a[i])));
        auto lb = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(b[i])));
        if (la != lb) {
            int64_t const d = int64_t{la} - int64_t{lb};
            return static_cast<int>(std::clamp<int64_t>(d, -INT_MAX, INT_MAX));
        }
        if (a[i] == L'\0')
            return 0;
    }
    return 0;
}

int wcsicmp(const wchar_t* a, const wchar_t* b) { return wcsnicmp(a, b, SIZE_MAX); }

char* strtok(char* text, const char* delimiters, char** context) { return Tokenize(text, delimiters, context); }

wchar_t* wcstok(wchar_t* text, const wchar_t* delimiters, wchar_t** context)
{
    return Tokenize(text, delimiters, context);
}

// ---------------------------------------------------------------- paths

void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* name, wchar_t* ext)
{
    if (path == nullptr)
        path = L"";
    PathParts parts = SplitPath(path);
    WritePart(drive, parts.drive, parts.driveLen);
    WritePart(dir, parts.dir, parts.dirLen);
    WritePart(name, parts.name, parts.nameLen);
    WritePart(ext, parts.ext, parts.extLen);
}

int wsplitpath(const wchar_t* path, wchar_t* drive, size_t driveSize, wchar_t* dir, size_t dirSize,
               wchar_t* name, size_t nameSize, wchar_t* ext, size_t extSize)
{
    if (path == nullptr)
        path = L"";
    PathParts parts = SplitPath(path);
    bool fits = (drive == nullptr || driveSize > parts.driveLen) && (dir == nullptr || dirSize > parts.dirLen) &&
                (name == nullptr || nameSize > parts.nameLen) && (ext == nullptr || extSize > parts.extLen);
    if (!fits) {
        // Refuse rather than write past a buffer; leave every buffer empty.
        for (auto [out, size] : {std::pair{drive, driveSize}, std::pair{dir, dirSize}, std::pair{name, nameSize},
                                 std::pair{ext, extSize}})
            if (out != nullptr && size != 0)
                out[0] = L'\0';
        return -1;
    }
    WritePart(drive, parts.drive, parts.driveLen);
    WritePart(dir, parts.dir, parts.dirLen);
    WritePart(name, parts.name, parts.nameLen);
    WritePart(ext, parts.ext, parts.extLen);
    return 0;
}

int wsplitpath(const wchar_t* path, wchar_t* dst, size_t count)
{
    if (path == nullptr || dst == nullptr)
        return -1;
    const wchar_t* last = nullptr;
    for (const wchar_t* p = path; *p != L'\0'; ++p)
        if (IsSeparator(*p))
            last = p;
    if (last == nullptr)
        return -1;
    auto position = static_cast<size_t>(last - path);
    if (count < position + 2)
        return -1;
    std::wmemcpy(dst, path, position + 1);
    dst[position + 1] = L'\0';
    return static_cast<int>(position);
}

int wstat(const wchar_t* path, struct ::stat* info)
{
    if (path == nullptr || info == nullptr)
        return -1;
    char name[kMaxFileNameBytes + 1];
    WideToFileName(path, name, sizeof name);
    return ::stat(name, info);
}

int stat(const char* path, struct ::stat* info)
{
    if (path == nullptr || info == nullptr)
        return -1;
    return ::stat(path, info);
}

namespace {

// Whether every "${" of the text opens a plain variable name closed by "}".
bool PlainExpansions(const char* text)
{
    for (const char* p = std::strstr(text, "${"); p != nullptr; p = std::strstr(p, "${")) {
        p += 2;
        const char* name = p;
        while (*p == '_' || std::isalnum(static_cast<unsigned char>(*p)))
            ++p;
        if (p == name || std::isdigit(static_cast<unsigned char>(*name)) || *p != '}')
            return false;
    }
    return true;
}

}  // namespace

wchar_t* NormalizePath(const wchar_t* path)
{
    if (path == nullptr || path[0] == L'\0')
        return nullptr;
    char text[kMaxFileNameBytes + 1];
    // A path cut to fit would name another file: refuse it instead.
    if (!WideToFileName(path, text, sizeof text))
        return nullptr;

    // Spaces and pattern characters are escaped so that the expansion only
    // replaces the home folder and variables: a path never splits into words
    // and never turns into the names of other files. Commands are refused.
    std::string escaped;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == ' ' || *p == '\t' || *p == '*' || *p == '?' || *p == '[')
            escaped.push_back('\\');
        escaped.push_back(*p);
    }
    // Only the home folder and plain variables ($NAME, ${NAME}) are expanded:
    // other brace forms can assign (${NAME=value} sets NAME in the process
    // environment from inside a library call) or report errors, so they are
    // refused.
    if (!PlainExpansions(text))
        return nullptr;
    std::string expanded = text;
    wordexp_t words{};
    int rc = ::wordexp(escaped.c_str(), &words, WRDE_NOCMD);
    if (rc == 0) {
        if (words.we_wordc != 0) {
            // Several words can only come from a variable whose value held
            // white space; rejoin them with the one space that separated them.
            expanded.clear();
            for (size_t i = 0; i < words.we_wordc; ++i) {
                if (i != 0)
                    expanded.push_back(' ');
                expanded += words.we_wordv[i];
            }
        }
        ::wordfree(&words);
    } else if (rc == WRDE_NOSPACE) {
        ::wordfree(&words);
    }

    char* resolved = ::realpath(expanded.c_str(), nullptr);
    if (resolved == nullptr)
        return nullptr;
    wchar_t* wide = MultibyteToWideCopy(resolved);
    std::free(resolved);
    return wide;
}

char* tempnam(const char* dir, const char* prefix)
{
    return ::tempnam(dir, prefix);
}

wchar_t* wtempnam(const wchar_t* dir, const wchar_t* prefix)
{
    char narrowDir[kMaxFileNameBytes + 1];
    char narrowPrefix[kMaxModeChars + 1];
    if (dir != nullptr)
        WideToFileName(dir, narrowDir, sizeof narrowDir);
    if (prefix != nullptr)
        WideToFileName(prefix, narrowPrefix, sizeof narrowPrefix);
    char* name = ::tempnam(dir != nullptr ? narrowDir : nullptr, prefix != nullptr ? narrowPrefix : nullptr);
    if (name == nullptr)
        return nullptr;
    wchar_t* wide = MultibyteToWideCopy(name);
    std::free(name);
    return wide;
}

// ---------------------------------------------------------------- time, threads, memory

int64_t ClockTicks()
{
    timeval now{};
    ::gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

void StartTime(int64_t& accumulator) { accumulator -= ClockTicks(); }

void EndTime(int64_t& accumulator) { accumulator += ClockTicks(); }

void StartTime(int64_t* accumulator)
{
    if (accumulator != nullptr)
        StartTime(*accumulator);
}

void EndTime(int64_t* accumulator)
{
    if (accumulator != nullptr)
        EndTime(*accumulator);
}

float TicksToMSec(int64_t ticks) { return static_cast<float>(static_cast<double>(ticks) / 1000.0); }

int wctime(wchar_t* buf, size_t count, const time_t* time)
{
    if (buf == nullptr || count == 0)
        return -1;
    buf[0] = L'\0';
    if (count <= 25 || time == nullptr || *time < 0)
        return -1;
    char text[64];
    if (::ctime_r(time, text) == nullptr)
        return -1;
    size_t n = std::strlen(text);
    if (n > 25)
        return -1;
    for (size_t i = 0; i < n; ++i)
        buf[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    buf[n] = L'\0';
    return 0;
}

unsigned int ThreadID() { return static_cast<unsigned int>(::gettid()); }

bool SetThreadStackLimit(size_t bytes)
{
    if (bytes == 0)
        return false;
    gThreadStackLimit = bytes;
    return true;
}

size_t GetThreadStackLimit() { return gThreadStackLimit; }

void ClearMemory(void* p, size_t n)
{
    if (p != nullptr && n != 0)
        std::memset(p, 0, n);
}

void* NewHeap(unsigned int, size_t, size_t) { return nullptr; }

void DeleteHeap(void*) {}

void* HeapAllocate(void*, size_t n) { return ::scalable_malloc(n); }

void HeapDeallocate(void*, void* p) { ::scalable_free(p); }

void* HeapReallocate(void*, void* p, size_t n) { return ::scalable_realloc(p, n); }

locale_t new_locale(int mask, const char* name) { return ::newlocale(mask, name, static_cast<locale_t>(nullptr)); }

void free_locale(locale_t locale)
{
    if (locale != nullptr)
        ::freelocale(locale);
}

locale_t get_ansi_locale()
{
    static AnsiLocaleObject holder;  // made once, thread-safely; freed at exit
    return holder.locale;
}

}  // namespace OS
}  // namespace VRX
