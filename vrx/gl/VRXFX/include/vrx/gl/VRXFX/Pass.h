#pragma once
// A pass of a technique: one GLSL program. The grammar fills its stage
// programs, uniform assignments and state groups; BuildGLSL assembles the
// complete source text of every stage from the effect's shared text, the
// attribute interfaces and the stage's code blocks.

#include <cstdint>
#include <vector>

#include "vrx/gl/VRXFX/ConstantBuffer.h"
#include "vrx/gl/VRXFX/EffectTypes.h"
#include "vrx/objects/UString.h"

struct glslopt_ctx;

namespace VRX::Devices {
class VertexFormat;
}

namespace VRX::Devices::VRXFX {

class FXAnnotation;
class SamplerState;
class StateGroupRaster;
class StateGroupCS;
class StateGroupDST;
class Uniform;
class UniformRuntime;
class VRXShaderBlock;

class Attribute {
public:
    Attribute(const char* name, const char* semantic, IUniform::Type type, unsigned arraySize,
              IUniform::PrecisionType precision, bool flat);
    Attribute(const Attribute&) = delete;
    Attribute& operator=(const Attribute&) = delete;
    ~Attribute();

    const char* Name() const { return mName->Text(); }
    unsigned NameHash() const { return mName->HashCode(); }
    const char* Semantic() const { return mSemantic->Text(); }
    unsigned SemanticHash() const { return mSemantic->HashCode(); }
    IUniform::Type Type() const { return mType; }
    IUniform::PrecisionType Precision() const { return mPrecision; }
    unsigned ArraySize() const { return mArraySize; }
    bool Flat() const { return mFlat; }
    FXAnnotation* Annotations() const { return mAnnotations; }
    void SetAnnotations(FXAnnotation* annotations);

private:
    Objects::UStringA* mName;
    Objects::UStringA* mSemantic;
    IUniform::Type mType;
    IUniform::PrecisionType mPrecision;
    FXAnnotation* mAnnotations = nullptr;
    unsigned mArraySize;
    bool mFlat;
};

class AttributeBlock {
public:
    explicit AttributeBlock(const char* name);
    AttributeBlock(const AttributeBlock&) = delete;
    AttributeBlock& operator=(const AttributeBlock&) = delete;
    ~AttributeBlock();

    Attribute* AddAttribute(const char* name, const char* semantic, IUniform::Type type, unsigned arraySize,
                            IUniform::PrecisionType precision, bool flat);
    Attribute* GetAttribute(unsigned nameHash) const;
    const std::vector<Attribute*>& Attributes() const { return mAttributes; }
    const char* Name() const { return mName->Text(); }
    unsigned NameHash() const { return mName->HashCode(); }
    FXAnnotation* Annotations() const { return mAnnotations; }
    void SetAnnotations(FXAnnotation* annotations);

private:
    Objects::UStringA* mName;
    FXAnnotation* mAnnotations = nullptr;
    std::vector<Attribute*> mAttributes;
};

// One pass-level assignment of values or a sampler state to a uniform.
class PassState {
public:
    static constexpr unsigned kMaxValues = 16;

    explicit PassState(const char* name);
    void SetUniform(Uniform* uniform, SamplerState* samplerState);
    // Copies at most 16 values; the rest of a longer assignment is dropped.
    void SetUniform(Uniform* uniform, unsigned elementIndex, const float* values, unsigned count);
    void SetUniform(Uniform* uniform, unsigned elementIndex, const int* values, unsigned count);
    void SetUniform(Uniform* uniform, unsigned elementIndex, const unsigned* values, unsigned count);
    Uniform* GetUniform() const { return mKind == kStateUniform ? mUniform : nullptr; }

    const char* Name() const { return mName->Text(); }
    unsigned NameHash() const { return mName->HashCode(); }
    StateType Kind() const { return mKind; }
    SamplerState* GetSamplerState() const { return mSamplerState; }
    unsigned ElementIndex() const { return mElementIndex; }
    unsigned ValueCount() const { return mValueCount; }
    const uint32_t* Values() const { return mValues; }

private:
    void Copy(Uniform* uniform, unsigned elementIndex, const void* values, unsigned count);

    Objects::UStringA* mName;
    StateType mKind = kStateUniform;
    Uniform* mUniform = nullptr;
    uint32_t mValues[kMaxValues] = {};
    SamplerState* mSamplerState = nullptr;
    unsigned mElementIndex = 0;
    unsigned mValueCount = 0;
};

class Pass {
public:
    struct ShaderBlockItem {
        StateType stage;
        VRXShaderBlock* block;
    };
    struct StageInterface {
        AttributeBlock* input = nullptr;
        AttributeBlock* output = nullptr;
        const char* inputName = nullptr;
        const char* outputName = nullptr;
    };
    enum StageFlags : uint8_t { kHasVertex = 1, kHasPixel = 2, kHasGeometry = 4, kHasTessControl = 8,
                                kHasTessEval = 16 };
    enum StateFlags : uint8_t { kAssembled = 1, kLinked = 2 };

    Pass(const char* name, glslopt_ctx* kitContext, IConstantBuffer::memoryLayout uniformBufferLayout,
         IConstantBuffer::memoryLayout memoryBufferLayout);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    ~Pass();

