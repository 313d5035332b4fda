#pragma once
// A fontconfig configuration of the tests' own: the Debian DejaVu and
// Liberation fonts and the fixtures of testdata/fonts, nothing of the
// machine's other fonts. Call before the first fontconfig use of the process.

#include <filesystem>

namespace cgtest {

// Writes the configuration file (once per process) and points FONTCONFIG_FILE
// at it; returns the file.
std::filesystem::path use_test_fonts();

// Folders of the Debian fonts the tests use.
std::filesystem::path dejavu_dir();
std::filesystem::path liberation_dir();

}  // namespace cgtest
