#include "vrx/devices/fragments/FragmentParams.h"

#include "vrx/devices/fragments/Fragments.h"

namespace VRX::Devices {

using VRX::Objects::IBaseInterface;
using VRX::Objects::Intern;
using VRX::Objects::InternA;
using VRX::Objects::UString;
using VRX::Objects::UStringA;

// ---------------------------------------------------------------------------
// AFragmentParameter

AFragmentParameter::AFragmentParameter() = default;

AFragmentParameter::AFragmentParameter(AFragment* parent, UString* name, EType type, unsigned int count,
                                       ESubType subType)
    : AParameter(name, type, count, subType), mParent(parent), mCreationName(name), mBaseName(name) {}

AFragmentParameter::AFragmentParameter(const AFragmentParameter& other)
    : AParameter(other),
      mTraversalID(other.mTraversalID),
      mParent(other.mParent),
      mDescription(other.mDescription),
      mCreationName(other.mCreationName),
      mBaseName(other.mBaseName),
      mStructName(other.mStructName),
      mScope(other.mScope),
      mStage(other.mStage) {}

AFragmentParameter::~AFragmentParameter() {
    mParent = nullptr;
    mDescription = mCreationName = mBaseName = nullptr;
    mStructName = nullptr;
}

UString* AFragmentParameter::InterfaceID() {
    static UString* id = Intern(L"AFragmentParameter");
    return id;
}

IBaseInterface* AFragmentParameter::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return AParameter::GetInterface(id);
}

UStringA* AFragmentParameter::StructName(const char* name) {
    mStructName = name ? InternA(name) : nullptr;
    return mStructName;
}

void AFragmentParameter::Description(const wchar_t* description) { mDescription = Intern(description); }

void AFragmentParameter::ResetValue(EType type) {
    if (IsExternalValue()) return;
    DisposeValue(mType, mValue, mCount);
    mValue = nullptr;
    mType = type;
    // The empty value is a single one; the block must match its count.
    mCount = 0;
    IsSet(false);
    BoxParameter(type, mValue, 0, nullptr, 0);
}

void AFragmentParameter::Name(UString* name) {
    if (!mCreationName) mCreationName = mBaseName = name;
    mName = name;
}

// ---------------------------------------------------------------------------
// InParameter

InParameter::InParameter() = default;

InParameter::InParameter(UString* name, EType type, ESubType subType)
    : AFragmentParameter(nullptr, name, type, 0, subType) {}

InParameter::InParameter(AFragment* parent, UString* name, EType type, unsigned int count, ESubType subType)
    : AFragmentParameter(parent, name, type, count, subType) {}

InParameter::InParameter(const InParameter& other)
    : AFragmentParameter(other), mEvaluatedByOwner(other.mEvaluatedByOwner),
      mIsInstancedVector(other.mIsInstancedVector) {}

InParameter::~InParameter() {
    delete mDuplicates;
    mDuplicates = nullptr;
    // An input wired by Connection() alone still holds its source.
    if (OutParameter* source = mConnection) {
        mConnection = nullptr;
        source->ReleaseRef();
    }
}

UString* InParameter::InterfaceID() {
    static UString* id = Intern(L"InParameter");
    return id;
}

IBaseInterface* InParameter::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return AFragmentParameter::GetInterface(id);
}

void InParameter::Name(UString* name) {
    AFragmentParameter::Name(name);
    if (!mDuplicates) return;
    for (int i = 0; i < mDuplicates->Count(); ++i)
        if (InParameter* d = (*mDuplicates)[i]) d->Name(name);
}

void InParameter::Connection(OutParameter* source) {
    if (source) source->AddRef();
    OutParameter* old = mConnection;
    mConnection = source;
    if (old) old->ReleaseRef();
}

void InParameter::DuplicateList(InParameter* other) {
    if (other == this) return;
    if (!other) {
        InParameterList* list = mDuplicates;
        mDuplicates = nullptr;
        delete list;
        return;
    }
    if (!mDuplicates) mDuplicates = new InParameterList();
    if (InParameterList* theirs = other->mDuplicates) {
        for (int i = 0; i < theirs->Count(); ++i) {
            InParameter* d = (*theirs)[i];
            if (d != this && mDuplicates->IndexOf(d) < 0) mDuplicates->Append(d);
        }
        other->DuplicateList(nullptr);
    }
    mDuplicates->Append(other);
}

void InParameter::RemoveDuplicate(InParameter* other) {
    if (mDuplicates) mDuplicates->Remove(other);
}

// ---------------------------------------------------------------------------
// OutParameter

OutParameter::OutParameter() = default;

