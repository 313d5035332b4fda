// The source generators: exact texts of every emitter for HLSL 9, HLSL 10,
// Cg and GLSL, the bad inputs they must survive, and GLSL pieces compiled
// for real by glslangValidator.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ShaderGenTestSupport.h"
#include "vrx/devices/fragments/FragmentInputs.h"
#include "vrx/devices/fragments/FragmentXML.h"

namespace {

using namespace sgtest;
using T = AParameter::EType;
using VRX::vec2;
using VRX::vec3;
using VRX::vec4;

struct Lang {
    const wchar_t* language;
    float version;
    const char* label;
};
const Lang kHlsl9{L"HLSL", 9.0f, "HLSL 9"};
const Lang kHlsl10{L"HLSL", 10.0f, "HLSL 10"};
const Lang kCg{L"Cg", 2.1f, "Cg 2.1"};
const Lang kGlsl{L"GLSL", 3.0f, "GLSL 3.0"};

AutoPtr<BaseSourceGenerator> Make(const Lang& l) { return Generator(l.language, l.version); }

// A shade fragment of the surface kind with a fixed unique id.
ShadeFragment* Frag(const wchar_t* name, int uid, EFragmentType type = eFragmentSurface) {
    auto* f = new ShadeFragment();
    f->Name(Intern(name));
    f->FragmentUID(uid);
    f->FragmentType(type);
    return f;
}

InParameter* In(AFragment* f, const wchar_t* name, T type, unsigned count = 0) {
    auto* p = new InParameter(f, Intern(name), type, count);
    f->Inputs().Add(p);
    return p;
}

OutParameter* Out(AFragment* f, const wchar_t* name, T type) {
    auto* p = new OutParameter(f, Intern(name), type, 0);
    f->Outputs().Add(p);
    return p;
}

// An implementation of the generator's language with a function name.
void Implement(ShadeFragment* f, const Lang& l, const char* function, const char* source = "/* body */") {
    auto* impl = new SourceImplementation(BaseSourceGenerator::RendererName(), Intern(l.language), l.version, 0.0f);
    if (function) impl->FunctionName(InternA(function));
    impl->Source(InternA(source), 0);
    f->AddImplementation(impl);
}

struct Emitted {
    StringBuilderA text, errors;
    std::string Text() const { return text.Text() ? text.Text() : ""; }
    std::string Errors() const { return errors.Text() ? errors.Text() : ""; }
};

// ---------------------------------------------------------------- the generator object

TEST(SourceGenerator, DeviceChoosesLanguageAndVersion) {
    struct Case {
        const wchar_t* device;
        const wchar_t* language;
        float version;
        bool glsl;
    } cases[] = {{L"VirtualDeviceGLCore", L"GLSL", 3.0f, true}, {L"VirtualDeviceGL", L"Cg", 2.1f, false},
                 {L"VirtualDeviceDx10", L"HLSL", 10.0f, false}, {L"VirtualDeviceDx11", L"HLSL", 10.0f, false},
                 {L"RecordingDevice", L"HLSL", 9.0f, false},    {nullptr, L"HLSL", 9.0f, false}};
    for (const Case& c : cases) {
        AutoPtr<BaseSourceGenerator> g(BaseSourceGenerator::ForDevice(c.device ? Intern(c.device) : nullptr));
        SCOPED_TRACE(c.language);
        EXPECT_EQ(g->Language(), Intern(c.language));
        EXPECT_FLOAT_EQ(g->LanguageVersion(), c.version);
        EXPECT_EQ(dynamic_cast<GLSLSourceGenerator*>(g.Get()) != nullptr, c.glsl);
        EXPECT_EQ(g->Name(), Intern(L"BaseSourceGenerator"));
        EXPECT_TRUE(g->UseInputStructures());
    }
}

TEST(SourceGenerator, CloneOfGlslIsBaseWithSameSettings) {
    AutoPtr<BaseSourceGenerator> glsl = Make(kGlsl);
    glsl->UseInputStructures(false);
    AutoPtr<BaseSourceGenerator> copy(dynamic_cast<BaseSourceGenerator*>(glsl->Clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(dynamic_cast<GLSLSourceGenerator*>(copy.Get()), nullptr);
    EXPECT_EQ(copy->Language(), Intern(L"GLSL"));
    EXPECT_FLOAT_EQ(copy->LanguageVersion(), 3.0f);
    EXPECT_FALSE(copy->UseInputStructures());
    EXPECT_EQ(copy->Name(), glsl->Name());
    EXPECT_EQ(copy->SuperClass(), glsl->SuperClass());
    EXPECT_EQ(glsl->SuperClass(), Intern(L"SourceGenerator"));
    const int live = glsl->CurObjectCount();
    { AutoPtr<BaseSourceGenerator> more = Make(kHlsl9); EXPECT_EQ(glsl->CurObjectCount(), live + 1); }
    EXPECT_EQ(glsl->CurObjectCount(), live);
}

TEST(SourceGenerator, FormattingOperations) {
    AutoPtr<BaseSourceGenerator> g = Make(kHlsl9);
    struct Case {
        const char* name;
        std::function<void(StringBuilderA&)> emit;
        const char* expected;
    } cases[] = {
        {"for loop", [&](StringBuilderA& t) { g->EmitForLoop(3, t); }, "    for( int i = 0; i < 3; ++i ) { \r\n"},
        {"two new lines", [&](StringBuilderA& t) { g->EmitNewLine(t, 2); }, " \r\n \r\n"},
        {"no tab", [&](StringBuilderA& t) { g->EmitTab(t, 0); }, ""},
        {"negative spaces", [&](StringBuilderA& t) { g->EmitSpace(t, -2); }, ""},
        {"two tabs", [&](StringBuilderA& t) { g->EmitTab(t, 2); }, "        "},
        {"end statement", [&](StringBuilderA& t) { g->EmitEndStmt(t); }, "; \r\n"},
        {"separator", [&](StringBuilderA& t) { g->EmitParamSeparator(t); }, ", "},
        {"end call", [&](StringBuilderA& t) { g->EmitEndFunctionCall(nullptr, t); }, " ); \r\n"},
    };
    for (const Case& c : cases) {
        StringBuilderA text;
        c.emit(text);
        EXPECT_TRUE(SameText(c.expected, text.Text())) << c.name;
    }
}

// ---------------------------------------------------------------- types

TEST(SourceGenerator, EmitTypeTable) {
    AutoPtr<ShadeFragment> f(Frag(L"owner", 1));
    InParameter* normalMap = In(f, L"normalMap", T::Texture2);
    In(f, L"diffuseMap", T::Texture2);
    InParameter* sampler = In(f, L"diffuseMapSampler", T::Sampler);
    InParameter* vec = In(f, L"v", T::Float3);
    InParameter* matrix = In(f, L"m", T::Float4x4);
    InParameter* staged = In(f, L"staged", T::Float3);
    staged->Stage(1);
    auto* texture = new InParameter(f, Intern(L"t"), T::Texture2, 0, AParameter::SubFloat4);
    f->Inputs().Add(texture);
    InParameter* structure = In(f, L"s", T::Struct);
    structure->StructName(InternA("VS_IN"));
    InParameter* stream = In(f, L"stream", T::TriStream);
    stream->StructName(InternA("GS_OUT"));
    InParameter* uint = In(f, L"u", T::Uint);
    InParameter* longLong = In(f, L"ll", T::LongLong);
    InParameter* rw = In(f, L"rw", T::BufferRWStructured);
    rw->StructName(InternA("Item"));
    (void)normalMap;
    struct Case {
        AFragmentParameter* p;
        Lang lang;
        const char* expected;
        const char* errors;
    } cases[] = {
        {vec, kHlsl9, "float3 ", ""},
        {vec, kGlsl, "vec3 ", ""},
        {staged, kGlsl, "vertex vec3 ", ""},
        {staged, kHlsl9, "float3 ", ""},
        {matrix, kHlsl10, "float4x4 ", ""},
        {matrix, kGlsl, "mat4 ", ""},
        {texture, kHlsl10, "Texture2D<float4> ", ""},
        {texture, kHlsl9, "texture2D ", ""},
        {texture, kCg, "texture2D ", ""},
        {texture, kGlsl, "texture2D ", ""},
        {sampler, kCg, "sampler2D ", ""},
        {sampler, kHlsl9, "sampler ", ""},
        {sampler, kGlsl, "sampler2D ", ""},
        {structure, kHlsl9, "VS_IN ", ""},
        {structure, kGlsl, "VS_IN ", ""},
        {stream, kHlsl10, "TriangleStream <GS_OUT> ", ""},
        {uint, kHlsl10, "uint ", ""},
        {uint, kGlsl, "uint ", ""},
        {rw, kHlsl10, "RWStructuredBuffer <Item> ", ""},
        {rw, kGlsl, "vec4 RWStructuredBuffer; //placeholder uniform ", ""},
        {longLong, kHlsl9, "", "bad parameter type in emit type\r\n"},
        {longLong, kGlsl, "", "bad parameter type in emit type\r\n"},
    };
    for (const Case& c : cases) {
        AutoPtr<BaseSourceGenerator> g = Make(c.lang);
        Emitted e;
        g->EmitType(c.p, e.text, e.errors);
        SCOPED_TRACE(std::string(c.lang.label) + " " + FragmentText::ToUtf8(c.p->Name()->Text()));
        EXPECT_TRUE(SameText(c.expected, e.text.Text()));
        EXPECT_EQ(e.Errors(), c.errors);
    }
}

TEST(SourceGenerator, SamplerTextureIsLastNamedMatchElseFirstTexture) {
    AutoPtr<ShadeFragment> both(Frag(L"both", 1));
    In(both, L"normalMap", T::Texture2);
    InParameter* diffuse = In(both, L"diffuseMap", T::TextureCube);
    InParameter* sampler = In(both, L"diffuseMapSampler", T::Sampler);
    EXPECT_EQ(BaseSourceGenerator::SamplerTexture(sampler), diffuse);
    AutoPtr<ShadeFragment> only(Frag(L"only", 2));
    InParameter* normal = In(only, L"normalMap", T::Texture2);
    InParameter* lone = In(only, L"diffuseMapSampler", T::Sampler);
    EXPECT_EQ(BaseSourceGenerator::SamplerTexture(lone), normal);
    InParameter orphan(Intern(L"s"), T::Sampler);
    EXPECT_EQ(BaseSourceGenerator::SamplerTexture(&orphan), nullptr);
    AutoPtr<BaseSourceGenerator> cg = Make(kCg);
    Emitted e;
    cg->EmitType(sampler, e.text, e.errors);
    EXPECT_EQ(e.Text(), "samplerCUBE ");
}

// ---------------------------------------------------------------- values and declarations

TEST(SourceGenerator, EmitValueTable) {
    AutoPtr<ShadeFragment> f(Frag(L"owner", 1));
    InParameter* half = In(f, L"half", T::Float);
    half->AsFloat(0.5f);
    InParameter* tint = In(f, L"tint", T::Float3);
    tint->AsFloat3(vec3<float>{1, 0, 0});
    InParameter* four = In(f, L"four", T::Float4);
    four->AsFloat4(vec4<float>{0, 0, 0, 1});
    InParameter* ints = In(f, L"ints", T::Int3);
    ints->AsInt3(1, 2, 3);
    InParameter* flag = In(f, L"flag", T::Bool);
    flag->AsBool(true);
    InParameter* count = In(f, L"count", T::Uint);
    count->AsUint(7);
    In(f, L"diffuseMap", T::Texture2);
    InParameter* sampler = In(f, L"diffuseMapSampler", T::Sampler);
    AutoPtr<ShadeFragment> bare(Frag(L"bare", 2));
    InParameter* lonely = In(bare, L"lonelySampler", T::Sampler);
    InParameter* matrix = In(f, L"m", T::Float4x4);
    struct Case {
        AFragmentParameter* p;
        Lang lang;
        const char* expected;
        const char* errors;
    } cases[] = {
        {half, kHlsl9, "0.500000", ""},
        {half, kGlsl, "0.500000", ""},
        {tint, kHlsl9, "{ 1.000000, 0.000000, 0.000000 }", ""},
        {tint, kGlsl, "vec3( 1.000000, 0.000000, 0.000000 )", ""},
        {four, kGlsl, "vec4( 0.000000, 0.000000, 0.000000, 1.000000 )", ""},
        {ints, kCg, "{ 1, 2, 3 }", ""},
        {flag, kHlsl9, "1", ""},
        {count, kHlsl10, "7", ""},
        {count, kGlsl, "", "bad parameter type in emit value\r\n"},
        {matrix, kHlsl9, "", "bad parameter type in emit value\r\n"},
        {sampler, kHlsl9, " sampler_state\r\n{ \r\n    Texture = <diffuseMap>; \r\n}", ""},
        {sampler, kHlsl10, "", ""},
        {lonely, kCg, " sampler_state\r\n{ \r\n    Texture = <>; \r\n}", "sampler without texture in emit value\r\n"},
    };
    for (const Case& c : cases) {
        AutoPtr<BaseSourceGenerator> g = Make(c.lang);
        Emitted e;
        g->EmitValue(c.p, e.text, e.errors);
        SCOPED_TRACE(std::string(c.lang.label) + " " + FragmentText::ToUtf8(c.p->Name()->Text()));
        EXPECT_TRUE(SameText(c.expected, e.text.Text()));
        EXPECT_EQ(e.Errors(), c.errors);
    }
}

TEST(SourceGenerator, EmitParameterDeclInitTable) {
    AutoPtr<ShadeFragment> f(Frag(L"owner", 1));
    InParameter* tint = In(f, L"tint", T::Float3);
    tint->AsFloat3(vec3<float>{1, 0, 0});
    InParameter* tangent = In(f, L"t", T::Float3);
    tangent->Semantic(Intern(L"TANGENT"));
    InParameter* binormal = In(f, L"b", T::Float3);
    binormal->Semantic(Intern(L"BINORMAL"));
    InParameter* lights = In(f, L"lights", T::Float4, 8);
    InParameter* matrix = In(f, L"m", T::Float4x4);
    In(f, L"diffuseMap", T::Texture2);
    InParameter* sampler = In(f, L"diffuseMapSampler", T::Sampler);
    InParameter* texture = In(f, L"tex", T::Texture2);
    InParameter* constant = In(f, L"c", T::Float4);
    constant->AsFloat4(vec4<float>{0, 0, 0, 1});
    UStringA* ext = InternA("extern ");
    UStringA* uni = InternA("uniform ");
    struct Case {
        AFragmentParameter* p;
        Lang lang;
        UStringA* prefix;
        const char* expected;
    } cases[] = {
        {tint, kHlsl9, ext, "extern float3 tint = { 1.000000, 0.000000, 0.000000 }; \r\n"},
        {tangent, kCg, uni, "uniform float3 t : TEXCOORD6; \r\n"},
        {tangent, kHlsl9, ext, "extern float3 t : TANGENT; \r\n"},
        {binormal, kGlsl, uni, "uniform vec3 b : TEXCOORD7; \r\n"},
        {lights, kHlsl9, uni, "uniform float4 lights[8]; \r\n"},
        {matrix, kHlsl9, ext, "extern float4x4 m; \r\n"},
        {sampler, kHlsl10, ext, "extern sampler diffuseMapSampler; \r\n"},
        {texture, kHlsl10, ext, "extern Texture2D tex; \r\n"},
        {texture, kHlsl9, ext, "extern texture2D tex; \r\n"},
        {sampler, kHlsl9, ext,
         "extern sampler diffuseMapSampler =  sampler_state\r\n{ \r\n    Texture = <diffuseMap>; \r\n}; \r\n"},
        {constant, kGlsl, nullptr, "vec4 c=vec4( 0.000000, 0.000000, 0.000000, 1.000000 ); \r\n"},
        {tint, kGlsl, uni, "uniform vec3 tint={ 1.000000, 0.000000, 0.000000 }; \r\n"},
    };
    for (const Case& c : cases) {
        AutoPtr<BaseSourceGenerator> g = Make(c.lang);
        Emitted e;
        g->EmitParameterDeclInit(c.p, c.prefix, nullptr, e.text, e.errors);
        SCOPED_TRACE(std::string(c.lang.label) + " " + FragmentText::ToUtf8(c.p->Name()->Text()));
        EXPECT_TRUE(SameText(c.expected, e.text.Text()));
        EXPECT_EQ(e.Errors(), "");
    }
}

TEST(SourceGenerator, SectionsAndFrames) {
    AutoPtr<ShadeFragment> f(Frag(L"owner", 1));
    InParameter* a = In(f, L"a", T::Float);
    a->AsFloat(1);
    InParameter* b = In(f, L"b", T::Float);
    b->AsFloat(2);
    InParameter* m = In(f, L"m", T::Float4x4);
    SShaderDesc desc(eVertexShader);
    desc.mShaderName = InternA("VS");
    desc.mConstants.Add(a);
    desc.mConstants.Add(b);
    desc.mGlobals.Add(m);
    desc.mDeclarations.AddIfUnique(InternA("struct S { float x; };"));
    desc.mSubroutines.AddIfUnique(InternA("float f() { return 1.0; }"));
    desc.mGlobalSource.Add("uniform mat4 shared;\r\n");
    AutoPtr<BaseSourceGenerator> hlsl = Make(kHlsl9);
    AutoPtr<BaseSourceGenerator> cg = Make(kCg);
    AutoPtr<BaseSourceGenerator> glsl = Make(kGlsl);
    struct Case {
        const char* name;
        std::function<void(StringBuilderA&, StringBuilderA&)> emit;
        const char* expected;
    } cases[] = {
        {"HLSL constants", [&](auto& t, auto& e) { hlsl->EmitConstants(desc, t, e); },
         "    //  Constants \r\n    float a = 1.000000; \r\n    float b = 2.000000; \r\n"},
        {"HLSL globals", [&](auto& t, auto& e) { hlsl->EmitGlobals(desc, t, e); },
         "//  Globals \r\nextern float4x4 m; \r\n"},
        {"Cg globals", [&](auto& t, auto& e) { cg->EmitGlobals(desc, t, e); }, "//  Globals \r\nuniform float4x4 m; \r\n"},
        {"declarations", [&](auto& t, auto&) { hlsl->EmitDeclarations(desc, t); },
         "//  Declarations \r\nstruct S { float x; };\r\n"},
        {"subroutines", [&](auto& t, auto&) { glsl->EmitSubroutines(desc, t); },
         "\r\n//  Fragments \r\nfloat f() { return 1.0; }\r\n"},
        {"HLSL header", [&](auto& t, auto&) { hlsl->EmitHeader(desc, nullptr, t); }, "////////////////////// \r\n// VS\r\n\r\n"},
        {"HLSL banner", [&](auto& t, auto&) { hlsl->EmitHeader(desc, const_cast<char*>("B"), t); },
         "/*/////////////////////  \r\n// \r\n// B\r\n//*/ \r\n"},
        {"HLSL footer", [&](auto& t, auto&) { hlsl->EmitFooter(desc, nullptr, t); }, ""},
        {"GLSL header", [&](auto& t, auto&) { glsl->EmitHeader(desc, nullptr, t); },
         "////////////////////// \r\n// VS\r\n\r\nuniform mat4 shared;\r\n\r\nGLSLShader VS\r\n{\r\n"},
        {"GLSL footer", [&](auto& t, auto&) { glsl->EmitFooter(desc, nullptr, t); }, "}\r\n"},
    };
    for (const Case& c : cases) {
        Emitted e;
        c.emit(e.text, e.errors);
        EXPECT_TRUE(SameText(c.expected, e.text.Text())) << c.name;
        EXPECT_EQ(e.Errors(), "") << c.name;
    }
    SShaderDesc empty(ePixelShader);
    Emitted e;
    hlsl->EmitGlobals(empty, e.text, e.errors);
    hlsl->EmitConstants(empty, e.text, e.errors);
    hlsl->EmitDeclarations(empty, e.text);
    hlsl->EmitSubroutines(empty, e.text);
    EXPECT_EQ(e.Text(), "");
    hlsl->EmitHeader(empty, nullptr, e.text);
    EXPECT_NE(empty.mErrors.Length(), 0) << "a missing shader name is reported";
}

// ---------------------------------------------------------------- structures

struct Member {
    const wchar_t* name;
    T type;
    const wchar_t* semantic;
    bool varying;
    unsigned count = 0;
};

// Members owned by one fragment, in a set.
struct Members {
    AutoPtr<ShadeFragment> owner{Frag(L"members", 50)};
    AParameterSet set;
    explicit Members(std::initializer_list<Member> list) {
        for (const Member& m : list) {
            auto* p = new InParameter(owner, Intern(m.name), m.type, m.count);
            if (m.semantic) p->Semantic(Intern(m.semantic));
            p->IsVaryingInput(m.varying);
            owner->Inputs().Add(p);
            set.Add(p);
        }
    }
    std::vector<std::wstring> Order() const {
        std::vector<std::wstring> names;
        for (int i = 0; i < set.Count(); ++i) names.push_back(set.At(i)->Name()->Text());
        return names;
    }
};

TEST(SourceGenerator, HlslStructures) {
    struct Case {
        const char* name;
        Lang lang;
        EShaderType stage;
        std::initializer_list<Member> members;
        bool systemValuesLast;
        const char* expected;
    } cases[] = {
        {"vertex input", kHlsl9, eVertexShader,
         {{L"Pm", T::Float3, L"POSITION", true},
          {L"Nm", T::Float3, L"NORMAL", true},
          {L"uv0", T::Float2, L"TEXCOORD", true},
          {L"uv1", T::Float2, L"TEXCOORD", true}},
         false,
         "struct VS_IN \r\n{ \r\n    float3 Pm : POSITION; \r\n    float3 Nm : NORMAL; \r\n    float2 uv0 : TEXCOORD0; \r\n"
         "    float2 uv1 : TEXCOORD1; \r\n}; \r\n \r\n"},
        {"three colours", kHlsl10, eVertexShader,
         {{L"c0", T::Float4, L"COLOR", false}, {L"c1", T::Float4, L"COLOR", false}, {L"c2", T::Float4, L"COLOR", false}},
         false,
         "struct VS_IN \r\n{ \r\n    float4 c0 : COLOR0; \r\n    float4 c1 : COLOR1; \r\n    float4 c2 : COLOR; \r\n}; \r\n \r\n"},
        {"position in HLSL 9", kHlsl9, eVertexShader, {{L"Pc", T::Float4, L"SV_Position", true}}, false,
         "struct VS_IN \r\n{ \r\n    float4 Pc : POSITION; \r\n}; \r\n \r\n"},
        {"position in HLSL 10", kHlsl10, eVertexShader, {{L"Pc", T::Float4, L"SV_Position", true}}, false,
         "struct VS_IN \r\n{ \r\n    float4 Pc : SV_Position; \r\n}; \r\n \r\n"},
        {"Cg tangents", kCg, eVertexShader,
         {{L"T", T::Float3, L"TANGENT", true}, {L"B", T::Float3, L"BITANGENT", true}}, false,
         "struct VS_IN \r\n{ \r\n    float3 T : TEXCOORD6; \r\n    float3 B : TEXCOORD7; \r\n}; \r\n \r\n"},
        {"system values last", kHlsl9, ePixelShader,
         {{L"A", T::Float3, L"TEXCOORD", true},
          {L"face", T::Float, L"SV_FACE", true},
          {L"B", T::Float3, L"TEXCOORD", true},
          {L"prim", T::Uint, L"SV_PrimitiveID", true}},
         true,
         "struct VS_IN \r\n{ \r\n    float3 A : TEXCOORD0; \r\n    float3 B : TEXCOORD1; \r\n    float face : VFACE; \r\n}; "
         "\r\n \r\n"},
        {"screen position and coverage", kCg, ePixelShader,
         {{L"PosS", T::Float4, L"SV_Position", false}, {L"cov", T::Uint, L"SV_Coverage", false},
          {L"n", T::Float3, L"TEXTURE", true}},
         false,
         "struct VS_IN \r\n{ \r\n    float3 n : TEXCOORD0; \r\n    float4 PosS : WPOS; \r\n    uint cov : SV_Coverage; "
         "\r\n}; \r\n \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Members m(c.members);
        AutoPtr<BaseSourceGenerator> g = Make(c.lang);
        SShaderDesc desc(c.stage);
        Emitted e;
        ShadeFragment* f =
            g->EmitStructure(desc, InternA("VS_IN"), m.set, true, false, false, c.systemValuesLast, false, e.text, e.errors);
        EXPECT_EQ(f, nullptr);
        EXPECT_TRUE(SameText(c.expected, e.text.Text()));
        EXPECT_EQ(e.Errors(), "");
    }
}

TEST(SourceGenerator, StructureEditsTheCallersSet) {
    Members m({{L"A", T::Float3, nullptr, true},
               {L"face", T::Float, L"SV_FACE", true},
               {L"B", T::Float3, nullptr, true},
               {L"prim", T::Uint, L"SV_PrimitiveID", true},
               {L"Pc", T::Float4, L"SV_Position", false}});
    AutoPtr<BaseSourceGenerator> g = Make(kHlsl9);
    SShaderDesc desc(ePixelShader);
    Emitted e;
    g->EmitStructure(desc, InternA("PS_IN"), m.set, true, false, false, true, false, e.text, e.errors);
    EXPECT_EQ(m.Order(), (std::vector<std::wstring>{L"A", L"B", L"Pc", L"prim", L"face"}));
    EXPECT_EQ(m.set[Intern(L"Pc")]->Semantic(), Intern(L"POSITION"));
    EXPECT_EQ(m.set[Intern(L"face")]->Semantic(), Intern(L"VFACE"));
}

TEST(SourceGenerator, CgStructureOfInvocationValuesOnlyIsDropped) {
    Members m({{L"id", T::Uint, L"SV_InstanceID", true}});
    AutoPtr<BaseSourceGenerator> g = Make(kCg);
    SShaderDesc desc(eVertexShader);
    desc.mInputStructName = InternA("vertexInS");
    Emitted e;
    g->EmitStructure(desc, InternA("vertexInS"), m.set, true, false, false, false, false, e.text, e.errors);
    EXPECT_EQ(e.Text(), "");
    EXPECT_EQ(desc.mInputStructName, nullptr);
}

TEST(SourceGenerator, PlumbingFragmentOfAStructure) {
    for (bool unpack : {false, true}) {
        SCOPED_TRACE(unpack ? "unpack" : "pack");
        Members m({{L"Nw", T::Float3, L"TEXCOORD", true}, {L"id", T::Uint, L"SV_InstanceID", true}});
        AutoPtr<BaseSourceGenerator> g = Make(kHlsl10);
        SShaderDesc desc(eVertexShader);
        Emitted e;
        AutoPtr<ShadeFragment> f(g->EmitStructure(desc, InternA("vertOutS"), m.set, true, true, true, false, unpack,
                                                 e.text, e.errors));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->Name(), Intern(L"vertOutS"));
        EXPECT_EQ(f->FragmentType(), eFragmentStructure);
        EXPECT_TRUE(f->ContainsKeyword(Intern(L"plumbing")));
        EXPECT_EQ(f->FeatureLevel(), 40);
        if (unpack) {
            ASSERT_EQ(f->InputCount(), 1);
            EXPECT_EQ(f->Input(0)->StructName(), InternA("vertOutS"));
            ASSERT_EQ(f->OutputCount(), 2) << "the alias and Nw; the invocation value gets none";
            EXPECT_TRUE(f->Output(0)->IsAliasParameter());
            EXPECT_EQ(f->Output(1)->Name(), Intern(L"Nw"));
        } else {
            ASSERT_EQ(f->OutputCount(), 1);
            EXPECT_EQ(f->Output(0)->Type(), T::Struct);
            ASSERT_EQ(f->InputCount(), 1);
            EXPECT_EQ(f->Input(0)->Semantic(), Intern(L"TEXCOORD"));
            EXPECT_TRUE(f->Input(0)->IsVaryingInput());
        }
        auto* impl = dynamic_cast<SourceImplementation*>(f->Implementation(0));
        ASSERT_NE(impl, nullptr);
        EXPECT_EQ(impl->Language(), Intern(L"HLSL"));
        ASSERT_EQ(impl->DeclarationCount(), 2);
        EXPECT_EQ(impl->DeclarationAt(0)->mName, InternA("PcClipOut"));
        EXPECT_EQ(impl->DeclarationAt(1)->mName, InternA("vertOutS"));
        EXPECT_TRUE(SameText(e.Text(), impl->DeclarationAt(1)->mText->Text()));
        EXPECT_EQ(impl->FunctionName(), InternA(""));
        EXPECT_EQ(f->FragmentUID() != 0, true);
    }
}

TEST(SourceGenerator, GlslStructures) {
    struct Case {
        const char* name;
        EShaderType stage;
        const char* structName;
        std::initializer_list<Member> members;
        bool emitSemantics, systemValuesLast, unpack;
        const char* expected;
    } cases[] = {
        {"vertex output block", eVertexShader, "vertOutS",
         {{L"Pc", T::Float4, L"SV_Position", true}, {L"Nw", T::Float3, L"TEXCOORD", true}, {L"id", T::Int, L"TEXCOORD", true}},
         true, true, false,
         "\r\nattribute vertOutS\r\n{\r\n    // vertOutS\r\nvec3 Nw : TEXCOORD0; \r\nint id : TEXCOORD1; \r\n}\r\n\r\n"},
        {"flat ints of the vertex stage", eVertexShader, "VS_X",
         {{L"Pc", T::Float4, L"SV_Position", true}, {L"id", T::Int, L"COLOR", true}}, true, false, false,
         "\r\nattribute VS_X\r\n{\r\nstruct VS_X \r\n{ \r\nvec4 Pc : SV_Position; \r\nflat int id : COLOR0; \r\n}; \r\n "
         "}\r\n\r\n"},
        {"domain names", eDomainShader, "domainOutS", {{L"Pb", T::Float3, L"TEXCOORD", true}}, false, false, false,
         "\r\nattribute domainOutS\r\n{\r\nstruct domainOutS \r\n{ \r\nvec3 Pw; \r\n}; \r\n }\r\n\r\n"},
        {"unpacked keeps names", eDomainShader, "domainInS", {{L"Pb", T::Float3, nullptr, true}}, false, true, true,
         "\r\nstruct domainInS\r\n{\r\n    // domainInS\r\nvec3 Pb; \r\n}\r\n\r\n"},
        {"system values of the pixel stage", ePixelShader, "fragInS",
         {{L"face", T::Float, L"SV_FACE", true}, {L"prim", T::Uint, L"SV_PrimitiveID", true},
          {L"patch", T::Float3, L"SV_DomainLocation", true}},
         true, true, false,
         "\r\nattribute fragInS\r\n{\r\n    // fragInS\r\nvec3 patch : SV_DomainLocation; \r\n}\r\n\r\n"
         "attribute fragOutS\r\n{\r\n    vec4 ColorOut;\r\n}\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Members m(c.members);
        AutoPtr<BaseSourceGenerator> g = Make(kGlsl);
        SShaderDesc desc(c.stage);
        Emitted e;
        g->EmitStructure(desc, InternA(c.structName), m.set, c.emitSemantics, false, false, c.systemValuesLast, c.unpack,
                         e.text, e.errors);
        EXPECT_TRUE(SameText(c.expected, e.text.Text()));
        EXPECT_EQ(e.Errors(), "");
    }
}

TEST(SourceGenerator, GlslPixelOutputsOfAStructureRoot) {
    AutoPtr<ShadeFragment> targets(Frag(L"targets", 5, eFragmentStructure));
    In(targets, L"first", T::Float4);
    In(targets, L"second", T::Float4);
    In(targets, L"third", T::Float4);
    OutParameter* root = Out(targets, L"targets", T::Struct);
    root->StructName(InternA("targetsS"));
    SShaderDesc desc(ePixelShader);
    desc.InitializeCompile();
    desc.mRoots->Add(root);
    Members m({{L"n", T::Float3, L"TEXTURE", true}});
    AutoPtr<BaseSourceGenerator> g = Make(kGlsl);
    Emitted e;
    g->EmitStructure(desc, InternA("fragInS"), m.set, true, false, false, true, false, e.text, e.errors);
    EXPECT_NE(e.Text().find("attribute fragOutS\r\n{\r\n    vec4 ColorOut[3];\r\n}\r\n\r\n"), std::string::npos);
    Emitted tail;
    g->EmitEndShaderFunction(ePixelShader, root, tail.text, tail.errors);
    EXPECT_TRUE(SameText("\r\nColorOut[0] = s_targets5.first;\r\nColorOut[1] = s_targets5.second;\r\n"
                         "ColorOut[2] = s_targets5.third;\r\n} \r\n",
                         tail.text.Text()));
}

TEST(SourceGenerator, GlslGeometrySupportBlock) {
    for (int roots : {1, 2}) {
        SCOPED_TRACE(roots);
        AutoPtr<ShadeFragment> gs(Frag(L"gs", 8, eFragmentGeometryShader));
        OutParameter* stream = Out(gs, L"stream", T::TriStream);
        OutParameter* second = Out(gs, L"inout", T::Struct);
        second->Description(Intern(L"line"));
        auto* ownerInputs = new InParameter(gs, Intern(L"inputs"), T::Struct, 3);
        gs->Inputs().Add(ownerInputs);
        SShaderDesc desc(eGeometryShader);
        desc.InitializeCompile();
        desc.mRoots->Add(stream);
        if (roots == 2) desc.mRoots->Add(second);
        desc.mInputs.Add(ownerInputs);
        Members m({{L"Pc", T::Float4, L"SV_Position", true}, {L"c", T::Float3, L"TEXCOORD", true, 2},
                   {L"n", T::Float3, L"TEXCOORD", true}});
        AutoPtr<BaseSourceGenerator> g = Make(kGlsl);
        Emitted e;
        g->EmitStructure(desc, InternA("geometryOutS"), m.set, true, false, false, true, false, e.text, e.errors);
        const std::string text = e.Text();
        EXPECT_NE(text.find("GLSLShader GEO_ShaderIOHelpersDeclaration {\r\n#geometryshader\r\nlayout (triangles) in;\r\n"),
                  std::string::npos);
        EXPECT_NE(text.find(roots == 1 ? " layout(triangle_strip, max_vertices = 0) out; \r\n"
                                       : "layout(line_strip, max_vertices = 0) out; \r\n"),
                  std::string::npos);
        EXPECT_NE(text.find("outS.c[0] = GEO_IN[GEO_index].c[0]; \r\noutS.c[1] = GEO_IN[GEO_index].c[1]; \r\n"),
                  std::string::npos);
        EXPECT_NE(text.find("outS.Pc = gl_in[GEO_index].gl_Position;\r\n"), std::string::npos);
        EXPECT_EQ(text.find("void EmitGeoStruct") != std::string::npos, roots == 1);
        EXPECT_NE(text.find("#endshader\r\n}\r\n"), std::string::npos);
    }
}

// ---------------------------------------------------------------- entry functions

TEST(SourceGenerator, EntryFunctionHeadsAndTails) {
    AutoPtr<ShadeFragment> f(Frag(L"shade", 3));
    OutParameter* color = Out(f, L"color", T::Float4);
    SShaderDesc pixel(ePixelShader);
    pixel.mShaderName = InternA("PS");
    pixel.mInputStructName = InternA("fragInS");
    SShaderDesc vertex(eVertexShader);
    vertex.mShaderName = InternA("VS");
    vertex.mInputStructName = InternA("vertexInS");
    AutoPtr<ShadeFragment> owner(Frag(L"ids", 4));
    InParameter* id = In(owner, L"id", T::Uint);
    id->Semantic(Intern(L"SV_InstanceID"));
    id->IsVaryingInput(true);
    vertex.mInputs.Add(id);
    SShaderDesc hullConstant(eHullConstantShader);
    AutoPtr<BaseSourceGenerator> hlsl = Make(kHlsl9);
    AutoPtr<BaseSourceGenerator> cg = Make(kCg);
    AutoPtr<BaseSourceGenerator> glsl = Make(kGlsl);
    struct Case {
        const char* name;
        std::function<void(StringBuilderA&, StringBuilderA&)> emit;
        const char* expected;
    } cases[] = {
        {"HLSL pixel head", [&](auto& t, auto&) { hlsl->EmitBeginShaderFunction(pixel, ePixelShader, color, InternA("COLOR0"), t); },
         " float4 PS( fragInS inputs ) : COLOR0\r\n{ \r\n"},
        {"HLSL vertex head", [&](auto& t, auto&) { hlsl->EmitBeginShaderFunction(vertex, eVertexShader, color, nullptr, t); },
         " float4 VS( vertexInS inputs, uint  id : SV_InstanceID ) \r\n { \r\n"},
        {"HLSL tail", [&](auto& t, auto& e) { hlsl->EmitEndShaderFunction(ePixelShader, color, t, e); },
         "\r\n    return v_color3; \r\n } \r\n"},
        {"Cg hull-constant head", [&](auto& t, auto&) { cg->EmitBeginShaderFunction(hullConstant, eHullConstantShader, color, nullptr, t); },
         ""},
        {"GLSL vertex head", [&](auto& t, auto&) { glsl->EmitBeginShaderFunction(vertex, eVertexShader, color, nullptr, t); },
         "void main() \r\n { \r\n"},
        {"GLSL pixel head", [&](auto& t, auto&) { glsl->EmitBeginShaderFunction(pixel, ePixelShader, color, nullptr, t); },
         "void main()\r\n{ \r\n"},
        {"GLSL stage 6 head", [&](auto& t, auto&) { glsl->EmitBeginShaderFunction(hullConstant, eHullConstantShader, color, nullptr, t); },
         ""},
        {"GLSL pixel tail", [&](auto& t, auto& e) { glsl->EmitEndShaderFunction(ePixelShader, color, t, e); },
         "\r\nColorOut = v_color3;\r\n} \r\n"},
        {"GLSL vertex tail", [&](auto& t, auto& e) { glsl->EmitEndShaderFunction(eVertexShader, color, t, e); }, " \r\n } \r\n"},
    };
    for (const Case& c : cases) {
        Emitted e;
        c.emit(e.text, e.errors);
        EXPECT_TRUE(SameText(c.expected, e.text.Text())) << c.name;
    }
    EXPECT_TRUE(hlsl->IsPerInvocationSystemVar(id, eVertexShader));
    EXPECT_FALSE(hlsl->IsPerInvocationSystemVar(id, ePixelShader));
    id->IsVaryingInput(false);
    EXPECT_FALSE(hlsl->IsPerInvocationSystemVar(id, eVertexShader));
    EXPECT_FALSE(hlsl->IsSystemVar(id));
}

// ---------------------------------------------------------------- names and calls

TEST(SourceGenerator, FragmentCallsAndArguments) {
    AutoPtr<ShadeFragment> a(Frag(L"a", 9));
    OutParameter* result = Out(a, L"result", T::Float3);
    Implement(a, kHlsl9, "shadeA");
    AutoPtr<ShadeFragment> b(Frag(L"b", 10));
    InParameter* color = In(b, L"color", T::Float3);
    auto* alias = new AliasParameter(color);
    b->Outputs().Add(alias);
    AutoPtr<ShadeFragment> c(Frag(L"c", 12));
    InParameter* x = In(c, L"x", T::Float3);
    InParameter* nm = In(c, L"Nm", T::Float3);
    OutParameter* out = Out(c, L"result", T::Float3);
    Implement(c, kHlsl9, "shade");
    FragmentGraph::Connect(result, color);
    FragmentGraph::Connect(alias, x);
    AutoPtr<BaseSourceGenerator> g = Make(kHlsl9);
    SShaderDesc vertex(eVertexShader);
    vertex.InitializeCompile();
    vertex.mInputs.Add(new InParameter(Intern(L"Nm"), T::Float3));
    Emitted e;
    g->EmitBeginFunctionCall(eVertexShader, eVarNewLocal, out, nullptr, e.text, e.errors);
    EXPECT_TRUE(g->EmitParameter(vertex, x, e.text, e.errors));
    g->EmitParamSeparator(e.text);
    EXPECT_TRUE(g->EmitParameter(vertex, nm, e.text, e.errors));
    g->EmitEndFunctionCall(out, e.text);
    EXPECT_TRUE(SameText("    float3 v_result12 = shade( v_result9, inputs.Nm ); \r\n", e.text.Text()));
    EXPECT_EQ(e.Errors(), "");

    out->IsIterated(true);
    Emitted again;
    g->EmitBeginFunctionCall(eVertexShader, eVarLocal, out, nullptr, again.text, again.errors);
    EXPECT_EQ(again.Text(), "    v_result12 += shade( ");
    Emitted fresh;
    g->EmitBeginFunctionCall(eVertexShader, eVarNewLocal, out, nullptr, fresh.text, fresh.errors);
    EXPECT_EQ(fresh.Text(), "    float3 v_result12 = shade( ");

    SShaderDesc geometry(eGeometryShader);
    geometry.InitializeCompile();
    geometry.mRoots->Add(out);
    geometry.mInputs.Add(new InParameter(Intern(L"Nm"), T::Float3));
    Emitted geo;
    g->EmitParameter(geometry, nm, geo.text, geo.errors);
    EXPECT_EQ(geo.Text(), "inputs[i].Nm");
    FragmentGraph::Disconnect(result);
    FragmentGraph::Disconnect(alias);
}

TEST(SourceGenerator, InterpolantsAndImplementations) {
    AutoPtr<ShadeFragment> interp(Frag(L"interp", 20, eFragmentInterpolant));
    OutParameter* value = Out(interp, L"value", T::Float2);
    Implement(interp, kHlsl9, "pass");
    AutoPtr<ShadeFragment> unnamed(Frag(L"unnamed", 21));
    OutParameter* plain = Out(unnamed, L"o", T::Float);
    Implement(unnamed, kHlsl9, nullptr);
    AutoPtr<BaseSourceGenerator> g = Make(kHlsl9);
    struct Case {
        EShaderType stage;
        OutParameter* out;
        const char* expected;
    } cases[] = {{eVertexShader, value, "    float2 v_value20 = ipass( "},
                 {ePixelShader, value, "    float2 v_value20 = pass( "},
                 {eDomainShader, value, "    float2 v_value20 = ipass( "},
                 {ePixelShader, plain, "    float v_o21 = ( "}};
    for (const Case& c : cases) {
        Emitted e;
        g->EmitBeginFunctionCall(c.stage, eVarNewLocal, c.out, nullptr, e.text, e.errors);
        EXPECT_EQ(e.Text(), c.expected);
    }
    AutoPtr<BaseSourceGenerator> cg = Make(kCg);
    Emitted none;
    cg->EmitBeginFunctionCall(ePixelShader, eVarNewLocal, plain, nullptr, none.text, none.errors);
    EXPECT_EQ(none.Text(), "    float v_o21 = ( ") << "no implementation for the language: no function name";
}

TEST(SourceGenerator, SelectorsFollowTheirIndex) {
    AutoPtr<ShadeFragment> source(Frag(L"source", 7));
    OutParameter* o = Out(source, L"o", T::Float3);
    AutoPtr<ShadeFragment> selector(Frag(L"sel", 30, eFragmentSelector));
    InParameter* index = In(selector, L"index", T::Int);
    In(selector, L"first", T::Float3);
    InParameter* second = In(selector, L"second", T::Float3);
    OutParameter* chosen = Out(selector, L"chosen", T::Float3);
    AutoPtr<ShadeFragment> reader(Frag(L"reader", 31));
    InParameter* in = In(reader, L"in", T::Float3);
    FragmentGraph::Connect(o, second);
    FragmentGraph::Connect(chosen, in);
    AutoPtr<BaseSourceGenerator> g = Make(kHlsl9);
    SShaderDesc desc(ePixelShader);
    struct Case {
        int index;
        const char* expected;
    } cases[] = {{1, "v_o7"}, {0, ""}, {-1, ""}, {2, ""}, {-7, ""}};
    for (const Case& c : cases) {
        index->AsInt(c.index);
        Emitted e;
        g->EmitParameter(desc, in, e.text, e.errors);
        EXPECT_EQ(e.Text(), c.expected) << c.index;
    }
    FragmentGraph::Disconnect(o);
    FragmentGraph::Disconnect(chosen);
}

TEST(SourceGenerator, GlslNamesAndConversions) {
    AutoPtr<ShadeFragment> f(Frag(L"x", 1));
    OutParameter* v3 = Out(f, L"v", T::Float3);
    OutParameter* v4 = Out(f, L"w", T::Float4);
    OutParameter* v1 = Out(f, L"s", T::Float);
    OutParameter* v2 = Out(f, L"t", T::Float2);
    AutoPtr<BaseSourceGenerator> g = Make(kGlsl);
    struct Case {
        T wanted;
        OutParameter* p;
        const char* expected;
    } cases[] = {{T::Float4, v3, "vec4(v_v1,0.0) "},
                 {T::Float3, v4, "v_w1.xyz "},
                 {T::Float2, v1, "vec2(v_s1,0.0) "},
                 {T::Float4, v2, "vec4(v_t1.x,v_t1.y,0.0,0.0) "},
                 {T::Float4, v1, "vec4(v_s1,0.0,0.0,0.0) "},
                 {T::Float3, v2, "vec3(v_t1.x,v_t1.y,0.0) "},
                 {T::Float2, v4, "v_w1.xy "},
                 {T::Float3, v3, "v_v1"},
                 {T::Int, v3, "v_v1"}};
    for (const Case& c : cases) {
        Emitted e;
        g->EmitNameAsVariable(c.wanted, ePixelShader, c.p, false, e.text, e.errors);
        EXPECT_EQ(e.Text(), c.expected);
    }
    AutoPtr<BaseSourceGenerator> hlsl = Make(kHlsl9);
    Emitted plain;
    hlsl->EmitNameAsVariable(T::Float4, ePixelShader, v3, false, plain.text, plain.errors);
    EXPECT_EQ(plain.Text(), "v_v1") << "HLSL converts nothing";
}

TEST(SourceGenerator, GlslDomainNamesAndBuiltIns) {
    struct Case {
        EShaderType stage;
        const wchar_t* name;
        const wchar_t* expected;
    } cases[] = {{eDomainShader, L"U3q", L"U3"}, {eDomainShader, L"Nb", L"Nw"},   {eVertexShader, L"Nb", L"Nb"},
                 {eDomainShader, L"VbPm", L"Vw"}, {eDomainShader, L"U0bCompute", L"U0"}, {eDomainShader, L"C_DWq", L"C_DW"},
                 {eDomainShader, L"U8b", L"U8b"}, {eDomainShader, L"other", L"other"}};
    for (const Case& c : cases)
        EXPECT_EQ(GLSLSourceGenerator::ConvertName(c.stage, Intern(c.name)), Intern(c.expected)) << c.name;
    FragmentInputs::AddDomainInputNameMap(Intern(L"realName"), Intern(L"domainAlias"));
    EXPECT_EQ(GLSLSourceGenerator::ConvertName(eDomainShader, Intern(L"domainAlias")), Intern(L"realName"));
    FragmentInputs::RemoveDomainInputNameMap(Intern(L"realName"));

    AutoPtr<ShadeFragment> block(Frag(L"vertOutS", 4, eFragmentStructure));
    InParameter* pc = In(block, L"Pc", T::Float4);
    pc->Semantic(Intern(L"SV_Position"));
    InParameter* nw = In(block, L"Nw", T::Float3);
    AutoPtr<ShadeFragment> user(Frag(L"user", 5));
    InParameter* multi = In(user, L"multiDrawID", T::Int);
    InParameter* tex = In(user, L"tex", T::Texture2);
    AutoPtr<BaseSourceGenerator> g = Make(kGlsl);
    for (bool member : {false, true}) {
        Emitted e;
        g->EmitNameAsVariable(T::Float4, eVertexShader, pc, member, e.text, e.errors);
        EXPECT_EQ(e.Text(), "  gl_Position");
    }
    Emitted wide;
    g->EmitNameAsVariable(T::Float4, eVertexShader, nw, true, wide.text, wide.errors);
    EXPECT_EQ(wide.Text(), "vec4(Nw,0.0) ");
    Emitted draw;
    g->EmitNameAsVariable(T::Int, eVertexShader, multi, false, draw.text, draw.errors);
    EXPECT_EQ(draw.Text(), " gl_DrawIDARB");
    SShaderDesc desc(ePixelShader);
    Emitted texture;
    EXPECT_FALSE(g->EmitParameter(desc, tex, texture.text, texture.errors));
    EXPECT_EQ(texture.Text(), "");
    Emitted hlslMember;
    AutoPtr<BaseSourceGenerator> hlsl = Make(kHlsl9);
    hlsl->EmitNameAsVariable(T::Float3, eVertexShader, nw, true, hlslMember.text, hlslMember.errors);
    EXPECT_EQ(hlslMember.Text(), "s_vertOutS4.Nw");
}

TEST(SourceGenerator, SamePathExploresEachFragmentOnce) {
    // A ladder of diamonds: every layer has two fragments fed by the one
    // below; the walk stays linear because explored fragments are skipped.
    std::vector<AutoPtr<ShadeFragment>> keep;
    AutoPtr<ShadeFragment> bottom(Frag(L"bottom", 1));
    InParameter* start = In(bottom, L"in", T::Float);
    std::vector<OutParameter*> layer{Out(bottom, L"o", T::Float)};
    InParameter* last = nullptr;
    for (int l = 0; l < 40; ++l) {
        std::vector<OutParameter*> next;
        for (int k = 0; k < 2; ++k) {
            AutoPtr<ShadeFragment> f(Frag(L"rung", 100 + l * 2 + k));
            for (size_t s = 0; s < layer.size(); ++s) {
                InParameter* in = In(f, (L"in" + std::to_wstring(s)).c_str(), T::Float);
                FragmentGraph::Connect(layer[s], in);
                last = in;
            }
            next.push_back(Out(f, L"o", T::Float));
            keep.push_back(f);
        }
        layer = next;
    }
    EXPECT_TRUE(BaseSourceGenerator::SamePath(last, start, 1000));
    EXPECT_FALSE(BaseSourceGenerator::SamePath(start, last, 1000));
    EXPECT_FALSE(BaseSourceGenerator::SamePath(last, start, 3)) << "the depth bounds the walk";
    EXPECT_FALSE(BaseSourceGenerator::SamePath(nullptr, start, 10));
    EXPECT_FALSE(BaseSourceGenerator::SamePath(last, start, 0));
    for (auto& f : keep)
        for (int i = 0; i < f->InputCount(); ++i) FragmentGraph::Disconnect(f->Input(i));
}

// ---------------------------------------------------------------- bad input

TEST(SourceGenerator, MissingPiecesAreReportedNotDereferenced) {
    InParameter orphanStruct(Intern(L"s"), T::Struct);
    OutParameter orphanOut(nullptr, Intern(L"o"), T::Float3);
    InParameter nameless(nullptr, T::Float3);
    AutoPtr<ShadeFragment> noImplementation(Frag(L"bare", 2));
    OutParameter* bareOut = Out(noImplementation, L"o", T::Float3);
    InParameter* namelessMember = new InParameter(noImplementation, nullptr, T::Float3, 0);
    noImplementation->Inputs().Add(namelessMember);
    AutoPtr<ShadeFragment> f(Frag(L"f", 1));
    OutParameter* out = Out(f, L"o", T::Float3);
    OutParameter* stream = Out(f, L"st", T::TriStream);
    SShaderDesc desc(eGeometryShader);
    AParameterSet empty;
    for (const Lang& l : {kHlsl9, kHlsl10, kCg, kGlsl}) {
        SCOPED_TRACE(l.label);
        AutoPtr<BaseSourceGenerator> g = Make(l);
        Emitted e;
        g->EmitType(nullptr, e.text, e.errors);
        g->EmitValue(nullptr, e.text, e.errors);
        g->EmitType(&orphanStruct, e.text, e.errors);
        g->EmitValue(&orphanStruct, e.text, e.errors);
        g->EmitType(stream, e.text, e.errors);
        g->EmitParameterDecl(nullptr, nullptr, nullptr, nullptr, e.text, e.errors);
        g->EmitParameterDeclInit(nullptr, nullptr, nullptr, e.text, e.errors);
        EXPECT_EQ(g->EmitStructure(desc, nullptr, empty, true, true, true, true, true, e.text, e.errors), nullptr);
        EXPECT_FALSE(g->EmitParameter(desc, nullptr, e.text, e.errors));
        g->EmitOutParameter(desc, nullptr, e.text, e.errors);
        g->EmitBeginFunctionCall(ePixelShader, eVarNewLocal, nullptr, nullptr, e.text, e.errors);
        g->EmitBeginFunctionCall(ePixelShader, eVarStageOutput, out, nullptr, e.text, e.errors);
        g->EmitBeginAssignmentCall(eVarStageOutput, ePixelShader, nullptr, e.text, e.errors);
        g->EmitNameAsVariable(T::Float3, ePixelShader, nullptr, false, e.text, e.errors);
        g->EmitNameAsVariable(T::Float3, ePixelShader, &orphanOut, false, e.text, e.errors);
        g->EmitBeginShaderFunction(desc, eGeometryShader, nullptr, nullptr, e.text);
        g->EmitBeginShaderFunction(desc, eGeometryShader, out, nullptr, e.text);
        g->EmitEndShaderFunction(ePixelShader, nullptr, e.text, e.errors);
        g->EmitInputs(desc, eGeometryShader, true, e.text);
        g->EmitParameterDeclInit(&nameless, nullptr, nullptr, e.text, e.errors);
        g->EmitParameter(desc, &nameless, e.text, e.errors);
        g->EmitNameAsVariable(T::Float3, ePixelShader, &nameless, true, e.text, e.errors);
        g->EmitBeginFunctionCall(ePixelShader, eVarNewLocal, bareOut, nullptr, e.text, e.errors);
        g->EmitParameter(desc, namelessMember, e.text, e.errors);
        AParameterSet namelessMembers;
        namelessMembers.Add(namelessMember);
        AutoPtr<ShadeFragment> plumbing(
            g->EmitStructure(desc, InternA("S"), namelessMembers, true, false, true, false, false, e.text, e.errors));
        EXPECT_TRUE(plumbing);
        EXPECT_NE(e.Errors().find("missing"), std::string::npos);
    }
}

// ---------------------------------------------------------------- GLSL compiled for real

TEST(SourceGenerator, GlslPiecesCompileWithGlslang) {
    AutoPtr<ShadeFragment> f(Frag(L"k", 1));
    InParameter* a = In(f, L"a", T::Float);
    a->AsFloat(0.25f);
    InParameter* b = In(f, L"b", T::Float2);
    b->AsFloat2(vec2<float>{1, 2});
    InParameter* c = In(f, L"c", T::Float3);
    c->AsFloat3(vec3<float>{1, 0, 0});
    InParameter* d = In(f, L"d", T::Float4);
    d->AsFloat4(vec4<float>{0, 0, 0, 1});
    AutoPtr<BaseSourceGenerator> g = Make(kGlsl);
    StringBuilderA body, errors;
    for (InParameter* p : {a, b, c, d}) {
        body.Add("    ");
        g->EmitParameterDeclInit(p, nullptr, nullptr, body, errors);
    }
    // Conversions between widths, read from locals of every width.
    AutoPtr<ShadeFragment> src(Frag(L"src", 2));
    OutParameter* o1 = Out(src, L"s", T::Float);
    OutParameter* o2 = Out(src, L"t", T::Float2);
    OutParameter* o3 = Out(src, L"v", T::Float3);
    OutParameter* o4 = Out(src, L"w", T::Float4);
    body.Add("    float v_s2 = 1.0; vec2 v_t2 = vec2(1.0); vec3 v_v2 = vec3(1.0); vec4 v_w2 = vec4(1.0);\r\n");
    struct Conversion {
        T wanted;
        OutParameter* from;
        const char* type;
    } conversions[] = {{T::Float4, o3, "vec4"}, {T::Float4, o2, "vec4"}, {T::Float4, o1, "vec4"},
                       {T::Float3, o4, "vec3"}, {T::Float3, o2, "vec3"}, {T::Float3, o1, "vec3"},
                       {T::Float2, o3, "vec2"}, {T::Float2, o4, "vec2"}, {T::Float2, o1, "vec2"}};
    int n = 0;
    for (const Conversion& cv : conversions) {
        body.Add("    ");
        body.Add(cv.type);
        body.Add(" r");
        body.Add(n++);
        body.Add(" = ");
        g->EmitNameAsVariable(cv.wanted, ePixelShader, cv.from, false, body, errors);
        body.Add(";\r\n");
    }
    // A fragment call whose arguments need conversions.
    AutoPtr<ShadeFragment> call(Frag(L"call", 3));
    InParameter* x = In(call, L"x", T::Float3);
    InParameter* y = In(call, L"y", T::Float);
    OutParameter* r = Out(call, L"r", T::Float3);
    Implement(call, kGlsl, "mix3");
    FragmentGraph::Connect(o4, x);
    FragmentGraph::Connect(o1, y);
    ASSERT_EQ(x->Connection(), o4);
    SShaderDesc desc(ePixelShader);
    g->EmitBeginFunctionCall(ePixelShader, eVarNewLocal, r, nullptr, body, errors);
    g->EmitParameter(desc, x, body, errors);
    g->EmitParamSeparator(body);
    g->EmitParameter(desc, y, body, errors);
    g->EmitEndFunctionCall(r, body);
    FragmentGraph::Disconnect(o4);
    FragmentGraph::Disconnect(o1);
    ASSERT_EQ(std::string(errors.Text() ? errors.Text() : ""), "");
    std::string shader = "#version 450\r\nlayout(location = 0) out vec4 colorOut;\r\n"
                         "vec3 mix3(vec3 x, float y) { return x * y; }\r\nvoid main() {\r\n";
    shader += body.Text();
    shader += "    colorOut = vec4(v_r3, a);\r\n}\r\n";
    std::string log;
    EXPECT_TRUE(GlslangAccepts(shader, "frag", log)) << log << "\n" << shader;
}

}  // namespace
