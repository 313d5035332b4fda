#pragma once
// The system font engine: draws and measures text with the system's text
// services (the CoreText layer) on the graphics context its device names, and
// the process-wide system font registry that makes its fonts.

#include <list>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

#include "coretext/CoreText.h"
#include "fonts/Device_Context_Options.h"
#include "fonts/PX_Text_Attribute_Record.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_File.h"
#include "pexal/PX_Font_Engine.h"
#include "pexal/PX_Font_Metrics.h"
#include "pexal/PX_Option.h"

// The font data of a system font: the system font (released by the registry).
class Osglyph14_Data : public PX_Counted {
public:
    explicit Osglyph14_Data(CTFontRef font = nullptr) : font(font) {}
    Osglyph14_Data* copy() const override { return new Osglyph14_Data(font); }
    CTFontRef font;
};

// A font handle of the system font engine.
class Osglyph14 : public PX_Font {
public:
    Osglyph14() : m_data(new Osglyph14_Data()) {}
    ~Osglyph14() override = default;
    Osglyph14_Data* data() const { return m_data.get(); }

private:
    PX_Pointer<Osglyph14_Data> m_data;
};

class Osglyph14_Global_Data {
public:
    Osglyph14_Global_Data();
    Osglyph14_Global_Data(Osglyph14_Global_Data const&) = delete;
    Osglyph14_Global_Data& operator=(Osglyph14_Global_Data const&) = delete;
    ~Osglyph14_Global_Data();

    void register_fonts();
    // Registers the files of these folders (their own files, not those of
    // sub-folders), appending the folders to the list.
    void register_fonts(std::list<std::wstring> const& paths);
    void unregister_fonts();
    Osglyph14* find_font_ref(ZqFontDescriptor const& descriptor);
    Osglyph14* find_font(ZqFontDescriptor const& descriptor) { return find_font_ref(descriptor); }
    Osglyph14* find_font(ZqFontDescriptor const& descriptor, bool&) { return find_font_ref(descriptor); }
    Osglyph14* create_osglyph14(ZqFontDescriptor const& descriptor);
    ZqFontHandle* load_font(ZqFontHandle* font) { return font; }
    bool unload_font(ZqFontHandle*) { return true; }
    bool font_loaded(PX_Font const&) const { return true; }

    PX_PtrList<PX_Directory> folders{true};
    std::vector<std::unique_ptr<Osglyph14>> fonts;
    CFMutableArrayRef registered = nullptr;
};

// Handles of the eleven options the engine shares with the device-context engine.
typedef Device_Context_Font_Options Osglyph14_Engine_Options;

// The font substitution callback of "PLDR Set ZUPLogPtr": asked-for full
// name, then the full name of the font the system drew with.
typedef void (*Osglyph14_Font_Log)(wchar_t const* asked, wchar_t const* used);

class Osglyph14_Engine_Data : public PX_Font_Engine_Data {
public:
    Osglyph14_Engine_Data(PX_Renderer const& renderer, Font_Provider const* provider);
    Osglyph14_Engine_Data(Osglyph14_Engine_Data const& other);
    ~Osglyph14_Engine_Data() override;

