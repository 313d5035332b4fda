// The Boolean operations' search for overlaps, crossings and ray hits is compared
// bit for bit with the all-pairs reference over the seeded fuzz and generated
// outline families, in both precisions, for every operation code, swapped
// operands, a set against itself and a set alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../src/geometry/contour_internal.h"
#include "GeometryOutlineFamilies.h"
#include "ReferenceContourBoolean.h"
#include "pexal/PX_Contour_Set.h"

namespace {

using namespace outline_families;

// ---- comparison --------------------------------------------------------------

template <class P>
struct Operand {
    std::vector<int> lengths;
    std::vector<P> points;
    int rule = 0;

    Operand(Outline const& o, int fill_rule) : rule(fill_rule) {
        for (auto const& c : o) {
            lengths.push_back(int(c.size()));
            for (auto const& p : c) points.push_back(P{decltype(P::x)(p.x), decltype(P::x)(p.y), 0});
        }
    }
    PX_Contour_Set make() const {
        PX_Contour_Set s(int(lengths.size()), lengths.data(), points.data(), false);
        s->fill_rule = rule;
        return s;
    }
};

template <class P>
P const* points_in(PX_Contour_Set_Data const* s) {
    if constexpr (std::is_same_v<P, PX_Point>)
        return s->points;
    else
        return s->points_d;
}

template <class P>
std::string difference(PX_Contour_Set_Data const* got, PX_Contour_Set_Data const* want) {
    if (!got || !want) return (got == want) ? "" : "null result on one side";
    if (got->contour_count != want->contour_count)
        return "contours " + std::to_string(got->contour_count) + " vs " + std::to_string(want->contour_count);
    if (got->point_count != want->point_count)
        return "points " + std::to_string(got->point_count) + " vs " + std::to_string(want->point_count);
    if (got->fill_rule != want->fill_rule) return "fill rule";
    for (int c = 0; c < got->contour_count; ++c)
        if (got->contour_lengths[c] != want->contour_lengths[c]) return "length of contour " + std::to_string(c);
    if (got->point_count > 0 &&
        std::memcmp(points_in<P>(got), points_in<P>(want), sizeof(P) * size_t(got->point_count)) != 0)
        return "point coordinates";
    return "";
}

// Makes small inputs take the candidate search too.
struct Search_Always {
    int const saved = contour_all_pairs_limit;
    Search_Always() { contour_all_pairs_limit = 0; }
    ~Search_Always() { contour_all_pairs_limit = saved; }
};

int self_crossing_of(PX_Contour_Set const& s) {
    return s->processing_info ? s->processing_info->self_crossing : -2;
}

// Runs one operation through the library and through the reference on fresh
// bodies, twice (the second run uses what the first learnt about self-crossings).
template <class P>
std::string compare(Operand<P> const& a, Operand<P> const* b, int code, bool self) {
    PX_Contour_Set la = a.make(), ra = a.make();
    PX_Contour_Set lb, rb;
    if (b) {
        lb = b->make();
        rb = b->make();
    }
    PX_Contour_Set_Data const* lo = self ? la.data() : (b ? lb.data() : nullptr);
    PX_Contour_Set_Data const* ro = self ? ra.data() : (b ? rb.data() : nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        PX_Contour_Set got(la->process(PX_Contour_Operation{code}, lo));
        PX_Contour_Set want(reference_search::process(*ra.data(), PX_Contour_Operation{code}, ro));
        std::string d = difference<P>(got.data(), want.data());
        if (!d.empty()) return "pass " + std::to_string(pass) + ": " + d;
        if (self_crossing_of(la) != self_crossing_of(ra)) return "self crossing of the first operand";
        if (b && !self && self_crossing_of(lb) != self_crossing_of(rb)) return "self crossing of the second operand";
    }
    return "";
}

// Every operation code with the pair and swapped (or, for large inputs, one
// closed and one open-path code each way), the first against itself and alone
// (without a second operand, under the non-zero rule that resolves the set).
template <class P>
int compare_all(Outline const& oa, Outline const& ob, int rule_a, int rule_b, std::string const& name,
                bool every_code = true) {
    Operand<P> const a(oa, rule_a), b(ob, rule_b);
    int failures = 0;
    auto check = [&](std::string const& d, std::string const& what) {
        if (d.empty()) return;
        if (++failures <= 3)
            ADD_FAILURE() << name << " " << what << " (" << (sizeof(P) == sizeof(PX_Point) ? "single" : "double")
                          << "): " << d;
    };
    for (int code = 0; code < 6; ++code) {
        if (!every_code && code != 0 && code != 5) continue;
        check(compare<P>(a, &b, code, false), "code " + std::to_string(code));
        check(compare<P>(b, &a, code, false), "swapped code " + std::to_string(code));
    }
    for (int code = 0; code < 6; ++code) {
        if (!every_code && code > 2 && code != 5) continue;
        check(compare<P>(a, nullptr, code, true), "self code " + std::to_string(code));
    }
    Operand<P> const alone(oa, 1);
    for (int code = 0; code < 6; ++code) {
        if (!every_code && code != 1) continue;
        check(compare<P>(alone, nullptr, code, false), "alone code " + std::to_string(code));
    }
    return failures;
}

int compare_both(Outline const& oa, Outline const& ob, int rule_a, int rule_b, std::string const& name,
                 bool every_code = true) {
    return compare_all<PX_Point>(oa, ob, rule_a, rule_b, name, every_code) +
           compare_all<PX_Point_D>(oa, ob, rule_a, rule_b, name, every_code);
}

struct Family_Case {
    std::string name;
    Outline a, b;
};

std::vector<Family_Case> families(std::vector<int> const& sizes, std::mt19937& rng) {
    std::vector<Family_Case> cases;
    for (int n : sizes) {
        std::string const s = " " + std::to_string(n);
        cases.push_back({"comb" + s, comb(n), shifted(comb(n), 5, -50)});
        cases.push_back({"comb across" + s, comb(n), shifted(convex(16, n * 1.5), n * 1.2, 0)});
        cases.push_back({"star" + s, star(n), shifted(star(n + 2), 150, 80)});
        cases.push_back({"many holes" + s, many_holes(n), shifted(many_holes(n), 7.5, 2.5)});
        cases.push_back({"holes on holes" + s, many_holes(n), many_holes(n)});
        cases.push_back({"glyph row" + s, glyphs(n), shifted(glyphs(n), 40, 30)});
        cases.push_back({"touching squares" + s, touching_squares(n), shifted(touching_squares(n), 0.5, 0)});
        cases.push_back({"nearly collinear" + s, nearly_collinear(n, rng), shifted(nearly_collinear(n, rng), 3.1, 1.2)});
        cases.push_back({"duplicates" + s, random_polygon(n, rng, true), random_polygon(n, rng, true)});
        cases.push_back({"random" + s, random_polygon(n, rng, false), shifted(random_polygon(n, rng, false), 200, 0)});
        cases.push_back({"convex" + s, convex(n), shifted(convex(n), 300, 100)});
    }
    return cases;
}

}  // namespace

