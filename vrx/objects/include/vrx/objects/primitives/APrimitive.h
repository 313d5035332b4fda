#pragma once
// APrimitive: the reference-counted base of the display primitives, with its
// interned name. The sampling protocol is added by the primitive framework.

#include "vrx/objects/BaseInterface.h"

namespace VRX::Objects {

class APrimitive : public ARefCounted, public NetObjectCountImpl<APrimitive> {
public:
    APrimitive() : mName(nullptr) {}
    explicit APrimitive(UString* name) : mName(name) {}
    ~APrimitive() override = default;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    virtual int CurObjectCount() const { return mNetObjectCount; }

    UString* Name() const { return mName; }
    void Name(UString* name) { mName = name; }

protected:
    UString* mName;
};

}  // namespace VRX::Objects
