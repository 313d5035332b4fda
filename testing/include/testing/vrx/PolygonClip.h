#pragma once
// Reference clipping for the mesh-clipper checks and benchmark: Sutherland-
// Hodgman clipping of one triangle by planes (a, b, c, d; inside where
// a x + b y + c z + d >= 0) in double precision, and the area of a polygon.

#include <array>
#include <cmath>
#include <vector>

namespace cgtest {

using Point3 = std::array<double, 3>;

// The part of the convex polygon inside every plane (4 values per plane).
inline std::vector<Point3> clip_polygon(std::vector<Point3> polygon, const float* planes, int count)
{
    std::vector<Point3> next;
    for (int i = 0; i < count && !polygon.empty(); ++i) {
        const float* q = planes + 4 * i;
        auto value = [q](const Point3& p) { return q[0] * p[0] + q[1] * p[1] + q[2] * p[2] + q[3]; };
        next.clear();
        for (size_t k = 0; k < polygon.size(); ++k) {
            const Point3& a = polygon[k];
            const Point3& b = polygon[(k + 1) % polygon.size()];
            const double va = value(a), vb = value(b);
            if (va >= 0)
                next.push_back(a);
            if ((va >= 0) != (vb >= 0)) {
                const double t = va / (va - vb);
                next.push_back({a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t});
            }
        }
        polygon.swap(next);
    }
    return polygon;
}

// Area of a planar polygon (half the length of the summed cross products).
inline double polygon_area(const std::vector<Point3>& polygon)
{
    double x = 0, y = 0, z = 0;
    for (size_t k = 1; k + 1 < polygon.size(); ++k) {
        const Point3& a = polygon[0];
        const Point3& b = polygon[k];
        const Point3& c = polygon[k + 1];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        x += u[1] * v[2] - u[2] * v[1];
        y += u[2] * v[0] - u[0] * v[2];
        z += u[0] * v[1] - u[1] * v[0];
    }
    return 0.5 * std::sqrt(x * x + y * y + z * z);
}

}  // namespace cgtest
