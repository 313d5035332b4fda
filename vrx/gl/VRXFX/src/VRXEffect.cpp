#include "vrx/gl/VRXFX/VRXEffect.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "glslopt/glslopt.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/VRXFX/Pass.h"
#include "vrx/gl/VRXFX/SamplerState.h"
#include "vrx/gl/VRXFX/Technique.h"
#include "vrx/gl/VRXFX/Uniform.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices::VRXFX {

PackInfo VRXEffect::sPackInfo;

int printf(const char* format, ...) {
    static std::mutex lock;
    static char* buffer = nullptr;
    static size_t capacity = 0;
    std::lock_guard<std::mutex> guard(lock);
    if (!buffer) {
        capacity = 1024;
        buffer = new char[capacity];
    }
    int n = -1;
    // A formatting error doubles the buffer and tries again, a bounded number of times.
    for (int attempt = 0; attempt < 8; ++attempt) {
        va_list args;
        va_start(args, format);
        n = std::vsnprintf(buffer, capacity, format, args);
        va_end(args);
        if (n >= 0) break;
        delete[] buffer;
        capacity *= 2;
        buffer = new char[capacity];
    }
    if (n < 0) return n;
    std::fputs(buffer, stdout);
    return int(std::strlen(buffer));
}

namespace {
char* HeapCopy(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

std::mutex gProbeLock;
bool gProbeDone = false;
}  // namespace

template <class Map>
auto VRXEffect::FindIn(const Map& map, unsigned hash) -> typename Map::mapped_type {
    auto it = map.find(hash);
    return it == map.end() ? nullptr : it->second;
}

VRXEffect::VRXEffect(AVirtualDevice* device) : mDevice(device) {
    if (mDevice) mDevice->AddRef();
    mKit = glslopt_initialize(0);
    mErrorLog = static_cast<char*>(ralloc_size(glslopt_memory_context(mKit), 1));
    {
        // The probe needs a current GL context; without one it waits for the
        // first effect made with a context.
        std::lock_guard<std::mutex> guard(gProbeLock);
        if (!gProbeDone && glGetString(GL_VERSION) != nullptr) {
            checkConstantBufferAlignment();
            gProbeDone = true;
        }
    }
}

VRXEffect::~VRXEffect() {
    for (Technique* t : mTechniques) delete t;
    mTechniques.clear();
    delete mGlobalBlock;
    for (VRXShaderBlock* b : mBlockList) delete b;
    mBlockList.clear();
    mBlocks.clear();
    for (Uniform* u : mUniformList) delete u;
    mUniformList.clear();
    mUniforms.clear();
    mUniformsBySemantic.clear();
    for (auto& [hash, block] : mAttributeBlocks) delete block;
    mAttributeBlocks.clear();
    for (ShaderExtension* e : mExtensions) delete e;
    mExtensions.clear();
    for (StateGroupRaster* g : mOwnedRaster) delete g;
    for (StateGroupDST* g : mOwnedDST) delete g;
    for (StateGroupCS* g : mOwnedCS) delete g;
    for (SamplerState* s : mOwnedSamplers) delete s;
    for (Structure* s : mStructures) delete s;
    mStructures.clear();
    for (UniformCBuffer* b : mConstantBuffers) delete b;
    mConstantBuffers.clear();
    mActiveTechnique = -1;
    if (mDevice) mDevice->ReleaseRef();
    if (mKit) glslopt_cleanup(mKit);
}

void* VRXEffect::MemoryContext() const { return glslopt_memory_context(mKit); }

Technique* VRXEffect::AddTechnique(const char* name) {
    std::string generated;
    if (!name) {
        for (size_t n = mTechniques.size();; ++n) {
            generated = "Technique_" + std::to_string(n);
            const unsigned h = NameHash(generated.c_str());
            bool taken = false;
            for (Technique* t : mTechniques) taken = taken || t->NameHash() == h;
            if (!taken) break;
        }
        name = generated.c_str();
    }
    auto* t = new Technique(name, mKit, mDefaultUniformLayout, mDefaultMemoryLayout);
    mTechniques.push_back(t);
    return t;
}

VRXShaderBlock* VRXEffect::AddShaderBlock(const char* name, TargetType target) {
    auto* block = new VRXShaderBlock(name, target);
    if (!name) {
        delete mGlobalBlock;
        mGlobalBlock = block;
        return block;
    }
    mBlocks[block->NameHash()] = block;
    mBlockList.push_back(block);
    return block;
}

Structure* VRXEffect::AddStructBlock(const char* name) {
    auto* s = new Structure(name);
    mStructures.push_back(s);
    return s;
}

AttributeBlock* VRXEffect::AddAttributeBlock(const char* name) {
    const unsigned h = NameHash(name);
    if (mAttributeBlocks.count(h)) return nullptr;
    auto* block = new AttributeBlock(name);
    mAttributeBlocks[h] = block;
    return block;
}

Uniform* VRXEffect::AddUniform(const char* name, const char* semantic, IUniform::Type type, const char* typeName,
                               IUniform::PrecisionType precision, unsigned arraySize, EUniformScope scope) {
    const unsigned h = NameHash(name);
    if (mUniforms.count(h)) return nullptr;
    auto* u = new Uniform(name, semantic ? semantic : "", type, typeName, precision, arraySize, scope);
    mUniforms[h] = u;
    mUniformsBySemantic[semantic ? NameHash(semantic) : h] = u;
    mUniformList.push_back(u);
    return u;
}

UniformCBuffer* VRXEffect::AddUniformCBuffer(const char* name, IConstantBuffer::memoryLayout layout) {
    const unsigned h = NameHash(name);
    for (UniformCBuffer* b : mConstantBuffers) {
        if (b->NameHash() == h) return nullptr;
    }
    auto* b = new UniformCBuffer(name, layout);
    mConstantBuffers.push_back(b);
    return b;
}

template <class T, class Map>
static T* AddNamed(const char* name, Map& map, std::vector<T*>& owned) {
    std::string generated;
    if (!name) {
        for (size_t n = map.size();; ++n) {
            generated = "unnamed_" + std::to_string(n);
            if (!map.count(NameHash(generated.c_str()))) break;
        }
        name = generated.c_str();
    }
    auto* object = new T(name);
    owned.push_back(object);
    map[object->GetNameHash()] = object;
    return object;
}

SamplerState* VRXEffect::AddSamplerState(const char* name) { return AddNamed(name, mSamplerStates, mOwnedSamplers); }
StateGroupDST* VRXEffect::AddStateGroupDST(const char* name) { return AddNamed(name, mDSTGroups, mOwnedDST); }
StateGroupRaster* VRXEffect::AddStateGroupRaster(const char* name) {
    return AddNamed(name, mRasterGroups, mOwnedRaster);
}
StateGroupCS* VRXEffect::AddStateGroupCS(const char* name) { return AddNamed(name, mCSGroups, mOwnedCS); }

bool VRXEffect::SetVersion(int version) {
    static const int kVersions[] = {100, 150, 330, 400, 410, 420, 430};
    for (int i = 0; i < 7; ++i) {
        if (kVersions[i] == version) {
            mVersion = ShaderVersion(i + 1);
            return true;
        }
    }
    mVersion = kVersionUnsupported;
    return false;
}

void VRXEffect::EnableExtension(char* name, bool enable) { mExtensions.push_back(new ShaderExtension{name, enable}); }

bool VRXEffect::EnablePragma(char* name, bool value) {
    uint8_t bit = 0;
    switch (int(Objects::UStringA::HashCodeOfIString(name))) {
        case 95562885: bit = kPragmaReserved; break;
        case 111578150: bit = kPragmaUseCB; break;
        case 2059436828: bit = kPragmaOptimizeUniforms; break;
        case -1958792951: bit = kPragmaFullCompileOnLoad; break;
        default: return false;
    }
    mFlags = uint8_t(value ? mFlags | bit : mFlags & ~bit);
    return true;
}

void VRXEffect::TessParameters(eTessPatchType patch, eTessSpacing spacing, eTessOrdering ordering) {
    mPatchType = patch;
    mSpacing = spacing;
    mOrdering = ordering;
}

VRXShaderBlock* VRXEffect::FindShaderBlock(const char* name) const {
    return name ? FindShaderBlock(NameHash(name)) : mGlobalBlock;
}
VRXShaderBlock* VRXEffect::FindShaderBlock(unsigned hash) const { return FindIn(mBlocks, hash); }
AttributeBlock* VRXEffect::FindAttributeBlock(const char* name) const { return FindAttributeBlock(NameHash(name)); }
AttributeBlock* VRXEffect::FindAttributeBlock(unsigned hash) const { return FindIn(mAttributeBlocks, hash); }
Structure* VRXEffect::FindStructBlock(const char* name) const { return FindStructBlock(NameHash(name)); }
Structure* VRXEffect::FindStructBlock(unsigned hash) const {
    for (Structure* s : mStructures) {
        if (s->NameHash() == hash) return s;
    }
    return nullptr;
}
Structure* VRXEffect::FindStructure(int count, const char* name) const {
    const unsigned h = NameHash(name);
    for (int i = 0; i < count && size_t(i) < mStructures.size(); ++i) {
        if (mStructures[size_t(i)]->NameHash() == h) return mStructures[size_t(i)];
    }
    return nullptr;
}
bool VRXEffect::FindType(const char* name) const { return FindStructBlock(name) != nullptr; }
Uniform* VRXEffect::FindUniform(const char* name) const { return FindUniform(NameHash(name)); }
Uniform* VRXEffect::FindUniform(unsigned hash) const { return FindIn(mUniforms, hash); }
Uniform* VRXEffect::FindBySemantic(const char* semantic) const { return FindBySemantic(NameHash(semantic)); }
Uniform* VRXEffect::FindBySemantic(unsigned hash) const { return FindIn(mUniformsBySemantic, hash); }
Uniform* VRXEffect::GetUniformAt(unsigned index) const {
    return index < mUniformList.size() ? mUniformList[index] : nullptr;
}
SamplerState* VRXEffect::FindSamplerState(const char* name) const { return FindSamplerState(NameHash(name)); }
SamplerState* VRXEffect::FindSamplerState(unsigned hash) const { return FindIn(mSamplerStates, hash); }
StateGroupDST* VRXEffect::FindStateGroupDST(const char* name) const { return FindIn(mDSTGroups, NameHash(name)); }
StateGroupRaster* VRXEffect::FindStateGroupRaster(const char* name) const {
    return FindIn(mRasterGroups, NameHash(name));
}
StateGroupCS* VRXEffect::FindStateGroupCS(const char* name) const { return FindIn(mCSGroups, NameHash(name)); }

Technique* VRXEffect::GetTechniqueAt(unsigned index) const {
    return index < mTechniques.size() ? mTechniques[index] : nullptr;
}

Technique* VRXEffect::ActivateTechnique(int index) {
    if (index >= int(mTechniques.size())) return nullptr;
    mActiveTechnique = index;
    return index < 0 ? nullptr : mTechniques[size_t(index)];
}

bool VRXEffect::CompileGLSL() {
    mFlags |= kCompileAttempted;
    ralloc_strcat(&mErrorLog, "GLSL compilation of effects is not available in this build\n");
    return false;
}

bool VRXEffect::Realize() {
    if (mFlags & kCompileAttempted) return mCompileSucceeded;
    mCompileSucceeded = CompileGLSL();
    mFlags |= kCompileAttempted;
    if (mCompileSucceeded) return true;
    if (mDevice) {
        delete[] mDevice->ErrorSource();
        mDevice->ErrorSource(HeapCopy(mFailingSource));
        delete[] mDevice->ErrorString();
        mDevice->ErrorString(HeapCopy(mErrorLog));
    }
    return false;
}

bool VRXEffect::checkConstantBufferAlignment() {
    static const char* kVertex =
        "#version 150\nlayout (shared) uniform testCB {\nfloat value1[4];\nmat4 value2[4];\nmat2 value3[4];\nvec2 "
        "value4[4];\n};\nvoid main(){}\n";
    static const char* kFragment =
        "#version 150\nlayout (shared) uniform testCB {\nfloat value1[4];\nmat4 value2[4];\nmat2 value3[4];\nvec2 "
        "value4[4];\n};\nout vec4 color;\nvoid "
        "main(){color=vec4(value1[0],value2[0][0][0],value3[0][0][0],value4[0][0]);}\n";
    GLuint program = glCreateProgram();
    GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(vs, 1, &kVertex, nullptr);
    glShaderSource(fs, 1, &kFragment, nullptr);
    glCompileShader(vs);
    glCompileShader(fs);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &sPackInfo.uniformBufferOffsetAlignment);
    const char* prefixed[4] = {"testCB.value1[0]", "testCB.value2[0]", "testCB.value3[0]", "testCB.value4[0]"};
    const char* plain[4] = {"value1", "value2", "value3", "value4"};
    GLuint probe = GL_INVALID_INDEX;
    glGetUniformIndices(program, 1, prefixed, &probe);
    sPackInfo.blockPrefix = probe != GL_INVALID_INDEX;
    GLuint indices[4] = {GL_INVALID_INDEX, GL_INVALID_INDEX, GL_INVALID_INDEX, GL_INVALID_INDEX};
    glGetUniformIndices(program, 4, sPackInfo.blockPrefix ? prefixed : plain, indices);
    auto query = [&](GLuint index, GLenum what, int& out) {
        GLint v = 0;
        if (index != GL_INVALID_INDEX) glGetActiveUniformsiv(program, 1, &index, what, &v);
        out = v;
    };
    query(indices[0], GL_UNIFORM_ARRAY_STRIDE, sPackInfo.floatArrayStride);
    query(indices[1], GL_UNIFORM_MATRIX_STRIDE, sPackInfo.mat4MatrixStride);
    query(indices[1], GL_UNIFORM_ARRAY_STRIDE, sPackInfo.mat4ArrayStride);
    query(indices[2], GL_UNIFORM_MATRIX_STRIDE, sPackInfo.mat2MatrixStride);
    query(indices[2], GL_UNIFORM_ARRAY_STRIDE, sPackInfo.mat2ArrayStride);
    query(indices[3], GL_UNIFORM_ARRAY_STRIDE, sPackInfo.vec2ArrayStride);
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glGetIntegerv(GL_MAX_UNIFORM_BUFFER_BINDINGS, &sPackInfo.maxUniformBufferBindings);
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &sPackInfo.maxUniformBlockSize);
    glDeleteProgram(program);
    return true;
}

}  // namespace VRX::Devices::VRXFX
