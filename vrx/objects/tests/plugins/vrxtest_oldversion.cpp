// A plug-in built against an older object model: its version check fails.

#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/PluginHandler.h"

using namespace VRX::Objects;

namespace {
constexpr int kBuiltMajor = 2015;
constexpr int kBuiltMinor = 3;
}  // namespace

extern "C" __attribute__((visibility("default"))) bool VRXInitialize() {
    if (!Toolkit::CheckCompatibleVersion(kBuiltMajor, kBuiltMinor, 0, 0)) {
        ObjModel::Error(L"Dll version conflict!");
        return false;
    }
    return true;
}

extern "C" __attribute__((visibility("default"))) bool VRXShutdown() { return true; }
