#pragma once
// Barycentric coordinates within a triangle: BaryPoint holds (u, v) of a point
// (the third coordinate 1 - u - v is implied), BaryVector the difference of
// two such points.

namespace VRX::Objects {

struct BaryPoint;

struct BaryVector {
    float u = 0.0f, v = 0.0f;
    static const BaryVector mZero;
};

struct BaryPoint {
    float u = 0.0f, v = 0.0f;

    bool operator==(const BaryPoint& o) const { return u == o.u && v == o.v; }
    bool operator!=(const BaryPoint& o) const { return !(*this == o); }
    BaryPoint operator-(const BaryVector& d) const { return {u - d.u, v - d.v}; }
    BaryVector operator-(const BaryPoint& o) const { return {u - o.u, v - o.v}; }
    BaryPoint operator+(const BaryVector& d) const { return {u + d.u, v + d.v}; }

    static BaryPoint Average(const BaryPoint& a, const BaryPoint& b) {
        return {(a.u + b.u) * 0.5f, (a.v + b.v) * 0.5f};
    }
    // a at t = 0, b at t = 1, extrapolating outside [0, 1].
    static BaryPoint Interpolate(const BaryPoint& a, const BaryPoint& b, float t) {
        return {b.u * t + a.u * (1.0f - t), b.v * t + a.v * (1.0f - t)};
    }
    static BaryPoint Center() { return mCenter; }

    static const BaryPoint mCenter;
};

}  // namespace VRX::Objects
