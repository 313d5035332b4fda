// Effect-language costs against plain baselines: scanning and parsing a
// generated 1 MB effect (model built) against a tokenising loop, assembling
// the GLSL texts of 100 passes, and writing 1,000 uniform values with their
// dirty bits for 192 passes against a memcpy of the same values.

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vrx/gl/VRXFX/ParseContext.h"
#include "vrx/gl/VRXFX/Pass.h"
#include "vrx/gl/VRXFX/Technique.h"
#include "vrx/gl/VRXFX/Uniform.h"
#include "vrx/gl/VRXFX/VRXEffect.h"

using namespace VRX::Devices::VRXFX;

namespace {

const std::string& LargeEffect() {
    static const std::string text = [] {
        std::string s = "attribute VIn { vec4 p : POSITION; };\nattribute VOut { vec4 c : COLOR0; };\n";
        int i = 0;
        while (s.size() < (1u << 20)) {
            const std::string n = std::to_string(i++);
            s += "uniform float4 tint" + n + " < string UIName = \"Tint " + n + "\"; > = {1.0, 0.5, 0.25, 1};\n";
            s += "uniform mat4 m" + n + " : M" + n + ";\n";
            s += "GLSLShader block" + n + " { vec4 f" + n + "(vec4 v) { return v * 2.0; } }\n";
            s += "technique t" + n + " { pass p { VertexShader (in VIn, out VOut) = {block" + n +
                 "}; DEPTH_TEST = true; BLENDFUNC = { SRC_ALPHA, ONE_MINUS_SRC_ALPHA }; } }\n";
        }
        return s;
    }();
    return text;
}

void BM_ParseEffect1MB(benchmark::State& state) {
    const std::string& text = LargeEffect();
    for (auto _ : state) {
        VRXEffect effect(nullptr);
        const ParseResult r = ParseEffectSource(&effect, text.c_str());
        if (r.errorCount) state.SkipWithError("the generated effect does not parse");
        benchmark::DoNotOptimize(r.errorCount);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseEffect1MB)->Unit(benchmark::kMillisecond);

// Baseline: split the same text into words, numbers and punctuation.
void BM_TokeniseLoop1MB(benchmark::State& state) {
    const std::string& text = LargeEffect();
    for (auto _ : state) {
        size_t tokens = 0;
        const char* p = text.c_str();
        while (*p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (std::isspace(c)) {
                ++p;
            } else if (std::isalpha(c) || c == '_') {
                while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') ++p;
                ++tokens;
            } else if (std::isdigit(c)) {
                while (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.') ++p;
                ++tokens;
            } else {
                ++p;
                ++tokens;
            }
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_TokeniseLoop1MB)->Unit(benchmark::kMillisecond);

void BM_BuildGLSL100Passes(benchmark::State& state) {
    VRXEffect effect(nullptr);
    const char* text =
        "attribute VIn { vec4 p : POSITION; vec3 n : NORMAL; };\nattribute Mid { vec3 n; flat int id; };\n"
        "attribute POut { vec4 c : COLOR0; };\nGLSLShader lib { float f(float x) { return x; } }\n"
        "GLSLShader vs { void main() { gl_Position = p; } }\nGLSLShader ps { void main() { c = vec4(1.0); } }\n";
    std::string source = text;
    source += "technique t {\n";
    for (int i = 0; i < 100; ++i) {
        source += " pass p" + std::to_string(i) +
                  " { VertexShader (in VIn, out Mid) = vs; PixelShader (in Mid, out POut) = ps; }\n";
    }
    source += "}\n";
    ParseEffectSource(&effect, source.c_str());
    const std::string shared(4096, '\n');
    Technique* t = effect.GetTechniqueAt(0);
    for (auto _ : state) benchmark::DoNotOptimize(t->BuildGLSL(shared.c_str(), kVersion330));
}
BENCHMARK(BM_BuildGLSL100Passes)->Unit(benchmark::kMicrosecond);

void BM_SetValuefvDirtyBits(benchmark::State& state) {
    std::vector<std::unique_ptr<Uniform>> uniforms;
    for (int i = 0; i < 1000; ++i) {
        uniforms.push_back(std::make_unique<Uniform>(("u" + std::to_string(i)).c_str(), nullptr, IUniform::kFloat4,
                                                     nullptr, IUniform::kPrecisionNone, 0, kScopeAll));
        uniforms.back()->SetMaxPasses(192);
    }
    const float v[4] = {1, 2, 3, 4};
    for (auto _ : state) {
        for (auto& u : uniforms) u->SetValuefv(v, 4, 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetValuefvDirtyBits);

void BM_MemcpyValues(benchmark::State& state) {
    std::vector<float> storage(4000);
    const float v[4] = {1, 2, 3, 4};
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) std::memcpy(&storage[size_t(i) * 4], v, sizeof v);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyValues);

}  // namespace
