#include "pal/FileSystem.h"

#include "Utf8.h"

namespace Morvane::Plandra::PAL::FileSystem {

wchar_t path_separator()
{
    return L'/';
}

std::string narrow_path(wchar_t const* path)
{
    std::string out;
    if (path == nullptr)
        return out;
    for (; *path != L'\0'; ++path) {
        auto c = static_cast<unsigned long>(static_cast<unsigned int>(*path));
        if (!detail::is_scalar_value(c))
            c = 0xFFFD;  // not a Unicode scalar value
        detail::append_utf8(c, out);
    }
    return out;
}

}  // namespace Morvane::Plandra::PAL::FileSystem
