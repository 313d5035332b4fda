#include "pdfglyph14/GDI_Font_Engine_Data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "pal/FontUtils.h"
#include "pexal/PX_Globals.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"

PX_PtrList<PX_Directory> GDI_Font_Engine_Data::m_dir_list{true};
int GDI_Font_Engine_Data::m_refcount = 0;
bool GDI_Font_Engine_Data::m_constructed_font_list = false;

namespace {


// Copies a face name into a record: at most 31 characters and the terminator.
void set_face(LOGFONTW& lf, wchar_t const* name)
{
    std::wmemset(lf.lfFaceName, L'\0', 32);
    if (name != nullptr)
        std::wcsncpy(lf.lfFaceName, name, 31);
}

}  // namespace

bool TempBuff::SetSize(std::size_t n)
{
    if (n <= m_capacity)
        return true;
    std::size_t const rounded = (n + 15) / 16 * 16;
    void* fresh = std::malloc(rounded);
    if (fresh == nullptr)
        return false;
    std::free(m_buffer);
    m_buffer = fresh;
    m_capacity = rounded;
    return true;
}

long CacheNode::byte_size()
{
    if (size < 0) {
        size = 48;
        for (auto const& p : polygons)
            size += 16 + 12L * p->count;
    }
    return size;
}

void Cache::evict_back()
{
    m_total -= m_nodes.back()->byte_size();
    m_nodes.pop_back();
}

void Cache::add(CacheNode* node)
{
    std::unique_ptr<CacheNode> owned(node);
    m_total += owned->byte_size();
    while (m_total > m_max && !m_nodes.empty())
        evict_back();
    m_nodes.push_front(std::move(owned));
}

CacheNode* Cache::find(void const* font, uint16_t character)
{
    for (auto it = m_nodes.begin(); it != m_nodes.end(); ++it)
        if ((*it)->font == font && (*it)->character == character) {
            m_nodes.splice(m_nodes.begin(), m_nodes, it);
            return m_nodes.front().get();
        }
    return nullptr;
}

void Cache::set_max_memory(long bytes)
{
    if (bytes < m_max)
        while (m_total > bytes && !m_nodes.empty())
            evict_back();
    m_max = bytes;
}

