// Textured members: texel coordinates and fetch, tiling, modulation and
// blends of the RGB texture members, the textured dispatch with its refusals,
// reference counts, and the texture's image cache under two threads.
#include "SZBTestSupport.h"

#include "../src/szb_texture.h"

#include "softraster/SZB_Polytriangle_T.h"

#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Image_Texture.h"
#include "pexal/PX_Textured_Material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>

using namespace szbtest;

namespace {

PX_RGB32 const Paper(0xFF000000u);

// A texture of w x h texels in memory order (row 0 at the top of the
// picture), texel (column c, picture row from the bottom b) = texel_of(c, b).
template <class Texel>
PX_Pointer<PX_Simple_Image_Texture_Data> make_texture(int w, int h, Texel texel_of)
{
    PX_Pointer<PX_Simple_Image_Texture_Data> texture(new PX_Simple_Image_Texture_Data());
    if (w > 0 && h > 0) {
        PX_Pointer<PX_Image_Data> image(new PX_Image_Data(w, h, PX_Image_Format(PX_IMAGE_RGB32), 0, nullptr, false));
        for (int b = 0; b < h; ++b)
            for (int c = 0; c < w; ++c)
                reinterpret_cast<PX_RGB32*>(image->rows_bottom_up[b])[c] = texel_of(c, b);
        texture->image_cache = image;
    }
    return texture;
}

PX_Pointer<PX_Simple_Image_Texture_Data> coded_texture(int w, int h)
{
    return make_texture(w, h, [](int c, int b) { return PX_RGB32(0xFF100000u | unsigned(b) << 8 | unsigned(c)); });
}

// Gives the rendition a textured material over the texture.
void use_texture(PX_Rendition& r, PX_Texture_Data* texture)
{
    PX_Basic_Textured_Material material;
    material.writeable(true)->texture = PX_Texture(texture);
    r.set_shader(material);
}

// An RGB stage with depth, blending as asked, paper colour, depth 65535.
struct Textured_Stage {
    Stage stage;
    PX_Rendition rendition;
    explicit Textured_Stage(bool blending, int size = 8)
        : stage(size, size, true, 1, blending), rendition(stage.rendition())
    {
        stage.fill(Paper);
    }
};

using Member = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*,
                        PX_Parameter const*, int);
using Dispatcher = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*,
                            PX_Parameter const*, int, float const*, PX_Vector const*);

// The square (0,0)..(size,size) as a strip with u = x / size, v = y / size
// times the scale.
struct Square {
    PX_DCI_Point points[4];
    PX_Parameter parameters[4];
    Square(int size, float scale = 1.0f, float offset = 0.0f, int depth = 100)
    {
        int const corner[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            points[i] = PX_DCI_Point{corner[i][0] * size, corner[i][1] * size, depth};
            parameters[i] = PX_Parameter{offset + scale * float(corner[i][0]), offset + scale * float(corner[i][1]), 1};
        }
    }
};

}  // namespace

// Pixel (x, y) of a square mapped once onto a texture of its size takes texel
// (x, y): v = 0 is the bottom row of the picture, u = 0 the left column.
TEST(SZBTexture, TexelFetchFollowsThePicture)
{
    for (bool blending : {false, true}) {
        Textured_Stage s(blending);
        auto texture = coded_texture(8, 8);
        use_texture(s.rendition, texture.get());
        Square const q(8);
        (blending ? SZB_DCI_Polytriangle_C32_Z16_P : SZB_DCI_Polytriangle_C24_Z16_P)(
            s.stage.get(), &s.rendition, 4, q.points, nullptr, q.parameters, 1);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(s.stage.rgb(x, y).value, 0xFF100000u | unsigned(y) << 8 | unsigned(x)) << x << "," << y;
                EXPECT_EQ(s.stage.depth(x, y), 100);
            }
    }
}

// Texel coordinates: truncation toward zero per vertex, the wrapped span
// difference (65535 to 1 steps through 0 for every width), repeat masks.
TEST(SZBTexture, CoordinatesAndWrap)
{
    using namespace szb;
    for (int n : {2, 3, 4, 8, 16}) {
        Texel_Run run(0xFFFF0000u | 0x1234u, 0x00010000u | 0x9999u, n);
        uint32_t previous = 65535;
        for (int k = 0; k < n; ++k) {
            uint32_t const s = run.value >> 16;
            EXPECT_TRUE(s == 65535 || s == 0 || s == 1) << n << " " << k << " " << s;
            EXPECT_TRUE(s == previous || s == ((previous + 1) & 0xFFFF)) << n << " " << k;
            previous = s;
            run.value += run.step;
        }
    }
    Textured_Stage s(false);
    auto texture = coded_texture(64, 4);
    use_texture(s.rendition, texture.get());
    Texture_Access const access(&s.rendition);
    ASSERT_TRUE(access.usable());
    int32_t u = 7, v = 7;
    ASSERT_TRUE(access.coordinates(PX_Parameter{-0.3f / 64.0f, 0.25f, 0}, u, v));
    EXPECT_EQ(u, 0);  // -0.3 truncates to 0, not -1
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(access.coordinates(PX_Parameter{std::nanf(""), 0, 0}, u, v));
    EXPECT_FALSE(access.coordinates(PX_Parameter{0, 3.0e8f, 0}, u, v));
    // Repeat with W = 64: columns 60..63, then 0..5.
    Texel_Run run(60u << 16, 70u << 16, 10);
    for (int k = 0; k < 10; ++k, run.value += run.step)
        EXPECT_EQ(access.texel(run.value >> 16, 0).value & 0xFFu, unsigned((60 + k) & 63));
    // v = 1 (t = H) samples the bottom row again under repeat.
    EXPECT_EQ(access.texel(0, 4).value, access.texel(0, 0).value);
}

