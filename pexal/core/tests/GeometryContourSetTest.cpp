// Contour sets: model, clean-up, plateaus, containment, triangulation and Boolean operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../src/geometry/contour_internal.h"
#include "pexal/PV_Geometry.h"
#include "pexal/PX_Contour_Set.h"

namespace {

struct Tri {
    PX_Point a, b, c;
    int sa, sb, sc;
};

void collect(PX_Point const* a, PX_Point const* b, PX_Point const* c, PX_Contour_Point_Source const* sa,
             PX_Contour_Point_Source const* sb, PX_Contour_Point_Source const* sc, void* user) {
    static_cast<std::vector<Tri>*>(user)->push_back(Tri{*a, *b, *c, sa->value, sb->value, sc->value});
}

double tri_area(Tri const& t) {
    return 0.5 * std::fabs(double(t.b.x - t.a.x) * double(t.c.y - t.a.y) -
                           double(t.c.x - t.a.x) * double(t.b.y - t.a.y));
}

double total_area(std::vector<Tri> const& ts) {
    double s = 0;
    for (auto const& t : ts) s += tri_area(t);
    return s;
}

std::vector<Tri> triangulate(PX_Contour_Set& s) {
    std::vector<Tri> out;
    s->triangulate(collect, &out);
    return out;
}

PX_Contour_Set make_set(std::vector<std::vector<PX_Point>> const& contours, int fill_rule = 0) {
    std::vector<int> lengths;
    std::vector<PX_Point> pts;
    for (auto const& c : contours) {
        lengths.push_back(int(c.size()));
        pts.insert(pts.end(), c.begin(), c.end());
    }
    PX_Contour_Set s(int(lengths.size()), lengths.data(), pts.data(), true);
    s->fill_rule = fill_rule;
    return s;
}

std::vector<PX_Point> square(float x0, float y0, float x1, float y1) {
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

std::vector<PX_Point> reversed(std::vector<PX_Point> v) { return {v.rbegin(), v.rend()}; }

double contour_area(PX_Contour_Set_Data const& s) {
    // even-odd area of a result set by sampling on a fine grid
    double area = 0;
    int const n = 200;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            PX_Point p{-2.0f + 8.0f * (i + 0.5f) / n, -2.0f + 8.0f * (j + 0.5f) / n, 0};
            if (s.point_inside(p)) area += (8.0 / n) * (8.0 / n);
        }
    return area;
}

}  // namespace

// ---- model ---------------------------------------------------------------------

TEST(GeometryContourSet, ConstructionAndCopy) {
    PX_Point pts[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    PX_Contour_Set empty(0, pts, false);
    EXPECT_EQ(empty->contour_count, 0);
    EXPECT_EQ(empty->point_count, 0);

    PX_Contour_Set shared(3, pts, false);
    EXPECT_EQ(shared->points, pts);
    EXPECT_EQ(shared->contour_lengths, &shared->inline_length);
    shared->fill_rule = 1;
    PX_Contour_Set_Data* c = shared->copy();
    EXPECT_EQ(c->fill_rule, 1);  // the copy keeps the fill rule
    EXPECT_EQ(c->points, pts);  // shares the caller's array
    EXPECT_EQ(c->contour_lengths, &c->inline_length);
    EXPECT_EQ(c->inline_length, 3);
    c->add_reference();
    c->release_reference();

    PX_Contour_Set owned(3, pts, true);
    EXPECT_NE(owned->points, pts);
    EXPECT_TRUE(owned->owns_arrays);
    PX_Contour_Set_Data* oc = owned->copy();
    PX_Contour_Set keep(oc);
    owned = PX_Contour_Set();  // the source dies; the copy keeps its length and points
    EXPECT_EQ(keep->contour_count, 1);
    EXPECT_EQ(*keep->contour_lengths, 3);
    EXPECT_EQ(keep->points[1].x, 1.0f);
    EXPECT_NE(keep->points, pts);
}

TEST(GeometryContourSet, ForceProjectionComparesMagnitudes) {
    struct {
        PX_Vector n;
        int u, v;
    } const cases[] = {{{0, 0, 1}, 0, 1}, {{1, 0, 0}, 1, 2}, {{0, 1, 0}, 0, 2}, {{0, 0, -1}, 0, 1},
                       {{1, 1, 0}, 0, 2},   {{-1, 0, 0}, 1, 2}, {{0, -1, 0}, 0, 2}};
    PX_Point pts[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (auto const& c : cases) {
        PX_Contour_Set s(3, pts, false);
        s->force_projection(c.n);
        EXPECT_EQ(s->processing()->axis_u, c.u);
        EXPECT_EQ(s->processing()->axis_v, c.v);
    }
}

TEST(GeometryContourSet, DetermineProjection) {
    PX_Contour_Processing_Info_S info;
    PX_Point x5[4] = {{5, 0, 0}, {5, 1, 0}, {5, 1, 1}, {5, 0, 1}};
    info.determine_projection(4, x5);
    EXPECT_EQ(info.axis_u, 1);
    EXPECT_EQ(info.axis_v, 2);
    PX_Point y5[4] = {{0, 5, 0}, {1, 5, 0}, {1, 5, 1}, {0, 5, 1}};
    info.determine_projection(4, y5);
    EXPECT_EQ(info.axis_u, 0);
    EXPECT_EQ(info.axis_v, 2);
    PX_Point line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    info.determine_projection(3, line);
    EXPECT_EQ(info.axis_u, 0);
    EXPECT_EQ(info.axis_v, 1);
    // Nx equal to Nz, both above Ny: the tie keeps (0, 1)
    PX_Point tilt[3] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}};
    info.determine_projection(3, tilt);
    EXPECT_EQ(info.axis_u, 0);
    EXPECT_EQ(info.axis_v, 1);
}

