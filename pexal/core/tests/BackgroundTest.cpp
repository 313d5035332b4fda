#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "pexal/PX_Background.h"
#include "pexal/PX_Fog.h"

namespace {

struct Dummy : PX_Counted {
    Dummy* copy() const override { return new Dummy; }
};

TEST(Background, KindsAndDefaults) {
    std::unique_ptr<PX_Background_Data> const bodies[] = {
        std::make_unique<PX_Background_Data>(),          std::make_unique<PX_Solid_Background_Data>(),
        std::make_unique<PX_Gradient_Background_Data>(), std::make_unique<PX_Image_Background_Data>(),
        std::make_unique<PX_Groundplane_Background_Data>(), std::make_unique<PX_Skybox_Background_Data>(),
    };
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(bodies[k]->type(), k);
        std::unique_ptr<PX_Background_Data> c(bodies[k]->copy());
        EXPECT_EQ(c->type(), k);
        EXPECT_NE(c->serial_id(), bodies[k]->serial_id());
        EXPECT_EQ(c->reference_count(), 0);
    }
    PX_Skybox_Background_Data sky;
    EXPECT_EQ(sky.color_1, PX_RGB32(102, 102, 102, 255));
    EXPECT_EQ(sky.color_2, PX_RGB32(0, 0, 0, 255));
    EXPECT_EQ(sky.direction.x, -0.3499999940395355);
    EXPECT_EQ(sky.direction.z, 0.44999998807907104);
    EXPECT_EQ(sky.float_10, 10000.0f);
}

TEST(Background, ImageBackgroundSharesItsReference) {
    PX_Image_Background_Data image;
    image.image = new Dummy;
    image.flags[1] = false;
    std::unique_ptr<PX_Image_Background_Data> c(image.copy());
    EXPECT_EQ(c->image.get(), image.image.get());
    EXPECT_EQ(image.image->reference_count(), 2);
    EXPECT_TRUE(c->flags[0]);
    EXPECT_FALSE(c->flags[1]);
    c.reset();
    EXPECT_EQ(image.image->reference_count(), 1);
}

TEST(Background, GroundplaneBytesAndHandles) {
    PX_Groundplane_Background_Data ground;
    for (int i = 0; i < 24; ++i) ground.parameters[i] = static_cast<uint8_t>(i * 7 + 1);
    std::unique_ptr<PX_Groundplane_Background_Data> c(ground.copy());
    EXPECT_EQ(std::memcmp(c->parameters, ground.parameters, 24), 0);

    PX_Background a(new PX_Solid_Background_Data);
    PX_Background b = a;
    static_cast<PX_Solid_Background_Data*>(b.writeable())->color = PX_RGB32(1, 2, 3, 4);
    EXPECT_NE(a.data(), b.data());
    EXPECT_EQ(static_cast<PX_Solid_Background_Data*>(a.data())->color, PX_RGB32(0, 0, 0, 0));
    EXPECT_EQ(b.data()->type(), PX_BACKGROUND_SOLID);
}

TEST(Fog, DefaultsSharingAndKind) {
    PX_Fog fog(new PX_Fog_Data);
    EXPECT_EQ(fog.data()->type(), 0);
    EXPECT_EQ(fog.data()->values[2], 1.0f);
    PX_Fog other(fog);
    EXPECT_EQ(other.data(), fog.data());
    EXPECT_EQ(fog.data()->reference_count(), 2);
    other.writeable()->kind = 3;
    EXPECT_EQ(other.data()->type(), 3);
    EXPECT_EQ(fog.data()->type(), 0);
}

}  // namespace
