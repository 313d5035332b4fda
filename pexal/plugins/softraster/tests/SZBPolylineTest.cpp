// One-pixel polylines of the software z-buffer: the walk's pixel lists, the
// pixel writes (replace, blend, pen, dither), depth, Gouraud colours, masked
// forms, row writers, anti-aliased weights and the masked clipped walks.
#include "SZBTestSupport.h"

#include "softraster/SZB_Dots.h"
#include "softraster/SZB_Polyline.h"

#include "pexal/PX_Material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>

using namespace szbtest;

namespace {

PX_RGB32 const Black(0, 0, 0, 255);
PX_RGB32 const White(255, 255, 255, 255);
PX_RGB32 const Red(255, 0, 0, 255);

std::vector<PX_DCI_Point> points_of(std::initializer_list<XY> xy)
{
    std::vector<PX_DCI_Point> p;
    for (XY const& q : xy)
        p.push_back(PX_DCI_Point{q.first, q.second, 0});
    return p;
}

Pixels written8(Stage const& s, uint8_t background)
{
    Pixels out;
    for (int y = 0; y < s->window_size.y; ++y)
        for (int x = 0; x < s->window_size.x; ++x)
            if (s.index(x, y) != background)
                out.emplace_back(x, y);
    std::sort(out.begin(), out.end());
    return out;
}
Pixels sorted(Pixels p)
{
    std::sort(p.begin(), p.end());
    return p;
}

// Makes an all-clear clip mask current (a clip covering the window).
void open_mask(Stage const& s, PX_Rendition& r)
{
    s->mask_cache = PX_Pointer<Mask_Cache_Data>(new Mask_Cache_Data());
    float const w = float(s->window_size.x + 10), h = float(s->window_size.y + 10);
    PX_Point const all[4] = {{-10, -10, 0}, {w, -10, 0}, {w, h, 0}, {-10, h, 0}};
    r.set_complex_clip(PX_Contour_Set(4, all, true));
    ASSERT_TRUE(s->set_mask(&r));
    // The rasterised clip may leave the window's edge columns set: clear all.
    PX_Image_Data* const image = s->mask_cache->current_mask()->mask_image.data();
    std::fill(image->pixels, image->pixels + size_t(image->height) * size_t(image->row_bytes), uint8_t(0));
}

// The worked pixel lists of the one-pixel walk.
struct Walk_Case {
    std::vector<XY> polyline;
    Pixels pixels;
};
std::vector<Walk_Case> const Walks = {
    {{{10, 10}, {10, 10}}, {{10, 10}}},
    {{{10, 10}, {13, 10}}, {{10, 10}, {11, 10}, {12, 10}, {13, 10}}},
    {{{13, 10}, {10, 10}}, {{13, 10}, {12, 10}, {11, 10}, {10, 10}}},
    {{{10, 10}, {10, 7}}, {{10, 10}, {10, 9}, {10, 8}, {10, 7}}},
    {{{10, 10}, {15, 8}}, {{10, 10}, {11, 10}, {12, 9}, {13, 9}, {14, 8}, {15, 8}}},
    {{{15, 8}, {10, 10}}, {{10, 10}, {11, 10}, {12, 9}, {13, 9}, {14, 8}, {15, 8}}},
    {{{10, 10}, {14, 12}}, {{10, 10}, {11, 11}, {12, 11}, {13, 12}, {14, 12}}},
    {{{10, 10}, {12, 14}}, {{10, 10}, {11, 11}, {11, 12}, {12, 13}, {12, 14}}},
    {{{10, 10}, {8, 5}}, {{10, 10}, {10, 9}, {9, 8}, {9, 7}, {8, 6}, {8, 5}}},
    {{{8, 5}, {10, 10}}, {{10, 10}, {10, 9}, {9, 8}, {9, 7}, {8, 6}, {8, 5}}},
    {{{10, 10}, {13, 8}}, {{10, 10}, {11, 9}, {12, 9}, {13, 8}}},
    {{{10, 10}, {14, 8}}, {{10, 10}, {11, 10}, {12, 9}, {13, 9}, {14, 8}}},
    {{{10, 10}, {9, 8}}, {{10, 10}, {10, 9}, {9, 8}}},
    {{{0, 0}, {4, 1}}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
    {{{4, 1}, {0, 0}}, {{4, 1}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
    {{{5, 40}, {6, 34}}, {{5, 40}, {5, 39}, {5, 38}, {5, 37}, {6, 36}, {6, 35}, {6, 34}}},
    {{{6, 34}, {5, 40}}, {{6, 34}, {6, 35}, {6, 36}, {6, 37}, {5, 38}, {5, 39}, {5, 40}}},
    // Masked walk examples (steep and shallow), with the DCI twin's pixels.
    {{{2, 2}, {12, 5}}, {{2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 3}, {7, 4}, {8, 4}, {9, 4}, {10, 4}, {11, 5}, {12, 5}}},
    {{{10, 3}, {26, 7}}, {{10, 3}, {11, 3}, {12, 4}, {13, 4}, {14, 4}, {15, 4}, {16, 5}, {17, 5}, {18, 5}, {19, 5},
                          {20, 6}, {21, 6}, {22, 6}, {23, 6}, {24, 7}, {25, 7}, {26, 7}}},
    {{{2, 2}, {5, 12}}, {{2, 2}, {2, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {4, 8}, {4, 9}, {4, 10}, {5, 11}, {5, 12}}},
};

}  // namespace

TEST(SZBPolylineWalk, WorkedPixelListsInEveryForm)
{
    using U = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*);
    struct Form {
        char const* name;
        bool rgb, masked, depth;
        U action;
    } const forms[] = {
        {"C24_Z00_U", true, false, false, &SZB_DCI_Polyline_C24_Z00_U},
        {"C32_Z00_U", true, false, false, &SZB_DCI_Polyline_C32_Z00_U},
        {"C24_Z16_U", true, false, true, &SZB_DCI_Polyline_C24_Z16_U},
        {"C08_Z00_U", false, false, false, &SZB_DCI_Polyline_C08_Z00_U},
        {"C08_Z16_U", false, false, true, &SZB_DCI_Polyline_C08_Z16_U},
        {"C08M_Z00_U", false, true, false, &SZB_DCI_Polyline_C08M_Z00_U},
        {"C24M_Z16_U", true, true, true, &SZB_DCI_Polyline_C24M_Z16_U},
        {"C08M_Z16_U", false, true, true, &SZB_DCI_Polyline_C08M_Z16_U},
    };
    for (Form const& f : forms) {
        for (Walk_Case const& c : Walks) {
            Stage s(32, 48, f.rgb, f.depth ? 1 : 0);
            if (f.rgb)
                s.fill(Black);
            PX_Rendition r = s.rendition();
            r.set_color(Red, 9, false);
            if (f.masked)
                open_mask(s, r);
            std::vector<PX_DCI_Point> const p = points_of({c.polyline[0], c.polyline[1]});
            f.action(s.get(), &r, 2, p.data());
            Pixels const got = f.rgb ? written(s, Black) : written8(s, 0);
            EXPECT_EQ(got, sorted(c.pixels)) << f.name << " from " << c.polyline[0].first << ","
                                             << c.polyline[0].second << " to " << c.polyline[1].first << ","
                                             << c.polyline[1].second;
        }
    }
}

TEST(SZBPolylineWalk, JointsOnceAndLastSegmentColour)
{
    Stage s(20, 20);
    s.fill(Black);
    PX_Rendition r = s.rendition();
    auto const p = points_of({{10, 10}, {13, 10}, {13, 13}, {10, 10}});
    PX_RGB32 const colours[3] = {PX_RGB32(1, 0, 0), PX_RGB32(2, 0, 0), PX_RGB32(3, 0, 0)};
    SZB_DCI_Polyline_C24_Z00_C(s.get(), &r, 4, p.data(), colours, false);
    EXPECT_EQ(s.rgb(13, 10), colours[1]);
    EXPECT_EQ(s.rgb(13, 13), colours[2]);
    EXPECT_EQ(s.rgb(10, 10), colours[2]);
    // A blended self-crossing joint is blended once, the crossing twice.
    Stage b(20, 20, true, 0, true);
    b.fill(White);
    PX_RGB32 const half(0, 0, 0, 128);
    auto const q = points_of({{2, 2}, {8, 2}, {8, 6}, {5, 0}});
    SZB_DCI_Polyline_C32_Z00_C(b.get(), &r, 4, q.data(), &half, true);
    EXPECT_EQ(b.rgb(8, 2).red(), 127u);  // joint: once
    EXPECT_EQ(b.rgb(6, 2).red(), 63u);   // crossed by the last segment: twice
}

TEST(SZBPolylinePixels, BlendReplaceAndPen)
{
    struct Case {
        PX_RGB32 colour, pixel, want;
    } const blends[] = {
        {PX_RGB32(255, 0, 0, 128), PX_RGB32(64, 96, 128, 255), PX_RGB32(159, 48, 64, 255)},
        {PX_RGB32(0, 0, 0, 1), PX_RGB32(100, 100, 100, 255), PX_RGB32(99, 99, 99, 255)},
        {PX_RGB32(0, 0, 0, 0), PX_RGB32(100, 100, 100, 0), PX_RGB32(100, 100, 100, 255)},
    };
    for (Case const& c : blends) {
        Stage s(8, 8, true, 0, true);
        s.fill(c.pixel);
        PX_Rendition r = s.rendition();
        auto const p = points_of({{1, 1}, {5, 1}});
        SZB_DCI_Polyline_C32_Z00_C(s.get(), &r, 2, p.data(), &c.colour, true);
        EXPECT_EQ(s.rgb(3, 1).value, c.want.value);
        EXPECT_EQ(s.rgb(5, 1).value, c.want.value);
    }
    // Replace keeps the colour's alpha byte.
    Stage s(8, 8);
    PX_Rendition r = s.rendition();
    PX_RGB32 const translucent(255, 0, 0, 128);
    auto const p = points_of({{1, 1}, {5, 1}});
    SZB_DCI_Polyline_C24_Z00_C(s.get(), &r, 2, p.data(), &translucent, true);
    EXPECT_EQ(s.rgb(2, 1).value, translucent.value);
    // Merge control: yellow over red leaves red; over the key the pen is stored.
    s.fill(White);
    s.rgb(2, 1) = Red;
    r.writeable_misc()->mixing_mode = 20;
    PX_RGB32 const yellow(255, 255, 0, 255);
    SZB_DCI_Polyline_C32_Z00_C(s.get(), &r, 2, p.data(), &yellow, false);
    EXPECT_EQ(s.rgb(2, 1), Red);
    EXPECT_EQ(s.rgb(3, 1), yellow);
}

TEST(SZBPolylinePixels, DitherOfTheEightBitForms)
{
    // 6 x 6 x 6 cube from 16: (127, 159, 191) has base 109.
    Stage s(16, 4, false);
    use_cube(s, 6, 16);
    PX_Rendition r = s.rendition();
    PX_RGB32 const c(127, 159, 191);
    for (int y : {0, 1}) {
        auto const p = points_of({{0, y}, {8, y}});
        SZB_DCI_Polyline_C08_Z00_C(s.get(), &r, 2, p.data(), &c, true);
    }
    EXPECT_EQ(s.index(0, 0), 152);
    EXPECT_EQ(s.index(2, 0), 146);
    EXPECT_EQ(s.index(0, 1), 110);
    EXPECT_EQ(s.index(7, 0), 109);

    Ditherer d{};
    unsigned char const unused = 0;
    d.setup(&s->color_cube, unused, PX_RGB32(200, 100, 50));
    EXPECT_EQ(d.base_index, 130);
    EXPECT_EQ(d.threshold[0], 0x05FF);
    EXPECT_EQ(d.threshold[1], 0x0BFF);
    EXPECT_EQ(d.threshold[2], 0x17FF);
    EXPECT_EQ(d.step_index[0], 131);
    EXPECT_EQ(d.step_index[1], 137);
    EXPECT_EQ(d.step_index[2], 173);
    d.setup(&s->color_cube, unused, PX_RGB32(51, 51, 51));
    EXPECT_EQ(d.step_index[0], 52);
    EXPECT_EQ(d.step_index[1], 58);
    EXPECT_EQ(d.step_index[2], 59);

    // One masked index per run: white from column 7 takes the 512 threshold.
    Stage m(32, 4, false);
    use_cube(m, 6, 16);
    PX_Rendition mr = m.rendition();
    open_mask(m, mr);
    auto const run7 = points_of({{7, 0}, {27, 0}});
    SZB_DCI_Polyline_C08M_Z00_C(m.get(), &mr, 2, run7.data(), &White, true);
    for (int x = 7; x < 27; ++x)
        EXPECT_EQ(m.index(x, 0), 188) << x;
}

TEST(SZBPolylineDepth, DepthArithmeticAndTests)
{
    Stage s(40, 30, true, 1);
    PX_Rendition r = s.rendition();
    PX_RGB32 const c(10, 20, 30);
    auto const h = std::vector<PX_DCI_Point>{{0, 3, 10}, {3, 3, 11}};
    SZB_DCI_Polyline_C24_Z16_C(s.get(), &r, 2, h.data(), &c, true);
    EXPECT_EQ(s.depth(0, 3), 10);
    EXPECT_EQ(s.depth(1, 3), 10);
    EXPECT_EQ(s.depth(2, 3), 11);
    EXPECT_EQ(s.depth(3, 3), 11);

    // Over a buffer of 1000, equal depth passes and the rest stays.
    s.fill_depth(1000);
    auto const l = std::vector<PX_DCI_Point>{{10, 10, 990}, {30, 10, 1010}};
    SZB_DCI_Polyline_C24_Z16_C(s.get(), &r, 2, l.data(), &Red, true);
    EXPECT_EQ(s.rgb(20, 10), Red);
    EXPECT_FALSE(s.rgb(21, 10) == Red);
    EXPECT_FALSE(s.rgb(30, 10) == Red);

    // "ZBuffer Test" 5 (greater) over 65535 draws only the last point.
    Stage g(40, 30, true, 1, false, [](Software_Z_Buffer& z) { set_option(z, L"ZBuffer Test", 5); });
    PX_Rendition gr = g.rendition();
    auto const v = std::vector<PX_DCI_Point>{{5, 5, 100}, {5, 9, 200}};
    SZB_DCI_Polyline_C24_Z16_C(g.get(), &gr, 2, v.data(), &Red, true);
    EXPECT_EQ(written(g, PX_RGB32(0u)), (Pixels{{5, 9}}));
    EXPECT_EQ(g.depth(5, 9), 200);

    // The 8-bit form ignores "ZBuffer Test" and "ZBuffer Write": 1000 per row.
    Stage e(40, 30, false, 1, false, [](Software_Z_Buffer& z) {
        set_option(z, L"ZBuffer Test", 5);
        set_option(z, L"ZBuffer Write", false);
    });
    PX_Rendition er = e.rendition();
    er.set_color_index(7);
    auto const steep = std::vector<PX_DCI_Point>{{5, 5, 1000}, {8, 25, 21000}};
    SZB_DCI_Polyline_C08_Z16_U(e.get(), &er, 2, steep.data());
    for (int k = 0; k < 20; ++k) {
        int x = -1;
        for (int c = 0; c < 40; ++c)
            if (e.index(c, 5 + k) == 7)
                x = c;
        ASSERT_GE(x, 0) << k;
        EXPECT_EQ(e.depth(x, 5 + k), 1000 + 1000 * k) << k;
    }
    EXPECT_EQ(e.depth(8, 25), 21000);

    // Masked with depth: the steps and the last point.
    Stage m(40, 30, true, 1);
    PX_Rendition mr = m.rendition();
    open_mask(m, mr);
    auto const mv = std::vector<PX_DCI_Point>{{10, 10, 1000}, {10, 17, 1300}};
    SZB_DCI_Polyline_C24M_Z16_C(m.get(), &mr, 2, mv.data(), &Red, true);
    int const want[] = {1000, 1043, 1086, 1129, 1171, 1214, 1257, 1300};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(m.depth(10, 10 + k), want[k]) << k;
    auto const zero_last = std::vector<PX_DCI_Point>{{10, 20, 500}, {20, 20, 900}, {20, 20, 100}};
    SZB_DCI_Polyline_C24M_Z16_C(m.get(), &mr, 3, zero_last.data(), &Red, true);
    EXPECT_EQ(m.depth(20, 20), 900);
}

TEST(SZBPolylineGouraud, InterpolationNearEqualAndDepth)
{
    Stage s(40, 20);
    PX_Rendition r = s.rendition();
    auto const p = points_of({{10, 10}, {13, 10}});
    PX_RGB32 const ramp[2] = {PX_RGB32(0, 0, 0, 7), PX_RGB32(255, 0, 0, 9)};
    SZB_DCI_Polyline_C24_Z00_G(s.get(), &r, 2, p.data(), ramp);
    unsigned const reds[4] = {0, 85, 170, 255};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s.rgb(10 + k, 10).red(), reds[k]);
        EXPECT_EQ(s.rgb(10 + k, 10).alpha(), 255u);
    }
    // Nearly equal colours go whole to the colorized form in the first colour.
    PX_RGB32 const near[2] = {PX_RGB32(16, 32, 48), PX_RGB32(19, 35, 51)};
    auto const q = points_of({{10, 12}, {14, 12}});
    SZB_DCI_Polyline_C24_Z00_G(s.get(), &r, 2, q.data(), near);
    EXPECT_EQ(s.rgb(12, 12), near[0]);
    EXPECT_EQ(s.rgb(14, 12), near[1]);  // the last point again in the last colour

    // Blending with interpolated alpha.
    Stage b(8, 8, true, 0, true);
    b.fill(White);
    PX_RGB32 const ab[2] = {PX_RGB32(0, 0, 0, 128), PX_RGB32(16, 16, 16, 128)};
    auto const h = points_of({{0, 0}, {1, 0}});
    SZB_DCI_Polyline_C32_Z00_G(b.get(), &r, 2, h.data(), ab);
    EXPECT_EQ(b.rgb(0, 0).red(), 127u);
    EXPECT_EQ(b.rgb(1, 0).red(), 135u);

    // With depth a rejected pixel still advances the interpolation.
    Stage d(40, 20, true, 1);
    PX_Rendition dr = d.rendition();
    d.depth(12, 10) = 900;
    auto const dz = std::vector<PX_DCI_Point>{{10, 10, 990}, {30, 10, 1010}};
    PX_RGB32 const dc[2] = {PX_RGB32(0, 0, 0), PX_RGB32(20, 0, 0)};
    SZB_DCI_Polyline_C24_Z16_G(d.get(), &dr, 2, dz.data(), dc);
    EXPECT_EQ(d.depth(12, 10), 900);
    EXPECT_EQ(d.rgb(13, 10).red(), 3u);
    EXPECT_EQ(d.depth(13, 10), 993);

    // 8-bit: the last point is the last colour dithered at its place.
    Stage e(16, 4, false);
    use_cube(e, 6, 16);
    PX_Rendition er = e.rendition();
    PX_RGB32 const wy[2] = {White, PX_RGB32(255, 255, 0)};
    auto const ep = points_of({{0, 0}, {8, 0}});
    SZB_DCI_Polyline_C08_Z00_G(e.get(), &er, 2, ep.data(), wy);
    EXPECT_EQ(e.index(8, 0), 226);
    EXPECT_EQ(e.index(0, 0), 231);
}

TEST(SZBPolylineMasked, GouraudColourAndMaskBits)
{
    Stage s(20, 20, true, 1);
    PX_Rendition r = s.rendition();
    open_mask(s, r);
    auto const p = std::vector<PX_DCI_Point>{{5, 5, 100}, {15, 5, 200}};
    PX_RGB32 const c[2] = {PX_RGB32(10, 0, 0), PX_RGB32(110, 0, 200)};
    SZB_DCI_Polyline_C24M_Z16_G(s.get(), &r, 2, p.data(), c);
    for (int k = 0; k <= 10; ++k) {
        EXPECT_EQ(s.rgb(5 + k, 5).red(), unsigned(10 + 10 * k)) << k;
        EXPECT_EQ(s.rgb(5 + k, 5).blue(), unsigned(20 * k)) << k;
        EXPECT_EQ(s.depth(5 + k, 5), 100 + 10 * k) << k;
    }
    // 8-bit, two levels per channel: red 128 alternates by the dither.
    Stage e(16, 4, false);
    PX_Color_Cube cube(PX_Int_RGB{2, 2, 2}, 1.0f, 10);
    cube.validate();
    e->color_cube = cube;
    PX_Rendition er = e.rendition();
    open_mask(e, er);
    PX_RGB32 const red128[2] = {PX_RGB32(128, 0, 0), PX_RGB32(128, 0, 0)};
    auto const ep = points_of({{0, 0}, {8, 0}});
    SZB_DCI_Polyline_C08M_Z00_G(e.get(), &er, 2, ep.data(), red128);
    for (int x = 0; x <= 8; ++x)
        EXPECT_EQ(e.index(x, 0), x % 2 == 0 ? 14 : 10) << x;

    // Protected pixels keep colour and depth.
    Stage m(16, 8, true, 1);
    PX_Rendition mr = m.rendition();
    m->mask_cache = PX_Pointer<Mask_Cache_Data>(new Mask_Cache_Data());
    PX_Point const right[4] = {{6, -1, 0}, {20, -1, 0}, {20, 10, 0}, {6, 10, 0}};
    mr.set_complex_clip(PX_Contour_Set(4, right, true));
    auto const line = std::vector<PX_DCI_Point>{{0, 2, 10}, {12, 2, 10}};
    SZB_DCI_Polyline_C24M_Z16_U(m.get(), &mr, 2, line.data());
    for (int x = 0; x <= 12; ++x) {
        bool const open = !m->mask_cache->current_mask()->is_masked(x, 2);
        EXPECT_EQ(m.depth(x, 2), open ? 10 : 65535) << x;
    }
}

TEST(SZBPolylineMasked, AllClearMaskDrawsWhatTheUnmaskedTwinDraws)
{
    using C = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool);
    using G = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*);
    struct Pair {
        char const* name;
        bool rgb, depth, blending;
        C plain, masked;
        G gplain, gmasked;
    } const pairs[] = {
        {"C24 Z00 C", true, false, false, &SZB_DCI_Polyline_C24_Z00_C, &SZB_DCI_Polyline_C24M_Z00_C, nullptr, nullptr},
        {"C32 Z00 C", true, false, true, &SZB_DCI_Polyline_C32_Z00_C, &SZB_DCI_Polyline_C32M_Z00_C, nullptr, nullptr},
        {"C24 Z16 C", true, true, false, &SZB_DCI_Polyline_C24_Z16_C, &SZB_DCI_Polyline_C24M_Z16_C, nullptr, nullptr},
        {"C24 Z16 G", true, true, false, nullptr, nullptr, &SZB_DCI_Polyline_C24_Z16_G, &SZB_DCI_Polyline_C24M_Z16_G},
    };
    std::mt19937 random(44);
    for (Pair const& p : pairs) {
        for (int trial = 0; trial < 20; ++trial) {
            std::uniform_int_distribution<int> coordinate(0, 39), depth(0, 65535), byte(0, 255);
            std::vector<PX_DCI_Point> points;
            std::vector<PX_RGB32> colours;
            for (int i = 0; i < 6; ++i) {
                points.push_back(PX_DCI_Point{coordinate(random), coordinate(random), depth(random)});
                colours.push_back(PX_RGB32(byte(random), byte(random), byte(random), p.blending ? byte(random) : 255));
            }
            Stage a(40, 40, p.rgb, p.depth ? 1 : 0, p.blending), b(40, 40, p.rgb, p.depth ? 1 : 0, p.blending);
            PX_Rendition ra = a.rendition(), rb = b.rendition();
            open_mask(b, rb);
            if (p.plain) {
                p.plain(a.get(), &ra, 6, points.data(), colours.data(), false);
                p.masked(b.get(), &rb, 6, points.data(), colours.data(), false);
            } else {
                p.gplain(a.get(), &ra, 6, points.data(), colours.data());
                p.gmasked(b.get(), &rb, 6, points.data(), colours.data());
            }
            ASSERT_EQ(a.bytes(), b.bytes()) << p.name << " trial " << trial;
        }
    }
}

