#include "pal/FileSystem.h"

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
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;  // not a Unicode scalar value
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace Morvane::Plandra::PAL::FileSystem
