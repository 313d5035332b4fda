#include "pexal/Frame_Buffer_Mask.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

PX_Contour_Set rectangle(float left, float bottom, float right, float top)
{
    PX_Point const p[4] = {{left, bottom, 0}, {right, bottom, 0}, {right, top, 0}, {left, top, 0}};
    return PX_Contour_Set(4, p, true);
}

int masked_count(Frame_Buffer_Mask const& mask)
{
    PX_Image_Data const* image = mask.mask_image.data();
    int n = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            n += mask.is_masked(x, y) ? 1 : 0;
    return n;
}

TEST(FrameBufferMask, ConfigurationLayoutAndWindow)
{
    Frame_Buffer_Mask mask;
    EXPECT_TRUE(mask.mask_image.empty());
    EXPECT_EQ(mask.establish_configuration(100, 50, 0, 0), 0);
    PX_Image_Data const* image = mask.mask_image.data();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 100);
    EXPECT_EQ(image->height, 50);
    EXPECT_EQ(image->row_bytes, 16);
    EXPECT_EQ(int32_t(image->format), 0);

    ASSERT_FALSE(mask.window.empty());
    ASSERT_EQ(mask.window->contour_count, 1);
    PX_Point const expected[4] = {{0, 0, 0}, {99, 0, 0}, {99, 49, 0}, {0, 49, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mask.window->points[i], expected[i]) << i;

    // Same size, other origin: nothing changes.
    PX_Contour_Set_Data const* window = mask.window.data();
    EXPECT_EQ(mask.establish_configuration(100, 50, 7, 9), 0);
    EXPECT_EQ(mask.origin_x, 0);
    EXPECT_EQ(mask.origin_y, 0);
    EXPECT_EQ(mask.window.data(), window);
    EXPECT_EQ(mask.mask_image.data(), image);
}

TEST(FrameBufferMask, NewSizeDropsRegion)
{
    Frame_Buffer_Mask mask;
    mask.establish_configuration(16, 16, 0, 0);
    PX_Contour_Set clip = rectangle(2, 2, 10, 10);
    mask.clear_and_rasterize_mask(clip);
    EXPECT_FALSE(mask.region.empty());
    EXPECT_EQ(mask.region_key, clip->serial_id());
    mask.establish_configuration(32, 8, 5, 6);
    EXPECT_TRUE(mask.region.empty());
    EXPECT_EQ(mask.region_key, 0u);
    EXPECT_EQ(mask.origin_x, 5);
    EXPECT_EQ(mask.origin_y, 6);
    EXPECT_EQ(mask.window->points[2], (PX_Point{36, 13, 0}));
}

TEST(FrameBufferMask, WindowClipLeavesLastColumnAndRowMasked)
{
    Frame_Buffer_Mask mask;
    mask.establish_configuration(100, 50, 0, 0);
    mask.clear_and_rasterize_mask(rectangle(0, 0, 99, 49));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(mask.is_masked(x, y), x == 99 || y == 49) << x << "," << y;
    // Padding bits beyond the width stay as filled.
    PX_Image_Data const* image = mask.mask_image.data();
    for (int y = 1; y < 50; ++y)  // memory row 0 is mask row 49, fully masked
        EXPECT_EQ(image->rows[y][12], 0x1F) << y;
    for (int y = 0; y < 50; ++y)
        for (int b = 13; b < 16; ++b)
            ASSERT_EQ(image->rows[y][b], 0xFF);
}

TEST(FrameBufferMask, EmptyRegionsKeepEveryBitSet)
{
    struct Case {
        char const* what;
        PX_Contour_Set clip;
    } const cases[] = {
        {"outside the window", rectangle(200, 200, 300, 300)},
        {"no clip set", PX_Contour_Set()},
        {"degenerate clip", rectangle(5, 5, 5, 5)},
    };
    for (Case const& c : cases) {
        Frame_Buffer_Mask mask;
        mask.establish_configuration(40, 20, 0, 0);
        mask.clear_and_rasterize_mask(c.clip);
        EXPECT_EQ(masked_count(mask), 40 * 20) << c.what;
    }
}

