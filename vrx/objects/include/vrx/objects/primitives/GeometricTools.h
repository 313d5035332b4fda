#pragma once
// Static geometric operations shared by the intersection tests and the plane
// primitives: clipping a segment's line at an axis plane, the extreme points
// of an upright cylinder in a direction, and three intersection predicates
// (segment against disc in 2D, directed segment against plane, line against
// parallelogram). Instantiated for float and double.

#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {

template <class T>
class GeometricTools {
public:
    // The point of the line a-b whose coordinate on axis (0 x, 1 y, 2 z)
    // equals value (not limited to the segment); a when the line is parallel
    // to the plane. An axis outside 0 to 2 also answers a.
    static void ClipLineSegment(const vec3<T>& a, const vec3<T>& b, int axis, T value, vec3<T>& out);
    // The points of the z-axis cylinder (centred at the origin, radius,
    // -halfHeight to +halfHeight) with the smallest (first) and the largest
    // (second) projection on direction.
    static void GetExtremesOfCylinder(T halfHeight, T radius, const vec3<T>& direction, vec3<T>& first,
                                      vec3<T>& second);
    // True when some point of the segment p0-p1 lies within the closed disc.
    static bool LineSegmentCircleIntersect(const vec2<T>& p0, const vec2<T>& p1, const vec2<T>& centre, T radius);
    // True when p1 lies on the non-negative and p0 on the non-positive side of
    // the plane (directed).
    static bool LineSegmentPlaneIntersect(const vec3<T>& p0, const vec3<T>& p1, const vec3<T>& normal,
                                          const vec3<T>& pointOnPlane);
    // True when the infinite line through point along direction meets the
    // parallelogram corner + u*edge1 + v*edge2, u and v in [0, 1].
    static bool LineParallelogramIntersect(const vec3<T>& point, const vec3<T>& direction, const vec3<T>& corner,
                                           const vec3<T>& edge1, const vec3<T>& edge2);
};

extern template class GeometricTools<float>;
extern template class GeometricTools<double>;

}  // namespace VRX::Objects