TEST(SZBPolylineRows, MaskedRowWritersAndBlend)
{
    PX_RGB32 px[16] = {};
    unsigned char const mask[2] = {0xA0, 0x00};
    PX_Masked_Color<PX_RGB32> const at0{px, mask, 0};
    set_east_row(at0, 8, PX_RGB32(7u), false, nullptr);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(px[k].value, (k == 0 || k == 2) ? 0u : 7u) << k;
    set_east_row(at0, -3, PX_RGB32(9u), false, nullptr);  // wrong sign: nothing
    set_west_row(at0, 3, PX_RGB32(9u), false, nullptr);
    EXPECT_EQ(px[1].value, 7u);
    // A west run from column 8 tests bit 0 of byte 1, then bit 7 of byte 0.
    unsigned char const edge[2] = {0x01, 0x00};
    PX_RGB32 row[10] = {};
    set_west_row(PX_Masked_Color<PX_RGB32>{row + 8, edge + 1, 0}, -2, PX_RGB32(5u), false, nullptr);
    EXPECT_EQ(row[8].value, 5u);
    EXPECT_EQ(row[7].value, 0u);
    // Cursor moves across bytes, both ways and by k.
    PX_Masked_Color<PX_RGB32> c{row + 5, edge, 5};
    c.move(4);
    EXPECT_EQ(c.mask_byte, edge + 1);
    EXPECT_EQ(c.mask_bit, 1);
    c.move(-10);
    EXPECT_EQ(c.mask_byte, edge - 1);
    EXPECT_EQ(c.mask_bit, 7);

    struct Blend {
        unsigned s, d, a, want;
    } const blends[] = {{200, 100, 128, 150}, {100, 200, 128, 150}, {0, 1, 1, 0}, {77, 9, 255, 77}, {77, 9, 0, 9}};
    for (Blend const& b : blends) {
        PX_RGB32 pixel(b.d, b.d, b.d, 3);
        unsigned char const open = 0;
        set_east_row32(PX_Masked_Color<PX_RGB32>{&pixel, &open, 0}, 1, PX_RGB32(b.s, b.s, b.s, b.a), false, nullptr);
        EXPECT_EQ(pixel.red(), b.want);
        EXPECT_EQ(pixel.alpha(), 255u);
    }
}