TEST(FrameBufferMask, DegenerateMasksAndCallsInWrongOrder)
{
    // Unconfigured: clearing and drawing do nothing.
    Frame_Buffer_Mask fresh;
    fresh.clear_and_rasterize_mask(rectangle(0, 0, 10, 10));
    EXPECT_TRUE(fresh.region.empty());
    PX_Point const tri[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    VAZ_Draw_DC_Polytriangle(&fresh, Frame_Buffer_Mask::m_unmask_color, 3, tri);
    fresh.rasterize_mask(0);

    // Sizes of 0 and below make an empty mask image that nothing is written to.
    for (int size : {0, -5}) {
        Frame_Buffer_Mask mask;
        EXPECT_EQ(mask.establish_configuration(size, size, 0, 0), 0);
        mask.clear_and_rasterize_mask(rectangle(0, 0, 10, 10));
        VAZ_Draw_DC_Polytriangle(&mask, Frame_Buffer_Mask::m_unmask_color, 3, tri);
        EXPECT_TRUE(mask.is_masked(0, 0));
    }

    // A 1 x 1 mask: a covering triangle draws at most its one pixel.
    Frame_Buffer_Mask one;
    one.establish_configuration(1, 1, 0, 0);
    one.clear_and_rasterize_mask(rectangle(-5, -5, 5, 5));
    EXPECT_EQ(one.mask_image.data()->rows[0][0] & 0x7F, 0x7F);
}

TEST(FrameBufferMask, StripsAndPlacement)
{
    Frame_Buffer_Mask mask;
    mask.establish_configuration(32, 16, 2, 0);
    mask.clear_and_rasterize_mask(rectangle(200, 200, 300, 300));  // all masked

    // Fewer than three points or no points: nothing.
    PX_Point const two[2] = {{0, 0, 0}, {10, 10, 0}};
    VAZ_Draw_DC_Polytriangle(&mask, Frame_Buffer_Mask::m_unmask_color, 2, two);
    VAZ_Draw_DC_Polytriangle(&mask, Frame_Buffer_Mask::m_unmask_color, 5, nullptr);
    EXPECT_EQ(masked_count(mask), 32 * 16);

    // Flat-topped right triangle from device x 10.5 (column 9 after the origin).
    PX_Point const tri[3] = {{10.5f, 2, 0}, {20.5f, 2, 0}, {10.5f, 12, 0}};
    VAZ_Draw_DC_Polytriangle(&mask, Frame_Buffer_Mask::m_unmask_color, 3, tri);
    EXPECT_TRUE(mask.is_masked(8, 2));
    EXPECT_FALSE(mask.is_masked(9, 2));   // flat top row is drawn
    EXPECT_FALSE(mask.is_masked(18, 2));
    EXPECT_TRUE(mask.is_masked(19, 2));   // right edge column excluded
    EXPECT_TRUE(mask.is_masked(9, 12));   // bottom row never drawn
    EXPECT_FALSE(mask.is_masked(9, 11));
}

TEST(FrameBufferMask, PointedTopStartsOneRowBelow)
{
    Frame_Buffer_Mask mask;
    mask.establish_configuration(32, 16, 0, 0);
    mask.clear_and_rasterize_mask(PX_Contour_Set());
    PX_Point const tri[3] = {{10, 0, 0}, {0, 10, 0}, {20, 10, 0}};
    VAZ_Draw_DC_Polytriangle(&mask, Frame_Buffer_Mask::m_unmask_color, 3, tri);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            bool const inside = y >= 1 && y <= 9 && x >= 10 - y && x < 10 + y;
            ASSERT_EQ(mask.is_masked(x, y), !inside) << x << "," << y;
        }

    // A flat bottom vertex first in the strip order: the long edge runs from the
    // top to the last of the two bottom vertices; the result is the same.
    Frame_Buffer_Mask other;
    other.establish_configuration(32, 16, 0, 0);
    other.clear_and_rasterize_mask(PX_Contour_Set());
    PX_Point const reordered[3] = {{20, 10, 0}, {10, 0, 0}, {0, 10, 0}};
    VAZ_Draw_DC_Polytriangle(&other, Frame_Buffer_Mask::m_unmask_color, 3, reordered);
    EXPECT_EQ(masked_count(other), masked_count(mask));
}

