#include "vrx/devices/fragments/FragmentInputs.h"

#include <cwchar>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "vrx/objects/OS.h"

using namespace VRX::Objects;

namespace VRX::Devices {

AParameterSet FragmentInputs::mVertexInputs;
AParameterSet FragmentInputs::mGeometryInputs;
AParameterSet FragmentInputs::mPixelInputs;
AParameterSet FragmentInputs::mHullInputs;
AParameterSet FragmentInputs::mDomainInputs;
AParameterSet FragmentInputs::mHullConstantInputs;
FragmentInputs::NameMap FragmentInputs::mDomainInputNameRemap(41);

namespace {

// Building the default sets and the domain-name table may be asked for from
// more than one compiling thread; one lock orders them.
std::recursive_mutex& TableLock() {
    static std::recursive_mutex lock;
    return lock;
}

using T = AParameter::EType;
constexpr int kNoIndex = -1;

// Look-ups already answered: by (stage, name, suffix) the default found by
// name, by (stage, semantic) the default found by semantic, -1 for none.
// Interned pointers name the texts, so equal keys give equal answers as long
// as the sets stay as they are; every change of the sets empties it.
struct LookupKey {
    int stage;
    const void* first;
    const void* second;
    bool operator==(const LookupKey& o) const { return stage == o.stage && first == o.first && second == o.second; }
};
struct LookupHash {
    size_t operator()(const LookupKey& k) const {
        const size_t a = std::hash<const void*>()(k.first);
        const size_t b = std::hash<const void*>()(k.second);
        return a ^ (b * 31u) ^ (static_cast<size_t>(k.stage) << 7);
    }
};
std::unordered_map<LookupKey, int, LookupHash>& Lookups() {
    static std::unordered_map<LookupKey, int, LookupHash> lookups;
    return lookups;
}

void Row(AParameterSet& set, const wchar_t* name, UString* semantic, T type, bool varying, int index = kNoIndex) {
    Lookups().clear();
    auto* p = new AParameter(Intern(name), semantic, type, false, 0, AParameter::SubNone);
    if (varying) p->IsVaryingInput(true);
    if (index != kNoIndex) p->Index(index);
    set.Add(p);
}

void Rows(AParameterSet& set, std::initializer_list<const wchar_t*> names, UString* semantic, T type, bool varying) {
    for (const wchar_t* n : names) Row(set, n, semantic, type, varying);
}

struct Semantics {
    UString* position = Intern(L"POSITION");
    UString* normal = Intern(L"NORMAL");
    UString* edge = Intern(L"EDGENORMALINDEX");
    UString* tangent = Intern(L"TANGENT");
    UString* binormal = Intern(L"BINORMAL");
    UString* color0 = Intern(L"COLOR0");
    UString* texture = Intern(L"TEXTURE");
    UString* svPosition = Intern(L"SV_Position");
    UString* instanceId = Intern(L"SV_InstanceID");
    UString* multiDraw = Intern(L"multiDrawID");
    UString* patch = Intern(L"SV_PATCH");
    UString* primitiveId = Intern(L"SV_PrimitiveID");
    UString* face = Intern(L"SV_FACE");
    UString* frontFace = Intern(L"SV_IsFrontFace");
    UString* coverage = Intern(L"SV_Coverage");
    UString* empty = Intern(L"");
    UString* domainLocation = Intern(L"SV_DomainLocation");
    UString* controlPoint = Intern(L"SV_OutputControlPointID");
    UString* texcoord[8];
    Semantics() {
        for (int n = 0; n < 8; ++n) texcoord[n] = Intern((L"TEXCOORD" + std::to_wstring(n)).c_str());
    }
};

const Semantics& S() {
    static const Semantics s;
    return s;
}

std::wstring Digit(const wchar_t* head, int n, const wchar_t* tail) {
    return std::wstring(head) + static_cast<wchar_t>(L'0' + n) + tail;
}

}  // namespace

FragmentInputs::FragmentInputs() { InitializeAll(); }

void FragmentInputs::CreateDefaultVertexInputs() {
    const Semantics& s = S();
    AParameterSet& v = mVertexInputs;
    Row(v, L"Pm", s.position, T::Float3, true);
    Row(v, L"Nm", s.normal, T::Float3, true);
    Row(v, L"Nm4f", s.normal, T::Float4, false);
    Row(v, L"EdgeIndex", s.edge, T::Float, true);
    Row(v, L"T", s.tangent, T::Float3, true);
    Row(v, L"Tm", s.tangent, T::Float3, true);
    Row(v, L"B", s.binormal, T::Float3, true);
    Row(v, L"Bm", s.binormal, T::Float3, true);
    Row(v, L"C_DW", s.color0, T::Int, false);
    Row(v, L"C_4F", s.color0, T::Float4, false);
    Row(v, L"C_DWm", s.color0, T::Int, true);
    Row(v, L"C_4Fm", s.color0, T::Float4, true);
    static const T kWidths[5] = {T::Float2, T::Float, T::Float2, T::Float3, T::Float4};
    static const wchar_t* const kTails[5] = {L"", L"_1", L"_2", L"_3", L"_4"};
    for (int n = 0; n < 8; ++n)
        for (int k = 0; k < 5; ++k) Row(v, Digit(L"U", n, kTails[k]).c_str(), s.texcoord[n], kWidths[k], true, n);
    Rows(v, {L"Vt", L"Pw", L"Pv"}, s.texture, T::Float3, false);
    Row(v, L"Pc", s.svPosition, T::Float4, false);
    Rows(v, {L"Pt", L"Nw", L"Npt"}, s.texture, T::Float3, false);
    Row(v, L"ViewNormalDepth", s.texture, T::Float4, false);
    Rows(v, {L"Tw", L"Tpt", L"Bw", L"Bpt", L"computeBw", L"Vw", L"VwLocal", L"Hw"}, s.texture, T::Float3, false);
    Row(v, L"gl_InstanceID", s.instanceId, T::Uint, true);
    Row(v, L"multiDrawID", s.multiDraw, T::Int, false);
}

void FragmentInputs::CreateDefaultGeometryInputs() {
    const Semantics& s = S();
    AParameterSet& g = mGeometryInputs;
    Row(g, L"inputs", s.patch, T::Struct, true);
    Rows(g, {L"Vt", L"Pw", L"Pv"}, s.texture, T::Float3, true);
    Row(g, L"Pc", s.svPosition, T::Float4, false);
    Rows(g, {L"Nw", L"Tm", L"Tw", L"Bw", L"computeBw", L"Vw", L"VwLocal", L"Hw"}, s.texture, T::Float3, true);
    Row(g, L"gl_PrimitiveIDIn", s.primitiveId, T::Uint, true);
}

void FragmentInputs::CreateDefaultPixelInputs() {
    const Semantics& s = S();
    AParameterSet& p = mPixelInputs;
    Rows(p, {L"Vt", L"Pm", L"Pw", L"Pv", L"Pt"}, s.texture, T::Float3, false);
    Row(p, L"PosS", s.svPosition, T::Float4, false);
    Row(p, L"PosC", s.texture, T::Float4, false, 3);
    Rows(p, {L"Nm", L"Nw", L"Npt"}, s.texture, T::Float3, false);
    Row(p, L"ViewNormalDepth", s.texture, T::Float4, false);
    Rows(p, {L"Tm", L"Tw", L"Tpt", L"Bm", L"Bw", L"Bpt", L"computeBw", L"Vw", L"VwLocal", L"Hw"}, s.texture, T::Float3,
         false);
    Row(p, L"C_DW", s.color0, T::Float4, false);
    Row(p, L"C_4F", s.color0, T::Float4, false);
    Row(p, L"facingFactor", s.face, T::Float, false);
    Row(p, L"isFrontFace", s.frontFace, T::Bool, false);
    Row(p, L"facingFactorVirtualDeviceDx10", s.face, T::Float, false);
    Row(p, L"facingFactorVirtualDeviceDx11", s.face, T::Float, false);
    for (int n = 0; n < 8; ++n) Row(p, Digit(L"U", n, L"").c_str(), s.texture, T::Float3, false, n);
    Row(p, L"UVFromGS0", s.texture, T::Float3, false, 0);
    Row(p, L"UVFromGS", s.texture, T::Float3, false, 0);
    Row(p, L"UVFromGS1", s.texture, T::Float3, false, 1);
    Row(p, L"ColorFromGS0", s.texture, T::Float4, false, 0);
    Row(p, L"ColorFromGS", s.texture, T::Float4, false, 0);
    Row(p, L"ColorFromGS1", s.texture, T::Float4, false, 1);
    Row(p, L"Coverage", s.coverage, T::Uint, false);
    Row(p, L"gl_PrimitiveID", s.primitiveId, T::Uint, true);
}

void FragmentInputs::CreateDefaultDomainInputs() {
    const Semantics& s = S();
    AParameterSet& d = mDomainInputs;
    Row(d, L"patch", s.patch, T::Struct, true);
    Row(d, L"patchConstants", s.empty, T::Struct, true);
    Row(d, L"bary", s.domainLocation, T::Float3, true);
    Row(d, L"Pm", s.position, T::Float3, true);
    Rows(d, {L"Pw", L"Nw", L"Tm", L"Tw", L"Bw", L"computeBw", L"Vw", L"VwLocal", L"Hw"}, s.texture, T::Float3, true);
    for (int n = 0; n < 8; ++n) Row(d, Digit(L"U", n, L"").c_str(), s.texture, T::Float3, true, n);
    Row(d, L"Pc", s.svPosition, T::Float4, false);
    Rows(d, {L"Pt", L"Pb", L"Pmb", L"Nb", L"Tb", L"Bb", L"Vb", L"VbPm", L"VbLocal"}, s.texture, T::Float3, false);
    Rows(d, {L"U0b", L"U0bCompute", L"U1b", L"U2b", L"U3b", L"U4b", L"U5b", L"U6b", L"U7b"}, s.texture, T::Float3,
         false);
    Rows(d, {L"Pq", L"Pmq", L"Nq", L"Vq"}, s.texture, T::Float3, false);
    for (int n = 0; n < 8; ++n) Row(d, Digit(L"U", n, L"q").c_str(), s.texture, T::Float3, false);
    Row(d, L"C_4F", s.texture, T::Float4, true);
    Rows(d, {L"C_4Fb", L"C_4Fq"}, s.texture, T::Float4, false);
    Row(d, L"C_DW", s.texture, T::Float4, true);
    Rows(d, {L"C_DWb", L"C_DWq"}, s.texture, T::Float4, false);
    Row(d, L"gl_PrimitiveID", s.primitiveId, T::Uint, true);
}

void FragmentInputs::CreateDefaultHullInputs() {
    const Semantics& s = S();
    AParameterSet& h = mHullInputs;
    Row(h, L"inputs", s.patch, T::Struct, true);
    Row(h, L"patchID", s.controlPoint, T::Int, true);
    Row(h, L"Vt", s.texture, T::Float3, true);
    Row(h, L"Pm", s.position, T::Float3, true);
    Rows(h, {L"Pw", L"Pv", L"Nw"}, s.texture, T::Float3, true);
    Row(h, L"EdgeIndex", s.texture, T::Float, true);
    Row(h, L"Nm", s.texture, T::Float3, true);
    Row(h, L"Nm4f", s.texture, T::Float4, true);
    Rows(h, {L"Tm", L"Tw", L"Bw", L"computeBw", L"Vw", L"VwLocal", L"Hw"}, s.texture, T::Float3, true);
    Row(h, L"gl_PrimitiveID", s.primitiveId, T::Uint, true);
    for (int n = 0; n < 8; ++n) Row(h, Digit(L"U", n, L"").c_str(), s.texture, T::Float3, true, n);
    Row(h, L"C_4F", s.texture, T::Float4, true);
    Row(h, L"C_DW", s.texture, T::Float4, true);
}

void FragmentInputs::CreateDefaultHullConstantInputs() {
    const Semantics& s = S();
    Row(mHullConstantInputs, L"inputs", s.patch, T::Struct, true);
    Row(mHullConstantInputs, L"patchID", s.primitiveId, T::Int, true);
}

void FragmentInputs::InitializeAll() {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    CreateDefaultVertexInputs();
    CreateDefaultGeometryInputs();
    CreateDefaultPixelInputs();
    CreateDefaultDomainInputs();
    CreateDefaultHullInputs();
    CreateDefaultHullConstantInputs();
}

void FragmentInputs::UninitializeAll() {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    Lookups().clear();
    mVertexInputs.Clear();
    mGeometryInputs.Clear();
    mPixelInputs.Clear();
    mHullInputs.Clear();
    mDomainInputs.Clear();
    mHullConstantInputs.Clear();
}

AParameterSet* FragmentInputs::StageInputs(EShaderType stage) {
    switch (stage) {
        case eVertexShader: return &mVertexInputs;
        case eGeometryShader: return &mGeometryInputs;
        case ePixelShader: return &mPixelInputs;
        case eHullShader: return &mHullInputs;
        case eDomainShader: return &mDomainInputs;
        case eHullConstantShader: return &mHullConstantInputs;
        default: return nullptr;
    }
}

int FragmentInputs::ParseInput(EShaderType stage, AParameter* parameter, UString* suffix) {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    if (mVertexInputs.Count() == 0) InitializeAll();
    AParameterSet* set = StageInputs(stage);
    if (!set || !parameter) return eNotDefault;

    UString* own = parameter->Name();
    auto& lookups = Lookups();
    const LookupKey byName{stage, own, suffix};
    auto known = lookups.find(byName);
    int index = kNoIndex;
    if (known != lookups.end()) {
        index = known->second;
    } else {
        // The key is the name followed by the suffix, cut to the key length.
        UString* key = own;
        if (suffix && suffix->Length() > 0) {
            std::wstring text(own ? own->Text() : L"");
            text.append(suffix->Text(), static_cast<size_t>(suffix->Length()));
            if (text.size() > kKeyLength - 1) text.resize(kKeyLength - 1);
            key = Intern(text.c_str());
        }
        index = key ? set->IndexOfName(key) : kNoIndex;
        if (index < 0 && own) index = set->IndexOfName(own);
        lookups.emplace(byName, index);
    }
    if (index >= 0) {
        AParameter* found = set->At(index);
        parameter->IsVaryingInput(true);
        parameter->Semantic(found->Semantic());
        parameter->Name(found->Name());
        parameter->ActivationFunction(found->ActivationFunction());
        return found->IsVaryingInput() ? eVaryingDefault : eProvidedDefault;
    }
    UString* semantic = parameter->Semantic();
    if (!semantic || semantic == S().texture) return eNotDefault;
    const LookupKey bySemantic{stage, semantic, nullptr};
    known = lookups.find(bySemantic);
    if (known != lookups.end()) {
        index = known->second;
    } else {
        index = set->IndexOfSemantic(semantic);
        lookups.emplace(bySemantic, index);
    }
    if (index < 0) return eNotDefault;
    AParameter* found = set->At(index);
    parameter->IsVaryingInput(true);
    parameter->ActivationFunction(found->ActivationFunction());
    return found->IsVaryingInput() ? eVaryingDefault : eProvidedDefault;
}

bool FragmentInputs::AddDefaultInput(AParameter* parameter, EShaderType stage) {
    if (stage < eVertexShader || stage > eDomainShader) return false;
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    Lookups().clear();
    AParameterSet* set = StageInputs(stage);
    return set && parameter && set->AddIfUnique(parameter);
}

void FragmentInputs::RemoveDefaultInput(AParameter* parameter, EShaderType stage) {
    if (stage < eVertexShader || stage > eDomainShader) return;
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    Lookups().clear();
    AParameterSet* set = StageInputs(stage);
    const int index = set ? set->IndexOf(parameter) : -1;
    if (index >= 0) set->RemoveAt(index);
}

UString* FragmentInputs::GetMultiDrawFragName(UString* semantic) {
    if (!semantic) return nullptr;
    struct Pair {
        UString* transform;
        UString* fragment;
    };
    static const Pair kTable[] = {
        {Intern(L"world"), Intern(L"WorldMD")},
        {Intern(L"worldinverse"), Intern(L"WorldIMD")},
        {Intern(L"worldtranspose"), Intern(L"WorldTMD")},
        {Intern(L"worldinversetranspose"), Intern(L"WorldITMD")},
        {Intern(L"worldview"), Intern(L"WorldViewMD")},
        {Intern(L"worldviewinverse"), Intern(L"WorldViewIMD")},
        {Intern(L"worldviewtranspose"), Intern(L"WorldViewTMD")},
        {Intern(L"worldviewinversetranspose"), Intern(L"WorldViewITMD")},
        {Intern(L"worldviewprojection"), Intern(L"WorldViewProjMD")},
        {Intern(L"worldviewprojectioninverse"), Intern(L"WorldViewProjIMD")},
        {Intern(L"worldviewprojectiontranspose"), Intern(L"WorldViewProjTMD")},
        {Intern(L"worldviewprojectioninversetranspose"), Intern(L"WorldViewProjITMD")},
    };
    for (const Pair& p : kTable)
        if (p.transform == semantic || VRX::OS::wcsicmp(p.transform->Text(), semantic->Text()) == 0)
            return p.fragment;
    return nullptr;
}

void FragmentInputs::AddDomainInputNameMap(UString* name, UString* domainName) {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    mDomainInputNameRemap.Add(name, domainName);
}

void FragmentInputs::RemoveDomainInputNameMap(UString* name) {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    mDomainInputNameRemap.Remove(name);
}

void FragmentInputs::ClearDomainInputNameMap() {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    mDomainInputNameRemap.Clear();
}

UString* FragmentInputs::FindDomainInputName(UString* name) {
    if (!name) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    UString** found = mDomainInputNameRemap.Find(name);
    return found ? *found : nullptr;
}

UString* FragmentInputs::FindRealInputNameByDomainName(UString* domainName) {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    for (int b = 0; b < mDomainInputNameRemap.BinCount(); ++b) {
        const auto& bin = mDomainInputNameRemap.BinAt(b);
        for (int i = 0; i < bin.Count(); ++i)
            if (bin[i].mValue == domainName) return bin[i].mKey;
    }
    return nullptr;
}

}  // namespace VRX::Devices
