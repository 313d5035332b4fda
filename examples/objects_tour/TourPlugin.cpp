// The tour's plug-in: registers one prototype, "Tour.Greeter", in the class
// factory when loaded and removes it again when shut down.

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/PluginHandler.h"
#include "vrx/objects/UString.h"

using namespace VRX::Objects;

namespace {

class Greeter : public ARefCounted, public IPlugInObject {
public:
    Greeter() : IPlugInObject(InterfaceID()) {}
    static UString* InterfaceID() {
        static UString* id = Intern(L"Tour.Greeter");
        return id;
    }
    IBaseInterface* GetInterface(UString* name) override {
        if (name == InterfaceID()) return this;
        return ARefCounted::GetInterface(name);
    }
    UString* ClassName() const override { return InterfaceID(); }
    IClone* Clone() const override { return new Greeter; }
    UString* SuperClass() const override { return ARefCounted::InterfaceID(); }
};

}  // namespace

// Checks the object model's version before registering anything.
extern "C" __attribute__((visibility("default"))) bool VRXInitialize() {
    if (!Toolkit::CheckCompatibleVersion(2016, 11, 1, 0)) {
        ObjModel::Error(L"Dll version conflict!");
        return false;
    }
    ClassFactory* factory = ObjModel::Factory();
    if (factory->Contains(Greeter::InterfaceID())) return true;
    return factory->AddObject(new Greeter);
}

extern "C" __attribute__((visibility("default"))) bool VRXShutdown() {
    return ObjModel::Factory()->RemoveObject(Greeter::InterfaceID());
}
