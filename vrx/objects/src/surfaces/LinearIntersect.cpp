// The crossings of a line (Linear<T>) with planes, plane sets and bounded
// planes, for both precisions of the line and of the plane.

#include <cmath>

#include "../primitives/PrimitiveConstants.h"
#include "vrx/objects/primitives/Ray.h"
#include "vrx/objects/surfaces/BoundedPlane.h"
#include "vrx/objects/surfaces/XPlaneSet.h"

namespace VRX::Objects {

using namespace Prim;

namespace {

// 1 crossing at t, 0 lying in the plane (t unset), -1 parallel and off it.
template <class T, class U>
int CrossPlane(const Linear<T>& line, const XPlane<U>& plane, T& t) {
    const vec3<T> n{T(plane.A()), T(plane.B()), T(plane.C())};
    const T dn = Dot(line.Direction(), n);
    if (std::fabs(dn) < Tolerance<T>()) {
        const vec3<U> p{U(line.Point().x), U(line.Point().y), U(line.Point().z)};
        return std::fabs(plane.Evaluate(p)) < Tolerance<U>() ? 0 : -1;
    }
    const vec3<U> q = plane.GetPointOnPlane();
    const vec3<T> onPlane{T(q.x), T(q.y), T(q.z)};
    t = Dot(n, Sub(onPlane, line.Point())) / dn;
    return 1;
}

}  // namespace

template <class T>
template <class U>
bool Linear<T>::Intersect(const XPlane<U>& plane, T& t) const {
    return CrossPlane(*this, plane, t) >= 0;
}

template <class T>
template <class U>
bool Linear<T>::Intersect(const XPlaneSet<U>& planes, T& tNear, T& tFar) const {
    T lo = -Unbounded<T>(), hi = Unbounded<T>();
    // The first five planes, of those in use and enabled.
    const unsigned mask = planes.ActiveMask();
    for (int i = 0; i < 5; ++i) {
        if (!(mask & (1u << i))) continue;
        const XPlane<U>& p = planes.Plane(i);
        T t = T(0);
        if (CrossPlane(*this, p, t) != 1) continue;  // parallel planes bound nothing
        const vec3<T> n{T(p.A()), T(p.B()), T(p.C())};
        if (Dot(Direction(), n) > T(0)) lo = lo > t ? lo : t;
        else hi = hi < t ? hi : t;
        if (lo > hi) return false;
    }
    tNear = lo;
    tFar = hi;
    return true;
}

template <class T>
template <class U>
bool Linear<T>::Intersect(const BoundedPlane<U>& face, T& t) const {
    auto conv = [](const vec3<U>& v) { return vec3<T>{T(v.x), T(v.y), T(v.z)}; };
    const vec3<T> o = conv(face.Origin()), a = conv(face.UAxis()), b = conv(face.VAxis());
    const vec3<T> p = Cross(Direction(), b);
    const T det = Dot(a, p);
    if (!(std::fabs(det) >= Tolerance<T>())) return false;
    const T sign = det > T(0) ? T(1) : T(-1);
    const vec3<T> w = Sub(Point(), o);
    const T u = sign * Dot(p, w);
    if (u < T(0) || u > sign * det) return false;
    const vec3<T> q = Cross(w, a);
    const T v = sign * Dot(Direction(), q);
    if (v < T(0) || v > sign * det) return false;
    t = Dot(b, q) / det;
    return true;
}

#define VRX_LINEAR_PLANES(T, U)                                                      \
    template bool Linear<T>::Intersect<U>(const XPlane<U>&, T&) const;               \
    template bool Linear<T>::Intersect<U>(const XPlaneSet<U>&, T&, T&) const;        \
    template bool Linear<T>::Intersect<U>(const BoundedPlane<U>&, T&) const;

VRX_LINEAR_PLANES(float, float)
VRX_LINEAR_PLANES(float, double)
VRX_LINEAR_PLANES(double, float)
VRX_LINEAR_PLANES(double, double)

}  // namespace VRX::Objects
