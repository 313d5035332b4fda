#include "testing/Paths.h"

#include <cstdlib>

namespace cgtest {

std::filesystem::path libDir() {
    if (const char* env = std::getenv("CG_LIB_DIR"); env && *env) return env;
    return CG_LIB_DIR_DEFAULT;
}

std::filesystem::path testdataDir() {
    if (const char* env = std::getenv("CG_TESTDATA_DIR"); env && *env) return env;
    return CG_TESTDATA_DIR_DEFAULT;
}

}  // namespace cgtest
