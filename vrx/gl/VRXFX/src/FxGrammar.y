%code requires {
// Grammar of the effect language. The reduction actions build the effect
// directly; there is no syntax tree.
#include <vector>

#include "vrx/gl/VRXFX/ParseContext.h"

namespace VRX::Devices::VRXFX {
class SamplerState;
}

struct ShaderList {
    std::vector<VRX::Devices::VRXFX::VRXShaderBlock*> blocks;
    bool braced = false;
};
struct ValueAssignment {
    FloatLists* floats = nullptr;
    IntLists* ints = nullptr;
    BoolLists* bools = nullptr;
    VRX::Devices::VRXFX::SamplerState* sampler = nullptr;
};
struct DeclSuffix {
    int arraySize = 0;
    bool hasArraySize = false;
    char* semantic = nullptr;
    ValueAssignment* value = nullptr;
};
struct InstanceSuffix {
    int arraySize = 0;
    char* semantic = nullptr;
    char* instanceName = nullptr;
};
struct UniformQualifiers {
    int kind;
    int scope;
    int precision;
    unsigned memoryQualifiers;
};
struct AttributeQualifiers {
    bool flat;
    int precision;
};
struct TypeSpec {
    int type;
    char* structName;
};
struct BlockDecl {
    int in;
    char* name;
    char* instance;
};
}

%define api.pure full
%define api.prefix {FxParser}
%define parse.error custom
%define parse.lac full
%expect 8
%locations
%parse-param {VRXFXParser_t* ctx}
%lex-param {VRXFXParser_t* ctx}

%union {
    int ival;
    float fval;
    unsigned uval;
    char* sval;
    std::vector<float>* flist;
    std::vector<int>* ilist;
    std::vector<unsigned>* blist;
    FloatLists* fvl;
    IntLists* ivl;
    BoolLists* bvl;
    VRX::Devices::VRXFX::SamplerState* sstate;
    ShaderList* shlist;
    ValueAssignment* va;
    DeclSuffix* decl;
    InstanceSuffix* inst;
    UniformQualifiers uq;
    AttributeQualifiers aq;
    TypeSpec ts;
    BlockDecl bd;
}

