#pragma once
// Font engines: the abstract body from which every font-engine plug-in derives.
// It keeps the engine's renderer and option table, manages the engine's font
// folders, and owns one process-wide list of font handles that all engines share.
// A font-engine bundle exports PV_Font_Engine, which returns a new engine bound
// to a renderer.

#include "pexal/PX_File.h"
#include "pexal/PX_Object.h"
#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Types.h"
#include "pexal/ZqFontHandle.h"

#include <atomic>
#include <cstdint>

namespace Morvane::Plandra::PAL {
class IFontProvider;
}

class PX_Contour_Set;
class PX_Rendition;
// Metric records filled by the engines.
struct PX_Glyph_Metrics;
struct PX_Font_Metrics;
struct PX_Extent_Metrics;

class PX_Font_Engine_Data;

// The graphics interface's font handle: a ZqFontHandle that also names the font
// engine that made it (not counted), which the text actions draw through. An
// engine names itself when it adds the font to the shared list (the base does)
// or loads it; the base clears the name of listed fonts when their engine goes.
class PX_Font : public ZqFontHandle {
public:
    PX_Font() = default;
    PX_Font(PX_Font const&) = default;
    explicit PX_Font(ZqFontHandle const& handle) : ZqFontHandle(handle) {}
    PX_Font& operator=(PX_Font const&) = default;
    ~PX_Font() override;

    PX_Font_Engine_Data* font_engine() const { return m_font_engine; }
    void set_font_engine(PX_Font_Engine_Data* engine) { m_font_engine = engine; }

private:
    PX_Font_Engine_Data* m_font_engine = nullptr;
};

class PX_Font_Engine_Data : public PX_Counted {
public:
    typedef Morvane::Plandra::PAL::IFontProvider Font_Provider;

    // Binds the renderer (shared); the provider is not kept by the base.
    PX_Font_Engine_Data(PX_Renderer const& renderer, Font_Provider const* provider);
    // Shares the renderer and the second slot, copies the option table, and counts
    // as a live engine.
    PX_Font_Engine_Data(PX_Font_Engine_Data const& other);
    PX_Font_Engine_Data& operator=(PX_Font_Engine_Data const&) = delete;
    ~PX_Font_Engine_Data() override;

    PX_Font_Engine_Data* copy() const override = 0;
    virtual int establish_configuration();
    virtual void add_dir(wchar_t* path);
    // Folder iteration through a cursor of the caller's: any number may run at once.
    virtual PX_Directory* first_dir(void*& cursor) const;
    virtual PX_Directory* next_dir(void*& cursor) const;
    virtual PX_Directory* dir(void* cursor) const;
    // Appends the handle to the process-wide list (which takes ownership) and
    // returns its index; -1 for a null handle. A PX_Font that names no engine
    // yet is given this one.
    virtual int add_font(ZqFontHandle* handle);
    // First handle of the list whose descriptor equals the given one; null for none.
    virtual ZqFontHandle* font(ZqFontDescriptor descriptor) const;
    virtual void set_renderer(PX_Renderer const& renderer);
    virtual void set_renderer(void* none);
    virtual bool load_font(ZqFontHandle* handle) = 0;
    virtual bool font_loaded(PX_Font const& font) const = 0;
    virtual bool unload_font(ZqFontHandle* handle) = 0;
    virtual ZqFontHandle* find_font(ZqFontDescriptor const& descriptor) = 0;
    virtual ZqFontHandle* find_font(ZqFontDescriptor const& descriptor, bool& exact) = 0;
    virtual PX_PtrList<PX_Directory> const& dir_list() const = 0;
    virtual PX_PtrList<PX_Directory>& dir_list() = 0;
    // Projects the anchor through the rendition and draws at the rounded device
    // point; nothing when the anchor is clipped or behind the near limit.
    virtual void draw_3d_text(PX_Rendition const& rendition, PX_Point const& anchor, char const* text, int count);
    virtual void draw_3d_text(PX_Rendition const& rendition, PX_Point const& anchor, wchar_t const* text, int count);
    virtual void draw_2d_text(PX_Rendition const& rendition, PX_DCI_Point const& at, char const* text, int count) = 0;
    virtual void draw_2d_text(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text,
                              int count) = 0;
    virtual PX_Contour_Set get_char_outline(PX_Rendition const& rendition, wchar_t c, PX_Glyph_Metrics* metrics) = 0;
    virtual bool get_font_design_metrics(PX_Rendition const& rendition, PX_Font_Metrics* metrics) = 0;
    virtual bool get_font_metrics(PX_Rendition const& rendition, PX_Font_Metrics* metrics) = 0;
    virtual bool get_character_placement(PX_Rendition const& rendition, unsigned short const* glyphs, int count,
                                         float* advances) = 0;
    virtual bool get_character_widths(PX_Rendition const& rendition, unsigned short first, unsigned short last,
                                      float* widths) = 0;
    virtual bool get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text,
                                 PX_Point* extent, bool exact, PX_Extent_Metrics* metrics) = 0;
    virtual bool get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, char const* text, int count,
                                 PX_Point* extent, bool exact, PX_Extent_Metrics* metrics) = 0;
    virtual bool get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text,
                                 int count, PX_Point* extent, bool exact, PX_Extent_Metrics* metrics) = 0;
    virtual int find_glyph(PX_Rendition const& rendition, unsigned short code) = 0;

    // Calls establish_configuration and returns its result.
    int establish();

    PX_Renderer_Data* renderer() const { return m_renderer.get(); }
    PX_Counted* second_slot() const { return m_second.get(); }
    PX_Option_Table& options() { return *m_options; }
    PX_Option_Table const& options() const { return *m_options; }

    // Live engines of the process.
    // Count of live engines (constructions and copies, less destructions); the
    // last one to go empties the process-wide font list. Changed under that
    // list's lock.
    static std::atomic<int32_t> m_refcount;
    static int32_t live_engines();
    // Number of entries in the process-wide font list.
    static int font_count();

protected:
    PX_Pointer<PX_Renderer_Data> m_renderer;
    PX_Pointer<PX_Counted> m_second;
    PX_Pointer<PX_Option_Table> m_options;
};

// Rounds a projected text anchor coordinate: +0.5 from 0 up, -0.499999 below,
// then toward zero; values beyond the 32-bit range are clamped, a NaN gives 0.
int32_t PV_Round_Text_Coordinate(float v);

// Entry point of a font-engine bundle: a new engine (count 0) for the renderer.
typedef PX_Font_Engine_Data* (*PX_Font_Engine_Entry)(PX_Renderer const& renderer,
                                                     Morvane::Plandra::PAL::IFontProvider const* provider);
