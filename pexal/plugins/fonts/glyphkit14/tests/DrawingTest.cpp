// Drawing text: glyph images through the 2DI image action with FreeType's
// coverage, the box fallback and box fitting, outlines of characters, the
// distance-field renderer, and bad input from several threads.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <thread>
#include <vector>

#include "Glyphkit_Test_Support.h"
#include "glyphkit14/CharacterRenderer.h"
#include "glyphkit14/DistanceTransform.h"
#include "pexal/PX_Shared_Image.h"

namespace {

using gktest::Engine_Fixture;

struct Captured_Image {
    PX_DCI_Point at;
    int width, height;
    std::vector<uint32_t> pixels;
};
thread_local std::vector<Captured_Image>* g_images = nullptr;

void capture_image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const* at, PX_Shared_Image const* image)
{
    if (g_images == nullptr || image == nullptr || image->data() == nullptr)
        return;
    PX_Image_Data const& d = *image->data();
    Captured_Image c{*at, d.width, d.height, {}};
    for (int r = 0; r < d.height; ++r) {
        auto const* row = reinterpret_cast<uint32_t const*>(d.rows[r]);
        c.pixels.insert(c.pixels.end(), row, row + d.width);
    }
    g_images->push_back(std::move(c));
}

struct Image_Fixture : Engine_Fixture {
    std::vector<Captured_Image> images;
    Image_Fixture()
    {
        device->set_action<PX_Action::Draw_2DI_Image>(&capture_image);
        g_images = &images;
    }
    ~Image_Fixture() { g_images = nullptr; }
};

// Coverage of a character as FreeType renders it at a 26.6 size, 72 dpi.
struct Rendered {
    int left, top, width, rows;
    std::vector<unsigned char> coverage;
    long advance;
};
Rendered render(FT_Face face, FT_ULong code, long size)
{
    FT_Set_Char_Size(face, size, size, 72, 72);
    FT_Matrix identity{0x10000, 0, 0, 0x10000};
    FT_Set_Transform(face, &identity, nullptr);
    EXPECT_EQ(FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP), 0);
    FT_Bitmap const& b = face->glyph->bitmap;
    Rendered r{face->glyph->bitmap_left, face->glyph->bitmap_top, int(b.width), int(b.rows), {}, face->glyph->advance.x};
    for (unsigned y = 0; y < b.rows; ++y)
        r.coverage.insert(r.coverage.end(), b.buffer + y * b.pitch, b.buffer + y * b.pitch + b.width);
    return r;
}

TEST(FreeTypeDrawing, GlyphImagesCarryCoverageTimesAlpha)
{
    Image_Fixture f;
    f.rendition.set_color(PX_RGB32(0x80, 0x10, 0x20, 0x80));  // A = 128
    f.engine->draw_2d_text(f.rendition, PX_DCI_Point{50, 100, 0}, L"Hi", 2);
    ASSERT_EQ(f.images.size(), 2u);
    gktest::Face oracle(gktest::dejavu_sans());
    long pen = 50 * 64;
    int k = 0;
    for (wchar_t c : {L'H', L'i'}) {
        Rendered const r = render(oracle.get(), static_cast<FT_ULong>(c), 1280);
        Captured_Image const& img = f.images[k++];
        ASSERT_EQ(img.width, r.width);
        ASSERT_EQ(img.height, r.rows);
        EXPECT_EQ(img.at.x, r.left + (pen >> 6));
        EXPECT_EQ(img.at.y, r.top + 100);
        for (std::size_t i = 0; i < img.pixels.size(); ++i) {
            uint32_t const v = r.coverage[i];
            uint32_t const expected = v == 0 ? 0u : ((v * 128u) / 255u) << 24 | 0x801020u;
            ASSERT_EQ(img.pixels[i], expected) << char(c) << " pixel " << i;
        }
        pen += r.advance;
    }
}

