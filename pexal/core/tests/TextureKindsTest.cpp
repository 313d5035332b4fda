#include "pexal/PX_Cube_Map_Texture.h"
#include "pexal/PX_Image_Texture.h"
#include "pexal/PX_Procedural_Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

float const k = PX_RGB32::byte_to_float;

// An RGB32 image of w x h pixels (rows of 4 w bytes) holding the words in row order.
PX_Shared_Image rgb32(int w, int h, std::vector<uint32_t> const& words)
{
    return PX_Shared_Image(w, h, PX_Image_Format(PX_IMAGE_RGB32), 4, words.empty() ? nullptr : words.data(), false);
}

// An image whose pixel (x, y) is 0xFF0000xy-like: red = x, green = y, blue 7.
PX_Shared_Image coordinate_image(int w, int h)
{
    std::vector<uint32_t> words;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            words.push_back(PX_RGB32(unsigned(x), unsigned(y), 7, 255).value);
    return rgb32(w, h, words);
}

PX_RGBA texel_at(int x, int y) { return {x * k, y * k, 7 * k, 255 * k}; }

PX_RGBA color(uint32_t argb)
{
    PX_RGB32 const c(argb);
    return {c.red() * k, c.green() * k, c.blue() * k, c.alpha() * k};
}

void expect_rgba(PX_RGBA const& got, PX_RGBA const& want, char const* what)
{
    EXPECT_FLOAT_EQ(got.red, want.red) << what;
    EXPECT_FLOAT_EQ(got.green, want.green) << what;
    EXPECT_FLOAT_EQ(got.blue, want.blue) << what;
    EXPECT_FLOAT_EQ(got.alpha, want.alpha) << what;
}

PX_RGBA const kZero{0, 0, 0, 0};
PX_RGBA const kWhite{1, 1, 1, 1};

// ---- simple image texture ---------------------------------------------------------

TEST(SimpleImageTexture, NearestTexelUnderTiling)
{
    struct Case {
        char const* what;
        PX_Tiling_Mode mode;
        PX_Parameter parameter;
        bool null_parameter;
        PX_RGBA expected;
    } const cases[] = {
        {"centre", PX_TILING_REPEAT, {0.5f, 0.5f, 0}, false, texel_at(1, 1)},
        {"clamped beyond 1", PX_TILING_CLAMP, {1.5f, 0, 0}, false, texel_at(2, 2)},
        {"clamped w of 2", PX_TILING_CLAMP, {0, 1, 2}, false, texel_at(0, 0)},
        {"repeat 1.25 is 0.25", PX_TILING_REPEAT, {1.25f, 0.75f, 0}, false, texel_at(1, 1)},
        {"mirror", PX_TILING_MIRROR, {1.0f, 0.0f, 0}, false, texel_at(2, 2)},
        {"unknown mode leaves 1.5", 7, {1.5f, 0.5f, 0}, false, kZero},
        {"no parameter", PX_TILING_REPEAT, {}, true, texel_at(0, 2)},
    };
    for (Case const& c : cases) {
        PX_Simple_Image_Texture texture;
        texture.writeable()->image = coordinate_image(3, 3).data();
        texture.set_tiling_modes(c.mode, c.mode, c.mode);
        expect_rgba(texture.data()->value(c.null_parameter ? nullptr : &c.parameter, 1, nullptr, nullptr, nullptr),
                    c.expected, c.what);
    }
}

TEST(SimpleImageTexture, DegenerateImages)
{
    struct Case {
        char const* what;
        PX_Shared_Image image;
        PX_RGBA expected;
    } const cases[] = {
        {"no image", PX_Shared_Image(), kZero},
        {"0 x 0", rgb32(0, 0, {}), kZero},
        {"1 x 1", rgb32(1, 1, {0x80FF0000u}), color(0x80FF0000u)},
        {"gray image", PX_Shared_Image(2, 2, PX_Image_Format(PX_IMAGE_GRAY8), 0, nullptr, false), kZero},
        {"bitonal image", PX_Shared_Image(8, 8, PX_Image_Format(PX_IMAGE_BITONAL), 0, nullptr, false), kZero},
    };
    PX_Parameter const p{0.5f, 0.5f, 0};
    for (Case const& c : cases) {
        PX_Simple_Image_Texture texture;
        texture.writeable()->image = c.image.data();
        expect_rgba(texture.data()->value(&p, 1, nullptr, nullptr, nullptr), c.expected, c.what);
    }
}

