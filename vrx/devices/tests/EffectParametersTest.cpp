// Effect parameters, annotations, parameter sets, value blocks and the
// generic parameter activation.

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "DevicesTestSupport.h"
#include "testing/vrx/RecordingActivationTarget.h"
#include "vrx/devices/Resources/Bitmaps/TextureDesc.h"
#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/Annotations.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/ParameterActivation.h"
#include "vrx/devices/effects/ParameterSet.h"
#include "vrx/devices/effects/ParameterValues.h"
#include "vrx/devices/effects/StructWrapper.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/states/StateSetter.h"

namespace devtest {
namespace {

using P = AParameter;
using VRX::mat4;
using cgtest::RecordingActivationTarget;

UString* N(const wchar_t* text) { return Intern(text); }

class Counted : public ARefCounted {};

// Instances of one test effect.
EffectInstance* NewInstance() {
    static AutoPtr<cgtest::TestEffect> effect(new cgtest::TestEffect(nullptr));
    return effect->NewInstance();
}

// ---------------------------------------------------------------- 7.101

TEST(EffectParameter, ConstructorsSetTheirFlags) {
    AutoPtr<P> b(new P(N(L"b"), true, false, true));
    EXPECT_EQ(b->Type(), P::Bool);
    EXPECT_TRUE(b->Flag(P::kConstant));
    EXPECT_TRUE(b->IsOptimizableParam());
    EXPECT_TRUE(b->IsSet());
    EXPECT_TRUE(b->IsDirty());
    EXPECT_FALSE(b->IsPublic());
    EXPECT_TRUE(b->AsBool());

    AutoPtr<P> typed(new P(N(L"t"), P::Texture2, 0, P::SubNone));
    EXPECT_TRUE(typed->IsPublic());
    EXPECT_TRUE(typed->IsExternalValue());
    EXPECT_FALSE(typed->IsSet());
    EXPECT_EQ(typed->Index(), -1);

    AutoPtr<P> f(new P(N(L"f"), 0.5f, 0.0f, 1.0f, 0.1f, true, false));
    ASSERT_NE(f->Desc(), nullptr);
    EXPECT_EQ(f->Desc()->ValueKind(), N(L"float"));
    EXPECT_FLOAT_EQ(f->Desc()->MaxFloat(), 1.0f);
    EXPECT_EQ(std::wstring(f->Desc()->UIName().ToChars()), L"f");
}

TEST(EffectParameter, IndexKeepsSixteenBitsAndLocaleDependenceOnlyForPointsAndMatrices) {
    P p;
    p.Index(70000);
    EXPECT_EQ(p.Index(), 4464);
    p.Index(-2);
    EXPECT_EQ(p.Index(), -2);

    AutoPtr<P> f4(new P(N(L"v"), vec4<float>{}, true, false));
    EXPECT_FALSE(f4->IsLocaleDependent(true));
    EXPECT_FALSE(f4->IsLocaleDependent());
    AutoPtr<P> f3(new P(N(L"p"), vec3<float>{}, true, false));
    EXPECT_TRUE(f3->IsLocaleDependent(true));
    EXPECT_TRUE(f3->IsLocaleDependent());
    EXPECT_TRUE(f3->EffectiveEnable(true) == false);
    f3->UIEnabled(false);
    f3->IsControlled(true);
    EXPECT_FALSE(f3->EffectiveEnable(true));
    EXPECT_TRUE(f3->EffectiveEnable(false));
}

TEST(EffectParameter, BadTypesAreReportedAndHoldNothing) {
    RecordingErrors errors;
    AutoPtr<P> color(new P(N(L"c"), P::Color, 3, P::SubNone));
    EXPECT_EQ(errors.Count(L"Unrecognized type in BoxParameter()."), 1);
    EXPECT_EQ(color->Value(), nullptr);
    EXPECT_EQ(color->AsFloat3Array(), nullptr);
    EXPECT_FLOAT_EQ(color->AsFloat(), 0.0f);

    AutoPtr<P> colorAlpha(new P(N(L"ca"), P::ColorAlpha, 3, P::SubNone));
    ASSERT_NE(colorAlpha->AsFloat4Array(), nullptr);
    EXPECT_EQ(colorAlpha->AsFloat4Array()[2].w, 0.0f);

    errors.messages.clear();
    AutoPtr<P> stream(new P(N(L"s"), P::PointStream, 2, P::SubNone));
    EXPECT_TRUE(errors.messages.empty());
    AutoPtr<P> single(new P(N(L"s"), P::PointStream, 0, P::SubNone));
    EXPECT_EQ(errors.Count(L"bad param type"), 1);

    errors.messages.clear();
    float value = 1.0f;
    AutoPtr<P> outside(new P(N(L"x"), static_cast<P::EType>(53), &value, true, false));
    EXPECT_EQ(errors.Count(L"bad param type"), 2);
    EXPECT_EQ(outside->Value(), nullptr);
    EXPECT_TRUE(outside->IsExternalValue());
}

// Every type, the three values past the table, and several element counts:
// construct, copy, box a second value, dispose; references come back.
TEST(EffectParameter, EveryTypeAndCountSurvivesTheValueLifecycle) {
    RecordingErrors errors;
    AutoPtr<Counted> counted(new Counted);
    const int start = counted->RefCount();
    for (int type : [] {
             std::vector<int> t;
             for (int i = 0; i <= 52; ++i) t.push_back(i);
             t.push_back(53);
             t.push_back(200);
             t.push_back(-1);
             return t;
         }()) {
        for (unsigned int count : {0u, 1u, 3u, 64u}) {
            SCOPED_TRACE(::testing::Message() << "type " << type << " count " << count);
            AutoPtr<P> p(new P(N(L"p"), static_cast<P::EType>(type), count, P::SubNone));
            if (type == P::CountedObject && count == 0) p->AsCountedObject(counted);
            AutoPtr<P> copy(static_cast<P*>(p->Clone()));
            copy->CopyValue(p.Get());
            copy->Copy(p.Get());
            void* slot = nullptr;
            p->CopyValue(slot, p->Value());
            P::DisposeValue(p->Type(), slot, count);
            AutoPtr<P> other(new P(N(L"o"), static_cast<P::EType>(type), count, P::SubNone));
            other->CopyValue(p.Get());
        }
    }
    EXPECT_EQ(counted->RefCount(), start);
}

TEST(EffectParameter, ArraySettersWriteInPlaceAndReportChanges) {
    AutoPtr<P> p(new P(N(L"a"), P::Float, 4, P::SubNone));
    const float data[5] = {1, 2, 3, 4, 5};
    p->IsDirty(false);
    p->AsFloatArray(data, 5);
    EXPECT_FALSE(p->IsDirty());
    p->AsFloatArray(data, 2);
    EXPECT_TRUE(p->IsDirty());
    EXPECT_TRUE(p->IsSet());
    p->IsDirty(false);
    p->AsFloatArray(data, 2);
    EXPECT_FALSE(p->IsDirty());
    EXPECT_FLOAT_EQ(p->AsFloatArray()[1], 2.0f);
    EXPECT_FLOAT_EQ(p->AsFloatArray()[3], 0.0f);
    p->AsIntArray(reinterpret_cast<const int*>(data), 1);  // another type: nothing
    EXPECT_FALSE(p->IsDirty());
}

TEST(EffectParameter, CopyValueFollowsBaseTypes) {
    AutoPtr<P> color(new P(N(L"c"), P::Color, 0, P::SubNone));
    color->AsFloat3(0.25f, 0.5f, 0.75f);
    AutoPtr<P> f3(new P(N(L"f"), vec3<float>{}, true, false));
    f3->CopyValue(color.Get());
    EXPECT_FLOAT_EQ(f3->AsFloat3()->z, 0.75f);

    AutoPtr<P> i(new P(N(L"i"), 7, true, false));
    AutoPtr<P> b(new P(N(L"b"), false, true, false));
    b->CopyValue(i.Get());
    EXPECT_FALSE(b->AsBool());

    AutoPtr<P> e(new P(N(L"e"), 2, 3, nullptr, true, false));
    AutoPtr<P> i2(new P(N(L"i2"), 0, true, false));
    i2->CopyValue(e.Get());
    EXPECT_EQ(i2->AsInt(), 2);
}

TEST(EffectParameter, OptionsAndStringLists) {
    UString* options[3] = {N(L"low"), N(L"mid"), N(L"low")};
    AutoPtr<P> e(new P(N(L"q"), 1, 3, options, true, false));
    EXPECT_EQ(e->SelectedOption(), N(L"mid"));
    e->SelectedOption(N(L"low"));
    EXPECT_EQ(e->AsEnum(), 2);  // the last equal option
    e->IsDirty(false);
    e->IsSet(false);
    e->SelectedOption(N(L"high"));
    EXPECT_EQ(e->AsEnum(), 2);
    EXPECT_TRUE(e->IsDirty());
    EXPECT_TRUE(e->IsSet());

    // Options counted but absent: no option, no crash.
    AutoPtr<P> absent(new P(N(L"a"), 1, 3, nullptr, true, false));
    EXPECT_EQ(absent->SelectedOption(), nullptr);

    AutoPtr<P> list(new P(N(L"l"), P::StringArray, 0, P::SubNone));
    UStringArray names;
    names.Append(N(L"x"));
    list->AsUStringArray(&names);
    UStringArray* stored = list->AsUStringArray();
    ASSERT_EQ(stored->Count(), 1);
    list->IsDirty(false);
    list->AsUStringArray(stored);
    EXPECT_EQ(list->AsUStringArray(), stored);
    EXPECT_TRUE(list->IsDirty());
}

TEST(EffectParameter, EffectInstanceListsCheckPositions) {
    AutoPtr<P> p(new P(N(L"l"), P::EffectInstanceArray, 0, P::SubNone));
    AutoPtr<EffectInstance> a(NewInstance()), b(NewInstance());
    p->AddEffectInstance(a);
    p->InsertEffectInstance(5, b);  // past the end: refused
    EXPECT_EQ(p->AsEffectInstanceArray()->Count(), 1);
    p->InsertEffectInstance(0, b);
    EXPECT_EQ((*p->AsEffectInstanceArray())[0], b.Get());
    EXPECT_EQ(b->RefCount(), 2);
    p->IsDirty(false);
    AutoPtr<EffectInstance> c(NewInstance());
    EXPECT_FALSE(p->RemoveEffectInstance(c));
    EXPECT_FALSE(p->IsDirty());
    EXPECT_FALSE(p->RemoveEffectInstanceAt(2));
    EXPECT_FALSE(p->RemoveEffectInstanceAt(-1));
    EXPECT_TRUE(p->RemoveEffectInstanceAt(0));
    EXPECT_EQ(b->RefCount(), 1);

    AutoPtr<P> copy(static_cast<P*>(p->Clone()));
    EXPECT_EQ(a->RefCount(), 3);
}

TEST(EffectParameter, TextureArraysAreCopiedWithReferences) {
    AutoPtr<TextureInstance> t(new TextureInstance());
    AutoPtr<P> p(new P(N(L"t"), P::Texture2, 3, P::SubNone));
    p->AsTextureInstanceArray(1, t);
    p->AsTextureInstanceArray(7, t);  // outside: nothing
    EXPECT_EQ(t->RefCount(), 2);
    AutoPtr<P> copy(static_cast<P*>(p->Clone()));
    EXPECT_EQ(copy->AsTextureInstanceArray(1), t.Get());
    EXPECT_EQ(t->RefCount(), 3);
    copy.Reset();
    EXPECT_EQ(t->RefCount(), 2);
}

TEST(EffectParameter, StateSettersAreDeletedOnce) {
    // A copy does not share the setter, so the original deletes it alone.
    AutoPtr<P> p(new P(N(L"s"), P::StateSetter, 0, P::SubNone));
    p->AsStateSetter(new StateSetter(nullptr));
    AutoPtr<P> copy(static_cast<P*>(p->Clone()));
    EXPECT_EQ(copy->AsStateSetter(), nullptr);
    copy->CopyValue(p.Get());
    EXPECT_EQ(copy->AsStateSetter(), nullptr);
    EXPECT_NE(p->AsStateSetter(), nullptr);
    int before = 0;
    P::DisposeValue(P::Object, &before, 0);  // not owned: nothing happens
}

TEST(EffectParameter, CamerasNeedAnExternalWritableList) {
    AutoPtr<P> p(new P(N(L"c"), P::Camera, 2, P::SubNone));
    EXPECT_EQ(p->AsCameraArray(5), nullptr);
    p->IsReadOnly(true);
    p->AsCameraArray(0, nullptr);
    EXPECT_EQ(p->AsCamera(), nullptr);
}

TEST(EffectParameter, LoadFileTextureWithoutANameAnswersNull) {
    RecordingErrors errors;
    AutoPtr<P> p(new P(N(L"t"), P::Texture2, 0, P::SubNone));
    EXPECT_TRUE(p->AddAnnotation("ResourceName", P::String, const_cast<wchar_t*>(L""), 1));
    EXPECT_EQ(p->TextureDesc()->mResourceName, N(L""));
    EXPECT_TRUE(errors.messages.empty());
}

// ---------------------------------------------------------------- 7.103

TEST(ParameterAnnotations, NamesIgnoreCase) {
    Annotations a;
    EXPECT_TRUE(a.Add("UIOrder", 3));
    ASSERT_NE(a.Find("uiorder"), nullptr);
    EXPECT_EQ(a.Find("UIORDER"), a.Find("uiorder"));
    EXPECT_EQ(a.Find("uiorder")->Name(), N(L"uiorder"));
    EXPECT_FALSE(a.Add("uiOrder", 1.0f));
    EXPECT_EQ(a.Find("uiorder")->AsInt(), 3);
    EXPECT_FLOAT_EQ(a.Find("uiorder")->AsFloat(), -1.0f);
    EXPECT_EQ(a.Find("uiorder")->AsString(), nullptr);
    bool on = true;
    EXPECT_FALSE(a.Add("flag", P::Bool, &on));
    EXPECT_TRUE(a.Add("label", "text"));
    a.Find("label")->AsInt(4);
    EXPECT_EQ(std::wstring(a.Find("label")->AsString()), L"text");
    EXPECT_TRUE(a.Remove("UIORDER"));
    EXPECT_FALSE(a.Remove("uiorder"));
}

TEST(ParameterAnnotations, LongNamesAndMerging) {
    for (size_t length : {0u, 1024u, 1025u, 2000u}) {
        Annotations a;
        const std::string name(length, 'N');
        EXPECT_TRUE(a.Add(name.c_str(), 1));
        EXPECT_NE(a.Find(std::string(length, 'n').c_str()), nullptr);
        EXPECT_TRUE(a.Remove(name.c_str()));
    }
    Annotations invalid;
    EXPECT_FALSE(invalid.Add("\xff\xfe", 1));  // refused: not convertible
    Annotations a, b;
    a.Add("x", 1);
    b.Add("x", 2);
    a.Add(&b);
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Find("x")->AsInt(), 1);
    a.Add(&a);
    EXPECT_EQ(a.Count(), 4);
}

TEST(ParameterAnnotations, SystemAnnotationsFillTheDescriptions) {
    AutoPtr<P> p(new P(N(L"t"), P::Texture2, 0, P::SubNone));
    float min = 0.5f;
    EXPECT_TRUE(ProcessSystemAnnotation(*p, "UIMin", P::Float, &min, 1));
    EXPECT_FLOAT_EQ(p->Desc()->MinFloat(), 0.5f);
    int width = 64;
    AutoPtr<P> q(new P(N(L"q"), P::Texture2, 0, P::SubNone));
    EXPECT_FALSE(ProcessSystemAnnotation(*q, "uimin", P::Int, &width, 1));
    EXPECT_EQ(q->Desc(), nullptr);
    EXPECT_TRUE(ProcessSystemAnnotation(*q, "width", P::Int, &width, 1));
    EXPECT_EQ(q->TextureDesc()->mWidth, 64);
    EXPECT_EQ(q->TextureDesc()->mHeight, 1);
    EXPECT_EQ(q->TextureDesc()->mDepth, 1);
    int dims[4] = {8, 9, 10, 11};
    EXPECT_FALSE(ProcessSystemAnnotation(*q, "dimensions", P::Int, dims, 0));
    EXPECT_FALSE(ProcessSystemAnnotation(*q, "dimensions", P::Int, dims, 4));
    EXPECT_TRUE(ProcessSystemAnnotation(*q, "Dimensions", P::Int, dims, 2));
    EXPECT_EQ(q->TextureDesc()->mHeight, 9);
    EXPECT_EQ(q->TextureDesc()->mDepth, 1);
    EXPECT_FALSE(ProcessSystemAnnotation(*q, "width", P::Int, nullptr, 1));
    EXPECT_FALSE(ProcessSystemAnnotation(*q, "width", P::Int, dims, 0));
    EXPECT_TRUE(q->AddAnnotation("UIWidget", P::String, const_cast<wchar_t*>(L"Slider"), 1));
    EXPECT_EQ(q->Desc()->UIWidget(), N(L"Slider"));
    EXPECT_TRUE(q->AddAnnotation("Other", P::Int, &width, 1));
    EXPECT_EQ(q->GetAnnotations()->Find("other")->AsInt(), 64);
    AutoPtr<P> copy(static_cast<P*>(q->Clone()));
    EXPECT_EQ(copy->GetAnnotations()->Find("other")->AsInt(), 64);
    EXPECT_EQ(copy->TextureDesc()->mWidth, 8);
}

// ---------------------------------------------------------------- 7.102

TEST(ParameterSet, OrderNamesAndSemantics) {
    AutoPtr<AParameterSet> set(new AParameterSet());
    AutoPtr<P> a(new P(N(L"Color"), 1, true, false)), b(new P(N(L"Color"), 2, true, false));
    set->Add(a);
    set->Add(b);
    EXPECT_EQ(set->IndexOfName(N(L"Color")), 0);
    AutoPtr<P> c(new P(N(L"Color"), 3, true, false));
    EXPECT_FALSE(set->AddIfUnique(c));
    EXPECT_EQ(set->Count(), 2);
    EXPECT_EQ(set->IndexOfName(N(L"color")), -1);
    AutoPtr<P> wvp(new P(N(L"m"), N(L"WorldViewProjection"), P::Float4x4, true, 0, P::SubNone));
    set->Add(wvp);
    EXPECT_EQ(set->IndexOfSemantic(N(L"worldviewprojection")), 2);
    EXPECT_EQ(set->IndexOfSemantic(nullptr), -1);
    set->RemoveAt(0);
    EXPECT_EQ(set->At(0), b.Get());
    EXPECT_EQ(set->At(1), wvp.Get());
    set->RemoveAt(9);
    set->RemoveAt(-1);
    set->Remove(c);
    EXPECT_EQ(set->Count(), 2);
    AParameter* out[10];
    EXPECT_EQ(set->ToArray(10, out), 2);
    EXPECT_EQ(set->ToArray(0, out), 0);
    set->Add(*set);
    EXPECT_EQ(set->Count(), 4);
    EXPECT_EQ(b->RefCount(), 3);
}

TEST(ParameterSet, IteratorAndDeepCopy) {
    AParameterSet empty;
    std::unique_ptr<IIterator> it(empty.GetIterator());
    EXPECT_EQ(it->Current(), nullptr);
    EXPECT_FALSE(it->MoveNext());
    EXPECT_EQ(it->Next(), nullptr);

    AParameterSet set;
    set.Add(new P(N(L"f"), 1.0f, true, false));
    AParameterSet copy(set);
    copy.At(0)->AsFloat(2.0f);
    EXPECT_FLOAT_EQ(set.At(0)->AsFloat(), 1.0f);
    std::unique_ptr<IIterator> walk(copy.GetIterator());
    EXPECT_EQ(walk->Next(), copy.At(0));
    EXPECT_EQ(walk->Next(), nullptr);
}

// ---------------------------------------------------------------- 7.110

struct Block : ::testing::Test {
    Block() {
        set.Add(new P(N(L"f"), 1.0f, true, false));                         // 0
        set.Add(new P(N(L"c"), P::Color, 0, P::SubNone));                   // 1
        set.Add(new P(N(L"v3"), P::Float3, 4, P::SubNone));                 // 2
        set.Add(new P(N(L"e"), 0, 2, nullptr, true, false));                // 3
        set.Add(new P(N(L"list"), P::EffectInstanceArray, 0, P::SubNone));  // 4
        set.Add(new P(N(L"tex"), P::Texture2, 2, P::SubNone));              // 5
        set.Add(new P(N(L"s"), P::String, 0, P::SubNone));                  // 6
        set.Add(new P(N(L"m"), P::Float4x4, 0, P::SubNone));                // 7
    }
    AParameterSet set;
};

TEST_F(Block, DirtyFlagsFollowChanges) {
    ParameterValues values(set);
    EXPECT_TRUE(values.AnyDirty());
    EXPECT_TRUE(values.IsDirty(7));
    values.ClearDirty();
    values.AsFloat(0, 1.0f);
    EXPECT_TRUE(values.IsDirty(0));  // first value of the slot
    values.ClearDirty();
    values.AsFloat(0, 1.0f);
    EXPECT_FALSE(values.AnyDirty());
    values.AsFloat(0, std::numeric_limits<float>::quiet_NaN());
    values.ClearDirty();
    values.AsFloat(0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(values.IsDirty(0));
}

TEST_F(Block, TypesAndIndicesAreChecked) {
    ParameterValues values(set);
    values.AsFloat3(1, vec3<float>{1, 2, 3});
    EXPECT_FLOAT_EQ(values.AsFloat3(1)->y, 2.0f);
    const vec3<float> three[2] = {{1, 1, 1}, {2, 2, 2}};
    values.AsFloat3Array(1, three, 1);  // Color arrays are refused
    values.AsFloat3Array(2, three, 5);  // more than the array size
    EXPECT_FALSE(values.HasValue(2));
    values.AsFloat3Array(2, three, 2);
    EXPECT_FLOAT_EQ(values.AsFloat3Array(2)[1].x, 2.0f);
    EXPECT_FLOAT_EQ(values.AsFloat3Array(2)[3].x, 0.0f);  // new blocks are zeroed
    values.AsInt(3, 1);  // an Enum: refused
    EXPECT_FALSE(values.HasValue(3));
    EXPECT_EQ(values.AsInt(-1), -1);
    EXPECT_EQ(values.AsInt(100), -1);
    EXPECT_EQ(values.AsMatrix(100), nullptr);
    EXPECT_EQ(values.AsFloat3Array(-3), nullptr);
    EXPECT_EQ(values.AsEffectInstanceArray(0), &missing);
    values.AsString(0, new KString(L"refused"));  // deleted, not leaked
    values.AsString(6, new KString(L"kept"));
    EXPECT_EQ(std::wstring(values.AsString(6)->ToChars()), L"kept");
}

TEST_F(Block, AGrownSetCannotIndexPastTheBlock) {
    ParameterValues values(set);
    set.Add(new P(N(L"late"), 1.0f, true, false));
    values.AsFloat(8, 3.0f);
    EXPECT_EQ(values.Count(), 8);
    EXPECT_FALSE(values.HasValue(8));
    EXPECT_FLOAT_EQ(values.AsFloat(8), 0.0f);
}

TEST_F(Block, CopiesClearAndCompare) {
    ParameterValues a(set), b(set);
    a.AsFloat(0, 0.0f);
    b.AsFloat(0, -0.0f);
    EXPECT_FALSE(a.ValueEquals(&b));
    b.AsFloat(0, 0.0f);  // equal as floats: -0.0 stays
    EXPECT_FALSE(a.ValueEquals(&b));
    ParameterValues c(set);
    c.AsFloat(0, 0.0f);
    RecordingErrors errors;
    EXPECT_FALSE(a.ValueEquals(&c));  // the Enum slot never compares equal
    EXPECT_EQ(errors.Count(L"Unrecognized parameter type."), 1);

    a.ClearDirty();
    ParameterValues empty(set);
    EXPECT_TRUE(a.CopyValue(0, empty, 0));
    EXPECT_FALSE(a.HasValue(0));
    EXPECT_TRUE(a.IsDirty(0));
    EXPECT_FALSE(a.CopyValue(0, empty, 99));

    a.AsMatrix(7, mat4<float>::Identity());
    ParameterValues copy(a);
    EXPECT_FLOAT_EQ(copy.AsMatrix(7)->m[15], 1.0f);
    AutoPtr<P> target(new P(N(L"m2"), P::Float4x4, 0, P::SubNone));
    EXPECT_TRUE(copy.CopyValue(target, 7));
    EXPECT_FLOAT_EQ(target->AsMatrix()->m[0], 1.0f);
}

TEST_F(Block, EffectInstanceListsStartFromTheDefault) {
    AutoPtr<EffectInstance> first(NewInstance()), second(NewInstance());
    set.At(4)->AddEffectInstance(first);
    ParameterValues values(set);
    values.ClearDirty();
    EXPECT_FALSE(values.RemoveEffectInstance(4, second));
    EXPECT_FALSE(values.IsDirty(4));
    EXPECT_TRUE(values.AddEffectInstance(4, second));
    const EffectInstanceArray* list = values.AsEffectInstanceArray(4);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ((*list)[0], first.Get());
    EXPECT_FALSE(values.InsertEffectInstance(4, 7, second));
    EXPECT_FALSE(values.RemoveEffectInstanceAt(4, 2));
    EXPECT_TRUE(values.RemoveEffectInstanceAt(4, 0));
}

TEST_F(Block, TextureSlotsHoldReferences) {
    AutoPtr<TextureInstance> t(new TextureInstance());
    {
        ParameterValues values(set);
        values.AsTextureInstanceArray(5, 1, t);
        values.AsTextureInstanceArray(5, 2, t);  // outside the list
        EXPECT_EQ(values.AsTextureInstanceArray(5, 1), t.Get());
        EXPECT_EQ(values.AsTextureInstanceArray(5, 2), nullptr);
        EXPECT_EQ(t->RefCount(), 2);
        EXPECT_TRUE(values.SetPointerByName(N(L"f"), static_cast<float*>(nullptr), 0));
        EXPECT_FALSE(values.SetPointerByName(N(L"nothing"), static_cast<float*>(nullptr), 0));
    }
    EXPECT_EQ(t->RefCount(), 1);
}

// ---------------------------------------------------------------- 7.104

struct Activation : Block {
    ADrawContext context;
    RecordingActivationTarget target;
    void Run(ParameterActivationFunction f, int i, const ParameterValues* values) {
        const AParameter* p = set.At(i);
        f(context, p, values, i, &target);
    }
};

TEST_F(Activation, NullBlocksActivateNothing) {
    for (ParameterActivationFunction f :
         {ActivateParameterBool, ActivateParameterFloat, ActivateParameterFloat3Array, ActivateParameterMatrix,
          ActivateParameterTexture, ActivateParameterTextureArray, ActivateParameterSampler,
          ActivateParameterStruct, ActivateParameterBufferSRV})
        Run(f, 0, nullptr);
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(Activation, ValuesArriveWithTheirCounts) {
    ParameterValues values(set);
    values.AsFloat(0, 4.5f);
    const vec3<float> three[1] = {{7, 8, 9}};
    values.AsFloat3Array(2, three, 1);
    Run(ActivateParameterFloat, 0, &values);
    Run(ActivateParameterFloat3Array, 2, &values);
    Run(ActivateParameterFloat3, 1, &values);
    Run(ActivateParameterTexture, 5, &values);  // an array parameter: no texture
    Run(ActivateParameterTextureArray, 5, &values);
    ASSERT_EQ(target.calls.size(), 5u);
    EXPECT_EQ(target.calls[0].values, std::vector<double>{4.5});
    EXPECT_EQ(target.calls[1].count, 4u);
    EXPECT_EQ(target.calls[1].values[2], 9.0);
    EXPECT_EQ(target.calls[1].values[11], 0.0);
    EXPECT_EQ(target.calls[2].operation, "Float3");
    EXPECT_EQ(target.calls[3].pointers[0], nullptr);
    EXPECT_EQ(target.calls[4].count, 2u);
}

TEST_F(Activation, TextureArraysPassAtMostSixteen) {
    AParameterSet big;
    big.Add(new P(N(L"many"), P::Texture1, 20, P::SubNone));
    big.Add(new P(N(L"none"), P::Texture1, 0, P::SubNone));
    big.Add(new P(N(L"str"), P::Struct, 0, P::SubNone));
    ParameterValues values(big);
    const AParameter* p = big.At(0);
    ActivateParameterTextureArray(context, p, &values, 0, &target);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].count, 16u);
    const AParameter* none = big.At(1);
    ActivateParameterTexture(context, none, &values, 1, &target);
    EXPECT_EQ(target.calls[1].values, (std::vector<double>{0, 0}));
    EXPECT_EQ(none->TextureStamp(), 0u);
    const AParameter* s = big.At(2);
    ActivateParameterStruct(context, s, &values, 2, &target);
    EXPECT_EQ(target.calls.size(), 2u);
    float data[12] = {};
    AutoPtr<AStructWrapper> wrapper(new AStructWrapper(data, 16, 3, false));
    values.AsStruct(2, wrapper);
    ActivateParameterStruct(context, s, &values, 2, &target);
    ASSERT_EQ(target.calls.size(), 3u);
    EXPECT_EQ(target.calls[2].values, (std::vector<double>{0, 48}));
}

}  // namespace
}  // namespace devtest