// Without tiling, pixels whose coordinates fall outside the image keep their
// colour and depth; the others draw.
TEST(SZBTexture, NoTilingLeavesOutsidePixels)
{
    Textured_Stage s(false);
    auto texture = coded_texture(4, 4);
    texture->tiling_u = 0;
    texture->tiling_v = 0;
    use_texture(s.rendition, texture.get());
    Square const q(8, 2.0f, -0.5f);  // u, v from -0.5 to 1.5
    SZB_DCI_Polytriangle_C24_Z16_P(s.stage.get(), &s.rendition, 4, q.points, nullptr, q.parameters, 1);
    long drawn = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool const inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            EXPECT_EQ(!(s.stage.rgb(x, y) == Paper), inside) << x << "," << y;
            EXPECT_EQ(s.stage.depth(x, y), inside ? 100 : 65535) << x << "," << y;
            drawn += inside;
        }
    EXPECT_EQ(drawn, 16);
    // With repeat everything draws.
    texture->tiling_u = texture->tiling_v = PX_TILING_REPEAT;
    SZB_DCI_Polytriangle_C24_Z16_P(s.stage.get(), &s.rendition, 4, q.points, nullptr, q.parameters, 1);
    EXPECT_EQ(s.stage.count_rgb(Paper), 0);
}

// Modulation: C24 turns a texel of 255 under white into 254, 200 into 199,
// under grey 128 into 127; C32 keeps white exact and halves by grey 128.
// Blends: a modulated red of 200 at product alpha 128 over red 100 gives 150;
// product alpha 0 leaves pixel and depth.
TEST(SZBTexture, ModulationAndBlends)
{
    struct Case {
        bool c32;
        PX_RGB32 texel, vertex, under;
        uint32_t expected;
        bool depth_written;
    } const cases[] = {
        {false, PX_RGB32(255, 200, 0, 255), PX_RGB32(255, 255, 255, 255), Paper, 0xFFFEC700u, true},
        {false, PX_RGB32(255, 255, 255, 3), PX_RGB32(128, 0, 255, 0), Paper, 0xFF7F00FEu, true},
        {true, PX_RGB32(255, 200, 7, 255), PX_RGB32(255, 255, 255, 255), Paper, 0xFFFFC807u, true},
        {true, PX_RGB32(255, 255, 0, 255), PX_RGB32(128, 0, 255, 255), Paper, 0xFF800000u, true},
        {true, PX_RGB32(200, 0, 0, 255), PX_RGB32(255, 255, 255, 128), PX_RGB32(100, 0, 0, 9), 0xFF960000u, true},
        {true, PX_RGB32(200, 0, 0, 1), PX_RGB32(255, 255, 255, 1), PX_RGB32(100, 0, 0, 9), 0x09640000u, false},
    };
    for (Case const& c : cases) {
        Textured_Stage s(c.c32);
        s.stage.fill(c.under);
        auto texture = make_texture(1, 1, [&](int, int) { return c.texel; });
        use_texture(s.rendition, texture.get());
        Square const q(8);
        PX_RGB32 const colours[4] = {c.vertex, c.vertex, c.vertex, c.vertex};
        (c.c32 ? SZB_DCI_Polytriangle_C32_Z16_M : SZB_DCI_Polytriangle_C24_Z16_M)(s.stage.get(), &s.rendition, 4,
                                                                                  q.points, colours, q.parameters, 1);
        for (auto [x, y] : {std::pair{0, 0}, std::pair{3, 4}, std::pair{7, 7}, std::pair{6, 1}}) {
            EXPECT_EQ(s.stage.rgb(x, y).value, c.expected) << std::hex << c.texel.value << " " << c.vertex.value;
            EXPECT_EQ(s.stage.depth(x, y), c.depth_written ? 100 : 65535);
        }
    }
    // Plain members: C24 stores a texel of alpha 0 whole; C32 leaves the
    // pixel and its depth, and blends red 200 at alpha 128 over 100 to 150.
    struct Plain {
        bool c32;
        PX_RGB32 texel;
        uint32_t expected;
        uint16_t depth;
    } const plain[] = {{false, PX_RGB32(10, 20, 30, 0), 0x000A141Eu, 100},
                       {true, PX_RGB32(10, 20, 30, 0), 0x05640000u, 65535},
                       {true, PX_RGB32(200, 0, 0, 128), 0xFF960000u, 100}};
    for (Plain const& p : plain) {
        Textured_Stage s(p.c32);
        s.stage.fill(PX_RGB32(100, 0, 0, 5));
        auto texture = make_texture(2, 2, [&](int, int) { return p.texel; });
        use_texture(s.rendition, texture.get());
        Square const q(8);
        (p.c32 ? SZB_DCI_Polytriangle_C32_Z16_P : SZB_DCI_Polytriangle_C24_Z16_P)(s.stage.get(), &s.rendition, 4,
                                                                                  q.points, nullptr, q.parameters, 1);
        EXPECT_EQ(s.stage.rgb(3, 3).value, p.expected) << p.c32;
        EXPECT_EQ(s.stage.depth(3, 3), p.depth);
    }
}