%code {
#include <cmath>
#include <cstring>
#include <string>

#include "glslopt/glslopt.h"
#include "vrx/gl/VRXFX/Annotation.h"
#include "vrx/gl/VRXFX/Pass.h"
#include "vrx/gl/VRXFX/SamplerState.h"
#include "vrx/gl/VRXFX/Technique.h"
#include "vrx/gl/VRXFX/Uniform.h"
#include "vrx/gl/VRXFX/VRXEffect.h"

using namespace VRX::Devices::VRXFX;

int FxParserlex(FXPARSERSTYPE* lval, FXPARSERLTYPE* lloc, void* scanner);

namespace {

int FxParserlex(FXPARSERSTYPE* lval, FXPARSERLTYPE* lloc, VRXFXParser_t* ctx) {
    return ::FxParserlex(lval, lloc, ctx->scanner);
}

void Release(char* text) { ralloc_free(text); }

void NewPending(VRXFXParser_t* ctx) {
    delete ctx->pendingAnnotations;
    ctx->pendingAnnotations = nullptr;
}

FXAnnotation* TakePending(VRXFXParser_t* ctx) {
    FXAnnotation* a = ctx->pendingAnnotations;
    ctx->pendingAnnotations = nullptr;
    return a;
}

void DeleteLists(FloatLists* l) {
    if (!l) return;
    for (auto* row : *l) delete row;
    delete l;
}
void DeleteLists(IntLists* l) {
    if (!l) return;
    for (auto* row : *l) delete row;
    delete l;
}
void DeleteLists(BoolLists* l) {
    if (!l) return;
    for (auto* row : *l) delete row;
    delete l;
}

void DeleteValue(ValueAssignment* v) {
    if (!v) return;
    DeleteLists(v->floats);
    DeleteLists(v->ints);
    DeleteLists(v->bools);
    delete v->sampler;
    delete v;
}

void DeleteSuffix(DeclSuffix* s) {
    if (!s) return;
    Release(s->semantic);
    DeleteValue(s->value);
    delete s;
}

DeclSuffix* Suffix(int arraySize, bool hasArraySize, char* semantic, ValueAssignment* value) {
    auto* s = new DeclSuffix;
    s->arraySize = arraySize;
    s->hasArraySize = hasArraySize;
    s->semantic = semantic;
    s->value = value;
    return s;
}

InstanceSuffix* Instance(char* name, int arraySize, char* semantic) {
    auto* s = new InstanceSuffix;
    s->instanceName = name;
    s->arraySize = arraySize;
    s->semantic = semantic;
    return s;
}

void AddAnnotation(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, AnnotationType kind, char* name, const void* value) {
    if (!ctx->pendingAnnotations) ctx->pendingAnnotations = new FXAnnotation;
    if (!ctx->pendingAnnotations->Add(kind, name, value)) {
        if (kind == kAnnotationString) {
            FxParsererror(loc, ctx, "C031 bad annotation (duplicated?) in object %s", name);
        } else {
            FxParsererror(loc, ctx, "C031 bad annotation (duplicated?) in object %s!", name);
        }
    }
    Release(name);
}

float IntToBoolWarning(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int v) {
    if (v != 0 && v != 1) FxParsererror(loc, ctx, "%s", "   W Warning : truncation of int to bool");
    return v != 0;
}

unsigned FloatToBool(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, float v) {
    if (v != 0.0f && v != 1.0f) FxParsererror(loc, ctx, "%s", "    Warning : truncation of float to bool");
    return v != 0.0f;
}

int FloatToInt(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, float v) {
    if (std::trunc(v) != v) FxParsererror(loc, ctx, "%s", "    Warning : truncation of float to int");
    return SaturatingInt(v);
}

float Power(double a, double b) {
    const double r = std::pow(a, b);
    if (r > 3.4028234663852886e38) return HUGE_VALF;
    if (r < -3.4028234663852886e38) return -HUGE_VALF;
    return float(r);
}

int Wrap(uint32_t v) { return int(v); }

size_t ListCount(const ValueAssignment* v) {
    if (!v) return 0;
    if (v->floats) return v->floats->size();
    if (v->ints) return v->ints->size();
    if (v->bools) return v->bools->size();
    return 0;
}

// Checks an explicit or unsized array size; false (reported) when refused.
bool ResolveArraySize(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, const DeclSuffix* s, const char* name,
                      size_t valueCount, int& size) {
    size = 0;
    if (!s->hasArraySize) return true;
    if (s->arraySize == -1) {
        if (valueCount == 0) {
            FxParsererror(loc, ctx, "array %s has no size and no value to take it from", name);
            return false;
        }
        if (valueCount > size_t(kMaxArraySize)) {
            FxParsererror(loc, ctx, "array size %zu of %s is out of range (1 to %d)", valueCount, name, kMaxArraySize);
            return false;
        }
        size = int(valueCount);
        return true;
    }
    if (s->arraySize < 1 || s->arraySize > kMaxArraySize) {
        FxParsererror(loc, ctx, "array size %d of %s is out of range (1 to %d)", s->arraySize, name, kMaxArraySize);
        return false;
    }
    size = s->arraySize;
    return true;
}

unsigned SamplerTarget(int type, unsigned current) {
    switch (type) {
        case IUniform::kSampler1D: return 0x0DE0;
        case IUniform::kSampler2D: return 0x0DE1;
        case IUniform::kSampler2DMS: return 0x9100;
        case IUniform::kSamplerBuffer: return 0x8C2A;
        case IUniform::kSampler3D: return 0x806F;
        case IUniform::kSamplerCube: return 0x8513;
        default: return current;
    }
}

void DeclareUniform(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, const UniformQualifiers& q, const TypeSpec& t,
                    char* name, DeclSuffix* s) {
    VRXEffect* fx = ctx->effect;
    const int type = t.type;
    ValueAssignment* va = s->value;
    if (type == IUniform::kStructure && t.structName && !fx->FindType(t.structName)) {
        FxParsererror(loc, ctx, "C034 unknown object type %s", t.structName);
    }
    if (q.memoryQualifiers) FxParsererror(loc, ctx, "%s", "C066 Memory qualifier not allowed on uniform declarations");
    ctx->memoryQualifiers = 0;
    int arraySize = 0;
    size_t valueCount = ListCount(va);
    // An unsized scalar array written as one list takes one element per value.
    if (s->hasArraySize && s->arraySize == -1 && valueCount == 1 && TypeComponents(type) == 1) {
        if (va->floats) valueCount = va->floats->front()->size();
        if (va->ints) valueCount = va->ints->front()->size();
        if (va->bools) valueCount = va->bools->front()->size();
    }
    if (ResolveArraySize(loc, ctx, s, name, valueCount, arraySize)) {
        Uniform* u = fx->AddUniform(name, s->semantic, IUniform::Type(type), t.structName,
                                    IUniform::PrecisionType(q.precision), unsigned(arraySize), EUniformScope(q.scope));
        ctx->curUniform = u;
        bool stop = false;
        if (ctx->inConstantBuffer) {
            if (IsSamplerType(type)) FxParsererror(loc, ctx, "%s", "C053 samplers cannot be used on constant buffers");
            if (!ctx->curConstantBuffer) {
                stop = true;
            } else if (u) {
                ctx->curConstantBuffer->AddUniform(u);
                u->SetCBName(ctx->curConstantBuffer->Name());
            }
        }
        if (!stop) {
            if (!u) {
                FxParsererror(loc, ctx, "C036 multiple declaration of uniform %s", name);
                NewPending(ctx);
            } else {
                u->SetAnnotations(TakePending(ctx));
            }
            if (IsSamplerType(type)) {
                if (!va || !va->sampler) {
                    FxParsererror(loc, ctx, "%s", "C046 missing ';' in sampler definition");
                } else if (u) {
                    SamplerState* ss = va->sampler;
                    va->sampler = nullptr;
                    ss->SetName(name);
                    u->Runtime()->SetSamplerState(ss);
                    if (ss->GetTextureHash() == 0) {
                        FxParsererror(loc, ctx, "C037 no texture object found in sampler uniform %s", name);
                    } else if (Uniform* tex = fx->FindUniform(ss->GetTextureHash()); !tex) {
                        FxParsererror(loc, ctx, "C038 unknown texture object %s in sampler %s ", ss->GetTextureName(),
                                      name);
                    } else {
                        ss->SetTarget(SamplerTarget(type, ss->GetTarget()));
                        if (!ss->SetTextureObj(tex->Runtime()->TextureRecords())) {
                            FxParsererror(loc, ctx, "C039 texture %s and sampler %s have different target types",
                                          ss->GetTextureName(), name);
                        }
                    }
                }
            } else if (va && ListCount(va)) {
                const int rows = arraySize < 1 ? int(ListCount(va)) : arraySize;
                const int comps = TypeComponents(type);
                if (type >= IUniform::kFloat && type <= IUniform::kFloat4) {
                    float* v = va->floats  ? flattenFVecList(loc, ctx, rows, comps, va->floats)
                               : va->ints ? flattenFVecList(loc, ctx, rows, comps, va->ints)
                                          : flattenFVecList(loc, ctx, rows, comps, va->bools);
                    if (v && u) u->SetValuefv(v, unsigned(comps), unsigned(rows));
                    delete[] v;
                } else if (type >= IUniform::kInt && type <= IUniform::kInt4) {
                    int* v = va->ints     ? flattenIVecList(loc, ctx, rows, comps, va->ints)
                             : va->floats ? flattenIVecList(loc, ctx, rows, comps, va->floats)
                                          : flattenIVecList(loc, ctx, rows, comps, va->bools);
                    if (v && u) u->SetValueiv(v, unsigned(comps), unsigned(rows));
                    delete[] v;
                } else if (type >= IUniform::kBool && type <= IUniform::kBool4) {
                    unsigned* v = va->bools  ? flattenBVecList(loc, ctx, rows, comps, va->bools)
                                  : va->ints ? flattenBVecList(loc, ctx, rows, comps, va->ints)
                                             : flattenBVecList(loc, ctx, rows, comps, va->floats);
                    if (v && u) u->SetValuebv(v, unsigned(comps), unsigned(rows));
                    delete[] v;
                } else if (type >= IUniform::kMat2 && type <= IUniform::kMat4) {
                    float* v = va->floats  ? flattenMatList(loc, ctx, rows, comps, va->floats)
                               : va->ints ? flattenMatList(loc, ctx, rows, comps, va->ints)
                                          : flattenMatList(loc, ctx, rows, comps, va->bools);
                    if (v && u) u->SetValuefv(v, unsigned(comps), unsigned(rows));
                    delete[] v;
                }
            }
        }
    } else {
        NewPending(ctx);
    }
    ctx->curUniform = nullptr;
    DeleteSuffix(s);
    Release(t.structName);
    Release(name);
}

void DeclareAttribute(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, const AttributeQualifiers& q, const TypeSpec& t,
                      char* name, DeclSuffix* s) {
    const int type = t.type;
    if (s->value) FxParsererror(loc, ctx, "C040 bad attribute declaration in %s: attributes cannot be arrays", name);
    switch (type) {
        case 19: case 20: case 21: case 23: case 24: case 25: case 26: case 28: case 29: case 30: case 31:
            FxParsererror(loc, ctx, "C041 bad attribute declaration in %s: attributes cannot be samplers", name);
            break;
        default:
            break;
    }
    if (type == IUniform::kStructure) {
        FxParsererror(loc, ctx, "C045 bad attribute declaration in %s: type %s is unknown or a structure", name,
                      t.structName ? t.structName : "struct");
    }
    int arraySize = 0;
    if (ctx->curAttributeBlock && ResolveArraySize(loc, ctx, s, name, 0, arraySize)) {
        Attribute* a = ctx->curAttributeBlock->AddAttribute(name, s->semantic, IUniform::Type(type),
                                                            unsigned(arraySize), IUniform::PrecisionType(q.precision),
                                                            q.flat);
        if (!a) {
            FxParsererror(loc, ctx, "C042 multiple definitions of attribute %s", name);
        } else {
            a->SetAnnotations(TakePending(ctx));
        }
    }
    NewPending(ctx);
    DeleteSuffix(s);
    Release(t.structName);
    Release(name);
}

void DeclareField(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, const TypeSpec& t, char* name, DeclSuffix* s) {
    NewPending(ctx);
    const int type = t.type;
    switch (type) {
        case 19: case 20: case 21: case 23: case 24: case 25: case 26: case 28: case 29: case 30: case 31:
            FxParsererror(loc, ctx,
                          "C041 bad structure declaration in %s: structures cannot contain samplers or textures", name);
            break;
        default:
            break;
    }
    int arraySize = 0;
    if (ctx->curStructure && ResolveArraySize(loc, ctx, s, name, 0, arraySize)) {
        if (!ctx->curStructure->AddField(t.structName, name, IUniform::Type(type), arraySize)) {
            FxParsererror(loc, ctx, "C042 syntax error in structure declaration. Cannot create field %s", name);
        }
    }
    DeleteSuffix(s);
    Release(t.structName);
    Release(name);
}

void CheckRaster(VRXFXParser_t* ctx) {
    if (ctx->curRasterGroup) return;
    ctx->curRasterGroup = ctx->effect->AddStateGroupRaster(nullptr);
    if (ctx->curPass) ctx->curPass->SetGroupRaster(ctx->curRasterGroup);
}
void CheckCS(VRXFXParser_t* ctx) {
    if (ctx->curColorSampleGroup) return;
    ctx->curColorSampleGroup = ctx->effect->AddStateGroupCS(nullptr);
    if (ctx->curPass) ctx->curPass->SetGroupCS(ctx->curColorSampleGroup);
}
void CheckDST(VRXFXParser_t* ctx) {
    if (ctx->curDepthStencilGroup) return;
    ctx->curDepthStencilGroup = ctx->effect->AddStateGroupDST(nullptr);
    if (ctx->curPass) ctx->curPass->SetGroupDST(ctx->curDepthStencilGroup);
}

StateGroupRaster* R(VRXFXParser_t* ctx) {
    CheckRaster(ctx);
    return ctx->curRasterGroup;
}
StateGroupCS* C(VRXFXParser_t* ctx) {
    CheckCS(ctx);
    return ctx->curColorSampleGroup;
}
StateGroupDST* D(VRXFXParser_t* ctx) {
    CheckDST(ctx);
    return ctx->curDepthStencilGroup;
}
unsigned E(int token) { return getGLEnumValue(unsigned(token)); }

void NewTechnique(VRXFXParser_t* ctx, char* name) {
    ctx->curTechnique = ctx->effect->AddTechnique(name);
    Release(name);
}

void NewPass(VRXFXParser_t* ctx, const char* name) {
    // An unnamed pass is named after its place in the technique.
    std::string generated;
    if (!name && ctx->curTechnique) {
        generated = "Pass_" + std::to_string(ctx->curTechnique->PassCount());
        name = generated.c_str();
    }
    ctx->curPass = ctx->curTechnique ? ctx->curTechnique->AddPass(name) : nullptr;
}

void PassEnd(VRXFXParser_t* ctx) {
    ctx->curDepthStencilGroup = nullptr;
    ctx->curRasterGroup = nullptr;
    ctx->curColorSampleGroup = nullptr;
    lex_pop_state(ctx->scanner);
}

void ProgramAssignment(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int stage, BlockDecl first, BlockDecl* second,
                       ShaderList* list) {
    VRXEffect* fx = ctx->effect;
    const bool haveList = list && !list->blocks.empty();
    bool proceed = haveList;
    if (proceed && stage == kStageTessControl) {
        if (fx->PatchSize() == 0) {
            FxParsererror(loc, ctx, "%s", "C062 Patch size is required when using a tessellation control shader (patchsize).");
            proceed = false;
        } else {
            fx->SetUsesTessellation();
            if (ctx->curPass) ctx->curPass->SetOutputControlPoints(fx->PatchSize());
        }
    } else if (proceed && stage == kStageTessEval) {
        if (fx->PatchType() == kPatchNone) {
            FxParsererror(loc, ctx, "%s", "C061 You must set a patch type (tesparams) before using a tessellation evaluation shader (TES).");
            proceed = false;
        } else if (ctx->curPass) {
            ctx->curPass->TessParameters(fx->PatchType(), fx->Spacing(), fx->Ordering());
        }
    }
    if (proceed) {
        const BlockDecl* in = first.in ? &first : second;
        const BlockDecl* out = first.in ? second : &first;
        AttributeBlock* inBlock = nullptr;
        AttributeBlock* outBlock = nullptr;
        const char* inName = in ? in->instance : nullptr;
        const char* outName = out ? out->instance : nullptr;
        if (in) {
            inBlock = fx->FindAttributeBlock(in->name);
            if (!inBlock) FxParsererror(loc, ctx, "C006 unknown input attribute block %s ", in->name);
        }
        if (out) {
            outBlock = fx->FindAttributeBlock(out->name);
            if (!outBlock) FxParsererror(loc, ctx, "C007 unknown output attribute block %s ", out->name);
        }
        if (stage == kStageVertex && inName) {
            FxParsererror(loc, ctx,
                          "C049 Instancing is not allowed on vertex shader inputs (GLSL limitation). Remove '%s' from "
                          "the vertex shader declaration.",
                          inName);
            inName = nullptr;
        }
        if (stage == kStagePixel && outName) {
            FxParsererror(loc, ctx,
                          "C050 Instancing is not allowed on pixel shader outputs (GLSL limitation). Remove '%s' from "
                          "the pixel shader declaration.",
                          outName);
            outName = nullptr;
        }
        if (!list->braced) BuildBlockList(ctx, list->blocks);
        if (ctx->curPass) {
            // Instance names must outlive the parse: copy them into the effect's memory.
            const char* inCopy = inName ? ralloc_strdup(ctx->memCtx, inName) : nullptr;
            const char* outCopy = outName ? ralloc_strdup(ctx->memCtx, outName) : nullptr;
            ctx->curPass->AddState(StateType(stage), list->blocks.data(), unsigned(list->blocks.size()), inBlock,
                                   inCopy, outBlock, outCopy);
            if (stage == kStageGeometry) {
                ctx->curPass->GeoParams(fx->GeometryInput(), fx->GeometryOutput(), fx->MaxOutputVertices());
            }
        }
    }
    Release(first.name);
    Release(first.instance);
    if (second) {
        Release(second->name);
        Release(second->instance);
    }
    delete list;
}

ShaderList* AppendBlock(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, ShaderList* list, char* name, bool braced) {
    if (!list) list = new ShaderList;
    if (braced) list->braced = true;
    if (VRXShaderBlock* b = ctx->effect->FindShaderBlock(name)) {
        list->blocks.push_back(b);
    } else {
        FxParsererror(loc, ctx, "C002 unknown shader block %s", name);
    }
    Release(name);
    return list;
}

void PassUniformFloats(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, char* name, ValueAssignment* va) {
    Uniform* u = ctx->effect->FindUniform(name);
    if (!u) FxParsererror(loc, ctx, "C008 unknown uniform %s ", name);
    if (u && va && va->floats && !va->floats->empty() && ctx->curPass) {
        const std::vector<float>* first = va->floats->front();
        ctx->curPass->AddState(name, u, 0, first->data(), unsigned(first->size()));
    }
    DeleteValue(va);
    Release(name);
}

void PassUniformVectors(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, char* name, int index, FloatLists* lists) {
    Uniform* u = ctx->effect->FindUniform(name);
    if (!u) FxParsererror(loc, ctx, "C008 unknown uniform %s ", name);
    std::vector<float> values;
    size_t length = lists && !lists->empty() ? lists->front()->size() : 0;
    size_t rows = 0;
    if (lists) {
        for (const auto* row : *lists) {
            if (row->size() != length) {
                FxParsererror(loc, ctx, "C009 vector list has inconsistent vector size in uniform %s", name);
                continue;
            }
            values.insert(values.end(), row->begin(), row->end());
            ++rows;
        }
    }
    if (length == 0) {
        FxParsererror(loc, ctx, "C010 vectors are 0 sized in uniform %s", name);
    } else if (u && ctx->curPass) {
        ctx->curPass->AddState(name, u, unsigned(index), values.data(), unsigned(length), unsigned(rows));
    }
    DeleteLists(lists);
    Release(name);
}

void SamplerAssignment(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, char* uniformName, char* samplerName) {
    VRXEffect* fx = ctx->effect;
    PassState* state = ctx->curPass ? ctx->curPass->FindState(uniformName) : nullptr;
    SamplerState* ss = fx->FindSamplerState(samplerName);
    auto isSampler = [](int t) { return t == 25 || t == 26 || t == 28 || t == 30 || t == 31; };
    if (!ss) {
        FxParsererror(loc, ctx, "C011 unknown sampler-state %s", samplerName);
    } else if (!state) {
        Uniform* u = fx->FindUniform(uniformName);
        if (!u) {
            FxParsererror(loc, ctx, "C008 unknown uniform %s", uniformName);
        } else {
            if (!isSampler(u->Type())) FxParsererror(loc, ctx, "C013 uniform %s is not a sampler", uniformName);
            if (ctx->curPass) ctx->curPass->AddState(uniformName, u, ss);
        }
    } else if (state->GetUniform() && isSampler(state->GetUniform()->Type())) {
        state->SetUniform(state->GetUniform(), ss);
    } else {
        FxParsererror(loc, ctx, "C012 uniform found in state %s cannot be assigned to %s (it's not a sampler state)",
                      uniformName, samplerName);
    }
    Release(uniformName);
    Release(samplerName);
}

void SetGroupDST(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, char* name) {
    if (StateGroupDST* g = ctx->effect->FindStateGroupDST(name)) {
        if (ctx->curPass) ctx->curPass->SetGroupDST(g);
    } else {
        FxParsererror(loc, ctx, "C014 unknown depth state group %s", name);
    }
    Release(name);
}

void SetGroupRaster(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, char* name, bool assignForm) {
    if (StateGroupRaster* g = ctx->effect->FindStateGroupRaster(name)) {
        if (ctx->curPass) ctx->curPass->SetGroupRaster(g);
    } else if (assignForm) {
        FxParsererror(loc, ctx, "C015 unknown raster state group %s ", name);
    } else {
        FxParsererror(loc, ctx, "C015 unknown raster state group %s", name);
    }
    Release(name);
}

void SetGroupCS(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, char* name) {
    if (StateGroupCS* g = ctx->effect->FindStateGroupCS(name)) {
        if (ctx->curPass) ctx->curPass->SetGroupCS(g);
    } else {
        FxParsererror(loc, ctx, "C016 unknown color state group %s", name);
    }
    Release(name);
}

// The numbered message of an error production, once per reported syntax
// error: the recovery may pass the same production again while it discards
// the rest of a broken declaration.
void RecoveryReport(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int code, const char* message) {
    if (ctx->recoverySerial != ctx->syntaxErrors) {
        ctx->recoverySerial = ctx->syntaxErrors;
        ctx->recoveryCodes = 0;
    }
    const uint64_t bit = uint64_t(1) << (code & 63);
    if (ctx->recoveryCodes & bit) return;
    ctx->recoveryCodes |= bit;
    FxParsererror(loc, ctx, "%s", message);
}

const char* SymbolName(int kind, const char* name) {
    if (kind == 0) return "$end";
    if (kind == 2) return "$undefined";
    return name;
}

}  // namespace
}

