// The GLSL source generator: the block form of the core-profile device's
// effect language. Stage values travel in "attribute" blocks, each stage is
// a "GLSLShader" block with a parameterless main, and built-in variables
// stand where HLSL has system-value semantics.

#include <cstring>
#include <string>
#include <unordered_map>

#include "ShaderGenNames.h"
#include "vrx/devices/fragments/FragmentGraph.h"
#include "vrx/devices/fragments/FragmentInputs.h"
#include "vrx/devices/shadergen/SourceGenerator.h"

using namespace VRX::Objects;

namespace VRX::Devices {

using ShaderGen::N;
using T = AParameter::EType;

namespace {

void AddName(StringBuilderA& text, UString* name) { ShaderGen::AddWide(text, name); }

void AddArray(StringBuilderA& text, AParameter* p) {
    if (p->ArraySize() == 0) return;
    text.Add("[");
    text.Add(p->ArraySize());
    text.Add("]");
}

// Whether an int member of a structure is written "flat".
bool FlatInt(EShaderType stage, bool systemValuesLast) {
    switch (stage) {
        case eVertexShader: return !systemValuesLast;
        case eGeometryShader: return true;
        case ePixelShader:
        case eHullShader: return systemValuesLast;
        case eDomainShader: return !systemValuesLast;
        default: return false;
    }
}

}  // namespace

UString* GLSLSourceGenerator::InterfaceID() {
    static UString* const id = Intern(L"GLSLSourceGenerator");
    return id;
}

IBaseInterface* GLSLSourceGenerator::GetInterface(UString* id) {
    if (id == InterfaceID()) return static_cast<ARefCounted*>(this);
    return BaseSourceGenerator::GetInterface(id);
}

// ---------------------------------------------------------------- types and values

void GLSLSourceGenerator::EmitType(AFragmentParameter* p, StringBuilderA& text, StringBuilderA& errors) {
    if (!p) {
        errors.Add("missing parameter in emit type\r\n");
        return;
    }
    static const char* const kStages[6] = {nullptr, "vertex ", "geometry ", "tesseval ", "tesscontrol ", "pixel "};
    if (p->Stage() >= 1 && p->Stage() <= 5) text.Add(kStages[p->Stage()]);
    switch (p->Type()) {
        case T::Float2: text.Add("vec2 "); break;
        case T::Float3:
        case T::Color: text.Add("vec3 "); break;
        case T::Float4:
        case T::ColorAlpha:
        case T::Box2: text.Add("vec4 "); break;
        case T::Float4x4:
        case T::Float4x4ColumnMajor: text.Add("mat4 "); break;
        case T::Texture1: text.Add("texture1D "); break;
        case T::Texture2: text.Add("texture2D "); break;
        case T::Texture3: text.Add("texture3D "); break;
        case T::TextureCube: text.Add("textureCube "); break;
        case T::Sampler: {
            static const char* const kKinds[4] = {"sampler1D ", "sampler2D ", "sampler3D ", "samplerCube "};
            if (InParameter* texture = SamplerTexture(p)) text.Add(kKinds[texture->Type() - T::Texture1]);
            break;
        }
        case T::BufferRWByteAddress: text.Add("vec4 RWByteAddressBuffer; //placeholder uniform "); break;
        case T::BufferRWStructured: text.Add("vec4 RWStructuredBuffer; //placeholder uniform "); break;
        case T::BufferStructured: text.Add("vec4 StructuredBuffer_; //placeholder. IT SHOULD NOT BE a uniform"); break;
        default: BaseSourceGenerator::EmitType(p, text, errors); break;
    }
}

void GLSLSourceGenerator::EmitValue(AFragmentParameter* p, StringBuilderA& text, StringBuilderA& errors) {
    if (!p) {
        errors.Add("missing parameter in emit value\r\n");
        return;
    }
    auto vec = [&](const char* head, const float* c, int n) {
        text.Add(head);
        for (int i = 0; i < n; ++i) {
            if (i) text.Add(", ");
            text.Add(c ? c[i] : 0.0f);
        }
        text.Add(" )");
    };
    switch (p->Type()) {
        case T::Float2: vec("vec2( ", p->AsFloat2() ? &p->AsFloat2()->x : nullptr, 2); break;
        case T::Float3:
        case T::Color: vec("vec3( ", p->AsFloat3() ? &p->AsFloat3()->x : nullptr, 3); break;
        case T::Float4:
        case T::ColorAlpha: vec("vec4( ", p->AsFloat4() ? &p->AsFloat4()->x : nullptr, 4); break;
        case T::Box2: {
            const _Box2* box = p->AsBox2();
            float c[4] = {0, 0, 0, 0};
            if (box) {
                static_assert(sizeof(_Box2) == 4 * sizeof(float), "a box is four floats");
                std::memcpy(c, box, sizeof c);
            }
            vec("vec4( ", c, 4);
            break;
        }
        case T::Struct:
        case T::Bool:
        case T::Int:
        case T::Float:
        case T::Texture1:
        case T::Texture2:
        case T::Texture3:
        case T::TextureCube:
        case T::Sampler:
        case T::Int2:
        case T::Int3:
        case T::Int4: BaseSourceGenerator::EmitValue(p, text, errors); break;
        default: errors.Add("bad parameter type in emit value\r\n"); break;
    }
}

void GLSLSourceGenerator::EmitParameterDeclInit(AFragmentParameter* p, UStringA* prefix, UStringA* suffix,
                                                StringBuilderA& text, StringBuilderA& errors) {
    EmitParameterDecl(p, prefix, nullptr, suffix, text, errors);
    if (!p) return;
    const ShaderGen::Names& n = N();
    if (UString* semantic = p->Semantic()) {
        text.Add(" : ");
        if (semantic == n.TANGENT)
            text.Add("TEXCOORD6");
        else if (semantic == n.BINORMAL || semantic == n.BITANGENT)
            text.Add("TEXCOORD7");
        else
            text.Add(semantic);
        if (p->Type() != T::Sampler) {
            text.Add("; \r\n");
            return;
        }
    } else {
        const T type = p->Type();
        if (type == T::Float4x4 || type == T::Float4x4ColumnMajor || type == T::Struct || p->ArraySize() != 0 ||
            (p->IsTextureType() && !p->StructName())) {
            text.Add("; \r\n");
            return;
        }
    }
    text.Add("=");
    if (prefix)
        BaseSourceGenerator::EmitValue(p, text, errors);
    else
        EmitValue(p, text, errors);
    text.Add("; \r\n");
}

void GLSLSourceGenerator::CheckForType(T wanted, AFragmentParameter* p, StringBuilderA& text) {
    if (!p || p->Type() == wanted) return;
    const std::string t = text.Text() ? text.Text() : "";
    const T have = p->Type();
    std::string out;
    if (wanted == T::Float4 && have == T::Float3)
        out = "vec4(" + t + ",0.0) ";
    else if (wanted == T::Float4 && have == T::Float2)
        out = "vec4(" + t + ".x," + t + ".y,0.0,0.0) ";
    else if (wanted == T::Float4 && have == T::Float)
        out = "vec4(" + t + ",0.0,0.0,0.0) ";
    else if (wanted == T::Float3 && have == T::Float4)
        out = t + ".xyz ";
    else if (wanted == T::Float3 && have == T::Float2)
        out = "vec3(" + t + ".x," + t + ".y,0.0) ";
    else if (wanted == T::Float3 && have == T::Float)
        out = "vec3(" + t + ",0.0,0.0) ";
    else if (wanted == T::Float2 && (have == T::Float3 || have == T::Float4))
        out = t + ".xy ";
    else if (wanted == T::Float2 && have == T::Float)
        out = "vec2(" + t + ",0.0) ";
    else
        return;
    text.Clear();
    text.Add(out.c_str());
}

UString* GLSLSourceGenerator::ConvertName(EShaderType stage, UString* name) {
    if (stage != eDomainShader || !name) return name;
    if (UString* real = FragmentInputs::FindRealInputNameByDomainName(name)) return real;
    static const std::unordered_map<UString*, UString*> kTable = [] {
        std::unordered_map<UString*, UString*> table;
        auto map = [&](std::initializer_list<const wchar_t*> from, const wchar_t* to) {
            for (const wchar_t* f : from) table[Intern(f)] = Intern(to);
        };
        map({L"Pb", L"Pq"}, L"Pw");
        map({L"Nb", L"Nq"}, L"Nw");
        map({L"Tb", L"Tq"}, L"Tw");
        map({L"Bb", L"Bq"}, L"Bw");
        map({L"Vb", L"Vq", L"VbPm"}, L"Vw");
        map({L"VbLocal", L"VqLocal"}, L"VwLocal");
        map({L"Pmb", L"Pmq"}, L"Pm");
        map({L"U0b", L"U0q", L"U0bCompute"}, L"U0");
        for (int d = 1; d < 8; ++d) {
            const std::wstring u = L"U" + std::to_wstring(d);
            map({(u + L"b").c_str(), (u + L"q").c_str()}, u.c_str());
        }
        map({L"C_4Fb", L"C_4Fq"}, L"C_4F");
        map({L"C_DWb", L"C_DWq"}, L"C_DW");
        return table;
    }();
    auto found = kTable.find(name);
    return found == kTable.end() ? name : found->second;
}

// ---------------------------------------------------------------- names and arguments

void GLSLSourceGenerator::EmitNameAsVariable(T wanted, EShaderType stage, AFragmentParameter* p, bool member,
                                             StringBuilderA& text, StringBuilderA& errors) {
    if (!p) {
        errors.Add("missing parameter in variable name\r\n");
        return;
    }
    const ShaderGen::Names& n = N();
    AFragment* s = StructureOf(p, member);
    if (stage == eVertexShader && !s && p->Name() == n.multiDrawID) {
        text.Add(" gl_DrawIDARB");
        return;
    }
    if (s && (s->Name() == n.vertOutS || s->Name() == n.hullOutS || s->Name() == n.domainOutS ||
              s->Name() == n.geometryOutS)) {
        if (p->Semantic() == n.SV_Position) {
            text.Add("  gl_Position");
        } else if (p->Semantic() == n.SV_Depth) {
            text.Add("  gl_FragDepth");
        } else {
            StringBuilderA name;
            AddName(name, ConvertName(stage, p->Name()));
            CheckForType(wanted, p, name);
            text.Add(name);
        }
        return;
    }
    BaseSourceGenerator::EmitNameAsVariable(wanted, stage, p, member, text, errors);
}

bool GLSLSourceGenerator::EmitParameter(SShaderDesc& desc, InParameter* input, StringBuilderA& text,
                                        StringBuilderA& errors) {
    if (!input) {
        errors.Add("missing input in argument\r\n");
        return false;
    }
    if (input->IsTextureType()) return false;
    const ShaderGen::Names& n = N();
    const EShaderType stage = desc.mType;
    InParameter* traced = input->Connection() ? input : TraceGraphInput(input, true);
    OutParameter* source = traced->Connection();
    if (source) {
        EmitSourceArgument(desc, input, source, text, errors);
        return true;
    }
    if (input->Type() == T::Undefined) {
        EmitValue(input, text, errors);
        return true;
    }
    if (stage != eGeometryShader) {
        AddName(text, traced->Name());
        return true;
    }
    if (traced->Name() == n.inputs) return false;
    if (traced->Semantic() == n.SV_PrimitiveID) {
        text.Add("gl_PrimitiveIDIn");
        return true;
    }
    if (UseInputStructures() && desc.mInputs.IndexOfName(traced->Name()) >= 0 && traced->Type() != T::Struct &&
        traced->ArraySize() == 0 && !IsPerInvocationSystemVar(traced, stage) && desc.mRoots &&
        desc.mRoots->Count() > 1) {
        if (auto* second = dynamic_cast<AFragmentParameter*>(desc.mRoots->At(1))) {
            EmitNameAsVariable(second->Type(), eGeometryShader, second, false, text, errors);
            text.Add("[i].");
        }
    }
    AddName(text, traced->Name());
    return true;
}

// ---------------------------------------------------------------- stage frame

void GLSLSourceGenerator::EmitHeader(SShaderDesc& desc, char* banner, StringBuilderA& text) {
    BaseSourceGenerator::EmitHeader(desc, banner, text);
    if (desc.mType == eVertexShader) text.Add(desc.mGlobalSource);
    text.Add("\r\nGLSLShader ");
    if (desc.mShaderName)
        text.Add(desc.mShaderName);
    else
        desc.mErrors.Add("missing shader name in header\r\n");
    text.Add("\r\n{\r\n");
}

void GLSLSourceGenerator::EmitFooter(SShaderDesc&, char* banner, StringBuilderA& text) {
    text.Add("}\r\n");
    if (!banner) return;
    text.Add("\r\n/*//////////  \r\n// ");
    text.Add(banner);
    text.Add("\r\n//*/ \r\n");
}

void GLSLSourceGenerator::EmitSubroutines(SShaderDesc& desc, StringBuilderA& text) {
    BaseSourceGenerator::EmitSubroutines(desc, text);
}

// ---------------------------------------------------------------- structures

ShadeFragment* GLSLSourceGenerator::EmitStructure(SShaderDesc& desc, UStringA* name, AParameterSet& members,
                                                  bool emitSemantics, bool, bool createFragment,
                                                  bool systemValuesLast, bool unpack, StringBuilderA& text,
                                                  StringBuilderA& errors) {
    if (!name) {
        errors.Add("missing structure name in emit structure\r\n");
        return nullptr;
    }
    const ShaderGen::Names& n = N();
    const EShaderType stage = desc.mType;
    StringBuilderA scratch;
    scratch.Add(unpack ? "\r\nstruct " : "\r\nattribute ");
    scratch.Add(name);
    scratch.Add("\r\n{\r\n");
    ShadeFragment* f = nullptr;
    if (createFragment) {
        const float v = LanguageVersion();
        f = ShaderGen::MakePlumbingFragment(name, v > 3.0f ? 50 : v > 2.0f ? 40 : 30, unpack);
    }
    if (systemValuesLast) ShaderGen::MoveSystemValuesLast(*this, members);
    if (systemValuesLast || createFragment) {
        scratch.Add("    // ");
        scratch.Add(name);
        scratch.Add("\r\n");
    } else {
        scratch.Add("struct ");
        scratch.Add(name);
        scratch.Add(" \r\n{ \r\n");
    }
    const bool vertOut = std::string(name->Text()) == "vertOutS";
    int texcoords = 0;
    int colors = 0;
    for (int i = 0; i < members.Count(); ++i) {
        auto* m = dynamic_cast<AFragmentParameter*>(members.At(i));
        if (!m) {
            errors.Add("structure member is no fragment parameter\r\n");
            continue;
        }
        if (m->StructName() != name) {
            if (!IsSystemVar(m)) {
                const bool carriedByPosition =
                    m->Semantic() == n.SV_Position && (stage != eVertexShader || vertOut);
                if (!carriedByPosition) {
                    if (emitSemantics && m->Type() == T::Int && FlatInt(stage, systemValuesLast)) scratch.Add("flat ");
                    EmitType(m, scratch, errors);
                    AddName(scratch, unpack ? m->Name() : ConvertName(stage, m->Name()));
                    AddArray(scratch, m);
                    if (m->Semantic() && emitSemantics) {
                        scratch.Add(" : ");
                        ShaderGen::AddMappedSemantic(scratch, m->Semantic(), texcoords, colors, false);
                    }
                    scratch.Add("; \r\n");
                }
            } else if (systemValuesLast && m->Semantic() != n.SV_FACE && m->Semantic() != n.SV_IsFrontFace &&
                       !IsPerInvocationSystemVar(m, stage)) {
                EmitType(m, scratch, errors);
                AddName(scratch, m->Name());
                AddArray(scratch, m);
                if (m->Semantic() && emitSemantics) {
                    scratch.Add(" : ");
                    scratch.Add(m->Semantic());
                }
                scratch.Add("; \r\n");
            }
        }
        if (f) ShaderGen::AddPlumbingMember(f, m, unpack);
    }
    if (!systemValuesLast && !createFragment) scratch.Add("}; \r\n ");
    scratch.Add(createFragment && unpack ? "};\r\n\r\n" : "}\r\n\r\n");
    if (f) ShaderGen::AddPlumbingImplementation(f, *this, name, nullptr, scratch);
    if (stage == ePixelShader) {
        scratch.Add("attribute ");
        scratch.Add("fragOutS");
        scratch.Add("\r\n{\r\n");
        scratch.Add("    vec4 ");
        scratch.Add("ColorOut");
        OutParameter* root =
            desc.mRoots && desc.mRoots->Count() > 0 ? dynamic_cast<OutParameter*>(desc.mRoots->At(0)) : nullptr;
        AFragment* rootFragment = root ? root->Parent() : nullptr;
        if (rootFragment && rootFragment->FragmentType() == eFragmentStructure && rootFragment->InputCount() > 1) {
            scratch.Add("[");
            scratch.Add(rootFragment->InputCount());
            scratch.Add("]");
        }
        scratch.Add(";\r\n}\r\n\r\n");
    }
    if (stage == eGeometryShader && systemValuesLast) EmitGeometrySupport(desc, name, members, scratch, errors);
    text.Add(scratch);
    return f;
}

void GLSLSourceGenerator::EmitGeometrySupport(SShaderDesc& desc, UStringA* name, AParameterSet& members,
                                              StringBuilderA& scratch, StringBuilderA& errors) {
    const ShaderGen::Names& n = N();
    scratch.Add("GLSLShader GEO_ShaderIOHelpersDeclaration {\r\n#geometryshader\r\n");
    if (AParameter* inputs = desc.mInputs[n.inputs]) {
        const unsigned size = inputs->ArraySize();
        if (size == 3)
            scratch.Add("layout (triangles) in;\r\n");
        else if (size == 2)
            scratch.Add("layout (lines) in; \r\n");
        else if (size == 1)
            scratch.Add("layout (points) in; \r\n");
    }
    const int roots = desc.mRoots ? desc.mRoots->Count() : 0;
    if (roots < 2) {
        AParameter* root = roots > 0 ? desc.mRoots->At(0) : nullptr;
        const char* head = nullptr;
        if (root && root->Type() == T::TriStream) head = " layout(triangle_strip, max_vertices = ";
        if (root && root->Type() == T::LineStream) head = " layout(line_strip, max_vertices = ";
        if (root && root->Type() == T::PointStream) head = " layout(points, max_vertices = ";
        if (head) {
            scratch.Add(head);
            scratch.Add(root->ArraySize());
            scratch.Add(") out; \r\n");
        }
    } else if (auto* second = dynamic_cast<AFragmentParameter*>(desc.mRoots->At(1))) {
        UString* d = second->Description();
        if (d == n.point)
            scratch.Add("layout(points, max_vertices = ");
        else if (d == n.line)
            scratch.Add("layout(line_strip, max_vertices = ");
        else
            scratch.Add("layout(triangle_strip, max_vertices = ");
        scratch.Add(second->ArraySize());
        scratch.Add(") out; \r\n");
    }
    StringBuilderA structure, copy, emit;
    structure.Add("struct GEO_OUT_struct {\r\n");
    copy.Add("GEO_OUT_struct copyFromGEO_IN( int GEO_index ) {\r\nGEO_OUT_struct outS;\r\n");
    emit.Add("void EmitGeoStruct( GEO_OUT_struct outS ) {\r\n");
    for (int i = 0; i < members.Count(); ++i) {
        auto* m = dynamic_cast<AFragmentParameter*>(members.At(i));
        if (!m || m->StructName() == name || IsSystemVar(m)) continue;
        if (m->Semantic() == n.SV_Position) {
            structure.Add("vec4 Pc;\r\n");
            copy.Add("outS.Pc = gl_in[GEO_index].gl_Position;\r\n");
            emit.Add("gl_Position = outS.Pc;\r\n");
            continue;
        }
        EmitType(m, structure, errors);
        AddName(structure, m->Name());
        AddArray(structure, m);
        structure.Add(";\r\n");
        const unsigned count = m->ArraySize();
        if (count == 0) {
            copy.Add("outS.");
            AddName(copy, m->Name());
            copy.Add(" = GEO_IN[GEO_index].");
            AddName(copy, m->Name());
            copy.Add("; \r\n");
            if (!m->Flag(AParameter::kRequirementOnly) && !m->IsGeometryShaderParam()) {
                emit.Add("GEO_OUT.");
                AddName(emit, m->Name());
                emit.Add(" = outS.");
                AddName(emit, m->Name());
                emit.Add("; \r\n");
            }
            continue;
        }
        for (unsigned j = 0; j < count; ++j) {
            copy.Add("outS.");
            AddName(copy, m->Name());
            copy.Add("[");
            copy.Add(j);
            copy.Add("] = GEO_IN[GEO_index].");
            AddName(copy, m->Name());
            copy.Add("[");
            copy.Add(j);
            copy.Add("]; \r\n");
            emit.Add("GEO_OUT.");
            AddName(emit, m->Name());
            emit.Add("[");
            emit.Add(j);
            emit.Add("] = outS.");
            AddName(emit, m->Name());
            emit.Add("[");
            emit.Add(j);
            emit.Add("]; \r\n");
        }
    }
    structure.Add("};\r\n");
    copy.Add("return outS;\r\n}\r\n");
    emit.Add("EmitVertex();\r\n}\r\n");
    scratch.Add(structure);
    scratch.Add(copy);
    if (roots == 1) scratch.Add(emit);
    scratch.Add("#endshader\r\n}\r\n");
}

void GLSLSourceGenerator::EmitInputs(SShaderDesc& desc, EShaderType stage, bool withSemantics,
                                     StringBuilderA& text) {
    if (!UseInputStructures()) {
        BaseSourceGenerator::EmitInputs(desc, stage, withSemantics, text);
        return;
    }
    const ShaderGen::Names& n = N();
    AParameterSet& inputs = desc.mInputs;
    if (stage == eGeometryShader) {
        bool first = true;
        for (int i = 0; i < inputs.Count(); ++i) {
            auto* p = dynamic_cast<InParameter*>(inputs.At(i));
            if (!p || p->Flag(AParameter::kRequirementOnly) || p->Name() == n.inputs) continue;
            if (!first) text.Add(", ");
            first = false;
            EmitType(p, text, desc.mErrors);
            AddName(text, p->Name());
        }
        return;
    }
    if (desc.mType == eHullShader || desc.mType == eDomainShader || desc.mType == eHullConstantShader) {
        for (int i = 0; i < inputs.Count(); ++i) {
            auto* p = dynamic_cast<InParameter*>(inputs.At(i));
            if (!p || p->Flag(AParameter::kRequirementOnly)) continue;
            UString* s = p->Semantic();
            if (withSemantics && s && s->Length() > 0 && s != n.SV_PATCH) {
                text.Add(" : ");
                text.Add(s);
            }
        }
    }
}

void GLSLSourceGenerator::EmitBeginShaderFunction(SShaderDesc&, EShaderType stage, OutParameter*, UStringA*,
                                                  StringBuilderA& text) {
    switch (stage) {
        case eVertexShader:
            text.Add("void ");
            text.Add("main");
            text.Add("(");
            text.Add(") \r\n { \r\n");
            break;
        case eGeometryShader:
        case eHullShader:
        case eDomainShader:
            text.Add("void ");
            text.Add("main");
            text.Add("(");
            text.Add(" ) \r\n { \r\n");
            break;
        case ePixelShader:
            text.Add("void ");
            text.Add("main");
            text.Add("(");
            text.Add(")");
            text.Add("\r\n{ \r\n");
            break;
        default: break;
    }
}

void GLSLSourceGenerator::EmitEndShaderFunction(EShaderType stage, OutParameter* root, StringBuilderA& text,
                                                StringBuilderA& errors) {
    switch (stage) {
        case eGeometryShader:
            if (root && root->Name() == N().geometryOutS) text.Add("        EmitVertex();\r\n    } \r\n EndPrimitive();");
            text.Add(" \r\n } \r\n");
            return;
        case eVertexShader: text.Add(" \r\n } \r\n"); return;
        case ePixelShader: {
            text.Add("\r\n");
            if (!root) {
                errors.Add("missing root in entry function\r\n");
                text.Add("} \r\n");
                return;
            }
            AFragment* f = root->Parent();
            if (f && f->FragmentType() == eFragmentStructure && f->InputCount() > 1) {
                for (int i = 0; i < f->InputCount(); ++i) {
                    text.Add("ColorOut");
                    text.Add("[");
                    text.Add(i);
                    text.Add("]");
                    text.Add(" = ");
                    EmitNameAsVariable(root->Type(), ePixelShader, root, false, text, errors);
                    text.Add(".");
                    AddName(text, f->Input(i)->Name());
                    text.Add(";\r\n");
                }
            } else {
                text.Add("ColorOut");
                text.Add(" = ");
                EmitNameAsVariable(root->Type(), ePixelShader, root, false, text, errors);
                text.Add(";\r\n");
            }
            text.Add("} \r\n");
            return;
        }
        default:
            text.Add("\r\n");
            text.Add("} \r\n");
            return;
    }
}

}  // namespace VRX::Devices
