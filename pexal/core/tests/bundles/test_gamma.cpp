// Test bundle that calls into the library it is linked to: the serial ids it
// draws come from the same process-wide counter as the caller's.
#include "pexal/PX_Object.h"

#define PX_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

PX_BUNDLE_EXPORT uint32_t PV_Test_Draw_Serial() {
    return PV_Draw_Serial_Id();
}
