#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "FxGrammar.hpp"
#include "vrx/gl/VRXFX/Annotation.h"
#include "vrx/gl/VRXFX/ParseContext.h"
#include "vrx/gl/VRXFX/Pass.h"
#include "vrx/gl/VRXFX/SamplerState.h"
#include "vrx/gl/VRXFX/Technique.h"
#include "vrx/gl/VRXFX/Uniform.h"
#include "vrx/gl/VRXFX/VRXEffect.h"

using namespace VRX::Devices::VRXFX;

namespace {

struct Parsed {
    std::unique_ptr<VRXEffect> effect;
    ParseResult result;
};

Parsed Parse(const std::string& text) {
    Parsed p;
    p.effect = std::make_unique<VRXEffect>(nullptr);
    p.result = ParseEffectSource(p.effect.get(), text.c_str());
    return p;
}

std::string Line(const std::string& message, int line) {
    return "\nError " + message + " in line " + std::to_string(line) + " \n";
}

const float* Floats(const Uniform* u) { return static_cast<const float*>(u->Runtime()->Value()); }
const int* Ints(const Uniform* u) { return static_cast<const int*>(u->Runtime()->Value()); }

}  // namespace

// ---- Scanner behaviour seen through the model

TEST(FxLexerTest, KeywordsIgnoreCaseAndIdentifiersKeepIt) {
    auto p = Parse("glslshader A { void main() {} }\nGLSLSHADER b { }\nGlslShader MixedCase { }\n");
    EXPECT_EQ(p.result.errorCount, 0) << p.result.report;
    EXPECT_NE(p.effect->FindShaderBlock("A"), nullptr);
    EXPECT_NE(p.effect->FindShaderBlock("MixedCase"), nullptr);
    EXPECT_EQ(p.effect->FindShaderBlock("mixedcase"), nullptr);
}

TEST(FxLexerTest, NumbersConvertAsWritten) {
    auto p = Parse(
        "uniform int a = 0x1F;\nuniform int b = 0X1F;\nuniform int c = 017;\nuniform float d = 1.f;\n"
        "uniform float e = 1.;\nuniform int w = 2147483647 + 1;\n");
    ASSERT_EQ(p.result.errorCount, 0) << p.result.report;
    EXPECT_EQ(Ints(p.effect->FindUniform("a"))[0], 31);
    EXPECT_EQ(Ints(p.effect->FindUniform("b"))[0], 31);
    EXPECT_EQ(Ints(p.effect->FindUniform("c"))[0], 17);
    EXPECT_FLOAT_EQ(Floats(p.effect->FindUniform("d"))[0], 1.0f);
    EXPECT_FLOAT_EQ(Floats(p.effect->FindUniform("e"))[0], 1.0f);
    EXPECT_EQ(Ints(p.effect->FindUniform("w"))[0], int(0x80000000u));  // wraps
}

TEST(FxLexerTest, ExponentIsNotPartOfAFloat) {
    // 1.5e3 is the float 1.5 followed by the identifier e3: a syntax error.
    auto p = Parse("uniform float f = 1.5e3;\n");
    EXPECT_EQ(p.result.errorCount, 2) << p.result.report;
    EXPECT_NE(p.result.report.find("unexpected VARNAME"), std::string::npos);
}

TEST(FxLexerTest, StringEscapes) {
    auto p = Parse(
        "uniform float x < string a = \"a\\101b\"; string b = \"a\\400b\"; string c = \"a\\9b\"; "
        "string d = \"tab\\there\"; >;\n");
    ASSERT_EQ(p.result.errorCount, 0) << p.result.report;
    const FXAnnotation* a = p.effect->FindUniform("x")->Annotations();
    ASSERT_NE(a, nullptr);
    AnnotationItem item;
    const char* expected[4] = {"aAb", "ab", "ab", "tab\there"};
    for (unsigned i = 0; i < 4; ++i) {
        a->Get(i, item);
        EXPECT_STREQ(item.AsString(), expected[i]) << i;
    }
}

