// Cost of the bundle loader: a load of a bundle that is already loaded (find
// the file, make its reference, walk the registry, look the routine up), a full
// load and unload (mapping and unmapping the module), and the walk of a search
// path whose first pieces do not hold the bundle.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "pexal/PX_Bundle.h"

namespace fs = std::filesystem;

namespace {

wchar_t const* const probe = L"bench_probe.bundle";
wchar_t const* const routine = L"PV_Bench_Probe";

void BM_Load_Loaded_Bundle(benchmark::State& state) {
    // One use held throughout keeps the bundle mapped.
    if (PV_Load_Dynamic_Routine(probe, routine, nullptr, nullptr) == nullptr) {
        state.SkipWithError("bench_probe.bundle is not in the Frameworks folder");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(PV_Load_Dynamic_Routine(probe, routine, nullptr, nullptr));
        PV_Unload_Dynamic_Routine(probe, routine, nullptr);
    }
    PV_Unload_Dynamic_Routine(probe, routine, nullptr);
}
BENCHMARK(BM_Load_Loaded_Bundle);

void BM_Load_Unload_Cycle(benchmark::State& state) {
    for (auto _ : state) {
        void* address = PV_Load_Dynamic_Routine(probe, routine, nullptr, nullptr);
        if (address == nullptr) {
            state.SkipWithError("bench_probe.bundle did not load");
            break;
        }
        benchmark::DoNotOptimize(address);
        PV_Unload_Dynamic_Routine(probe, routine, nullptr);
    }
}
BENCHMARK(BM_Load_Unload_Cycle);

// A copy of the probe under another name in a fresh folder, found only through
// the search path after state.range(0) folders that do not hold it.
void BM_Search_Path_Walk(benchmark::State& state) {
    std::unique_ptr<wchar_t[]> frameworks(GetFrameworksPath());
    if (!frameworks) {
        state.SkipWithError("no Frameworks folder");
        return;
    }
    fs::path const folder = fs::temp_directory_path() / ("pexal_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy_file(fs::path(frameworks.get()) / "bench_probe.bundle", folder / "searched_probe.bundle",
                  fs::copy_options::overwrite_existing);
    std::wstring search;
    for (int i = 0; i < state.range(0); ++i)
        search += (folder / ("missing" + std::to_string(i))).wstring() + L";";
    search += folder.wstring();
    wchar_t const* const file = L"searched_probe.bundle";

    PV_Load_Dynamic_Routine(file, routine, search.c_str(), nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PV_Load_Dynamic_Routine(file, routine, search.c_str(), nullptr));
        PV_Unload_Dynamic_Routine(file, routine, folder.wstring().c_str());
    }
    PV_Unload_Dynamic_Routine(file, routine, folder.wstring().c_str());
    fs::remove_all(folder);
}
BENCHMARK(BM_Search_Path_Walk)->Arg(0)->Arg(4)->Arg(16);

}  // namespace
