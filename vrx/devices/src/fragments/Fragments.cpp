#include "vrx/devices/fragments/Fragments.h"

#include <clocale>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <unordered_set>

#include "vrx/devices/fragments/FragmentGraph.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using VRX::Objects::IBaseInterface;
using VRX::Objects::Intern;
using VRX::Objects::InternA;
using VRX::Objects::UString;
using VRX::Objects::UStringA;

namespace {

// Clones of the parameters of `from`, one reference each (as the set's copy
// constructor makes them).
void CloneInto(AParameterSet& to, const AParameterSet& from) {
    for (int i = 0; i < from.Count(); ++i) {
        AParameter* p = from.At(i);
        auto* copy = p ? dynamic_cast<AParameter*>(p->Clone()) : nullptr;
        to.Add(copy);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// AFragment

AFragment::AFragment(CreationType type)
    : mFragmentUID(static_cast<int>(VRX::Objects::ObjModel::NextUID())), mCreationType(type) {}

AFragment::AFragment(const AFragment& other, NoParameters)
    : IPlugInObject(),
      ARefCounted(),
      NetObjectCountImpl<AFragment>(),
      mFragmentUID(static_cast<int>(VRX::Objects::ObjModel::NextUID())),
      mFragmentType(other.mFragmentType),
      mParent(other.mParent),
      mFeatureLevel(other.mFeatureLevel),
      mCreationType(other.mCreationType),
      mShaderFolder(other.mShaderFolder),
      mTextureFolder(other.mTextureFolder),
      mInternalName(other.mInternalName) {
    mName = other.mName;
    mDescription = other.mDescription;
    if (other.mKeywords) mKeywords = new KeywordList(*other.mKeywords);
}

AFragment::AFragment(const AFragment& other) : AFragment(other, NoParameters{}) {
    CloneInto(mInputs, other.mInputs);
    CloneInto(mOutputs, other.mOutputs);
    Description(other.mDescription);
    for (int i = 0; i < mInputs.Count(); ++i)
        if (auto* p = dynamic_cast<AFragmentParameter*>(mInputs.At(i))) p->Parent(this);
    for (int i = 0; i < mOutputs.Count(); ++i) {
        auto* out = dynamic_cast<OutParameter*>(mOutputs.At(i));
        if (!out) continue;
        out->Parent(this);
        if (out->IsAliasParameter()) static_cast<AliasParameter*>(out)->TheAliasedParameter(Input(out->Name()));
    }
}

AFragment::~AFragment() {
    // Parameters kept alive by connections must not point at this fragment.
    for (AParameterSet* set : {&mInputs, &mOutputs})
        for (int i = 0; i < set->Count(); ++i)
            if (auto* p = dynamic_cast<AFragmentParameter*>(set->At(i)); p && p->Parent() == this) p->Parent(nullptr);
    delete mKeywords;
    mKeywords = nullptr;
    SetFromXmlCallback(nullptr);
    mOutputs.Clear();
    mInputs.Clear();
}

void AFragment::Name(UString* name) {
    if (!mInternalName) mInternalName = name;
    mName = name;
}

UString* AFragment::InterfaceID() {
    static UString* id = Intern(L"AFragment");
    return id;
}

UString* AFragment::SuperClass() const {
    static UString* const super = Intern(L"Fragment");
    return super;
}

IBaseInterface* AFragment::GetInterface(UString* id) {
    if (id == InterfaceID()) return static_cast<ARefCounted*>(this);
    return ARefCounted::GetInterface(id);
}

void AFragment::Description(const wchar_t* description) { mDescription = Intern(description); }

void AFragment::AddKeyword(UString* keyword) {
    if (!mKeywords) mKeywords = new KeywordList();
    mKeywords->Append(keyword);
}

bool AFragment::ContainsKeyword(UString* keyword) const { return mKeywords && mKeywords->IndexOf(keyword) >= 0; }

UString* AFragment::Keyword(int i) const {
    return mKeywords && i >= 0 && i < mKeywords->Count() ? (*mKeywords)[i] : nullptr;
}

void AFragment::RemoveKeyword(int i) {
    if (mKeywords && i >= 0 && i < mKeywords->Count()) mKeywords->RemoveAt(i);
}

void AFragment::RemoveAllKeywords() {
    if (mKeywords) mKeywords->Clear();
}

InParameter* AFragment::Input(int i) const {
    AParameter* p = mInputs.At(i);
    return p ? static_cast<InParameter*>(static_cast<AParameter*>(
                   dynamic_cast<InParameter*>(p->GetInterface(InParameter::InterfaceID()))))
             : nullptr;
}

InParameter* AFragment::Input(UString* name) const {
    AParameter* p = mInputs[name];
    return p ? dynamic_cast<InParameter*>(p->GetInterface(InParameter::InterfaceID())) : nullptr;
}

OutParameter* AFragment::Output(int i) const {
    AParameter* p = mOutputs.At(i);
    return p ? dynamic_cast<OutParameter*>(p->GetInterface(OutParameter::InterfaceID())) : nullptr;
}

OutParameter* AFragment::Output(UString* name) const {
    AParameter* p = mOutputs[name];
    return p ? dynamic_cast<OutParameter*>(p->GetInterface(OutParameter::InterfaceID())) : nullptr;
}

namespace {

FragmentGraph* GraphOf(const AFragmentParameter* p) {
    AFragment* owner = p ? p->Parent() : nullptr;
    return owner ? owner->Parent() : nullptr;
}

AliasParameter* AsAlias(OutParameter* out) {
    return out ? dynamic_cast<AliasParameter*>(out->GetInterface(AliasParameter::InterfaceID())) : nullptr;
}

}  // namespace

AFragmentParameter* AFragment::EffectiveInput(InParameter* input) {
    if (!input) return nullptr;
    InParameter* p = input;
    FragmentGraph* g = GraphOf(p);
    if (!g) return p;
    // Aliases met on the way: an alias feeding its own aliased input would
    // otherwise loop for ever.
    std::unordered_set<const AliasParameter*> seen;
    for (;;) {
        if (OutParameter* c = p->Connection()) {
            while (AliasParameter* alias = AsAlias(c)) {
                if (!seen.insert(alias).second) return nullptr;
                p = alias->TheAliasedParameter();
                if (!p) return nullptr;
                c = p->Connection();
                if (!c) break;
            }
            if (c) return c;
            g = GraphOf(p);
            if (!g) return p;
        }
        const int index = g->Inputs().IndexOfName(p->Name());
        if (index < 0) return p;
        InParameter* q = g->Input(index);
        if (!q) return p;
        if (q == p) return p;
        p = q;
        g = g->Parent();
        if (!g) return p;
    }
}

InParameter* AFragment::FindSharedInput(InParameter* input) {
    if (!input) return nullptr;
    InParameter* p = input;
    FragmentGraph* g = GraphOf(p);
    while (g && !p->Connection()) {
        const int index = g->Inputs().IndexOfName(p->Name());
        InParameter* q = index >= 0 ? g->Input(index) : nullptr;
        if (!q) break;
        p = q;
        g = g->Parent();
    }
    return p;
}

AFragmentParameter* AFragment::EffectiveOutput(int i) {
    OutParameter* out = Output(i);
    std::unordered_set<const AliasParameter*> seen;
    while (AliasParameter* alias = AsAlias(out)) {
        if (!seen.insert(alias).second) return nullptr;
        InParameter* a = alias->TheAliasedParameter();
        if (!a) return nullptr;
        if (!a->Connection()) return a;
        out = a->Connection();
    }
    return out;
}

AFragmentParameter* AFragment::FindInputFromName(UString* name) {
    if (!name) return nullptr;
    for (int i = 0; i < mInputs.Count(); ++i) {
        auto* p = dynamic_cast<AFragmentParameter*>(mInputs.At(i));
        if (!p) return nullptr;
        if (p->CreationName() == name) return EffectiveInput(i);
    }
    return nullptr;
}

AFragmentParameter* AFragment::FindOutputFromName(UString* name) {
    if (!name) return nullptr;
    for (int i = 0; i < mOutputs.Count(); ++i) {
        auto* p = dynamic_cast<AFragmentParameter*>(mOutputs.At(i));
        if (!p) return nullptr;
        if (p->CreationName() == name) return EffectiveOutput(i);
    }
    return nullptr;
}

void AFragment::SetFromXmlCallback(FromXmlCallback* callback) {
    if (callback) callback->AddRef();
    FromXmlCallback* old = mFromXmlCallback;
    mFromXmlCallback = callback;
    if (old) old->ReleaseRef();
}

AFragment* AFragment::Outermost(AFragment* fragment, FragmentGraph* stop) {
    while (fragment && fragment->Parent() && fragment->Parent() != stop) fragment = fragment->Parent();
    return fragment;
}

namespace {

// One formatted line of Dump, written as narrow text.
void DumpLine(const wchar_t* format, ...) {
    wchar_t line[1000];
    va_list args;
    va_start(args, format);
    vswprintf(line, 1000, format, args);
    va_end(args);
    line[999] = 0;
    VRX::Objects::VRX_W2A text(line, true);
    if (text.Text()) fputs(text.Text(), stdout);
}

const wchar_t* TextOf(UString* s) { return s && s->Text() ? s->Text() : L""; }

}  // namespace

void AFragment::Dump() {
    if (mInternalName)
        DumpLine(L"========\nFragment name %ls.\n", TextOf(mInternalName));
    else if (mName)
        DumpLine(L"========\nFragment name %ls.\n", TextOf(mName));
    else
        DumpLine(L"========\nFragment (unknown name)\n");
    if (UString* cls = ClassName()) DumpLine(L"         class %ls.\n", TextOf(cls));
    for (int i = 0; i < mInputs.Count(); ++i) {
        InParameter* in = Input(i);
        if (!in || in->IsNotSharableParam()) continue;
        const wchar_t* n = TextOf(in->Name());
        auto f3 = [&](const vec3<float>* v, const wchar_t* format) {
            vec3<float> z{0, 0, 0};
            const vec3<float>& x = v ? *v : z;
            DumpLine(format, n, x.x, x.y, x.z);
        };
        auto f4 = [&](const vec4<float>* v, const wchar_t* format) {
            vec4<float> z{0, 0, 0, 0};
            const vec4<float>& x = v ? *v : z;
            DumpLine(format, n, x.x, x.y, x.z, x.w);
        };
        switch (in->Type()) {
        case AParameter::Bool: DumpLine(L"  Param %ls with boolean value %ls\n", n, in->AsBool() ? L"TRUE" : L"FALSE"); break;
        case AParameter::Target: DumpLine(L"  Param %ls is a target\n", n); break;
        case AParameter::Texture2: DumpLine(L"  Param %ls is a 2d texture\n", n); break;
        case AParameter::Enum: DumpLine(L"  Param %ls is an enum with integer value %d\n", n, in->AsInt()); break;
        case AParameter::Int: DumpLine(L"  Param %ls with integer value %d\n", n, in->AsInt()); break;
        case AParameter::Uint: DumpLine(L"  Param %ls with unsigned integer value %u\n", n, in->AsUint()); break;
        case AParameter::Int2: {
            const vec2<int>* v = in->AsInt2();
            DumpLine(L"  Param %ls with integer2 value (%d, %d)\n", n, v ? v->x : 0, v ? v->y : 0);
            break;
        }
        case AParameter::Int3: {
            const vec3<int>* v = in->AsInt3();
            DumpLine(L"  Param %ls with integer3 value (%d, %d, %d)\n", n, v ? v->x : 0, v ? v->y : 0, v ? v->z : 0);
            break;
        }
        case AParameter::Int4: {
            const vec4<int>* v = in->AsInt4();
            DumpLine(L"  Param %ls with integer4 value (%d, %d, %d, %d)\n", n, v ? v->x : 0, v ? v->y : 0,
                     v ? v->z : 0, v ? v->w : 0);
            break;
        }
        case AParameter::Float: DumpLine(L"  Param %ls with float value %f\n", n, static_cast<double>(in->AsFloat())); break;
        case AParameter::Float2: {
            const vec2<float>* v = in->AsFloat2();
            DumpLine(L"  Param %ls with float2 values (%f, %f)\n", n, v ? v->x : 0.0, v ? v->y : 0.0);
            break;
        }
        case AParameter::Float3: f3(in->AsFloat3(), L"  Param %ls with float3 values (%f, %f, %f)\n"); break;
        case AParameter::Color: f3(in->AsFloat3(), L"  Param %ls with color values (%f, %f, %f)\n"); break;
        case AParameter::Float4: f4(in->AsFloat4(), L"  Param %ls with float4 values (%f, %f, %f, %f)\n"); break;
        case AParameter::ColorAlpha:
            f4(in->AsFloat4(), L"  Param %ls with color and alpha values (%f, %f, %f, %f)\n");
            break;
        case AParameter::Double: DumpLine(L"  Param %ls with double value %.16g\n", n, in->AsDouble()); break;
        case AParameter::Double2: {
            const vec2<double>* v = in->AsDouble2();
            DumpLine(L"  Param %ls with double2 values (%.16g, %.16g)\n", n, v ? v->x : 0.0, v ? v->y : 0.0);
            break;
        }
        case AParameter::Double3: {
            const vec3<double>* v = in->AsDouble3();
            DumpLine(L"  Param %ls with double3 values (%.16g, %.16g, %.16g)\n", n, v ? v->x : 0.0, v ? v->y : 0.0,
                     v ? v->z : 0.0);
            break;
        }
        case AParameter::Double4: {
            const vec4<double>* v = in->AsDouble4();
            DumpLine(L"  Param %ls with double4 values (%.16g, %.16g, %.16g, %.16g)\n", n, v ? v->x : 0.0,
                     v ? v->y : 0.0, v ? v->z : 0.0, v ? v->w : 0.0);
            break;
        }
        case AParameter::String:
            if (VRX::Objects::KString* s = in->AsString())
                DumpLine(L"  Param %ls with string value %ls\n", n, s->Buffer());
            else
                DumpLine(L"  Param %ls with empty string value\n", n);
            break;
        default: DumpLine(L"  Param %ls with unlisted type\n", n); break;
        }
    }
    fflush(stdout);
}

// ---------------------------------------------------------------------------
// AProcFragment

UString* AProcFragment::InterfaceID() {
    static UString* id = Intern(L"AProcFragment");
    return id;
}

UString* AProcFragment::SuperClass() const {
    static UString* const super = Intern(L"ProcFragment");
    return super;
}

IBaseInterface* AProcFragment::GetInterface(UString* id) {
    if (id == InterfaceID() || id == AFragment::InterfaceID()) return static_cast<ARefCounted*>(this);
    return ARefCounted::GetInterface(id);
}

void AProcFragment::FragmentType(EFragmentType type) {
    if (type == eFragmentSceneEffect || type == eFragmentProcedure) mFragmentType = type;
}

// ---------------------------------------------------------------------------
// Implementations

UString* ABaseImplementation::InterfaceID() {
    static UString* id = Intern(L"ABaseImplementation");
    return id;
}

IBaseInterface* ABaseImplementation::GetInterface(UString* id) {
    if (id == InterfaceID()) return static_cast<ARefCounted*>(this);
    return ARefCounted::GetInterface(id);
}

bool ABaseImplementation::Matches(UString* render, UString* language, float languageVersion, float version) const {
    if (render != mRender || language != mLanguage) return false;
    if (!(std::fabs(languageVersion - mLanguageVersion) < 1e-4f)) return false;
    return version < 0 || std::fabs(version - mVersion) < 1e-4f;
}

SourceImplementation::SourceImplementation(const SourceImplementation& other)
    : ABaseImplementation(other), mFunctionName(other.mFunctionName) {
    if (other.mSources) mSources = new SourceList(*other.mSources);
    if (other.mAlternateSources) mAlternateSources = new SourceList(*other.mAlternateSources);
    if (other.mDeclarations) mDeclarations = new DeclarationList(*other.mDeclarations);
}

SourceImplementation::~SourceImplementation() {
    delete mDeclarations;
    delete mSources;
    delete mAlternateSources;
}

UString* SourceImplementation::InterfaceID() {
    static UString* id = Intern(L"SourceImplementation");
    return id;
}

IBaseInterface* SourceImplementation::GetInterface(UString* id) {
    if (id == InterfaceID()) return static_cast<ARefCounted*>(this);
    return ABaseImplementation::GetInterface(id);
}

void SourceImplementation::AddDeclaration(UStringA* name, UStringA* text) {
    if (!mDeclarations) mDeclarations = new DeclarationList();
    mDeclarations->Append(Declaration{name, text});
}

void SourceImplementation::AddDeclaration(const char* name, const char* text) {
    AddDeclaration(name ? InternA(name) : nullptr, text ? InternA(text) : nullptr);
}

int SourceImplementation::IndexOfDeclaration(UStringA* name) const {
    for (int i = 0; i < DeclarationCount(); ++i)
        if ((*mDeclarations)[i].mName == name) return i;
    return -1;
}

void SourceImplementation::RemoveDeclaration(int index) {
    if (index >= 0 && index < DeclarationCount()) mDeclarations->RemoveAt(index);
}

void SourceImplementation::ClearDeclarations() {
    if (mDeclarations) mDeclarations->Clear();
}

void SourceImplementation::Store(SourceList*& list, UStringA* text, int index) {
    if (index < 0) return;
    if (!list) list = new SourceList();
    if (index < list->Count()) {
        (*list)[index] = text;
        return;
    }
    if (index >= list->Capacity()) list->SetCapacity(index + 1);
    while (list->Count() < index) list->Append(nullptr);
    list->Append(text);
}

void SourceImplementation::Source(const char* text, int index) { Source(text ? InternA(text) : nullptr, index); }

UStringA* SourceImplementation::FunctionName(const char* name) {
    mFunctionName = name ? InternA(name) : nullptr;
    return mFunctionName;
}

void SourceImplementation::AlternateSource(const char* text, int index) {
    AlternateSource(text ? InternA(text) : nullptr, index);
}

UString* AProceduralImplementation::InterfaceID() {
    static UString* id = Intern(L"ProceduralImplementation");
    return id;
}

IBaseInterface* AProceduralImplementation::GetInterface(UString* id) {
    if (id == InterfaceID()) return static_cast<ARefCounted*>(this);
    return ABaseImplementation::GetInterface(id);
}

// ---------------------------------------------------------------------------
// ShadeFragment

ShadeFragment::ShadeFragment(const ShadeFragment& other)
    : AFragment(other), NetObjectCountImpl<ShadeFragment>(), mActiveVersion(other.mActiveVersion) {
    for (int i = 0; i < other.mImplementations.Count(); ++i) {
        ABaseImplementation* source = other.mImplementations[i];
        auto* copy = source ? dynamic_cast<ABaseImplementation*>(source->Clone()) : nullptr;
        if (copy) mImplementations.Append(copy);
    }
}

UString* ShadeFragment::InterfaceID() {
    static UString* id = Intern(L"ShadeFragment");
    return id;
}

UString* ShadeFragment::SuperClass() const {
    static UString* const super = Intern(L"ShadeFragment");
    return super;
}

IBaseInterface* ShadeFragment::GetInterface(UString* id) {
    if (id == InterfaceID() || id == AFragment::InterfaceID()) return static_cast<ARefCounted*>(this);
    return ARefCounted::GetInterface(id);
}

void ShadeFragment::FragmentType(EFragmentType type) {
    switch (type) {
    case eFragmentStructure: case eFragmentSelector: case eFragmentChoice: case eFragmentAccum:
    case eFragmentSurface: case eFragmentLighting: case eFragmentGeometryShader: case eFragmentHullShader:
    case eFragmentDomainShader: case eFragmentPlumbing: case eFragmentInterpolant: case eFragmentGeomInterpolant:
        mFragmentType = type;
        break;
    default: break;
    }
}

ABaseImplementation* ShadeFragment::Implementation(UString* render, UString* language, float languageVersion,
                                                   float version) const {
    ABaseImplementation* best = nullptr;
    for (int i = 0; i < mImplementations.Count(); ++i) {
        ABaseImplementation* impl = mImplementations[i];
        if (!impl || !impl->Matches(render, language, languageVersion, version)) continue;
        if (version >= 0) return impl;
        if (!best || impl->Version() > best->Version()) best = impl;
    }
    return best;
}

void ShadeFragment::AddImplementation(ABaseImplementation* implementation) {
    if (implementation) mImplementations.Append(implementation);
}

void ShadeFragment::RemoveImplementation(int i) {
    if (i >= 0 && i < mImplementations.Count()) mImplementations.RemoveAt(i);
}

// ---------------------------------------------------------------------------
// ChoiceFragment

ChoiceFragment::ChoiceFragment(CreationType type) : AFragment(type) { AddSelectionInput(); }

ChoiceFragment::ChoiceFragment(CreationType type, UString* name, AFragment* first) : ChoiceFragment(type) {
    AddChoice(name, first);
}

ChoiceFragment::ChoiceFragment(const ChoiceFragment& other) : AFragment(other) {
    mInputs.Clear();
    mOutputs.Clear();
    AddSelectionInput();
    for (int i = 0; i < other.mChoices.Count(); ++i) {
        AFragment* alternative = other.mChoices[i];
        auto* copy = alternative ? dynamic_cast<AFragment*>(alternative->Clone()) : nullptr;
        if (!copy) continue;
        VRX::Objects::AutoPtr<AFragment> hold(copy);
        AddChoice(other.mChoiceNames[i], copy);
    }
}

void ChoiceFragment::AddSelectionInput() {
    auto* selection = new InParameter(this, SelectionIndexName(), AParameter::Int, 0, AParameter::SubNone);
    selection->Flag(AParameter::kSelector, true);
    selection->AsInt(0);
    mInputs.Add(selection);
}

UString* ChoiceFragment::InterfaceID() {
    static UString* id = Intern(L"ChoiceFragment");
    return id;
}

UString* ChoiceFragment::SelectionIndexName() {
    static UString* name = Intern(L"selectionIndex");
    return name;
}

IBaseInterface* ChoiceFragment::GetInterface(UString* id) {
    if (id == InterfaceID() || id == AFragment::InterfaceID()) return static_cast<ARefCounted*>(this);
    return ARefCounted::GetInterface(id);
}

int ChoiceFragment::ActiveChoiceIndex() {
    if (mChoices.Count() == 0) return -1;
    InParameter* selection = Input(0);
    return selection ? selection->AsInt() : -1;
}

void ChoiceFragment::SelectChoiceByIndex(int i) {
    if (InParameter* selection = Input(0)) selection->AsInt(i);
}

bool ChoiceFragment::SelectChoiceByName(UString* name) {
    const int i = mChoiceNames.IndexOf(name);
    if (i < 0) return false;
    SelectChoiceByIndex(i);
    return true;
}

UString* ChoiceFragment::ActiveChoiceName() {
    const int i = ActiveChoiceIndex();
    return i >= 0 && i < mChoiceNames.Count() ? mChoiceNames[i] : nullptr;
}

AFragment* ChoiceFragment::ActiveFragment() {
    const int i = ActiveChoiceIndex();
    return i >= 0 && i < mChoices.Count() ? mChoices[i] : nullptr;
}

bool ChoiceFragment::AddChoice(UString* name, AFragment* fragment) {
    if (!fragment) return false;
    const bool first = mChoices.Count() == 0;
    if (!first) {
        for (int i = 0; i < fragment->InputCount(); ++i) {
            AParameter* mine = mInputs.At(i + 1);
            AParameter* theirs = fragment->Inputs().At(i);
            if (!mine || !theirs || mine->Type() != theirs->Type()) return false;
        }
    }
    if (first)
        for (int i = 0; i < fragment->InputCount(); ++i) mInputs.Add(fragment->Inputs().At(i));
    mChoiceNames.Append(name);
    mChoices.Append(fragment);
    return true;
}

void ChoiceFragment::RemoveChoiceAt(int i) {
    if (i < 0 || i >= mChoices.Count()) return;
    mChoiceNames.RemoveAt(i);
    mChoices.RemoveAt(i);
}

}  // namespace VRX::Devices
