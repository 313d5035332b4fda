// Compilation of a stage's analysed fragment graph into the body of the
// stage's entry function: one generator call per fragment, sources first,
// with the fragments' functions and declarations gathered on the way.

#include <unordered_set>
#include <vector>

#include "ShaderGenNames.h"
#include "vrx/devices/effects/FragmentCompilers.h"
#include "vrx/devices/fragments/FragmentInputs.h"
#include "vrx/devices/shadergen/ShaderStage.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/devices/views/SystemShaderParameters.h"
#include "vrx/objects/KString.h"

using namespace VRX::Objects;

namespace VRX::Devices {

using ShaderGen::N;
using T = AParameter::EType;

namespace {

bool Fail(SShaderDesc& desc, const char* message, UString* name = nullptr) {
    desc.mErrors.Add(message);
    if (name) {
        desc.mErrors.Add(": ");
        desc.mErrors.Add(name);
    }
    desc.mErrors.Add("\r\n");
    return false;
}

bool Is(AFragment* f, EFragmentType type) { return f && f->FragmentType() == type; }

bool RequirementOnly(AParameter* p) { return p && p->Flag(AParameter::kRequirementOnly); }

void MarkOutputs(AFragment* f, int id) {
    for (int i = 0; f && i < f->OutputCount(); ++i)
        if (OutParameter* o = f->Output(i)) o->TraversalID(id);
}

// The graph input standing for a member input of the same name, or null.
InParameter* SharedGraphInput(AFragment* fragment, UString* name) {
    FragmentGraph* graph = fragment ? fragment->Parent() : nullptr;
    return graph ? graph->Input(name) : nullptr;
}

// Counts the nesting of CompileFragments; too deep a graph fails instead of
// overflowing the stack.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : mDepth(depth) { ++mDepth; }
    ~DepthGuard() { --mDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& mDepth;
};

}  // namespace

// ---------------------------------------------------------------- locals

bool AShaderStage::AddLocal(OutParameter* output, SShaderDesc& desc) {
    if (!output || !output->Parent()) return false;
    const int owner = output->Parent()->FragmentUID();
    if (desc.mLocals.IndexOf(output->Name(), owner) >= 0) return false;
    desc.mLocals.Add(output->Name(), owner, output->ConnectionCount());
    return true;
}

bool AShaderStage::AddLocal(UString* name, int ownerId, SShaderDesc& desc) {
    if (!name || desc.mLocals.IndexOf(name, ownerId) >= 0) return false;
    desc.mLocals.Add(name, ownerId, 0);
    return true;
}

void AShaderStage::ReleaseLocal(OutParameter* output, SShaderDesc& desc) {
    if (!output || !output->Parent()) return;
    const int i = desc.mLocals.IndexOf(output->Name(), output->Parent()->FragmentUID());
    if (i >= 0) --desc.mLocals[i].mUseCount;
}

void AShaderStage::FreeLocal(OutParameter* output, SShaderDesc& desc) {
    if (!output || !output->Parent()) return;
    const int i = desc.mLocals.IndexOf(output->Name(), output->Parent()->FragmentUID());
    if (i >= 0) desc.mLocals.RemoveAt(i);
}

// ---------------------------------------------------------------- the walk

bool AShaderStage::CompileFragments(OutParameter* output, InParameter* consumer, int id, SShaderDesc& desc) {
    const int errorsBefore = desc.mErrors.Length();
    const bool outermost = mCompileDepth == 0;
    DepthGuard depth(mCompileDepth);
    if (mCompileDepth > kMaxCompileDepth) return Fail(desc, "fragment graph too deep to compile");
    if (!output) return Fail(desc, "missing output to compile");
    auto* fragment = dynamic_cast<ShadeFragment*>(output->Parent());
    if (!fragment) return Fail(desc, "output without shade fragment", output->Name());
    if (output->TraversalID() == id) return true;
    output->TraversalID(id);
    if (RequirementOnly(output)) return true;
    if (Is(fragment, eFragmentStructure)) CompileFragStructure(output, fragment, desc);
    if (Is(fragment, eFragmentSelector)) {
        output = ChangeRootFromFragSelector(fragment, consumer);
        if (!output) return Fail(desc, "selector without selected branch", fragment->Name());
        if (output->TraversalID() == id) return true;
        output->TraversalID(id);
        fragment = dynamic_cast<ShadeFragment*>(output->Parent());
        if (!fragment) return Fail(desc, "output without shade fragment", output->Name());
    }
    bool ok = false;
    if (Is(fragment, eFragmentAccum)) {
        ok = TraverseFragAccum(fragment, id, desc);
    } else {
        ASourceGenerator* g = Generator();
        if (desc.mType == eGeometryShader && output->Type() == T::Struct && output->IsInOutParam()) {
            StringBuilderA& body = desc.mBodySource;
            g->EmitTab(body, 1);
            if (IsGLSL())
                body.Add("GEO_OUT_struct");
            else if (output->StructName())
                body.Add(output->StructName());
            g->EmitSpace(body, 1);
            g->EmitNameAsVariable(output->Type(), desc.mType, output, false, body, desc.mErrors);
            body.Add("[");
            body.Add(static_cast<int>(output->ArraySize()));
            body.Add("]");
            g->EmitEndStmt(body);
        }
        ok = CompileFragmentInputs(output, id, desc) && EvaluateFragment(output, consumer, id, desc);
    }
    // A walk that left error text (a generator that could not spell a
    // parameter, say) has not produced a usable body.
    if (outermost && ok && desc.mErrors.Length() > errorsBefore) ok = false;
    return ok;
}

void AShaderStage::CompileFragStructure(OutParameter* output, ShadeFragment* fragment, SShaderDesc& desc) {
    if (!Is(fragment, eFragmentStructure) || !output || !output->Parent()) return;
    if (!AddLocal(output, desc)) return;
    OutParameter* first = fragment->Output(0);
    if (!first || first->Type() != T::Struct) return;
    if (output != first) {
        FreeLocal(output, desc);
        if (!first->Parent() || !AddLocal(first, desc)) return;
    }
    ASourceGenerator* g = Generator();
    StringBuilderA& body = desc.mBodySource;
    g->EmitTab(body, 1);
    auto* impl = dynamic_cast<SourceImplementation*>(
        fragment->Implementation(g->Renderer(), g->Language(), g->LanguageVersion(), fragment->ActiveVersion()));
    if (!fragment->Implementation(g->Renderer(), g->Language(), g->LanguageVersion(), fragment->ActiveVersion())) {
        Sys::Warning(L"Fragment not found: ", fragment->Name() ? fragment->Name()->Text() : L"");
        body.Add("// Fragment not found: ");
        if (fragment->Name()) body.Add(fragment->Name());
        body.Add("\r\n");
    }
    const ShaderGen::Names& n = N();
    if (IsGLSL() && (output->Name() == n.vertOutS || output->Name() == n.domainOutS ||
                     output->Name() == n.hullOutS || output->Name() == n.geometryOutS))
        return;
    if (impl) {
        std::string narrow;
        if (output->Name())
            for (const wchar_t* c = output->Name()->Text(); *c; ++c) narrow += static_cast<char>(*c);
        int index = impl->IndexOfDeclaration(InternA(narrow.c_str()));
        if (index < 0 && impl->DeclarationCount() > 0) index = 0;
        if (const SourceImplementation::Declaration* d = impl->DeclarationAt(index))
            if (d->mName) body.Add(d->mName);
    }
    g->EmitSpace(body, 1);
    g->EmitNameAsVariable(output->Type(), desc.mType, output, false, body, desc.mErrors);
    g->EmitEndStmt(body);
}

OutParameter* AShaderStage::ChangeRootFromFragSelector(ShadeFragment* selector, InParameter*& consumer) {
    if (!Is(selector, eFragmentSelector)) return nullptr;
    InParameter* index = selector->Input(0);
    if (!index) return nullptr;
    if (InParameter* shared = SharedGraphInput(selector, index->Name())) index = shared;
    const int value = index->AsInt();
    // A negative index is a missing branch.
    if (value < 0 || value + 1 >= selector->InputCount()) return nullptr;
    InParameter* branch = selector->Input(value + 1);
    if (!branch || !branch->Connection()) return nullptr;
    consumer = branch;
    return branch->Connection();
}

bool AShaderStage::TraverseFragAccum(ShadeFragment* accumulator, int id, SShaderDesc& desc) {
    if (!Is(accumulator, eFragmentAccum)) return Fail(desc, "fragment is no accumulator");
    InParameter* selector = accumulator->Input(N().selector);
    KString* value = selector ? selector->AsString() : nullptr;
    if (!value || value->IsEmpty()) return Fail(desc, "accumulator without choice name", accumulator->Name());
    UString* name = Intern(value->Buffer());
    AFragment* choice = nullptr;
    for (FragmentGraph* g = accumulator->Parent(); g && !choice; g = g->Parent()) choice = g->Fragment(name);
    if (!choice) return Fail(desc, "choice of accumulator not found", name);
    InParameter* selection = choice->Input(N().selectionIndex);
    if (!selection) return Fail(desc, "choice without selectionIndex", name);
    const int kept = selection->AsInt();
    ASourceGenerator* g = Generator();
    bool ok = true;
    for (int b = 0; ok && b + 1 < choice->InputCount(); ++b) {
        InParameter* branch = choice->Input(b + 1);
        if (!branch || !branch->Connection()) continue;
        InvalidateIteration(choice, accumulator, id);
        selection->AsInt(b);
        for (int i = 0; ok && i < accumulator->InputCount(); ++i) {
            InParameter* input = accumulator->Input(i);
            OutParameter* source = input ? input->Connection() : nullptr;
            if (!source) continue;
            source->IsIterated(true);
            ok = CompileFragments(source, input, id, desc);
        }
        if (ok) g->EmitNewLine(desc.mBodySource, 1);
    }
    // The material's choice stays where it was, not on the last branch.
    selection->AsInt(kept);
    if (!ok) return false;
    MarkOutputs(accumulator, id);
    return true;
}

void AShaderStage::InvalidateIteration(AFragment* from, AFragment* stop, int id) {
    if (!from || !stop || from == stop) return;
    std::unordered_set<AFragment*> seen;
    std::vector<AFragment*> pending{from};
    while (!pending.empty()) {
        AFragment* f = pending.back();
        pending.pop_back();
        if (!f || f == stop || !seen.insert(f).second) continue;
        for (int o = 0; o < f->OutputCount(); ++o) {
            OutParameter* out = f->Output(o);
            if (!out) continue;
            out->TraversalID(id - 1);
            for (int c = 0; c < out->ConnectionCount(); ++c)
                if (InParameter* in = out->Connection(c)) pending.push_back(in->Parent());
        }
    }
}

bool AShaderStage::CompileFragmentInputs(OutParameter* output, int id, SShaderDesc& desc) {
    auto* fragment = output ? dynamic_cast<ShadeFragment*>(output->Parent()) : nullptr;
    if (!fragment) return Fail(desc, "output without shade fragment");
    ASourceGenerator* g = Generator();
    StringBuilderA& body = desc.mBodySource;
    std::vector<InParameter*> inputs;
    if (output->IsAliasParameter()) {
        if (InParameter* aliased = static_cast<AliasParameter*>(output)->TheAliasedParameter())
            inputs.push_back(aliased);
    } else {
        for (int i = 0; i < fragment->InputCount(); ++i) inputs.push_back(fragment->Input(i));
    }
    UString* device = DeviceName();
    for (InParameter* input : inputs) {
        if (!input) continue;
        OutParameter* source = input->Connection();
        if (!source) {
            if (input->Flag(AParameter::kConstant) && !input->IsVaryingInput()) {
                desc.mConstants.AddIfUnique(input);
                continue;
            }
            const int kind = FragmentInputs::ParseInput(desc.mType, input, device);
            if (kind == FragmentInputs::eVaryingDefault) {
                ParseAsInputInput(output, input, desc);
            } else if (kind == FragmentInputs::eProvidedDefault) {
                InParameter* shared = SharedGraphInput(fragment, input->Name());
                if (shared && shared != input && shared->Connection() && !RequirementOnly(shared)) {
                    if (!CompileFragments(shared->Connection(), shared, id, desc)) return false;
                } else {
                    if (!ParseAsAutoInput(output, input, desc)) return false;
                    if (!RequirementOnly(input) && input->Connection() &&
                        !CompileFragments(input->Connection(), input, id, desc))
                        return false;
                }
            } else if (!ParseAsUnknownInput(output, input, desc)) {
                return false;
            }
            continue;
        }
        if (RequirementOnly(input)) continue;
        if (!CompileFragments(source, input, id, desc)) return false;
        if (Is(fragment, eFragmentStructure) && !Is(source->Parent(), eFragmentStructure) &&
            input->Type() != T::Struct && source->ConnectionCount() > 1) {
            body.Add("    ");
            if (IsGLSL() && g->LanguageVersion() > 2.9f && input->Semantic() != N().SV_Position)
                AddGLSLShaderOutPrefix(body);
            g->EmitNameAsVariable(input->Type(), desc.mType, input, true, body, desc.mErrors);
            body.Add(" = ");
            g->EmitNameAsVariable(source->Type(), desc.mType, source, false, body, desc.mErrors);
            body.Add("; \r\n");
        }
    }
    return true;
}

bool AShaderStage::EvaluateFragment(OutParameter* output, InParameter* consumer, int id, SShaderDesc& desc) {
    auto* f = output ? dynamic_cast<ShadeFragment*>(output->Parent()) : nullptr;
    if (!f) return Fail(desc, "output without shade fragment");
    switch (f->FragmentType()) {
        case eFragmentStructure:
        case eFragmentChoice:
        case eFragmentUnnamed:
        case eFragmentSurface:
        case eFragmentLighting:
        case eFragmentGeometryShader:
        case eFragmentHullShader:
        case eFragmentDomainShader:
        case eFragmentPlumbing:
        case eFragmentInterpolant:
        case eFragmentGeomInterpolant: break;
        default: return true;
    }
    // A shade fragment has no alternatives of its own to choose from.
    if (Is(f, eFragmentChoice)) return Fail(desc, "choice without active fragment", f->Name());
    ASourceGenerator* g = Generator();
    StringBuilderA& body = desc.mBodySource;
    StringBuilderA& errors = desc.mErrors;
    const EShaderType stage = desc.mType;
    UStringA* text = GetImplementationSource(f, g, desc);
    if (text) desc.mSubroutines.AddIfUnique(text);
    if (Is(f, eFragmentStructure) || ((!text || text->Length() == 0) && !output->IsAliasParameter())) {
        if (!Is(f, eFragmentStructure)) return true;
        for (int i = 0; i < f->InputCount(); ++i) {
            InParameter* input = f->Input(i);
            OutParameter* source = input ? input->Connection() : nullptr;
            if (!source || RequirementOnly(source) || !Is(source->Parent(), eFragmentStructure)) continue;
            g->EmitTab(body, 1);
            if (IsGLSL() && g->LanguageVersion() > 2.9f && input->Semantic() != N().SV_Position)
                AddGLSLShaderOutPrefix(body);
            g->EmitNameAsVariable(input->Type(), stage, input, true, body, errors);
            body.Add(" = ");
            g->EmitNameAsVariable(source->Type(), stage, source, true, body, errors);
            g->EmitEndStmt(body);
        }
        return true;
    }
    const bool isNew = AddLocal(output, desc);
    EVarType kind;
    InParameter* argument = nullptr;
    if (output->Type() == T::Struct) {
        kind = isNew ? eVarNewStructLocal : eVarStructLocal;
        InParameter* target = consumer ? consumer : (output->ConnectionCount() > 0 ? output->Connection(0) : nullptr);
        if (target) {
            AFragment* pf = target->Parent();
            if (!pf) return Fail(desc, "structure target without fragment", target->Name());
            if (Is(pf, eFragmentSelector)) {
                MarkOutputs(pf, id);
                OutParameter* first = pf->Output(0);
                if (first && first->ConnectionCount() > 0) {
                    pf = first->Connection(0)->Parent();
                    if (!pf) return Fail(desc, "selector feeds no fragment");
                }
                kind = eVarStageOutput;
                AddLocal(pf->Output(0), desc);
            }
            if (Is(pf, eFragmentStructure)) {
                MarkOutputs(pf, id);
                OutParameter* first = pf->Output(0);
                kind = AddLocal(first, desc) ? eVarNewStructLocal : eVarStructLocal;
                if (!first || output->StructName() != first->StructName()) kind = eVarStageOutput;
            }
            argument = target;
        }
    } else {
        kind = isNew ? eVarNewLocal : eVarLocal;
        argument = consumer;
        if (output->ConnectionCount() > 0) {
            bool allStructures = true;
            for (int c = 0; c < output->ConnectionCount(); ++c) {
                InParameter* in = output->Connection(c);
                if (!in || !in->Parent()) return Fail(desc, "connected input without fragment");
                if (!Is(in->Parent(), eFragmentStructure)) allStructures = false;
            }
            if (allStructures) {
                kind = eVarStageOutput;
                ReleaseLocal(output, desc);
            }
        }
    }
    g->EmitBeginFunctionCall(stage, kind, output, argument, body, errors);
    EvaluateFragmentParams(output, f, desc);
    g->EmitEndFunctionCall(output, body);
    return true;
}

void AShaderStage::EvaluateFragmentParams(OutParameter* output, ShadeFragment* fragment, SShaderDesc& desc) {
    if (!output || !fragment) return;
    ASourceGenerator* g = Generator();
    StringBuilderA& body = desc.mBodySource;
    StringBuilderA& errors = desc.mErrors;
    if (output->IsAliasParameter()) {
        if (InParameter* aliased = static_cast<AliasParameter*>(output)->TheAliasedParameter()) {
            g->EmitParameter(desc, aliased, body, errors);
            return;
        }
    }
    bool first = true;
    bool wrote = true;
    for (int i = 0; i < fragment->InputCount(); ++i) {
        InParameter* input = fragment->Input(i);
        if (!input || RequirementOnly(input) || input->Semantic() == N().patchConstantParam) continue;
        if (input->Type() != T::Undefined) {
            if (!first && wrote) g->EmitParamSeparator(body);
            wrote = g->EmitParameter(desc, input, body, errors);
            if (wrote) first = false;
        }
        if (input->Connection()) ReleaseLocal(input->Connection(), desc);
    }
    if (!output->IsInOutParam() || (g->Language() != N().HLSL && output->Type() != T::Struct)) return;
    for (int i = 0; i < fragment->OutputCount(); ++i) {
        OutParameter* q = fragment->Output(i);
        if (!q || RequirementOnly(q) || q->Type() == T::Undefined) continue;
        if (!first) g->EmitParamSeparator(body);
        first = false;
        if (q->Type() == T::Struct)
            g->EmitNameAsVariable(output->Type(), desc.mType, output, false, body, errors);
        else
            g->EmitOutParameter(desc, q, body, errors);
    }
}

// ---------------------------------------------------------------- unconnected inputs

void AShaderStage::ParseAsInputInput(OutParameter* output, InParameter* input, SShaderDesc& desc) {
    if (!output || !input || !Is(output->Parent(), eFragmentStructure)) return;
    ASourceGenerator* g = Generator();
    StringBuilderA& body = desc.mBodySource;
    g->EmitBeginAssignmentCall(eVarStageOutput, desc.mType, input, body, desc.mErrors);
    if (IsGLSL())
        AddGLSLShaderInPrefix(body);
    else
        body.Add(desc.mType == eHullShader ? "inputs[patchID]." : "inputs.");
    if (input->Name()) body.Add(input->Name());
    g->EmitEndFunctionCall(output, body);
}

bool AShaderStage::ParseAsAutoInput(OutParameter* output, InParameter* input, SShaderDesc& desc) {
    if (!output || !input) return Fail(desc, "missing automatic input");
    auto* fragment = dynamic_cast<ShadeFragment*>(output->Parent());
    if (!fragment) return Fail(desc, "output without shade fragment");
    FragmentGraph* outermost = fragment->Parent();
    while (outermost && outermost->Parent()) outermost = outermost->Parent();
    ASourceGenerator* g = Generator();
    const int made = FindOutParam(desc.mOutputs, input->Name());
    if (made >= 0) {
        auto* d = static_cast<OutParameter*>(desc.mOutputs.At(made));
        ConnectWithDuplicates(d, input);
        if (outermost) outermost->AddGraph(d, false);
        if (Is(fragment, eFragmentStructure)) {
            g->EmitBeginAssignmentCall(eVarStageOutput, desc.mType, input, desc.mBodySource, desc.mErrors);
            g->EmitNameAsVariable(d->Type(), desc.mType, d, false, desc.mBodySource, desc.mErrors);
            g->EmitEndFunctionCall(output, desc.mBodySource);
        }
        return true;
    }
    AFragment* owner = input->Parent();
    AFragment* serving = nullptr;
    AutoPtr<AFragment> hold;
    if (Is(owner, eFragmentGeomInterpolant)) {
        serving = owner;
    } else if (Is(owner, eFragmentInterpolant) && owner->Name() == input->Name()) {
        serving = owner;
    } else {
        serving = CreateFragment(input->Name());
        if (!serving) return Fail(desc, "no fragment for automatic input", input->Name());
        hold = serving;
        OutParameter* out = serving->Output(0);
        if (!out) return Fail(desc, "automatic fragment without output", input->Name());
        ConnectWithDuplicates(out, input);
        desc.mOutputs.AddIfUnique(out);
    }
    if (Is(serving, eFragmentInterpolant) || Is(serving, eFragmentGeomInterpolant)) {
        if (OutParameter* out = serving->Output(0)) {
            FragmentInputs::ParseInput(desc.mType, out, DeviceName());
            desc.mInputs.AddIfUnique(out);
        }
    } else if (RequirementOnly(input)) {
        desc.mInputs.AddIfUnique(input);
    }
    if (outermost && !outermost->Contains(serving)) outermost->AddFragment(serving);
    return true;
}

bool AShaderStage::ParseAsUnknownInput(OutParameter*, InParameter* input, SShaderDesc& desc) {
    if (!input) return Fail(desc, "missing input");
    if (!input->IsVaryingInput()) {
        if (!desc.mGlobals.AddIfUnique(input)) return true;
        if (input->IsTextureType()) {
            AVirtualDevice* device = mCompiler.Device();
            const int limit = device ? device->Caps().MaxTextures(desc.mType) : 0;
            if (desc.mTextureCount >= limit) {
                desc.mErrors.Add("too many textures");
                return false;
            }
            input->Index(desc.mTextureCount++);
        } else if (SystemShaderParameters* system = Sys::ShaderParameters()) {
            system->UpdateParameter(*input);
        }
        return true;
    }
    if (!input->Semantic()) {
        const int made = FindOutParam(desc.mOutputs, input->Name());
        if (made >= 0) Link(static_cast<OutParameter*>(desc.mOutputs.At(made)), input);
    }
    return true;
}

UStringA* AShaderStage::GetImplementationSource(ShadeFragment* fragment, ASourceGenerator* generator,
                                                SShaderDesc& desc) {
    if (!fragment || !generator) return nullptr;
    ABaseImplementation* found = fragment->Implementation(generator->Renderer(), generator->Language(),
                                                          generator->LanguageVersion(), fragment->ActiveVersion());
    if (!found) {
        Sys::Warning(L"Fragment not found: ", fragment->Name() ? fragment->Name()->Text() : L"");
        desc.mBodySource.Add("// Fragment not found: ");
        if (fragment->Name()) desc.mBodySource.Add(fragment->Name());
        desc.mBodySource.Add("\r\n");
        return nullptr;
    }
    auto* impl = dynamic_cast<SourceImplementation*>(found);
    if (!impl) return nullptr;
    int index = 0;
    if (Is(fragment, eFragmentUnnamed) && fragment->Input(0)) index = fragment->Input(0)->AsInt();
    UStringA* text = GetInterpolantSource(fragment, impl, index);
    for (int i = 0; i < impl->DeclarationCount(); ++i)
        if (const SourceImplementation::Declaration* d = impl->DeclarationAt(i)) desc.mDeclarations.AddIfUnique(d->mText);
    return text;
}

}  // namespace VRX::Devices
