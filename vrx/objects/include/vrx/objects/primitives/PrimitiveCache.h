#pragma once
// PrimitiveCache: the process-wide table of shared display primitives, keyed
// by interned name; each entry holds one reference. The object model creates
// and fills it when it starts and destroys it when it stops.

#include "vrx/objects/Containers.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/APrimitive.h"

namespace VRX::Objects {

class PrimitiveCache : public _HashMap<AutoPtr<APrimitive>, UString*> {
public:
    using Base = _HashMap<AutoPtr<APrimitive>, UString*>;
    // A maker of one shared primitive; the cache takes its own reference.
    using SharedPrimitiveMaker = APrimitive* (*)();

    explicit PrimitiveCache(int bins = 41) : Base(bins), mReserved(nullptr) {}
    ~PrimitiveCache() override = default;

    // Adds the shared primitives of every registered maker whose name is not
    // in the cache yet, so that filling twice adds nothing twice.
    virtual void Initialize();

    // The primitive of the name (the earliest entry), or null.
    APrimitive* Lookup(UString* name) const;

    // Makers of the stock shared primitives, registered by the primitive
    // libraries when they load; Initialize creates one primitive per maker.
    static bool RegisterSharedPrimitive(UString* name, SharedPrimitiveMaker maker);
    static int SharedPrimitiveMakerCount();

    // The instance, created empty (41 bins) when there is none; safe under
    // concurrent first use.
    static PrimitiveCache* Instance();

    static PrimitiveCache* mInstance;

private:
    void* mReserved;
};

}  // namespace VRX::Objects
