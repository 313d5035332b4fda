#include "pexal/PX_Camera.h"
#include "pexal/PX_Gooch_Material.h"
#include "pexal/PX_Image_Texture.h"
#include "pexal/PX_Light.h"
#include "pexal/PX_Material.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Textured_Material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

void expect_rgba(PX_RGBA const& got, PX_RGBA const& want, char const* what)
{
    EXPECT_NEAR(got.red, want.red, 1e-6) << what;
    EXPECT_NEAR(got.green, want.green, 1e-6) << what;
    EXPECT_NEAR(got.blue, want.blue, 1e-6) << what;
    EXPECT_NEAR(got.alpha, want.alpha, 1e-6) << what;
}

// A rendition without a renderer whose light set holds the given lights.
PX_Rendition lit(std::vector<PX_Filter> const& lights)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
    if (!lights.empty()) {
        PX_Light_Set set(lights[0]);
        for (size_t i = 1; i < lights.size(); ++i)
            set.add(lights[i]);
        r.writeable_colors()->lights = set;
    }
    return r;
}

PX_Ambient_Light ambient(float level)
{
    PX_Ambient_Light light;
    light.writeable()->color = {level, level, level};
    return light;
}

// A texture returning one colour everywhere, with its decal and modulate flags.
PX_Simple_Image_Texture solid_texture(uint32_t argb, bool decal, bool modulate)
{
    PX_Simple_Image_Texture t;
    t.writeable()->image = PX_Shared_Image(1, 1, PX_Image_Format(PX_IMAGE_RGB32), 4, &argb, false).data();
    t.writeable()->decal = decal;
    t.writeable()->modulate = modulate;
    return t;
}

PX_Vector const kTowardsEye{0, 0, -1};  // the default camera's eye direction
PX_Parameter const kCentre{0.5f, 0.5f, 0};

