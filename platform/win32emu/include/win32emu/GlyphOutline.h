#pragma once
// The Win32 font helpers of the PDF glyph access, over the CoreText layer's
// fonts and FreeType: font names, the average character width, PostScript
// outlines, and glyph outlines in the native (GGO_NATIVE) record layout.

#include <cstdint>
#include <string>

#include "coretext/CoreText.h"

typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef int32_t LONG;

struct FIXED {
    WORD fract;
    int16_t value;
};
struct POINTFX {
    FIXED x, y;
};
struct POINT {
    LONG x, y;
};
struct GLYPHMETRICS {
    uint32_t gmBlackBoxX;
    uint32_t gmBlackBoxY;
    POINT gmptGlyphOrigin;
    int16_t gmCellIncX;
    int16_t gmCellIncY;
};
// A contour: its byte size (header and records), its type and start point,
// followed by curve records.
struct TTPOLYGONHEADER {
    DWORD cb;
    DWORD dwType;
    POINTFX pfxStart;
};
// A record of cpfx points: lines to each, or a quadratic B-spline whose last
// point is on the curve.
struct TTPOLYCURVE {
    WORD wType;
    WORD cpfx;
    POINTFX apfx[1];
};
inline constexpr DWORD TT_POLYGON_TYPE = 24;
inline constexpr WORD TT_PRIM_LINE = 1;
inline constexpr WORD TT_PRIM_QSPLINE = 2;

// 16.16 fixed point of a value.
FIXED FixedFromDouble(double v);
double DoubleFromFixed(FIXED f);

// PostScript name, family name and full (face) name; false without a font.
bool GetFontName(CTFontRef font, std::wstring& first, std::wstring& family, std::wstring& face);
// The OS/2 average character width at the font's size (the advance of 'x'
// without an OS/2 table); false without a font.
bool GetFontAveCharWidth(CTFontRef font, float& width);
// The outline of a character at the font's size (one unit a point). With size
// 0: the bytes it needs (-1 on failure) and the metrics; else the records in
// buffer (at most size bytes: -1 when they do not fit) and their byte count.
// Cubic segments become one line to their end point.
long GetFontGlyphOutlineForCharacter(CTFontRef font, wchar_t character, GLYPHMETRICS* metrics, unsigned long size,
                                     void* buffer);
// Whether the font's outlines are PostScript (CFF) ones.
bool IsPostScriptFont(CTFontRef font);
