// Seeded property test of contour sets built on small integer grids: triangulation
// and Boolean operations must terminate, free everything, and cover exactly the
// region that an independent winding-number oracle finds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "pexal/PX_Contour_Set.h"

namespace {

typedef std::vector<std::vector<PX_Point>> Contours;

struct Tri {
    PX_Point a, b, c;
};

void collect(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* user) {
    static_cast<std::vector<Tri>*>(user)->push_back(Tri{*a, *b, *c});
}

int winding_of(std::vector<PX_Point> const& c, double px, double py) {
    int w = 0;
    size_t const n = c.size();
    for (size_t i = 0; i < n; ++i) {
        PX_Point const& a = c[i];
        PX_Point const& b = c[(i + 1) % n];
        if (a.y <= py) {
            if (b.y > py && (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y) > 0) ++w;
        } else if (b.y <= py && (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y) < 0) {
            --w;
        }
    }
    return w;
}

double signed_area(std::vector<PX_Point> const& c) {
    double s = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        PX_Point const& a = c[i];
        PX_Point const& b = c[(i + 1) % c.size()];
        s += double(a.x) * b.y - double(b.x) * a.y;
    }
    return s / 2;
}

// Coverage the triangulation must produce at a point, by fill rule.
int oracle(Contours const& cs, int rule, double px, double py) {
    int total = 0, parity = 0;
    for (auto const& c : cs) {
        int const w = winding_of(c, px, py);
        total += w;
        parity ^= (w & 1);
    }
    if (rule == 0) return parity;
    if (rule == 1) return total != 0;
    // contour by contour when every contour of 3+ points turns like the first one
    double a0 = 0;
    bool same = true, first = true;
    for (auto const& c : cs) {
        if (c.size() < 3) continue;
        double const a = signed_area(c);
        if (first) {
            a0 = a;
            first = false;
        } else if (!(a * a0 > 0)) {
            same = false;
        }
    }
    if (!same) return parity;
    int sum = 0;  // each contour filled by itself under even-odd
    for (auto const& c : cs) sum += winding_of(c, px, py) & 1;
    return sum;
}

bool inside_triangle(Tri const& t, double px, double py) {
    auto cross = [](PX_Point const& a, PX_Point const& b, double x, double y) {
        return (double(b.x) - a.x) * (y - a.y) - (double(b.y) - a.y) * (x - a.x);
    };
    double const d1 = cross(t.a, t.b, px, py), d2 = cross(t.b, t.c, px, py), d3 = cross(t.c, t.a, px, py);
    return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

struct Polygon {
    std::vector<PX_Point> pts;
};

void collect_polygon(int n, PX_Point const* p, void* user) {
    static_cast<std::vector<Polygon>*>(user)->push_back(Polygon{std::vector<PX_Point>(p, p + n)});
}

void collect_polygon_d(int n, PX_Point_D const* p, void* user) {
    Polygon poly;
    for (int i = 0; i < n; ++i) poly.pts.push_back(PX_Point{float(p[i].x), float(p[i].y), float(p[i].z)});
    static_cast<std::vector<Polygon>*>(user)->push_back(poly);
}

int polygon_coverage(std::vector<Polygon> const& ps, double px, double py) {
    int n = 0;
    for (auto const& p : ps) n += winding_of(p.pts, px, py) & 1;  // whole contours of rule 2 fill even-odd
    return n;
}

int coverage(std::vector<Tri> const& ts, double px, double py) {
    int n = 0;
    for (auto const& t : ts) n += inside_triangle(t, px, py);
    return n;
}

Contours random_contours(std::mt19937& rng, int grid, int max_points = 7) {
    std::uniform_int_distribution<int> ncont(1, 3), npts(3, max_points), coord(0, grid);
    Contours cs(ncont(rng));
    for (auto& c : cs) {
        int const n = npts(rng);
        for (int i = 0; i < n; ++i) {
            PX_Point p{float(coord(rng)), float(coord(rng)), 0};
            if (!c.empty() && (rng() % 5 == 0)) p = c.back();  // duplicates
            c.push_back(p);
        }
    }
    return cs;
}

PX_Contour_Set make_set(Contours const& cs, int rule, std::vector<int>& lengths, std::vector<PX_Point>& pts) {
    lengths.clear();
    pts.clear();
    for (auto const& c : cs) {
        lengths.push_back(int(c.size()));
        pts.insert(pts.end(), c.begin(), c.end());
    }
    PX_Contour_Set s(int(lengths.size()), lengths.data(), pts.data(), true);
    s->fill_rule = rule;
    return s;
}

// Sample points off the grid lines and off the grid diagonals.
template <class F>
int count_mismatches(int grid, F&& f) {
    int bad = 0;
    for (int i = 0; i < grid * 3; ++i)
        for (int j = 0; j < grid * 3; ++j) {
            double const px = (i + 0.37139) / 3.0 + 0.0071137 * j, py = (j + 0.61411) / 3.0 + 0.0043117 * i;
            bad += !f(px, py);
        }
    return bad;
}


}  // namespace

