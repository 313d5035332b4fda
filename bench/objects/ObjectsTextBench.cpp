// Mutable strings, string builders, UTF-8 conversion and locale lookups.

#include <benchmark/benchmark.h>

#include "vrx/objects/GridLocaleStrategy.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/StringBuilder.h"

using namespace VRX::Objects;

// KString has no slack: every append beyond the text copies it.
static void BM_KStringAppend(benchmark::State& state)
{
    const int pieces = static_cast<int>(state.range(0));
    for (auto _ : state) {
        KString s;
        for (int i = 0; i < pieces; ++i)
            s += L"piece";
        benchmark::DoNotOptimize(s.GetLen());
    }
    state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_KStringAppend)->Arg(10)->Arg(100)->Arg(1000);

static void BM_StringBuilderAppend(benchmark::State& state)
{
    const int pieces = static_cast<int>(state.range(0));
    for (auto _ : state) {
        StringBuilder b;
        for (int i = 0; i < pieces; ++i)
            b.Add(L"piece");
        benchmark::DoNotOptimize(b.Length());
    }
    state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_StringBuilderAppend)->Arg(10)->Arg(100)->Arg(1000);

static void BM_StringBuilderNumbers(benchmark::State& state)
{
    for (auto _ : state) {
        StringBuilderA b;
        for (int i = 0; i < 100; ++i)
            b.Add(static_cast<float>(i) * 0.25f);
        benchmark::DoNotOptimize(b.Length());
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_StringBuilderNumbers);

static void BM_FromUTF8(benchmark::State& state)
{
    const char* text = "Stra\xC3\x9F" "e 12, M\xC3\xBCnchen \xE2\x82\xAC 42";
    for (auto _ : state) {
        KString s;
        s.FromUTF8(text);
        benchmark::DoNotOptimize(s.GetLen());
    }
}
BENCHMARK(BM_FromUTF8);

// Lookups of existing locales take only the shared lock.
static void BM_FindLocaleExisting(benchmark::State& state)
{
    GridLocaleStrategy* grid = GridLocaleStrategy::Create();
    for (int i = 0; i < 64; ++i)
        grid->FindLocale({i * 10000.0, 0, 0});
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid->FindLocale({(i & 63) * 10000.0 + 17.0, 3.0, -2.0}));
        ++i;
    }
    grid->Delete();
}
BENCHMARK(BM_FindLocaleExisting)->Threads(1)->Threads(4);
