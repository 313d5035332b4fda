// The stage base: set-up of a stage graph and the analysis of its inputs.

#include "vrx/devices/shadergen/ShaderStage.h"

#include <string>

#include "ShaderGenNames.h"
#include "vrx/devices/effects/FragmentCompilers.h"
#include "vrx/devices/fragments/FragmentInputs.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"

using namespace VRX::Objects;

namespace VRX::Devices {

using ShaderGen::N;
using T = AParameter::EType;

UString* AShaderStage::mNamedUsageFragNames[kNamedUsageRows][kNamedUsageColumns] = {};
int AShaderStage::mNetObjectCount = 0;

AShaderStage::AShaderStage(ShaderStageCompiler& compiler) : mCompiler(compiler) {
    mOwnText.SetCapacity(256);
    static const wchar_t* const kColumns[kNamedUsageColumns] = {L"F1", L"F2", L"F3", L"F4", L"I1", L"I2"};
    for (int r = 0; r < kNamedUsageRows; ++r)
        for (int c = 0; c < kNamedUsageColumns; ++c)
            mNamedUsageFragNames[r][c] = Intern((L"namedUsage" + std::to_wstring(r) + L"_" + kColumns[c]).c_str());
}

UString* AShaderStage::InterfaceID() {
    static UString* const id = Intern(L"AShaderStage");
    return id;
}

IBaseInterface* AShaderStage::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return ARefCounted::GetInterface(id);
}

ASourceGenerator* AShaderStage::Generator() const { return mCompiler.Generator(); }

UString* AShaderStage::DeviceName() const { return mCompiler.Device() ? mCompiler.Device()->Name() : nullptr; }

bool AShaderStage::IsGLSL() const { return Generator() && Generator()->Language() == N().GLSL; }

AFragment* AShaderStage::CreateFragment(UString* name) {
    ClassFactory* factory = ObjModel::Factory();
    if (!factory || !name || !factory->Contains(name)) return nullptr;
    IClone* made = factory->Create(name);
    auto* fragment = dynamic_cast<AFragment*>(made);
    if (made && !fragment) delete made;
    if (fragment) mMadeFragments.insert(fragment);
    return fragment;
}

void AShaderStage::Link(OutParameter* output, InParameter* input) {
    if (!output || !input) return;
    FragmentGraph::Connect(output, input);
    if (input->Connection() == output) mMadeLinks.emplace_back(output, input);
}

void AShaderStage::ConnectWithDuplicates(OutParameter* output, InParameter* input) {
    Link(output, input);
    InParameterList* duplicates = input->DuplicateList();
    if (!duplicates) return;
    for (int i = 0; i < duplicates->Count(); ++i) {
        InParameter* d = (*duplicates)[i];
        if (d && d != input && !d->Connection() && d->IsVaryingInput() && !d->Flag(AParameter::kRequirementOnly))
            Link(output, d);
    }
}

int AShaderStage::FindOutParam(AParameterSet& set, UString* name) {
    for (int i = 0; i < set.Count(); ++i) {
        auto* out = dynamic_cast<OutParameter*>(set.At(i));
        if (out && out->Name() == name) return i;
    }
    return -1;
}

// ---------------------------------------------------------------- set-up

FragmentGraph* AShaderStage::SetupShaderGraph(FragmentList* fragments) {
    if (!fragments || fragments->Count() == 0 || !(*fragments)[0]) return nullptr;
    for (int i = 0; i < fragments->Count(); ++i)
        if (!(*fragments)[i]) return nullptr;
    AFragment* first = (*fragments)[0];
    FragmentGraph* graph = first->Parent();
    if (graph) {
        while (graph->Parent()) graph = graph->Parent();
    } else {
        graph = new FragmentGraph();
    }
    for (int i = 0; i < fragments->Count(); ++i) {
        AFragment* f = (*fragments)[i];
        if (f->OutputCount() > 0) graph->AddGraph(f->Output(0), false);
    }
    return graph;
}

AFragment* AShaderStage::GetPositionFragment(FragmentGraph* graph, OutParameter* root) {
    if (root && root->Parent()) return root->Parent();
    ASourceGenerator* g = Generator();
    const bool clipping = ShaderStageCompiler::mIncludePlaneClipping && g &&
                          LanguageSupportsClipping(g->Language(), g->LanguageVersion());
    FragmentGraph* position = GeneratePositionFragment(clipping ? 1 : 0, g);
    if (position && graph) graph->AddFragment(position);
    return position;
}

