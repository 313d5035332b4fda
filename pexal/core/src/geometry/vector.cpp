// Normalisation of vectors and planes in place.
#include <cmath>

#include "pexal/PX_Plane.h"
#include "pexal/PX_Types.h"

namespace {

template <class T>
inline void normalize3(T& x, T& y, T& z) {
    T const big = T(1e10);
    if (x < -big || x > big || y < -big || y > big || z < -big || z > big) {
        T m = std::fabs(x);
        if (std::fabs(y) > m) m = std::fabs(y);
        if (std::fabs(z) > m) m = std::fabs(z);
        T const r = T(1) / m;
        x *= r;
        y *= r;
        z *= r;
    }
    T const l = std::sqrt((x * x + y * y) + z * z);
    if (l != T(0)) {
        T const r = T(1) / l;
        x *= r;
        y *= r;
        z *= r;
    }
}

}  // namespace

void PX_Vector::normalize() { normalize3<float>(x, y, z); }

void PX_Vector_D::normalize() { normalize3<double>(x, y, z); }

void PX_Plane::normalize() {
    float const l = std::sqrt((a * a + b * b) + c * c);
    if (l != 0.0f) {
        float const r = 1.0f / l;
        a *= r;
        b *= r;
        c *= r;
        d *= r;
    }
}

void PX_Plane_D::normalize() {
    double const big = 1e10;
    auto out = [big](double v) { return v < -big || v > big; };
    if (out(a) || out(b) || out(c) || out(d)) {
        double m = std::fabs(a);
        if (std::fabs(b) > m) m = std::fabs(b);
        if (std::fabs(c) > m) m = std::fabs(c);
        if (std::fabs(d) > m) m = std::fabs(d);
        double const r = 1.0 / m;
        a *= r;
        b *= r;
        c *= r;
        d *= r;
    }
    double const l = std::sqrt((a * a + b * b) + c * c);
    if (l != 0.0) {
        double const r = 1.0 / l;
        a *= r;
        b *= r;
        c *= r;
        d *= r;
    }
}
