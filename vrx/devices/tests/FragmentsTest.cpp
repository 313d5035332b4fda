// Fragments, shade fragments with their implementations, choice fragments
// and constant buffers.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DevicesTestSupport.h"
#include "testing/vrx/FakeFragments.h"
#include "vrx/devices/fragments/ConstantBuffer.h"
#include "vrx/devices/fragments/FragmentGraph.h"

using namespace devtest;
using testing_vrx::AddIn;
using testing_vrx::AddOut;
using testing_vrx::Named;

namespace {

UString* N(const wchar_t* text) { return Intern(text); }

TEST(Fragments, DefaultsNamesKeywordsAndTypes) {
    AutoPtr<AFragment> a(new AFragment());
    AutoPtr<AFragment> b(new AFragment());
    EXPECT_EQ(a->FragmentType(), eFragmentUnknown);
    EXPECT_EQ(a->KeywordCount(), 0);
    EXPECT_EQ(a->Keyword(0), nullptr);
    EXPECT_NE(a->FragmentUID(), b->FragmentUID());
    a->Name(N(L"a"));
    a->Name(N(L"b"));
    EXPECT_EQ(a->Name(), N(L"b"));
    EXPECT_EQ(a->InternalName(), N(L"a"));

    for (const wchar_t* k : {L"a", L"b", L"c"}) a->AddKeyword(N(k));
    a->RemoveKeyword(0);
    a->RemoveKeyword(5);
    ASSERT_EQ(a->KeywordCount(), 2);
    EXPECT_EQ(a->Keyword(0), N(L"b"));
    EXPECT_TRUE(a->ContainsKeyword(N(L"c")));
    EXPECT_FALSE(a->ContainsKeyword(N(L"a")));

    struct Case {
        AFragment* f;
        EFragmentType set;
        EFragmentType expected;
    };
    AutoPtr<testing_vrx::RecordingProc> proc(new testing_vrx::RecordingProc());
    AutoPtr<ShadeFragment> shade(new ShadeFragment());
    AutoPtr<FragmentGraph> graph(new FragmentGraph());
    const Case cases[] = {
        {proc.Get(), eFragmentSurface, eFragmentProcedure}, {proc.Get(), eFragmentSceneEffect, eFragmentSceneEffect},
        {shade.Get(), eFragmentGraph, eFragmentUnknown},    {shade.Get(), eFragmentComputeShader, eFragmentUnknown},
        {shade.Get(), eFragmentSurface, eFragmentSurface},  {graph.Get(), eFragmentChoice, eFragmentGraph},
    };
    for (const Case& c : cases) {
        c.f->FragmentType(c.set);
        EXPECT_EQ(c.f->FragmentType(), c.expected) << c.set;
    }
    EXPECT_EQ(shade->SuperClass(), N(L"ShadeFragment"));
    EXPECT_EQ(a->SuperClass(), N(L"Fragment"));
    EXPECT_NE(shade->GetInterface(AFragment::InterfaceID()), nullptr);
    EXPECT_EQ(shade->GetInterface(FragmentGraph::InterfaceID()), nullptr);
}

TEST(Fragments, CopyClonesParametersAndReaimsAliases) {
    AutoPtr<AFragment> f(Named(new AFragment(), L"F"));
    f->AddKeyword(N(L"k"));
    f->Description(L"about");
    f->FeatureLevel(4);
    InParameter* color = AddIn(f.Get(), L"color");
    AddOut(f.Get(), L"result");
    auto* alias = new AliasParameter(color);
    f->Outputs().Add(alias);
    AutoPtr<FromXmlCallback> callback(new FromXmlCallback());
    f->SetFromXmlCallback(callback.Get());
    f->SetFromXmlCallback(callback.Get());
    EXPECT_EQ(callback->RefCount(), 2);

    AutoPtr<AFragment> copy(static_cast<AFragment*>(f->Clone()));
    EXPECT_NE(copy->FragmentUID(), f->FragmentUID());
    EXPECT_EQ(copy->Name(), N(L"F"));
    EXPECT_EQ(copy->Description(), N(L"about"));
    EXPECT_EQ(copy->FeatureLevel(), 4);
    EXPECT_EQ(copy->Keyword(0), N(L"k"));
    EXPECT_FALSE(copy->GetFromXmlCallback());
    ASSERT_EQ(copy->InputCount(), 1);
    EXPECT_NE(copy->Input(0), color);
    EXPECT_EQ(copy->Input(0)->Parent(), copy.Get());
    auto* copiedAlias = dynamic_cast<AliasParameter*>(copy->Output(1));
    ASSERT_NE(copiedAlias, nullptr);
    EXPECT_EQ(copiedAlias->TheAliasedParameter(), copy->Input(0));
    EXPECT_EQ(copiedAlias->Parent(), copy.Get());
}

TEST(Fragments, LookupsByCurrentAndCreationName) {
    AutoPtr<AFragment> f(Named(new AFragment(), L"F"));
    InParameter* in = AddIn(f.Get(), L"first");
    in->Name(N(L"second"));
    EXPECT_EQ(f->Input(N(L"second")), in);
    EXPECT_EQ(f->Input(N(L"first")), nullptr);
    EXPECT_EQ(f->FindInputFromName(N(L"first")), in);
    EXPECT_EQ(f->FindInputFromName(N(L"second")), nullptr);
    EXPECT_EQ(f->FindInputFromName(nullptr), nullptr);

    // A parameter that is no input answers null by index.
    f->Inputs().Add(new OutParameter(f.Get(), N(L"stray"), AParameter::Float, 0));
    EXPECT_EQ(f->Input(1), nullptr);
    EXPECT_EQ(f->Input(5), nullptr);
}

TEST(Fragments, EffectiveInputFollowsConnectionsAliasesAndGraphs) {
    // Not in a graph: the input itself, connected or not.
    AutoPtr<AFragment> lone(Named(new AFragment(), L"Lone"));
    InParameter* loneIn = AddIn(lone.Get(), L"x");
    EXPECT_EQ(lone->EffectiveInput(loneIn), loneIn);
    EXPECT_EQ(lone->EffectiveInput(static_cast<InParameter*>(nullptr)), nullptr);

    // Inner graph G with F; outer graph O with G and a sibling S feeding G's "x".
    AutoPtr<FragmentGraph> outer(Named(new FragmentGraph(), L"O"));
    AutoPtr<FragmentGraph> g(Named(new FragmentGraph(), L"G"));
    AutoPtr<AFragment> f(Named(new AFragment(), L"F"));
    InParameter* fx = AddIn(f.Get(), L"x");
    OutParameter* fout = AddOut(f.Get(), L"out");
    g->AddGraph(fout, true);
    ASSERT_EQ(g->Input(0), fx);
    EXPECT_EQ(f->EffectiveInput(fx), fx);  // G sits in no graph
    AutoPtr<AFragment> s(Named(new AFragment(), L"S"));
    OutParameter* so = AddOut(s.Get(), L"o");
    outer->AddFragment(s.Get());
    outer->AddFragment(g.Get());
    FragmentGraph::Connect(so, g->Input(0));
    // G's "x" is F's "x" itself, so F's input is now connected directly.
    EXPECT_EQ(f->EffectiveInput(fx), so);

    // An alias whose aliased input is unconnected and in no graph.
    AutoPtr<AFragment> passer(Named(new AFragment(), L"P"));
    InParameter* through = AddIn(passer.Get(), L"t");
    auto* alias = new AliasParameter(through);
    passer->Outputs().Add(alias);
    AutoPtr<AFragment> consumer(Named(new AFragment(), L"C"));
    InParameter* cin = AddIn(consumer.Get(), L"c");
    FragmentGraph::Connect(alias, cin);
    AutoPtr<FragmentGraph> holder(new FragmentGraph());
    holder->AddFragment(consumer.Get());
    EXPECT_EQ(consumer->EffectiveInput(cin), through);
    EXPECT_EQ(passer->EffectiveOutput(0), through);

    // An alias feeding its own aliased input: no endless loop, null.
    FragmentGraph::Connect(alias, through);
    EXPECT_EQ(consumer->EffectiveInput(cin), nullptr);
    EXPECT_EQ(passer->EffectiveOutput(0), nullptr);
    FragmentGraph::Disconnect(through);
    FragmentGraph::Disconnect(cin);
    outer->Clear();
    holder->Clear();
}

TEST(Fragments, DestroyedFragmentLeavesNoDanglingParent) {
    AutoPtr<OutParameter> kept;
    AutoPtr<InParameter> keptIn;
    {
        AutoPtr<AFragment> f(Named(new AFragment(), L"Gone"));
        kept = AddOut(f.Get(), L"o");
        keptIn = AddIn(f.Get(), L"i");
    }
    EXPECT_EQ(kept->Parent(), nullptr);
    EXPECT_EQ(keptIn->Parent(), nullptr);
    AutoPtr<AFragment> other(Named(new AFragment(), L"Other"));
    InParameter* in = AddIn(other.Get(), L"x");
    FragmentGraph::Connect(kept.Get(), in);
    kept->ClearConnectionsTo(N(L"Gone"));  // must not read freed memory
    EXPECT_EQ(kept->ConnectionCount(), 1);
    FragmentGraph::Disconnect(in);
}

TEST(Fragments, DumpWritesOneLinePerSharableInput) {
    AutoPtr<AFragment> f(Named(new AFragment(), L"Dumped"));
    AddIn(f.Get(), L"b", AParameter::Bool)->AsBool(true);
    AddIn(f.Get(), L"i", AParameter::Int)->AsInt(-3);
    AddIn(f.Get(), L"d", AParameter::Double)->AsDouble(0.1);
    AddIn(f.Get(), L"hidden", AParameter::Float)->IsNotSharableParam(true);
    AddIn(f.Get(), L"s", AParameter::Sampler);
    testing::internal::CaptureStdout();
    f->Dump();
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text,
              "========\nFragment name Dumped.\n"
              "         class AFragment.\n"
              "  Param b with boolean value TRUE\n"
              "  Param i with integer value -3\n"
              "  Param d with double value 0.1\n"
              "  Param s with unlisted type\n");
}

