// The HLSL and Cg source generator: types, values, declarations, stage
// structures, entry functions, variable names and fragment calls.

#include <cmath>
#include <cwchar>
#include <unordered_set>

#include "ShaderGenNames.h"
#include "vrx/devices/fragments/FragmentGraph.h"
#include "vrx/devices/shadergen/SourceGenerator.h"

using namespace VRX::Objects;

namespace VRX::Devices {

using ShaderGen::N;
using ShaderGen::Names;
using T = AParameter::EType;

namespace {

// Appends a narrow name; a missing one is reported instead of written.
void AddName(StringBuilderA& text, UStringA* name, StringBuilderA& errors, const char* what) {
    if (name) {
        text.Add(name);
        return;
    }
    errors.Add("missing ");
    errors.Add(what);
    errors.Add("\r\n");
}

void AddName(StringBuilderA& text, UString* name) { ShaderGen::AddWide(text, name); }

AFragmentParameter* AsFragmentParameter(AParameter* p) { return dynamic_cast<AFragmentParameter*>(p); }

bool IsStructure(AFragment* f) { return f && f->FragmentType() == eFragmentStructure; }

}  // namespace

// ---------------------------------------------------------------- interface

UString* ASourceGenerator::InterfaceID() {
    static UString* const id = Intern(L"ASourceGenerator");
    return id;
}

IBaseInterface* ASourceGenerator::GetInterface(UString* id) {
    if (id == InterfaceID()) return static_cast<ARefCounted*>(this);
    return ARefCounted::GetInterface(id);
}

UString* ASourceGenerator::SuperClass() const {
    static UString* const name = Intern(L"SourceGenerator");
    return name;
}

BaseSourceGenerator::BaseSourceGenerator() : mLanguage(N().HLSL) {
    static UString* const name = Intern(L"BaseSourceGenerator");
    Name(name);
}

BaseSourceGenerator::BaseSourceGenerator(const BaseSourceGenerator& other)
    : ASourceGenerator(other),
      mLanguage(other.mLanguage),
      mLanguageVersion(other.mLanguageVersion),
      mUseInputStructures(other.mUseInputStructures) {}

UString* BaseSourceGenerator::InterfaceID() {
    static UString* const id = Intern(L"BaseSourceGenerator");
    return id;
}

IBaseInterface* BaseSourceGenerator::GetInterface(UString* id) {
    if (id == InterfaceID()) return static_cast<ARefCounted*>(this);
    return ASourceGenerator::GetInterface(id);
}

UString* BaseSourceGenerator::RendererName() {
    static UString* const name = Intern(L"VRXRenderer");
    return name;
}

BaseSourceGenerator* BaseSourceGenerator::ForDevice(UString* deviceName) {
    static UString* const glCore = Intern(L"VirtualDeviceGLCore");
    static UString* const gl = Intern(L"VirtualDeviceGL");
    static UString* const dx10 = Intern(L"VirtualDeviceDx10");
    static UString* const dx11 = Intern(L"VirtualDeviceDx11");
    BaseSourceGenerator* generator = nullptr;
    if (deviceName == glCore) {
        generator = new GLSLSourceGenerator();
        generator->Language(N().GLSL);
        generator->LanguageVersion(3.0f);
    } else if (deviceName == gl) {
        generator = new BaseSourceGenerator();
        generator->Language(N().Cg);
        generator->LanguageVersion(2.1f);
    } else {
        generator = new BaseSourceGenerator();
        if (deviceName == dx10 || deviceName == dx11) generator->LanguageVersion(10.0f);
    }
    return generator;
}

bool BaseSourceGenerator::IsHlsl10Field() const { return mLanguage == N().HLSL && mLanguageVersion >= 9.9999f; }

bool BaseSourceGenerator::IsHlsl10Structure() const {
    return Language() == N().HLSL && std::fabs(LanguageVersion() - 10.0f) < 0.001f;
}

SourceImplementation* BaseSourceGenerator::ImplementationFor(AFragment* fragment, ABaseImplementation** any) const {
    if (any) *any = nullptr;
    auto* shade = dynamic_cast<ShadeFragment*>(fragment);
    if (!shade) return nullptr;
    ABaseImplementation* found = shade->Implementation(RendererName(), mLanguage, mLanguageVersion, -1.0f);
    if (any) *any = found;
    return dynamic_cast<SourceImplementation*>(found);
}

// ---------------------------------------------------------------- formatting

void BaseSourceGenerator::EmitSpace(StringBuilderA& text, int count) {
    for (int i = 0; i < count; ++i) text.Add(" ");
}

void BaseSourceGenerator::EmitTab(StringBuilderA& text, int count) {
    for (int i = 0; i < count; ++i) text.Add("    ");
}

void BaseSourceGenerator::EmitNewLine(StringBuilderA& text, int count) {
    for (int i = 0; i < count; ++i) text.Add(" \r\n");
}

void BaseSourceGenerator::EmitEndStmt(StringBuilderA& text) { text.Add("; \r\n"); }

void BaseSourceGenerator::EmitParamSeparator(StringBuilderA& text) { text.Add(", "); }

void BaseSourceGenerator::EmitForLoop(int count, StringBuilderA& text) {
    EmitTab(text, 1);
    text.Add("for( int i = 0; i < ");
    text.Add(count);
    text.Add("; ++i ) {");
    EmitNewLine(text, 1);
}

// ---------------------------------------------------------------- types and values

InParameter* BaseSourceGenerator::SamplerTexture(AFragmentParameter* sampler) {
    AFragment* parent = sampler ? sampler->Parent() : nullptr;
    if (!parent || !sampler->Name()) return nullptr;
    InParameter* fallback = nullptr;
    InParameter* match = nullptr;
    for (int i = 0; i < parent->InputCount(); ++i) {
        InParameter* input = parent->Input(i);
        if (!input || !input->IsTextureType()) continue;
        if (!fallback) fallback = input;
        if (input->Name() && std::wcsstr(sampler->Name()->Text(), input->Name()->Text())) match = input;
    }
    return match ? match : fallback;
}

void BaseSourceGenerator::EmitTextureMemoryType(bool hlsl10, T type, AParameter::ESubType subType,
                                                StringBuilderA& text) {
    static const char* const kLower[4] = {"texture1D", "texture2D", "texture3D", "textureCUBE"};
    static const char* const kUpper[4] = {"Texture1D", "Texture2D", "Texture3D", "TextureCube"};
    const bool texture = type >= T::Texture1 && type <= T::TextureCube;
    if (!hlsl10) {
        if (texture) text.Add(kLower[type - T::Texture1]);
        text.Add(" ");
        return;
    }
    if (texture) text.Add(kUpper[type - T::Texture1]);
    static const char* const kSuffix[17] = {" ",           "<float> ",   "<float2> ",  "<float3> ",  "<float4> ",
                                            "<int> ",      "<int2> ",    "<int3> ",    "<int4> ",    "<uint> ",
                                            "<uint2> ",    "<uint3> ",   "<uint4> ",   "<double1> ", "<double2> ",
                                            "<double3> ", "<double4> "};
    if (subType >= 0 && subType <= 16) text.Add(kSuffix[subType]);
}

void BaseSourceGenerator::EmitType(AFragmentParameter* p, StringBuilderA& text, StringBuilderA& errors) {
    if (!p) {
        errors.Add("missing parameter in emit type\r\n");
        return;
    }
    auto streamOf = [&](const char* kind) {
        text.Add(kind);
        text.Add("<");
        AddName(text, p->StructName(), errors, "structure name in emit type");
        text.Add("> ");
    };
    switch (p->Type()) {
        case T::Struct:
            AddName(text, p->StructName(), errors, "structure name in emit type");
            text.Add(" ");
            break;
        case T::Bool: text.Add("bool "); break;
        case T::Int: text.Add("int "); break;
        case T::Float: text.Add("float "); break;
        case T::Float2: text.Add("float2 "); break;
        case T::Float3:
        case T::Color: text.Add("float3 "); break;
        case T::Float4:
        case T::ColorAlpha:
        case T::Box2: text.Add("float4 "); break;
        case T::Float4x4:
        case T::Float4x4ColumnMajor: text.Add("float4x4 "); break;
        case T::Texture1:
        case T::Texture2:
        case T::Texture3:
        case T::TextureCube: EmitTextureMemoryType(IsHlsl10Field(), p->Type(), p->SubType(), text); break;
        case T::Sampler:
            if (mLanguage == N().Cg) {
                static const char* const kKinds[4] = {"sampler1D ", "sampler2D ", "sampler3D ", "samplerCUBE "};
                if (InParameter* texture = SamplerTexture(p)) text.Add(kKinds[texture->Type() - T::Texture1]);
            } else {
                text.Add("sampler ");
            }
            break;
        case T::PointStream: streamOf("PointStream "); break;
        case T::LineStream: streamOf("LineStream "); break;
        case T::TriStream: streamOf("TriangleStream "); break;
        case T::Int2: text.Add("int2 "); break;
        case T::Int3: text.Add("int3 "); break;
        case T::Int4: text.Add("int4 "); break;
        case T::Uint: text.Add("uint "); break;
        case T::BufferRWByteAddress: text.Add("RWByteAddressBuffer "); break;
        case T::BufferRWStructured: streamOf("RWStructuredBuffer "); break;
        case T::BufferStructured: streamOf("StructuredBuffer "); break;
        default: errors.Add("bad parameter type in emit type\r\n"); break;
    }
}

void BaseSourceGenerator::EmitValue(AFragmentParameter* p, StringBuilderA& text, StringBuilderA& errors) {
    if (!p) {
        errors.Add("missing parameter in emit value\r\n");
        return;
    }
    // Vectors without a value block are written as zeros.
    auto f2 = [&] { return p->AsFloat2() ? *p->AsFloat2() : vec2<float>{0, 0}; };
    auto f3 = [&] { return p->AsFloat3() ? *p->AsFloat3() : vec3<float>{0, 0, 0}; };
    auto f4 = [&] { return p->AsFloat4() ? *p->AsFloat4() : vec4<float>{0, 0, 0, 0}; };
    switch (p->Type()) {
        case T::Struct:
        case T::Texture1:
        case T::Texture2:
        case T::Texture3:
        case T::TextureCube: AddName(text, p->StructName(), errors, "structure name in emit value"); break;
        case T::Bool: text.Add(p->AsBool() ? "1" : "0"); break;
        case T::Int: text.Add(p->AsInt()); break;
        case T::Float: text.Add(p->AsFloat()); break;
        case T::Float2: text.Add(f2()); break;
        case T::Float3:
        case T::Color: text.Add(f3()); break;
        case T::Float4:
        case T::ColorAlpha: text.Add(f4()); break;
        case T::Sampler: {
            if (IsHlsl10Field()) break;
            text.Add(" sampler_state\r\n{ \r\n    Texture = <");
            if (InParameter* texture = SamplerTexture(p)) {
                AddName(text, texture->Name());
            } else {
                // Close the state block all the same: a broken text must not
                // reach the device, the error refuses the effect.
                errors.Add("sampler without texture in emit value\r\n");
            }
            text.Add(">; \r\n}");
            break;
        }
        case T::Box2: {
            _Box2 box{};
            if (p->AsBox2()) box = *p->AsBox2();
            text.Add(box);
            break;
        }
        case T::Int2: text.Add(p->AsInt2() ? *p->AsInt2() : vec2<int>{0, 0}); break;
        case T::Int3: text.Add(p->AsInt3() ? *p->AsInt3() : vec3<int>{0, 0, 0}); break;
        case T::Int4: text.Add(p->AsInt4() ? *p->AsInt4() : vec4<int>{0, 0, 0, 0}); break;
        case T::Uint: text.Add(p->AsUint()); break;
        default: errors.Add("bad parameter type in emit value\r\n"); break;
    }
}

void BaseSourceGenerator::EmitParameterDecl(AFragmentParameter* p, UStringA* prefix, UStringA* infix,
                                            UStringA* suffix, StringBuilderA& text, StringBuilderA& errors) {
    if (!p) {
        errors.Add("missing parameter in declaration\r\n");
        return;
    }
    if (prefix) text.Add(prefix);
    EmitType(p, text, errors);
    if (infix) text.Add(infix);
    AddName(text, p->Name());
    if (p->ArraySize() != 0) {
        text.Add("[");
        text.Add(p->ArraySize());
        text.Add("]");
    }
    if (suffix) text.Add(suffix);
}

void BaseSourceGenerator::EmitParameterDeclInit(AFragmentParameter* p, UStringA* prefix, UStringA* suffix,
                                                StringBuilderA& text, StringBuilderA& errors) {
    EmitParameterDecl(p, prefix, nullptr, suffix, text, errors);
    if (!p) return;
    const Names& n = N();
    const bool hlsl10 = IsHlsl10Field();
    if (UString* semantic = p->Semantic()) {
        text.Add(" : ");
        if ((mLanguage == n.Cg || mLanguage == n.GLSL) && semantic == n.TANGENT)
            text.Add("TEXCOORD6");
        else if ((mLanguage == n.Cg || mLanguage == n.GLSL) && (semantic == n.BINORMAL || semantic == n.BITANGENT))
            text.Add("TEXCOORD7");
        else
            text.Add(semantic);
        if (!(p->Type() == T::Sampler && !hlsl10)) {
            text.Add("; \r\n");
            return;
        }
    } else {
        const T type = p->Type();
        if (type == T::Float4x4 || type == T::Float4x4ColumnMajor || type == T::Struct || p->ArraySize() != 0 ||
            (type == T::Sampler && hlsl10) || (p->IsTextureType() && !p->StructName())) {
            text.Add("; \r\n");
            return;
        }
    }
    text.Add(" = ");
    EmitValue(p, text, errors);
    text.Add("; \r\n");
}

// ---------------------------------------------------------------- sections

void BaseSourceGenerator::EmitGlobals(SShaderDesc& desc, StringBuilderA& text, StringBuilderA& errors) {
    if (desc.mGlobals.Count() == 0) return;
    text.Add("//  Globals ");
    text.Add("\r\n");
    UStringA* prefix = (mLanguage == N().Cg || mLanguage == N().GLSL) ? N().uniformA : N().externA;
    for (int i = 0; i < desc.mGlobals.Count(); ++i) {
        auto* global = dynamic_cast<InParameter*>(desc.mGlobals.At(i));
        if (global && global->Type() != T::Undefined) EmitParameterDeclInit(global, prefix, nullptr, text, errors);
    }
}

void BaseSourceGenerator::EmitConstants(SShaderDesc& desc, StringBuilderA& text, StringBuilderA& errors) {
    if (desc.mConstants.Count() == 0) return;
    text.Add("    ");
    text.Add("//  Constants ");
    text.Add("\r\n");
    for (int i = 0; i < desc.mConstants.Count(); ++i) {
        auto* constant = dynamic_cast<InParameter*>(desc.mConstants.At(i));
        if (!constant) continue;
        text.Add("    ");
        EmitParameterDeclInit(constant, nullptr, nullptr, text, errors);
    }
}

void BaseSourceGenerator::EmitDeclarations(SShaderDesc& desc, StringBuilderA& text) {
    if (desc.mDeclarations.Count() == 0) return;
    text.Add("//  Declarations ");
    text.Add("\r\n");
    for (int i = 0; i < desc.mDeclarations.Count(); ++i) {
        text.Add(desc.mDeclarations[i]);
        text.Add("\r\n");
    }
}

void BaseSourceGenerator::EmitSubroutines(SShaderDesc& desc, StringBuilderA& text) {
    if (desc.mSubroutines.Count() == 0) return;
    text.Add("\r\n");
    text.Add("//  Fragments ");
    text.Add("\r\n");
    for (int i = 0; i < desc.mSubroutines.Count(); ++i) {
        text.Add(desc.mSubroutines[i]);
        text.Add("\r\n");
    }
}

void BaseSourceGenerator::EmitHeader(SShaderDesc& desc, char* banner, StringBuilderA& text) {
    if (banner) {
        text.Add("/*/////////////////////  \r\n// \r\n// ");
        text.Add(banner);
        text.Add("\r\n//*/ \r\n");
        return;
    }
    text.Add("////////////////////// \r\n// ");
    AddName(text, desc.mShaderName, desc.mErrors, "shader name in header");
    text.Add("\r\n\r\n");
}

void BaseSourceGenerator::EmitFooter(SShaderDesc&, char* banner, StringBuilderA& text) {
    if (!banner) return;
    text.Add("\r\n/*//////////  \r\n// ");
    text.Add(banner);
    text.Add("\r\n//*/ \r\n");
}

// ---------------------------------------------------------------- system values

bool BaseSourceGenerator::IsSystemVar(AParameter* p) {
    if (!p || !p->IsVaryingInput()) return false;
    const Names& n = N();
    UString* s = p->Semantic();
    return s && (s == n.SV_FACE || s == n.SV_IsFrontFace || s == n.SV_DomainLocation ||
                 s == n.SV_OutputControlPointID || s == n.SV_PrimitiveID || s == n.SV_InstanceID || s == n.SV_PATCH);
}

bool BaseSourceGenerator::IsPerInvocationSystemVar(AParameter* p, EShaderType stage) {
    if (!p || !p->IsVaryingInput()) return false;
    const Names& n = N();
    UString* s = p->Semantic();
    if (!s) return false;
    if (s == n.SV_PrimitiveID) return stage >= eGeometryShader && stage <= eDomainShader;
    if (s == n.SV_InstanceID || s == n.multiDrawID) return stage == eVertexShader;
    return false;
}

// ---------------------------------------------------------------- structures

namespace ShaderGen {

// Moves the system values behind the other members, walking from the last.
void MoveSystemValuesLast(ASourceGenerator& generator, AParameterSet& members) {
    for (int i = members.Count() - 1; i >= 0; --i) {
        AParameter* m = members.At(i);
        if (!generator.IsSystemVar(m)) continue;
        AutoPtr<AParameter> hold(m);
        members.RemoveAt(i);
        members.Add(m);
    }
}

// The mapped semantic text of a member: numbered texture coordinates and
// colours, and the Cg tangent channels.
void AddMappedSemantic(StringBuilderA& text, UString* semantic, int& texcoords, int& colors, bool cgTangents) {
    const Names& n = N();
    if (semantic == n.TEXTURE || semantic == n.TEXCOORD) {
        if (texcoords < 16) {
            text.Add("TEXCOORD");
            text.Add(texcoords);
        } else {
            text.Add(semantic);
        }
        ++texcoords;
    } else if (semantic == n.COLOR) {
        if (colors < 2) {
            text.Add("COLOR");
            text.Add(colors);
        } else {
            text.Add("COLOR");
        }
        ++colors;
    } else if (cgTangents && semantic == n.TANGENT) {
        text.Add("TEXCOORD6");
    } else if (cgTangents && (semantic == n.BINORMAL || semantic == n.BITANGENT)) {
        text.Add("TEXCOORD7");
    } else {
        text.Add(semantic);
    }
}

// The plumbing fragment of a structure: named like it, with the structure
// as its output (pack) or as its input with an alias output (unpack).
ShadeFragment* MakePlumbingFragment(UStringA* name, int featureLevel, bool unpack) {
    auto* f = new ShadeFragment();
    std::wstring wide;
    for (const char* c = name->Text(); *c; ++c) wide += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    UString* wname = Intern(wide.c_str());
    f->Name(wname);
    f->AddKeyword(N().plumbing);
    f->Description(N().empty);
    f->FragmentType(eFragmentStructure);
    f->FeatureLevel(featureLevel);
    if (unpack) {
        auto* in = new InParameter(f, wname, T::Struct, 0);
        in->StructName(name);
        f->Inputs().Add(in);
        f->Outputs().Add(new AliasParameter(in));
    } else {
        auto* out = new OutParameter(f, wname, T::Struct, 0);
        out->StructName(name);
        f->Outputs().Add(out);
    }
    return f;
}

// Gives the plumbing fragment its parameter for a member.
void AddPlumbingMember(ShadeFragment* f, AFragmentParameter* m, bool unpack) {
    AFragmentParameter* p = nullptr;
    if (unpack) {
        p = new OutParameter(f, m->Name(), m->Type(), 0);
        f->Outputs().Add(p);
    } else {
        p = new InParameter(f, m->Name(), m->Type(), 0, AParameter::SubNone);
        f->Inputs().Add(p);
    }
    p->Semantic(m->Semantic());
    p->StructName(m->StructName());
    p->IsVaryingInput(m->IsVaryingInput());
}

// The structure's implementation: its text as the declaration named by the
// structure, an empty source and function name.
void AddPlumbingImplementation(ShadeFragment* f, const ASourceGenerator& g, UStringA* name, const char* clipDecl,
                               StringBuilderA& scratch) {
    auto* impl = new SourceImplementation(g.Renderer(), g.Language(), g.LanguageVersion(), 0.0f);
    if (clipDecl) impl->AddDeclaration(N().PcClipOut, InternA(clipDecl));
    impl->AddDeclaration(name, InternA(scratch.Text() ? scratch.Text() : ""));
    impl->Source(N().emptyA, 0);
    impl->FunctionName(N().emptyA);
    f->AddImplementation(impl);
}

}  // namespace ShaderGen

using namespace ShaderGen;

ShadeFragment* BaseSourceGenerator::EmitStructure(SShaderDesc& desc, UStringA* name, AParameterSet& members,
                                                  bool emitSemantics, bool clipPlanes, bool createFragment,
                                                  bool systemValuesLast, bool unpack, StringBuilderA& text,
                                                  StringBuilderA& errors) {
    if (!name) {
        errors.Add("missing structure name in emit structure\r\n");
        return nullptr;
    }
    const Names& n = N();
    const bool hlsl10 = IsHlsl10Structure();
    const bool cg = Language() == n.Cg;
    const EShaderType stage = desc.mType;
    ShadeFragment* f = nullptr;
    if (createFragment) f = MakePlumbingFragment(name, clipPlanes && hlsl10 ? 40 : clipPlanes && cg ? 30 : 20, unpack);

    StringBuilderA scratch;
    scratch.Add("struct ");
    scratch.Add(name);
    scratch.Add(" \r\n{ \r\n");
    if (systemValuesLast) MoveSystemValuesLast(*this, members);

    int texcoords = 0;
    int colors = 0;
    bool written = !cg;
    bool screenPosition = false;
    UString* coverage = nullptr;
    for (int i = 0; i < members.Count(); ++i) {
        AFragmentParameter* m = AsFragmentParameter(members.At(i));
        if (!m) {
            errors.Add("structure member is no fragment parameter\r\n");
            continue;
        }
        if (m->Name() == n.PosS) {
            if (stage == ePixelShader) screenPosition = true;
            continue;
        }
        if (m->Semantic() == n.SV_Coverage) {
            if (stage == ePixelShader) coverage = m->Name();
            continue;
        }
        if (IsPerInvocationSystemVar(m, stage)) continue;
        const bool self = m->StructName() == name;
        if (!self) {
            if (!hlsl10 && m->Semantic() == n.SV_Position) m->Semantic(n.POSITION);
            const bool system = IsSystemVar(m);
            if (system) written = true;
            if (!system || systemValuesLast) {
                if (system && emitSemantics && m->Semantic() == n.SV_FACE) m->Semantic(cg ? n.FACE : n.VFACE);
                scratch.Add("    ");
                EmitType(m, scratch, errors);
                AddName(scratch, m->Name());
                if (m->ArraySize() != 0) {
                    scratch.Add("[");
                    scratch.Add(m->ArraySize());
                    scratch.Add("]");
                }
                if (m->Semantic() && emitSemantics) {
                    scratch.Add(" : ");
                    if (system)
                        scratch.Add(m->Semantic());
                    else
                        AddMappedSemantic(scratch, m->Semantic(), texcoords, colors, cg);
                }
                scratch.Add("; \r\n");
                written = true;
            }
        }
        if (f) AddPlumbingMember(f, m, unpack);
    }
    if (screenPosition) {
        scratch.Add("    float4 ");
        scratch.Add("PosS");
        scratch.Add(" : ");
        scratch.Add(hlsl10 ? "SV_Position" : cg ? "WPOS" : "VPOS");
        scratch.Add("; \r\n");
    }
    if (coverage) {
        scratch.Add("    uint ");
        scratch.Add(coverage);
        scratch.Add(" : ");
        scratch.Add("SV_Coverage");
        scratch.Add("; \r\n");
    }
    scratch.Add("}; \r\n \r\n");
    if (f) {
        static const char* const kClip =
            "struct PcClipOut { \r\n    float4 Pc    : SV_Position; \r\n    float4 Clip0 : SV_ClipDistance0; \r\n"
            "    float4 Clip1 : SV_ClipDistance1; \r\n}; \r\n";
        AddPlumbingImplementation(f, *this, name, clipPlanes && hlsl10 ? kClip : nullptr, scratch);
    }
    if (written)
        text.Add(scratch);
    else
        desc.mInputStructName = nullptr;
    return f;
}

void BaseSourceGenerator::EmitInputs(SShaderDesc& desc, EShaderType stage, bool withSemantics, StringBuilderA& text) {
    const Names& n = N();
    StringBuilderA& errors = desc.mErrors;
    bool first = true;
    auto separate = [&] {
        if (!first) text.Add(", ");
        first = false;
    };
    AParameterSet& inputs = desc.mInputs;
    if (!UseInputStructures()) {
        for (int i = 0; i < inputs.Count(); ++i) {
            AFragmentParameter* p = AsFragmentParameter(inputs.At(i));
            if (!p) continue;
            separate();
            EmitType(p, text, errors);
            if (stage == ePixelShader) {
                AFragment* parent = p->Parent();
                auto* shade = dynamic_cast<ShadeFragment*>(parent);
                auto* impl = shade ? dynamic_cast<SourceImplementation*>(shade->Implementation(0)) : nullptr;
                if (parent && parent->FragmentType() == eFragmentInterpolant && impl && impl->Source(0))
                    text.Add("i");
            }
            AddName(text, p->Name());
            if (withSemantics && p->Semantic()) {
                text.Add(" : ");
                text.Add(p->Semantic());
            }
        }
        return;
    }
    if (stage == eGeometryShader) {
        for (int i = 0; i < inputs.Count(); ++i) {
            auto* p = dynamic_cast<InParameter*>(inputs.At(i));
            if (!p) continue;
            const bool perInvocation = IsPerInvocationSystemVar(p, eGeometryShader);
            if ((p->Flag(AParameter::kRequirementOnly) || p->IsVaryingInput()) && p->Name() != n.inputs &&
                !perInvocation)
                continue;
            if (mLanguage == n.HLSL) {
                if (!first) text.Add(", ");
                if (p->Name() == n.inputs) {
                    const unsigned size = p->ArraySize();
                    if (size == 3)
                        text.Add("triangle ");
                    else if (size == 2)
                        text.Add("line ");
                    else if (size == 1)
                        text.Add("point ");
                    else
                        return;
                }
                EmitType(p, text, errors);
                text.Add(" ");
                AddName(text, p->Name());
                if (!perInvocation) {
                    text.Add("[ ");
                    text.Add(p->ArraySize());
                    text.Add(" ]");
                }
                if (withSemantics && p->Semantic() && p->Semantic()->Length() > 0) {
                    text.Add(" : ");
                    text.Add(p->Semantic());
                }
            } else if (mLanguage == n.Cg) {
                if (!first) text.Add(", ");
                if (perInvocation) {
                    if (p->Semantic() == n.SV_PrimitiveID) p->Semantic(n.PRIMITIVEID);
                    EmitType(p, text, errors);
                    text.Add(" ");
                    AddName(text, p->Name());
                    text.Add(" : ");
                    text.Add(p->Semantic());
                } else {
                    text.Add("AttribArray<");
                    EmitType(p, text, errors);
                    text.Add("> ");
                    AddName(text, p->Name());
                }
            }
            first = false;
        }
        return;
    }
    if (desc.mType == eHullShader || desc.mType == eDomainShader || desc.mType == eHullConstantShader) {
        for (int i = 0; i < inputs.Count(); ++i) {
            auto* p = dynamic_cast<InParameter*>(inputs.At(i));
            if (!p || p->Flag(AParameter::kRequirementOnly)) continue;
            separate();
            if (mLanguage == n.HLSL) {
                if (p->Type() == T::Struct && p->ArraySize() != 0) {
                    text.Add(desc.mType == eDomainShader ? "const OutputPatch<" : "InputPatch<");
                    AddName(text, p->StructName(), errors, "structure name in patch input");
                    text.Add(", ");
                    text.Add(p->ArraySize());
                    text.Add("> ");
                    if (desc.mType == eDomainShader)
                        text.Add("sourcePatch");
                    else
                        AddName(text, p->Name());
                } else {
                    EmitType(p, text, errors);
                    text.Add(" ");
                    AddName(text, p->Name());
                    if (p->ArraySize() != 0) {
                        text.Add("[ ");
                        text.Add(p->ArraySize());
                        text.Add(" ]");
                    }
                }
            }
            UString* s = p->Semantic();
            if (withSemantics && s && s->Length() > 0 && s != n.SV_PATCH) {
                text.Add(" : ");
                text.Add(s);
            }
        }
        return;
    }
    if (desc.mInputStructName) {
        separate();
        text.Add(desc.mInputStructName);
        text.Add(" inputs");
    }
    for (int i = 0; i < inputs.Count(); ++i) {
        AFragmentParameter* p = AsFragmentParameter(inputs.At(i));
        if (!p || !IsPerInvocationSystemVar(p, desc.mType)) continue;
        if (mLanguage == n.Cg) {
            if (p->Semantic() == n.SV_PrimitiveID) p->Semantic(n.PRIMITIVEID);
            if (p->Semantic() == n.SV_InstanceID) p->Semantic(n.INSTANCEID);
        }
        separate();
        EmitType(p, text, errors);
        text.Add(" ");
        AddName(text, p->Name());
        text.Add(" : ");
        AddName(text, p->Semantic());
    }
}

void BaseSourceGenerator::EmitBeginShaderFunction(SShaderDesc& desc, EShaderType stage, OutParameter* root,
                                                  UStringA* returnSemantic, StringBuilderA& text) {
    const Names& n = N();
    StringBuilderA& errors = desc.mErrors;
    auto functionName = [&] {
        if (mLanguage == n.GLSL)
            text.Add("main");
        else
            AddName(text, desc.mShaderName, errors, "shader name in entry function");
    };
    auto rootType = [&] {
        if (root)
            EmitType(root, text, errors);
        else
            errors.Add("missing root in entry function\r\n");
    };
    switch (stage) {
        case eVertexShader:
            text.Add(" ");
            rootType();
            functionName();
            text.Add("( ");
            EmitInputs(desc, stage, true, text);
            text.Add(" ) \r\n { \r\n");
            return;
        case ePixelShader:
            text.Add(" ");
            rootType();
            functionName();
            text.Add("( ");
            EmitInputs(desc, stage, true, text);
            if (returnSemantic) {
                text.Add(" ) : ");
                text.Add(returnSemantic);
            } else {
                text.Add(" )");
            }
            text.Add("\r\n{ \r\n");
            return;
        case eHullShader:
        case eDomainShader:
        case eHullConstantShader:
            if (mLanguage != n.HLSL) return;
            text.Add(" ");
            rootType();
            AddName(text, desc.mShaderName, errors, "shader name in entry function");
            text.Add("( ");
            EmitInputs(desc, stage, true, text);
            text.Add(" ) \r\n { \r\n");
            return;
        case eGeometryShader: break;
        default: return;
    }
    if (!root) {
        errors.Add("missing root in entry function\r\n");
        return;
    }
    // The input primitive, the largest vertex count and the output primitive.
    AParameter* primitive = nullptr;
    unsigned vertexCount = 0;
    UString* outputPrimitive = nullptr;
    if (root->Type() == T::Struct) {
        auto* second = desc.mRoots && desc.mRoots->Count() > 1 ? AsFragmentParameter(desc.mRoots->At(1)) : nullptr;
        AFragment* parent = second ? second->Parent() : nullptr;
        primitive = parent ? parent->Input(n.inputs) : nullptr;
        if (!primitive) return;
        vertexCount = second->ArraySize();
        outputPrimitive = second->Description();
    } else {
        primitive = desc.mInputs[n.inputs];
        if (!primitive) {
            errors.Add("missing geometry inputs in entry function\r\n");
            return;
        }
        vertexCount = root->ArraySize();
    }
    const unsigned inputSize = primitive->ArraySize();
    auto streamKind = [&] {
        if (outputPrimitive && std::wcscmp(outputPrimitive->Text(), L"point") == 0) return 0;
        if (outputPrimitive && std::wcscmp(outputPrimitive->Text(), L"line") == 0) return 1;
        return 2;
    };
    if (mLanguage == n.HLSL) {
        text.Add("[maxvertexcount( ");
        text.Add(vertexCount);
        text.Add(" )] \r\n");
        text.Add("void ");
        AddName(text, desc.mShaderName, errors, "shader name in entry function");
        text.Add("( ");
        EmitInputs(desc, eGeometryShader, true, text);
        text.Add(", inout ");
        if (root->Type() == T::Struct) {
            static const char* const kStreams[3] = {"PointStream ", "LineStream ", "TriangleStream "};
            text.Add(kStreams[streamKind()]);
            text.Add("<");
            AddName(text, root->StructName(), errors, "structure name in entry function");
            text.Add("> ");
            text.Add("outStream");
        } else {
            EmitType(root, text, errors);
            AddName(text, root->Name());
        }
        text.Add(" ) \r\n { \r\n");
    } else if (mLanguage == n.Cg) {
        text.Add(inputSize == 2 ? "LINE" : inputSize == 1 ? "POINT" : "TRIANGLE");
        static const char* const kOut[3] = {"    POINT_OUT \r\n", "    LINE_OUT \r\n", "    TRIANGLE_OUT \r\n"};
        if (root->Type() == T::Struct)
            text.Add(kOut[streamKind()]);
        else if (root->Type() == T::TriStream)
            text.Add(kOut[2]);
        else if (root->Type() == T::LineStream)
            text.Add(kOut[1]);
        else if (root->Type() == T::PointStream)
            text.Add(kOut[0]);
        text.Add("void ");
        AddName(text, desc.mShaderName, errors, "shader name in entry function");
        text.Add("( ");
        EmitInputs(desc, eGeometryShader, true, text);
        text.Add(" ) \r\n { \r\n");
    }
}

void BaseSourceGenerator::EmitEndShaderFunction(EShaderType stage, OutParameter* root, StringBuilderA& text,
                                                StringBuilderA& errors) {
    if (!root) {
        errors.Add("missing root in entry function\r\n");
        return;
    }
    const Names& n = N();
    if (stage == eGeometryShader) {
        if (root->Type() == T::Struct) {
            text.Add(mLanguage == n.HLSL ? "    outStream.Append(s_"
                                         : mLanguage == n.Cg ? "    emitVertex(s_" : " error language type");
            if (AFragment* parent = root->Parent()) {
                AddName(text, parent->Name());
                text.Add(parent->FragmentUID());
            }
            text.Add("); \r\n    } \r\n");
            text.Add(mLanguage == n.HLSL ? "    outStream.RestartStrip();"
                                         : mLanguage == n.Cg ? "    restartStrip();" : " error language type");
        }
        text.Add(" \r\n } \r\n");
        return;
    }
    text.Add("\r\n    return ");
    EmitNameAsVariable(root->Type(), stage, root, false, text, errors);
    text.Add("; \r\n } \r\n");
}

// ---------------------------------------------------------------- names and calls

AFragment* BaseSourceGenerator::StructureOf(AFragmentParameter* p, bool member) const {
    AFragment* parent = p->Parent();
    if (IsStructure(parent)) return parent;
    InParameter* c = nullptr;
    if (auto* out = dynamic_cast<OutParameter*>(p)) {
        const int count = out->ConnectionCount();
        if (count == 0) return nullptr;
        const int index = out->ExtraIndex();
        if (index >= 0 && index < count) {
            c = out->Connection(index);
        } else {
            for (int i = 0; i < count && !c; ++i)
                if (out->Connection(i) && !IsStructure(out->Connection(i)->Parent())) c = out->Connection(i);
            if (!c) c = out->Connection(count - 1);
        }
    } else {
        c = dynamic_cast<InParameter*>(p);
    }
    if (!c) return nullptr;
    AFragment* f = c->Parent();
    if (f && f->FragmentType() == eFragmentSelector) {
        OutParameter* first = f->Output(0);
        InParameter* fed = first && first->ConnectionCount() > 0 ? first->Connection(0) : nullptr;
        f = fed ? fed->Parent() : nullptr;
    }
    if (IsStructure(f) && (c->Type() == T::Struct || member)) return f;
    return nullptr;
}

OutParameter* BaseSourceGenerator::SelectedSource(AFragment* selector) {
    InParameter* index = selector ? selector->Input(0) : nullptr;
    if (!index) return nullptr;
    if (FragmentGraph* graph = selector->Parent())
        if (InParameter* shared = graph->Input(index->Name())) index = shared;
    const int value = index->AsInt();
    // A negative index selects no branch.
    if (value < 0 || value >= selector->InputCount() - 1) return nullptr;
    InParameter* branch = selector->Input(value + 1);
    return branch ? branch->Connection() : nullptr;
}

void BaseSourceGenerator::EmitNameAsVariable(T wanted, EShaderType stage, AFragmentParameter* p, bool member,
                                             StringBuilderA& text, StringBuilderA& errors) {
    if (!p) {
        errors.Add("missing parameter in variable name\r\n");
        return;
    }
    StringBuilderA& name = mNameScratch;
    name.Clear();
    if (AFragment* s = StructureOf(p, member)) {
        name.Add("s_");
        AddName(name, s->Name());
        ShaderGen::AddInt(name, s->FragmentUID());
        if (member) {
            if (stage == eGeometryShader) {
                InParameter* first = s->Input(0);
                OutParameter* source = first ? first->Connection() : nullptr;
                if (source && source->IsInOutParam() && source->Type() == T::Struct && source->ArraySize() != 0)
                    name.Add("[i]");
            }
            name.Add(".");
            AddName(name, p->Name());
            CheckForType(wanted, p, name);
        }
        text.Add(name);
        return;
    }
    AFragment* fragment = p->Parent();
    if (fragment && fragment->FragmentType() == eFragmentSelector) {
        OutParameter* source = SelectedSource(fragment);
        if (!source) return;
        p = source;
        fragment = source->Parent();
    }
    if (!fragment) {
        errors.Add("parameter without fragment in variable name\r\n");
        return;
    }
    name.Add("v_");
    AddName(name, p->Name());
    ShaderGen::AddInt(name, fragment->FragmentUID());
    CheckForType(wanted, p, name);
    text.Add(name);
}

namespace {

bool SamePathFrom(InParameter* target, AFragment* fragment, int depth, std::unordered_set<AFragment*>& explored) {
    if (!fragment || depth <= 0 || fragment->OutputCount() == 0) return false;
    if (!explored.insert(fragment).second) return false;
    for (int o = 0; o < fragment->OutputCount(); ++o) {
        OutParameter* out = fragment->Output(o);
        if (!out || out->Name() == N().GPUStage) continue;
        for (int c = 0; c < out->ConnectionCount(); ++c) {
            InParameter* input = out->Connection(c);
            if (!input) continue;
            if (input == target) return true;
            if (SamePathFrom(target, input->Parent(), depth - 1, explored)) return true;
        }
    }
    return false;
}

}  // namespace

bool BaseSourceGenerator::SamePath(InParameter* target, InParameter* start, int depth) {
    if (!target || !start || depth <= 0) return false;
    std::unordered_set<AFragment*> explored;
    return SamePathFrom(target, start->Parent(), depth, explored);
}

InParameter* BaseSourceGenerator::TraceGraphInput(InParameter* input, bool oneLevel) {
    AFragment* owner = input->Parent();
    if (!owner) return input;
    const bool interpolantOfItsName =
        owner->FragmentType() == eFragmentInterpolant && owner->Name() == input->Name();
    InParameter* current = input;
    for (FragmentGraph* g = owner->Parent(); g; g = g->Parent()) {
        InParameter* shared = g->Input(input->Name());
        if (shared && shared != current && !interpolantOfItsName &&
            !SamePath(shared, input, g->FragmentCount())) {
            current = shared;
            if (current->Connection()) break;
        }
        if (oneLevel) break;
    }
    return current;
}

const char* BaseSourceGenerator::StageOutputPrefix(EShaderType stage, AParameter* target) const {
    if (mLanguage != N().GLSL || !(mLanguageVersion > 2.9f) || (target && target->Semantic() == N().SV_Position))
        return nullptr;
    switch (stage) {
        case eVertexShader: return "VS_OUT.";
        case eGeometryShader: return "GEO_OUT.";
        case eHullShader: return "HS_OUT[gl_InvocationID].";
        case eDomainShader: return "DS_OUT.";
        default: return nullptr;
    }
}

void BaseSourceGenerator::EmitSourceArgument(SShaderDesc& desc, InParameter* input, OutParameter* source,
                                             StringBuilderA& text, StringBuilderA& errors) {
    const EShaderType stage = desc.mType;
    const T wanted = input->Type();
    AFragment* sourceFragment = source->Parent();
    if (stage == ePixelShader && input->Parent() && input->Parent()->FragmentType() == eFragmentInterpolant) {
        SourceImplementation* impl = ImplementationFor(sourceFragment);
        if (impl && impl->Source(0)) {
            AddName(text, source->Name());
            return;
        }
    }
    if (wanted == T::Undefined) return;
    const bool structPass = (IsStructure(sourceFragment) && source->Type() == T::Struct) || wanted == T::Struct;
    auto* alias = dynamic_cast<AliasParameter*>(source);
    if (alias && !structPass) {
        InParameter* aliased = alias->TheAliasedParameter();
        OutParameter* upstream = aliased ? aliased->Connection() : nullptr;
        if (upstream)
            EmitNameAsVariable(wanted, stage, upstream, true, text, errors);
        else
            errors.Add("alias without source in argument\r\n");
    } else if (source->Flag(AParameter::kRequirementOnly)) {
        OutParameter* first = sourceFragment ? sourceFragment->Output(0) : nullptr;
        EmitNameAsVariable(wanted, stage, first, false, text, errors);
        text.Add(".");
        AddName(text, source->Name());
    } else {
        EmitNameAsVariable(wanted, stage, source, !structPass, text, errors);
    }
}

bool BaseSourceGenerator::EmitParameter(SShaderDesc& desc, InParameter* input, StringBuilderA& text,
                                        StringBuilderA& errors) {
    if (!input) {
        errors.Add("missing input in argument\r\n");
        return false;
    }
    const Names& n = N();
    const EShaderType stage = desc.mType;
    InParameter* traced = input->Connection() ? input : TraceGraphInput(input, false);
    OutParameter* source = traced->Connection();
    if (!source) {
        if (input->Type() == T::Undefined) {
            EmitValue(input, text, errors);
            return true;
        }
        if (stage != eHullShader && stage != eDomainShader && stage != eHullConstantShader && UseInputStructures() &&
            mLanguage != n.GLSL && desc.mInputs.IndexOfName(traced->Name()) >= 0 && traced->Type() != T::Struct &&
            traced->ArraySize() == 0 && !IsPerInvocationSystemVar(traced, stage)) {
            if (stage == eGeometryShader) {
                if (desc.mRoots && desc.mRoots->Count() == 1) {
                    text.Add("inputs[i].");
                } else if (auto* second =
                               desc.mRoots ? AsFragmentParameter(desc.mRoots->At(1)) : nullptr) {
                    EmitNameAsVariable(second->Type(), eGeometryShader, second, false, text, desc.mErrors);
                    text.Add("[i].");
                }
            } else {
                text.Add("inputs.");
            }
        }
        AddName(text, traced->Name());
        return true;
    }
    EmitSourceArgument(desc, input, source, text, errors);
    return true;
}

void BaseSourceGenerator::EmitOutParameter(SShaderDesc&, OutParameter* output, StringBuilderA& text,
                                           StringBuilderA& errors) {
    if (!output) {
        errors.Add("missing output in argument\r\n");
        return;
    }
    if (output->ConnectionCount() > 0) return;
    OutParameter* named = output;
    if (AFragment* owner = output->Parent())
        if (FragmentGraph* graph = owner->Parent())
            if (OutParameter* shared = graph->Output(output->Name()); shared && shared != output) {
                if (shared->ConnectionCount() > 0) return;
                named = shared;
            }
    AddName(text, named->Name());
}

void BaseSourceGenerator::EmitBeginFunctionCall(EShaderType stage, EVarType varType, OutParameter* output,
                                                InParameter* input, StringBuilderA& text, StringBuilderA& errors) {
    if (!output) {
        errors.Add("missing output in fragment call\r\n");
        return;
    }
    text.Add("    ");
    if (!output->IsInOutParam() && output->Type() != T::Undefined) {
        int index = -1;
        if (input)
            for (int i = 0; i < output->ConnectionCount(); ++i)
                if (output->Connection(i) == input) index = i;
        output->ExtraIndex(index);
        if (varType == eVarStageOutput) {
            AFragmentParameter* target = nullptr;
            if (stage == eVertexShader && mLanguage == N().GLSL)
                target = output;
            else if (output->ConnectionCount() > 0)
                target = output->Connection(output->ConnectionCount() - 1);
            if (target) {
                if (const char* prefix = StageOutputPrefix(stage, target)) text.Add(prefix);
                EmitNameAsVariable(target->Type(), stage, target, true, text, errors);
            } else {
                errors.Add("stage output without connection in fragment call\r\n");
            }
        } else {
            if (varType == eVarNewLocal || varType == eVarNewStructLocal) EmitType(output, text, errors);
            EmitNameAsVariable(output->Type(), stage, output, false, text, errors);
        }
        text.Add(varType != eVarNewLocal && output->IsIterated() ? " += " : " = ");
    }
    ABaseImplementation* any = nullptr;
    SourceImplementation* impl = ImplementationFor(output->Parent(), &any);
    if (any && !impl) return;
    if (impl && impl->FunctionName()) {
        const EFragmentType kind = output->Parent()->FragmentType();
        if ((stage == eVertexShader || stage == eGeometryShader || stage == eDomainShader) &&
            (kind == eFragmentInterpolant || kind == eFragmentGeomInterpolant))
            text.Add("i");
        text.Add(impl->FunctionName());
    }
    text.Add("( ");
}

void BaseSourceGenerator::EmitBeginAssignmentCall(EVarType varType, EShaderType stage, AFragmentParameter* p,
                                                  StringBuilderA& text, StringBuilderA& errors) {
    if (!p) {
        errors.Add("missing parameter in assignment\r\n");
        return;
    }
    text.Add("    ");
    if (varType == eVarStageOutput) {
        if (const char* prefix = StageOutputPrefix(stage, p)) text.Add(prefix);
        EmitNameAsVariable(p->Type(), stage, p, true, text, errors);
    } else {
        if (varType == eVarNewLocal || varType == eVarNewStructLocal) EmitType(p, text, errors);
        EmitNameAsVariable(p->Type(), stage, p, false, text, errors);
    }
    text.Add(" = ");
    text.Add("( ");
}

void BaseSourceGenerator::EmitEndFunctionCall(OutParameter*, StringBuilderA& text) { text.Add(" ); \r\n"); }

}  // namespace VRX::Devices
