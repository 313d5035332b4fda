#pragma once
// Source generators: they spell the pieces of shader text that the shader
// compilers assemble (type names, literal values, declarations, variable
// names, fragment calls, stage structures, entry-function heads and tails)
// in one shading language. Every operation appends to a text builder the
// caller passes; error texts go to a second builder.
//
// BaseSourceGenerator writes HLSL and Cg; GLSLSourceGenerator writes the
// GLSL block form of the OpenGL core-profile device's effect language and
// takes from its base whatever it does not spell differently.

#include "vrx/devices/fragments/Fragments.h"
#include "vrx/devices/shadergen/ShaderDesc.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/StringBuilder.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

// What receives the result of a fragment call.
enum EVarType : int {
    eVarNewLocal = 0,
    eVarLocal = 1,
    eVarNewStructLocal = 2,
    eVarStructLocal = 3,
    eVarStageOutput = 4,
};

class ASourceGenerator : public VRX::Objects::IPlugInObject,
                         public VRX::Objects::ARefCounted,
                         public VRX::Objects::NetObjectCountImpl<ASourceGenerator> {
public:
    using UString = VRX::Objects::UString;
    using UStringA = VRX::Objects::UStringA;
    using Text = VRX::Objects::StringBuilderA;

    ASourceGenerator() = default;
    ASourceGenerator(const ASourceGenerator& other) : IPlugInObject(other.Name()), ARefCounted(), NetObjectCountImpl() {}
    ~ASourceGenerator() override = default;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    UString* SuperClass() const override;
    virtual int CurObjectCount() const { return NetObjectCount(); }
    virtual UString* Renderer() const = 0;
    virtual UString* Language() const = 0;
    virtual void Language(UString* language) = 0;
    virtual float LanguageVersion() const = 0;
    virtual void LanguageVersion(float version) = 0;
    virtual bool UseInputStructures() const = 0;
    virtual void UseInputStructures(bool on) = 0;

    virtual bool IsSystemVar(AParameter* parameter) = 0;
    virtual bool IsPerInvocationSystemVar(AParameter* parameter, EShaderType stage) = 0;
    virtual void EmitType(AFragmentParameter* parameter, Text& text, Text& errors) = 0;
    virtual void EmitValue(AFragmentParameter* parameter, Text& text, Text& errors) = 0;
    virtual void EmitParameterDecl(AFragmentParameter* parameter, UStringA* prefix, UStringA* infix, UStringA* suffix,
                                   Text& text, Text& errors) = 0;
    virtual void EmitParameterDeclInit(AFragmentParameter* parameter, UStringA* prefix, UStringA* suffix, Text& text,
                                       Text& errors) = 0;
    virtual bool EmitParameter(SShaderDesc& desc, InParameter* input, Text& text, Text& errors) = 0;
    virtual void EmitOutParameter(SShaderDesc& desc, OutParameter* output, Text& text, Text& errors) = 0;
    virtual void EmitSubroutines(SShaderDesc& desc, Text& text) = 0;
    virtual void EmitDeclarations(SShaderDesc& desc, Text& text) = 0;
    virtual void EmitGlobals(SShaderDesc& desc, Text& text, Text& errors) = 0;
    virtual void EmitConstants(SShaderDesc& desc, Text& text, Text& errors) = 0;
    virtual ShadeFragment* EmitStructure(SShaderDesc& desc, UStringA* name, AParameterSet& members, bool emitSemantics,
                                         bool clipPlanes, bool createFragment, bool systemValuesLast, bool unpack,
                                         Text& text, Text& errors) = 0;
    virtual void EmitInputs(SShaderDesc& desc, EShaderType stage, bool withSemantics, Text& text) = 0;
    virtual void EmitHeader(SShaderDesc& desc, char* banner, Text& text) = 0;
    virtual void EmitFooter(SShaderDesc& desc, char* banner, Text& text) = 0;
    virtual void EmitBeginFunctionCall(EShaderType stage, EVarType varType, OutParameter* output, InParameter* input,
                                       Text& text, Text& errors) = 0;
    virtual void EmitBeginAssignmentCall(EVarType varType, EShaderType stage, AFragmentParameter* parameter,
                                         Text& text, Text& errors) = 0;
    virtual void EmitEndFunctionCall(OutParameter* output, Text& text) = 0;
    virtual void EmitBeginShaderFunction(SShaderDesc& desc, EShaderType stage, OutParameter* root,
                                         UStringA* returnSemantic, Text& text) = 0;
    virtual void EmitEndShaderFunction(EShaderType stage, OutParameter* root, Text& text, Text& errors) = 0;
    virtual void EmitNameAsVariable(AParameter::EType wanted, EShaderType stage, AFragmentParameter* parameter,
                                    bool member, Text& text, Text& errors) = 0;
    virtual void EmitForLoop(int count, Text& text) = 0;
    virtual void EmitSpace(Text& text, int count) = 0;
    virtual void EmitTab(Text& text, int count) = 0;
    virtual void EmitNewLine(Text& text, int count) = 0;
    virtual void EmitEndStmt(Text& text) = 0;
    virtual void EmitParamSeparator(Text& text) = 0;
    virtual void CheckForType(AParameter::EType wanted, AFragmentParameter* parameter, Text& text) = 0;
    VRX::Objects::IClone* Clone() const override = 0;
    virtual void EmitTextureMemoryType(bool hlsl10, AParameter::EType type, AParameter::ESubType subType,
                                       Text& text) = 0;
};