TEST(ShadeFragments, ImplementationSelection) {
    UString* renderer = N(L"VRXRenderer");
    UString* hlsl = N(L"HLSL");
    AutoPtr<ShadeFragment> f(new ShadeFragment());
    for (float v : {0.0f, 2.0f, 1.0f}) f->AddImplementation(new SourceImplementation(renderer, hlsl, 10, v));
    EXPECT_EQ(f->Implementation(renderer, hlsl, 10, -1), f->Implementation(1));
    EXPECT_EQ(f->Implementation(renderer, hlsl, 10, 1), f->Implementation(2));
    EXPECT_EQ(f->Implementation(renderer, hlsl, 10.00005f, -1), f->Implementation(1));
    EXPECT_EQ(f->Implementation(renderer, hlsl, 10.001f, -1), nullptr);
    UString fake(L"HLSL", 4, 0);
    EXPECT_EQ(f->Implementation(renderer, &fake, 10, -1), nullptr);

    f->AddImplementation(new SourceImplementation(renderer, hlsl, 10, 2));
    EXPECT_EQ(f->Implementation(renderer, hlsl, 10, -1), f->Implementation(1));  // first of equal versions

    f->RemoveImplementation(-1);
    f->RemoveImplementation(f->ImplementationCount());
    EXPECT_EQ(f->ImplementationCount(), 4);

    auto* source = static_cast<SourceImplementation*>(f->Implementation(0));
    source->FunctionName("fn");
    source->Source("text", 2);
    EXPECT_EQ(source->SourceCount(), 3);
    EXPECT_EQ(source->Source(2), InternA("text"));
    EXPECT_EQ(source->Source(0), nullptr);
    EXPECT_EQ(source->Source(1), nullptr);
    source->Source("neg", -1);
    EXPECT_EQ(source->SourceCount(), 3);
    source->AddDeclaration("d", "one");
    source->AddDeclaration("d", "two");
    source->RemoveDeclaration(InternA("d"));
    ASSERT_EQ(source->DeclarationCount(), 1);
    EXPECT_EQ(source->DeclarationAt(0)->mText, InternA("two"));

    AutoPtr<ShadeFragment> copy(static_cast<ShadeFragment*>(f->Clone()));
    ASSERT_EQ(copy->ImplementationCount(), 4);
    auto* copied = static_cast<SourceImplementation*>(copy->Implementation(0));
    EXPECT_NE(copied, source);
    EXPECT_EQ(copied->FunctionName(), InternA("fn"));
    EXPECT_EQ(copied->Source(2), InternA("text"));
    copy->RemoveImplementation(0);
    EXPECT_EQ(f->ImplementationCount(), 4);
}

