#pragma once
// The OpenGL device the GL benchmarks run on: Mesa's software renderer on a
// headless view; null when no EGL display can be opened.

#include <cstdlib>

#include "nsgl/NSGL.h"
#include "vrx/devices/system/CreationParameters.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"

namespace glbench {

inline VRX::Devices::VirtualDeviceGL* CreateBenchDevice() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!nsgl::DisplayAvailable()) return nullptr;
    VRX::Devices::ACreationParameters parameters;
    parameters.mWindow = nsgl::NSView::Create(64, 64);
    auto* created = new VRX::Devices::VirtualDeviceGL();
    created->AddRef();
    if (!created->CreateDevice(&parameters)) return nullptr;
    return created;
}

}  // namespace glbench
