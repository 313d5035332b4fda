// A graphics-system plug-in for the tests: registers one device prototype.

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/PluginHandler.h"
#include "vrx/objects/UString.h"

using namespace VRX::Objects;

namespace {

class TestPluginDevice : public ARefCounted, public IPlugInObject {
public:
    TestPluginDevice() : IPlugInObject(Intern(L"VRXTest.PluginDevice")) {}
    static UString* InterfaceID() {
        static UString* id = Intern(L"VRXTest.PluginDevice");
        return id;
    }
    IBaseInterface* GetInterface(UString* name) override {
        if (name == InterfaceID()) return this;
        return ARefCounted::GetInterface(name);
    }
    UString* ClassName() const override { return InterfaceID(); }
    IClone* Clone() const override { return new TestPluginDevice; }
    UString* SuperClass() const override { return ARefCounted::InterfaceID(); }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) bool VRXInitialize() {
    if (!Toolkit::CheckCompatibleVersion(2016, 11, 1, 0)) {
        ObjModel::Error(L"Dll version conflict!");
        return false;
    }
    ClassFactory* factory = ObjModel::Factory();
    if (factory->Contains(TestPluginDevice::InterfaceID())) return true;
    return factory->AddObject(new TestPluginDevice);
}

extern "C" __attribute__((visibility("default"))) bool VRXShutdown() {
    return ObjModel::Factory()->RemoveObject(TestPluginDevice::InterfaceID());
}
