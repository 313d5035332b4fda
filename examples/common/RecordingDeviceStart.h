#pragma once
// Start-up shared by the examples that draw on the recording virtual device,
// the stand-in for a GPU until the OpenGL device draws everything.

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/UString.h"

namespace example {

// Makes the folder `name` in the working folder, copies the plug-in modules
// into it and has the device system load its plug-ins from there.
inline void UsePluginFolder(const char* name, std::initializer_list<const char*> modules) {
    const std::filesystem::path folder = std::filesystem::absolute(name);
    std::filesystem::create_directories(folder);
    for (const char* module : modules)
        std::filesystem::copy_file(module, folder / std::filesystem::path(module).filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    VRX::Devices::Sys::PluginDirectory(VRX::Objects::KString((folder.wstring() + L"/").c_str()));
}

// Starts the device system and creates the recording device; null, after a
// message, when either fails (a started system is stopped again).
inline cgtest::RecordingVirtualDevice* StartRecordingDevice() {
    using VRX::Devices::Sys;
    if (!Sys::Initialize() || !cgtest::RecordingVirtualDevice::Register(L"RecordingDevice")) {
        std::printf("the device system did not start\n");
        return nullptr;
    }
    VRX::Devices::ACreationParameters parameters(nullptr, VRX::Objects::Intern(L"RecordingDevice"));
    auto* device = static_cast<cgtest::RecordingVirtualDevice*>(Sys::CreateVirtualDevice(&parameters));
    if (!device) {
        std::printf("no recording device\n");
        while (Sys::Shutdown() > 0) {
        }
    }
    return device;
}

}  // namespace example
