#pragma once
// Shade fragments: the units from which shaders are built. A fragment has
// typed inputs and outputs (fragment parameters), a kind, keywords and a
// description; shade fragments carry source implementations, procedural
// fragments run on the CPU, choice fragments offer alternatives and
// fragment graphs (FragmentGraph.h) connect fragments into larger ones.

#include <string>

#include "vrx/devices/effects/ParameterSet.h"
#include "vrx/devices/fragments/FragmentParams.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/ObjectBases.h"
#include "vrx/objects/StringBuilder.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class AFragment;
class FragmentGraph;

// Fragments with one reference per entry, released last first.
using FragmentList = VRX::Objects::_ArrayList<AFragment*, VRX::Objects::RefCountedLifetime>;
using KeywordList = VRX::Objects::_ArrayList<VRX::Objects::UString*, VRX::Objects::NoLifetime>;

enum EFragmentType : int {
    eFragmentUnknown = 0,
    eFragmentStructure = 1,
    eFragmentSelector = 2,
    eFragmentChoice = 3,
    eFragmentUnnamed = 4,
    eFragmentAccum = 5,
    eFragmentGraph = 6,
    eFragmentSurface = 7,
    eFragmentLighting = 8,
    eFragmentGeometryShader = 9,
    eFragmentHullShader = 10,
    eFragmentDomainShader = 11,
    eFragmentComputeShader = 12,
    eFragmentPlumbing = 13,
    eFragmentInterpolant = 14,
    eFragmentGeomInterpolant = 15,
    eFragmentSceneEffect = 16,
    eFragmentProcedure = 17,
};

// What the graph reader knows of a member when it asks the callback.
class FromXmlContext {
public:
    FromXmlContext() = default;
    FromXmlContext(const FromXmlContext&) = delete;
    FromXmlContext& operator=(const FromXmlContext&) = delete;
    ~FromXmlContext() { CurrentFragment(nullptr); }
    void SubFragmentName(const wchar_t* text) { mSubFragmentName = text ? text : L""; }
    const std::wstring& SubFragmentName() const { return mSubFragmentName; }
    void SubFragmentRefName(const wchar_t* text) { mSubFragmentRefName = text ? text : L""; }
    const std::wstring& SubFragmentRefName() const { return mSubFragmentRefName; }
    // Holds one reference on the fragment being read.
    void CurrentFragment(AFragment* fragment);
    AFragment* CurrentFragment() const { return mCurrentFragment; }

private:
    std::wstring mSubFragmentName;
    std::wstring mSubFragmentRefName;
    AFragment* mCurrentFragment = nullptr;
};

// An object a caller attaches to a fragment; the fragment holds one
// reference and the graph reader asks it for the members it reads.
class FromXmlCallback : public VRX::Objects::ARefCounted {
public:
    // The fragment to use for the member, or null to let the class factory
    // clone its prototype.
    virtual AFragment* ResolveSubFragment(FromXmlContext&) { return nullptr; }
};