TEST(SZBPolylineClip, ClipInterpolantRows)
{
    PX_Clip_Interpolant c{};
    c.setup(PX_DCI_Point{20, 10, 0}, PX_DCI_Point{0, 9, 0});
    EXPECT_EQ(c.direction, 5);
    EXPECT_EQ(c.x_step, -1310720);
    EXPECT_EQ(c.left_clip(PX_Int_Rectangle{10, 100, 0, 100}), 10);
    EXPECT_EQ(c.left_clip(PX_Int_Rectangle{9, 100, 0, 100}), 9);
    c.setup(PX_DCI_Point{10, 10, 0}, PX_DCI_Point{11, 30, 0});
    EXPECT_EQ(c.direction, 16);
    EXPECT_EQ(c.x_step, 3276);
    EXPECT_EQ(c.right_clip(PX_Int_Rectangle{0, 10, 0, 100}), 20);
    // Diagonal entering through the top-left corner.
    c.setup(PX_DCI_Point{8, 52, 0}, PX_DCI_Point{20, 40, 0});
    EXPECT_EQ(c.left_clip(PX_Int_Rectangle{10, 100, 0, 50}), 50);
}

TEST(SZBPolylineClip, MaskedClippedWalks)
{
    struct Case {
        std::vector<XY> polyline;
        Pixels pixels;
    };
    auto row = [](int y, int from, int to) {
        Pixels p;
        for (int x = from; x <= to; ++x)
            p.emplace_back(x, y);
        return p;
    };
    auto join = [](std::initializer_list<Pixels> parts) {
        Pixels all;
        for (Pixels const& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    Pixels diagonal;
    for (int k = 1; k <= 99; ++k)
        diagonal.emplace_back(k, 100 - k);
    Pixels steep;
    for (int y = 0; y < 2; ++y)
        steep.emplace_back(53, y);
    for (int c = 0; c < 6; ++c)
        for (int y = 2 + 6 * c; y < 8 + 6 * c; ++y)
            steep.emplace_back(54 + c, y);
    steep.emplace_back(60, 38);
    steep.emplace_back(60, 39);
    steep.emplace_back(60, 40);  // the dot of the inside last point
    std::vector<Case> const cases = {
        {{{-10, 50}, {10, 50}}, row(50, 0, 10)},
        {{{10, 50}, {120, 50}}, row(50, 10, 99)},
        {{{50, 10}, {50, -5}}, Pixels{{50, 0}, {50, 1}, {50, 2}, {50, 3}, {50, 4}, {50, 5}, {50, 6}, {50, 7}, {50, 8},
                                      {50, 9}, {50, 10}}},
        {{{-5, 105}, {105, -5}}, diagonal},
        {{{-10, 95}, {20, 130}}, Pixels{}},
        {{{-20, 50}, {40, 60}}, join({row(53, 0, 0), row(54, 1, 6), row(55, 7, 12), row(56, 13, 18),
                                      row(57, 19, 24), row(58, 25, 30), row(59, 31, 36), row(60, 37, 40)})},
        {{{40, 60}, {-20, 50}}, join({row(53, 0, 0), row(54, 1, 6), row(55, 7, 12), row(56, 13, 18),
                                      row(57, 19, 24), row(58, 25, 30), row(59, 31, 36), row(60, 37, 40)})},
        {{{30, 40}, {130, 45}}, join({row(40, 30, 39), row(41, 40, 59), row(42, 60, 79), row(43, 80, 99)})},
        {{{50, -20}, {60, 40}}, steep},
    };
    for (Case const& c : cases) {
        Stage s(100, 100);
        s.fill(Black);
        PX_Rendition r = s.rendition();
        r.set_color(Red);
        open_mask(s, r);
        std::vector<PX_DCI_Point> const p = points_of({c.polyline[0], c.polyline[1]});
        SZB_2DI_Polyline_C24M_Z00_U(s.get(), &r, 2, p.data());
        EXPECT_EQ(written(s, Black), sorted(c.pixels))
            << c.polyline[0].first << "," << c.polyline[0].second << " to " << c.polyline[1].first << ","
            << c.polyline[1].second;
    }
    // With depth: a vertical segment leaving through the top.
    Stage d(20, 4, true, 1);
    PX_Rendition dr = d.rendition();
    open_mask(d, dr);
    auto const v = std::vector<PX_DCI_Point>{{10, 0, 0}, {10, 8, 800}};
    SZB_2DI_Polyline_C24M_Z16_U(d.get(), &dr, 2, v.data());
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(d.depth(10, y), 100 * y) << y;
}

TEST(SZBPolylineAntialiased, WorkedWeights)
{
    // Black over white: a weight w leaves 255 + floor(-255 w / 256).
    auto level = [](int w) { return unsigned(255 + ((-255 * w) >> 8)); };
    Stage s(10, 10);
    s.fill(White);
    PX_Rendition r = s.rendition();
    auto const p = points_of({{1, 2}, {5, 3}});
    SZB_DCI_Polyline_C24_Z00_C_AA3(s.get(), &r, 2, p.data(), &Black, true, true);
    struct W {
        int x, y, w;
    } const weights[] = {{1, 3, 47}, {1, 2, 256}, {1, 1, 47}, {2, 3, 99}, {2, 2, 204}, {3, 3, 151}, {3, 2, 151},
                         {4, 4, 0}, {4, 3, 204}, {4, 2, 99}, {5, 4, 47}, {5, 2, 47}};
    for (W const& w : weights)
        EXPECT_EQ(s.rgb(w.x, w.y).red(), level(w.w)) << w.x << "," << w.y;
    EXPECT_EQ(s.rgb(5, 3), Black);  // full strength: the colour word
    EXPECT_EQ(aaDistMap[0], 256);
    EXPECT_EQ(aaDistMap[64], 204);
    EXPECT_EQ(aaDistMap[255], 47);
    EXPECT_EQ(aaDistMap[300], 11);
    EXPECT_EQ(aaDistMap[312], 1);
    EXPECT_EQ(aaDistMap[313], 0);

    // A zero-length last segment draws the last point with the vertical
    // pattern; two equal points without the final point draw nothing.
    Stage e(10, 10);
    e.fill(White);
    auto const same = points_of({{1, 2}, {5, 3}, {5, 3}});
    SZB_DCI_Polyline_C24_Z00_C_AA3(e.get(), &r, 3, same.data(), &Black, true, true);
    EXPECT_EQ(e.rgb(6, 3).red(), level(47));
    EXPECT_EQ(e.rgb(5, 4), White);
    EXPECT_EQ(e.rgb(5, 2), White);
    e.fill(White);
    SZB_DCI_Polyline_C24_Z00_C_AA3(e.get(), &r, 2, same.data() + 1, &Black, true, false);
    EXPECT_EQ(written(e, White), Pixels{});

    // The clipped segment keeps the unclipped line's weights.
    Stage c(128, 128);
    c.fill(White);
    PX_Rendition cr = c.rendition();
    cr.set_hard_clip(PX_Int_Rectangle{0, 100, 0, 100});
    cr.set_color(Black);
    auto const q = points_of({{-10, 5}, {50, 20}});
    SZB_2DI_Polyline_C32_AAclipFixed(c.get(), &cr, 2, q.data());
    EXPECT_EQ(c.rgb(0, 8).red(), level(151));
    EXPECT_EQ(c.rgb(0, 7).red(), level(151));
    EXPECT_EQ(c.rgb(1, 8).red(), level(204));
    EXPECT_EQ(c.rgb(1, 7).red(), level(99));
    EXPECT_EQ(c.rgb(2, 8).red(), level(256));
    EXPECT_EQ(c.rgb(50, 21).red(), level(47));
    EXPECT_EQ(c.rgb(50, 19).red(), level(47));

    // Property: a segment inside the rectangle draws the same pixels clipped or not.
    Stage u(128, 128), v(128, 128);
    u.fill(White);
    v.fill(White);
    PX_Rendition ur = u.rendition(), vr = v.rendition();
    ur.set_color(Black);
    vr.set_color(Black);
    vr.set_hard_clip(PX_Int_Rectangle{20, 90, 10, 70});
    auto const long_line = points_of({{3, 7}, {120, 80}});
    SZB_2DI_Polyline_C32_AAclipFixed(u.get(), &ur, 2, long_line.data());
    SZB_2DI_Polyline_C32_AAclipFixed(v.get(), &vr, 2, long_line.data());
    for (int y = 11; y < 70; ++y)
        for (int x = 21; x < 90; ++x)
            ASSERT_EQ(u.rgb(x, y).value, v.rgb(x, y).value) << x << "," << y;
}

TEST(SZBPolylineFrame, RefusedCallsDrawNothing)
{
    Stage s(16, 16, true, 1);
    PX_Rendition r = s.rendition();
    auto const before = s.bytes();
    auto const outside = std::vector<PX_DCI_Point>{{1, 1, 0}, {16, 3, 0}};
    auto const deep = std::vector<PX_DCI_Point>{{1, 1, 0}, {5, 3, 70000}};
    auto const good = std::vector<PX_DCI_Point>{{1, 1, 0}, {5, 3, 0}};
    SZB_DCI_Polyline_C24_Z00_C(s.get(), &r, 2, outside.data(), &Red, true);
    SZB_DCI_Polyline_C24_Z16_C(s.get(), &r, 2, deep.data(), &Red, true);
    SZB_DCI_Polyline_C24_Z00_C(s.get(), &r, 1, good.data(), &Red, true);
    SZB_DCI_Polyline_C24_Z00_C(s.get(), &r, 2, good.data(), nullptr, true);
    SZB_DCI_Polyline_C08_Z00_U(s.get(), &r, 2, good.data());  // wrong buffer kind
    SZB_DCI_Polyline_C24M_Z00_C(s.get(), &r, 2, good.data(), &Red, true);  // no mask cache
    EXPECT_EQ(s.bytes(), before);
}

TEST(SZBPolylineFrame, GlowDrawsHaloThenCentreAndLeavesTheRendition)
{
    Stage s(40, 40);
    s.fill(Black);
    PX_Rendition r = s.rendition();
    PX_Glow_Material glow;
    glow.writeable()->first_word = 2;
    glow.writeable()->colors[0] = PX_RGB32(0, 0, 255, 255);
    r.set_shader(glow);
    r.set_color(Red);
    PX_Rendition shared(r);  // the body is shared with another handle
    auto const p = points_of({{5, 20}, {35, 20}});
    SZB_DCI_Polyline_C24_Z00_U(s.get(), &r, 2, p.data());
    EXPECT_EQ(s.rgb(20, 20), Red);                      // centre
    EXPECT_EQ(s.rgb(20, 22), PX_RGB32(0, 0, 255, 255));  // halo
    EXPECT_EQ(r.colors().front_shader.type(), 7);
    EXPECT_EQ(shared.colors().front_shader.type(), 7);
    EXPECT_EQ(r.line().line_weight, 1);
}

TEST(SZBPolylineFrame, InstalledInTheSlots)
{
    Stage s(16, 16);
    s.fill(Black);
    PX_Rendition r = s.rendition();
    r.set_color(Red);
    auto const p = points_of({{1, 1}, {9, 1}});
    PV_Call_Action<PX_Action::Draw_DCI_Polyline>(*s.get(), &r, 2, p.data());
    EXPECT_EQ(written(s, Black), (Pixels{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}));
}

// Random polylines (0 to 300 points, near and far, depths out of range,
// every alpha, anti-aliasing, weights and patterns, glow, with and without a
// partial clip mask) through the members: no sanitizer report, a sentinel
// band beyond the window untouched, set mask bits keep their pixels where the
// member honours the mask, and the caller's rendition unchanged.
TEST(SZBPolylineFrame, SeededBadInput)
{
    std::mt19937 random(4401);
    using U = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*);
    struct Member {
        U action;
        bool honours_mask;
    } const members[] = {{&SZB_2DI_Polyline_C24M_Z00_U, true},      {&SZB_2DI_Polyline_C32M_Z00_U, true},
                         {&SZB_2DI_Polyline_C24M_Z16_U, false},     {&SZB_2DI_Polyline_C32M_Z16_U, false},
                         {&SZB_2DI_Polyline_C32_AAclipFixed, true}, {&SZB_DCI_Polyline_C24_Z00_U, true},
                         {&SZB_DCI_Polyline_C32_Z00_U, true},       {&SZB_DCI_Polyline_C32_Z16_U, true},
                         {&SZB_DCI_Polyline_C24M_Z16_U, true}};
    int const W = 48, H = 40, Band = 8;
    PX_RGB32 const sentinel(0x5Au, 0xA5u, 0x3Cu, 0x11u);
    for (int trial = 0; trial < 80; ++trial) {
        PX_Pointer<PX_Image_Data> big(
            new PX_Image_Data(W + Band, H + Band, PX_Image_Format(PX_IMAGE_RGB32), 8, nullptr, false));
        auto const whole = [&](std::function<void(int, int, PX_RGB32&)> const& f) {
            for (int y = 0; y < H + Band; ++y)
                for (int x = 0; x < W + Band; ++x)
                    f(x, y, reinterpret_cast<PX_RGB32*>(big->rows_bottom_up[y])[x]);
        };
        whole([&](int, int, PX_RGB32& p) { p = sentinel; });
        Stage s(W, H, true, 1, trial % 2 == 0, [&](Software_Z_Buffer& z) {
            set_option(z, L"Color Buffer", PX_Option_Value(static_cast<void const*>(big.get())));
        });
        ASSERT_EQ(s.result, 0);
        PX_Rendition r = s.rendition();
        r.set_color(PX_RGB32(uint32_t(random())));
        bool const masked = trial % 3 != 0;
        if (masked) {
            s->mask_cache = PX_Pointer<Mask_Cache_Data>(new Mask_Cache_Data());
            PX_Point const part[4] = {{10, 5, 0}, {30, 8, 0}, {35, 30, 0}, {5, 25, 0}};
            r.set_complex_clip(PX_Contour_Set(4, part, true));
            ASSERT_TRUE(s->set_mask(&r));
        }
        if (trial % 5 == 0)
            r.set_advanced_options(r.advanced_options() | 2u);
        if (trial % 7 == 0)
            r.writeable_line()->line_weight = int(random() % 4);
        if (trial % 11 == 0)
            r.set_line_pattern(1);
        if (trial % 13 == 0) {
            PX_Glow_Material glow;
            glow.writeable()->first_word = 1;
            r.set_shader(glow);
        }
        PX_Rendition const before(r);
        std::uniform_int_distribution<int> n(0, 300), far(-70000, 70000), near(-20, 70), depth(-10, 70000);
        std::vector<PX_DCI_Point> points(size_t(n(random)));
        for (PX_DCI_Point& q : points)
            q = trial % 4 == 0 ? PX_DCI_Point{far(random), far(random), depth(random)}
                               : PX_DCI_Point{near(random), near(random), depth(random)};
        std::vector<PX_RGB32> colours(points.size() + 1, PX_RGB32(uint32_t(random())));
        for (bool honouring : {true, false}) {
            std::vector<uint32_t> masked_pixels;
            if (masked)
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x)
                        if (s->mask_cache->current_mask()->is_masked(x, y))
                            masked_pixels.push_back(s.rgb(x, y).value);
            for (Member const& m : members)
                if (m.honours_mask == honouring)
                    m.action(s.get(), &r, int(points.size()), points.data());
            SZB_DCI_Polyline_C24_Z16_G(s.get(), &r, int(points.size()), points.data(), colours.data());
            if (masked && honouring && r.line().line_pattern == 0 && r.line().line_weight < 2) {
                size_t k = 0;
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x)
                        if (s->mask_cache->current_mask()->is_masked(x, y)) {
                            ASSERT_EQ(s.rgb(x, y).value, masked_pixels[k++]) << trial << " " << x << "," << y;
                        }
            }
        }
        SZB_DCI_Polyline_C32_Z00_C_AA3(s.get(), &r, int(points.size()), points.data(), colours.data(), false, true);
        whole([&](int x, int y, PX_RGB32& p) {
            if (x >= W || y >= H) {
                ASSERT_EQ(p.value, sentinel.value) << trial << " " << x << "," << y;
            }
        });
        EXPECT_EQ(r.line().line_weight, before.line().line_weight);
        EXPECT_EQ(r.colors().front_shader.type(), before.colors().front_shader.type());
    }
}

