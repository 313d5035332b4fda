#include "vrx/gl/VRXFX/Uniform.h"

#include <algorithm>
#include <cstring>

#include "glslopt/glslopt.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/VRXFX/Annotation.h"
#include "vrx/gl/VRXFX/SamplerState.h"

namespace VRX::Devices::VRXFX {

namespace {
char* CopyText(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

unsigned TextureTarget(int type) {
    switch (type) {
        case IUniform::kTexture1D: return GL_TEXTURE_1D;
        case IUniform::kTexture2D: return GL_TEXTURE_2D;
        case IUniform::kTexture2DMS: return GL_TEXTURE_2D_MULTISAMPLE;
        case IUniform::kTextureBuffer: return GL_TEXTURE_BUFFER;
        case IUniform::kTexture3D: return GL_TEXTURE_3D;
        case IUniform::kTextureCube: return GL_TEXTURE_CUBE_MAP;
        default: return 0;
    }
}
}  // namespace

unsigned& UniformRuntime::PhonyMax() {
    thread_local unsigned phonyMax = 0;
    return phonyMax;
}

uint8_t& UniformRuntime::PhonyDirty() {
    thread_local uint8_t phonyDirty = 0;
    return phonyDirty;
}

UniformRuntime::UniformRuntime(IUniform::Type type, unsigned count, unsigned nameHash)
    : mType(type), mElementCount(count < 1 ? 1 : count), mNameHash(nameHash) {
    SetAllDirty();
    mRangeEnd = &PhonyMax();
    mDirtyFlag = &PhonyDirty();
    const int components = TypeComponents(type);
    mComponents = uint16_t(components ? components : 1);
    if (components) {
        mByteLength = TypeByteSize(type) * mElementCount;
        mOwnBuffer = new uint8_t[mByteLength]();
        mValue = mOwnBuffer;
    } else if (IsTextureType(type)) {
        auto* records = new TextureVarVariable[mElementCount]();
        for (unsigned i = 0; i < mElementCount; ++i) records[i].target = TextureTarget(type);
        mValue = records;
    }
}

UniformRuntime::~UniformRuntime() {
    delete[] mLocations;
    for (UniformRuntime* f : mFields) delete f;
    switch (mType) {
        case IUniform::kSampler1D:
        case IUniform::kSampler2D:
        case IUniform::kSampler3D:
        case IUniform::kSamplerCube:
        // The runtime also owns the sampler states of the other sampler
        // types, which nothing else releases.
        case IUniform::kSampler2DRect:
        case IUniform::kSampler2DMS:
        case IUniform::kSamplerBuffer:
            delete static_cast<SamplerState*>(mValue);
            break;
        default:
            if (IsTextureType(mType)) delete[] static_cast<TextureVarVariable*>(mValue);
            break;
    }
    delete[] static_cast<uint8_t*>(mOwnBuffer);
}

SamplerState* UniformRuntime::GetSamplerState() const {
    return IsSamplerType(mType) ? static_cast<SamplerState*>(mValue) : nullptr;
}

void UniformRuntime::SetSamplerState(SamplerState* state) {
    if (!IsSamplerType(mType)) return;
    if (mValue != state) delete static_cast<SamplerState*>(mValue);
    mValue = state;
}

TextureVarVariable* UniformRuntime::TextureRecords() const {
    return IsTextureType(mType) ? static_cast<TextureVarVariable*>(mValue) : nullptr;
}

void UniformRuntime::SetMaxPasses(unsigned n) {
    if (n == 0) return;
    delete[] mLocations;
    mLocations = new int[n];
    std::fill(mLocations, mLocations + n, -1);
    mMaxPasses = n;
}

int UniformRuntime::Location(unsigned pass) const { return pass < mMaxPasses ? mLocations[pass] : -1; }

void UniformRuntime::SetLocation(unsigned pass, int location) {
    if (pass < mMaxPasses) mLocations[pass] = location;
}

bool UniformRuntime::IsDirty(unsigned pass) const {
    return pass < kMaxPasses && (mDirty[pass / 64] >> (pass % 64) & 1u);
}

void UniformRuntime::ClearDirty(unsigned pass) {
    if (pass < kMaxPasses) mDirty[pass / 64] &= ~(uint64_t(1) << (pass % 64));
}

void UniformRuntime::SetAllDirty() { mDirty[0] = mDirty[1] = mDirty[2] = ~uint64_t(0); }

void UniformRuntime::CopyValue(const void* values, unsigned components, unsigned count) {
    if (!values || !mValue || !TypeComponents(mType)) return;
    const uint64_t wanted = uint64_t(components) * count * 4u;
    const size_t n = size_t(std::min<uint64_t>(wanted, mByteLength));
    std::memcpy(mValue, values, n);
    SetAllDirty();
}

void UniformRuntime::SetValuefv(const float* values, unsigned components, unsigned count) {
    CopyValue(values, components, count);
}
void UniformRuntime::SetValueiv(const int* values, unsigned components, unsigned count) {
    CopyValue(values, components, count);
}
void UniformRuntime::SetValuebv(const unsigned* values, unsigned components, unsigned count) {
    CopyValue(values, components, count);
}

void UniformRuntime::SetInternalBuffer(uint8_t* base, unsigned offset, unsigned* rangeStart, unsigned* rangeEnd,
                                       uint8_t* dirty) {
    mValue = base + offset;
    mBufferOffset = offset;
    mRangeStart = rangeStart;
    if (rangeEnd) mRangeEnd = rangeEnd;
    if (dirty) mDirtyFlag = dirty;
    if (mOwnBuffer) {
        std::memcpy(mValue, mOwnBuffer, mByteLength);
        delete[] static_cast<uint8_t*>(mOwnBuffer);
        mOwnBuffer = nullptr;
        RaiseRangeEnd(offset + mByteLength);
        *mDirtyFlag = 1;
    }
}

void UniformRuntime::SetPackedStructure(const void* data, unsigned size) {
    if (!mValue || !data) return;
    std::memcpy(mValue, data, std::min(size, mByteLength));
    RaiseRangeEnd(size + mBufferOffset);
    *mDirtyFlag = 1;
    SetAllDirty();
}

void UniformRuntime::SetUnpackedStructure(const void* data, unsigned size) {
    if (!data) return;
    for (UniformRuntime* f : mFields) {
        if (f->mType < IUniform::kFloat || f->mType > IUniform::kMat4 || !f->mValue) continue;
        const unsigned element = TypeByteSize(f->mType);
        // No field is read past the end of the caller's data.
        if (uint64_t(f->mStructureOffset) + element > size) continue;
        std::memcpy(f->mValue, static_cast<const uint8_t*>(data) + f->mStructureOffset, element);
        f->RaiseRangeEnd(f->mBufferOffset + f->mByteLength);
        *f->mDirtyFlag = 1;
        f->SetAllDirty();
    }
}

void UniformRuntime::SetStructure(const void* data, unsigned size) {
    if (mPackedSetter) {
        SetPackedStructure(data, size);
    } else {
        SetUnpackedStructure(data, size);
    }
}

void UniformRuntime::IsStructurePacked(bool packed) {
    mFlags = uint8_t(packed ? mFlags | kPackedStructure : mFlags & ~kPackedStructure);
    mPackedSetter = packed;
}

void UniformRuntime::SetPackedStrucutreBounds(unsigned start, unsigned length) {
    if (mValue) mValue = static_cast<uint8_t*>(mValue) + start;
    mBufferOffset = start;
    mByteLength = length;
    RaiseRangeEnd(start + length);
    *mDirtyFlag = 1;
}

UniformRuntime* UniformRuntime::GetField(const char* name) const { return GetField(VRXFX::NameHash(name)); }

UniformRuntime* UniformRuntime::GetField(unsigned nameHash) const {
    for (auto it = mFields.rbegin(); it != mFields.rend(); ++it) {
        if ((*it)->mNameHash == nameHash) return *it;
    }
    return nullptr;
}

Uniform::Uniform(const char* name, const char* semantic, IUniform::Type type, const char* typeName,
                 IUniform::PrecisionType precision, unsigned arraySize, EUniformScope scope)
    : mName(Objects::InternA(name ? name : "")),
      mSemantic(Objects::InternA(semantic ? semantic : (name ? name : ""))),
      mTypeName(CopyText(typeName)),
      mPrecision(precision),
      mScope(scope),
      mRuntime(new UniformRuntime(type, arraySize, mName->HashCode())) {}

Uniform::~Uniform() {
    delete mAnnotations;
    delete[] mCBName;
    delete[] mTypeName;
    delete mRuntime;
}

void Uniform::SetCBName(const char* name) {
    delete[] mCBName;
    mCBName = CopyText(name);
}

void Uniform::SetAnnotations(FXAnnotation* annotations) {
    if (annotations == mAnnotations) return;
    delete mAnnotations;
    mAnnotations = annotations;
}

void Uniform::SetValuefv(const float* values, unsigned components, unsigned count) {
    mRuntime->SetValuefv(values, components, count);
}
void Uniform::SetValueiv(const int* values, unsigned components, unsigned count) {
    mRuntime->SetValueiv(values, components, count);
}
void Uniform::SetValuebv(const unsigned* values, unsigned components, unsigned count) {
    mRuntime->SetValuebv(values, components, count);
}

void Uniform::SetMaxPasses(unsigned n) {
    mMaxPasses = n;
    mRuntime->SetMaxPasses(n);
}

void Uniform::AddStructField(UniformRuntime* field, unsigned offset) {
    mRuntime->AddStructFieldRT(field);
    if (field->FlagBits() & UniformRuntime::kInConstantBuffer) {
        mStructFieldData.push_back({offset, field->ElementCount() * TypeByteSize(field->Type()), field});
    }
}

bool Uniform::PackStructureFields() {
    if (mStructFieldData.empty() || !(mStructFieldData.front().field->FlagBits() & UniformRuntime::kInConstantBuffer))
        return false;
    std::stable_sort(mStructFieldData.begin(), mStructFieldData.end(),
                     [](const structFieldData& a, const structFieldData& b) { return a.offset < b.offset; });
    bool packed = true;
    for (size_t i = 0; i + 1 < mStructFieldData.size(); ++i) {
        if (mStructFieldData[i].offset + mStructFieldData[i].size != mStructFieldData[i + 1].offset) packed = false;
    }
    mRuntime->IsStructurePacked(packed);
    if (!packed) return false;
    const structFieldData& first = mStructFieldData.front();
    const structFieldData& last = mStructFieldData.back();
    mRuntime->SetPackedStrucutreBounds(first.offset, last.offset + last.size - first.offset);
    return true;
}

Structure::Structure(const char* name)
    : mName(Objects::InternA(name ? name : "")), mMemCtx(ralloc_context(nullptr)), mNameHash(mName->HashCode()) {}

Structure::~Structure() {
    delete[] mCode;
    for (structField* f : mFields) delete f->flattenedNames;
    ralloc_free(mMemCtx);
    delete mAnnotations;
}

void Structure::SetAnnotations(FXAnnotation* annotations) {
    if (annotations == mAnnotations) return;
    delete mAnnotations;
    mAnnotations = annotations;
}

structField* Structure::AddField(const char* typeName, const char* name, IUniform::Type type, int arraySize) {
    auto* field = static_cast<structField*>(ralloc_size(mMemCtx, sizeof(structField)));
    if (!field) return nullptr;
    field->name = ralloc_strdup(mMemCtx, name ? name : "");
    field->typeName = type == IUniform::kStructure ? ralloc_strdup(mMemCtx, typeName) : nullptr;
    field->type = type;
    field->arraySize = arraySize;
    field->flattenedNames = nullptr;
    mFields.push_back(field);
    return field;
}

const char* Structure::GetStructCode() {
    std::string code;
    for (const structField* f : mFields) {
        if (f->type == IUniform::kStructure) {
            code += f->typeName ? f->typeName : "";
            code += ' ';
        } else {
            code += GLSLTypeWord(f->type);
        }
        code += f->name;
        if (f->arraySize > 0) code += "[" + std::to_string(f->arraySize) + "]";
        code += ";\n";
    }
    delete[] mCode;
    mCode = CopyText(code.c_str());
    return mCode;
}

void UniformCBuffer::AddUniform(Uniform* uniform) {
    if (!uniform) return;
    uniform->Runtime()->SetFlag(UniformRuntime::kInConstantBuffer);
    mUniforms.push_back(uniform);
}

}  // namespace VRX::Devices::VRXFX
