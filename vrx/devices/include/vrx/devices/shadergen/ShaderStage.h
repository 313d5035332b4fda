#pragma once
// The base of the shader-stage compiler's stages (vertex, pixel, geometry,
// tessellation): the virtual interface the compiler drives, its defaults,
// and the shared steps the stages call: building a stage graph, finding the
// position fragment, cloning the following stage's inputs, analysing a
// stage graph's inputs, building stage output structures and compiling the
// analysed graph into the body of the stage's entry function.

#include <unordered_set>
#include <utility>
#include <vector>

#include "vrx/devices/fragments/FragmentGraph.h"
#include "vrx/devices/shadergen/ShaderDesc.h"
#include "vrx/devices/shadergen/ShaderStageUtilities.h"
#include "vrx/devices/shadergen/SourceGenerator.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/StringBuilder.h"

namespace VRX::Devices {

class ShaderStageCompiler;

class AShaderStage : public VRX::Objects::ARefCounted {
public:
    using UString = VRX::Objects::UString;
    using UStringA = VRX::Objects::UStringA;
    using Text = VRX::Objects::StringBuilderA;

    static constexpr int kNamedUsageRows = 8;
    static constexpr int kNamedUsageColumns = 6;
    // Deepest fragment chain CompileFragments walks before it gives up.
    static constexpr int kMaxCompileDepth = 2000;

    explicit AShaderStage(ShaderStageCompiler& compiler);
    ~AShaderStage() override = default;
    AShaderStage(const AShaderStage&) = delete;
    AShaderStage& operator=(const AShaderStage&) = delete;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    virtual int CurObjectCount() const { return mNetObjectCount; }

    virtual UStringA* ShaderName() { return nullptr; }
    virtual AParameterSet& Inputs() { return mOwnInputs; }
    virtual AParameterSet& Globals() { return mOwnInputs; }
    virtual UStringAList& Declarations() { return mOwnDeclarations; }
    virtual UStringAList& Subroutines() { return mOwnDeclarations; }
    virtual Text& GlobalSource() { return mOwnText; }
    virtual Text& FullSource() { return mOwnText; }
    virtual Text& Errors() { return mOwnText; }
    virtual bool Analyze() { return false; }
    virtual bool Connect(AShaderStage&, bool) { return false; }
    virtual bool Compile() { return false; }
    virtual void EmitFullSource() {}
    virtual void EmitShaderEntrySource(Text&) {}
    virtual void EmitGlobalSource(Text&) {}
    virtual void AddError(const char*) {}
    virtual void ClearErrors() {}
    virtual void ClearFullSource() {}
    virtual void AddGLSLShaderInPrefix(Text&) {}
    virtual void AddGLSLShaderOutPrefix(Text&) {}
    virtual bool AnalyzeAutoInputs(FragmentGraph* graph, SShaderDesc& desc);
    virtual bool AnalyzeUnknownSemanticInput(FragmentGraph* graph, InParameter* input, SShaderDesc& desc);
    virtual bool CompileFragmentInputs(OutParameter* output, int traversalId, SShaderDesc& desc);
    virtual UStringA* GetInterpolantSource(ShadeFragment*, SourceImplementation*, int) { return nullptr; }
    virtual void EvaluateFragmentParams(OutParameter* output, ShadeFragment* fragment, SShaderDesc& desc);

    // ---- Set-up and analysis
    FragmentGraph* SetupShaderGraph(FragmentList* fragments);
    AFragment* GetPositionFragment(FragmentGraph* graph, OutParameter* root);
    bool AnalyzeGraph(FragmentGraph* graph, SShaderDesc& desc);
    bool AnalyzeNonAutoInputs(FragmentGraph* graph, SShaderDesc& desc);
    bool AnalyzeNamedUsageInput(FragmentGraph* graph, InParameter* input, SShaderDesc& desc);
    bool CloneParameter(AParameter* parameter, FragmentGraph* graph, AParameterSet& into);
    static int FindOutParam(AParameterSet& set, UString* name);

    // ---- Stage output structures
    AFragment* GenerateShaderOutputStucture(AParameterSet& members, SShaderDesc& desc, FragmentGraph* graph,
                                            UStringA* structName);
    OutParameter* ConnectStageOutputStructure(OutParameter* output, SShaderDesc& desc, FragmentGraph& graph);
    void DisconnectAutoConnection(SShaderDesc& desc);

    // ---- Compilation of the analysed graph
    bool CompileFragments(OutParameter* output, InParameter* consumer, int traversalId, SShaderDesc& desc);
    void CompileFragStructure(OutParameter* output, ShadeFragment* fragment, SShaderDesc& desc);
    OutParameter* ChangeRootFromFragSelector(ShadeFragment* selector, InParameter*& consumer);
    bool TraverseFragAccum(ShadeFragment* accumulator, int traversalId, SShaderDesc& desc);
    void InvalidateIteration(AFragment* from, AFragment* stop, int traversalId);
    bool EvaluateFragment(OutParameter* output, InParameter* consumer, int traversalId, SShaderDesc& desc);
    void ParseAsInputInput(OutParameter* output, InParameter* input, SShaderDesc& desc);
    bool ParseAsAutoInput(OutParameter* output, InParameter* input, SShaderDesc& desc);
    bool ParseAsUnknownInput(OutParameter* output, InParameter* input, SShaderDesc& desc);
    UStringA* GetImplementationSource(ShadeFragment* fragment, ASourceGenerator* generator, SShaderDesc& desc);
    bool AddLocal(OutParameter* output, SShaderDesc& desc);
    bool AddLocal(UString* name, int ownerId, SShaderDesc& desc);
    void ReleaseLocal(OutParameter* output, SShaderDesc& desc);
    void FreeLocal(OutParameter* output, SShaderDesc& desc);

    ShaderStageCompiler& Compiler() const { return mCompiler; }
    ASourceGenerator* Generator() const;
    // The device's interned name, the suffix of default-input look-ups.
    UString* DeviceName() const;

    static UString* mNamedUsageFragNames[kNamedUsageRows][kNamedUsageColumns];
    static int mNetObjectCount;

protected:
    // Connects an output to an input and records the connection, so that
    // DisconnectAutoConnection undoes what the stage made and nothing else.
    void Link(OutParameter* output, InParameter* input);
    // Links a serving output to an input and to the input's unconnected,
    // varying, not requirement-only duplicates.
    void ConnectWithDuplicates(OutParameter* output, InParameter* input);
    // A fragment the class factory makes under a name, or null; remembered
    // as made by the stage.
    AFragment* CreateFragment(UString* name);
    bool IsGLSL() const;

    ShaderStageCompiler& mCompiler;
    AParameterSet mOwnInputs;
    UStringAList mOwnDeclarations;
    Text mOwnText;
    // The depth of the running CompileFragments walk.
    int mCompileDepth = 0;
    // Connections the analysis and the compile made, and the fragments they
    // created (compared only, never dereferenced through this set).
    std::vector<std::pair<VRX::Objects::AutoPtr<OutParameter>, VRX::Objects::AutoPtr<InParameter>>> mMadeLinks;
    std::unordered_set<const AFragment*> mMadeFragments;
};

}  // namespace VRX::Devices
