// Renderer framework costs: establishing a stack, dispatching an action through
// the table, and looking options up by name.

#include "Bench_Device.h"
#include "pexal/PX_Device.h"
#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Renderer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

int counter = 0;

__attribute__((noinline)) void draw_dot(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const* p,
                                        PX_RGB32 const*)
{
    counter += p->x;
    benchmark::ClobberMemory();
}

class Bench_Renderer : public PX_Renderer_Data {
public:
    Bench_Renderer(PX_Renderer_Data const* below, bool draws) : PX_Renderer_Data(below), draws(draws) {}
    int establish_configuration() override
    {
        if (draws)
            set_action<PX_Action::Draw_DCI_Dot>(&draw_dot);
        return 0;
    }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    bool draws;
};

// A device with four renderers over it; the lowest renderer draws dots.
PX_Renderer make_stack()
{
    PX_Renderer_Data* r = new Bench_Device;
    r->own_renderer_options().set_window_size(PX_Int_XY{1920, 1080});
    r->own_renderer_options().set_window_origin(PX_Int_XY{0, 0});
    for (int i = 0; i < 4; ++i) {
        r = new Bench_Renderer(r, i == 0);
        r->own_renderer_options().set_buffer_depth(24);
    }
    return PX_Renderer(r);
}

void BM_EstablishStackOfFour(benchmark::State& state)
{
    PX_Renderer stack = make_stack();
    for (auto _ : state)
        benchmark::DoNotOptimize(stack->establish_all());
}
BENCHMARK(BM_EstablishStackOfFour);

void BM_BuildAndEstablishStackOfFour(benchmark::State& state)
{
    for (auto _ : state) {
        PX_Renderer stack = make_stack();
        benchmark::DoNotOptimize(stack->establish_all());
    }
}
BENCHMARK(BM_BuildAndEstablishStackOfFour);

void BM_ActionThroughTable(benchmark::State& state)
{
    PX_Renderer stack = make_stack();
    stack->establish_all();
    PX_DCI_Point const p{1, 2, 0};
    PX_Renderer_Data const* top = stack.data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(top);
        PV_Call_Action<PX_Action::Draw_DCI_Dot>(*top, nullptr, &p, nullptr);
    }
}
BENCHMARK(BM_ActionThroughTable);

void BM_DirectCall(benchmark::State& state)
{
    PX_Renderer stack = make_stack();
    PX_DCI_Point const p{1, 2, 0};
    for (auto _ : state) {
        PX_Renderer_Data const* owner = stack.data();
        benchmark::DoNotOptimize(owner);
        draw_dot(owner, nullptr, &p, nullptr);
    }
}
BENCHMARK(BM_DirectCall);

void BM_OptionTableFind100(benchmark::State& state)
{
    PX_Option_Table table;
    std::vector<std::wstring> names;
    for (int i = 0; i < 100; ++i) {
        names.push_back(L"Option Number " + std::to_wstring(i));
        table.add(PX_Option(PX_String(names.back().c_str()), PX_Option_Enum::Global, i));
    }
    PX_String const first(names.front().c_str());
    PX_String const middle(names[50].c_str());
    PX_String const last(names.back().c_str());
    PX_String const missing(L"Not There");
    PX_String const* const keys[] = {&first, &middle, &last, &missing};
    PX_String const& key = *keys[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(table.find(key));
}
BENCHMARK(BM_OptionTableFind100)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->ArgNames({"first0_middle1_last2_missing3"});

}  // namespace
