#pragma once
// Ellipse records: two points and two values as given by their creator.

#include <cstdint>

#include "pexal/PX_Object.h"
#include "pexal/PX_Types.h"

class PX_Ellipse_Data : public PX_Counted {
public:
    PX_Ellipse_Data(PX_Point const& first, PX_Point const& second, float first_value, float second_value)
        : first_point(first), second_point(second), first_value(first_value), second_value(second_value) {}
    PX_Ellipse_Data* copy() const override { return new PX_Ellipse_Data(*this); }

    PX_Point first_point;
    PX_Point second_point;
    float first_value;
    float second_value;
    uint64_t reserved = 0;

private:
    PX_Ellipse_Data(PX_Ellipse_Data const&) = default;
};

class PX_Ellipse {
public:
    PX_Ellipse() = default;
    PX_Ellipse(PX_Point const& first, PX_Point const& second, float first_value, float second_value)
        : m_body(new PX_Ellipse_Data(first, second, first_value, second_value)) {}

    PX_Ellipse_Data* data() const { return m_body.get(); }
    PX_Ellipse_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }

private:
    PX_Pointer<PX_Ellipse_Data> m_body;
};
