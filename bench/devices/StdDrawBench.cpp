// Standard drawing of a render item (resolution of the context's geometry
// and instance, the scheme's key update, the pass loop) against running the
// same effect passes over the same geometry directly.

#include <benchmark/benchmark.h>

#include "testing/vrx/RecordingVirtualDevice.h"
#include "testing/vrx/TestGeometry.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/draw/RenderItem.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/devices/system/Sys.h"

using namespace VRX::Devices;
using namespace VRX::Objects;

namespace {

// One pass that does nothing beyond the effect base's bookkeeping.
class OnePassEffect : public ARenderEffect {
public:
    explicit OnePassEffect(AVirtualDevice* device) : ARenderEffect(device) {}
    void Activate(ADrawContext& c, bool nested) override { ActivateBase(c, nested); }
    void Update(ADrawContext& c, const EffectInstance& i) override { UpdateBase(c, i); }
    unsigned int GetPassCount(ADrawContext&) override { return 1; }
    void ActivatePass(ADrawContext& c, unsigned int p) override { ActivatePassBase(c, p); }
    AVertexFormat* RequiredVertexFormat(const EffectInstance*, ShaderStageSet*) override { return nullptr; }
    IRenderEffect* CloneEffect(AVirtualDevice& d) override { return new OnePassEffect(&d); }
};

using CountingGeometry = cgtest::TestGeometry;

struct Scene {
    Scene() {
        Sys::Initialize();
        cgtest::RecordingVirtualDevice::Register(L"BenchDevice");
        ACreationParameters parameters(nullptr, Intern(L"BenchDevice"));
        device = static_cast<cgtest::RecordingVirtualDevice*>(Sys::CreateVirtualDevice(&parameters));
        device->mRecording = false;
        context = new ADrawContext(device);
        effect = new OnePassEffect(device);
        instance = effect->NewInstance();
        geometry = new CountingGeometry();
        item = new RenderItem();
        item->RenderGeometry(geometry.Get());
        item->EffectInst(instance.Get());
        context->SetRenderItem(item.Get());
    }
    ~Scene() {
        if (IRenderEffect* active = device->ActiveEffect()) active->Terminate();
        effect->ActiveInstance(nullptr);
        context = nullptr;
        item = nullptr;
        instance = nullptr;
        geometry = nullptr;
        effect = nullptr;
        while (Sys::Shutdown() > 0) {
        }
    }
    cgtest::RecordingVirtualDevice* device = nullptr;
    AutoPtr<ADrawContext> context;
    AutoPtr<OnePassEffect> effect;
    AutoPtr<EffectInstance> instance;
    AutoPtr<CountingGeometry> geometry;
    AutoPtr<RenderItem> item;
};

void StdDraw(benchmark::State& state) {
    Scene s;
    for (auto _ : state) DrawManager::StdDraw(*s.context);
    state.counters["draws"] = static_cast<double>(s.geometry->mDraws);
}
BENCHMARK(StdDraw);

void DrawEffectPassesBaseline(benchmark::State& state) {
    Scene s;
    for (auto _ : state) DrawManager::DrawEffectPasses(*s.context, *s.instance, s.geometry.Get());
    state.counters["draws"] = static_cast<double>(s.geometry->mDraws);
}
BENCHMARK(DrawEffectPassesBaseline);

}  // namespace
