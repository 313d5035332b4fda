#pragma once
// The FreeType font engine of the glyphkit14 bundle: measures and draws text
// with FreeType faces of the installed fonts, configured from the device of its
// renderer stack, sharing one process-wide font registry.

#include <ft2build.h>
#include FT_FREETYPE_H

#include "glyphkit14/FreeType_Font_Data.h"
#include "glyphkit14/FreeType_Font_Engine_Global_Data.h"
#include "fonts/PX_Text_Attribute_Record.h"
#include "glyphkit14/PathBuilder.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Font_Engine.h"
#include "pexal/PX_Font_Metrics.h"
#include "pexal/PX_Option.h"

class PX_Rendition;
class FreeType_Draw_Glyph_Impl;
struct OverrideRendererData;

// Device functions the glyph renderers hand glyphs to.
typedef void (*FreeType_Blit_Glyph_Func)(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                         PX_DCI_Point const* at, PX_RGB32 const* colour, int width, int rows,
                                         int pitch, unsigned char const* buffer);
typedef void (*FreeType_Distance_Transform_Func)(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                                 PX_DCI_Point const* corners, PX_RGB32 const* colour, int width,
                                                 int rows, int pitch, long key, unsigned char const* buffer);


class FreeType_Font_Engine_Data : public PX_Font_Engine_Data {
public:
    FreeType_Font_Engine_Data(PX_Renderer const& renderer, Font_Provider const* provider);
    FreeType_Font_Engine_Data(FreeType_Font_Engine_Data const& other);
    ~FreeType_Font_Engine_Data() override;

    FreeType_Font_Engine_Data* copy() const override;
    int establish_configuration() override;
    bool load_font(ZqFontHandle* handle) override;
    bool font_loaded(PX_Font const& font) const override;
    bool unload_font(ZqFontHandle* handle) override;
    ZqFontHandle* find_font(ZqFontDescriptor const& descriptor) override;
    ZqFontHandle* find_font(ZqFontDescriptor const& descriptor, bool& exact) override;
    PX_PtrList<PX_Directory> const& dir_list() const override;
    PX_PtrList<PX_Directory>& dir_list() override;
    void draw_3d_text(PX_Rendition const& rendition, PX_Point const& anchor, char const* text, int count) override;
    void draw_3d_text(PX_Rendition const& rendition, PX_Point const& anchor, wchar_t const* text, int count) override;
    void draw_2d_text(PX_Rendition const& rendition, PX_DCI_Point const& at, char const* text, int count) override;
    void draw_2d_text(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text,
                      int count) override;
    PX_Contour_Set get_char_outline(PX_Rendition const& rendition, wchar_t c, PX_Glyph_Metrics* metrics) override;
    bool get_font_design_metrics(PX_Rendition const& rendition, PX_Font_Metrics* metrics) override;
    bool get_font_metrics(PX_Rendition const& rendition, PX_Font_Metrics* metrics) override;
    bool get_character_placement(PX_Rendition const& rendition, unsigned short const* glyphs, int count,
                                 float* advances) override;
    bool get_character_widths(PX_Rendition const& rendition, unsigned short first, unsigned short last,
                              float* widths) override;
    bool get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text,
                         PX_Point* extent, bool exact, PX_Extent_Metrics* metrics) override;
    bool get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, char const* text, int count,
                         PX_Point* extent, bool exact, PX_Extent_Metrics* metrics) override;
    bool get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text, int count,
                         PX_Point* extent, bool exact, PX_Extent_Metrics* metrics) override;
    int find_glyph(PX_Rendition const& rendition, unsigned short code) override;

    // The extent worker on a sized face (the caller holds the font's lock):
    // (width, height, 0) in the units of the 26.6 size.
    PX_Point_D get_text_extent(PX_Rendition const& rendition, FreeType_Font* font, FT_Face face, wchar_t const* text,
                               int count, int size, PX_Point* box, PX_Extent_Metrics* metrics);
    FT_Matrix compute_transform(PX_Rendition const& rendition, FT_Face face, wchar_t const* text, int count, int,
                                PX_Point* box, double* fit, int size);
    bool should_draw_2d_text_as_bbox(float height) const;
    bool should_draw_2d_text_as_outline(PX_Face_Pattern pattern, FreeType_Draw_Glyph_Data const& context,
                                        FreeType_Draw_Glyph_Impl* own) const;
    static FT_ULong get_first_char_code_offset(FreeType_Font const& font, FT_Face const& face);
    FT_Vector get_text_spacing_delta(PX_Rendition const& rendition, FT_Face face, FT_Matrix& matrix, FT_Vector& pen);
    // Paints an 8-bit coverage bitmap through the bound renderer's 2DI image action.
    void draw_glyph_image(PX_Renderer_Data const& renderer, PX_Rendition const& rendition, PX_DCI_Point const& at,
                          FT_Bitmap const& bitmap);

    static void OverrideRenderer(void* engine, OverrideRendererData* data, PX_Renderer* renderer, bool flag);
    void doOverrideRenderer(OverrideRendererData* data, PX_Renderer* renderer, bool flag);

    // Whether mapping mode is in effect (option set and non-zero).
    bool mapping_mode() const;
    // The core's text attribute record of the option, null when none.
    PX_Text_Attribute_Record const* font_attributes() const;

    int resolution_x() const { return m_resolution_x; }
    int resolution_y() const { return m_resolution_y; }
    double twips_per_pixel_x() const { return m_twips_x; }
    double twips_per_pixel_y() const { return m_twips_y; }
    float backing_scale_factor() const { return m_backing_scale; }
    float inverse_backing_scale_factor() const { return m_inverse_backing_scale; }
    FreeType_Draw_Glyph_Funcs* draw_glyph_funcs() const { return m_draw_glyph_funcs; }
    FreeType_Blit_Glyph_Func blit_glyph_func() const { return m_blit; }
    FreeType_Distance_Transform_Func distance_transform_func() const { return m_distance; }

    static FreeType_Font_Engine_Global_Data m_global_data;

private:
    // The rendition's font as a FreeType font, or null.
    static FreeType_Font* font_of(PX_Rendition const& rendition);

    FreeType_Draw_Glyph_Funcs* m_draw_glyph_funcs = nullptr;
    FreeType_Blit_Glyph_Func m_blit = nullptr;
    FreeType_Distance_Transform_Func m_distance = nullptr;
    PX_Option* m_font_attributes = nullptr;
    PX_Option* m_mapping_mode = nullptr;
    int m_resolution_x = 72;
    int m_resolution_y = 72;
    double m_twips_x = 1440.0 / 72.0;
    double m_twips_y = 1440.0 / 72.0;
    float m_backing_scale = 1.0f;
    float m_inverse_backing_scale = 1.0f;
};

// The bundle's entry point.
extern "C" PX_Font_Engine_Data* PV_Font_Engine(PX_Renderer const& renderer,
                                               Morvane::Plandra::PAL::IFontProvider const* provider);