TEST(SZBPolylineFrame, LineTypesOnlyWhereTheFrameAppliesThem)
{
    PX_Line_Type_Set set;
    double const dashes[2] = {4.0, -4.0};
    set.add(PX_Line_Type(0, 0, 0, 1, PX_Line_Type_Pattern::create(dashes, 2, 0)));
    set.writeable()->scale = 1.0;
    set.writeable()->entry_count = 1;
    auto const p = points_of({{2, 5}, {20, 5}, {38, 5}});
    auto count_on_row = [](Stage const& s) {
        int n = 0;
        for (int x = 0; x < 40; ++x)
            n += s.rgb(x, 5) == Red;
        return n;
    };
    Stage dashed(40, 10), solid(40, 10, true, 0, true), eight(40, 10, false);
    for (Stage const* s : {&dashed, &solid})
        s->fill(Black);
    PX_Rendition r = dashed.rendition();
    r.set_color(Red, 5, false);
    r.set_line_type(set);
    SZB_DCI_Polyline_C24_Z00_U(dashed.get(), &r, 3, p.data());  // no line types: solid
    EXPECT_EQ(count_on_row(dashed), 37);
    SZB_DCI_Polyline_C32_Z00_U(solid.get(), &r, 3, p.data());  // line types: dashes
    int const dashes_drawn = count_on_row(solid);
    EXPECT_GT(dashes_drawn, 10);
    EXPECT_LT(dashes_drawn, 30);
    SZB_DCI_Polyline_C08_Z00_U(eight.get(), &r, 3, p.data());
    int n = 0;
    for (int x = 0; x < 40; ++x)
        n += eight.index(x, 5) == 5;
    EXPECT_EQ(n, dashes_drawn);
    EXPECT_TRUE(r.line().line_type.data() == set.data());  // the caller keeps its set
}

// Cubes with more than 129 levels per channel overflow 32-bit 16.16 channel
// accumulators; the Gouraud members compute wider.
TEST(SZBPolylineGouraud, LargeColourCube)
{
    for (bool masked : {false, true}) {
        Stage s(16, 4, false);
        PX_Color_Cube cube(PX_Int_RGB{256, 1, 1}, 1.0f, 0);
        cube.validate();
        s->color_cube = cube;
        PX_Rendition r = s.rendition();
        if (masked)
            open_mask(s, r);
        PX_RGB32 const ramp[2] = {PX_RGB32(255, 0, 0), PX_RGB32(0, 0, 0)};
        auto const p = points_of({{0, 0}, {10, 0}});
        if (masked)
            SZB_DCI_Polyline_C08M_Z00_G(s.get(), &r, 2, p.data(), ramp);
        else
            SZB_DCI_Polyline_C08_Z00_G(s.get(), &r, 2, p.data(), ramp);
        EXPECT_GE(s.index(0, 0), 254) << masked;
        for (int x = 1; x <= 10; ++x)
            EXPECT_LE(s.index(x, 0), s.index(x - 1, 0)) << masked << " " << x;
        EXPECT_EQ(s.index(10, 0), 0) << masked;
    }
}