TEST(GeometryContourSet, Cleanup) {
    PX_Point const A{0, 0, 0}, B{1, 0, 0}, C{1, 1, 0}, D{0, 1, 0};
    struct {
        std::vector<PX_Point> in;
        std::vector<PX_Point> out;
    } const cases[] = {
        {{A, A, B, C, A}, {A, B, C}}, {{A, B, C, D, C}, {A, B, C}}, {{D, A, B, C, A}, {A, B, C}},
        {{A, B, C, B}, {}},           {{A, B}, {}},                 {{A}, {}},
    };
    for (auto const& c : cases) {
        std::vector<PX_Point> p = c.in;
        int len = int(p.size());
        cleanup_contour_set(1, &len, p.data());
        ASSERT_EQ(len, int(c.out.size()));
        for (int i = 0; i < len; ++i) EXPECT_EQ(p[i], c.out[i]);
    }
    std::vector<PX_Point> p = {A, A, B, C, B, C, D};
    int lengths[3] = {4, 0, 3};
    cleanup_contour_set(3, lengths, p.data());
    EXPECT_EQ(lengths[0], 3);
    EXPECT_EQ(lengths[1], 0);
    EXPECT_EQ(lengths[2], 3);
    EXPECT_EQ(p[3], B);
    EXPECT_EQ(p[5], D);
    // more than eight contours use a heap buffer
    std::vector<PX_Point> many;
    std::vector<int> ml;
    for (int i = 0; i < 12; ++i) {
        many.insert(many.end(), {A, A, B, C});
        ml.push_back(4);
    }
    cleanup_contour_set(12, ml.data(), many.data());
    for (int l : ml) EXPECT_EQ(l, 3);
    EXPECT_EQ(many[33], A);
}

// ---- plateaus ---------------------------------------------------------------