%token FX_TRUE
%token FX_FALSE
%token <fval> FX_FLOAT
%token <ival> FX_INT
%token FX_BOOL
%token <sval> FX_STR
%token GLSLSHADER
%token SAMPLER_STATE
%token DST_STATE
%token PR_STATE
%token COLOR_SAMPLE_STATE
%token RASTERIZATION_STATE
%token TECHNIQUE
%token PASS
%token <sval> CODEBODY
%token STRUCTBODY
%token <sval> VARNAME
%token TEXTURERESOURCE
%token TEXTURERESOURCE1D
%token TEXTURERESOURCE2D
%token TEXTURERESOURCE3D
%token TEXTURERESOURCERECT
%token TEXTURERESOURCECUBE
%token STRUCTURE
%token MEMSHARED
%token MEMCOHERENT
%token MEMVOLATILE
%token MEMRESTRICT
%token MEMREADONLY
%token MEMWRITEONLY
%token MEMPACKED
%token MEMSTD140
%token MEMSTD430
%token TESPARAM
%token TESISOLINES
%token TESTRIANGLES
%token TESQUADS
%token TESEQUALSPACING
%token TESFRACTIONALEVENSPACING
%token TESFRACTIONALODDSPACING
%token TESCCW
%token TESCW
%token TCPATCHSIZE
%token GEOMETRYIN
%token GEOMETRYOUT
%token POINTS_TYPE
%token LINES_TYPE
%token LINES_ADJACENCY_TYPE
%token TRIANGLES_ADJACENCY_TYPE
%token LINESTRIP_TYPE
%token TRIANGLE_STRIP_TYPE
%token VOID_TYPE
%token UNSIGNED
%token HIGHP
%token MEDIUMP
%token LOWP
%token FLAT
%token UNIFORM
%token GLOBALSCOPE
%token VERTEXSCOPE
%token PIXELSCOPE
%token GEOMSCOPE
%token TESSCONTROLSCOPE
%token TESSEVALSCOPE
%token ATTRIBUTE_BODY
%token STRUCT_BODY
%token FLOAT_TYPE
%token FLOAT2_TYPE
%token FLOAT3_TYPE
%token FLOAT4_TYPE
%token MAT2_TYPE
%token MAT3_TYPE
%token MAT4_TYPE
%token BOOL_TYPE
%token BOOL2_TYPE
%token BOOL3_TYPE
%token BOOL4_TYPE
%token INT_TYPE
%token INT2_TYPE
%token INT3_TYPE
%token INT4_TYPE
%token STRING_TYPE
%token TEXTURE1D_TYPE
%token TEXTURE2D_TYPE
%token TEXTURE2DMS_TYPE
%token TEXTUREBUFFER_TYPE
%token TEXTURE2DRECT_TYPE
%token TEXTURE3D_TYPE
%token TEXTURECUBE_TYPE
%token SAMPLER1D_TYPE
%token SAMPLER2D_TYPE
%token SAMPLER2DRECT_TYPE
%token SAMPLER2DMS_TYPE
%token SAMPLERBUFFER_TYPE
%token SAMPLER3D_TYPE
%token SAMPLERCUBE_TYPE
%token STRUCTURE_TYPE
%token SAMPLERSTATETEXTURE
%token CSTUBUFFER
%token STRBUFFER
%token DEFUNIFBUFFERS
%token DEFMEMBUFFERS
%token EXTENSION
%token STANDARD_DERIVATES
%token DEPTHMASK
%token DEPTHFUNC
%token VERTEXPROGRAM
%token FRAGMENTPROGRAM
%token GEOMETRYPROGRAM
%token HULLPROGRAM
%token EVALPROGRAM
%token SAMPLERRESOURCE
%token SAMPLERTEXUNIT
%token SETSAMPLERSTATE
%token SETDSTSTATE
%token SETRASTERIZATIONSTATE
%token SETCOLORSAMPLESTATE
%token IMAGERESOURCE
%token IMAGEUNIT
%token IMAGEACCESS
%token IMAGELAYER
%token IMAGELAYERED
%token WRITE_ONLY
%token READ_ONLY
%token READ_WRITE
%token VERTEXPROGRAMOVERRIDE
%token FRAGMENTPROGRAMOVERRIDE
%token EVALPROGRAMOVERRIDE
%token IMAGEACCESSOVERRIDE
%token IMAGELAYEROVERRIDE
%token IMAGELAYEREDOVERRIDE
%token IMAGERESOURCEOVERRIDE
%token UNIFORMOVERRIDE
%token IMAGEUNITOVERRIDE
%token TEXTURERESOURCEOVERRIDE
%token SAMPLERRESOURCEOVERRIDE
%token SAMPLERTEXUNITOVERRIDE
%token SETSAMPLERSTATEOVERRIDE
%token VERSION
%token PRAGMA
%token <ival> GLACCUM
%token <ival> GLLOAD
%token <ival> GLRETURN
%token <ival> GLMULT
%token <ival> GLADD
%token <ival> GLNEVER
%token <ival> GLLESS
%token <ival> GLEQUAL
%token <ival> GLGREATER
%token <ival> GLNOTEQUAL
%token <ival> GLALWAYS
%token <ival> GLLEQUAL
%token <ival> GLGEQUAL
%token <ival> GLKEEP
%token <ival> GLREPLACE
%token <ival> GLINCR
%token <ival> GLDECR
%token <ival> GLUPPERLEFT
%token <ival> GLLOWERLEFT
%token <ival> GLFRONTLEFT
%token <ival> GLFRONTRIGHT
%token <ival> GLBACKLEFT
%token <ival> GLBACKRIGHT
%token <ival> GLFRONT
%token <ival> GLBACK
%token <ival> GLLEFT
%token <ival> GLRIGHT
%token <ival> GLFRONTANDBACK
%token <ival> GLCCW
%token <ival> GLCW
%token <ival> GLPOINT
%token <ival> GLLINE
%token <ival> GLFILL
%token <ival> GLZERO
%token <ival> GLONE
%token <ival> GLSRCCOLOR
%token <ival> GLONEMINUSSRCCOLOR
%token <ival> GLSRCALPHA
%token <ival> GLONEMINUSSRCALPHA
%token <ival> GLDSTALPHA
%token <ival> GLONEMINUSDSTALPHA
%token <ival> GLDSTCOLOR
%token <ival> GLONEMINUSDSTCOLOR
%token <ival> GLSRCALPHASATURATE
%token <ival> GLCONSTANTCOLOR
%token <ival> GLONEMINUSCONSTANTCOLOR
%token <ival> GLCONSTANTALPHA
%token <ival> GLONEMINUSCONSTANTALPHA
%token <ival> GLFUNCADD
%token <ival> GLMIN
%token <ival> GLMAX
%token <ival> GLFUNCSUBTRACT
%token <ival> GLFUNCREVERSESUBTRACT
%token <ival> GLCLEAR
%token <ival> GLSET
%token <ival> GLCOPY
%token <ival> GLCOPYINVERTED
%token <ival> GLNOOP
%token <ival> GLINVERT
%token <ival> GLAND
%token <ival> GLNAND
%token <ival> GLOR
%token <ival> GLNOR
%token <ival> GLXOR
%token <ival> GLEQUIV
%token <ival> GLANDREVERSE
%token <ival> GLANDINVERTED
%token <ival> GLORREVERSE
%token <ival> GLORINVERTED
%token <ival> GLTEXTUREMAGFILTER
%token <ival> GLTEXTUREMINFILTER
%token <ival> GLTEXTUREWRAPS
%token <ival> GLTEXTUREWRAPT
%token <ival> GLTEXTUREWRAPR
%token <ival> GLTEXTUREMINLOD
%token <ival> GLTEXTUREMAXLOD
%token <ival> GLTEXTURELODBIAS
%token <ival> GLTEXTUREBORDERCOLOR
%token <ival> GLNEAREST
%token <ival> GLLINEAR
%token <ival> GLNEARESTMIPMAPNEAREST
%token <ival> GLLINEARMIPMAPNEAREST
%token <ival> GLNEARESTMIPMAPLINEAR
%token <ival> GLLINEARMIPMAPLINEAR
%token <ival> GLCLAMPTOEDGE
%token <ival> GLCLAMP
%token <ival> GLREPEAT
%token <ival> GLMIRROREDREPEAT
%token <ival> GLPOINTSIZE
%token <ival> GLPOINTSMOOTH
%token <ival> GLPOINTSPRITE
%token <ival> GLPOINTSPRITECOORDORIGIN
%token <ival> GLLINEWIDTH
%token <ival> GLLINESMOOTH
%token <ival> GLCOMBINEDLINESTIPPLE
%token <ival> GLLINESTIPPLEPATTERN
%token <ival> GLLINESTIPPLEREPEAT
%token <ival> GLLINESTIPPLE
%token <ival> GLCULLFACE
%token <ival> GLCULLFACEMODE
%token <ival> GLFRONTFACE
%token <ival> GLPOLYGONSMOOTH
%token <ival> GLPOLYGONMODE
%token <ival> GLPOLYGONOFFSET
%token <ival> GLPOLYGONOFFSETFACTOR
%token <ival> GLPOLYGONOFFSETUNITS
%token <ival> GLPOLYGONOFFSETPOINT
%token <ival> GLPOLYGONOFFSETLINE
%token <ival> GLPOLYGONOFFSETFILL
%token <ival> GLPOLYGONSTIPPLEBIT
%token <ival> GLRASTERIZERDISCARD
%token <ival> GLALPHATEST
%token <ival> GLALPHAFUNC
%token <ival> GLALPHATESTFUNC
%token <ival> GLALPHATESTREF
%token <ival> GLBLENDFUNC
%token <ival> GLBLENDFUNCSEPARATE
%token <ival> GLBLEND
%token <ival> GLBLENDSRC
%token <ival> GLBLENDSRCRGB
%token <ival> GLBLENDSRCALPHA
%token <ival> GLBLENDDST
%token <ival> GLBLENDDSTRGB
%token <ival> GLBLENDDSTALPHA
%token <ival> GLBLENDEQUATIONSEPARATE
%token <ival> GLBLENDEQUATION
%token <ival> GLBLENDEQUATIONRGB
%token <ival> GLBLENDEQUATIONALPHA
%token <ival> GLBLENDCOLOR
%token <ival> GLFRAMEBUFFERSRGB
%token <ival> GLDITHER
%token <ival> GLCOLORLOGICOP
%token <ival> GLLOGICOPMODE
%token <ival> GLCOLORWRITEMASK
%token <ival> GLMULTISAMPLE
%token <ival> GLSAMPLEMASK
%token <ival> GLSAMPLEMASKVALUE
%token <ival> GLSAMPLEALPHATOONE
%token <ival> GLSAMPLEALPHATOCOVERAGE
%token <ival> GLDEPTHTEST
%token <ival> GLDEPTHFUNC
%token <ival> GLDEPTHWRITEMASK
%token <ival> GLDEPTHCLAMP
%token <ival> GLDEPTHBOUNDSTESTEXT
%token <ival> GLDEPTHBOUNDSEXT
%token <ival> GLSTENCILTEST
%token <ival> GLSTENCILFUNC
%token <ival> GLSTENCILFUNCSEPARATE
%token <ival> GLSTENCILVALUEMASK
%token <ival> GLSTENCILREF
%token <ival> GLSTENCILFAIL
%token <ival> GLSTENCILPASSDEPTHFAIL
%token <ival> GLSTENCILPASSDEPTHPASS
%token <ival> GLSTENCILOP
%token <ival> GLSTENCILOPSEPARATE
%token <ival> GLSTENCILBACKOP
%token <ival> GLSTENCILWRITEMASK
%token <ival> GLSTENCILBACKFUNC
%token <ival> GLSTENCILBACKVALUEMASK
%token <ival> GLSTENCILBACKREF
%token <ival> GLSTENCILBACKFAIL
%token <ival> GLSTENCILBACKPASSDEPTHFAIL
%token <ival> GLSTENCILBACKPASSDEPTHPASS
%token <ival> GLSTENCILBACKWRITEMASK
%token GLOBAL
%token LOCAL
%token ATTR_IN
%token ATTR_OUT
%token ATTRIBUTE
%token '='
%token '-'
%token '+'
%token '*'
%token '/'
%token NEG
%token '^'
%token ';'
%token ':'
%token 'f'
%token '('
%token ')'
%token ','
%token '{'
%token '}'
%token '<'
%token '>'
%token '['
%token ']'

