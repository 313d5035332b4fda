// Triangulation and polygonization with the indexed active-edge lookup are
// compared bit for bit (triangles or polygons, their order, their points and
// point sources) with the walk-from-the-left reference over seeded fuzz and
// generated outline families, in both precisions and every fill rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../src/geometry/contour_internal.h"
#include "../src/geometry/geometry_support.h"
#include "GeometryOutlineFamilies.h"
#include "ReferenceContourSweep.h"
#include "pexal/PX_Contour_Set.h"

namespace {

using namespace outline_families;

// Everything a callback hands out, as raw bytes in call order.
struct Record {
    std::vector<unsigned char> bytes;
    int calls = 0;

    template <class T>
    void add(T const& x) {
        unsigned char const* b = reinterpret_cast<unsigned char const*>(&x);
        bytes.insert(bytes.end(), b, b + sizeof(T));
    }
};

template <class P>
void record_triangle(P const* a, P const* b, P const* c, PX_Contour_Point_Source const* sa,
                     PX_Contour_Point_Source const* sb, PX_Contour_Point_Source const* sc, void* user) {
    auto* r = static_cast<Record*>(user);
    ++r->calls;
    r->add(*a), r->add(*b), r->add(*c);
    r->add(sa->value), r->add(sb->value), r->add(sc->value);
}

template <class P>
void record_polygon(int count, P const* pts, PX_Contour_Point_Source const* src, void* user) {
    auto* r = static_cast<Record*>(user);
    ++r->calls;
    r->add(count);
    for (int i = 0; i < count; ++i) r->add(pts[i]), r->add(src[i].value);
}

template <class P>
PX_Contour_Set make(Outline const& o, int rule, std::vector<int>& lengths, std::vector<P>& points) {
    lengths.clear();
    points.clear();
    for (auto const& c : o) {
        lengths.push_back(int(c.size()));
        for (auto const& p : c) points.push_back(P{decltype(P::x)(p.x), decltype(P::x)(p.y), 0});
    }
    PX_Contour_Set s(int(lengths.size()), lengths.data(), points.data(), false);
    s->fill_rule = rule;
    return s;
}

std::string differ(Record const& got, Record const& want) {
    if (got.calls != want.calls) return "calls " + std::to_string(got.calls) + " vs " + std::to_string(want.calls);
    if (got.bytes != want.bytes) return "output bytes";
    return "";
}

// limit 0: triangulate; otherwise polygonize with that limit. Two runs on one
// body each side (the second reuses the body's processing state).
template <class P>
std::string compare(Outline const& o, int rule, int limit) {
    std::vector<int> la, lb;
    std::vector<P> pa, pb;
    PX_Contour_Set got_set = make<P>(o, rule, la, pa), want_set = make<P>(o, rule, lb, pb);
    for (int pass = 0; pass < 2; ++pass) {
        Record got, want;
        if (limit == 0) {
            got_set->triangulate(record_triangle<P>, &got);
            reference_sweep::triangulate(*want_set.data(), record_triangle<P>, &want);
        } else {
            got_set->polygonize(record_polygon<P>, &got, limit);
            reference_sweep::polygonize(*want_set.data(), record_polygon<P>, &want, limit);
        }
        std::string const d = differ(got, want);
        if (!d.empty()) return "pass " + std::to_string(pass) + ": " + d;
    }
    return "";
}

int compare_every_way(Outline const& o, std::string const& name, std::vector<int> const& rules = {0, 1, 2},
                      std::vector<int> const& limits = {0, 3, 5, 65535}) {
    int failures = 0;
    for (int rule : rules)
        for (int limit : limits) {
            std::string const what = name + " rule " + std::to_string(rule) + " limit " + std::to_string(limit);
            std::string d = compare<PX_Point>(o, rule, limit);
            if (!d.empty() && ++failures <= 3) ADD_FAILURE() << what << " (single): " << d;
            d = compare<PX_Point_D>(o, rule, limit);
            if (!d.empty() && ++failures <= 3) ADD_FAILURE() << what << " (double): " << d;
        }
    return failures;
}

// The outline upside down: teeth that hang become teeth that stand.
Outline mirrored(Outline o) {
    for (auto& c : o)
        for (auto& p : c) p.y = -p.y;
    return o;
}

// The families at the larger sizes: long lists of combs (hanging and
// standing) and stars, many holes side by side, glyph rows, touching squares,
// nearly collinear edges, duplicate points and random polygons.
std::vector<std::pair<std::string, Outline>> large_outlines(int n, std::mt19937& rng) {
    return {
        {"comb", comb(n)},
        {"upright comb", mirrored(comb(n))},
        {"star", star(n)},
        {"many holes", many_holes(n)},
        {"glyph row", glyphs(n)},
        {"touching squares", touching_squares(n)},
        {"nearly collinear", nearly_collinear(n, rng)},
        {"duplicates", random_polygon(n, rng, true)},
        {"random", random_polygon(n, rng, false)},
    };
}

// Makes small sweeps keep the top index and (unless told not to) the order
// index too.
struct Index_Always {
    int const saved_top = contour_top_index_min_plateaus, saved_order = contour_order_index_min_plateaus;
    explicit Index_Always(bool order = true) {
        contour_top_index_min_plateaus = 0;
        contour_order_index_min_plateaus = order ? 0 : 1 << 30;
    }
    ~Index_Always() {
        contour_top_index_min_plateaus = saved_top;
        contour_order_index_min_plateaus = saved_order;
    }
};

}  // namespace

