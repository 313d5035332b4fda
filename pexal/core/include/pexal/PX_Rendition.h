#pragma once
// The rendition: per-draw state handed to every drawing action. A rendition is a
// value handle over one shared net body, which holds seven shared attribute
// records. Copying a rendition copies one pointer; a modifier copies at most the
// net body and the one record it changes (copy on write), and every body it
// writes draws a new serial id, which is how caches notice a change.

#include "pexal/PX_Attributes.h"
#include "pexal/PX_Fog.h"
#include "pexal/PX_Light.h"
#include "pexal/PX_Material.h"
#include "pexal/PX_Object.h"
#include "pexal/PX_Transform.h"
#include "pexal/PX_Types.h"

#include <cstdint>

class PX_Renderer;
class PX_Renderer_Data;

// One colour as asked for and as the device will show it.
struct PX_Driver_Color {
    PX_RGB32 rgb;        // the colour asked for
    int32_t index;       // palette index of the renderer, -1 for none
    PX_RGB32 device_rgb; // the colour the device shows

    // Palette matching: rgb and device_rgb take the value; with a renderer the
    // index is the palette's closest match and device_rgb its entry.
    void set_rgb(PX_RGB32 value, PX_Renderer_Data const* renderer, bool match_flag);
    void set_rgb(PX_RGB32 value, PX_Renderer_Data const* renderer) { set_rgb(value, renderer, false); }
    // By index: rgb = value, index = index, device_rgb = the palette entry (0
    // without a renderer). An index outside the palette is refused (false).
    bool set_rgb(PX_RGB32 value, int index, PX_Renderer_Data const* renderer);
    // By index: rgb and device_rgb both the palette entry. Refused like set_rgb.
    bool set_index(int index, PX_Renderer_Data const* renderer);

    friend bool operator==(PX_Driver_Color const&, PX_Driver_Color const&) = default;
};
static_assert(sizeof(PX_Driver_Color) == 12);

// Number of palette entries an index may address.
inline constexpr int PX_Driver_Color_Palette_Size = 256;

class PX_Color_Data : public PX_Counted {
public:
    PX_Color_Data();
    PX_Color_Data(PX_Color_Data const& other) = default;
    PX_Color_Data& operator=(PX_Color_Data const&) = delete;
    ~PX_Color_Data() override;
    PX_Color_Data* copy() const override;

    PX_Driver_Color front;
    PX_Driver_Color back;
    PX_Driver_Color contrast;
    PX_Driver_Color background;
    PX_Shader front_shader;
    PX_Shader back_shader;
    PX_Light_Set lights;
    bool flags[2];  // carried and copied
    PX_Fog fog;
};

class PX_Net_Data : public PX_Counted {
public:
    explicit PX_Net_Data(PX_Renderer_Data const* renderer);
    PX_Net_Data(PX_Net_Data const& other) = default;
    PX_Net_Data& operator=(PX_Net_Data const&) = delete;
    ~PX_Net_Data() override;
    PX_Net_Data* copy() const override;

    PX_Pointer<PX_Transform_Data> transform;
    PX_Pointer<PX_Color_Data> colors;
    PX_Pointer<PX_Line_Data> line;
    PX_Pointer<PX_Face_Data> face;
    PX_Pointer<PX_Marker_Data> marker;
    PX_Pointer<PX_Text_Attribute_Data> text;
    PX_Pointer<PX_Misc_Data> misc;
};

class PX_Rendition {
public:
    explicit PX_Rendition(PX_Renderer_Data const* renderer);
    explicit PX_Rendition(PX_Renderer const& renderer);
    PX_Rendition(PX_Rendition const&) = default;
    PX_Rendition(PX_Rendition&&) = default;
    PX_Rendition& operator=(PX_Rendition const&) = default;
    PX_Rendition& operator=(PX_Rendition&&) = default;
    ~PX_Rendition();

    // ---- Bodies (read access never copies) ----
    PX_Net_Data const* data() const { return m_net.get(); }
    PX_Net_Data const* operator->() const { return m_net.get(); }
    PX_Transform_Data const& transform() const { return *m_net->transform; }
    PX_Color_Data const& colors() const { return *m_net->colors; }
    PX_Line_Data const& line() const { return *m_net->line; }
    PX_Face_Data const& face() const { return *m_net->face; }
    PX_Marker_Data const& marker() const { return *m_net->marker; }
    PX_Text_Attribute_Data const& text() const { return *m_net->text; }
    PX_Misc_Data const& misc() const { return *m_net->misc; }
    PX_Renderer_Data const* renderer() const { return m_net->transform->renderer; }

    // The modify step for fields without a setter: the net body, then the record,
    // each copied when shared unless in_place, otherwise given a new serial id.
    PX_Net_Data* writeable(bool in_place = false) { return m_net.writeable(in_place); }
    PX_Transform_Data* writeable_transform(bool in_place = false);
    PX_Color_Data* writeable_colors(bool in_place = false);
    PX_Line_Data* writeable_line(bool in_place = false);
    PX_Face_Data* writeable_face(bool in_place = false);
    PX_Marker_Data* writeable_marker(bool in_place = false);
    PX_Text_Attribute_Data* writeable_text(bool in_place = false);
    PX_Misc_Data* writeable_misc(bool in_place = false);

