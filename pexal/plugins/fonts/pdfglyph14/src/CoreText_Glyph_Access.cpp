#include "pdfglyph14/CoreText_Glyph_Access.h"

#include <cmath>
#include <vector>

#include "pexal/PX_Rendition.h"
#include "pexal/ZqFontHandle.h"
#include "win32emu/FontPathUtils.h"

namespace {

constexpr uint32_t OS2_Tag = 0x4F532F32;  // 'OS/2'

// The font's OS/2 table, or false when it has none.
bool os2_table(CTFontRef font, std::vector<unsigned char>& table)
{
    unsigned long length = 0;
    if (font == nullptr || !CTFontCopyTable(font, OS2_Tag, nullptr, &length) || length == 0)
        return false;
    table.resize(length);
    return CTFontCopyTable(font, OS2_Tag, table.data(), &length);
}

// A big-endian 16-bit value of a table, when the table is long enough.
bool read_u16(std::vector<unsigned char> const& table, std::size_t offset, unsigned short& value)
{
    if (table.size() < offset + 2)
        return false;
    value = static_cast<unsigned short>(table[offset] << 8 | table[offset + 1]);
    return true;
}

}  // namespace

CTFontRef CTFontCreateWithRendition(PX_Rendition const& rendition)
{
    ZqFontHandle const* handle = rendition.text().font;
    if (handle == nullptr)
        return nullptr;
    ZqFontDescriptor const d = handle->font_descriptor();
    AutoRef<__CFString const> name(cf_utils::ToCFString(d.name()));
    double const size = rendition.text().text_scale;
    if (!name || !(size >= 0.0 && size < 1e5))
        return nullptr;
    AutoRef<__CTFont const> font(CTFontCreateWithName(name.get(), size, nullptr));
    if (!font)
        return nullptr;
    uint32_t const traits = (CTFontGetSymbolicTraits(font.get()) & ~3u) | (d.italic() ? kCTFontItalicTrait : 0u) |
                            (d.bold() ? kCTFontBoldTrait : 0u);
    return CTFontCreateCopyWithSymbolicTraits(font.get(), CTFontGetSize(font.get()), nullptr, traits, 3);
}

CGFontRef CGFontCreateWithRendition(PX_Rendition const& rendition)
{
    AutoRef<__CTFont const> font(CTFontCreateWithRendition(rendition));
    return font ? CTFontCopyGraphicsFont(font.get(), nullptr) : nullptr;
}

bool get_font_design_metrics(PX_Rendition const& rendition, PX_Font_Metrics* m)
{
    AutoRef<__CTFont const> font(CTFontCreateWithRendition(rendition));
    if (!font || m == nullptr)
        return false;
    AutoRef<__CGFont const> g(CTFontCopyGraphicsFont(font.get(), nullptr));
    float const u = static_cast<float>(CGFontGetUnitsPerEm(g.get()));
    float const a = static_cast<float>(CGFontGetAscent(g.get())), d = static_cast<float>(CGFontGetDescent(g.get()));
    m->em_size = m->design_height = u;
    m->cap_height = static_cast<float>(CGFontGetCapHeight(g.get()));
    m->height = a - d;
    m->ascent = a;
    m->descent = -d;
    m->internal_leading = m->height - u;
    m->line_spacing = static_cast<float>(CGFontGetLeading(g.get())) + m->height;
    m->italic_angle = static_cast<float>(CGFontGetItalicAngle(g.get()) * 10.0);
    m->first_char = 0;
    m->last_char = 0;
    m->default_char = 0x1F;
    m->break_char = 0x20;
    std::vector<unsigned char> os2;
    if (os2_table(font.get(), os2)) {
        unsigned short first = 0, last = 0;
        if (read_u16(os2, 64, first) && read_u16(os2, 66, last)) {
            m->first_char = first;
            m->last_char = last;
        }
    }
    return true;
}

bool get_font_char_range(PX_Rendition const& rendition, unsigned short& first, unsigned short& last)
{
    AutoRef<__CTFont const> font(CTFontCreateWithRendition(rendition));
    std::vector<unsigned char> os2;
    unsigned short f = 0, l = 0;
    if (!os2_table(font.get(), os2) || !read_u16(os2, 64, f) || !read_u16(os2, 66, l))
        return false;
    first = f;
    last = l;
    return true;
}

CFAttributedStringRef create_attributed_text(PX_Rendition const& rendition, std::wstring const& text)
{
    AutoRef<__CTFont const> font(CTFontCreateWithRendition(rendition));
    AutoRef<__CFString const> string(cf_utils::ToCFString(text));
    if (!font || !string)
        return nullptr;
    AutoRef<__CFAttributedString const> plain(CFAttributedStringCreate(nullptr, string.get(), font.get(), nullptr));
    float const spacing = rendition.text().text_spacing;
    float average = 0.0f;
    if (spacing == 1.0f || !plain || !GetFontAveCharWidth(font.get(), average))
        return plain.release();
    CFMutableAttributedStringRef kerned = CFAttributedStringCreateMutableCopy(nullptr, 0, plain.get());
    CFAttributedStringSetKern(kerned, CFRange{0, CFAttributedStringGetLength(plain.get())},
                              (spacing - 1.0) * average);
    return kerned;
}