// Opaque checker pattern: texels and contrast pixels alternate; a contrast
// of alpha 0 in C32 changes only the depth.
TEST(SZBTexture, PatternedSpans)
{
    for (bool c32 : {false, true}) {
        for (uint8_t contrast_alpha : {uint8_t(255), uint8_t(0)}) {
            Textured_Stage s(c32);
            auto texture = make_texture(1, 1, [](int, int) { return PX_RGB32(0, 200, 0, 255); });
            use_texture(s.rendition, texture.get());
            s.rendition.set_face_pattern(32);
            s.rendition.writeable_misc()->pattern_mode = 1;
            PX_RGB32 const contrast(0, 0, 250, contrast_alpha);
            s.rendition.set_contrast_color(contrast);
            Square const q(8);
            (c32 ? SZB_DCI_Polytriangle_C32_Z16_P : SZB_DCI_Polytriangle_C24_Z16_P)(s.stage.get(), &s.rendition, 4,
                                                                                    q.points, nullptr, q.parameters, 1);
            long const texels = s.stage.count_rgb(PX_RGB32(0, 200, 0, 255));
            EXPECT_EQ(texels, 32) << c32;
            bool const contrast_kept = c32 && contrast_alpha == 0;
            EXPECT_EQ(s.stage.count_rgb(contrast_kept ? Paper : contrast), 32) << c32 << int(contrast_alpha);
            for (uint16_t d : s.stage.depths())
                EXPECT_EQ(d, 100);
        }
    }
}

