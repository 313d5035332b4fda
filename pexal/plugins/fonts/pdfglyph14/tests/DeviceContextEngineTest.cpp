// The device-context font engine: options, font registration and look-up,
// metrics and glyph tests on emulated contexts, the outline cache, renderer
// overrides, and raster text sent as dots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "pdfglyph14/GDI_Font_Engine_Data.h"
#include "pexal/PX_Rendition.h"
#include "testing/Recording_Renderer.h"
#include "testing/Test_Fonts.h"

namespace {

struct Engine_Fixture : ::testing::Test {
    Engine_Fixture()
    {
        cgtest::use_test_fonts();
        engine = PX_Pointer<GDI_Font_Engine_Data>(
            new GDI_Font_Engine_Data(PX_Renderer(device.get()), nullptr, nullptr, false, nullptr));
        engine->set_renderer(PX_Renderer(device.get()));
    }
    GDI_Font* find(wchar_t const* name, bool& found)
    {
        ZqFontDescriptor d;
        d.set_name(name);
        return dynamic_cast<GDI_Font*>(engine->find_font(d, found));
    }
    PX_Pointer<cgtest::Recording_Renderer> device =
        cgtest::Recording_Renderer::make(64, 32, {PX_Action::Draw_2DI_Colorized_Polymarker});
    PX_Pointer<GDI_Font_Engine_Data> engine;
};

TEST_F(Engine_Fixture, OptionsAndConfiguration)
{
    wchar_t const* names[] = {L"PLDR Font Attributes", L"Mapping Mode", L"Resolution", L"Quality", L"Polygonize",
                              L"Force Tessellation", L"Tessellation Multiplier", L"Use Cache", L"Cache Size",
                              L"Use Fast XOR Mode", L"Polygonize Text Always", L"Antialiasing Mode",
                              L"GDIFONT OverrideRenderer Func", L"GDIFONT Get this"};
    for (auto* n : names)
        EXPECT_NE(engine->options().find(PX_String(n)), nullptr) << n;
    EXPECT_EQ(engine->options().find(PX_String(L"Resolution"))->value().integers()[0], 96) << "the context's dpi";
    ASSERT_NE(engine->cache(), nullptr);
    EXPECT_EQ(engine->cache_bytes(), 100 * 1024);
    engine->options().find(PX_String(L"Use Cache"))->set(PX_Option_Value(false));
    engine->establish();
    EXPECT_EQ(engine->cache(), nullptr);
    EXPECT_EQ(engine->cache_bytes(), 0);
    engine->options().find(PX_String(L"Use Cache"))->set(PX_Option_Value(true));
    engine->options().find(PX_String(L"Cache Size"))->set(PX_Option_Value(3));
    engine->establish();
    ASSERT_NE(engine->cache(), nullptr);
    EXPECT_EQ(engine->cache()->max_memory(), 3 * 1024);
    engine->options().find(PX_String(L"Mapping Mode"))->set(PX_Option_Value(1));
    engine->dc();
    EXPECT_TRUE(engine->twips_mapping());
    EXPECT_NE(engine->reference_context(), nullptr) << "the desktop context";
}

TEST_F(Engine_Fixture, FindsFontsAndGlyphs)
{
    EXPECT_TRUE(GDI_Font_Engine_Data::m_constructed_font_list);
    bool found = true;
    EXPECT_EQ(find(L"A name of thirty-two characters!", found), nullptr);
    GDI_Font* font = find(L"DejaVu Sans", found);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->name(), L"DejaVu Sans");
    EXPECT_TRUE(font->data()->outline) << "a TrueType font";
    EXPECT_EQ(font->font_type(), 2);
    GDI_Font* again = find(L"DejaVu Sans", found);
    EXPECT_TRUE(found) << "the second look-up finds the listed handle";
    EXPECT_EQ(again, font);

    ZqFontDescriptor tt;
    tt.set_name(L"DejaVu Sans");
    tt.set_font_type(static_cast<FontType>(2));
    ZqFontHandle* em = engine->find_font(tt);
    ASSERT_NE(em, nullptr);
    EXPECT_EQ(em->em_square_size(), 2048.0f) << "TrueType requests select the font at -em square";

