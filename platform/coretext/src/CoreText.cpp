#include "coretext/CoreText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include <hb.h>
#include <unicode/ubidi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Object {
    std::atomic<int> refs{1};
    virtual ~Object() = default;
};

void release(Object const* o)
{
    if (o != nullptr && const_cast<Object*>(o)->refs.fetch_sub(1) == 1)
        delete o;
}

template <class T>
T* retain(T* o)
{
    if (o != nullptr)
        const_cast<std::remove_const_t<T>*>(o)->refs.fetch_add(1);
    return o;
}

// One FreeType library for the layer; faces are opened per font object.
std::mutex& ft_mutex()
{
    static std::mutex m;
    return m;
}
FT_Library library()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

std::wstring widen_utf8(char const* s)
{
    std::wstring out;
    if (s == nullptr)
        return out;
    auto const* p = reinterpret_cast<unsigned char const*>(s);
    while (*p) {
        unsigned c = *p++;
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
        if (extra)
            c &= (0x3F >> extra);
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i)
            c = (c << 6) | (*p++ & 0x3F);
        out += static_cast<wchar_t>(c);
    }
    return out;
}

std::string narrow_utf8(std::wstring const& w)
{
    std::string out;
    for (wchar_t wc : w) {
        auto c = static_cast<uint32_t>(wc);
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
        else
            out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F)),
                out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
    return out;
}

struct Face_Source {
    std::string path;
    int index = 0;
    std::wstring family;
    std::wstring full_name;
};

bool source_of(FcPattern* match, Face_Source& source)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch)
        return false;
    source.path = reinterpret_cast<char const*>(file);
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    source.index = index;
    FcChar8* s = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &s) == FcResultMatch)
        source.family = widen_utf8(reinterpret_cast<char const*>(s));
    if (FcPatternGetString(match, FC_FULLNAME, 0, &s) == FcResultMatch)
        source.full_name = widen_utf8(reinterpret_cast<char const*>(s));
    else if (FcPatternGetString(match, FC_STYLE, 0, &s) == FcResultMatch)
        source.full_name = source.family + L" " + widen_utf8(reinterpret_cast<char const*>(s));
    else
        source.full_name = source.family;
    return true;
}

// The best fontconfig match of a pattern (family, weight, slant, or a
// character it must cover).
bool match(FcPattern* pattern, Face_Source& source)
{
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    bool ok = found != nullptr && source_of(found, source);
    if (found != nullptr)
        FcPatternDestroy(found);
    return ok;
}

CGAffineTransform identity()
{
    return CGAffineTransform{1, 0, 0, 1, 0, 0};
}

