// Shader generation against plain baselines: default-input classification
// against a hash-map look-up, SamePath on diamond ladders, composite keys of
// shader stage sets against wide-string concatenation, and the fragment
// calls of a 500-fragment chain against snprintf.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "vrx/devices/fragments/FragmentGraph.h"
#include "vrx/devices/fragments/FragmentInputs.h"
#include "vrx/devices/shadergen/ShaderStageSet.h"
#include "vrx/devices/shadergen/SourceGenerator.h"

namespace {

using namespace VRX::Devices;
using namespace VRX::Objects;
using T = AParameter::EType;

const wchar_t* const kNames[] = {L"Pm", L"Nw", L"U3", L"Vw", L"C_DWm", L"gl_InstanceID", L"unknown", L"Tw"};

void BM_ParseInput(benchmark::State& state) {
    FragmentInputs::InitializeAll();
    UString* suffix = Intern(L"VirtualDeviceDx11");
    std::vector<AutoPtr<AParameter>> params;
    for (const wchar_t* n : kNames) params.emplace_back(new AParameter(Intern(n), T::Float3, 0, AParameter::SubNone));
    for (auto _ : state)
        for (auto& p : params) benchmark::DoNotOptimize(FragmentInputs::ParseInput(eVertexShader, p.Get(), suffix));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(params.size()));
}
BENCHMARK(BM_ParseInput);

// Baseline: the same names, suffixed, looked up in a hash map of the defaults.
void BM_ParseInputBaselineHashMap(benchmark::State& state) {
    FragmentInputs::InitializeAll();
    std::unordered_map<std::wstring, int> table;
    for (int i = 0; i < FragmentInputs::mVertexInputs.Count(); ++i)
        table.emplace(FragmentInputs::mVertexInputs.At(i)->Name()->Text(), i);
    const std::wstring suffix = L"VirtualDeviceDx11";
    for (auto _ : state)
        for (const wchar_t* n : kNames) {
            auto found = table.find(std::wstring(n) + suffix);
            if (found == table.end()) found = table.find(n);
            benchmark::DoNotOptimize(found);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(kNames)));
}
BENCHMARK(BM_ParseInputBaselineHashMap);

// A ladder of diamonds: each layer holds two fragments reading both of the
// layer below; SamePath from the bottom to the top must stay linear.
void BM_SamePathDiamondLadder(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    std::vector<AutoPtr<ShadeFragment>> keep;
    AutoPtr<ShadeFragment> bottom(new ShadeFragment());
    auto* start = new InParameter(bottom.Get(), Intern(L"in"), T::Float, 0);
    bottom->Inputs().Add(start);
    auto* first = new OutParameter(bottom.Get(), Intern(L"o"), T::Float, 0);
    bottom->Outputs().Add(first);
    std::vector<OutParameter*> layer{first, first};
    InParameter* top = nullptr;
    for (int l = 0; l < layers; ++l) {
        std::vector<OutParameter*> next;
        for (int k = 0; k < 2; ++k) {
            AutoPtr<ShadeFragment> f(new ShadeFragment());
            for (int s = 0; s < 2; ++s) {
                auto* in = new InParameter(f.Get(), Intern(s ? L"b" : L"a"), T::Float, 0);
                f->Inputs().Add(in);
                FragmentGraph::Connect(layer[s], in);
                top = in;
            }
            auto* out = new OutParameter(f.Get(), Intern(L"o"), T::Float, 0);
            f->Outputs().Add(out);
            next.push_back(out);
            keep.push_back(f);
        }
        layer = next;
    }
    // A target that is not downstream: the walk must visit everything.
    auto* absent = new InParameter(Intern(L"absent"), T::Float);
    AutoPtr<InParameter> holdAbsent(absent);
    for (auto _ : state) benchmark::DoNotOptimize(BaseSourceGenerator::SamePath(absent, start, 4 * layers + 4));
    benchmark::DoNotOptimize(top);
    state.SetComplexityN(layers);
    for (auto& f : keep)
        for (int i = 0; i < f->InputCount(); ++i) FragmentGraph::Disconnect(f->Input(i));
}
BENCHMARK(BM_SamePathDiamondLadder)->Arg(10)->Arg(20)->Arg(40)->Complexity(benchmark::oN);

struct KeyedSet {
    AutoPtr<ShaderStageSet> set{new ShaderStageSet()};
    std::vector<AutoPtr<ShaderStageInstance>> instances;
    KeyedSet() {
        set->FlagWord(0xF);
        const EShaderType types[4] = {eVertexShader, eHullShader, eDomainShader, ePositionShader};
        const wchar_t* names[4] = {L"tangentBitangent", L"PNHullShader", L"PNDomainShader", L"positionWorld"};
        for (int i = 0; i < 4; ++i) {
            AutoPtr<ShaderStageInstance> instance(new ShaderStageInstance());
            instance->StageType(types[i]);
            instance->Name(Intern(names[i]));
            set->AddInstance(instance.Get());
            instances.push_back(instance);
        }
    }
};

