// Reference counting and unique ids.

#include "vrx/objects/BaseInterface.h"

#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects {

ARefCounted::~ARefCounted() {
    // Destroyed with references outstanding, or never released to 0.
    if (__atomic_load_n(&mRefCount, __ATOMIC_SEQ_CST) != 0) ObjModel::Error(L"reference counting problem");
}

UString* ARefCounted::InterfaceID() {
    static UString* id = Intern(L"ARefCounted");
    return id;
}

IBaseInterface* ARefCounted::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IBaseInterface::GetInterface(name);
}

UString* ARefCounted::ClassName() const { return InterfaceID(); }

void ARefCounted::Delete() { delete this; }

int ARefCounted::AddRef() { return __atomic_add_fetch(&mRefCount, 1, __ATOMIC_SEQ_CST); }

int ARefCounted::ReleaseRef() {
    const int before = __atomic_fetch_sub(&mRefCount, 1, __ATOMIC_SEQ_CST);
    if (before == 1) {
        Delete();
        return 0;
    }
    return before - 1;
}

int ARefCounted::RefCount() const { return __atomic_load_n(&mRefCount, __ATOMIC_RELAXED); }

void ARefCounted::RefCount(int count) { __atomic_exchange_n(&mRefCount, count, __ATOMIC_SEQ_CST); }

AUid::AUid() : mUid(ObjModel::NextUID()) {}
AUid::AUid(const AUid&) : IUid(), mUid(ObjModel::NextUID()) {}

}  // namespace VRX::Objects