bool GDI_Font_Data::font_metrics(HDC context, PX_Font_Metrics* m) const
{
    if (context == nullptr || m == nullptr)
        return false;
    HFONT font = CreateFontIndirectW(&logfont);
    if (font == nullptr)
        return false;
    HGDIOBJ previous = SelectObject(context, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(context, &tm);
    OUTLINETEXTMETRICW otm{};
    bool const outline_metrics = outline && GetOutlineTextMetricsW(context, sizeof otm, &otm) != 0;
    if (outline_metrics) {
        m->em_size = m->design_height = static_cast<float>(otm.otmEMSquare);
        GLYPHMETRICS gm{};
        MAT2 const identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        if (GetGlyphOutlineW(context, 'A', GGO_NATIVE, &gm, 0, nullptr, &identity) != GDI_ERROR &&
            gm.gmptGlyphOrigin.y != 0)
            m->cap_height = static_cast<float>(gm.gmptGlyphOrigin.y);
        else if (otm.otmAscent != 0)
            m->cap_height = static_cast<float>(std::min<long>(otm.otmEMSquare, otm.otmAscent));
        else {
            m->cap_height = static_cast<float>(tm.tmAscent - tm.tmInternalLeading);
            m->design_height = static_cast<float>(tm.tmHeight - tm.tmInternalLeading);
        }
        m->italic_angle = static_cast<float>(otm.otmItalicAngle);
    } else {
        m->em_size = m->design_height = static_cast<float>(tm.tmHeight - tm.tmInternalLeading);
        m->cap_height = static_cast<float>(tm.tmAscent - tm.tmInternalLeading);
        m->italic_angle = 0.0f;
    }
    m->height = static_cast<float>(tm.tmHeight);
    m->ascent = static_cast<float>(tm.tmAscent);
    m->descent = static_cast<float>(tm.tmDescent);
    m->internal_leading = static_cast<float>(tm.tmInternalLeading);
    m->line_spacing = static_cast<float>(tm.tmHeight + tm.tmExternalLeading);
    m->first_char = static_cast<uint16_t>(tm.tmFirstChar);
    m->last_char = static_cast<uint16_t>(tm.tmLastChar);
    m->default_char = static_cast<uint16_t>(tm.tmDefaultChar);
    m->break_char = static_cast<uint16_t>(tm.tmBreakChar);
    SelectObject(context, previous);
    DeleteObject(font);
    return true;
}

GDI_Font_Engine_Data::GDI_Font_Engine_Data(PX_Renderer const& renderer, HDC context, HWND window, bool owns,
                                           Font_Provider const* provider)
    : PX_Font_Engine_Data(renderer, provider), m_reference(context), m_window(window), m_owns(owns)
{
    add_options();
    if (PX_Renderer_Data* r = this->renderer()) {
        PX_Int_XY const size = r->current_renderer_options().window_size();
        m_window_rect[1] = static_cast<float>(size.x);
        m_window_rect[3] = static_cast<float>(size.y);
    }
    if (!m_constructed_font_list) {
        register_installed_fonts();
        m_constructed_font_list = true;
    }
    HDC probe = m_reference != nullptr ? m_reference : GetDC(nullptr);
    int const dpi_x = std::max(1, GetDeviceCaps(probe, LOGPIXELSX)), dpi_y = std::max(1, GetDeviceCaps(probe, LOGPIXELSY));
    m_twips_x = 1440.0f / dpi_x;
    m_twips_y = 1440.0f / dpi_y;
    m_pixels_per_twip_x = dpi_x / 1440.0f;
    m_pixels_per_twip_y = dpi_y / 1440.0f;
    m_options.resolution->value() = PX_Option_Value(dpi_x);
    options().add(PX_Option(PX_String(L"GDIFONT OverrideRenderer Func"), PX_Option_Enum::Local,
                            reinterpret_cast<void const*>(&GDI_Font_Engine_Data::OverrideRendererFunc)));
    options().add(PX_Option(PX_String(L"GDIFONT Get this"), PX_Option_Enum::Local, static_cast<void const*>(this)));
    find_options();
    ++m_refcount;
}

GDI_Font_Engine_Data::GDI_Font_Engine_Data(GDI_Font_Engine_Data const& other)
    : PX_Font_Engine_Data(other),
      max_text_height(other.max_text_height),
      m_reference(other.m_reference),
      m_window(other.m_window),
      m_owns(false),
      m_window_height_1(other.m_window_height_1),
      m_gdi_compatible(other.m_gdi_compatible),
      m_gdi_compatible_below(other.m_gdi_compatible_below),
      m_disable_clipping(other.m_disable_clipping),
      m_twips_x(other.m_twips_x),
      m_twips_y(other.m_twips_y),
      m_pixels_per_twip_x(other.m_pixels_per_twip_x),
      m_pixels_per_twip_y(other.m_pixels_per_twip_y),
      m_polygonize(other.m_polygonize),
      m_force_tessellation(other.m_force_tessellation),
      m_resolution(other.m_resolution),
      m_quality(other.m_quality),
      m_twips_mapping(other.m_twips_mapping)
{
    std::copy(other.m_window_rect, other.m_window_rect + 4, m_window_rect);
    find_options();
    if (PX_Option* self = options().find(PX_String(L"GDIFONT Get this")))
        self->value() = PX_Option_Value(static_cast<void const*>(this));
    ++m_refcount;
}

GDI_Font_Engine_Data::~GDI_Font_Engine_Data()
{
    RemoveD3DBitmap();
    if (m_memory != nullptr)
        DeleteDC(m_memory);
    if (m_owns && m_reference != nullptr)
        ReleaseDC(m_window, m_reference);
    if (--m_refcount == 0) {
        m_dir_list.clear();
        m_constructed_font_list = false;
    }
}

GDI_Font_Engine_Data* GDI_Font_Engine_Data::copy() const
{
    return new GDI_Font_Engine_Data(*this);
}

void GDI_Font_Engine_Data::add_options()
{
    PX_Add_Device_Context_Options(options());
    options().add(PX_Option(PX_String(L"Antialiasing Mode"), PX_Option_Enum::Local, 0));
    find_options();
}

void GDI_Font_Engine_Data::find_options()
{
    PX_Find_Device_Context_Options(options(), m_options);
    m_options.antialiasing_mode = options().find(PX_String(L"Antialiasing Mode"));
}

int GDI_Font_Engine_Data::option_int(PX_Option const* o, int fallback) const
{
    int32_t const* v = o != nullptr ? o->value().integers() : nullptr;
    return v != nullptr ? *v : fallback;
}

bool GDI_Font_Engine_Data::option_bool(PX_Option const* o, bool fallback) const
{
    bool const* v = o != nullptr ? o->value().booleans() : nullptr;
    return v != nullptr ? *v : fallback;
}

float GDI_Font_Engine_Data::option_float(PX_Option const* o, float fallback) const
{
    float const* v = o != nullptr ? o->value().floats() : nullptr;
    return v != nullptr ? *v : fallback;
}

PX_Option const* GDI_Font_Engine_Data::renderer_option(PX_Renderer_Data const* r, wchar_t const* name) const
{
    return r != nullptr ? r->current_option_table().find(PX_String(name)) : nullptr;
}

void GDI_Font_Engine_Data::register_installed_fonts()
{
    for (auto const& info : Morvane::Plandra::PAL::FontUtils::getAllInstalledFonts(L"")) {
        int em = 0, leading = 0, ascent = 0, descent = 0;
        bool bold = false, italic = false;
        if (!GetOutlineTextInfo_Mac(info.family.c_str(), em, leading, ascent, descent, bold, italic))
            continue;
        bold = info.style.find(L"Bold") != std::wstring::npos;
        italic = info.style.find(L"Italic") != std::wstring::npos || info.style.find(L"Oblique") != std::wstring::npos;
        LOGFONTW lf{};
        set_face(lf, info.name.c_str());
        lf.lfWeight = bold ? 700 : 400;
        lf.lfItalic = italic ? 1 : 0;
        TEXTMETRICW tm{};
        tm.tmHeight = ascent - descent;
        tm.tmAscent = ascent;
        tm.tmDescent = -descent;
        tm.tmInternalLeading = tm.tmHeight - em;
        tm.tmExternalLeading = leading;
        tm.tmItalic = italic ? 1 : 0;
        tm.tmWeight = bold ? 700 : 400;
        create_font(lf.lfFaceName, info.name.c_str(), lf, tm, 4, this);
    }
}

GDI_Font* GDI_Font_Engine_Data::create_font(wchar_t const* face, wchar_t const* full_name, LOGFONTW const& logfont,
                                             TEXTMETRICW const& textmetric, int type_bits, PX_Font_Engine_Data* engine)
{
    auto* data = new GDI_Font_Data();
    data->logfont = logfont;
    data->textmetric = textmetric;
    auto* font = new GDI_Font(engine, data);
    bool scaleable = true, outline = false, styled = true;
    int rotate = 0, type = 4;
    if (type_bits & 4)
        outline = true, type = 2;
    else if (type_bits & 1)
        scaleable = false, rotate = 2, type = 1;
    else if (type_bits & 2)
        scaleable = false, rotate = 2, type = 0, styled = false;
    data->outline = outline;
    font->set_scaleable(scaleable);
    font->set_rotate_mode(rotate);
    font->set_font_type(static_cast<FontType>(type));
    font->set_slantable(styled);
    font->set_boldable(styled);
    font->set_name(face);
    font->set_size(static_cast<float>(textmetric.tmHeight));
    font->set_bold(logfont.lfWeight > 400);
    font->set_italic(logfont.lfItalic != 0);
    font->set_underlined(logfont.lfUnderline != 0);
    font->set_charset(logfont.lfCharSet);
    font->set_proportional((logfont.lfPitchAndFamily & 1) != 0);
    font->set_pitch_and_family(((logfont.lfPitchAndFamily & 0xF0) | (logfont.lfPitchAndFamily & 1)) + 1);
    font->set_full_name(full_name);
    data->index = engine != nullptr ? engine->add_font(font) : -1;
    return font;
}

PX_Renderer_Data* GDI_Font_Engine_Data::active_renderer() const
{
    return m_override_active && m_override != nullptr ? m_override : renderer();
}

int GDI_Font_Engine_Data::establish_configuration()
{
    PX_Renderer_Data* r = active_renderer();
    m_gdi_compatible = m_gdi_compatible_below = m_disable_clipping = false;
    if (PX_Option const* o = renderer_option(r, L"GDI Compatible"))
        m_gdi_compatible = option_bool(o, false);
    auto context_of = [&](PX_Renderer_Data const* x) -> HDC {
        PX_Option const* o = renderer_option(x, L"Context ID");
        void const* const* p = o != nullptr ? o->value().pointers() : nullptr;
        return p != nullptr ? static_cast<HDC>(const_cast<void*>(p[0])) : nullptr;
    };
    if (m_gdi_compatible) {
        m_reference = context_of(r);
    } else if (r != nullptr) {
        for (PX_Renderer_Data* below = r->below(); below != nullptr; below = below->below()) {
            PX_Pointer<PX_Renderer_Data> hold(below);
            if (PX_Option const* o = renderer_option(below, L"GDI Compatible")) {
                m_gdi_compatible_below = option_bool(o, false);
                if (m_gdi_compatible_below)
                    m_reference = context_of(below);
                break;
            }
        }
    }
    if (m_reference == nullptr)
        m_reference = GetDC(nullptr);
    if (PX_Option const* o = renderer_option(r, L"Disable Clipping"))
        m_disable_clipping = option_bool(o, false);
    if (r != nullptr) {
        PX_Int_XY const size = r->current_renderer_options().window_size();
        m_window_rect[0] = 0, m_window_rect[1] = static_cast<float>(size.x), m_window_rect[2] = 0, m_window_rect[3] = static_cast<float>(size.y);
        m_window_height_1 = size.y - 1;
    }
    m_polygonize = option_bool(m_options.polygonize, true);
    m_force_tessellation = option_bool(m_options.force_tessellation, false);
    m_resolution = static_cast<float>(option_int(m_options.resolution, 96));
    m_quality = static_cast<float>(option_int(m_options.quality, 10));
    m_twips_mapping = false;
    if (option_bool(m_options.use_cache, true)) {
        long const kib = std::clamp(option_int(m_options.cache_size, 100), 0, 1 << 20);
        m_cache_bytes = kib * 1024L;
        if (m_cache)
            m_cache->set_max_memory(m_cache_bytes);
        else
            m_cache = std::make_unique<Cache>(m_cache_bytes);
    } else {
        m_cache.reset();
        m_cache_bytes = 0;
    }
    return 0;
}

void GDI_Font_Engine_Data::start_engine()
{
    m_twips_mapping = option_int(m_options.mapping_mode, 0) == 1;
}

HDC GDI_Font_Engine_Data::dc()
{
    if (!m_started) {
        start_engine();
        m_started = true;
    }
    if (m_gdi_compatible) {
        PX_Option const* o = renderer_option(active_renderer(), L"Context ID");
        void const* const* p = o != nullptr ? o->value().pointers() : nullptr;
        if (p != nullptr)
            return static_cast<HDC>(const_cast<void*>(p[0]));
    }
    return m_reference;
}

void GDI_Font_Engine_Data::set_renderer(PX_Renderer const& renderer)
{
    PX_Font_Engine_Data::set_renderer(renderer);
    establish_configuration();
}

bool GDI_Font_Engine_Data::load_font(ZqFontHandle* handle)
{
    if (handle == nullptr)
        return false;
    handle->set_loaded(true);
    return true;
}

bool GDI_Font_Engine_Data::font_loaded(PX_Font const& font) const
{
    return font.loaded();
}

bool GDI_Font_Engine_Data::unload_font(ZqFontHandle* handle)
{
    if (handle == nullptr)
        return false;
    handle->set_loaded(false);
    return true;
}

ZqFontHandle* GDI_Font_Engine_Data::find_font(ZqFontDescriptor const& descriptor)
{
    bool found = false;
    return find_font(descriptor, found);
}

ZqFontHandle* GDI_Font_Engine_Data::find_font(ZqFontDescriptor const& d, bool& found)
{
    found = false;
    FontFlags const flags = d.flags();
    LOGFONTW lf{};
    if (flags & FontFlag_Name) {
        if (d.name() == nullptr || std::wcslen(d.name()) >= 32)
            return nullptr;
        set_face(lf, d.name());
    }
    if (flags & FontFlag_Size) {
        float const s = d.size();
        lf.lfHeight = std::isfinite(s) && std::fabs(s) < 1e6f ? static_cast<LONG>(s) : 0;
    }
    lf.lfWeight = (flags & FontFlag_Bold) && d.bold() ? 700 : 400;
    lf.lfItalic = (flags & FontFlag_Italic) && d.italic() ? 1 : 0;
    lf.lfUnderline = (flags & FontFlag_Underlined) && d.underlined() ? 1 : 0;
    if (flags & FontFlag_Charset)
        lf.lfCharSet = static_cast<BYTE>(d.charset());
    if (flags & FontFlag_Pitch_And_Family)
        lf.lfPitchAndFamily = static_cast<BYTE>(d.pitch_and_family());
    bool const truetype = (flags & FontFlag_Font_Type) && d.font_type() == 2;
    if (truetype) {
        lf.lfOutPrecision = 7;
        lf.lfClipPrecision = 0x80;
        lf.lfHeight = 1000;
    }
    int const aa = option_int(m_options.antialiasing_mode, 0);
    lf.lfQuality = static_cast<BYTE>(aa == 1 ? 3 : aa == 2 ? 4 : 0);

    HDC desktop = GetDC(nullptr);
    HFONT font = CreateFontIndirectW(&lf);
    if (font == nullptr) {
        ReleaseDC(nullptr, desktop);
        return nullptr;
    }
    HGDIOBJ previous = SelectObject(desktop, font);
    if (truetype) {
        OUTLINETEXTMETRICW otm{};
        if (GetOutlineTextMetricsW(desktop, sizeof otm, &otm) != 0) {
            lf.lfHeight = -static_cast<LONG>(otm.otmEMSquare);
            HFONT em = CreateFontIndirectW(&lf);
            if (em != nullptr) {
                SelectObject(desktop, em);
                DeleteObject(font);
                font = em;
            }
        }
    }
    TEXTMETRICW tm{};
    GetTextMetricsW(desktop, &tm);
    wchar_t face[256] = {};
    GetTextFaceW(desktop, 256, face);
    ZqFontDescriptor wanted;
    wanted.set_name(face);
    wanted.set_size(static_cast<float>(tm.tmHeight));
    wanted.set_bold(tm.tmWeight > 400);
    wanted.set_italic(tm.tmItalic != 0);
    wanted.set_underlined(tm.tmUnderlined != 0);
    wanted.set_charset(tm.tmCharSet);
    wanted.set_pitch_and_family(((tm.tmPitchAndFamily & 1) + 1) | (tm.tmPitchAndFamily & 0xF0));
    bool const tt = (tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
    bool const vector = (tm.tmPitchAndFamily & TMPF_VECTOR) != 0;
    bool const device = (tm.tmPitchAndFamily & TMPF_DEVICE) != 0;
    wanted.set_font_type(static_cast<FontType>(tt ? 2 : vector ? (device ? 0 : -1) : 1));
    wanted.set_flags(flags | wanted.flags());
    ZqFontHandle* handle = PX_Font_Engine_Data::font(wanted);
    found = handle != nullptr;
    if (handle == nullptr) {
        LOGFONTW named = lf;
        set_face(named, face);
        handle = create_font(named.lfFaceName, L"", named, tm, (tt ? 4 : 0) | (device ? 2 : 0) | (vector ? 0 : 1), this);
    }
    handle->set_em_square_size(static_cast<float>(std::labs(static_cast<long>(lf.lfHeight))));
    SelectObject(desktop, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, desktop);
    return handle;
}

Generic_Text* GDI_Font_Engine_Data::new_text_ptr(PX_Rendition const& rendition, PX_DCI_Point const& at,
                                                 wchar_t const* text, int count)
{
    float const height = rendition.text().text_scale;
    if (m_options.font_attributes != nullptr && m_options.font_attributes->is_set()) {
        void const* const* p = m_options.font_attributes->value().pointers();
        return new Pldr_Text(this, at, text, count, height, p != nullptr ? PX_Text_Attribute_Record_Of(p[0]) : nullptr,
                             max_text_height);
    }
    return new Pexal_Text(this, at, text, count, height);
}

void GDI_Font_Engine_Data::draw_2d_text(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text,
                                        int count)
{
    if (text == nullptr || count == 0 || count < -1)
        return;
    if (count == -1)
        count = static_cast<int>(std::wcslen(text));
    std::unique_ptr<Generic_Text> object(new_text_ptr(rendition, at, text, count));
    object->draw(rendition, (raster_mode || pending) ? D3DGetDC() : dc(), m_memory);
    m_raster_context = nullptr;
    pending = false;
    m_started = false;
}

bool GDI_Font_Engine_Data::get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text,
                                           PX_Point* box, bool flag, PX_Extent_Metrics* metrics)
{
    return text != nullptr &&
           get_text_extent(rendition, at, text, static_cast<int>(std::wcslen(text)), box, flag, metrics);
}

bool GDI_Font_Engine_Data::get_text_extent(PX_Rendition const&, PX_DCI_Point const&, char const*, int, PX_Point*,
                                           bool, PX_Extent_Metrics*)
{
    return false;
}

bool GDI_Font_Engine_Data::get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text,
                                           int count, PX_Point* box, bool flag, PX_Extent_Metrics* metrics)
{
    if (text == nullptr || count == 0 || count < -1)
        return false;
    if (count == -1)
        count = static_cast<int>(std::wcslen(text));
    std::unique_ptr<Generic_Text> object(new_text_ptr(rendition, at, text, count));
    float const rotation = rendition.text().text_rotation;
    if (metrics == nullptr)
        return object->extents(rendition, dc(), rotation, box, flag);
    if (metrics->widths == nullptr)
        return object->extents(rendition, dc(), rotation, box, flag, nullptr, metrics);
    std::vector<int> positions(static_cast<std::size_t>(count));
    if (!object->extents(rendition, dc(), rotation, box, flag, positions.data(), metrics))
        return false;
    for (int i = 0; i < count; ++i)
        metrics->widths[i] = static_cast<float>(i == 0 ? positions[0] : positions[i] - positions[i - 1]);
    return true;
}