TEST(ChoiceFragments, SelectionInputAndAlternatives) {
    AutoPtr<ChoiceFragment> choice(new ChoiceFragment());
    ASSERT_EQ(choice->InputCount(), 1);
    InParameter* selection = choice->Input(0);
    EXPECT_EQ(selection->Name(), N(L"selectionIndex"));
    EXPECT_EQ(selection->Type(), AParameter::Int);
    EXPECT_EQ(selection->AsInt(), 0);
    EXPECT_TRUE(selection->Flag(AParameter::kSelector));
    EXPECT_EQ(choice->ChoiceCount(), 0);
    EXPECT_EQ(choice->ActiveChoiceIndex(), -1);
    EXPECT_EQ(choice->ActiveFragment(), nullptr);

    auto make = [](std::initializer_list<AParameter::EType> types) {
        AutoPtr<AFragment> f(new AFragment());
        int i = 0;
        for (auto t : types) AddIn(f.Get(), (L"p" + std::to_wstring(i++)).c_str(), t);
        return f;
    };
    AutoPtr<AFragment> a = make({AParameter::Float3, AParameter::Float});
    ASSERT_TRUE(choice->AddChoice(N(L"a"), a.Get()));
    ASSERT_EQ(choice->InputCount(), 3);
    EXPECT_EQ(choice->Input(1), a->Input(0));
    struct Case {
        std::initializer_list<AParameter::EType> types;
        bool accepted;
    } cases[] = {
        {{AParameter::Float, AParameter::Float3}, false},
        {{AParameter::Float3, AParameter::Float, AParameter::Int}, false},
        {{AParameter::Float3, AParameter::Float}, true},
        {{AParameter::Float3}, true},
    };
    for (const Case& c : cases) {
        const int count = choice->ChoiceCount();
        EXPECT_EQ(choice->AddChoice(N(L"b"), make(c.types).Get()), c.accepted);
        EXPECT_EQ(choice->ChoiceCount(), count + (c.accepted ? 1 : 0));
    }
    EXPECT_FALSE(choice->SelectChoiceByName(N(L"none")));
    EXPECT_EQ(choice->ActiveChoiceIndex(), 0);
    EXPECT_TRUE(choice->SelectChoiceByName(N(L"b")));
    EXPECT_EQ(choice->ActiveChoiceIndex(), 1);
    choice->SelectChoiceByIndex(7);
    EXPECT_EQ(choice->ActiveFragment(), nullptr);
    EXPECT_EQ(choice->ActiveChoiceName(), nullptr);

    AutoPtr<ChoiceFragment> copy(static_cast<ChoiceFragment*>(choice->Clone()));
    EXPECT_EQ(copy->ChoiceCount(), 3);
    EXPECT_EQ(copy->ActiveChoiceIndex(), 0);
    EXPECT_NE(copy->Fragment(0), a.Get());
    EXPECT_EQ(copy->ChoiceNames()[1], N(L"b"));
    EXPECT_EQ(copy->InputCount(), 3);
    EXPECT_EQ(copy->OutputCount(), 0);

    const int aRefs = a->RefCount();
    choice->RemoveChoiceAt(0);
    EXPECT_EQ(a->RefCount(), aRefs - 1);
    EXPECT_EQ(choice->ChoiceNames()[0], N(L"b"));
    choice->RemoveChoiceAt(9);
    EXPECT_EQ(choice->ChoiceCount(), 2);
}

