// Geometry algorithms: point-array transforms by matrix type code against a plain
// loop, contour-set triangulation of several outline families, and the area
// intersection of polygons against Clipper (when available).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Matrix.h"

#ifdef PEXAL_BENCH_WITH_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace {

// ---- transforms ---------------------------------------------------------------

template <class P>
std::vector<P> random_points(int n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> d(-100, 100);
    std::vector<P> v(n);
    for (auto& p : v) p = P{decltype(p.x)(d(rng)), decltype(p.y)(d(rng)), decltype(p.z)(d(rng))};
    return v;
}

// A body whose coefficients are general but whose code selects the formula.
template <class B>
void make_body(B& b, uint32_t code) {
    b.make_identity();
    b.elements[0][0] = 1.5;
    b.elements[0][1] = 0.25;
    b.elements[1][0] = -0.5;
    b.elements[1][1] = 0.75;
    b.elements[2][2] = 2;
    b.elements[3][0] = 3;
    b.elements[3][1] = -4;
    b.elements[3][2] = 5;
    b.elements[2][3] = code >= 16 ? 0.01 : 0;
    b.type_code = code;
}

void BM_TransformSingle(benchmark::State& state) {
    uint32_t const code = uint32_t(state.range(0));
    int const n = 1000000;
    auto in = random_points<PX_Point>(n);
    std::vector<PX_Point> out(n);
    PX_Matrix_Single_Data m;
    make_body(m, code);
    for (auto _ : state) {
        m.transform(n, in.data(), out.data(), nullptr, 0.0f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_TransformSingle)->Arg(0)->Arg(1)->Arg(4)->Arg(5)->Arg(7)->Arg(9)->Arg(11)->Arg(13)->Arg(15)->Arg(31)
    ->Unit(benchmark::kMillisecond);

void BM_TransformDouble(benchmark::State& state) {
    uint32_t const code = uint32_t(state.range(0));
    int const n = 1000000;
    auto in = random_points<PX_Point_D>(n);
    std::vector<PX_Point_D> out(n);
    PX_Matrix_Double_Data m;
    make_body(m, code);
    for (auto _ : state) {
        m.transform(n, in.data(), out.data(), nullptr, 0.0f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_TransformDouble)->Arg(0)->Arg(1)->Arg(4)->Arg(7)->Arg(15)->Arg(31)->Unit(benchmark::kMillisecond);

// The plain loop: the full 4x4 product with the divide, in the points' precision.
template <class P, class T>
void plain_loop(benchmark::State& state) {
    int const n = 1000000;
    auto in = random_points<P>(n);
    std::vector<P> out(n);
    T m[4][4] = {{1.5, 0.25, 0, 0}, {-0.5, 0.75, 0, 0}, {0, 0, 2, 0.01}, {3, -4, 5, 1}};
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            T const x = in[i].x, y = in[i].y, z = in[i].z;
            T const w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
            T const r = T(1) / w;
            out[i].x = (x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0]) * r;
            out[i].y = (x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1]) * r;
            out[i].z = (x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]) * r;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
void BM_TransformPlainLoopSingle(benchmark::State& s) { plain_loop<PX_Point, float>(s); }
void BM_TransformPlainLoopDouble(benchmark::State& s) { plain_loop<PX_Point_D, double>(s); }
BENCHMARK(BM_TransformPlainLoopSingle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformPlainLoopDouble)->Unit(benchmark::kMillisecond);

// ---- outlines --------------------------------------------------------------------

typedef std::vector<std::vector<PX_Point>> Outline;

Outline convex(int n) {
    Outline o(1);
    for (int i = 0; i < n; ++i) {
        double const a = 2 * 3.14159265358979 * i / n;
        o[0].push_back(PX_Point{float(1000 * std::cos(a)), float(1000 * std::sin(a)), 0});
    }
    return o;
}

// A comb: n / 4 teeth hanging down from a bar.
Outline comb(int n) {
    int const teeth = std::max(1, n / 4);
    Outline o(1);
    auto& c = o[0];
    c.push_back({0, 0, 0});
    for (int t = 0; t < teeth; ++t) {
        float const x = float(t * 10);
        c.push_back({x + 8, 0, 0});
        c.push_back({x + 8, -100, 0});
        c.push_back({x + 10, -100, 0});
        c.push_back({x + 10, 0, 0});
    }
    c.push_back({float(teeth * 10 + 8), 0, 0});
    c.push_back({float(teeth * 10 + 8), 20, 0});
    c.push_back({0, 20, 0});
    return o;
}

// Star-shaped: alternating radii around a centre.
Outline star(int n) {
    Outline o(1);
    for (int i = 0; i < n; ++i) {
        double const a = 2 * 3.14159265358979 * i / n;
        float const r = (i & 1) ? 400.0f : 1000.0f;
        o[0].push_back(PX_Point{float(r * std::cos(a)), float(r * std::sin(a)), 0});
    }
    return o;
}

// A square with a grid of small square holes, n points in all.
Outline many_holes(int n) {
    int const holes = std::max(1, n / 4 - 1);
    int const side = int(std::ceil(std::sqrt(double(holes))));
    Outline o;
    float const size = float(side * 10 + 10);
    o.push_back({{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0}});
    for (int h = 0; h < holes; ++h) {
        float const x = float(10 + (h % side) * 10), y = float(10 + (h / side) * 10);
        o.push_back({{x, y, 0}, {x, y + 5, 0}, {x + 5, y + 5, 0}, {x + 5, y, 0}});
    }
    return o;
}

// Glyph-like: wavy outer contours with a wavy inner counter, several glyphs in a row.
Outline glyphs(int n) {
    int const per = 200;
    int const count = std::max(1, n / per);
    Outline o;
    for (int g = 0; g < count; ++g) {
        std::vector<PX_Point> outer, inner;
        for (int i = 0; i < per / 2; ++i) {
            double const a = 2 * 3.14159265358979 * i / (per / 2);
            double const r = 100 + 15 * std::sin(7 * a);
            outer.push_back(PX_Point{float(g * 300 + r * std::cos(a)), float(r * 1.4 * std::sin(a)), 0});
            double const r2 = 45 + 8 * std::sin(5 * a);
            inner.push_back(PX_Point{float(g * 300 + r2 * std::cos(-a)), float(r2 * 1.4 * std::sin(-a)), 0});
        }
        o.push_back(outer);
        o.push_back(inner);
    }
    return o;
}

// A strip with a zig-zag side that rises all the way, as along a contour line:
// the levels come in rising order, all distinct.
Outline rising(int n) {
    int const m = std::max(3, n - 2) | 1;  // ends on the left of the zig-zag
    Outline o(1);
    for (int i = 0; i < m; ++i) o[0].push_back(PX_Point{float(i % 2 ? 10 : 0), float(i) * 0.5f, 0});
    o[0].push_back(PX_Point{-50, float(m) * 0.5f, 0});
    o[0].push_back(PX_Point{-50, -10, 0});
    return o;
}

void count_triangle(PX_Point const*, PX_Point const*, PX_Point const*, void* user) { ++*static_cast<long*>(user); }

template <Outline (*Make)(int)>
void BM_Triangulate(benchmark::State& state) {
    Outline const o = Make(int(state.range(0)));
    std::vector<int> lengths;
    std::vector<PX_Point> pts;
    for (auto const& c : o) {
        lengths.push_back(int(c.size()));
        pts.insert(pts.end(), c.begin(), c.end());
    }
    long triangles = 0;
    for (auto _ : state) {
        PX_Contour_Set s(int(lengths.size()), lengths.data(), pts.data(), false);
        s->triangulate(count_triangle, &triangles);
    }
    state.SetComplexityN(int64_t(pts.size()));
    state.counters["triangles/run"] = double(triangles) / double(state.iterations());
}
// Small outlines, the most frequent calls in a drawing.
BENCHMARK_TEMPLATE(BM_Triangulate, comb)->Arg(16)->Arg(32)->Arg(63)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Triangulate, star)->Arg(16)->Arg(32)->Arg(63)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Triangulate, many_holes)->Arg(16)->Arg(32)->Arg(63)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Triangulate, convex)->RangeMultiplier(10)->Range(100, 100000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Triangulate, comb)->RangeMultiplier(10)->Range(100, 100000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Triangulate, star)->RangeMultiplier(10)->Range(100, 100000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Triangulate, many_holes)->RangeMultiplier(10)->Range(100, 100000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Triangulate, glyphs)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Triangulate, rising)->RangeMultiplier(10)->Range(100, 100000)->Complexity()->Unit(benchmark::kMillisecond);

