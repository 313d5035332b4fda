// The recording device as a graphics-system plug-in: registers it under the
// class names of the OpenGL devices (tests copy the module under the file
// name of the library that provides the class).

#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/PluginHandler.h"

using namespace VRX::Objects;

extern "C" __attribute__((visibility("default"))) bool VRXInitialize() {
    if (!Toolkit::CheckCompatibleVersion(2016, 11, 1, 0)) {
        ObjModel::Error(L"Dll version conflict!");
        return false;
    }
    return cgtest::RecordingVirtualDevice::Register(L"VirtualDeviceGLCore") &&
           cgtest::RecordingVirtualDevice::Register(L"VirtualDeviceGL");
}

extern "C" __attribute__((visibility("default"))) bool VRXShutdown() {
    ClassFactory* factory = ObjModel::Factory();
    if (!factory) return false;
    factory->RemoveObject(Intern(L"VirtualDeviceGLCore"));
    factory->RemoveObject(Intern(L"VirtualDeviceGL"));
    return true;
}