// The dispatchers: which member or routine takes a strip. A strip the
// members cannot draw equals the standard routine's picture; the texture's
// and image's reference counts are back where they were.
TEST(SZBTexture, DispatchRoutes)
{
    enum Route { Standard, Modulated, Plain, Edges };
    struct Case {
        char const* what;
        std::function<void(PX_Rendition&, PX_Simple_Image_Texture_Data&)> setup;
        bool colours, normals, bad_parameters;
        Route c24, c32;
    };
    std::vector<Case> const cases = {
        {"plain", {}, true, false, false, Plain, Plain},
        {"modulate", [](PX_Rendition&, PX_Simple_Image_Texture_Data& t) { t.modulate = true; }, true, false, false,
         Modulated, Modulated},
        {"modulate without colours", [](PX_Rendition&, PX_Simple_Image_Texture_Data& t) { t.modulate = true; }, false,
         false, false, Plain, Plain},
        {"normals without lights", [](PX_Rendition&, PX_Simple_Image_Texture_Data& t) { t.modulate = true; }, true,
         true, false, Modulated, Modulated},
        {"clamp", [](PX_Rendition&, PX_Simple_Image_Texture_Data& t) { t.tiling_u = PX_TILING_CLAMP; }, true, false,
         false, Standard, Standard},
        {"mirror v", [](PX_Rendition&, PX_Simple_Image_Texture_Data& t) { t.tiling_v = PX_TILING_MIRROR; }, true, false,
         false, Standard, Standard},
        {"no tiling", [](PX_Rendition&, PX_Simple_Image_Texture_Data& t) { t.tiling_u = t.tiling_v = 0; }, true, false,
         false, Plain, Plain},
        {"decal", [](PX_Rendition&, PX_Simple_Image_Texture_Data& t) { t.decal = true; }, true, false, false, Standard,
         Standard},
        {"perspective",
         [](PX_Rendition& r, PX_Simple_Image_Texture_Data&) { r.writeable_misc()->parameter_flags |= 1; }, true, false,
         false, Standard, Standard},
        {"pattern 75", [](PX_Rendition& r, PX_Simple_Image_Texture_Data&) { r.set_face_pattern(75); }, true, false,
         false, Standard, Standard},
        {"depth off",
         [](PX_Rendition& r, PX_Simple_Image_Texture_Data&) { r.writeable_transform()->has_z_buffer = false; }, true,
         false, false, Standard, Standard},
        {"NaN parameter", {}, true, false, true, Standard, Standard},
        {"edges only", [](PX_Rendition& r, PX_Simple_Image_Texture_Data&) { r.set_advanced_options(32); }, true, false,
         false, Edges, Edges},
        {"blend", [](PX_Rendition& r, PX_Simple_Image_Texture_Data&) { r.set_advanced_options(8); }, true, false, false,
         Plain, Plain},
    };
    PX_DCI_Point const points[4] = {{0, 0, 10}, {8, 0, 10}, {0, 8, 10}, {8, 8, 10}};
    PX_RGB32 const colours[4] = {PX_RGB32(255, 0, 0, 200), PX_RGB32(0, 255, 0, 90), PX_RGB32(0, 0, 255, 255),
                                 PX_RGB32(90, 90, 90, 128)};
    PX_Vector const normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    for (Case const& c : cases) {
        for (bool c32 : {false, true}) {
            auto texture =
                make_texture(4, 4, [](int x, int y) { return PX_RGB32(unsigned(x * 60), unsigned(y * 60), 9, 100); });
            PX_Image_Data* const image = texture->image_cache.get();
            Route const route = c32 ? c.c32 : c.c24;
            Textured_Stage a(c32), b(c32);
            PX_Rendition& r = a.rendition;
            use_texture(r, texture.get());
            if (c.setup)
                c.setup(r, *texture);
            PX_Parameter parameters[4] = {{0, 0, 1}, {2, 0, 1}, {0, 2, 1}, {2, 2, 1}};
            if (c.bad_parameters)
                parameters[2].u = std::numeric_limits<float>::quiet_NaN();
            int32_t const texture_count = texture->reference_count(), image_count = image->reference_count();
            PX_RGB32 const* const given = c.colours ? colours : nullptr;
            PX_Vector const* const given_normals = c.normals ? normals : nullptr;
            (c32 ? SZB_DCI_Polytriangle_C32_Z16_T : SZB_DCI_Polytriangle_C24_Z16_T)(
                a.stage.get(), &r, 4, points, given, parameters, 1, nullptr, given_normals);
            EXPECT_EQ(texture->reference_count(), texture_count) << c.what;
            EXPECT_EQ(image->reference_count(), image_count) << c.what;
            bool const blended = c32 || (r.advanced_options() & 8) != 0;
            switch (route) {
                case Standard:
                    PV_Standard_Draw_DCI_Textured_Polytriangle(b.stage.get(), &r, 4, points, given, parameters, 1,
                                                               nullptr, given_normals);
                    break;
                case Modulated:
                    (blended ? SZB_DCI_Polytriangle_C32_Z16_M : SZB_DCI_Polytriangle_C24_Z16_M)(
                        b.stage.get(), &r, 4, points, given, parameters, 1);
                    break;
                case Plain:
                    (blended ? SZB_DCI_Polytriangle_C32_Z16_P : SZB_DCI_Polytriangle_C24_Z16_P)(
                        b.stage.get(), &r, 4, points, given, parameters, 1);
                    break;
                case Edges:
                    SZB_Polytriangle_Edges(b.stage.get(), &r, 4, points);
                    break;
            }
            EXPECT_EQ(a.stage.bytes(), b.stage.bytes()) << c.what << " c32 " << c32;
            if (route == Modulated || route == Plain) {
                EXPECT_NE(a.stage.bytes(), Textured_Stage(c32).stage.bytes()) << c.what << " c32 " << c32;
            }
        }
    }
}

