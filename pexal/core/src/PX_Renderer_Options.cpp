#include "pexal/PX_Renderer_Options.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr PX_Option_Enum::Scope global = PX_Option_Enum::Global;

// Typed reads: a value that is empty or of another type reads as the fallback.
bool read_bool(PX_Option const* o, bool fallback)
{
    bool const* v = o->value().booleans();
    return v != nullptr ? v[0] : fallback;
}

int read_int(PX_Option const* o, int fallback)
{
    int32_t const* v = o->value().integers();
    return v != nullptr ? v[0] : fallback;
}

float read_float(PX_Option const* o, float fallback)
{
    float const* v = o->value().floats();
    return v != nullptr ? v[0] : fallback;
}

PX_Int_XY read_pair(PX_Option const* o)
{
    int32_t const* v = o->value().integers();
    if (v == nullptr || o->value().count() < 2)
        return PX_Int_XY{0, 0};
    return PX_Int_XY{v[0], v[1]};
}

int32_t saturate(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

PX_Renderer_Options::PX_Renderer_Options(PX_Option_Table& table)
{
    m_alpha_blending = table.add(PX_Option(L"Alpha Blending", global, false));
    m_backing_store = table.add(PX_Option(L"Backing Store", global, false));
    m_bitonal_format = table.add(PX_Option(L"Bitonal Format", global, 0));
    m_buffer_depth = table.add(PX_Option(L"Buffer Depth", global, 0));
    m_color_system = table.add(PX_Option(L"Color System", global, 0));
    m_color_resolution = table.add(PX_Option(L"Color Resolution", global, 256));
    m_double_buffer = table.add(PX_Option(L"Double Buffer", global, false));
    m_line_thickness = table.add(PX_Option(L"Line Thickness", global, 1.0f));
    m_local_coordinates = table.add(PX_Option(L"Local Coordinates", global, false));
    m_palette = table.add(PX_Option(L"Palette", global, PX_Palette()));
    m_pattern_scale = table.add(PX_Option(L"Pattern_Scale", global, 50.0f));
    m_pixel_aspect = table.add(PX_Option(L"Pixel Aspect", global, 1.0f));
    m_packing_order = table.add(PX_Option(L"Packing Order", global, 0x02010003));
    m_supports_complex_clip = table.add(PX_Option(L"Supports Complex Clip", global, false));
    m_window_origin = table.add(PX_Option(L"Window Origin", global, 0, 0));
    m_window_size = table.add(PX_Option(L"Window Size", global, 0, 0));
    table.add(PX_Option(L"Dpi_Scale", global, 1.0f));
    table.add(PX_Option(L"BackingScaleFactor", global, 1.0f));
}

bool PX_Renderer_Options::alpha_blending() const { return read_bool(m_alpha_blending, false); }
void PX_Renderer_Options::set_alpha_blending(bool v) { m_alpha_blending->set(PX_Option_Value(v)); }
bool PX_Renderer_Options::backing_store() const { return read_bool(m_backing_store, false); }
void PX_Renderer_Options::set_backing_store(bool v) { m_backing_store->set(PX_Option_Value(v)); }
PX_Bitonal_Format PX_Renderer_Options::bitonal_format() const { return PX_Bitonal_Format(read_int(m_bitonal_format, 0)); }
void PX_Renderer_Options::set_bitonal_format(PX_Bitonal_Format v) { m_bitonal_format->set(PX_Option_Value(v.code)); }
int PX_Renderer_Options::buffer_depth() const { return read_int(m_buffer_depth, 0); }
void PX_Renderer_Options::set_buffer_depth(int v) { m_buffer_depth->set(PX_Option_Value(v)); }
int PX_Renderer_Options::color_resolution() const { return read_int(m_color_resolution, 256); }
void PX_Renderer_Options::set_color_resolution(int v) { m_color_resolution->set(PX_Option_Value(v)); }
PX_Color_System PX_Renderer_Options::color_system() const { return read_int(m_color_system, 0); }
void PX_Renderer_Options::set_color_system(PX_Color_System v) { m_color_system->set(PX_Option_Value(v)); }
bool PX_Renderer_Options::double_buffer() const { return read_bool(m_double_buffer, false); }
void PX_Renderer_Options::set_double_buffer(bool v) { m_double_buffer->set(PX_Option_Value(v)); }
float PX_Renderer_Options::line_thickness() const { return read_float(m_line_thickness, 1.0f); }
void PX_Renderer_Options::set_line_thickness(float v) { m_line_thickness->set(PX_Option_Value(v)); }
bool PX_Renderer_Options::local_coordinates() const { return read_bool(m_local_coordinates, false); }
void PX_Renderer_Options::set_local_coordinates(bool v) { m_local_coordinates->set(PX_Option_Value(v)); }
float PX_Renderer_Options::pattern_scale() const { return read_float(m_pattern_scale, 50.0f); }
void PX_Renderer_Options::set_pattern_scale(float v) { m_pattern_scale->set(PX_Option_Value(v)); }
PX_Packing PX_Renderer_Options::packing_order() const { return PX_Packing(read_int(m_packing_order, 0x02010003)); }
void PX_Renderer_Options::set_packing_order(PX_Packing v) { m_packing_order->set(PX_Option_Value(v.code)); }
float PX_Renderer_Options::pixel_aspect() const { return read_float(m_pixel_aspect, 1.0f); }
void PX_Renderer_Options::set_pixel_aspect(float v) { m_pixel_aspect->set(PX_Option_Value(v)); }
bool PX_Renderer_Options::supports_complex_clip() const { return read_bool(m_supports_complex_clip, false); }
void PX_Renderer_Options::set_supports_complex_clip(bool v) { m_supports_complex_clip->set(PX_Option_Value(v)); }
PX_Int_XY PX_Renderer_Options::window_origin() const { return read_pair(m_window_origin); }
void PX_Renderer_Options::set_window_origin(PX_Int_XY const& v) { m_window_origin->set(PX_Option_Value(v.x, v.y)); }
PX_Int_XY PX_Renderer_Options::window_size() const { return read_pair(m_window_size); }
void PX_Renderer_Options::set_window_size(PX_Int_XY const& v) { m_window_size->set(PX_Option_Value(v.x, v.y)); }

PX_Palette PX_Renderer_Options::palette() const
{
    PX_Palette const* v = m_palette->value().palettes();
    return v != nullptr ? v[0] : PX_Palette();
}

void PX_Renderer_Options::set_palette(PX_Palette const& v)
{
    m_palette->set(PX_Option_Value(v));
}

PX_Int_Rectangle PX_Renderer_Options::window_extent() const
{
    PX_Int_XY const o = window_origin();
    PX_Int_XY const s = window_size();
    return PX_Int_Rectangle{o.x, saturate(int64_t{o.x} + s.x - 1), o.y, saturate(int64_t{o.y} + s.y - 1)};
}

void PX_Renderer_Options::set_window_extent(PX_Int_Rectangle const& r)
{
    int64_t const w = std::max<int64_t>(0, int64_t{r.right} - r.left + 1);
    int64_t const h = std::max<int64_t>(0, int64_t{r.top} - r.bottom + 1);
    set_window_origin(PX_Int_XY{r.left, r.bottom});
    set_window_size(PX_Int_XY{saturate(w), saturate(h)});
}

PX_Int_Rectangle PX_Renderer_Options::local_extent() const
{
    PX_Int_XY const s = window_size();
    return PX_Int_Rectangle{0, saturate(int64_t{s.x} - 1), 0, saturate(int64_t{s.y} - 1)};
}

void PX_Renderer_Options::checkit(PX_Renderer_Options& inherited)
{
    if (!m_window_origin->is_set() || !m_window_size->is_set() || !inherited.m_window_origin->is_set() ||
        !inherited.m_window_size->is_set())
        return;
    PX_Int_Rectangle r = window_extent();
    PX_Int_Rectangle const in = inherited.window_extent();
    PX_Int_XY const in_size = inherited.window_size();
    auto clamp = [](int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); };
    r.left = clamp(r.left, in.left, in.right);
    r.right = clamp(r.right, in.left, in.right);
    r.bottom = clamp(r.bottom, in.bottom, in.top);
    r.top = clamp(r.top, in.bottom, in.top);
    set_window_extent(r);
    // A window inside an empty window is empty (at the inherited origin); the
    // size is set directly, as the extent's last column or row before an
    // origin of INT_MIN does not exist.
    PX_Int_XY origin = window_origin(), size = window_size();
    if (in_size.x <= 0) {
        origin.x = in.left;
        size.x = 0;
    }
    if (in_size.y <= 0) {
        origin.y = in.bottom;
        size.y = 0;
    }
    if (in_size.x <= 0 || in_size.y <= 0) {
        set_window_origin(origin);
        set_window_size(size);
    }
}

bool PX_Renderer_Options::optimize(PX_Renderer_Options& above)
{
    if (!above.m_palette->is_set())
        return false;
    PX_Palette merged = palette();
    if (!merged.install(above.palette()))
        return false;
    above.m_palette->set(PX_Option_Value(merged));
    above.m_palette->unset();
    set_palette(merged);
    return true;
}