// ---------------------------------------------------------------- analysis

bool AShaderStage::AnalyzeGraph(FragmentGraph* graph, SShaderDesc& desc) {
    if (!graph) return false;
    if (!AnalyzeAutoInputs(graph, desc)) {
        Sys::Warning(L"Failed to analyze auto input parameters.");
        return false;
    }
    if (!AnalyzeNonAutoInputs(graph, desc)) {
        Sys::Warning(L"Failed to analyze non auto input parameters.");
        return false;
    }
    return true;
}

bool AShaderStage::AnalyzeAutoInputs(FragmentGraph* graph, SShaderDesc& desc) {
    if (!graph) return false;
    UString* device = DeviceName();
    for (int i = 0; i < graph->Inputs().Count(); ++i) {
        auto* p = dynamic_cast<InParameter*>(graph->Inputs().At(i));
        if (!p) continue;
        const int kind = FragmentInputs::ParseInput(desc.mType, p, device);
        if (kind != FragmentInputs::eProvidedDefault || !p->IsVaryingInput()) continue;
        const int made = FindOutParam(desc.mOutputs, p->Name());
        if (made >= 0) {
            auto* out = static_cast<OutParameter*>(desc.mOutputs.At(made));
            ConnectWithDuplicates(out, p);
            graph->AddGraph(out, false);
            continue;
        }
        AFragment* owner = p->Parent();
        AFragment* serving = nullptr;
        if (owner && (owner->FragmentType() == eFragmentGeomInterpolant ||
                      (owner->FragmentType() == eFragmentInterpolant && owner->Name() == p->Name()))) {
            serving = owner;
        } else {
            serving = CreateFragment(p->Name());
            if (!serving) {
                desc.mErrors.Add("no fragment for automatic input\r\n");
                return false;
            }
            AutoPtr<AFragment> hold(serving);
            OutParameter* out = serving->Output(0);
            if (!out) return false;
            ConnectWithDuplicates(out, p);
            if (desc.mOutputs.IndexOfName(out->Name()) < 0) desc.mOutputs.Add(out);
            graph->AddFragment(serving);
        }
        if (serving->FragmentType() == eFragmentInterpolant || serving->FragmentType() == eFragmentGeomInterpolant) {
            if (OutParameter* out = serving->Output(0)) {
                FragmentInputs::ParseInput(desc.mType, out, device);
                desc.mInputs.AddIfUnique(out);
            }
        } else if (p->Flag(AParameter::kRequirementOnly)) {
            desc.mInputs.AddIfUnique(p);
        }
        if (p->Flag(AParameter::kRequirementOnly)) continue;
        for (int q = 0; q < serving->InputCount(); ++q) {
            InParameter* input = serving->Input(q);
            if (!input) continue;
            const int existing = graph->Inputs().IndexOfName(input->Name());
            if (existing < 0) {
                graph->Inputs().Add(input);
                continue;
            }
            auto* g = dynamic_cast<InParameter*>(graph->Inputs().At(existing));
            if (!g || g == input) continue;
            if (!g->Connection()) {
                g->DuplicateList(input);
            } else if (!input->Connection() && input->IsVaryingInput() &&
                       !input->Flag(AParameter::kRequirementOnly)) {
                Link(g->Connection(), input);
                desc.mOutputs.AddIfUnique(g->Connection());
            }
        }
    }
    return true;
}

bool AShaderStage::AnalyzeUnknownSemanticInput(FragmentGraph*, InParameter* input, SShaderDesc& desc) {
    if (!input) return false;
    desc.mInputs.AddIfUnique(input);
    return true;
}