TEST(FxLexerTest, NewlineInAStringEndsTheInput) {
    testing::internal::CaptureStderr();
    auto p = Parse("uniform float x < string a = \"broken\n\"; >;\nuniform float y;\n");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\nunterminated  string  constant at line 1\n"), std::string::npos);
    EXPECT_EQ(p.effect->FindUniform("y"), nullptr);
    EXPECT_GE(p.result.errorCount, 1);
}

TEST(FxLexerTest, OddCharacterWarnsWithoutCounting) {
    testing::internal::CaptureStdout();
    auto p = Parse("uniform float \xC3x;\nuniform float s < string t = \"\xC3\"; >;\n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(p.result.errorCount, 0) << p.result.report;
    EXPECT_NE(out.find("Warning: line 1 : odd character found (195)...\n"), std::string::npos);
    EXPECT_NE(p.effect->FindUniform("x"), nullptr);
}

TEST(FxLexerTest, ShaderCodeIsCapturedVerbatimWithNestedBraces) {
    auto p = Parse("GLSLShader main { void main() { if (a) { } }\n// technique\n}\nuniform float after;\n");
    ASSERT_EQ(p.result.errorCount, 0) << p.result.report;
    const VRXShaderBlock* b = p.effect->FindShaderBlock("main");
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->Code(), " void main() { if (a) { } }\n// technique\n");
    EXPECT_TRUE(b->HasMain());
    EXPECT_EQ(b->LineCount(), 2);
    EXPECT_EQ(b->SourceLine(), 3);
    EXPECT_NE(p.effect->FindUniform("after"), nullptr);
}

TEST(FxLexerTest, DeeplyNestedCodeBracesAreCounted) {
    std::string text = "GLSLShader deep {";
    for (int i = 0; i < 10000; ++i) text += "{";
    for (int i = 0; i < 10000; ++i) text += "}";
    text += "}\n";
    auto p = Parse(text);
    EXPECT_EQ(p.result.errorCount, 0);
    ASSERT_NE(p.effect->FindShaderBlock("deep"), nullptr);
    EXPECT_EQ(p.effect->FindShaderBlock("deep")->CharacterCount(), 20000);
}

TEST(FxLexerTest, PassKeywordsShareTokens) {
    auto p = Parse(
        "technique t { pass p { DEPTH_MASK = true; DEPTH_WRITEMASK = false; STENCIL_FRONT_REF = 3; STENCIL_REF = 4; "
        "FRONT_FACE = cw; CULL_FACE_MODE = back; } }\n");
    ASSERT_EQ(p.result.errorCount, 0) << p.result.report;
    const Pass* pass = p.effect->GetTechniqueAt(0)->GetPass(0);
    const auto& d = pass->GroupDST()->States();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].name, 0x0B72u);
    EXPECT_EQ(d[1].name, 0x0B72u);
    EXPECT_EQ(d[2].name, 0x0B97u);
    EXPECT_EQ(d[3].name, 0x0B97u);
    const auto& r = pass->GroupRaster()->States();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].value.u[0], 0x0900u);  // GL_CW
    EXPECT_EQ(r[1].value.u[0], 0x0405u);  // GL_BACK
}

TEST(FxLexerTest, VertexIsAScopeWordNotAName) {
    auto p = Parse("uniform float vertex;\n");
    EXPECT_GE(p.result.errorCount, 1);
    EXPECT_EQ(p.effect->FindUniform("vertex"), nullptr);
}

