// Interpreting a procedural graph allocates nothing per pass once the graph
// has been gathered: the traversal walks the members it already holds.

#include <gtest/gtest.h>

#include <vector>

#include "../DevicesTestSupport.h"
#include "CountingAllocator.h"
#include "testing/vrx/FakeFragments.h"
#include "vrx/devices/fragments/FragmentGraph.h"

namespace devtest {
namespace {

using testing_vrx::AddIn;
using testing_vrx::AddOut;

class CountingProc : public AProcFragment {
public:
    CountingProc() { mFragmentType = eFragmentProcedure; }
    CountingProc(const CountingProc&) = default;
    IClone* Clone() const override { return new CountingProc(*this); }
    bool Run(void*) override {
        ++mRuns;
        return true;
    }
    int mRuns = 0;
};

TEST_F(StartedSystem, InterpretingAGatheredChainAllocatesNothing) {
    AutoPtr<FragmentGraph> graph(new FragmentGraph());
    std::vector<AutoPtr<CountingProc>> chain;
    for (int i = 0; i < 50; ++i) {
        AutoPtr<CountingProc> f(new CountingProc());
        f->Name(Intern((L"P" + std::to_wstring(i)).c_str()));
        AddIn(f.Get(), L"in", AParameter::Float);
        AddOut(f.Get(), L"out", AParameter::Float);
        if (i > 0) FragmentGraph::Connect(chain.back()->Output(0), f->Input(0));
        chain.push_back(f);
    }
    graph->AddGraph(chain.back()->Output(0), false);
    ASSERT_TRUE(graph->Interpret(nullptr));

    const int allocations = alloctest::CountAllocations([&] {
        for (int pass = 0; pass < 20; ++pass) ASSERT_TRUE(graph->Interpret(nullptr));
    });
    EXPECT_EQ(allocations, 0);
    for (auto& f : chain) EXPECT_EQ(f->mRuns, 21) << f->Name();

    graph->Clear();
    for (auto& f : chain) FragmentGraph::Disconnect(f->Input(0));
}

}  // namespace
}  // namespace devtest
