// Texel conversions and noise against plain baselines: Float32ToFloat16 and
// FloatToFormat against Imath's half (which rounds), Noise3D and PerlinNoise
// against a plain improved-noise function.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"
#include "vrx/devices/Resources/Procedural/Noise.h"

#ifdef CG_HAVE_IMATH
#include <Imath/half.h>
#endif

using namespace VRX::Devices;
using VRX::vec3;
using VRX::vec4;

namespace {

std::vector<float> Values(size_t n) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = std::ldexp(static_cast<float>(i % 977) / 977.0f, static_cast<int>(i % 24) - 16);
    return v;
}

void BM_Float32ToFloat16(benchmark::State& state) {
    const std::vector<float> v = Values(4096);
    for (auto _ : state)
        for (float f : v) benchmark::DoNotOptimize(AFormatConvertor::Float32ToFloat16(f));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * v.size()));
}
BENCHMARK(BM_Float32ToFloat16);

#ifdef CG_HAVE_IMATH
void BM_ImathHalf(benchmark::State& state) {
    const std::vector<float> v = Values(4096);
    for (auto _ : state)
        for (float f : v) benchmark::DoNotOptimize(Imath::half(f).bits());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * v.size()));
}
BENCHMARK(BM_ImathHalf);
#endif

void BM_FloatToFormat(benchmark::State& state) {
    const std::vector<float> v = Values(4096);
    const auto format = static_cast<EFormat>(state.range(0));
    char texel[16];
    for (auto _ : state)
        for (size_t i = 0; i + 4 <= v.size(); i += 4) {
            vec4<float> c{v[i], v[i + 1], v[i + 2], v[i + 3]};
            AFormatConvertor::FloatToFormat(c, format, texel, sizeof texel);
            benchmark::DoNotOptimize(texel);
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * v.size() / 4));
}
BENCHMARK(BM_FloatToFormat)
    ->Arg(VRX::Objects::EFORMAT_R8G8B8A8_UNORM)
    ->Arg(VRX::Objects::EFORMAT_R16G16B16A16_FLOAT)
    ->Arg(VRX::Objects::EFORMAT_R32G32B32A32_FLOAT);

// A plain improved-noise function as the baseline.
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
double Lerp(double t, double a, double b) { return a + t * (b - a); }
double Grad(int hash, double x, double y, double z) {
    const int h = hash & 15;
    const double u = h < 8 ? x : y, v = h < 4 ? y : h == 12 || h == 14 ? x : z;
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}
double PlainNoise(double x, double y, double z) {
    const int* p = PERLIN_NOISE_TABLE;
    const int X = static_cast<int>(std::floor(x)) & 255, Y = static_cast<int>(std::floor(y)) & 255,
              Z = static_cast<int>(std::floor(z)) & 255;
    x -= std::floor(x);
    y -= std::floor(y);
    z -= std::floor(z);
    const double u = Fade(x), v = Fade(y), w = Fade(z);
    const int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z, B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
    return Lerp(w,
                Lerp(v, Lerp(u, Grad(p[AA], x, y, z), Grad(p[BA], x - 1, y, z)),
                     Lerp(u, Grad(p[AB], x, y - 1, z), Grad(p[BB], x - 1, y - 1, z))),
                Lerp(v, Lerp(u, Grad(p[AA + 1], x, y, z - 1), Grad(p[BA + 1], x - 1, y, z - 1)),
                     Lerp(u, Grad(p[AB + 1], x, y - 1, z - 1), Grad(p[BB + 1], x - 1, y - 1, z - 1))));
}

template <class F>
void NoiseLoop(benchmark::State& state, F f) {
    InitNoise();
    for (auto _ : state)
        for (int i = 0; i < 1024; ++i) {
            const float t = static_cast<float>(i) * 0.173f;
            benchmark::DoNotOptimize(f(vec3<float>{t, t * 0.71f + 3.1f, t * 0.37f - 7.3f}));
        }
    state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_PlainImprovedNoise(benchmark::State& state) {
    NoiseLoop(state, [](const vec3<float>& q) { return PlainNoise(q.x, q.y, q.z); });
}
void BM_PerlinNoise(benchmark::State& state) { NoiseLoop(state, [](const vec3<float>& q) { return PerlinNoise(q); }); }
void BM_Noise3D(benchmark::State& state) { NoiseLoop(state, [](const vec3<float>& q) { return Noise3D(q); }); }
BENCHMARK(BM_PlainImprovedNoise);
BENCHMARK(BM_PerlinNoise);
BENCHMARK(BM_Noise3D);

}  // namespace
