// Entry points of the file-handler plug-in, bound by name by the device
// system's plug-in loader.

#include "vrx/devices/VRXFileHandler.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/PluginHandler.h"
#include "vrx/objects/PluginNames.h"

using namespace VRX::Objects;

// Reports a version conflict when the loaded object model is of another version.
__attribute__((visibility("default"))) DLLVersionCheck gVersionCheck(2016, 11, 1, 0);

extern "C" __attribute__((visibility("default"))) bool VRXInitialize()
{
    if (!Toolkit::CheckCompatibleVersion(2016, 11, 1, 0)) {
        ObjModel::Error(L"Dll version conflict!");
        return false;
    }
    ClassFactory* factory = ObjModel::Factory();
    if (factory->Contains(VRX::PluginNames::FileHandler()))
        return true;
    auto* handler = new VRX::Devices::VRXFileHandler();
    if (!factory->AddObject(VRX::PluginNames::FileHandler(), handler)) {
        delete handler;
        return false;
    }
    return true;
}

extern "C" __attribute__((visibility("default"))) bool VRXShutdown()
{
    return ObjModel::Factory()->RemoveObject(VRX::PluginNames::FileHandler());
}
