#pragma once

#include <filesystem>

namespace cgtest {

// The build's library folder (where shared libraries, bundles and plug-ins land).
std::filesystem::path libDir();
// The repository's shared test fixtures folder.
std::filesystem::path testdataDir();

}  // namespace cgtest