    void AddState(StateType stage, VRXShaderBlock* const* blocks, unsigned count, AttributeBlock* inBlock,
                  const char* inName, AttributeBlock* outBlock, const char* outName);
    void AddState(const char* name, Uniform* uniform, unsigned elementIndex, const float* values, unsigned count);
    void AddState(const char* name, Uniform* uniform, unsigned elementIndex, const int* values, unsigned count);
    void AddState(const char* name, Uniform* uniform, unsigned elementIndex, const unsigned* values,
                  unsigned count);
    void AddState(const char* name, Uniform* uniform, unsigned elementIndex, const float* values,
                  unsigned components, unsigned elements);
    void AddState(const char* name, Uniform* uniform, SamplerState* samplerState);
    PassState* FindState(const char* name) const;

    void SetGroupRaster(StateGroupRaster* group) { mRaster = group; }
    void SetGroupCS(StateGroupCS* group) { mColorSample = group; }
    void SetGroupDST(StateGroupDST* group) { mDepthStencil = group; }
    void TessParameters(eTessPatchType patch, eTessSpacing spacing, eTessOrdering ordering);
    void GeoParams(EGeoPrimitiveType input, EGeoPrimitiveType output, int maxVertices);
    void SetOutputControlPoints(int count) { mOutputControlPoints = count; }
    void SetID(unsigned number) { mPassNumber = number; }

    void BuildGLSL(const char* sharedText, ShaderVersion version);

    // GL side of uniforms, with the pass's program current.
    void Activate();
    bool Update();
    void CheckUniform(UniformRuntime* runtime, const char* name, bool addToList);
    const char* GetUniformAtPos(unsigned index, unsigned& type, int& size);
    const char* GetUniformCBufferName(const char* name, int& offset);
    bool CheckStructuredBuffer(void*) { return true; }
    void SetProgram(unsigned program) { mProgram = program; }

    static unsigned VRXFXTypeToGLType(int type);
    template <class Stream>
    static Stream& CreateInput(Stream& stream, const Attribute* attribute);

    // Accessors.
    const char* Name() const { return mName->Text(); }
    FXAnnotation* GetAnnotations() const { return mAnnotations; }
    void SetAnnotations(FXAnnotation* annotations);
    const char* StageText(StateType stage) const;
    uint8_t StageFlagBits() const { return mStageFlags; }
    uint8_t StateFlagBits() const { return mStateFlags; }
    const StageInterface& Interface(StateType stage) const { return mInterfaces[stage]; }
    const std::vector<ShaderBlockItem>& CodeBlocks() const { return mCodeBlocks; }
    const std::vector<PassState*>& PassStates() const { return mPassStates; }
    const std::vector<UniformRuntime*>& UniformList() const { return mUniforms; }
    const std::vector<UniformRuntime*>& SamplerList() const { return mSamplers; }
    StateGroupRaster* GroupRaster() const { return mRaster; }
    StateGroupCS* GroupCS() const { return mColorSample; }
    StateGroupDST* GroupDST() const { return mDepthStencil; }
    VertexFormat* RequiredVertexFormat() const { return mRequiredFormat; }
    unsigned PassNumber() const { return mPassNumber; }
    unsigned Program() const { return mProgram; }
    const char* ErrorLog() const { return mErrorLog; }
    const char* FailingSource() const { return mFailingSource; }
    eTessPatchType PatchType() const { return mPatchType; }
    eTessSpacing Spacing() const { return mSpacing; }
    eTessOrdering Ordering() const { return mOrdering; }
    int OutputControlPoints() const { return mOutputControlPoints; }
    EGeoPrimitiveType GeometryInput() const { return mGeoInput; }
    EGeoPrimitiveType GeometryOutput() const { return mGeoOutput; }
    int MaxOutputVertices() const { return mMaxVertices; }

private:
    uint8_t mStageFlags = 0;
    StageInterface mInterfaces[5];
    std::vector<UniformRuntime*> mUniforms;
    std::vector<UniformRuntime*> mSamplers;
    std::vector<PassState*> mPassStates;
    std::vector<ShaderBlockItem> mCodeBlocks;
    // Vertex, pixel, geometry, tessellation evaluation, tessellation control.
    char* mTexts[5] = {};
    char* mErrorLog;
    char* mFailingSource;
    Objects::UStringA* mName;
    FXAnnotation* mAnnotations = nullptr;
    StateGroupRaster* mRaster = nullptr;
    StateGroupCS* mColorSample = nullptr;
    StateGroupDST* mDepthStencil = nullptr;
    VertexFormat* mRequiredFormat = nullptr;
    VertexFormat* mLinkedFormat = nullptr;
    glslopt_ctx* mKit;
    IConstantBuffer::memoryLayout mUniformLayout;
    IConstantBuffer::memoryLayout mMemoryLayout;
    unsigned mPassNumber = 65535;
    unsigned mProgram = 0;
    int mActiveUniformCount = 0;
    eTessPatchType mPatchType = kPatchNone;
    eTessSpacing mSpacing = kSpacingEqual;
    eTessOrdering mOrdering = kOrderingCCW;
    int mOutputControlPoints = 0;
    EGeoPrimitiveType mGeoInput = kGeoInvalid;
    EGeoPrimitiveType mGeoOutput = kGeoInvalid;
    int mMaxVertices = 0;
    uint8_t mStateFlags = 0;
};

}  // namespace VRX::Devices::VRXFX