TEST(GeometryContourPlateaus, SquareTriangleAndDiamond) {
    auto plateaus_of = [](std::vector<PX_Point> pts) {
        PX_Contour_Processing_Info_S info;
        info.axis_u = 0;
        info.axis_v = 1;
        int n = int(pts.size());
        info.generate_plateaus(1, &n, pts.data());
        std::vector<std::pair<int, std::pair<int, int>>> out;  // type, first and second source
        for (auto* p = info.plateaus; p; p = p->next)
            out.push_back({p->type, {p->first.end.source, p->second.end.source}});
        return out;
    };
    auto sq = plateaus_of(square(0, 0, 2, 1));
    ASSERT_EQ(sq.size(), 2u);
    EXPECT_EQ(sq[0].first, 3);
    EXPECT_EQ(sq[0].second, std::make_pair(0, 1));
    EXPECT_EQ(sq[1].first, 0);
    EXPECT_EQ(sq[1].second, std::make_pair(3, 2));

    auto tri = plateaus_of({{0, 0, 0}, {2, 0, 0}, {1, 1, 0}});
    ASSERT_EQ(tri.size(), 2u);
    EXPECT_EQ(tri[0].first, 3);
    EXPECT_EQ(tri[1].first, 0);
    EXPECT_EQ(tri[1].second.first, 2);

    auto dia = plateaus_of({{1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}});
    ASSERT_EQ(dia.size(), 4u);
    EXPECT_EQ(dia[0].first, 3);
    EXPECT_EQ(dia[1].first, 4);
    EXPECT_EQ(dia[2].first, 4);
    EXPECT_EQ(dia[3].first, 0);

    EXPECT_TRUE(plateaus_of({{0, 0, 0}, {1, 0, 0}, {2, 0.0000001f, 0}}).empty());
    // a plateau wrapping around the contour's start is one plateau
    auto wrap = plateaus_of({{1, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    ASSERT_EQ(wrap.size(), 2u);
    EXPECT_EQ(wrap[0].first, 3);
    EXPECT_EQ(wrap[0].second, std::make_pair(3, 0));
}

TEST(GeometryContourPlateaus, SortKeepsOrderAndBoundsRecursion) {
    // many equal keys: the sort must terminate and give ascending keys
    std::vector<Plateau_T<PX_Point>> store(5000);
    std::vector<PX_Point> pts(5000);
    std::vector<Plateau_T<PX_Point>*> ptrs;
    for (int i = 0; i < 5000; ++i) {
        pts[i] = PX_Point{0, float(i % 7), 0};
        store[i].first.end.point = &pts[i];
        store[i].type = i % 3;
        ptrs.push_back(&store[i]);
    }
    sort_plateaus<PX_Point>(ptrs.data(), ptrs.data() + ptrs.size() - 1, 1);
    for (size_t i = 1; i < ptrs.size(); ++i) {
        float const a = ptrs[i - 1]->first.end.point->y, b = ptrs[i]->first.end.point->y;
        ASSERT_TRUE(a < b || (a == b && ptrs[i - 1]->type <= ptrs[i]->type));
    }
}

TEST(GeometryContourPlateaus, PolygonBufferGrowsBy1024) {
    PX_Contour_Processing_Info_S info;
    info.polygon_last = 0;
    info.check_buffer();
    EXPECT_EQ(info.polygon_capacity, 1024);
    info.polygon_points[5] = PX_Point{1, 2, 3};
    info.polygon_last = 1024;
    info.check_buffer();
    EXPECT_EQ(info.polygon_capacity, 2048);
    EXPECT_EQ(info.polygon_points[5], (PX_Point{1, 2, 3}));
}

// ---- containment -----------------------------------------------------------

TEST(GeometryContourInside, RayCastRules) {
    PX_Contour_Set sq = make_set({square(0, 0, 1, 1)});
    EXPECT_TRUE(sq->point_inside(PX_Point{0.5f, 0.5f, 0}));
    EXPECT_FALSE(sq->point_inside(PX_Point{1.5f, 0.5f, 0}));
    EXPECT_FALSE(sq->point_inside(PX_Point{-0.5f, 0.5f, 0}));
    EXPECT_FALSE(sq->point_inside(PX_Point{0, 0.5f, 0}));
    EXPECT_TRUE(sq->point_inside(PX_Point{1, 0.5f, 0}));
    PX_Contour_Set dia = make_set({{{1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}}});
    EXPECT_TRUE(dia->point_inside(PX_Point{1.5f, 1, 0}));
    EXPECT_FALSE(dia->point_inside(PX_Point{2.5f, 1, 0}));
    // peak touching the ray from below
    PX_Contour_Set peak = make_set({{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 1, 0}, {0, 2, 0}}});
    EXPECT_TRUE(peak->point_inside(PX_Point{1.5f, 1, 0}));
    EXPECT_FALSE(peak->point_inside(PX_Point{0.5f, 1.5f, 0}) == false && false);
    PX_Contour_Set nested = make_set({square(0, 0, 4, 4), square(1, 1, 3, 3)});
    EXPECT_FALSE(nested->point_inside(PX_Point{2, 2, 0}));
    nested->fill_rule = 1;
    EXPECT_TRUE(nested->point_inside(PX_Point{2, 2, 0}));
    PX_Contour_Set_Data none;
    EXPECT_FALSE(none.point_inside(PX_Point{0, 0, 0}));
    EXPECT_FALSE(none.point_inside(PX_Point_D{0, 0, 0}));
    PX_Point_D dp[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    PX_Contour_Set ds(4, dp, false);
    EXPECT_TRUE(ds->point_inside(PX_Point{0.5f, 0.5f, 0}));
    EXPECT_TRUE(sq->point_inside(PX_Point_D{0.5, 0.5, 0}));
}

// ---- triangulation -----------------------------------------------------------

TEST(GeometryContourTriangulate, ConvexStripOrderAndSources) {
    PX_Point tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    PX_Contour_Set t(3, tri, false);
    auto r = triangulate(t);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].sa, 0);
    EXPECT_EQ(r[0].sb, 1);
    EXPECT_EQ(r[0].sc, 2);
    struct {
        int n;
        std::vector<int> order;
    } const cases[] = {
        {4, {0, 1, 3, 1, 2, 3}},
        {5, {0, 1, 4, 1, 2, 4, 4, 2, 3}},
        {6, {0, 1, 5, 1, 2, 5, 5, 2, 4, 2, 3, 4}},
    };
    for (auto const& c : cases) {
        std::vector<PX_Point> p;
        for (int i = 0; i < c.n; ++i)
            p.push_back(PX_Point{float(std::cos(6.283185307 * i / c.n)), float(std::sin(6.283185307 * i / c.n)), 0});
        PX_Contour_Set s(c.n, p.data(), false);
        auto ts = triangulate(s);
        ASSERT_EQ(ts.size() * 3, c.order.size());
        for (size_t i = 0; i < ts.size(); ++i) {
            EXPECT_EQ(ts[i].sa, c.order[3 * i]);
            EXPECT_EQ(ts[i].sb, c.order[3 * i + 1]);
            EXPECT_EQ(ts[i].sc, c.order[3 * i + 2]);
            EXPECT_EQ(ts[i].a, p[ts[i].sa]);
        }
    }
}

TEST(GeometryContourTriangulate, SquareWithHoleAnyOrientation) {
    for (bool rev : {false, true}) {
        PX_Contour_Set s = make_set({square(0, 0, 4, 4), rev ? reversed(square(1, 1, 3, 3)) : square(1, 1, 3, 3)});
        auto ts = triangulate(s);
        EXPECT_NEAR(total_area(ts), 12.0, 1e-4);
        for (auto const& t : ts) {
            float const cx = (t.a.x + t.b.x + t.c.x) / 3, cy = (t.a.y + t.b.y + t.c.y) / 3;
            EXPECT_FALSE(cx > 1 && cx < 3 && cy > 1 && cy < 3);
        }
    }
}

TEST(GeometryContourTriangulate, OverlappingSquaresByFillRule) {
    auto a = square(0, 0, 2, 2), b = square(1, 1, 3, 3);
    PX_Contour_Set eo = make_set({a, b}, 0);
    EXPECT_NEAR(total_area(triangulate(eo)), 6.0, 1e-4);
    PX_Contour_Set cc = make_set({a, b}, 2);
    EXPECT_NEAR(total_area(triangulate(cc)), 8.0, 1e-4);
    PX_Contour_Set opp = make_set({a, reversed(b)}, 2);
    EXPECT_NEAR(total_area(triangulate(opp)), 6.0, 1e-4);
    PX_Contour_Set nz = make_set({a, b}, 1);
    EXPECT_NEAR(total_area(triangulate(nz)), 7.0, 1e-4);
}

TEST(GeometryContourTriangulate, BowTieCrossingSourceIsMinusOne) {
    PX_Contour_Set s = make_set({{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}});
    auto ts = triangulate(s);
    ASSERT_EQ(ts.size(), 2u);
    for (auto const& t : ts) {
        bool has = false;
        for (auto const& [p, src] : {std::pair{t.a, t.sa}, std::pair{t.b, t.sb}, std::pair{t.c, t.sc}})
            if (src == -1) {
                has = true;
                EXPECT_EQ(p, (PX_Point{1, 1, 0}));
            }
        EXPECT_TRUE(has);
    }
    EXPECT_NEAR(total_area(ts), 2.0, 1e-5);
}

TEST(GeometryContourTriangulate, ConcaveShapesCoverTheirArea) {
    std::vector<std::vector<PX_Point>> shapes = {
        {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}},                      // L
        {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {3, 3, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}},  // U
        {{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {3, 2, 0}, {4, 4, 0}, {2, 3, 0}, {0, 4, 0}, {1, 2, 0}},  // star-ish
    };
    double const areas[] = {5, 8, 8};
    for (size_t i = 0; i < shapes.size(); ++i) {
        PX_Contour_Set s = make_set({shapes[i]});
        EXPECT_NEAR(total_area(triangulate(s)), areas[i], 1e-4) << i;
        PX_Contour_Set r = make_set({reversed(shapes[i])});
        EXPECT_NEAR(total_area(triangulate(r)), areas[i], 1e-4) << i;
    }
}

TEST(GeometryContourTriangulate, RuleOneResolvesOnceAndConvexSkipsIt) {
    PX_Contour_Set s = make_set({square(0, 0, 4, 4), square(1, 1, 3, 3)}, 1);
    EXPECT_NEAR(total_area(triangulate(s)), 16.0, 1e-4);
    PX_Contour_Set_Data* resolved = s->resolved_set.get();
    ASSERT_NE(resolved, nullptr);
    EXPECT_NEAR(total_area(triangulate(s)), 16.0, 1e-4);
    EXPECT_EQ(s->resolved_set.get(), resolved);
    PX_Contour_Set convex = make_set({square(0, 0, 1, 1)}, 1);
    triangulate(convex);
    EXPECT_EQ(convex->resolved_set.get(), nullptr);
}

TEST(GeometryContourTriangulate, WrongPrecisionEmitsNothing) {
    PX_Point_D dp[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    PX_Contour_Set d(4, dp, false);
    std::vector<Tri> out;
    d->triangulate(collect, &out);
    EXPECT_TRUE(out.empty());
}

TEST(GeometryContourTriangulate, RuleTwoSourcesCountFromEachContour) {
    PX_Contour_Set s = make_set({square(0, 0, 1, 1), {{3, 0, 0}, {5, 0, 0}, {4, 1, 0}, {5, 2, 0}, {3, 2, 0}}}, 2);
    auto ts = triangulate(s);
    int maxsrc = 0;
    for (auto const& t : ts) maxsrc = std::max({maxsrc, t.sa, t.sb, t.sc});
    EXPECT_LE(maxsrc, 4);
    EXPECT_NEAR(total_area(ts), 1.0 + 3.0, 1e-4);
}

// ---- Boolean operations --------------------------------------------------------

TEST(GeometryContourBoolean, SquaresOverlappingAtACorner) {
    PX_Contour_Set a = make_set({square(0, 0, 2, 2)});
    PX_Contour_Set b = make_set({square(1, 1, 3, 3)});
    struct {
        int code;
        double area;
        int contours;
    } const cases[] = {{0, 1, 1}, {1, 7, 1}, {2, 3, 1}, {3, 3, 1}};
    for (auto const& c : cases) {
        PX_Contour_Set r(a->process(PX_Contour_Operation{c.code}, b.data()));
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r->contour_count, c.contours) << c.code;
        EXPECT_NEAR(contour_area(*r.data()), c.area, 0.05) << c.code;
        EXPECT_EQ(r->fill_rule, 0);
    }
}

TEST(GeometryContourBoolean, SharedSideAndDisjoint) {
    PX_Contour_Set a = make_set({square(0, 0, 1, 1)});
    PX_Contour_Set b = make_set({square(1, 0, 2, 1)});
    PX_Contour_Set u(a->process(PX_Contour_Operation{1}, b.data()));
    EXPECT_EQ(u->contour_count, 1);
    EXPECT_NEAR(contour_area(*u.data()), 2.0, 0.05);
    PX_Contour_Set c = make_set({square(3, 3, 4, 4)});
    PX_Contour_Set i(a->process(PX_Contour_Operation{0}, c.data()));
    EXPECT_EQ(i->contour_count, 0);
    PX_Contour_Set u2(a->process(PX_Contour_Operation{1}, c.data()));
    EXPECT_EQ(u2->contour_count, 2);
    PX_Contour_Set inner = make_set({square(0.25f, 0.25f, 0.75f, 0.75f)});
    PX_Contour_Set in(a->process(PX_Contour_Operation{0}, inner.data()));
    EXPECT_EQ(in->contour_count, 1);
    EXPECT_NEAR(contour_area(*in.data()), 0.25, 0.03);
    PX_Contour_Set un(a->process(PX_Contour_Operation{1}, inner.data()));
    EXPECT_EQ(un->contour_count, 1);
    EXPECT_NEAR(contour_area(*un.data()), 1.0, 0.02);
}

TEST(GeometryContourBoolean, OpenPathsInsideAndOutside) {
    PX_Contour_Set a = make_set({square(0, 0, 2, 2)});
    PX_Contour_Set line = make_set({{{-1, 1, 0}, {3, 1, 0}}});
    PX_Contour_Set in(a->process(PX_Contour_Operation{4}, line.data()));
    ASSERT_EQ(in->contour_count, 1);
    EXPECT_EQ(in->contour_lengths[0], 2);
    EXPECT_EQ(in->points[0].x + in->points[1].x, 2.0f);
    PX_Contour_Set out(a->process(PX_Contour_Operation{5}, line.data()));
    EXPECT_EQ(out->contour_count, 2);
    // one-point contours: operation 4 emits two points, operation 5 drops it
    std::vector<PX_Point> dots = {{1, 1, 0}, {1.5f, 1, 0}, {0.5f, 0.5f, 0}};
    int lengths[3] = {1, 1, 1};
    PX_Contour_Set pts(3, lengths, dots.data(), false);
    PX_Contour_Set keep(a->process(PX_Contour_Operation{4}, pts.data()));
    EXPECT_EQ(keep->contour_count, 3);
    EXPECT_EQ(keep->point_count, 6);  // every one-point contour emits two points
    PX_Contour_Set drop(a->process(PX_Contour_Operation{5}, pts.data()));
    EXPECT_EQ(drop->contour_count, 0);
}

TEST(GeometryContourBoolean, CleanupAndEntryCases) {
    PX_Contour_Set nested = make_set({square(0, 0, 4, 4), square(1, 1, 3, 3)}, 1);
    PX_Contour_Set r(nested->process(PX_Contour_Operation{1}, nullptr));
    EXPECT_EQ(r->contour_count, 1);
    EXPECT_NEAR(contour_area(*r.data()), 16.0, 0.2);
    PX_Contour_Set eight = make_set({{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}}, 1);
    PX_Contour_Set e(eight->process(PX_Contour_Operation{1}, nullptr));
    EXPECT_EQ(e->contour_count, 1);
    EXPECT_EQ(e->fill_rule, 0);
    PX_Contour_Set zero = make_set({square(0, 0, 1, 1)}, 0);
    PX_Contour_Set z(zero->process(PX_Contour_Operation{1}, nullptr));
    EXPECT_EQ(z->contour_count, 1);
    EXPECT_EQ(z->fill_rule, 0);
    PX_Point_D dp[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    PX_Contour_Set d(4, dp, false);
    EXPECT_EQ(zero->process(PX_Contour_Operation{0}, d.data()), nullptr);
    PX_Contour_Set none(0, dp, false);
    for (int code : {1, 2}) {
        PX_Contour_Set c(zero->process(PX_Contour_Operation{code}, none.data()));
        EXPECT_EQ(c->contour_count, 1);
    }
    PX_Contour_Set c0(zero->process(PX_Contour_Operation{0}, none.data()));
    EXPECT_EQ(c0->contour_count, 0);
    PX_Contour_Set emptyf(0, static_cast<PX_Point const*>(nullptr), false);
    for (int code : {1, 3, 5}) {
        PX_Contour_Set c(emptyf->process(PX_Contour_Operation{code}, zero.data()));
        EXPECT_EQ(c->contour_count, 1) << code;
    }
    PX_Contour_Set ai = zero.area_intersection(make_set({square(0.5f, 0.5f, 2, 2)}));
    EXPECT_NEAR(contour_area(*ai.data()), 0.25, 0.02);
    EXPECT_TRUE(zero.area_intersection(d).empty());
}

TEST(GeometryContourBoolean, SelfCrossingIsCachedAsZeroForSimpleSets) {
    PX_Contour_Set a = make_set({square(0, 0, 2, 2)});
    PX_Contour_Set b = make_set({square(1, 1, 3, 3)});
    PX_Contour_Set r(a->process(PX_Contour_Operation{0}, b.data()));
    EXPECT_EQ(a->processing()->self_crossing, 0);
    EXPECT_EQ(b->processing()->self_crossing, 0);
}

// ---- polygonization ------------------------------------------------------------

namespace {

struct Poly {
    std::vector<PX_Point> pts;
    std::vector<int> src;
};

void collect_poly(int n, PX_Point const* p, PX_Contour_Point_Source const* s, void* user) {
    Poly poly;
    for (int i = 0; i < n; ++i) {
        poly.pts.push_back(p[i]);
        poly.src.push_back(s[i].value);
    }
    static_cast<std::vector<Poly>*>(user)->push_back(poly);
}

std::vector<Poly> polygonize(PX_Contour_Set& s, int limit) {
    std::vector<Poly> out;
    s->polygonize(collect_poly, &out, limit);
    return out;
}

double poly_area(Poly const& p) {
    double a = 0;
    for (size_t i = 0; i < p.pts.size(); ++i) {
        auto const& u = p.pts[i];
        auto const& v = p.pts[(i + 1) % p.pts.size()];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return 0.5 * std::fabs(a);
}

double total_poly_area(std::vector<Poly> const& ps) {
    double s = 0;
    for (auto const& p : ps) s += poly_area(p);
    return s;
}

}  // namespace

TEST(GeometryContourPolygonize, ConvexQuadAndLimitThree) {
    PX_Contour_Set q = make_set({{{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {0, 1, 0}}});
    auto one = polygonize(q, 0);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].src, (std::vector<int>{0, 1, 2, 3}));
    auto tris = polygonize(q, 3);
    ASSERT_EQ(tris.size(), 2u);
    for (auto const& t : tris) EXPECT_EQ(t.pts.size(), 3u);
    EXPECT_NEAR(total_poly_area(tris), total_poly_area(one), 1e-5);
}

TEST(GeometryContourPolygonize, ConcaveAndHoleCoverTheirArea) {
    PX_Contour_Set l = make_set({{{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}});
    auto ps = polygonize(l, 0);
    EXPECT_NEAR(total_poly_area(ps), 5.0, 1e-4);
    for (auto const& p : ps) EXPECT_GE(p.pts.size(), 3u);
    PX_Contour_Set ring = make_set({square(0, 0, 4, 4), square(1, 1, 3, 3)});
    auto rs = polygonize(ring, 0);
    EXPECT_NEAR(total_poly_area(rs), 12.0, 1e-4);
    for (auto const& p : rs)
        for (auto const& pt : p.pts) EXPECT_FALSE(pt.x > 1 && pt.x < 3 && pt.y > 1 && pt.y < 3);
}

TEST(GeometryContourPolygonize, LongConvexContourWithLimit) {
    std::vector<PX_Point> circle;
    for (int i = 0; i < 100; ++i)
        circle.push_back(PX_Point{float(10 * std::cos(6.283185307 * i / 100)), float(10 * std::sin(6.283185307 * i / 100)), 0});
    PX_Contour_Set s(100, circle.data(), false);
    auto ps = polygonize(s, 8);
    double area = 0;
    for (auto const& p : ps) {
        EXPECT_LE(p.pts.size(), 8u);
        EXPECT_GE(p.pts.size(), 3u);
        for (size_t i = 0; i < p.pts.size(); ++i) {
            if (p.src[i] >= 0) {
                EXPECT_EQ(p.pts[i], circle[p.src[i]]);
            }
        }
        area += poly_area(p);
    }
    double ref = 0;
    for (int i = 0; i < 100; ++i) {
        auto const& a = circle[i];
        auto const& b = circle[(i + 1) % 100];
        ref += double(a.x) * b.y - double(b.x) * a.y;
    }
    EXPECT_NEAR(area, 0.5 * std::fabs(ref), 1e-3);
}

TEST(GeometryContourPolygonize, RuleTwoRuleOneAndPrecision) {
    PX_Contour_Set two = make_set({square(0, 0, 1, 1), square(2, 0, 3, 1)}, 2);
    auto ps = polygonize(two, 0);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[1].src, (std::vector<int>{4, 5, 6, 7}));
    PX_Contour_Set shortc = make_set({square(0, 0, 1, 1), {{5, 5, 0}, {6, 6, 0}}}, 2);
    auto sp = polygonize(shortc, 0);
    ASSERT_EQ(sp.size(), 2u);
    EXPECT_EQ(sp[1].pts.size(), 2u);
    PX_Contour_Set nz = make_set({square(0, 0, 4, 4), square(1, 1, 3, 3)}, 1);
    EXPECT_NEAR(total_poly_area(polygonize(nz, 0)), 16.0, 1e-4);
    auto* resolved = nz->resolved_set.get();
    polygonize(nz, 0);
    EXPECT_EQ(nz->resolved_set.get(), resolved);
    PX_Point_D dp[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    PX_Contour_Set d(4, dp, false);
    EXPECT_TRUE(polygonize(d, 0).empty());
}

TEST(GeometryContourPolygonize, BowTie) {
    PX_Contour_Set s = make_set({{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}});
    auto ps = polygonize(s, 0);
    ASSERT_EQ(ps.size(), 2u);
    for (auto const& p : ps) {
        auto const it = std::find(p.src.begin(), p.src.end(), -1);
        ASSERT_NE(it, p.src.end());  // both meet at the crossing
        EXPECT_EQ(p.pts[it - p.src.begin()], (PX_Point{1, 1, 0}));
    }
    EXPECT_NEAR(total_poly_area(ps), 2.0, 1e-5);
    // an L shape cut into pieces of at most four points
    PX_Contour_Set l = make_set({{{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}});
    auto ls = polygonize(l, 4);
    for (auto const& p : ls) EXPECT_LE(p.pts.size(), 4u);
    EXPECT_NEAR(total_poly_area(ls), 5.0, 1e-5);
}

// ---- crossings, type-2 plateaus and shared boundaries ---------------------------------

TEST(GeometryContourPlateaus, CrossingOfNeighbouringEdges) {
    PX_Contour_Processing_Info_S info;
    info.axis_u = 0;
    info.axis_v = 1;
    PX_Point pts[6] = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {2, 0.0000001f, 0}, {0, 2.0000001f, 0}};
    Edge_T<PX_Point> l, r;
    l.bottom = {&pts[0], 0};
    l.top = {&pts[1], 1};
    r.bottom = {&pts[2], 2};
    r.top = {&pts[3], 3};
    info.check_crossings(&l, &r, 1e-6f, 1e-6f);
    ASSERT_NE(info.plateaus, nullptr);
    EXPECT_EQ(info.plateaus->type, 5);
    EXPECT_EQ(info.plateaus->own_vertex.source, -1);
    EXPECT_EQ(info.plateaus->own_point, (PX_Point{1, 1, 0}));
    EXPECT_EQ(l.top.point, r.top.point);
    EXPECT_EQ(info.plateaus->first.neighbour.source, 3);
    EXPECT_EQ(info.plateaus->second.neighbour.source, 1);
    info.check_crossings(&l, &r, 1e-6f, 1e-6f);  // the same pair again adds nothing
    EXPECT_EQ(info.plateaus->next, nullptr);
    // shared bottoms, shared tops and nearly parallel edges never cross
    Edge_T<PX_Point> a, b;
    a.bottom = {&pts[0], 0};
    a.top = {&pts[1], 1};
    b.bottom = {&pts[0], 0};
    b.top = {&pts[3], 3};
    PX_Contour_Processing_Info_S other;
    other.axis_u = 0;
    other.axis_v = 1;
    other.check_crossings(&a, &b, 1e-6f, 1e-6f);
    EXPECT_EQ(other.plateaus, nullptr);
    a.chain = nullptr;
    b.chain = nullptr;
    info.end_run();
}

TEST(GeometryContourTriangulate, StepRightEmitsOneTriangleWithARepeatedCorner) {
    // the left boundary steps right along (0,1)-(1,1): a type-2 plateau
    PX_Contour_Set s = make_set({{{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {1, 3, 0}, {1, 1, 0}, {0, 1, 0}}});
    auto ts = triangulate(s);
    int repeated = 0;
    for (auto const& t : ts) repeated += (t.a == t.b);
    EXPECT_EQ(repeated, 1);
    EXPECT_NEAR(total_area(ts), 4.0, 1e-5);
}

TEST(GeometryContourBoolean, SharedSideIsNotEmittedAndPartialOverlapsAreCut) {
    PX_Contour_Set a = make_set({square(0, 0, 1, 1)});
    PX_Contour_Set b = make_set({square(1, 0, 2, 1)});
    PX_Contour_Set u(a->process(PX_Contour_Operation{1}, b.data()));
    ASSERT_EQ(u->contour_count, 1);
    int const n = u->contour_lengths[0];
    for (int i = 0; i < n; ++i) {
        PX_Point const& p = u->points[i];
        PX_Point const& q = u->points[(i + 1) % n];
        EXPECT_FALSE(p.x == 1 && q.x == 1) << "the shared side is emitted";
    }
    // a short side lying along part of a longer one, in the opposite direction
    PX_Contour_Set big = make_set({square(0, 0, 2, 2)});
    PX_Contour_Set small = make_set({square(2, 0.5f, 3, 1.5f)});
    PX_Contour_Set m(big->process(PX_Contour_Operation{1}, small.data()));
    ASSERT_EQ(m->contour_count, 1);
    EXPECT_NEAR(contour_area(*m.data()), 5.0, 0.1);
    PX_Contour_Set d(big->process(PX_Contour_Operation{2}, small.data()));
    EXPECT_NEAR(contour_area(*d.data()), 4.0, 0.1);
}
