#include "pexal/PX_Shadow_Map.h"

#include <gtest/gtest.h>

namespace {

int live_records = 0;
struct Record : PX_Cached_Data {
    Record() { ++live_records; }
    ~Record() override { --live_records; }
};

TEST(ShadowMap, DepthImageSizes)
{
    struct Case {
        char const* what;
        PX_Shadow_Map map;
        int width, height;
    } const cases[] = {
        {"default", PX_Shadow_Map(), 512, 512},
        {"given", PX_Shadow_Map(1024, 256), 1024, 256},
        {"0 x 0", PX_Shadow_Map(0, 0), 0, 0},
        {"1 x 1", PX_Shadow_Map(1, 1), 1, 1},
        {"negative", PX_Shadow_Map(-4, 16), 0, 16},
    };
    for (Case const& c : cases) {
        PX_Shadow_Map_Data const* body = c.map.data();
        ASSERT_NE(body->depth_image.get(), nullptr) << c.what;
        EXPECT_EQ(int32_t(body->depth_image->format), PX_IMAGE_DEPTH32) << c.what;
        EXPECT_EQ(body->depth_image->width, c.width) << c.what;
        EXPECT_EQ(body->depth_image->height, c.height) << c.what;
        EXPECT_TRUE(body->needs_update) << c.what;
        EXPECT_TRUE(body->camera.empty()) << c.what;
        EXPECT_TRUE(body->light.empty()) << c.what;
        EXPECT_EQ(body->handedness, 0) << c.what;
        EXPECT_EQ(body->cached_data, nullptr) << c.what;
    }
}

TEST(ShadowMap, CopySharesAndDropsRecord)
{
    live_records = 0;
    {
        PX_Shadow_Map map(64, 32);
        PX_Shadow_Map_Data* body = map.writeable(true);
        body->light = PX_Point_Light(PX_Point{1, 2, 3});
        body->camera.allocate(PX_Precision{0});
        body->handedness = 1;
        body->values[1] = 9;
        body->needs_update = false;
        body->set_cached_data(new Record);

        PX_Shadow_Map_Data* copy = body->copy();
        PX_Shadow_Map holder = map;
        EXPECT_EQ(copy->depth_image.get(), body->depth_image.get());
        EXPECT_EQ(copy->light.data(), body->light.data());
        EXPECT_EQ(copy->camera.data(), body->camera.data());
        EXPECT_EQ(copy->handedness, 1);
        EXPECT_EQ(copy->values[1], 9u);
        EXPECT_FALSE(copy->needs_update);
        EXPECT_EQ(copy->cached_data, nullptr);
        EXPECT_NE(copy->serial_id(), body->serial_id());
        EXPECT_EQ(body->depth_image->reference_count(), 2);
        delete copy;
        EXPECT_EQ(body->depth_image->reference_count(), 1);
        EXPECT_EQ(live_records, 1);
    }
    EXPECT_EQ(live_records, 0);  // destroyed with the last handle
}

TEST(ShadowMap, WritesCopyOnWrite)
{
    PX_Shadow_Map map;
    PX_Shadow_Map shared = map;
    shared.writeable()->needs_update = false;
    EXPECT_TRUE(map.data()->needs_update);
    EXPECT_NE(shared.data(), map.data());
    EXPECT_EQ(shared.data()->depth_image.get(), map.data()->depth_image.get());

    // The owner writes in place: same body, new serial id.
    PX_Shadow_Map_Data const* body = shared.data();
    uint32_t const serial = body->serial_id();
    shared.writeable(true)->depth_image = new PX_Image_Handle_Data(PX_Image_Format(PX_IMAGE_DEPTH32), 8, 8);
    EXPECT_EQ(shared.data(), body);
    EXPECT_NE(shared.data()->serial_id(), serial);
    EXPECT_EQ(map.data()->depth_image->width, 512);
}

TEST(ShadowMap, InvalidateWithoutRecord)
{
    live_records = 0;
    PX_Shadow_Map map;
    map.writeable()->invalidate_cached_data();
    EXPECT_EQ(map.data()->cached_data, nullptr);
    map.writeable()->set_cached_data(new Record);
    map.writeable()->invalidate_cached_data();
    EXPECT_EQ(live_records, 0);
    EXPECT_EQ(map.data()->cached_data, nullptr);
}

}  // namespace
