#pragma once
// Shared pieces of the FreeType engine tests: the tests' own fonts, the
// process registry filled once from them, FreeType faces opened directly as
// the oracle, and engines bound to recording devices.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

#include "glyphkit14/FreeType_Font_Engine_Data.h"
#include "pal/IFontProvider.h"
#include "pexal/PX_Rendition.h"
#include "testing/Recording_Renderer.h"
#include "testing/Test_Fonts.h"

namespace gktest {

// The provider over the tests' fontconfig file (made on first use).
Morvane::Plandra::PAL::FontconfigFontProvider const& provider();

// A FreeType face opened directly, closed with the object.
class Face {
public:
    Face(std::string const& path, long index = 0);
    ~Face();
    Face(Face const&) = delete;
    Face& operator=(Face const&) = delete;
    FT_Face get() const { return m_face; }
    FT_Face operator->() const { return m_face; }
    FT_Library library() const { return m_library; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

std::string dejavu_sans();

// A recording device, an established FreeType engine bound to it and a
// rendition using a registered font.
struct Engine_Fixture {
    explicit Engine_Fixture(wchar_t const* full_name = L"DejaVu Sans Book", int width = 400, int height = 200);
    ~Engine_Fixture();

    PX_Pointer<cgtest::Recording_Renderer> device;
    PX_Pointer<FreeType_Font_Engine_Data> engine;
    FreeType_Font* font = nullptr;
    PX_Rendition rendition;
};

}  // namespace gktest
