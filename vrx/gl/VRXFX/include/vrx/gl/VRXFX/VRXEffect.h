#pragma once
// The parsed form of one effect of the effect language: techniques, shader
// blocks, attribute blocks, structures, uniforms, constant buffers, sampler
// states, state groups and effect-wide settings, every named thing found by
// the 32-bit hash of its name. The grammar fills it through the builders.

#include <cstdint>
#include <map>
#include <vector>

#include "vrx/gl/VRXFX/ConstantBuffer.h"
#include "vrx/gl/VRXFX/EffectTypes.h"

struct glslopt_ctx;

namespace VRX::Devices {
class AVirtualDevice;
}

namespace VRX::Devices::VRXFX {

class AttributeBlock;
class Pass;
class SamplerState;
class StateGroupCS;
class StateGroupDST;
class StateGroupRaster;
class Structure;
class Technique;
class Uniform;
class UniformCBuffer;
class VRXShaderBlock;

struct ShaderExtension {
    const char* name;
    bool enable;
};

// Formats into one process-wide buffer and writes the text to standard output.
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

class VRXEffect {
public:
    enum Flags : uint8_t { kCompileAttempted = 1, kPragmaReserved = 2, kPragmaUseCB = 4,
                           kPragmaOptimizeUniforms = 8, kPragmaFullCompileOnLoad = 16 };

    explicit VRXEffect(AVirtualDevice* device);
    VRXEffect(const VRXEffect&) = delete;
    VRXEffect& operator=(const VRXEffect&) = delete;
    ~VRXEffect();

    // Builders.
    Technique* AddTechnique(const char* name);
    VRXShaderBlock* AddShaderBlock(const char* name, TargetType target);
    VRXShaderBlock* AddGLSLShaderBlock(const char* name) { return AddShaderBlock(name, 0); }
    Structure* AddStructBlock(const char* name);
    AttributeBlock* AddAttributeBlock(const char* name);
    Uniform* AddUniform(const char* name, const char* semantic, IUniform::Type type, const char* typeName,
                        IUniform::PrecisionType precision, unsigned arraySize, EUniformScope scope);
    UniformCBuffer* AddUniformCBuffer(const char* name, IConstantBuffer::memoryLayout layout);
    SamplerState* AddSamplerState(const char* name);
    StateGroupDST* AddStateGroupDST(const char* name);
    StateGroupRaster* AddStateGroupRaster(const char* name);
    StateGroupCS* AddStateGroupCS(const char* name);
    bool SetVersion(int version);
    void EnableExtension(char* name, bool enable);
    bool EnablePragma(char* name, bool value);
    void TessParameters(eTessPatchType patch, eTessSpacing spacing, eTessOrdering ordering);

    // Look-ups.
    VRXShaderBlock* FindShaderBlock(const char* name) const;
    VRXShaderBlock* FindShaderBlock(unsigned hash) const;
    AttributeBlock* FindAttributeBlock(const char* name) const;
    AttributeBlock* FindAttributeBlock(unsigned hash) const;
    Structure* FindStructBlock(const char* name) const;
    Structure* FindStructBlock(unsigned hash) const;
    Structure* FindStructure(int count, const char* name) const;
    bool FindType(const char* name) const;
    Uniform* FindUniform(const char* name) const;
    Uniform* FindUniform(unsigned hash) const;
    Uniform* FindBySemantic(const char* semantic) const;
    Uniform* FindBySemantic(unsigned hash) const;
    Uniform* GetUniformAt(unsigned index) const;
    SamplerState* FindSamplerState(const char* name) const;
    SamplerState* FindSamplerState(unsigned hash) const;
    StateGroupDST* FindStateGroupDST(const char* name) const;
    StateGroupRaster* FindStateGroupRaster(const char* name) const;
    StateGroupCS* FindStateGroupCS(const char* name) const;
    Technique* GetTechniqueAt(unsigned index) const;
    Technique* ActivateTechnique(int index);

    // Compilation outcome. Realize answers the remembered outcome once
    // compilation was attempted; a failure is handed to the device once.
    bool Realize();

    // Layout probe of shared uniform blocks, once per process (GL context current).
    static bool checkConstantBufferAlignment();
    static PackInfo sPackInfo;