TEST(GeometryContourSearch, SeededGridFuzzMatchesTheReference) {
    Search_Always const search;
    std::mt19937 rng(4242);
    int failures = 0;
    for (int iter = 0; iter < 120; ++iter) {
        Outline const a = grid_fuzz(rng, 6, iter % 2 ? 11 : 7), b = grid_fuzz(rng, 6, 7);
        failures += compare_both(a, b, int(rng() % 3), int(rng() % 3), "grid fuzz " + std::to_string(iter));
    }
    EXPECT_EQ(failures, 0);
}

TEST(GeometryContourSearch, RandomCoordinatesMatchTheReference) {
    Search_Always const search;
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> c(-50, 50);
    int failures = 0;
    for (int iter = 0; iter < 40; ++iter) {
        Outline a(1 + iter % 3), b(1 + iter % 2);
        for (auto* o : {&a, &b})
            for (auto& ct : *o)
                for (int i = 0, n = 3 + int(rng() % 9); i < n; ++i) ct.push_back(Pt{c(rng), c(rng)});
        failures += compare_both(a, b, int(rng() % 2), int(rng() % 2), "random " + std::to_string(iter));
    }
    EXPECT_EQ(failures, 0);
}

TEST(GeometryContourSearch, OutlineFamiliesMatchTheReference) {
    std::mt19937 rng(5);
    int failures = 0;
    for (auto const& c : families({12, 60}, rng)) failures += compare_both(c.a, c.b, 0, 1, c.name);
    for (auto const& c : families({240}, rng)) failures += compare_both(c.a, c.b, 0, 1, c.name, false);
    for (int n : {10, 25, 50}) {
        Outline const a = random_tangle(n, rng), b = random_tangle(n, rng);
        failures += compare_both(a, b, 0, 1, "tangle " + std::to_string(n), n < 40);
    }
    EXPECT_EQ(failures, 0);
}