TEST(SimpleImageTexture, KindCopyAndBaseImage)
{
    PX_Simple_Image_Texture texture;
    PX_Shared_Image const image = coordinate_image(4, 2);
    texture.writeable()->image = image.data();
    EXPECT_EQ(texture.data()->type(), 1);
    EXPECT_TRUE(texture.data()->is_simple_image());
    EXPECT_FALSE(texture.data()->is_dynamic());
    texture.writeable()->dynamic = true;
    EXPECT_TRUE(texture.data()->is_dynamic());
    EXPECT_EQ(texture.data()->base_image().data(), image.data());

    texture.set_tiling_modes(PX_TILING_CLAMP, PX_TILING_MIRROR, PX_TILING_KEEP);
    PX_Texture shared = texture;
    PX_Simple_Image_Texture_Data* copy = texture.data()->copy();
    PX_Texture held(copy);
    EXPECT_NE(copy->serial_id(), texture.data()->serial_id());
    EXPECT_EQ(copy->image.get(), image.data());
    EXPECT_EQ(copy->tiling_u, PX_TILING_CLAMP);
    EXPECT_EQ(copy->tiling_v, PX_TILING_MIRROR);
    EXPECT_TRUE(copy->dynamic);
    EXPECT_EQ(image.data()->reference_count(), 3);
}

// ---- complex image texture --------------------------------------------------------------

TEST(ComplexImageTexture, CoordinateSources)
{
    PX_Point const point{1.0f, 0.0f, 0.5f};
    PX_Vector const normal{0.0f, 1.0f, 0.0f};
    PX_Parameter const p{0.5f, 1.0f, 0.25f};
    struct Case {
        char const* what;
        int32_t source;
        bool with_point, with_normal, with_parameter;
        PX_RGBA expected;
    } const cases[] = {
        {"u only", 0, false, false, true, texel_at(2, 0)},
        {"u and v (v not inverted)", 1, false, false, true, texel_at(2, 2)},
        {"u, v and w", 2, false, false, true, texel_at(2, 2)},
        {"null parameter", 2, false, false, false, texel_at(0, 0)},
        {"point", 4, true, false, false, texel_at(4, 0)},
        {"no point", 4, false, true, true, kWhite},
        {"normal", 8, false, true, false, texel_at(0, 2)},
        {"no normal", 8, true, false, true, kWhite},
        {"undefined source", 3, true, true, true, kWhite},
        {"negative source", -1, true, true, true, kWhite},
    };
    for (Case const& c : cases) {
        PX_Complex_Image_Texture texture;
        texture.writeable()->image = coordinate_image(5, 3).data();
        texture.writeable()->parameter_source = c.source;
        texture.set_tiling_modes(PX_TILING_CLAMP, PX_TILING_CLAMP, PX_TILING_CLAMP);
        expect_rgba(texture.data()->value(c.with_parameter ? &p : nullptr, 1, c.with_point ? &point : nullptr,
                                          c.with_normal ? &normal : nullptr, nullptr),
                    c.expected, c.what);
    }
}

TEST(ComplexImageTexture, NoImageIsOpaqueWhite)
{
    PX_Complex_Image_Texture texture;
    PX_Parameter const p{3, -2, 9};
    expect_rgba(texture.data()->value(&p, 1, nullptr, nullptr, nullptr), kWhite, "parameter");
    expect_rgba(texture.data()->value(nullptr, 0, nullptr, nullptr, nullptr), kWhite, "nothing");
    EXPECT_TRUE(texture.data()->base_image().empty());
    EXPECT_EQ(texture.data()->type(), 2);
}