    // ---- Colours ----
    void set_front_color(PX_RGB32 const& rgb, bool in_place = false);
    void set_back_color(PX_RGB32 const& rgb, bool in_place = false);
    void set_contrast_color(PX_RGB32 const& rgb, bool in_place = false);
    void set_background_color(PX_RGB32 const& rgb, bool in_place = false);
    void set_color(PX_RGB32 const& rgb, bool in_place, bool match_flag);
    void set_color(PX_RGB32 const& rgb, bool in_place = false);
    // Index forms: an index outside the palette (0 to 255) is refused and
    // changes nothing.
    void set_front_color(PX_RGB32 const& rgb, int index, bool in_place);
    void set_back_color(PX_RGB32 const& rgb, int index, bool in_place);
    void set_contrast_color(PX_RGB32 const& rgb, int index, bool in_place);
    void set_background_color(PX_RGB32 const& rgb, int index, bool in_place);
    void set_color(PX_RGB32 const& rgb, int index, bool in_place);
    void set_front_color_index(int index, bool in_place = false);
    void set_back_color_index(int index, bool in_place = false);
    void set_contrast_color_index(int index, bool in_place = false);
    void set_background_color_index(int index, bool in_place = false);
    void set_color_index(int index, bool in_place = false);

    void swap_contrast_color();
    void swap_backface_color();
    // Solid line of the weight, no face displacement, and (unless the line
    // record keeps the face pattern) solid faces with pattern mode 0.
    void use_plain_form(int weight);

    // ---- Transform and clipping ----
    void renew_renderer(PX_Renderer_Data const* renderer, bool in_place = false);
    void set_viewport(PX_Int_Rectangle const& r, bool in_place = false);
    void set_camera(PX_Camera const& c, bool in_place = false);
    void set_modelling_matrix(PX_Matrix const& m, bool in_place = false);
    void set_handedness(PX_Handedness const& h, bool in_place = false);
    void set_hard_clip(PX_Int_Rectangle const& r, bool in_place = false);
    void set_hard_clip_unrestricted(PX_Int_Rectangle const& r, bool in_place = false);
    void restrict_hard_clip(PX_Int_Rectangle const& r, bool in_place = false);
    void reset_hard_clip(bool in_place = false);
    void set_complex_clip(PX_Contour_Set const& s, bool in_place = false);
    void set_complex_clip(void* none, bool in_place = false);

    // Cache queries: they fill caches in the current bodies without copying them
    // (the results are derived data) and must not run on one body from two
    // threads at once.
    PX_Contour_Set const& shifted_complex_clip() const;
    void validate_hard_complex_clip() const;
    PX_Matrix const& object_to_projected() const;

    // ---- Attributes (each returns at once when the value is already set) ----
    // A code outside 0..36 is refused.
    void set_line_pattern(PX_Line_Pattern p, bool in_place = false);
    void set_line_cap(PX_Line_Cap c, bool in_place = false);
    void set_line_join(PX_Line_Join j, bool in_place = false);
    void set_line_type(PX_Line_Type_Set const& t, bool in_place = false);
    // A code outside 0..194 is refused.
    void set_face_pattern(PX_Face_Pattern p, bool in_place = false);
    void set_face_pattern(PX_Fill_Pattern const& f, bool in_place = false);
    void set_face_pattern(PX_Hatch_Pattern const& h, bool in_place = false);
    void set_marker_symbol(PX_Marker_Symbol m, bool in_place = false);
    void set_text_scale(float s, bool in_place = false);
    void set_text_spacing(float s, bool in_place = false);
    void set_text_rotation(float r, bool in_place = false);
    void set_lighting_interpolation(PX_Interpolation_Level l, bool in_place = false);
    void set_logical_transformation(bool b, bool in_place = false);
    void set_advanced_options(PX_Advanced_Options const& o, bool in_place = false);
    // Both shader slots share the shader's body (an empty handle empties both).
    void set_shader(PX_Shader const& s, bool in_place = false);

    PX_Face_Pattern face_pattern() const { return m_net->face->face_pattern; }
    PX_Fill_Pattern const& fill_pattern() const { return m_net->face->fill_pattern; }
    PX_Int_XY const& fill_pattern_offset() const { return m_net->misc->fill_pattern_offset; }
    PX_Mixing_Mode mixing_mode() const { return m_net->misc->mixing_mode; }
    PX_Pattern_Mode pattern_mode() const { return m_net->misc->pattern_mode; }
    PX_Advanced_Options advanced_options() const { return m_net->misc->advanced_options; }
    PX_RGB32 contrast_color() const { return m_net->colors->contrast.rgb; }

private:
    template <class Record>
    Record* writeable_record(PX_Pointer<Record> PX_Net_Data::*field, bool in_place);

    PX_Pointer<PX_Net_Data> m_net;
};
