#include "pal/Diagnostics.h"

#include "pal/FileSystem.h"

#include <cstdio>
#include <string>

namespace Morvane::Plandra::PAL::Diagnostics {

void assertMessage(wchar_t const* text, AssertFlags flags)
{
    if ((flags & kAssertLog) == 0)
        return;
    std::string line = "Assertion failed: ";
    line += FileSystem::narrow_path(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace Morvane::Plandra::PAL::Diagnostics
