// Small pictures of worked examples, compared pixel for pixel with the golden
// PNG files in testdata/softraster (set CG_UPDATE_GOLDEN=1 to write them).
//
// spans: the triangles (0,0) (4,0) (0,4) and (2,0) (0,4) (4,4) and the edge
//   20 -> 10 over three rows; dither: six-level cube cells of white, grey 153,
//   grey 128 and a ramp; blends: opaque and alpha-tested blends at alpha 0,
//   64, 128, 255 over two backgrounds; gouraud_rgb, gouraud_palette: shaded
//   strips; checker_texture: a repeated checker texture.
#include "SZBTestSupport.h"

#include "softraster/SZB_Polytriangle_G.h"
#include "softraster/SZB_Polytriangle_T.h"

#include "pexal/PX_Image_Texture.h"
#include "pexal/PX_Textured_Material.h"

#include "softraster/SZB_Polyline.h"
#include "testing/Paths.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>

using namespace szbtest;

namespace {

// The window as RGB pixels, top row first; palette pixels through the cube.
std::vector<uint8_t> rgb_rows(Stage const& s)
{
    std::vector<uint8_t> out;
    for (int y = s->window_size.y - 1; y >= 0; --y)
        for (int x = 0; x < s->window_size.x; ++x) {
            PX_RGB32 const c = s->palette_buffer != 0 ? s->color_cube.color(s.index(x, y)) : s.rgb(x, y);
            out.insert(out.end(), {uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())});
        }
    return out;
}

void compare_with_golden(Stage const& s, char const* name)
{
    std::filesystem::path const path = cgtest::testdataDir() / "softraster" / name;
    std::vector<uint8_t> const picture = rgb_rows(s);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (std::getenv("CG_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(path.parent_path());
        image.width = png_uint_32(s->window_size.x);
        image.height = png_uint_32(s->window_size.y);
        image.format = PNG_FORMAT_RGB;
        ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, picture.data(), 0, nullptr)) << path;
        return;
    }
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> golden(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, golden.data(), 0, nullptr)) << path;
    ASSERT_EQ(int(image.width), s->window_size.x);
    ASSERT_EQ(int(image.height), s->window_size.y);
    EXPECT_EQ(golden, picture) << name;
}

}  // namespace

