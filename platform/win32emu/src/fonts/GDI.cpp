#include "win32emu/GDI.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "win32emu/FontPathUtils.h"

struct GDI_Object {
    enum Kind { Font, Bitmap, Stock } kind;
    explicit GDI_Object(Kind k) : kind(k) {}
    virtual ~GDI_Object() = default;
};

namespace {

struct Font_Object : GDI_Object {
    Font_Object() : GDI_Object(Font) {}
    ~Font_Object() override
    {
        if (font != nullptr)
            CFRelease(font);
    }
    CTFontRef font = nullptr;
    LOGFONTW logfont{};
    double em_pixels = 0.0;
};

struct Bitmap_Object : GDI_Object {
    Bitmap_Object() : GDI_Object(Bitmap) {}
    std::vector<uint32_t> pixels;
};

GDI_Object g_stock[2] = {GDI_Object(GDI_Object::Stock), GDI_Object(GDI_Object::Stock)};

}  // namespace

struct GDI_Context {
    int dpi = 96;
    bool desktop = false;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr;
};

namespace {

GDI_Context g_desktop{96, true, nullptr, nullptr};

Font_Object* selected_font(HDC context)
{
    if (context == nullptr || context->font == nullptr)
        return nullptr;
    auto* o = static_cast<GDI_Object*>(context->font);
    return o->kind == GDI_Object::Font ? static_cast<Font_Object*>(o) : nullptr;
}

bool os2_chars(CTFontRef font, wchar_t& first, wchar_t& last)
{
    unsigned long length = 0;
    if (!CTFontCopyTable(font, 0x4F532F32, nullptr, &length) || length < 68)
        return false;
    std::vector<unsigned char> t(length);
    if (!CTFontCopyTable(font, 0x4F532F32, t.data(), &length))
        return false;
    first = static_cast<wchar_t>(t[64] << 8 | t[65]);
    last = static_cast<wchar_t>(t[66] << 8 | t[67]);
    return true;
}

}  // namespace

HDC GetDC(HWND)
{
    return &g_desktop;
}

int ReleaseDC(HWND, HDC)
{
    return 1;
}

int GetDeviceCaps(HDC context, int index)
{
    if (context == nullptr)
        return 0;
    return index == LOGPIXELSX || index == LOGPIXELSY ? context->dpi : 0;
}

HDC CreateCompatibleDC(HDC context)
{
    auto* dc = new GDI_Context();
    dc->dpi = context != nullptr ? context->dpi : 96;
    return dc;
}

BOOL DeleteDC(HDC context)
{
    if (context == nullptr || context->desktop)
        return 0;
    delete context;
    return 1;
}

HGDIOBJ GetStockObject(int index)
{
    if (index == SYSTEM_FONT)
        return &g_stock[0];
    if (index == DEFAULT_PALETTE)
        return &g_stock[1];
    return nullptr;
}

HGDIOBJ SelectObject(HDC context, HGDIOBJ object)
{
    if (context == nullptr || object == nullptr)
        return nullptr;
    auto* o = static_cast<GDI_Object*>(object);
    HGDIOBJ previous = nullptr;
    if (o->kind == GDI_Object::Bitmap) {
        previous = context->bitmap;
        context->bitmap = object;
    } else {
        previous = context->font;
        context->font = object;
    }
    return previous != nullptr ? previous : GetStockObject(SYSTEM_FONT);
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (object == nullptr)
        return 0;
    auto* o = static_cast<GDI_Object*>(object);
    if (o->kind == GDI_Object::Stock)
        return 1;
    if (g_desktop.font == object)
        g_desktop.font = nullptr;
    delete o;
    return 1;
}

HFONT CreateFontIndirectW(LOGFONTW const* logfont)
{
    if (logfont == nullptr)
        return nullptr;
    std::wstring const name(logfont->lfFaceName, wcsnlen(logfont->lfFaceName, 32));
    if (name.empty() || name.size() >= 32)
        return nullptr;
    AutoRef<__CFString const> cf(cf_utils::ToCFString(name));
    if (!cf)
        return nullptr;
    AutoRef<__CTFont const> probe(CTFontCreateWithName(cf.get(), 1000.0, nullptr));
    if (!probe)
        return nullptr;
    AutoRef<__CGFont const> g(CTFontCopyGraphicsFont(probe.get(), nullptr));
    double const em = CGFontGetUnitsPerEm(g.get());
    double const cell = CGFontGetAscent(g.get()) - CGFontGetDescent(g.get());
    long const h = logfont->lfHeight;
    double pixels = h < 0 ? -static_cast<double>(h) : h > 0 ? h * em / (cell > 0 ? cell : em) : 12.0;
    if (!(pixels > 0.0 && pixels < 1e5))
        return nullptr;
    AutoRef<__CTFont const> sized(CTFontCreateWithName(cf.get(), pixels, nullptr));
    uint32_t const traits = (logfont->lfWeight >= 600 ? kCTFontBoldTrait : 0u) | (logfont->lfItalic ? kCTFontItalicTrait : 0u);
    CTFontRef styled = traits != 0 ? CTFontCreateCopyWithSymbolicTraits(sized.get(), 0, nullptr, traits, traits) : nullptr;
    auto* font = new Font_Object();
    font->font = styled != nullptr ? styled : sized.release();
    font->logfont = *logfont;
    font->em_pixels = pixels;
    return font;
}

