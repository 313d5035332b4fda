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

// The operations both control-point curves (Bezier, B-spline) derive from
// their PositionD and PositionDD slots.
template <class C, class T>
inline vec3<T> BinormalOf(const C& c, T t) {
    return Cross(c.PositionD(t), c.PositionDD(t));
}
template <class C, class T>
inline vec3<T> NormalOf(const C& c, T t) {
    return Cross(c.PositionD(t), c.Binormal(t));
}
// Empties the list, appends the first and (n >= 2) second derivative, and
// returns the position.
template <class C, class T>
inline vec3<T> PositionWithDerivatives(const C& c, T t, int n, ListOfPoints3D<T>& derivatives) {
    derivatives.Clear();
    if (n >= 1) derivatives.Append(c.PositionD(t));
    if (n >= 2) derivatives.Append(c.PositionDD(t));
    return c.Position(t);
}

// The count of the first sampling entry, 0 when the list is empty.
inline int FirstCount(const ListOfInts& counts) { return counts.Count() > 0 ? counts[0] : 0; }

}  // namespace VRX::Objects::Prim
