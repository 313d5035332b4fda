// Selectors: the 2D hit tests per mode over ten-point polylines, the polygon
// mode's sweep against an all-pairs segment test, the 3D crossing test of
// segments against a plain Liang-Barsky loop, and geo store appends against
// std::vector::push_back.

#include "mapstore14/GeoInfoData.h"
#include "pick3d14/Select3dRenderer.h"
#include "select/Polygon_Wings.h"
#include "select/Selection_Tests.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<PX_Point> random_points(int n, unsigned seed, float size)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> c(0.0f, size);
    std::vector<PX_Point> p(static_cast<size_t>(n));
    for (PX_Point& q : p)
        q = {c(rng), c(rng), c(rng)};
    return p;
}

constexpr int Lines = 100000;

void BM_Proximity(benchmark::State& state)
{
    auto const p = random_points(Lines * 10, 1, 1000.0f);
    for (auto _ : state)
        for (int i = 0; i < Lines; ++i)
            benchmark::DoNotOptimize(prox_test_polyline(PX_Point{500, 500, 0}, 20.0f, 10, p.data() + 10 * i));
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_Proximity)->Unit(benchmark::kMillisecond);

void BM_Area(benchmark::State& state)
{
    auto const p = random_points(Lines * 10, 2, 1000.0f);
    PX_Int_Rectangle const r{400, 600, 400, 600};
    for (auto _ : state)
        for (int i = 0; i < Lines; ++i)
            benchmark::DoNotOptimize(area_test_polyline(r, 10, p.data() + 10 * i, true));
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_Area)->Unit(benchmark::kMillisecond);

// A star-shaped region of n points around (cx, cy).
std::vector<PX_Point> star(int n, float cx, float cy, float r)
{
    std::vector<PX_Point> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        float const a = 6.2831853f * float(i) / float(n);
        float const rr = r * (i % 2 == 0 ? 1.0f : 0.6f);
        p[static_cast<size_t>(i)] = {cx + rr * std::cos(a), cy + rr * std::sin(a), 0};
    }
    return p;
}

void BM_PolygonMode(benchmark::State& state)
{
    auto const region = star(10, 500, 500, 200);
    wing** rw = nullptr;
    int const rc = create_wings(10, region.data(), true, 1, &rw);
    auto const p = random_points(Lines * 10, 3, 1000.0f);
    for (auto _ : state)
        for (int i = 0; i < Lines; ++i) {
            wing** pw = nullptr;
            int const pc = create_wings(10, p.data() + 10 * i, false, 2, &pw);
            benchmark::DoNotOptimize(intersect_wings(pc, pw, rc, rw, false));
            free_wings(pc, pw);
        }
    free_wings(rc, rw);
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_PolygonMode)->Unit(benchmark::kMillisecond);

// Region of range(0) points against a primitive of range(1) points that does
// not meet it (the worst case for both methods).
void BM_Sweep(benchmark::State& state)
{
    int const n = static_cast<int>(state.range(0)), m = static_cast<int>(state.range(1));
    auto const region = star(n, 500, 500, 100);
    auto const line = star(m, 500, 500, 400);
    for (auto _ : state) {
        wing** rw = nullptr;
        wing** pw = nullptr;
        int const rc = create_wings(n, region.data(), true, 1, &rw);
        int const pc = create_wings(m, line.data(), false, 2, &pw);
        benchmark::DoNotOptimize(intersect_wings(pc, pw, rc, rw, false));
        free_wings(pc, pw);
        free_wings(rc, rw);
    }
}
BENCHMARK(BM_Sweep)->Args({100, 1000})->Args({10, 10});

