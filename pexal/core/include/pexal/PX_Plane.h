// Planes a*x + b*y + c*z + d = 0 in single and double precision; (a, b, c) is the normal.
#pragma once

struct PX_Plane {
    float a, b, c, d;
    // Scales the plane so that its normal has unit length; a zero normal is left alone.
    void normalize();
    friend bool operator==(PX_Plane const&, PX_Plane const&) = default;
};

struct PX_Plane_D {
    double a, b, c, d;
    // As PX_Plane::normalize, after scaling very large planes down to avoid overflow.
    void normalize();
    friend bool operator==(PX_Plane_D const&, PX_Plane_D const&) = default;
};
