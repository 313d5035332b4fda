// Painter: depth ordering, cutting in the sort, tiles, pixel oracles and
// seeded bad input.
#include "PainterFixture.h"

#include "testing/Soft_Stack.h"

#include "testing/Canvas_Device.h"

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>

using painter_test::Stack;

namespace {

PX_Rendition coloured(Stack const& s, uint32_t argb)
{
    PX_Rendition r = s.rendition;
    r.set_color(PX_RGB32(argb));
    return r;
}

void triangle(Stack& s, PX_Rendition const& r, PX_Point a, PX_Point b, PX_Point c)
{
    PX_Point const p[3] = {a, b, c};
    PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*s.painter, &r, 3, p);
}

std::vector<uint32_t> drawn_colours(Stack const& s)
{
    std::vector<uint32_t> out;
    for (auto const* c : s.calls(PX_Action::Draw_2D_Polytriangle))
        out.push_back(c->rendition->colors().front.rgb.value);
    return out;
}

TEST(PainterSort, DisjointTrianglesAreDrawnFarFirstWithoutCuts)
{
    Stack s;
    triangle(s, coloured(s, 0x80000001u), {10, 10, 1}, {30, 10, 1}, {10, 30, 1});
    triangle(s, coloured(s, 0x80000002u), {100, 100, 9}, {130, 100, 9}, {100, 130, 9});
    s.update();
    EXPECT_EQ(drawn_colours(s), (std::vector<uint32_t>{0x80000002u, 0x80000001u}));
}

TEST(PainterSort, ATriangleBehindTheOthersPlaneIsDrawnFirst)
{
    Stack s;
    // A rises with y up to z 40; B is parallel to A, 10 units farther, and lower.
    triangle(s, coloured(s, 0x800000AAu), {0, 0, 0}, {100, 0, 0}, {0, 100, 40});
    triangle(s, coloured(s, 0x800000BBu), {10, 0, 10}, {60, 0, 10}, {10, 20, 18});
    s.update();
    EXPECT_EQ(drawn_colours(s), (std::vector<uint32_t>{0x800000BBu, 0x800000AAu}));
}

TEST(PainterSort, ClassificationOfPairs)
{
    Stack s;
    auto item = [&](int kind, std::initializer_list<PX_Point> pts) {
        Hidden_Item* i = new Hidden_Item(s.rendition, kind, int(pts.size()));
        std::copy(pts.begin(), pts.end(), i->points);
        i->figure_bounding_box();
        if (kind == Hidden_Item::Triangle)
            i->plane = hidden_triangle_plane(i->points);
        return std::unique_ptr<Hidden_Item>(i);
    };
    auto tri = item(Hidden_Item::Triangle, {{0, 0, 5}, {100, 0, 5}, {0, 100, 5}});
    auto edge_line = item(Hidden_Item::Line, {{0, 0, 9}, {100, 0, 9}});
    auto line2 = item(Hidden_Item::Line, {{0, 0, 1}, {50, 50, 9}});
    auto neighbour = item(Hidden_Item::Triangle, {{100, 0, 5}, {0, 100, 5}, {100, 100, 9}});
    auto coplanar = item(Hidden_Item::Triangle, {{10, 10, 5.1f}, {60, 10, 5.1f}, {10, 60, 5.1f}});
    EXPECT_TRUE(projections_overlap(edge_line.get(), tri.get()));  // a line on the triangle's edge
    EXPECT_EQ(all_in_back_of_plane(edge_line.get(), line2.get()), 0);  // two lines never constrain
    EXPECT_FALSE(projections_overlap(tri.get(), neighbour.get()));  // sharing an edge only
    EXPECT_EQ(all_in_back_of_plane(tri.get(), coplanar.get()), 0);
}

TEST(PainterSort, ATextCutsATriangleSpanningItsDepth)
{
    Stack s;
    s.set(s.painter->own_options.transparent_only, PX_Option_Value(false));
    triangle(s, s.rendition, {0, 0, 4}, {100, 0, 6}, {0, 100, 6});
    PX_Point const at{20, 20, 5};
    PV_Call_Action<PX_Action::Draw_2D_Text>(*s.painter, &s.rendition, &at, "t", 1);
    s.update();
    auto const pieces = s.calls(PX_Action::Draw_2D_Polytriangle);
    ASSERT_GT(pieces.size(), 1u);
    for (auto const* piece : pieces) {
        double lo = 1e9, hi = -1e9;
        for (auto const& p : piece->points) {
            lo = std::min(lo, p.z);
            hi = std::max(hi, p.z);
        }
        EXPECT_TRUE(hi <= 5.0 + 1e-4 || lo >= 5.0 - 1e-4) << lo << " " << hi;
    }
    ASSERT_EQ(s.calls(PX_Action::Draw_2D_Text).size(), 1u);
}

