// Clipped polylines of integer screen points: exactness of the clipped walk
// against the whole segment, the frame's joints, hand-overs and depth rules,
// depth-tested strip edges and seeded bad input over every action.
#include "SZBTestSupport.h"

#include "../src/szb_clipped_lines.h"

#include "softraster/SZB_Polyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

using namespace szbtest;

namespace {

PX_RGB32 const Black(0, 0, 0, 255);
PX_RGB32 const Red(255, 0, 0, 255);
PX_RGB32 const Blue(0, 0, 255, 255);

Pixels row(int y, int from, int to)
{
    Pixels p;
    for (int x = from; x <= to; ++x)
        p.emplace_back(x, y);
    return p;
}

// A slanted segment walked under a clip rectangle sets, inside it, exactly
// the pixels, colours and depths of the same walk over the whole segment.
TEST(SZBClippedLine, ClippedWalkEqualsWholeSegmentInsideTheClip)
{
    std::mt19937 random(4242);
    std::uniform_int_distribution<int> coordinate(0, 63), depth(0, 65535), byte(0, 255);
    auto colour = [&] { return PX_RGB32(uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random)), 255); };
    int walked = 0;
    for (int trial = 0; trial < 600; ++trial) {
        PX_DCI_Point const ends[2] = {{coordinate(random), coordinate(random), depth(random)},
                                      {coordinate(random), coordinate(random), depth(random)}};
        if (ends[0].x == ends[1].x || ends[0].y == ends[1].y)
            continue;
        int const l = coordinate(random) % 40, b = coordinate(random) % 40;
        PX_Int_Rectangle const clip{l, l + 4 + coordinate(random) % 20, b, b + 4 + coordinate(random) % 20};
        short const codes[2] = {szb::code_of(clip, ends[0]), szb::code_of(clip, ends[1])};
        if ((codes[0] & codes[1]) != 0 || (codes[0] == 0 && codes[1] == 0))
            continue;
        ++walked;
        PX_RGB32 const c0 = colour(), c1 = colour();
        Stage whole(64, 64, true, 1), part(64, 64, true, 1);
        for (Stage const* s : {&whole, &part}) {
            s->fill(Black);
            szb::PX_2D_C24_Z16_G policy;
            policy.color_start = c0;
            policy.color_end = c1;
            policy.segment(s->get(), nullptr, ends[0], ends[1]);
            bool const clipped = s == &part;
            PX_Int_Rectangle const window{0, 63, 0, 63};
            short const none[2] = {0, 0};
            szb::draw_diagonal_segment(clipped ? clip : window, ends, clipped ? codes : none, policy);
        }
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                bool const in = x >= clip.left && x <= clip.right && y >= clip.bottom && y <= clip.top;
                PX_RGB32 const expect = in ? whole.rgb(x, y) : Black;
                uint16_t const expect_depth = in ? whole.depth(x, y) : 65535;
                ASSERT_EQ(part.rgb(x, y).value, expect.value)
                    << trial << ": (" << x << "," << y << ") of " << ends[0].x << "," << ends[0].y << " to "
                    << ends[1].x << "," << ends[1].y;
                ASSERT_EQ(part.depth(x, y), expect_depth) << trial << ": (" << x << "," << y << ")";
            }
    }
    EXPECT_GT(walked, 100);
}

