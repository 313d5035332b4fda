#include "glyphkit14/FreeType_Font_Engine_Data.h"

#include FT_TRUETYPE_TABLES_H

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "glyphkit14/CharacterRenderer.h"
#include "fonts/Device_Context_Options.h"
#include "glyphkit14/Glyphkit_Lock.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shared_Image.h"

namespace {

PX_String const Font_Attributes_Name(L"PLDR Font Attributes");
PX_String const Mapping_Mode_Name(L"Mapping Mode");

// A narrow text widened byte by byte as signed values (bytes from 0x80 map to
// no glyph), at most count characters and never past its terminator.
std::wstring widen(char const* text, int count)
{
    std::wstring out;
    if (text == nullptr || count < -1 || count == 0)
        return out;
    std::size_t const n = count == -1 ? std::strlen(text) : strnlen(text, static_cast<std::size_t>(count));
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out += static_cast<wchar_t>(static_cast<signed char>(text[i]));
    return out;
}

}  // namespace

int Glyphkit_Text_Count(wchar_t const* text, int count)
{
    return PX_Text_Count(text, count);
}

FreeType_Font_Engine_Data::FreeType_Font_Engine_Data(PX_Renderer const& renderer, Font_Provider const* provider)
    : PX_Font_Engine_Data(renderer, provider)
{
    {
        std::lock_guard<std::recursive_mutex> guard(Glyphkit_Lock());
        m_global_data.load_fonts(provider);
    }
    PX_Option_Table& table = options();
    table.add(PX_Option(Font_Attributes_Name, PX_Option_Enum::Local, nullptr));
    table.add(PX_Option(PX_String(L"GDIFONT OverrideRenderer Func"), PX_Option_Enum::Local,
                        reinterpret_cast<void const*>(&FreeType_Font_Engine_Data::OverrideRenderer)));
    table.add(PX_Option(PX_String(L"GDIFONT Get this"), PX_Option_Enum::Local, static_cast<void const*>(this)));
    table.add(PX_Option(Mapping_Mode_Name, PX_Option_Enum::Local, 0));
    m_font_attributes = table.find(Font_Attributes_Name);
    m_mapping_mode = table.find(Mapping_Mode_Name);
}

FreeType_Font_Engine_Data::FreeType_Font_Engine_Data(FreeType_Font_Engine_Data const& other)
    : PX_Font_Engine_Data(other),
      m_draw_glyph_funcs(other.m_draw_glyph_funcs),
      m_blit(other.m_blit),
      m_distance(other.m_distance),
      m_resolution_x(other.m_resolution_x),
      m_resolution_y(other.m_resolution_y),
      m_twips_x(other.m_twips_x),
      m_twips_y(other.m_twips_y),
      m_backing_scale(other.m_backing_scale),
      m_inverse_backing_scale(other.m_inverse_backing_scale)
{
    m_font_attributes = options().find(Font_Attributes_Name);
    m_mapping_mode = options().find(Mapping_Mode_Name);
    // The copy's table reaches the copy.
    if (PX_Option* self = options().find(PX_String(L"GDIFONT Get this")))
        self->value() = PX_Option_Value(static_cast<void const*>(this));
}

FreeType_Font_Engine_Data::~FreeType_Font_Engine_Data() = default;

FreeType_Font_Engine_Data* FreeType_Font_Engine_Data::copy() const
{
    return new FreeType_Font_Engine_Data(*this);
}

