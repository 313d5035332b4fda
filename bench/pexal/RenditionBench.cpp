// Rendition costs on the drawing path: a per-primitive rendition change (copy
// on write of the net body and one attribute record) and selector hit
// collection.

#include "Bench_Device.h"
#include "pexal/PX_Device.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Selector.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int Primitives = 1000000;

// Each primitive derives its own rendition from the picture's rendition and
// changes one colour: the net body and the colour record are copied. Argument:
// 1 with a renderer (palette matching of 256 recurring colours), 0 without.
void BM_Rendition_Colour_Per_Primitive(benchmark::State& state)
{
    PX_Pointer<Bench_Device> device(new Bench_Device());
    device->own_renderer_options().set_window_size(PX_Int_XY{640, 480});
    device->establish_all();
    PX_Rendition const picture(state.range(0) != 0 ? device.get() : nullptr);
    uint32_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < Primitives; ++i) {
            PX_Rendition primitive = picture;
            primitive.set_front_color(PX_RGB32(0xFF000000u | static_cast<uint32_t>(i & 0xFF)));
            sum += primitive.colors().front.rgb.value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Primitives);
}
BENCHMARK(BM_Rendition_Colour_Per_Primitive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same with an attribute record written through the modify step (the line
// weight of a wide line) and a setter that compares first (the line pattern).
void BM_Rendition_Line_Per_Primitive(benchmark::State& state)
{
    PX_Rendition const picture(static_cast<PX_Renderer_Data const*>(nullptr));
    int64_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < Primitives; ++i) {
            PX_Rendition primitive = picture;
            primitive.writeable_line()->line_weight = 1 + (i & 7);
            primitive.set_line_pattern(i & 31);
            sum += primitive.line().line_weight;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Primitives);
}
BENCHMARK(BM_Rendition_Line_Per_Primitive)->Unit(benchmark::kMillisecond);

class Bench_Selector : public PX_Selector_Data {
public:
    Bench_Selector() { set_action<PX_Action::Draw_DCI_Polyline>(&hit_test); }
    int establish_configuration() override { return 0; }

    static void hit_test(PX_Renderer_Data const* owner, PX_Rendition const*, int count, PX_DCI_Point const* points)
    {
        auto* s = static_cast<Bench_Selector*>(const_cast<PX_Renderer_Data*>(owner));
        if (count < 2 || points[0].x % s->hit_every != 0)
            return;
        s->hit = true;
        s->proximity = static_cast<float>((points[0].x * 7919) % 1000);
    }
    int hit_every = 1;
};

// 1e5 primitives under 1000 key paths; arguments: one primitive in n hits,
// nearest only.
void BM_Selector_Hit_Collection(benchmark::State& state)
{
    constexpr int Count = 100000;
    PX_Pointer<Bench_Selector> selector(new Bench_Selector());
    selector->hit_every = static_cast<int>(state.range(0));
    selector->nearest_only = state.range(1) != 0;
    std::vector<int> keys(1000);
    PX_Selector_Item item;
    int64_t items = 0;
    for (auto _ : state) {
        selector->begin_picture(nullptr);
        for (int i = 0; i < Count; ++i) {
            if (i % 100 == 0)
                selector->set_selection_key(&keys[static_cast<size_t>(i / 100)], 0);
            PX_DCI_Point const line[2] = {{i, 0, 0}, {i + 1, 1, 0}};
            selector->begin_primitive();
            PV_Call_Action<PX_Action::Draw_DCI_Colorized_Polyline>(*selector, nullptr, 2, line, nullptr, true);
            selector->end_primitive();
        }
        while (selector->show_next_selection_item(&item))
            ++items;
    }
    benchmark::DoNotOptimize(items);
    state.SetItemsProcessed(state.iterations() * Count);
    state.counters["items"] = static_cast<double>(items) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Selector_Hit_Collection)
    ->Args({100, 0})
    ->Args({1, 1})
    ->Args({10, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