TEST(FreeTypeDrawing, PatternedFacesScreenCoveredPixelsInTheContrastColour)
{
    Image_Fixture f;
    f.rendition.set_color(PX_RGB32(0, 0, 0, 255));
    f.rendition.set_contrast_color(PX_RGB32(0, 255, 0, 255));
    f.rendition.set_face_pattern(66);
    f.engine->draw_2d_text(f.rendition, PX_DCI_Point{10, 100, 0}, L"M", 1);
    ASSERT_EQ(f.images.size(), 1u);
    Captured_Image const& img = f.images[0];
    gktest::Face oracle(gktest::dejavu_sans());
    Rendered const r = render(oracle.get(), 'M', 1280);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            uint32_t const v = r.coverage[y * img.width + x];
            uint32_t const p = img.pixels[y * img.width + x];
            if (v == 0)
                EXPECT_EQ(p, 0u);
            else if (Stipple24_Pat[y % 4][x % 4])
                EXPECT_EQ(p, 0xFF00FF00u);
            else
                EXPECT_EQ(p, ((v * 255u) / 255u) << 24);
        }
}

TEST(FreeTypeDrawing, EmptyAndNullTextsDrawNothingButSwitchTheRenderer)
{
    Image_Fixture f;
    f.rendition.writeable_text()->use_distance_transform = true;
    f.engine->draw_2d_text(f.rendition, PX_DCI_Point{}, L"", 0);
    EXPECT_NE(dynamic_cast<DTRenderer*>(CharacterRenderer::Renderer()), nullptr);
    f.rendition.writeable_text()->use_distance_transform = false;
    f.engine->draw_2d_text(f.rendition, PX_DCI_Point{}, static_cast<char const*>(nullptr), 4);
    EXPECT_NE(dynamic_cast<TraditionRenderer*>(CharacterRenderer::Renderer()), nullptr);
    f.engine->draw_2d_text(f.rendition, PX_DCI_Point{}, L"abc", -7);
    f.engine->draw_3d_text(f.rendition, PX_Point{1, 1, 1}, "abc", 3);
    EXPECT_TRUE(f.images.empty());
}

TEST(FreeTypeDrawing, SwitchRendererReplacesOnlyForKnownNames)
{
    CharacterRenderer::SwitchRenderer("Tradition");
    RendererBase* first = CharacterRenderer::Renderer();
    CharacterRenderer::SwitchRenderer("Tradition");
    RendererBase* second = CharacterRenderer::Renderer();
    EXPECT_NE(dynamic_cast<TraditionRenderer*>(second), nullptr);
    (void)first;  // replaced by a fresh one (it may reuse the address)
    CharacterRenderer::SwitchRenderer("tradition");
    CharacterRenderer::SwitchRenderer(nullptr);
    EXPECT_EQ(CharacterRenderer::Renderer(), second);
    TraditionRenderer t;
    DTRenderer d;
    FT_Vector delta{5, 7};
    t.GetDelta(3.0f, delta);
    EXPECT_EQ(delta.x, 5);
    d.SetLastAdvance(FT_Vector{640, 64});
    d.GetDelta(1.0f, delta);
    EXPECT_EQ(delta.x, 0);
    d.GetDelta(1.5f, delta);
    EXPECT_EQ(delta.x, 320);
    EXPECT_EQ(delta.y, 32);
    EXPECT_EQ(t.GetBackingScaleFactor(2.0f), 2.0f);
    EXPECT_EQ(d.GetBackingScaleFactor(2.0f), 0.5f);
    EXPECT_EQ(d.GetAdvanceScaleFactor(2.0f), 2.0f);
}

struct Record_Data {
    PX_Text_Attribute_Record record{};
    PX_Point box[4];
    double fit[8] = {};
    explicit Record_Data(PX_Point p0, PX_Point p1, PX_Point p2, PX_Point p3)
    {
        box[0] = p0, box[1] = p1, box[2] = p2, box[3] = p3;
        record.text_box = box;
        record.fit = fit;
    }
};

void set_record(FreeType_Font_Engine_Data& engine, void const* record)
{
    engine.options().find(PX_String(L"PLDR Font Attributes"))->set(PX_Option_Value(record));
}

