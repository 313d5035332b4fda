// The FreeType engine's measuring: extents against FreeType's own advances and
// kerning, widths, design metrics, symbol fonts and glyph look-up.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>

#include "Glyphkit_Test_Support.h"
#include "testing/Paths.h"

namespace {

using gktest::Engine_Fixture;

// Advance (26.6) of a character at a 26.6 size and 72 dpi, as the engine loads it.
long advance_of(FT_Face face, FT_ULong code)
{
    EXPECT_EQ(FT_Load_Char(face, code, FT_LOAD_NO_BITMAP), 0);
    return face->glyph->advance.x;
}

TEST(FreeTypeEngine, ExtentIsTheSumOfAdvancesAndKerning)
{
    Engine_Fixture f;
    gktest::Face oracle(gktest::dejavu_sans());
    FT_Set_Char_Size(oracle.get(), 1280, 1280, 72, 72);
    ASSERT_TRUE(FT_HAS_KERNING(oracle.get()));
    FT_Vector kern{};
    FT_Get_Kerning(oracle.get(), FT_Get_Char_Index(oracle.get(), 'A'), FT_Get_Char_Index(oracle.get(), 'V'),
                   FT_KERNING_DEFAULT, &kern);
    ASSERT_NE(kern.x, 0) << "DejaVu Sans kerns A-V";
    long const a = advance_of(oracle.get(), 'A'), v = advance_of(oracle.get(), 'V');

    PX_Point box[4];
    float widths[2] = {-1, -1};
    PX_Extent_Metrics m;
    m.widths = widths;
    ASSERT_TRUE(f.engine->get_text_extent(f.rendition, PX_DCI_Point{10, 20, 0}, L"AV", 2, box, false, &m));
    double const width = (a + kern.x + v) / 64.0;
    EXPECT_NEAR(box[1].x - box[0].x, width, 1e-3);
    EXPECT_EQ(box[0].x, 10.0f);
    EXPECT_FLOAT_EQ(box[0].y, static_cast<float>(20 + oracle->descender * 1280.0 / (oracle->units_per_EM * 64.0)));
    EXPECT_FLOAT_EQ(box[3].y, static_cast<float>(20 + oracle->ascender * 1280.0 / (oracle->units_per_EM * 64.0)));
    EXPECT_NEAR(widths[0], (a + kern.x) / 64.0, 1e-4) << "kerning joins the first character";
    EXPECT_NEAR(widths[1], v / 64.0, 1e-4);
    EXPECT_GT(m.ascent, 10.0f);

    // Narrow and count -1 forms measure alike; bytes from 0x80 add nothing.
    PX_Point narrow[4];
    ASSERT_TRUE(f.engine->get_text_extent(f.rendition, PX_DCI_Point{10, 20, 0}, "AV", -1, narrow, false, nullptr));
    EXPECT_EQ(narrow[1].x, box[1].x);
    ASSERT_TRUE(f.engine->get_text_extent(f.rendition, PX_DCI_Point{0, 0, 0}, "A\xe9", 2, narrow, false, nullptr));
    EXPECT_NEAR(narrow[1].x, a / 64.0, 1e-3);
    ASSERT_TRUE(f.engine->get_text_extent(f.rendition, PX_DCI_Point{0, 0, 0}, L"AV", narrow, false, nullptr));
    EXPECT_EQ(narrow[1].x - narrow[0].x, box[1].x - box[0].x);
}

TEST(FreeTypeEngine, BadCountsAndTextsMeasureNothing)
{
    Engine_Fixture f;
    PX_Point box[4] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
    for (int count : {0, -2, -1000})
        EXPECT_FALSE(f.engine->get_text_extent(f.rendition, PX_DCI_Point{}, L"AV", count, box, false, nullptr));
    EXPECT_FALSE(f.engine->get_text_extent(f.rendition, PX_DCI_Point{}, static_cast<wchar_t const*>(nullptr), 3, box,
                                           false, nullptr));
    EXPECT_FALSE(f.engine->get_text_extent(f.rendition, PX_DCI_Point{}, static_cast<wchar_t const*>(nullptr), box,
                                           false, nullptr));
    EXPECT_EQ(box[0].x, 7.0f) << "nothing written";
    // A huge count stops at the terminator.
    PX_Point all[4], huge[4];
    ASSERT_TRUE(f.engine->get_text_extent(f.rendition, PX_DCI_Point{}, L"AV", 2, all, false, nullptr));
    ASSERT_TRUE(f.engine->get_text_extent(f.rendition, PX_DCI_Point{}, L"AV", 1 << 30, huge, false, nullptr));
    EXPECT_EQ(all[1].x, huge[1].x);
    for (float size : {0.0f, 1e9f, NAN, -5.0f, INFINITY}) {
        f.rendition.set_text_scale(size);
        f.engine->get_text_extent(f.rendition, PX_DCI_Point{}, L"AV", 2, huge, false, nullptr);
        float w[3];
        f.engine->get_character_widths(f.rendition, 'A', 'C', w);
        PX_Font_Metrics fm;
        f.engine->get_font_design_metrics(f.rendition, &fm);
        f.engine->find_glyph(f.rendition, 'A');
    }
}

TEST(FreeTypeEngine, EmSizedTextMeasuresInDesignUnits)
{
    Engine_Fixture f;
    gktest::Face oracle(gktest::dejavu_sans());
    f.rendition.set_text_scale(static_cast<float>(oracle->units_per_EM));
    ASSERT_EQ(FT_Load_Char(oracle.get(), 'W', FT_LOAD_NO_SCALE), 0);
    PX_Point box[4];
    ASSERT_TRUE(f.engine->get_text_extent(f.rendition, PX_DCI_Point{}, L"W", 1, box, false, nullptr));
    EXPECT_NEAR(box[1].x, oracle->glyph->advance.x, 20.0) << "em/20 measured, times 20";
    EXPECT_NEAR(box[3].y, oracle->ascender, 1.0);
}

TEST(FreeTypeEngine, CharacterWidthsOfARange)
{
    Engine_Fixture f;
    gktest::Face oracle(gktest::dejavu_sans());
    FT_Set_Char_Size(oracle.get(), 1280, 1280, 72, 72);
    float w[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(f.engine->get_character_widths(f.rendition, 'a', 'c', w));
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(w[k], advance_of(oracle.get(), 'a' + k) / 64.0, 0.02) << k;
    EXPECT_EQ(w[3], -1.0f) << "no more than the range";
    EXPECT_FALSE(f.engine->get_character_widths(f.rendition, 'c', 'b', w));
    EXPECT_FALSE(f.engine->get_character_widths(f.rendition, 'a', 'c', nullptr));
}

TEST(FreeTypeEngine, DesignMetricsComeFromTheFaceHeader)
{
    Engine_Fixture f(L"DejaVu Serif Book");
    gktest::Face oracle((cgtest::dejavu_dir() / "DejaVuSerif.ttf").string());
    PX_Font_Metrics m;
    ASSERT_TRUE(f.engine->get_font_design_metrics(f.rendition, &m));
    float const em = oracle->units_per_EM;
    EXPECT_EQ(m.em_size, em);
    EXPECT_EQ(m.design_height, em);
    EXPECT_EQ(m.ascent, oracle->ascender);
    EXPECT_EQ(m.descent, -oracle->descender);
    EXPECT_EQ(m.height, oracle->ascender - oracle->descender);
    EXPECT_EQ(m.internal_leading, oracle->ascender - oracle->descender - em);
    EXPECT_EQ(m.line_spacing, oracle->height);
    ASSERT_EQ(FT_Load_Char(oracle.get(), 'A', FT_LOAD_NO_SCALE), 0);
    EXPECT_NEAR(m.cap_height, oracle->glyph->metrics.horiBearingY, 1.0);
    EXPECT_EQ(m.default_char, 31);
    EXPECT_EQ(m.break_char, 32);
    FT_UInt index = 0;
    EXPECT_EQ(m.first_char, FT_Get_First_Char(oracle.get(), &index));
    // Cached: a second call does not need the face.
    f.engine->unload_font(f.font);
    PX_Font_Metrics again;
    ASSERT_TRUE(f.engine->get_font_design_metrics(f.rendition, &again));
    EXPECT_EQ(std::memcmp(&again, &m, sizeof m), 0);
    EXPECT_FALSE(f.engine->get_text_extent(f.rendition, PX_DCI_Point{}, L"A", 1, nullptr, false, nullptr));
    f.engine->load_font(f.font);
}

TEST(FreeTypeEngine, SymbolFontsTakeTheirCodeOffset)
{
    Engine_Fixture f(L"CG Symbol Regular");
    EXPECT_EQ(f.font->charset(), 2);
    EXPECT_EQ(f.engine->find_glyph(f.rendition, 0x41), 1);
    EXPECT_EQ(f.engine->find_glyph(f.rendition, 0x7F), 0);
    gktest::Face oracle((cgtest::testdataDir() / "fonts" / "cg-symbol.ttf").string());
    FT_Select_Charmap(oracle.get(), FT_ENCODING_MS_SYMBOL);
    FT_Set_Char_Size(oracle.get(), 1280, 1280, 72, 72);
    PX_Point box[4];
    ASSERT_TRUE(f.engine->get_text_extent(f.rendition, PX_DCI_Point{}, L"A", 1, box, false, nullptr));
    EXPECT_NEAR(box[1].x, advance_of(oracle.get(), 0xF041) / 64.0, 1e-3);

    Engine_Fixture latin;
    EXPECT_EQ(latin.engine->find_glyph(latin.rendition, 'A'), 1);
    EXPECT_EQ(latin.engine->find_glyph(latin.rendition, 0x4E00), 0);
}

TEST(FreeTypeEngine, OptionsConfigurationAndCopies)
{
    Engine_Fixture f;
    PX_Option* dpi = f.device->own_option_table().add(PX_Option(PX_String(L"Device DPI"), PX_Option_Enum::Local, 144, 96));
    ASSERT_NE(dpi, nullptr);
    PX_Option* scale = f.device->current_option_table().find(PX_String(L"BackingScaleFactor"));
    ASSERT_NE(scale, nullptr);
    scale->set(PX_Option_Value(2.0f));
    EXPECT_EQ(f.engine->establish(), 0);
    EXPECT_EQ(f.engine->resolution_x(), 144);
    EXPECT_EQ(f.engine->resolution_y(), 96);
    EXPECT_DOUBLE_EQ(f.engine->twips_per_pixel_x(), 10.0);
    EXPECT_DOUBLE_EQ(f.engine->twips_per_pixel_y(), 15.0);
    EXPECT_EQ(f.engine->backing_scale_factor(), 2.0f);
    EXPECT_EQ(f.engine->inverse_backing_scale_factor(), 0.5f);
    dpi->set(PX_Option_Value(0, -3));
    f.engine->establish();
    EXPECT_EQ(f.engine->resolution_x(), 144) << "a resolution that is not positive is ignored";

    PX_Option_Table& t = f.engine->options();
    wchar_t const* names[] = {L"PLDR Font Attributes", L"GDIFONT OverrideRenderer Func", L"GDIFONT Get this",
                              L"Mapping Mode"};
    for (auto* n : names)
        EXPECT_NE(t.find(PX_String(n)), nullptr) << n;
    EXPECT_EQ(t.find(PX_String(L"GDIFONT Get this"))->value().pointers()[0], f.engine.get());
    EXPECT_FALSE(f.engine->mapping_mode());
    t.find(PX_String(L"Mapping Mode"))->set(PX_Option_Value(1));
    EXPECT_TRUE(f.engine->mapping_mode());

    PX_Pointer<FreeType_Font_Engine_Data> copy(f.engine->copy());
    EXPECT_EQ(copy->resolution_y(), 96);
    EXPECT_TRUE(copy->mapping_mode());
    EXPECT_EQ(copy->options().find(PX_String(L"GDIFONT Get this"))->value().pointers()[0], copy.get());
}

TEST(FreeTypeEngine, BundleExportsTheEntryPoint)
{
    gktest::provider();
    void* bundle = dlopen((cgtest::libDir() / "glyphkit14.bundle").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(bundle, nullptr) << dlerror();
    auto entry = reinterpret_cast<PX_Font_Engine_Entry>(dlsym(bundle, "PV_Font_Engine"));
    ASSERT_NE(entry, nullptr);
    auto device = cgtest::Recording_Renderer::make(100, 100, {});
    {
        PX_Pointer<PX_Font_Engine_Data> engine(entry(PX_Renderer(device.get()), &gktest::provider()));
        ZqFontDescriptor d;
        d.set_name(L"Liberation Sans");
        bool found = false;
        ZqFontHandle* font = engine->find_font(d, found);
        EXPECT_TRUE(found);
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(engine->load_font(font));
    }
}

}  // namespace
