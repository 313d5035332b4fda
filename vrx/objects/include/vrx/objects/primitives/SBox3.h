#pragma once
// SBox3: the axis-aligned box of doubles: minimum x, y, z, then maximum x, y,
// z. Empty when the minimum x equals SBox3::mInfinity (1e30) and the maximum x
// equals its negation.

#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {

class SBox3 {
public:
    // A new box is empty.
    SBox3() : mMin{mInfinity, mInfinity, mInfinity}, mMax{-mInfinity, -mInfinity, -mInfinity} {}
    SBox3(const vec3<double>& minimum, const vec3<double>& maximum) : mMin(minimum), mMax(maximum) {}

    bool IsEmpty() const { return mMin.x == mInfinity && mMax.x == -mInfinity; }
    // Adds the vector to both corners; an empty box is left unchanged.
    void Translate(const vec3<double>& offset);

    // The empty-box marker, 1e30 from the library's load.
    static double mInfinity;

    vec3<double> mMin;
    vec3<double> mMax;
};

}  // namespace VRX::Objects
