#pragma once
// Typed view on the options every renderer understands, created in an option
// table; plus the two establishing steps on such views: checkit (keep a window
// inside the window below) and optimize (merge a palette requested above).

#include "pexal/PX_Option.h"
#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Palette.h"
#include "pexal/PX_Types.h"

class PX_Renderer_Options {
public:
    // Adds the renderer options (with their defaults, global scope) to the table
    // and keeps pointers to the table's options.
    explicit PX_Renderer_Options(PX_Option_Table& table);
    PX_Renderer_Options(PX_Renderer_Options const&) = delete;
    PX_Renderer_Options& operator=(PX_Renderer_Options const&) = delete;

    bool alpha_blending() const;
    void set_alpha_blending(bool v);
    bool backing_store() const;
    void set_backing_store(bool v);
    PX_Bitonal_Format bitonal_format() const;
    void set_bitonal_format(PX_Bitonal_Format v);
    int buffer_depth() const;
    void set_buffer_depth(int v);
    int color_resolution() const;
    void set_color_resolution(int v);
    PX_Color_System color_system() const;
    void set_color_system(PX_Color_System v);
    bool double_buffer() const;
    void set_double_buffer(bool v);
    float line_thickness() const;
    void set_line_thickness(float v);
    bool local_coordinates() const;
    void set_local_coordinates(bool v);
    PX_Palette palette() const;
    void set_palette(PX_Palette const& v);
    float pattern_scale() const;
    void set_pattern_scale(float v);
    PX_Packing packing_order() const;
    void set_packing_order(PX_Packing v);
    float pixel_aspect() const;
    void set_pixel_aspect(float v);
    bool supports_complex_clip() const;
    void set_supports_complex_clip(bool v);
    PX_Int_XY window_origin() const;
    void set_window_origin(PX_Int_XY const& v);
    PX_Int_XY window_size() const;
    void set_window_size(PX_Int_XY const& v);

    // left = x, right = x + w - 1, bottom = y, top = y + h - 1 (saturated to 32 bits).
    PX_Int_Rectangle window_extent() const;
    // Origin (left, bottom), size (right - left + 1, top - bottom + 1), sizes below 0 made 0.
    void set_window_extent(PX_Int_Rectangle const& r);
    // The window at origin (0, 0).
    PX_Int_Rectangle local_extent() const;

    // Clips this window into the inherited one when both have origin and size set.
    void checkit(PX_Renderer_Options& inherited);
    // Installs the palette set above into this view's palette; true when merged.
    bool optimize(PX_Renderer_Options& above);

    // The options themselves (owned by the table).
    PX_Option* alpha_blending_option() const { return m_alpha_blending; }
    PX_Option* backing_store_option() const { return m_backing_store; }
    PX_Option* bitonal_format_option() const { return m_bitonal_format; }
    PX_Option* buffer_depth_option() const { return m_buffer_depth; }
    PX_Option* color_resolution_option() const { return m_color_resolution; }
    PX_Option* color_system_option() const { return m_color_system; }
    PX_Option* double_buffer_option() const { return m_double_buffer; }
    PX_Option* line_thickness_option() const { return m_line_thickness; }
    PX_Option* local_coordinates_option() const { return m_local_coordinates; }
    PX_Option* palette_option() const { return m_palette; }
    PX_Option* pattern_scale_option() const { return m_pattern_scale; }
    PX_Option* packing_order_option() const { return m_packing_order; }
    PX_Option* pixel_aspect_option() const { return m_pixel_aspect; }
    PX_Option* supports_complex_clip_option() const { return m_supports_complex_clip; }
    PX_Option* window_origin_option() const { return m_window_origin; }
    PX_Option* window_size_option() const { return m_window_size; }

private:
    PX_Option* m_alpha_blending;
    PX_Option* m_backing_store;
    PX_Option* m_bitonal_format;
    PX_Option* m_buffer_depth;
    PX_Option* m_color_resolution;
    PX_Option* m_color_system;
    PX_Option* m_double_buffer;
    PX_Option* m_line_thickness;
    PX_Option* m_local_coordinates;
    PX_Option* m_palette;
    PX_Option* m_pattern_scale;
    PX_Option* m_packing_order;
    PX_Option* m_pixel_aspect;
    PX_Option* m_supports_complex_clip;
    PX_Option* m_window_origin;
    PX_Option* m_window_size;
};
