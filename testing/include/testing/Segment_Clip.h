#pragma once
// Reference clipping for the hit-test checks: Liang-Barsky in double precision
// of the segment a-b against an axis-aligned rectangle. t0 and t1 are the
// segment parameters where it enters and leaves the rectangle's slabs; false
// when the segment runs parallel to a side and wholly outside it. The caller
// decides whether the segment is inside (t0 <= t1, or t0 < t1 to ignore a
// touching corner).
#include <algorithm>

namespace cgtest {

inline bool clip_segment(double ax, double ay, double bx, double by, double x_min, double x_max, double y_min,
                         double y_max, double& t0, double& t1)
{
    t0 = 0;
    t1 = 1;
    double const dx = bx - ax, dy = by - ay;
    double const p[4] = {-dx, dx, -dy, dy};
    double const q[4] = {ax - x_min, x_max - ax, ay - y_min, y_max - ay};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        double const t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return true;
}

}  // namespace cgtest