// ---- area intersection -------------------------------------------------------------

std::vector<PX_Point> wavy(int n, double phase, double dx) {
    std::vector<PX_Point> v;
    for (int i = 0; i < n; ++i) {
        double const a = 2 * 3.14159265358979 * i / n;
        double const r = 1000 + 100 * std::sin(13 * a + phase);
        v.push_back(PX_Point{float(dx + r * std::cos(a)), float(r * std::sin(a)), 0});
    }
    return v;
}

std::vector<PX_Point_D> widened(std::vector<PX_Point> const& v) {
    std::vector<PX_Point_D> w;
    for (auto const& p : v) w.push_back(PX_Point_D{p.x, p.y, p.z});
    return w;
}

// Two wavy rings, shifted so that their outlines cross 26 times and more.
void BM_AreaIntersection(benchmark::State& state) {
    int const n = int(state.range(0));
    auto a = wavy(n, 0, 0), b = wavy(n, 1, 300);
    long contours = 0;
    for (auto _ : state) {
        PX_Contour_Set sa(n, a.data(), false), sb(n, b.data(), false);
        PX_Contour_Set r = sa.area_intersection(sb);
        contours += r.empty() ? 0 : r->contour_count;
        benchmark::DoNotOptimize(r.data());
    }
    state.SetComplexityN(n);
    state.counters["contours/run"] = double(contours) / double(state.iterations());
}
BENCHMARK(BM_AreaIntersection)->Arg(8)->Arg(16)->Arg(32)->Arg(63)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreaIntersection)->RangeMultiplier(10)->Range(100, 100000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_AreaIntersectionDouble(benchmark::State& state) {
    int const n = int(state.range(0));
    auto a = widened(wavy(n, 0, 0)), b = widened(wavy(n, 1, 300));
    for (auto _ : state) {
        PX_Contour_Set sa(n, a.data(), false), sb(n, b.data(), false);
        PX_Contour_Set r = sa.area_intersection(sb);
        benchmark::DoNotOptimize(r.data());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_AreaIntersectionDouble)->RangeMultiplier(10)->Range(100, 100000)->Complexity()->Unit(benchmark::kMillisecond);

// Union of a glyph row with itself shifted (many contours, fill rule 0).
void BM_GlyphRowUnion(benchmark::State& state) {
    Outline const o = glyphs(int(state.range(0)));
    std::vector<int> lengths;
    std::vector<PX_Point> a, b;
    for (auto const& c : o) {
        lengths.push_back(int(c.size()));
        for (auto const& p : c) {
            a.push_back(p);
            b.push_back(PX_Point{p.x + 40, p.y + 30, 0});
        }
    }
    for (auto _ : state) {
        PX_Contour_Set sa(int(lengths.size()), lengths.data(), a.data(), false);
        PX_Contour_Set sb(int(lengths.size()), lengths.data(), b.data(), false);
        PX_Contour_Set r(sa->process(PX_Contour_Operation{1}, sb.data()));
        benchmark::DoNotOptimize(r.data());
    }
    state.SetComplexityN(int64_t(a.size()));
}
BENCHMARK(BM_GlyphRowUnion)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);

#ifdef PEXAL_BENCH_WITH_CLIPPER
void BM_AreaIntersectionClipper(benchmark::State& state) {
    int const n = int(state.range(0));
    auto a = wavy(n, 0, 0), b = wavy(n, 1, 300);
    auto path = [](std::vector<PX_Point> const& v) {
        ClipperLib::Path p;
        for (auto const& q : v) p.push_back(ClipperLib::IntPoint(ClipperLib::cInt(q.x * 1000), ClipperLib::cInt(q.y * 1000)));
        return p;
    };
    ClipperLib::Path const pa = path(a), pb = path(b);
    for (auto _ : state) {
        ClipperLib::Clipper c;
        c.AddPath(pa, ClipperLib::ptSubject, true);
        c.AddPath(pb, ClipperLib::ptClip, true);
        ClipperLib::Paths out;
        c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_AreaIntersectionClipper)->Arg(8)->Arg(16)->Arg(32)->Arg(63)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreaIntersectionClipper)->RangeMultiplier(10)->Range(100, 100000)->Complexity()->Unit(benchmark::kMillisecond);
#endif

}  // namespace