TEST(SZBGolden, Spans)
{
    Stage s(32, 8);
    s.fill(PX_RGB32(255, 255, 255));
    PX_Rendition r = s.rendition();
    struct Strip {
        std::vector<PX_DCI_Point> points;
        PX_RGB32 colour;
    } const strips[] = {{{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, PX_RGB32(200, 0, 0)},
                        {{{8, 0, 0}, {6, 4, 0}, {10, 4, 0}}, PX_RGB32(0, 150, 0)},
                        {{{30, 0, 0}, {31, 3, 0}, {20, 0, 0}, {10, 3, 0}}, PX_RGB32(0, 0, 220)}};
    for (Strip const& strip : strips)
        SZB_DCI_Polytriangle_C24_Z00_C(s.get(), &r, int(strip.points.size()), strip.points.data(), &strip.colour,
                                       true);
    compare_with_golden(s, "spans.png");
}

TEST(SZBGolden, Dither)
{
    Stage s(40, 8, false);
    PX_Color_Cube cube(PX_Int_RGB{6, 6, 6}, 1.0f, 16);
    cube.validate();
    s->color_cube = cube;
    PX_Rendition r = s.rendition();
    PX_RGB32 const colours[5] = {PX_RGB32(255, 255, 255), PX_RGB32(153, 153, 153), PX_RGB32(128, 128, 128),
                                 PX_RGB32(255, 128, 0), PX_RGB32(20, 90, 200)};
    for (int i = 0; i < 5; ++i) {
        PX_DCI_Point const square[4] = {{8 * i, 0, 0}, {8 * i + 8, 0, 0}, {8 * i, 8, 0}, {8 * i + 8, 8, 0}};
        SZB_DCI_Polytriangle_C08_Z00_C(s.get(), &r, 4, square, &colours[i], true);
    }
    // White: entry (5,5,5) but (4,4,4) in the cell of rank 0.
    EXPECT_EQ(s.index(7, 0), 16 + 4 * 43);
    EXPECT_EQ(s.index(6, 0), 16 + 5 * 43);
    compare_with_golden(s, "dither.png");
}

TEST(SZBGolden, Blends)
{
    Stage s(16, 8, true, 0, true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            s.rgb(x, y) = y < 4 ? PX_RGB32(100, 100, 100, 10) : PX_RGB32(0, 0, 255, 255);
    PX_Rendition r = s.rendition();
    int const alphas[4] = {0, 64, 128, 255};
    for (int i = 0; i < 4; ++i) {
        PX_RGB32 const colour(200, 50, 0, unsigned(alphas[i]));
        PX_RGB32 const per_triangle[2] = {colour, colour};
        PX_DCI_Point const column[4] = {{4 * i, 0, 0}, {4 * i + 2, 0, 0}, {4 * i, 8, 0}, {4 * i + 2, 8, 0}};
        SZB_DCI_Polytriangle_C32_Z00_C(s.get(), &r, 4, column, per_triangle, false);  // opaque blend
        SZB_DCI_Polytriangle_C32M_Z00_C(s.get(), &r, 0, column, per_triangle, false);  // refused: no points
        for (int y = 0; y < 8; ++y)
            SZB_Alpha_Tested_Blend(&s.rgb(4 * i + 2, y), colour);
    }
    EXPECT_EQ(s.rgb(8, 0).red(), 150);   // red 200 over 100 at 128
    EXPECT_EQ(s.rgb(10, 0).red(), 150);  // the same by the alpha-tested blend
    EXPECT_EQ(s.rgb(8, 0).alpha(), 255);
    EXPECT_EQ(s.rgb(10, 0).alpha(), 10);
    compare_with_golden(s, "blends.png");
}

// line_fan: spokes from (24, 24) in all sixteen direction classes, one
// colour per spoke (replacing), a Gouraud spoke pair and an anti-aliased
// spoke pair; the last spokes, (24,24)-(29,22) and (24,24)-(22,19), are the
// worked pixel lists (10,10)-(15,8) and (10,10)-(8,5) moved.
TEST(SZBGolden, LineFan)
{
    Stage s(48, 48);
    s.fill(PX_RGB32(255, 255, 255));
    PX_Rendition r = s.rendition();
    int const ends[][2] = {{44, 24}, {4, 24},  {24, 44}, {24, 4},  {44, 14}, {14, 44}, {40, 40}, {8, 8},
                           {44, 30}, {4, 18},  {30, 44}, {18, 4},  {8, 40}, {40, 8},  {29, 22}, {22, 19}};
    int k = 0;
    for (auto const& e : ends) {
        PX_DCI_Point const spoke[2] = {{24, 24, 0}, {e[0], e[1], 0}};
        PX_RGB32 const colour(unsigned(40 + 13 * k), unsigned(200 - 11 * k), unsigned(90 + 9 * k));
        SZB_DCI_Polyline_C24_Z00_C(s.get(), &r, 2, spoke, &colour, true);
        ++k;
    }
    PX_DCI_Point const gouraud[3] = {{2, 46, 0}, {20, 40, 0}, {2, 30, 0}};
    PX_RGB32 const vertex[3] = {PX_RGB32(255, 0, 0), PX_RGB32(0, 255, 0), PX_RGB32(0, 0, 255)};
    SZB_DCI_Polyline_C24_Z00_G(s.get(), &r, 3, gouraud, vertex);
    PX_DCI_Point const smooth[3] = {{46, 46, 0}, {30, 43, 0}, {45, 31, 0}};
    PX_RGB32 const ink(0, 0, 0);
    SZB_DCI_Polyline_C24_Z00_C_AA3(s.get(), &r, 3, smooth, &ink, true, true);
    // The worked pixel lists hold in the picture.
    int const worked[][2] = {{25, 24}, {26, 23}, {27, 23}, {28, 22}, {29, 22}};
    for (auto const& p : worked)
        EXPECT_EQ(s.rgb(p[0], p[1]), PX_RGB32(40 + 13 * 14, 200 - 11 * 14, 90 + 9 * 14)) << p[0] << "," << p[1];
    int const steep[][2] = {{24, 24}, {24, 23}, {23, 22}, {23, 21}, {22, 20}, {22, 19}};
    for (auto const& p : steep)
        EXPECT_EQ(s.rgb(p[0], p[1]), PX_RGB32(40 + 13 * 15, 200 - 11 * 15, 90 + 9 * 15)) << p[0] << "," << p[1];
    compare_with_golden(s, "line_fan.png");
}

// gouraud_rgb and gouraud_palette: a strip of two triangles shaded from red,
// green, blue and white corners (RGB Z16 member; palette Z00 member through a
// six-level cube), the second triangle near-flat in the palette picture.
TEST(SZBGolden, GouraudStrips)
{
    PX_DCI_Point const strip[4] = {{0, 0, 10}, {32, 0, 10}, {0, 16, 10}, {32, 16, 10}};
    PX_RGB32 const corners[4] = {PX_RGB32(255, 0, 0), PX_RGB32(0, 255, 0), PX_RGB32(0, 0, 255),
                                 PX_RGB32(255, 255, 255)};
    Stage rgb(32, 16, true, 1);
    PX_Rendition r = rgb.rendition();
    SZB_DCI_Polytriangle_C24_Z16_G(rgb.get(), &r, 4, strip, corners);
    // The first pixel of a span takes the left edge's integer part: row 0
    // starts at pure red, and the colour words are opaque.
    EXPECT_EQ(rgb.rgb(0, 0), PX_RGB32(255, 0, 0));
    EXPECT_EQ(rgb.rgb(16, 8).alpha(), 255);
    compare_with_golden(rgb, "gouraud_rgb.png");

    Stage palette(32, 16, false);
    use_cube(palette, 6, 16);
    PX_Rendition q = palette.rendition();
    PX_RGB32 const soft[4] = {PX_RGB32(250, 120, 10), PX_RGB32(10, 120, 250), PX_RGB32(12, 121, 248),
                              PX_RGB32(9, 118, 251)};
    SZB_DCI_Polytriangle_C08_Z00_G(palette.get(), &q, 4, strip, soft);
    compare_with_golden(palette, "gouraud_palette.png");
}

// checker_texture: a 4 x 4 checker of 2 x 2 texel squares repeated twice
// across a 16 x 16 square by the C24 dispatcher and plain member, two pixels
// a texel; coordinates start half a texel in, v = 0 at the bottom.
TEST(SZBGolden, CheckerTexture)
{
    Stage s(16, 16, true, 1);
    PX_Pointer<PX_Image_Data> image(new PX_Image_Data(4, 4, PX_Image_Format(PX_IMAGE_RGB32), 0, nullptr, false));
    PX_RGB32 const dark(40, 40, 120), light(240, 230, 200);
    for (int b = 0; b < 4; ++b)
        for (int c = 0; c < 4; ++c)
            reinterpret_cast<PX_RGB32*>(image->rows_bottom_up[b])[c] = ((c / 2 + b / 2) & 1) != 0 ? dark : light;
    PX_Pointer<PX_Simple_Image_Texture_Data> texture(new PX_Simple_Image_Texture_Data());
    texture->image_cache = image;
    PX_Basic_Textured_Material material;
    material.writeable(true)->texture = PX_Texture(texture.get());
    PX_Rendition r = s.rendition();
    r.set_shader(material);
    PX_DCI_Point const square[4] = {{0, 0, 10}, {16, 0, 10}, {0, 16, 10}, {16, 16, 10}};
    PX_Parameter const parameters[4] = {{0, 0, 1}, {2, 0, 1}, {0, 2, 1}, {2, 2, 1}};
    SZB_DCI_Polytriangle_C24_Z16_T(s.get(), &r, 4, square, nullptr, parameters, 1, nullptr, nullptr);
    // Every pixel is a texel; the first texel of row 0 is (0, 0), light, and
    // each half-texel start moves the squares one pixel: column 3 is dark.
    EXPECT_EQ(s.count_rgb(dark) + s.count_rgb(light), 256);
    EXPECT_EQ(s.rgb(0, 0), light);
    EXPECT_EQ(s.rgb(3, 0), dark);
    EXPECT_EQ(s.rgb(7, 0), light);
    compare_with_golden(s, "checker_texture.png");
}