TEST(FrameBufferMask, RasteriserWritesOnlyInsideTheMask)
{
    // A 20 x 10 mask inside a larger buffer row layout (rows of 8 bytes): a
    // triangle reaching far outside must leave the padding and rows untouched.
    Frame_Buffer_Mask mask;
    mask.establish_configuration(20, 10, 0, 0);
    mask.clear_and_rasterize_mask(PX_Contour_Set());
    PX_Point const huge[3] = {{-1e6f, -1e6f, 0}, {1e6f, -1e6f, 0}, {0, 1e6f, 0}};
    VAZ_Draw_DC_Polytriangle(&mask, Frame_Buffer_Mask::m_unmask_color, 3, huge);
    PX_Point const far_away[3] = {{-4e9f, 5, 0}, {4e9f, 5, 0}, {0, 4e9f, 0}};
    VAZ_Draw_DC_Polytriangle(&mask, Frame_Buffer_Mask::m_unmask_color, 3, far_away);
    PX_Image_Data const* image = mask.mask_image.data();
    for (int y = 0; y < image->height; ++y) {
        EXPECT_EQ(image->rows[y][2] & 0x0F, 0x0F) << y;  // bits 20..23 beyond the width
        for (int b = 3; b < image->row_bytes; ++b)
            EXPECT_EQ(image->rows[y][b], 0xFF) << y;
    }
}

TEST(FrameBufferMask, RasterizeMaskReappliesRegion)
{
    Frame_Buffer_Mask mask;
    mask.establish_configuration(16, 16, 0, 0);
    mask.clear_and_rasterize_mask(rectangle(0, 0, 15, 15));
    EXPECT_LT(masked_count(mask), 16 * 16);
    mask.rasterize_mask(Frame_Buffer_Mask::m_mask_color);
    EXPECT_EQ(masked_count(mask), 16 * 16);
}

TEST(FrameBufferMask, SetRowByBitPosition)
{
    struct Case {
        int bit;
        int count;
        unsigned char value;
        std::vector<unsigned char> expected;  // from bytes {0x00, 0x00, 0x00}
    } const cases[] = {
        {3, 3, 0xFF, {0x1C, 0x00, 0x00}},
        {6, 10, 0xFF, {0x03, 0xFF, 0x00}},
        {0, 8, 0xFF, {0xFF, 0x00, 0x00}},
        {0, 0, 0xFF, {0x00, 0x00, 0x00}},
        {2, -4, 0xFF, {0x00, 0x00, 0x00}},
        {4, 7, 0xFF, {0x0F, 0xE0, 0x00}},
        {0, 24, 0xA5, {0xA5, 0xA5, 0xA5}},
        {1, 1, 0xFF, {0x40, 0x00, 0x00}},
    };
    for (Case const& c : cases) {
        unsigned char bytes[3] = {0, 0, 0};
        Frame_Buffer_Mask::set_row(PX_Bit_Ptr{bytes, c.bit}, c.count, c.value);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bytes[i], c.expected[i]) << "bit " << c.bit << " count " << c.count << " byte " << i;
    }
    // Clearing keeps the bits outside the span.
    unsigned char bytes[2] = {0xFF, 0xFF};
    Frame_Buffer_Mask::set_row(PX_Bit_Ptr{bytes, 6}, 5, 0x00);
    EXPECT_EQ(bytes[0], 0xFC);
    EXPECT_EQ(bytes[1], 0x1F);
}

}  // namespace