TEST(FreeTypeDrawing, SmallTextIsItsBoxAndItsOutlineTheBox)
{
    Engine_Fixture f;
    f.device->record(PX_Action::Draw_2D_Polygon);
    f.rendition.set_text_scale(2.0f);
    f.engine->draw_2d_text(f.rendition, PX_DCI_Point{10, 10, 0}, L"tiny", 4);
    EXPECT_TRUE(f.device->calls_of(PX_Action::Draw_2D_Polygon).empty()) << "no record: nothing";

    Record_Data r({10, 10, 0}, {40, 10, 0}, {40, 12, 0}, {10, 12, 0});
    r.fit[3] = 99.0;
    set_record(*f.engine, &r.record);
    f.engine->draw_2d_text(f.rendition, PX_DCI_Point{10, 10, 0}, L"tiny", 4);
    auto calls = f.device->calls_of(PX_Action::Draw_2D_Polygon);
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0]->points.size(), 4u);
    EXPECT_EQ(calls[0]->points[2].x, 40.0);
    EXPECT_EQ(r.fit[3], 0.0);

    PX_Contour_Set box = f.engine->get_char_outline(f.rendition, L't', nullptr);
    ASSERT_FALSE(box.empty());
    ASSERT_EQ(box->contour_count, 1);
    ASSERT_EQ(box->contour_lengths[0], 5);
    EXPECT_EQ(box->points[0].x, 0.0f) << "relative to p0 in placement mode 0";
    EXPECT_EQ(box->points[1].x, 30.0f);
    EXPECT_EQ(box->points[4].x, 0.0f);

    // NaN and huge boxes draw nothing.
    for (float bad : {NAN, 1e30f}) {
        Record_Data b({bad, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
        set_record(*f.engine, &b.record);
        f.engine->draw_2d_text(f.rendition, PX_DCI_Point{}, L"x", 1);
        EXPECT_TRUE(f.engine->get_char_outline(f.rendition, L'x', nullptr).empty());
    }
    EXPECT_EQ(f.device->calls_of(PX_Action::Draw_2D_Polygon).size(), 1u);
}

TEST(FreeTypeDrawing, FittedTextFillsItsBox)
{
    Image_Fixture f;
    Record_Data r({20, 20, 0}, {220, 20, 0}, {220, 70, 0}, {20, 70, 0});
    set_record(*f.engine, &r.record);
    f.engine->draw_2d_text(f.rendition, PX_DCI_Point{20, 20, 0}, L"Fit", 3);
    ASSERT_EQ(f.images.size(), 3u);
    int const size = static_cast<int>(50 * 64 * 0.9);
    EXPECT_EQ(r.fit[3], size);
    EXPECT_EQ(r.fit[6], 0.0);
    EXPECT_NEAR(r.fit[7], 0.0, 1e-12) << "left edge perpendicular to the baseline";
    PX_Point box[4];
    PX_Rendition at_size = f.rendition;
    f.rendition.set_text_scale(static_cast<float>(size) / 64.0f);
    set_record(*f.engine, nullptr);
    ASSERT_TRUE(f.engine->get_text_extent(f.rendition, PX_DCI_Point{}, L"Fit", 3, box, false, nullptr));
    EXPECT_NEAR(r.fit[4], 200.0 / (box[1].x - box[0].x), 1e-3);
    EXPECT_NEAR(r.fit[5], 50.0 / (box[3].y - box[0].y), 1e-3);
    // The drawn glyphs reach from the box's start to near its end.
    int right = 0;
    for (auto const& img : f.images)
        right = std::max(right, img.at.x + img.width);
    EXPECT_NEAR(right, 220, 12);
    EXPECT_GE(f.images[0].at.x, 20);
}

double signed_area(PX_Contour_Set const& s)
{
    double area = 0.0;
    int start = 0;
    for (int c = 0; c < s->contour_count; ++c) {
        int const n = s->contour_lengths[c];
        for (int i = 0; i < n; ++i) {
            PX_Point const& a = s->points[start + i];
            PX_Point const& b = s->points[start + (i + 1) % n];
            area += double(a.x) * b.y - double(b.x) * a.y;
        }
        start += n;
    }
    return area / 2.0;
}

TEST(FreeTypeDrawing, CharacterOutlinesMatchFreeType)
{
    Engine_Fixture f;
    f.rendition.set_text_scale(200.0f);
    gktest::Face oracle(gktest::dejavu_sans());
    for (wchar_t c : {L'A', L'O', L'g'}) {
        PX_Glyph_Metrics m;
        PX_Contour_Set s = f.engine->get_char_outline(f.rendition, c, &m);
        ASSERT_FALSE(s.empty());
        FT_Set_Char_Size(oracle.get(), 200 * 64, 200 * 64, 72, 72);
        FT_Set_Transform(oracle.get(), nullptr, nullptr);
        ASSERT_EQ(FT_Load_Char(oracle.get(), static_cast<FT_ULong>(c), FT_LOAD_NO_BITMAP), 0);
        EXPECT_EQ(s->contour_count, oracle->glyph->outline.n_contours) << char(c);
        EXPECT_NEAR(m.cell_increment_x, oracle->glyph->advance.x / 64.0, 1e-4);
        EXPECT_NEAR(m.black_box_width, oracle->glyph->metrics.width / 64.0, 1e-4);
        // Area: the coverage FreeType renders, summed.
        ASSERT_EQ(FT_Render_Glyph(oracle->glyph, FT_RENDER_MODE_NORMAL), 0);
        FT_Bitmap const& b = oracle->glyph->bitmap;
        double covered = 0.0;
        for (unsigned y = 0; y < b.rows; ++y)
            for (unsigned x = 0; x < b.width; ++x)
                covered += b.buffer[y * b.pitch + x] / 255.0;
        // Every quadratic segment becomes three chords, which cuts a little
        // off round glyphs (about 1.2 % of DejaVu Sans 'O').
        EXPECT_NEAR(std::fabs(signed_area(s)), covered, covered * 0.015) << char(c);
        EXPECT_LE(std::fabs(signed_area(s)), covered * 1.002) << char(c);
    }
}

struct Field_Call {
    PX_DCI_Point corners[4];
    int width, rows;
    long key;
};
std::vector<Field_Call>* g_fields = nullptr;

void record_field(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const* corners, PX_RGB32 const*,
                  int width, int rows, int, long key, unsigned char const*)
{
    if (g_fields != nullptr)
        g_fields->push_back(Field_Call{{corners[0], corners[1], corners[2], corners[3]}, width, rows, key});
}

TEST(FreeTypeDrawing, DistanceFieldsAreMadeOncePerGlyphAndPlacedByTheirQuad)
{
    Engine_Fixture f;
    std::vector<Field_Call> fields;
    g_fields = &fields;
    f.device->own_option_table().add(PX_Option(PX_String(L"FreeType Distance Transform Func"), PX_Option_Enum::Local,
                                               reinterpret_cast<void const*>(&record_field)));
    f.engine->establish();
    f.rendition.writeable_text()->use_distance_transform = true;
    DTRenderer::m_dtCache.clear();
    Record_Data r({0, 0, 0}, {300, 0, 0}, {300, 60, 0}, {0, 60, 0});
    set_record(*f.engine, &r.record);
    f.engine->draw_2d_text(f.rendition, PX_DCI_Point{0, 0, 0}, L"ll", 2);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(DTRenderer::m_dtCache.size(), 1u) << "one glyph, one field";
    EXPECT_EQ(fields[0].key, fields[1].key);
    Record_Data smaller({0, 0, 0}, {100, 0, 0}, {100, 20, 0}, {0, 20, 0});
    set_record(*f.engine, &smaller.record);
    f.engine->draw_2d_text(f.rendition, PX_DCI_Point{0, 0, 0}, L"l", 1);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(DTRenderer::m_dtCache.size(), 1u) << "the field serves every size";
    EXPECT_EQ(fields[2].width, fields[0].width);
    // Unrotated: the quad is an axis-aligned rectangle, upper corners above.
    Field_Call const& q = fields[2];
    EXPECT_EQ(q.corners[0].y, q.corners[1].y);
    EXPECT_EQ(q.corners[0].x, q.corners[2].x);
    EXPECT_GT(q.corners[0].y, q.corners[2].y);
    // Without the device function nothing is drawn.
    f.device->own_option_table().find(PX_String(L"FreeType Distance Transform Func"))->set(PX_Option_Value(nullptr));
    f.engine->establish();
    f.engine->draw_2d_text(f.rendition, PX_DCI_Point{0, 0, 0}, L"l", 1);
    EXPECT_EQ(fields.size(), 3u);
    g_fields = nullptr;
    set_record(*f.engine, nullptr);
}

TEST(FreeTypeDrawing, CornersOfAQuarterTurn)
{
    gktest::Face face(gktest::dejavu_sans());
    FT_Set_Char_Size(face.get(), 640, 640, 72, 72);
    ASSERT_EQ(FT_Load_Char(face.get(), 'H', FT_LOAD_RENDER), 0);
    FreeType_Font_Bitmap_Cache_Data entry(face->glyph);
    DTRenderer d;
    d.set_text_scale(PX_Point_D{2.0, 3.0, 0.0});
    d.CalculateCorners(&entry, 0.0f, 0.0f);
    float const L = float(entry.left), T = float(entry.top), W = float(entry.bitmap.width);
    EXPECT_FLOAT_EQ(d.corners()[1].x, 2.0f * (L + W - 3));
    EXPECT_FLOAT_EQ(d.corners()[1].y, 3.0f * (T + 3));
    d.CalculateCorners(&entry, 0.0f, static_cast<float>(M_PI / 2));
    EXPECT_NEAR(d.corners()[1].x, -3.0 * (T + 3), 1e-3);
    EXPECT_NEAR(d.corners()[1].y, 2.0 * (L + W - 3), 1e-3);
}

TEST(FreeTypeDrawing, BadSizesAndTwoThreadsDrawSafely)
{
    auto work = [](int seed) {
        Engine_Fixture f(seed % 2 ? L"DejaVu Sans Book" : L"Liberation Serif Regular");
        std::vector<Captured_Image> images;
        f.device->set_action<PX_Action::Draw_2DI_Image>(&capture_image);
        g_images = &images;
        float const sizes[] = {0.0f, 1.0f, 12.0f, 300.0f, 1e9f, NAN, -12.0f, 9000.0f};
        for (int round = 0; round < 3; ++round)
            for (float s : sizes) {
                f.rendition.set_text_scale(s);
                f.rendition.set_text_rotation(0.3f * round);
                f.rendition.writeable_text()->use_distance_transform = (round + seed) % 2 == 0;
                f.rendition.set_text_spacing(round == 2 ? 1.5f : 1.0f);
                f.engine->draw_2d_text(f.rendition, PX_DCI_Point{20, 40, 0}, L"AVg\u00e9", -1);
                f.engine->draw_2d_text(f.rendition, PX_DCI_Point{2000000000, -2000000000, 0}, "x\x80y", 3);
                f.engine->get_char_outline(f.rendition, L'g', nullptr);
            }
        g_images = nullptr;
    };
    std::thread a(work, 1), b(work, 2);
    a.join();
    b.join();
}

}  // namespace

