#include "win32emu/FontPathUtils.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace FontPathUtils {

void GetPlandraFontPaths(FontPathList& paths)
{
    paths.clear();
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&GetPlandraFontPaths), &info) == 0 || info.dli_fname == nullptr)
        return;
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) == nullptr)
        return;
    std::string path = resolved;
    for (int up = 0; up < 2; ++up) {
        auto const slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return;
        path.erase(slash);
    }
    path += "/share/fonts";
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    __CFString const* s = CFStringCreateWithFileSystemRepresentation(path.c_str());
    if (s == nullptr)
        return;
    paths.push_back(cf_utils::FromCFString(s));
    CFRelease(s);
}

}  // namespace FontPathUtils

namespace cf_utils {

__CFString const* ToCFString(wchar_t const* text)
{
    return text != nullptr ? CFStringCreateWithWide(text) : nullptr;
}

__CFString const* ToCFString(std::wstring const& text)
{
    return CFStringCreateWithWide(text.c_str(), static_cast<long>(text.size()));
}

std::wstring FromCFString(__CFString const* string)
{
    if (string == nullptr)
        return std::wstring();
    return std::wstring(CFStringGetCharacters(string), static_cast<std::size_t>(CFStringGetLength(string)));
}

}  // namespace cf_utils
