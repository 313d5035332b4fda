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

#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Objects::Prim {

// Writes a model matrix of rows x, y, z (each with 0 in the fourth column)
// and the translation (c - o) - (cRef - oRef): the float instance rounds each
// bracket to float before subtracting, the double one rounds once.
template <class T>
inline void WriteModelMatrix(SharedMatrix* matrix, const vec3<T>& x, const vec3<T>& y, const vec3<T>& z,
                             const vec3<T>& c, const vec3<double>& o, const vec3<T>& cRef, const vec3<double>& oRef) {
    ADevMatrix m;
    const vec3<double> cw = Widen(c), rw = Widen(cRef);
    for (int k = 0; k < 3; ++k) {
        m[k] = float(Comp(x, k));
        m[4 + k] = float(Comp(y, k));
        m[8 + k] = float(Comp(z, k));
        const double a = Comp(cw, k) - Comp(o, k), b = Comp(rw, k) - Comp(oRef, k);
        m[12 + k] = sizeof(T) == sizeof(float) ? float(a) - float(b) : float(a - b);
    }
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
    matrix->mMatrix = m;
}

}  // namespace VRX::Objects::Prim
