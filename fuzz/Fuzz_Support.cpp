#include "Fuzz_Input.h"

#include <cstdio>
#include <cstdlib>

namespace cgfuzz {

void fail(char const* what)
{
    std::fprintf(stderr, "fuzz oracle failed: %s\n", what);
    std::abort();
}

}  // namespace cgfuzz
