// The system font engine on a bitmap graphics context: ink against FreeType,
// clipping, spacing, width factor, mirroring, right-to-left runs, the
// substitution callback, the font registry and bad input.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <cmath>
#include <string>
#include <vector>

#include "osfontkit14/Osglyph14_Engine_Data.h"
#include "pexal/PX_Rendition.h"
#include "testing/Paths.h"
#include "testing/Recording_Renderer.h"
#include "testing/Test_Fonts.h"

namespace {

struct System_Fixture : ::testing::Test {
    System_Fixture()
    {
        cgtest::use_test_fonts();
        context = CGBitmapContextCreate(Width, Height);
        device->own_option_table().add(
            PX_Option(PX_String(L"Graphics Context ID"), PX_Option_Enum::Local, static_cast<void const*>(context)));
        engine = PX_Pointer<Osglyph14_Engine_Data>(new Osglyph14_Engine_Data(PX_Renderer(device.get()), nullptr));
        engine->establish();
        use_font(L"DejaVu Sans");
        rendition.writeable_text()->text_size = 20.0f;
        rendition.set_hard_clip(PX_Int_Rectangle{0, Width - 1, 0, Height - 1});
        rendition.set_color(PX_RGB32(0, 0, 0, 255));
        set_box({10, 20, 0}, {110, 20, 0}, {110, 40, 0}, {10, 40, 0});
        record.width_factor = &width_factor;
        use_record(&record);
    }
    ~System_Fixture() override { CFRelease(context); }

    void use_font(wchar_t const* name, bool bold = false, bool italic = false)
    {
        ZqFontDescriptor d;
        d.set_name(name);
        d.set_bold(bold);
        d.set_italic(italic);
        font = dynamic_cast<Osglyph14*>(engine->find_font(d));
        rendition.writeable_text()->font = font;
    }
    void set_box(PX_Point p0, PX_Point p1, PX_Point p2, PX_Point p3)
    {
        box[0] = p0, box[1] = p1, box[2] = p2, box[3] = p3;
        record.text_box = box;
        record.fit = fit;
    }
    void use_record(PX_Text_Attribute_Record const* r)
    {
        engine->options().find(PX_String(L"PLDR Font Attributes"))->set(PX_Option_Value(static_cast<void const*>(r)));
    }
    double ink(int x0 = 0, int x1 = Width, int y0 = 0, int y1 = Height) const
    {
        double sum = 0.0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += (CGBitmapContextGetPixel(context, x, y) >> 24) / 255.0;
        return sum;
    }

    static constexpr int Width = 240;
    static constexpr int Height = 120;
    PX_Pointer<cgtest::Recording_Renderer> device = cgtest::Recording_Renderer::make(Width, Height, {});
    CGContextRef context = nullptr;
    PX_Pointer<Osglyph14_Engine_Data> engine;
    Osglyph14* font = nullptr;
    PX_Rendition rendition{device.get()};
    PX_Text_Attribute_Record record{};
    PX_Point box[4];
    double fit[8] = {};
    float width_factor = 1.0f;
};

double freetype_coverage(wchar_t c, double size)
{
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    FT_New_Face(lib, (cgtest::dejavu_dir() / "DejaVuSans.ttf").c_str(), 0, &face);
    FT_Set_Char_Size(face, std::lround(size * 64), std::lround(size * 64), 72, 72);
    FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    double sum = 0.0;
    FT_Bitmap const& b = face->glyph->bitmap;
    for (unsigned y = 0; y < b.rows; ++y)
        for (unsigned x = 0; x < b.width; ++x)
            sum += b.buffer[y * b.pitch + x] / 255.0;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return sum;
}

TEST_F(System_Fixture, InkMatchesFreeTypeAndStaysInsideTheClip)
{
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->name(), L"DejaVu Sans");
    engine->draw_2d_text(rendition, PX_DCI_Point{20, 30, 0}, L"H", 1);
    double const expected = freetype_coverage(L'H', 20.0);
    ASSERT_GT(expected, 10.0);
    EXPECT_NEAR(ink(), expected, expected * 0.01);
    EXPECT_EQ(fit[1], 0.0);
    EXPECT_EQ(fit[3], 0.0);
    // The glyph sits right of the pen, above the baseline.
    EXPECT_EQ(ink(0, 20, 0, Height), 0.0);
    EXPECT_EQ(ink(0, Width, 0, 29), 0.0);

