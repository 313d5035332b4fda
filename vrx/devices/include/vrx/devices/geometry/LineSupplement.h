#pragma once
// Operations on line lists: chaining independent segments whose ends meet in
// the XY projection into as few polylines as possible, as the vector output
// of hidden-line removal and edge extraction needs.

#include "vrx/objects/primitives/Polyline.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

class LineSupplement {
public:
    // The cosine of the angle between two directions; a zero vector is
    // used as it is.
    static float GetAngleCosine(const vec2<float>& a, const vec2<float>& b);
    // Appends one open polyline per chain of the segments (three floats per
    // point, two points per segment, count points; an unpaired last point is
    // ignored). A segment continues a chain at its free end when the ends
    // meet in XY within 8 units in the last place and the bend is below
    // `angle` degrees.
    static void JoinLineListInXYProj(float* points, int count,
                                     VRX::Objects::ListOfPolylines<float>& polylines, float angle);
    // x and y within 8 units in the last place; z is not compared.
    static bool EqualInXY(const vec3<float>& a, const vec3<float>& b);
};

}  // namespace VRX::Devices
