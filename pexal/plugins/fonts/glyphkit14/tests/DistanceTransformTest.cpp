// Distance fields: the edge estimate, exact fields of hand-made coverage, and
// glyph fields against FreeType's own SDF renderer.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_MODULE_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Glyphkit_Test_Support.h"
#include "glyphkit14/DistanceTransform.h"

namespace {

// A glyph slot of our own holding a malloc'd coverage bitmap.
struct Fake_Slot {
    FT_GlyphSlotRec slot{};
    Fake_Slot(int rows, int cols, std::vector<unsigned char> const& pixels)
    {
        slot.bitmap.rows = static_cast<unsigned>(rows);
        slot.bitmap.width = static_cast<unsigned>(cols);
        slot.bitmap.pitch = cols;
        slot.bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        slot.bitmap.num_grays = 256;
        if (!pixels.empty()) {
            slot.bitmap.buffer = static_cast<unsigned char*>(std::malloc(pixels.size()));
            std::memcpy(slot.bitmap.buffer, pixels.data(), pixels.size());
        }
    }
    ~Fake_Slot() { std::free(slot.bitmap.buffer); }
    int at(int x, int y) const { return slot.bitmap.buffer[y * slot.bitmap.pitch + x]; }
};

TEST(DistanceTransform, EdgeDistanceOfAPixel)
{
    for (double gx : {0.3, -0.7, 1.0})
        for (double gy : {0.2, 0.9, -1.0})
            EXPECT_NEAR(edgedf(gx, gy, 0.5), 0.0, 1e-12) << gx << " " << gy;
    for (double a : {0.0, 0.25, 0.9, 1.0}) {
        EXPECT_EQ(edgedf(0.0, 0.6, a), 0.5 - a);
        EXPECT_EQ(edgedf(0.6, 0.0, a), 0.5 - a);
    }
    // Diagonal edge: a corner pixel barely covered lies about 0.707 - sqrt(a) away.
    EXPECT_NEAR(edgedf(1.0, 1.0, 0.02), std::sqrt(0.5) - std::sqrt(0.02), 1e-9);
    EXPECT_LT(edgedf(1.0, 1.0, 0.98), 0.0) << "centre inside";
}

TEST(DistanceTransform, EmptyGlyphsGiveFieldsOfZeros)
{
    struct Case {
        int rows, cols;
    } const cases[] = {{0, 0}, {0, 5}, {4, 0}};
    for (auto const& c : cases) {
        Fake_Slot s(c.rows, c.cols, {});
        ASSERT_TRUE(MakeDistanceMap(&s.slot));
        EXPECT_EQ(int(s.slot.bitmap.width), c.cols + 6);
        EXPECT_EQ(int(s.slot.bitmap.rows), c.rows + 6);
        EXPECT_EQ(s.slot.bitmap.pitch, c.cols + 6);
        for (int i = 0; i < (c.cols + 6) * (c.rows + 6); ++i)
            ASSERT_EQ(s.slot.bitmap.buffer[i], 0);
    }
}

TEST(DistanceTransform, SolidSquareReadsHalfAPixelEitherSideOfItsBoundary)
{
    int const n = 20;
    Fake_Slot s(n, n, std::vector<unsigned char>(n * n, 255));
    ASSERT_TRUE(MakeDistanceMap(&s.slot));
    ASSERT_EQ(int(s.slot.bitmap.width), n + 6);
    int const mid = 3 + n / 2;
    EXPECT_EQ(s.at(3, mid), 136) << "boundary pixel inside";
    EXPECT_EQ(s.at(2, mid), 120) << "background pixel next to it";
    EXPECT_EQ(s.at(3 + n - 1, mid), 136);
    EXPECT_EQ(s.at(3 + n, mid), 120);
    EXPECT_EQ(s.at(mid, mid), 255) << "saturates deep inside";
    EXPECT_EQ(s.at(0, mid), 128 - 16 * 3 + 8) << "three pixels out: 2.5 pixels from the outline";
}

TEST(DistanceTransform, HalfCoveredColumnReads128)
{
    int const rows = 12, cols = 6;
    std::vector<unsigned char> px(rows * cols);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            px[y * cols + x] = x < 2 ? 0 : x == 2 ? 128 : 255;
    Fake_Slot s(rows, cols, px);
    ASSERT_TRUE(MakeDistanceMap(&s.slot));
    for (int y = 3 + 2; y < 3 + rows - 2; ++y) {
        EXPECT_NEAR(s.at(3 + 2, y), 128, 1) << y;
        EXPECT_LT(s.at(3 + 1, y), 128);
        EXPECT_GT(s.at(3 + 3, y), 128);
    }
}

TEST(DistanceTransform, GradientOfAVerticalEdgeAndNarrowImages)
{
    // Columns 0 | 0.5 | 1 make the gradient (1, 0) on the middle column.
    double img[9] = {0, 0.5, 1, 0, 0.5, 1, 0, 0.5, 1};
    double gx[9] = {}, gy[9] = {};
    computegradient(img, 3, 3, gx, gy);
    EXPECT_NEAR(gx[4], 1.0, 1e-12);
    EXPECT_NEAR(gy[4], 0.0, 1e-12);
    EXPECT_EQ(gx[1], 0.0) << "border pixels are never written";

    double thin[2] = {0.25, 1.0};
    double tx[2] = {}, ty[2] = {};
    computegradient(thin, 2, 1, tx, ty);
    EXPECT_EQ(tx[0], 0.0);
    short dx[2], dy[2];
    double dist[2];
    edtaa3(thin, tx, ty, 2, 1, dx, dy, dist);
    EXPECT_DOUBLE_EQ(dist[0], 0.25);
    EXPECT_EQ(dist[1], 0.0);
}

TEST(DistanceTransform, OversizedFieldsAreRefused)
{
    FT_GlyphSlotRec slot{};
    slot.bitmap.rows = 1;
    slot.bitmap.width = DistanceMapMaxSide;
    slot.bitmap.pitch = DistanceMapMaxSide;
    unsigned char byte = 0;
    slot.bitmap.buffer = &byte;
    EXPECT_FALSE(MakeDistanceMap(&slot));
    EXPECT_EQ(slot.bitmap.buffer, &byte) << "the slot is left untouched";
}

// Glyph fields against FreeType's SDF (spread 8: 16 levels per pixel about
// 128, padded by 8), aligned by the bitmaps' left and top.
TEST(DistanceTransform, GlyphFieldsAgreeWithFreeTypeSdf)
{
    gktest::Face face(gktest::dejavu_sans());
    FT_UInt spread = 8;
    ASSERT_EQ(FT_Property_Set(face.library(), "sdf", "spread", &spread), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face.get(), 0, 64), 0);
    for (char c : {'A', 'O', 'g', 'x'}) {
        FT_UInt const index = FT_Get_Char_Index(face.get(), static_cast<FT_ULong>(c));
        ASSERT_EQ(FT_Load_Glyph(face.get(), index, FT_LOAD_NO_HINTING), 0);
        ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF), 0);
        FT_Bitmap const& sdf = face->glyph->bitmap;
        std::vector<unsigned char> ref(sdf.buffer, sdf.buffer + sdf.rows * sdf.pitch);
        int const ref_left = face->glyph->bitmap_left, ref_top = face->glyph->bitmap_top;
        int const ref_w = int(sdf.width), ref_h = int(sdf.rows), ref_pitch = sdf.pitch;

        ASSERT_EQ(FT_Load_Glyph(face.get(), index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
        int const left = face->glyph->bitmap_left - DistanceMapSpread;
        int const top = face->glyph->bitmap_top + DistanceMapSpread;
        ASSERT_TRUE(MakeDistanceMap(face->glyph));
        FT_Bitmap const& ours = face->glyph->bitmap;

        double sum = 0.0, worst = 0.0;
        int count = 0;
        for (int y = 0; y < int(ours.rows); ++y) {
            for (int x = 0; x < int(ours.width); ++x) {
                int const rx = x + left - ref_left, ry = y + ref_top - top;
                if (rx < 0 || ry < 0 || rx >= ref_w || ry >= ref_h)
                    continue;
                double const r = (ref[ry * ref_pitch + rx] - 128.0) / 16.0;
                if (std::fabs(r) > 3.0)
                    continue;  // only within 3 pixels of the outline
                double const o = (ours.buffer[y * ours.pitch + x] - 128.0) / 16.0;
                double const d = std::fabs(o - r);
                sum += d;
                worst = std::max(worst, d);
                ++count;
            }
        }
        ASSERT_GT(count, 50) << c;
        EXPECT_LE(sum / count, 0.25) << c;
        EXPECT_LE(worst, 1.0) << c;
    }
}

}  // namespace
