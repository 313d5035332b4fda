#pragma once
// The core's text attribute record, the value of the font-engine option
// "PLDR Font Attributes", as far as the font engines read it. The core lays it
// out and owns it; an engine uses it only while the option is set, and a
// pointer of 0 or of all ones means no record.

#include <cstdint>

#include "pexal/PX_Types.h"

struct PX_Text_Attribute_Record {
    uint64_t flags;               // 0x4000 in the second byte: 0x40 flag; 0x2000 | 0x4000: size from the scales
    float const* width_factor;    // horizontal stretch
    float const* oblique_angle;   // radians, may be null
    int64_t overscore_count;
    void const* overscores;
    int64_t underscore_count;
    void const* underscores;
    void const* further;
    PX_Point* text_box;  // p0 baseline start, p1 baseline end, p2 above p1, p3 above p0
    double* fit;         // eight 64-bit slots; slot 0 is the core's
    double const* scales;  // x, y and a third scale, may be null
};
static_assert(sizeof(PX_Text_Attribute_Record) == 88);

// The record an option value names, or null (none, 0 or all bits set).
inline PX_Text_Attribute_Record const* PX_Text_Attribute_Record_Of(void const* value)
{
    if (value == nullptr || reinterpret_cast<uintptr_t>(value) == ~uintptr_t(0))
        return nullptr;
    return static_cast<PX_Text_Attribute_Record const*>(value);
}