%left '+' '-'
%left '*' '/'
%precedence NEG
%right '^'

%type <ival> iexp asiexp arraySz geometryType tessparamsprims tessparamsspacing tesswiding memLayout
%type <ival> memLayout_cstbuffer precision scope attributeIn glenum sfilter suvmapping progkw
%type <ival> rs_float_kw rs_bool_kw rs_int_kw rs_enum_kw cs_bool_kw cs_enum_kw ds_bool_kw ds_enum_kw ds_int_kw
%type <fval> fexp asfexp
%type <uval> bexp asbexp
%type <sval> name condname semantic global_varname_annots
%type <flist> fexplist
%type <ilist> iexplist
%type <blist> bexplist
%type <fvl> fexpveclist valueassignment_f valueassignment_fv valueassignment_fvl
%type <ivl> iexpveclist valueassignment_i
%type <bvl> valueassignment_b valueassignment_bv
%type <sstate> valueassignment_sampState
%type <shlist> shaderlist one_or_more_shaders
%type <va> uniformvalueassigment
%type <decl> arraysz_semantic_annotations_uniformvalueassigment
%type <inst> instanceName_arraysz_semantic_annotation
%type <uq> uniform_qualifiers
%type <aq> attribute_qualifiers
%type <ts> uniform_type
%type <bd> blockdecl

%destructor { delete $$; } <flist> <ilist> <blist> <shlist>
%destructor { DeleteLists($$); } <fvl> <ivl> <bvl>
%destructor { delete $$; } <sstate>
%destructor { DeleteValue($$); } <va>
%destructor { DeleteSuffix($$); } <decl>
%destructor { Release($$->semantic); Release($$->instanceName); delete $$; } <inst>

%initial-action {
    ctx->line = 1;
    ctx->braceDepth = 0;
    ctx->inConstantBuffer = false;
    ctx->memoryQualifiers = 0;
    ctx->curPass = nullptr;
    ctx->curColorSampleGroup = nullptr;
    ctx->curDepthStencilGroup = nullptr;
    ctx->curRasterGroup = nullptr;
    ctx->pendingAnnotations = nullptr;
    ctx->curShaderBlock = nullptr;
    ctx->curAttributeBlock = nullptr;
    ctx->curConstantBuffer = nullptr;
    ctx->curUniform = nullptr;
    ctx->curTechnique = nullptr;
    ctx->curSamplerState = nullptr;
}

%%

input
    : %empty
    | input item
    ;

item
    : ';'
    | extension
    | version
    | pragma
    | tech
    | glsl
    | sstate
    | dststate
    | csstate
    | rstate
    | attributebody
    | structuredBuffer
    | cstubuffer
    | uniform
    | error
    | structure
    | memoryLayout
    | tesparams
    | patchsize
    | geometry
    ;

/* ---- Effect-wide settings */

extension
    : EXTENSION VARNAME ':' bexp { ctx->effect->EnableExtension($2, $4 != 0); }
    ;
version
    : VERSION FX_INT { if (!ctx->effect->SetVersion($2)) FxParsererror(&@$, ctx, "C0001 version %i is not supported by the hardware", $2); }
    ;
pragma
    : PRAGMA VARNAME ':' bexp {
        if (!ctx->effect->EnablePragma($2, $4 != 0)) FxParsererror(&@$, ctx, "C059 unknown pragma directive %s", $2);
        Release($2);
    }
    ;
memoryLayout
    : DEFUNIFBUFFERS memLayout ';' { ctx->effect->SetDefaultUniformLayout(IConstantBuffer::memoryLayout($2)); }
    | DEFMEMBUFFERS memLayout ';' { ctx->effect->SetDefaultMemoryLayout(IConstantBuffer::memoryLayout($2)); }
    ;
memLayout
    : MEMSHARED { $$ = 1; }
    | MEMSTD140 { $$ = 2; }
    | MEMSTD430 { $$ = 3; }
    | MEMPACKED { $$ = 4; }
    ;
patchsize
    : TCPATCHSIZE FX_INT { ctx->effect->SetPatchSize($2); }
    ;
tesparams
    : TESPARAM '(' tessparamsprims ',' tessparamsspacing ',' tesswiding ')' {
        ctx->effect->TessParameters(eTessPatchType($3), eTessSpacing($5), eTessOrdering($7));
    }
    | TESPARAM '(' tessparamsprims ',' tessparamsspacing ')' {
        ctx->effect->TessParameters(eTessPatchType($3), eTessSpacing($5), kOrderingCW);
    }
    | TESPARAM '(' tessparamsprims ')' {
        ctx->effect->TessParameters(eTessPatchType($3), kSpacingEqual, kOrderingCW);
    }
    ;
tessparamsprims
    : %empty { $$ = 0; }
    | TESISOLINES { $$ = 1; }
    | TESTRIANGLES { $$ = 2; }
    | TESQUADS { $$ = 3; }
    ;
tessparamsspacing
    : %empty { $$ = 0; }
    | TESEQUALSPACING { $$ = 1; }
    | TESFRACTIONALEVENSPACING { $$ = 2; }
    | TESFRACTIONALODDSPACING { $$ = 3; }
    ;
tesswiding
    : %empty { $$ = 0; }
    | TESCCW { $$ = 2; }
    | TESCW { $$ = 1; }
    ;
geometry
    : GEOMETRYOUT '(' geometryType ',' FX_INT ')' {
        if ($3 != 1 && $3 != 6 && $3 != 7) FxParsererror(&@$, ctx, "%s", "C063 Invalid argument. Geometry output can be points, line_strip or triangle_strip.");
        if ($5 < 1) FxParsererror(&@$, ctx, "C064 Invalid argument (%i). Max vertices output must be greater than 0. ", $5);
        ctx->effect->SetGeometryOutput(EGeoPrimitiveType($3), $5);
    }
    | GEOMETRYIN '(' geometryType ')' {
        if ($3 == 6 || $3 == 7) FxParsererror(&@$, ctx, "%s", "C065 Invalid argument. Geometry input cannot be line_strip or triangle_strip.");
        ctx->effect->SetGeometryInput(EGeoPrimitiveType($3));
    }
    ;
geometryType
    : %empty { $$ = 0; }
    | POINTS_TYPE { $$ = 1; }
    | LINES_TYPE { $$ = 2; }
    | LINES_ADJACENCY_TYPE { $$ = 3; }
    | TESTRIANGLES { $$ = 4; }
    | TRIANGLES_ADJACENCY_TYPE { $$ = 5; }
    | LINESTRIP_TYPE { $$ = 6; }
    | TRIANGLE_STRIP_TYPE { $$ = 7; }
    ;

/* ---- Values and expressions (integer arithmetic wraps) */

fexp
    : FX_FLOAT { $$ = $1; }
    | fexp '+' fexp { $$ = $1 + $3; }
    | iexp '+' fexp { $$ = float($1) + $3; }
    | fexp '+' iexp { $$ = $1 + float($3); }
    | fexp '-' fexp { $$ = $1 - $3; }
    | iexp '-' fexp { $$ = float($1) - $3; }
    | fexp '-' iexp { $$ = $1 - float($3); }
    | fexp '*' fexp { $$ = $1 * $3; }
    | iexp '*' fexp { $$ = float($1) * $3; }
    | fexp '*' iexp { $$ = $1 * float($3); }
    | fexp '/' fexp { $$ = $1 / $3; }
    | iexp '/' fexp { $$ = float($1) / $3; }
    | fexp '/' iexp { $$ = $1 / float($3); }
    | iexp '/' iexp { $$ = float($1) / float($3); }
    | fexp '^' fexp { $$ = Power($1, $3); }
    | iexp '^' fexp { $$ = Power($1, $3); }
    | fexp '^' iexp { $$ = Power($1, $3); }
    | iexp '^' iexp { $$ = Power($1, $3); }
    | '-' fexp %prec NEG { $$ = -$2; }
    | '(' fexp ')' { $$ = $2; }
    ;