TEST(PainterSort, DepthDisplacementIsRemovedBeforeDrawing)
{
    Stack s;
    PX_Rendition displaced = s.rendition;
    displaced.writeable_face()->face_displacement = 10;
    triangle(s, displaced, {10, 10, 1}, {30, 10, 2}, {10, 30, 3});
    EXPECT_FLOAT_EQ(s.painter->hidden_root->z_max, 13);
    s.update();
    auto const drawn = s.calls(PX_Action::Draw_2D_Polytriangle);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]->points[2].z, 3);
}

// ---- Tiles ----

std::vector<Hidden_Item*> spread_items(Stack& s, int count, int straddling)
{
    std::vector<Hidden_Item*> items;
    for (int i = 0; i < count; ++i) {
        float const x = i < straddling ? 95.0f : (i % 2 ? 10.0f + i % 40 : 120.0f + i % 40);
        Hidden_Item* item = new Hidden_Item(s.rendition, Hidden_Item::Line, 2);
        item->points[0] = PX_Point{x, float(i % 150), float(i)};
        item->points[1] = PX_Point{x + 10, float(i % 150 + 5), float(i)};
        item->figure_bounding_box();
        items.push_back(item);
    }
    for (size_t i = 0; i + 1 < items.size(); ++i)
        items[i]->next = items[i + 1];
    return items;
}

TEST(PainterTiles, CutsNeedFewStraddlersAndAWideEnoughTile)
{
    Stack s;
    PX_Int_Rectangle const area{0, 199, 0, 199};
    struct Case {
        int count, straddling;
        PX_Int_Rectangle area;
        bool worth;
    } const cases[] = {{100, 20, area, true}, {100, 21, area, false}, {100, 0, {0, 4, 0, 199}, false}};
    for (Case const& c : cases) {
        auto items = spread_items(s, c.count, c.straddling);
        EXPECT_EQ(worth_chopping_x(c.count, items[0], c.area), c.worth) << c.straddling;
        free_hidden_list(items[0]);
    }
}

TEST(PainterTiles, SmallListsAreSortedWholeAndStraddlersDrawnInBothHalves)
{
    for (int count : {99, 100}) {
        Stack s;
        s.set(s.painter->own_options.spatial_subdivision, PX_Option_Value(true));
        PX_Point const straddler[2] = {{50, 20, 500}, {150, 20, 500}};
        PV_Call_Action<PX_Action::Draw_DC_Polyline>(*s.painter, &s.rendition, 2, straddler);
        for (int i = 1; i < count; ++i) {
            float const x = i % 2 ? 10.0f + i % 60 : 130.0f + i % 60;
            PX_Point const p[2] = {{x, float(i), float(i)}, {x + 5, float(i) + 3, float(i)}};
            PV_Call_Action<PX_Action::Draw_DC_Polyline>(*s.painter, &s.rendition, 2, p);
        }
        s.update();
        auto const lines = s.calls(PX_Action::Draw_2D_Polyline);
        int straddler_draws = 0;
        std::set<int> clip_lefts;
        for (auto const* c : lines) {
            PX_Int_Rectangle const clip = c->rendition->transform().hard_clip;
            clip_lefts.insert(clip.left);
            if (c->points[0].z == 500) {
                ++straddler_draws;
                if (count == 100) {
                    EXPECT_TRUE(clip.right == 99 || clip.left == 99);
                }
            }
        }
        if (count == 99) {
            EXPECT_EQ(lines.size(), 99u);
            EXPECT_EQ(clip_lefts, std::set<int>{0});
            EXPECT_EQ(straddler_draws, 1);
        } else {
            EXPECT_EQ(lines.size(), 101u);
            EXPECT_EQ(straddler_draws, 2);
            EXPECT_GT(clip_lefts.size(), 1u);
        }
    }
}

// ---- Pixel oracles ----

