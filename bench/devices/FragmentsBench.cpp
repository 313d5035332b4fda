// Shade-fragment hot paths against plain baselines: interpreting a chain of
// 1,000 trivial procedures against a loop of direct virtual calls (goal:
// within 3x), reading and writing a 500-member graph document against
// TinyXML's bare parse of the same text (goal: within 3x), gathering layered
// diamonds with AddGraph (goal: linear in members) and applying 64 constant
// buffer parameters against a plain loop (goal: within 1.5x).

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "testing/vrx/FakeFragments.h"
#include "vrx/devices/fragments/ConstantBuffer.h"
#include "vrx/devices/fragments/FragmentGraph.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using testing_vrx::AddIn;
using testing_vrx::AddOut;

namespace {

class Trivial : public AProcFragment {
public:
    Trivial() { mFragmentType = eFragmentProcedure; }
    Trivial(const Trivial&) = default;
    IClone* Clone() const override { return new Trivial(*this); }
    bool Run(void*) override {
        benchmark::DoNotOptimize(++mRuns);
        return true;
    }
    int mRuns = 0;
};

// A chain of n procedures, the first feeding the second and so on; the
// graph's root is the last one's output.
struct Chain {
    AutoPtr<FragmentGraph> graph{new FragmentGraph()};
    std::vector<AutoPtr<Trivial>> links;
    explicit Chain(int n) {
        for (int i = 0; i < n; ++i) {
            AutoPtr<Trivial> f(new Trivial());
            f->Name(Intern((L"F" + std::to_wstring(i)).c_str()));
            AddIn(f.Get(), L"in", AParameter::Float);
            AddOut(f.Get(), L"out", AParameter::Float);
            if (i > 0) FragmentGraph::Connect(links.back()->Output(0), f->Input(0));
            links.push_back(f);
        }
        graph->AddGraph(links.back()->Output(0), false);
    }
    ~Chain() {
        graph->Clear();
        for (auto& f : links) FragmentGraph::Disconnect(f->Input(0));
    }
};

void BM_InterpretChain(benchmark::State& state) {
    Chain chain(1000);
    for (auto _ : state) benchmark::DoNotOptimize(chain.graph->Interpret(nullptr));
}
BENCHMARK(BM_InterpretChain);

void BM_DirectVirtualCalls(benchmark::State& state) {
    Chain chain(1000);
    std::vector<AProcFragment*> procs;
    for (auto& f : chain.links) procs.push_back(f.Get());
    for (auto _ : state)
        for (AProcFragment* f : procs) benchmark::DoNotOptimize(f->Run(nullptr) && f->PostRun(nullptr));
}
BENCHMARK(BM_DirectVirtualCalls);

// Prototypes for the graph reader: every member is a clone of one.
class Clones : public FromXmlCallback {
public:
    AFragment* ResolveSubFragment(FromXmlContext&) override { return static_cast<AFragment*>(proto->Clone()); }
    AutoPtr<AFragment> proto;
};

std::string GraphText(int n) {
    Chain chain(n);
    for (auto& f : chain.links) f->InternalName(Intern(L"F0"));
    StringBuilderA out;
    chain.graph->ToXML(out);
    return out.Text();
}

void BM_GraphWrite(benchmark::State& state) {
    Chain chain(500);
    for (auto _ : state) {
        StringBuilderA out;
        chain.graph->ToXML(out);
        benchmark::DoNotOptimize(out.Length());
    }
}
BENCHMARK(BM_GraphWrite);

void BM_GraphRead(benchmark::State& state) {
    const std::string text = GraphText(500);
    AutoPtr<Clones> clones(new Clones());
    clones->proto = new Trivial();
    clones->proto->Name(Intern(L"F0"));
    AddIn(clones->proto.Get(), L"in", AParameter::Float);
    AddOut(clones->proto.Get(), L"out", AParameter::Float);
    for (auto _ : state) {
        AutoPtr<FragmentGraph> graph(new FragmentGraph());
        graph->SetFromXmlCallback(clones.Get());
        StringBuilderA in;
        in.Add(text.c_str());
        benchmark::DoNotOptimize(graph->FromXML(in));
        graph->Clear();
    }
}
BENCHMARK(BM_GraphRead);

void BM_TinyXmlParse(benchmark::State& state) {
    const std::string text = GraphText(500);
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        benchmark::DoNotOptimize(document.RootElement());
    }
}
BENCHMARK(BM_TinyXmlParse);

// Layers of diamonds: each layer's two fragments feed the next layer's two.
void BM_AddGraphDiamonds(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    std::vector<AutoPtr<AFragment>> all;
    std::vector<AFragment*> previous;
    for (int l = 0; l < layers; ++l) {
        std::vector<AFragment*> layer;
        for (int k = 0; k < 2; ++k) {
            AutoPtr<AFragment> f(new AFragment());
            AddIn(f.Get(), L"a", AParameter::Float);
            AddIn(f.Get(), L"b", AParameter::Float);
            AddOut(f.Get(), L"out", AParameter::Float);
            if (!previous.empty()) {
                FragmentGraph::Connect(previous[0]->Output(0), f->Input(0));
                FragmentGraph::Connect(previous[1]->Output(0), f->Input(1));
            }
            layer.push_back(f.Get());
            all.push_back(f);
        }
        previous = layer;
    }
    for (auto _ : state) {
        AutoPtr<FragmentGraph> graph(new FragmentGraph());
        graph->AddGraph(previous[0]->Output(0), true);
        benchmark::DoNotOptimize(graph->FragmentCount());
        // Keep the connections: take the members out without disconnecting.
        while (graph->FragmentCount() > 0) graph->RemoveFragmentAt(graph->FragmentCount() - 1, false);
    }
    state.SetComplexityN(layers * 2);
    for (auto& f : all)
        for (int i = 0; i < f->InputCount(); ++i) FragmentGraph::Disconnect(f->Input(i));
}
BENCHMARK(BM_AddGraphDiamonds)->RangeMultiplier(4)->Range(16, 1024)->Complexity(benchmark::oN);

class NullSetter : public IParameterTarget {
public:
    void SetFloat4(AParameter*, const vec4<float>* v) override { benchmark::DoNotOptimize(v); }
};

void BM_ConstantBufferApply(benchmark::State& state) {
    AutoPtr<AConstantBuffer> buffer(new AConstantBuffer("_VRX_OBJ_bench", AConstantBuffer::eObject));
    NullSetter setter;
    buffer->mSetter = &setter;
    for (int i = 0; i < 64; ++i) {
        AutoPtr<AParameter> p(new AParameter(Intern((L"p" + std::to_wstring(i)).c_str()), AParameter::Float4, 0,
                                             AParameter::SubNone));
        buffer->Add(p.Get());
    }
    for (auto _ : state) buffer->Apply();
}
BENCHMARK(BM_ConstantBufferApply);

void BM_PlainApplyLoop(benchmark::State& state) {
    std::vector<AutoPtr<AParameter>> params;
    NullSetter setter;
    for (int i = 0; i < 64; ++i)
        params.emplace_back(new AParameter(Intern((L"p" + std::to_wstring(i)).c_str()), AParameter::Float4, 0,
                                           AParameter::SubNone));
    for (auto _ : state)
        for (auto& p : params)
            if (p->IsDirty() && p->ArraySize() == 0 && p->Type() == AParameter::Float4) setter.SetFloat4(p.Get(), p->AsFloat4());
}
BENCHMARK(BM_PlainApplyLoop);

}  // namespace