bool AShaderStage::AnalyzeNonAutoInputs(FragmentGraph* graph, SShaderDesc& desc) {
    if (!graph) return false;
    UString* device = DeviceName();
    for (int i = 0; i < graph->Inputs().Count(); ++i) {
        auto* p = dynamic_cast<InParameter*>(graph->Inputs().At(i));
        if (!p) continue;
        const int kind = FragmentInputs::ParseInput(desc.mType, p, device);
        if (p->IsVaryingInput()) {
            if (kind == FragmentInputs::eVaryingDefault) {
                desc.mInputs.AddIfUnique(p);
            } else if (kind == FragmentInputs::eNotDefault && p->Semantic()) {
                if (!AnalyzeUnknownSemanticInput(graph, p, desc)) {
                    if (desc.mErrors.Length() == 0) desc.mErrors.Add("failed named usage channel\r\n");
                    Sys::Warning(L"Failed to check for named usage params.");
                    return false;
                }
            }
            continue;
        }
        AFragment* owner = p->Parent();
        const EFragmentType t = owner ? owner->FragmentType() : eFragmentUnknown;
        const bool interpolant = t == eFragmentInterpolant;
        const bool geomInterpolant = t == eFragmentGeomInterpolant;
        if ((desc.mType == ePixelShader && (interpolant || geomInterpolant)) ||
            (desc.mType == eGeometryShader && interpolant)) {
            if (OutParameter* out = owner->Output(0)) desc.mInputs.AddIfUnique(out);
        } else if ((desc.mType == eGeometryShader && geomInterpolant) ||
                   (desc.mType == eVertexShader && interpolant)) {
            if (p->Type() != T::Undefined) desc.mGlobals.AddIfUnique(p);
        }
    }
    return true;
}

bool AShaderStage::AnalyzeNamedUsageInput(FragmentGraph* graph, InParameter* p, SShaderDesc& desc) {
    if (!graph || !p) return false;
    int column = 0;
    switch (p->Type()) {
        case T::Float: column = 0; break;
        case T::Float2: column = 1; break;
        case T::Float3: column = 2; break;
        case T::Float4: column = 3; break;
        case T::Int: column = 4; break;
        case T::Int2: column = 5; break;
        default: ObjModel::Error(L"unsupported data type for named channels", nullptr, nullptr, nullptr, 0); break;
    }
    const int made = FindOutParam(desc.mOutputs, p->Name());
    if (made >= 0) {
        Link(static_cast<OutParameter*>(desc.mOutputs.At(made)), p);
        return true;
    }
    const int row = desc.mNamedUsageCount;
    if (row < 0 || row >= kNamedUsageRows) {
        // The table has eight rows: a further channel fails the analysis.
        desc.mErrors.Add("too many named usage channels\r\n");
        return false;
    }
    ++desc.mNamedUsageCount;
    AFragment* channel = CreateFragment(mNamedUsageFragNames[row][column]);
    if (!channel) {
        desc.mErrors.Add("no fragment for named usage channel\r\n");
        return false;
    }
    AutoPtr<AFragment> hold(channel);
    OutParameter* out = channel->Output(0);
    InParameter* in = channel->Input(0);
    if (!out || !in) return false;
    out->Name(p->Name());
    out->Semantic(N().TEXTURE);
    out->IsVaryingInput(true);
    in->Name(p->Name());
    in->Semantic(p->Semantic());
    in->IsInstancedVector(p->IsInstancedVector());
    desc.mInputs.Add(out);
    if (!graph->Contains(channel)) graph->AddFragment(channel);
    Link(out, p);
    desc.mOutputs.AddIfUnique(out);
    return true;
}

bool AShaderStage::CloneParameter(AParameter* parameter, FragmentGraph* graph, AParameterSet& into) {
    if (!parameter || !graph) return false;
    if (auto* o = dynamic_cast<OutParameter*>(parameter)) {
        if (o == mCompiler.PositionRoot()) {
            into.Add(o);
            return true;
        }
        AFragment* made = CreateFragment(o->Parent() ? o->Parent()->Name() : nullptr);
        if (!made) return false;
        AutoPtr<AFragment> hold(made);
        graph->AddFragment(made);
        OutParameter* q = made->Output(0);
        if (!q) return false;
        q->Name(o->Name());
        q->ResetValue(o->Type());
        q->Semantic(o->Semantic());
        q->IsVaryingInput(true);
        if (o->Flag(AParameter::kRequirementOnly)) q->Flag(AParameter::kRequirementOnly, true);
        into.Add(q);
        return true;
    }
    if (auto* i = dynamic_cast<InParameter*>(parameter)) {
        auto* copy = new InParameter(i->Name(), i->Type(), AParameter::SubNone);
        copy->Semantic(i->Semantic());
        copy->IsVaryingInput(true);
        if (i->Flag(AParameter::kRequirementOnly)) copy->Flag(AParameter::kRequirementOnly, true);
        into.Add(copy);
        return true;
    }
    Sys::Error(L"Unknown parameter type.");
    return false;
}

}  // namespace VRX::Devices