int FreeType_Font_Engine_Data::establish_configuration()
{
    PX_Renderer_Data const* bound = renderer();
    PX_Renderer_Data const* device = bound != nullptr ? bound->device() : nullptr;
    if (device == nullptr)
        return 0;
    if (PX_Option const* dpi = device->own_option_table().find(PX_String(L"Device DPI"))) {
        int32_t const* v = dpi->value().integers();
        // A resolution that is not positive would divide by zero: keep the old one.
        if (v != nullptr && dpi->value().count() >= 2 && v[0] > 0 && v[1] > 0) {
            m_resolution_x = v[0];
            m_resolution_y = v[1];
        }
    }
    if (PX_Option const* scale = device->current_option_table().find(PX_String(L"BackingScaleFactor"))) {
        float const* v = scale->value().floats();
        if (v != nullptr && v[0] > 0.0f && std::isfinite(v[0])) {
            m_backing_scale = v[0];
            m_inverse_backing_scale = 1.0f / v[0];
        }
    }
    m_twips_x = 1440.0 / m_resolution_x;
    m_twips_y = 1440.0 / m_resolution_y;
    auto hook = [&](wchar_t const* name) -> void const* {
        PX_Option const* option = device->own_option_table().find(PX_String(name));
        void const* const* p = option != nullptr ? option->value().pointers() : nullptr;
        return p != nullptr ? p[0] : nullptr;
    };
    m_draw_glyph_funcs =
        static_cast<FreeType_Draw_Glyph_Funcs*>(const_cast<void*>(hook(L"FreeType Draw Glyph Funcs")));
    m_blit = reinterpret_cast<FreeType_Blit_Glyph_Func>(const_cast<void*>(hook(L"FreeType Blit Glyph Func")));
    m_distance = reinterpret_cast<FreeType_Distance_Transform_Func>(
        const_cast<void*>(hook(L"FreeType Distance Transform Func")));
    return 0;
}

bool FreeType_Font_Engine_Data::mapping_mode() const
{
    if (m_mapping_mode == nullptr || !m_mapping_mode->is_set())
        return false;
    int32_t const* v = m_mapping_mode->value().integers();
    return v != nullptr && v[0] != 0;
}

PX_Text_Attribute_Record const* FreeType_Font_Engine_Data::font_attributes() const
{
    if (m_font_attributes == nullptr || !m_font_attributes->is_set())
        return nullptr;
    void const* const* p = m_font_attributes->value().pointers();
    return p != nullptr ? PX_Text_Attribute_Record_Of(p[0]) : nullptr;
}

bool FreeType_Font_Engine_Data::load_font(ZqFontHandle* handle)
{
    std::lock_guard<std::recursive_mutex> guard(Glyphkit_Lock());
    if (handle == nullptr)
        return false;
    m_global_data.load_font(handle);
    auto const* font = dynamic_cast<PX_Font const*>(handle);
    return font != nullptr && m_global_data.font_loaded(*font);
}

bool FreeType_Font_Engine_Data::font_loaded(PX_Font const& font) const
{
    std::lock_guard<std::recursive_mutex> guard(Glyphkit_Lock());
    return m_global_data.font_loaded(font);
}

bool FreeType_Font_Engine_Data::unload_font(ZqFontHandle* handle)
{
    std::lock_guard<std::recursive_mutex> guard(Glyphkit_Lock());
    return m_global_data.unload_font(handle);
}

ZqFontHandle* FreeType_Font_Engine_Data::find_font(ZqFontDescriptor const& descriptor)
{
    std::lock_guard<std::recursive_mutex> guard(Glyphkit_Lock());
    return m_global_data.find_font(descriptor);
}

ZqFontHandle* FreeType_Font_Engine_Data::find_font(ZqFontDescriptor const& descriptor, bool& exact)
{
    std::lock_guard<std::recursive_mutex> guard(Glyphkit_Lock());
    return m_global_data.find_font(descriptor, exact);
}

PX_PtrList<PX_Directory> const& FreeType_Font_Engine_Data::dir_list() const
{
    return m_global_data.dir_list();
}

PX_PtrList<PX_Directory>& FreeType_Font_Engine_Data::dir_list()
{
    return m_global_data.dir_list();
}

void FreeType_Font_Engine_Data::draw_3d_text(PX_Rendition const& rendition, PX_Point const& anchor, char const* text,
                                             int count)
{
    std::wstring const wide = widen(text, count);
    draw_3d_text(rendition, anchor, wide.c_str(), static_cast<int>(wide.size()));
}