TEST(SZBClippedLine, FrameJointsAndClipping)
{
    struct Case {
        char const* name;
        std::vector<XY> polyline;
        Pixels pixels;
    };
    std::vector<Case> const cases = {
        {"both inside", {{10, 10}, {14, 10}}, row(10, 10, 14)},
        {"leaves right", {{90, 20}, {130, 20}}, row(20, 90, 99)},
        {"enters from left", {{-30, 30}, {5, 30}}, row(30, 0, 5)},
        {"across the window", {{-5, 40}, {105, 40}}, row(40, 0, 99)},
        {"above top", {{-5, 140}, {105, 140}}, {}},
        {"all left", {{-5, 1}, {-9, 50}, {-1, 99}}, {}},
        {"middle outside", {{95, 50}, {105, 50}, {97, 50}}, row(50, 95, 99)},
        {"from far left", {{-5000, 60}, {3, 60}}, row(60, 0, 3)},
    };
    for (Case const& c : cases) {
        for (int kind = 0; kind < 3; ++kind) {
            Stage s(100, 100, true, kind == 2 ? 1 : 0);
            s.fill(Black);
            PX_Rendition r = s.rendition();
            r.set_color(Red);
            std::vector<PX_DCI_Point> p;
            for (XY const& q : c.polyline)
                p.push_back(PX_DCI_Point{q.first, q.second, 100});
            PX_RGB32 const colours[3] = {Red, Red, Red};
            int const n = int(p.size());
            if (kind == 0)
                SZB_2DI_Polyline_C24_Z00_C(s.get(), &r, n, p.data(), colours, false);
            else if (kind == 1)
                SZB_2DI_Polyline_C24_Z00_G(s.get(), &r, n, p.data(), colours);
            else
                SZB_2DI_Polyline_C24_Z16_U(s.get(), &r, n, p.data());
            Pixels expect = c.pixels;
            std::sort(expect.begin(), expect.end());
            EXPECT_EQ(written(s, Black), expect) << c.name << " kind " << kind;
        }
    }
}

TEST(SZBClippedLine, ColoursOfSegmentsAndTheLastDot)
{
    Stage s(20, 20);
    s.fill(Black);
    PX_Rendition r = s.rendition();
    PX_RGB32 const colours[2] = {Red, Blue};
    // Outside, inside, inside: the dot takes colour count - 2.
    std::vector<PX_DCI_Point> const p = {{-10, 5, 0}, {5, 5, 0}, {5, 15, 0}};
    SZB_2DI_Polyline_C24_Z00_C(s.get(), &r, 3, p.data(), colours, false);
    EXPECT_EQ(s.rgb(0, 5).value, Red.value);
    EXPECT_EQ(s.rgb(5, 10).value, Blue.value);
    EXPECT_EQ(s.rgb(5, 15).value, Blue.value);
    // One colour for all.
    s.fill(Black);
    SZB_2DI_Polyline_C24_Z00_C(s.get(), &r, 3, p.data(), colours, true);
    EXPECT_EQ(s.rgb(5, 15).value, Red.value);
    // A null colour pointer means the rendition's colour.
    s.fill(Black);
    r.set_color(Blue);
    SZB_2DI_Polyline_C24_Z00_C(s.get(), &r, 3, p.data(), nullptr, false);
    EXPECT_EQ(s.rgb(0, 5).value, Blue.value);
    EXPECT_EQ(s.rgb(5, 15).value, Blue.value);
}

TEST(SZBClippedLine, DepthRulesOfTheClippedSegments)
{
    std::vector<PX_DCI_Point> const p = {{-10, 5, 500}, {30, 5, 500}};
    PX_RGB32 const colours[1] = {Red};
    struct Case {
        int test;
        bool write;
        bool drawn;
        uint16_t depth_after;
    };
    for (Case const c : {Case{2, true, true, 500}, Case{1, true, false, 500}, Case{5, true, false, 500},
                         Case{2, false, true, 500}, Case{99, true, true, 500}}) {
        Stage s(20, 20, true, 1);
        s.fill(Black);
        s.fill_depth(500);
        s->zbuffer_test = PX_Comparison(c.test);
        s->zbuffer_write = c.write;
        PX_Rendition r = s.rendition();
        SZB_2DI_Polyline_C24_Z16_C(s.get(), &r, 2, p.data(), colours, true);
        EXPECT_EQ(s.rgb(3, 5) == Red, c.drawn) << c.test;
        EXPECT_EQ(s.depth(3, 5), c.depth_after);
    }
    // A nearer depth is written only when "ZBuffer Write" is on.
    for (bool write : {true, false}) {
        Stage s(20, 20, true, 1);
        s->zbuffer_write = write;
        PX_Rendition r = s.rendition();
        SZB_2DI_Polyline_C24_Z16_C(s.get(), &r, 2, p.data(), colours, true);
        EXPECT_EQ(s.depth(3, 5), write ? 500 : 65535);
        // The Gouraud form always writes.
        Stage g(20, 20, true, 1);
        g->zbuffer_write = write;
        PX_Rendition gr = g.rendition();
        PX_RGB32 const pair[2] = {Red, Red};
        SZB_2DI_Polyline_C24_Z16_G(g.get(), &gr, 2, p.data(), pair);
        EXPECT_EQ(g.depth(3, 5), 500);
    }
    // Without the depth buffer in use: the drawing of the twin, depths untouched.
    Stage s(20, 20, true, 1);
    s.fill(Black);
    PX_Rendition r = s.rendition();
    r.writeable_transform()->has_z_buffer = false;
    SZB_2DI_Polyline_C24_Z16_C(s.get(), &r, 2, p.data(), colours, true);
    EXPECT_EQ(written(s, Black), row(5, 0, 19));
    EXPECT_EQ(s.depth(3, 5), 65535);
    // Depths beyond 0..65535 are held there.
    Stage h(20, 20, true, 1);
    PX_Rendition hr = h.rendition();
    std::vector<PX_DCI_Point> const far = {{-10, 5, -7000}, {30, 5, 900000}};
    SZB_2DI_Polyline_C24_Z16_G(h.get(), &hr, 2, far.data(), std::vector<PX_RGB32>{Red, Red}.data());
    EXPECT_LE(h.depth(0, 5), h.depth(19, 5));
}