class BaseSourceGenerator : public ASourceGenerator {
public:
    BaseSourceGenerator();
    BaseSourceGenerator(const BaseSourceGenerator& other);

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    // The interned renderer name of the generated implementations.
    static UString* RendererName();
    // A new generator for a device by its prototype name, language and
    // version set (the caller takes the first reference).
    static BaseSourceGenerator* ForDevice(UString* deviceName);

    UString* Renderer() const override { return RendererName(); }
    UString* Language() const override { return mLanguage; }
    void Language(UString* language) override { mLanguage = language; }
    float LanguageVersion() const override { return mLanguageVersion; }
    void LanguageVersion(float version) override { mLanguageVersion = version; }
    bool UseInputStructures() const override { return mUseInputStructures; }
    void UseInputStructures(bool on) override { mUseInputStructures = on; }

    bool IsSystemVar(AParameter* parameter) override;
    bool IsPerInvocationSystemVar(AParameter* parameter, EShaderType stage) override;
    void EmitType(AFragmentParameter* parameter, Text& text, Text& errors) override;
    void EmitValue(AFragmentParameter* parameter, Text& text, Text& errors) override;
    void EmitParameterDecl(AFragmentParameter* parameter, UStringA* prefix, UStringA* infix, UStringA* suffix,
                           Text& text, Text& errors) override;
    void EmitParameterDeclInit(AFragmentParameter* parameter, UStringA* prefix, UStringA* suffix, Text& text,
                               Text& errors) override;
    bool EmitParameter(SShaderDesc& desc, InParameter* input, Text& text, Text& errors) override;
    void EmitOutParameter(SShaderDesc& desc, OutParameter* output, Text& text, Text& errors) override;
    void EmitSubroutines(SShaderDesc& desc, Text& text) override;
    void EmitDeclarations(SShaderDesc& desc, Text& text) override;
    void EmitGlobals(SShaderDesc& desc, Text& text, Text& errors) override;
    void EmitConstants(SShaderDesc& desc, Text& text, Text& errors) override;
    ShadeFragment* EmitStructure(SShaderDesc& desc, UStringA* name, AParameterSet& members, bool emitSemantics,
                                 bool clipPlanes, bool createFragment, bool systemValuesLast, bool unpack, Text& text,
                                 Text& errors) override;
    void EmitInputs(SShaderDesc& desc, EShaderType stage, bool withSemantics, Text& text) override;
    void EmitHeader(SShaderDesc& desc, char* banner, Text& text) override;
    void EmitFooter(SShaderDesc& desc, char* banner, Text& text) override;
    void EmitBeginFunctionCall(EShaderType stage, EVarType varType, OutParameter* output, InParameter* input,
                               Text& text, Text& errors) override;
    void EmitBeginAssignmentCall(EVarType varType, EShaderType stage, AFragmentParameter* parameter, Text& text,
                                 Text& errors) override;
    void EmitEndFunctionCall(OutParameter* output, Text& text) override;
    void EmitBeginShaderFunction(SShaderDesc& desc, EShaderType stage, OutParameter* root, UStringA* returnSemantic,
                                 Text& text) override;
    void EmitEndShaderFunction(EShaderType stage, OutParameter* root, Text& text, Text& errors) override;
    void EmitNameAsVariable(AParameter::EType wanted, EShaderType stage, AFragmentParameter* parameter, bool member,
                            Text& text, Text& errors) override;
    void EmitForLoop(int count, Text& text) override;
    void EmitSpace(Text& text, int count) override;
    void EmitTab(Text& text, int count) override;
    void EmitNewLine(Text& text, int count) override;
    void EmitEndStmt(Text& text) override;
    void EmitParamSeparator(Text& text) override;
    void CheckForType(AParameter::EType, AFragmentParameter*, Text&) override {}
    // A BaseSourceGenerator with the same name, language, version and flag,
    // also for a GLSL generator; no reference is taken.
    VRX::Objects::IClone* Clone() const override { return new BaseSourceGenerator(*this); }
    void EmitTextureMemoryType(bool hlsl10, AParameter::EType type, AParameter::ESubType subType,
                               Text& text) override;