struct Scene_Triangle {
    PX_Point p[3];
    uint32_t colour;
    // Depth of the triangle's plane at (x, y).
    double z_at(double x, double y) const
    {
        double const ux = p[1].x - p[0].x, uy = p[1].y - p[0].y, uz = p[1].z - p[0].z;
        double const vx = p[2].x - p[0].x, vy = p[2].y - p[0].y, vz = p[2].z - p[0].z;
        double const nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        return p[0].z - (nx * (x - p[0].x) + ny * (y - p[0].y)) / nz;
    }
    // Signed distance inside (negative outside).
    double inside(double x, double y) const
    {
        double best = 1e9;
        double const orientation = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
        for (int i = 0; i < 3; ++i) {
            PX_Point const &a = p[i], &b = p[(i + 1) % 3];
            double const len = std::hypot(b.x - a.x, b.y - a.y);
            double d = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / len;
            best = std::min(best, orientation > 0 ? d : -d);
        }
        return best;
    }
};

struct Canvas_Stack {
    Canvas_Stack() : canvas(cgtest::Canvas_Device::make(160, 160)), handle(canvas.get()), painter(new Painter(handle))
    {
        painter->own_options.transparent_only->set(PX_Option_Value(false));
    }
    void draw(std::vector<Scene_Triangle> const& scene, bool subdivision, bool z_sort)
    {
        painter->own_options.spatial_subdivision->set(PX_Option_Value(subdivision));
        painter->own_options.z_sort_only->set(PX_Option_Value(z_sort));
        EXPECT_EQ(painter->establish_all(), 0);
        canvas->clear(PX_RGB32(0xFF000000u));
        PX_Rendition r(static_cast<PX_Renderer_Data const*>(painter.get()));
        for (Scene_Triangle const& t : scene) {
            r.set_color(PX_RGB32(t.colour));
            PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*painter, &r, 3, t.p);
        }
        painter->update(PX_Int_Rectangle{0, 159, 0, 159});
        EXPECT_TRUE(canvas->clean());
    }
    PX_Pointer<cgtest::Canvas_Device> canvas;
    PX_Renderer handle;
    PX_Pointer<Painter> painter;
};

// Compares the canvas with the nearest triangle at every pixel that lies
// 1.5 px inside or outside every edge and away from every crossing of one
// triangle's plane with another.
int compare_with_reference(std::function<uint32_t(int, int)> const& pixel, uint32_t background,
                           std::vector<Scene_Triangle> const& scene, int& compared)
{
    int wrong = 0;
    compared = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
            double const px = x, py = y;
            bool ambiguous = false;
            int nearest = -1;
            double nearest_z = 1e300;
            for (size_t i = 0; i < scene.size() && !ambiguous; ++i) {
                double const d = scene[i].inside(px, py);
                if (std::fabs(d) < 1.5) {
                    ambiguous = true;
                    break;
                }
                if (d < 0)
                    continue;
                double const z = scene[i].z_at(px, py);
                for (size_t j = 0; j < scene.size(); ++j) {
                    if (j == i || scene[j].inside(px, py) < -1.5)
                        continue;
                    // Distance to where the two depth planes meet.
                    double const dz = z - scene[j].z_at(px, py);
                    double const gx = (z - scene[j].z_at(px + 1, py)) - dz;
                    double const gy = (z - scene[j].z_at(px, py + 1)) - dz;
                    double const slope = std::hypot(gx, gy);
                    if (std::fabs(dz) < 0.5 || std::fabs(dz) < 1.5 * slope)
                        ambiguous = true;
                }
                if (z < nearest_z) {
                    nearest_z = z;
                    nearest = int(i);
                }
            }
            if (ambiguous)
                continue;
            ++compared;
            uint32_t const expected = nearest < 0 ? background : scene[size_t(nearest)].colour;
            wrong += pixel(x, y) != expected;
        }
    return wrong;
}

std::function<uint32_t(int, int)> canvas_pixels(cgtest::Canvas_Device const& canvas)
{
    return [&canvas](int x, int y) { return canvas.rgb(x, y).value; };
}

