#include "iokit/IOKitLayer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace iokit {

namespace {

std::mutex& FolderMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& Folder() {
    static std::string folder = "/sys/class/drm";
    return folder;
}

bool ReadHexFile(const std::filesystem::path& file, std::uint32_t& value) {
    std::ifstream in(file);
    std::string text;
    if (!in || !(in >> text)) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 16);
    if (end == text.c_str() || *end != '\0' || errno != 0 || parsed > 0xffffffffUL) return false;
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

}  // namespace

void SetDRMClassFolder(const char* folder) {
    std::lock_guard lock(FolderMutex());
    Folder() = folder ? folder : "/sys/class/drm";
}

bool CopyDisplayPCIProperty(const char* key, unsigned char* data, std::size_t size, std::size_t* length) {
    if (!key || !data || size < 4) return false;
    const char* file = nullptr;
    if (std::strcmp(key, "vendor-id") == 0) file = "vendor";
    else if (std::strcmp(key, "device-id") == 0) file = "device";
    else return false;
    std::string folder;
    {
        std::lock_guard lock(FolderMutex());
        folder = Folder();
    }
    std::error_code error;
    std::vector<std::string> nodes;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0) nodes.push_back(name);
    }
    if (nodes.empty()) return false;
    std::sort(nodes.begin(), nodes.end());
    std::uint32_t value = 0;
    if (!ReadHexFile(std::filesystem::path(folder) / nodes.front() / "device" / file, value)) return false;
    for (int i = 0; i < 4; ++i) data[i] = static_cast<unsigned char>(value >> (8 * i));
    if (length) *length = 4;
    return true;
}

}  // namespace iokit
