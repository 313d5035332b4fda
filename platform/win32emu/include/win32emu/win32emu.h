#pragma once
// Win32 emulation layer: the few secure-CRT style functions the graphics
// interface library calls, with their Windows meaning on a Linux C library.
// Results follow the errno_t convention: 0 on success, an errno value otherwise.

#include <cstdarg>
#include <cwchar>

// Copies count bytes into dest, whose capacity is dest_size bytes.
// Fails (EINVAL / ERANGE) without copying when a pointer is null or count > dest_size;
// on ERANGE the destination is cleared.
int memcpy_s(void* dest, unsigned long dest_size, void const* src, unsigned long count);

// Copies the terminated wide text src into dest of size characters.
// When the text and its terminator do not fit, dest becomes empty and ERANGE is returned.
int wcscpy_s(wchar_t* dest, unsigned long size, wchar_t const* src);

// Builds drive + dir + fname + ext into path (size characters). A separator '/'
// follows dir unless it already ends with '/' or '\'; ext gets a leading '.'
// unless it has one. Null or empty parts are left out. On overflow the path
// becomes empty and ERANGE is returned.
int _wmakepath_s(wchar_t* path, unsigned long size, wchar_t const* drive, wchar_t const* dir,
                 wchar_t const* fname, wchar_t const* ext);

// Compares two wide texts ignoring case: < 0, 0 or > 0. A null text sorts
// before every non-null text.
int ms_wcsicmp(wchar_t const* a, wchar_t const* b);

// Number of wide characters that format and args produce, terminator excluded;
// -1 when the format cannot be formatted. args is not consumed.
int _vscwprintf(wchar_t const* format, va_list args);

// Formats into buffer (count characters, terminator included) with the Windows
// meaning of the conversions: in a wide format %s and %c take wide arguments,
// %S, %C, %hs and %hc narrow ones. Returns the number of characters written,
// or -1 (buffer emptied) when they do not fit. args is not consumed.
int vswprintf_s(wchar_t* buffer, unsigned long count, wchar_t const* format, va_list args);