TEST(GeometrySweepSearch, SeededGridFuzzMatchesTheReference) {
    for (bool order : {true, false}) {
        Index_Always const index(order);
        std::mt19937 rng(777);
        int failures = 0;
        for (int iter = 0; iter < 150; ++iter)
            failures += compare_every_way(grid_fuzz(rng, 6, iter % 2 ? 11 : 7), "grid fuzz " + std::to_string(iter));
        EXPECT_EQ(failures, 0) << (order ? "with" : "without") << " the order index";
    }
}

// Sizes on both sides of the index threshold.
TEST(GeometrySweepSearch, OutlineFamiliesMatchTheReference) {
    std::mt19937 rng(99);
    int failures = 0;
    for (int n : {10, 37, 100, 300}) {
        std::string const s = " " + std::to_string(n);
        std::vector<std::pair<std::string, Outline>> const cases = {
            {"comb", comb(n)},
            {"star", star(n)},
            {"many holes", many_holes(n)},
            {"glyph row", glyphs(n)},
            {"touching squares", touching_squares(n)},
            {"nearly collinear", nearly_collinear(n, rng)},
            {"duplicates", random_polygon(n, rng, true)},
            {"random", random_polygon(n, rng, false)},
            {"tangle", random_tangle(std::min(n, 60), rng)},
            {"convex", convex(n)},
        };
        for (auto const& c : cases) failures += compare_every_way(c.second, c.first + s);
        // two families overlapping in one set: crossings and shared tops
        Outline both = comb(n);
        for (auto const& c : shifted(star(n), 40, -30)) both.push_back(c);
        failures += compare_every_way(both, "comb over star" + s);
    }
    EXPECT_EQ(failures, 0);
}

// Larger outlines, where valleys find their place through the order index of
// the active list: long lists of combs and stars, many holes side by side.
TEST(GeometrySweepSearch, LargerOutlinesMatchTheReference) {
    std::mt19937 rng(4242);
    int failures = 0;
    for (int n : {1000, 2500}) {
        std::string const s = " " + std::to_string(n);
        for (auto const& c : large_outlines(n, rng))
            failures += compare_every_way(c.second, c.first + s, {0, 2}, {0, 5});
    }
    EXPECT_EQ(failures, 0);
}

// The seeded contour-set fuzz corpus (the same generator, seeds and order of
// draws as the oracle fuzz): triangles and polygons under every fill rule with
// the fuzz's polygon limits, in both precisions, with and without the indexes.
TEST(GeometrySweepSearch, FuzzCorpusMatchesTheReference) {
    for (int indexes = 0; indexes < 2; ++indexes) {
        std::unique_ptr<Index_Always> const index(indexes ? new Index_Always(true) : nullptr);
        int failures = 0;
        std::mt19937 rng(20261217);
        for (int iter = 0; iter < 300; ++iter) {
            Outline const cs = grid_fuzz(rng, 6, 7);
            failures += compare_every_way(cs, "triangulation fuzz " + std::to_string(iter), {0, 1, 2},
                                          {0, 3 + iter % 6});
        }
        std::mt19937 rng2(7031);
        for (int iter = 0; iter < 400; ++iter) {
            Outline const cs = grid_fuzz(rng2, 6, 11);
            failures += compare_every_way(cs, "polygonization fuzz " + std::to_string(iter), {0, 1, 2},
                                          {4 + iter % 6});
        }
        EXPECT_EQ(failures, 0) << (indexes ? "with" : "without") << " the indexes forced";
    }
}

