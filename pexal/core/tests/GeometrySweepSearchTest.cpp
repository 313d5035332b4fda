// Triangulation and polygonization with the indexed active-edge lookup are
// compared bit for bit (triangles or polygons, their order, their points and
// point sources) with the walk-from-the-left reference over seeded fuzz and
// generated outline families, in both precisions and every fill rule.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../src/geometry/contour_internal.h"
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
        std::vector<std::pair<std::string, Outline>> const cases = {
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
        for (auto const& c : cases) failures += compare_every_way(c.second, c.first + s, {0, 2}, {0, 5});
    }
    EXPECT_EQ(failures, 0);
}
