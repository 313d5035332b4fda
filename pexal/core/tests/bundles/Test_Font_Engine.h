#pragma once
// The common part of the test font engines: fonts load and unload at once, a
// font is found in the shared list, the engine keeps its own directory list (a
// copy starts with an empty one) and knows no outlines, metrics or glyphs.
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Font_Engine.h"

class Test_Font_Engine : public PX_Font_Engine_Data {
public:
    using PX_Font_Engine_Data::PX_Font_Engine_Data;
    Test_Font_Engine(Test_Font_Engine const& other) : PX_Font_Engine_Data(other) {}

    bool load_font(ZqFontHandle*) override { return true; }
    bool unload_font(ZqFontHandle*) override { return true; }
    ZqFontHandle* find_font(ZqFontDescriptor const& d) override { return font(d); }
    PX_PtrList<PX_Directory> const& dir_list() const override { return m_dirs; }
    PX_PtrList<PX_Directory>& dir_list() override { return m_dirs; }
    PX_Contour_Set get_char_outline(PX_Rendition const&, wchar_t, PX_Glyph_Metrics*) override { return {}; }
    bool get_font_design_metrics(PX_Rendition const&, PX_Font_Metrics*) override { return false; }
    bool get_font_metrics(PX_Rendition const&, PX_Font_Metrics*) override { return false; }
    bool get_character_placement(PX_Rendition const&, unsigned short const*, int, float*) override { return false; }
    bool get_character_widths(PX_Rendition const&, unsigned short, unsigned short, float*) override { return false; }
    bool get_text_extent(PX_Rendition const&, PX_DCI_Point const&, wchar_t const*, PX_Point*, bool,
                         PX_Extent_Metrics*) override
    {
        return false;
    }
    bool get_text_extent(PX_Rendition const&, PX_DCI_Point const&, char const*, int, PX_Point*, bool,
                         PX_Extent_Metrics*) override
    {
        return false;
    }
    bool get_text_extent(PX_Rendition const&, PX_DCI_Point const&, wchar_t const*, int, PX_Point*, bool,
                         PX_Extent_Metrics*) override
    {
        return false;
    }
    int find_glyph(PX_Rendition const&, unsigned short) override { return 0; }

protected:
    PX_PtrList<PX_Directory> m_dirs{true};
};