TEST(ComplexImageTexture, ChannelMappingsAndMatrix)
{
    PX_Complex_Image_Texture texture;
    texture.writeable()->image = rgb32(1, 1, {0x80336699u}).data();
    for (int i = 0; i < 4; ++i)
        texture.writeable()->channel_mappings[i] = i < 3 ? PX_CHANNEL_LUMINANCE : PX_CHANNEL_ALPHA;
    PX_Parameter const p{0.5f, 0.5f, 0.5f};
    PX_RGBA const got = texture.data()->value(&p, 1, nullptr, nullptr, nullptr);
    float const grey = 0.3f * (0x33 * k) + 0.5f * (0x66 * k) + 0.2f * (0x99 * k);
    expect_rgba(got, {grey, grey, grey, 0x80 * k}, "grey");

    // Mapping codes outside 1 to 6 give 0.
    int32_t const odd[4] = {0, 7, -1, PX_CHANNEL_ONE};
    for (int i = 0; i < 4; ++i)
        texture.writeable()->channel_mappings[i] = odd[i];
    expect_rgba(texture.data()->value(&p, 1, nullptr, nullptr, nullptr), {0, 0, 0, 1}, "out-of-range mappings");

    // A scale of 2 is undone by the matrix's adjoint: (1, 1, 1) samples (0.5, 0.5, 0.5).
    PX_Complex_Image_Texture scaled;
    scaled.writeable()->image = coordinate_image(3, 3).data();
    PX_Matrix m;
    m.identity();
    m.scale(2.0f, 2.0f, 2.0f);
    scaled.writeable()->matrix = m;
    PX_Parameter const one{1, 1, 1};
    expect_rgba(scaled.data()->value(&one, 1, nullptr, nullptr, nullptr), texel_at(1, 1), "matrix");
    // Sampling never fills the matrix's shared adjoint cache.
    EXPECT_EQ(m.single_body()->cached_adjoint, nullptr);

    // A coordinate outside [0, 1] after the matrix is transparent.
    PX_Matrix shrink;
    shrink.identity();
    shrink.scale(0.25f, 0.25f, 0.25f);
    scaled.writeable()->matrix = shrink;
    expect_rgba(scaled.data()->value(&one, 1, nullptr, nullptr, nullptr), kZero, "outside");
}

// ---- cube map ----------------------------------------------------------------------------

TEST(CubeMapTexture, DefaultImageFacesByDirection)
{
    PX_Cube_Map_Texture cube;
    EXPECT_EQ(cube.face_size(), 0);
    cube.set_default_image();
    ASSERT_EQ(cube.face_size(), 64);
    PX_Image_Data const* atlas = cube.data()->atlas.get();
    EXPECT_EQ(atlas->width, 128);
    EXPECT_EQ(atlas->height, 192);
    EXPECT_TRUE(cube.data()->is_valid());
    EXPECT_EQ(cube.data()->base_image().data(), atlas);
    EXPECT_EQ(cube.data()->image_cache.get(), atlas);

    struct Case {
        PX_Parameter direction;
        uint32_t expected;
    } const cases[] = {
        {{1, 0, 0}, 0xFFFF0000u},  {{-1, 0, 0}, 0xFF00FFFFu}, {{0, 1, 0}, 0xFF00FF00u},
        {{0, -1, 0}, 0xFFFF00FFu}, {{0, 0, 1}, 0xFF0000FFu},  {{0, 0, -1}, 0xFFFFFF00u},
        {{1, 1, 0.5f}, 0xFF00FF00u},  // |x| = |y| > |z|: the y face
        {{1, 1, 1}, 0xFF0000FFu},     // all equal: the z face
        {{-2, -2, -2}, 0xFFFFFF00u},
    };
    for (Case const& c : cases)
        expect_rgba(cube.data()->value(&c.direction, 1, nullptr, nullptr, nullptr), color(c.expected), "face");

    PX_Parameter const zero{0, 0, 0};
    expect_rgba(cube.data()->value(&zero, 1, nullptr, nullptr, nullptr), kZero, "zero direction");
    expect_rgba(cube.data()->value(nullptr, 1, nullptr, nullptr, nullptr), kZero, "no parameter");
    PX_Cube_Map_Texture empty;
    expect_rgba(empty.data()->value(&cases[0].direction, 1, nullptr, nullptr, nullptr), kZero, "no atlas");
}

TEST(CubeMapTexture, FaceOffsets)
{
    PX_Cube_Map_Texture cube;
    cube.set_face_image(PX_CUBE_FACE_POSITIVE_X, coordinate_image(4, 4));
    struct Case {
        PX_Cube_Map_Face face;
        PX_Int_XY expected;
    } const cases[] = {{0, {0, 0}}, {1, {4, 0}}, {2, {0, 4}},  {3, {4, 4}},
                       {4, {0, 8}}, {5, {4, 8}}, {-1, {0, 0}}, {6, {0, 0}}};
    for (Case const& c : cases) {
        PX_Int_XY offset{-9, -9};
        cube.face_offset(c.face, offset);
        EXPECT_EQ(offset, c.expected) << c.face;
    }
}

TEST(CubeMapTexture, SampleTruncatesWithinFace)
{
    PX_Cube_Map_Texture cube;
    ASSERT_TRUE(cube.set_face_image(PX_CUBE_FACE_POSITIVE_X, coordinate_image(4, 4)));
    PX_Parameter const x{1, 0, 0};
    expect_rgba(cube.data()->value(&x, 1, nullptr, nullptr, nullptr), texel_at(1, 1), "+X centre");
    ASSERT_TRUE(cube.set_face_image(PX_CUBE_FACE_NEGATIVE_Z, coordinate_image(4, 4)));
    PX_Parameter const corner{-0.9f, 0.9f, -1};  // -Z: sc = (1 + 0.9) / 2, tc = (1 - 0.9) / 2
    expect_rgba(cube.data()->value(&corner, 1, nullptr, nullptr, nullptr), texel_at(2, 0), "-Z");
}