TEST(ShaderKinds, TypeCodesAndDiffuseTextures)
{
    PX_Simple_Image_Texture texture = solid_texture(0xFFFFFFFFu, false, false);
    PX_Basic_Textured_Material basic_textured;
    basic_textured.writeable()->texture = texture;
    PX_Complex_Textured_Material complex_textured;
    complex_textured.writeable()->textures[0] = texture;
    PX_Gooch_Material gooch;
    gooch.writeable()->texture = texture;

    struct Case {
        char const* what;
        PX_Shader shader;
        int32_t type;
        bool has_texture;
    } const cases[] = {
        {"empty shader", PX_Shader(), 0, false},
        {"empty material", PX_Material(), 0, false},
        {"basic", PX_Basic_Material(), 1, false},
        {"complex", PX_Complex_Material(), 2, false},
        {"basic textured", basic_textured, 3, true},
        {"complex textured", complex_textured, 4, true},
        {"gooch", gooch, 5, true},
        {"zebra", PX_Zebra_Material(), 6, false},
        {"glow", PX_Glow_Material(), 7, false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(int32_t(c.shader.type()), c.type) << c.what;
        if (c.shader.data() != nullptr) {
            EXPECT_EQ(c.shader.data()->diffuse_texture().data(), c.has_texture ? texture.data() : nullptr) << c.what;
        }
    }
}

TEST(ShaderKinds, CopiesShareHandlesAndChain)
{
    PX_Basic_Material chained;
    PX_Complex_Textured_Material m;
    PX_Complex_Textured_Material_Data* body = m.writeable();
    body->chained = PX_Pointer<PX_Shader_Data>(chained.writeable());
    body->textures[4] = solid_texture(0xFF00FF00u, true, false);
    body->coordinate_sets[4] = 2;
    body->opacity = 0.25f;
    body->device_modes[1] = 9;

    PX_Complex_Textured_Material_Data* copy = body->copy();
    PX_Shader held;
    {
        PX_Material wrap(copy);
        held = wrap;
    }
    EXPECT_NE(copy->serial_id(), body->serial_id());
    EXPECT_EQ(copy->reference_count(), 1);
    EXPECT_EQ(copy->chained.get(), chained.data());
    EXPECT_EQ(copy->textures[4].data(), body->textures[4].data());
    EXPECT_EQ(copy->extended.data(), body->extended.data());
    EXPECT_EQ(copy->coordinate_sets[4], 2);
    EXPECT_EQ(copy->opacity, 0.25f);
    EXPECT_EQ(copy->device_modes[1], 9);
    EXPECT_FALSE(PX_Complex_Textured_Material().is_extended_material());

    int description = 0;
    m.writeable()->extended = PX_Extended_Material(&description, 3);
    EXPECT_TRUE(m.is_extended_material());
}

TEST(BasicMaterial, UnlitColourIsUnchanged)
{
    PX_Basic_Material m;
    PX_RGBA const wild{2.0f, -1.0f, 0.5f, 3.0f};
    PX_Rendition const dark = lit({});
    struct Case {
        char const* what;
        PX_Rendition const* rendition;
        bool normal;
    } const cases[] = {{"no light set", &dark, true}, {"no rendition", nullptr, true}};
    for (Case const& c : cases)
        expect_rgba(m.shade(c.rendition, c.normal ? &kTowardsEye : nullptr, nullptr, &wild, nullptr, 0, nullptr),
                    wild, c.what);
    PX_Rendition const bright = lit({ambient(1.0f)});
    expect_rgba(m.shade(&bright, nullptr, nullptr, &wild, nullptr, 0, nullptr), wild, "no normal");

    // Without a colour the rendition's front colour is decoded.
    PX_Rendition front = lit({});
    front.set_front_color(PX_RGB32(0x80FF4000u));
    float const k = PX_RGB32::byte_to_float;
    expect_rgba(m.shade(&front, nullptr, nullptr, nullptr, nullptr, 0, nullptr), {255 * k, 64 * k, 0, 128 * k},
                "front colour");
}

TEST(BasicMaterial, AmbientLightAndClamping)
{
    PX_Basic_Material m;
    PX_RGBA const red{1, 0, 0, 1};
    PX_Rendition const half = lit({ambient(0.5f)});
    expect_rgba(m.shade(&half, &kTowardsEye, nullptr, &red, nullptr, 0, nullptr), {0.5f, 0, 0, 1}, "half ambient");

    PX_Rendition const strong = lit({ambient(3.0f), ambient(1.0f)});
    PX_RGBA const wild{0.5f, -2.0f, 0.1f, 7.0f};
    expect_rgba(m.shade(&strong, &kTowardsEye, nullptr, &wild, nullptr, 0, nullptr), {1, 0, 0.4f, 1}, "clamped");

    // A light set body without lights sums nothing: black with the colour's alpha.
    PX_Rendition empty_set = lit({});
    empty_set.writeable_colors()->lights.allocate();
    expect_rgba(m.shade(&empty_set, &kTowardsEye, nullptr, &red, nullptr, 0, nullptr), {0, 0, 0, 1}, "empty set");
}

TEST(BasicMaterial, DiffuseAndSpecularFromDistantLight)
{
    // Light from 60 degrees off the normal, in the plane of the normal and y.
    float const c = 0.5f, s = std::sqrt(3.0f) / 2.0f;
    PX_Rendition const r = lit({PX_Distant_Light(PX_Vector{0, s, -c})});
    PX_Basic_Material m;
    PX_RGBA const grey{0.4f, 0.4f, 0.4f, 0.5f};
    PX_RGBA const got = m.shade(&r, &kTowardsEye, nullptr, &grey, nullptr, 0, nullptr);
    // k = 0.5; R = 2k N - D = (0, -s, -0.5); R . E = 0.5; 0.5^5 of white specular.
    float const expected = 0.5f * 0.4f + std::pow(0.5f, 5.0f);
    expect_rgba(got, {expected, expected, expected, 0.5f}, "lit");

    // The normal facing away is turned towards the viewer.
    PX_Vector const away{0, 0, 1};
    expect_rgba(m.shade(&r, &away, nullptr, &grey, nullptr, 0, nullptr), got, "reversed normal");

    // A reference vector pointing away from the eye is negated first.
    PX_Vector const reference{0, 0, 1};
    PX_RGBA const back = m.shade(&r, &kTowardsEye, nullptr, &grey, nullptr, 0, &reference);
    expect_rgba(back, got, "reference turned to the eye");

    // Other exponents go through the power function.
    PX_Basic_Material sharp;
    sharp.writeable()->specular_exponent = 2.0f;
    float const e2 = 0.5f * 0.4f + 0.25f;
    expect_rgba(sharp.shade(&r, &kTowardsEye, nullptr, &grey, nullptr, 0, nullptr), {e2, e2, e2, 0.5f}, "exp 2");
}

TEST(BasicMaterial, LightAtThePointIsAmbient)
{
    PX_Point const p{1, 2, 3};
    PX_Point_Light light(p);
    light.writeable()->color = {0.25f, 0.25f, 0.25f};
    PX_Rendition const r = lit({light});
    PX_Basic_Material m;
    PX_RGBA const white{1, 1, 1, 1};
    expect_rgba(m.shade(&r, &kTowardsEye, &p, &white, nullptr, 0, nullptr), {0.25f, 0.25f, 0.25f, 1}, "at point");

    // shade_d passes a null point beyond 1e30: the light is measured from the origin.
    PX_Point_D const far{2e30, 0, 0};
    PX_RGBA const from_origin = m.shade(&r, &kTowardsEye, nullptr, &white, nullptr, 0, nullptr);
    expect_rgba(m.data()->shade_d(&r, &kTowardsEye, &far, &white, nullptr, 0, nullptr), from_origin, "shade_d");
    PX_Point_D const near{1, 2, 3};
    expect_rgba(m.data()->shade_d(&r, &kTowardsEye, &near, &white, nullptr, 0, nullptr),
                {0.25f, 0.25f, 0.25f, 1}, "shade_d near");
}

TEST(ComplexMaterial, OpacityEmissiveAndAmbientColour)
{
    PX_Rendition const r = lit({ambient(1.0f)});
    PX_Complex_Material m;
    m.writeable()->ambient_color = {0.1f, 0.2f, 0.3f};
    m.writeable()->emissive_color = {0.05f, 0.0f, 0.0f};
    m.writeable()->opacity = 0.75f;
    PX_RGBA const given{0.9f, 0.9f, 0.9f, 0.1f};
    expect_rgba(m.shade(&r, &kTowardsEye, nullptr, &given, nullptr, 0, nullptr), {0.15f, 0.2f, 0.3f, 0.75f}, "lit");
    expect_rgba(m.shade(&r, nullptr, nullptr, nullptr, nullptr, 0, nullptr), {0.7f, 0.7f, 0.7f, 0.75f}, "unlit");

    m.writeable()->opacity = 0.0f;
    expect_rgba(m.shade(&r, &kTowardsEye, nullptr, &given, nullptr, 0, nullptr), {0.9f, 0.9f, 0.9f, 0.0f},
                "transparent");
}

TEST(TexturedMaterials, DecalAndModulateAgainstTextureAlpha)
{
    PX_Rendition const r = lit({PX_Distant_Light(kTowardsEye)});
    PX_RGBA const given{0.2f, 0.4f, 0.6f, 0.8f};
    struct Case {
        char const* what;
        bool decal, modulate;
        PX_RGBA expected;
    } const cases[] = {
        // Decal over a transparent texel leaves the given colour, lit head-on.
        {"decal", true, false, {0.2f, 0.4f, 0.6f, 0.8f}},
        // Modulate only: the texel's alpha 0 leaves the sample unlit (red x given).
        {"modulate", false, true, {0.2f, 0, 0, 0.8f}},
    };
    for (Case const& c : cases) {
        PX_Complex_Textured_Material m;
        m.writeable()->textures[0] = solid_texture(0x00FF0000u, c.decal, c.modulate);
        m.writeable()->specular_color = {0, 0, 0};
        expect_rgba(m.shade(&r, &kTowardsEye, nullptr, &given, &kCentre, 1, nullptr), c.expected, c.what);
    }

    // The given alpha survives a texture that changes alpha.
    PX_Complex_Textured_Material opaque;
    opaque.writeable()->textures[0] = solid_texture(0xFF000000u, false, false);
    EXPECT_FLOAT_EQ(opaque.shade(&r, &kTowardsEye, nullptr, &given, &kCentre, 1, nullptr).alpha, 0.8f);

    // Basic textured: without a colour the base colour (alpha 1) is modulated.
    PX_Basic_Textured_Material basic;
    basic.writeable()->texture = solid_texture(0x80FFFFFFu, false, true);
    PX_RGBA const unlit = basic.shade(&r, nullptr, nullptr, nullptr, &kCentre, 1, nullptr);
    float const half = 128 * PX_RGB32::byte_to_float;
    expect_rgba(unlit, {0.7f, 0.7f, 0.7f, half}, "basic textured");
    // Without parameters the texture is not sampled.
    expect_rgba(basic.shade(&r, nullptr, nullptr, nullptr, nullptr, 0, nullptr), {0.7f, 0.7f, 0.7f, 1}, "no params");
}

TEST(TexturedMaterials, SlotsSampleTheirCoordinateSet)
{
    PX_Rendition const r = lit({ambient(0.0f)});
    PX_Parameter const sets[2] = {{0.5f, 0.5f, 0}, {5.0f, 5.0f, 0}};  // set 1 is out of the texture
    PX_Complex_Textured_Material m;
    PX_Simple_Image_Texture emissive = solid_texture(0xFF336699u, false, false);
    emissive.set_tiling_modes(PX_TILING_CLAMP, PX_TILING_CLAMP, PX_TILING_CLAMP);
    m.writeable()->textures[4] = emissive;
    PX_RGBA const given{0, 0, 0, 1};
    float const k = PX_RGB32::byte_to_float;
    PX_RGBA const sampled{0x33 * k, 0x66 * k, 0x99 * k, 1};
    struct Case {
        char const* what;
        int32_t set;
        int count;
        PX_RGBA expected;
    } const cases[] = {
        {"set 0", 0, 2, sampled},
        {"set 1 (clamped)", 1, 2, sampled},
        {"set beyond the count", 2, 2, {0, 0, 0, 1}},
        {"negative set", -1, 2, {0, 0, 0, 1}},
        {"set 1 with count 1", 1, 1, {0, 0, 0, 1}},
    };
    for (Case const& c : cases) {
        m.writeable()->coordinate_sets[4] = c.set;
        expect_rgba(m.shade(&r, &kTowardsEye, nullptr, &given, sets, c.count, nullptr), c.expected, c.what);
    }
}

TEST(GoochMaterial, TonesAndHighlightCap)
{
    PX_RGBA const white{1, 1, 1, 1};
    PX_RGB const warm = PX_Gooch_Material_Data::get_warm(white);
    PX_RGB const cool = PX_Gooch_Material_Data::get_cool(white);
    EXPECT_NEAR(warm.red, 0.6f, 1e-6);
    EXPECT_NEAR(warm.blue, 0.2f, 1e-6);
    EXPECT_NEAR(cool.blue, 0.6f, 1e-6);
    EXPECT_NEAR(cool.red, 0.0f, 1e-6);
    PX_RGB const mid = PX_Gooch_Material_Data::get_cool({0.5f, 0.5f, 0.5f, 1});
    EXPECT_NEAR(mid.blue, (0.3f + 0.15f + 0.7f + 0.75f + 0.7f + 0.7f + 0.75f + 0.6f) / 8, 1e-6);

    PX_Rendition const r = lit({});
    // A normal near the half vector of the light and the view: a highlight just below 1.
    PX_RGBA const black{0, 0, 0, 1};
    auto shade_with = [&](float shininess, PX_Vector const& normal) {
        PX_Gooch_Material g;
        g.writeable()->shininess = shininess;
        g.writeable()->specular_color = {0.1f, 0.1f, 0.1f};
        return g.shade(&r, &normal, nullptr, &black, nullptr, 0, nullptr);
    };
    PX_Vector const tilted{0.62f, -0.49f, 1.655f};
    expect_rgba(shade_with(32.0f, tilted), shade_with(40.0f, tilted), "exponent capped at 128");
    EXPECT_GT(shade_with(8.0f, tilted).red, shade_with(40.0f, tilted).red);

    PX_RGBA const unlit = PX_Gooch_Material().shade(&r, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_FLOAT_EQ(unlit.alpha, 1.0f);
    EXPECT_LE(unlit.red, 1.0f);

    // Shading reads the viewing matrix without filling its shared adjoint cache.
    PX_Matrix const& viewing = r.transform().viewing_matrix;
    if (PX_Matrix_Single_Data const* s = viewing.single_body()) {
        EXPECT_EQ(s->cached_adjoint, nullptr);
    }
}

TEST(DeviceShaders, FixedGreyForAnyInput)
{
    PX_Rendition const r = lit({ambient(1.0f)});
    PX_RGBA const c{0.1f, 0.2f, 0.3f, 0.4f};
    for (PX_Shader const& s : {PX_Shader(PX_Glow_Material()), PX_Shader(PX_Zebra_Material())}) {
        expect_rgba(s.shade(nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr), {0.5f, 0.5f, 0.5f, 1}, "null");
        expect_rgba(s.shade(&r, &kTowardsEye, nullptr, &c, &kCentre, 1, &kTowardsEye), {0.5f, 0.5f, 0.5f, 1}, "args");
    }
    EXPECT_EQ(PX_Zebra_Material().data()->index, -1);
}

int live_records = 0;
struct Record : PX_Cached_Data {
    Record() { ++live_records; }
    ~Record() override { --live_records; }
};

TEST(ExtendedMaterial, ReplacingCacheAndCopies)
{
    live_records = 0;
    {
        int description = 0;
        PX_Extended_Material m(&description, 5);
        Record* first = new Record;
        m.writeable()->set_cached_data(first);
        m.writeable(true)->set_cached_data(first);  // same record: kept
        EXPECT_EQ(live_records, 1);
        EXPECT_EQ(m.data()->cached_data, first);
        m.writeable(true)->set_cached_data(new Record);  // replaces and destroys the first
        EXPECT_EQ(live_records, 1);

        PX_Extended_Material_Data* copy = m.data()->copy();
        EXPECT_EQ(copy->description, &description);
        EXPECT_EQ(copy->value, 5);
        EXPECT_EQ(copy->cached_data, nullptr);
        delete copy;
    }
    EXPECT_EQ(live_records, 0);
}

TEST(Shading, SharedBodiesShadeFromSeveralThreads)
{
    PX_Rendition const r = lit({ambient(0.2f), PX_Distant_Light(PX_Vector{0, 1, -1})});
    // A textured material whose texture samples through a matrix.
    PX_Complex_Image_Texture texture;
    uint32_t const pixels[4] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
    texture.writeable()->image = PX_Shared_Image(2, 2, PX_Image_Format(PX_IMAGE_RGB32), 4, pixels, false).data();
    PX_Matrix m;
    m.identity();
    m.scale(2.0f, 2.0f, 1.0f);
    texture.writeable()->matrix = m;
    PX_Complex_Textured_Material textured;
    textured.writeable()->textures[0] = texture;
    PX_Shader const shaders[] = {PX_Basic_Material(), PX_Complex_Material(), PX_Gooch_Material(), textured};
    PX_Vector const n{0, 0.3f, -1};
    std::vector<PX_RGBA> expected;
    for (PX_Shader const& s : shaders)
        expected.push_back(s.shade(&r, &n, nullptr, nullptr, &kCentre, 1, nullptr));
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                for (size_t k = 0; k < 4; ++k) {
                    PX_RGBA const got = shaders[k].shade(&r, &n, nullptr, nullptr, &kCentre, 1, nullptr);
                    mismatches[t] += (got == expected[k]) ? 0 : 1;
                }
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(mismatches[t], 0);
    EXPECT_EQ(m.single_body()->cached_adjoint, nullptr);
}

TEST(Shading, EyeDirectionOfEmptyCameraLeavesItEmpty)
{
    PX_Camera camera;
    EXPECT_EQ(PV_Camera_Eye_Direction(camera), (PX_Vector{0, 0, -1}));
    EXPECT_TRUE(camera.empty());
    camera.convert_to_double();
    EXPECT_EQ(PV_Camera_Eye_Direction(camera), (PX_Vector{0, 0, -1}));
}

}  // namespace
