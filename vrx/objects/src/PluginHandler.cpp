// Plug-in loading over the dynamic loader, and the version identity.

#include "vrx/objects/PluginHandler.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "vrx/objects/KString.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Objects {

namespace {

// Folder (through its last "/") of the object-model library, found from the
// loaded image that holds this very function; else of the executable.
std::string FindLibraryDirectory() {
    std::string path;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&FindLibraryDirectory), &info) != 0 && info.dli_fname &&
        std::strchr(info.dli_fname, '/')) {
        path = info.dli_fname;
    } else {
        char exe[1025] = {};
        const ssize_t n = readlink("/proc/self/exe", exe, 1024);
        if (n > 0) path.assign(exe, static_cast<size_t>(n));
    }
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash + 1);
}

}  // namespace

const char* PluginHandler::LibraryDirectory() {
    static const std::string directory = FindLibraryDirectory();
    return directory.c_str();
}

void* PluginHandler::AttachPlugin(UString* fileName) {
    if (!fileName || !fileName->Text() || fileName->Length() == 0) return nullptr;
    // A plug-in is named by its file name: a name that carries a folder would
    // load from outside the plug-in folder, and is refused.
    if (std::wcschr(fileName->Text(), L'/')) return nullptr;
    KString* directory = ObjModel::PluginDirectory();
    void* handle = nullptr;
    if (directory && !directory->IsEmpty()) {
        // Only the plug-in folder is searched when one is set.
        KString path = *directory + fileName->Text();
        VRX_W2MB_Template<0> converted(path.ToChars());
        if (converted.Text()) handle = dlopen(converted.Text(), RTLD_LAZY);
    } else {
        VRX_W2MB_Template<0> converted(fileName->Text());
        if (converted.Text()) {
            // The folder of the object-model library followed by the file
            // name, bounded to the 1,025-byte buffer (a longer path is cut).
            char buffer[1025] = {};
            const char* folder = LibraryDirectory();
            const size_t folderLength = std::strlen(folder);
            // Without a folder the loader would search the system's paths.
            if (folderLength > 0 && folderLength < sizeof buffer - 1) {
                std::memcpy(buffer, folder, folderLength);
                std::strncpy(buffer + folderLength, converted.Text(), sizeof buffer - 1 - folderLength);
                // A path that does not fit is refused rather than truncated
                // into the name of some other file.
                if (std::strlen(converted.Text()) <= sizeof buffer - 1 - folderLength)
                    handle = dlopen(buffer, RTLD_LAZY);
            }
        }
    }
    delete directory;
    return handle;
}

void* PluginHandler::GetProcAddress(void* handle, const char* symbol) {
    if (!handle || !symbol) return nullptr;
    return dlsym(handle, symbol);
}

bool PluginHandler::FreePlugin(void* handle) {
    if (!handle) return false;
    return dlclose(handle) == 0;
}

// ---------------------------------------------------------------------------
// Toolkit

char Toolkit::mBuffer[100] = {};

const char* Toolkit::GetVersion() {
    std::snprintf(mBuffer, sizeof mBuffer, "%d.%d.%d.%d", kMajor, kMinor, kRelease, kBuild);
    return mBuffer;
}

bool Toolkit::CheckCompatibleVersion(int major, int minor, int, int) { return major == kMajor && minor == kMinor; }

DLLVersionCheck::DLLVersionCheck(int major, int minor, int release, int build) {
    if (!Toolkit::CheckCompatibleVersion(major, minor, release, build)) ObjModel::Error(L"Dll version conflict!");
}

}  // namespace VRX::Objects