bool get_font_text_extent(PX_Rendition const& rendition, std::wstring const& text, PX_Point* box, int* advances)
{
    AutoRef<__CTFont const> font(CTFontCreateWithRendition(rendition));
    AutoRef<__CFString const> string(cf_utils::ToCFString(text));
    if (!font || !string)
        return false;
    std::size_t const n = text.size();
    double width = 0.0, ascent = 0.0, descent = 0.0;
    auto accumulate = [&](std::size_t i, double a) {
        if (advances == nullptr || i >= n)
            return;
        double const before = i == 0 ? 0.0 : advances[i - 1];
        double const sum = before + a;
        advances[i] = std::isfinite(sum) && std::fabs(sum) < 2e9 ? static_cast<int>(sum) : 0;
    };
    if (rendition.text().text_spacing != 1.0f) {
        AutoRef<__CFAttributedString const> s(create_attributed_text(rendition, text));
        AutoRef<__CTLine const> line(s ? CTLineCreateWithAttributedString(s.get()) : nullptr);
        if (!line)
            return false;
        CGFloat a = 0, d = 0;
        width = CTLineGetTypographicBounds(line.get(), &a, &d, nullptr);
        ascent = a;
        descent = d;
        if (CTLineGetGlyphRunCount(line.get()) > 0) {
            CTRunRef run = CTLineGetGlyphRunAtIndex(line.get(), 0);
            for (long i = 0; i < CTRunGetGlyphCount(run); ++i)
                accumulate(static_cast<std::size_t>(i), CTRunGetTypographicBounds(run, CFRange{i, 1}, nullptr, nullptr, nullptr));
        }
    } else {
        std::vector<CGGlyph> glyphs(n);
        std::vector<CGSize> sizes(n);
        CTFontGetGlyphsForCharacters(font.get(), text.c_str(), glyphs.data(), static_cast<long>(n));
        width = CTFontGetAdvancesForGlyphs(font.get(), kCTFontOrientationHorizontal, glyphs.data(), sizes.data(),
                                           static_cast<long>(n));
        for (std::size_t i = 0; i < n; ++i)
            accumulate(i, sizes[i].width);
        AutoRef<__CGFont const> g(CTFontCopyGraphicsFont(font.get(), nullptr));
        double const scale = CTFontGetSize(font.get()) / CGFontGetUnitsPerEm(g.get());
        ascent = CGFontGetAscent(g.get()) * scale;
        descent = -CGFontGetDescent(g.get()) * scale;
    }
    if (box != nullptr) {
        float const w = static_cast<float>(width), a = static_cast<float>(ascent), d = static_cast<float>(descent);
        box[0] = PX_Point{0, -d, 0};
        box[1] = PX_Point{w, -d, 0};
        box[2] = PX_Point{w, a, 0};
        box[3] = PX_Point{0, a, 0};
    }
    return true;
}

bool is_font_vertical(PX_Rendition const& rendition)
{
    AutoRef<__CTFont const> font(CTFontCreateWithRendition(rendition));
    return font && (CTFontGetSymbolicTraits(font.get()) & kCTFontVerticalTrait) != 0;
}

bool is_font_legal_embedding(PX_Rendition const& rendition)
{
    AutoRef<__CTFont const> font(CTFontCreateWithRendition(rendition));
    std::vector<unsigned char> os2;
    unsigned short fs_type = 0;
    if (!os2_table(font.get(), os2) || !read_u16(os2, 8, fs_type))
        return false;
    return fs_type != 2;
}

bool get_font_name(PX_Rendition const& rendition, std::wstring& first, std::wstring& family, std::wstring& face)
{
    AutoRef<__CTFont const> font(CTFontCreateWithRendition(rendition));
    return font && GetFontName(font.get(), first, family, face);
}

bool get_font_aveCharWidth(PX_Rendition const& rendition, float& width)
{
    AutoRef<__CTFont const> font(CTFontCreateWithRendition(rendition));
    return font && GetFontAveCharWidth(font.get(), width);
}

long get_font_glyph_outline(PX_Rendition const& rendition, wchar_t character, GLYPHMETRICS* metrics,
                            unsigned long size, void* buffer, void const*)
{
    AutoRef<__CTFont const> font(CTFontCreateWithRendition(rendition));
    if (!font)
        return 0;
    return GetFontGlyphOutlineForCharacter(font.get(), character, metrics, size, buffer);
}

bool is_font_postscript_format(PX_Rendition const& rendition)
{
    AutoRef<__CTFont const> font(CTFontCreateWithRendition(rendition));
    return font && IsPostScriptFont(font.get());
}
