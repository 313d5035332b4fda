// Test bundle: a font engine for the offscreen stack tests. Each character is
// drawn as a 3 x 5 pixel block through the renderer's integer triangle action.
#include "Test_Font_Engine.h"
#include "pexal/PX_Option.h"
#include "pexal/PX_Rendition.h"

#define PX_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class Glyph_Kit : public Test_Font_Engine {
public:
    Glyph_Kit(PX_Renderer const& r, Font_Provider const* p) : Test_Font_Engine(r, p)
    {
        options().add(PX_Option(PX_String(L"Native Rasterization"), PX_Option_Enum::Local, false));
    }
    Glyph_Kit(Glyph_Kit const& other) : Test_Font_Engine(other) {}
    Glyph_Kit* copy() const override { return new Glyph_Kit(*this); }

    int establish_configuration() override { return renderer() != nullptr ? 0 : 1; }
    bool font_loaded(PX_Font const&) const override { return true; }
    using Test_Font_Engine::find_font;
    ZqFontHandle* find_font(ZqFontDescriptor const& d, bool& exact) override
    {
        exact = false;
        return font(d);
    }
    void draw_2d_text(PX_Rendition const& r, PX_DCI_Point const& at, char const*, int count) override { blocks(r, at, count); }
    void draw_2d_text(PX_Rendition const& r, PX_DCI_Point const& at, wchar_t const*, int count) override
    {
        blocks(r, at, count);
    }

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
};

}  // namespace

PX_BUNDLE_EXPORT PX_Font_Engine_Data* PV_Font_Engine(PX_Renderer const& renderer,
                                                    Morvane::Plandra::PAL::IFontProvider const* provider)
{
    return new Glyph_Kit(renderer, provider);
}
