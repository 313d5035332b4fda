// Static geometric operations of both precisions.

#include "vrx/objects/primitives/GeometricTools.h"

#include <cmath>

#include "PrimitiveConstants.h"

namespace VRX::Objects {

using namespace Prim;

namespace {

template <class T>
T Component(const vec3<T>& p, int axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

}  // namespace

template <class T>
void GeometricTools<T>::ClipLineSegment(const vec3<T>& a, const vec3<T>& b, int axis, T value, vec3<T>& out) {
    if (axis < 0 || axis > 2) {
        out = a;
        return;
    }
    const T d = Component(a, axis) - Component(b, axis);
    if (std::fabs(d) < Tolerance<T>()) {
        out = a;
        return;
    }
    const T t = (Component(a, axis) - value) / d;
    out = Add(a, Mul(Sub(b, a), t));
}

template <class T>
void GeometricTools<T>::GetExtremesOfCylinder(T halfHeight, T radius, const vec3<T>& direction, vec3<T>& first,
                                              vec3<T>& second) {
    const T h = direction.z >= T(0) ? -halfHeight : halfHeight;
    vec3<T> f{T(0), T(0), h};
    const T len = static_cast<T>(std::sqrt(double(direction.x) * direction.x + double(direction.y) * direction.y));
    if (len > Tolerance<T>()) {
        f.x = -radius * direction.x / len;
        f.y = -radius * direction.y / len;
    }
    first = f;
    second = {-f.x, -f.y, -f.z};
}

template <class T>
bool GeometricTools<T>::LineSegmentCircleIntersect(const vec2<T>& p0, const vec2<T>& p1, const vec2<T>& centre,
                                                   T radius) {
    const T r2 = radius * radius;
    const vec2<T> d{centre.x - p0.x, centre.y - p0.y};
    const T g = d.x * d.x + d.y * d.y;
    if (r2 >= g) return true;
    const vec2<T> l{p1.x - p0.x, p1.y - p0.y};
    const T m = d.x * l.x + d.y * l.y;
    if (m <= T(0)) return false;
    const T o = l.x * l.x + l.y * l.y;
    const T q = m * m / o;
    if (g - q > r2) return false;
    if (o >= q) return true;
    const vec2<T> e{centre.x - p1.x, centre.y - p1.y};
    return r2 >= e.x * e.x + e.y * e.y;
}

template <class T>
bool GeometricTools<T>::LineSegmentPlaneIntersect(const vec3<T>& p0, const vec3<T>& p1, const vec3<T>& normal,
                                                  const vec3<T>& pointOnPlane) {
    return Dot(Sub(p1, pointOnPlane), normal) >= T(0) && Dot(Sub(p0, pointOnPlane), normal) <= T(0);
}

template <class T>
bool GeometricTools<T>::LineParallelogramIntersect(const vec3<T>& point, const vec3<T>& direction,
                                                   const vec3<T>& corner, const vec3<T>& edge1,
                                                   const vec3<T>& edge2) {
    const vec3<T> p = Cross(direction, edge2);
    const T det = Dot(edge1, p);
    if (std::fabs(det) < Tolerance<T>()) return false;
    const T s = det > T(0) ? T(1) : T(-1);
    const vec3<T> t = Sub(point, corner);
    const T u = s * Dot(t, p);
    if (u < T(0) || u > s * det) return false;
    const vec3<T> q = Cross(t, edge1);
    const T v = s * Dot(direction, q);
    return v >= T(0) && v <= s * det;
}

template class GeometricTools<float>;
template class GeometricTools<double>;

}  // namespace VRX::Objects
