#include "pexal/PX_Camera.h"
#include "pexal/PX_Material.h"
#include "pexal/PX_Photometric_Light.h"
#include "pexal/PX_Rendition.h"

#include <gtest/gtest.h>

namespace {

PX_Vector const kUp{0, 0, 1};
PX_RGB const kWhite{1, 1, 1};

TEST(PhotometricLight, KindsAndIllumination)
{
    PX_Point const at{4, 5, 6};
    PX_Point const surface{-1, 2, 9};
    PX_Photometric_Distant_Light distant(PX_Vector{0, 0, 5});
    PX_Photometric_Sun sun(PX_Vector{3, 0, 4});
    PX_Photometric_Point_Light point(at);
    PX_Photometric_Spot_Light spot(at, PX_Vector{0, 2, 0}, 0.3f, 0.6f);
    PX_Photometric_Web_Light web(at, PX_String(L"lamp.ies"), 1, 2, 3, 4);
    struct Case {
        char const* what;
        PX_Filter light;
        int32_t type;
        PX_Vector direction;
        bool has_position;
    } const cases[] = {
        {"distant", distant, PX_LIGHT_PHOTOMETRIC_DISTANT, {0, 0, 1}, false},
        {"sun", sun, PX_LIGHT_PHOTOMETRIC_SUN, {0.6f, 0, 0.8f}, false},
        {"point", point, PX_LIGHT_PHOTOMETRIC_POINT, kUp, true},
        {"spot", spot, PX_LIGHT_PHOTOMETRIC_SPOT, kUp, true},
        {"web", web, PX_LIGHT_PHOTOMETRIC_WEB, kUp, true},
    };
    for (Case const& c : cases) {
        PX_Filter_Data const* body = c.light.data();
        EXPECT_EQ(int32_t(body->type()), c.type) << c.what;
        EXPECT_EQ(int32_t(body->attenuation()), 0) << c.what;
        for (PX_Point const* p : {static_cast<PX_Point const*>(nullptr), &surface}) {
            PX_Illumination const il = body->illuminate(nullptr, nullptr, p, nullptr);
            EXPECT_EQ(il.color, kWhite) << c.what;
            EXPECT_NEAR(il.direction.x, c.direction.x, 1e-6) << c.what;
            EXPECT_NEAR(il.direction.y, c.direction.y, 1e-6) << c.what;
            EXPECT_NEAR(il.direction.z, c.direction.z, 1e-6) << c.what;
            if (c.has_position) {
                ASSERT_NE(il.position, nullptr) << c.what;
                EXPECT_EQ(*il.position, at) << c.what;
            } else {
                EXPECT_EQ(il.position, nullptr) << c.what;
            }
        }
    }
    EXPECT_EQ(distant.data()->given_direction, (PX_Vector{0, 0, 5}));
    distant.writeable()->photometric_color = {0.5f, 0.25f, 0};
    EXPECT_EQ(distant.data()->illuminate(nullptr, nullptr, nullptr, nullptr).color, (PX_RGB{0.5f, 0.25f, 0}));
    EXPECT_EQ(distant.data()->color, kWhite);
}

TEST(PhotometricLight, SpotDirectionAndShadowMode)
{
    PX_Photometric_Spot_Light spot(PX_Point{0, 0, 0}, PX_Vector{0, 2, 0}, 0.25f, 0.5f);
    EXPECT_EQ(spot.data()->given_direction, (PX_Vector{0, 2, 0}));
    EXPECT_EQ(spot.data()->direction, (PX_Vector{0, 1, 0}));
    EXPECT_EQ(spot.data()->shadow_mode, 3);
    EXPECT_EQ(spot.data()->first_angle, 0.25f);
    EXPECT_EQ(spot.data()->second_angle, 0.5f);
    EXPECT_EQ(spot.data()->reference_count(), 1);

    PX_Photometric_Spot_Light_Data plain(PX_Point{0, 0, 0}, PX_Vector{0, 2, 0}, 0.25f, 0.5f);
    EXPECT_EQ(plain.shadow_mode, 0);
    PX_Photometric_Point_Light point(PX_Point{1, 1, 1});
    EXPECT_EQ(point.data()->shadow_mode, 0);
    EXPECT_EQ(point.data()->direction, (PX_Vector{0, 0, -1}));
    EXPECT_EQ(point.data()->intensity, 1500.0f);
    EXPECT_EQ(point.data()->third_color, kWhite);
}

TEST(PhotometricLight, CopiesDropAttachedReferences)
{
    PX_Photometric_Web_Light web(PX_Point{1, 2, 3}, PX_String(L"beam.ies"), 1, 2, 3, 4);
    PX_Photometric_Web_Light_Data* body = web.writeable();
    body->attached_first = PX_Pointer<PX_Counted>(PX_Basic_Material().writeable());
    body->attached_second = body->attached_first;
    body->near_9[2] = 42;
    body->shadow_13 = 7;
    EXPECT_EQ(body->attached_first->reference_count(), 2);

    PX_Photometric_Web_Light_Data* copy = body->copy();
    PX_Filter held(copy);
    EXPECT_EQ(copy->attached_first.get(), nullptr);
    EXPECT_EQ(copy->attached_second.get(), nullptr);
    EXPECT_EQ(body->attached_first->reference_count(), 2);
    EXPECT_EQ(copy->web_file, PX_String(L"beam.ies"));
    EXPECT_NE(copy->web_file.text(), body->web_file.text());
    EXPECT_EQ(copy->web_parameters[3], 4.0f);
    EXPECT_EQ(copy->near_9[2], 42u);
    EXPECT_EQ(copy->shadow_13, 7);
    EXPECT_EQ(copy->position, (PX_Point{1, 2, 3}));
    EXPECT_NE(copy->serial_id(), body->serial_id());

    // An empty near-light handle and a default base body.
    EXPECT_TRUE(PX_Photometric_Near_Light().empty());
}

TEST(PhotometricLight, SunAndDistantCopies)
{
    PX_Photometric_Sun sun(PX_Vector{0, 3, 4});
    EXPECT_EQ(sun.data()->parameters[1], 0.00066667f);
    EXPECT_EQ(sun.data()->parameters[6], 0.5f);
    PX_Photometric_Sun_Data* copy = sun.data()->copy();
    PX_Filter held(copy);
    EXPECT_EQ(copy->given_direction, (PX_Vector{0, 3, 4}));
    EXPECT_NEAR(copy->direction.y, 0.6f, 1e-6);
    EXPECT_EQ(copy->type(), PX_LIGHT_PHOTOMETRIC_SUN);

    PX_Photometric_Distant_Light distant(PX_Vector{0, 0, -2});
    EXPECT_EQ(distant.data()->intensity, 1500.0f);
    EXPECT_FALSE(distant.data()->flags[0]);
    EXPECT_TRUE(distant.data()->flags[2]);
}

TEST(PhotometricLight, SkyAndSkylight)
{
    PX_Sky sky(1, 2, 3);
    EXPECT_EQ(sky.data()->parameters[2], 3.0f);
    PX_Skylight skylight(4, 5, 6, 7);
    EXPECT_EQ(skylight.data()->parameters[3], 7.0f);
    EXPECT_EQ(skylight.data()->color.green, 0.49803924560546875f);
    EXPECT_GT(skylight.data()->color.red, 127.0f / 255.0f);

    PX_Skylight shared = skylight;
    shared.writeable()->color = {1, 0, 0};
    EXPECT_NE(shared.data(), skylight.data());
    EXPECT_EQ(skylight.data()->color.red, 0.49803924560546875f);
    EXPECT_EQ(shared.data()->parameters[0], 4.0f);
}

TEST(PhotometricLight, SoftwareShadingSeesWhiteLight)
{
    // Eye on +z: a photometric point light lights every sample from (0, 0, 1),
    // wherever it stands.
    PX_Camera_Single camera;
    camera.allocate();
    camera.writeable()->set_position(PX_Point{0, 0, 5}, PX_Point{0, 0, 0});
    PX_Basic_Material m;
    m.writeable()->specular_color = {0, 0, 0};
    PX_RGBA const grey{0.5f, 0.5f, 0.25f, 1};
    PX_Vector const tilted{0, 0.6f, 0.8f};
    for (PX_Point const& at : {PX_Point{100, -50, 3}, PX_Point{0, 0, -7}}) {
        PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
        r.set_camera(camera);
        r.writeable_colors()->lights = PX_Light_Set(PX_Photometric_Point_Light(at));
        PX_RGBA const got = m.shade(&r, &tilted, nullptr, &grey, nullptr, 0, nullptr);
        EXPECT_NEAR(got.red, 0.4f, 1e-6);
        EXPECT_NEAR(got.blue, 0.2f, 1e-6);
    }
}

}  // namespace
