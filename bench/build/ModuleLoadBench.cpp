// Cost of resolving an entry point in an already loaded module, the step every
// bundle and plug-in lookup ends in.
#include <dlfcn.h>

#include <benchmark/benchmark.h>

static void BM_DlsymLibm(benchmark::State& state) {
    void* h = dlopen("libm.so.6", RTLD_NOW);
    for (auto _ : state) benchmark::DoNotOptimize(dlsym(h, "cos"));
    dlclose(h);
}
BENCHMARK(BM_DlsymLibm);
