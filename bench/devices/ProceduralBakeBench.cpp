// Procedural bakes on the recording device (a 1024 x 1024 plane, a 512 cube
// and a 128^3 volume of improved noise, never cached) at 1, 4 and 16 worker
// threads, against a plain single-threaded loop of Evaluate and
// FloatToFormat over the same texels.

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <vector>

#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/Resources/Bitmaps/ProceduralTexture.h"
#include "vrx/devices/Resources/Procedural/Noise.h"
#include "vrx/devices/Resources/Procedural/TextureFunction.h"
#include "vrx/devices/system/Sys.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using cgtest::RecordingVirtualDevice;
using VRX::mat4;
using VRX::vec3;
using VRX::vec4;

namespace {

// Improved noise in all four channels; cannot be keyed, so every bake bakes.
class NoiseFunction : public ATextureFunction {
public:
    explicit NoiseFunction(int dimension) : ATextureFunction(L"Noise", dimension) {}
    vec4<float> Evaluate(const vec3<float>& p) const override {
        const float n = 0.5f + 0.5f * PerlinNoise({p.x * 8.0f, p.y * 8.0f, p.z * 8.0f});
        return {n, n * 0.5f, 1.0f - n, 1.0f};
    }
    bool CreateKey(StringBuilder&) const override { return false; }
};

struct Scope {
    Scope() {
        Sys::Initialize();
        RecordingVirtualDevice::Register(L"RecordingDevice");
        ACreationParameters p(nullptr, Intern(L"RecordingDevice"));
        device = static_cast<RecordingVirtualDevice*>(Sys::CreateVirtualDevice(&p));
        device->mRecording = false;
        device->TestCaps().SupportAll(true);
    }
    ~Scope() {
        while (Sys::Shutdown() > 0) {
        }
    }
    RecordingVirtualDevice* device;
};

// args: kind (0 plane, 1 cube, 2 volume), threads
void Bake(benchmark::State& state) {
    Scope scope;
    const int kind = static_cast<int>(state.range(0));
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                static_cast<size_t>(state.range(1)));
    const int dimension = kind == 1 ? ATextureFunction::eCube : kind == 2 ? ATextureFunction::eVolume : 0;
    AutoPtr<NoiseFunction> f(new NoiseFunction(dimension));
    const vec3<int> size = kind == 0 ? vec3<int>{1024, 1024, 1} : kind == 1 ? vec3<int>{512, 512, 1}
                                                                              : vec3<int>{128, 128, 128};
    ProceduralTextureData data(f, size, 0, true, EFORMAT_R8G8B8A8_UNORM);
    data.mMipLevels = 1;
    for (auto _ : state) {
        mat4<float> m = mat4<float>::Identity();
        AutoPtr<ASimpleTexture> t = BuildProceduralTexture(*scope.device, data, m);
        benchmark::DoNotOptimize(t.Get());
    }
    const long texels = static_cast<long>(size.x) * size.y * (kind == 1 ? 6 : size.z);
    state.SetItemsProcessed(state.iterations() * texels);
}
BENCHMARK(Bake)
    ->ArgsProduct({{0, 1, 2}, {1, 4, 16}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The plain loop over a 1024 x 1024 plane on one thread.
void PlainLoop(benchmark::State& state) {
    AutoPtr<NoiseFunction> f(new NoiseFunction(0));
    std::vector<char> texels(1024 * 1024 * 4);
    for (auto _ : state) {
        char* out = texels.data();
        for (int r = 0; r < 1024; ++r)
            for (int c = 0; c < 1024; ++c) {
                vec4<float> colour = f->Evaluate({(c + 0.5f) / 1024.0f, 1.0f - (r + 0.5f) / 1024.0f, 0.5f});
                AFormatConvertor::FloatToFormat(colour, EFORMAT_R8G8B8A8_UNORM, out, 4);
                out += 4;
            }
        benchmark::DoNotOptimize(texels.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
