#pragma once
// File-system facts of the platform layer.

#include <string>

namespace Morvane::Plandra::PAL::FileSystem {

// The separator between folder and file names: '/'.
wchar_t path_separator();

// The path in the file system's narrow encoding (UTF-8).
std::string narrow_path(wchar_t const* path);

}  // namespace Morvane::Plandra::PAL::FileSystem
