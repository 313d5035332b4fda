// Fragment graphs: connections, membership, the walk that gathers members
// and graph inputs, copies, clearing, and CPU interpretation.

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "testing/vrx/FakeFragments.h"
#include "vrx/devices/fragments/FragmentGraph.h"

using namespace devtest;
using testing_vrx::AddIn;
using testing_vrx::AddOut;
using testing_vrx::LuaFragment;
using testing_vrx::Named;
using testing_vrx::RecordingDebugHook;
using testing_vrx::RecordingProc;
using testing_vrx::ScopedDebugHook;
using testing_vrx::ScriptFragment;

namespace {

UString* N(const wchar_t* text) { return Intern(text); }
using Log = std::vector<std::wstring>;

// Live counts of fragments and parameters, compared at the end of a test.
struct LiveCounts {
    int fragments = AFragment::NetObjectCount();
    int parameters = AParameter::NetObjectCount();
    void Expect() const {
        EXPECT_EQ(AFragment::NetObjectCount(), fragments);
        EXPECT_EQ(AParameter::NetObjectCount(), parameters);
    }
};

TEST(FragmentGraphConnect, TypesScriptsAndOverwrites) {
    LiveCounts live;
    {
        RecordingErrors errors;
        AutoPtr<AFragment> a(Named(new AFragment(), L"A"));
        AutoPtr<AFragment> b(Named(new AFragment(), L"B"));
        AutoPtr<AFragment> lua(Named(new LuaFragment(), L"L"));
        AutoPtr<AFragment> lua2(Named(new LuaFragment(), L"L2"));
        OutParameter* f4 = AddOut(a.Get(), L"f4", AParameter::Float4);
        OutParameter* f3 = AddOut(a.Get(), L"f3", AParameter::Float3);
        InParameter* in3 = AddIn(b.Get(), L"in3", AParameter::Float3);
        InParameter* in4 = AddIn(b.Get(), L"in4", AParameter::Float4);
        OutParameter* luaOut = AddOut(lua.Get(), L"o", AParameter::Float3);
        InParameter* luaIn = AddIn(lua2.Get(), L"i", AParameter::Float3);

        FragmentGraph::Connect(f4, in3);
        EXPECT_EQ(in3->Connection(), f4);
        FragmentGraph::Connect(f3, in4);
        EXPECT_EQ(in4->Connection(), nullptr);
        EXPECT_EQ(errors.Count(L"param types don't match: "), 1);
        EXPECT_EQ(errors.detailsList.back(), L"in4");

        FragmentGraph::Connect(luaOut, in3);
        EXPECT_EQ(errors.Count(L"Script type mismatch: "), 1);
        EXPECT_EQ(in3->Connection(), f4);
        FragmentGraph::Connect(luaOut, luaIn);
        EXPECT_EQ(luaIn->Connection(), luaOut);

        FragmentGraph::Connect(f3, in3);
        EXPECT_EQ(errors.Count(L"overwriting a connection on: "), 2);
        EXPECT_EQ(in3->Connection(), f3);
        EXPECT_EQ(f4->ConnectionCount(), 0);  // the old source let go
        FragmentGraph::Connect(nullptr, in3);
        FragmentGraph::Disconnect(static_cast<InParameter*>(nullptr));

        FragmentGraph::Disconnect(f3);
        EXPECT_EQ(in3->Connection(), nullptr);
        FragmentGraph::Disconnect(luaIn);
        EXPECT_EQ(luaOut->ConnectionCount(), 0);
    }
    live.Expect();
}

// A fed by B; B and A each with an unconnected "color".
struct ChainFixture {
    AutoPtr<AFragment> a{Named(new AFragment(), L"A")};
    AutoPtr<AFragment> b{Named(new AFragment(), L"B")};
    InParameter* aIn = AddIn(a.Get(), L"in");
    InParameter* aColor = AddIn(a.Get(), L"color");
    OutParameter* aOut = AddOut(a.Get(), L"out");
    InParameter* bColor = AddIn(b.Get(), L"color");
    OutParameter* bOut = AddOut(b.Get(), L"out");
    ChainFixture() { FragmentGraph::Connect(bOut, aIn); }
};

TEST(FragmentGraphBuild, AddGraphGathersMembersInputsAndRoot) {
    LiveCounts live;
    {
        ChainFixture c;
        AutoPtr<FragmentGraph> g(new FragmentGraph());
        EXPECT_TRUE(g->AddGraph(c.aOut, false));
        ASSERT_EQ(g->FragmentCount(), 2);
        EXPECT_EQ(g->FragmentAt(0), c.a.Get());
        EXPECT_EQ(g->FragmentAt(1), c.b.Get());
        EXPECT_EQ(c.a->Parent(), g.Get());
        EXPECT_EQ(g->RootOutput(), c.aOut);
        EXPECT_EQ(g->RootFragment(), c.a.Get());
        EXPECT_EQ(g->Output(0), c.aOut);
        // The walk reaches B's "color" (through A's first input) before A's.
        ASSERT_EQ(g->InputCount(), 1);
        EXPECT_EQ(g->Input(0), c.bColor);
        ASSERT_NE(c.bColor->DuplicateList(), nullptr);
        EXPECT_EQ((*c.bColor->DuplicateList())[0], c.aColor);

        // A second AddGraph keeps the root.
        EXPECT_TRUE(g->AddGraph(c.bOut, false));
        EXPECT_EQ(g->RootOutput(), c.aOut);
        EXPECT_EQ(g->OutputCount(), 2);

        EXPECT_EQ(g->Fragment(N(L"B")), c.b.Get());
        EXPECT_EQ(g->Fragment(N(L"none")), nullptr);
        EXPECT_EQ(g->IndexOf(N(L"none")), -1);
        VRX::Objects::IIterator* it = g->GetFragments();
        EXPECT_EQ(dynamic_cast<AFragment*>(it->Current()), c.a.Get());
        EXPECT_TRUE(it->MoveNext());
        EXPECT_EQ(dynamic_cast<AFragment*>(it->Current()), c.b.Get());
        EXPECT_EQ(it->Next(), nullptr);
        delete it;
        g->FragmentType(eFragmentChoice);
        EXPECT_EQ(g->FragmentType(), eFragmentGraph);
    }
    live.Expect();
}

TEST(FragmentGraphBuild, NotSharableInputsGetUniqueNamesUnlessKept) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        ChainFixture c;
        c.bColor->IsNotSharableParam(true);
        AutoPtr<FragmentGraph> g(new FragmentGraph());
        g->AddGraph(c.aOut, keep);
        if (keep) {
            EXPECT_EQ(c.bColor->Name(), N(L"color"));
            EXPECT_EQ(g->InputCount(), 1);
        } else {
            EXPECT_EQ(c.bColor->Name(), N(L"B_color"));
            EXPECT_EQ(c.bColor->BaseName(), N(L"color"));
            EXPECT_FALSE(c.bColor->IsNotSharableParam());
            EXPECT_TRUE(c.bColor->Flag(AFragmentParameter::kRenamedUnique));
            ASSERT_EQ(g->InputCount(), 2);
            EXPECT_EQ(g->Input(0), c.bColor);
            EXPECT_EQ(g->Input(1), c.aColor);
        }
    }
}