// A constant buffer's value setter that records what it is handed.
class RecordingSetter : public IParameterTarget {
public:
    void SetFloat4(AParameter* p, const vec4<float>* v) override { calls.push_back({p, v}); }
    void SetFloat(AParameter* p, const float* v) override { calls.push_back({p, v}); }
    struct Call {
        AParameter* p;
        const void* v;
    };
    std::vector<Call> calls;
};

TEST(ConstantBuffers, AddGetFindAndApply) {
    AutoPtr<AConstantBuffer> buffer(new AConstantBuffer("_VRX_OBJ_b", AConstantBuffer::eObject));
    EXPECT_EQ(buffer->GetFrequency(), AConstantBuffer::eObject);
    AutoPtr<AParameter> first(new AParameter(N(L"Diffuse"), AParameter::Float4, 0, AParameter::SubNone));
    AutoPtr<AParameter> second(new AParameter(N(L"Diffuse"), AParameter::Float4, 0, AParameter::SubNone));
    buffer->Add(first.Get());
    buffer->Add(second.Get());
    EXPECT_EQ(second->RefCount(), 1);
    EXPECT_EQ(buffer->Get("Diffuse"), first.Get());
    EXPECT_EQ(buffer->Get(N(L"Diffuse")), first.Get());
    EXPECT_EQ(buffer->Find(N(L"Diffuse")->HashCode()), first.Get());
    EXPECT_EQ(buffer->Get("Missing"), nullptr);

    // "Aa" and "BB" share a hash: both are kept and told apart.
    ASSERT_EQ(N(L"Aa")->HashCode(), N(L"BB")->HashCode());
    AutoPtr<AParameter> aa(new AParameter(N(L"Aa"), AParameter::Float, 0, AParameter::SubNone));
    AutoPtr<AParameter> bb(new AParameter(N(L"BB"), AParameter::Float, 0, AParameter::SubNone));
    buffer->Add(aa.Get());
    buffer->Add(bb.Get());
    EXPECT_EQ(buffer->Get("Aa"), aa.Get());
    EXPECT_EQ(buffer->Get("BB"), bb.Get());

    AutoPtr<AParameter> array(new AParameter(N(L"Arr"), AParameter::Float4, 4, AParameter::SubNone));
    buffer->Add(array.Get());
    RecordingSetter setter;
    buffer->mSetter = &setter;
    for (AParameter* p : {first.Get(), aa.Get(), bb.Get()}) p->IsDirty(false);
    array->IsDirty(true);
    buffer->Apply();
    EXPECT_TRUE(setter.calls.empty());
    const vec4<float> v{1, 2, 3, 4};
    first->AsFloat4(v);
    buffer->Apply();
    ASSERT_EQ(setter.calls.size(), 1u);
    EXPECT_EQ(setter.calls[0].p, first.Get());
    EXPECT_EQ(setter.calls[0].v, first->AsFloat4());
    buffer->mSetter = nullptr;

    AutoPtr<AConstantBuffer> nameless(new AConstantBuffer(nullptr, AConstantBuffer::eCustom));
    EXPECT_EQ(nameless->Name(), nullptr);
    nameless->Add(aa.Get());
    EXPECT_EQ(nameless->Get("Aa"), aa.Get());
}

}  // namespace
