// The string and path layer of the object library: bounded copies and
// concatenations, case-blind comparisons, path splitting, UTF-8 conversion
// and path normalisation. Oracles: no sanitizer report, bounded copies stay
// inside their buffers (guard words after them), comparisons agree in sign
// when their operands are swapped, and normalising a path never changes the
// process environment.

#include "Fuzz_Input.h"

#include "vrx/objects/KString.h"
#include "vrx/objects/OS.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

extern char** environ;

using cgfuzz::Fuzz_Input;
namespace OS = VRX::OS;

namespace {

// The environment as a list of its entries (pointers and texts).
std::vector<std::string> environment()
{
    std::vector<std::string> all;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        all.emplace_back(*e);
    return all;
}

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz_Input in(data, size);
    std::wstring const a = in.wide_text(24), b = in.wide_text(24);
    std::string const narrow = in.text(48);
    size_t const n = in.below(32);

    // Case-blind comparisons: swapping the operands flips the sign.
    if (sign(OS::wcsicmp(a.c_str(), b.c_str())) != -sign(OS::wcsicmp(b.c_str(), a.c_str())))
        cgfuzz::fail("wcsicmp is not antisymmetric");
    if (sign(OS::wcsnicmp(a.c_str(), b.c_str(), n)) != -sign(OS::wcsnicmp(b.c_str(), a.c_str(), n)))
        cgfuzz::fail("wcsnicmp is not antisymmetric");

    // Bounded copies into a buffer with guard words after it.
    size_t const room = 1 + in.below(20);
    std::vector<wchar_t> wbuf(room + 4, L'\x5A5A');
    OS::wcscpy_s(wbuf.data(), room, a.c_str());
    OS::wcsncpy_s(wbuf.data(), room, b.c_str(), n);
    OS::wcscat_s(wbuf.data(), room, a.c_str());
    OS::StringCchCatNW(wbuf.data(), room, b.c_str(), n);
    std::vector<char> cbuf(room + 4, 'Z');
    OS::strcpy_s(cbuf.data(), room, narrow.c_str());
    OS::strncpy_s(cbuf.data(), room, narrow.c_str(), n);
    OS::strcat_s(cbuf.data(), room, narrow.c_str());
    OS::StringCchCopyNA(cbuf.data(), room, narrow.c_str(), n);
    for (size_t i = room; i < room + 4; ++i)
        if (wbuf[i] != L'\x5A5A' || cbuf[i] != 'Z')
            cgfuzz::fail("a bounded copy wrote past its buffer");

    // Path splitting into small buffers.
    wchar_t drive[4], dir[16], name[16], ext[8];
    OS::wsplitpath(a.c_str(), drive, 4, dir, 16, name, 16, ext, 8);
    wchar_t whole[12];
    OS::wsplitpath(b.c_str(), whole, 12);

    // UTF-8 in and out, and the multibyte conversion.
    VRX::Objects::KString k;
    k.FromUTF8(narrow.c_str());
    size_t converted = 0;
    std::vector<wchar_t> wide(room);
    OS::mbstowcs(&converted, wide.data(), wide.size(), narrow.c_str(), narrow.size());

    // Normalising a path expands at most $NAME and ${NAME}; it must not
    // assign variables.
    std::vector<std::string> const before = environment();
    std::wstring const path = in.flag() ? std::wstring(narrow.begin(), narrow.end()) : a;
    wchar_t* normal = OS::NormalizePath(path.c_str());
    std::free(normal);
    if (environment() != before)
        cgfuzz::fail("NormalizePath changed the environment");
    return 0;
}
