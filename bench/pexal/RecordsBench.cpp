// Geometry record normal generation and the line type pattern registry.
#include <benchmark/benchmark.h>

#include <vector>

#include "pexal/PX_Line_Type.h"
#include "pexal/PX_Point_Set.h"

namespace {

constexpr int kTriangles = 100000;

// A wavy strip of kTriangles triangles.
std::vector<PX_Point> strip_points() {
    std::vector<PX_Point> points(kTriangles + 2);
    for (int i = 0; i < kTriangles + 2; ++i)
        points[i] = PX_Point{static_cast<float>(i / 2), static_cast<float>(i % 2), 0.01f * static_cast<float>(i % 7)};
    return points;
}

void BM_StripNormals(benchmark::State& state) {
    std::vector<PX_Point> const points = strip_points();
    std::vector<PX_Vector> const normals(points.size(), PX_Vector{0, 0, 1});
    for (auto _ : state) {
        PX_Segment_Set_Data set(static_cast<int>(points.size()), points.data(), false);
        set.set_vertex_normals(normals.data(), false);
        benchmark::DoNotOptimize(set.generate_segment_normals(2));
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_StripNormals)->Unit(benchmark::kMillisecond);

// A shell: kTriangles separate triangles over a shared grid of vertices.
void BM_ShellNormals(benchmark::State& state) {
    int const side = 317;  // 317 x 317 vertices, about 2 x 316^2 triangles
    std::vector<PX_Point> points;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            points.push_back(PX_Point{static_cast<float>(x), static_cast<float>(y), 0.01f * static_cast<float>((x * y) % 5)});
    std::vector<int> lengths, indices;
    for (int y = 0; y + 1 < side && static_cast<int>(lengths.size()) < kTriangles; ++y)
        for (int x = 0; x + 1 < side && static_cast<int>(lengths.size()) < kTriangles; ++x) {
            int const a = y * side + x;
            indices.insert(indices.end(), {a, a + 1, a + side});
            lengths.push_back(3);
            if (static_cast<int>(lengths.size()) < kTriangles) {
                indices.insert(indices.end(), {a + 1, a + side + 1, a + side});
                lengths.push_back(3);
            }
        }
    std::vector<PX_Vector> const normals(points.size(), PX_Vector{0, 0, 1});
    for (auto _ : state) {
        PX_Complex_Segment_Set_Data set(static_cast<int>(points.size()), points.data(), false);
        set.set_vertex_normals(static_cast<int>(normals.size()), normals.data(), false);
        set.set_indices(static_cast<int>(lengths.size()), lengths.data(), indices.data(), false);
        benchmark::DoNotOptimize(set.generate_segment_normals(2));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lengths.size()));
}
BENCHMARK(BM_ShellNormals)->Unit(benchmark::kMillisecond);

constexpr int kPatterns = 10000;
constexpr int kKind = 424242;

std::vector<double> pattern(int i) { return {1.0 + 0.001 * i, -0.5, 0.0, -0.5}; }

// Registers kPatterns distinct patterns of one kind and length (the worst case
// for the registry), once per process.
void fill_registry() {
    static bool done = [] {
        for (int i = 0; i < kPatterns; ++i) {
            auto const v = pattern(i);
            PX_Line_Type_Pattern::create(v.data(), 4, kKind);
        }
        return true;
    }();
    benchmark::DoNotOptimize(done);
}

void BM_PatternRegistryFill(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPatterns; ++i) {
            auto const v = pattern(i);
            benchmark::DoNotOptimize(PX_Line_Type_Pattern::create(v.data(), 4, kKind + 1 + round));
        }
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * kPatterns);
}
BENCHMARK(BM_PatternRegistryFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PatternRegistryLookupLast(benchmark::State& state) {
    fill_registry();
    auto const v = pattern(kPatterns - 1);
    for (auto _ : state) benchmark::DoNotOptimize(PX_Line_Type_Pattern::create(v.data(), 4, kKind));
}
BENCHMARK(BM_PatternRegistryLookupLast);

void BM_PatternRegistryLookupMissing(benchmark::State& state) {
    fill_registry();
    double const v[] = {-7.0, 0.0};  // never registered: a full search, then an insertion
    int round = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PX_Line_Type_Pattern::create(v, 2, -(++round)));
}
BENCHMARK(BM_PatternRegistryLookupMissing)->Iterations(1000);

}  // namespace