CGAffineTransform concat(CGAffineTransform const& t1, CGAffineTransform const& t2)
{
    // t1 then t2 (row vectors: p * t1 * t2).
    return CGAffineTransform{t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                             t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                             t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

CGPoint apply(CGAffineTransform const& t, CGPoint p)
{
    return CGPoint{t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

}  // namespace

struct __CTFontDescriptor : Object {
    Face_Source source;
};

struct __CTFont : Object {
    Face_Source source;
    CGFloat size = 12.0;
    CGAffineTransform matrix = identity();
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    ~__CTFont() override
    {
        std::lock_guard<std::mutex> guard(ft_mutex());
        if (hb != nullptr)
            hb_font_destroy(hb);
        if (face != nullptr)
            FT_Done_Face(face);
    }
    // Sizes the face for the font's point size (one point is one unit of
    // text space) and gives it.
    FT_Face sized() const
    {
        long const s = std::lround(std::clamp(size, 1.0 / 64.0, 65535.0) * 64.0);
        FT_Set_Char_Size(face, s, s, 72, 72);
        return face;
    }
};

struct __CGFont : Object {
    __CTFont const* font = nullptr;
    ~__CGFont() override { release(font); }
};

struct __CGColorSpace : Object {};
struct __CGColor : Object {
    CGFloat rgba[4] = {0, 0, 0, 1};
};

struct Attributes {
    __CTFont const* font = nullptr;
    __CGColor const* colour = nullptr;
    bool has_kern = false;
    CGFloat kern = 0.0;
    std::vector<int> direction;
    bool operator==(Attributes const& o) const
    {
        return font == o.font && colour == o.colour && has_kern == o.has_kern && kern == o.kern &&
               direction == o.direction;
    }
};

struct __CFAttributedString : Object {
    std::wstring text;
    std::vector<Attributes> attributes;  // one per character
    ~__CFAttributedString() override { clear(); }
    void clear()
    {
        for (auto& a : attributes) {
            release(a.font);
            release(a.colour);
        }
        attributes.clear();
    }
    void copy_from(__CFAttributedString const& other)
    {
        text = other.text;
        attributes = other.attributes;
        for (auto& a : attributes) {
            retain(a.font);
            retain(a.colour);
        }
    }
};

struct __CTRun : Object {
    __CTFont const* font = nullptr;
    __CGColor const* colour = nullptr;
    uint32_t status = 0;
    CFRange range{0, 0};
    std::vector<CGGlyph> glyphs;
    std::vector<CGPoint> offsets;
    std::vector<CGFloat> advances;  // including kern
    ~__CTRun() override
    {
        release(font);
        release(colour);
    }
};

struct __CTLine : Object {
    std::vector<__CTRun*> runs;  // visual order
    CGFloat ascent = 0, descent = 0, leading = 0, width = 0, trailing = 0;
    ~__CTLine() override
    {
        for (auto* r : runs)
            release(r);
    }
};

struct __CGPath : Object {
    std::vector<std::vector<CGPoint>> contours;
};

struct __CGContext : Object {
    struct State {
        CGAffineTransform ctm = identity();
        std::shared_ptr<std::vector<uint8_t>> clip;  // null: everything
        CGFloat fill[4] = {0, 0, 0, 1};
    };
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // row 0 at the bottom
    std::vector<State> stack{State()};
    CGAffineTransform text_matrix = identity();
    std::vector<std::vector<CGPoint>> path;  // device space
    State& state() { return stack.back(); }
    State const& state() const { return stack.back(); }
};

void CFRelease(__CTFont const* o) { release(o); }
void CFRelease(__CTFontDescriptor const* o) { release(o); }
void CFRelease(__CGFont const* o) { release(o); }
void CFRelease(__CGColor const* o) { release(o); }
void CFRelease(__CGColorSpace const* o) { release(o); }
void CFRelease(__CFAttributedString const* o) { release(o); }
void CFRelease(__CTLine const* o) { release(o); }
void CFRelease(__CGPath const* o) { release(o); }
void CFRelease(__CGContext const* o) { release(o); }

CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy)
{
    return CGAffineTransform{sx, 0, 0, sy, 0, 0};
}

// ---- Fonts

namespace {

__CTFont const* make_font(Face_Source const& source, CGFloat size, CGAffineTransform const* matrix)
{
    std::lock_guard<std::mutex> guard(ft_mutex());
    // Faces are opened once per file and face index and shared (counted by
    // FreeType) by every font made of them; each font sizes the face before use.
    // So is the face's HarfBuzz font (its shaping plans are kept with it);
    // shaping resizes it to the font in hand first.
    struct Shared {
        FT_Face face = nullptr;
        hb_font_t* hb = nullptr;
    };
    static auto* const faces = new std::map<std::pair<std::string, int>, Shared>();  // kept for the process
    Shared& shared = (*faces)[{source.path, source.index}];
    if (shared.face == nullptr) {
        if (library() == nullptr || FT_New_Face(library(), source.path.c_str(), source.index, &shared.face) != 0) {
            shared.face = nullptr;
            return nullptr;
        }
        shared.hb = hb_ft_font_create_referenced(shared.face);
    }
    FT_Face face = shared.face;
    FT_Reference_Face(face);
    auto* font = new __CTFont();
    font->source = source;
    font->size = size > 0.0 ? size : 12.0;
    font->matrix = matrix != nullptr ? *matrix : identity();
    font->face = face;
    font->sized();
    font->hb = hb_font_reference(shared.hb);
    return font;
}

__CTFont const* fallback_for(__CTFont const* font, wchar_t c)
{
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, static_cast<FcChar32>(c));
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    Face_Source source;
    bool const ok = match(pattern, source);
    FcCharSetDestroy(set);
    FcPatternDestroy(pattern);
    if (!ok)
        return nullptr;
    __CTFont const* f = make_font(source, font->size, &font->matrix);
    if (f != nullptr && FT_Get_Char_Index(f->face, static_cast<FT_ULong>(c)) == 0) {
        release(f);
        return nullptr;
    }
    return f;
}

}  // namespace

__CTFont const* CTFontCreateWithName(__CFString const* name, CGFloat size, CGAffineTransform const* matrix)
{
    if (name == nullptr || FcInit() == FcFalse)
        return nullptr;
    std::string const family = narrow_utf8(CFStringGetCharacters(name));
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(family.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    Face_Source source;
    bool const ok = match(pattern, source);
    FcPatternDestroy(pattern);
    return ok ? make_font(source, size, matrix) : nullptr;
}

__CTFont const* CTFontCreateCopyWithSymbolicTraits(__CTFont const* font, CGFloat size,
                                                   CGAffineTransform const* matrix, uint32_t traits, uint32_t mask)
{
    if (font == nullptr)
        return nullptr;
    bool const bold = (traits & mask & kCTFontBoldTrait) != 0, italic = (traits & mask & kCTFontItalicTrait) != 0;
    std::string const family = narrow_utf8(font->source.family);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    Face_Source source;
    bool const ok = match(pattern, source);
    FcPatternDestroy(pattern);
    if (!ok || source.family != font->source.family)
        return nullptr;
    __CTFont const* copy = make_font(source, size > 0.0 ? size : font->size, matrix != nullptr ? matrix : &font->matrix);
    if (copy == nullptr)
        return nullptr;
    bool const is_bold = (copy->face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    bool const is_italic = (copy->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    if (((mask & kCTFontBoldTrait) && is_bold != bold) || ((mask & kCTFontItalicTrait) && is_italic != italic)) {
        release(copy);  // the family has no face of exactly these traits
        return nullptr;
    }
    return copy;
}

__CTFontDescriptor const* CTFontCopyFontDescriptor(__CTFont const* font)
{
    if (font == nullptr)
        return nullptr;
    auto* d = new __CTFontDescriptor();
    d->source = font->source;
    return d;
}

__CTFont const* CTFontCreateWithFontDescriptor(__CTFontDescriptor const* descriptor, CGFloat size,
                                               CGAffineTransform const* matrix)
{
    return descriptor != nullptr ? make_font(descriptor->source, size, matrix) : nullptr;
}

__CFString const* CTFontCopyFamilyName(__CTFont const* font)
{
    return font != nullptr ? CFStringCreateWithWide(font->source.family.c_str()) : nullptr;
}

__CFString const* CTFontCopyFullName(__CTFont const* font)
{
    return font != nullptr ? CFStringCreateWithWide(font->source.full_name.c_str()) : nullptr;
}

CGFloat CTFontGetSize(__CTFont const* font)
{
    return font != nullptr ? font->size : 0.0;
}

CGAffineTransform CTFontGetMatrix(__CTFont const* font)
{
    return font != nullptr ? font->matrix : identity();
}

uint32_t CTFontGetSymbolicTraits(__CTFont const* font)
{
    if (font == nullptr)
        return 0;
    uint32_t t = 0;
    if (font->face->style_flags & FT_STYLE_FLAG_ITALIC)
        t |= kCTFontItalicTrait;
    if (font->face->style_flags & FT_STYLE_FLAG_BOLD)
        t |= kCTFontBoldTrait;
    if (FT_HAS_VERTICAL(font->face))
        t |= kCTFontVerticalTrait;
    return t;
}

__CGFont const* CTFontCopyGraphicsFont(__CTFont const* font, __CTFontDescriptor const** attributes)
{
    if (attributes != nullptr)
        *attributes = nullptr;
    if (font == nullptr)
        return nullptr;
    auto* g = new __CGFont();
    g->font = retain(font);
    return g;
}

bool CTFontGetGlyphsForCharacters(__CTFont const* font, wchar_t const* characters, CGGlyph* glyphs, long count)
{
    if (font == nullptr || characters == nullptr || glyphs == nullptr)
        return false;
    bool all = true;
    for (long i = 0; i < count; ++i) {
        glyphs[i] = static_cast<CGGlyph>(FT_Get_Char_Index(font->face, static_cast<FT_ULong>(characters[i])));
        all = all && glyphs[i] != 0;
    }
    return all;
}

double CTFontGetAdvancesForGlyphs(__CTFont const* font, int, CGGlyph const* glyphs, CGSize* advances, long count)
{
    if (font == nullptr || glyphs == nullptr)
        return 0.0;
    std::lock_guard<std::mutex> guard(ft_mutex());
    FT_Face face = font->sized();
    double total = 0.0;
    for (long i = 0; i < count; ++i) {
        CGSize a{0, 0};
        if (FT_Load_Glyph(face, glyphs[i], FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
            CGPoint const p = apply(font->matrix, CGPoint{face->glyph->advance.x / 64.0, face->glyph->advance.y / 64.0});
            a = CGSize{p.x, p.y};
        }
        if (advances != nullptr)
            advances[i] = a;
        total += a.width;
    }
    return total;
}

bool CTFontGetFile(__CTFont const* font, char const** path, long* index)
{
    if (font == nullptr)
        return false;
    if (path != nullptr)
        *path = font->source.path.c_str();
    if (index != nullptr)
        *index = font->source.index;
    return true;
}

bool CTFontCopyTable(__CTFont const* font, uint32_t tag, unsigned char* buffer, unsigned long* length)
{
    if (font == nullptr || length == nullptr)
        return false;
    FT_ULong size = buffer != nullptr ? *length : 0;
    if (FT_Load_Sfnt_Table(font->face, tag, 0, buffer, &size) != 0)
        return false;
    *length = size;
    return true;
}

bool CTFontManagerRegisterFontsForURLs(__CFArray const* urls, int, void*)
{
    if (FcInit() == FcFalse)
        return false;
    bool all = true;
    for (long i = 0; i < CFArrayGetCount(urls); ++i) {
        AutoRef<__CFString const> path(CFURLCopyFileSystemPath(CFArrayGetURLAtIndex(urls, i)));
        std::string const utf8 = path ? narrow_utf8(CFStringGetCharacters(path.get())) : std::string();
        all = FcConfigAppFontAddFile(nullptr, reinterpret_cast<FcChar8 const*>(utf8.c_str())) == FcTrue && all;
    }
    return all;
}

bool CTFontManagerUnregisterFontsForURLs(__CFArray const*, int, void*)
{
    FcConfigAppFontClear(nullptr);
    return true;
}

unsigned CGFontGetUnitsPerEm(__CGFont const* g) { return g != nullptr ? g->font->face->units_per_EM : 0; }
int CGFontGetAscent(__CGFont const* g) { return g != nullptr ? g->font->face->ascender : 0; }
int CGFontGetDescent(__CGFont const* g) { return g != nullptr ? g->font->face->descender : 0; }
int CGFontGetLeading(__CGFont const* g)
{
    if (g == nullptr)
        return 0;
    FT_Face f = g->font->face;
    return std::max(0, f->height - (f->ascender - f->descender));
}
int CGFontGetCapHeight(__CGFont const* g)
{
    if (g == nullptr)
        return 0;
    auto const* os2 = static_cast<TT_OS2 const*>(FT_Get_Sfnt_Table(g->font->face, FT_SFNT_OS2));
    return os2 != nullptr && os2->version >= 2 ? os2->sCapHeight : 0;
}
CGFloat CGFontGetItalicAngle(__CGFont const* g)
{
    if (g == nullptr)
        return 0;
    auto const* post = static_cast<TT_Postscript const*>(FT_Get_Sfnt_Table(g->font->face, FT_SFNT_POST));
    return post != nullptr ? post->italicAngle / 65536.0 : 0.0;
}
__CFString const* CGFontCopyGlyphNameForGlyph(__CGFont const* g, CGGlyph glyph)
{
    if (g == nullptr || !FT_HAS_GLYPH_NAMES(g->font->face) || glyph >= g->font->face->num_glyphs)
        return nullptr;
    char name[128] = {};
    if (FT_Get_Glyph_Name(g->font->face, glyph, name, sizeof name) != 0 || name[0] == '\0')
        return nullptr;
    return CFStringCreateWithWide(widen_utf8(name).c_str());
}

// ---- Colours

__CGColorSpace const* CGColorSpaceCreateGenericRGB()
{
    return new __CGColorSpace();
}

__CGColor const* CGColorCreate(__CGColorSpace const*, CGFloat const* components)
{
    auto* c = new __CGColor();
    if (components != nullptr)
        std::copy(components, components + 4, c->rgba);
    return c;
}

CGFloat const* CGColorGetComponents(__CGColor const* colour)
{
    return colour != nullptr ? colour->rgba : nullptr;
}

// ---- Attributed strings

__CFAttributedString const* CFAttributedStringCreate(void const*, __CFString const* text, __CTFont const* font,
                                                     __CGColor const* colour)
{
    if (text == nullptr)
        return nullptr;
    auto* s = new __CFAttributedString();
    s->text.assign(CFStringGetCharacters(text), static_cast<std::size_t>(CFStringGetLength(text)));
    s->attributes.resize(s->text.size());
    for (auto& a : s->attributes) {
        a.font = retain(font);
        a.colour = retain(colour);
    }
    return s;
}

__CFAttributedString* CFAttributedStringCreateMutableCopy(void const*, long, __CFAttributedString const* string)
{
    if (string == nullptr)
        return nullptr;
    auto* s = new __CFAttributedString();
    s->copy_from(*string);
    return s;
}

__CFAttributedString const* CFAttributedStringCreateCopy(void const* allocator, __CFAttributedString const* string)
{
    return CFAttributedStringCreateMutableCopy(allocator, 0, string);
}

long CFAttributedStringGetLength(__CFAttributedString const* s)
{
    return s != nullptr ? static_cast<long>(s->text.size()) : 0;
}

namespace {
template <class F>
void over_range(__CFAttributedString* s, CFRange range, F f)
{
    if (s == nullptr)
        return;
    long const end = std::min<long>(range.location + range.length, static_cast<long>(s->text.size()));
    for (long i = std::max<long>(range.location, 0); i < end; ++i)
        f(s->attributes[static_cast<std::size_t>(i)]);
}
}  // namespace

void CFAttributedStringSetFont(__CFAttributedString* s, CFRange range, __CTFont const* font)
{
    over_range(s, range, [&](Attributes& a) {
        release(a.font);
        a.font = retain(font);
    });
}

void CFAttributedStringSetKern(__CFAttributedString* s, CFRange range, CGFloat kern)
{
    over_range(s, range, [&](Attributes& a) {
        a.has_kern = true;
        a.kern = kern;
    });
}

void CFAttributedStringSetWritingDirection(__CFAttributedString* s, CFRange range, int const* values, int count)
{
    over_range(s, range, [&](Attributes& a) { a.direction.assign(values, values + std::max(count, 0)); });
}

__CTFont const* CFAttributedStringGetFont(__CFAttributedString const* s, long i)
{
    return s != nullptr && i >= 0 && i < static_cast<long>(s->text.size()) ? s->attributes[std::size_t(i)].font
                                                                             : nullptr;
}

bool CFAttributedStringGetKern(__CFAttributedString const* s, long i, CGFloat* kern)
{
    if (s == nullptr || i < 0 || i >= static_cast<long>(s->text.size()) || !s->attributes[std::size_t(i)].has_kern)
        return false;
    if (kern != nullptr)
        *kern = s->attributes[std::size_t(i)].kern;
    return true;
}

int CFAttributedStringGetWritingDirection(__CFAttributedString const* s, long i, int* values, int count)
{
    if (s == nullptr || i < 0 || i >= static_cast<long>(s->text.size()))
        return 0;
    auto const& d = s->attributes[std::size_t(i)].direction;
    for (int k = 0; k < count && k < static_cast<int>(d.size()); ++k)
        values[k] = d[std::size_t(k)];
    return static_cast<int>(d.size());
}

// ---- Lines

namespace {

// Bidi levels of the text, one per character.
std::vector<uint8_t> bidi_levels(std::wstring const& text)
{
    std::vector<uint8_t> levels(text.size(), 0);
    std::u16string utf16;
    std::vector<std::size_t> owner;  // character of each UTF-16 unit
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<uint32_t>(text[i]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c >= 0x10000) {
            utf16 += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            utf16 += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            owner.push_back(i);
            owner.push_back(i);
        } else {
            utf16 += static_cast<char16_t>(c);
            owner.push_back(i);
        }
    }
    if (utf16.empty())
        return levels;
    UErrorCode error = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(utf16.size()), 0, &error);
    if (U_SUCCESS(error))
        ubidi_setPara(bidi, reinterpret_cast<UChar const*>(utf16.data()), static_cast<int32_t>(utf16.size()),
                      UBIDI_DEFAULT_LTR, nullptr, &error);
    if (U_SUCCESS(error)) {
        UBiDiLevel const* l = ubidi_getLevels(bidi, &error);
        if (U_SUCCESS(error) && l != nullptr)
            for (std::size_t u = utf16.size(); u-- > 0;)
                levels[owner[u]] = l[u];
    }
    if (bidi != nullptr)
        ubidi_close(bidi);
    return levels;
}

bool whitespace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == 0xA0 || c == 0x3000;
}

void shape(__CTRun* run, std::wstring const& text, std::vector<Attributes> const& attributes)
{
    std::lock_guard<std::mutex> guard(ft_mutex());
    __CTFont const* font = run->font;
    font->sized();
    hb_ft_font_changed(font->hb);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf32(buffer, reinterpret_cast<uint32_t const*>(text.data()), static_cast<int>(text.size()),
                        static_cast<unsigned>(run->range.location), static_cast<int>(run->range.length));
    hb_buffer_set_direction(buffer, (run->status & kCTRunStatusRightToLeft) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font->hb, buffer, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t const* info = hb_buffer_get_glyph_infos(buffer, &n);
    hb_glyph_position_t const* pos = hb_buffer_get_glyph_positions(buffer, &n);
    CGAffineTransform const& m = font->matrix;
    for (unsigned i = 0; i < n; ++i) {
        run->glyphs.push_back(static_cast<CGGlyph>(info[i].codepoint));
        CGPoint const off = apply(m, CGPoint{pos[i].x_offset / 64.0, pos[i].y_offset / 64.0});
        run->offsets.push_back(off);
        double advance = apply(m, CGPoint{pos[i].x_advance / 64.0, 0}).x;
        auto const& a = attributes[info[i].cluster];
        if (a.has_kern)
            advance += a.kern;
        run->advances.push_back(advance);
    }
    hb_buffer_destroy(buffer);
}

}  // namespace

__CTLine const* CTLineCreateWithAttributedString(__CFAttributedString const* s)
{
    if (s == nullptr || FcInit() == FcFalse)
        return nullptr;
    auto* line = new __CTLine();
    std::wstring const& text = s->text;
    std::vector<uint8_t> const levels = bidi_levels(text);
    // The font of each character: its own, else a fallback that has it.
    std::vector<__CTFont const*> fonts(text.size(), nullptr);
    std::vector<__CTFont const*> fallbacks;
    std::map<std::wstring, __CTFont const*> by_path;
    for (std::size_t i = 0; i < text.size(); ++i) {
        __CTFont const* f = s->attributes[i].font;
        if (f != nullptr && FT_Get_Char_Index(f->face, static_cast<FT_ULong>(text[i])) == 0 && !whitespace(text[i]) &&
            text[i] >= 0x20) {
            // Reuse a fallback already made for this line when it has the character.
            __CTFont const* found = nullptr;
            for (auto const* fb : fallbacks)
                if (FT_Get_Char_Index(fb->face, static_cast<FT_ULong>(text[i])) != 0)
                    found = fb;
            if (found == nullptr && (found = fallback_for(f, text[i])) != nullptr)
                fallbacks.push_back(found);
            if (found != nullptr)
                f = found;
        }
        fonts[i] = f;
    }
    // Runs of one font, attributes and direction, in logical order.
    std::vector<__CTRun*> logical;
    std::vector<uint8_t> run_levels;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t j = i + 1;
        while (j < text.size() && fonts[j] == fonts[i] && s->attributes[j] == s->attributes[i] &&
               (levels[j] & 1) == (levels[i] & 1))
            ++j;
        if (fonts[i] != nullptr) {
            auto* run = new __CTRun();
            run->font = retain(fonts[i]);
            run->colour = retain(s->attributes[i].colour);
            auto const& d = s->attributes[i].direction;
            bool const overridden = std::find(d.begin(), d.end(), kCTWritingDirectionOverride) != d.end();
            run->status = (levels[i] & 1) && !overridden ? kCTRunStatusRightToLeft : 0;
            run->range = CFRange{static_cast<long>(i), static_cast<long>(j - i)};
            shape(run, text, s->attributes);
            logical.push_back(run);
            run_levels.push_back(overridden ? 0 : levels[i]);
        }
        i = j;
    }
    for (auto const* fb : fallbacks)
        release(fb);
    // Visual order: reverse every maximal sequence at or above each odd level.
    std::vector<int> order(logical.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = static_cast<int>(k);
    if (!run_levels.empty()) {
        int const top = *std::max_element(run_levels.begin(), run_levels.end());
        int lowest_odd = 1;
        for (int level = top; level >= lowest_odd; --level)
            for (std::size_t k = 0; k < order.size();) {
                if (run_levels[std::size_t(order[k])] >= level) {
                    std::size_t e = k;
                    while (e < order.size() && run_levels[std::size_t(order[e])] >= level)
                        ++e;
                    std::reverse(order.begin() + long(k), order.begin() + long(e));
                    k = e;
                } else {
                    ++k;
                }
            }
    }
    for (int k : order)
        line->runs.push_back(logical[std::size_t(k)]);
    // Metrics: the largest of the runs' fonts; width the sum of advances.
    for (auto const* run : line->runs) {
        FT_Face f = run->font->face;
        double const scale = run->font->size / f->units_per_EM;
        double const ascent = f->ascender * scale, descent = -f->descender * scale;
        double const leading = std::max(0.0, (f->height - (f->ascender - f->descender)) * scale);
        line->ascent = std::max(line->ascent, ascent);
        line->descent = std::max(line->descent, descent);
        line->leading = std::max(line->leading, leading);
        for (double a : run->advances)
            line->width += a;
    }
    // Trailing whitespace: the advances of the glyphs of the last blank characters.
    std::size_t blank_from = text.size();
    while (blank_from > 0 && whitespace(text[blank_from - 1]))
        --blank_from;
    if (blank_from < text.size()) {
        // Measure the blanks with the font of the first of them.
        for (auto const* run : logical)
            if (static_cast<std::size_t>(run->range.location + run->range.length) > blank_from) {
                std::lock_guard<std::mutex> guard(ft_mutex());
                FT_Face f = run->font->sized();
                for (std::size_t i = std::max<std::size_t>(blank_from, std::size_t(run->range.location));
                     i < std::size_t(run->range.location + run->range.length); ++i)
                    if (FT_Load_Char(f, static_cast<FT_ULong>(text[i]), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
                        line->trailing += apply(run->font->matrix, CGPoint{f->glyph->advance.x / 64.0, 0}).x;
            }
    }
    return line;
}

long CTLineGetGlyphRunCount(__CTLine const* line)
{
    return line != nullptr ? static_cast<long>(line->runs.size()) : 0;
}

__CTRun const* CTLineGetGlyphRunAtIndex(__CTLine const* line, long index)
{
    if (line == nullptr || index < 0 || index >= static_cast<long>(line->runs.size()))
        return nullptr;
    return line->runs[std::size_t(index)];
}

double CTLineGetTypographicBounds(__CTLine const* line, CGFloat* ascent, CGFloat* descent, CGFloat* leading)
{
    if (line == nullptr)
        return 0.0;
    if (ascent != nullptr)
        *ascent = line->ascent;
    if (descent != nullptr)
        *descent = line->descent;
    if (leading != nullptr)
        *leading = line->leading;
    return line->width;
}

double CTLineGetTrailingWhitespaceWidth(__CTLine const* line)
{
    return line != nullptr ? line->trailing : 0.0;
}

uint32_t CTRunGetStatus(__CTRun const* run) { return run != nullptr ? run->status : 0; }
CFRange CTRunGetStringRange(__CTRun const* run) { return run != nullptr ? run->range : CFRange{0, 0}; }
long CTRunGetGlyphCount(__CTRun const* run) { return run != nullptr ? long(run->glyphs.size()) : 0; }
__CTFont const* CTRunGetFont(__CTRun const* run) { return run != nullptr ? run->font : nullptr; }
CGGlyph CTRunGetGlyph(__CTRun const* run, long i)
{
    return run != nullptr && i >= 0 && i < long(run->glyphs.size()) ? run->glyphs[std::size_t(i)] : 0;
}

double CTRunGetTypographicBounds(__CTRun const* run, CFRange range, CGFloat* ascent, CGFloat* descent,
                                 CGFloat* leading)
{
    if (run == nullptr)
        return 0.0;
    FT_Face f = run->font->face;
    double const scale = run->font->size / f->units_per_EM;
    if (ascent != nullptr)
        *ascent = f->ascender * scale;
    if (descent != nullptr)
        *descent = -f->descender * scale;
    if (leading != nullptr)
        *leading = std::max(0.0, (f->height - (f->ascender - f->descender)) * scale);
    long const n = static_cast<long>(run->glyphs.size());
    long const start = std::clamp(range.location, 0L, n);
    long const end = range.length <= 0 ? n : std::min(n, start + range.length);
    double w = 0.0;
    for (long i = start; i < end; ++i)
        w += run->advances[std::size_t(i)];
    return w;
}

// ---- Paths and contexts

__CGPath* CGPathCreateMutable()
{
    return new __CGPath();
}

void CGPathMoveToPoint(__CGPath* path, CGAffineTransform const* m, CGFloat x, CGFloat y)
{
    if (path == nullptr)
        return;
    path->contours.emplace_back();
    path->contours.back().push_back(m != nullptr ? apply(*m, CGPoint{x, y}) : CGPoint{x, y});
}

void CGPathAddLineToPoint(__CGPath* path, CGAffineTransform const* m, CGFloat x, CGFloat y)
{
    if (path == nullptr)
        return;
    if (path->contours.empty())
        path->contours.emplace_back();
    path->contours.back().push_back(m != nullptr ? apply(*m, CGPoint{x, y}) : CGPoint{x, y});
}

void CGPathCloseSubpath(__CGPath*)
{
    // Contours are always filled closed.
}

__CGContext* CGBitmapContextCreate(int width, int height)
{
    if (width <= 0 || height <= 0 || static_cast<long>(width) * height > (1L << 28))
        return nullptr;
    auto* c = new __CGContext();
    c->width = width;
    c->height = height;
    c->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    return c;
}

int CGBitmapContextGetWidth(__CGContext const* c) { return c != nullptr ? c->width : 0; }
int CGBitmapContextGetHeight(__CGContext const* c) { return c != nullptr ? c->height : 0; }

uint32_t CGBitmapContextGetPixel(__CGContext const* c, int x, int y)
{
    if (c == nullptr || x < 0 || y < 0 || x >= c->width || y >= c->height)
        return 0;
    return c->pixels[std::size_t(y) * std::size_t(c->width) + std::size_t(x)];
}

void CGContextSaveGState(__CGContext* c)
{
    if (c != nullptr)
        c->stack.push_back(c->stack.back());
}

void CGContextRestoreGState(__CGContext* c)
{
    if (c != nullptr && c->stack.size() > 1)
        c->stack.pop_back();
}

void CGContextTranslateCTM(__CGContext* c, CGFloat tx, CGFloat ty)
{
    if (c != nullptr)
        c->state().ctm = concat(CGAffineTransform{1, 0, 0, 1, tx, ty}, c->state().ctm);
}

void CGContextRotateCTM(__CGContext* c, CGFloat angle)
{
    if (c != nullptr) {
        double const cs = std::cos(angle), sn = std::sin(angle);
        c->state().ctm = concat(CGAffineTransform{cs, sn, -sn, cs, 0, 0}, c->state().ctm);
    }
}

void CGContextScaleCTM(__CGContext* c, CGFloat sx, CGFloat sy)
{
    if (c != nullptr)
        c->state().ctm = concat(CGAffineTransform{sx, 0, 0, sy, 0, 0}, c->state().ctm);
}

CGAffineTransform CGContextGetCTM(__CGContext const* c) { return c != nullptr ? c->state().ctm : identity(); }
void CGContextSetTextMatrix(__CGContext* c, CGAffineTransform m)
{
    if (c != nullptr)
        c->text_matrix = m;
}
CGAffineTransform CGContextGetTextMatrix(__CGContext const* c) { return c != nullptr ? c->text_matrix : identity(); }

void CGContextAddPath(__CGContext* c, __CGPath const* path)
{
    if (c == nullptr || path == nullptr)
        return;
    for (auto const& contour : path->contours) {
        c->path.emplace_back();
        for (auto const& p : contour)
            c->path.back().push_back(apply(c->state().ctm, p));
    }
}

void CGContextSetRGBFillColor(__CGContext* c, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    if (c != nullptr) {
        CGFloat* f = c->state().fill;
        f[0] = r, f[1] = g, f[2] = b, f[3] = a;
    }
}

namespace {

// Coverage of device-space polygons (non-zero winding) through FreeType's
// rasteriser; calls span(y, x, length, coverage).
template <class Span>
void rasterize(__CGContext const& c, FT_Outline& outline, Span span)
{
    struct Context {
        Span* span;
    } ctx{&span};
    FT_Raster_Params params{};
    params.source = &outline;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = [](int y, int count, FT_Span const* spans, void* user) {
        auto* context = static_cast<Context*>(user);
        for (int i = 0; i < count; ++i)
            (*context->span)(y, spans[i].x, spans[i].len, spans[i].coverage);
    };
    params.user = &ctx;
    params.clip_box = FT_BBox{0, 0, c.width - 1, c.height - 1};
    FT_Outline_Render(library(), &outline, &params);
}

bool usable(CGPoint const& p)
{
    return std::fabs(p.x) < 1e7 && std::fabs(p.y) < 1e7;  // 26.6 keeps them in 32 bits
}

// The current path as an outline of 26.6 points; false when empty or unusable.
bool path_outline(std::vector<std::vector<CGPoint>> const& path, std::vector<FT_Vector>& points,
                  std::vector<short>& ends, std::vector<char>& tags)
{
    for (auto const& contour : path) {
        if (contour.size() < 3)
            continue;
        for (auto const& p : contour) {
            if (!usable(p))
                return false;
            points.push_back(FT_Vector{std::lround(p.x * 64.0), std::lround(p.y * 64.0)});
            tags.push_back(FT_CURVE_TAG_ON);
        }
        if (points.size() > 32000)
            return false;
        ends.push_back(static_cast<short>(points.size() - 1));
    }
    return !ends.empty();
}

void blend(__CGContext& c, int x, int y, CGFloat const* rgba, int coverage)
{
    if (x < 0 || y < 0 || x >= c.width || y >= c.height)
        return;
    auto const& clip = c.state().clip;
    std::size_t const k = std::size_t(y) * std::size_t(c.width) + std::size_t(x);
    double a = rgba[3] * coverage / 255.0;
    if (clip)
        a *= (*clip)[k] / 255.0;
    if (a <= 0.0)
        return;
    uint32_t const d = c.pixels[k];
    double const da = (d >> 24) / 255.0;
    double const out_a = a + da * (1.0 - a);
    auto channel = [&](int shift, double src) {
        double const dc = ((d >> shift) & 0xFF) / 255.0;
        double const v = out_a > 0.0 ? (src * a + dc * da * (1.0 - a)) / out_a : 0.0;
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)) << shift;
    };
    c.pixels[k] = static_cast<uint32_t>(std::lround(out_a * 255.0)) << 24 | channel(16, rgba[0]) |
                  channel(8, rgba[1]) | channel(0, rgba[2]);
}

}  // namespace

void CGContextClip(__CGContext* c)
{
    if (c == nullptr)
        return;
    std::vector<FT_Vector> points;
    std::vector<short> ends;
    std::vector<char> tags;
    auto mask = std::make_shared<std::vector<uint8_t>>(c->pixels.size(), 0);
    if (path_outline(c->path, points, ends, tags)) {
        FT_Outline outline{static_cast<short>(ends.size()), static_cast<short>(points.size()), points.data(),
                           tags.data(), ends.data(), FT_OUTLINE_NONE};
        std::vector<uint8_t>& m = *mask;
        rasterize(*c, outline, [&](int y, int x, int len, int coverage) {
            for (int i = 0; i < len; ++i)
                m[std::size_t(y) * std::size_t(c->width) + std::size_t(x + i)] = static_cast<uint8_t>(coverage);
        });
    }
    if (c->state().clip)
        for (std::size_t k = 0; k < mask->size(); ++k)
            (*mask)[k] = static_cast<uint8_t>((*mask)[k] * (*c->state().clip)[k] / 255);
    c->state().clip = mask;
    c->path.clear();
}

void CGContextFillPath(__CGContext* c)
{
    if (c == nullptr)
        return;
    std::vector<FT_Vector> points;
    std::vector<short> ends;
    std::vector<char> tags;
    if (path_outline(c->path, points, ends, tags)) {
        FT_Outline outline{static_cast<short>(ends.size()), static_cast<short>(points.size()), points.data(),
                           tags.data(), ends.data(), FT_OUTLINE_NONE};
        CGFloat fill[4];
        std::copy(c->state().fill, c->state().fill + 4, fill);
        rasterize(*c, outline, [&](int y, int x, int len, int coverage) {
            for (int i = 0; i < len; ++i)
                blend(*c, x + i, y, fill, coverage);
        });
    }
    c->path.clear();
}

int CGContextGetClipCoverage(__CGContext const* c, int x, int y)
{
    if (c == nullptr || x < 0 || y < 0 || x >= c->width || y >= c->height)
        return 0;
    auto const& clip = c->state().clip;
    return clip ? (*clip)[std::size_t(y) * std::size_t(c->width) + std::size_t(x)] : 255;
}

void CTLineDraw(__CTLine const* line, __CGContext* c)
{
    if (line == nullptr || c == nullptr)
        return;
    CGAffineTransform const to_device = concat(c->text_matrix, c->state().ctm);
    double pen = 0.0;
    for (auto const* run : line->runs) {
        CGFloat const* colour = run->colour != nullptr ? run->colour->rgba : c->state().fill;
        CGFloat rgba[4];
        std::copy(colour, colour + 4, rgba);
        std::lock_guard<std::mutex> guard(ft_mutex());
        FT_Face face = run->font->sized();
        for (std::size_t g = 0; g < run->glyphs.size(); ++g) {
            CGPoint const origin{pen + run->offsets[g].x, run->offsets[g].y};
            pen += run->advances[g];
            if (FT_Load_Glyph(face, run->glyphs[g], FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
                face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
                continue;
            // Glyph space -> text space (font matrix, origin) -> device.
            CGAffineTransform const glyph = concat(
                CGAffineTransform{run->font->matrix.a, run->font->matrix.b, run->font->matrix.c, run->font->matrix.d,
                                  origin.x, origin.y},
                to_device);
            if (!usable(apply(glyph, CGPoint{0, 0})) || !(std::fabs(glyph.a) + std::fabs(glyph.b) +
                                                          std::fabs(glyph.c) + std::fabs(glyph.d) < 1e4))
                continue;
            FT_Matrix m{std::lround(glyph.a * 65536.0), std::lround(glyph.c * 65536.0), std::lround(glyph.b * 65536.0),
                        std::lround(glyph.d * 65536.0)};
            FT_Outline_Transform(&face->glyph->outline, &m);
            FT_Outline_Translate(&face->glyph->outline, std::lround(glyph.tx * 64.0), std::lround(glyph.ty * 64.0));
            rasterize(*c, face->glyph->outline, [&](int y, int x, int len, int coverage) {
                for (int i = 0; i < len; ++i)
                    blend(*c, x + i, y, rgba, coverage);
            });
        }
    }
}
