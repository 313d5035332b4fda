// Glyph access through the system's text services: metrics and character
// range against the font's tables, embedding rights, extents, names and
// native outlines, and no answers without a font.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstring>
#include <vector>

#include "pdfglyph14/CoreText_Glyph_Access.h"
#include "pexal/PX_Rendition.h"
#include "pexal/ZqFontHandle.h"
#include "testing/Paths.h"
#include "testing/Recording_Renderer.h"
#include "testing/Test_Fonts.h"

namespace {

struct Access_Fixture : ::testing::Test {
    Access_Fixture() { cgtest::use_test_fonts(); }
    PX_Rendition with_font(wchar_t const* name, bool bold = false, float size = 20.0f)
    {
        font.set_name(name);
        font.set_bold(bold);
        PX_Rendition r(device.get());
        r.writeable_text()->font = &font;
        r.set_text_scale(size);
        return r;
    }
    PX_Pointer<cgtest::Recording_Renderer> device = cgtest::Recording_Renderer::make(10, 10, {});
    ZqFontHandle font;
};

TEST_F(Access_Fixture, DesignMetricsAndCharacterRangeFromTheTables)
{
    PX_Rendition r = with_font(L"DejaVu Sans");
    PX_Font_Metrics m;
    ASSERT_TRUE(get_font_design_metrics(r, &m));
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, (cgtest::dejavu_dir() / "DejaVuSans.ttf").c_str(), 0, &face), 0);
    auto const* os2 = static_cast<TT_OS2 const*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    EXPECT_EQ(m.em_size, face->units_per_EM);
    EXPECT_EQ(m.ascent, face->ascender);
    EXPECT_EQ(m.descent, -face->descender);
    EXPECT_EQ(m.height, face->ascender - face->descender);
    EXPECT_EQ(m.first_char, os2->usFirstCharIndex);
    EXPECT_EQ(m.last_char, os2->usLastCharIndex);
    EXPECT_EQ(m.default_char, 0x1F);
    unsigned short first = 0, last = 0;
    ASSERT_TRUE(get_font_char_range(r, first, last));
    EXPECT_EQ(first, os2->usFirstCharIndex);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    EXPECT_TRUE(is_font_legal_embedding(r));
    EXPECT_FALSE(is_font_vertical(r));
    EXPECT_FALSE(is_font_postscript_format(r));
}

TEST_F(Access_Fixture, EmbeddingRightsAndFontsWithoutOS2)
{
    EXPECT_FALSE(is_font_legal_embedding(with_font(L"CG Restricted"))) << "fsType 2";
    PX_Rendition none = with_font(L"CG NoOS2");
    EXPECT_FALSE(is_font_legal_embedding(none));
    PX_Font_Metrics m;
    ASSERT_TRUE(get_font_design_metrics(none, &m));
    EXPECT_EQ(m.first_char, 0);
    EXPECT_EQ(m.last_char, 0);
    unsigned short first = 7, last = 7;
    EXPECT_FALSE(get_font_char_range(none, first, last));
    EXPECT_EQ(first, 7);
}

TEST_F(Access_Fixture, NoStyledFaceMeansNoFont)
{
    PX_Rendition r = with_font(L"CG Symbol", true);
    EXPECT_EQ(CTFontCreateWithRendition(r), nullptr);
    PX_Font_Metrics m{};
    m.em_size = 5.0f;
    EXPECT_FALSE(get_font_design_metrics(r, &m));
    EXPECT_EQ(m.em_size, 5.0f);
    float w = -1.0f;
    EXPECT_FALSE(get_font_aveCharWidth(r, w));
    EXPECT_EQ(get_font_glyph_outline(r, L'A', nullptr, 0, nullptr, nullptr), 0);
    PX_Point box[4];
    int advances[2];
    EXPECT_FALSE(get_font_text_extent(r, L"ab", box, advances));
    std::wstring a, b, c;
    EXPECT_FALSE(get_font_name(r, a, b, c));
    PX_Rendition nameless(device.get());
    EXPECT_EQ(CTFontCreateWithRendition(nameless), nullptr);
}

