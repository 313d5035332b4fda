// Text at integer screen points: the rendition's font names the font engine
// that draws it. The engine is pointed at the calling renderer for the length
// of the call and then back at the renderer it had before.

#include "pexal/PV_Standard_2D.h"
#include "pexal/PX_Attributes.h"
#include "pexal/PX_Font_Engine.h"
#include "pexal/PX_Rendition.h"

namespace {

// Points an engine at a renderer and back at its previous one (or at none)
// when the scope ends, however it ends.
class Engine_Renderer_Scope {
public:
    Engine_Renderer_Scope(PX_Font_Engine_Data& engine, PX_Renderer_Data const* renderer)
        : m_engine(engine), m_previous(engine.renderer())
    {
        m_engine.set_renderer(PX_Renderer(const_cast<PX_Renderer_Data*>(renderer)));
    }
    Engine_Renderer_Scope(Engine_Renderer_Scope const&) = delete;
    Engine_Renderer_Scope& operator=(Engine_Renderer_Scope const&) = delete;
    ~Engine_Renderer_Scope()
    {
        if (m_previous.empty())
            m_engine.set_renderer(nullptr);
        else
            m_engine.set_renderer(m_previous);
    }

private:
    PX_Font_Engine_Data& m_engine;
    PX_Renderer m_previous;  // holds the previous renderer while the engine lets go of it
};

// The engine of the rendition's font; null when the font is missing, is not a
// PX_Font or names no engine.
PX_Font_Engine_Data* font_engine_of(PX_Rendition const* rendition)
{
    auto const* const font = dynamic_cast<PX_Font const*>(rendition->text().font);
    return font != nullptr ? font->font_engine() : nullptr;
}

template <class C>
void draw_text(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_DCI_Point const* point,
               C const* text, int count)
{
    PX_Font_Engine_Data* const engine = font_engine_of(rendition);
    if (engine == nullptr)
        return;
    Engine_Renderer_Scope const scope(*engine, renderer);
    engine->draw_2d_text(*rendition, *point, text, count);
}

}  // namespace

void PV_Standard_Draw_2DI_Text(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                               PX_DCI_Point const* point, char const* text, int count)
{
    draw_text(renderer, rendition, point, text, count);
}

void PV_Standard_Draw_2DI_Text_Wide(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                    PX_DCI_Point const* point, wchar_t const* text, int count)
{
    draw_text(renderer, rendition, point, text, count);
}