    // Accessors used by the grammar, the driver and the tests.
    glslopt_ctx* KitContext() const { return mKit; }
    void* MemoryContext() const;
    AVirtualDevice* Device() const { return mDevice; }
    unsigned TechniqueCount() const { return unsigned(mTechniques.size()); }
    unsigned UniformCount() const { return unsigned(mUniformList.size()); }
    const std::vector<VRXShaderBlock*>& ShaderBlocks() const { return mBlockList; }
    VRXShaderBlock* GlobalShaderBlock() const { return mGlobalBlock; }
    const std::vector<Structure*>& Structures() const { return mStructures; }
    const std::vector<UniformCBuffer*>& ConstantBuffers() const { return mConstantBuffers; }
    const std::vector<ShaderExtension*>& Extensions() const { return mExtensions; }
    const std::map<unsigned, SamplerState*>& SamplerStates() const { return mSamplerStates; }
    const std::map<unsigned, StateGroupDST*>& DepthStencilGroups() const { return mDSTGroups; }
    const std::map<unsigned, StateGroupRaster*>& RasterGroups() const { return mRasterGroups; }
    const std::map<unsigned, StateGroupCS*>& ColorSampleGroups() const { return mCSGroups; }
    const std::map<unsigned, AttributeBlock*>& AttributeBlocks() const { return mAttributeBlocks; }
    ShaderVersion Version() const { return mVersion; }
    uint8_t FlagBits() const { return mFlags; }
    int ActiveTechniqueIndex() const { return mActiveTechnique; }
    IConstantBuffer::memoryLayout DefaultUniformLayout() const { return mDefaultUniformLayout; }
    IConstantBuffer::memoryLayout DefaultMemoryLayout() const { return mDefaultMemoryLayout; }
    void SetDefaultUniformLayout(IConstantBuffer::memoryLayout l) { mDefaultUniformLayout = l; }
    void SetDefaultMemoryLayout(IConstantBuffer::memoryLayout l) { mDefaultMemoryLayout = l; }
    eTessPatchType PatchType() const { return mPatchType; }
    eTessSpacing Spacing() const { return mSpacing; }
    eTessOrdering Ordering() const { return mOrdering; }
    int PatchSize() const { return mPatchSize; }
    void SetPatchSize(int size) { mPatchSize = size; }
    EGeoPrimitiveType GeometryInput() const { return mGeoInput; }
    EGeoPrimitiveType GeometryOutput() const { return mGeoOutput; }
    int MaxOutputVertices() const { return mMaxVertices; }
    void SetGeometryInput(EGeoPrimitiveType t) { mGeoInput = t; }
    void SetGeometryOutput(EGeoPrimitiveType t, int maxVertices) {
        mGeoOutput = t;
        mMaxVertices = maxVertices;
    }
    bool UsesTessellation() const { return mUsesTessellation; }
    void SetUsesTessellation() { mUsesTessellation = true; }
    char*& ErrorLog() { return mErrorLog; }
    char*& SourceText() { return mSourceText; }
    const char* FailingSource() const { return mFailingSource; }
    unsigned TotalPassCount() const { return mTotalPasses; }

protected:
    // Compiles every pass (later stages of the effect language); sets the
    // attempted bit. The base form links nothing and reports failure.
    virtual bool CompileGLSL();
    void SetFailingSource(const char* text) { mFailingSource = text; }

private:
    template <class Map>
    static auto FindIn(const Map& map, unsigned hash) -> typename Map::mapped_type;

    std::vector<Technique*> mTechniques;
    std::vector<Structure*> mStructures;
    std::map<unsigned, Uniform*> mUniforms;
    std::vector<Uniform*> mUniformList;
    std::map<unsigned, Uniform*> mUniformsBySemantic;
    std::map<unsigned, VRXShaderBlock*> mBlocks;
    std::vector<VRXShaderBlock*> mBlockList;
    std::vector<UniformCBuffer*> mConstantBuffers;
    std::map<unsigned, SamplerState*> mSamplerStates;
    std::map<unsigned, StateGroupDST*> mDSTGroups;
    std::map<unsigned, StateGroupRaster*> mRasterGroups;
    std::map<unsigned, StateGroupCS*> mCSGroups;
    std::map<unsigned, AttributeBlock*> mAttributeBlocks;
    // Every sampler state and group made here, also those a later one of the
    // same name displaced from its table.
    std::vector<SamplerState*> mOwnedSamplers;
    std::vector<StateGroupDST*> mOwnedDST;
    std::vector<StateGroupRaster*> mOwnedRaster;
    std::vector<StateGroupCS*> mOwnedCS;
    eTessPatchType mPatchType = kPatchNone;
    eTessSpacing mSpacing = kSpacingEqual;
    eTessOrdering mOrdering = kOrderingCCW;
    int mPatchSize = 0;
    EGeoPrimitiveType mGeoInput = kGeoInvalid;
    EGeoPrimitiveType mGeoOutput = kGeoInvalid;
    int mMaxVertices = 0;
    bool mUsesTessellation = false;
    VRXShaderBlock* mGlobalBlock = nullptr;
    char* mErrorLog = nullptr;
    char* mSourceText = nullptr;
    const char* mFailingSource = nullptr;
    glslopt_ctx* mKit = nullptr;
    AVirtualDevice* mDevice;
    int mActiveTechnique = -1;
    unsigned mTotalPasses = 0;
    ShaderVersion mVersion = kVersion100;
    std::vector<ShaderExtension*> mExtensions;
    IConstantBuffer::memoryLayout mDefaultUniformLayout = IConstantBuffer::kLayoutNone;
    IConstantBuffer::memoryLayout mDefaultMemoryLayout = IConstantBuffer::kLayoutNone;
    uint8_t mFlags = kPragmaReserved | kPragmaUseCB | kPragmaOptimizeUniforms;
    bool mCompileSucceeded = false;
};

}  // namespace VRX::Devices::VRXFX
