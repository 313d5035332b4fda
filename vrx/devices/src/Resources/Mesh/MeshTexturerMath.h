#pragma once
// Arithmetic shared by the texture-coordinate projectors.

#include <cmath>

#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices::TexturerMath {

inline float Component(const vec3<float>& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The normalised coordinate along the axis that code c names (axis c / 2).
inline float AxisValue(int code, const vec3<float>& p, const vec3<float>& minimum, const vec3<float>& inverse) {
    const int axis = code / 2;
    return (Component(p, axis) - Component(minimum, axis)) * Component(inverse, axis);
}

// The face normal (P1 - P0) x (P2 - P0), negated under a mirroring transform
// so that outward faces stay outward.
inline vec3<float> FaceNormal(const vec3<float>* c, bool mirrored) {
    const vec3<float> a{c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z};
    const vec3<float> b{c[2].x - c[0].x, c[2].y - c[0].y, c[2].z - c[0].z};
    vec3<float> n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    if (mirrored) n = {-n.x, -n.y, -n.z};
    return n;
}

// The axis of the largest component: ties favour x over y and the earlier
// axis over z.
inline int DominantAxis(const vec3<float>& n) {
    int axis = std::fabs(n.y) > std::fabs(n.x) ? 1 : 0;
    if (std::fabs(n.z) > std::fabs(Component(n, axis))) axis = 2;
    return axis;
}

// The longitude about Z from the -Y direction: 0.25 on -X, 0.5 on -Y, 0.75
// on +X, 0 or 1 at the seam x = 0, y > 0; 0.5 on the axis.
inline float Longitude(float x, float y) {
    if (x == 0.0f && y == 0.0f) return 0.5f;
    return static_cast<float>(static_cast<double>(std::atan2(x, -y)) / 6.283185307179586 + 0.5);
}

}  // namespace VRX::Devices::TexturerMath