TEST(FxLexerTest, SamplerWordsOnlyInsideSamplerStates) {
    auto p = Parse("sampler_state s { TEXTURE_MIN_FILTER = nearest; Texture = <texture2D>; }\n");
    ASSERT_EQ(p.result.errorCount, 0) << p.result.report;
    SamplerState* s = p.effect->FindSamplerState("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->States()[0].value.u[0], 0x2600u);
    EXPECT_STREQ(s->GetTextureName(), "texture2D");  // an identifier there
}

// ---- Grammar: declarations and values

TEST(FxGrammarTest, ExpressionsAndPrecedence) {
    auto p = Parse("uniform float a = -2^2;\nuniform float b = 2^3^2;\nuniform float c = 7/2;\nuniform int d = 2*3+1;\n");
    ASSERT_EQ(p.result.errorCount, 0) << p.result.report;
    EXPECT_FLOAT_EQ(Floats(p.effect->FindUniform("a"))[0], -4.0f);
    EXPECT_FLOAT_EQ(Floats(p.effect->FindUniform("b"))[0], 512.0f);
    EXPECT_FLOAT_EQ(Floats(p.effect->FindUniform("c"))[0], 3.5f);
    EXPECT_EQ(Ints(p.effect->FindUniform("d"))[0], 7);
}

TEST(FxGrammarTest, UniformValuesByType) {
    auto p = Parse(
        "uniform float4 c = {1, 2, 3, 4};\nuniform int i = 2.5;\nuniform bool b = 2;\n"
        "uniform mat2 m = {1,2,3,4};\nuniform float4 arr[] = {{1,2,3,4},{5,6,7,8}};\n");
    ASSERT_EQ(p.result.errorCount, 0) << p.result.report;
    const float c[4] = {1, 2, 3, 4};
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(Floats(p.effect->FindUniform("c"))[k], c[k]);
    EXPECT_EQ(Ints(p.effect->FindUniform("i"))[0], 2);
    EXPECT_EQ(Ints(p.effect->FindUniform("b"))[0], 2);  // unwarned, stored as written
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(Floats(p.effect->FindUniform("m"))[k], float(k + 1));
    const Uniform* arr = p.effect->FindUniform("arr");
    EXPECT_EQ(arr->Runtime()->ElementCount(), 2u);
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(Floats(arr)[k], float(k + 1));
}

TEST(FxGrammarTest, ArraySizesOutOfRangeAreRefused) {
    struct Case {
        const char* text;
        bool created;
    } cases[] = {
        {"uniform float a[];", false},        {"uniform float a[0];", false},
        {"uniform float a[-1];", false},      {"uniform float a[2147483647];", false},
        {"uniform float a[65537];", false},   {"uniform float a[65536];", true},
        {"uniform float a[] = {1, 2};", true},
    };
    for (const Case& c : cases) {
        auto p = Parse(c.text);
        EXPECT_EQ(p.effect->FindUniform("a") != nullptr, c.created) << c.text;
        EXPECT_EQ(p.result.errorCount, c.created ? 0 : 1) << c.text << p.result.report;
    }
    auto field = Parse("struct S { float f[0]; };\nattribute A { vec4 v[]; };\n");
    EXPECT_EQ(field.result.errorCount, 2) << field.result.report;
    EXPECT_TRUE(field.effect->FindStructBlock("S")->Fields().empty());
}

TEST(FxGrammarTest, OversizedValuesAreCutToTheDeclaredShape) {
    // A non-array uniform given two vectors keeps the first.
    auto p = Parse("uniform float4 c = {{1,2,3,4},{5,6,7,8}};\n");
    ASSERT_EQ(p.result.errorCount, 0) << p.result.report;
    const Uniform* c = p.effect->FindUniform("c");
    EXPECT_EQ(c->Runtime()->ByteLength(), 16u);
    EXPECT_FLOAT_EQ(Floats(c)[3], 4.0f);
}

TEST(FxGrammarTest, EffectWideSettings) {
    auto p = Parse(
        "#version 410\n#extension GL_ARB_foo : enable\n#pragma FullCompileOnLoad : true;\n#pragma UseCB : false;\n"
        "CBufferLayout std140;\nMemoryBufferLayout std430;\npatchsize 3\ntesparams(triangles, ,)\n"
        "GEO_OUT(lines, 0)\nGEO_IN(triangles)\n");
    EXPECT_EQ(p.result.errorCount, 2) << p.result.report;  // C063 and C064
    EXPECT_NE(p.result.report.find(
                  "C063 Invalid argument. Geometry output can be points, line_strip or triangle_strip."),
              std::string::npos);
    EXPECT_NE(p.result.report.find("C064 Invalid argument (0). Max vertices output must be greater than 0. "),
              std::string::npos);
    const VRXEffect& fx = *p.effect;
    EXPECT_EQ(fx.Version(), kVersion410);
    ASSERT_EQ(fx.Extensions().size(), 1u);
    EXPECT_STREQ(fx.Extensions()[0]->name, "GL_ARB_foo");
    EXPECT_TRUE(fx.FlagBits() & VRXEffect::kPragmaFullCompileOnLoad);
    EXPECT_FALSE(fx.FlagBits() & VRXEffect::kPragmaUseCB);
    EXPECT_EQ(fx.DefaultUniformLayout(), IConstantBuffer::kLayoutStd140);
    EXPECT_EQ(fx.DefaultMemoryLayout(), IConstantBuffer::kLayoutStd430);
    EXPECT_EQ(fx.PatchSize(), 3);
    EXPECT_EQ(fx.PatchType(), kPatchTriangles);
    EXPECT_EQ(int(fx.Spacing()), 0);  // empty entries give 0
    EXPECT_EQ(int(fx.Ordering()), 0);
    EXPECT_EQ(fx.GeometryOutput(), kGeoLines);  // still stored
    EXPECT_EQ(fx.MaxOutputVertices(), 0);
    EXPECT_EQ(fx.GeometryInput(), kGeoTriangles);

    auto omitted = Parse("tesparams(quads)\n");
    EXPECT_EQ(omitted.effect->Spacing(), kSpacingEqual);
    EXPECT_EQ(omitted.effect->Ordering(), kOrderingCW);
}

TEST(FxGrammarTest, ConstantBuffersStructuresAndAttributes) {
    auto p = Parse(
        "cbuffer Lights { uniform float4 ambient; uniform float k = 2; } lights[2] : LIGHTS;\n"
        "cbuffer S_Global_CB { uniform float g; };\n"
        "struct Light { float3 dir; float4 color[2]; };\nstruct Light { float x; };\n"
        "uniform Light sun;\nuniform Nothing bad;\n"
        "attribute In { vec3 pos : POSITION; flat int id; };\nattribute { vec3 p; };\n");
    EXPECT_NE(p.result.report.find("C058 S_Global_CB is a reserved constant block name!"), std::string::npos);
    EXPECT_NE(p.result.report.find("C044 multiple declaration for structure Light"), std::string::npos);
    EXPECT_NE(p.result.report.find("C034 unknown object type Nothing"), std::string::npos);
    EXPECT_NE(p.result.report.find("C043 unnamed attribute block"), std::string::npos);
    EXPECT_EQ(p.result.errorCount, 4) << p.result.report;
    const VRXEffect& fx = *p.effect;
    ASSERT_EQ(fx.ConstantBuffers().size(), 2u);
    const UniformCBuffer* lights = fx.ConstantBuffers()[0];
    EXPECT_EQ(lights->Uniforms().size(), 2u);
    EXPECT_STREQ(lights->Instance(), "lights");
    EXPECT_STREQ(lights->Semantic(), "LIGHTS");
    EXPECT_EQ(lights->ArraySize(), 2);
    EXPECT_STREQ(fx.FindUniform("k")->CBName(), "Lights");
    const Structure* s = fx.FindStructBlock("Light");
    ASSERT_EQ(s->Fields().size(), 2u);  // the second declaration is dropped
    EXPECT_STREQ(const_cast<Structure*>(s)->GetStructCode(), "vec3 dir;\nvec4 color[2];\n");
    EXPECT_STREQ(fx.FindUniform("sun")->TypeName(), "Light");
    const AttributeBlock* in = fx.FindAttributeBlock("In");
    ASSERT_EQ(in->Attributes().size(), 2u);
    EXPECT_STREQ(in->Attributes()[0]->Semantic(), "POSITION");
    EXPECT_TRUE(in->Attributes()[1]->Flat());
}

TEST(FxGrammarTest, SamplerUniformsLinkTheirTexture) {
    auto p = Parse(
        "uniform texture2D tex;\nuniform texture3D vol;\n"
        "uniform sampler2D s = sampler_state { Texture = <tex>; TEXTURE_MAG_FILTER = LINEAR; };\n"
        "uniform sampler2D wrong = sampler_state { Texture = <vol>; };\n"
        "uniform sampler2D none = sampler_state { };\n"
        "uniform sampler2D missing = sampler_state { Texture = <nothing>; };\n"
        "uniform sampler2D bare;\n");
    const VRXEffect& fx = *p.effect;
    EXPECT_NE(p.result.report.find("C039 texture vol and sampler wrong have different target types"),
              std::string::npos);
    EXPECT_NE(p.result.report.find("C037 no texture object found in sampler uniform none"), std::string::npos);
    EXPECT_NE(p.result.report.find("C038 unknown texture object nothing in sampler missing "), std::string::npos);
    EXPECT_NE(p.result.report.find("C046 missing ';' in sampler definition"), std::string::npos);
    EXPECT_EQ(p.result.errorCount, 4);
    SamplerState* s = fx.FindUniform("s")->Runtime()->GetSamplerState();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->GetName(), "s");
    EXPECT_EQ(s->GetTarget(), 0x0DE1u);
    EXPECT_EQ(s->GetTextureObj(), fx.FindUniform("tex")->Runtime()->TextureRecords());
}

