#pragma once
// The device-context font engine: finds fonts through emulated device
// contexts, keeps the process-wide list of installed fonts, reports font
// metrics and glyphs, keeps an outline cache, and holds the raster path that
// turns text drawn into an offscreen bitmap into coloured dots. The PDF font
// engine derives from it.

#include <cstdint>
#include <list>
#include <vector>

#include "fonts/Device_Context_Options.h"
#include "pdfglyph14/Generic_Text.h"
#include "pexal/PX_Font_Engine.h"
#include "pexal/PX_Option.h"
#include "win32emu/GDI.h"

class PX_Rendition;

// A scratch buffer that only grows (to multiples of 16 bytes).
class TempBuff {
public:
    TempBuff() = default;
    TempBuff(TempBuff const&) = delete;
    TempBuff& operator=(TempBuff const&) = delete;
    ~TempBuff() { std::free(m_buffer); }
    // False when n bytes cannot be had.
    bool SetSize(std::size_t n);
    void* data() const { return m_buffer; }
    std::size_t capacity() const { return m_capacity; }

private:
    void* m_buffer = nullptr;
    std::size_t m_capacity = 0;
};

struct CachePolygon {
    int32_t count = 0;
    std::unique_ptr<PX_Point[]> points;
};

struct CacheNode {
    void const* font = nullptr;
    uint16_t character = 0;
    std::vector<std::unique_ptr<CachePolygon>> polygons;
    long size = -1;
    // 48, plus 16 + 12 per point for each polygon; computed once.
    long byte_size();
};

// Outlines by font and character, most recently used first, within a bound.
class Cache {
public:
    explicit Cache(long max_bytes) : m_max(max_bytes) {}
    void add(CacheNode* node);
    CacheNode* find(void const* font, uint16_t character);
    void set_max_memory(long bytes);
    long max_memory() const { return m_max; }
    long total() const { return m_total; }
    std::size_t count() const { return m_nodes.size(); }

private:
    void evict_back();
    std::list<std::unique_ptr<CacheNode>> m_nodes;
    long m_total = 0;
    long m_max;
};

class GDI_Font_Data : public PX_Counted {
public:
    GDI_Font_Data* copy() const override { return new GDI_Font_Data(*this); }
    bool outline = false;
    LOGFONTW logfont{};
    TEXTMETRICW textmetric{};
    int index = -1;
    uint32_t reserved[2] = {0, 0};

    // Metrics of the font on a context (its face selected there for the call).
    bool font_metrics(HDC context, PX_Font_Metrics* metrics) const;
};

class GDI_Font : public PX_Font {
public:
    GDI_Font(PX_Font_Engine_Data* engine, GDI_Font_Data* data) : m_engine(engine), m_data(data) {}
    GDI_Font_Data* data() const { return m_data.get(); }
    PX_Font_Engine_Data* engine() const { return m_engine; }

private:
    PX_Font_Engine_Data* m_engine;
    PX_Pointer<GDI_Font_Data> m_data;
};

class GDI_Font_Engine_Data;

// The selection of a font, colour, pattern, clip, mapping and transform into a
// context around a text operation. Nothing is selected on this platform: the
// operations keep the context as it is.
class GDI_Font_Rendition {
public:
    GDI_Font_Rendition(GDI_Font_Engine_Data* engine, GDI_Font const* font)
        : m_engine(engine), m_font(font != nullptr ? font->data() : nullptr)
    {
    }
    void set_map_rendition() {}
    void restore_map_rendition() {}
    void new_text_rendition() {}
    void restore_text_rendition() {}
    void new_color_rendition() {}
    void restore_color_rendition() {}
    void set_pattern_rendition() {}
    void restore_pattern_rendition() {}
    void set_clip_rendition() {}
    void restore_clip_rendition() {}
    bool new_transform_rendition() { return false; }
    void restore_transform_rendition() {}
    void new_draw_rendition()
    {
        new_text_rendition();
        new_color_rendition();
        set_clip_rendition();
    }
    void restore_draw_rendition()
    {
        restore_clip_rendition();
        restore_color_rendition();
        restore_text_rendition();
    }
    GDI_Font_Data const* font_data() const { return m_font.get(); }
    GDI_Font_Engine_Data* engine() const { return m_engine; }

private:
    GDI_Font_Engine_Data* m_engine;
    PX_Pointer<GDI_Font_Data> m_font;
    void* m_saved_font = nullptr;
    void* m_saved_colour = nullptr;
};

struct OverrideRendererData {
    PX_Renderer_Data* previous = nullptr;
    bool previous_active = false;
    bool active = false;
};

struct GDI_Font_Engine_Options : Device_Context_Font_Options {
    PX_Option* antialiasing_mode = nullptr;
};

class GDI_Font_Engine_Data : public PX_Font_Engine_Data {
public:
    GDI_Font_Engine_Data(PX_Renderer const& renderer, HDC context, HWND window, bool owns, Font_Provider const* provider);
    GDI_Font_Engine_Data(GDI_Font_Engine_Data const& other);
    ~GDI_Font_Engine_Data() override;

