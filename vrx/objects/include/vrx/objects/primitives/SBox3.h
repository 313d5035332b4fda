#pragma once
// SBox3: the axis-aligned box of doubles. Empty when the minimum x equals
// SBox3::mInfinity.x (1e30) and the maximum x equals its negation.

#include <cstdint>

#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {

class SBox3 {
public:
    // A new box is empty.
    SBox3()
        : mMin{mInfinity.x, mInfinity.y, mInfinity.z},
          mMax{-mInfinity.x, -mInfinity.y, -mInfinity.z},
          mRadius(-1.0),
          mReserved(0) {}
    SBox3(const vec3<double>& minimum, const vec3<double>& maximum)
        : mMin(minimum), mMax(maximum), mRadius(-1.0), mReserved(0) {}

    bool IsEmpty() const { return mMin.x == mInfinity.x && mMax.x == -mInfinity.x; }
    // Adds the vector to both corners; an empty box is left unchanged.
    void Translate(const vec3<double>& offset);

    static const vec3<double> mInfinity;

    vec3<double> mMin;
    vec3<double> mMax;
    double mRadius;
    std::uint64_t mReserved;
};

}  // namespace VRX::Objects
