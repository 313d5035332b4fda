// Circles and circular arcs against spheres: the sphere's section with the
// curve's plane, compared as a circle.

#include <cmath>

#include "../primitives/PrimitiveConstants.h"
#include "vrx/objects/primitives/CircleArc.h"
#include "vrx/objects/surfaces/Sphere.h"

namespace VRX::Objects {

using namespace Prim;

namespace {

// The circle the sphere cuts from the plane through centre with normal n;
// false when the sphere misses the plane.
template <class T>
bool Section(const vec3<T>& centre, const vec3<T>& n, const Sphere<T>& sphere, vec3<T>& c, T& r, vec3<T>& normal) {
    const XPlane<T> plane(n, centre);
    const T f = plane.Evaluate(sphere.Center());
    const T R = sphere.Radius();
    if (!(std::fabs(f) <= R)) return false;
    const vec3<T> pn = plane.PlaneNormal();
    c = Sub(sphere.Center(), Mul(pn, f));
    r = std::sqrt(R * R - f * f);
    normal = pn;
    return true;
}

}  // namespace

template <class T>
int Circle<T>::Intersect(const Sphere<T>& sphere) const {
    vec3<T> c, n;
    T r;
    if (!Section(mCenter, mNormal, sphere, c, r, n)) return 0;
    const Circle<T> section(c, r, n);
    return Intersect(section);
}

template <class T>
int CircleArc<T>::Intersect(const Sphere<T>& sphere) const {
    vec3<T> c, n;
    T r;
    if (!Section(Center(), Norm(), sphere, c, r, n)) return 0;
    const Circle<T> section(c, r, n);
    return Intersect(section);
}

template int Circle<float>::Intersect(const Sphere<float>&) const;
template int Circle<double>::Intersect(const Sphere<double>&) const;
template int CircleArc<float>::Intersect(const Sphere<float>&) const;
template int CircleArc<double>::Intersect(const Sphere<double>&) const;

}  // namespace VRX::Objects