TEST(FragmentGraphBuild, RescanDropsInputsOfDeadMembers) {
    ChainFixture c;
    AutoPtr<FragmentGraph> g(new FragmentGraph());
    g->AddGraph(c.aOut, false);
    FragmentGraph::Disconnect(c.aIn);
    g->RescanInputs(false, true);
    EXPECT_EQ(g->FragmentCount(), 2);
    ASSERT_EQ(g->InputCount(), 2);  // A's "in" and "color"; B is dead
    EXPECT_EQ(g->Input(0), c.aIn);
    EXPECT_EQ(c.bColor->DuplicateList(), nullptr);
    EXPECT_TRUE(g->RecountTargets());
}

TEST(FragmentGraphBuild, CopyHasOwnMembersWithTheSameWiring) {
    LiveCounts live;
    {
        ChainFixture c;
        AutoPtr<AFragment> outside(Named(new AFragment(), L"X"));
        InParameter* xin = AddIn(outside.Get(), L"x");
        AutoPtr<FragmentGraph> g(Named(new FragmentGraph(), L"G"));
        g->AddGraph(c.aOut, false);
        FragmentGraph::Connect(c.aOut, xin);  // to a fragment outside the graph
        AutoPtr<FragmentGraph> copy(static_cast<FragmentGraph*>(g->Clone()));
        ASSERT_EQ(copy->FragmentCount(), 2);
        AFragment* ca = copy->Fragment(N(L"A"));
        AFragment* cb = copy->Fragment(N(L"B"));
        ASSERT_TRUE(ca && cb);
        EXPECT_NE(ca, c.a.Get());
        EXPECT_EQ(ca->Parent(), copy.Get());
        EXPECT_EQ(ca->Input(N(L"in"))->Connection(), cb->Output(0));
        EXPECT_EQ(ca->Output(0)->ConnectionCount(), 0);
        EXPECT_EQ(copy->RootFragment(), ca);
        EXPECT_EQ(copy->RootOutput(), ca->Output(0));
        ASSERT_EQ(copy->InputCount(), 1);
        EXPECT_EQ(copy->Input(0), cb->Input(N(L"color")));
        EXPECT_EQ(copy->OutputCount(), 1);
        FragmentGraph::Disconnect(xin);
    }
    live.Expect();
}

