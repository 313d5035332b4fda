// Effects' hot paths: pushing a 40-parameter effect's values on the first
// draw of an instance against a repeated draw of the same unchanged instance
// (goal: the repeat costs at most a quarter), and a cached derived matrix of
// the draw context against a plain 4x4 product (goal: at most half).

#include <benchmark/benchmark.h>

#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/objects/primitives/ADevMatrix.h"
#include "vrx/objects/primitives/SharedMatrix.h"

using namespace VRX::Devices;
using namespace VRX::Objects;

namespace {

// A target that takes every value and keeps nothing.
class NullTarget : public IParameterActivationTarget {
public:
    void ActivateBool(P, const bool& v) override { benchmark::DoNotOptimize(v); }
    void ActivateBoolArray(P, const bool*, unsigned int) override {}
    void ActivateInt(P, const int& v) override { benchmark::DoNotOptimize(v); }
    void ActivateIntArray(P, const int*, unsigned int) override {}
    void ActivateFloat(P, const float& v) override { benchmark::DoNotOptimize(v); }
    void ActivateFloatArray(P, const float*, unsigned int) override {}
    void ActivateFloat2(P, const VRX::vec2<float>&) override {}
    void ActivateFloat2Array(P, const VRX::vec2<float>*, unsigned int) override {}
    void ActivateFloat3(P, const VRX::vec3<float>&) override {}
    void ActivateFloat3Array(P, const VRX::vec3<float>*, unsigned int) override {}
    void ActivateFloat4(P, const VRX::vec4<float>& v) override { benchmark::DoNotOptimize(v); }
    void ActivateFloat4Array(P, const VRX::vec4<float>*, unsigned int) override {}
    void ActivateMatrix(P, const VRX::mat4<float>& m) override { benchmark::DoNotOptimize(m); }
    void ActivateMatrixArray(P, const VRX::mat4<float>*, unsigned int) override {}
    void ActivateTexture(P, IBaseRaster*, bool, bool) override {}
    void ActivateTextureArray(P, IBaseRaster**, bool*, bool*, int) override {}
    void ActivateSampler(P, ASamplerState*) override {}
    void ActivateLightArray(P, ActivationLight*, unsigned int) override {}
    void ActivateStruct(P, void*, unsigned int, unsigned int) override {}
};

struct FortyParameters {
    FortyParameters() : effect(new cgtest::TestEffect(nullptr)), context(new ADrawContext(nullptr)) {
        for (int i = 0; i < 40; ++i) {
            auto* p = new AParameter(Intern((L"p" + std::to_wstring(i)).c_str()), VRX::vec4<float>{}, true, false);
            p->ActivationFunction(ActivateParameterFloat4);
            p->ActivationContext(p);
            effect->AddParameter(*p);
        }
        a = effect->NewInstance();
        b = effect->NewInstance();
    }
    AutoPtr<cgtest::TestEffect> effect;
    AutoPtr<ADrawContext> context;
    AutoPtr<EffectInstance> a, b;
    NullTarget target;
};

void ActivateFirstDraw(benchmark::State& state) {
    FortyParameters f;
    bool flip = false;
    for (auto _ : state) {
        // Another instance than the last: every value is pushed.
        flip = !flip;
        benchmark::DoNotOptimize(f.effect->ActivateParameters(*f.context, flip ? *f.a : *f.b, &f.target));
    }
}
BENCHMARK(ActivateFirstDraw);

void ActivateRepeatDraw(benchmark::State& state) {
    FortyParameters f;
    f.effect->ActivateParameters(*f.context, *f.a, &f.target);
    for (auto _ : state) benchmark::DoNotOptimize(f.effect->ActivateParameters(*f.context, *f.a, &f.target));
}
BENCHMARK(ActivateRepeatDraw);

void CachedWorldView(benchmark::State& state) {
    AutoPtr<ADrawContext> context(new ADrawContext(nullptr));
    AutoPtr<SharedMatrix> world(new SharedMatrix()), view(new SharedMatrix());
    world->Matrix() = ADevMatrix::Translation({1, 2, 3});
    context->SetWorldMatrix(world);
    context->SetViewMatrix(view, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(context->WorldViewMatrix());
}
BENCHMARK(CachedWorldView);

void PlainProduct(benchmark::State& state) {
    const ADevMatrix world = ADevMatrix::Translation({1, 2, 3});
    ADevMatrix view;
    for (auto _ : state) {
        benchmark::DoNotOptimize(view);
        benchmark::DoNotOptimize(ADevMatrix::Multiply(world, view));
    }
}
BENCHMARK(PlainProduct);

}  // namespace
