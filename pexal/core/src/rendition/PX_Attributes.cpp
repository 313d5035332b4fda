#include "pexal/PX_Attributes.h"

#include <cmath>

PX_Line_Data::~PX_Line_Data() = default;
PX_Line_Data* PX_Line_Data::copy() const { return new PX_Line_Data(*this); }

PX_Face_Data::~PX_Face_Data() = default;
PX_Face_Data* PX_Face_Data::copy() const { return new PX_Face_Data(*this); }

PX_Marker_Data::~PX_Marker_Data() = default;
PX_Marker_Data* PX_Marker_Data::copy() const { return new PX_Marker_Data(*this); }

PX_Text_Attribute_Data::~PX_Text_Attribute_Data() = default;
PX_Text_Attribute_Data* PX_Text_Attribute_Data::copy() const { return new PX_Text_Attribute_Data(*this); }

PX_Misc_Data::~PX_Misc_Data() = default;
PX_Misc_Data* PX_Misc_Data::copy() const { return new PX_Misc_Data(*this); }

float PV_Normalize_Text_Rotation(float r)
{
    float const two_pi = 6.2831855f;
    if (!std::isfinite(r))
        return 0.0f;
    r = r - std::trunc(r / two_pi) * two_pi;
    // For huge angles the float remainder above can stay far outside the range,
    // where single subtractions no longer change the value.
    if (std::fabs(r) > 4.0f * two_pi)
        r = std::fmod(r, two_pi);
    while (r >= two_pi)
        r -= two_pi;
    while (r < 0.0f)
        r += two_pi;
    if (std::fabs(r - two_pi) < 1.1920929e-7f)
        r = 0.0f;
    return r;
}
