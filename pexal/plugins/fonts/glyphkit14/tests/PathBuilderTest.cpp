// Glyph outlines as contours: the path builder and the engine's own
// draw-glyph table fed by FreeType's decomposition.
#include <gtest/gtest.h>

#include <vector>

#include "Glyphkit_Test_Support.h"
#include "glyphkit14/PathBuilder.h"

namespace {

std::vector<PX_Point> contour(PathBuilder const& b, int k)
{
    int start = 0;
    for (int i = 0; i < k; ++i)
        start += b.lengths()[i];
    return std::vector<PX_Point>(b.points() + start, b.points() + start + b.lengths()[k]);
}

FT_Vector v(double x, double y)
{
    return FT_Vector{static_cast<FT_Pos>(x * 64), static_cast<FT_Pos>(y * 64)};
}

TEST(PathBuilder, MapsPointsDropsRepeatsAndShortContours)
{
    PathBuilder b(1, 1, 1, 1);  // tiny arrays: every add grows them
    b.SetScale(2.0f, 3.0f);
    b.SetOffset(10.0f, 20.0f, 99.0f);
    b.AddPath();
    b.AddPoint({1.0f, 1.0f, 5.0f});
    EXPECT_EQ(b.points()[0].x, 12.0f);
    EXPECT_EQ(b.points()[0].y, 23.0f);
    EXPECT_EQ(b.points()[0].z, 5.0f);
    b.AddPoint({1.0f, 1.0f, 5.0f});
    EXPECT_EQ(b.point_count(), 1) << "a repeated point is stored once";
    b.AddPath();  // the one-point contour goes
    EXPECT_EQ(b.contour_count(), 1);
    EXPECT_EQ(b.point_count(), 0);
    for (int i = 0; i < 50; ++i)
        b.AddPoint({float(i), float(i % 3), 0.0f});
    b.AddPath();
    b.AddPoint({0, 0, 0});
    EXPECT_EQ(b.contour_count(), 2);
    PX_Contour_Set set = b.ContourSet(true);
    ASSERT_FALSE(set.empty());
    EXPECT_EQ(set->contour_count, 1) << "a last contour of one point is left out";
    EXPECT_EQ(set->contour_lengths[0], 50);
    EXPECT_EQ(set->fill_rule, 1);

    PathBuilder empty(10, 10, 100, 100);
    EXPECT_TRUE(empty.ContourSet(true).empty());
}

TEST(PathBuilder, ConicAndCubicSegments)
{
    PathBuilder b(10, 10, 100, 100);
    b.AddPath();
    PX_Point p0{0, 0, 0}, p1{1, 1, 0}, p2{2, 0, 0}, p3{3, 3, 0};
    b.AddPoint(p0);
    b.AddConic(p0, p1, p2, 4);
    std::vector<PX_Point> c = contour(b, 0);
    ASSERT_EQ(c.size(), 5u);
    float const expected[][2] = {{0, 0}, {0.5f, 0.375f}, {1.0f, 0.5f}, {1.5f, 0.375f}, {2, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(c[i].x, expected[i][0], 1e-6);
        EXPECT_NEAR(c[i].y, expected[i][1], 1e-6);
    }
    b.AddConic(p2, p1, p3, 1);
    b.AddCubic(p3, p1, p2, p0, 10);
    c = contour(b, 0);
    ASSERT_EQ(c.size(), 7u) << "n <= 1 and cubic segments add only the end point";
    EXPECT_EQ(c[5].x, 3.0f);
    EXPECT_EQ(c[6].x, 0.0f);
    b.AddConic(p0, p1, p2, 1 << 30);
    EXPECT_LE(b.point_count(), 7 + 256) << "at most 256 steps per segment";
}

struct Table_Fixture : ::testing::Test {
    PathBuilder builder{10, 10, 100, 100};
    FreeType_Draw_Glyph_Impl table{&builder};
    FreeType_Draw_Glyph_Data context{&table, nullptr, nullptr, false, false};
};

TEST_F(Table_Fixture, QuadraticBecomesThreePointsAndContoursClose)
{
    table.begin_path(&context);
    FT_Vector a = v(0, 0), c = v(1, 1), e = v(2, 0);
    table.move_to(&a, &context);
    table.conic_to(&c, &e, &context);
    FT_Vector f = v(5, 5), g = v(6, 5), h = v(6, 6), k = v(7, 7), l = v(8, 8);
    table.move_to(&f, &context);  // closes the first contour at its start
    table.line_to(&g, &context);
    table.line_to(&g, &context);  // repeat
    table.cubic_to(&k, &l, &h, &context);
    table.draw_path(&context);
    ASSERT_EQ(builder.contour_count(), 2);
    std::vector<PX_Point> first = contour(builder, 0);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_NEAR(first[1].x, 2.0f / 3.0f, 1e-6);
    EXPECT_NEAR(first[1].y, 4.0f / 9.0f, 1e-6);
    EXPECT_NEAR(first[2].x, 4.0f / 3.0f, 1e-6);
    EXPECT_NEAR(first[2].y, 4.0f / 9.0f, 1e-6);
    EXPECT_EQ(first[3].x, 2.0f);
    EXPECT_EQ(first[4].x, 0.0f) << "closed by its start point";
    std::vector<PX_Point> second = contour(builder, 1);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[2].x, 6.0f);
    EXPECT_EQ(second[2].y, 6.0f) << "a cubic is one edge to its end";
    EXPECT_EQ(second[3].x, 5.0f);
}

TEST_F(Table_Fixture, SinglePointContoursAreDroppedAndBeginPathForgets)
{
    table.begin_path(&context);
    FT_Vector a = v(0, 0), b = v(3, 0), c = v(3, 3);
    table.move_to(&a, &context);
    table.move_to(&b, &context);
    table.line_to(&c, &context);
    table.draw_path(&context);
    EXPECT_EQ(builder.contour_count(), 1);
    table.begin_path(&context);
    EXPECT_EQ(builder.contour_count(), 0);
    table.draw_path(&context);  // nothing to do
    EXPECT_TRUE(builder.ContourSet(true).empty());
}

TEST(FreeTypeDrawGlyphImpl, OwnBuilderLivesFromBeginToEndText)
{
    FreeType_Draw_Glyph_Impl table(nullptr);
    FreeType_Draw_Glyph_Data context{&table, nullptr, nullptr, true, false};
    EXPECT_EQ(table.builder(), nullptr);
    table.begin_text(&context);
    ASSERT_NE(table.builder(), nullptr);
    table.end_text(&context);
    EXPECT_EQ(table.builder(), nullptr);
}

}  // namespace
