// Hidden-line renderer on whole scenes: the update, intersection lines, halo,
// markers, and seeded scenes checked against brute-force occlusion.
#include "EdgeCullFixture.h"

#include <random>

using edgecull_test::Stack;

namespace {

struct Vec {
    double x, y, z;
};
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec unit(Vec a)
{
    double const l = std::sqrt(dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

// Orthographic projection of the unit cube seen from direction (1, 2, 3).
struct Cube_View {
    Vec f = unit({-1, -2, -3});
    Vec r = unit(cross(f, {0, 0, 1}));
    Vec u = cross(r, f);
    PX_Point project(Vec p) const
    {
        return PX_Point{float(100 + 60 * dot(p, r)), float(100 + 60 * dot(p, u)), float(200 + 60 * dot(p, f))};
    }
};

double length_2d(PX_Point_D const& a, PX_Point_D const& b) { return std::hypot(b.x - a.x, b.y - a.y); }

TEST(EdgeCullScene, UnitCubeHidesTheThreeEdgesAtTheFarCorner)
{
    Stack s;
    Cube_View const view;
    Vec const c[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    int const faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (auto const& f : faces)
        s.triangles({view.project(c[f[0]]), view.project(c[f[1]]), view.project(c[f[3]]), view.project(c[f[2]])});
    int const edges[12][2] = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3}, {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
    for (auto const& e : edges)
        s.polyline({view.project(c[e[0]]), view.project(c[e[1]])});
    s.update();

    int edge = 0, whole = 0;
    for (EdgeCull_Line const* l = s.renderer->lines; l != nullptr; l = l->next, ++edge) {
        ASSERT_TRUE(l->is_valid());
        bool const far_corner = edges[edge][0] == 0;
        if (!far_corner) {
            EXPECT_EQ(l->a0, 0.0) << edge;
            EXPECT_EQ(l->a1, 1.0) << edge;
            EXPECT_EQ(l->fragments, nullptr) << edge;
            whole += l->a0 == 0.0 && l->a1 == 1.0 && l->fragments == nullptr;
        } else if (!l->invisible()) {
            // At most a sub-pixel stub at the silhouette end.
            double const seen = (l->a1 - l->a0) * std::hypot(l->delta.x, l->delta.y);
            EXPECT_LT(seen, 1.0) << edge;
        }
    }
    EXPECT_EQ(whole, 9);
    double drawn = 0;
    for (auto const* call : s.calls(PX_Action::Draw_2D_Polyline))
        drawn += length_2d(call->points[0], call->points[1]);
    double expected = 0;
    for (auto const& e : edges)
        if (e[0] != 0) {
            PX_Point const a = view.project(c[e[0]]), b = view.project(c[e[1]]);
            expected += std::hypot(b.x - a.x, b.y - a.y);
        }
    EXPECT_NEAR(drawn, expected, 3.0);
}

TEST(EdgeCullScene, CrossingSquaresGiveTheirIntersectionLine)
{
    Stack s;
    s.renderer->own_options.set_display_intersections(true);
    s.renderer->own_options.set_intersection_line_color(10, 20, 30, 255);
    s.establish();
    s.triangles({{20, 20, 10}, {80, 20, 10}, {20, 80, 10}, {80, 80, 10}});
    s.triangles({{30, 30, -10}, {70, 30, 30}, {30, 70, -10}, {70, 70, 30}});
    s.update();
    double y_low = 1e9, y_high = -1e9, total = 0;
    int pieces = 0;
    for (auto const* call : s.calls(PX_Action::Draw_2D_Polyline)) {
        for (auto const& p : call->points) {
            EXPECT_NEAR(p.x, 50, 1e-4);
            EXPECT_NEAR(p.z, 10, 1e-4);
            y_low = std::min(y_low, p.y);
            y_high = std::max(y_high, p.y);
        }
        EXPECT_EQ(call->rendition->colors().front.rgb, PX_RGB32(10, 20, 30));
        total += length_2d(call->points[0], call->points[1]);
        ++pieces;
    }
    EXPECT_GE(pieces, 1);
    EXPECT_NEAR(y_low, 30, 1e-3);
    EXPECT_NEAR(y_high, 70, 1e-3);
    EXPECT_NEAR(total, 40, 1e-3);  // never hidden by the two triangles that make it
}

TEST(EdgeCullScene, TrianglesMeetingAlongAnEdgeGiveNoIntersection)
{
    Stack s;
    s.renderer->own_options.set_display_intersections(true);
    s.establish();
    s.triangles({{20, 20, 10}, {80, 20, 10}, {20, 80, 10}});
    s.triangles({{20, 20, 10}, {80, 20, 10}, {50, 50, 40}});
    s.triangles({{100, 100, 10}, {150, 100, 10}, {100, 150, 10}});
    s.triangles({{110, 110, 10}, {140, 110, 10}, {110, 140, 10}});  // coplanar
    s.update();
    EXPECT_TRUE(s.calls(PX_Action::Draw_2D_Polyline).empty());
}

struct Halo_Case {
    int halo;
    bool double_precision;
    std::vector<std::pair<double, double>> visible;  // x ranges
    std::vector<std::pair<double, double>> gaps;     // x ranges of slot-36 pieces
};

class EdgeCullHalo : public ::testing::TestWithParam<Halo_Case> {};

TEST_P(EdgeCullHalo, HiddenMiddleLeavesTheHaloUncovered)
{
    Halo_Case const& c = GetParam();
    Stack s;
    s.renderer->own_options.set_halo_gap(c.halo);
    s.renderer->own_options.set_display_hidden_lines(true);
    if (c.double_precision)
        s.renderer->own_options.use_double_precision->set(PX_Option_Value(true));
    s.establish();
    s.triangles({{40, 50, 10}, {60, 50, 10}, {40, 150, 10}, {60, 150, 10}});
    s.polyline({{0, 100, 50}, {100, 100, 50}});
    s.update();
    int const visible_slot = c.double_precision ? PX_Action::Draw_2DD_Polyline : PX_Action::Draw_2D_Polyline;
    auto const calls = s.calls(visible_slot);
    // Hidden pieces come first: the outer ones through the visible slot, gaps through slot 36.
    std::vector<std::pair<double, double>> visible;
    for (auto const* call : calls)
        if (call->rendition->colors().front.rgb != PX_RGB32(0xFFFFFFFFu))
            visible.push_back({call->points[0].x, call->points[1].x});
    ASSERT_EQ(visible.size(), c.visible.size());
    for (size_t i = 0; i < visible.size(); ++i) {
        EXPECT_NEAR(visible[i].first, c.visible[i].first, 0.02);
        EXPECT_NEAR(visible[i].second, c.visible[i].second, 0.02);
    }
    auto const gaps = c.double_precision ? std::vector<cgtest::Recorded_Call const*>{}
                                         : s.calls(PX_Action::Draw_DC_Polyline);
    ASSERT_EQ(gaps.size(), c.gaps.size());
    for (size_t i = 0; i < gaps.size(); ++i) {
        EXPECT_NEAR(gaps[i]->points[0].x, c.gaps[i].first, 0.02);
        EXPECT_NEAR(gaps[i]->points[1].x, c.gaps[i].second, 0.02);
        EXPECT_EQ(gaps[i]->rendition->colors().front.rgb, PX_RGB32(0xFFFFFFFFu));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EdgeCullHalo,
                         ::testing::Values(Halo_Case{0, false, {{0, 40}, {60, 100}}, {{40, 60}}},
                                           Halo_Case{2, false, {{0, 38}, {62, 100}}, {{42, 58}}},
                                           Halo_Case{2, true, {{0, 40}, {60, 100}}, {}}));

TEST(EdgeCullScene, MarkersBehindATriangleEdgeAreHidden)
{
    Stack s;
    s.triangles({{0, 0, 10}, {100, 0, 10}, {0, 100, 10}});
    PX_Point const markers[3] = {{50, 50, 20}, {50, 50, 5}, {150, 150, 20}};
    PV_Call_Action<PX_Action::Draw_DC_Polymarker>(*s.renderer, &s.rendition, 3, markers);
    s.update();
    auto const drawn = s.calls(PX_Action::Draw_DC_Polymarker);
    ASSERT_EQ(drawn.size(), 2u);
    // Newest first.
    EXPECT_EQ(drawn[0]->points[0].x, 150);
    EXPECT_EQ(drawn[1]->points[0].z, 5);

    Stack bare;
    PV_Call_Action<PX_Action::Draw_DC_Polymarker>(*bare.renderer, &bare.rendition, 3, markers);
    bare.update();
    EXPECT_EQ(bare.calls(PX_Action::Draw_DC_Polymarker).size(), 3u);
}

// ---- Seeded scenes ----

struct Tri {
    PX_Point a, b, c;
};

double edge_distance(PX_Point const& p, PX_Point const& q, PX_Point const& x)
{
    double const ex = q.x - p.x, ey = q.y - p.y;
    double const len = std::hypot(ex, ey);
    return len > 0 ? (ex * (x.y - p.y) - ey * (x.x - p.x)) / len : -1e9;
}

// Signed distance of x inside the counterclockwise triangle (negative outside).
double inside_margin(EdgeCull_Triangle const& t, PX_Point const& x)
{
    return std::min({edge_distance(t.p0, t.p1, x), edge_distance(t.p1, t.p2, x), edge_distance(t.p2, t.p0, x)});
}

double plane_value(EdgeCull_Triangle const& t, PX_Point const& x)
{
    return t.plane.a * x.x + t.plane.b * x.y + t.plane.c * x.z + t.plane.d;
}

TEST(EdgeCullScene, SeededScenesAgreeWithBruteForceOcclusion)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> pos(5, 195), depth(0, 100), size(5, 60);
        Stack s;
        s.renderer->own_options.set_display_hidden_lines(true);
        s.renderer->own_options.set_display_intersections(seed % 2 == 0);
        s.establish();
        for (int i = 0; i < 25; ++i) {
            float const x = pos(rng), y = pos(rng);
            s.triangles({{x, y, depth(rng)}, {std::min(199.0f, x + size(rng)), y + size(rng) / 3, depth(rng)},
                         {x - size(rng) / 3, std::min(199.0f, y + size(rng)), depth(rng)}});
        }
        for (int i = 0; i < 40; ++i)
            s.polyline({{pos(rng), pos(rng), depth(rng)}, {pos(rng), pos(rng), depth(rng)}});
        // Degenerate extras: a NaN, an infinity, a point, a line beyond the window.
        s.polyline({{std::nanf(""), 3, 3}, {40, 40, 3}});
        s.polyline({{10, 10, 3}, {10, 10, 3}});
        PX_Point const far[2] = {{-1e9f, 50, 30}, {1e9f, 60, 30}};
        PV_Call_Action<PX_Action::Draw_2D_Polyline>(*s.renderer, &s.rendition, 2, far);
        s.update();

        float const wzero = s.renderer->wzero;
        for (int slot : {PX_Action::Draw_2D_Polyline, PX_Action::Draw_DC_Polyline})
            for (auto const* call : s.calls(slot))
                for (auto const& p : call->points) {
                    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << seed;
                    if (slot == PX_Action::Draw_DC_Polyline) {
                        EXPECT_GE(p.x, -1e-3);
                        EXPECT_LE(p.x, 199 + 1e-3);
                        EXPECT_GE(p.y, -1e-3);
                        EXPECT_LE(p.y, 199 + 1e-3);
                    }
                }
        for (EdgeCull_Line const* l = s.renderer->lines; l != nullptr; l = l->next) {
            ASSERT_TRUE(l->is_valid()) << seed;
            if (l->invisible() || l->t0 != 0.0 || l->t1 != 1.0)
                continue;
            double const length = std::hypot(l->delta.x, l->delta.y);
            auto strongly_hidden = [&](PX_Point const& q) {
                for (EdgeCull_Triangle const* t = s.renderer->triangles; t != nullptr; t = t->next)
                    if (plane_value(*t, q) > wzero + 0.05 && inside_margin(*t, q) > 0.05)
                        return true;
                return false;
            };
            auto weakly_hidden = [&](PX_Point const& q) {
                for (EdgeCull_Triangle const* t = s.renderer->triangles; t != nullptr; t = t->next)
                    if (plane_value(*t, q) > -0.05 && inside_margin(*t, q) > -0.05)
                        return true;
                return false;
            };
            auto check_piece = [&](double a, double b, bool hidden) {
                if ((b - a) * length < 0.5)
                    return;
                PX_Point const q = l->draw_point_at((a + b) / 2);
                if (hidden)
                    EXPECT_TRUE(weakly_hidden(q)) << "seed " << seed << " line " << l->id;
                else
                    EXPECT_FALSE(strongly_hidden(q)) << "seed " << seed << " line " << l->id;
            };
            double from = l->a0;
            check_piece(0, l->a0, true);
            for (EdgeCull_Fragment const* f = l->fragments; f != nullptr; f = f->next) {
                check_piece(from, f->start, false);
                check_piece(f->start, f->end, true);
                from = f->end;
            }
            check_piece(from, l->a1, false);
            check_piece(l->a1, 1, true);
        }
    }
}

}  // namespace

namespace {

TEST(EdgeCullScene, FullyHiddenSegmentsAreDrawnWholeInTheHiddenStyle)
{
    for (float factor : {-1.0f, 0.0f, 0.5f}) {
        Stack s;
        s.renderer->own_options.set_display_hidden_lines(true);
        s.renderer->own_options.set_hidden_line_color(1, 2, 3, 255);
        s.renderer->own_options.set_hidden_line_pattern(2);
        s.renderer->own_options.set_wzero_factor(factor);
        s.establish();
        s.triangles({{10, 10, 0}, {190, 10, 0}, {10, 190, 20}});
        s.polyline({{20, 20, 30}, {60, 30, 30}});
        s.update();
        EXPECT_FLOAT_EQ(s.renderer->wzero, factor > 0 ? factor * 20 : 0.1f);
        auto const calls = s.calls(PX_Action::Draw_2D_Polyline);
        ASSERT_EQ(calls.size(), 1u) << factor;
        EXPECT_EQ(calls[0]->rendition->colors().front.rgb, PX_RGB32(1, 2, 3));
        EXPECT_EQ(calls[0]->rendition->line().line_pattern, 2);
        EXPECT_EQ(calls[0]->points[0].x, 20);
        EXPECT_EQ(calls[0]->points[1].x, 60);
    }
}

}  // namespace
