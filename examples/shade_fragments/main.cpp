// Reads the shade fragment testdata/fragments/lambert.xml and prints its
// Dump() and its implementation; reads the graph document
// testdata/fragments/tone_graph.xml, whose members are three procedural
// fragments ("source", "scale", "clamp") made here in code and handed to
// the reader through a from-XML callback; interprets the graph with a debug
// hook that prints every step, and writes the graph document back to
// tone_graph_out.xml in the working folder. Last, for HLSL 9, HLSL 10, Cg
// and GLSL 3.0, it prints the stage structure that carries the lambert
// fragment's varying inputs from the vertex stage, the call of the lambert
// fragment in the pixel stage, and the composite key of a shader stage set
// with vertex and tessellation stages.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "vrx/devices/fragments/FragmentGraph.h"
#include "vrx/devices/fragments/FragmentXML.h"
#include "vrx/devices/shadergen/ShaderStageSet.h"
#include "vrx/devices/shadergen/SourceGenerator.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/UString.h"

using namespace VRX::Devices;
using namespace VRX::Objects;

namespace {

std::string Narrow(const UString* s) { return s ? FragmentText::ToUtf8(s->Text()) : std::string("?"); }

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// A procedure on floats: its output is what `mOperation` makes of its inputs.
class FloatProc : public AProcFragment {
public:
    enum Operation { kSource, kScale, kClamp };
    FloatProc(Operation operation, const wchar_t* name) : mOperation(operation) {
        mFragmentType = eFragmentProcedure;
        Name(Intern(name));
        auto input = [&](const wchar_t* n) { mInputs.Add(new InParameter(this, Intern(n), AParameter::Float, 0)); };
        if (operation == kSource) input(L"level");
        if (operation == kScale) input(L"in"), input(L"gain");
        if (operation == kClamp) input(L"in"), input(L"limit");
        auto* out = new OutParameter(this, Intern(L"out"), AParameter::Float, 0);
        mOutputs.Add(out);
    }
    FloatProc(const FloatProc&) = default;
    IClone* Clone() const override { return new FloatProc(*this); }
    // The pass has run everything upstream: the effective parameter of an
    // input (the feeding output or the graph input) holds its value.
    bool Run(void*) override {
        auto value = [&](int i) {
            AFragmentParameter* p = EffectiveInput(i);
            return p ? p->AsFloat() : 0.0f;
        };
        float result = 0;
        switch (mOperation) {
        case kSource: result = value(0); break;
        case kScale: result = value(0) * value(1); break;
        case kClamp: result = std::min(value(0), value(1)); break;
        }
        Output(0)->AsFloat(result);
        std::printf("    %s computes %g\n", Narrow(Name()).c_str(), static_cast<double>(result));
        return true;
    }

private:
    Operation mOperation;
};

// Hands the graph reader a new procedure for each prototype name.
class ProcLibrary : public FromXmlCallback {
public:
    AFragment* ResolveSubFragment(FromXmlContext& context) override {
        const std::wstring& ref = context.SubFragmentRefName();
        if (ref == L"source") return new FloatProc(FloatProc::kSource, L"source");
        if (ref == L"scale") return new FloatProc(FloatProc::kScale, L"scale");
        if (ref == L"clamp") return new FloatProc(FloatProc::kClamp, L"clamp");
        return nullptr;
    }
};

class PrintingHook : public IScriptDebugHook {
public:
    void StartFragment(AProcFragment* f, void*, OutParameter* o) override {
        std::printf("  start %s (through %s)\n", Narrow(f->Name()).c_str(), Narrow(o->Name()).c_str());
    }
    void StartProcedure(AProcFragment* f, void*) override { std::printf("  run %s\n", Narrow(f->Name()).c_str()); }
    void RunCommand(AProcFragment*, void*, int, bool) override {}
    void EndFragment(AProcFragment* f, void*) override { std::printf("  end %s\n", Narrow(f->Name()).c_str()); }
};

// Prints the generated pieces of the lambert fragment for each language.
void PrintGeneratedSource(ShadeFragment& lambert) {
    struct Language {
        const wchar_t* name;
        float version;
        const char* label;
    } languages[] = {{L"HLSL", 9.0f, "HLSL 9"}, {L"HLSL", 10.0f, "HLSL 10"}, {L"Cg", 2.1f, "Cg 2.1"}, {L"GLSL", 3.0f, "GLSL 3.0"}};
    // The file carries the GLSL function; the other languages get theirs here.
    for (const Language& l : languages) {
        if (std::wstring(l.name) == L"GLSL") continue;
        auto* impl = new SourceImplementation(BaseSourceGenerator::RendererName(), Intern(l.name), l.version, 0);
        impl->FunctionName(InternA("lambert"));
        impl->Source(InternA("float3 lambert(float3 color, float diffuseWeight, float3 Nw, float3 Lw) {\r\n"
                             "    return color * diffuseWeight * saturate(dot(normalize(Nw), normalize(Lw)));\r\n}"),
                     0);
        lambert.AddImplementation(impl);
    }
    lambert.FragmentUID(1);
    for (const Language& l : languages) {
        AutoPtr<BaseSourceGenerator> g(l.name == std::wstring(L"GLSL") ? new GLSLSourceGenerator()
                                                                        : new BaseSourceGenerator());
        g->Language(Intern(l.name));
        g->LanguageVersion(l.version);
        std::printf("\n--- %s\n", l.label);
        // The vertex stage hands the fragment's varying inputs to the pixel
        // stage, with the clip-space position.
        SShaderDesc vertex(eVertexShader);
        vertex.mShaderName = InternA("lambertVS");
        AutoPtr<ShadeFragment> carrier(new ShadeFragment());
        AParameterSet members;
        auto member = [&](const wchar_t* name, AParameter::EType type, const wchar_t* semantic) {
            auto* p = new InParameter(carrier.Get(), Intern(name), type, 0);
            p->Semantic(Intern(semantic));
            p->IsVaryingInput(true);
            carrier->Inputs().Add(p);
            members.Add(p);
        };
        member(L"Pc", AParameter::Float4, L"SV_Position");
        member(L"Nw", AParameter::Float3, L"TEXCOORD");
        member(L"Lw", AParameter::Float3, L"TEXCOORD");
        StringBuilderA structure, errors;
        g->EmitStructure(vertex, InternA("vertOutS"), members, true, false, false, true, false, structure, errors);
        std::printf("stage structure:%s%s\n", l.name == std::wstring(L"GLSL") ? "" : "\n", structure.Text());
        // The pixel stage calls the fragment with its inputs.
        SShaderDesc pixel(ePixelShader);
        pixel.InitializeCompile();
        pixel.mInputs.Add(lambert.Input(Intern(L"Nw")));
        pixel.mInputs.Add(lambert.Input(Intern(L"Lw")));
        StringBuilderA call;
        OutParameter* result = lambert.Output(Intern(L"result"));
        g->EmitBeginFunctionCall(ePixelShader, eVarNewLocal, result, nullptr, call, errors);
        bool first = true;
        for (int i = 0; i < lambert.InputCount(); ++i) {
            if (!first) g->EmitParamSeparator(call);
            first = !g->EmitParameter(pixel, lambert.Input(i), call, errors) && first;
        }
        g->EmitEndFunctionCall(result, call);
        std::printf("fragment call:\n%s", call.Text());
        if (errors.Length() > 0) std::printf("errors: %s\n", errors.Text());
    }
    // A stage set drawing with a vertex stage and tessellation.
    AutoPtr<ShaderStageSet> stages(new ShaderStageSet());
    stages->FlagWord(ShaderStageSet::kVertexStage | ShaderStageSet::kTessellationStage);
    const EShaderType types[3] = {eVertexShader, eHullShader, eDomainShader};
    const wchar_t* names[3] = {L"tangentBitangent", L"PNHullShader", L"PNDomainShader"};
    for (int i = 0; i < 3; ++i) {
        AutoPtr<ShaderStageInstance> instance(new ShaderStageInstance());
        instance->StageType(types[i]);
        instance->Name(Intern(names[i]));
        stages->AddInstance(instance.Get());
    }
    stages->UpdateCompositeKey(1);
    std::printf("\nComposite key of the stage set: %s\n", Narrow(stages->CompositeKey()).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : FRAGMENTS_TESTDATA_DIR;
    std::string text;
    if (!ReadFile(dir + "lambert.xml", text)) {
        std::fprintf(stderr, "cannot read %slambert.xml\n", dir.c_str());
        return 1;
    }
    AutoPtr<ShadeFragment> lambert(new ShadeFragment());
    StringBuilderA source;
    source.Add(text.c_str());
    if (!lambert->FromXML(source)) {
        std::fprintf(stderr, "lambert.xml did not read\n");
        return 1;
    }
    std::printf("Shade fragment from lambert.xml:\n");
    std::fflush(stdout);
    lambert->Dump();
    for (int i = 0; i < lambert->ImplementationCount(); ++i)
        if (auto* impl = dynamic_cast<SourceImplementation*>(lambert->Implementation(i)))
            std::printf("  implementation %s %s %g calls %s\n", Narrow(impl->Render()).c_str(),
                        Narrow(impl->Language()).c_str(), static_cast<double>(impl->LanguageVersion()),
                        impl->FunctionName() ? impl->FunctionName()->Text() : "?");

    if (!ReadFile(dir + "tone_graph.xml", text)) {
        std::fprintf(stderr, "cannot read %stone_graph.xml\n", dir.c_str());
        return 1;
    }
    AutoPtr<FragmentGraph> graph(new FragmentGraph());
    AutoPtr<ProcLibrary> library(new ProcLibrary());
    graph->SetFromXmlCallback(library.Get());
    StringBuilderA document;
    document.Add(text.c_str());
    if (!graph->FromXML(document)) {
        std::fprintf(stderr, "tone_graph.xml did not read\n");
        return 1;
    }
    std::printf("\nGraph from tone_graph.xml:\n");
    std::fflush(stdout);
    graph->Dump();
    std::printf("Interpretation:\n");
    PrintingHook hook;
    IScriptDebugHook::mDebugHook = &hook;
    const bool ran = graph->Interpret(nullptr);
    IScriptDebugHook::mDebugHook = nullptr;
    std::printf("  %s; the graph's output holds %g\n", ran ? "ran" : "failed",
                static_cast<double>(graph->RootOutput()->AsFloat()));

    StringBuilderA out;
    graph->ToXML(out);
    const char* path = "tone_graph_out.xml";
    std::ofstream file(path, std::ios::binary);
    file << (out.Text() ? out.Text() : "");
    std::printf("\nWrote the graph document back to %s (%d bytes).\n", path, out.Length());
    graph->Clear();

    std::printf("\nGenerated source of the lambert fragment:\n");
    PrintGeneratedSource(*lambert);
    return ran ? 0 : 1;
}