// Materials without texture, textures without image and images of no
// pixels go to the standard routine; the members draw nothing with them.
TEST(SZBTexture, UnreadableTexturesGoToTheStandardRoutine)
{
    PX_DCI_Point const points[3] = {{0, 0, 10}, {8, 0, 10}, {0, 8, 10}};
    PX_Parameter const parameters[3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    auto empty = make_texture(0, 0, [](int, int) { return PX_RGB32(0u); });
    for (int kind = 0; kind < 3; ++kind) {
        Textured_Stage a(true), b(true), c(true);
        PX_Rendition& r = a.rendition;
        if (kind == 0)
            r.set_shader(PX_Basic_Material());
        else if (kind == 1)
            use_texture(r, empty.get());
        SZB_DCI_Polytriangle_C32_Z16_T(a.stage.get(), &r, 3, points, nullptr, parameters, 1, nullptr, nullptr);
        PV_Standard_Draw_DCI_Textured_Polytriangle(b.stage.get(), &r, 3, points, nullptr, parameters, 1, nullptr,
                                                   nullptr);
        EXPECT_EQ(a.stage.bytes(), b.stage.bytes()) << kind;
        SZB_DCI_Polytriangle_C32_Z16_P(c.stage.get(), &r, 3, points, nullptr, parameters, 1);
        EXPECT_EQ(c.stage.bytes(), Textured_Stage(true).stage.bytes()) << kind;
    }
}

// The renderer installs the dispatchers in its DC and DCI textured slots
// with a depth buffer in RGB colour; the DC form draws the rounded strip.
TEST(SZBTexture, Slots)
{
    for (bool blending : {false, true}) {
        Textured_Stage direct(blending), dci(blending), dc(blending);
        auto texture = coded_texture(8, 8);
        use_texture(direct.rendition, texture.get());
        Square const q(8);
        PX_Point const points[4] = {{0, 0, 100}, {8, 0, 100}, {0, 8, 100}, {8, 8, 100}};
        (blending ? SZB_DCI_Polytriangle_C32_Z16_T : SZB_DCI_Polytriangle_C24_Z16_T)(
            direct.stage.get(), &direct.rendition, 4, q.points, nullptr, q.parameters, 1, nullptr, nullptr);
        PV_Call_Action<PX_Action::Draw_DCI_Textured_Polytriangle>(*dci.stage.get(), &direct.rendition, 4, q.points,
                                                                  nullptr, q.parameters, 1, nullptr, nullptr);
        PV_Call_Action<PX_Action::Draw_DC_Textured_Polytriangle>(*dc.stage.get(), &direct.rendition, 4, points, nullptr,
                                                                 q.parameters, 1, nullptr, nullptr);
        EXPECT_EQ(dci.stage.bytes(), direct.stage.bytes());
        EXPECT_EQ(dc.stage.bytes(), direct.stage.bytes());
        for (uint16_t d : direct.stage.depths())
            EXPECT_EQ(d, 100);
    }
}

// Hostile textured strips: texture sizes 0, 1, 3, 64 and 1024 x 1, every
// tiling mode and flag, parameter widths 1 to 4, NaN and huge parameters,
// null colours and normals; buffers of the window's size, so the sanitizers
// catch any stray write, and the reference counts come back.
TEST(SZBTexture, HostileStrips)
{
    std::mt19937 random(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int const sizes[][2] = {{0, 0}, {1, 1}, {3, 3}, {64, 64}, {1024, 1}, {3, 5}};
    Dispatcher const dispatchers[4] = {&SZB_DCI_Polytriangle_C08_Z16_T, &SZB_DCI_Polytriangle_C08A_Z16_T,
                                       &SZB_DCI_Polytriangle_C24_Z16_T, &SZB_DCI_Polytriangle_C32_Z16_T};
    for (int round = 0; round < 300; ++round) {
        int const system = pick(0, 3);
        Stage stage(12, 12, system >= 2, 1, system == 1 || system == 3);
        struct {
            Stage& stage;
            PX_Rendition rendition;
        } s{stage, stage.rendition()};
        auto const& size = sizes[pick(0, 5)];
        auto texture = make_texture(size[0], size[1],
                                    [&](int x, int y) { return PX_RGB32(uint32_t(x * 7 + y * 13) * 0x01010101u); });
        texture->tiling_u = pick(0, 3);
        texture->tiling_v = pick(0, 3);
        texture->modulate = pick(0, 1) != 0;
        texture->decal = pick(0, 4) == 0;
        use_texture(s.rendition, texture.get());
        s.rendition.set_face_pattern(pick(0, 1) != 0 ? 64 : pick(0, 80));
        s.rendition.writeable_misc()->pattern_mode = pick(0, 3);
        s.rendition.writeable_misc()->lighting_interpolation = pick(0, 3);
        if (pick(0, 1) != 0)
            s.rendition.writeable_colors()->lights.add(PX_Distant_Light(PX_Vector{0.3f, -0.2f, 1.0f}));
        int const n = pick(0, 12), width = pick(1, 4);
        std::vector<PX_DCI_Point> points;
        std::vector<PX_RGB32> colours;
        std::vector<PX_Parameter> parameters;
        for (int i = 0; i < n; ++i) {
            points.push_back({pick(-2, 14), pick(-2, 14), pick(-100, 70000)});
            colours.push_back(PX_RGB32(uint32_t(random())));
        }
        for (int i = 0; i < n * width; ++i) {
            float const special[] = {std::numeric_limits<float>::quiet_NaN(), 1.0e30f, -1.0e9f,
                                     std::numeric_limits<float>::infinity()};
            parameters.push_back({pick(0, 20) == 0 ? special[pick(0, 3)] : float(pick(-300, 300)) / 100.0f,
                                  float(pick(-300, 300)) / 100.0f, 1});
        }
        int32_t const before = texture->reference_count();
        std::vector<PX_Vector> normals;
        for (int i = 0; i < n; ++i)  // zero normals among them
            normals.push_back(PX_Vector{float(pick(-1, 1)), float(pick(-1, 1)), float(pick(0, 1))});
        dispatchers[system](s.stage.get(), &s.rendition, n, points.data(), pick(0, 1) != 0 ? colours.data() : nullptr,
                            parameters.data(), width, nullptr, pick(0, 1) != 0 ? normals.data() : nullptr);
        EXPECT_EQ(texture->reference_count(), before);
    }
}

// Two threads asking one texture for its image at once both get the built
// image, and the texture keeps one cached image.
TEST(SZBTexture, ImageCacheUnderTwoThreads)
{
    auto source = coded_texture(16, 16);
    PX_Pointer<PX_Simple_Image_Texture_Data> texture(new PX_Simple_Image_Texture_Data());
    texture->image = source->image_cache;
    for (int round = 0; round < 50; ++round) {
        texture->image_cache.release();
        PX_Shared_Image first, second;
        std::thread a([&] { first = texture->PX_Texture_Data::image(0, 0); });
        std::thread b([&] { second = texture->PX_Texture_Data::image(0, 0); });
        a.join();
        b.join();
        ASSERT_NE(first.data(), nullptr);
        ASSERT_NE(second.data(), nullptr);
        EXPECT_EQ(first.data(), second.data());
        EXPECT_EQ(first.data()->width, 16);
    }
}

namespace {

// A palette stage with depth and a six-level cube from index 16.
struct Palette_Stage {
    Stage stage;
    PX_Rendition rendition;
    explicit Palette_Stage(bool blending = false) : stage(8, 8, false, 1, blending), rendition(stage.rendition())
    {
        PX_Color_Cube cube(PX_Int_RGB{6, 6, 6}, 1.0f, 16);
        cube.validate();
        stage->color_cube = cube;
    }
    // Dither rank of the pixel's cell.
    int rank(int x, int y) const
    {
        uintptr_t const column = reinterpret_cast<uintptr_t>(&stage.index(x, y)) & 7u;
        return (SHARED.dither_thresholds[(y & 7) * 8 + int(column)] - 512) / 1024;
    }
};

int grey_entry(int level)
{
    return 16 + level * 36 + level * 6 + level;
}

}  // namespace

// Palette texture members: texel times colour value dithered into the cube.
// A white texel reaches entry (5,5,5) only from rank 2 (the texel path stays
// slightly darker than a flat white face); texel 128 gives (3,3,3) from rank
// 33; white texels under grey vertices equal texel 128 at full intensity;
// black gives the first index.
TEST(SZBTexture, PaletteDither)
{
    struct Case {
        char const* what;
        PX_RGB32 texel;
        bool modulated;
        PX_RGB32 vertex;
        int from_rank, low, high;
    } const cases[] = {
        {"plain white", PX_RGB32(255, 255, 255), false, PX_RGB32(0u), 2, grey_entry(4), grey_entry(5)},
        {"modulated white", PX_RGB32(255, 255, 255), true, PX_RGB32(255, 255, 255), 2, grey_entry(4), grey_entry(5)},
        {"plain 128", PX_RGB32(128, 128, 128), false, PX_RGB32(0u), 33, grey_entry(2), grey_entry(3)},
        {"white under grey", PX_RGB32(255, 255, 255), true, PX_RGB32(128, 128, 128), 33, grey_entry(2), grey_entry(3)},
        {"black texel", PX_RGB32(0, 0, 0), false, PX_RGB32(0u), 0, 16, 16},
        {"black vertices", PX_RGB32(255, 255, 255), true, PX_RGB32(0, 0, 0), 0, 16, 16},
    };
    for (Case const& c : cases) {
        for (bool alpha_test : {false, true}) {
            Palette_Stage s(alpha_test);
            auto texture = make_texture(1, 1, [&](int, int) { return c.texel; });
            use_texture(s.rendition, texture.get());
            Square const q(8);
            PX_RGB32 const colours[4] = {c.vertex, c.vertex, c.vertex, c.vertex};
            Member const member = c.modulated
                                      ? (alpha_test ? SZB_DCI_Polytriangle_C08A_Z16_M : SZB_DCI_Polytriangle_C08_Z16_M)
                                      : (alpha_test ? SZB_DCI_Polytriangle_C08A_Z16_P : SZB_DCI_Polytriangle_C08_Z16_P);
            member(s.stage.get(), &s.rendition, 4, q.points, c.modulated ? colours : nullptr, q.parameters, 1);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    EXPECT_EQ(s.stage.index(x, y), s.rank(x, y) >= c.from_rank ? c.high : c.low)
                        << c.what << " " << x << "," << y;
                    EXPECT_EQ(s.stage.depth(x, y), 100);
                }
        }
    }
}

// The alpha test of C08A: a texel of alpha 0 leaves index and depth, alpha 1
// draws; C08 draws both. Opaque patterns write the contrast index there too.
TEST(SZBTexture, PaletteAlphaTestAndPattern)
{
    for (bool alpha_test : {false, true}) {
        for (unsigned alpha : {0u, 1u}) {
            Palette_Stage s(alpha_test);
            auto texture = make_texture(1, 1, [&](int, int) { return PX_RGB32(255, 255, 255, alpha); });
            use_texture(s.rendition, texture.get());
            Square const q(8);
            (alpha_test ? SZB_DCI_Polytriangle_C08A_Z16_P : SZB_DCI_Polytriangle_C08_Z16_P)(
                s.stage.get(), &s.rendition, 4, q.points, nullptr, q.parameters, 1);
            bool const skipped = alpha_test && alpha == 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    EXPECT_EQ(s.stage.depth(x, y), skipped ? 65535 : 100) << alpha_test << alpha;
                    EXPECT_EQ(s.stage.index(x, y) == 0, skipped) << alpha_test << alpha;
                }
        }
        auto texture = make_texture(1, 1, [](int, int) { return PX_RGB32(255, 255, 255, 0); });
        Square const q(8);
        Palette_Stage p(alpha_test);
        use_texture(p.rendition, texture.get());
        p.rendition.set_face_pattern(32);
        p.rendition.writeable_misc()->pattern_mode = 1;
        p.rendition.set_contrast_color_index(9);
        (alpha_test ? SZB_DCI_Polytriangle_C08A_Z16_P : SZB_DCI_Polytriangle_C08_Z16_P)(
            p.stage.get(), &p.rendition, 4, q.points, nullptr, q.parameters, 1);
        int contrast = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                contrast += p.stage.index(x, y) == 9;
        EXPECT_EQ(contrast, 32);
    }
}