OutParameter::OutParameter(AFragment* parent, UString* name, EType type, unsigned int count)
    : AFragmentParameter(parent, name, type, count, SubNone) {}

OutParameter::OutParameter(const OutParameter& other)
    : AFragmentParameter(other),
      mIterated(other.mIterated),
      mExtraFlag(other.mExtraFlag),
      mIsInOutParam(other.mIsInOutParam),
      mTargetUseCount(other.mTargetUseCount),
      mExtraIndex(other.mExtraIndex) {}

OutParameter::~OutParameter() = default;  // the list releases its inputs, last first

UString* OutParameter::InterfaceID() {
    static UString* id = Intern(L"OutParameter");
    return id;
}

IBaseInterface* OutParameter::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return AFragmentParameter::GetInterface(id);
}

void OutParameter::SetConnectionAt(int index, InParameter* input) {
    if (!input || index < 0 || index >= mConnections.Count()) return;
    input->AddRef();
    InParameter* old = mConnections[index];
    mConnections[index] = input;
    if (old) old->ReleaseRef();
}

void OutParameter::AddConnection(InParameter* input) {
    if (input) mConnections.Append(input);
}

void OutParameter::RemoveConnection(InParameter* input) {
    if (!input) return;
    const int i = mConnections.IndexOf(input);
    if (i >= 0) mConnections.RemoveAt(i);
}

void OutParameter::RemoveConnectionAt(int index) {
    if (index >= 0 && index < mConnections.Count()) mConnections.RemoveAt(index);
}

void OutParameter::ClearConnectionsTo(UString* name) {
    for (int i = mConnections.Count() - 1; i >= 0; --i) {
        InParameter* input = mConnections[i];
        AFragment* owner = input ? input->Parent() : nullptr;
        if (owner && owner->Name() == name) mConnections.RemoveAt(i);
    }
}

// ---------------------------------------------------------------------------
// AliasParameter

AliasParameter::AliasParameter(InParameter* input)
    : OutParameter(input->Parent(), input->Name(), input->Type(), 0) {
    mStructName = input->StructName();
    input->AddRef();
    mAliased = input;
}

AliasParameter::AliasParameter(const AliasParameter& other) : OutParameter(other) {}

AliasParameter::~AliasParameter() {
    InParameter* aliased = mAliased;
    mAliased = nullptr;
    if (aliased) aliased->ReleaseRef();
}

UString* AliasParameter::InterfaceID() {
    static UString* id = Intern(L"AliasParameter");
    return id;
}

IBaseInterface* AliasParameter::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return OutParameter::GetInterface(id);
}

void AliasParameter::TheAliasedParameter(InParameter* input) {
    if (input) input->AddRef();
    InParameter* old = mAliased;
    mAliased = input;
    if (old) old->ReleaseRef();
    if (!input) return;
    Parent(input->Parent());
    Name(input->Name());
    const EType type = input->Type();
    if (!IsExternalValue()) DisposeValue(mType, mValue, mCount);
    mType = type;
    mValue = nullptr;
    IsSet(false);
    BoxParameter(type, mValue, 0, nullptr, 0);
    StructName(input->StructName());
}

// ---------------------------------------------------------------------------
// DistributionParameter

DistributionParameter::DistributionParameter() { MakeAlias(); }

DistributionParameter::DistributionParameter(AFragment* parent, UString* name, EType type)
    : InParameter(parent, name, type, 0, SubNone) {
    MakeAlias();
}

DistributionParameter::DistributionParameter(const DistributionParameter& other) : InParameter(other) {
    MakeAlias();
}

DistributionParameter::~DistributionParameter() {
    AliasParameter* alias = mAlias;
    mAlias = nullptr;
    if (alias && RefCount() > 0) alias->ReleaseRef();
}

void DistributionParameter::MakeAlias() {
    mAlias = new AliasParameter(this);
    mAlias->AddRef();
}

UString* DistributionParameter::InterfaceID() {
    static UString* id = Intern(L"DistributionParameter");
    return id;
}

IBaseInterface* DistributionParameter::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return InParameter::GetInterface(id);
}

int DistributionParameter::ReleaseRef() {
    const int before = __atomic_fetch_sub(&mRefCount, 1, __ATOMIC_SEQ_CST);
    if (before <= 1) {
        Delete();
        return 0;
    }
    if (before - 1 == 1 && mAlias) {
        // Only the alias holds this input now: letting the alias go lets
        // both go.
        AliasParameter* alias = mAlias;
        mAlias = nullptr;
        alias->ReleaseRef();
        return 0;
    }
    return before - 1;
}

}  // namespace VRX::Devices
