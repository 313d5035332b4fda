// Line type sets along the 2D, integer, double and 3D polylines through the
// clip-checking canvas (see Standard_Routines.h).

#include "Standard_Routines.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    cgfuzz::standard_routines(data, size, true);
    return 0;
}
