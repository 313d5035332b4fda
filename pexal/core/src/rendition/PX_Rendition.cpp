#include "pexal/PX_Rendition.h"

#include "pexal/PX_Renderer.h"
#include "rendition_support.h"

#include <cmath>
#include <utility>

// ---- Driver colours ---------------------------------------------------------

void PX_Driver_Color::set_rgb(PX_RGB32 value, PX_Renderer_Data const* renderer, bool match_flag)
{
    rgb = value;
    device_rgb = value;
    if (renderer == nullptr) {
        index = -1;
        return;
    }
    PX_Palette const palette = PV_Renderer_Palette(renderer);
    index = palette.closest_match(value, match_flag);
    if (index != -1)
        device_rgb = palette.color(index);
}

static bool valid_palette_index(int index) { return index >= 0 && index < PX_Driver_Color_Palette_Size; }

static PX_RGB32 palette_entry(int index, PX_Renderer_Data const* renderer)
{
    if (renderer == nullptr)
        return PX_RGB32(0u);
    return PV_Renderer_Palette(renderer).color(index);
}

bool PX_Driver_Color::set_rgb(PX_RGB32 value, int i, PX_Renderer_Data const* renderer)
{
    if (!valid_palette_index(i))
        return false;
    rgb = value;
    index = i;
    device_rgb = palette_entry(i, renderer);
    return true;
}

bool PX_Driver_Color::set_index(int i, PX_Renderer_Data const* renderer)
{
    if (!valid_palette_index(i))
        return false;
    index = i;
    rgb = device_rgb = palette_entry(i, renderer);
    return true;
}

// ---- Records ----------------------------------------------------------------

PX_Color_Data::PX_Color_Data()
    : front{PX_RGB32(0xFF000000u), -1, PX_RGB32(0xFF000000u)},
      back{PX_RGB32(0xFF000000u), -1, PX_RGB32(0xFF000000u)},
      contrast{PX_RGB32(0xFFFFFFFFu), -1, PX_RGB32(0xFFFFFFFFu)},
      background{PX_RGB32(0xFFFFFFFFu), -1, PX_RGB32(0xFFFFFFFFu)},
      front_shader(PX_Basic_Material()),
      back_shader(front_shader),
      lights(),
      flags{false, true},
      fog()
{
}

PX_Color_Data::~PX_Color_Data() = default;

PX_Color_Data* PX_Color_Data::copy() const { return new PX_Color_Data(*this); }

PX_Net_Data::PX_Net_Data(PX_Renderer_Data const* renderer)
    : transform(new PX_Transform_Data(renderer)),
      colors(new PX_Color_Data()),
      line(new PX_Line_Data()),
      face(new PX_Face_Data()),
      marker(new PX_Marker_Data()),
      text(new PX_Text_Attribute_Data()),
      misc(new PX_Misc_Data())
{
}

// The handles are released last field first.
PX_Net_Data::~PX_Net_Data()
{
    misc.release();
    text.release();
    marker.release();
    face.release();
    line.release();
    colors.release();
    transform.release();
}

PX_Net_Data* PX_Net_Data::copy() const { return new PX_Net_Data(*this); }

// ---- The handle -------------------------------------------------------------

PX_Rendition::PX_Rendition(PX_Renderer_Data const* renderer) : m_net(new PX_Net_Data(renderer))
{
    set_front_color(PX_RGB32(0xFF000000u), false);
    set_back_color(PX_RGB32(0xFF000000u), false);
    set_contrast_color(PX_RGB32(0xFFFFFFFFu), false);
    set_background_color(PX_RGB32(0xFFFFFFFFu), false);
}

PX_Rendition::PX_Rendition(PX_Renderer const& renderer) : PX_Rendition(renderer.data()) {}

PX_Rendition::~PX_Rendition() = default;

template <class Record>
Record* PX_Rendition::writeable_record(PX_Pointer<Record> PX_Net_Data::*field, bool in_place)
{
    PX_Net_Data* const net = m_net.writeable(in_place);
    return (net->*field).writeable(in_place);
}

PX_Transform_Data* PX_Rendition::writeable_transform(bool in_place)
{
    return writeable_record(&PX_Net_Data::transform, in_place);
}
PX_Color_Data* PX_Rendition::writeable_colors(bool in_place)
{
    return writeable_record(&PX_Net_Data::colors, in_place);
}
PX_Line_Data* PX_Rendition::writeable_line(bool in_place) { return writeable_record(&PX_Net_Data::line, in_place); }
PX_Face_Data* PX_Rendition::writeable_face(bool in_place) { return writeable_record(&PX_Net_Data::face, in_place); }
PX_Marker_Data* PX_Rendition::writeable_marker(bool in_place)
{
    return writeable_record(&PX_Net_Data::marker, in_place);
}
PX_Text_Attribute_Data* PX_Rendition::writeable_text(bool in_place)
{
    return writeable_record(&PX_Net_Data::text, in_place);
}
PX_Misc_Data* PX_Rendition::writeable_misc(bool in_place) { return writeable_record(&PX_Net_Data::misc, in_place); }

