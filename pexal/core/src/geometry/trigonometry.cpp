// Arc cosine by linear interpolation in the shared table.
#include "pexal/PV_Geometry.h"
#include "pexal/PX_Globals.h"

float PV_ACos(float x) {
    if (!(x >= -1.0f && x <= 1.0f)) {
        // Out of range (a NaN included): pi just below -1, else 0; the table is not read.
        if (x < -1.0f && x > -1.0001f) return 3.14159265358979f;
        return 0.0f;
    }
    float const t = 250.0f - x * 250.0f;
    int const i = static_cast<int>(t);
    float const f = t - static_cast<float>(i);
    float const* table = SHARED.acos_table;
    if (f > 0.0f) return table[i] + f * (table[i + 1] - table[i]);
    return table[i];
}