// The palette configurations install the C08 (or, with alpha blending, the
// C08A) dispatchers; lit strips and the refusals go to the standard routine.
TEST(SZBTexture, PaletteSlots)
{
    for (bool blending : {false, true}) {
        Palette_Stage a(blending), b(blending);
        auto texture = make_texture(
            2, 2, [](int x, int y) { return PX_RGB32(unsigned(x * 255), unsigned(y * 255), 0, unsigned(x * 255)); });
        use_texture(a.rendition, texture.get());
        Square const q(8);
        PV_Call_Action<PX_Action::Draw_DCI_Textured_Polytriangle>(*a.stage.get(), &a.rendition, 4, q.points, nullptr,
                                                                  q.parameters, 1, nullptr, nullptr);
        (blending ? SZB_DCI_Polytriangle_C08A_Z16_P : SZB_DCI_Polytriangle_C08_Z16_P)(
            b.stage.get(), &a.rendition, 4, q.points, nullptr, q.parameters, 1);
        EXPECT_EQ(a.stage.bytes(), b.stage.bytes()) << blending;
        texture->tiling_u = PX_TILING_CLAMP;
        Palette_Stage c(blending), d(blending);
        SZB_DCI_Polytriangle_C08_Z16_T(c.stage.get(), &a.rendition, 4, q.points, nullptr, q.parameters, 1, nullptr,
                                       nullptr);
        PV_Standard_Draw_DCI_Textured_Polytriangle(d.stage.get(), &a.rendition, 4, q.points, nullptr, q.parameters, 1,
                                                   nullptr, nullptr);
        EXPECT_EQ(c.stage.bytes(), d.stage.bytes()) << blending;
    }
}