// Destroying a temporary graph around a material's own graph cuts only the
// connections crossing the inner graph's boundary.
TEST(FragmentGraphBuild, ClearKeepsTheInsideOfMemberGraphs) {
    LiveCounts live;
    {
        ChainFixture c;
        AutoPtr<FragmentGraph> material(Named(new FragmentGraph(), L"M"));
        material->AddGraph(c.aOut, false);
        AutoPtr<AFragment> light(Named(new AFragment(), L"Light"));
        OutParameter* lightOut = AddOut(light.Get(), L"o");
        FragmentGraph::Connect(lightOut, material->Input(0));
        {
            AutoPtr<FragmentGraph> temporary(new FragmentGraph());
            temporary->AddGraph(material->Output(0), false);
            EXPECT_EQ(temporary->FragmentCount(), 2);  // the material graph and the light
            EXPECT_EQ(material->Parent(), temporary.Get());
        }
        EXPECT_EQ(material->Parent(), nullptr);
        EXPECT_EQ(c.aIn->Connection(), c.bOut);
        EXPECT_EQ(c.bColor->Connection(), nullptr);
        EXPECT_EQ(lightOut->ConnectionCount(), 0);
        ASSERT_NE(c.bColor->DuplicateList(), nullptr);
        EXPECT_EQ((*c.bColor->DuplicateList())[0], c.aColor);
        EXPECT_EQ(material->FragmentCount(), 2);
    }
    live.Expect();
}

TEST(FragmentGraphBuild, MembershipEdges) {
    LiveCounts live;
    {
        RecordingErrors errors;
        AutoPtr<FragmentGraph> g(new FragmentGraph());
        EXPECT_EQ(g->AddFragment(N(L"NoSuchFragmentPrototype")), -1);
        EXPECT_EQ(g->FragmentCount(), 0);
        ChainFixture c;
        g->AddGraph(c.aOut, false);
        AutoPtr<AFragment> stranger(new AFragment());
        g->RemoveFragment(stranger.Get(), true);
        g->RemoveFragmentAt(7, true);
        g->RemoveFragmentAt(-1, false);
        EXPECT_EQ(g->FragmentCount(), 2);
        const int refs = c.b->RefCount();
        g->RemoveFragment(c.b.Get(), true);
        EXPECT_EQ(c.b->RefCount(), refs - 2);
        EXPECT_EQ(c.b->Parent(), nullptr);
        EXPECT_EQ(c.aIn->Connection(), nullptr);

        // Removing the upstream of given inputs.
        AutoPtr<FragmentGraph> h(new FragmentGraph());
        ChainFixture d;
        h->AddGraph(d.aOut, false);
        FragmentGraph::InputList inputs;
        inputs.Append(d.aIn);
        h->RemoveDisconnectedFragments(inputs);
        EXPECT_EQ(h->FragmentCount(), 1);
        EXPECT_EQ(d.b->Parent(), nullptr);
    }
    live.Expect();
}