std::vector<Scene_Triangle> random_scene(std::mt19937& rng, int count, bool separated)
{
    std::uniform_real_distribution<float> pos(0, 160), depth(0, 100), size(15, 70);
    std::vector<Scene_Triangle> scene;
    for (int i = 0; i < count; ++i) {
        Scene_Triangle t;
        float const x = pos(rng), y = pos(rng);
        for (int k = 0; k < 3; ++k) {
            float const z = separated ? 10.0f * i + float(k) : depth(rng);
            t.p[k] = PX_Point{x + (k == 1 ? size(rng) : 0.0f) - (k == 2 ? size(rng) / 3 : 0.0f),
                              y + (k == 2 ? size(rng) : 0.0f) - (k == 1 ? size(rng) / 3 : 0.0f), z};
        }
        t.colour = 0xFF000000u | (uint32_t(rng()) & 0xFFFFFFu) | 0x010101u;
        scene.push_back(t);
    }
    return scene;
}

TEST(PainterPixels, NonIntersectingScenesMatchTheNearestTriangleAndOptionsChangeNoPixel)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 rng(seed);
        auto const scene = random_scene(rng, 120, true);
        Canvas_Stack stack;
        stack.draw(scene, false, false);
        std::vector<PX_RGB32> const sorted = stack.canvas->rgb_plane();
        int compared = 0;
        EXPECT_EQ(compare_with_reference(canvas_pixels(*stack.canvas), 0xFF000000u, scene, compared), 0) << seed;
        EXPECT_GT(compared, 2000);
        stack.draw(scene, true, false);
        EXPECT_TRUE(stack.canvas->rgb_plane() == sorted) << "subdivision, seed " << seed;
        stack.draw(scene, false, true);
        EXPECT_TRUE(stack.canvas->rgb_plane() == sorted) << "z-sort only, seed " << seed;
    }
}

TEST(PainterPixels, PiercingPairsAndCyclicTriplesMatchAwayFromTheCrossings)
{
    // A piercing pair and a classic cycle of three bars, then random triples.
    std::vector<std::vector<Scene_Triangle>> scenes = {
        {{{{20, 20, 10}, {140, 20, 10}, {20, 140, 10}}, 0xFFFF0000u},
         {{{30, 30, 0}, {130, 40, 20}, {40, 130, 20}}, 0xFF00FF00u}},
        {{{{10, 60, 0}, {150, 60, 30}, {10, 80, 0}}, 0xFFFF0000u},
         {{{120, 10, 0}, {120, 150, 30}, {100, 10, 0}}, 0xFF00FF00u},
         {{{150, 120, 0}, {40, 10, 30}, {150, 140, 0}}, 0xFF0000FFu}},
    };
    std::mt19937 rng(99);
    for (int i = 0; i < 6; ++i)
        scenes.push_back(random_scene(rng, 3, false));
    for (size_t k = 0; k < scenes.size(); ++k) {
        Canvas_Stack stack;
        stack.draw(scenes[k], false, false);
        int compared = 0;
        int const wrong = compare_with_reference(canvas_pixels(*stack.canvas), 0xFF000000u, scenes[k], compared);
        EXPECT_EQ(wrong, 0) << "scene " << k << " of " << compared;
    }
}

// Over the software z-buffer without its depth test the painter's order alone
// decides what its colour buffer shows: the nearest triangle.
TEST(PainterPixels, PainterOverTheSoftwareZBufferShowsTheNearestTriangle)
{
    cgtest::Soft_Stack plain(160, 160, 0);
    if (!plain.ready())
        GTEST_SKIP() << "voiddevice14 or softraster14 not built";
    PX_Pointer<Painter> painter(new Painter(PX_Renderer(plain.soft.get())));
    painter->own_options.transparent_only->set(PX_Option_Value(false));
    ASSERT_EQ(painter->establish_all(), 0);
    for (unsigned seed = 11; seed <= 13; ++seed) {
        std::mt19937 rng(seed);
        auto const scene = random_scene(rng, 60, true);
        plain.clear(painter.get());
        PX_Rendition r(static_cast<PX_Renderer_Data const*>(painter.get()));
        for (Scene_Triangle const& t : scene) {
            r.set_color(PX_RGB32(t.colour));
            PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*painter, &r, 3, t.p);
        }
        painter->update(PX_Int_Rectangle{0, 159, 0, 159});
        int compared = 0;
        auto const pixel = [&plain](int x, int y) { return plain.rgb(x, y) | 0xFF000000u; };
        EXPECT_EQ(compare_with_reference(pixel, 0xFF000000u, scene, compared), 0) << seed;
        EXPECT_GT(compared, 1000);
    }
}

// ---- Seeded bad input ----

