// Test bundle: a font engine for the offscreen stack tests. Each character is
// drawn as a 3 x 5 pixel block through the renderer's integer triangle action.
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Font_Engine.h"
#include "pexal/PX_Option.h"
#include "pexal/PX_Rendition.h"

#define PX_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class Glyph_Kit : public PX_Font_Engine_Data {
public:
    Glyph_Kit(PX_Renderer const& r, Font_Provider const* p) : PX_Font_Engine_Data(r, p)
    {
        options().add(PX_Option(PX_String(L"Native Rasterization"), PX_Option_Enum::Local, false));
    }
    Glyph_Kit(Glyph_Kit const& other) : PX_Font_Engine_Data(other) {}
    Glyph_Kit* copy() const override { return new Glyph_Kit(*this); }

    int establish_configuration() override { return renderer() != nullptr ? 0 : 1; }
    bool load_font(ZqFontHandle*) override { return true; }
    bool font_loaded(PX_Font const&) const override { return true; }
    bool unload_font(ZqFontHandle*) override { return true; }
    ZqFontHandle* find_font(ZqFontDescriptor const& d) override { return font(d); }
    ZqFontHandle* find_font(ZqFontDescriptor const& d, bool& exact) override
    {
        exact = false;
        return font(d);
    }
    PX_PtrList<PX_Directory> const& dir_list() const override { return m_dirs; }
    PX_PtrList<PX_Directory>& dir_list() override { return m_dirs; }
    void draw_2d_text(PX_Rendition const& r, PX_DCI_Point const& at, char const*, int count) override { blocks(r, at, count); }
    void draw_2d_text(PX_Rendition const& r, PX_DCI_Point const& at, wchar_t const*, int count) override
    {
        blocks(r, at, count);
    }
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

private:
    void blocks(PX_Rendition const& r, PX_DCI_Point const& at, int count) const
    {
        PX_Renderer_Data const* const target = renderer();
        if (target == nullptr)
            return;
        for (int i = 0; i < count; ++i) {
            int const x = at.x + 4 * i;
            PX_DCI_Point const box[3] = {{x, at.y, 0}, {x + 2, at.y, 0}, {x, at.y + 4, 0}};
            PV_Call_Action<PX_Action::Draw_DCI_Polytriangle>(*target, &r, 3, box);
        }
    }

    PX_PtrList<PX_Directory> m_dirs{true};
};

}  // namespace

PX_BUNDLE_EXPORT PX_Font_Engine_Data* PV_Font_Engine(PX_Renderer const& renderer,
                                                    Morvane::Plandra::PAL::IFontProvider const* provider)
{
    return new Glyph_Kit(renderer, provider);
}