void BM_CompositeKeyUnchangedStamp(benchmark::State& state) {
    KeyedSet k;
    k.set->UpdateCompositeKey(1);
    for (auto _ : state) {
        k.set->UpdateCompositeKey(1);
        benchmark::DoNotOptimize(k.set->CompositeKey());
    }
}
BENCHMARK(BM_CompositeKeyUnchangedStamp);

void BM_CompositeKeyRebuildFourInstances(benchmark::State& state) {
    KeyedSet k;
    int stamp = 1;
    for (auto _ : state) {
        ++stamp;
        k.instances[0]->ChangeStamp(stamp);
        k.set->UpdateCompositeKey(stamp);
        benchmark::DoNotOptimize(k.set->CompositeKey());
    }
}
BENCHMARK(BM_CompositeKeyRebuildFourInstances);

// Baseline: the same key text joined with std::wstring and interned.
void BM_CompositeKeyBaselineConcatenation(benchmark::State& state) {
    const std::wstring parts[7] = {L"UseVertexShader", L"tangentBitangent", L"UseTessellationShader", L"PNHullShader",
                                   L"PNDomainShader",  L"UsePositionShader", L"positionWorld"};
    for (auto _ : state) {
        std::wstring key;
        for (const std::wstring& p : parts) {
            if (!key.empty()) key += L'_';
            key += p;
        }
        benchmark::DoNotOptimize(Intern(key.c_str()));
    }
}
BENCHMARK(BM_CompositeKeyBaselineConcatenation);

// A chain of 500 shade fragments, each reading the previous one's output.
struct CallChain {
    std::vector<AutoPtr<ShadeFragment>> fragments;
    std::vector<OutParameter*> outputs;
    std::vector<InParameter*> inputs;
    CallChain() {
        OutParameter* previous = nullptr;
        for (int i = 0; i < 500; ++i) {
            AutoPtr<ShadeFragment> f(new ShadeFragment());
            f->Name(Intern(L"step"));
            f->FragmentUID(1000 + i);
            auto* impl = new SourceImplementation(BaseSourceGenerator::RendererName(), Intern(L"HLSL"), 9.0f, 0);
            impl->FunctionName(InternA("step"));
            f->AddImplementation(impl);
            auto* in = new InParameter(f.Get(), Intern(L"x"), T::Float3, 0);
            f->Inputs().Add(in);
            if (previous) FragmentGraph::Connect(previous, in);
            auto* out = new OutParameter(f.Get(), Intern(L"o"), T::Float3, 0);
            f->Outputs().Add(out);
            previous = out;
            fragments.push_back(f);
            outputs.push_back(out);
            inputs.push_back(in);
        }
    }
    ~CallChain() {
        for (InParameter* in : inputs) FragmentGraph::Disconnect(in);
    }
};

void BM_BodyOfA500FragmentChain(benchmark::State& state) {
    CallChain chain;
    AutoPtr<BaseSourceGenerator> g(new BaseSourceGenerator());
    SShaderDesc desc(ePixelShader);
    for (auto _ : state) {
        desc.mBodySource.Clear();
        for (size_t i = 0; i < chain.outputs.size(); ++i) {
            g->EmitBeginFunctionCall(ePixelShader, eVarNewLocal, chain.outputs[i], nullptr, desc.mBodySource,
                                     desc.mErrors);
            g->EmitParameter(desc, chain.inputs[i], desc.mBodySource, desc.mErrors);
            g->EmitEndFunctionCall(chain.outputs[i], desc.mBodySource);
        }
        benchmark::DoNotOptimize(desc.mBodySource.Text());
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_BodyOfA500FragmentChain);

// Baseline: the same call lines appended with snprintf.
void BM_BodyBaselineSnprintf(benchmark::State& state) {
    std::string body;
    char line[256];
    for (auto _ : state) {
        body.clear();
        for (int i = 0; i < 500; ++i) {
            if (i == 0)
                std::snprintf(line, sizeof line, "    float3 v_o%d = step( x ); \r\n", 1000 + i);
            else
                std::snprintf(line, sizeof line, "    float3 v_o%d = step( v_o%d ); \r\n", 1000 + i, 999 + i);
            body += line;
        }
        benchmark::DoNotOptimize(body.data());
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_BodyBaselineSnprintf);

}  // namespace