void FreeType_Font_Engine_Data::draw_3d_text(PX_Rendition const&, PX_Point const&, wchar_t const*, int)
{
    // Three-dimensional text is not drawn by this engine.
}

void FreeType_Font_Engine_Data::draw_2d_text(PX_Rendition const& rendition, PX_DCI_Point const& at, char const* text,
                                             int count)
{
    std::wstring const wide = widen(text, count);
    draw_2d_text(rendition, at, text == nullptr ? nullptr : wide.c_str(), static_cast<int>(wide.size()));
}

bool FreeType_Font_Engine_Data::get_character_placement(PX_Rendition const&, unsigned short const*, int, float*)
{
    return false;
}

FreeType_Font* FreeType_Font_Engine_Data::font_of(PX_Rendition const& rendition)
{
    return dynamic_cast<FreeType_Font*>(rendition.text().font);
}

namespace {

// The 26.6 size of a text size unit count: size x 64 x factor, or false when
// it does not fit FreeType's sizes (NaN, beyond 32 bits).
bool char_size(double value, long& size)
{
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return false;
    size = static_cast<long>(value);
    return true;
}

}  // namespace

FT_ULong FreeType_Font_Engine_Data::get_first_char_code_offset(FreeType_Font const& font, FT_Face const& face)
{
    if (font.charset() != 2 || face == nullptr)
        return 0;
    FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) {
            FT_Set_Charmap(face, face->charmaps[i]);
            FT_UInt index = 0;
            FT_ULong const first = FT_Get_First_Char(face, &index);
            return first & ~static_cast<FT_ULong>(0xFF);
        }
    }
    return 0;
}

FT_Vector FreeType_Font_Engine_Data::get_text_spacing_delta(PX_Rendition const& rendition, FT_Face face,
                                                            FT_Matrix& matrix, FT_Vector& pen)
{
    FT_Vector delta{0, 0};
    float const spacing = rendition.text().text_spacing;
    if (spacing == 1.0f || face == nullptr)
        return delta;
    FT_Set_Transform(face, &matrix, &pen);
    if (FT_Load_Char(face, 120, FT_LOAD_NO_BITMAP) == 0) {
        delta.x = Glyphkit_Saturate_Long(static_cast<double>(static_cast<float>(face->glyph->advance.x) *
                                                             (spacing - 1.0f)));
        delta.y = Glyphkit_Saturate_Long(static_cast<double>(static_cast<float>(face->glyph->advance.y) *
                                                             (spacing - 1.0f)));
    }
    return delta;
}

bool FreeType_Font_Engine_Data::get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at,
                                                wchar_t const* text, PX_Point* extent, bool exact,
                                                PX_Extent_Metrics* metrics)
{
    if (text == nullptr)
        return false;
    return get_text_extent(rendition, at, text, static_cast<int>(std::wcslen(text)), extent, exact, metrics);
}

bool FreeType_Font_Engine_Data::get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at,
                                                char const* text, int count, PX_Point* extent, bool exact,
                                                PX_Extent_Metrics* metrics)
{
    std::wstring const wide = widen(text, count);
    return get_text_extent(rendition, at, text == nullptr ? nullptr : wide.c_str(), static_cast<int>(wide.size()),
                           extent, exact, metrics);
}

