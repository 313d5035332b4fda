#pragma once
// Uniforms of the effect language: the declaration (Uniform), its run-time
// value with per-pass locations and dirty bits (UniformRuntime), structure
// blocks (Structure) and declared constant buffers with their members
// (UniformCBuffer).

#include <cstdint>
#include <vector>

#include "vrx/gl/VRXFX/ConstantBuffer.h"
#include "vrx/gl/VRXFX/EffectTypes.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {
class ASimpleTexture;
}

namespace VRX::Devices::VRXFX {

class FXAnnotation;
class SamplerState;

// Binding of a texture-object uniform: the device texture and its GL name.
struct TextureVarVariable {
    ASimpleTexture* deviceTexture = nullptr;
    SamplerState* samplerState = nullptr;
    unsigned target = 0;
    unsigned glTexture = 0;
};

class UniformRuntime {
public:
    enum Flags : uint8_t { kPackedStructure = 1, kInConstantBuffer = 2 };

    UniformRuntime(IUniform::Type type, unsigned count, unsigned nameHash);
    UniformRuntime(const UniformRuntime&) = delete;
    UniformRuntime& operator=(const UniformRuntime&) = delete;
    ~UniformRuntime();

    // A location array of n entries (all -1); 0 keeps the current one.
    void SetMaxPasses(unsigned n);
    // Copy components x count values, at most the value's byte length, and
    // mark every pass dirty.
    void SetValuefv(const float* values, unsigned components, unsigned count);
    void SetValueiv(const int* values, unsigned components, unsigned count);
    void SetValuebv(const unsigned* values, unsigned components, unsigned count);

    void SetInternalBuffer(uint8_t* base, unsigned offset, unsigned* rangeStart, unsigned* rangeEnd, uint8_t* dirty);
    void SetPackedStructure(const void* data, unsigned size);
    void SetUnpackedStructure(const void* data, unsigned size);
    void SetStructure(const void* data, unsigned size);
    void IsStructurePacked(bool packed);
    void SetPackedStrucutreBounds(unsigned start, unsigned length);
    UniformRuntime* GetField(const char* name) const;
    UniformRuntime* GetField(unsigned nameHash) const;
    void AddStructFieldRT(UniformRuntime* field) { mFields.push_back(field); }

    // Dirty bit of a pass; passes at or past 192 have none.
    bool IsDirty(unsigned pass) const;
    void ClearDirty(unsigned pass);
    void SetAllDirty();

    int Location(unsigned pass) const;
    void SetLocation(unsigned pass, int location);
    unsigned MaxPasses() const { return mMaxPasses; }

    IUniform::Type Type() const { return mType; }
    unsigned Components() const { return mComponents; }
    unsigned ByteLength() const { return mByteLength; }
    unsigned ElementCount() const { return mElementCount; }
    unsigned NameHash() const { return mNameHash; }
    uint8_t FlagBits() const { return mFlags; }
    void SetFlag(uint8_t bit) { mFlags |= bit; }
    void* Value() const { return mValue; }
    SamplerState* GetSamplerState() const;
    void SetSamplerState(SamplerState* state);
    TextureVarVariable* TextureRecords() const;
    unsigned BufferOffset() const { return mBufferOffset; }
    unsigned StructureOffset() const { return mStructureOffset; }
    void SetStructureOffset(unsigned offset) { mStructureOffset = offset; }
    const std::vector<UniformRuntime*>& Fields() const { return mFields; }
    uint64_t DirtyWord(unsigned i) const { return mDirty[i]; }

    // Absorb the writes of uniforms outside constant buffers (per thread).
    static unsigned& PhonyMax();
    static uint8_t& PhonyDirty();

private:
    void CopyValue(const void* values, unsigned components, unsigned count);
    void RaiseRangeEnd(unsigned end) {
        if (*mRangeEnd < end) *mRangeEnd = end;
    }