class AFragment : public VRX::Objects::IPlugInObject,
                  public VRX::Objects::ARefCounted,
                  public VRX::Objects::NetObjectCountImpl<AFragment> {
public:
    using UString = VRX::Objects::UString;
    using IBaseInterface = VRX::Objects::IBaseInterface;

    enum CreationType : int { kCreatedByCode = 0, kCreatedBySerializer = 1 };

    explicit AFragment(CreationType type = kCreatedByCode);
    // Clones every parameter (without connections); aliases of the copy
    // stand for the copy's inputs of their names. A new UID, no callback.
    AFragment(const AFragment& other);
    AFragment& operator=(const AFragment&) = delete;
    // Parameters still naming this fragment as parent are told it is gone.
    ~AFragment() override;

    UString* Name() const override { return mName; }
    // The first name ever given stays the internal name.
    void Name(UString* name) override;
    UString* SuperClass() const override;
    static UString* InterfaceID();
    IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    virtual int CurObjectCount() const { return NetObjectCount(); }

    virtual EFragmentType FragmentType() const { return mFragmentType; }
    virtual void FragmentType(EFragmentType type) { mFragmentType = type; }
    virtual void Description(UString* description) { mDescription = description; }
    virtual void Description(const wchar_t* description);
    UString* Description() const { return mDescription; }

    virtual void AddKeyword(UString* keyword);
    virtual bool ContainsKeyword(UString* keyword) const;
    virtual int KeywordCount() const { return mKeywords ? mKeywords->Count() : 0; }
    virtual UString* Keyword(int i) const;
    virtual void RemoveKeyword(int i);
    virtual void RemoveAllKeywords();

    virtual int InputCount() const { return mInputs.Count(); }
    virtual InParameter* Input(int i) const;
    virtual InParameter* Input(UString* name) const;
    virtual AParameterSet& Inputs() { return mInputs; }
    virtual int OutputCount() const { return mOutputs.Count(); }
    virtual OutParameter* Output(int i) const;
    virtual OutParameter* Output(UString* name) const;
    virtual AParameterSet& Outputs() { return mOutputs; }

    // The parameter that really supplies an input's value across the
    // enclosing graphs: the feeding output, the input itself or the
    // outermost graph input sharing its name; null for a broken alias chain.
    virtual AFragmentParameter* EffectiveInput(int i) { return EffectiveInput(Input(i)); }
    virtual AFragmentParameter* EffectiveInput(UString* name) { return EffectiveInput(Input(name)); }
    virtual AFragmentParameter* EffectiveInput(InParameter* input);
    // The input standing for `input` up the graphs, without following
    // connections.
    virtual InParameter* FindSharedInput(InParameter* input);
    virtual AFragmentParameter* EffectiveOutput(int i);

    virtual void FragmentUID(int uid) { mFragmentUID = uid; }
    int FragmentUID() const { return mFragmentUID; }
    VRX::Objects::IClone* Clone() const override { return new AFragment(*this); }
    virtual void Parent(FragmentGraph* graph) { mParent = graph; }
    FragmentGraph* Parent() const { return mParent; }

    // The fragment element's head, description, keywords, properties,
    // values and outputs; the element is left open for the subclass. A
    // fragment without a name writes nothing.
    virtual void ToXML(VRX::Objects::StringBuilderA& out) const;
    // A plain fragment reads nothing and answers false.
    virtual bool FromXML(VRX::Objects::StringBuilderA&) { return false; }
    void ParamToXml(AFragmentParameter* p, VRX::Objects::StringBuilderA& out) const;
    void ParamFlagsToXml(AFragmentParameter* p, VRX::Objects::StringBuilderA& out) const;
    // Clears the five XML flag bits and sets those whose words the text
    // holds (split at spaces and commas; the text itself is not changed).
    void StringToParamFlags(unsigned int& flags, const char* text) const;
    bool FragmentParamValuesToXml(const AParameterSet& set, VRX::Objects::StringBuilderA& out,
                                  bool creationNames) const;
    // Stores the value a text gives into the parameter.
    static bool ConvertStringToParamValue(const char* text, AParameter* p);

    // Members of a graph; null for other fragments. The caller deletes it.
    virtual VRX::Objects::IIterator* GetFragments() { return nullptr; }
    // Writes a readable account of the fragment and its inputs to stdout.
    virtual void Dump();

    // By creation name, answering the effective parameter.
    AFragmentParameter* FindInputFromName(UString* name);
    AFragmentParameter* FindOutputFromName(UString* name);

    int FeatureLevel() const { return mFeatureLevel; }
    void FeatureLevel(int level) { mFeatureLevel = level; }
    CreationType Creation() const { return mCreationType; }
    UString* ShaderFolder() const { return mShaderFolder; }
    void ShaderFolder(UString* folder) { mShaderFolder = folder; }
    UString* TextureFolder() const { return mTextureFolder; }
    void TextureFolder(UString* folder) { mTextureFolder = folder; }
    UString* InternalName() const { return mInternalName; }
    void InternalName(UString* name) { mInternalName = name; }
    void SetFromXmlCallback(FromXmlCallback* callback);
    VRX::Objects::AutoPtr<FromXmlCallback> GetFromXmlCallback() const {
        return VRX::Objects::AutoPtr<FromXmlCallback>(mFromXmlCallback);
    }

    // The climb from a fragment through its parent graphs, stopping below
    // `stop` (or at the outermost fragment).
    static AFragment* Outermost(AFragment* fragment, FragmentGraph* stop);

protected:
    // Shared by the copy constructors of the classes that copy members by
    // hand (the fragment graph): everything but the parameter sets.
    struct NoParameters {};
    AFragment(const AFragment& other, NoParameters);

    int mFragmentUID;
    EFragmentType mFragmentType = eFragmentUnknown;
    KeywordList* mKeywords = nullptr;
    UString* mDescription = nullptr;
    AParameterSet mInputs;
    AParameterSet mOutputs;
    FragmentGraph* mParent = nullptr;  // no reference
    int mFeatureLevel = 0;
    CreationType mCreationType;
    UString* mShaderFolder = nullptr;
    UString* mTextureFolder = nullptr;
    UString* mInternalName = nullptr;
    FromXmlCallback* mFromXmlCallback = nullptr;  // one reference
};

