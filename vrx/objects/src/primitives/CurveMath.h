#pragma once
// Helpers shared by the control-point and NURBS curves.

#include <cmath>

#include "PrimitiveConstants.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects::Prim {

// Curvature |d1 x d2| / |d1|^3 from the first two derivatives; 0 where the
// first derivative vanishes or the result is not finite.
template <class T>
inline T CurvatureOf(const vec3<T>& d1, const vec3<T>& d2) {
    const vec3<double> a = Widen(d1), b = Widen(d2);
    const double len = std::sqrt(Dot(a, a));
    if (!(len > 0.0)) return T(0);
    const vec3<double> c = Cross(a, b);
    const double k = std::sqrt(Dot(c, c)) / (len * len * len);
    return std::isfinite(k) ? static_cast<T>(k) : T(0);
}

// The count of the first sampling entry, 0 when the list is empty.
inline int FirstCount(const ListOfInts& counts) { return counts.Count() > 0 ? counts[0] : 0; }

}  // namespace VRX::Objects::Prim
