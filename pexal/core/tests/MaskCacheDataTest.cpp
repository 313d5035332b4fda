#include "pexal/Mask_Cache_Data.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

PX_Contour_Set rectangle(float left, float bottom, float right, float top)
{
    PX_Point const p[4] = {{left, bottom, 0}, {right, bottom, 0}, {right, top, 0}, {left, top, 0}};
    return PX_Contour_Set(4, p, true);
}

std::vector<Frame_Buffer_Mask*> order(Mask_Cache_Data const& cache)
{
    std::vector<Frame_Buffer_Mask*> list;
    Frame_Buffer_Mask* previous = nullptr;
    for (Frame_Buffer_Mask* m = cache.masks; m != nullptr; m = m->next) {
        EXPECT_EQ(m->previous, previous);
        previous = m;
        list.push_back(m);
    }
    EXPECT_EQ(cache.tail, previous);
    EXPECT_EQ(int(list.size()), cache.count());
    return list;
}

}  // namespace

TEST(MaskCacheData, EmptyCacheHasNoCurrentMask)
{
    Mask_Cache_Data cache;
    EXPECT_EQ(cache.current_mask(), nullptr);
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.capacity(), 4);
    EXPECT_EQ(Mask_Cache_Data(0).capacity(), 1);
    EXPECT_FALSE(cache.is_current(rectangle(0, 0, 4, 4), 8, 8, 0, 0));
}

TEST(MaskCacheData, RasterisesTheClipForTheWindow)
{
    Mask_Cache_Data cache;
    PX_Contour_Set const clip = rectangle(12, 22, 16, 26);  // device coordinates
    ASSERT_TRUE(cache.set_current_mask(clip, 20, 10, 10, 20));
    Frame_Buffer_Mask const* mask = cache.current_mask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->region_key, clip->serial_id());
    EXPECT_EQ(mask->mask_image.data()->width, 20);
    EXPECT_EQ(mask->mask_image.data()->height, 10);
    EXPECT_TRUE(cache.is_current(clip, 20, 10, 10, 20));
    // Inside the clip (window pixel 3, 3 = device 13, 23) open, outside protected.
    EXPECT_FALSE(mask->is_masked(3, 3));
    EXPECT_TRUE(mask->is_masked(0, 0));
    EXPECT_TRUE(mask->is_masked(10, 3));
}

TEST(MaskCacheData, MostRecentlyUsedOrderAndReuseAtCapacity)
{
    Mask_Cache_Data cache;
    std::vector<PX_Contour_Set> clips;
    for (int i = 0; i < 5; ++i)
        clips.push_back(rectangle(float(i), 0, float(i + 4), 4));

    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(cache.set_current_mask(clips[i], 16, 16, 0, 0));
    std::vector<Frame_Buffer_Mask*> made = order(cache);
    ASSERT_EQ(made.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(made[i]->region_key, clips[3 - i]->serial_id()) << i;

    // A hit moves the mask to the front without rasterising again.
    Frame_Buffer_Mask* const hit = made[2];  // clips[1]
    PX_Image_Data const* const bits = hit->mask_image.data();
    ASSERT_TRUE(cache.set_current_mask(clips[1], 16, 16, 0, 0));
    EXPECT_EQ(cache.current_mask(), hit);
    EXPECT_EQ(hit->mask_image.data(), bits);
    EXPECT_EQ(order(cache), (std::vector<Frame_Buffer_Mask*>{made[2], made[0], made[1], made[3]}));

    // At capacity the least recently used mask (clips[0]) is taken over.
    ASSERT_TRUE(cache.set_current_mask(clips[4], 16, 16, 0, 0));
    EXPECT_EQ(cache.count(), 4);
    EXPECT_EQ(cache.current_mask(), made[3]);
    EXPECT_EQ(made[3]->region_key, clips[4]->serial_id());
    EXPECT_FALSE(made[3]->is_masked(5, 1));
    EXPECT_TRUE(made[3]->is_masked(1, 1));
    EXPECT_EQ(order(cache), (std::vector<Frame_Buffer_Mask*>{made[3], made[2], made[0], made[1]}));

    cache.empty();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.current_mask(), nullptr);
    EXPECT_EQ(cache.tail, nullptr);
}

// A mask of the same clip for another window is never served: its rows would
// not cover the window (or would lie elsewhere).
TEST(MaskCacheData, StaleWindowIsRasterisedAgain)
{
    struct Case {
        int width, height, ox, oy;
    };
    Case const cases[] = {{32, 24, 0, 0}, {8, 8, 0, 0}, {16, 16, 4, 0}, {16, 16, 0, -3}};
    for (Case const& c : cases) {
        Mask_Cache_Data cache(1);
        PX_Contour_Set const clip = rectangle(2, 2, 6, 6);
        ASSERT_TRUE(cache.set_current_mask(clip, 16, 16, 0, 0));
        EXPECT_FALSE(cache.is_current(clip, c.width, c.height, c.ox, c.oy));
        ASSERT_TRUE(cache.set_current_mask(clip, c.width, c.height, c.ox, c.oy));
        Frame_Buffer_Mask const* mask = cache.current_mask();
        EXPECT_EQ(mask->mask_image.data()->width, c.width);
        EXPECT_EQ(mask->mask_image.data()->height, c.height);
        EXPECT_EQ(mask->origin_x, c.ox);
        EXPECT_EQ(mask->origin_y, c.oy);
        // Device pixel (5, 4) is inside the clip in every window that holds it.
        EXPECT_FALSE(mask->is_masked(5 - c.ox, 4 - c.oy)) << c.width << " " << c.ox << " " << c.oy;
        EXPECT_TRUE(cache.is_current(clip, c.width, c.height, c.ox, c.oy));
    }
}

TEST(MaskCacheData, RefusesMasksThatCannotBeMade)
{
    Mask_Cache_Data cache;
    PX_Contour_Set const clip = rectangle(0, 0, 4, 4);
    ASSERT_TRUE(cache.set_current_mask(clip, 8, 8, 0, 0));
    Frame_Buffer_Mask* const kept = cache.current_mask();
    EXPECT_FALSE(cache.set_current_mask(clip, 0, 8, 0, 0));
    EXPECT_FALSE(cache.set_current_mask(clip, 8, -1, 0, 0));
    EXPECT_EQ(cache.current_mask(), kept);
    EXPECT_EQ(order(cache).size(), 1u);
}

TEST(MaskCacheData, IsCountedAndCopiesEmpty)
{
    PX_Pointer<Mask_Cache_Data> shared(new Mask_Cache_Data(3));
    PX_Pointer<Mask_Cache_Data> other = shared;
    EXPECT_EQ(shared->reference_count(), 2);
    shared->set_current_mask(rectangle(0, 0, 4, 4), 8, 8, 0, 0);
    EXPECT_EQ(other->count(), 1);
    Mask_Cache_Data* const copy = shared->copy();
    EXPECT_EQ(copy->capacity(), 3);
    EXPECT_EQ(copy->count(), 0);
    delete copy;
}
