// Generated outline families shared by the contour-set comparison tests:
// combs, stars, many holes, glyph rows, touching squares, nearly collinear
// edges, duplicate points, random polygons and small-grid fuzz.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace outline_families {

struct Pt {
    double x, y;
};
typedef std::vector<std::vector<Pt>> Outline;

inline double const pi = 3.14159265358979;

inline Outline shifted(Outline o, double dx, double dy) {
    for (auto& c : o)
        for (auto& p : c) p = Pt{p.x + dx, p.y + dy};
    return o;
}

inline Outline convex(int n, double r = 1000) {
    Outline o(1);
    for (int i = 0; i < n; ++i) o[0].push_back(Pt{r * std::cos(2 * pi * i / n), r * std::sin(2 * pi * i / n)});
    return o;
}

// n / 4 teeth hanging from a bar.
inline Outline comb(int n) {
    int const teeth = std::max(1, n / 4);
    Outline o(1);
    auto& c = o[0];
    c.push_back({0, 0});
    for (int t = 0; t < teeth; ++t) {
        double const x = t * 10;
        c.push_back({x + 8, 0});
        c.push_back({x + 8, -100});
        c.push_back({x + 10, -100});
        c.push_back({x + 10, 0});
    }
    c.push_back({teeth * 10 + 8.0, 0});
    c.push_back({teeth * 10 + 8.0, 20});
    c.push_back({0, 20});
    return o;
}

inline Outline star(int n) {
    Outline o(1);
    for (int i = 0; i < n; ++i) {
        double const r = (i & 1) ? 400 : 1000;
        o[0].push_back(Pt{r * std::cos(2 * pi * i / n), r * std::sin(2 * pi * i / n)});
    }
    return o;
}

inline Outline many_holes(int n) {
    int const holes = std::max(1, n / 4 - 1);
    int const side = int(std::ceil(std::sqrt(double(holes))));
    double const size = side * 10 + 10;
    Outline o;
    o.push_back({{0, 0}, {size, 0}, {size, size}, {0, size}});
    for (int h = 0; h < holes; ++h) {
        double const x = 10 + (h % side) * 10, y = 10 + (h / side) * 10;
        o.push_back({{x, y}, {x, y + 5}, {x + 5, y + 5}, {x + 5, y}});
    }
    return o;
}

inline Outline glyphs(int n) {
    int const per = 40;
    int const count = std::max(1, n / per);
    Outline o;
    for (int g = 0; g < count; ++g) {
        std::vector<Pt> outer, inner;
        for (int i = 0; i < per / 2; ++i) {
            double const a = 2 * pi * i / (per / 2);
            double const r = 100 + 15 * std::sin(7 * a), r2 = 45 + 8 * std::sin(5 * a);
            outer.push_back(Pt{g * 230 + r * std::cos(a), r * 1.4 * std::sin(a)});
            inner.push_back(Pt{g * 230 + r2 * std::cos(-a), r2 * 1.4 * std::sin(-a)});
        }
        o.push_back(outer);
        o.push_back(inner);
    }
    return o;
}

// Unit squares on a grid, each touching its neighbours along whole sides.
inline Outline touching_squares(int n) {
    int const side = std::max(1, int(std::sqrt(n / 4.0)));
    Outline o;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            o.push_back({{double(i), double(j)}, {i + 1.0, double(j)}, {i + 1.0, j + 1.0}, {double(i), j + 1.0}});
    return o;
}

// A zig-zag whose edges all run within a hair of one line, closed by a far point.
inline Outline nearly_collinear(int n, std::mt19937& rng) {
    std::uniform_real_distribution<double> jitter(-1e-4, 1e-4);
    Outline o(1);
    for (int i = 0; i < n - 1; ++i) o[0].push_back(Pt{i * 7.3 + jitter(rng), 0.37 * i * 7.3 + jitter(rng)});
    o[0].push_back(Pt{n * 3.0, -50});
    return o;
}

// A random polygon: random radii around a centre, with repeated points.
inline Outline random_polygon(int n, std::mt19937& rng, bool duplicates) {
    std::uniform_real_distribution<double> r(100, 1000), d(0, 1);
    Outline o(1);
    for (int i = 0; i < n; ++i) {
        double const a = 2 * pi * (i + d(rng)) / n, rr = r(rng);
        Pt p{rr * std::cos(a), rr * std::sin(a)};
        if (duplicates && !o[0].empty() && d(rng) < 0.2) p = o[0].back();
        o[0].push_back(p);
    }
    return o;
}

// Random points anywhere in a box: long edges with many crossings.
inline Outline random_tangle(int n, std::mt19937& rng) {
    std::uniform_real_distribution<double> c(-500, 500);
    Outline o(1);
    for (int i = 0; i < n; ++i) o[0].push_back(Pt{c(rng), c(rng)});
    return o;
}

// Small integer grids: collinear overlaps, shared vertices and duplicates.
inline Outline grid_fuzz(std::mt19937& rng, int grid, int max_points) {
    std::uniform_int_distribution<int> ncont(1, 3), npts(3, max_points), coord(0, grid);
    Outline o(ncont(rng));
    for (auto& c : o) {
        int const n = npts(rng);
        for (int i = 0; i < n; ++i) {
            Pt p{double(coord(rng)), double(coord(rng))};
            if (!c.empty() && rng() % 5 == 0) p = c.back();
            c.push_back(p);
        }
    }
    return o;
}

}  // namespace outline_families