// A fragment whose procedure runs on the CPU when a graph is interpreted.
class AProcFragment : public AFragment {
public:
    using AFragment::AFragment;
    static UString* InterfaceID();
    IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    UString* SuperClass() const override;
    EFragmentType FragmentType() const override { return mFragmentType; }
    // Only sceneEffect and procedure are stored.
    void FragmentType(EFragmentType type) override;
    VRX::Objects::IClone* Clone() const override = 0;

    virtual bool Initialize() { return true; }
    virtual bool IsInitialized() { return true; }
    // The procedure; `context` is the interpreting caller's opaque context.
    virtual bool Run(void* context) = 0;
    virtual bool PostRun(void*) { return true; }
};

// ---------------------------------------------------------------------------
// Implementations

class ABaseImplementation : public VRX::Objects::IClone,
                            public VRX::Objects::ARefCounted,
                            public VRX::Objects::NetObjectCountImpl<ABaseImplementation> {
public:
    using UString = VRX::Objects::UString;

    ABaseImplementation() = default;
    ABaseImplementation(UString* render, UString* language, float languageVersion, float version)
        : mRender(render), mLanguage(language), mLanguageVersion(languageVersion), mVersion(version) {}
    ABaseImplementation(const ABaseImplementation& other) = default;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    virtual int CurObjectCount() const { return NetObjectCount(); }
    // Same renderer and language (interned pointers), language version
    // within 1e-4, and the version within 1e-4 unless negative.
    virtual bool Matches(UString* render, UString* language, float languageVersion, float version) const;
    virtual bool Matches(const ABaseImplementation& other) const {
        return Matches(other.mRender, other.mLanguage, other.mLanguageVersion, other.mVersion);
    }
    virtual int ImplementationType() const = 0;

    UString* Render() const { return mRender; }
    void Render(UString* render) { mRender = render; }
    UString* Language() const { return mLanguage; }
    void Language(UString* language) { mLanguage = language; }
    float LanguageVersion() const { return mLanguageVersion; }
    void LanguageVersion(float v) { mLanguageVersion = v; }
    float Version() const { return mVersion; }
    void Version(float v) { mVersion = v; }

protected:
    UString* mRender = nullptr;
    UString* mLanguage = nullptr;
    float mLanguageVersion = 0;
    float mVersion = 0;
};

class SourceImplementation : public ABaseImplementation {
public:
    using UStringA = VRX::Objects::UStringA;
    struct Declaration {
        UStringA* mName = nullptr;
        UStringA* mText = nullptr;
        bool operator==(const Declaration& o) const { return mName == o.mName && mText == o.mText; }
    };
    using SourceList = VRX::Objects::_ArrayList<UStringA*, VRX::Objects::NoLifetime>;
    using DeclarationList = VRX::Objects::_ArrayList<Declaration, VRX::Objects::NoLifetime>;

    SourceImplementation() = default;
    SourceImplementation(UString* render, UString* language, float languageVersion, float version)
        : ABaseImplementation(render, language, languageVersion, version) {}
    SourceImplementation(const SourceImplementation& other);
    SourceImplementation& operator=(const SourceImplementation&) = delete;
    ~SourceImplementation() override;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    VRX::Objects::IClone* Clone() const override { return new SourceImplementation(*this); }
    int ImplementationType() const override { return 0; }

    virtual void AddDeclaration(UStringA* name, UStringA* text);
    virtual void AddDeclaration(const char* name, const char* text);
    virtual int IndexOfDeclaration(UStringA* name) const;
    virtual bool ContainsDeclaration(UStringA* name) const { return IndexOfDeclaration(name) >= 0; }
    virtual void RemoveDeclaration(UStringA* name) { RemoveDeclaration(IndexOfDeclaration(name)); }
    virtual void RemoveDeclaration(int index);
    virtual void ClearDeclarations();
    virtual int SourceCount() const { return Count(mSources); }
    virtual UStringA* Source(int i) const { return At(mSources, i); }
    virtual void Source(UStringA* text, int index) { Store(mSources, text, index); }
    virtual void Source(const char* text, int index);
    virtual void FunctionName(UStringA* name) { mFunctionName = name; }
    virtual UStringA* FunctionName(const char* name);
    virtual int AlternateSourceCount() const { return Count(mAlternateSources); }
    virtual void AlternateSource(UStringA* text, int index) { Store(mAlternateSources, text, index); }
    virtual void AlternateSource(const char* text, int index);