// ---- Colours ----------------------------------------------------------------

void PX_Rendition::set_front_color(PX_RGB32 const& rgb, bool in_place)
{
    PX_Renderer_Data const* const r = renderer();
    writeable_colors(in_place)->front.set_rgb(rgb, r);
}

void PX_Rendition::set_back_color(PX_RGB32 const& rgb, bool in_place)
{
    PX_Renderer_Data const* const r = renderer();
    writeable_colors(in_place)->back.set_rgb(rgb, r);
}

void PX_Rendition::set_contrast_color(PX_RGB32 const& rgb, bool in_place)
{
    PX_Renderer_Data const* const r = renderer();
    writeable_colors(in_place)->contrast.set_rgb(rgb, r);
}

void PX_Rendition::set_background_color(PX_RGB32 const& rgb, bool in_place)
{
    PX_Renderer_Data const* const r = renderer();
    writeable_colors(in_place)->background.set_rgb(rgb, r);
}

void PX_Rendition::set_color(PX_RGB32 const& rgb, bool in_place, bool match_flag)
{
    PX_Renderer_Data const* const r = renderer();
    PX_Color_Data* const c = writeable_colors(in_place);
    c->front.set_rgb(rgb, r, match_flag);
    c->back = c->front;
}

void PX_Rendition::set_color(PX_RGB32 const& rgb, bool in_place) { set_color(rgb, in_place, false); }

// The index forms check the index before any body is copied, so a refused
// call changes neither bodies nor serial ids.
#define PX_INDEX_SETTER(name, member)                                                    \
    void PX_Rendition::name(PX_RGB32 const& rgb, int index, bool in_place)               \
    {                                                                                    \
        if (!valid_palette_index(index))                                                 \
            return;                                                                      \
        PX_Renderer_Data const* const r = renderer();                                    \
        writeable_colors(in_place)->member.set_rgb(rgb, index, r);                       \
    }
PX_INDEX_SETTER(set_front_color, front)
PX_INDEX_SETTER(set_back_color, back)
PX_INDEX_SETTER(set_contrast_color, contrast)
PX_INDEX_SETTER(set_background_color, background)
#undef PX_INDEX_SETTER

void PX_Rendition::set_color(PX_RGB32 const& rgb, int index, bool in_place)
{
    if (!valid_palette_index(index))
        return;
    PX_Renderer_Data const* const r = renderer();
    PX_Color_Data* const c = writeable_colors(in_place);
    c->front.set_rgb(rgb, index, r);
    c->back = c->front;
}

#define PX_INDEX_ONLY_SETTER(name, member)                                               \
    void PX_Rendition::name(int index, bool in_place)                                    \
    {                                                                                    \
        if (!valid_palette_index(index))                                                 \
            return;                                                                      \
        PX_Renderer_Data const* const r = renderer();                                    \
        writeable_colors(in_place)->member.set_index(index, r);                          \
    }
PX_INDEX_ONLY_SETTER(set_front_color_index, front)
PX_INDEX_ONLY_SETTER(set_back_color_index, back)
PX_INDEX_ONLY_SETTER(set_contrast_color_index, contrast)
PX_INDEX_ONLY_SETTER(set_background_color_index, background)
#undef PX_INDEX_ONLY_SETTER

void PX_Rendition::set_color_index(int index, bool in_place)
{
    if (!valid_palette_index(index))
        return;
    PX_Renderer_Data const* const r = renderer();
    PX_Color_Data* const c = writeable_colors(in_place);
    c->front.set_index(index, r);
    c->back = c->front;
}

void PX_Rendition::swap_contrast_color()
{
    PX_Color_Data* const c = writeable_colors(false);
    std::swap(c->front, c->contrast);
}

void PX_Rendition::swap_backface_color()
{
    PX_Color_Data* const c = writeable_colors(false);
    std::swap(c->front, c->back);
    PX_Shader const front = c->front_shader;
    c->front_shader = c->back_shader;
    c->back_shader = front;
}

void PX_Rendition::use_plain_form(int weight)
{
    PX_Line_Data* const line = writeable_line(false);
    line->line_pattern = 0;
    line->line_weight = weight;
    bool const keep_face = line->keep_face_pattern;
    writeable_face(false)->face_displacement = 0;
    if (!keep_face) {
        m_net->face->face_pattern = 64;
        writeable_misc(false)->pattern_mode = 0;
    }
}

void PX_Rendition::set_shader(PX_Shader const& s, bool in_place)
{
    PX_Color_Data* const c = writeable_colors(in_place);
    c->back_shader = s;
    c->front_shader = c->back_shader;
}