    PX_Rendition r(device.get());
    r.writeable_text()->font = font;
    EXPECT_EQ(engine->find_glyph(r, 'A'), 1);
    EXPECT_EQ(engine->find_glyph(r, 0x4E00), 0) << "no glyph";
    PX_Font_Metrics m{};
    ASSERT_TRUE(engine->get_font_design_metrics(r, &m));
    EXPECT_GT(m.height, 0.0f);
    EXPECT_EQ(m.line_spacing >= m.height, true);
    EXPECT_TRUE(engine->get_char_outline(r, L'A', nullptr).empty()) << "text objects give no outline";
    EXPECT_FALSE(engine->get_text_extent(r, PX_DCI_Point{}, L"ab", 2, nullptr, false, nullptr));
    engine->draw_2d_text(r, PX_DCI_Point{}, L"ab", -1);
    EXPECT_TRUE(engine->load_font(font));
    EXPECT_TRUE(engine->font_loaded(*font));
    EXPECT_TRUE(engine->unload_font(font));
    EXPECT_FALSE(engine->font_loaded(*font));
}

TEST(DeviceContextEngine, LastEngineClearsTheRegistration)
{
    cgtest::use_test_fonts();
    auto device = cgtest::Recording_Renderer::make(8, 8, {});
    {
        PX_Pointer<GDI_Font_Engine_Data> e(new GDI_Font_Engine_Data(PX_Renderer(device.get()), nullptr, nullptr, false, nullptr));
        EXPECT_TRUE(GDI_Font_Engine_Data::m_constructed_font_list);
        EXPECT_GT(PX_Font_Engine_Data::font_count(), 0);
    }
    EXPECT_FALSE(GDI_Font_Engine_Data::m_constructed_font_list);
}

TEST(DeviceContextEngine, OutlineCacheKeepsItsBound)
{
    Cache cache(1000);
    auto node = [](void const* font, uint16_t c, int points) {
        auto* n = new CacheNode();
        n->font = font;
        n->character = c;
        auto p = std::make_unique<CachePolygon>();
        p->count = points;
        p->points.reset(new PX_Point[std::size_t(points)]);
        n->polygons.push_back(std::move(p));
        return n;
    };
    int key = 0;
    cache.add(node(&key, 'a', 10));  // 48 + 16 + 120 = 184
    EXPECT_EQ(cache.total(), 184);
    cache.add(node(&key, 'b', 10));
    EXPECT_NE(cache.find(&key, 'a'), nullptr);
    cache.add(node(&key, 'c', 60));  // 784: evicts the least recent ('b')
    EXPECT_EQ(cache.find(&key, 'b'), nullptr);
    EXPECT_NE(cache.find(&key, 'a'), nullptr);
    cache.add(node(&key, 'd', 100));  // larger than the bound: alone
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_NE(cache.find(&key, 'd'), nullptr);
    cache.set_max_memory(10);
    EXPECT_EQ(cache.count(), 0u);
    CacheNode empty;
    EXPECT_EQ(empty.byte_size(), 48);
    TempBuff b;
    EXPECT_TRUE(b.SetSize(17));
    EXPECT_EQ(b.capacity(), 32u);
    void* first = b.data();
    EXPECT_TRUE(b.SetSize(5));
    EXPECT_EQ(b.data(), first) << "never shrinks";
}

