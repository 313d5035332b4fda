// Randomly made effects (types, array sizes, groups 0 to 9, system and other
// semantics) with value edits at good and bad indices: after every
// activation, each pushed instance value equals the block's effective value.

#include <random>

#include "DevicesTestSupport.h"
#include "testing/vrx/RecordingActivationTarget.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/devices/views/SystemShaderParameters.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace devtest {
namespace {

using P = AParameter;
using cgtest::RecordingActivationTarget;

class FuzzEffect : public cgtest::TestEffect {
public:
    explicit FuzzEffect(AVirtualDevice* device) : TestEffect(device) {}
    void Update(ADrawContext& context, const EffectInstance& instance) override {
        UpdateBase(context, instance);
        ActivateParameters(context, instance, &target);
    }
    RecordingActivationTarget target;
};

struct Kind {
    P::EType type;
    unsigned int count;
    ParameterActivationFunction function;
    int width;  // floats or ints per element
};

const Kind kKinds[] = {
    {P::Bool, 0, ActivateParameterBool, 1},          {P::Int, 0, ActivateParameterInt, 1},
    {P::Int, 3, ActivateParameterIntArray, 1},       {P::Float, 0, ActivateParameterFloat, 1},
    {P::Float, 4, ActivateParameterFloatArray, 1},   {P::Float2, 0, ActivateParameterFloat2, 2},
    {P::Float3, 0, ActivateParameterFloat3, 3},      {P::Float4, 0, ActivateParameterFloat4, 4},
    {P::Float4, 2, ActivateParameterFloat4Array, 4}, {P::Float4x4, 0, ActivateParameterMatrix, 16},
};

// The block's effective value of slot i as numbers.
std::vector<double> Effective(const ParameterValues& values, int i) {
    const AParameter* p = values.Parameter(i);
    std::vector<double> out;
    const unsigned int n = p->ArraySize();
    switch (p->Type()) {
        case P::Bool: out.push_back(values.AsBool(i)); break;
        case P::Int:
            if (n == 0) {
                out.push_back(values.AsInt(i));
            } else if (const int* a = values.AsIntArray(i)) {
                for (unsigned int e = 0; e < n; ++e) out.push_back(a[e]);
            }
            break;
        case P::Float:
            if (n == 0) {
                out.push_back(values.AsFloat(i));
            } else if (const float* a = values.AsFloatArray(i)) {
                for (unsigned int e = 0; e < n; ++e) out.push_back(a[e]);
            }
            break;
        case P::Float2:
            if (const auto* v = values.AsFloat2(i)) out = {v->x, v->y};
            break;
        case P::Float3:
            if (const auto* v = values.AsFloat3(i)) out = {v->x, v->y, v->z};
            break;
        case P::Float4: {
            const auto* v = n == 0 ? values.AsFloat4(i) : values.AsFloat4Array(i);
            for (unsigned int e = 0; v && e < (n == 0 ? 1 : n); ++e)
                out.insert(out.end(), {v[e].x, v[e].y, v[e].z, v[e].w});
            break;
        }
        case P::Float4x4:
            if (const auto* m = values.AsMatrix(i)) out.assign(m->m, m->m + 16);
            break;
        default: break;
    }
    return out;
}

void Edit(ParameterValues& values, std::mt19937& random, int count) {
    const int i = std::uniform_int_distribution<int>(-2, count + 2)(random);
    const float x = static_cast<float>(std::uniform_int_distribution<int>(-100, 100)(random)) / 4.0f;
    const int k = std::uniform_int_distribution<int>(0, 8)(random);
    const float four[16] = {x, x + 1, x + 2, x + 3, x + 4, x + 5, x + 6, x + 7,
                            x + 8, x + 9, x + 10, x + 11, x + 12, x + 13, x + 14, x + 15};
    const int ints[4] = {static_cast<int>(x), 2, 3, 4};
    const unsigned int n = static_cast<unsigned int>(std::uniform_int_distribution<int>(0, 5)(random));
    switch (k) {
        case 0: values.AsBool(i, x > 0); break;
        case 1: values.AsInt(i, static_cast<int>(x)); break;
        case 2: values.AsFloat(i, x); break;
        case 3: values.AsFloat2(i, vec2<float>{x, -x}); break;
        case 4: values.AsFloat3(i, vec3<float>{x, x, -x}); break;
        case 5: values.AsFloat4(i, vec4<float>{x, 1, 2, 3}); break;
        case 6: values.AsMatrix(i, *reinterpret_cast<const VRX::mat4<float>*>(four)); break;
        case 7: values.AsFloatArray(i, four, n); break;
        default: values.AsIntArray(i, ints, n > 4 ? 4 : n); break;
    }
}

TEST_F(DeviceFixture, RandomEffectsPushTheEffectiveValues) {
    const wchar_t* semantics[] = {L"world", L"framenumber", L"lineweight", L"NotASystemSemantic", nullptr};
    AutoPtr<ADrawContext> context(new ADrawContext(device));
    AutoPtr<SharedMatrix> identity(new SharedMatrix());
    context->SetViewMatrix(identity, nullptr);
    context->SetProjMatrix(identity);
    RecordingErrors errors;  // refused groups warn
    int compared = 0;
    for (unsigned int seed = 1; seed <= 25; ++seed) {
        std::mt19937 random(seed);
        AutoPtr<FuzzEffect> effect(new FuzzEffect(device));
        const int parameters = std::uniform_int_distribution<int>(1, 12)(random);
        for (int k = 0; k < parameters; ++k) {
            const Kind& kind = kKinds[std::uniform_int_distribution<int>(0, 9)(random)];
            const wchar_t* semantic = semantics[std::uniform_int_distribution<int>(0, 4)(random)];
            AutoPtr<P> p(new P(Intern((L"p" + std::to_wstring(k)).c_str()), semantic ? Intern(semantic) : nullptr,
                               kind.type, true, kind.count, P::SubNone));
            p->ActivationGroup(static_cast<EParameterActivationGroup>(std::uniform_int_distribution<int>(0, 9)(random)));
            if (!Sys::ShaderParameters()->UpdateParameter(*p)) {
                p->ActivationFunction(kind.function);
                p->ActivationContext(p.Get());
            }
            effect->AddParameter(*p);
        }
        AutoPtr<EffectInstance> a(effect->NewInstance()), b(effect->NewInstance());
        const int count = effect->Parameters()->Count();
        for (int round = 0; round < 12; ++round) {
            EffectInstance& instance = std::uniform_int_distribution<int>(0, 1)(random) ? *a : *b;
            for (int e = 0; e < 3; ++e) Edit(*instance.Values(), random, count);
            effect->target.calls.clear();
            effect->Activate(*context, false);
            instance.Apply(*context);
            effect->PassesFinished(*context);
            for (const auto& call : effect->target.calls) {
                const int i = effect->Parameters()->IndexOfName(Intern(call.parameter.c_str()));
                if (i < 0) continue;  // a system parameter
                SCOPED_TRACE(::testing::Message() << "seed " << seed << " round " << round << " slot " << i);
                EXPECT_EQ(call.values, Effective(*instance.Values(), i));
                ++compared;
            }
            EXPECT_FALSE(instance.Values()->AnyDirty());
        }
        effect->Terminate();
    }
    EXPECT_GT(compared, 30);  // most edits miss: pushes follow changes and switches
}

}  // namespace
}  // namespace devtest