BOOL GetTextMetricsW(HDC context, TEXTMETRICW* m)
{
    Font_Object* f = selected_font(context);
    if (f == nullptr || m == nullptr)
        return 0;
    AutoRef<__CGFont const> g(CTFontCopyGraphicsFont(f->font, nullptr));
    double const scale = f->em_pixels / CGFontGetUnitsPerEm(g.get());
    *m = TEXTMETRICW{};
    m->tmAscent = static_cast<LONG>(std::lround(CGFontGetAscent(g.get()) * scale));
    m->tmDescent = static_cast<LONG>(std::lround(-CGFontGetDescent(g.get()) * scale));
    m->tmHeight = m->tmAscent + m->tmDescent;
    m->tmInternalLeading = m->tmHeight - static_cast<LONG>(std::lround(f->em_pixels));
    m->tmExternalLeading = static_cast<LONG>(std::lround(CGFontGetLeading(g.get()) * scale));
    float average = 0.0f;
    GetFontAveCharWidth(f->font, average);
    m->tmAveCharWidth = static_cast<LONG>(std::lround(average));
    m->tmMaxCharWidth = static_cast<LONG>(std::lround(f->em_pixels));
    uint32_t const traits = CTFontGetSymbolicTraits(f->font);
    m->tmWeight = (traits & kCTFontBoldTrait) ? 700 : 400;
    m->tmItalic = (traits & kCTFontItalicTrait) ? 1 : 0;
    m->tmDigitizedAspectX = m->tmDigitizedAspectY = context->dpi;
    wchar_t first = 0x20, last = 0xFFFD;
    os2_chars(f->font, first, last);
    m->tmFirstChar = first;
    m->tmLastChar = last;
    m->tmDefaultChar = 0x1F;
    m->tmBreakChar = 0x20;
    m->tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE;
    m->tmCharSet = f->logfont.lfCharSet;
    m->tmUnderlined = f->logfont.lfUnderline;
    return 1;
}

UINT GetOutlineTextMetricsW(HDC context, UINT size, OUTLINETEXTMETRICW* m)
{
    Font_Object* f = selected_font(context);
    if (f == nullptr)
        return 0;
    if (m == nullptr || size < sizeof(OUTLINETEXTMETRICW))
        return sizeof(OUTLINETEXTMETRICW);
    AutoRef<__CGFont const> g(CTFontCopyGraphicsFont(f->font, nullptr));
    m->otmSize = sizeof(OUTLINETEXTMETRICW);
    GetTextMetricsW(context, &m->otmTextMetrics);
    m->otmEMSquare = CGFontGetUnitsPerEm(g.get());
    m->otmItalicAngle = static_cast<LONG>(std::lround(CGFontGetItalicAngle(g.get()) * 10.0));
    double const scale = f->em_pixels / m->otmEMSquare;
    m->otmAscent = static_cast<int>(std::lround(CGFontGetAscent(g.get()) * scale));
    m->otmDescent = static_cast<int>(std::lround(CGFontGetDescent(g.get()) * scale));
    return sizeof(OUTLINETEXTMETRICW);
}

int GetTextFaceW(HDC context, int count, wchar_t* face)
{
    Font_Object* f = selected_font(context);
    if (f == nullptr || face == nullptr || count <= 0)
        return 0;
    AutoRef<__CFString const> family(CTFontCopyFamilyName(f->font));
    std::wstring const name = cf_utils::FromCFString(family.get());
    std::size_t const n = std::min<std::size_t>(name.size(), static_cast<std::size_t>(count - 1));
    std::wmemcpy(face, name.c_str(), n);
    face[n] = L'\0';
    return static_cast<int>(n + 1);
}

DWORD GetGlyphOutlineW(HDC context, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                       MAT2 const*)
{
    Font_Object* f = selected_font(context);
    if (f == nullptr)
        return GDI_ERROR;
    long const needed = GetFontGlyphOutlineForCharacter(f->font, static_cast<wchar_t>(character), metrics,
                                                        format == GGO_NATIVE ? size : 0, format == GGO_NATIVE ? buffer : nullptr);
    if (needed < 0)
        return GDI_ERROR;
    return format == GGO_NATIVE ? static_cast<DWORD>(needed) : 0;
}

HBITMAP CreateDIBSection(HDC, BITMAPINFO const* info, UINT, void** bits, HANDLE, DWORD)
{
    if (info == nullptr || info->bmiHeader.biBitCount != 32 || info->bmiHeader.biCompression != BI_RGB)
        return nullptr;
    long const w = info->bmiHeader.biWidth, h = std::labs(static_cast<long>(info->bmiHeader.biHeight));
    if (w <= 0 || h <= 0 || w * h > (1L << 26))
        return nullptr;
    auto* b = new Bitmap_Object();
    b->pixels.assign(static_cast<std::size_t>(w * h), 0u);
    if (bits != nullptr)
        *bits = b->pixels.data();
    return b;
}

bool GetOutlineTextInfo_Mac(wchar_t const* name, int& em, int& leading, int& ascent, int& descent, bool& bold,
                            bool& italic)
{
    AutoRef<__CFString const> cf(cf_utils::ToCFString(name));
    if (!cf)
        return false;
    AutoRef<__CTFont const> font(CTFontCreateWithName(cf.get(), 12.0, nullptr));
    if (!font)
        return false;
    AutoRef<__CGFont const> g(CTFontCopyGraphicsFont(font.get(), nullptr));
    em = static_cast<int>(CGFontGetUnitsPerEm(g.get()));
    leading = CGFontGetLeading(g.get());
    ascent = CGFontGetAscent(g.get());
    descent = CGFontGetDescent(g.get());
    uint32_t const traits = CTFontGetSymbolicTraits(font.get());
    bold = (traits & kCTFontBoldTrait) != 0;
    italic = (traits & kCTFontItalicTrait) != 0;
    return true;
}