iexp
    : FX_INT { $$ = $1; }
    | iexp '+' iexp { $$ = Wrap(uint32_t($1) + uint32_t($3)); }
    | iexp '-' iexp { $$ = Wrap(uint32_t($1) - uint32_t($3)); }
    | iexp '*' iexp { $$ = Wrap(uint32_t($1) * uint32_t($3)); }
    | '-' iexp %prec NEG { $$ = Wrap(0u - uint32_t($2)); }
    | '(' iexp ')' { $$ = $2; }
    ;
bexp
    : FX_TRUE { $$ = 1; }
    | FX_FALSE { $$ = 0; }
    ;
asbexp
    : bexp { $$ = $1; }
    | iexp { $$ = unsigned(IntToBoolWarning(&@$, ctx, $1)); }
    | fexp { $$ = FloatToBool(&@$, ctx, $1); }
    ;
asiexp
    : iexp { $$ = $1; }
    | fexp { $$ = FloatToInt(&@$, ctx, $1); }
    | bexp { $$ = int($1); }
    ;
asfexp
    : fexp { $$ = $1; }
    | iexp { $$ = float($1); }
    | bexp { $$ = $1 ? 1.0f : 0.0f; }
    ;
separator
    : %empty
    | ','
    ;
liststart
    : '{'
    ;
listend
    : '}'
    ;

/* ---- Lists */

fexplist
    : fexp { $$ = new std::vector<float>{$1}; }
    | iexp { $$ = new std::vector<float>{float($1)}; }
    | fexplist ',' fexp { $1->push_back($3); $$ = $1; }
    | fexplist ',' iexp { $1->push_back(float($3)); $$ = $1; }
    | fexplist error { RecoveryReport(&@$, ctx, 3, "C003 malformed list of floats"); $$ = $1; }
    ;
fexpveclist
    : liststart fexplist listend { $$ = new FloatLists{$2}; }
    | fexpveclist ',' liststart fexplist listend { $1->push_back($4); $$ = $1; }
    | fexpveclist error { RecoveryReport(&@$, ctx, 4, "C004 bad float vector list declaration"); $$ = $1; }
    ;
iexplist
    : iexp { $$ = new std::vector<int>{$1}; }
    | iexplist ',' iexp { $1->push_back($3); $$ = $1; }
    ;
iexpveclist
    : liststart iexplist listend { $$ = new IntLists{$2}; }
    | iexpveclist ',' liststart iexplist listend { $1->push_back($4); $$ = $1; }
    | iexpveclist error { RecoveryReport(&@$, ctx, 5, "C005 bad integer vector list declaration"); $$ = $1; }
    ;
bexplist
    : bexp { $$ = new std::vector<unsigned>{$1}; }
    | bexplist ',' bexp { $1->push_back($3); $$ = $1; }
    ;

/* ---- Value assignments */

valueassignment_f
    : '=' fexp { $$ = new FloatLists{new std::vector<float>{$2}}; }
    ;
valueassignment_fv
    : '=' liststart fexplist listend { $$ = new FloatLists{$3}; }
    ;
valueassignment_fvl
    : '=' liststart fexpveclist listend { $$ = $3; }
    ;
valueassignment_i
    : '=' iexp { $$ = new IntLists{new std::vector<int>{$2}}; }
    | '=' error { $$ = nullptr; }
    ;
valueassignment_b
    : '=' bexp { $$ = new BoolLists{new std::vector<unsigned>{$2}}; }
    ;
valueassignment_bv
    : '=' liststart bexplist listend { $$ = new BoolLists{$3}; }
    ;
valueassignment_sampState
    : '=' SAMPLER_STATE '{' {
        ctx->curSamplerState = new SamplerState("tmp_samplerState");
        ctx->openInlineSampler = ctx->curSamplerState;
    } sstates '}' {
        lex_pop_state(ctx->scanner);
        $$ = ctx->curSamplerState;
        ctx->openInlineSampler = nullptr;
    }
    ;
uniformvalueassigment
    : valueassignment_f { $$ = new ValueAssignment; $$->floats = $1; }
    | valueassignment_fv { $$ = new ValueAssignment; $$->floats = $1; }
    | valueassignment_fvl { $$ = new ValueAssignment; $$->floats = $1; }
    | valueassignment_i { $$ = new ValueAssignment; $$->ints = $1; }
    | valueassignment_b { $$ = new ValueAssignment; $$->bools = $1; }
    | valueassignment_bv { $$ = new ValueAssignment; $$->bools = $1; }
    | valueassignment_sampState { $$ = new ValueAssignment; $$->sampler = $1; }
    | error { RecoveryReport(&@$, ctx, 33, "C033 bad value assignment"); $$ = nullptr; }
    ;

/* ---- Annotations */

annotations2
    : '<' annotation '>'
    ;
annotations
    : %empty
    | annotations2
    ;
annotation
    : %empty
    | annotation STRING_TYPE VARNAME '=' FX_STR ';' {
        AddAnnotation(&@$, ctx, kAnnotationString, $3, $5);
        Release($5);
    }
    | annotation FLOAT_TYPE VARNAME '=' asfexp ';' { float v = $5; AddAnnotation(&@$, ctx, kAnnotationFloat, $3, &v); }
    | annotation INT_TYPE VARNAME '=' iexp ';' { int v = $5; AddAnnotation(&@$, ctx, kAnnotationInt, $3, &v); }
    | annotation BOOL_TYPE VARNAME '=' bexp ';' { unsigned v = $5; AddAnnotation(&@$, ctx, kAnnotationBool, $3, &v); }
    | annotation error { RecoveryReport(&@$, ctx, 32, "C032 syntax error in annotation"); }
    ;

/* ---- GLSL shader blocks */

global_varname_annots
    : %empty { $$ = nullptr; }
    | VARNAME { NewPending(ctx); } annotations { $$ = $1; }
    ;
glsl
    : GLSLSHADER global_varname_annots '{' CODEBODY {
        VRXEffect* fx = ctx->effect;
        if ((($2 != nullptr) ? fx->FindShaderBlock($2) : fx->GlobalShaderBlock()) == nullptr) {
            ctx->curShaderBlock = fx->AddGLSLShaderBlock($2);
            ctx->curShaderBlock->SetAnnotations(TakePending(ctx));
            ctx->curShaderBlock->LoadShaderCode($4, int(ctx->line));
        } else {
            FxParsererror(&@$, ctx, "C020 multiple definitions of shader block %s", $2 ? $2 : "GLOBAL_INCLUDED");
            ctx->curShaderBlock = nullptr;
            NewPending(ctx);
            Release($4);
        }
        Release($2);
    }
    ;

/* ---- Qualifiers, types and declaration suffixes */

precision
    : HIGHP { $$ = 1; }
    | MEDIUMP { $$ = 2; }
    | LOWP { $$ = 3; }
    ;
scope
    : GLOBALSCOPE { $$ = 0; }
    | VERTEXSCOPE { $$ = 1; }
    | PIXELSCOPE { $$ = 2; }
    | GEOMSCOPE { $$ = 3; }
    | TESSCONTROLSCOPE { $$ = 4; }
    | TESSEVALSCOPE { $$ = 5; }
    ;
memoryQualifier
    : MEMCOHERENT { ctx->memoryQualifiers |= 0x1; }
    | MEMVOLATILE { ctx->memoryQualifiers |= 0x2; }
    | MEMRESTRICT { ctx->memoryQualifiers |= 0x4; }
    | MEMREADONLY { ctx->memoryQualifiers |= 0x8; }
    | MEMWRITEONLY { ctx->memoryQualifiers |= 0x10; }
    | MEMSHARED { ctx->memoryQualifiers |= 0x21; }
    ;
memoryQualifierList
    : memoryQualifier
    | memoryQualifierList memoryQualifier
    ;
uniform_qualifiers
    : UNIFORM { $$ = UniformQualifiers{1, 0, 0, 0}; }
    | UNIFORM scope { $$ = UniformQualifiers{1, $2, 0, 0}; }
    | UNIFORM precision { $$ = UniformQualifiers{1, 0, $2, 0}; }
    | UNIFORM scope precision { $$ = UniformQualifiers{1, $2, $3, 0}; }
    | memoryQualifierList UNIFORM { $$ = UniformQualifiers{1, 0, 0, ctx->memoryQualifiers}; }
    ;
attribute_qualifiers
    : %empty { $$ = AttributeQualifiers{false, 0}; }
    | precision { $$ = AttributeQualifiers{false, $1}; }
    | FLAT { $$ = AttributeQualifiers{true, 0}; }
    ;
uniform_type
    : FLOAT_TYPE { $$ = TypeSpec{1, nullptr}; }
    | FLOAT2_TYPE { $$ = TypeSpec{2, nullptr}; }
    | FLOAT3_TYPE { $$ = TypeSpec{3, nullptr}; }
    | FLOAT4_TYPE { $$ = TypeSpec{4, nullptr}; }
    | INT_TYPE { $$ = TypeSpec{5, nullptr}; }
    | INT2_TYPE { $$ = TypeSpec{6, nullptr}; }
    | INT3_TYPE { $$ = TypeSpec{7, nullptr}; }
    | INT4_TYPE { $$ = TypeSpec{8, nullptr}; }
    | BOOL_TYPE { $$ = TypeSpec{9, nullptr}; }
    | BOOL2_TYPE { $$ = TypeSpec{10, nullptr}; }
    | BOOL3_TYPE { $$ = TypeSpec{11, nullptr}; }
    | BOOL4_TYPE { $$ = TypeSpec{12, nullptr}; }
    | MAT2_TYPE { $$ = TypeSpec{13, nullptr}; }
    | MAT3_TYPE { $$ = TypeSpec{14, nullptr}; }
    | MAT4_TYPE { $$ = TypeSpec{15, nullptr}; }
    | TEXTURE1D_TYPE { $$ = TypeSpec{19, nullptr}; }
    | TEXTURE2D_TYPE { $$ = TypeSpec{20, nullptr}; }
    | TEXTURE2DMS_TYPE { $$ = TypeSpec{21, nullptr}; }
    | TEXTUREBUFFER_TYPE { $$ = TypeSpec{22, nullptr}; }
    | TEXTURE3D_TYPE { $$ = TypeSpec{23, nullptr}; }
    | TEXTURECUBE_TYPE { $$ = TypeSpec{24, nullptr}; }
    | SAMPLER1D_TYPE { $$ = TypeSpec{25, nullptr}; }
    | SAMPLER2D_TYPE { $$ = TypeSpec{26, nullptr}; }
    | SAMPLER2DRECT_TYPE { $$ = TypeSpec{27, nullptr}; }
    | SAMPLER2DMS_TYPE { $$ = TypeSpec{28, nullptr}; }
    | SAMPLERBUFFER_TYPE { $$ = TypeSpec{29, nullptr}; }
    | SAMPLER3D_TYPE { $$ = TypeSpec{30, nullptr}; }
    | SAMPLERCUBE_TYPE { $$ = TypeSpec{31, nullptr}; }
    | STRUCTURE_TYPE { $$ = TypeSpec{32, nullptr}; }
    | VARNAME { $$ = TypeSpec{32, $1}; }
    | error { RecoveryReport(&@$, ctx, 34, "C034 unknown object type"); $$ = TypeSpec{0, nullptr}; }
    ;
