// The software z-buffer's one-pixel polylines: lines per second and megapixels
// per second by direction class (horizontal, x-major, y-major, 45 degrees),
// masked, with depth, Gouraud and anti-aliased, beside a plain Bresenham loop
// and a memset bound written here and, where pixman is installed (a
// benchmark-only peer), pixman's rasteriser over thin trapezoids.
#include "SZB_Bench_Stage.h"

#include "softraster/SZB_Polyline.h"

#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Rendition.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef PEXAL_BENCH_WITH_PIXMAN
#include <pixman.h>
#endif

namespace {

int const Side = 1024;

// The direction classes: end point of a line from (0, 0).
enum Class { Horizontal, X_Major, Y_Major, Diagonal };
PX_DCI_Point end_of(Class c)
{
    switch (c) {
    case Horizontal: return {Side - 1, 0, 1000};
    case X_Major: return {Side - 1, Side / 3, 1000};
    case Y_Major: return {Side / 3, Side - 1, 1000};
    default: return {Side - 1, Side - 1, 1000};
    }
}

void report(benchmark::State& state, long pixels)
{
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    count_megapixels(state, pixels);
}

// Every class walks Side pixels along its major axis.
long length(Class) { return long(Side); }

template <class Draw>
void run(benchmark::State& state, SZB_Bench_Stage& s, PX_Rendition& r, Class c, Draw draw)
{
    PX_DCI_Point const p[2] = {{0, 0, 0}, end_of(c)};
    for (auto _ : state)
        draw(s.z.get(), &r, p);
    report(state, length(c));
}

void BM_Line_C24(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, true, 0, {{L"Use Mask", false}});
    PX_Rendition r(s.z.get());
    PX_RGB32 const colour(200, 100, 50);
    run(state, s, r, Class(state.range(0)), [&](Software_Z_Buffer* z, PX_Rendition const* rr, PX_DCI_Point const* p) {
        SZB_DCI_Polyline_C24_Z00_C(z, rr, 2, p, &colour, true);
    });
}
BENCHMARK(BM_Line_C24)->DenseRange(0, 3);

void BM_Line_C08(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, false, 0, {{L"Use Mask", false}});
    PX_Rendition r(s.z.get());
    run(state, s, r, Class(state.range(0)), [&](Software_Z_Buffer* z, PX_Rendition const* rr, PX_DCI_Point const* p) {
        SZB_DCI_Polyline_C08_Z00_U(z, rr, 2, p);
    });
}
BENCHMARK(BM_Line_C08)->DenseRange(0, 3);

void BM_Line_Masked(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, true, 0, {{L"Use Mask", true}});
    PX_Rendition r(s.z.get());
    PX_Point const all[4] = {{-1, -1, 0}, {Side + 1.0f, -1, 0}, {Side + 1.0f, Side + 1.0f, 0}, {-1, Side + 1.0f, 0}};
    r.set_complex_clip(PX_Contour_Set(4, all, true));
    PX_RGB32 const colour(200, 100, 50);
    run(state, s, r, Class(state.range(0)), [&](Software_Z_Buffer* z, PX_Rendition const* rr, PX_DCI_Point const* p) {
        SZB_DCI_Polyline_C24M_Z00_C(z, rr, 2, p, &colour, true);
    });
}
BENCHMARK(BM_Line_Masked)->DenseRange(0, 3);

void BM_Line_Z16(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, true, 1, {{L"Use Mask", false}});
    PX_Rendition r(s.z.get());
    PX_RGB32 const colour(200, 100, 50);
    run(state, s, r, Class(state.range(0)), [&](Software_Z_Buffer* z, PX_Rendition const* rr, PX_DCI_Point const* p) {
        SZB_DCI_Polyline_C24_Z16_C(z, rr, 2, p, &colour, true);
    });
}
BENCHMARK(BM_Line_Z16)->DenseRange(0, 3);

void BM_Line_Gouraud(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, true, 0, {{L"Use Mask", false}});
    PX_Rendition r(s.z.get());
    PX_RGB32 const colours[2] = {PX_RGB32(200, 0, 50), PX_RGB32(0, 200, 150)};
    run(state, s, r, Class(state.range(0)), [&](Software_Z_Buffer* z, PX_Rendition const* rr, PX_DCI_Point const* p) {
        SZB_DCI_Polyline_C24_Z00_G(z, rr, 2, p, colours);
    });
}
BENCHMARK(BM_Line_Gouraud)->DenseRange(0, 3);

void BM_Line_Antialiased(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, true, 0, {{L"Use Mask", false}});
    PX_Rendition r(s.z.get());
    PX_RGB32 const colour(200, 100, 50);
    run(state, s, r, Class(state.range(0)), [&](Software_Z_Buffer* z, PX_Rendition const* rr, PX_DCI_Point const* p) {
        SZB_DCI_Polyline_C24_Z00_C_AA3(z, rr, 2, p, &colour, true, true);
    });
}
BENCHMARK(BM_Line_Antialiased)->DenseRange(0, 3);

// A plain Bresenham loop over a bare 32-bit buffer: the reference for lines.
void BM_Bresenham(benchmark::State& state)
{
    std::vector<uint32_t> buffer(size_t(Side) * Side);
    PX_DCI_Point const e = end_of(Class(state.range(0)));
    for (auto _ : state) {
        int x = 0, y = 0;
        int const dx = e.x, dy = e.y;
        int error = dx - dy;
        for (;;) {
            buffer[size_t(y) * Side + size_t(x)] = 0xFFC86432u;
            if (x == e.x && y == e.y)
                break;
            int const twice = 2 * error;
            if (twice > -dy) {
                error -= dy;
                ++x;
            }
            if (twice < dx) {
                error += dx;
                ++y;
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    report(state, Side);
}
BENCHMARK(BM_Bresenham)->DenseRange(0, 3);

// The bound of a horizontal run: memset of one row of 32-bit pixels.
void BM_Memset_Row(benchmark::State& state)
{
    std::vector<uint32_t> row(Side);
    for (auto _ : state) {
        std::memset(row.data(), 0x7F, row.size() * 4);
        benchmark::DoNotOptimize(row.data());
    }
    report(state, Side);
}
BENCHMARK(BM_Memset_Row);

#ifdef PEXAL_BENCH_WITH_PIXMAN
// An anti-aliased line as pixman sees it: a thin trapezoid rasterised into
// an 8-bit coverage image.
void BM_Pixman_Trapezoid(benchmark::State& state)
{
    std::vector<uint32_t> bits(size_t(Side) * Side / 4);
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8, Side, Side, bits.data(), Side);
    PX_DCI_Point const e = end_of(Class(state.range(0)));
    // Kept two pixels off the image's sides: the rasteriser does not clip.
    pixman_fixed_t const w = pixman_double_to_fixed(0.5), x0 = pixman_int_to_fixed(2),
                         x1 = pixman_int_to_fixed(std::min(e.x, Side - 5) + 2);
    pixman_line_fixed_t const left{{x0 - w, 0}, {x1 - w, pixman_int_to_fixed(e.y)}};
    pixman_line_fixed_t const right{{x0 + w, 0}, {x1 + w, pixman_int_to_fixed(e.y)}};
    pixman_trapezoid_t const trapezoid{0, pixman_int_to_fixed(e.y), left, right};
    for (auto _ : state)
        pixman_rasterize_trapezoid(image, &trapezoid, 0, 0);
    pixman_image_unref(image);
    report(state, Side);
}
BENCHMARK(BM_Pixman_Trapezoid)->DenseRange(1, 3);
#endif

}  // namespace

BENCHMARK_MAIN();
