// The shared primitive cache.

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

PrimitiveCache* PrimitiveCache::Instance() {
    PrimitiveCache* current = __atomic_load_n(&mInstance, __ATOMIC_ACQUIRE);
    if (current) return current;
    auto* made = new PrimitiveCache(41);
    PrimitiveCache* expected = nullptr;
    if (__atomic_compare_exchange_n(&mInstance, &expected, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        return made;
    delete made;  // another thread made it first
    return expected;
}

APrimitive* PrimitiveCache::Lookup(UString* name) const {
    AutoPtr<APrimitive>* p = Find(name);
    return p ? p->Get() : nullptr;
}

}  // namespace VRX::Objects
