// The standard routines through the clip-checking canvas (see Standard_Routines.h).

#include "Standard_Routines.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    cgfuzz::standard_routines(data, size, false);
    return 0;
}
