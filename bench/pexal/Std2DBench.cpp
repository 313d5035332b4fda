// The 2D routines: guard and window clipping of thin polylines, the breakdown
// of dashed wide polylines, and the cutting of triangle strips that cross the
// window, each drawn down to counting device actions.
#include "pexal/PV_Standard_2D.h"
#include "Bench_Device.h"
#include "pexal/PX_Device.h"
#include "pexal/PX_Rendition.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

long g_calls = 0;
void count_dc_line(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*) { ++g_calls; }
void count_dci_line(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*) { ++g_calls; }
void count_dc_polygon(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*) { ++g_calls; }
void count_dci_polygon(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*)
{
    ++g_calls;
}
void count_dc_dot(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_RGB32 const*) { ++g_calls; }

struct Setup {
    PX_Pointer<Bench_Device> device{new Bench_Device()};
    PX_Rendition rendition{static_cast<PX_Renderer_Data const*>(nullptr)};

    Setup()
    {
        device->own_renderer_options().set_window_size(PX_Int_XY{1000, 1000});
        device->establish_all();
        device->set_action<PX_Action::Draw_DC_Polyline>(count_dc_line);
        device->set_action<PX_Action::Draw_DCI_Polyline>(count_dci_line);
        device->set_action<PX_Action::Draw_DC_Polytriangle>(count_dc_line);
        device->set_action<PX_Action::Draw_DCI_Polytriangle>(count_dci_line);
        device->set_action<PX_Action::Draw_DC_Polygon>(count_dc_polygon);
        device->set_action<PX_Action::Draw_DCI_Polygon>(count_dci_polygon);
        device->set_action<PX_Action::Draw_DC_Dot>(count_dc_dot);
        rendition = PX_Rendition(device.get());
    }
};

// Points scattered over three times the window, so most segments cross it.
std::vector<PX_Point> scattered(int n)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-1000.0f, 2000.0f);
    std::vector<PX_Point> p(n);
    for (auto& q : p)
        q = PX_Point{d(rng), d(rng), 0};
    return p;
}

void BM_ThinPolylineCrossingTheWindow(benchmark::State& state)
{
    Setup s;
    auto const p = scattered(static_cast<int>(state.range(0)));
    for (auto _ : state)
        PV_Standard_Draw_2D_Polyline(s.device.get(), &s.rendition, static_cast<int>(p.size()), p.data());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ThinPolylineCrossingTheWindow)->Arg(64)->Arg(4096);

void BM_DashedWidePolyline(benchmark::State& state)
{
    Setup s;
    s.rendition.set_line_pattern(3);
    s.rendition.writeable_line()->line_weight = 5;
    s.rendition.set_line_join(2);
    auto const p = scattered(static_cast<int>(state.range(0)));
    for (auto _ : state)
        PV_Standard_Draw_2D_Polyline(s.device.get(), &s.rendition, static_cast<int>(p.size()), p.data());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DashedWidePolyline)->Arg(16)->Arg(256);

void BM_TriangleStripCrossingTheWindow(benchmark::State& state)
{
    Setup s;
    int const n = static_cast<int>(state.range(0));
    std::vector<PX_DCI_Point> p(n);
    for (int k = 0; k < n; ++k)
        p[k] = PX_DCI_Point{-200 + 20 * k, k % 2 ? 600 : 400, 0};
    for (auto _ : state)
        PV_Standard_Draw_2DI_Polytriangle(s.device.get(), &s.rendition, n, p.data());
    state.SetItemsProcessed(state.iterations() * (n - 2));
}
BENCHMARK(BM_TriangleStripCrossingTheWindow)->Arg(64)->Arg(1024);

} // namespace