TEST(SZBClippedLine, StripEdgesAreDepthTested)
{
    Stage s(20, 20, true, 1);
    s.fill(Black);
    s.fill_depth(0);
    PX_Rendition r = s.rendition();
    r.set_color(Red);
    std::vector<PX_DCI_Point> const p = {{2, 2, 100}, {17, 2, 100}, {2, 17, 100}, {-5, 10, 100}};
    SZB_2DI_Polyline_C24_Z16_U(s.get(), &r, 4, p.data());
    EXPECT_EQ(written(s, Black), Pixels{});
    s.fill_depth(65535);
    SZB_2DI_Polyline_C24_Z16_U(s.get(), &r, 4, p.data());
    EXPECT_EQ(s.rgb(10, 2).value, Red.value);
    EXPECT_EQ(s.depth(10, 2), 100);
    EXPECT_EQ(s.rgb(0, 15).value, Red.value);  // a clipped segment
}

TEST(SZBClippedLine, InstalledInTheSlots)
{
    Stage s(20, 20, true, 1);
    s.fill(Black);
    PX_Rendition r = s.rendition();
    r.set_color(Red);
    std::vector<PX_DCI_Point> const p = {{-10, 5, 0}, {30, 5, 0}};
    PV_Call_Action<PX_Action::Draw_2DI_Polyline>(*s.get(), &r, 2, p.data());
    EXPECT_EQ(written(s, Black), row(5, 0, 19));
    PX_RGB32 const colours[2] = {Blue, Blue};
    PV_Call_Action<PX_Action::Draw_2DI_Gouraud_Polyline>(*s.get(), &r, 2, p.data(), colours);
    EXPECT_EQ(s.rgb(7, 5).value, Blue.value);
}

