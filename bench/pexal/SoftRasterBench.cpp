// The software z-buffer's flat triangles: megapixels per second of a large
// square (two triangles) in RGB, dithered palette, masked RGB and depth-tested
// RGB colour, beside a memset bound and, where pixman is installed (a
// benchmark-only peer), pixman_fill and pixman_composite_trapezoids of the
// same square; then small triangles per second, with the allocations counted
// for a 64-point DC strip (expected 0).
#include "Counting_Allocator.h"
#include "SZB_Bench_Stage.h"

#include "softraster/SZB_Polytriangle.h"

#include "pexal/PX_Rendition.h"

#include <benchmark/benchmark.h>

#include <vector>

#ifdef PEXAL_BENCH_WITH_PIXMAN
#include <pixman.h>
#endif

namespace {

int const Side = 1024;

void BM_Flat_RGB(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, true, 0, {{L"Use Mask", false}});
    PX_Rendition r(s.z.get());
    auto const p = szb_square(Side, 0);
    PX_RGB32 const c(200, 100, 50);
    for (auto _ : state)
        SZB_DCI_Polytriangle_C24_Z00_C(s.z.get(), &r, 4, p.data(), &c, true);
    report_pixels(state, long(Side) * Side);
}
BENCHMARK(BM_Flat_RGB);

void BM_Flat_Dithered(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, false, 0, {{L"Use Mask", false}});
    PX_Rendition r(s.z.get());
    auto const p = szb_square(Side, 0);
    PX_RGB32 const c(200, 100, 50);
    for (auto _ : state)
        SZB_DCI_Polytriangle_C08_Z00_C(s.z.get(), &r, 4, p.data(), &c, true);
    report_pixels(state, long(Side) * Side);
}
BENCHMARK(BM_Flat_Dithered);

void BM_Flat_Masked(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, true, 0, {{L"Use Mask", true}});
    PX_Rendition r(s.z.get());
    PX_Point const clip[4] = {{-1, -1, 0}, {Side + 1.0f, -1, 0}, {Side + 1.0f, Side + 1.0f, 0}, {-1, Side + 1.0f, 0}};
    r.set_complex_clip(PX_Contour_Set(4, clip, true));
    auto const p = szb_square(Side, 0);
    PX_RGB32 const c(200, 100, 50);
    for (auto _ : state)
        SZB_DCI_Polytriangle_C24_Z00_C(s.z.get(), &r, 4, p.data(), &c, true);
    report_pixels(state, long(Side) * Side);
}
BENCHMARK(BM_Flat_Masked);

void BM_Flat_Z16(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, true, 1, {{L"Use Mask", false}});
    PX_Rendition r(s.z.get());
    auto const p = szb_square(Side, 100);
    PX_RGB32 const c(200, 100, 50);
    for (auto _ : state)
        SZB_DCI_Polytriangle_C24_Z16_C(s.z.get(), &r, 4, p.data(), &c, true);
    report_pixels(state, long(Side) * Side);
}
BENCHMARK(BM_Flat_Z16);

void BM_Memset_Bound(benchmark::State& state)
{
    memset_bound(state, Side);
}
BENCHMARK(BM_Memset_Bound);

#ifdef PEXAL_BENCH_WITH_PIXMAN
void BM_Pixman_Fill(benchmark::State& state)
{
    std::vector<uint32_t> buffer(size_t(Side) * Side);
    for (auto _ : state) {
        pixman_fill(buffer.data(), Side, 32, 0, 0, Side, Side, 0xFFC86432u);
        benchmark::DoNotOptimize(buffer.data());
    }
    report_pixels(state, long(Side) * Side);
}
BENCHMARK(BM_Pixman_Fill);

void BM_Pixman_Trapezoids(benchmark::State& state)
{
    std::vector<uint32_t> buffer(size_t(Side) * Side);
    pixman_image_t* destination =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, Side, Side, buffer.data(), Side * 4);
    pixman_color_t const colour{0xC8C8, 0x6464, 0x3232, 0xFFFF};
    pixman_image_t* source = pixman_image_create_solid_fill(&colour);
    pixman_fixed_t const side = pixman_int_to_fixed(Side);
    pixman_trapezoid_t const square{0, side, {{0, 0}, {0, side}}, {{side, 0}, {side, side}}};
    for (auto _ : state)
        pixman_composite_trapezoids(PIXMAN_OP_SRC, source, destination, PIXMAN_a8, 0, 0, 0, 0, 1, &square);
    pixman_image_unref(source);
    pixman_image_unref(destination);
    report_pixels(state, long(Side) * Side);
}
BENCHMARK(BM_Pixman_Trapezoids);
#endif

// Triangles of about 16 pixels in a 64-point DC strip; the allocations per
// strip are counted (the strip converts on the stack).
void BM_Small_Triangles(benchmark::State& state)
{
    SZB_Bench_Stage s(256, true, 1, {{L"Use Mask", false}});
    PX_Rendition r(s.z.get());
    std::vector<PX_Point> strip;
    for (int i = 0; i < 64; ++i)
        strip.push_back(PX_Point{10.0f + 3.0f * float(i / 2), (i % 2) ? 16.0f : 10.0f, 100.0f});
    PX_RGB32 const c(10, 200, 30);
    long const before = g_allocations.load();
    for (auto _ : state)
        SZB_DC_Polytriangle_C24_Z16_C(s.z.get(), &r, int(strip.size()), strip.data(), &c, true);
    state.counters["allocations/strip"] =
        double(g_allocations.load() - before) / double(state.iterations() > 0 ? state.iterations() : 1);
    state.SetItemsProcessed(int64_t(state.iterations()) * 62);
}
BENCHMARK(BM_Small_Triangles);

}  // namespace
