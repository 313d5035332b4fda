#include "pexal/PX_Light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

void expect_rgb(PX_RGB const& c, float r, float g, float b, float tol = 1e-5f) {
    EXPECT_NEAR(c.red, r, tol);
    EXPECT_NEAR(c.green, g, tol);
    EXPECT_NEAR(c.blue, b, tol);
}

TEST(Light, AmbientAndDistant) {
    PX_Ambient_Light ambient;
    ambient.writeable()->color = PX_RGB{0.5f, 0.25f, 1.0f};
    PX_Illumination a = ambient.data()->illuminate(nullptr, nullptr, nullptr, nullptr);
    expect_rgb(a.color, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(a.direction, (PX_Vector{0, 0, 0}));
    EXPECT_EQ(a.position, nullptr);
    EXPECT_EQ(ambient.data()->type(), PX_LIGHT_AMBIENT);
    EXPECT_EQ(ambient.data()->attenuation(), PX_ATTENUATION_NONE);

    PX_Distant_Light distant(PX_Vector{0, 0, 2});
    EXPECT_EQ(distant.data()->given_direction, (PX_Vector{0, 0, 2}));
    EXPECT_EQ(distant.data()->direction, (PX_Vector{0, 0, 2}));
    PX_Illumination d = distant.data()->illuminate(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(d.direction, (PX_Vector{0, 0, 1}));
    expect_rgb(d.color, 1, 1, 1);
}

TEST(Light, PointAttenuation) {
    struct Case {
        int mode;
        PX_Point at;
        float factor;
    } const cases[] = {
        {PX_ATTENUATION_NONE, {0, 0, 7}, 1.0f},      {PX_ATTENUATION_QUADRATIC, {2, 0, 0}, 0.25f},
        {PX_ATTENUATION_LINEAR, {2, 0, 0}, 0.5f},    {PX_ATTENUATION_QUADRATIC, {0, 0, 0}, 1.0f},
        {PX_ATTENUATION_QUADRATIC, {0.5f, 0, 0}, 1.0f / 0.25f},
    };
    for (auto const& c : cases) {
        PX_Point_Light light(PX_Point{0, 0, 0});
        light.writeable()->attenuation_mode = c.mode;
        EXPECT_EQ(light.data()->attenuation(), c.mode);
        PX_Illumination i = light.data()->illuminate(nullptr, nullptr, &c.at, nullptr);
        expect_rgb(i.color, c.factor, c.factor, c.factor);
        EXPECT_EQ(i.position, &light.data()->position);
    }
    PX_Point_Light light(PX_Point{0, 3, 0});
    PX_Illumination i = light.data()->illuminate(nullptr, nullptr, nullptr, nullptr);  // from the origin
    EXPECT_EQ(i.direction, (PX_Vector{0, 1, 0}));
    PX_Point_D far{2e30, 0, 0};
    PX_Illumination j = light.data()->illuminate_d(nullptr, nullptr, &far, nullptr);
    EXPECT_EQ(j.direction, (PX_Vector{0, 1, 0}));  // measured from the origin
    PX_Point_D near{0, 5, 0};
    EXPECT_EQ(light.data()->illuminate_d(nullptr, nullptr, &near, nullptr).direction, (PX_Vector{0, -1, 0}));
}

TEST(Light, SpotCone) {
    float const inner = 0.2f, outer = 0.4f;
    // A spot at (0, 0, 10) shining down -z.
    auto spot = [&](float in, float out, float falloff, float concentration) {
        return PX_Spot_Light(PX_Point{0, 0, 10}, PX_Vector{0, 0, -1}, in, out, falloff, concentration);
    };
    auto at_angle = [](float angle) { return PX_Point{10.0f * std::tan(angle), 0, 0}; };

    PX_Spot_Light plain = spot(inner, outer, 0, 0);
    PX_Point const outside = at_angle(0.5f);
    PX_Illumination dark = plain.data()->illuminate(nullptr, nullptr, &outside, nullptr);
    expect_rgb(dark.color, 0, 0, 0);
    EXPECT_GT(dark.direction.z, 0.0f);  // the direction is still set

    PX_Point const centre{0, 0, 0};
    expect_rgb(plain.data()->illuminate(nullptr, nullptr, &centre, nullptr).color, 1, 1, 1);
    plain.writeable()->attenuation_mode = PX_ATTENUATION_LINEAR;  // distance 10: factor 0.1 limits
    expect_rgb(plain.data()->illuminate(nullptr, nullptr, &centre, nullptr).color, 0.1f, 0.1f, 0.1f);

    PX_Point const band = at_angle(0.3f);
    float const t = plain.data()->illuminate(nullptr, nullptr, &band, nullptr).color.red;
    EXPECT_GT(t, 0.0f);  // limited by distance factor 1/|v|
    PX_Spot_Light unattenuated = spot(inner, outer, 0, 0);
    EXPECT_NEAR(unattenuated.data()->illuminate(nullptr, nullptr, &band, nullptr).color.red, 0.5f, 0.02f);

    PX_Spot_Light hard = spot(0.3f, 0.3f, 0, 0);
    EXPECT_EQ(hard.data()->inverse_cone_width, 0.0f);
    PX_Point const inside = at_angle(0.25f);
    expect_rgb(hard.data()->illuminate(nullptr, nullptr, &inside, nullptr).color, 1, 1, 1);
    PX_Point const beyond_hard = at_angle(0.35f);
    expect_rgb(hard.data()->illuminate(nullptr, nullptr, &beyond_hard, nullptr).color, 0, 0, 0);

    PX_Spot_Light close = spot(0.3f, 0.30005f, 0, 0);  // closer than 1e-4: the band has no width factor
    EXPECT_EQ(close.data()->inverse_cone_width, 0.0f);
    EXPECT_NEAR(spot(0.2f, 0.4f, 0, 0).data()->inverse_cone_width, -5.0f, 1e-4f);

    PX_Spot_Light reversed = spot(0.4f, 0.2f, 0, 0);
    PX_Point const narrow = at_angle(0.1f);
    expect_rgb(reversed.data()->illuminate(nullptr, nullptr, &narrow, nullptr).color, 1, 1, 1);
    expect_rgb(reversed.data()->illuminate(nullptr, nullptr, &band, nullptr).color, 0, 0, 0);

    PX_Spot_Light concentrated = spot(inner, outer, 0, 2);
    PX_Point const inside_inner = at_angle(0.1f);
    float const cosine = std::cos(0.1f);
    EXPECT_NEAR(concentrated.data()->illuminate(nullptr, nullptr, &inside_inner, nullptr).color.red,
                cosine * cosine, 1e-3f);
}

TEST(Light, CopiesAndChainedFilters) {
    PX_Point_Light base(PX_Point{1, 2, 3});
    PX_Spot_Light spot(PX_Point{0, 0, 0}, PX_Vector{0, 0, 2}, 0.1f, 0.2f, 1, 0);
    spot.writeable()->chained = PX_Pointer<PX_Filter_Data>(base.data());
    spot.writeable()->range = 5.0f;
    PX_Spot_Light_Data* c = spot.data()->copy();
    EXPECT_EQ(c->chained.get(), base.data());
    EXPECT_EQ(c->range, 5.0f);
    EXPECT_EQ(c->axis, (PX_Vector{0, 0, 1}));
    EXPECT_EQ(c->shadow_11, 128u);
    EXPECT_EQ(c->shadow_13, -1);
    EXPECT_NE(c->serial_id(), spot.data()->serial_id());
    EXPECT_EQ(base.data()->reference_count(), 3);
    delete c;
    EXPECT_EQ(base.data()->reference_count(), 2);

    PX_Light generic = PX_Light();
    EXPECT_TRUE(generic.empty());
    PX_Filter as_filter = spot;
    EXPECT_EQ(as_filter.data()->type(), PX_LIGHT_SPOT);
}

TEST(LightSet, OrderCountAndRealCopies) {
    PX_Ambient_Light a;
    PX_Point_Light b(PX_Point{0, 0, 1});
    PX_Distant_Light c(PX_Vector{1, 0, 0});
    PX_Light_Set set(a);
    set.data()->add(b);
    set.data()->add(c);
    EXPECT_EQ(set.data()->count(), 3);
    std::vector<int> kinds;
    set.data()->walk([&](PX_Filter const& f) { kinds.push_back(f.data()->type()); });
    EXPECT_EQ(kinds, (std::vector<int>{PX_LIGHT_AMBIENT, PX_LIGHT_POINT, PX_LIGHT_DISTANT}));
    EXPECT_TRUE(set.data()->end().empty());
    EXPECT_EQ(b.data()->reference_count(), 2);

    PX_Light_Set_Data* copy = set.data()->copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count(), 3);
    EXPECT_NE(copy->first(), set.data()->first());
    EXPECT_EQ(copy->first()->handle.data(), a.data());
    EXPECT_EQ(b.data()->reference_count(), 3);
    delete copy;
    EXPECT_EQ(b.data()->reference_count(), 2);

    PX_Light_Set shared = set;  // adding through a shared handle copies the set first
    shared.add(PX_Ambient_Light());
    EXPECT_EQ(shared.data()->count(), 4);
    EXPECT_EQ(set.data()->count(), 3);

    PX_Light_Set empty;
    EXPECT_TRUE(empty.empty());
    empty.allocate();
    EXPECT_EQ(empty.data()->count(), 0);
    int visited = 0;
    empty.data()->walk([&](PX_Filter const&) { ++visited; });
    EXPECT_EQ(visited, 0);
}

}  // namespace
