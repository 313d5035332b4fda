// Runs the effect-language scanner and grammar over two effect files and
// prints what they produce: the model of lit_surface.vrxfx (techniques,
// passes with their assembled stage texts, uniforms with values and
// annotations, sampler states and state groups) and the numbered report of
// broken_surface.vrxfx. Writes nothing but standard output.

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "vrx/gl/VRXFX/Annotation.h"
#include "vrx/gl/VRXFX/ParseContext.h"
#include "vrx/gl/VRXFX/Pass.h"
#include "vrx/gl/VRXFX/SamplerState.h"
#include "vrx/gl/VRXFX/Technique.h"
#include "vrx/gl/VRXFX/Uniform.h"
#include "vrx/gl/VRXFX/VRXEffect.h"

using namespace VRX::Devices::VRXFX;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void PrintAnnotations(const FXAnnotation* a, const char* indent) {
    if (!a) return;
    AnnotationItem item;
    for (unsigned i = 0; i < a->Size(); ++i) {
        a->Get(i, item);
        std::printf("%s<%s = ", indent, item.Name());
        switch (item.Kind()) {
            case kAnnotationString: std::printf("\"%s\">\n", item.AsString()); break;
            case kAnnotationFloat: std::printf("%g>\n", double(item.AsFloat())); break;
            case kAnnotationInt: std::printf("%d>\n", item.AsInt()); break;
            case kAnnotationBool: std::printf("%s>\n", item.AsBool() ? "true" : "false"); break;
            default: std::printf("?>\n"); break;
        }
    }
}

void PrintStates(const char* kind, const char* name, const std::vector<State>& states) {
    std::printf("  %s %s\n", kind, name);
    for (const State& s : states) {
        std::printf("    0x%04X =", s.name);
        switch (s.form) {
            case State::kUnsigned: std::printf(" 0x%X\n", s.value.u[0]); break;
            case State::kFloat: std::printf(" %g\n", double(s.value.f[0])); break;
            case State::kTwoUnsigned: std::printf(" 0x%X 0x%X\n", s.value.u[0], s.value.u[1]); break;
            case State::kTwoFloats: std::printf(" %g %g\n", double(s.value.f[0]), double(s.value.f[1])); break;
            case State::kFourFloats:
                std::printf(" %g %g %g %g\n", double(s.value.f[0]), double(s.value.f[1]), double(s.value.f[2]),
                            double(s.value.f[3]));
                break;
            case State::kFourBools:
                std::printf(" %u %u %u %u\n", s.value.u[0], s.value.u[1], s.value.u[2], s.value.u[3]);
                break;
        }
    }
}

void PrintUniform(const Uniform* u) {
    const UniformRuntime* r = u->Runtime();
    std::printf("  %s : %s type %d, %u element(s)", u->Name(), u->Semantic(), int(u->Type()), r->ElementCount());
    if (u->CBName()) std::printf(", in constant buffer %s", u->CBName());
    const int comps = TypeComponents(u->Type());
    if (comps && r->Value()) {
        std::printf(" =");
        const unsigned n = r->ByteLength() / 4;
        for (unsigned i = 0; i < n; ++i) {
            if (u->Type() >= IUniform::kInt && u->Type() <= IUniform::kBool4) {
                std::printf(" %d", static_cast<const int*>(r->Value())[i]);
            } else {
                std::printf(" %g", double(static_cast<const float*>(r->Value())[i]));
            }
        }
    }
    if (const SamplerState* s = r->GetSamplerState()) {
        std::printf(", sampler state on texture %s (target 0x%X)", s->GetTextureName() ? s->GetTextureName() : "-",
                    s->GetTarget());
    }
    std::printf("\n");
    PrintAnnotations(u->Annotations(), "      ");
}

int PrintModel(const std::string& path) {
    const std::string text = ReadFile(path);
    VRXEffect effect(nullptr);
    const ParseResult result = ParseEffectSource(&effect, text.c_str());
    std::printf("== %s: %d error(s)\n", path.c_str(), result.errorCount);
    std::printf("shader version %d, %zu shader block(s), %u uniform(s), %u technique(s)\n", int(effect.Version()),
                effect.ShaderBlocks().size(), effect.UniformCount(), effect.TechniqueCount());
    std::printf("\n-- uniforms\n");
    for (unsigned i = 0; i < effect.UniformCount(); ++i) PrintUniform(effect.GetUniformAt(i));
    std::printf("\n-- state groups\n");
    for (const auto& [h, g] : effect.RasterGroups()) PrintStates("raster", g->GetName(), g->States());
    for (const auto& [h, g] : effect.DepthStencilGroups()) PrintStates("depth-stencil", g->GetName(), g->States());
    for (const auto& [h, g] : effect.ColorSampleGroups()) PrintStates("color-sample", g->GetName(), g->States());
    for (unsigned i = 0; i < effect.UniformCount(); ++i) {
        if (const SamplerState* s = effect.GetUniformAt(i)->Runtime()->GetSamplerState())
            PrintStates("sampler", s->GetName(), s->States());
    }
    // The common text of every stage comes from code generation; here the
    // effect's unnamed block stands in for it.
    const char* shared = effect.GlobalShaderBlock() ? effect.GlobalShaderBlock()->Code() : "";
    for (unsigned t = 0; t < effect.TechniqueCount(); ++t) {
        Technique* tech = effect.GetTechniqueAt(t);
        std::printf("\n-- technique %s, %u pass(es)\n", tech->Name(), tech->PassCount());
        PrintAnnotations(tech->GetAnnotations(), "   ");
        tech->BuildGLSL(shared, effect.Version());
        for (unsigned p = 0; p < tech->PassCount(); ++p) {
            Pass* pass = tech->GetPass(int(p));
            std::printf("\n   pass %s\n", pass->Name());
            PrintAnnotations(pass->GetAnnotations(), "   ");
            for (const PassState* s : pass->PassStates())
                std::printf("   uniform value %s: %u value(s)\n", s->Name(), s->ValueCount());
            if (pass->GroupRaster()) PrintStates("raster", pass->GroupRaster()->GetName(), pass->GroupRaster()->States());
            if (pass->GroupDST()) PrintStates("depth-stencil", pass->GroupDST()->GetName(), pass->GroupDST()->States());
            if (pass->GroupCS()) PrintStates("color-sample", pass->GroupCS()->GetName(), pass->GroupCS()->States());
            static const char* kStages[5] = {"vertex", "pixel", "geometry", "tessellation control",
                                             "tessellation evaluation"};
            for (int stage = 0; stage < 5; ++stage) {
                if (const char* text = pass->StageText(StateType(stage)))
                    std::printf("\n   ---- %s text\n%s", kStages[stage], text);
            }
        }
    }
    return result.errorCount;
}

int PrintReport(const std::string& path) {
    const std::string text = ReadFile(path);
    VRXEffect effect(nullptr);
    const ParseResult result = ParseEffectSource(&effect, text.c_str());
    std::printf("\n== %s: %d error(s), the effect is %s\n%s\n", path.c_str(), result.errorCount,
                result.errorCount ? "rejected" : "accepted", result.report.c_str());
    return result.errorCount;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : VRXFX_TESTDATA_DIR;
    const int goodErrors = PrintModel(dir + "lit_surface.vrxfx");
    const int badErrors = PrintReport(dir + "broken_surface.vrxfx");
    // The good effect must parse cleanly and the broken one must be refused.
    return goodErrors == 0 && badErrors > 0 ? 0 : 1;
}