    // Whether `target` lies downstream of `start`'s fragment within `depth`
    // fragments; a fragment already explored is not explored again.
    static bool SamePath(InParameter* target, InParameter* start, int depth);
    // The texture input a sampler samples: the last texture input of the
    // sampler's fragment whose name the sampler's name contains, else the
    // first texture input; null without one.
    static InParameter* SamplerTexture(AFragmentParameter* sampler);
    // The implementation this generator's fragments would contribute, or
    // null; `any` receives the implementation found whatever its kind.
    SourceImplementation* ImplementationFor(AFragment* fragment, ABaseImplementation** any = nullptr) const;

protected:
    // The two forms of the HLSL 10 test: by field (types and values) and
    // through the getters within 0.001 of 10 (structures).
    bool IsHlsl10Field() const;
    bool IsHlsl10Structure() const;
    bool IsLanguage(UString* language) const { return mLanguage == language; }
    // Step 1 of naming a variable: the structure fragment holding the value.
    AFragment* StructureOf(AFragmentParameter* parameter, bool member) const;
    // The source a selector's chosen branch reads, or null.
    static OutParameter* SelectedSource(AFragment* selector);
    // Traces an unconnected input up the enclosing graphs (one level only
    // when `oneLevel`); answers the input that carries the value.
    static InParameter* TraceGraphInput(InParameter* input, bool oneLevel);
    // Writes the argument for a traced source output (shared by both
    // languages).
    void EmitSourceArgument(SShaderDesc& desc, InParameter* input, OutParameter* source, Text& text, Text& errors);
    // The stage-output prefix of GLSL above version 2.9, or null.
    const char* StageOutputPrefix(EShaderType stage, AParameter* target) const;

    UString* mLanguage;
    float mLanguageVersion = 9.0f;
    bool mUseInputStructures = true;
    // Reused for the variable names built before they are appended (a
    // generator serves one compile on one thread).
    VRX::Objects::StringBuilderA mNameScratch;
};

class GLSLSourceGenerator : public BaseSourceGenerator {
public:
    GLSLSourceGenerator() = default;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    // The name a value bears in the vertex buffers: domain-stage channel
    // names map back to their vertex-stage names; other stages unchanged.
    static UString* ConvertName(EShaderType stage, UString* name);

    void EmitType(AFragmentParameter* parameter, Text& text, Text& errors) override;
    void EmitValue(AFragmentParameter* parameter, Text& text, Text& errors) override;
    void EmitParameterDeclInit(AFragmentParameter* parameter, UStringA* prefix, UStringA* suffix, Text& text,
                               Text& errors) override;
    bool EmitParameter(SShaderDesc& desc, InParameter* input, Text& text, Text& errors) override;
    void EmitSubroutines(SShaderDesc& desc, Text& text) override;
    ShadeFragment* EmitStructure(SShaderDesc& desc, UStringA* name, AParameterSet& members, bool emitSemantics,
                                 bool clipPlanes, bool createFragment, bool systemValuesLast, bool unpack, Text& text,
                                 Text& errors) override;
    void EmitInputs(SShaderDesc& desc, EShaderType stage, bool withSemantics, Text& text) override;
    void EmitHeader(SShaderDesc& desc, char* banner, Text& text) override;
    void EmitFooter(SShaderDesc& desc, char* banner, Text& text) override;
    void EmitBeginShaderFunction(SShaderDesc& desc, EShaderType stage, OutParameter* root, UStringA* returnSemantic,
                                 Text& text) override;
    void EmitEndShaderFunction(EShaderType stage, OutParameter* root, Text& text, Text& errors) override;
    void EmitNameAsVariable(AParameter::EType wanted, EShaderType stage, AFragmentParameter* parameter, bool member,
                            Text& text, Text& errors) override;
    void CheckForType(AParameter::EType wanted, AFragmentParameter* parameter, Text& text) override;

private:
    void EmitGeometrySupport(SShaderDesc& desc, UStringA* name, AParameterSet& members, Text& scratch, Text& errors);
};

}  // namespace VRX::Devices