TEST(CubeMapTexture, RefusedFaceImagesLeaveTheAtlas)
{
    PX_Cube_Map_Texture cube;
    cube.set_default_image();
    PX_Image_Data const* atlas = cube.data()->atlas.get();
    struct Case {
        char const* what;
        PX_Cube_Map_Face face;
        PX_Shared_Image image;
    } const cases[] = {
        {"not square", 0, coordinate_image(4, 2)},
        {"gray format", 1, PX_Shared_Image(4, 4, PX_Image_Format(PX_IMAGE_GRAY8), 0, nullptr, false)},
        {"depth format", 1, PX_Shared_Image(4, 4, PX_Image_Format(PX_IMAGE_DEPTH32), 0, nullptr, false)},
        {"no image", 2, PX_Shared_Image()},
        {"0 x 0", 2, rgb32(0, 0, {})},
        {"face -1", -1, coordinate_image(4, 4)},
        {"face 6", 6, coordinate_image(4, 4)},
    };
    for (Case const& c : cases) {
        EXPECT_FALSE(cube.set_face_image(c.face, c.image)) << c.what;
        EXPECT_FALSE(cube.filter_face_image(c.face, c.image)) << c.what;
        EXPECT_EQ(cube.data()->atlas.get(), atlas) << c.what;
        EXPECT_TRUE(cube.data()->is_valid()) << c.what;
    }

    struct Atlas {
        char const* what;
        PX_Shared_Image image;
    } const atlases[] = {
        {"square", coordinate_image(8, 8)},
        {"odd width", coordinate_image(3, 6)},
        {"wrong height", coordinate_image(8, 10)},
        {"gray", PX_Shared_Image(8, 12, PX_Image_Format(PX_IMAGE_GRAY8), 0, nullptr, false)},
        {"empty", PX_Shared_Image()},
    };
    for (Atlas const& a : atlases) {
        EXPECT_FALSE(cube.set_image(a.image)) << a.what;
        EXPECT_EQ(cube.data()->atlas.get(), atlas) << a.what;
    }
    PX_Shared_Image const good = coordinate_image(8, 12);
    cube.writeable()->set_valid(false);
    EXPECT_TRUE(cube.set_image(good));
    EXPECT_EQ(cube.face_size(), 4);
    EXPECT_TRUE(cube.data()->is_valid());
    EXPECT_EQ(cube.data()->image_cache.get(), good.data());
}

TEST(CubeMapTexture, MalformedAtlasIsReplacedNotWritten)
{
    // Atlases put on the body directly, of the face size but not a 2n x 3n RGB32 image.
    struct Case {
        char const* what;
        PX_Shared_Image atlas;
    } const cases[] = {
        {"gray", PX_Shared_Image(8, 12, PX_Image_Format(PX_IMAGE_GRAY8), 0, nullptr, false)},
        {"too short", coordinate_image(8, 4)},
    };
    for (Case const& c : cases) {
        PX_Cube_Map_Texture cube;
        cube.writeable()->atlas = c.atlas.data();
        ASSERT_TRUE(cube.set_face_image(PX_CUBE_FACE_NEGATIVE_Z, coordinate_image(4, 4))) << c.what;
        EXPECT_NE(cube.data()->atlas.get(), c.atlas.data()) << c.what;
        EXPECT_EQ(cube.data()->atlas->height, 12) << c.what;
        PX_Parameter const z{0, 0, -1};
        expect_rgba(cube.data()->value(&z, 1, nullptr, nullptr, nullptr), texel_at(1, 1), c.what);
    }
}

TEST(CubeMapTexture, NewFaceSizeReplacesAtlasAndInvalidatesOtherFaces)
{
    PX_Cube_Map_Texture cube;
    cube.set_default_image();
    PX_Image_Data const* old = cube.data()->atlas.get();
    ASSERT_TRUE(cube.set_face_image(PX_CUBE_FACE_NEGATIVE_Y, coordinate_image(8, 8)));
    EXPECT_NE(cube.data()->atlas.get(), old);
    EXPECT_EQ(cube.face_size(), 8);
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(cube.data()->face_valid[f], f == PX_CUBE_FACE_NEGATIVE_Y) << f;
    EXPECT_FALSE(cube.data()->is_valid());
}

