#pragma once
// Thin stand-in for the CoreText and CoreGraphics calls of the system font
// engine, backed by fontconfig (finding and registering fonts), FreeType
// (faces, metrics, glyph outlines and their rasterising), HarfBuzz (shaping)
// and ICU (bidirectional runs):
//
// - a font is a FreeType face of a fontconfig match at a point size, with an
//   optional 2 x 2 font matrix; CTFontCreateWithName always finds a font when
//   any is installed (fontconfig substitutes, as the system does);
// - an attributed string is wide text with runs of attributes (font, colour,
//   kern, writing direction);
// - a line cuts its string into glyph runs by attributes, by the ICU
//   direction (status bit 1 for right to left) and by fallback font for
//   characters the asked-for font lacks, and shapes every run with HarfBuzz;
// - a bitmap graphics context holds 32-bit pixels (alpha, red, green, blue
//   from the top byte down) with y up, a state stack (CTM, clip, fill), a text
//   matrix and a clip mask; glyphs and clip paths are filled with
//   FT_Outline_Render.
//
// Objects returned by Create and Copy functions belong to the caller, who
// gives them back with CFRelease; Get results are not owned.

#include <cstdint>

#include "corefoundation/CFLayer.h"

typedef double CGFloat;
typedef uint16_t CGGlyph;

struct CGPoint {
    CGFloat x, y;
};
struct CGSize {
    CGFloat width, height;
};
struct CGAffineTransform {
    CGFloat a, b, c, d, tx, ty;
};
struct CFRange {
    long location, length;
};

CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);

struct __CTFont;
struct __CTFontDescriptor;
struct __CGFont;
struct __CGColor;
struct __CGColorSpace;
struct __CFAttributedString;
struct __CTLine;
struct __CTRun;
struct __CGPath;
struct __CGContext;

typedef __CTFont const* CTFontRef;
typedef __CTFontDescriptor const* CTFontDescriptorRef;
typedef __CGFont const* CGFontRef;
typedef __CGColor const* CGColorRef;
typedef __CGColorSpace const* CGColorSpaceRef;
typedef __CFAttributedString const* CFAttributedStringRef;
typedef __CFAttributedString* CFMutableAttributedStringRef;
typedef __CTLine const* CTLineRef;
typedef __CTRun const* CTRunRef;
typedef __CGPath* CGMutablePathRef;
typedef __CGPath const* CGPathRef;
typedef __CGContext* CGContextRef;

void CFRelease(__CTFont const* object);
void CFRelease(__CTFontDescriptor const* object);
void CFRelease(__CGFont const* object);
void CFRelease(__CGColor const* object);
void CFRelease(__CGColorSpace const* object);
void CFRelease(__CFAttributedString const* object);
void CFRelease(__CTLine const* object);
void CFRelease(__CGPath const* object);
void CFRelease(__CGContext const* object);