// Clipped textured strips: wholly inside the clip they equal the DCI strip;
// across it they write only inside; the textured 2DI slot holds them.
TEST(SZBTexture, ClippedStrips)
{
    using Clipped = Dispatcher;
    struct Case {
        bool rgb, blending;
        Clipped clipped;
        Dispatcher dci;
    } const cases[] = {
        {false, false, &SZB_2DI_Polytriangle_C08_Z16_T, &SZB_DCI_Polytriangle_C08_Z16_T},
        {false, true, &SZB_2DI_Polytriangle_C08A_Z16_T, &SZB_DCI_Polytriangle_C08A_Z16_T},
        {true, false, &SZB_2DI_Polytriangle_C24_Z16_T, &SZB_DCI_Polytriangle_C24_Z16_T},
        {true, true, &SZB_2DI_Polytriangle_C32_Z16_T, &SZB_DCI_Polytriangle_C32_Z16_T},
    };
    auto texture =
        make_texture(4, 4, [](int x, int y) { return PX_RGB32(unsigned(x * 60 + 10), unsigned(y * 60), 90, 255); });
    texture->modulate = true;
    PX_RGB32 const colours[4] = {PX_RGB32(255, 255, 255), PX_RGB32(200, 100, 255), PX_RGB32(90, 255, 255),
                                 PX_RGB32(255, 255, 40)};
    for (Case const& c : cases) {
        Stage whole(16, 16, c.rgb, 1, c.blending), direct(16, 16, c.rgb, 1, c.blending),
            slot(16, 16, c.rgb, 1, c.blending);
        PX_Rendition r = whole.rendition();
        use_texture(r, texture.get());
        Square const q(16, 2.0f);
        c.clipped(whole.get(), &r, 4, q.points, colours, q.parameters, 1, nullptr, nullptr);
        c.dci(direct.get(), &r, 4, q.points, colours, q.parameters, 1, nullptr, nullptr);
        PV_Call_Action<PX_Action::Draw_2DI_Textured_Polytriangle>(*slot.get(), &r, 4, q.points, colours, q.parameters,
                                                                  1, nullptr, nullptr);
        EXPECT_EQ(whole.bytes(), direct.bytes()) << c.rgb << c.blending;
        EXPECT_EQ(slot.bytes(), direct.bytes()) << c.rgb << c.blending;

        Stage cut(16, 16, c.rgb, 1, c.blending);
        PX_Rendition k = cut.rendition();
        use_texture(k, texture.get());
        k.writeable_transform()->hard_clip = PX_Int_Rectangle{4, 9, 3, 12};
        c.clipped(cut.get(), &k, 4, q.points, colours, q.parameters, 1, nullptr, nullptr);
        int inside = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                bool const drawn = cut.depth(x, y) != 65535;
                if (x < 4 || x > 9 || y < 3 || y > 12)
                    EXPECT_FALSE(drawn) << x << "," << y;
                else
                    inside += drawn;
            }
        EXPECT_GT(inside, 40);
    }
}

