// Speed of the font engines against the libraries under them.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include <hb-ft.h>
#include <hb.h>

#include <cstring>
#include <string>

#include "glyphkit14/DistanceTransform.h"
#include "glyphkit14/FreeType_Font_Engine_Data.h"
#include "osfontkit14/Osglyph14_Engine_Data.h"
#include "pal/IFontProvider.h"
#include "pexal/PX_Rendition.h"
#include "testing/Recording_Renderer.h"

namespace {

char const* const Dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
wchar_t const* const Line = L"The quick brown fox jumps over the lazy dog";

struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Face()
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, Dejavu, 0, &face);
    }
    ~Face()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

void no_blit(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_RGB32 const*, int, int, int,
             unsigned char const*)
{
}

// A FreeType engine on a device that takes glyphs through a blit function.
struct Engine {
    Morvane::Plandra::PAL::FontconfigFontProvider provider;
    PX_Pointer<cgtest::Recording_Renderer> device = cgtest::Recording_Renderer::make(800, 100, {});
    PX_Pointer<FreeType_Font_Engine_Data> engine;
    PX_Rendition rendition{device.get()};
    Engine()
    {
        device->own_option_table().add(PX_Option(PX_String(L"FreeType Blit Glyph Func"), PX_Option_Enum::Local,
                                                 reinterpret_cast<void const*>(&no_blit)));
        engine = PX_Pointer<FreeType_Font_Engine_Data>(new FreeType_Font_Engine_Data(PX_Renderer(device.get()), &provider));
        engine->establish();
        FreeType_Font* font = nullptr;
        for (auto const& f : FreeType_Font_Engine_Data::m_global_data.loaded())
            if (std::wcscmp(f->full_name(), L"DejaVu Sans Book") == 0)
                font = f.get();
        engine->load_font(font);
        rendition.writeable_text()->font = font;
        rendition.set_text_scale(12.0f);
    }
};

Engine& engine()
{
    static Engine e;
    return e;
}

void FreeType_RenderLoop_12px(benchmark::State& state)
{
    Face f;
    FT_Set_Char_Size(f.face, 12 * 64, 12 * 64, 72, 72);
    for (auto _ : state)
        for (wchar_t const* c = Line; *c != 0; ++c) {
            FT_Load_Glyph(f.face, FT_Get_Char_Index(f.face, static_cast<FT_ULong>(*c)), FT_LOAD_RENDER | FT_LOAD_NO_BITMAP);
            benchmark::DoNotOptimize(f.face->glyph->bitmap.buffer);
        }
}
BENCHMARK(FreeType_RenderLoop_12px);

void Glyphkit_DrawLine_12px(benchmark::State& state)
{
    Engine& e = engine();
    for (auto _ : state)
        e.engine->draw_2d_text(e.rendition, PX_DCI_Point{10, 50, 0}, Line, -1);
}
BENCHMARK(Glyphkit_DrawLine_12px);

void Glyphkit_Extent_Cached(benchmark::State& state)
{
    Engine& e = engine();
    PX_Point box[4];
    for (auto _ : state)
        e.engine->get_text_extent(e.rendition, PX_DCI_Point{}, Line, -1, box, false, nullptr);
}
BENCHMARK(Glyphkit_Extent_Cached);

void Glyphkit_Extent_Uncached(benchmark::State& state)
{
    Engine& e = engine();
    PX_Rendition r = e.rendition;
    PX_Point box[4];
    int size = 0;
    for (auto _ : state) {
        // Sixteen sizes in turn: every glyph ring (eight sizes) misses.
        r.set_text_scale(12.0f + static_cast<float>(size++ % 16));
        e.engine->get_text_extent(r, PX_DCI_Point{}, Line, -1, box, false, nullptr);
    }
}
BENCHMARK(Glyphkit_Extent_Uncached);

void DistanceField_Glyph(benchmark::State& state)
{
    Face f;
    FT_Set_Char_Size(f.face, 4800, 4800, 72, 72);
    FT_UInt const g = FT_Get_Char_Index(f.face, 'g');
    for (auto _ : state) {
        FT_Load_Glyph(f.face, g, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT);
        MakeDistanceMap(f.face->glyph);
        benchmark::DoNotOptimize(f.face->glyph->bitmap.buffer);
    }
}
BENCHMARK(DistanceField_Glyph);

void FreeType_Bsdf_Glyph(benchmark::State& state)
{
    Face f;
    FT_UInt spread = 3;
    FT_Property_Set(f.library, "bsdf", "spread", &spread);
    FT_Set_Char_Size(f.face, 4800, 4800, 72, 72);
    FT_UInt const g = FT_Get_Char_Index(f.face, 'g');
    for (auto _ : state) {
        FT_Load_Glyph(f.face, g, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT);
        FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_SDF);  // from the bitmap: FreeType's "bsdf"
        benchmark::DoNotOptimize(f.face->glyph->bitmap.buffer);
    }
}
BENCHMARK(FreeType_Bsdf_Glyph);

void System_Line(benchmark::State& state)
{
    auto device = cgtest::Recording_Renderer::make(10, 10, {});
    PX_Pointer<Osglyph14_Engine_Data> e(new Osglyph14_Engine_Data(PX_Renderer(device.get()), nullptr));
    ZqFontDescriptor d;
    d.set_name(L"DejaVu Sans");
    PX_Rendition r(device.get());
    r.writeable_text()->font = e->find_font(d);
    r.writeable_text()->text_size = 12.0f;
    for (auto _ : state) {
        CTLineRef line = e->create_text_line(r, Line, static_cast<int>(std::wcslen(Line)));
        benchmark::DoNotOptimize(line);
        CFRelease(line);
    }
}
BENCHMARK(System_Line);

void HarfBuzz_Shape(benchmark::State& state)
{
    Face f;
    FT_Set_Char_Size(f.face, 12 * 64, 12 * 64, 72, 72);
    hb_font_t* font = hb_ft_font_create_referenced(f.face);
    for (auto _ : state) {
        hb_buffer_t* b = hb_buffer_create();
        hb_buffer_add_utf32(b, reinterpret_cast<uint32_t const*>(Line), -1, 0, -1);
        hb_buffer_guess_segment_properties(b);
        hb_shape(font, b, nullptr, 0);
        benchmark::DoNotOptimize(hb_buffer_get_length(b));
        hb_buffer_destroy(b);
    }
    hb_font_destroy(font);
}
BENCHMARK(HarfBuzz_Shape);

}  // namespace
