// The shared primitive cache and the primitive base's identity.

#include "vrx/objects/primitives/PrimitiveCache.h"

namespace VRX::Objects {

PrimitiveCache* PrimitiveCache::mInstance = nullptr;

namespace {

struct MakerEntry {
    UString* mName = nullptr;
    PrimitiveCache::SharedPrimitiveMaker mMaker = nullptr;
    bool operator==(const MakerEntry& o) const { return mName == o.mName && mMaker == o.mMaker; }
};

_ArrayList<MakerEntry, NoLifetime>& Makers() {
    static _ArrayList<MakerEntry, NoLifetime> makers;
    return makers;
}

}  // namespace

bool PrimitiveCache::RegisterSharedPrimitive(UString* name, SharedPrimitiveMaker maker) {
    if (!name || !maker) return false;
    auto& makers = Makers();
    for (int i = 0; i < makers.Count(); ++i)
        if (makers[i].mName == name) return false;
    MakerEntry e;
    e.mName = name;
    e.mMaker = maker;
    return makers.Append(e);
}

int PrimitiveCache::SharedPrimitiveMakerCount() { return Makers().Count(); }

void PrimitiveCache::Initialize() {
    auto& makers = Makers();
    for (int i = 0; i < makers.Count(); ++i) {
        UString* name = makers[i].mName;
        if (_Find(name)) continue;
        APrimitive* primitive = makers[i].mMaker();
        if (!primitive) continue;
        Add(name, AutoPtr<APrimitive>(primitive));
    }
}

APrimitive* PrimitiveCache::Lookup(UString* name) const {
    AutoPtr<APrimitive>* p = Find(name);
    return p ? p->Get() : nullptr;
}

UString* APrimitive::InterfaceID() {
    static UString* id = Intern(L"APrimitive");
    return id;
}

IBaseInterface* APrimitive::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

UString* APrimitive::ClassName() const { return InterfaceID(); }

}  // namespace VRX::Objects