    UStringA* FunctionName() const { return mFunctionName; }
    UStringA* AlternateSource(int i) const { return At(mAlternateSources, i); }
    int DeclarationCount() const { return mDeclarations ? mDeclarations->Count() : 0; }
    const Declaration* DeclarationAt(int i) const {
        return i >= 0 && i < DeclarationCount() ? &(*mDeclarations)[i] : nullptr;
    }

private:
    static int Count(const SourceList* list) { return list ? list->Count() : 0; }
    static UStringA* At(const SourceList* list, int i) { return list && i >= 0 && i < list->Count() ? (*list)[i] : nullptr; }
    static void Store(SourceList*& list, UStringA* text, int index);

    UStringA* mFunctionName = nullptr;
    SourceList* mSources = nullptr;
    SourceList* mAlternateSources = nullptr;
    DeclarationList* mDeclarations = nullptr;
};

// A CPU-side implementation hook; no class of the system implements it.
class AProceduralImplementation : public ABaseImplementation {
public:
    using ABaseImplementation::ABaseImplementation;
    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    int ImplementationType() const override { return 1; }
};

using ImplementationList = VRX::Objects::_ArrayList<ABaseImplementation*, VRX::Objects::RefCountedLifetime>;

class ShadeFragment : public AFragment, public VRX::Objects::NetObjectCountImpl<ShadeFragment> {
public:
    explicit ShadeFragment(CreationType type = kCreatedByCode) : AFragment(type) {}
    // Clones of the source's implementations.
    ShadeFragment(const ShadeFragment& other);
    ~ShadeFragment() override = default;

    static UString* InterfaceID();
    IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    UString* SuperClass() const override;
    int CurObjectCount() const override { return AFragment::NetObjectCount(); }
    VRX::Objects::IClone* Clone() const override { return new ShadeFragment(*this); }
    EFragmentType FragmentType() const override { return mFragmentType; }
    // Stores only the kinds a shade fragment can be.
    void FragmentType(EFragmentType type) override;
    void ToXML(VRX::Objects::StringBuilderA& out) const override;
    // Adds what the text holds; false (with a warning) on a malformed one.
    bool FromXML(VRX::Objects::StringBuilderA& text) override;

    virtual float ActiveVersion() const { return mActiveVersion; }
    virtual ABaseImplementation* Implementation(int i) const {
        return i >= 0 && i < mImplementations.Count() ? mImplementations[i] : nullptr;
    }
    // The highest matching version for a negative version, else the first
    // match; null without one.
    virtual ABaseImplementation* Implementation(UString* render, UString* language, float languageVersion,
                                                float version) const;
    virtual void AddImplementation(ABaseImplementation* implementation);
    virtual int ImplementationCount() const { return mImplementations.Count(); }
    virtual void RemoveImplementation(int i);

private:
    ImplementationList mImplementations;
    float mActiveVersion = -1.0f;
};

// Alternatives under names, one active by the integer input
// "selectionIndex" (always input 0). The first alternative's inputs are
// presented as the choice fragment's own after it.
class ChoiceFragment : public AFragment {
public:
    explicit ChoiceFragment(CreationType type = kCreatedByCode);
    ChoiceFragment(CreationType type, UString* name, AFragment* first);
    // Clones of the alternatives under the same names; selection 0.
    ChoiceFragment(const ChoiceFragment& other);
    ~ChoiceFragment() override = default;

    static UString* InterfaceID();
    static UString* SelectionIndexName();
    IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    UString* SuperClass() const override { return AFragment::InterfaceID(); }
    VRX::Objects::IClone* Clone() const override { return new ChoiceFragment(*this); }

    virtual int ChoiceCount() const { return mChoices.Count(); }
    virtual int ActiveChoiceIndex();
    virtual int IndexOfName(UString* name) const { return mChoiceNames.IndexOf(name); }
    virtual int IndexOfFragment(AFragment* fragment) const { return mChoices.IndexOf(fragment); }
    virtual void SelectChoiceByIndex(int i);
    virtual bool SelectChoiceByName(UString* name);
    virtual UString* ActiveChoiceName();
    virtual VRX::Objects::ListOfPUStrings& ChoiceNames() { return mChoiceNames; }
    virtual AFragment* Fragment(int i) const { return i >= 0 && i < mChoices.Count() ? mChoices[i] : nullptr; }
    virtual AFragment* ActiveFragment();
    // Refused (false) when the inputs' types disagree with the first
    // alternative's.
    virtual bool AddChoice(UString* name, AFragment* fragment);
    virtual void RemoveChoiceAt(int i);

private:
    void AddSelectionInput();

    FragmentList mChoices;
    VRX::Objects::ListOfPUStrings mChoiceNames;
};

}  // namespace VRX::Devices