TEST(PainterBadInput, SeededScenesTerminateAndDrawNothingNotFinite)
{
    float const specials[] = {std::nanf(""), INFINITY, -INFINITY, 2147483648.0f, -2147483648.0f, 0.0f};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> pos(-20, 220), depth(-5, 50), unit(0, 1);
        std::uniform_int_distribution<int> pick(0, 9), counts(-5, 2);
        auto value = [&](float v) { return pick(rng) == 0 ? specials[rng() % 6] : v; };
        for (bool destroy_first : {false, true}) {
            Stack s;
            s.set(s.painter->own_options.transparent_only, PX_Option_Value(seed % 3 != 0));
            s.painter->own_options.spatial_subdivision->set(PX_Option_Value(seed % 2 == 0));
            s.establish();
            PX_Rendition displaced = s.rendition;
            displaced.writeable_face()->face_displacement = int(seed % 4) - 1;
            for (int i = 0; i < 60; ++i) {
                PX_Point p[5];
                for (PX_Point& q : p)
                    q = PX_Point{value(pos(rng)), value(pos(rng)), value(depth(rng))};
                if (i % 7 == 0)
                    p[2] = p[1];  // zero area
                if (i % 11 == 0)
                    for (PX_Point& q : p)
                        q.z = 7;  // coplanar
                int const n = i % 5 == 0 ? counts(rng) : 3 + int(rng() % 3);
                PX_Rendition const& r = i % 2 ? displaced : s.rendition;
                switch (i % 4) {
                case 0: PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*s.painter, &r, n, p); break;
                case 1: PV_Call_Action<PX_Action::Draw_2D_Polyline>(*s.painter, &r, std::min(n, 5), p); break;
                case 2: PV_Call_Action<PX_Action::Draw_DC_Polymarker>(*s.painter, &r, std::min(n, 5), p); break;
                default: {
                    PV_Call_Action<PX_Action::Draw_2D_Text>(*s.painter, &r, p, "text", counts(rng));
                    // Rows of 16 bytes, enough of them for any height inside the window.
                    std::vector<uint32_t> pixels(4 * 300);
                    PV_Call_Action<PX_Action::Draw_DC_RGB32_Image>(
                        *s.painter, &r, p, p + 1, 16, reinterpret_cast<PX_RGB32 const*>(pixels.data()), 256, nullptr);
                }
                }
            }
            if (destroy_first)
                continue;  // the stack goes with its captured items: nothing may leak
            s.update();
            for (auto const& call : s.below->calls)
                for (auto const& p : call.points)
                    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
                        << "seed " << seed << " slot " << call.slot;
            EXPECT_EQ(s.painter->hidden_root, nullptr);
        }
    }
}

}  // namespace

namespace {

double area_of(PX_Point_D const& a, PX_Point_D const& b, PX_Point_D const& c)
{
    return std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

// Cut pieces partition their triangle (up to slivers), so drawing every piece
// exactly once covers the captured area once.
TEST(PainterSort, PiecesOfInterpenetratingScenesCoverTheCapturedAreaOnce)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> pos(0, 200), depth(0, 40);
        Stack s;
        s.set(s.painter->own_options.spatial_subdivision, PX_Option_Value(seed % 2 == 0));
        double captured = 0;
        for (int i = 0; i < 40; ++i) {
            PX_Point const p[3] = {{pos(rng), pos(rng), depth(rng)}, {pos(rng), pos(rng), depth(rng)},
                                   {pos(rng), pos(rng), depth(rng)}};
            captured += area_of({p[0].x, p[0].y, 0}, {p[1].x, p[1].y, 0}, {p[2].x, p[2].y, 0});
            PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*s.painter, &s.rendition, 3, p);
        }
        s.update();
        double drawn = 0;
        for (auto const* call : s.calls(PX_Action::Draw_2D_Polytriangle)) {
            ASSERT_EQ(call->points.size(), 3u);
            drawn += area_of(call->points[0], call->points[1], call->points[2]);
        }
        // Crossings are nudged toward their own side, which leaves slivers of
        // about a thousandth of an edge between the pieces of a cut.
        EXPECT_GE(drawn, captured * 0.99) << seed;
        EXPECT_LE(drawn, captured * 1.0001) << seed;  // below 100 items no tile is split
        EXPECT_GT(s.calls(PX_Action::Draw_2D_Polytriangle).size(), 40u) << "no cuts in seed " << seed;
    }
}

}  // namespace