TEST_F(Access_Fixture, ExtentsAccumulateTruncatedAdvances)
{
    PX_Rendition r = with_font(L"DejaVu Sans", false, 100.0f);
    PX_Point box[4];
    int advances[3] = {-1, -1, -1};
    ASSERT_TRUE(get_font_text_extent(r, L"Wo", box, advances));
    AutoRef<__CTFont const> f(CTFontCreateWithRendition(r));
    CGGlyph g[2];
    CTFontGetGlyphsForCharacters(f.get(), L"Wo", g, 2);
    CGSize s[2];
    CTFontGetAdvancesForGlyphs(f.get(), kCTFontOrientationHorizontal, g, s, 2);
    EXPECT_EQ(advances[0], int(s[0].width));
    EXPECT_EQ(advances[1], int(advances[0] + s[1].width));
    EXPECT_EQ(advances[2], -1) << "at most n advances";
    EXPECT_NEAR(box[1].x, s[0].width + s[1].width, 1e-3);
    EXPECT_LT(box[0].y, 0.0f);
    EXPECT_GT(box[3].y, 0.0f);

    r.set_text_spacing(2.0f);
    int spaced[1];
    ASSERT_TRUE(get_font_text_extent(r, L"W", box, spaced));  // one character: no kerning
    float average = 0.0f;
    ASSERT_TRUE(get_font_aveCharWidth(r, average));
    EXPECT_NEAR(spaced[0], s[0].width + average, 1.0) << "kern of (spacing - 1) x the average width";
}

TEST_F(Access_Fixture, NamesAndNativeOutlines)
{
    PX_Rendition r = with_font(L"DejaVu Sans", false, 100.0f);
    std::wstring first, family, face;
    ASSERT_TRUE(get_font_name(r, first, family, face));
    EXPECT_EQ(first, L"DejaVuSans");
    EXPECT_EQ(family, L"DejaVu Sans");
    EXPECT_EQ(face, L"DejaVu Sans");

    GLYPHMETRICS gm{};
    long const size = get_font_glyph_outline(r, L'O', &gm, 0, nullptr, nullptr);
    ASSERT_GT(size, 0);
    EXPECT_GT(gm.gmBlackBoxX, 50u);
    EXPECT_GT(gm.gmCellIncX, 50);
    std::vector<unsigned char> buffer(static_cast<std::size_t>(size));
    EXPECT_EQ(get_font_glyph_outline(r, L'O', &gm, static_cast<unsigned long>(size - 1), buffer.data(), nullptr), -1);
    ASSERT_EQ(get_font_glyph_outline(r, L'O', &gm, static_cast<unsigned long>(size), buffer.data(), nullptr), size);
    // Two contours, each a header whose byte count covers its records.
    int contours = 0;
    for (std::size_t at = 0; at < buffer.size();) {
        TTPOLYGONHEADER h;
        std::memcpy(&h, buffer.data() + at, sizeof h);
        EXPECT_EQ(h.dwType, TT_POLYGON_TYPE);
        ASSERT_GE(h.cb, sizeof h);
        for (std::size_t r2 = at + sizeof h; r2 < at + h.cb;) {
            WORD head[2];
            std::memcpy(head, buffer.data() + r2, sizeof head);
            EXPECT_TRUE(head[0] == TT_PRIM_LINE || head[0] == TT_PRIM_QSPLINE);
            r2 += sizeof head + head[1] * sizeof(POINTFX);
        }
        at += h.cb;
        ++contours;
    }
    EXPECT_EQ(contours, 2);
    EXPECT_EQ(DoubleFromFixed(FixedFromDouble(-2.5)), -2.5);
    EXPECT_EQ(DoubleFromFixed(FixedFromDouble(1e9)), DoubleFromFixed(FixedFromDouble(32767.99998)));
}

}  // namespace
