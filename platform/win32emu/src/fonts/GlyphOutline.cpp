#include "win32emu/GlyphOutline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "win32emu/FontPathUtils.h"

namespace {

// A FreeType face of a CoreText font, sized to its point size.
class Sized_Face {
public:
    explicit Sized_Face(CTFontRef font)
    {
        char const* path = nullptr;
        long index = 0;
        if (font == nullptr || !CTFontGetFile(font, &path, &index) || FT_Init_FreeType(&m_library) != 0)
            return;
        if (FT_New_Face(m_library, path, index, &m_face) != 0) {
            m_face = nullptr;
            return;
        }
        long const s = std::lround(std::fmin(std::fmax(CTFontGetSize(font), 1.0 / 64.0), 65535.0) * 64.0);
        FT_Set_Char_Size(m_face, s, s, 72, 72);
    }
    ~Sized_Face()
    {
        if (m_face != nullptr)
            FT_Done_Face(m_face);
        if (m_library != nullptr)
            FT_Done_FreeType(m_library);
    }
    Sized_Face(Sized_Face const&) = delete;
    Sized_Face& operator=(Sized_Face const&) = delete;
    FT_Face get() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

POINTFX point_of(FT_Vector const& v)
{
    return POINTFX{FixedFromDouble(v.x / 64.0), FixedFromDouble(v.y / 64.0)};
}

// Writes the native records of an outline.
class Native_Writer {
public:
    std::vector<unsigned char> bytes;

    void start(FT_Vector const& p)
    {
        close();
        m_header = bytes.size();
        TTPOLYGONHEADER h{0, TT_POLYGON_TYPE, point_of(p)};
        append(&h, sizeof h);
    }
    void add(WORD type, std::vector<FT_Vector> const& points)
    {
        WORD const head[2] = {type, static_cast<WORD>(points.size())};
        append(head, sizeof head);
        for (auto const& p : points) {
            POINTFX const q = point_of(p);
            append(&q, sizeof q);
        }
    }
    void close()
    {
        if (m_header == npos)
            return;
        auto const cb = static_cast<DWORD>(bytes.size() - m_header);
        std::memcpy(bytes.data() + m_header, &cb, sizeof cb);
        m_header = npos;
    }

private:
    static constexpr std::size_t npos = ~std::size_t(0);
    void append(void const* p, std::size_t n)
    {
        auto const* b = static_cast<unsigned char const*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    std::size_t m_header = npos;
};

}  // namespace

FIXED FixedFromDouble(double v)
{
    double const clamped = std::fmax(-32768.0, std::fmin(v, 32767.99998));
    auto const fixed = static_cast<int32_t>(std::lround(clamped * 65536.0));
    return FIXED{static_cast<WORD>(fixed & 0xFFFF), static_cast<int16_t>(fixed >> 16)};
}

double DoubleFromFixed(FIXED f)
{
    return f.value + f.fract / 65536.0;
}

bool GetFontName(CTFontRef font, std::wstring& first, std::wstring& family, std::wstring& face)
{
    if (font == nullptr)
        return false;
    AutoRef<__CFString const> f(CTFontCopyFamilyName(font)), full(CTFontCopyFullName(font));
    family = cf_utils::FromCFString(f.get());
    face = cf_utils::FromCFString(full.get());
    Sized_Face sized(font);
    char const* ps = sized.get() != nullptr ? FT_Get_Postscript_Name(sized.get()) : nullptr;
    first.clear();
    for (; ps != nullptr && *ps != '\0'; ++ps)
        first += static_cast<wchar_t>(static_cast<unsigned char>(*ps));
    return true;
}

bool GetFontAveCharWidth(CTFontRef font, float& width)
{
    Sized_Face face(font);
    if (face.get() == nullptr)
        return false;
    auto const* os2 = static_cast<TT_OS2 const*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_OS2));
    if (os2 != nullptr && os2->xAvgCharWidth > 0) {
        width = static_cast<float>(os2->xAvgCharWidth * CTFontGetSize(font) / face.get()->units_per_EM);
        return true;
    }
    if (FT_Load_Char(face.get(), 'x', FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    width = static_cast<float>(face.get()->glyph->advance.x / 64.0);
    return true;
}

long GetFontGlyphOutlineForCharacter(CTFontRef font, wchar_t character, GLYPHMETRICS* metrics, unsigned long size,
                                     void* buffer)
{
    Sized_Face sized(font);
    FT_Face face = sized.get();
    if (face == nullptr || FT_Load_Char(face, static_cast<FT_ULong>(character), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return -1;
    FT_GlyphSlot slot = face->glyph;
    if (metrics != nullptr) {
        metrics->gmBlackBoxX = static_cast<uint32_t>(std::lround(slot->metrics.width / 64.0));
        metrics->gmBlackBoxY = static_cast<uint32_t>(std::lround(slot->metrics.height / 64.0));
        metrics->gmptGlyphOrigin = POINT{static_cast<LONG>(std::lround(slot->metrics.horiBearingX / 64.0)),
                                         static_cast<LONG>(std::lround(slot->metrics.horiBearingY / 64.0))};
        metrics->gmCellIncX = static_cast<int16_t>(std::lround(slot->advance.x / 64.0));
        metrics->gmCellIncY = static_cast<int16_t>(std::lround(slot->advance.y / 64.0));
    }
    Native_Writer writer;
    struct State {
        Native_Writer* writer;
    } state{&writer};
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](FT_Vector const* to, void* user) {
        static_cast<State*>(user)->writer->start(*to);
        return 0;
    };
    funcs.line_to = [](FT_Vector const* to, void* user) {
        static_cast<State*>(user)->writer->add(TT_PRIM_LINE, {*to});
        return 0;
    };
    funcs.conic_to = [](FT_Vector const* control, FT_Vector const* to, void* user) {
        static_cast<State*>(user)->writer->add(TT_PRIM_QSPLINE, {*control, *to});
        return 0;
    };
    funcs.cubic_to = [](FT_Vector const*, FT_Vector const*, FT_Vector const* to, void* user) {
        static_cast<State*>(user)->writer->add(TT_PRIM_LINE, {*to});
        return 0;
    };
    FT_Outline_Decompose(&slot->outline, &funcs, &state);
    writer.close();
    long const needed = static_cast<long>(writer.bytes.size());
    if (size == 0)
        return needed;
    if (buffer == nullptr || size < writer.bytes.size())
        return -1;
    std::memcpy(buffer, writer.bytes.data(), writer.bytes.size());
    return needed;
}

bool IsPostScriptFont(CTFontRef font)
{
    Sized_Face face(font);
    if (face.get() == nullptr)
        return false;
    char const* format = FT_Get_Font_Format(face.get());
    return format != nullptr && (std::strcmp(format, "CFF") == 0 || std::strcmp(format, "Type 1") == 0 ||
                                 std::strcmp(format, "CID Type 1") == 0);
}