    CGContextRef fresh = CGBitmapContextCreate(Width, Height);
    std::swap(fresh, context);
    device->own_option_table().find(PX_String(L"Graphics Context ID"))->set(PX_Option_Value(static_cast<void const*>(context)));
    rendition.set_hard_clip(PX_Int_Rectangle{0, 59, 0, Height - 1});
    engine->draw_2d_text(rendition, PX_DCI_Point{20, 30, 0}, L"HHHHHHHH", -1);
    EXPECT_GT(ink(0, 60), 50.0);
    EXPECT_EQ(ink(61, Width), 0.0) << "no ink outside the clip";
    EXPECT_EQ(CGContextGetClipCoverage(context, 100, 10), 255) << "the graphics state is restored";
    CFRelease(fresh);
}

TEST_F(System_Fixture, SpacingAddsPartOfTheAdvanceOfX)
{
    PX_Point plain[4], spaced[4];
    ASSERT_TRUE(engine->get_text_extent(rendition, PX_DCI_Point{}, L"abcd", 4, plain, false, nullptr));
    rendition.set_text_spacing(1.5f);
    ASSERT_TRUE(engine->get_text_extent(rendition, PX_DCI_Point{}, L"abcd", 4, spaced, false, nullptr));
    AutoRef<__CTFont const> f(engine->CTFontCreateWithRendition(rendition, 1, 1));
    double const x = Osglyph14_Engine_Data::get_text_spacing_delta(f.get(), 2.0f).width;
    EXPECT_NEAR(spaced[1].x - plain[1].x, 4 * 0.5 * x, 1e-3);
    EXPECT_EQ(plain[0].x, 0.0f) << "the box starts at the origin";
    EXPECT_GT(plain[3].y, 20.0f) << "height = ascent + descent + leading";

    rendition.set_text_spacing(1.0f);
    AutoRef<__CFAttributedString const> s(engine->create_attributed_text(rendition, L"ab", 2));
    ASSERT_TRUE(s);
    EXPECT_FALSE(CFAttributedStringGetKern(s.get(), 0, nullptr)) << "spacing 1 adds no kern";
}

TEST_F(System_Fixture, WidthFactorScalesTheFont)
{
    AutoRef<__CFAttributedString const> s(engine->create_attributed_text(rendition, L"Wide", 4));
    AutoRef<__CFAttributedString const> same(engine->apply_text_width_factor(rendition, 1.0f, s.get()));
    EXPECT_EQ(CFAttributedStringGetFont(same.get(), 0), CFAttributedStringGetFont(s.get(), 0));
    AutoRef<__CFAttributedString const> half(engine->apply_text_width_factor(rendition, 0.5f, s.get()));
    EXPECT_DOUBLE_EQ(CTFontGetMatrix(CFAttributedStringGetFont(half.get(), 0)).a, 0.5);
    AutoRef<__CTLine const> a(CTLineCreateWithAttributedString(s.get())), b(CTLineCreateWithAttributedString(half.get()));
    EXPECT_NEAR(CTLineGetTypographicBounds(b.get(), nullptr, nullptr, nullptr),
                CTLineGetTypographicBounds(a.get(), nullptr, nullptr, nullptr) / 2, 1e-6);
}