TEST(GeometryFuzz, TriangulationCoversTheOracleRegion) {
    std::mt19937 rng(20261217);
    int const grid = 6;
    int failures = 0, runs = 0;
    for (int iter = 0; iter < 300; ++iter) {
        Contours cs = random_contours(rng, grid);
        for (int rule = 0; rule < 3; ++rule) {
            std::vector<int> lengths;
            std::vector<PX_Point> pts;
            PX_Contour_Set s = make_set(cs, rule, lengths, pts);
            std::vector<Tri> ts;
            s->triangulate(collect, &ts);
            std::vector<Polygon> ps;
            s->polygonize(collect_polygon, &ps, 3 + int(iter % 6));
            ++runs;
            int const bad = count_mismatches(grid, [&](double x, double y) {
                int const want = oracle(cs, rule, x, y);
                return coverage(ts, x, y) == want && polygon_coverage(ps, x, y) == want;
            });
            if (bad) {
                ++failures;
                if (failures <= 3) {
                    std::string desc;
                    for (auto const& c : cs) {
                        desc += "[";
                        for (auto const& p : c) desc += "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")";
                        desc += "]";
                    }
                    ADD_FAILURE() << "rule " << rule << " mismatches " << bad << " " << desc;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << "of " << runs;
}

// Longer contours and both precisions: the runs of the sweep pass over pending
// merges here, where an event once used an edge that closing a region had freed.
TEST(GeometryFuzz, PolygonizationCoversTheOracleRegionInBothPrecisions) {
    std::mt19937 rng(7031);
    int const grid = 6;
    int failures = 0, runs = 0;
    for (int iter = 0; iter < 400; ++iter) {
        Contours cs = random_contours(rng, grid, 11);
        int const limit = 4 + int(iter % 6);
        for (int rule = 0; rule < 3; ++rule) {
            for (int dbl = 0; dbl < 2; ++dbl) {
                std::vector<int> lengths;
                std::vector<PX_Point> pts;
                PX_Contour_Set s = make_set(cs, rule, lengths, pts);
                std::vector<Polygon> ps;
                if (dbl) {
                    std::vector<PX_Point_D> ptd;
                    for (auto const& p : pts) ptd.push_back(PX_Point_D{p.x, p.y, p.z});
                    PX_Contour_Set sd(int(lengths.size()), lengths.data(), ptd.data(), true);
                    sd->fill_rule = rule;
                    sd->polygonize(collect_polygon_d, &ps, limit);
                } else {
                    s->polygonize(collect_polygon, &ps, limit);
                }
                ++runs;
                for (auto const& p : ps) EXPECT_LE(int(p.pts.size()), limit);
                int const bad = count_mismatches(grid, [&](double x, double y) {
                    return polygon_coverage(ps, x, y) == oracle(cs, rule, x, y);
                });
                if (bad) {
                    ++failures;
                    if (failures <= 3) ADD_FAILURE() << "iter " << iter << " rule " << rule << " double " << dbl;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << "of " << runs;
}

TEST(GeometryFuzz, BooleanOperationsMatchTheOracle) {
    std::mt19937 rng(4242);
    int const grid = 6;
    int failures = 0, runs = 0;
    for (int iter = 0; iter < 150; ++iter) {
        Contours ca = random_contours(rng, grid), cb = random_contours(rng, grid);
        int const ra = int(rng() % 2), rb = int(rng() % 2);
        std::vector<int> la, lb;
        std::vector<PX_Point> pa, pb;
        PX_Contour_Set a = make_set(ca, ra, la, pa);
        PX_Contour_Set b = make_set(cb, rb, lb, pb);
        for (int code = 0; code < 4; ++code) {
            PX_Contour_Set_Data* r = a->process(PX_Contour_Operation{code}, b.data());
            ASSERT_NE(r, nullptr);
            PX_Contour_Set result(r);
            std::vector<Tri> ts;
            result->triangulate(collect, &ts);
            ++runs;
            int const bad = count_mismatches(grid, [&](double x, double y) {
                bool const ia = oracle(ca, ra == 0 ? 0 : 1, x, y) != 0;
                bool const ib = oracle(cb, rb == 0 ? 0 : 1, x, y) != 0;
                bool want = false;
                switch (code) {
                    case 0: want = ia && ib; break;
                    case 1: want = ia || ib; break;
                    case 2: want = ia && !ib; break;
                    case 3: want = ib && !ia; break;
                }
                return coverage(ts, x, y) == int(want) && result->point_inside(PX_Point{float(x), float(y), 0}) == want;
            });
            if (bad) {
                ++failures;
                if (failures <= 3) ADD_FAILURE() << "code " << code << " iter " << iter << " mismatches " << bad;
            }
        }
        // open paths against the region: must terminate, stay within their inputs
        for (int code = 4; code < 6; ++code) {
            PX_Contour_Set r(a->process(PX_Contour_Operation{code}, b.data()));
            ASSERT_FALSE(r.empty());
        }
    }
    EXPECT_EQ(failures, 0) << "of " << runs;
}

TEST(GeometryFuzz, NonFiniteAndHugeCoordinatesTerminate) {
    std::mt19937 rng(99);
    float const specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 3e38f, -3e38f, 1e20f};
    for (int iter = 0; iter < 200; ++iter) {
        Contours cs = random_contours(rng, 6);
        for (auto& c : cs)
            for (auto& p : c)
                if (rng() % 4 == 0) (rng() % 2 ? p.x : p.y) = specials[rng() % 6];
        for (int rule = 0; rule < 3; ++rule) {
            std::vector<int> lengths;
            std::vector<PX_Point> pts;
            PX_Contour_Set s = make_set(cs, rule, lengths, pts);
            std::vector<Tri> ts;
            s->triangulate(collect, &ts);
            PX_Contour_Set other = make_set(random_contours(rng, 6), 0, lengths, pts);
            for (int code = 0; code < 6; ++code) {
                PX_Contour_Set r(s->process(PX_Contour_Operation{code}, other.data()));
                PX_Contour_Set r2(other->process(PX_Contour_Operation{code}, s.data()));
            }
            s->point_inside(PX_Point{1, 1, 0});
        }
    }
    SUCCEED();
}