bool FreeType_Font_Engine_Data::get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at,
                                                wchar_t const* text, int count, PX_Point* box, bool,
                                                PX_Extent_Metrics* metrics)
{
    count = Glyphkit_Text_Count(text, count);
    if (count == 0)
        return false;
    if (box != nullptr)
        for (int k = 0; k < 4; ++k)
            box[k] = PX_Point{static_cast<float>(at.x), static_cast<float>(at.y), 0.0f};
    if (metrics != nullptr)
        metrics->ascent = metrics->descent = metrics->leading_width = metrics->trailing_width = 0.0f;
    FreeType_Font* font = font_of(rendition);
    if (font == nullptr)
        return false;
    font->set_font_engine(this);
    FreeType_Font_Data* data = font->data();
    data->lock(this);
    FT_Face const open = data->face;
    if (open == nullptr) {
        data->unlock(this);
        return false;
    }
    long size = 0;
    double fx = 20.0, fy = 20.0;
    float const text_size = rendition.text().text_scale;
    if (mapping_mode() || text_size == static_cast<float>(open->units_per_EM)) {
        size = static_cast<long>(std::floor(open->units_per_EM * 16.0 / 5.0));
    } else {
        fx = m_resolution_x / 72.0;
        fy = m_resolution_y / 72.0;
        if (!char_size(static_cast<double>(text_size) * 64.0 * 72.0 / m_resolution_y, size)) {
            data->unlock(this);
            return false;
        }
    }
    FT_Face face = data->load_face(size);
    if (face == nullptr) {
        data->unlock(this);
        return false;
    }
    get_text_extent(rendition, font, face, text, count, static_cast<int>(size), box, metrics);
    if (box != nullptr)
        for (int k = 0; k < 4; ++k) {
            box[k].x = static_cast<float>(box[k].x * fx + at.x);
            box[k].y = static_cast<float>(box[k].y * fy + at.y);
        }
    if (metrics != nullptr) {
        metrics->ascent = static_cast<float>(metrics->ascent * fy);
        metrics->descent = static_cast<float>(metrics->descent * fy);
        metrics->leading_width = static_cast<float>(metrics->leading_width * fx);
        metrics->trailing_width = static_cast<float>(metrics->trailing_width * fx);
        if (metrics->widths != nullptr)
            for (int i = 0; i < count; ++i)
                metrics->widths[i] = static_cast<float>(metrics->widths[i] * fx);
    }
    data->unlock(this);
    return true;
}

PX_Point_D FreeType_Font_Engine_Data::get_text_extent(PX_Rendition const& rendition, FreeType_Font* font, FT_Face face,
                                                      wchar_t const* text, int count, int size, PX_Point* box,
                                                      PX_Extent_Metrics* metrics)
{
    FreeType_Face_Cache* cache = font->data()->cache.GetFaceCache(face);
    FT_Matrix identity{0x10000, 0, 0, 0x10000};
    FT_Vector origin{0, 0};
    long const extra = get_text_spacing_delta(rendition, face, identity, origin).x;
    FT_ULong const offset = get_first_char_code_offset(*font, face);
    bool const kerning = FT_HAS_KERNING(face);
    long pen = 0;
    FT_UInt previous = 0;
    for (int i = 0; i < count; ++i) {
        FT_UInt const index = FT_Get_Char_Index(face, offset + static_cast<FT_ULong>(static_cast<long>(text[i])));
        if (index == 0) {
            previous = index;
            continue;  // a character of no glyph adds nothing
        }
        FreeType_Char_Cache_Item const* item = cache->GetItem(static_cast<int>(index), size);
        long kern_x = 0;
        if (index != 0 && previous != 0 && kerning) {
            FT_Vector k{0, 0};
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k) == 0) {
                kern_x = k.x;
                pen += k.x;
            }
        }
        if (item == nullptr) {
            FT_Set_Transform(face, &identity, &origin);
            if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) {
                previous = index;
                continue;
            }
            cache->AddItem(static_cast<int>(index), size, face->glyph->metrics, face->glyph->advance);
            item = cache->GetItem(static_cast<int>(index), size);
        }
        FT_Glyph_Metrics const& m = item->metrics;
        if (metrics != nullptr) {
            float const ascent = static_cast<float>(m.horiBearingY / 64);
            float const descent = static_cast<float>((m.height - m.horiBearingY) / 64);
            if (ascent > metrics->ascent)
                metrics->ascent = ascent;
            if (descent > metrics->descent)
                metrics->descent = descent;
            if (i == 0)
                metrics->leading_width = static_cast<float>(m.horiBearingX / 64);
            if (i == count - 1)
                metrics->trailing_width = static_cast<float>((item->advance.x - m.horiBearingX - m.width) / 64);
            if (metrics->widths != nullptr) {
                if (kern_x != 0 && i > 0)
                    metrics->widths[i - 1] += static_cast<float>(kern_x) / 64.0f;
                metrics->widths[i] = static_cast<float>(item->advance.x) / 64.0f;
            }
        }
        pen += item->advance.x + extra;
        previous = index;
    }
    double const em = static_cast<double>(face->units_per_EM) * 64.0;
    double const ascender = em > 0.0 ? face->ascender * static_cast<double>(size) / em : 0.0;
    double const descender = em > 0.0 ? face->descender * static_cast<double>(size) / em : 0.0;
    double const width = static_cast<double>(pen) / 64.0;
    if (box != nullptr) {
        box[0] = PX_Point{0.0f, static_cast<float>(descender), 0.0f};
        box[1] = PX_Point{static_cast<float>(width), static_cast<float>(descender), 0.0f};
        box[2] = PX_Point{static_cast<float>(width), static_cast<float>(ascender), 0.0f};
        box[3] = PX_Point{0.0f, static_cast<float>(ascender), 0.0f};
    }
    return PX_Point_D{width, ascender - descender, 0.0};
}