TEST(FragmentGraphBuild, TraversalIdsWrapToOne) {
    const int saved = FragmentGraph::mTraversalID.load();
    FragmentGraph::mTraversalID = INT_MAX - 1;
    EXPECT_EQ(FragmentGraph::NextTraversalID(), INT_MAX);
    EXPECT_EQ(FragmentGraph::NextTraversalID(), 1);
    FragmentGraph::mTraversalID = saved;
}

// ---------------------------------------------------------------------------
// Interpretation

// Procedural fragments named by letters, each with one output "out" and
// the given inputs.
struct ProcGraph {
    AutoPtr<FragmentGraph> graph{new FragmentGraph()};
    std::vector<AutoPtr<RecordingProc>> procs;
    RecordingProc* Make(const wchar_t* name, int inputs, bool script = false) {
        AutoPtr<RecordingProc> p(script ? new ScriptFragment() : new RecordingProc());
        p->Name(N(name));
        for (int i = 0; i < inputs; ++i) AddIn(p.Get(), (L"in" + std::to_wstring(i)).c_str());
        AddOut(p.Get(), L"out");
        procs.push_back(p);
        return p.Get();
    }
    static void Feed(AFragment* from, AFragment* to, int input) {
        FragmentGraph::Connect(from->Output(0), to->Input(input));
    }
};

TEST(FragmentGraphInterpret, ChainsRunUpstreamFirstAndReportToTheHook) {
    LiveCounts live;
    {
        ProcGraph p;
        RecordingProc* a = p.Make(L"A", 1);
        RecordingProc* b = p.Make(L"B", 1);
        RecordingProc* c = p.Make(L"C", 0, true);
        ProcGraph::Feed(b, a, 0);
        ProcGraph::Feed(c, b, 0);
        Log log;
        EXPECT_FALSE(p.graph->Interpret(&log));  // no root yet
        EXPECT_TRUE(log.empty());
        p.graph->AddGraph(a->Output(0), false);
        RecordingDebugHook hook;
        {
            ScopedDebugHook scoped(&hook);
            EXPECT_TRUE(p.graph->Interpret(&log));
        }
        EXPECT_EQ(log, (Log{L"C", L"B", L"A"}));
        const Log expected{L"StartFragment A",  L"StartFragment B", L"StartFragment C", L"StartProcedure C",
                           L"RunCommand C 0",   L"EndFragment C",   L"StartProcedure B", L"EndFragment B",
                           L"StartProcedure A", L"EndFragment A"};
        EXPECT_EQ(hook.mEvents, expected);
        EXPECT_EQ(a->mInitializeCalls, 1);
        EXPECT_TRUE(p.graph->IsInitialized());
        EXPECT_TRUE(p.graph->Interpret(&log));  // a new pass runs everything again
        EXPECT_EQ(log.size(), 6u);
        EXPECT_EQ(a->mInitializeCalls, 1);
        EXPECT_EQ(a->mPostRuns, 2);
        p.graph->Clear();
    }
    live.Expect();
}

TEST(FragmentGraphInterpret, DiamondsRunOnceAndFailuresStop) {
    ProcGraph p;
    RecordingProc* a = p.Make(L"A", 2);
    RecordingProc* b = p.Make(L"B", 0);
    ProcGraph::Feed(b, a, 0);
    ProcGraph::Feed(b, a, 1);
    p.graph->AddGraph(a->Output(0), false);
    Log log;
    EXPECT_TRUE(p.graph->Interpret(&log));
    EXPECT_EQ(log, (Log{L"B", L"A"}));

    b->mResult = false;
    log.clear();
    EXPECT_FALSE(p.graph->Interpret(&log));
    EXPECT_EQ(log, (Log{L"B"}));
    EXPECT_EQ(b->mPostRuns, 1);  // only the successful pass
    b->mResult = true;
    b->mPostRunResult = false;
    log.clear();
    EXPECT_FALSE(p.graph->Interpret(&log));
    EXPECT_EQ(log, (Log{L"B"}));
    p.graph->Clear();
}

