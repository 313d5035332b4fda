#pragma once
// Fragment parameters: the named, typed inputs and outputs of shade
// fragments. Every one is an effect parameter that also knows its fragment,
// its first name and the mark of the graph walk that last visited it.
// Outputs and inputs hold references on each other while connected; only
// the fragment graph's disconnect operations break those cycles.

#include "vrx/devices/effects/Parameter.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class AFragment;
class InParameter;
class OutParameter;

using InParameterList = VRX::Objects::_ArrayList<InParameter*, VRX::Objects::RefCountedLifetime>;

class AFragmentParameter : public AParameter {
public:
    using UStringA = VRX::Objects::UStringA;
    // The fragment graph gave the input a new name to make it unique.
    static constexpr unsigned int kRenamedUnique = 0x08000000;

    AFragmentParameter();
    AFragmentParameter(AFragment* parent, UString* name, EType type, unsigned int count, ESubType subType);
    AFragmentParameter(const AFragmentParameter& other);
    ~AFragmentParameter() override;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }

    virtual void StructName(UStringA* name) { mStructName = name; }
    virtual UStringA* StructName(const char* name);
    virtual void Parent(AFragment* parent) { mParent = parent; }
    virtual void Description(UString* description) { mDescription = description; }
    virtual void Description(const wchar_t* description);
    UString* Name() const override { return mName; }
    // The first name ever given stays the creation name.
    void Name(UString* name) override;

    AFragment* Parent() const { return mParent; }
    // Unless the value block belongs to someone else: frees the value and
    // makes an empty one of the new type (not set).
    void ResetValue(EType type);
    UString* Description() const { return mDescription; }
    UStringA* StructName() const { return mStructName; }
    UString* CreationName() const { return mCreationName; }
    UString* BaseName() const { return mBaseName; }
    void BaseName(UString* name) { mBaseName = name; }
    int TraversalID() const { return mTraversalID; }
    void TraversalID(int id) { mTraversalID = id; }
    int Stage() const { return mStage; }
    void Stage(int stage) { mStage = stage; }
    int Scope() const { return mScope; }
    void Scope(int scope) { mScope = scope; }

protected:
    int mTraversalID = -1;
    AFragment* mParent = nullptr;  // no reference
    UString* mDescription = nullptr;
    UString* mCreationName = nullptr;
    UString* mBaseName = nullptr;
    UStringA* mStructName = nullptr;
    int mScope = 0;
    int mStage = 0;
};

class InParameter : public AFragmentParameter {
public:
    InParameter();
    InParameter(UString* name, EType type, ESubType subType = SubNone);
    InParameter(AFragment* parent, UString* name, EType type, unsigned int count = 0, ESubType subType = SubNone);
    // No duplicates, no source; the owner-evaluation and instanced-vector
    // flags are copied.
    InParameter(const InParameter& other);
    // Releases the duplicates and the source.
    ~InParameter() override;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    VRX::Objects::IClone* Clone() const override { return new InParameter(*this); }
    UString* Name() const override { return mName; }
    // Renames the duplicates too.
    void Name(UString* name) override;

    OutParameter* Connection() const { return mConnection; }
    // Holds a reference on the new source and releases the old one; the
    // source's connection list is the caller's.
    virtual void Connection(OutParameter* source);
    virtual bool IsDistributor() const { return false; }
    virtual bool EvaluatedByOwner() const { return mEvaluatedByOwner; }
    virtual void EvaluatedByOwner(bool on) { mEvaluatedByOwner = on; }
    virtual InParameterList* DuplicateList() const { return mDuplicates; }
    // Null destroys the list; otherwise `other` and its own duplicates join
    // this input's flat list.
    virtual void DuplicateList(InParameter* other);
    // Takes one input out of the duplicate list (no-op when absent).
    void RemoveDuplicate(InParameter* other);
    bool IsInstancedVector() const { return mIsInstancedVector; }
    void IsInstancedVector(bool on) { mIsInstancedVector = on; }

protected:
    InParameterList* mDuplicates = nullptr;
    OutParameter* mConnection = nullptr;  // one reference
    bool mEvaluatedByOwner = false;
    bool mIsInstancedVector = false;
};

class OutParameter : public AFragmentParameter {
public:
    OutParameter();
    OutParameter(AFragment* parent, UString* name, EType type, unsigned int count = 0);
    // Starts unconnected; the other output fields are copied.
    OutParameter(const OutParameter& other);
    ~OutParameter() override;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    VRX::Objects::IClone* Clone() const override { return new OutParameter(*this); }

    virtual InParameter* Connection(int index) const { return mConnections[index]; }
    virtual void SetConnectionAt(int index, InParameter* input);
    virtual void AddConnection(InParameter* input);
    virtual void RemoveConnection(InParameter* input);
    virtual void RemoveConnectionAt(int index);
    virtual void ClearConnections() { mConnections.Clear(); }
    // Removes, last first, every input whose fragment bears that name.
    virtual void ClearConnectionsTo(UString* name);
    virtual bool IsAliasParameter() const { return false; }

    int ConnectionCount() const { return mConnections.Count(); }
    bool IsIterated() const { return mIterated; }
    void IsIterated(bool on) { mIterated = on; }
    bool ExtraFlag() const { return mExtraFlag; }
    void ExtraFlag(bool on) { mExtraFlag = on; }
    bool IsInOutParam() const { return mIsInOutParam; }
    void IsInOutParam(bool on) { mIsInOutParam = on; }
    int TargetUseCount() const { return mTargetUseCount; }
    void TargetUseCount(int count) { mTargetUseCount = count; }
    int ExtraIndex() const { return mExtraIndex; }
    void ExtraIndex(int index) { mExtraIndex = index; }

protected:
    InParameterList mConnections;
    bool mIterated = false;
    bool mExtraFlag = false;
    bool mIsInOutParam = false;
    int mTargetUseCount = 0;
    int mExtraIndex = -1;
};

// An output standing for one input of the same fragment.
class AliasParameter : public OutParameter {
public:
    explicit AliasParameter(InParameter* input);
    AliasParameter(const AliasParameter& other);
    ~AliasParameter() override;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    VRX::Objects::IClone* Clone() const override { return new AliasParameter(*this); }
    bool IsAliasParameter() const override { return true; }

    InParameter* TheAliasedParameter() const { return mAliased; }
    // Holds the input and takes its parent, name, type (with a fresh
    // default value) and struct name; null only releases the old input.
    void TheAliasedParameter(InParameter* input);

private:
    InParameter* mAliased = nullptr;  // one reference
};

// An input owning an alias of itself; the two hold each other, and the
// input's release breaks the cycle once only the alias holds it.
class DistributionParameter : public InParameter {
public:
    DistributionParameter();
    DistributionParameter(AFragment* parent, UString* name, EType type);
    DistributionParameter(const DistributionParameter& other);
    ~DistributionParameter() override;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    VRX::Objects::IClone* Clone() const override { return new DistributionParameter(*this); }
    bool IsDistributor() const override { return true; }
    int ReleaseRef() override;

    AliasParameter* Alias() const { return mAlias; }

private:
    void MakeAlias();
    AliasParameter* mAlias = nullptr;  // one reference
};

}  // namespace VRX::Devices
