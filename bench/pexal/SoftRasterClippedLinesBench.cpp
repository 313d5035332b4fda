// The software z-buffer's clipped polylines of integer and double points:
// polylines that cross the window against the same visible pixels handed over
// as inside runs (the clipping overhead), and 2DD forwarding per point against
// the 2DI member alone.
#include "SZB_Bench_Stage.h"

#include "softraster/SZB_Polyline.h"

#include "pexal/PX_Rendition.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

int const Side = 1024;

// Range 0: inside run; 1: the same visible pixels of a segment crossing the
// window on both sides. Argument 1 selects x-major (0) or y-major (1).
void BM_Clipped_Gouraud_Z16(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, true, 1, {{L"Enable Tiling", true}});
    PX_Rendition r(s.z.get());
    bool const crossing = state.range(0) == 1, steep = state.range(1) == 1;
    PX_DCI_Point p[2];
    if (!crossing) {
        p[0] = PX_DCI_Point{0, 0, 10};
        p[1] = steep ? PX_DCI_Point{Side / 3, Side - 1, 1000} : PX_DCI_Point{Side - 1, Side / 3, 1000};
    } else {
        p[0] = steep ? PX_DCI_Point{-Side / 6, -Side / 2, 10} : PX_DCI_Point{-Side / 2, -Side / 6, 10};
        p[1] = steep ? PX_DCI_Point{Side / 2, 3 * Side / 2, 1000} : PX_DCI_Point{3 * Side / 2, Side / 2, 1000};
    }
    PX_RGB32 const colours[2] = {PX_RGB32(255, 0, 0), PX_RGB32(0, 0, 255)};
    for (auto _ : state)
        SZB_2DI_Polyline_C24_Z16_G(s.z.get(), &r, 2, p, colours);
    count_megapixels(state, Side);
}
BENCHMARK(BM_Clipped_Gouraud_Z16)->ArgsProduct({{0, 1}, {0, 1}});

// 64-point polylines crossing the window: through the 2DD forwarder (range 1)
// or the 2DI member directly (range 0); points per second.
void BM_Polyline_2DD(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, true, 1, {{L"Enable Tiling", true}});
    PX_Rendition r(s.z.get());
    int const n = 64;
    std::vector<PX_Point_D> d;
    std::vector<PX_DCI_Point> i;
    for (int k = 0; k < n; ++k) {
        double const x = -100.0 + k * (Side + 200.0) / (n - 1), y = (k % 2) != 0 ? 100.0 : Side - 100.0;
        d.push_back(PX_Point_D{x, y, 100.0});
        i.push_back(PX_DCI_Point{int32_t(x), int32_t(y), 100});
    }
    bool const forward = state.range(0) == 1;
    for (auto _ : state) {
        if (forward)
            SZB_Draw_2DD_Polyline(s.z.get(), &r, n, d.data());
        else
            SZB_2DI_Polyline_C24_Z16_U(s.z.get(), &r, n, i.data());
    }
    state.counters["points/s"] = benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Polyline_2DD)->DenseRange(0, 1);

}  // namespace

BENCHMARK_MAIN();
