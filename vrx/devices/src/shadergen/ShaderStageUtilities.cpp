// Stage output structures and the helpers the stages and compilers share.

#include "vrx/devices/shadergen/ShaderStageUtilities.h"

#include <cwchar>
#include <string>
#include <vector>
#include <unordered_map>
#include <unordered_set>

#include "ShaderGenNames.h"
#include "vrx/devices/effects/FragmentCompilers.h"
#include "vrx/devices/fragments/FragmentInputs.h"
#include "vrx/devices/shadergen/ShaderStage.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"

using namespace VRX::Objects;

namespace VRX::Devices {

using ShaderGen::N;
using T = AParameter::EType;

// ---------------------------------------------------------------- free helpers

void GetUnconnectedOutputs(OutParameter* output, AParameterSet& into, const UString* language) {
    const ShaderGen::Names& n = N();
    // An output is followed once: shared sources of a diamond are not
    // walked again.
    std::unordered_set<OutParameter*> seen;
    std::vector<OutParameter*> pending{output};
    while (!pending.empty()) {
        OutParameter* current = pending.back();
        pending.pop_back();
        while (current) {
            AFragment* f = current->Parent();
            if (!f || !seen.insert(current).second) break;
            for (int i = 0; i < f->OutputCount(); ++i) {
                OutParameter* q = f->Output(i);
                if (!q || q->ConnectionCount() > 0 || !q->IsVaryingInput()) continue;
                if (q->Semantic() == n.GPUStage || q->Name() == n.GPUStage) continue;
                if (q->Semantic() == n.patchConstantParam && language != n.GLSL) continue;
                if (into.IndexOfName(q->Name()) < 0) into.Add(q);
            }
            if (!current->IsAliasParameter()) {
                for (int i = f->InputCount() - 1; i >= 0; --i) {
                    InParameter* in = f->Input(i);
                    if (in && in->Semantic() != n.GPUStage && in->Connection() &&
                        !in->Flag(AParameter::kRequirementOnly))
                        pending.push_back(in->Connection());
                }
                break;
            }
            InParameter* aliased = static_cast<AliasParameter*>(current)->TheAliasedParameter();
            current = aliased ? aliased->Connection() : nullptr;
        }
    }
}

bool IsVaryingInput(AParameter* p, ASourceGenerator* generator) {
    if (!p) return false;
    const bool system = generator && generator->IsSystemVar(p);
    if (p->IsVaryingInput() && !p->Flag(AParameter::kConstant) && !system) return true;
    return dynamic_cast<OutParameter*>(p) && !system;
}

bool IsPatchConstantParam(AParameter* p, ASourceGenerator* generator) {
    return p && p->IsVaryingInput() && p->Flag(AParameter::kConstant) && !(generator && generator->IsSystemVar(p));
}

bool HasTangentInput(AParameterSet* set) {
    if (!set) return false;
    for (int i = 0; i < set->Count(); ++i) {
        AParameter* p = set->At(i);
        if (p && (p->Name() == N().Tw || p->Name() == N().Bw)) return true;
    }
    return false;
}

void RenameDomainInputs(OutParameter* output, bool flag) {
    struct Names2 {
        UString* b;
        UString* q;
    };
    static const std::unordered_map<UString*, Names2> kTable = [] {
        std::unordered_map<UString*, Names2> t;
        auto add = [&](const std::wstring& from) {
            t[Intern(from.c_str())] = {Intern((from + L"b").c_str()), Intern((from + L"q").c_str())};
        };
        add(L"Pm");
        for (int d = 0; d < 8; ++d) add(L"U" + std::to_wstring(d));
        // The world-space names drop their "w" in the domain stage.
        t[Intern(L"Pw")] = {Intern(L"Pb"), Intern(L"Pq")};
        t[Intern(L"Nw")] = {Intern(L"Nb"), Intern(L"Nq")};
        t[Intern(L"Vw")] = {Intern(L"Vb"), Intern(L"Vq")};
        return t;
    }();
    std::unordered_set<AFragment*> seen;
    std::vector<OutParameter*> pending{output};
    while (!pending.empty()) {
        OutParameter* current = pending.back();
        pending.pop_back();
        AFragment* f = current ? current->Parent() : nullptr;
        if (!f || !seen.insert(f).second) continue;
        for (int i = 0; i < f->InputCount(); ++i) {
            InParameter* in = f->Input(i);
            if (!in) continue;
            if (in->Connection()) {
                pending.push_back(in->Connection());
                continue;
            }
            auto found = kTable.find(in->Name());
            if (found == kTable.end()) continue;
            in->Name(flag ? found->second.b : found->second.q);
            in->Semantic(N().TEXTURE);
        }
    }
}

EVertexFieldType ParamType2FieldType(T type) {
    switch (type) {
        case T::Bool:
        case T::Int:
        case T::Enum: return 20;
        case T::Float: return 0;
        case T::Float2: return 1;
        case T::Float3:
        case T::Color: return 2;
        case T::Float4:
        case T::ColorAlpha: return 3;
        case T::Int2: return 21;
        case T::Int3: return 22;
        case T::Int4: return 23;
        default:
            Sys::Error(L"bad vertex buffer field parameter type");
            return 17;
    }
}

FragmentGraph* GeneratePositionFragment(int clipping, ASourceGenerator* generator) {
    const ShaderGen::Names& n = N();
    UString* language = generator ? generator->Language() : nullptr;
    const wchar_t* name = L"PcPriority";
    if (clipping && language != n.Cg) name = language == n.GLSL ? L"PcPriorityClipGLSL" : L"PcPriorityClip";
    ClassFactory* factory = ObjModel::Factory();
    UString* id = Intern(name);
    if (!factory || !factory->Contains(id)) return nullptr;
    IClone* made = factory->Create(id);
    auto* fragment = dynamic_cast<AFragment*>(made);
    if (!fragment) {
        delete made;
        return nullptr;
    }
    AutoPtr<AFragment> hold(fragment);
    OutParameter* out = fragment->Output(0);
    if (!out) return nullptr;
    out->Name(Intern(L"Pc"));
    if (out->Type() != T::Struct) out->Semantic(n.SV_Position);
    out->IsVaryingInput(true);
    auto* graph = new FragmentGraph();
    graph->Name(Intern(L"Position"));
    graph->SetRoot(out, true, false);
    return graph;
}

bool LanguageSupportsClipping(const UString* language, float version) {
    const ShaderGen::Names& n = N();
    if (language == n.HLSL) return version > 9.5f;
    return language == n.Cg || language == n.GLSL;
}

// ---------------------------------------------------------------- stage structures

AFragment* AShaderStage::GenerateShaderOutputStucture(AParameterSet& members, SShaderDesc& desc,
                                                      FragmentGraph* graph, UStringA* structName) {
    if (!graph) return nullptr;
    ASourceGenerator* g = Generator();
    if (!g) return nullptr;
    UString* device = DeviceName();
    if (desc.mRoots)
        for (int i = 0; i < desc.mRoots->Count(); ++i)
            if (auto* root = dynamic_cast<OutParameter*>(desc.mRoots->At(i)))
                GetUnconnectedOutputs(root, desc.mOutputs, g->Language());
    for (int i = 0; i < desc.mOutputs.Count(); ++i) {
        AParameter* m = desc.mOutputs.At(i);
        if (!m) continue;
        FragmentInputs::ParseInput(desc.mType, m, device);
        UString* s = m->Semantic();
        if (s && std::wcsncmp(s->Text(), L"SV_", 3) == 0 && members.IndexOfName(m->Name()) < 0) members.Add(m);
    }
    AParameterSet structure;
    std::vector<int> drop;
    for (int i = 0; i < members.Count(); ++i) {
        AParameter* e = members.At(i);
        AParameter* m = nullptr;
        if (auto* out = dynamic_cast<OutParameter*>(e)) {
            m = out;
        } else if (auto* in = dynamic_cast<InParameter*>(e)) {
            if (OutParameter* source = in->Connection()) {
                source->Semantic(N().TEXTURE);
                m = source;
            } else if (in->IsVaryingInput()) {
                m = in;
            } else {
                continue;
            }
        } else {
            return nullptr;
        }
        const int made = desc.mRoots ? FindOutParam(desc.mOutputs, m->Name()) : -1;
        if (made >= 0) {
            AParameter* d = desc.mOutputs.At(made);
            d->Semantic(m->Semantic());
            d->IsVaryingInput(true);
            m = d;
            drop.push_back(i);
        } else {
            UString* semantic = m->Semantic();
            const int kind = FragmentInputs::ParseInput(desc.mType, m, device);
            m->Semantic(semantic);
            if (kind == FragmentInputs::eProvidedDefault) drop.push_back(i);
        }
        structure.Add(m);
    }
    for (auto it = drop.rbegin(); it != drop.rend(); ++it) members.RemoveAt(*it);
    StringBuilderA scratch;
    ShadeFragment* f = g->EmitStructure(desc, structName, structure, true, ShaderStageCompiler::mIncludePlaneClipping,
                                        true, false, false, scratch, desc.mErrors);
    if (!f) return nullptr;
    AutoPtr<ShadeFragment> hold(f);
    graph->AddFragment(f);
    for (int i = 0; i < structure.Count(); ++i) {
        auto* out = dynamic_cast<OutParameter*>(structure.At(i));
        if (!out) continue;
        if (InParameter* in = f->Input(out->Name())) FragmentGraph::Connect(out, in);
    }
    return f;
}

OutParameter* AShaderStage::ConnectStageOutputStructure(OutParameter* output, SShaderDesc& desc,
                                                        FragmentGraph& graph) {
    if (!output || output->Type() != T::Struct) return nullptr;
    AFragment* owner = output->Parent();
    if (!owner || owner->FragmentType() == eFragmentStructure) return nullptr;
    ASourceGenerator* g = Generator();
    if (!g) return nullptr;
    AParameterSet members;
    for (int i = 0; i < owner->OutputCount(); ++i) {
        OutParameter* q = owner->Output(i);
        if (q && q->Type() != T::Struct && q->Type() != T::Undefined) members.Add(q);
    }
    StringBuilderA scratch, errors;
    ShadeFragment* f =
        g->EmitStructure(desc, output->StructName(), members, false, false, true, false, true, scratch, errors);
    if (!f) return nullptr;
    AutoPtr<ShadeFragment> hold(f);
    if (InParameter* in = f->Input(output->Name())) FragmentGraph::Connect(output, in);
    graph.AddFragment(f);
    return f->Output(0);
}

void AShaderStage::DisconnectAutoConnection(SShaderDesc& desc) {
    // Only what the stage connected: an output of the caller's graph that the
    // analysis shared keeps the caller's own connections.
    for (auto it = mMadeLinks.rbegin(); it != mMadeLinks.rend(); ++it)
        if (it->second->Connection() == it->first.Get()) FragmentGraph::Disconnect(it->second.Get());
    mMadeLinks.clear();
    for (int i = desc.mOutputs.Count() - 1; i >= 0; --i) {
        auto* out = dynamic_cast<OutParameter*>(desc.mOutputs.At(i));
        if (out && mMadeFragments.count(out->Parent())) FragmentGraph::Disconnect(out);
    }
    mMadeFragments.clear();
}

void RemoveDuplicateSourceCode(AShaderStage* first, AShaderStage* second, bool glsl) {
    if (!first || !second) return;
    auto dedupe = [](UStringAList& from, UStringAList& in) {
        for (int i = from.Count() - 1; i >= 0; --i) {
            const int found = in.IndexOf(from[i]);
            if (found >= 0) in.RemoveAt(found);
        }
    };
    dedupe(first->Declarations(), second->Declarations());
    if (!glsl) dedupe(first->Subroutines(), second->Subroutines());
    AParameterSet& a = first->Globals();
    AParameterSet& b = second->Globals();
    for (int i = a.Count() - 1; i >= 0; --i) {
        AParameter* p = a.At(i);
        if (!p) continue;
        for (int j = b.Count() - 1; j >= 0; --j)
            if (b.At(j) && b.At(j)->Name() == p->Name()) b.RemoveAt(j);
    }
}

}  // namespace VRX::Devices
