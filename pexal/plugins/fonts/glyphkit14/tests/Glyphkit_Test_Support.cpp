#include "Glyphkit_Test_Support.h"

#include <cwchar>
#include <stdexcept>

#include "testing/Test_Fonts.h"

namespace gktest {

Morvane::Plandra::PAL::FontconfigFontProvider const& provider()
{
    static Morvane::Plandra::PAL::FontconfigFontProvider const* p = [] {
        cgtest::use_test_fonts();
        return new Morvane::Plandra::PAL::FontconfigFontProvider();
    }();
    return *p;
}

Face::Face(std::string const& path, long index)
{
    if (FT_Init_FreeType(&m_library) != 0 || FT_New_Face(m_library, path.c_str(), index, &m_face) != 0)
        throw std::runtime_error("cannot open " + path);
}

Face::~Face()
{
    if (m_face != nullptr)
        FT_Done_Face(m_face);
    FT_Done_FreeType(m_library);
}

std::string dejavu_sans()
{
    return (cgtest::dejavu_dir() / "DejaVuSans.ttf").string();
}

Engine_Fixture::Engine_Fixture(wchar_t const* full_name, int width, int height)
    : device(cgtest::Recording_Renderer::make(width, height, {})),
      engine(new FreeType_Font_Engine_Data(PX_Renderer(device.get()), &provider())),
      rendition(device.get())
{
    engine->establish();
    // A family holds several faces (Condensed, ExtraLight, ...): take the
    // face of exactly this full name.
    for (auto const& f : FreeType_Font_Engine_Data::m_global_data.loaded())
        if (std::wcscmp(f->full_name(), full_name) == 0)
            font = f.get();
    if (font == nullptr)
        throw std::runtime_error("test font missing");
    engine->load_font(font);
    rendition.writeable_text()->font = font;
    rendition.set_text_scale(20.0f);
}

Engine_Fixture::~Engine_Fixture() = default;

}  // namespace gktest