TEST(FragmentGraphInterpret, SelectorsRouteToOneBranch) {
    ProcGraph p;
    AutoPtr<AFragment> selector(Named(new AFragment(), L"Sel"));
    selector->FragmentType(eFragmentSelector);
    InParameter* which = AddIn(selector.Get(), L"which", AParameter::Int);
    AddIn(selector.Get(), L"b0");
    AddIn(selector.Get(), L"b1");
    AddOut(selector.Get(), L"out");
    RecordingProc* x = p.Make(L"X", 0);
    RecordingProc* y = p.Make(L"Y", 0);
    ProcGraph::Feed(x, selector.Get(), 1);
    ProcGraph::Feed(y, selector.Get(), 2);
    p.graph->AddGraph(selector->Output(0), false);
    struct Case {
        int value;
        bool ok;
        Log ran;
    } cases[] = {{1, true, {L"Y"}}, {0, true, {L"X"}}, {-1, false, {}}, {2, false, {}}, {INT_MAX, false, {}}};
    for (const Case& c : cases) {
        // The graph input of the selector's name stands for it.
        p.graph->Input(N(L"which"))->AsInt(c.value);
        EXPECT_EQ(which->AsInt(), c.value);
        Log log;
        EXPECT_EQ(p.graph->Interpret(&log), c.ok) << c.value;
        EXPECT_EQ(log, c.ran) << c.value;
    }
    p.graph->Clear();
}

TEST(FragmentGraphInterpret, EvaluateParameterAndTargetCounts) {
    ProcGraph p;
    RecordingProc* a = p.Make(L"A", 2);
    RecordingProc* b = p.Make(L"B", 0);
    ProcGraph::Feed(b, a, 0);
    p.graph->AddGraph(a->Output(0), false);
    Log log;
    EXPECT_EQ(FragmentGraph::EvaluateParameter(a->Input(1), &log, true), p.graph->Input(N(L"in1")));
    EXPECT_EQ(FragmentGraph::EvaluateParameter(a->Input(0), &log, true), b->Output(0));
    EXPECT_EQ(log, (Log{L"B"}));

    AutoPtr<ShadeFragment> shade(Named(new ShadeFragment(), L"S"));
    AddOut(shade.Get(), L"out");
    InParameter* fed = AddIn(a, L"fed");
    FragmentGraph::Connect(shade->Output(0), fed);
    EXPECT_EQ(FragmentGraph::EvaluateParameter(fed, &log, true), nullptr);
    FragmentGraph::Disconnect(fed);
    p.graph->Clear();
}

TEST(FragmentGraphInterpret, TargetUseCountsWhenTargetsAreFreedEarly) {
    const bool saved = ObjModel::mAggressivelyFreeTargets;
    ObjModel::mAggressivelyFreeTargets = true;
    ProcGraph p;
    RecordingProc* t = p.Make(L"T", 0);
    t->Outputs().Clear();
    OutParameter* target = AddOut(t, L"target", AParameter::Target);
    AutoPtr<RecordingProc> u(Named(new RecordingProc(), L"U"));
    AddIn(u.Get(), L"a", AParameter::Target);
    AddIn(u.Get(), L"b", AParameter::Target);
    OutParameter* root = AddOut(u.Get(), L"out", AParameter::Target);
    FragmentGraph::Connect(target, u->Input(0));
    FragmentGraph::Connect(target, u->Input(1));
    p.graph->AddGraph(root, false);
    EXPECT_TRUE(p.graph->Interpret(nullptr));
    EXPECT_EQ(target->TargetUseCount(), 2);
    EXPECT_FALSE(p.graph->RecountTargets());
    EXPECT_TRUE(p.graph->Interpret(nullptr));  // not recounted
    EXPECT_EQ(target->TargetUseCount(), 2);
    p.graph->Clear();
    ObjModel::mAggressivelyFreeTargets = saved;
}