namespace {

struct Blit_Call {
    PX_DCI_Point at;
    int width, rows;
};
std::vector<Blit_Call>* g_blits = nullptr;

void record_blit(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const* at, PX_RGB32 const*, int width,
                 int rows, int, unsigned char const*)
{
    if (g_blits != nullptr)
        g_blits->push_back(Blit_Call{*at, width, rows});
}

TEST(FreeTypeDrawing, BackingScaleRendersLargerAndPlacesAtHalfTheOffsets)
{
    gktest::Engine_Fixture f;
    f.device->own_option_table().add(PX_Option(PX_String(L"FreeType Blit Glyph Func"), PX_Option_Enum::Local,
                                                reinterpret_cast<void const*>(&record_blit)));
    std::vector<Blit_Call> one, two;
    f.engine->establish();
    g_blits = &one;
    f.engine->draw_2d_text(f.rendition, PX_DCI_Point{10, 50, 0}, L"HH", 2);
    PX_Option* scale = f.device->current_option_table().find(PX_String(L"BackingScaleFactor"));
    ASSERT_NE(scale, nullptr);
    scale->set(PX_Option_Value(2.0f));
    f.engine->establish();
    g_blits = &two;
    f.engine->draw_2d_text(f.rendition, PX_DCI_Point{10, 50, 0}, L"HH", 2);
    g_blits = nullptr;
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two[0].width, 2 * one[0].width, 2) << "rendered at twice the size";
    EXPECT_NEAR(two[0].rows, 2 * one[0].rows, 2);
    EXPECT_NEAR(two[1].at.x - two[0].at.x, one[1].at.x - one[0].at.x, 1) << "the advance is halved back";
    EXPECT_NEAR(two[0].at.y, one[0].at.y, 1) << "offsets from the pen are halved";
}

}  // namespace
