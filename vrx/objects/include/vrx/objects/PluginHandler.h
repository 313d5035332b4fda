#pragma once
// Loading of graphics-system plug-ins and the object model's version identity.
//
// A plug-in library exports the C functions VRXInitialize and VRXShutdown
// (no arguments, boolean result). VRXInitialize checks the version with
// Toolkit::CheckCompatibleVersion, reports "Dll version conflict!" and answers
// false on a mismatch, and otherwise registers its prototype in the class
// factory; VRXShutdown removes it.

#include "vrx/objects/UString.h"

namespace VRX::Objects {

class PluginHandler {
public:
    PluginHandler() = delete;

    // Loads the library by complete file name: from the plug-in folder when one
    // is set (and only there), else from the folder of the object-model
    // library, else from the executable's folder. Null when it cannot be loaded.
    static void* AttachPlugin(UString* fileName);
    static void* GetProcAddress(void* handle, const char* symbol);
    static bool FreePlugin(void* handle);

    // Folder of the object-model library (with a trailing "/"), or of the
    // executable when the library cannot be found; empty when neither can.
    static const char* LibraryDirectory();
};

class Toolkit {
public:
    Toolkit() = delete;
    static constexpr int kMajor = 2016;
    static constexpr int kMinor = 11;
    static constexpr int kRelease = 1;
    static constexpr int kBuild = 0;

    static const char* GetVersion();
    static int GetMajor() { return kMajor; }
    static int GetMinor() { return kMinor; }
    static int GetRelease() { return kRelease; }
    static int GetBuild() { return kBuild; }
    // True exactly when major and minor match.
    static bool CheckCompatibleVersion(int major, int minor, int release, int build);

    static char mBuffer[100];
};

// Reports "Dll version conflict!" when major or minor differ.
class DLLVersionCheck {
public:
    DLLVersionCheck(int major, int minor, int release, int build);
};

}  // namespace VRX::Objects

extern "C" {
using VRXPluginEntry = bool (*)();
}