// Up to 100,000 points (release build only; run with --gtest_also_run_disabled_tests).
TEST(GeometrySweepSearch, DISABLED_HugeOutlinesMatchTheReference) {
    std::mt19937 rng(31);
    int failures = 0;
    for (int n : {10000, 100000}) {
        std::string const s = " " + std::to_string(n);
        failures += compare_every_way(convex(n), "convex" + s, {0}, {0, 5});
        for (auto const& c : large_outlines(n, rng))
            failures += compare_every_way(c.second, c.first + s, {0}, {0, 5});
    }
    EXPECT_EQ(failures, 0);
}

// Long plateau lists are sorted through copied keys: the order, ties included,
// must be the one the sort by the plateaus themselves gives.
TEST(GeometrySweepSearch, PlateauSortKeepsTheOrderOfTies) {
    std::mt19937 rng(64);
    enum Levels { Ties_And_NaN, Few_Ties, Zeros_Of_Both_Signs, Rising, Distinct };
    for (int levels : {Ties_And_NaN, Few_Ties, Zeros_Of_Both_Signs, Rising, Distinct})
        for (int n : {63, 64, 65, 200, 5000}) {
            std::vector<PX_Point_D> points(static_cast<size_t>(n), PX_Point_D{0, 0, 0});
            std::vector<Plateau_T<PX_Point_D>> plateaus(static_cast<size_t>(n));
            std::vector<Plateau_T<PX_Point_D>*> got, want;
            for (int i = 0; i < n; ++i) {
                double& y = points[size_t(i)].y;
                int32_t type = int32_t(rng() % 3);
                switch (levels) {
                    case Ties_And_NaN:
                        y = rng() % 8 == 0 ? std::nan("") : (i % 3 == 0 ? i : double(rng() % 5));
                        break;
                    case Few_Ties:
                        y = (i == n / 2) ? 1.0 : i;
                        type = 0;
                        break;
                    case Zeros_Of_Both_Signs:
                        y = (i == 7) ? -0.0 : (i == n - 3 ? 0.0 : i + 0.5);
                        type = 1;
                        break;
                    case Rising:
                        y = i * 0.25;
                        break;
                    default:
                        y = double(rng()) + i * 1e-3;
                        break;
                }
                plateaus[size_t(i)].first.end.point = &points[size_t(i)];
                plateaus[size_t(i)].type = type;
                got.push_back(&plateaus[size_t(i)]);
            }
            want = got;
            sort_plateaus<PX_Point_D>(got.data(), got.data() + got.size() - 1, 1);
            px_geometry::pivot_sort(want.data(), want.data() + want.size() - 1,
                                    [](Plateau_T<PX_Point_D> const* a, Plateau_T<PX_Point_D> const* b) {
                                        double const va = a->first.end.point->y, vb = b->first.end.point->y;
                                        if (va < vb) return true;
                                        if (va > vb) return false;
                                        return a->type < b->type;
                                    });
            EXPECT_TRUE(got == want) << n << " plateaus, levels " << levels;
        }
}

namespace {

void add_area(PX_Point_D const* a, PX_Point_D const* b, PX_Point_D const* c, void* user) {
    *static_cast<double*>(user) +=
        0.5 * std::fabs((b->x - a->x) * (c->y - a->y) - (c->x - a->x) * (b->y - a->y));
}

void add_polygon_area(int n, PX_Point_D const* p, void* user) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    *static_cast<double*>(user) += 0.5 * std::fabs(s);
}

}  // namespace

// Two crossing circles of 12,000 points each in one even-odd set: more edges
// than the slab decomposition takes on, so the check of the sweep's crossings
// cannot run; the sweep's triangles and polygons must stay (not an empty fill).
TEST(GeometrySweepSearch, LargeCrossingSetsKeepTheSweepsOutput) {
    Outline const o = {convex(12000)[0], shifted(convex(12000), 1000, 0)[0]};
    std::vector<int> lengths;
    std::vector<PX_Point_D> points;
    PX_Contour_Set s = make<PX_Point_D>(o, 0, lengths, points);
    // even-odd: both disks less twice their lens
    double const lens = 2 * 1e6 * std::acos(0.5) - 500 * std::sqrt(3e6);
    double const want = 2 * pi * 1e6 - 2 * lens;
    double area = 0;
    s->triangulate(add_area, &area);
    EXPECT_NEAR(area, want, want * 1e-3);
    double polygons = 0;
    s->polygonize(add_polygon_area, &polygons, 65535);
    EXPECT_NEAR(polygons, want, want * 1e-3);
    EXPECT_EQ(compare_every_way(o, "crossing circles", {0}, {0, 65535}), 0);
}
