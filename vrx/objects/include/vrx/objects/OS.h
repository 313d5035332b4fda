#pragma once
// VRX::OS: the graphics system's portable layer over the C runtime.
//
// Bounded string functions, file opening by wide names, case-blind wide
// comparison, path splitting and normalisation, timing and locale objects.
// Functions report success with 0 and failure with -1 and never throw.
// Sizes given to bounded functions count characters of the destination
// (bytes for narrow text, wchar_t units for wide text), terminator included.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <locale.h>
#include <sys/stat.h>

namespace VRX {
namespace Objects {
class KString;
class UString;
}  // namespace Objects

namespace OS {

// Longest multibyte file name produced from a wide name (plus terminator).
constexpr size_t kMaxFileNameBytes = 1023;
// Longest file mode produced by a conversion (plus terminator).
constexpr size_t kMaxModeChars = 19;

// ---- File opening: 0 on success, -1 on failure; *out is null on failure.
int fopen(FILE** out, const char* path, const char* mode);
int wfopen(FILE** out, const wchar_t* path, const wchar_t* mode);
int ufopen(FILE** out, const Objects::KString& path, const char* mode);
int ufopen(FILE** out, const Objects::KString* path, const char* mode);
int ufopen(FILE** out, const Objects::UString* path, const char* mode);
// A null path opens nothing: -1 with *out null.
int ufopen(FILE** out, std::nullptr_t path, const char* mode);
// Opens the stream's buffer for input (mode | in); clears the state on
// success, adds the fail bit on failure.
int wfopen(std::wifstream& stream, const wchar_t* path, std::ios_base::openmode mode);
int ufopen(std::wifstream& stream, const Objects::KString& path, std::ios_base::openmode mode);
int ufopen(std::wifstream& stream, const Objects::KString* path, std::ios_base::openmode mode);
int ufopen(std::wifstream& stream, const Objects::UString* path, std::ios_base::openmode mode);
int tmpfile(FILE** out);

// ---- Bounded copying and appending. A refused call leaves dst untouched;
// every successful text copy is terminated within size.
int strcpy_s(char* dst, size_t size, const char* src);
int strncpy_s(char* dst, size_t size, const char* src, size_t count);
int wcscpy_s(wchar_t* dst, size_t size, const wchar_t* src);
int wcsncpy_s(wchar_t* dst, size_t size, const wchar_t* src, size_t count);
int wmemcpy_s(wchar_t* dst, size_t size, const wchar_t* src, size_t count);
int strcat_s(char* dst, size_t size, const char* src);
int wcscat_s(wchar_t* dst, size_t size, const wchar_t* src);
int64_t StringCchCopyA(char* dst, size_t size, const char* src);
int64_t StringCchCopyW(wchar_t* dst, size_t size, const wchar_t* src);
int64_t StringCchCopyNA(char* dst, size_t size, const char* src, size_t count);
int64_t StringCchCopyNW(wchar_t* dst, size_t size, const wchar_t* src, size_t count);
int64_t StringCchCatA(char* dst, size_t size, const char* src);
int64_t StringCchCatW(wchar_t* dst, size_t size, const wchar_t* src);
int64_t StringCchCatNA(char* dst, size_t size, const char* src, size_t count);
int64_t StringCchCatNW(wchar_t* dst, size_t size, const wchar_t* src, size_t count);
int clower(const char* src, char* dst, size_t size);
int wcslwr(wchar_t* text, size_t size);

// ---- Formatting. The _l forms format under the given locale object.
// The wide forms swap "%s" and "%S" so that "%s" takes a wide string.
int sprintf_s(char* buf, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int sprintf_s_l(char* buf, size_t size, locale_t locale, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int swprintf_s(wchar_t* buf, size_t size, const wchar_t* format, ...);
int swprintf_s_l(wchar_t* buf, size_t size, locale_t locale, const wchar_t* format, ...);
int fprintf(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
char* ItoA(int value, char* buf, size_t size);

// ---- Conversion and measuring (current locale's multibyte encoding).
int mbstowcs(size_t* outCount, wchar_t* dst, size_t dstCount, const char* src, size_t srcMax);
int mbstowcslen(size_t* outCount, const char* src, size_t max);
int wcstombslen(size_t* outCount, const wchar_t* src, size_t n);
int wtoi(const wchar_t* text);
double wtof(const wchar_t* text);
char* strdup(const char* text);
wchar_t* wcsdup(const wchar_t* text);

// ---- Comparison and tokens.
int wcsicmp(const wchar_t* a, const wchar_t* b);
int wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n);
char* strtok(char* text, const char* delimiters, char** context);
wchar_t* wcstok(wchar_t* text, const wchar_t* delimiters, wchar_t** context);

// ---- Paths ('/' and '\\' both separate directories).
void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* name, wchar_t* ext);
// Sized split: -1 (every given buffer emptied) when a part does not fit.
int wsplitpath(const wchar_t* path, wchar_t* drive, size_t driveSize, wchar_t* dir, size_t dirSize,
               wchar_t* name, size_t nameSize, wchar_t* ext, size_t extSize);
// Directory part (through its last separator) into dst; the separator's
// position, or -1.
int wsplitpath(const wchar_t* path, wchar_t* dst, size_t count);
int wstat(const wchar_t* path, struct ::stat* info);
int stat(const char* path, struct ::stat* info);
// Absolute resolved path (home folder and variables expanded, never a
// command run), as a wide copy to free with free(); null on failure.
wchar_t* NormalizePath(const wchar_t* path);
char* tempnam(const char* dir, const char* prefix);
wchar_t* wtempnam(const wchar_t* dir, const wchar_t* prefix);

// ---- Time, threads, memory and locales.
int64_t ClockTicks();
void StartTime(int64_t& accumulator);
void EndTime(int64_t& accumulator);
void StartTime(int64_t* accumulator);
void EndTime(int64_t* accumulator);
float TicksToMSec(int64_t ticks);
int wctime(wchar_t* buf, size_t count, const time_t* time);
unsigned int ThreadID();
bool SetThreadStackLimit(size_t bytes);
size_t GetThreadStackLimit();
void ClearMemory(void* p, size_t n);
void* NewHeap(unsigned int flags, size_t initial, size_t maximum);
void DeleteHeap(void* heap);
void* HeapAllocate(void* heap, size_t n);
void HeapDeallocate(void* heap, void* p);
void* HeapReallocate(void* heap, void* p, size_t n);
locale_t new_locale(int mask, const char* name);
void free_locale(locale_t locale);
locale_t get_ansi_locale();

}  // namespace OS
}  // namespace VRX