// Points anywhere in 32 bits, every action, every colour kind: no sanitizer
// report and nothing written beyond the window's rows (the canvas is exact,
// so a stray write would show as a sanitizer report).
TEST(SZBClippedLine, SeededBadInput)
{
    using C = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool);
    using G = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*);
    using U = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*);
    struct Kind {
        bool rgb;
        bool blending;
        std::vector<C> c;
        std::vector<G> g;
        std::vector<U> u;
    };
    std::vector<Kind> const kinds = {
        {false, false,
         {SZB_2DI_Polyline_C08_Z00_C, SZB_2DI_Polyline_C08_Z16_C, SZB_2DI_Polyline_C08M_Z00_C,
          SZB_2DI_Polyline_C08M_Z16_C},
         {SZB_2DI_Polyline_C08_Z00_G, SZB_2DI_Polyline_C08_Z16_G, SZB_2DI_Polyline_C08M_Z00_G,
          SZB_2DI_Polyline_C08M_Z16_G},
         {SZB_2DI_Polyline_C08_Z00_U, SZB_2DI_Polyline_C08_Z16_U}},
        {true, false,
         {SZB_2DI_Polyline_C24_Z00_C, SZB_2DI_Polyline_C24_Z16_C, SZB_2DI_Polyline_C24M_Z00_C,
          SZB_2DI_Polyline_C24M_Z16_C},
         {SZB_2DI_Polyline_C24_Z00_G, SZB_2DI_Polyline_C24_Z16_G, SZB_2DI_Polyline_C24M_Z00_G,
          SZB_2DI_Polyline_C24M_Z16_G},
         {SZB_2DI_Polyline_C24_Z00_U, SZB_2DI_Polyline_C24_Z16_U}},
        {true, true,
         {SZB_2DI_Polyline_C32_Z00_C, SZB_2DI_Polyline_C32_Z16_C, SZB_2DI_Polyline_C32M_Z00_C,
          SZB_2DI_Polyline_C32M_Z16_C},
         {SZB_2DI_Polyline_C32_Z00_G, SZB_2DI_Polyline_C32_Z16_G, SZB_2DI_Polyline_C32M_Z00_G,
          SZB_2DI_Polyline_C32M_Z16_G},
         {SZB_2DI_Polyline_C32_Z00_U, SZB_2DI_Polyline_C32_Z16_U}},
    };
    std::mt19937 random(77);
    std::uniform_int_distribution<int> near(-60, 100), any(INT32_MIN, INT32_MAX), small(0, 3), count(0, 70),
        byte(0, 255), test(0, 8);
    for (Kind const& k : kinds) {
        Stage s(40, 30, k.rgb, 1, k.blending);
        ASSERT_EQ(s.result, 0);
        if (!k.rgb)
            use_cube(s, 4, 16);
        for (int trial = 0; trial < 150; ++trial) {
            int const n = count(random);
            std::vector<PX_DCI_Point> p(size_t(n) + 1);
            std::vector<PX_RGB32> colours(size_t(n) + 1);
            for (int i = 0; i < n; ++i) {
                bool const wild = small(random) == 0;
                p[size_t(i)] = PX_DCI_Point{wild ? any(random) : near(random), wild ? any(random) : near(random),
                                            small(random) == 0 ? any(random) : byte(random) * 200};
                colours[size_t(i)] = PX_RGB32(uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random)),
                                              uint8_t(byte(random)));
            }
            PX_Rendition r = s.rendition();
            r.set_hard_clip(PX_Int_Rectangle{near(random) / 2, 20 + near(random), near(random) / 3, 15 + near(random)});
            int const t = test(random);
            s->zbuffer_test = PX_Comparison(t == 8 ? 99 : t);
            s->zbuffer_write = small(random) != 0;
            for (C c : k.c)
                c(s.get(), &r, n, p.data(), colours.data(), small(random) == 0);
            for (G g : k.g)
                g(s.get(), &r, n, p.data(), colours.data());
            for (U u : k.u)
                u(s.get(), &r, n, p.data());
        }
    }
}

TEST(SZBClippedLine, WorkedStepsOfThePixelPolicies)
{
    Stage s(20, 20, true, 1);
    // A channel from 255 down to 0 over three steps; depth 100 to 200 over four.
    szb::PX_2D_C24_Z16_G g;
    g.color_start = PX_RGB32(255, 0, 0, 7);
    g.color_end = PX_RGB32(0, 1, 0, 9);
    g.segment(s.get(), nullptr, PX_DCI_Point{0, 0, 100}, PX_DCI_Point{3, 1, 200});
    EXPECT_EQ(g.red_step, -5570560);
    EXPECT_EQ(g.color_at(0).red(), 255u);
    EXPECT_EQ(g.color_at(1).red(), 170u);
    EXPECT_EQ(g.color_at(2).red(), 85u);
    EXPECT_EQ(g.color_at(1).alpha(), 255u);  // 24-bit Gouraud pixels are opaque
    g.segment(s.get(), nullptr, PX_DCI_Point{0, 0, 100}, PX_DCI_Point{4, 1, 200});
    EXPECT_EQ(g.z_step, 819200);
    // The 32-bit Gouraud writer interpolates alpha as well.
    szb::PX_2D_C32_Z00_G a;
    a.color_start = PX_RGB32(0, 0, 0, 0);
    a.color_end = PX_RGB32(0, 0, 0, 200);
    a.segment(s.get(), nullptr, PX_DCI_Point{0, 0, 0}, PX_DCI_Point{4, 1, 0});
    EXPECT_EQ(a.color_at(2).alpha(), 100u);
}

