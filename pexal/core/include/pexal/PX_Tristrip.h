#pragma once
// Handle of a triangle strip set: a segment set body whose connectivity is a
// strip list (two plain vertices per strip, then (vertex, face) pairs, the
// strip's last vertex negated, the list's last face negated too), with one
// segment colour and normal per face.

#include "pexal/PX_Point_Set.h"

class PX_Tristrip : public PX_Segment_Set {
public:
    PX_Tristrip() = default;
    PX_Tristrip(int count, PX_Point const* points, bool copy) : PX_Segment_Set(count, points, copy) {}
    PX_Tristrip(int count, PX_Point_D const* points, bool copy) : PX_Segment_Set(count, points, copy) {}
};