    uint8_t mFlags = 0;
    uint64_t mDirty[3];
    uint16_t mComponents;
    IUniform::Type mType;
    unsigned mByteLength = 0;
    unsigned mElementCount;
    unsigned mStructureOffset = 0;
    unsigned mNameHash;
    int* mLocations = nullptr;
    unsigned mMaxPasses = 0;
    void* mValue = nullptr;
    unsigned* mRangeStart = nullptr;
    unsigned* mRangeEnd;
    uint8_t* mDirtyFlag;
    unsigned mBufferOffset = 0x80000000u;
    void* mOwnBuffer = nullptr;
    bool mPackedSetter = false;
    std::vector<UniformRuntime*> mFields;
};

struct structFieldData {
    unsigned offset;
    unsigned size;
    UniformRuntime* field;
};

class Uniform {
public:
    Uniform(const char* name, const char* semantic, IUniform::Type type, const char* typeName,
            IUniform::PrecisionType precision, unsigned arraySize, EUniformScope scope);
    Uniform(const Uniform&) = delete;
    Uniform& operator=(const Uniform&) = delete;
    ~Uniform();

    void SetCBName(const char* name);
    void SetValuefv(const float* values, unsigned components, unsigned count);
    void SetValueiv(const int* values, unsigned components, unsigned count);
    void SetValuebv(const unsigned* values, unsigned components, unsigned count);
    void SetMaxPasses(unsigned n);
    void AddStructField(UniformRuntime* field, unsigned offset);
    bool PackStructureFields();
    void SetAnnotations(FXAnnotation* annotations);

    const char* Name() const { return mName->Text(); }
    unsigned NameHashCode() const { return mName->HashCode(); }
    const char* Semantic() const { return mSemantic->Text(); }
    unsigned SemanticHash() const { return mSemantic->HashCode(); }
    const char* CBName() const { return mCBName; }
    const char* TypeName() const { return mTypeName; }
    FXAnnotation* Annotations() const { return mAnnotations; }
    IUniform::PrecisionType Precision() const { return mPrecision; }
    EUniformScope Scope() const { return mScope; }
    unsigned MaxPasses() const { return mMaxPasses; }
    UniformRuntime* Runtime() const { return mRuntime; }
    IUniform::Type Type() const { return mRuntime->Type(); }
    const std::vector<structFieldData>& StructFieldData() const { return mStructFieldData; }

private:
    std::vector<structFieldData> mStructFieldData;
    Objects::UStringA* mName;
    Objects::UStringA* mSemantic;
    char* mCBName = nullptr;
    char* mTypeName = nullptr;
    FXAnnotation* mAnnotations = nullptr;
    IUniform::PrecisionType mPrecision;
    EUniformScope mScope;
    unsigned mMaxPasses = 0;
    UniformRuntime* mRuntime;
};

struct structField {
    char* name;
    char* typeName;
    IUniform::Type type;
    int arraySize;
    std::vector<const char*>* flattenedNames;
};

class Structure {
public:
    explicit Structure(const char* name);
    Structure(const Structure&) = delete;
    Structure& operator=(const Structure&) = delete;
    ~Structure();

    structField* AddField(const char* typeName, const char* name, IUniform::Type type, int arraySize);
    const char* GetStructCode();
    void SetAnnotations(FXAnnotation* annotations);

    const char* Name() const { return mName->Text(); }
    unsigned NameHash() const { return mNameHash; }
    const std::vector<structField*>& Fields() const { return mFields; }
    FXAnnotation* Annotations() const { return mAnnotations; }
    bool LayoutFlag() const { return mLayoutFlag; }
    unsigned ByteSize() const { return mByteSize; }
    void SetLayout(bool flag, unsigned size) {
        mLayoutFlag = flag;
        mByteSize = size;
    }

private:
    Objects::UStringA* mName;
    char* mCode = nullptr;
    FXAnnotation* mAnnotations = nullptr;
    void* mMemCtx;
    std::vector<structField*> mFields;
    unsigned mNameHash;
    bool mLayoutFlag = false;
    unsigned mByteSize = 0;
};

class UniformCBuffer : public IConstantBuffer {
public:
    UniformCBuffer(const char* name, memoryLayout layout) : IConstantBuffer(name, layout) {}
    void AddUniform(Uniform* uniform);
    const std::vector<Uniform*>& Uniforms() const { return mUniforms; }

private:
    std::vector<Uniform*> mUniforms;
};

}  // namespace VRX::Devices::VRXFX