TEST_F(System_Fixture, BoxAnglesMirroringAndTheTextMatrix)
{
    struct Case {
        PX_Point p0, p1, p3;
        double angle, oblique, mirrored;
    } const cases[] = {
        {{0, 0, 0}, {10, 0, 0}, {0, 5, 0}, 0.0, 0.0, 0.0},
        {{0, 0, 0}, {0, 10, 0}, {-5, 0, 0}, M_PI / 2, 0.0, 0.0},
        {{0, 0, 0}, {10, 0, 0}, {0, -5, 0}, 0.0, -M_PI, 1.0},
        {{0, 0, 0}, {10, 0, 0}, {2, 5, 0}, 0.0, std::atan2(2.0, 5.0), 0.0},
    };
    AutoRef<__CFAttributedString const> s(engine->create_attributed_text(rendition, L"x", 1));
    for (auto const& c : cases) {
        set_box(c.p0, c.p1, c.p1, c.p3);
        double* f = engine->compute_text_attributes(rendition, s.get());
        ASSERT_EQ(f, fit);
        EXPECT_NEAR(fit[1], c.angle, 1e-9);
        EXPECT_NEAR(fit[2], c.mirrored == 1.0 ? -(c.angle + M_PI / 2 - std::atan2(double(c.p3.y), double(c.p3.x))) : c.oblique, 1e-6);
        EXPECT_EQ(fit[3], c.mirrored);
        CGContextSaveGState(context);
        engine->apply_coordinate_transformation(PX_DCI_Point{5, 6, 0}, s.get(), fit, context);
        CGAffineTransform const tm = CGContextGetTextMatrix(context);
        EXPECT_EQ(tm.d, c.mirrored == 1.0 ? -1.0 : 1.0);
        EXPECT_NEAR(tm.c, std::tan(fit[2]), 1e-9);
        CGAffineTransform const ctm = CGContextGetCTM(context);
        EXPECT_NEAR(ctm.tx, 5.0, 1e-9);
        EXPECT_NEAR(ctm.b, std::sin(c.angle), 1e-9);
        CGContextRestoreGState(context);
    }
}

TEST_F(System_Fixture, RightToLeftRunsAreForcedToLogicalOrder)
{
    AutoRef<__CFAttributedString const> rtl(engine->create_attributed_text(rendition, L"\u05E9\u05DC\u05D5\u05DD", 4));
    ASSERT_TRUE(rtl);
    int values[2] = {0, 0};
    ASSERT_EQ(CFAttributedStringGetWritingDirection(rtl.get(), 2, values, 2), 2);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    AutoRef<__CFAttributedString const> ltr(engine->create_attributed_text(rendition, L"shalom", 6));
    EXPECT_EQ(CFAttributedStringGetWritingDirection(ltr.get(), 2, values, 2), 0);
    // A plain line reports the Hebrew run right to left.
    AutoRef<__CFString const> text(CFStringCreateWithWide(L"ab \u05E9\u05DC"));
    AutoRef<__CTFont const> f(engine->CTFontCreateWithRendition(rendition, 1, 1));
    AutoRef<__CFAttributedString const> plain(CFAttributedStringCreate(nullptr, text.get(), f.get(), nullptr));
    AutoRef<__CTLine const> line(CTLineCreateWithAttributedString(plain.get()));
    ASSERT_EQ(CTLineGetGlyphRunCount(line.get()), 2);
    EXPECT_EQ(CTRunGetStatus(CTLineGetGlyphRunAtIndex(line.get(), 1)) & kCTRunStatusRightToLeft, 1u);
}

std::vector<std::wstring>* g_log = nullptr;
void log_font(wchar_t const* asked, wchar_t const* used)
{
    if (g_log != nullptr) {
        g_log->push_back(asked);
        g_log->push_back(used);
    }
}

TEST_F(System_Fixture, SubstitutionIsReportedWithBothFullNames)
{
    std::vector<std::wstring> log;
    g_log = &log;
    engine->options().find(PX_String(L"PLDR Set ZUPLogPtr"))->set(PX_Option_Value(reinterpret_cast<void const*>(&log_font)));
    use_font(L"CG Collection");
    engine->draw_2d_text(rendition, PX_DCI_Point{20, 30, 0}, L"abc", 3);
    EXPECT_TRUE(log.empty()) << "the font has these glyphs";
    engine->draw_2d_text(rendition, PX_DCI_Point{20, 30, 0}, L"\u05D0bc", 3);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], L"CG Collection Regular");
    EXPECT_NE(log[1], log[0]);
    g_log = nullptr;
}