// Random polygons from 10 edges up, every operation code at the small sizes.
TEST(GeometryContourSearch, RandomPolygonsMatchTheReference) {
    std::mt19937 rng(10);
    int failures = 0;
    for (int n : {10, 33, 100}) {
        std::string const s = " " + std::to_string(n);
        failures +=
            compare_both(random_polygon(n, rng, false), shifted(random_polygon(n, rng, false), 150, -40), 0,
                         1, "random polygon" + s, n < 100);
        failures += compare_both(random_polygon(n, rng, true), random_polygon(n, rng, true), 1, 0,
                                 "random polygon with duplicates" + s, n < 100);
    }
    EXPECT_EQ(failures, 0);
}

// The seeded contour-set fuzz corpora (the same generator, seeds and order of
// draws as the oracle fuzz), in both precisions, with the candidate search
// forced on these small graphs: every operation code both ways, a set against
// itself and alone.
TEST(GeometryContourSearch, FuzzCorpusMatchesTheReference) {
    Search_Always const search;
    int failures = 0;
    std::mt19937 rng(4242);
    for (int iter = 0; iter < 150; ++iter) {
        Outline const a = grid_fuzz(rng, 6, 7), b = grid_fuzz(rng, 6, 7);
        int const ra = int(rng() % 2), rb = int(rng() % 2);
        failures += compare_both(a, b, ra, rb, "oracle fuzz " + std::to_string(iter));
    }
    EXPECT_EQ(failures, 0);
}

// The corpus with non-finite and huge coordinates, against a grid set under
// every fill rule (every code under the non-zero rule, the closed and an
// open-path code under the others).
TEST(GeometryContourSearch, NonFiniteFuzzCorpusMatchesTheReference) {
    Search_Always const search;
    int failures = 0;
    std::mt19937 rng(99);
    float const specials[] = {std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              3e38f,
                              -3e38f,
                              1e20f};
    for (int iter = 0; iter < 200; ++iter) {
        Outline cs = grid_fuzz(rng, 6, 7);
        for (auto& c : cs)
            for (auto& p : c)
                if (rng() % 4 == 0) (rng() % 2 ? p.x : p.y) = specials[rng() % 6];
        for (int rule = 0; rule < 3; ++rule) {
            Outline const other = grid_fuzz(rng, 6, 7);
            failures += compare_both(
                cs, other, rule, 0,
                "non-finite fuzz " + std::to_string(iter) + " rule " + std::to_string(rule), rule == 1);
        }
    }
    EXPECT_EQ(failures, 0);
}

// Candidates beyond their budget (long edges side by side, many of one
// direction): the operation walks every pair instead, with the same results.
TEST(GeometryContourSearch, CandidatesBeyondTheirBudgetWalkEveryPair) {
    Search_Always const search;
    int const saved = contour_candidate_pairs_per_edge;
    contour_candidate_pairs_per_edge = 0;
    std::mt19937 rng(64);
    int failures = 0;
    for (int iter = 0; iter < 20; ++iter)
        failures += compare_both(grid_fuzz(rng, 6, 11), grid_fuzz(rng, 6, 7), int(rng() % 3), int(rng() % 3),
                                 "grid fuzz " + std::to_string(iter));
    for (auto const& c : families({60}, rng)) failures += compare_both(c.a, c.b, 0, 1, c.name, false);
    contour_candidate_pairs_per_edge = saved;
    EXPECT_EQ(failures, 0);
}

// The same at sizes for a release build (run with --gtest_also_run_disabled_tests).
TEST(GeometryContourSearch, DISABLED_LargeOutlineFamiliesMatchTheReference) {
    std::mt19937 rng(6);
    int failures = 0;
    for (auto const& c : families({2000, 10000}, rng)) failures += compare_both(c.a, c.b, 0, 1, c.name, false);
    EXPECT_EQ(failures, 0);
}

// Random polygons up to 100,000 edges against a circle across them (a number
// of crossings that grows with the edges, not with their square), and alone
// (release build only).
TEST(GeometryContourSearch, DISABLED_HugeRandomPolygonsMatchTheReference) {
    std::mt19937 rng(100000);
    for (int n : {1000, 10000, 100000}) {
        Outline const circle = shifted(convex(64, 550), 30, -20);
        Operand<PX_Point> const a(random_polygon(n, rng, false), 0), b(circle, 1);
        EXPECT_EQ(compare<PX_Point>(a, &b, 0, false), "") << n << " edges";
        Operand<PX_Point_D> const ad(random_polygon(n, rng, true), 1), bd(circle, 0);
        EXPECT_EQ(compare<PX_Point_D>(ad, &bd, 1, false), "") << n << " edges";
        EXPECT_EQ(compare<PX_Point_D>(ad, nullptr, 1, false), "") << n << " edges alone";
    }
}

