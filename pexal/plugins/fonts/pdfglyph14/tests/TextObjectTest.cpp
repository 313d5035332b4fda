// Text objects: characters and attributes, and native outlines flattened into
// contour sets (hand-made buffers, seeded garbage, and real glyphs).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "pdfglyph14/CoreText_Glyph_Access.h"
#include "pdfglyph14/Generic_Text.h"
#include "pexal/PX_Rendition.h"
#include "pexal/ZqFontHandle.h"
#include "testing/Recording_Renderer.h"
#include "testing/Test_Fonts.h"

namespace {

POINTFX fx(double x, double y)
{
    return POINTFX{FixedFromDouble(x), FixedFromDouble(y)};
}

// Builds native outline buffers by hand.
struct Buffer {
    std::vector<unsigned char> bytes;
    std::size_t header = 0;
    void start(double x, double y, DWORD type = TT_POLYGON_TYPE)
    {
        close();
        header = bytes.size();
        TTPOLYGONHEADER h{0, type, fx(x, y)};
        put(&h, sizeof h);
        open = true;
    }
    void record(WORD type, std::vector<POINTFX> const& points)
    {
        WORD const head[2] = {type, static_cast<WORD>(points.size())};
        put(head, sizeof head);
        put(points.data(), points.size() * sizeof(POINTFX));
    }
    void close()
    {
        if (!open)
            return;
        auto const cb = static_cast<DWORD>(bytes.size() - header);
        std::memcpy(bytes.data() + header, &cb, sizeof cb);
        open = false;
    }
    void* malloc_copy()
    {
        close();
        void* p = std::malloc(bytes.size());
        std::memcpy(p, bytes.data(), bytes.size());
        return p;
    }
    void put(void const* p, std::size_t n)
    {
        auto const* b = static_cast<unsigned char const*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    bool open = false;
};

std::vector<PX_Point> points_of(PX_Contour_Set const& s)
{
    return std::vector<PX_Point>(s->points, s->points + s->point_count);
}

TEST(TextObjects, FixedHelpers)
{
    EXPECT_EQ(pointfx_to_htpoint(POINTFX{FIXED{0x8000, 2}, FIXED{0x7FFF, 2}}).x, 3.0f) << "0x8000 rounds up";
    EXPECT_EQ(pointfx_to_htpoint(POINTFX{FIXED{0x8000, 2}, FIXED{0x7FFF, 2}}).y, 2.0f);
    EXPECT_EQ(double_to_fixed(1.5), 0x18000);
    EXPECT_EQ(double_to_fixed(1e12), INT32_MAX);
    POINTFX const m = fixed_div_2(fx(1, 3), fx(2, -4));
    EXPECT_EQ(DoubleFromFixed(m.x), 1.5);
    EXPECT_EQ(DoubleFromFixed(m.y), -0.5);
    HT_Point pts[5] = {{0, 0, 0}, {0, 0, 9}, {1, 0, 0}, {1, 0, 0}, {2, 2, 0}};
    int end = 4;
    check_for_duplicates(pts, 0, end);
    EXPECT_EQ(end, 2);
    EXPECT_EQ(pts[2].y, 2.0f);
    EXPECT_DOUBLE_EQ(distance(HT_Point{0, 0, 0}, HT_Point{3, 4, 0}), 5.0);
}

TEST(TextObjects, QuadraticSegments)
{
    Dynamic_Array<HT_Point> pts(1);
    int n = 0;
    qspline_to_polyline({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, pts, n, 1.0);
    EXPECT_EQ(n, 1) << "no length: one point";
    n = 0;
    qspline_to_polyline({0, 0, 0}, {5, 5, 0}, {10, 0, 0}, pts, n, 0.0);
    EXPECT_EQ(n, 3) << "t = 0: the control points";
    n = 0;
    qspline_to_polyline({0, 0, 0}, {50, 50, 0}, {100, 0, 0}, pts, n, 0.1);
    EXPECT_GT(n, 5);
    EXPECT_EQ(pts[0].x, 0.0f);
    EXPECT_NEAR(pts[n / 2].y, 25.0, 3.0);
    n = 0;
    qspline_to_polyline({0, 0, 0}, {5e6, 5e6, 0}, {1e7, 0, 0}, pts, n, 1e6);
    EXPECT_LE(n, 256) << "at most 256 points per segment";
    EXPECT_GE(pts.capacity(), n);
}

TEST(TextObjects, TessellatesHandMadeOutlines)
{
    Generic_Text text(nullptr, PX_DCI_Point{0, 0, 0}, L"O", 1, 100.0f);
    Buffer b;
    b.start(0, 0);
    b.record(TT_PRIM_LINE, {fx(10, 0), fx(10, 10)});
    b.record(7, {fx(99, 99)});  // unknown record type: nothing
    b.record(TT_PRIM_QSPLINE, {fx(5, 20), fx(0, 10)});
    b.start(50, 50, 99);  // not a polygon: skipped whole
    b.record(TT_PRIM_LINE, {fx(60, 60)});
    PX_Contour_Set s = text.tessellate_outline(0.0f, 100.0f, 2048.0f, b.malloc_copy(), long(b.bytes.size()));
    ASSERT_FALSE(s.empty());
    ASSERT_EQ(s->contour_count, 1);
    std::vector<PX_Point> const p = points_of(s);
    // Line: start, (10,0), (10,10); the quadratic re-emits (10,10), (5,20), (0,10),
    // then its end point; closed by the first point.
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[2].y, 10.0f);
    EXPECT_EQ(p[3].x, 5.0f);
    EXPECT_EQ(p[3].y, 20.0f);
    EXPECT_EQ(p[5].x, 0.0f);
    EXPECT_EQ(p[6].x, 0.0f);
    EXPECT_EQ(p[6].y, 0.0f);
    EXPECT_EQ(s->fill_rule, 1);
    EXPECT_EQ(text.flattening_factor(0.0f, 100.0f, 2048.0f), 0.0) << "level 0";
    EXPECT_EQ(text.flattening_factor(1.0f, 100.0f, -1.0f), 0.0) << "em size not positive";
    EXPECT_GT(text.flattening_factor(1.0f, 100.0f, 2048.0f), 0.0);
}

TEST(TextObjects, GarbageBuffersAreReadWithinTheirBytes)
{
    Generic_Text text(nullptr, PX_DCI_Point{0, 0, 0}, L"x", 1, 12.0f);
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        std::size_t const n = random() % 200;
        void* buffer = std::malloc(n == 0 ? 1 : n);
        auto* bytes = static_cast<unsigned char*>(buffer);
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<unsigned char>(random());
        if (n >= 8 && round % 2 == 0) {
            DWORD const cb = static_cast<DWORD>(n - random() % 8), type = TT_POLYGON_TYPE;
            std::memcpy(bytes, &cb, 4);
            std::memcpy(bytes + 4, &type, 4);
        }
        text.tessellate_outline(1.0f + round % 3, 100.0f, 1000.0f, buffer, long(n));
    }
    EXPECT_TRUE(text.tessellate_outline(1.0f, 100.0f, 1000.0f, nullptr, 40).empty());
}

TEST(TextObjects, GlyphOutlinesOfASystemFont)
{
    cgtest::use_test_fonts();
    auto device = cgtest::Recording_Renderer::make(10, 10, {});
    ZqFontHandle font;
    font.set_name(L"DejaVu Sans");
    PX_Rendition r(device.get());
    r.writeable_text()->font = &font;
    r.set_text_scale(200.0f);
    Generic_Text text(nullptr, PX_DCI_Point{0, 0, 0}, L"O", 1, 200.0f);
    PX_Glyph_Metrics m;
    PX_Contour_Set o = text.outline(r, L'O', 3.0f, 1.0f, 100.0f, 2048.0f, nullptr, &m);
    ASSERT_FALSE(o.empty());
    EXPECT_EQ(o->contour_count, 2);
    EXPECT_GT(m.black_box_width, 100.0f);
    GLYPHMETRICS gm{};
    get_font_glyph_outline(r, L'O', &gm, 0, nullptr, nullptr);
    EXPECT_EQ(m.cell_increment_x, gm.gmCellIncX + 3.0f);
    PX_Glyph_Metrics space;
    EXPECT_TRUE(text.outline(r, L' ', 0.0f, 1.0f, 100.0f, 2048.0f, nullptr, &space).empty()) << "no contours";
}

TEST(TextObjects, CharactersAndAttributes)
{
    Generic_Text narrow(nullptr, PX_DCI_Point{1, 2, 3}, "a\xc3\xa9z", -1, 10.0f);
    EXPECT_EQ(narrow.count(), -1);
    EXPECT_EQ(narrow.get_char(1), L'\u00e9');
    EXPECT_EQ(narrow.get_char(2), L'z');
    EXPECT_EQ(narrow.get_char(3), 0);
    EXPECT_EQ(Generic_Text::get_mb_char("a\xc3\xa9z", 2), L'z');
    narrow.set_text("\xc3\xa9x", 2);
    EXPECT_EQ(narrow.get_char(0), L'\u00e9');

    float w = 0.5f;
    PX_Point box[4] = {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}};
    double scales[3] = {2, 3, 4};
    PX_Text_Attribute_Record record{};
    record.flags = 0x2000;
    record.width_factor = &w;
    record.text_box = box;
    record.scales = scales;
    Pldr_Text tall(nullptr, PX_DCI_Point{}, L"T", 1, 5e9f, &record, 2147483648.0f);
    EXPECT_EQ(tall.height(), 2147483648.0f);
    EXPECT_TRUE(tall.attribute().override_flag);
    EXPECT_EQ(tall.attribute().width_factor, 0.5f);
    EXPECT_EQ(tall.attribute().corners[2].x, 2.0f);
    EXPECT_EQ(tall.attribute().scales[1], 3.0);
    Pldr_Text plain(nullptr, PX_DCI_Point{}, L"T", 1, 12.0f, nullptr, 100.0f);
    EXPECT_FALSE(plain.attribute().override_flag);
    EXPECT_EQ(plain.attribute().width_factor, 1.0f);
    EXPECT_EQ(plain.attribute().scales[2], 1.0);

    Dynamic_Array<int> a(2);
    a[-5] = 7;
    EXPECT_EQ(a[0], 7);
    a[1000] = 3;
    EXPECT_GE(a.capacity(), 1001);
    EXPECT_EQ(a[0], 7);
}

}  // namespace