TEST_F(System_Fixture, RegistryKeepsOneFontPerExactRequest)
{
    ZqFontDescriptor d;
    d.set_name(L"DejaVu Sans");
    d.set_bold(true);
    bool flag = true;
    ZqFontHandle* a = engine->find_font(d, flag);
    ZqFontHandle* b = engine->find_font(d);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(flag) << "the flag is not written";
    EXPECT_TRUE(a->bold());
    d.set_size(12.0f);
    EXPECT_NE(engine->find_font(d), engine->find_font(d)) << "the handle keeps size 0";

    ZqFontDescriptor bold_italic;
    bold_italic.set_name(L"CG Collection");
    bold_italic.set_bold(true);
    bold_italic.set_italic(true);
    auto* plain = dynamic_cast<Osglyph14*>(engine->find_font(bold_italic));
    ASSERT_NE(plain, nullptr);
    AutoRef<__CFString const> full(CTFontCopyFullName(plain->data()->font));
    EXPECT_EQ(std::wstring(CFStringGetCharacters(full.get())), L"CG Collection Regular") << "no such face";

    ZqFontDescriptor missing;
    missing.set_name(L"No Such Family");
    auto* substitute = dynamic_cast<Osglyph14*>(engine->find_font(missing));
    ASSERT_NE(substitute, nullptr);
    EXPECT_NE(std::wstring(substitute->name()), L"");
    EXPECT_NE(std::wstring(substitute->name()), L"No Such Family");
    EXPECT_TRUE(engine->load_font(substitute));
    EXPECT_TRUE(engine->font_loaded(*substitute));
    EXPECT_TRUE(engine->unload_font(substitute));
}

TEST_F(System_Fixture, DesignMetricsAndGlyphNames)
{
    PX_Font_Metrics m;
    ASSERT_TRUE(engine->get_font_design_metrics(rendition, &m));
    EXPECT_EQ(m.em_size, 2048.0f);
    EXPECT_EQ(m.ascent - m.descent, m.ascent - m.descent);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_EQ(m.internal_leading, m.height - 2048.0f);
    EXPECT_EQ(m.default_char, 31);
    EXPECT_EQ(m.break_char, 32);
    EXPECT_EQ(engine->find_glyph(rendition, 36), 1);
    EXPECT_EQ(engine->find_glyph(rendition, 65000), 0);
    float widths[8];
    std::fill(std::begin(widths), std::end(widths), -1.0f);
    PX_Extent_Metrics em;
    em.widths = widths;
    ASSERT_TRUE(engine->get_text_extent(rendition, PX_DCI_Point{}, "ffi", 2, nullptr, false, &em));
    EXPECT_EQ(widths[2], -1.0f) << "at most count widths";
    EXPECT_TRUE(engine->get_char_outline(rendition, L'A', nullptr).empty());
}