TEST(SZBClippedLine, PaletteIndicesOfTheEightBitSegments)
{
    Stage s(40, 16, false);
    use_cube(s, 6, 16);
    PX_Rendition r = s.rendition();
    PX_RGB32 const colour(128, 64, 255, 255);
    // Horizontal segments entering from the left on rows 0 and 9: the dither
    // row is the start's y, the column the byte address.
    std::vector<PX_DCI_Point> const p = {{-5, 8, 0}, {39, 8, 0}, {39, 9, 0}, {-5, 9, 0}};
    SZB_2DI_Polyline_C08_Z00_C(s.get(), &r, 2, p.data(), &colour, true);
    SZB_2DI_Polyline_C08_Z00_C(s.get(), &r, 2, p.data() + 2, &colour, true);
    int checked = 0;
    for (int x = 0; x < 39; ++x) {
        uintptr_t const column = reinterpret_cast<uintptr_t>(&s.index(x, 8)) & 7u;
        if (column == 0) {
            EXPECT_EQ(s.index(x, 8), 141) << x;  // entry 65024
            ++checked;
        } else if (column == 7) {
            EXPECT_EQ(s.index(x, 8), 98) << x;  // entry 512
            ++checked;
        }
        if ((reinterpret_cast<uintptr_t>(&s.index(x, 9)) & 7u) == 0 && x < 38) {
            EXPECT_EQ(s.index(x, 9), 99) << x;  // entry 32256
            ++checked;
        }
    }
    EXPECT_GT(checked, 6);
}

TEST(SZBClippedLine, ExportedSegmentDrawersMatchTheAction)
{
    std::vector<PX_DCI_Point> const p = {{-20, 3, 0}, {60, 25, 0}};
    Stage a(40, 30), b(40, 30), c(40, 30);
    for (Stage const* s : {&a, &b, &c})
        s->fill(Black);
    PX_Rendition r = a.rendition();
    r.set_color(Red);
    SZB_2DI_Polyline_C24_Z00_U(a.get(), &r, 2, p.data());
    PX_Int_Rectangle const clip{0, 39, 0, 29};
    short const codes[2] = {szb::code_of(clip, p[0]), szb::code_of(clip, p[1])};
    PX_Rendition rb = b.rendition();
    clip_line(b.get(), &rb, p.data(), codes, Red);
    PX_Clip_Interpolant ip{};
    ip.setup(p[0], p[1]);
    PX_Rendition rc = c.rendition();
    draw_clipped_line(c.get(), &rc, p.data(), codes, ip.left_clip(clip), ip.right_clip(clip), ip, 1,
                      int(Red.value));
    EXPECT_FALSE(written(a, Black).empty());
    EXPECT_EQ(written(b, Black), written(a, Black));
    EXPECT_EQ(written(c, Black), written(a, Black));
}

// ---- Double-precision polylines ------------------------------------------

// What the 2DI slot received during a 2DD call.
struct Received {
    std::vector<std::vector<PX_DCI_Point>> pieces;
    std::vector<PX_RGB32> first_colours;
    std::vector<PX_Int_XY> origins;
    std::vector<PX_Int_Rectangle> clips;
    bool throw_now = false;
};
Received* received = nullptr;

void record(PX_Renderer_Data const* owner, PX_Rendition const* r, int n, PX_DCI_Point const* p)
{
    received->pieces.emplace_back(p, p + n);
    received->origins.push_back(static_cast<Software_Z_Buffer const*>(owner)->origin);
    received->clips.push_back(r->transform().hard_clip);
    if (received->throw_now)
        throw std::runtime_error("slot");
}
void record_c(PX_Renderer_Data const* owner, PX_Rendition const* r, int n, PX_DCI_Point const* p,
              PX_RGB32 const* c, bool)
{
    received->first_colours.push_back(c[0]);
    record(owner, r, n, p);
}