TEST(CubeMapTexture, BoxFilterClampsAtEdges)
{
    // 2 x 2 face: every clamped 3 x 3 neighbourhood holds each pixel 2 or 4 times.
    PX_Cube_Map_Texture cube;
    ASSERT_TRUE(cube.filter_face_image(PX_CUBE_FACE_POSITIVE_X, rgb32(2, 2, {0x00000009u, 0x00000012u, 0x0000001Bu,
                                                                              0x00000024u})));
    // Blue bytes 9, 18, 27, 36. Pixel (0, 0): 4*9 + 2*18 + 2*27 + 36 = 162 -> 18.
    uint8_t const* row0 = cube.data()->atlas->rows[0];
    uint8_t const* row1 = cube.data()->atlas->rows[1];
    EXPECT_EQ(row0[0], 162 / 9);
    EXPECT_EQ(row0[4], (2 * 9 + 4 * 18 + 27 + 2 * 36) / 9);
    EXPECT_EQ(row1[0], (2 * 9 + 18 + 4 * 27 + 2 * 36) / 9);
    EXPECT_EQ(row1[4], (9 + 2 * 18 + 2 * 27 + 4 * 36) / 9);
    EXPECT_TRUE(cube.data()->face_valid[0]);
}

TEST(CubeMapTexture, FaceWritesReachNoSharedImage)
{
    PX_Shared_Image const caller = coordinate_image(8, 12);
    std::vector<uint8_t> const before(caller.data()->pixels, caller.data()->pixels + 8 * 12 * 4);
    PX_Cube_Map_Texture cube;
    ASSERT_TRUE(cube.set_image(caller));
    PX_Cube_Map_Texture_Data* copy = cube.data()->copy();
    PX_Texture held(copy);

    ASSERT_TRUE(cube.set_face_image(PX_CUBE_FACE_POSITIVE_Z, rgb32(4, 4, std::vector<uint32_t>(16, 0xFF123456u))));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), caller.data()->pixels));
    EXPECT_EQ(copy->atlas.get(), caller.data());
    EXPECT_NE(cube.data()->atlas.get(), caller.data());
    EXPECT_EQ(cube.data()->image_cache.get(), cube.data()->atlas.get());
    PX_Parameter const z{0, 0, 1};
    expect_rgba(cube.data()->value(&z, 1, nullptr, nullptr, nullptr), color(0xFF123456u), "written");
}

// ---- procedural ----------------------------------------------------------------------------

TEST(ProceduralTexture, KindsSampleTransparentAndShareOnCopy)
{
    PX_Procedural_Wood_Texture wood;
    PX_Procedural_Marble_Texture marble;
    PX_Procedural_Generic_Texture generic;
    struct Case {
        char const* what;
        PX_Procedural_Texture_Data const* body;
        int32_t pm_type;
    } const cases[] = {{"wood", wood.data(), 1}, {"marble", marble.data(), 2}, {"generic", generic.data(), 4}};
    PX_Parameter const p{0.5f, 0.5f, 0.5f};
    for (Case const& c : cases) {
        EXPECT_EQ(c.body->type(), 3) << c.what;
        EXPECT_EQ(c.body->pm_type(), c.pm_type) << c.what;
        expect_rgba(c.body->value(&p, 1, nullptr, nullptr, nullptr), kZero, c.what);
        EXPECT_TRUE(c.body->base_image().empty()) << c.what;
        EXPECT_TRUE(c.body->image(0, 0).empty()) << c.what;
        EXPECT_TRUE(c.body->image(16, 16).empty()) << c.what;
    }

    ASSERT_NE(generic.data()->parameters.get(), nullptr);
    EXPECT_EQ(generic.data()->parameters->kind, PX_VARIANT_EMPTY);
    PX_Procedural_Generic_Texture_Data* generic_copy = generic.data()->copy();
    PX_Texture held_generic(generic_copy);
    EXPECT_EQ(generic_copy->parameters.get(), generic.data()->parameters.get());

    wood.writeable()->parameters[2] = 0x0123456789ABCDEFull;
    wood.writeable()->word = 77;
    wood.writeable()->attached = new PX_Variant_Data;
    PX_Procedural_Wood_Texture_Data* wood_copy = wood.data()->copy();
    PX_Texture held_wood(wood_copy);
    EXPECT_EQ(wood_copy->parameters[2], 0x0123456789ABCDEFull);
    EXPECT_EQ(wood_copy->word, 77u);
    EXPECT_EQ(wood_copy->attached.get(), wood.data()->attached.get());
    EXPECT_EQ(wood.data()->attached->reference_count(), 2);
}

}  // namespace