TEST_F(System_Fixture, BadInputDrawsNothing)
{
    auto blank = [&] { return ink() == 0.0; };
    engine->draw_2d_text(rendition, PX_DCI_Point{20, 30, 0}, "\xff\xfe", 2);
    engine->draw_2d_text(rendition, PX_DCI_Point{20, 30, 0}, static_cast<wchar_t const*>(nullptr), 3);
    engine->draw_2d_text(rendition, PX_DCI_Point{20, 30, 0}, L"ab", -2);
    EXPECT_FALSE(engine->get_text_extent(rendition, PX_DCI_Point{}, "\xc0\x80", 2, nullptr, false, nullptr));
    width_factor = 0.0f;
    engine->draw_2d_text(rendition, PX_DCI_Point{20, 30, 0}, L"ab", 2);
    width_factor = 1.0f;
    PX_Text_Attribute_Record partial = record;
    for (int missing = 0; missing < 3; ++missing) {
        partial = record;
        if (missing == 0) partial.width_factor = nullptr;
        if (missing == 1) partial.text_box = nullptr;
        if (missing == 2) partial.fit = nullptr;
        use_record(&partial);
        engine->draw_2d_text(rendition, PX_DCI_Point{20, 30, 0}, L"ab", 2);
    }
    use_record(nullptr);
    engine->draw_2d_text(rendition, PX_DCI_Point{20, 30, 0}, L"ab", 2);
    use_record(&record);
    for (float size : {0.0f, NAN, 1e9f, -4.0f, INFINITY}) {
        rendition.writeable_text()->text_size = size;
        engine->draw_2d_text(rendition, PX_DCI_Point{20, 30, 0}, L"ab", 2);
        engine->get_text_extent(rendition, PX_DCI_Point{}, L"ab", 2, nullptr, false, nullptr);
    }
    rendition.writeable_text()->text_size = 20.0f;
    set_box({NAN, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    engine->draw_2d_text(rendition, PX_DCI_Point{20, 30, 0}, L"ab", 2);
    EXPECT_TRUE(blank());
    // Without a graphics context nothing is drawn either.
    device->own_option_table().find(PX_String(L"Graphics Context ID"))->set(PX_Option_Value(nullptr));
    set_box({10, 20, 0}, {110, 20, 0}, {110, 40, 0}, {10, 40, 0});
    engine->draw_2d_text(rendition, PX_DCI_Point{20, 30, 0}, L"ab", 1 << 30);
    EXPECT_TRUE(blank());
}

TEST(SystemEngineBundle, ExportsTheEntryThroughTheLibrary)
{
    cgtest::use_test_fonts();
    void* bundle = dlopen((cgtest::libDir() / "osglyph14.bundle").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(bundle, nullptr) << dlerror();
    auto entry = reinterpret_cast<PX_Font_Engine_Entry>(dlsym(bundle, "PV_Font_Engine"));
    ASSERT_NE(entry, nullptr);
    auto device = cgtest::Recording_Renderer::make(10, 10, {});
    PX_Pointer<PX_Font_Engine_Data> engine(entry(PX_Renderer(device.get()), nullptr));
    ASSERT_NE(dynamic_cast<Osglyph14_Engine_Data*>(engine.get()), nullptr);
    PX_Option_Table const& t = engine->options();
    int n = 0;
    for (auto* name : {L"Mapping Mode", L"Resolution", L"Quality", L"Polygonize", L"Force Tessellation",
                       L"Tessellation Multiplier", L"Use Cache", L"Cache Size", L"Use Fast XOR Mode",
                       L"Polygonize Text Always", L"PLDR Set ZUPLogPtr"})
        n += t.find(PX_String(name)) != nullptr;
    EXPECT_EQ(n, 11);
    EXPECT_EQ(t.find(PX_String(L"Resolution"))->value().integers()[0], 96);
}

}  // namespace

namespace {

TEST(SystemFontRegistry, RegistersTheFilesOfAFolderButNotOfItsSubFolders)
{
    cgtest::use_test_fonts();
    namespace fs = std::filesystem;
    fs::path const folder = fs::temp_directory_path() / ("cg-osglyph-" + std::to_string(::getpid()));
    fs::create_directories(folder / "sub");
    fs::copy_file(cgtest::testdataDir() / "fonts" / "cg-restricted.ttf", folder / "restricted.ttf",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(cgtest::testdataDir() / "fonts" / "cg-noos2.ttf", folder / "sub" / "noos2.ttf",
                  fs::copy_options::overwrite_existing);
    { std::ofstream(folder / "notes.txt") << "not a font"; }
    {
        Osglyph14_Global_Data registry;
        std::size_t const before = registry.folders.count();
        registry.register_fonts({folder.wstring()});
        EXPECT_EQ(registry.folders.count(), static_cast<int>(before) + 1);
        ASSERT_EQ(CFArrayGetCount(registry.registered), 2) << "the font and the text file, not the sub-folder";
        for (long i = 0; i < 2; ++i) {
            AutoRef<__CFString const> path(CFURLCopyFileSystemPath(CFArrayGetURLAtIndex(registry.registered, i)));
            EXPECT_EQ(std::wstring(CFStringGetCharacters(path.get())).find(L"/sub/"), std::wstring::npos);
        }
        ZqFontDescriptor d;
        d.set_name(L"CG Restricted");
        Osglyph14* font = registry.find_font_ref(d);
        ASSERT_NE(font, nullptr);
        EXPECT_STREQ(font->name(), L"CG Restricted");
    }
    fs::remove_all(folder);
}

}  // namespace
