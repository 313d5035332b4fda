#pragma once
// The device-context calls of the device-context font engine: a desktop
// context, memory contexts, fonts made from LOGFONTW records over the CoreText
// layer's fonts, their text and outline metrics, native glyph outlines, and
// 32-bit device-independent sections. Our own records: LOGFONTW of 156 bytes
// and TEXTMETRICW of 65 bytes (32-bit characters, packed).

#include <cstdint>

#include "win32emu/GlyphOutline.h"

typedef int BOOL;
typedef uint8_t BYTE;
typedef unsigned UINT;
typedef void* HGDIOBJ;
typedef void* HWND;
typedef void* HANDLE;
struct GDI_Context;
struct GDI_Object;
typedef GDI_Context* HDC;
typedef GDI_Object* HFONT;
typedef GDI_Object* HBITMAP;

#pragma pack(push, 1)
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    wchar_t lfFaceName[32];
};
struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    wchar_t tmFirstChar;
    wchar_t tmLastChar;
    wchar_t tmDefaultChar;
    wchar_t tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
#pragma pack(pop)
static_assert(sizeof(LOGFONTW) == 156);
static_assert(sizeof(TEXTMETRICW) == 65);

// The outline metrics the engines read.
struct OUTLINETEXTMETRICW {
    UINT otmSize;
    TEXTMETRICW otmTextMetrics;
    LONG otmItalicAngle;  // tenths of a degree
    UINT otmEMSquare;
    int otmAscent;
    int otmDescent;
};

struct MAT2 {
    FIXED eM11, eM12, eM21, eM22;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: top-down rows
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    DWORD bmiColors[1];
};

inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr UINT GGO_METRICS = 0;
inline constexpr UINT GGO_NATIVE = 2;
inline constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_PALETTE = 15;
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;
inline constexpr BYTE TMPF_DEVICE = 0x08;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD BI_RGB = 0;

// The desktop window's context (96 dots per inch); releasing it does nothing.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC context);
int GetDeviceCaps(HDC context, int index);
HDC CreateCompatibleDC(HDC context);
BOOL DeleteDC(HDC context);
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC context, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

// A font of the record: the face named (the system's substitute for an unknown
// name; null for an empty name), at |lfHeight| pixels (negative: the em,
// positive: the cell), bold from weight 600, italic as asked.
HFONT CreateFontIndirectW(LOGFONTW const* logfont);
BOOL GetTextMetricsW(HDC context, TEXTMETRICW* metrics);
UINT GetOutlineTextMetricsW(HDC context, UINT size, OUTLINETEXTMETRICW* metrics);
int GetTextFaceW(HDC context, int count, wchar_t* face);
// GGO_NATIVE outlines (records as GetFontGlyphOutlineForCharacter writes them)
// or GGO_METRICS; GDI_ERROR without a font or glyph outline.
DWORD GetGlyphOutlineW(HDC context, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                       MAT2 const* matrix);
// A 32-bit section (uncompressed); bits receives its pixels, zeroed.
HBITMAP CreateDIBSection(HDC context, BITMAPINFO const* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

// Design metrics of a font by name: units per em, leading, ascent, descent
// (negative); false when no font of that name can be made.
bool GetOutlineTextInfo_Mac(wchar_t const* name, int& em, int& leading, int& ascent, int& descent, bool& bold,
                            bool& italic);