PX_Contour_Set GDI_Font_Engine_Data::get_char_outline(PX_Rendition const& rendition, wchar_t c,
                                                      PX_Glyph_Metrics* metrics)
{
    wchar_t const text[2] = {c, 0};
    std::unique_ptr<Generic_Text> object(new_text_ptr(rendition, PX_DCI_Point{0, 0, 0}, text, 1));
    PX_Font_Metrics design{};
    get_font_design_metrics(rendition, &design);
    return object->outline(rendition, dc(), m_resolution, m_quality, metrics, design.em_size);
}

bool GDI_Font_Engine_Data::get_font_design_metrics(PX_Rendition const& rendition, PX_Font_Metrics* metrics)
{
    auto const* font = dynamic_cast<GDI_Font const*>(rendition.text().font);
    return font != nullptr && font->data()->font_metrics(m_reference, metrics);
}

bool GDI_Font_Engine_Data::get_font_metrics(PX_Rendition const& rendition, PX_Font_Metrics* metrics)
{
    return get_font_design_metrics(rendition, metrics);
}

int GDI_Font_Engine_Data::find_glyph(PX_Rendition const& rendition, unsigned short character)
{
    auto const* font = dynamic_cast<GDI_Font const*>(rendition.text().font);
    if (font == nullptr || m_reference == nullptr)
        return 0;
    HFONT f = CreateFontIndirectW(&font->data()->logfont);
    if (f == nullptr)
        return 0;
    HGDIOBJ previous = SelectObject(m_reference, f);
    TEXTMETRICW tm{};
    GetTextMetricsW(m_reference, &tm);
    MAT2 const identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gd{}, gc{};
    DWORD const sd = GetGlyphOutlineW(m_reference, tm.tmDefaultChar, GGO_NATIVE, &gd, 0, nullptr, &identity);
    DWORD const sc = GetGlyphOutlineW(m_reference, character, GGO_NATIVE, &gc, 0, nullptr, &identity);
    SelectObject(m_reference, previous);
    DeleteObject(f);
    if (sc == 0 || sc == GDI_ERROR)
        return 0;
    bool const same = sd != GDI_ERROR && sd == sc && gd.gmBlackBoxX == gc.gmBlackBoxX &&
                      gd.gmBlackBoxY == gc.gmBlackBoxY && gd.gmptGlyphOrigin.x == gc.gmptGlyphOrigin.x &&
                      gd.gmptGlyphOrigin.y == gc.gmptGlyphOrigin.y && gd.gmCellIncX == gc.gmCellIncX &&
                      gd.gmCellIncY == gc.gmCellIncY;
    return same ? 0 : 1;
}

void GDI_Font_Engine_Data::doOverrideRenderer(OverrideRendererData* data, PX_Renderer* renderer, bool on)
{
    if (on) {
        if (data == nullptr || renderer == nullptr)
            return;
        data->previous = m_override;
        data->previous_active = m_override_active;
        m_override = renderer->data();
        m_override_active = true;
        data->active = true;
    } else if (data != nullptr && data->active) {
        m_override = data->previous;
        m_override_active = data->previous_active;
        data->active = false;
    }
}

void GDI_Font_Engine_Data::OverrideRendererFunc(void* engine, OverrideRendererData* data, PX_Renderer* renderer,
                                                bool on)
{
    if (engine != nullptr)
        static_cast<GDI_Font_Engine_Data*>(engine)->doOverrideRenderer(data, renderer, on);
}