void BM_AllPairs(benchmark::State& state)
{
    int const n = static_cast<int>(state.range(0)), m = static_cast<int>(state.range(1));
    auto const region = star(n, 500, 500, 100);
    auto const line = star(m, 500, 500, 400);
    for (auto _ : state) {
        bool met = false;
        for (int i = 0; i < n && !met; ++i)
            for (int k = 0; k + 1 < m && !met; ++k)
                met = intersect_2d_line_segments(&region[static_cast<size_t>(i)],
                                                  &region[static_cast<size_t>((i + 1) % n)],
                                                  &line[static_cast<size_t>(k)], &line[static_cast<size_t>(k + 1)],
                                                  nullptr) != 0;
        benchmark::DoNotOptimize(met);
    }
}
BENCHMARK(BM_AllPairs)->Args({100, 1000})->Args({10, 10});

constexpr int Segments = 1000000;

bool count_hit(void* data, Selection3DHitData*)
{
    ++*static_cast<long*>(data);
    return false;
}

void BM_Crossing3D(benchmark::State& state)
{
    std::vector<PX_Point_D> p(static_cast<size_t>(2 * Segments));
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> c(0.0, 1000.0);
    for (PX_Point_D& q : p)
        q = {c(rng), c(rng), c(rng)};
    PX_Pointer<Select3dRenderer> s(new Select3dRenderer());
    long hits = 0;
    Selection3DSetupData setup{};
    setup.x_min = 400;
    setup.x_max = 600;
    setup.y_min = 400;
    setup.y_max = 600;
    setup.user_data = &hits;
    setup.callback = &count_hit;
    setup.mode = 1;
    setup.find_all = true;
    Selection3DSetup(s.get(), &setup);
    for (auto _ : state)
        for (int i = 0; i < Segments; ++i)
            s->processVecCrossing(&p[static_cast<size_t>(2 * i)], false);
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * Segments);
}
BENCHMARK(BM_Crossing3D)->Unit(benchmark::kMillisecond);

void BM_LiangBarsky(benchmark::State& state)
{
    std::vector<PX_Point_D> p(static_cast<size_t>(2 * Segments));
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> c(0.0, 1000.0);
    for (PX_Point_D& q : p)
        q = {c(rng), c(rng), c(rng)};
    for (auto _ : state) {
        long hits = 0;
        for (int i = 0; i < Segments; ++i) {
            PX_Point_D const& a = p[static_cast<size_t>(2 * i)];
            PX_Point_D const& b = p[static_cast<size_t>(2 * i + 1)];
            double t0 = 0, t1 = 1;
            double const dx = b.x - a.x, dy = b.y - a.y;
            double const pp[4] = {-dx, dx, -dy, dy}, qq[4] = {a.x - 400, 600 - a.x, a.y - 400, 600 - a.y};
            bool ok = true;
            for (int k = 0; k < 4 && ok; ++k) {
                if (pp[k] == 0) {
                    ok = qq[k] >= 0;
                } else {
                    double const t = qq[k] / pp[k];
                    if (pp[k] < 0)
                        t0 = std::max(t0, t);
                    else
                        t1 = std::min(t1, t);
                    ok = t0 <= t1;
                }
            }
            hits += ok;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * Segments);
}
BENCHMARK(BM_LiangBarsky)->Unit(benchmark::kMillisecond);

void BM_StoreAppend(benchmark::State& state)
{
    PX_DCI_Point const pt{1, 2, 3};
    for (auto _ : state) {
        GeoInfoData store;
        for (int i = 0; i < 100000; ++i)
            store.DrawPoints(PX_RGB32(5u), 1, &pt);
        benchmark::DoNotOptimize(store.points.data());
    }
}
BENCHMARK(BM_StoreAppend);

void BM_VectorPushBack(benchmark::State& state)
{
    PX_DCI_Point const pt{1, 2, 3};
    for (auto _ : state) {
        std::vector<_DciPoint> v;
        for (int i = 0; i < 100000; ++i)
            v.push_back(_DciPoint{PX_RGB32(5u), pt});
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_VectorPushBack);

}  // namespace

BENCHMARK_MAIN();