// ---- Techniques and passes

TEST(FxGrammarTest, ProgramAssignmentsBuildBlockLists) {
    const std::string blocks =
        "attribute A { vec4 p; };\nattribute B { vec4 q; };\n"
        "GLSLShader LibA { float a; }\nGLSLShader P { void main() {} }\nGLSLShader LibL { float l; }\n"
        "GLSLShader Q { void main() {} }\n";
    auto p = Parse(blocks +
                   "technique t { pass x {\n VertexShader (in A, out B) = Q;\n PixelShader (out B, in A) = {Q};\n"
                   " GeometryShader (in A inst, out B outInst) = LibL P;\n} }\n");
    ASSERT_EQ(p.result.errorCount, 0) << p.result.report;
    const Pass* pass = p.effect->GetTechniqueAt(0)->GetPass(0);
    std::vector<std::string> names;
    for (const auto& item : pass->CodeBlocks()) names.push_back(std::to_string(item.stage) + item.block->Name());
    const std::vector<std::string> expected = {"0LibA", "0LibL", "0Q", "1Q", "2LibL", "2P"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(pass->Interface(kStagePixel).output, p.effect->FindAttributeBlock("B"));
    EXPECT_EQ(pass->Interface(kStagePixel).input, p.effect->FindAttributeBlock("A"));
    EXPECT_STREQ(pass->Interface(kStageGeometry).inputName, "inst");

    auto none = Parse(blocks + "technique t { pass x { VertexShader (in A) = false; PixelShader (in A) = ; } }\n");
    EXPECT_EQ(none.result.errorCount, 0) << none.result.report;
    EXPECT_TRUE(none.effect->GetTechniqueAt(0)->GetPass(0)->CodeBlocks().empty());
}

TEST(FxGrammarTest, PassChecksReportTheirCodes) {
    auto p = Parse(
        "attribute A { vec4 p; };\nGLSLShader M { void main() {} }\nuniform sampler2DRect r;\n"
        "sampler_state smp { }\nuniform float4 colors[2];\n"
        "technique t { pass x {\n"
        "VertexShader (in A i) = M;\n"
        "PixelShader (out A o) = M;\n"
        "TessControlShader (in A) = M;\n"
        "TessEvaluationShader (in A) = M;\n"
        "SamplerState(r) = smp;\n"
        "SamplerState(r) = nothing;\n"
        "uniform(colors[0]) = {{1,0,0,1},{0,1,0}};\n"
        "RasterizationState = none;\nRasterizationState(none);\nColorSampleState = none;\n"
        "} }\n");
    const char* expected[] = {
        "C049 Instancing is not allowed on vertex shader inputs (GLSL limitation). Remove 'i' from the vertex shader "
        "declaration.",
        "C050 Instancing is not allowed on pixel shader outputs (GLSL limitation). Remove 'o' from the pixel shader "
        "declaration.",
        "C062 Patch size is required when using a tessellation control shader (patchsize).",
        "C061 You must set a patch type (tesparams) before using a tessellation evaluation shader (TES).",
        "C013 uniform r is not a sampler",
        "C011 unknown sampler-state nothing",
        "C009 vector list has inconsistent vector size in uniform colors",
        "C015 unknown raster state group none ",
        "C015 unknown raster state group none",
        "C016 unknown color state group none",
    };
    for (const char* e : expected) EXPECT_NE(p.result.report.find(e), std::string::npos) << e;
    const Pass* pass = p.effect->GetTechniqueAt(0)->GetPass(0);
    ASSERT_NE(pass->FindState("r"), nullptr);  // recorded despite C013
    EXPECT_EQ(pass->FindState("r")->GetSamplerState(), p.effect->FindSamplerState("smp"));
}

TEST(FxGrammarTest, PassStatesFillUnnamedGroups) {
    auto p = Parse(
        "technique t { pass x { DEPTH_TEST = true; STENCIL_TEST = false;\n"
        "STENCILFUNCSEPARATE = { FRONT_AND_BACK, ALWAYS, 1, 255 };\n"
        "BLENDFUNCSEPARATE = { ONE, ZERO, SRC_ALPHA, DST_ALPHA };\n"
        "COLOR_MASK = { true, false, true, false };\n"
        "POLYGONOFFSET = { 1.5, 2 };\n"
        "} }\n");
    ASSERT_EQ(p.result.errorCount, 0) << p.result.report;
    const Pass* pass = p.effect->GetTechniqueAt(0)->GetPass(0);
    const auto& d = pass->GroupDST()->States();
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[2].name, 0x8800u);  // the back-face function only
    EXPECT_EQ(d[2].value.u[0], 0x0207u);
    EXPECT_EQ(d[3].name, 0x8CA3u);
    EXPECT_EQ(d[4].name, 0x8CA4u);
    EXPECT_EQ(d[4].value.u[0], 255u);
    const auto& c = pass->GroupCS()->States();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[2].name, 0x80CBu);
    EXPECT_EQ(c[2].value.u[0], 0x0302u);
    EXPECT_EQ(c[4].form, State::kFourBools);
    EXPECT_EQ(c[4].value.u[1], 0u);
    const auto& r = pass->GroupRaster()->States();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FLOAT_EQ(r[1].value.f[0], 2.0f);
    EXPECT_STREQ(pass->GroupDST()->GetName(), "unnamed_0");
}