semantic
    : ':' VARNAME { $$ = $2; }
    ;
arraySz
    : '[' ']' { $$ = -1; }
    | '[' iexp ']' { $$ = $2; }
    ;
arraysz_semantic_annotations_uniformvalueassigment
    : %empty { $$ = Suffix(0, false, nullptr, nullptr); }
    | arraySz { $$ = Suffix($1, true, nullptr, nullptr); }
    | semantic { $$ = Suffix(0, false, $1, nullptr); }
    | annotations2 { $$ = Suffix(0, false, nullptr, nullptr); }
    | uniformvalueassigment { $$ = Suffix(0, false, nullptr, $1); }
    | arraySz semantic { $$ = Suffix($1, true, $2, nullptr); }
    | arraySz annotations2 { $$ = Suffix($1, true, nullptr, nullptr); }
    | arraySz uniformvalueassigment { $$ = Suffix($1, true, nullptr, $2); }
    | semantic annotations2 { $$ = Suffix(0, false, $1, nullptr); }
    | semantic uniformvalueassigment { $$ = Suffix(0, false, $1, $2); }
    | annotations2 uniformvalueassigment { $$ = Suffix(0, false, nullptr, $2); }
    | arraySz semantic annotations2 { $$ = Suffix($1, true, $2, nullptr); }
    | arraySz semantic uniformvalueassigment { $$ = Suffix($1, true, $2, $3); }
    | arraySz annotations2 uniformvalueassigment { $$ = Suffix($1, true, nullptr, $3); }
    | semantic annotations2 uniformvalueassigment { $$ = Suffix(0, false, $1, $3); }
    | arraySz semantic annotations2 uniformvalueassigment { $$ = Suffix($1, true, $2, $4); }
    ;

/* ---- Uniforms */

uniforms
    : uniform
    | uniforms uniform
    ;
uniform
    : uniform_qualifiers uniform_type VARNAME { NewPending(ctx); } arraysz_semantic_annotations_uniformvalueassigment ';' {
        DeclareUniform(&@$, ctx, $1, $2, $3, $5);
    }
    ;

/* ---- Attribute blocks */

attributebody
    : ATTRIBUTE_BODY global_varname_annots {
        if (!$2) {
            FxParsererror(&@$, ctx, "%s", "C043 unnamed attribute block");
            ctx->curAttributeBlock = nullptr;
        } else {
            ctx->curAttributeBlock = ctx->effect->AddAttributeBlock($2);
            if (!ctx->curAttributeBlock) {
                FxParsererror(&@$, ctx, "C044 multiple declaration for attribute %s", $2);
            } else {
                ctx->curAttributeBlock->SetAnnotations(TakePending(ctx));
            }
            Release($2);
        }
        NewPending(ctx);
    } attributefields {
        ctx->curAttributeBlock = nullptr;
        NewPending(ctx);
        lex_pop_state(ctx->scanner);
    }
    ;
attributefields
    : %empty
    | '{' '}'
    | '{' attributes '}'
    ;
attributes
    : attribute
    | attributes attribute
    ;
attribute
    : attribute_qualifiers uniform_type VARNAME { NewPending(ctx); } arraysz_semantic_annotations_uniformvalueassigment ';' {
        DeclareAttribute(&@$, ctx, $1, $2, $3, $5);
    }
    ;

/* ---- Structures */

structure
    : STRUCT_BODY global_varname_annots {
        ctx->curStructure = nullptr;
        if (!$2) {
            FxParsererror(&@$, ctx, "%s", "C043 unnamed structure!");
            NewPending(ctx);
        } else if (ctx->effect->FindType($2)) {
            FxParsererror(&@$, ctx, "C044 multiple declaration for structure %s", $2);
            NewPending(ctx);
        } else {
            ctx->curStructure = ctx->effect->AddStructBlock($2);
            ctx->curStructure->SetAnnotations(TakePending(ctx));
        }
        Release($2);
    } structurebody {
        ctx->curStructure = nullptr;
        NewPending(ctx);
        lex_pop_state(ctx->scanner);
    }
    ;
structurebody
    : %empty
    | '{' '}' ';'
    | '{' structurefields '}' ';'
    ;
structurefields
    : structurefield
    | structurefields structurefield
    ;
structurefield
    : uniform_type VARNAME arraysz_semantic_annotations_uniformvalueassigment ';' {
        DeclareField(&@$, ctx, $1, $2, $3);
    }
    ;

/* ---- Constant buffers */

memLayout_cstbuffer
    : CSTUBUFFER { $$ = 0; }
    | memLayout CSTUBUFFER { $$ = $1; }
    ;
cstubuffer
    : memLayout_cstbuffer VARNAME {
        ctx->inConstantBuffer = true;
        if (std::strcmp($2, "S_Global_CB") == 0) FxParsererror(&@$, ctx, "%s", "C058 S_Global_CB is a reserved constant block name!");
        if (!ctx->curConstantBuffer) {
            ctx->curConstantBuffer = ctx->effect->AddUniformCBuffer($2, IConstantBuffer::memoryLayout($1));
        } else {
            FxParsererror(&@$, ctx, "%s", "C052 nested constant buffer declaration");
        }
        Release($2);
        NewPending(ctx);
    } cstbufferuniforms instanceName_arraysz_semantic_annotation ';' {
        InstanceSuffix* s = $5;
        if (UniformCBuffer* b = ctx->curConstantBuffer) {
            if (s->semantic) b->Semantic(s->semantic);
            if (s->instanceName) b->Instance(s->instanceName);
            b->ArraySize(s->arraySize);
            b->SetAnnotations(TakePending(ctx));
        }
        Release(s->semantic);
        Release(s->instanceName);
        delete s;
        NewPending(ctx);
        ctx->inConstantBuffer = false;
        ctx->curConstantBuffer = nullptr;
        lex_pop_state(ctx->scanner);
    }
    ;
cstbufferuniforms
    : '{' uniforms '}'
    ;
instanceName_arraysz_semantic_annotation
    : %empty { $$ = Instance(nullptr, 0, nullptr); }
    | annotations2 { $$ = Instance(nullptr, 0, nullptr); }
    | VARNAME { $$ = Instance($1, 0, nullptr); }
    | VARNAME arraySz { $$ = Instance($1, $2, nullptr); }
    | VARNAME arraySz semantic { $$ = Instance($1, $2, $3); }
    | VARNAME arraySz semantic annotations2 { $$ = Instance($1, $2, $3); }
    | VARNAME semantic { $$ = Instance($1, 0, $2); }
    | VARNAME annotations2 { $$ = Instance($1, 0, nullptr); }
    | VARNAME semantic annotations2 { $$ = Instance($1, 0, $2); }
    | VARNAME arraySz annotations2 { $$ = Instance($1, $2, nullptr); }
    | semantic { $$ = Instance(nullptr, 0, $1); }
    | semantic annotations2 { $$ = Instance(nullptr, 0, $1); }
    ;

/* ---- Structured buffers: refused by this system */

structuredBufferQualifier
    : STRBUFFER
    | memoryQualifierList STRBUFFER
    ;
structuredBuffer
    : structuredBufferQualifier '<' uniform_type '>' VARNAME { NewPending(ctx); } arraysz_semantic_annotations_uniformvalueassigment ';' {
        FxParsererror(&@$, ctx, "%s", "C067 Structured buffers are supported only by OpenGL Core 4.3 and up\n");
        ctx->memoryQualifiers = 0;
        NewPending(ctx);
        DeleteSuffix($7);
        Release($3.structName);
        Release($5);
    }
    ;

/* ---- Techniques and passes */

tech
    : TECHNIQUE { NewTechnique(ctx, nullptr); } '{' passes '}' { lex_pop_state(ctx->scanner); }
    | TECHNIQUE VARNAME { NewTechnique(ctx, $2); } '{' passes '}' { lex_pop_state(ctx->scanner); }
    | TECHNIQUE { NewTechnique(ctx, nullptr); NewPending(ctx); } annotations2 {
        if (ctx->curTechnique) ctx->curTechnique->SetAnnotations(TakePending(ctx));
    } '{' passes '}' { NewPending(ctx); lex_pop_state(ctx->scanner); }
    | TECHNIQUE VARNAME { NewTechnique(ctx, $2); NewPending(ctx); } annotations2 {
        if (ctx->curTechnique) ctx->curTechnique->SetAnnotations(TakePending(ctx));
    } '{' passes '}' { NewPending(ctx); lex_pop_state(ctx->scanner); }
    ;
passes
    : pass
    | passes pass
    | passes error { RecoveryReport(&@$, ctx, 18, "C018 bad pass definition"); }
    ;
pass
    : PASS { NewPass(ctx, nullptr); } '{' passstates '}' { PassEnd(ctx); }
    | PASS VARNAME { NewPass(ctx, $2); Release($2); } '{' passstates '}' { PassEnd(ctx); }
    | PASS { NewPass(ctx, nullptr); NewPending(ctx); } annotations2 {
        if (ctx->curPass) ctx->curPass->SetAnnotations(TakePending(ctx));
    } '{' passstates '}' { NewPending(ctx); PassEnd(ctx); }
    | PASS VARNAME { NewPass(ctx, $2); Release($2); NewPending(ctx); } annotations2 {
        if (ctx->curPass) ctx->curPass->SetAnnotations(TakePending(ctx));
    } '{' passstates '}' { NewPending(ctx); PassEnd(ctx); }
    ;
passstates
    : %empty
    | passstates passitem
    ;
passitem
    : passglsstates
    | program
    | UNIFORM '(' VARNAME ')' uniformvalueassigment ';' { PassUniformFloats(&@$, ctx, $3, $5); }
    | UNIFORM '(' VARNAME '[' iexp ']' ')' '=' liststart fexpveclist listend ';' {
        PassUniformVectors(&@$, ctx, $3, $5, $10);
    }
    | UNIFORM '(' VARNAME '[' iexp ']' ')' '=' iexpveclist ';' {
        Uniform* u = ctx->effect->FindUniform($3);
        if (!u) FxParsererror(&@$, ctx, "C008 unknown uniform %s ", $3);
        if (u && ctx->curPass && !$9->empty()) {
            ctx->curPass->AddState($3, u, unsigned($5), $9->front()->data(), unsigned($9->front()->size()));
        }
        DeleteLists($9);
        Release($3);
    }
    | UNIFORM '(' VARNAME '[' iexp ']' ')' '=' liststart bexplist listend ';' {
        Uniform* u = ctx->effect->FindUniform($3);
        if (!u) FxParsererror(&@$, ctx, "C008 unknown uniform %s ", $3);
        if (u && ctx->curPass) ctx->curPass->AddState($3, u, unsigned($5), $10->data(), unsigned($10->size()));
        delete $10;
        Release($3);
    }
    | SETSAMPLERSTATE '(' VARNAME ')' '=' VARNAME ';' { SamplerAssignment(&@$, ctx, $3, $6); }
    | SETDSTSTATE '=' VARNAME ';' { SetGroupDST(&@$, ctx, $3); }
    | SETDSTSTATE '(' VARNAME ')' ';' { SetGroupDST(&@$, ctx, $3); }
    | SETRASTERIZATIONSTATE '=' VARNAME ';' { SetGroupRaster(&@$, ctx, $3, true); }
    | SETRASTERIZATIONSTATE '(' VARNAME ')' ';' { SetGroupRaster(&@$, ctx, $3, false); }
    | SETCOLORSAMPLESTATE '=' VARNAME ';' { SetGroupCS(&@$, ctx, $3); }
    | SETCOLORSAMPLESTATE '(' VARNAME ')' ';' { SetGroupCS(&@$, ctx, $3); }
    | error ';' { RecoveryReport(&@$, ctx, 17, "C017 bad pass state definition"); }
    ;

