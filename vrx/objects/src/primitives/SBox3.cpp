// The axis-aligned box of doubles.

#include "vrx/objects/primitives/SBox3.h"

namespace VRX::Objects {

double SBox3::mInfinity = 1e30;

void SBox3::Translate(const vec3<double>& offset) {
    if (IsEmpty()) return;
    mMin.x += offset.x;
    mMin.y += offset.y;
    mMin.z += offset.z;
    mMax.x += offset.x;
    mMax.y += offset.y;
    mMax.z += offset.z;
}

}  // namespace VRX::Objects