bool FreeType_Font_Engine_Data::get_character_widths(PX_Rendition const& rendition, unsigned short first,
                                                     unsigned short last, float* widths)
{
    if (widths == nullptr || last < first)
        return false;
    std::wstring codes;
    for (unsigned code = first; code <= last; ++code)
        codes += static_cast<wchar_t>(code);
    PX_Extent_Metrics metrics;
    metrics.widths = widths;
    return get_text_extent(rendition, PX_DCI_Point{0, 0, 0}, codes.c_str(), static_cast<int>(codes.size()), nullptr,
                           false, &metrics);
}

bool FreeType_Font_Engine_Data::get_font_design_metrics(PX_Rendition const& rendition, PX_Font_Metrics* m)
{
    FreeType_Font* font = font_of(rendition);
    if (font == nullptr || m == nullptr)
        return false;
    font->set_font_engine(this);
    FreeType_Font_Data* data = font->data();
    data->lock(this);
    if (data->metrics.em_size != 0.0f) {
        *m = data->metrics;
        data->unlock(this);
        return true;
    }
    long size = 0;
    double const c = mapping_mode() ? 0.05 : 72.0 / m_resolution_y;
    FT_Face face = char_size(static_cast<double>(rendition.text().text_scale) * 64.0 * c, size)
                       ? data->load_face(size)
                       : nullptr;
    if (face == nullptr) {
        data->unlock(this);
        return false;
    }
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(face->units_per_EM) * 64, static_cast<FT_F26Dot6>(face->units_per_EM) * 64,
                     72, 72);
    PX_Font_Metrics r;
    float const em = static_cast<float>(face->units_per_EM);
    r.em_size = r.design_height = em;
    r.height = static_cast<float>(face->ascender - face->descender);
    r.ascent = static_cast<float>(face->ascender);
    r.descent = static_cast<float>(-face->descender);
    r.internal_leading = static_cast<float>(face->ascender - face->descender) - em;
    r.line_spacing = static_cast<float>(face->height);
    r.cap_height = 0.0f;
    r.italic_angle = 0.0f;
    r.default_char = 31;
    r.break_char = 32;
    if (FT_Load_Char(face, 65, FT_LOAD_NO_BITMAP) == 0)
        r.cap_height = static_cast<float>(face->glyph->metrics.horiBearingY / 64);
    if (r.cap_height == 0.0f)
        r.cap_height = r.design_height;
    FT_UInt index = 0;
    FT_ULong code = FT_Get_First_Char(face, &index);
    r.first_char = static_cast<uint16_t>(code);
    FT_ULong last = code;
    while (index != 0) {
        last = code;
        code = FT_Get_Next_Char(face, code, &index);
    }
    r.last_char = static_cast<uint16_t>(last);
    *m = r;
    data->metrics = r;
    data->unlock(this);
    return true;
}

