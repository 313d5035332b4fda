#pragma once
// IntersectionTest: pairwise tests between boxes, oriented boxes, bounded
// planes (as the parallelogram origin + s U + t V, s and t in [0, 1]),
// planes, plane sets, spheres, circles, arcs, cylinders, truncated cones,
// tori and lines, as static operations. Codes of the circle and sphere
// relations: 0 apart, 1 the boundaries cross, 2 the second inside the first
// (for arcs: the arc inside the other), 3 the first inside the second.

#include "vrx/objects/primitives/CircleArc.h"
#include "vrx/objects/surfaces/Box.h"
#include "vrx/objects/surfaces/Torus.h"
#include "vrx/objects/surfaces/TruncatedCone.h"
#include "vrx/objects/surfaces/XPlaneSet.h"

namespace VRX::Objects {

template <class T>
class IntersectionTest {
public:
    IntersectionTest() = delete;

    static bool Intersect(const BoundedPlane<T>& plane, const Circle<T>& circle);
    static bool Intersect(const BoundedPlane<T>& plane, const SBox3& box);
    static bool Intersect(const BoundedPlane<T>& plane, const Linear<T>& line, T& t);
    // The exact distance; a flat parallelogram is measured by its edges.
    static bool Intersect(const BoundedPlane<T>& plane, const Sphere<T>& sphere);
    // An empty box is the single point at the origin.
    static bool Intersect(const Box<T>& box, const SBox3& aabb);
    static bool Intersect(const Box<T>& box, const Ray<T>& ray, T& tNear, T& tFar);
    static bool Intersect(const Box<T>& box, const Sphere<T>& sphere);
    static bool Intersect(const SBox3& box, const Sphere<T>& sphere);
    static int Intersect(const Circle<T>& circle, const Sphere<T>& sphere);
    static int IntersectOnOnePlane(const Circle<T>& a, const Circle<T>& b);
    static int Intersect(const CircleArc<T>& arc, const Sphere<T>& sphere);
    static int IntersectOnOnePlane(const Circle<T>& circle, const CircleArc<T>& arc);
    static bool Intersect(const Cylinder<T>& cylinder, const Ray<T>& ray, T& tNear, T& tFar);
    static bool Intersect(const Cylinder<T>& cylinder, const Sphere<T>& sphere);
    // The cylinder's radius and length about the z axis at the origin.
    static bool Intersect(const Cylinder<T>& cylinder, const XPlane<T>& plane);
    static bool Intersect(const Linear<T>& line, const XPlane<T>& plane, T& t);
    static bool Intersect(const Linear<T>& line, const XPlaneSet<T>& planes, T& tNear, T& tFar);
    static bool Intersect(const Ray<T>& ray, const Sphere<T>& sphere, T& tNear, T& tFar);
    static bool Intersect(const Ray<T>& ray, const TruncatedCone<T>& cone, T& tNear, T& tFar);
    // A crossing at t > 0; a ray lying in the plane answers false.
    static bool Intersect(const Ray<T>& ray, const XPlane<T>& plane, T& t);
    static bool Intersect(const Ray<T>& ray, const XPlaneSet<T>& planes, T& tNear, T& tFar);
    static bool Intersect(const SBox3& box, const XPlane<T>& plane);
    static int Intersect(const Sphere<T>& a, const Sphere<T>& b);
    static bool Intersect(const Sphere<T>& sphere, const Torus<T>& torus);
    static bool Intersect(const Sphere<T>& sphere, const TruncatedCone<T>& cone);
    static bool Intersect(const Sphere<T>& sphere, const XPlane<T>& plane);
    static bool Intersect(const XLine<T>& line, const XPlane<T>& plane, T& t);
    static bool Intersect(const XLine<T>& line, const XPlaneSet<T>& planes, T& tNear, T& tFar);
};

}  // namespace VRX::Objects
