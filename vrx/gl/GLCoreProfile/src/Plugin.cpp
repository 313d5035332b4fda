// The plug-in's entry points: registers the device prototype under
// "VirtualDeviceGLCore" and holds the OpenGL framework bundle.

#include "corefoundation/CFLayer.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/PluginHandler.h"

using namespace VRX::Objects;
using VRX::Devices::VirtualDeviceGL;

extern "C" {
__attribute__((visibility("default"))) __CFBundle* gModuleOpenGL32 = nullptr;

__attribute__((visibility("default"))) bool VRXInitialize() {
    if (!Toolkit::CheckCompatibleVersion(2016, 11, 1, 0)) {
        ObjModel::Error(L"Dll version conflict!");
        return false;
    }
    if (!gModuleOpenGL32) {
        __CFString const* path = CFStringCreateWithWide(L"/System/Library/Frameworks/OpenGL.framework");
        __CFURL const* url = CFURLCreateWithFileSystemPath(path, true);
        CFRelease(path);
        gModuleOpenGL32 = CFBundleCreate(url);
        CFRelease(url);
        if (!gModuleOpenGL32) return false;
    }
    UString* name = VRX::Devices::VirtualDeviceNames::VirtualDeviceGLCore();
    ClassFactory* factory = ObjModel::Factory();
    if (!factory) return false;
    if (factory->Contains(name)) return true;
    auto* prototype = new VirtualDeviceGL();
    if (factory->AddObject(prototype)) return true;
    prototype->AddRef();
    prototype->ReleaseRef();
    return false;
}

__attribute__((visibility("default"))) bool VRXShutdown() {
    ClassFactory* factory = ObjModel::Factory();
    if (!factory || !factory->RemoveObject(VRX::Devices::VirtualDeviceNames::VirtualDeviceGLCore())) return false;
    CFRelease(gModuleOpenGL32);
    gModuleOpenGL32 = nullptr;
    return true;
}
}