TEST(FxGrammarTest, TechniquesAndPassesCarryNamesAndAnnotations) {
    auto p = Parse(
        "technique { pass { } }\ntechnique Named < int Order = 1; > { pass P < bool On = true; > { } pass { } }\n");
    ASSERT_EQ(p.result.errorCount, 0) << p.result.report;
    ASSERT_EQ(p.effect->TechniqueCount(), 2u);
    EXPECT_STREQ(p.effect->GetTechniqueAt(0)->Name(), "Technique_0");
    Technique* named = p.effect->GetTechniqueAt(1);
    ASSERT_EQ(named->PassCount(), 2u);
    EXPECT_STREQ(named->GetPass(0)->Name(), "P");
    EXPECT_STREQ(named->GetPass(1)->Name(), "Pass_1");
    AnnotationItem item;
    named->GetAnnotations()->Get(0, item);
    EXPECT_EQ(item.AsInt(), 1);
    named->GetPass(0)->GetAnnotations()->Get(0, item);
    EXPECT_EQ(item.Kind(), kAnnotationBool);
    EXPECT_EQ(item.AsBool(), 1u);
}

// ---- Diagnostics

TEST(FxDiagnosticsTest, SyntaxErrorMessagesNameTheExpectedTokens) {
    struct Case {
        const char* text;
        const char* first;
        const char* second;
    } cases[] = {
        {"uniform float a\nuniform float b;\n", "syntax error, unexpected UNIFORM", "C033 bad value assignment"},
        {"technique t { pass p { }\n", "syntax error, unexpected $end, expecting PASS or '}'",
         "C018 bad pass definition"},
        {"technique t { pass p { DEPTH_TEST = x; } }\n", "syntax error, unexpected VARNAME",
         "C017 bad pass state definition"},
    };
    for (const Case& c : cases) {
        auto p = Parse(c.text);
        ASSERT_EQ(p.result.errorCount, 2) << c.text << p.result.report;
        const size_t first = p.result.report.find(std::string("\nError ") + c.first + " in line ");
        const size_t second = p.result.report.find(std::string("\nError ") + c.second + " in line ");
        EXPECT_NE(first, std::string::npos) << p.result.report;
        EXPECT_NE(second, std::string::npos) << p.result.report;
        EXPECT_LT(first, second);
    }
}