TEST_F(Engine_Fixture, RasterTextBecomesDots)
{
    engine->raster_mode = true;
    engine->MakeBitmapForD3D();
    ASSERT_NE(engine->pixels(), nullptr);
    EXPECT_EQ(engine->bitmap_width(), 64);
    EXPECT_EQ(engine->bitmap_height(), 32);
    // Ink two pixels of window row 5 (bitmap row 26).
    engine->pixels()[26 * 64 + 10] = 0xFFFFFF;
    engine->pixels()[26 * 64 + 11] = 0x000080;
    PX_Point const corners[4] = {{-20, -3, 0}, {30, -3, 0}, {30, 8, 0}, {-20, 8, 0}};
    ASSERT_TRUE(engine->setupD3DRect(corners));
    EXPECT_EQ(engine->dirty().left, 0) << "clamped to the bitmap";
    EXPECT_EQ(engine->dirty().bottom, 0);
    PX_Rendition r(device.get());
    r.set_color(PX_RGB32(255, 0, 0, 255));
    r.set_hard_clip(PX_Int_Rectangle{0, 63, 0, 31});
    EXPECT_TRUE(engine->ClippedChecking(r));
    engine->DrawTextureAsDots(r, true, false);
    auto calls = device->calls_of(PX_Action::Draw_2DI_Colorized_Polymarker);
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0]->count, 2);
    EXPECT_EQ(calls[0]->points[0].x, 10.0);
    EXPECT_EQ(calls[0]->points[0].y, 5.0);
    EXPECT_EQ(calls[0]->colours[0].value, 0xFFFF0000u);
    EXPECT_EQ(calls[0]->colours[1].value >> 24, 0x80u);

    r.set_color(PX_RGB32(255, 0, 0, 0));  // transparent: no dots
    engine->DrawTextureAsDots(r, true, false);
    EXPECT_EQ(device->calls_of(PX_Action::Draw_2DI_Colorized_Polymarker).size(), 1u);

    engine->D3DClearBox();
    EXPECT_EQ(engine->pixels()[26 * 64 + 10], 0u);
    PX_Point const outside[4] = {{-20, -9, 0}, {-5, -9, 0}, {-5, -1, 0}, {-20, -1, 0}};
    EXPECT_FALSE(engine->setupD3DRect(outside)) << "left of and below the bitmap";
    PX_Point const nan[4] = {{NAN, 0, 0}, {1e30f, 0, 0}, {0, -1e30f, 0}, {0, 0, 0}};
    engine->setupD3DRect(nan);
    engine->raster_mode = false;
    engine->MakeBitmapForD3D();
    EXPECT_EQ(engine->pixels(), nullptr) << "no raster mode: no bitmap";
}

TEST_F(Engine_Fixture, OverrideRendererTakesOverAndGivesBack)
{
    auto other = cgtest::Recording_Renderer::make(16, 16, {});
    PX_Renderer handle(other.get());
    OverrideRendererData data;
    engine->doOverrideRenderer(&data, &handle, true);
    EXPECT_EQ(engine->active_renderer(), other.get());
    EXPECT_TRUE(data.active);
    engine->doOverrideRenderer(&data, nullptr, false);
    EXPECT_EQ(engine->active_renderer(), device.get());
    EXPECT_FALSE(data.active);
    engine->doOverrideRenderer(nullptr, nullptr, true);
    EXPECT_EQ(engine->active_renderer(), device.get());
}

}  // namespace

namespace {

TEST(DeviceContextEngine, ContextsFontsAndCharacterSpacing)
{
    cgtest::use_test_fonts();
    HDC dc = CreateCompatibleDC(GetDC(nullptr));
    EXPECT_EQ(Generic_Text::get_ics(dc, 2.0f), 0.0f) << "no font selected";
    LOGFONTW lf{};
    std::wcsncpy(lf.lfFaceName, L"DejaVu Sans", 31);
    lf.lfHeight = -20;
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_NE(font, nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_GT(tm.tmAveCharWidth, 5);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(Generic_Text::get_ics(dc, 1.5f), 0.5f * tm.tmAveCharWidth);
    wchar_t face[8];
    EXPECT_EQ(GetTextFaceW(dc, 8, face), 8);
    EXPECT_STREQ(face, L"DejaVu ");
    GLYPHMETRICS gm{};
    EXPECT_GT(GetGlyphOutlineW(dc, 'A', GGO_NATIVE, &gm, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(GetGlyphOutlineW(dc, 'A', GGO_METRICS, &gm, 0, nullptr, nullptr), 0u);
    SelectObject(dc, previous);
    DeleteObject(font);
    EXPECT_EQ(GetGlyphOutlineW(dc, 'A', GGO_NATIVE, &gm, 0, nullptr, nullptr), GDI_ERROR);
    DeleteDC(dc);

    LOGFONTW unnamed{};
    EXPECT_EQ(CreateFontIndirectW(&unnamed), nullptr);
    LOGFONTW huge{};
    std::wcsncpy(huge.lfFaceName, L"DejaVu Sans", 31);
    huge.lfHeight = -2000000000;
    EXPECT_EQ(CreateFontIndirectW(&huge), nullptr);
    GDI_Font_Rendition selection(nullptr, nullptr);
    selection.new_draw_rendition();
    EXPECT_FALSE(selection.new_transform_rendition());
    selection.restore_draw_rendition();
    EXPECT_EQ(selection.font_data(), nullptr);
}

}  // namespace
