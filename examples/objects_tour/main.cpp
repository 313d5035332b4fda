// objects_tour: a short client of the graphics object model.
//
// It starts the object model, interns a few names (equal text gives the same
// pointer), registers a prototype and creates objects from it through the
// class factory, then loads the plug-in tour_plugin.so from the folder of the
// object-model library (build/<preset>/lib), lets it register its own
// prototype, creates one of those, and shuts everything down again.
//
// Run it from build/<preset>/bin: ./example_objects_tour

#include <cstdio>
#include <memory>

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/PluginHandler.h"
#include "vrx/objects/UString.h"

using namespace VRX::Objects;

namespace {

// A named, reference-counted prototype of the application itself.
class Lamp : public ARefCounted, public AUniqueName, public IClone {
public:
    Lamp() : AUniqueName(InterfaceID()) {}
    static UString* InterfaceID() {
        static UString* id = Intern(L"Tour.Lamp");
        return id;
    }
    IBaseInterface* GetInterface(UString* name) override {
        if (name == InterfaceID()) return this;
        return ARefCounted::GetInterface(name);
    }
    UString* ClassName() const override { return InterfaceID(); }
    IClone* Clone() const override { return new Lamp; }
};

// Releases a factory-made, reference-counted object.
void Drop(IClone* object) {
    if (auto* counted = dynamic_cast<ARefCounted*>(object)) {
        counted->AddRef();
        counted->ReleaseRef();
    } else {
        delete object;
    }
}

}  // namespace

int main() {
    ObjModel::Initialize();
    std::printf("object model %s started\n", Toolkit::GetVersion());

    // Interning: one object per distinct text.
    UString* a = Intern(L"Scene.Camera");
    UString* b = Intern(L"Scene.Camera");
    UString* c = Intern(L"Scene.Light");
    std::printf("interned \"%ls\" twice: %s pointer; \"%ls\" is %s\n", a->Text(), a == b ? "same" : "different",
                c->Text(), a == c ? "the same" : "another");
    UString* first = ObjModel::Strings()->CreateUniqueName(L"Light");
    UString* second = ObjModel::Strings()->CreateUniqueName(L"Light");
    std::printf("unique names from \"Light\": %ls, %ls\n", first->Text(), second->Text());

    // The class factory clones registered prototypes.
    ClassFactory* factory = ObjModel::Factory();
    factory->AddObject(new Lamp);
    IClone* lamp = factory->Create(L"Tour.Lamp");
    std::printf("created a %ls through the class factory (%d prototypes registered in all)\n",
                dynamic_cast<IBaseInterface*>(lamp)->ClassName()->Text(), factory->Count());
    Drop(lamp);

    // A plug-in from the folder of the object-model library.
    std::printf("loading tour_plugin.so from %s\n", PluginHandler::LibraryDirectory());
    void* plugin = PluginHandler::AttachPlugin(Intern(L"tour_plugin.so"));
    if (!plugin) {
        std::printf("the plug-in could not be loaded\n");
        ObjModel::Release();
        return 1;
    }
    auto initialize = reinterpret_cast<VRXPluginEntry>(PluginHandler::GetProcAddress(plugin, "VRXInitialize"));
    auto shutdown = reinterpret_cast<VRXPluginEntry>(PluginHandler::GetProcAddress(plugin, "VRXShutdown"));
    if (!initialize || !shutdown || !initialize()) {
        std::printf("the plug-in did not initialise\n");
        PluginHandler::FreePlugin(plugin);
        ObjModel::Release();
        return 1;
    }
    ListOfPUStrings devices;
    factory->ClassList(ARefCounted::InterfaceID(), &devices);
    for (int i = 0; i < devices.Count(); ++i) std::printf("plug-in registered %ls\n", devices[i]->Text());
    IClone* greeter = factory->Create(L"Tour.Greeter");
    std::printf("created a %ls from the plug-in's prototype\n",
                greeter ? dynamic_cast<IBaseInterface*>(greeter)->ClassName()->Text() : L"(nothing)");
    Drop(greeter);

    shutdown();
    PluginHandler::FreePlugin(plugin);
    std::printf("plug-in unloaded; object model stopped with nesting %d\n", ObjModel::Release());
    return 0;
}