/* ---- Program assignments */

progkw
    : VERTEXPROGRAM { $$ = kStageVertex; }
    | FRAGMENTPROGRAM { $$ = kStagePixel; }
    | GEOMETRYPROGRAM { $$ = kStageGeometry; }
    | HULLPROGRAM { $$ = kStageTessControl; }
    | EVALPROGRAM { $$ = kStageTessEval; }
    ;
program
    : progkw '(' blockdecl ')' '=' one_or_more_shaders ';' { ProgramAssignment(&@$, ctx, $1, $3, nullptr, $6); }
    | progkw '<' name '>' '(' blockdecl ')' '=' one_or_more_shaders ';' {
        Release($3);
        ProgramAssignment(&@$, ctx, $1, $6, nullptr, $9);
    }
    | progkw '(' blockdecl ',' blockdecl ')' '=' one_or_more_shaders ';' {
        BlockDecl second = $5;
        ProgramAssignment(&@$, ctx, $1, $3, &second, $8);
    }
    | progkw '<' name '>' '(' blockdecl ',' blockdecl ')' '=' one_or_more_shaders ';' {
        Release($3);
        BlockDecl second = $8;
        ProgramAssignment(&@$, ctx, $1, $6, &second, $11);
    }
    ;
attributeIn
    : ATTR_IN { $$ = 1; }
    | ATTR_OUT { $$ = 0; }
    ;
name
    : FX_STR { $$ = $1; }
    | VARNAME { $$ = $1; }
    ;
condname
    : %empty { $$ = nullptr; }
    | FX_STR { $$ = $1; }
    | VARNAME { $$ = $1; }
    ;
blockdecl
    : attributeIn name condname { $$ = BlockDecl{$1, $2, $3}; }
    ;
one_or_more_shaders
    : %empty { $$ = nullptr; }
    | shaderlist { $$ = $1; }
    | liststart shaderlist listend { $$ = $2; if ($$) $$->braced = true; }
    ;
shaderlist
    : FX_FALSE { $$ = nullptr; }
    | VARNAME { $$ = AppendBlock(&@$, ctx, nullptr, $1, false); }
    | shaderlist separator VARNAME { $$ = AppendBlock(&@$, ctx, $1, $3, true); }
    ;

/* ---- GL states: the entries shared by passes and named group blocks */

glenum
    : GLACCUM { $$ = $1; }
    | GLLOAD { $$ = $1; }
    | GLRETURN { $$ = $1; }
    | GLMULT { $$ = $1; }
    | GLADD { $$ = $1; }
    | GLNEVER { $$ = $1; }
    | GLLESS { $$ = $1; }
    | GLEQUAL { $$ = $1; }
    | GLGREATER { $$ = $1; }
    | GLNOTEQUAL { $$ = $1; }
    | GLALWAYS { $$ = $1; }
    | GLLEQUAL { $$ = $1; }
    | GLGEQUAL { $$ = $1; }
    | GLKEEP { $$ = $1; }
    | GLREPLACE { $$ = $1; }
    | GLINCR { $$ = $1; }
    | GLDECR { $$ = $1; }
    | GLUPPERLEFT { $$ = $1; }
    | GLLOWERLEFT { $$ = $1; }
    | GLFRONTLEFT { $$ = $1; }
    | GLFRONTRIGHT { $$ = $1; }
    | GLBACKLEFT { $$ = $1; }
    | GLBACKRIGHT { $$ = $1; }
    | GLFRONT { $$ = $1; }
    | GLBACK { $$ = $1; }
    | GLLEFT { $$ = $1; }
    | GLRIGHT { $$ = $1; }
    | GLFRONTANDBACK { $$ = $1; }
    | GLCCW { $$ = $1; }
    | GLCW { $$ = $1; }
    | GLPOINT { $$ = $1; }
    | GLLINE { $$ = $1; }
    | GLFILL { $$ = $1; }
    | GLZERO { $$ = $1; }
    | GLONE { $$ = $1; }
    | GLSRCCOLOR { $$ = $1; }
    | GLONEMINUSSRCCOLOR { $$ = $1; }
    | GLSRCALPHA { $$ = $1; }
    | GLONEMINUSSRCALPHA { $$ = $1; }
    | GLDSTALPHA { $$ = $1; }
    | GLONEMINUSDSTALPHA { $$ = $1; }
    | GLDSTCOLOR { $$ = $1; }
    | GLONEMINUSDSTCOLOR { $$ = $1; }
    | GLSRCALPHASATURATE { $$ = $1; }
    | GLCONSTANTCOLOR { $$ = $1; }
    | GLONEMINUSCONSTANTCOLOR { $$ = $1; }
    | GLCONSTANTALPHA { $$ = $1; }
    | GLONEMINUSCONSTANTALPHA { $$ = $1; }
    | GLFUNCADD { $$ = $1; }
    | GLMIN { $$ = $1; }
    | GLMAX { $$ = $1; }
    | GLFUNCSUBTRACT { $$ = $1; }
    | GLFUNCREVERSESUBTRACT { $$ = $1; }
    | GLCLEAR { $$ = $1; }
    | GLSET { $$ = $1; }
    | GLCOPY { $$ = $1; }
    | GLCOPYINVERTED { $$ = $1; }
    | GLNOOP { $$ = $1; }
    | GLINVERT { $$ = $1; }
    | GLAND { $$ = $1; }
    | GLNAND { $$ = $1; }
    | GLOR { $$ = $1; }
    | GLNOR { $$ = $1; }
    | GLXOR { $$ = $1; }
    | GLEQUIV { $$ = $1; }
    | GLANDREVERSE { $$ = $1; }
    | GLANDINVERTED { $$ = $1; }
    | GLORREVERSE { $$ = $1; }
    | GLORINVERTED { $$ = $1; }
    ;

rs_float_kw
    : GLPOINTSIZE { $$ = $1; }
    | GLLINEWIDTH { $$ = $1; }
    | GLPOLYGONOFFSETFACTOR { $$ = $1; }
    | GLPOLYGONOFFSETUNITS { $$ = $1; }
    ;

rs_bool_kw
    : GLPOINTSMOOTH { $$ = $1; }
    | GLPOINTSPRITE { $$ = $1; }
    | GLLINESMOOTH { $$ = $1; }
    | GLLINESTIPPLE { $$ = $1; }
    | GLPOLYGONSMOOTH { $$ = $1; }
    | GLPOLYGONOFFSETPOINT { $$ = $1; }
    | GLPOLYGONOFFSETLINE { $$ = $1; }
    | GLPOLYGONOFFSETFILL { $$ = $1; }
    | GLRASTERIZERDISCARD { $$ = $1; }
    ;

rs_int_kw
    : GLLINESTIPPLEPATTERN { $$ = $1; }
    | GLLINESTIPPLEREPEAT { $$ = $1; }
    ;

rs_enum_kw
    : GLPOINTSPRITECOORDORIGIN { $$ = $1; }
    | GLCULLFACEMODE { $$ = $1; }
    | GLFRONTFACE { $$ = $1; }
    ;

cs_bool_kw
    : GLALPHATEST { $$ = $1; }
    | GLBLEND { $$ = $1; }
    | GLFRAMEBUFFERSRGB { $$ = $1; }
    | GLDITHER { $$ = $1; }
    | GLCOLORLOGICOP { $$ = $1; }
    | GLMULTISAMPLE { $$ = $1; }
    | GLSAMPLEMASK { $$ = $1; }
    | GLSAMPLEALPHATOONE { $$ = $1; }
    | GLSAMPLEALPHATOCOVERAGE { $$ = $1; }
    ;

cs_enum_kw
    : GLALPHATESTFUNC { $$ = $1; }
    | GLBLENDSRC { $$ = $1; }
    | GLBLENDSRCRGB { $$ = $1; }
    | GLBLENDSRCALPHA { $$ = $1; }
    | GLBLENDDST { $$ = $1; }
    | GLBLENDDSTRGB { $$ = $1; }
    | GLBLENDDSTALPHA { $$ = $1; }
    | GLBLENDEQUATIONRGB { $$ = $1; }
    | GLBLENDEQUATIONALPHA { $$ = $1; }
    | GLLOGICOPMODE { $$ = $1; }
    ;

ds_bool_kw
    : GLDEPTHTEST { $$ = $1; }
    | GLDEPTHWRITEMASK { $$ = $1; }
    | GLDEPTHCLAMP { $$ = $1; }
    | GLDEPTHBOUNDSTESTEXT { $$ = $1; }
    | GLSTENCILTEST { $$ = $1; }
    ;

ds_enum_kw
    : GLDEPTHFUNC { $$ = $1; }
    | GLSTENCILFAIL { $$ = $1; }
    | GLSTENCILPASSDEPTHFAIL { $$ = $1; }
    | GLSTENCILPASSDEPTHPASS { $$ = $1; }
    | GLSTENCILBACKFAIL { $$ = $1; }
    | GLSTENCILBACKPASSDEPTHFAIL { $$ = $1; }
    | GLSTENCILBACKPASSDEPTHPASS { $$ = $1; }
    ;

ds_int_kw
    : GLSTENCILVALUEMASK { $$ = $1; }
    | GLSTENCILREF { $$ = $1; }
    | GLSTENCILWRITEMASK { $$ = $1; }
    | GLSTENCILBACKVALUEMASK { $$ = $1; }
    | GLSTENCILBACKREF { $$ = $1; }
    | GLSTENCILBACKWRITEMASK { $$ = $1; }
    ;

rs_common
    : rs_float_kw '=' asfexp ';' { R(ctx)->AddState(E($1), $3); }
    | rs_bool_kw '=' asbexp ';' { R(ctx)->AddState(E($1), unsigned($3)); }
    | rs_int_kw '=' asiexp ';' { R(ctx)->AddState(E($1), unsigned($3)); }
    | rs_enum_kw '=' glenum ';' { R(ctx)->AddState(E($1), E($3)); }
    | GLCULLFACE '=' asbexp ';' { R(ctx)->AddState(E($1), unsigned($3)); }
    | GLPOLYGONMODE '=' liststart glenum separator glenum listend ';' { R(ctx)->AddState(E($1), E($4), E($6)); }
    ;
