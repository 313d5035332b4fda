// Fragment parameters: names, copies, connections, duplicates, aliases and
// distribution parameters; value boxing edge cases.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "DevicesTestSupport.h"
#include "testing/vrx/FakeFragments.h"
#include "vrx/devices/fragments/FragmentGraph.h"

using namespace devtest;
using testing_vrx::AddIn;
using testing_vrx::AddOut;
using testing_vrx::Named;

namespace {

UString* N(const wchar_t* text) { return Intern(text); }

TEST(FragmentParameter, CreationNameSurvivesRenamesAndCopies) {
    AutoPtr<AFragment> owner(new AFragment());
    AutoPtr<InParameter> in(new InParameter(owner.Get(), N(L"diffuse"), AParameter::Float3));
    in->Name(N(L"a"));
    in->Name(N(L"b"));
    EXPECT_EQ(in->Name(), N(L"b"));
    EXPECT_EQ(in->CreationName(), N(L"diffuse"));
    EXPECT_EQ(in->BaseName(), N(L"diffuse"));

    AutoPtr<InParameter> unnamed(new InParameter());
    unnamed->Name(N(L"first"));
    unnamed->Name(N(L"second"));
    EXPECT_EQ(unnamed->CreationName(), N(L"first"));

    // Reached through the AUniqueName view too.
    static_cast<IUniqueName*>(unnamed.Get())->Name(N(L"third"));
    EXPECT_EQ(unnamed->Name(), N(L"third"));

    in->StructName("S");
    in->Scope(3);
    in->Stage(5);
    in->TraversalID(77);
    in->Description(L"text");
    AutoPtr<InParameter> copy(static_cast<InParameter*>(in->Clone()));
    EXPECT_EQ(copy->Parent(), owner.Get());
    EXPECT_EQ(copy->Name(), N(L"b"));
    EXPECT_EQ(copy->CreationName(), N(L"diffuse"));
    EXPECT_EQ(copy->StructName(), InternA("S"));
    EXPECT_EQ(copy->Scope(), 3);
    EXPECT_EQ(copy->Stage(), 5);
    EXPECT_EQ(copy->TraversalID(), 77);
    EXPECT_EQ(copy->Description(), N(L"text"));
    EXPECT_EQ(in->StructName(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(in->StructName(), nullptr);
}

TEST(FragmentParameter, InterfacesAnswerOwnAndBaseIds) {
    AutoPtr<InParameter> in(new InParameter(N(L"x"), AParameter::Float));
    AutoPtr<DistributionParameter> dist(new DistributionParameter(nullptr, N(L"d"), AParameter::Float));
    AliasParameter* alias = dist->Alias();
    struct Case {
        AParameter* p;
        UString* id;
        bool self;
    } cases[] = {
        {in.Get(), InParameter::InterfaceID(), true},
        {in.Get(), AFragmentParameter::InterfaceID(), true},
        {in.Get(), AParameter::InterfaceID(), true},
        {in.Get(), OutParameter::InterfaceID(), false},
        {dist.Get(), InParameter::InterfaceID(), true},
        {dist.Get(), DistributionParameter::InterfaceID(), true},
        {dist.Get(), AliasParameter::InterfaceID(), false},
        {alias, OutParameter::InterfaceID(), true},
        {alias, AliasParameter::InterfaceID(), true},
        {alias, InParameter::InterfaceID(), false},
    };
    for (const Case& c : cases) {
        IBaseInterface* answer = c.p->GetInterface(c.id);
        EXPECT_EQ(answer != nullptr, c.self) << c.id->Text();
        if (c.self) {
            EXPECT_EQ(dynamic_cast<AParameter*>(answer), c.p);
        }
    }
    EXPECT_EQ(in->ClassName(), InParameter::InterfaceID());
    EXPECT_EQ(alias->ClassName(), AliasParameter::InterfaceID());
}

TEST(InOutParameters, ConnectionListsHoldReferencesAndKeepOrder) {
    AutoPtr<AFragment> a(Named(new AFragment(), L"A"));
    AutoPtr<AFragment> b(Named(new AFragment(), L"B"));
    OutParameter* out = AddOut(a.Get(), L"o");
    InParameter* x = AddIn(b.Get(), L"x");
    InParameter* y = AddIn(a.Get(), L"y");
    const int before = x->RefCount();
    out->AddConnection(x);
    out->AddConnection(x);
    EXPECT_EQ(out->ConnectionCount(), 2);
    EXPECT_EQ(x->RefCount(), before + 2);
    out->RemoveConnection(x);
    EXPECT_EQ(out->ConnectionCount(), 1);
    EXPECT_EQ(x->RefCount(), before + 1);

    out->SetConnectionAt(1, y);  // index equal to the count
    out->SetConnectionAt(0, nullptr);
    out->SetConnectionAt(-1, y);
    EXPECT_EQ(out->ConnectionCount(), 1);
    EXPECT_EQ(out->Connection(0), x);
    out->AddConnection(nullptr);
    EXPECT_EQ(out->ConnectionCount(), 1);

    // B, A, B: the connections to B go, A's stays.
    out->AddConnection(y);
    out->AddConnection(x);
    out->ClearConnectionsTo(N(L"B"));
    ASSERT_EQ(out->ConnectionCount(), 1);
    EXPECT_EQ(out->Connection(0), y);
    AutoPtr<InParameter> orphan(new InParameter(N(L"o"), AParameter::Float3));
    out->AddConnection(orphan.Get());
    out->ClearConnectionsTo(nullptr);  // an input without fragment never matches
    EXPECT_EQ(out->ConnectionCount(), 2);
    out->ClearConnections();
    EXPECT_EQ(out->ConnectionCount(), 0);
    EXPECT_EQ(x->RefCount(), before);

    const int outRefs = out->RefCount();
    x->Connection(out);
    x->Connection(out);
    EXPECT_EQ(out->RefCount(), outRefs + 1);
    x->Connection(nullptr);
    EXPECT_EQ(out->RefCount(), outRefs);
}

TEST(InOutParameters, InputReleasesItsSourceWhenDestroyed) {
    AutoPtr<OutParameter> out(new OutParameter(nullptr, N(L"o"), AParameter::Float, 0));
    {
        AutoPtr<InParameter> in(new InParameter(N(L"i"), AParameter::Float));
        in->Connection(out.Get());
        EXPECT_EQ(out->RefCount(), 2);
    }
    EXPECT_EQ(out->RefCount(), 1);
}

TEST(InOutParameters, DuplicateListsStayFlat) {
    AutoPtr<InParameter> a(new InParameter(N(L"c"), AParameter::Float3));
    AutoPtr<InParameter> b(new InParameter(N(L"c"), AParameter::Float3));
    AutoPtr<InParameter> x(new InParameter(N(L"c"), AParameter::Float3));
    a->DuplicateList(nullptr);
    EXPECT_EQ(a->DuplicateList(), nullptr);
    x->DuplicateList(a.Get());
    x->DuplicateList(b.Get());
    a->DuplicateList(x.Get());
    ASSERT_NE(a->DuplicateList(), nullptr);
    ASSERT_EQ(a->DuplicateList()->Count(), 2);
    EXPECT_EQ((*a->DuplicateList())[0], b.Get());
    EXPECT_EQ((*a->DuplicateList())[1], x.Get());
    EXPECT_EQ(x->DuplicateList(), nullptr);
    a->DuplicateList(a.Get());
    EXPECT_EQ(a->DuplicateList()->Count(), 2);

    // A new name reaches every duplicate; creation names stay.
    a->Name(N(L"renamed"));
    EXPECT_EQ(b->Name(), N(L"renamed"));
    EXPECT_EQ(x->Name(), N(L"renamed"));
    EXPECT_EQ(b->CreationName(), N(L"c"));

    a->EvaluatedByOwner(true);
    AutoPtr<OutParameter> out(new OutParameter(nullptr, N(L"o"), AParameter::Float3, 0));
    a->Connection(out.Get());
    AutoPtr<InParameter> clone(static_cast<InParameter*>(a->Clone()));
    EXPECT_EQ(clone->Connection(), nullptr);
    EXPECT_EQ(clone->DuplicateList(), nullptr);
    EXPECT_TRUE(clone->EvaluatedByOwner());
    a->Connection(nullptr);
}

TEST(AliasParameters, TakeTheAliasedInputsNameTypeAndParent) {
    AutoPtr<AFragment> f(Named(new AFragment(), L"F"));
    InParameter* color = AddIn(f.Get(), L"color", AParameter::Float3);
    color->StructName("S");
    AutoPtr<AliasParameter> alias(new AliasParameter(color));
    EXPECT_EQ(alias->Name(), N(L"color"));
    EXPECT_EQ(alias->CreationName(), N(L"color"));
    EXPECT_EQ(alias->Type(), AParameter::Float3);
    EXPECT_EQ(alias->Parent(), f.Get());
    EXPECT_EQ(alias->StructName(), InternA("S"));
    EXPECT_TRUE(alias->IsAliasParameter());
    EXPECT_EQ(alias->TheAliasedParameter(), color);

    const int refs = color->RefCount();
    alias->TheAliasedParameter(nullptr);
    EXPECT_EQ(color->RefCount(), refs - 1);
    EXPECT_EQ(alias->Name(), N(L"color"));
    EXPECT_EQ(alias->Type(), AParameter::Float3);

    InParameter* n = AddIn(f.Get(), L"n", AParameter::Int);
    alias->TheAliasedParameter(n);
    EXPECT_EQ(alias->Type(), AParameter::Int);
    EXPECT_FALSE(alias->IsSet());
    EXPECT_EQ(alias->AsInt(), 0);
    EXPECT_EQ(alias->CreationName(), N(L"color"));
    EXPECT_EQ(alias->Name(), N(L"n"));

    AutoPtr<AliasParameter> clone(static_cast<AliasParameter*>(alias->Clone()));
    EXPECT_EQ(clone->TheAliasedParameter(), nullptr);
    EXPECT_EQ(clone->Name(), N(L"n"));
}

TEST(DistributionParameters, OwnTheirAliasAndDieWithIt) {
    const int live = AParameter::NetObjectCount();
    auto* dist = new DistributionParameter(nullptr, N(L"d"), AParameter::Float);
    EXPECT_TRUE(dist->IsDistributor());
    EXPECT_EQ(dist->RefCount(), 1);
    ASSERT_NE(dist->Alias(), nullptr);
    EXPECT_EQ(dist->Alias()->RefCount(), 1);
    EXPECT_EQ(dist->Alias()->TheAliasedParameter(), dist);
    dist->AddRef();
    {
        AutoPtr<DistributionParameter> clone(static_cast<DistributionParameter*>(dist->Clone()));
        EXPECT_NE(clone->Alias(), dist->Alias());
        EXPECT_EQ(clone->Alias()->TheAliasedParameter(), clone.Get());
    }
    dist->ReleaseRef();
    EXPECT_EQ(AParameter::NetObjectCount(), live);

    // An alias held elsewhere keeps the pair alive until it goes too.
    auto* held = new DistributionParameter(nullptr, N(L"h"), AParameter::Float);
    held->AddRef();
    AutoPtr<AliasParameter> alias(held->Alias());
    held->ReleaseRef();
    EXPECT_EQ(alias->TheAliasedParameter(), held);
    alias.Reset();
    EXPECT_EQ(AParameter::NetObjectCount(), live);
}

// Value boxing: the edge cases of the element template.
TEST(ParameterBoxing, StoresOnlyRealChanges) {
    void* single = nullptr;
    const float one = 1.0f, zero = 0.0f, negZero = -0.0f;
    EXPECT_TRUE(AParameter::BoxParameter<float>(single, 0, &one, 0));
    EXPECT_FALSE(AParameter::BoxParameter<float>(single, 0, &one, 0));
    EXPECT_TRUE(AParameter::BoxParameter<float>(single, 0, &zero, 0));
    EXPECT_TRUE(AParameter::BoxParameter<float>(single, 0, &negZero, 0));
    EXPECT_TRUE(AParameter::BoxParameter<float>(single, 0, nullptr, 0));
    EXPECT_TRUE(std::signbit(*static_cast<float*>(single)));
    AParameter::DisposeValue(AParameter::Float, single, 0);

    void* rejected = nullptr;
    EXPECT_FALSE(AParameter::BoxParameter<float>(rejected, 0, &one, 1));
    EXPECT_EQ(rejected, nullptr);

    void* made = nullptr;
    EXPECT_TRUE(AParameter::BoxParameter<float>(made, 0, nullptr, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(*static_cast<float*>(made), 0.0f);
    AParameter::DisposeValue(AParameter::Float, made, 0);

    void* array = nullptr;
    const float four[4] = {1, 2, 3, 4};
    const float two[2] = {7, 8};
    EXPECT_TRUE(AParameter::BoxParameter<float>(array, 4, four, 4));
    EXPECT_TRUE(AParameter::BoxParameter<float>(array, 4, two, 2));
    EXPECT_FALSE(AParameter::BoxParameter<float>(array, 4, two, 2));
    EXPECT_EQ(static_cast<float*>(array)[2], 3.0f);
    EXPECT_EQ(static_cast<float*>(array)[3], 4.0f);
    const float five[5] = {};
    EXPECT_FALSE(AParameter::BoxParameter<float>(array, 4, five, 5));
    AParameter::DisposeValue(AParameter::Float, array, 4);
}

}  // namespace
