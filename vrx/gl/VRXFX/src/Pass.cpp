#include "vrx/gl/VRXFX/Pass.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "glslopt/glslopt.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/VRXFX/Annotation.h"
#include "vrx/gl/VRXFX/SamplerState.h"
#include "vrx/gl/VRXFX/Technique.h"
#include "vrx/gl/VRXFX/Uniform.h"

namespace VRX::Devices::VRXFX {

// ---- Attributes

Attribute::Attribute(const char* name, const char* semantic, IUniform::Type type, unsigned arraySize,
                     IUniform::PrecisionType precision, bool flat)
    : mName(Objects::InternA(name ? name : "")),
      mSemantic(Objects::InternA(semantic ? semantic : (name ? name : ""))),
      mType(type),
      mPrecision(precision),
      mArraySize(arraySize),
      mFlat(flat) {}

Attribute::~Attribute() { delete mAnnotations; }

void Attribute::SetAnnotations(FXAnnotation* annotations) {
    if (annotations == mAnnotations) return;
    delete mAnnotations;
    mAnnotations = annotations;
}

AttributeBlock::AttributeBlock(const char* name) : mName(Objects::InternA(name ? name : "")) {}

AttributeBlock::~AttributeBlock() {
    for (Attribute* a : mAttributes) delete a;
    delete mAnnotations;
}

void AttributeBlock::SetAnnotations(FXAnnotation* annotations) {
    if (annotations == mAnnotations) return;
    delete mAnnotations;
    mAnnotations = annotations;
}

Attribute* AttributeBlock::AddAttribute(const char* name, const char* semantic, IUniform::Type type,
                                        unsigned arraySize, IUniform::PrecisionType precision, bool flat) {
    auto* a = new Attribute(name, semantic, type, arraySize, precision, flat);
    mAttributes.push_back(a);
    return a;
}

Attribute* AttributeBlock::GetAttribute(unsigned nameHash) const {
    for (Attribute* a : mAttributes) {
        if (a->NameHash() == nameHash) return a;
    }
    return nullptr;
}

// ---- Pass states

PassState::PassState(const char* name) : mName(Objects::InternA(name ? name : "-->unnamed_pass_state<--")) {}

void PassState::SetUniform(Uniform* uniform, SamplerState* samplerState) {
    mKind = kStateUniform;
    mUniform = uniform;
    mSamplerState = samplerState;
}

void PassState::Copy(Uniform* uniform, unsigned elementIndex, const void* values, unsigned count) {
    mKind = kStateUniform;
    mUniform = uniform;
    mElementIndex = elementIndex;
    mValueCount = values ? std::min(count, kMaxValues) : 0;
    if (mValueCount) std::memcpy(mValues, values, mValueCount * 4u);
}

void PassState::SetUniform(Uniform* uniform, unsigned elementIndex, const float* values, unsigned count) {
    Copy(uniform, elementIndex, values, count);
}
void PassState::SetUniform(Uniform* uniform, unsigned elementIndex, const int* values, unsigned count) {
    Copy(uniform, elementIndex, values, count);
}
void PassState::SetUniform(Uniform* uniform, unsigned elementIndex, const unsigned* values, unsigned count) {
    Copy(uniform, elementIndex, values, count);
}

// ---- Pass

Pass::Pass(const char* name, glslopt_ctx* kitContext, IConstantBuffer::memoryLayout uniformBufferLayout,
           IConstantBuffer::memoryLayout memoryBufferLayout)
    : mName(Objects::InternA(name ? name : "")),
      mKit(kitContext),
      mUniformLayout(uniformBufferLayout),
      mMemoryLayout(memoryBufferLayout) {
    void* mem = glslopt_memory_context(mKit);
    mErrorLog = static_cast<char*>(ralloc_size(mem, 1));
    mFailingSource = static_cast<char*>(ralloc_size(mem, 1));
}

Pass::~Pass() {
    if (mProgram) glDeleteProgram(mProgram);
    for (PassState* s : mPassStates) delete s;
    delete mAnnotations;
}

void Pass::SetAnnotations(FXAnnotation* annotations) {
    if (annotations == mAnnotations) return;
    delete mAnnotations;
    mAnnotations = annotations;
}

void Pass::AddState(StateType stage, VRXShaderBlock* const* blocks, unsigned count, AttributeBlock* inBlock,
                    const char* inName, AttributeBlock* outBlock, const char* outName) {
    if (stage < kStageVertex || stage > kStageTessEval) return;
    StageInterface& i = mInterfaces[stage];
    i.input = inBlock;
    i.output = outBlock;
    if (inName) i.inputName = inName;
    if (outName) i.outputName = outName;
    for (unsigned k = 0; blocks && k < count; ++k) mCodeBlocks.push_back({stage, blocks[k]});
}

void Pass::AddState(const char* name, Uniform* uniform, unsigned elementIndex, const float* values,
                    unsigned count) {
    if (!uniform) return;
    auto* s = new PassState(name);
    s->SetUniform(uniform, elementIndex, values, count);
    mPassStates.push_back(s);
}

void Pass::AddState(const char* name, Uniform* uniform, unsigned elementIndex, const int* values, unsigned count) {
    if (!uniform) return;
    auto* s = new PassState(name);
    s->SetUniform(uniform, elementIndex, values, count);
    mPassStates.push_back(s);
}

void Pass::AddState(const char* name, Uniform* uniform, unsigned elementIndex, const unsigned* values,
                    unsigned count) {
    if (!uniform) return;
    auto* s = new PassState(name);
    s->SetUniform(uniform, elementIndex, values, count);
    mPassStates.push_back(s);
}

void Pass::AddState(const char* name, Uniform* uniform, unsigned elementIndex, const float* values,
                    unsigned components, unsigned elements) {
    const uint64_t n = uint64_t(components) * elements;
    AddState(name, uniform, elementIndex, values, unsigned(std::min<uint64_t>(n, PassState::kMaxValues)));
}

void Pass::AddState(const char* name, Uniform* uniform, SamplerState* samplerState) {
    if (!uniform) return;
    auto* s = new PassState(name);
    s->SetUniform(uniform, samplerState);
    mPassStates.push_back(s);
}

PassState* Pass::FindState(const char* name) const {
    const unsigned h = NameHash(name);
    for (PassState* s : mPassStates) {
        if (s->NameHash() == h) return s;
    }
    return nullptr;
}

void Pass::TessParameters(eTessPatchType patch, eTessSpacing spacing, eTessOrdering ordering) {
    mPatchType = patch;
    mSpacing = spacing;
    mOrdering = ordering;
}

void Pass::GeoParams(EGeoPrimitiveType input, EGeoPrimitiveType output, int maxVertices) {
    mGeoInput = input;
    mGeoOutput = output;
    mMaxVertices = maxVertices;
}

unsigned Pass::VRXFXTypeToGLType(int type) {
    static const unsigned kTypes[16] = {GL_FLOAT,      GL_FLOAT,      GL_FLOAT_VEC2, GL_FLOAT_VEC3,
                                        GL_FLOAT_VEC4, GL_INT,        GL_INT_VEC2,   GL_INT_VEC3,
                                        GL_INT_VEC4,   GL_BOOL,       GL_BOOL_VEC2,  GL_BOOL_VEC3,
                                        GL_BOOL_VEC4,  GL_FLOAT_MAT2, GL_FLOAT_MAT3, GL_FLOAT_MAT4};
    return type >= 1 && type <= 15 ? kTypes[type] : GL_FLOAT;
}

template <class Stream>
Stream& Pass::CreateInput(Stream& stream, const Attribute* attribute) {
    stream += GLSLTypeWord(attribute->Type());
    stream += attribute->Name();
    if (attribute->ArraySize()) {
        stream += "[";
        stream += std::to_string(attribute->ArraySize());
        stream += "]";
    }
    return stream;
}
template std::string& Pass::CreateInput<std::string>(std::string&, const Attribute*);

namespace {

// Streams by text index: vertex, pixel, geometry, tessellation evaluation, control.
enum TextIndex { kTextVertex = 0, kTextPixel = 1, kTextGeometry = 2, kTextTessEval = 3, kTextTessControl = 4 };

int TextOf(StateType stage) {
    switch (stage) {
        case kStageVertex: return kTextVertex;
        case kStagePixel: return kTextPixel;
        case kStageGeometry: return kTextGeometry;
        case kStageTessControl: return kTextTessControl;
        case kStageTessEval: return kTextTessEval;
        default: return -1;
    }
}

const char* kGeoWords[8] = {"INVALID",  "points",     "lines",          "lines_adjacency",
                            "triangles", "triangles_adjacency", "line_strip", "triangle_strip"};

const char* GeoWord(int t) { return t >= 0 && t <= 7 ? kGeoWords[t] : "INVALID"; }

const char* PatchWord(int t) {
    switch (t) {
        case 1: return "isolines,";
        case 2: return "triangles,";
        case 3: return "quads,";
        default: return "INVALID_PATCH_TYPE,";
    }
}
const char* SpacingWord(int t) {
    switch (t) {
        case 1: return "equal_spacing,";
        case 2: return "fractional_even_spacing,";
        case 3: return "fractional_odd_spacing,";
        default: return "INVALID_SPACING_TYPE,";
    }
}
const char* OrderingWord(int t) {
    switch (t) {
        case 1: return "cw";
        case 2: return "ccw";
        default: return "INVALID_ORDERING_TYPE";
    }
}

void SectionHeader(std::string& s, const char* title) {
    s += "\n//=============================\n";
    s += title;
    s += "//=============================\n";
}

// Writes the attributes of one direction of a stage. arrayed: declarations
// outside a block end with "[]"; the block itself closes with "[]" then.
void WriteAttributes(std::string& s, const AttributeBlock* block, const char* instance, const char* keyword,
                     bool allowFlat, bool arrayedOutside, bool arrayedBlock) {
    if (!block) return;
    const bool asBlock = instance && !block->Attributes().empty();
    if (asBlock) {
        s += keyword;
        s += " block{\n";
    }
    for (const Attribute* a : block->Attributes()) {
        if (allowFlat && a->Flat()) s += "flat ";
        if (asBlock) {
            s += "\t";
        } else {
            s += keyword;
            s += " ";
        }
        Pass::CreateInput(s, a);
        s += asBlock || !arrayedOutside ? ";\n" : "[];\n";
    }
    if (asBlock) {
        s += "} ";
        s += instance;
        s += arrayedBlock ? "[];\n" : ";\n";
    }
}

const char* kVersionLines[8][3] = {
    {"#version 150 \n", "#version 150 \n#extension GL_ARB_explicit_attrib_location: enable\n", ""},
    {"#version 150 \n", "#version 150 \n#extension GL_ARB_explicit_attrib_location: enable\n", ""},
    {"#version 150 \n", "#version 150 \n#extension GL_ARB_explicit_attrib_location: enable\n", ""},
    {"#version 330 core \n", "#version 330 \n", ""},
    {"#version 400 core \n", "#version 400 \n", ""},
    {"#version 410 core \n", "#version 410 \n", "#version 410 \n"},
    {"#version 420 core \n", "#version 420 \n", "#version 420 \n"},
    {"#version 430 core \n", "#version 430 \n", "#version 430 \n"},
};

const char* LayoutLine(int layout) {
    switch (layout) {
        case 1: return "layout (shared) uniform; \n";
        case 2: return "layout (std140) uniform; \n";
        case 3: return "layout (std430) uniform; \n";
        case 4: return "layout (packed) uniform; \n";
        default: return "";
    }
}

// Length of the part of text up to and including its last "#extension" line.
size_t ExtensionPrefix(const char* text) {
    size_t end = 0;
    for (const char* p = text; (p = std::strstr(p, "#extension")) != nullptr; p += 10) {
        const char* nl = std::strchr(p, '\n');
        end = nl ? size_t(nl - text) + 1 : std::strlen(text);
    }
    return end;
}

}  // namespace

const char* Pass::StageText(StateType stage) const {
    int i = TextOf(stage);
    return i < 0 ? nullptr : mTexts[i];
}

void Pass::BuildGLSL(const char* sharedText, ShaderVersion version) {
    const char* shared = sharedText ? sharedText : "";
    std::string s[5];
    const int effective = mMemoryLayout != IConstantBuffer::kLayoutNone ? int(kVersion430) : int(version);
    if (effective >= 0 && effective <= 7) {
        const char* const* lines = kVersionLines[effective];
        s[kTextVertex] += lines[0];
        s[kTextPixel] += lines[1];
        s[kTextGeometry] += effective <= 2 ? "#version 150 \n" : lines[1];
        s[kTextTessEval] += lines[2];
        s[kTextTessControl] += lines[2];
    }
    // The default block layout must follow every #extension line (GLSL
    // refuses an #extension after other declarations), so with #extension
    // lines in the shared text it goes right after the last of them.
    const char* layout = LayoutLine(mUniformLayout);
    const size_t prefix = *layout ? ExtensionPrefix(shared) : 0;
    static const char* kDefines[5] = {"#define VTX_SHADER\n", "#define PIX_SHADER\n", "#define GEO_SHADER\n",
                                      "#define TESSEVAL_SHADER\n", "#define TESSCONTROL_SHADER\n"};
    for (int i = 0; i < 5; ++i) {
        if (prefix == 0) s[i] += layout;
        s[i] += kDefines[i];
        if (prefix) {
            s[i].append(shared, prefix);
            s[i] += layout;
            s[i] += shared + prefix;
        } else {
            s[i] += shared;
        }
    }

    const StageInterface& vtx = mInterfaces[kStageVertex];
    const StageInterface& pix = mInterfaces[kStagePixel];
    const StageInterface& geo = mInterfaces[kStageGeometry];
    const StageInterface& tes = mInterfaces[kStageTessEval];
    const StageInterface& tcs = mInterfaces[kStageTessControl];

    SectionHeader(s[kTextVertex], "//      Vertex In attributes\n");
    if (vtx.input) {
        for (const Attribute* a : vtx.input->Attributes()) {
            s[kTextVertex] += "in ";
            CreateInput(s[kTextVertex], a);
            s[kTextVertex] += ";\n";
        }
    }
    SectionHeader(s[kTextVertex], "//      Vertex Out attributes\n");
    WriteAttributes(s[kTextVertex], vtx.output, vtx.outputName, "out", true, false, false);

    SectionHeader(s[kTextPixel], "//      Pixel In attributes\n");
    WriteAttributes(s[kTextPixel], pix.input, pix.inputName, "in", true, false, false);
    SectionHeader(s[kTextPixel], "//      Pixel Out attributes\n");
    if (pix.output) {
        static const unsigned kArraySemantic = 1993453939u;
        for (const Attribute* a : pix.output->Attributes()) {
            const char* sem = a->Semantic();
            if (std::strlen(sem) == 6 && std::strncmp(sem, "COLOR", 5) == 0 && sem[5] >= '0' && sem[5] <= '4') {
                s[kTextPixel] += "layout(location = ";
                s[kTextPixel] += sem[5];
                s[kTextPixel] += ") ";
            } else if (a->SemanticHash() == kArraySemantic && a->ArraySize() >= 5) {
                s[kTextPixel] += "#error Pixel output cannot have more than 5 outputs (0 to 4) => ";
            }
            s[kTextPixel] += "out ";
            CreateInput(s[kTextPixel], a);
            s[kTextPixel] += ";\n";
        }
    }

    SectionHeader(s[kTextGeometry], "//      Geometry In attributes\n");
    if (mGeoInput != kGeoInvalid) {
        s[kTextGeometry] += "layout (";
        s[kTextGeometry] += GeoWord(mGeoInput);
        s[kTextGeometry] += ") in;\n";
    }
    if (mGeoOutput != kGeoInvalid) {
        s[kTextGeometry] += "layout (";
        s[kTextGeometry] += GeoWord(mGeoOutput);
        s[kTextGeometry] += ",max_vertices = " + std::to_string(mMaxVertices) + " ) out;\n";
    }
    WriteAttributes(s[kTextGeometry], geo.input, geo.inputName, "in", true, true, true);
    SectionHeader(s[kTextGeometry], "//      Geometry Out attributes\n");
    WriteAttributes(s[kTextGeometry], geo.output, geo.outputName, "out", true, false, false);

    SectionHeader(s[kTextTessEval], "//      Tess In attributes\n");
    if (tes.input) {
        s[kTextTessEval] += "\nlayout (";
        s[kTextTessEval] += PatchWord(mPatchType);
        s[kTextTessEval] += SpacingWord(mSpacing);
        s[kTextTessEval] += OrderingWord(mOrdering);
        s[kTextTessEval] += ") in;\n";
    }
    WriteAttributes(s[kTextTessEval], tes.input, tes.inputName, "in", true, true, true);
    SectionHeader(s[kTextTessEval], "//      Tess Out attributes\n");
    WriteAttributes(s[kTextTessEval], tes.output, tes.outputName, "out", true, false, false);

    SectionHeader(s[kTextTessControl], "//      Control In attributes\n");
    if (tcs.input) {
        s[kTextTessControl] += "\nlayout (vertices = " + std::to_string(mOutputControlPoints) + ") out;\n";
    }
    WriteAttributes(s[kTextTessControl], tcs.input, tcs.inputName, "in", true, true, true);
    SectionHeader(s[kTextTessControl], "//      Control Out attributes\n");
    WriteAttributes(s[kTextTessControl], tcs.output, tcs.outputName, "out", true, true, true);

    static const char* kHeaders[5] = {"// Vertex shader block:", "// Pixel shader block:", "// Geometry shader block:",
                                      "// Tess Control shader block:", "// Tess Eval shader block:"};
    for (const ShaderBlockItem& item : mCodeBlocks) {
        if (item.stage < kStageVertex || item.stage > kStageTessEval || !item.block) continue;
        std::string& out = s[TextOf(item.stage)];
        mStageFlags |= uint8_t(1u << item.stage);
        out += "//======================================\n";
        out += "// FX line :" + std::to_string(item.block->SourceLine()) + "\n";
        out += "//======================================\n";
        out += kHeaders[item.stage];
        out += item.block->Name();
        out += "\n";
        out += item.block->Code() ? item.block->Code() : "";
        out += "\n";
    }
    void* mem = glslopt_memory_context(mKit);
    for (int stage = 0; stage < 5; ++stage) {
        if (!(mStageFlags & (1u << stage))) continue;
        const int t = TextOf(StateType(stage));
        if (mTexts[t]) ralloc_free(mTexts[t]);
        mTexts[t] = ralloc_strdup(mem, s[t].c_str());
    }
    mStateFlags |= kAssembled;
}

// ---- Uniform binding (the pass's program is current)

void Pass::Activate() { glUseProgram(mProgram); }

void Pass::CheckUniform(UniformRuntime* runtime, const char* name, bool addToList) {
    if (!runtime || runtime->Type() == IUniform::kStructure) return;
    if (runtime->Location(mPassNumber) != -1) return;
    const int location = glGetUniformLocation(mProgram, name);
    runtime->SetLocation(mPassNumber, location);
    if (!addToList || location == -1 || runtime->Location(mPassNumber) == -1) return;
    switch (runtime->Type()) {
        case IUniform::kSampler1D:
        case IUniform::kSampler2D:
        case IUniform::kSampler2DMS:
        case IUniform::kSampler3D:
        case IUniform::kSamplerCube:
            mSamplers.push_back(runtime);
            break;
        default:
            mUniforms.push_back(runtime);
            break;
    }
}

const char* Pass::GetUniformAtPos(unsigned index, unsigned& type, int& size) {
    auto* name = static_cast<char*>(ralloc_size(glslopt_memory_context(mKit), 256));
    GLsizei length = 0;
    GLint s = 0;
    GLenum t = 0;
    glGetActiveUniform(mProgram, index, 256, &length, &s, &t, name);
    type = t;
    size = s;
    return name;
}

const char* Pass::GetUniformCBufferName(const char* name, int& offset) {
    GLuint index = GL_INVALID_INDEX;
    glGetUniformIndices(mProgram, 1, &name, &index);
    if (index == GL_INVALID_INDEX) return nullptr;
    GLint block = -1;
    glGetActiveUniformsiv(mProgram, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
    if (block < 0) return nullptr;
    GLint off = 0;
    glGetActiveUniformsiv(mProgram, 1, &index, GL_UNIFORM_OFFSET, &off);
    offset = off;
    auto* blockName = static_cast<char*>(ralloc_size(glslopt_memory_context(mKit), 256));
    glGetActiveUniformBlockName(mProgram, GLuint(block), 256, nullptr, blockName);
    return blockName;
}

bool Pass::Update() {
    const unsigned pass = mPassNumber;
    int unit = 0;
    for (UniformRuntime* r : mSamplers) {
        GLenum target = 0;
        switch (r->Type()) {
            case IUniform::kSampler1D: target = GL_TEXTURE_1D; break;
            case IUniform::kSampler2D: target = GL_TEXTURE_2D; break;
            case IUniform::kSampler2DMS: target = GL_TEXTURE_2D_MULTISAMPLE; break;
            case IUniform::kSampler3D: target = GL_TEXTURE_3D; break;
            case IUniform::kSamplerCube: target = GL_TEXTURE_CUBE_MAP; break;
            default: continue;
        }
        SamplerState* state = r->GetSamplerState();
        const TextureVarVariable* record = state ? state->GetTextureObj() : nullptr;
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        // Without a sampler state or its binding record the unit gets texture 0.
        glBindTexture(target, record ? record->glTexture : 0);
        glUniform1i(r->Location(pass), unit);
        ++unit;
    }
    for (UniformRuntime* r : mUniforms) {
        if (!r->IsDirty(pass)) continue;
        r->ClearDirty(pass);
        const GLint loc = r->Location(pass);
        const GLsizei n = GLsizei(r->ElementCount());
        const auto* f = static_cast<const GLfloat*>(r->Value());
        const auto* i = static_cast<const GLint*>(r->Value());
        if (!r->Value()) continue;
        switch (r->Type()) {
            case IUniform::kFloat: n == 1 ? glUniform1f(loc, f[0]) : glUniform1fv(loc, n, f); break;
            case IUniform::kFloat2: n == 1 ? glUniform2f(loc, f[0], f[1]) : glUniform2fv(loc, n, f); break;
            case IUniform::kFloat3: n == 1 ? glUniform3f(loc, f[0], f[1], f[2]) : glUniform3fv(loc, n, f); break;
            case IUniform::kFloat4:
                n == 1 ? glUniform4f(loc, f[0], f[1], f[2], f[3]) : glUniform4fv(loc, n, f);
                break;
            case IUniform::kInt:
            case IUniform::kBool: n == 1 ? glUniform1i(loc, i[0]) : glUniform1iv(loc, n, i); break;
            case IUniform::kInt2:
            case IUniform::kBool2: n == 1 ? glUniform2i(loc, i[0], i[1]) : glUniform2iv(loc, n, i); break;
            case IUniform::kInt3:
            case IUniform::kBool3: n == 1 ? glUniform3i(loc, i[0], i[1], i[2]) : glUniform3iv(loc, n, i); break;
            case IUniform::kInt4:
            case IUniform::kBool4:
                n == 1 ? glUniform4i(loc, i[0], i[1], i[2], i[3]) : glUniform4iv(loc, n, i);
                break;
            case IUniform::kMat2: glUniformMatrix2fv(loc, n, GL_FALSE, f); break;
            case IUniform::kMat3: glUniformMatrix3fv(loc, n, GL_FALSE, f); break;
            case IUniform::kMat4: glUniformMatrix4fv(loc, n, GL_FALSE, f); break;
            default: break;
        }
    }
    return true;
}

}  // namespace VRX::Devices::VRXFX