// The lit member: under a white ambient light (intensity 1, no highlight) a
// texel maps as the plain palette member maps it; a black texel gives the
// first index; pure red vertex colours with the modulate flag leave green and
// blue at level 0. The caller's rendition keeps its colour and material; level
// 3 and the C08A dispatcher send lit strips to the standard routine.
TEST(SZBTexture, LitPaletteMember)
{
    PX_Vector const normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    Square const q(8);
    for (PX_RGB32 texel : {PX_RGB32(255, 255, 255), PX_RGB32(128, 200, 40), PX_RGB32(0, 0, 0)}) {
        Palette_Stage lit, plain;
        auto texture = make_texture(1, 1, [&](int, int) { return texel; });
        for (Palette_Stage* s : {&lit, &plain}) {
            use_texture(s->rendition, texture.get());
            s->rendition.writeable_colors()->lights.add(PX_Ambient_Light());
        }
        PX_RGB32 const before = lit.rendition.colors().front.rgb;
        SZB_DCI_Polytriangle_C08_Z16_T(lit.stage.get(), &lit.rendition, 4, q.points, nullptr, q.parameters, 1, nullptr,
                                       normals);
        SZB_DCI_Polytriangle_C08_Z16_P(plain.stage.get(), &plain.rendition, 4, q.points, nullptr, q.parameters, 1);
        EXPECT_EQ(lit.stage.bytes(), plain.stage.bytes()) << texel.value;
        EXPECT_EQ(lit.rendition.colors().front.rgb, before);
        EXPECT_EQ(lit.rendition.colors().front_shader.data()->diffuse_texture().data(), texture.get());
        if (texel.value == PX_RGB32(0, 0, 0).value) {
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    EXPECT_EQ(lit.stage.index(x, y), 16);
        }
    }
    {
        Palette_Stage s;
        auto texture = make_texture(1, 1, [](int, int) { return PX_RGB32(255, 255, 255); });
        texture->modulate = true;
        use_texture(s.rendition, texture.get());
        s.rendition.writeable_colors()->lights.add(PX_Ambient_Light());
        PX_RGB32 const red[4] = {PX_RGB32(255, 0, 0), PX_RGB32(255, 0, 0), PX_RGB32(255, 0, 0), PX_RGB32(255, 0, 0)};
        SZB_DCI_Polytriangle_C08_Z16_L(s.stage.get(), &s.rendition, 4, q.points, red, q.parameters, 1, normals);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                int const index = s.stage.index(x, y) - 16;
                EXPECT_GE(index / 36, 4);
                EXPECT_EQ(index % 36, 0);  // green and blue level 0
                EXPECT_EQ(s.stage.depth(x, y), 100);
            }
    }
    for (int level : {3, 2}) {
        for (bool alpha_test : {false, true}) {
            Palette_Stage a(alpha_test), b(alpha_test);
            auto texture =
                make_texture(2, 2, [](int x, int y) { return PX_RGB32(unsigned(x * 200), unsigned(y * 200), 77); });
            use_texture(a.rendition, texture.get());
            a.rendition.writeable_colors()->lights.add(PX_Distant_Light(PX_Vector{0.0f, 0.0f, 1.0f}));
            a.rendition.writeable_misc()->lighting_interpolation = level;
            (alpha_test ? SZB_DCI_Polytriangle_C08A_Z16_T : SZB_DCI_Polytriangle_C08_Z16_T)(
                a.stage.get(), &a.rendition, 4, q.points, nullptr, q.parameters, 1, nullptr, normals);
            bool const standard = level == 3 || alpha_test;
            if (standard)
                PV_Standard_Draw_DCI_Textured_Polytriangle(b.stage.get(), &a.rendition, 4, q.points, nullptr,
                                                           q.parameters, 1, nullptr, normals);
            else
                SZB_DCI_Polytriangle_C08_Z16_L(b.stage.get(), &a.rendition, 4, q.points, nullptr, q.parameters, 1,
                                               normals);
            EXPECT_EQ(a.stage.bytes(), b.stage.bytes()) << level << alpha_test;
        }
    }
    // A strip whose triangles have no height draws nothing.
    Palette_Stage flat;
    auto texture = make_texture(1, 1, [](int, int) { return PX_RGB32(255, 255, 255); });
    use_texture(flat.rendition, texture.get());
    PX_DCI_Point const line[3] = {{0, 2, 5}, {4, 2, 5}, {7, 2, 5}};
    SZB_DCI_Polytriangle_C08_Z16_L(flat.stage.get(), &flat.rendition, 3, line, nullptr, q.parameters, 1, normals);
    EXPECT_EQ(flat.stage.bytes(), Palette_Stage().stage.bytes());
}