// Huge, tiny and non-finite coordinates: the search must fall back to testing
// such edges against everything, as the all-pairs walk did.
TEST(GeometryContourSearch, ExtremeCoordinatesMatchTheReference) {
    Search_Always const search;
    std::mt19937 rng(99);
    double const specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 3e38, -3e38, 1e20, 2e19, 1e-30, 1e9, 4e75};
    int failures = 0;
    for (int iter = 0; iter < 150; ++iter) {
        Outline a = grid_fuzz(rng, 6, 7), b = grid_fuzz(rng, 6, 7);
        for (auto& c : a)
            for (auto& p : c)
                if (rng() % 4 == 0) (rng() % 2 ? p.x : p.y) = specials[rng() % 10];
        failures += compare_both(a, b, int(rng() % 2), 0, "extreme " + std::to_string(iter));
    }
    EXPECT_EQ(failures, 0);
}

// Nearly collinear edges with extreme coordinates once kept cutting each other
// for seconds: the whole operation is now bounded and ends with the documented
// failure of an operation with a second operand (an empty set).
TEST(GeometryContourSearch, RunawayCuttingEndsWithTheDocumentedFailure) {
    double const tiny = 4.94066e-324;
    struct Case {
        std::vector<PX_Point_D> first, second;
        int code, rule_first, rule_second;
    };
    std::vector<Case> const cases = {
        {{{1e-300, 3e38, 0}, {1e-300, 3e38, 0}, {1e-300, 3e38, 0}, {1e-300, 3e38, 0}},
         {{1, tiny, 0}, {tiny, 0.5, 0}, {2.1e9, 2.1e9, 0}},
         2, 0, 1},
        {{{-1, tiny, 0}, {2, 0, 1}, {1e-300, 1, 0}},
         {{1e16, 1e-300, 0}, {1, 1.23457e8, 0}, {1, 0.5, 0}, {1e-300, 0.5, 0}},
         3, 0, 0},
    };
    for (auto const& c : cases) {
        PX_Contour_Set a(int(c.first.size()), c.first.data(), false), b(int(c.second.size()), c.second.data(), false);
        a->fill_rule = c.rule_first;
        b->fill_rule = c.rule_second;
        PX_Contour_Set r(a->process(PX_Contour_Operation{c.code}, b.data()));
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r->contour_count, 0);
        PX_Contour_Set ra(int(c.first.size()), c.first.data(), false), rb(int(c.second.size()), c.second.data(), false);
        ra->fill_rule = c.rule_first;
        rb->fill_rule = c.rule_second;
        PX_Contour_Set want(reference_search::process(*ra.data(), PX_Contour_Operation{c.code}, rb.data()));
        EXPECT_EQ(difference<PX_Point_D>(r.data(), want.data()), "");
    }
}

// A set with a huge coordinate and repeated points taken with itself: each cut
// stayed within the cutting budget, but together they multiplied the pieces
// the overlap search tests pair by pair (millions of tests for 14 points).
// The pair tests have a budget of their own, and using it up fails the
// operation as the cutting budget does.
TEST(GeometryContourSearch, RunawayPairTestsEndWithTheDocumentedFailure) {
    std::vector<int> const lengths = {5, 0, 9, 0};
    std::vector<PX_Point_D> const points = {
        {-1, 1e20, 0}, {3, 3, 0},  {1e9, 1e9, 0}, {0, 0, 0},   {-4, -4, 0}, {3, 3, 0},   {1e20, 0, 0},
        {-1, -4, 0},   {-4, -4, 0}, {-4, -4, 0},  {-4, -4, 0}, {-4, -4, 0}, {-4, -4, 0}, {-4, -4, 0}};
    for (int code : {1, 7}) {
        SCOPED_TRACE(code);
        PX_Contour_Set a(int(lengths.size()), lengths.data(), points.data(), false);
        a->fill_rule = 1;
        PX_Contour_Set r(a->process(PX_Contour_Operation{code}, a.data()));
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r->contour_count, 0);
    }
}