    Osglyph14_Engine_Data* copy() const override;
    int establish_configuration() override { return 0; }
    void set_renderer(PX_Renderer const& renderer) override;
    void set_renderer(void* none) override { PX_Font_Engine_Data::set_renderer(none); }
    bool load_font(ZqFontHandle* handle) override;
    bool font_loaded(PX_Font const& font) const override;
    bool unload_font(ZqFontHandle* handle) override;
    ZqFontHandle* find_font(ZqFontDescriptor const& descriptor) override;
    ZqFontHandle* find_font(ZqFontDescriptor const& descriptor, bool& exact) override;
    PX_PtrList<PX_Directory> const& dir_list() const override;
    PX_PtrList<PX_Directory>& dir_list() override;
    void draw_2d_text(PX_Rendition const& rendition, PX_DCI_Point const& at, char const* text, int count) override;
    void draw_2d_text(PX_Rendition const& rendition, PX_DCI_Point const& pen, wchar_t const* text,
                      int count) override;
    void draw_2d_text(PX_Rendition const&, PX_DCI_Point const&, unsigned short const*, int) {}
    PX_Contour_Set get_char_outline(PX_Rendition const&, wchar_t, PX_Glyph_Metrics*) override { return {}; }
    PX_Contour_Set get_char_outline(PX_Rendition const&, unsigned short, PX_Glyph_Metrics*) { return {}; }
    bool get_font_design_metrics(PX_Rendition const& rendition, PX_Font_Metrics* metrics) override;
    bool get_font_metrics(PX_Rendition const&, PX_Font_Metrics*) override { return false; }
    bool get_character_placement(PX_Rendition const&, unsigned short const*, int, float*) override { return false; }
    bool get_character_widths(PX_Rendition const&, unsigned short, unsigned short, float*) override { return false; }
    bool get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text, PX_Point* box,
                         bool flag, PX_Extent_Metrics* metrics) override;
    bool get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, char const* text, int count,
                         PX_Point* box, bool flag, PX_Extent_Metrics* metrics) override;
    bool get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text, int count,
                         PX_Point* box, bool flag, PX_Extent_Metrics* metrics) override;
    bool get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, char const* text, PX_Point* box,
                         bool flag, PX_Extent_Metrics* metrics);
    int find_glyph(PX_Rendition const& rendition, unsigned short glyph) override;
    void start_engine() {}

    // The members the drawing is made of.
    CGContextRef GC() const;
    CTFontRef CTFontCreateWithRendition(PX_Rendition const& rendition, CGFloat sx, CGFloat sy) const;
    double GetCTFontSize(PX_Rendition const& rendition) const;
    CGFontRef CGFontCreateWithRendition(PX_Rendition const& rendition) const;
    static CGColorRef CGColorCreateWithRGB32(PX_RGB32 colour);
    CFAttributedStringRef create_attributed_text(PX_Rendition const& rendition, wchar_t const* text, int count) const;
    CTLineRef create_text_line(PX_Rendition const& rendition, wchar_t const* text, int count) const;
    CFAttributedStringRef apply_text_tracking(PX_Rendition const& rendition, CTFontRef font,
                                              CFAttributedStringRef s) const;
    static CGSize get_text_spacing_delta(CTFontRef font, float spacing);
    static CFAttributedStringRef apply_bidirectional_text(PX_Rendition const& rendition, CFAttributedStringRef s);
    double* compute_text_attributes(PX_Rendition const& rendition, CFAttributedStringRef s) const;
    CFAttributedStringRef apply_text_width_factor(PX_Rendition const& rendition, float w,
                                                  CFAttributedStringRef s) const;
    static void set_clip_path(PX_Rendition const& rendition, CGContextRef ctx);
    void apply_coordinate_transformation(PX_DCI_Point const& pen, CFAttributedStringRef s, double const* fit,
                                         CGContextRef ctx) const;
    void draw_text_line(CFAttributedStringRef s, CGContextRef ctx) const;
    static void log_font_changed(CTLineRef line, CFAttributedStringRef s, Osglyph14_Font_Log log);

    PX_Text_Attribute_Record const* font_attributes() const;
    Osglyph14_Engine_Options const& engine_options() const { return m_options; }

    // The process-wide registry, made on first use.
    static Osglyph14_Global_Data& s_global_data();
    static std::recursive_mutex& lock();

private:
    void find_options();

    Osglyph14_Engine_Options m_options;
    PX_Option* m_font_attributes = nullptr;
};

extern "C" PX_Font_Engine_Data* PV_Font_Engine(PX_Renderer const& renderer,
                                               Morvane::Plandra::PAL::IFontProvider const* provider);