TEST(FxDiagnosticsTest, NumberedMessagesAreExact) {
    struct Case {
        const char* text;
        const char* message;
        int line;
    } cases[] = {
        {"#version 440\n", "C0001 version 440 is not supported by the hardware", 1},
        {"technique t { pass p { VertexShader (in A) = nothing; } }", "C002 unknown shader block nothing", 1},
        {"uniform float4 f = {1, 2 3};", "C003 malformed list of floats", 1},
        {"GLSLShader M { void main(){} }\ntechnique t { pass p { VertexShader (in A) = M; } }",
         "C006 unknown input attribute block A ", 2},
        {"GLSLShader M { void main(){} }\ntechnique t { pass p { VertexShader (out A) = M; } }",
         "C007 unknown output attribute block A ", 2},
        {"technique t { pass p { uniform(u) = 1.0; } }", "C008 unknown uniform u ", 1},
        {"technique t { pass p { uniform(u[0]) = {{1}}; } }", "C008 unknown uniform u ", 1},
        {"sampler_state s { }\ntechnique t { pass p { SamplerState(u) = s; } }", "C008 unknown uniform u", 2},
        {"technique t { pass p { DepthStencilState(none); } }", "C014 unknown depth state group none", 1},
        {"GLSLShader M { }\nGLSLShader M { }", "C020 multiple definitions of shader block M", 2},
        {"sampler_state s { TEXTURE_MIN_FILTER = REPEAT; }", "C021 bad sampler state filtering type", 1},
        {"sampler_state s { TEXTURE_WRAP_S = LINEAR; }", "C022 bad sampler state UV addressing", 1},
        {"RasterizationState r { DEPTH_TEST = true; }", "C025 bad rasterizer-state definition", 1},
        {"BlendState c { CULL_FACE = true; }", "C027 bad color sample state definition\n", 1},
        {"DepthStencilState d { BLEND = true; }", "C029 bad depth stencil state definition\n", 1},
        {"uniform float x < string a = \"1\"; string a = \"2\"; >;", "C031 bad annotation (duplicated?) in object a", 1},
        {"uniform float x < int a = 1; float a = 2; >;", "C031 bad annotation (duplicated?) in object a!", 1},
        {"uniform float x < int a = ; >;", "C032 syntax error in annotation", 1},
        {"uniform float4 c = {1, 2, 3};", "C035 vector dimension in value assignment doesn't match the type", 1},
        {"uniform float c;\nuniform int c;", "C036 multiple declaration of uniform c", 2},
        {"attribute A { vec4 p = 1; };", "C040 bad attribute declaration in p: attributes cannot be arrays", 1},
        {"attribute A { sampler2D s; };", "C041 bad attribute declaration in s: attributes cannot be samplers", 1},
        {"struct S { texture2D t; };",
         "C041 bad structure declaration in t: structures cannot contain samplers or textures", 1},
        {"struct { float f; };", "C043 unnamed structure!", 1},
        {"attribute A { };\nattribute A { };", "C044 multiple declaration for attribute A", 2},
        {"struct S { float f; };\nattribute A { S s; };",
         "C045 bad attribute declaration in s: type S is unknown or a structure", 2},
        {"uniform float4 c[3] = {{1,2,3,4},{1,2,3,4}};",
         "C047 vector dimension in value assignment doesn't match the declared size", 1},
        {"cbuffer B { uniform sampler2D s = sampler_state { }; };", "C053 samplers cannot be used on constant buffers",
         1},
        {"#pragma Nothing : true;", "C059 unknown pragma directive Nothing", 1},
        {"GEO_IN(line_strip)", "C065 Invalid argument. Geometry input cannot be line_strip or triangle_strip.", 1},
        {"coherent uniform float f;", "C066 Memory qualifier not allowed on uniform declarations", 1},
        {"StructuredBuffer<float> b;", "C067 Structured buffers are supported only by OpenGL Core 4.3 and up\n", 1},
        {"technique t { pass p { DEPTH_TEST = 1.5; } }", "    Warning : truncation of float to bool", 1},
        {"technique t { pass p { DEPTH_TEST = 2; } }", "   W Warning : truncation of int to bool", 1},
        {"technique t { pass p { STENCIL_REF = 2.5; } }", "    Warning : truncation of float to int", 1},
    };
    for (const Case& c : cases) {
        auto p = Parse(c.text);
        EXPECT_NE(p.result.report.find(Line(c.message, c.line)), std::string::npos)
            << c.text << "\n--- report:" << p.result.report;
        EXPECT_GE(p.result.errorCount, 1);
    }
}