TEST(SZBClippedLine, DoublePointsReachTheSlotsOriginRelative)
{
    Stage s(640, 480);
    Received got;
    received = &got;
    s->set_action<PX_Action::Draw_2DI_Polyline>(&record);
    s->set_action<PX_Action::Draw_2DI_Colorized_Polyline>(&record_c);
    s->origin = PX_Int_XY{100, 50};
    PX_Rendition r = s.rendition();
    r.set_hard_clip_unrestricted(PX_Int_Rectangle{-10, 5000, -10, 5000});
    // Rounding and the origin.
    std::vector<PX_Point_D> const p = {{100.0, 50.0, 0}, {102.5, 50, 0}, {97.5, 50, 0}, {97.4, 50, -2.6}};
    SZB_Draw_2DD_Polyline(s.get(), &r, 4, p.data());
    ASSERT_EQ(got.pieces.size(), 1u);
    EXPECT_EQ(got.pieces[0][0].x, 0);
    EXPECT_EQ(got.pieces[0][1].x, 3);
    EXPECT_EQ(got.pieces[0][2].x, -2);
    EXPECT_EQ(got.pieces[0][3].x, -3);
    EXPECT_EQ(got.pieces[0][3].z, -3);
    EXPECT_EQ(got.origins[0].x, 0);
    EXPECT_EQ(got.origins[0].y, 0);
    EXPECT_EQ(got.clips[0].left, 0);
    EXPECT_EQ(got.clips[0].right, 639);
    EXPECT_EQ(got.clips[0].bottom, 0);
    EXPECT_EQ(got.clips[0].top, 479);
    EXPECT_EQ(s->origin.x, 100);
    EXPECT_EQ(s->origin.y, 50);
    EXPECT_EQ(r.transform().hard_clip.left, -10);  // the caller's rendition is unchanged

    // A middle point beyond the guard, and points that are not numbers.
    got = Received{};
    double const nan = std::nan("");
    std::vector<PX_Point_D> const q = {{0, 0, 0},    {3e9, 0, 0}, {10, 10, 0}, {nan, 5, 0},
                                       {20, 20, 0},  {30, 30, 0}, {1e300, 1e300, 0}};
    SZB_Draw_2DD_Polyline(s.get(), &r, int(q.size()), q.data());
    ASSERT_EQ(got.pieces.size(), 3u);
    EXPECT_EQ(got.pieces[0].size(), 2u);
    EXPECT_EQ(got.pieces[0][1].x, (1 << 30));  // the exit point on the guard, origin-relative
    EXPECT_EQ(got.pieces[1].size(), 2u);
    EXPECT_EQ(got.pieces[1][1].x, -90);
    EXPECT_EQ(got.pieces[2].size(), 3u);  // 20, 30 and the exit towards 1e300
    EXPECT_EQ(got.pieces[2][0].x, -80);

    // Colours of a piece start at its first segment.
    got = Received{};
    std::vector<PX_Point_D> const c = {{0, 0, 0}, {-3e9, 0, 0}, {-3e9, 5, 0}, {-3e9, 9, 0}, {10, 9, 0}};
    std::vector<PX_RGB32> const colours = {Black, Black, Black, Red, Blue};
    SZB_Draw_2DD_Colorized_Polyline(s.get(), &r, int(c.size()), c.data(), colours.data(), false);
    ASSERT_EQ(got.first_colours.size(), 2u);
    EXPECT_EQ(got.first_colours[1].value, Red.value);

    // An action that throws: the origin is restored.
    got = Received{};
    got.throw_now = true;
    EXPECT_THROW(SZB_Draw_2DD_Polyline(s.get(), &r, 4, p.data()), std::runtime_error);
    EXPECT_EQ(s->origin.x, 100);
    EXPECT_EQ(s->origin.y, 50);
    received = nullptr;
}

TEST(SZBClippedLine, TilingInstallsTheDoubleForwarders)
{
    for (bool tiling : {false, true}) {
        Stage s(20, 20, true, 0, false, [&](Software_Z_Buffer& z) {
            set_option(z, L"Enable Tiling", PX_Option_Value(tiling));
        });
        s.fill(Black);
        PX_Rendition r = s.rendition();
        r.set_color(Red);
        std::vector<PX_Point_D> const p = {{-5.2, 4.4, 0}, {30.0, 4.4, 0}};
        PV_Call_Action<PX_Action::Draw_2DD_Polyline>(*s.get(), &r, 2, p.data());
        EXPECT_EQ(written(s, Black), row(4, 0, 19)) << tiling;
        bool const own = s->action(PX_Action::Draw_2DD_Polyline).function !=
                         reinterpret_cast<PX_Action_Routine>(&PV_Standard_Draw_2DD_Polyline);
        EXPECT_EQ(own, tiling);
    }
}

}  // namespace