// A scoped owner of one layer object.
struct CFReleaseFunctor {
    template <class T>
    void operator()(T* object) const
    {
        if (object != nullptr)
            CFRelease(object);
    }
};
template <class T>
class AutoRef {
public:
    AutoRef() = default;
    explicit AutoRef(T* object) : m_object(object) {}
    AutoRef(AutoRef const&) = delete;
    AutoRef& operator=(AutoRef const&) = delete;
    ~AutoRef() { CFReleaseFunctor()(m_object); }
    T* get() const { return m_object; }
    T* release()
    {
        T* o = m_object;
        m_object = nullptr;
        return o;
    }
    void reset(T* object = nullptr)
    {
        CFReleaseFunctor()(m_object);
        m_object = object;
    }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// ---- Fonts -------------------------------------------------------------------

// Symbolic traits.
inline constexpr uint32_t kCTFontItalicTrait = 1;
inline constexpr uint32_t kCTFontBoldTrait = 2;
inline constexpr uint32_t kCTFontVerticalTrait = 0x800;
// Scopes of font registration.
inline constexpr int kCTFontManagerScopeProcess = 1;
inline constexpr int kCTFontOrientationHorizontal = 1;

// Size 0 means 12 points.
__CTFont const* CTFontCreateWithName(__CFString const* name, CGFloat size, CGAffineTransform const* matrix);
// The face of the same family with exactly the asked traits (under mask);
// null when the family has no such face. Size 0 keeps the size.
__CTFont const* CTFontCreateCopyWithSymbolicTraits(__CTFont const* font, CGFloat size,
                                                   CGAffineTransform const* matrix, uint32_t traits, uint32_t mask);
__CTFontDescriptor const* CTFontCopyFontDescriptor(__CTFont const* font);
__CTFont const* CTFontCreateWithFontDescriptor(__CTFontDescriptor const* descriptor, CGFloat size,
                                               CGAffineTransform const* matrix);
__CFString const* CTFontCopyFamilyName(__CTFont const* font);
__CFString const* CTFontCopyFullName(__CTFont const* font);
CGFloat CTFontGetSize(__CTFont const* font);
CGAffineTransform CTFontGetMatrix(__CTFont const* font);
uint32_t CTFontGetSymbolicTraits(__CTFont const* font);
__CGFont const* CTFontCopyGraphicsFont(__CTFont const* font, __CTFontDescriptor const** attributes);
// Glyphs of count characters; false when one has none (its glyph is 0).
bool CTFontGetGlyphsForCharacters(__CTFont const* font, wchar_t const* characters, CGGlyph* glyphs, long count);
// Advances at the font's size (x scaled by the font matrix); returns their sum.
double CTFontGetAdvancesForGlyphs(__CTFont const* font, int orientation, CGGlyph const* glyphs, CGSize* advances,
                                  long count);
// The file and face index behind a font (for table access).
bool CTFontGetFile(__CTFont const* font, char const** path, long* index);
// The raw bytes of an SFNT table of the font's face (FT_Load_Sfnt_Table); false
// when the face has none. With a null buffer only the length is given.
bool CTFontCopyTable(__CTFont const* font, uint32_t tag, unsigned char* buffer, unsigned long* length);

bool CTFontManagerRegisterFontsForURLs(__CFArray const* urls, int scope, void* errors);
bool CTFontManagerUnregisterFontsForURLs(__CFArray const* urls, int scope, void* errors);

unsigned CGFontGetUnitsPerEm(__CGFont const* font);
int CGFontGetAscent(__CGFont const* font);
int CGFontGetDescent(__CGFont const* font);
int CGFontGetLeading(__CGFont const* font);
int CGFontGetCapHeight(__CGFont const* font);
CGFloat CGFontGetItalicAngle(__CGFont const* font);
// Null when the font has no name for the glyph.
__CFString const* CGFontCopyGlyphNameForGlyph(__CGFont const* font, CGGlyph glyph);

// ---- Colours -----------------------------------------------------------------

__CGColorSpace const* CGColorSpaceCreateGenericRGB();
// Red, green, blue and alpha in [0, 1].
__CGColor const* CGColorCreate(__CGColorSpace const* space, CGFloat const* components);
CGFloat const* CGColorGetComponents(__CGColor const* colour);

// ---- Attributed strings -----------------------------------------------------

// Writing-direction values: right to left, and the override form.
inline constexpr int kCTWritingDirectionRightToLeft = 1;
inline constexpr int kCTWritingDirectionOverride = 2;

__CFAttributedString const* CFAttributedStringCreate(void const* allocator, __CFString const* text,
                                                     __CTFont const* font, __CGColor const* colour);
__CFAttributedString* CFAttributedStringCreateMutableCopy(void const* allocator, long capacity,
                                                          __CFAttributedString const* string);
__CFAttributedString const* CFAttributedStringCreateCopy(void const* allocator, __CFAttributedString const* string);
long CFAttributedStringGetLength(__CFAttributedString const* string);
void CFAttributedStringSetFont(__CFAttributedString* string, CFRange range, __CTFont const* font);
void CFAttributedStringSetKern(__CFAttributedString* string, CFRange range, CGFloat kern);
// The writing-direction array (count values) over the range.
void CFAttributedStringSetWritingDirection(__CFAttributedString* string, CFRange range, int const* values,
                                          int count);
// Attributes at an index (not owned); null fonts and colours when none.
__CTFont const* CFAttributedStringGetFont(__CFAttributedString const* string, long index);
bool CFAttributedStringGetKern(__CFAttributedString const* string, long index, CGFloat* kern);
int CFAttributedStringGetWritingDirection(__CFAttributedString const* string, long index, int* values, int count);

// ---- Lines and runs ----------------------------------------------------------

inline constexpr uint32_t kCTRunStatusRightToLeft = 1;

__CTLine const* CTLineCreateWithAttributedString(__CFAttributedString const* string);
// The runs in visual order (not owned).
long CTLineGetGlyphRunCount(__CTLine const* line);
__CTRun const* CTLineGetGlyphRunAtIndex(__CTLine const* line, long index);
double CTLineGetTypographicBounds(__CTLine const* line, CGFloat* ascent, CGFloat* descent, CGFloat* leading);
double CTLineGetTrailingWhitespaceWidth(__CTLine const* line);
void CTLineDraw(__CTLine const* line, __CGContext* context);

uint32_t CTRunGetStatus(__CTRun const* run);
CFRange CTRunGetStringRange(__CTRun const* run);
long CTRunGetGlyphCount(__CTRun const* run);
// The run's font (not owned).
__CTFont const* CTRunGetFont(__CTRun const* run);
// Width of the glyphs of range (length 0: to the run's end).
double CTRunGetTypographicBounds(__CTRun const* run, CFRange range, CGFloat* ascent, CGFloat* descent,
                                 CGFloat* leading);
CGGlyph CTRunGetGlyph(__CTRun const* run, long index);

// ---- Paths and bitmap contexts ----------------------------------------------

__CGPath* CGPathCreateMutable();
void CGPathMoveToPoint(__CGPath* path, CGAffineTransform const* m, CGFloat x, CGFloat y);
void CGPathAddLineToPoint(__CGPath* path, CGAffineTransform const* m, CGFloat x, CGFloat y);
void CGPathCloseSubpath(__CGPath* path);

// A context of width x height pixels, every pixel 0 (transparent).
__CGContext* CGBitmapContextCreate(int width, int height);
int CGBitmapContextGetWidth(__CGContext const* context);
int CGBitmapContextGetHeight(__CGContext const* context);
// The pixel at (x, y), row 0 at the bottom; 0 outside.
uint32_t CGBitmapContextGetPixel(__CGContext const* context, int x, int y);
void CGContextSaveGState(__CGContext* context);
void CGContextRestoreGState(__CGContext* context);
void CGContextTranslateCTM(__CGContext* context, CGFloat tx, CGFloat ty);
void CGContextRotateCTM(__CGContext* context, CGFloat angle);
void CGContextScaleCTM(__CGContext* context, CGFloat sx, CGFloat sy);
CGAffineTransform CGContextGetCTM(__CGContext const* context);
void CGContextSetTextMatrix(__CGContext* context, CGAffineTransform m);
CGAffineTransform CGContextGetTextMatrix(__CGContext const* context);
// Adds the path (in the current user space) to the context's current path.
void CGContextAddPath(__CGContext* context, __CGPath const* path);
// Intersects the clip with the current path (non-zero winding) and clears it.
void CGContextClip(__CGContext* context);
// Fills the current path with the fill colour and clears it.
void CGContextFillPath(__CGContext* context);
void CGContextSetRGBFillColor(__CGContext* context, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
// The clip coverage (0 to 255) at a pixel.
int CGContextGetClipCoverage(__CGContext const* context, int x, int y);