TEST(FxDiagnosticsTest, ReportsAreCountedOneEach) {
    auto p = Parse("#version 1\n#version 2\n#pragma x : true;\n");
    EXPECT_EQ(p.result.errorCount, 3);
    size_t count = 0;
    for (size_t at = 0; (at = p.result.report.find("\nError ", at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, 3u);
}

// ---- Flatteners

TEST(FxFlattenTest, ShapesAndConversions) {
    VRXEffect fx(nullptr);
    VRXFXParser_t ctx;
    ctx.effect = &fx;
    ctx.errorLog = nullptr;
    FloatLists m{new std::vector<float>{1, 2}, new std::vector<float>{3, 4}};
    float* flat = flattenMatList(nullptr, &ctx, 2, 2, &m);
    ASSERT_NE(flat, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(flat[i], float(i + 1));
    delete[] flat;

    FloatLists ragged{new std::vector<float>{1, 2, 3}, new std::vector<float>{4, 5}};
    float* r = flattenFVecList(nullptr, &ctx, 2, 3, &ragged);
    EXPECT_NE(r, nullptr);
    EXPECT_EQ(ctx.errorCount, 1);  // "Vector list has inconsistent vectors"
    delete[] r;

    FloatLists signs{new std::vector<float>{1.7f, -1.7f}};
    int* i = flattenIVecList(nullptr, &ctx, 1, 2, &signs);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i[0], 1);
    EXPECT_EQ(i[1], -1);
    delete[] i;
    unsigned* b = flattenBVecList(nullptr, &ctx, 1, 2, &signs);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[0], 1u);
    EXPECT_EQ(b[1], 0xFFFFFFFFu);
    delete[] b;

    FloatLists extreme{new std::vector<float>{1e30f, std::numeric_limits<float>::quiet_NaN()}};
    int* sat = flattenIVecList(nullptr, &ctx, 1, 2, &extreme);
    ASSERT_NE(sat, nullptr);
    EXPECT_EQ(sat[0], std::numeric_limits<int>::max());
    EXPECT_EQ(sat[1], 0);
    delete[] sat;

    const int before = ctx.errorCount;
    EXPECT_EQ(flattenFVecList(nullptr, &ctx, 3, 2, &m), nullptr);  // C047
    EXPECT_EQ(flattenFVecList(nullptr, &ctx, 2, 3, &m), nullptr);  // C035
    EXPECT_EQ(ctx.errorCount, before + 2);
    for (auto* l : {&m, &ragged, &signs, &extreme})
        for (auto* row : *l) delete row;
}

TEST(FxFlattenTest, GLEnumValuesByToken) {
    EXPECT_EQ(getGLEnumValue(GLSRCALPHA), 0x0302u);
    EXPECT_EQ(getGLEnumValue(GLFRONTANDBACK), 0x0408u);
    EXPECT_EQ(getGLEnumValue(GLCLAMP), 0x2900u);
    EXPECT_EQ(getGLEnumValue(GLPOLYGONSTIPPLEBIT), 0x0010u);
    EXPECT_EQ(getGLEnumValue(GLDEPTHBOUNDSTESTEXT), 0x8890u);
    EXPECT_EQ(getGLEnumValue(GLSTENCILBACKFUNC), 0x8800u);
    EXPECT_EQ(getGLEnumValue(GLBLENDFUNC), unsigned(GLBLENDFUNC));  // compound: unchanged
    EXPECT_EQ(getGLEnumValue(GLZERO), 0u);
}
