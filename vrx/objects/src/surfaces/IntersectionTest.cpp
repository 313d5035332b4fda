// The pairwise intersection tests; most rest on the operands' own tests.

#include "vrx/objects/surfaces/IntersectionTest.h"

#include <cmath>

#include "SurfaceMath.h"

namespace VRX::Objects {

using namespace Prim;

namespace {

// The line's crossing with a plane at t > 0; a line lying in (or parallel
// to) the plane answers false without reading t.
template <class T>
bool AheadCrossing(const Linear<T>& line, const XPlane<T>& plane, T& t) {
    if (std::fabs(Dot(line.Direction(), plane.PlaneNormal())) < Tolerance<T>()) return false;
    T value = T(0);
    if (!line.Intersect(plane, value) || !(value > T(0))) return false;
    t = value;
    return true;
}

template <class T>
bool AheadInterval(const Linear<T>& line, const XPlaneSet<T>& planes, T& tNear, T& tFar) {
    if (!line.Intersect(planes, tNear, tFar)) return false;
    return tNear > T(0) || tFar > T(0);
}

}  // namespace

template <class T>
bool IntersectionTest<T>::Intersect(const BoundedPlane<T>& p, const Circle<T>& c) {
    return BoundedPlane<T>::DiskMeets(p.Origin(), p.UAxis(), p.VAxis(), c.Center(), c.Radius());
}

template <class T>
bool IntersectionTest<T>::Intersect(const BoundedPlane<T>& p, const SBox3& box) {
    return BoundedPlane<T>::BoxMeets(p.Origin(), p.UAxis(), p.VAxis(), box);
}

template <class T>
bool IntersectionTest<T>::Intersect(const BoundedPlane<T>& p, const Linear<T>& line, T& t) {
    return line.Intersect(p, t);
}

template <class T>
bool IntersectionTest<T>::Intersect(const BoundedPlane<T>& p, const Sphere<T>& s) {
    return BoundedPlane<T>::Distance2(p.Origin(), p.UAxis(), p.VAxis(), s.Center()) <= s.Radius() * s.Radius();
}

template <class T>
bool IntersectionTest<T>::Intersect(const Box<T>& box, const SBox3& aabb) {
    if (aabb.IsEmpty()) return box.Intersect(SBox3({0, 0, 0}, {0, 0, 0}));
    return box.Intersect(aabb);
}

template <class T>
bool IntersectionTest<T>::Intersect(const Box<T>& box, const Ray<T>& ray, T& tNear, T& tFar) {
    return box.Intersect(ray, tNear, tFar);
}

template <class T>
bool IntersectionTest<T>::Intersect(const Box<T>& box, const Sphere<T>& s) {
    return box.Intersect(s);
}

template <class T>
bool IntersectionTest<T>::Intersect(const SBox3& box, const Sphere<T>& s) {
    SBox3 b = box;
    return s.Intersect(b);
}

template <class T>
int IntersectionTest<T>::Intersect(const Circle<T>& c, const Sphere<T>& s) {
    return c.Intersect(s);
}

template <class T>
int IntersectionTest<T>::IntersectOnOnePlane(const Circle<T>& a, const Circle<T>& b) {
    const vec3<T> d = Sub(a.Center(), b.Center());
    const T q = Dot(d, d), ra = a.Radius(), rb = b.Radius();
    if (q > (ra + rb) * (ra + rb)) return 0;
    if (q > (ra - rb) * (ra - rb)) return 1;
    return ra < rb ? 3 : 2;
}

template <class T>
int IntersectionTest<T>::IntersectOnOnePlane(const Circle<T>& circle, const CircleArc<T>& arc) {
    const T ra = arc.Radius(), rc = circle.Radius();
    const vec3<T> g = Sub(circle.Center(), arc.Center());
    const T dist = std::sqrt(Dot(g, g));
    if (dist > ra + rc) return 0;
    if (dist <= std::fabs(ra - rc)) return rc > ra ? 2 : 0;
    const vec3<T> X = arc.Geometry().MajorAxis(), Y = arc.Geometry().MinorAxis();
    const vec3<T> gh = Mul(g, T(1) / dist);
    const vec3<T> N = Normalized(Cross(X, Y));
    // acos arguments are clamped: rounding may push them past +-1.
    auto acosClamped = [](double x) { return std::acos(x < -1.0 ? -1.0 : x > 1.0 ? 1.0 : x); };
    double phi = acosClamped(double(Dot(X, gh)));
    if (Dot(Cross(N, X), gh) < T(0)) phi = kTwoPi - phi;
    const double alpha = acosClamped(((double(ra) * ra + double(dist) * dist - double(rc) * rc) / (2.0 * dist)) / ra);
    const double lo = phi - alpha;
    double hi = phi + alpha;
    const double E = double(arc.Angle());
    if (lo >= 0 && hi <= kTwoPi) return lo <= E ? 1 : 0;
    if (hi > kTwoPi) hi -= kTwoPi;
    return hi >= E ? 2 : 1;
}

template <class T>
int IntersectionTest<T>::Intersect(const CircleArc<T>& arc, const Sphere<T>& s) {
    const vec3<T> N = Cross(arc.Geometry().MajorAxis(), arc.Geometry().MinorAxis());
    const XPlane<T> plane(N, arc.Center());
    const T f = plane.Evaluate(s.Center()), r = s.Radius();
    if (std::fabs(f) > r || !(std::fabs(f) <= r)) return 0;
    const vec3<T> n = plane.PlaneNormal();
    const Circle<T> section(Sub(s.Center(), Mul(n, f)), std::sqrt(std::fmax(r * r - f * f, T(0))), n);
    return IntersectOnOnePlane(section, arc);
}

template <class T>
bool IntersectionTest<T>::Intersect(const Cylinder<T>& c, const Ray<T>& ray, T& tNear, T& tFar) {
    return c.Intersect(ray, tNear, tFar);
}

template <class T>
bool IntersectionTest<T>::Intersect(const Cylinder<T>& c, const Sphere<T>& s) {
    return c.Intersect(s);
}

template <class T>
bool IntersectionTest<T>::Intersect(const Cylinder<T>& c, const XPlane<T>& plane) {
    return plane.Intersect(c.Height() / T(2), c.Radius());
}

template <class T>
bool IntersectionTest<T>::Intersect(const Linear<T>& line, const XPlane<T>& plane, T& t) {
    return line.Intersect(plane, t);
}

template <class T>
bool IntersectionTest<T>::Intersect(const Linear<T>& line, const XPlaneSet<T>& planes, T& tNear, T& tFar) {
    return line.Intersect(planes, tNear, tFar);
}

template <class T>
bool IntersectionTest<T>::Intersect(const Ray<T>& ray, const Sphere<T>& s, T& tNear, T& tFar) {
    return s.Intersect(ray, tNear, tFar);
}

template <class T>
bool IntersectionTest<T>::Intersect(const Ray<T>& ray, const TruncatedCone<T>& cone, T& tNear, T& tFar) {
    return cone.Intersect(ray, tNear, tFar);
}

template <class T>
bool IntersectionTest<T>::Intersect(const Ray<T>& ray, const XPlane<T>& plane, T& t) {
    return AheadCrossing(ray.Inner(), plane, t);
}

template <class T>
bool IntersectionTest<T>::Intersect(const Ray<T>& ray, const XPlaneSet<T>& planes, T& tNear, T& tFar) {
    return AheadInterval(ray.Inner(), planes, tNear, tFar);
}

template <class T>
bool IntersectionTest<T>::Intersect(const XLine<T>& line, const XPlane<T>& plane, T& t) {
    return AheadCrossing(line.Inner(), plane, t);
}

template <class T>
bool IntersectionTest<T>::Intersect(const XLine<T>& line, const XPlaneSet<T>& planes, T& tNear, T& tFar) {
    return AheadInterval(line.Inner(), planes, tNear, tFar);
}

template <class T>
bool IntersectionTest<T>::Intersect(const SBox3& box, const XPlane<T>& plane) {
    SBox3 b = box;
    return plane.Intersect(b);
}

template <class T>
int IntersectionTest<T>::Intersect(const Sphere<T>& a, const Sphere<T>& b) {
    return a.Intersect(b);
}

template <class T>
bool IntersectionTest<T>::Intersect(const Sphere<T>& s, const Torus<T>& torus) {
    return torus.Intersect(s);
}

template <class T>
bool IntersectionTest<T>::Intersect(const Sphere<T>& s, const TruncatedCone<T>& cone) {
    return cone.Intersect(s);
}

template <class T>
bool IntersectionTest<T>::Intersect(const Sphere<T>& s, const XPlane<T>& plane) {
    return s.Intersect(plane);
}

template class IntersectionTest<float>;
template class IntersectionTest<double>;

}  // namespace VRX::Objects