TEST(FragmentGraphInterpret, DeepChainsUseNoRecursion) {
    LiveCounts live;
    {
        const int depth = 100000;
        AutoPtr<FragmentGraph> graph(new FragmentGraph());
        std::vector<AutoPtr<RecordingProc>> chain;
        chain.reserve(depth);
        for (int i = 0; i < depth; ++i) {
            AutoPtr<RecordingProc> f(new RecordingProc());
            AddIn(f.Get(), L"in");
            AddOut(f.Get(), L"out");
            if (i > 0) FragmentGraph::Connect(f->Output(0), chain.back()->Input(0));
            chain.push_back(f);
        }
        graph->AddGraph(chain.front()->Output(0), false);
        EXPECT_EQ(graph->FragmentCount(), depth);
        EXPECT_TRUE(graph->Interpret(nullptr));
        EXPECT_EQ(chain.back()->mRuns, 1);
        FragmentGraph::InputList inputs;
        inputs.Append(chain.front()->Input(0));
        graph->RemoveDisconnectedFragments(inputs);
        EXPECT_EQ(graph->FragmentCount(), 1);
        graph->Clear();
        // The chain outside the graph keeps its connections until cut.
        for (auto& f : chain) FragmentGraph::Disconnect(f->Input(0));
        chain.clear();
    }
    live.Expect();
}

// Random graphs with aliases, self-loops, diamonds and selectors: every
// operation ends and everything is freed afterwards.
TEST(FragmentGraphInterpret, SeededRandomGraphsEndAndFreeEverything) {
    LiveCounts live;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        AutoPtr<FragmentGraph> graph(new FragmentGraph());
        std::vector<AutoPtr<AFragment>> fragments;
        const int count = 2 + pick(12);
        for (int i = 0; i < count; ++i) {
            AutoPtr<AFragment> f(pick(4) == 0 ? static_cast<AFragment*>(new AFragment())
                                              : static_cast<AFragment*>(new RecordingProc()));
            f->Name(N((L"F" + std::to_wstring(i)).c_str()));
            if (pick(5) == 0) f->FragmentType(eFragmentSelector), AddIn(f.Get(), L"sel", AParameter::Int);
            const int inputs = pick(3);
            for (int k = 0; k < inputs; ++k) AddIn(f.Get(), (L"in" + std::to_wstring(pick(3))).c_str());
            AddOut(f.Get(), L"out");
            if (f->InputCount() > 0 && pick(3) == 0) f->Outputs().Add(new AliasParameter(f->Input(0)));
            if (f->FragmentType() == eFragmentSelector && f->Input(0)) f->Input(0)->AsInt(pick(5) - 2);
            fragments.push_back(f);
        }
        for (int e = pick(2 * count); e > 0; --e) {
            AFragment* from = fragments[pick(count)].Get();
            AFragment* to = fragments[pick(count)].Get();
            if (to->InputCount() == 0) continue;
            FragmentGraph::Connect(from->Output(pick(from->OutputCount())), to->Input(pick(to->InputCount())));
        }
        RecordingErrors quiet;
        graph->AddGraph(fragments[0]->Output(0), pick(2) == 0);
        for (auto& f : fragments)
            for (int k = 0; k < f->InputCount(); ++k) {
                f->EffectiveInput(k);
                f->FindSharedInput(f->Input(k));
            }
        for (auto& f : fragments) f->EffectiveOutput(f->OutputCount() - 1);
        graph->RescanInputs(false, true);
        graph->Interpret(nullptr);
        {
            AutoPtr<FragmentGraph> copy(static_cast<FragmentGraph*>(graph->Clone()));
            copy->Interpret(nullptr);
        }
        graph->Clear();
        // Fragments outside the graph keep their connections: cut them.
        for (auto& f : fragments) {
            for (int k = 0; k < f->InputCount(); ++k) FragmentGraph::Disconnect(f->Input(k));
            for (int k = 0; k < f->OutputCount(); ++k) FragmentGraph::Disconnect(f->Output(k));
        }
    }
    live.Expect();
}

}  // namespace
