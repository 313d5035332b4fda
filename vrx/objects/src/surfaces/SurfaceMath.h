#pragma once
// Small helpers shared by the surface sources.

#include "../primitives/PrimitiveConstants.h"

namespace VRX::Objects::Prim {

// Component k (0 x, 1 y, 2 z) of v.
template <class T>
inline T Comp(const vec3<T>& v, int k) {
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}
template <class T>
inline T& Comp(vec3<T>& v, int k) {
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}

}  // namespace VRX::Objects::Prim