    GDI_Font_Engine_Data* copy() const override;
    int establish_configuration() override;
    void set_renderer(PX_Renderer const& renderer) override;
    void set_renderer(void* none) override { PX_Font_Engine_Data::set_renderer(none); }
    bool load_font(ZqFontHandle* handle) override;
    bool font_loaded(PX_Font const& font) const override;
    bool unload_font(ZqFontHandle* handle) override;
    ZqFontHandle* find_font(ZqFontDescriptor const& descriptor) override;
    ZqFontHandle* find_font(ZqFontDescriptor const& descriptor, bool& found) override;
    PX_PtrList<PX_Directory> const& dir_list() const override { return m_dir_list; }
    PX_PtrList<PX_Directory>& dir_list() override { return m_dir_list; }
    void draw_2d_text(PX_Rendition const&, PX_DCI_Point const&, char const*, int) override {}
    void draw_2d_text(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text, int count) override;
    PX_Contour_Set get_char_outline(PX_Rendition const& rendition, wchar_t c, PX_Glyph_Metrics* metrics) override;
    bool get_font_design_metrics(PX_Rendition const& rendition, PX_Font_Metrics* metrics) override;
    bool get_font_metrics(PX_Rendition const& rendition, PX_Font_Metrics* metrics) override;
    bool get_character_placement(PX_Rendition const&, unsigned short const*, int, float*) override { return false; }
    bool get_character_widths(PX_Rendition const&, unsigned short, unsigned short, float*) override { return false; }
    bool get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text, PX_Point* box,
                         bool flag, PX_Extent_Metrics* metrics) override;
    bool get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, char const* text, int count,
                         PX_Point* box, bool flag, PX_Extent_Metrics* metrics) override;
    bool get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text, int count,
                         PX_Point* box, bool flag, PX_Extent_Metrics* metrics) override;
    int find_glyph(PX_Rendition const& rendition, unsigned short character) override;

    void start_engine();
    HDC dc();
    Generic_Text* new_text_ptr(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text, int count);
    static GDI_Font* create_font(wchar_t const* face, wchar_t const* full_name, LOGFONTW const& logfont,
                                 TEXTMETRICW const& textmetric, int type_bits, PX_Font_Engine_Data* engine);
    void doOverrideRenderer(OverrideRendererData* data, PX_Renderer* renderer, bool on);
    static void OverrideRendererFunc(void* engine, OverrideRendererData* data, PX_Renderer* renderer, bool on);
    // The override renderer while active, else the bound one.
    PX_Renderer_Data* active_renderer() const;

    // Raster text as dots.
    void MakeBitmapForD3D();
    bool MakeD3DBitmap();
    void RemoveD3DBitmap();
    HDC D3DGetDC();
    void D3DReleaseDC();
    bool setupD3DRect(PX_Point const* corners);
    void twips_to_screen(int count, PX_Point const* in, PX_Point* out) const;
    void D3DClearBox();
    bool ClippedChecking(PX_Rendition const& rendition) const;
    void DrawTextureAsDots(PX_Rendition const& rendition, bool antialias, bool key_mode);
    void DrawFontAsTexture() {}
    void CheckBitmapOverride() {}

    GDI_Font_Engine_Options const& engine_options() const { return m_options; }
    Cache* cache() const { return m_cache.get(); }
    long cache_bytes() const { return m_cache_bytes; }
    HDC reference_context() const { return m_reference; }
    float max_text_height = 2147483648.0f;
    bool raster_mode = false;
    bool pending = false;
    uint32_t* pixels() const { return m_pixels; }
    int bitmap_width() const { return m_bitmap_width; }
    int bitmap_height() const { return m_bitmap_height; }
    PX_Int_Rectangle dirty() const { return PX_Int_Rectangle{m_dirty_left, m_dirty_right, m_dirty_bottom, m_dirty_top}; }
    bool twips_mapping() const { return m_twips_mapping; }

    static PX_PtrList<PX_Directory> m_dir_list;
    static int m_refcount;
    static bool m_constructed_font_list;

private:
    void add_options();
    void find_options();
    void register_installed_fonts();
    int option_int(PX_Option const* o, int fallback) const;
    bool option_bool(PX_Option const* o, bool fallback) const;
    float option_float(PX_Option const* o, float fallback) const;
    PX_Option const* renderer_option(PX_Renderer_Data const* r, wchar_t const* name) const;

    HDC m_reference;
    HDC m_memory = nullptr;
    HWND m_window;
    bool m_owns;
    int m_window_height_1 = 0;
    bool m_gdi_compatible = false;
    bool m_gdi_compatible_below = false;
    bool m_disable_clipping = false;
    bool m_started = false;
    float m_window_rect[4] = {0, 0, 0, 0};
    GDI_Font_Engine_Options m_options;
    float m_twips_x = 15.0f, m_twips_y = 15.0f, m_pixels_per_twip_x = 1 / 15.0f, m_pixels_per_twip_y = 1 / 15.0f;
    bool m_polygonize = true;
    bool m_force_tessellation = false;
    float m_resolution = 75.0f;
    float m_quality = 10.0f;
    bool m_twips_mapping = false;
    long m_cache_bytes = 0;
    std::unique_ptr<Cache> m_cache;
    bool m_override_active = false;
    PX_Renderer_Data* m_override = nullptr;
    // Raster text.
    HDC m_raster_context = nullptr;
    HDC m_bitmap_context = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    int m_bitmap_height = 0;
    int m_bitmap_width = 0;
    uint32_t* m_pixels = nullptr;
    int m_dirty_left = 0, m_dirty_top = -1, m_dirty_right = -1, m_dirty_bottom = 0;
    TempBuff m_dot_positions;
    TempBuff m_dot_colours;
};