bool FreeType_Font_Engine_Data::get_font_metrics(PX_Rendition const& rendition, PX_Font_Metrics* metrics)
{
    return get_font_design_metrics(rendition, metrics);
}

int FreeType_Font_Engine_Data::find_glyph(PX_Rendition const& rendition, unsigned short code)
{
    std::lock_guard<std::recursive_mutex> guard(Glyphkit_Lock());
    FreeType_Font* font = font_of(rendition);
    if (font == nullptr)
        return 0;
    font->set_font_engine(this);
    FreeType_Font_Data* data = font->data();
    data->lock(this);
    long size = 0;
    double const c = mapping_mode() ? 0.05 : 72.0 / m_resolution_y;
    FT_Face face = char_size(static_cast<double>(rendition.text().text_scale) * 64.0 * c, size)
                       ? data->load_face(size)
                       : nullptr;
    bool found = false;
    if (face != nullptr)
        found = FT_Get_Char_Index(face, get_first_char_code_offset(*font, face) + code) != 0;
    data->unlock(this);
    return found ? 1 : 0;
}

bool FreeType_Font_Engine_Data::should_draw_2d_text_as_bbox(float height) const
{
    return height < 3.0f || (height > 8192.0f && m_draw_glyph_funcs == nullptr);
}

bool FreeType_Font_Engine_Data::should_draw_2d_text_as_outline(PX_Face_Pattern pattern,
                                                               FreeType_Draw_Glyph_Data const& context,
                                                               FreeType_Draw_Glyph_Impl* own) const
{
    return context.funcs != nullptr &&
           (pattern == PX_Face_Pattern_Solid || context.funcs == static_cast<FreeType_Draw_Glyph_Funcs*>(own));
}

void FreeType_Font_Engine_Data::draw_glyph_image(PX_Renderer_Data const& renderer, PX_Rendition const& rendition,
                                                 PX_DCI_Point const& at, FT_Bitmap const& bitmap)
{
    int const width = static_cast<int>(bitmap.width), rows = static_cast<int>(bitmap.rows);
    if (width <= 0 || rows <= 0 || bitmap.buffer == nullptr)
        return;
    uint32_t const c = rendition.colors().front.rgb.value;
    uint32_t const a = c >> 24, rgb = c & 0xFFFFFFu;
    uint32_t const contrast = rendition.contrast_color().value;
    bool const solid = rendition.face_pattern() == PX_Face_Pattern_Solid;
    std::size_t const pitch = static_cast<std::size_t>(std::abs(bitmap.pitch));
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < width; ++col) {
            uint32_t const v = bitmap.buffer[static_cast<std::size_t>(r) * pitch + static_cast<std::size_t>(col)];
            uint32_t& p = pixels[static_cast<std::size_t>(r) * width + col];
            if (v == 0)
                p = 0;
            else if (!solid && Stipple24_Pat[r % 4][col % 4] == 1)
                p = contrast;
            else
                p = ((v * a) / 255u) << 24 | rgb;
        }
    }
    PX_Shared_Image image(width, rows, PX_Image_Format{PX_IMAGE_RGB32}, 4, pixels.data(), true);
    PV_Call_Action<PX_Action::Draw_2DI_Image>(renderer, &rendition, &at,
                                              static_cast<PX_Shared_Image const*>(&image));
}

void FreeType_Font_Engine_Data::OverrideRenderer(void* engine, OverrideRendererData* data, PX_Renderer* renderer,
                                                 bool flag)
{
    if (engine != nullptr)
        static_cast<FreeType_Font_Engine_Data*>(engine)->doOverrideRenderer(data, renderer, flag);
}

void FreeType_Font_Engine_Data::doOverrideRenderer(OverrideRendererData*, PX_Renderer*, bool)
{
    // Accepted; this engine always reports to its own renderer.
}

extern "C" __attribute__((visibility("default"))) PX_Font_Engine_Data* PV_Font_Engine(
    PX_Renderer const& renderer, Morvane::Plandra::PAL::IFontProvider const* provider)
{
    return new FreeType_Font_Engine_Data(renderer, provider);
}