cs_common
    : cs_bool_kw '=' asbexp ';' { C(ctx)->AddState(E($1), unsigned($3)); }
    | cs_enum_kw '=' glenum ';' { C(ctx)->AddState(E($1), E($3)); }
    | GLALPHATESTREF '=' asfexp ';' { C(ctx)->AddState(E($1), $3); }
    | GLBLENDCOLOR '=' liststart asfexp separator asfexp separator asfexp separator asfexp listend ';' {
        C(ctx)->AddState(E($1), $4, $6, $8, $10);
    }
    | GLCOLORWRITEMASK '=' liststart asbexp separator asbexp separator asbexp separator asbexp listend ';' {
        C(ctx)->AddState(E($1), $4 != 0, $6 != 0, $8 != 0, $10 != 0);
    }
    ;
ds_common
    : ds_bool_kw '=' asbexp ';' { D(ctx)->AddState(E($1), unsigned($3)); }
    | ds_enum_kw '=' glenum ';' { D(ctx)->AddState(E($1), E($3)); }
    | ds_int_kw '=' asiexp ';' { D(ctx)->AddState(E($1), unsigned($3)); }
    | GLDEPTHBOUNDSEXT '=' liststart asfexp separator asfexp listend ';' { D(ctx)->AddState(E($1), $4, $6); }
    | GLSTENCILFUNC '=' glenum ';' { D(ctx)->AddState(E($1), E($3)); }
    | GLSTENCILBACKFUNC '=' glenum ';' { D(ctx)->AddState(E($1), E($3)); }
    ;

/* Pass states: the shared entries plus the composite forms. */
passglsstates
    : rs_common
    | cs_common
    | ds_common
    | GLCULLFACE '=' glenum ';' { R(ctx)->AddState(E($1), E($3)); }
    | GLPOLYGONOFFSET '=' liststart asfexp ',' asfexp listend ';' {
        R(ctx)->AddState(0x8038u, $4);
        R(ctx)->AddState(0x2A00u, $6);
    }
    | GLALPHAFUNC '=' liststart glenum ',' asfexp listend ';' {
        C(ctx)->AddState(0x0BC1u, E($4));
        C(ctx)->AddState(0x0BC2u, $6);
    }
    | GLBLENDFUNC '=' '{' glenum ',' glenum '}' ';' {
        C(ctx)->AddState(0x0BE1u, E($4));
        C(ctx)->AddState(0x0BE0u, E($6));
    }
    | GLBLENDFUNCSEPARATE '=' '{' glenum ',' glenum ',' glenum ',' glenum '}' ';' {
        C(ctx)->AddState(0x80C9u, E($4));
        C(ctx)->AddState(0x80C8u, E($6));
        C(ctx)->AddState(0x80CBu, E($8));
        C(ctx)->AddState(0x80CAu, E($10));
    }
    | GLBLENDEQUATION '=' glenum ';' {
        C(ctx)->AddState(0x8009u, E($3));
        C(ctx)->AddState(0x883Du, E($3));
    }
    | GLBLENDEQUATIONSEPARATE '=' liststart glenum ',' glenum listend ';' {
        C(ctx)->AddState(0x8009u, E($4));
        C(ctx)->AddState(0x883Du, E($6));
    }
    | GLSTENCILFUNC '=' '{' glenum ',' asiexp ',' asiexp '}' ';' {
        D(ctx)->AddState(0x0B92u, E($4));
        D(ctx)->AddState(0x0B97u, unsigned($6));
        D(ctx)->AddState(0x0B93u, unsigned($8));
    }
    | GLSTENCILBACKFUNC '=' '{' glenum ',' asiexp ',' asiexp '}' ';' {
        D(ctx)->AddState(0x8800u, E($4));
        D(ctx)->AddState(0x8CA3u, unsigned($6));
        D(ctx)->AddState(0x8CA4u, unsigned($8));
    }
    | GLSTENCILFUNCSEPARATE '=' '{' glenum ',' glenum ',' asiexp ',' asiexp '}' ';' {
        const bool front = $4 == GLFRONT;
        D(ctx)->AddState(front ? 0x0B92u : 0x8800u, E($6));
        D(ctx)->AddState(front ? 0x0B97u : 0x8CA3u, unsigned($8));
        D(ctx)->AddState(front ? 0x0B93u : 0x8CA4u, unsigned($10));
    }
    | GLSTENCILOP '=' '{' glenum ',' glenum ',' glenum '}' ';' {
        D(ctx)->AddState(0x0B94u, E($4));
        D(ctx)->AddState(0x0B95u, E($6));
        D(ctx)->AddState(0x0B96u, E($8));
    }
    | GLSTENCILOPSEPARATE '=' '{' glenum ',' glenum ',' glenum ',' glenum '}' ';' {
        const bool front = $4 == GLFRONT;
        D(ctx)->AddState(front ? 0x0B94u : 0x8801u, E($6));
        D(ctx)->AddState(front ? 0x0B95u : 0x8802u, E($8));
        D(ctx)->AddState(front ? 0x0B96u : 0x8803u, E($10));
    }
    ;

/* ---- Sampler-state blocks */

sstate
    : SAMPLER_STATE VARNAME {
        ctx->curSamplerState = ctx->effect->AddSamplerState($2);
        NewPending(ctx);
        Release($2);
    } annotations '{' sstates '}' {
        ctx->curSamplerState->SetAnnotations(TakePending(ctx));
        lex_pop_state(ctx->scanner);
    }
    | sstate error { RecoveryReport(&@$, ctx, 24, "C024 Bad sampler-state declaration"); }
    ;
sstates
    : %empty
    | sstates GLTEXTUREMINFILTER '=' sfilter ';' { if (ctx->curSamplerState) ctx->curSamplerState->SetState(E($2), E($4)); }
    | sstates GLTEXTUREMAGFILTER '=' sfilter ';' { if (ctx->curSamplerState) ctx->curSamplerState->SetState(E($2), E($4)); }
    | sstates GLTEXTUREWRAPS '=' suvmapping ';' { if (ctx->curSamplerState) ctx->curSamplerState->SetState(E($2), E($4)); }
    | sstates GLTEXTUREWRAPT '=' suvmapping ';' { if (ctx->curSamplerState) ctx->curSamplerState->SetState(E($2), E($4)); }
    | sstates GLTEXTUREWRAPR '=' suvmapping ';' { if (ctx->curSamplerState) ctx->curSamplerState->SetState(E($2), E($4)); }
    | sstates GLTEXTUREMINLOD '=' asfexp ';' { if (ctx->curSamplerState) ctx->curSamplerState->SetState(E($2), $4); }
    | sstates GLTEXTUREMAXLOD '=' asfexp ';' { if (ctx->curSamplerState) ctx->curSamplerState->SetState(E($2), $4); }
    | sstates GLTEXTURELODBIAS '=' asfexp ';' { if (ctx->curSamplerState) ctx->curSamplerState->SetState(E($2), $4); }
    | sstates GLTEXTUREBORDERCOLOR '=' liststart asfexp separator asfexp separator asfexp separator asfexp listend ';' {
        if (ctx->curSamplerState) ctx->curSamplerState->SetState(E($2), $5, $7, $9, $11);
    }
    | sstates SAMPLERSTATETEXTURE '=' '<' VARNAME '>' ';' {
        if (ctx->curSamplerState) ctx->curSamplerState->AddTexture($5);
        Release($5);
    }
    | sstates error ';' { RecoveryReport(&@$, ctx, 23, "C023 Bad sampler-state state"); }
    ;
sfilter
    : GLNEAREST { $$ = $1; }
    | GLLINEAR { $$ = $1; }
    | GLNEARESTMIPMAPNEAREST { $$ = $1; }
    | GLLINEARMIPMAPNEAREST { $$ = $1; }
    | GLNEARESTMIPMAPLINEAR { $$ = $1; }
    | GLLINEARMIPMAPLINEAR { $$ = $1; }
    | error { RecoveryReport(&@$, ctx, 21, "C021 bad sampler state filtering type"); $$ = 0; }
    ;
suvmapping
    : GLREPEAT { $$ = $1; }
    | GLCLAMP { $$ = $1; }
    | GLMIRROREDREPEAT { $$ = $1; }
    | GLCLAMPTOEDGE { $$ = $1; }
    | error { RecoveryReport(&@$, ctx, 22, "C022 bad sampler state UV addressing"); $$ = 0; }
    ;

/* ---- Named state groups */

rstate
    : RASTERIZATION_STATE VARNAME {
        ctx->curRasterGroup = ctx->effect->AddStateGroupRaster($2);
        NewPending(ctx);
        Release($2);
    } annotations '{' rstates '}' {
        ctx->curRasterGroup->SetAnnotations(TakePending(ctx));
        ctx->curRasterGroup = nullptr;
        lex_pop_state(ctx->scanner);
    }
    | rstate error { RecoveryReport(&@$, ctx, 26, "C026 Bad Rasterizer-state declaration"); }
    ;
rstates
    : %empty
    | rstates rs_common
    | rstates GLPOLYGONMODE '=' glenum ';' { R(ctx)->AddState(E($2), E($4), E($4)); }
    | rstates error ';' { RecoveryReport(&@$, ctx, 25, "C025 bad rasterizer-state definition"); }
    ;
csstate
    : COLOR_SAMPLE_STATE VARNAME {
        ctx->curColorSampleGroup = ctx->effect->AddStateGroupCS($2);
        NewPending(ctx);
        Release($2);
    } annotations '{' cstates '}' {
        ctx->curColorSampleGroup->SetAnnotations(TakePending(ctx));
        ctx->curColorSampleGroup = nullptr;
        lex_pop_state(ctx->scanner);
    }
    | csstate error { RecoveryReport(&@$, ctx, 28, "C028 bad color sampler state declaration\n"); }
    ;
cstates
    : %empty
    | cstates cs_common
    | cstates error ';' { RecoveryReport(&@$, ctx, 27, "C027 bad color sample state definition\n"); }
    ;
dststate
    : DST_STATE VARNAME {
        ctx->curDepthStencilGroup = ctx->effect->AddStateGroupDST($2);
        NewPending(ctx);
        Release($2);
    } annotations '{' dststates '}' {
        ctx->curDepthStencilGroup->SetAnnotations(TakePending(ctx));
        ctx->curDepthStencilGroup = nullptr;
        lex_pop_state(ctx->scanner);
    }
    | dststate error ';' { RecoveryReport(&@$, ctx, 30, "C030 bad depth stencil state declaration"); }
    ;
dststates
    : %empty
    | dststates ds_common
    | dststates error ';' { RecoveryReport(&@$, ctx, 29, "C029 bad depth stencil state definition\n"); }
    ;

%%

static int yyreport_syntax_error(const yypcontext_t* yyctx, VRXFXParser_t* ctx) {
    ++ctx->syntaxErrors;
    const yysymbol_kind_t lookahead = yypcontext_token(yyctx);
    if (lookahead == YYSYMBOL_YYEMPTY) {
        FxParsererror(yypcontext_location(yyctx), ctx, "%s", "syntax error");
        return 0;
    }
    yysymbol_kind_t expected[4];
    const int n = yypcontext_expected_tokens(yyctx, expected, 4);
    if (n < 0) return n;
    std::string message = "syntax error, unexpected ";
    message += SymbolName(int(lookahead), yysymbol_name(lookahead));
    for (int i = 0; i < n; ++i) {
        message += i == 0 ? ", expecting " : " or ";
        message += SymbolName(int(expected[i]), yysymbol_name(expected[i]));
    }
    FxParsererror(yypcontext_location(yyctx), ctx, "%s", message.c_str());
    return 0;
}
