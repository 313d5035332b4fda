#pragma once
// SBox3: the axis-aligned box of doubles used by every layer. Minimum x, y, z,
// maximum x, y, z, the cached radius of the bounding sphere (-1 while not
// computed) and a reserved word (always 0, copied with the box).
//
// Empty when the minimum x equals 1e30 and the maximum x equals -1e30: only x
// decides. The operations taking geometry are member templates for float and
// double.
//
// VBox3 and VRBox3 offer the same operations on a layout of aligned pairs of
// doubles; VRBox3 keeps its radius current after every change.

#include <cstdint>

#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {

// Faces of a box as bits: minimum x, y, z then maximum x, y, z.
enum EBoxPlanes : int {
    kBoxMinX = 1,
    kBoxMinY = 2,
    kBoxMinZ = 4,
    kBoxMaxX = 8,
    kBoxMaxY = 16,
    kBoxMaxZ = 32,
    kBoxAllPlanes = 63,
};

class SBox3 {
public:
    // A new box is empty.
    SBox3()
        : mMin{mInfinity.x, mInfinity.y, mInfinity.z},
          mMax{-mInfinity.x, -mInfinity.y, -mInfinity.z},
          mRadius(-1.0),
          mReserved(0) {}
    SBox3(const vec3<double>& minimum, const vec3<double>& maximum)
        : mMin(minimum), mMax(maximum), mRadius(-1.0), mReserved(0) {}

    bool IsEmpty() const { return mMin.x == mInfinity.x && mMax.x == -mInfinity.x; }
    // Back to the empty state (radius -1).
    void MakeEmpty() { *this = SBox3(); }

    // Corner i: bit 0 takes x from the maximum, bit 1 y, bit 2 z.
    vec3<double> operator[](int i) const;
    void Normalize();
    int LongestAxis() const;
    int ShortestAxis() const;
    void AxisByLength(vec3<int>& out) const;
    double LengthByAxis(int axis) const;
    vec2<double> Slab(int axis) const;
    vec4<double> PlaneByAxis(int face) const;
    void Translate(double dx, double dy, double dz);
    bool Intersects(const SBox3& other) const;
    int CompareBox(const SBox3& other) const;
    int PlaneCompare(const SBox3& other) const;
    void ExpandWorld(SBox3& oldBox, SBox3& newBox, EBoxPlanes faces);
    void ExpandWorld(SBox3& oldBox, SBox3& newBox);
    double SurfaceArea() const;
    double Volume() const;
    void IncludeBox(const SBox3& other);
    void Enlarge(double d);
    void Scale(double s);
    void Scale(double s, EBoxPlanes faces);
    void ValidateSphere();

    template <class T> void Slab(int axis, vec2<T>& out) const;
    template <class T> void PlaneByAxis(int face, vec4<T>& out) const;
    template <class T> void Translate(const vec3<T>& d);
    template <class T> bool IsPointInEnlargedBox(const vec3<T>& p, double tolerance) const;
    template <class T> int ComparePoint(const vec3<T>& p) const;
    template <class T> int ComparePlaneSphere(const vec4<T>& plane);
    template <class T> int ComparePlane(const vec4<T>& plane);
    template <class T> void IncludePoints(int n, const vec3<T>* points);
    template <class T> void FromPoints(int n, const vec3<T>* points);
    template <class T> void Enlarge(const vec3<T>& v);
    template <class T> void Corner(int i, vec3<T>& out) const;
    template <class T> void ToPoints(vec3<T>* out) const;
    template <class T> void TransformAndRebox(const mat4<T>& m);

    // The eight-corner case of TransformAndRebox (a weight column other than
    // (0, 0, 0, 1)).
    template <class T> void TransformProjective(const mat4<T>& m);

    // (1e30, 1e30, 1e30), the empty-box sentinel, set at load.
    static vec3<double> mInfinity;

    vec3<double> mMin;
    vec3<double> mMax;
    double mRadius;
    std::uint64_t mReserved;
};

// The plane test and the affine box transform are inline: scene culling runs
// them per node.
template <class T>
inline int SBox3::ComparePlane(const vec4<T>& plane) {
    if (IsEmpty()) return 0;
    // Of the eight corner distances only the least and the greatest matter:
    // they belong to the corners chosen per axis by the sign of the normal,
    // and as rounding is monotone their computed distances are exactly the
    // least and greatest of the eight computed ones.
    const double a = plane.x, b = plane.y, c = plane.z, d = plane.w;
    const double nearX = a >= 0 ? mMin.x : mMax.x, farX = a >= 0 ? mMax.x : mMin.x;
    const double nearY = b >= 0 ? mMin.y : mMax.y, farY = b >= 0 ? mMax.y : mMin.y;
    const double nearZ = c >= 0 ? mMin.z : mMax.z, farZ = c >= 0 ? mMax.z : mMin.z;
    const double least = a * nearX + b * nearY + c * nearZ + d;
    const double greatest = a * farX + b * farY + c * farZ + d;
    const int anyBehind = least < 0.0, anyFront = !(greatest < 0.0);
    // 1 crossing, -1 wholly in front, 0 wholly behind; without branches.
    return anyFront * (2 * anyBehind - 1);
}

template <class T>
inline void SBox3::TransformAndRebox(const mat4<T>& mt) {
    if (IsEmpty()) return;
    const T* m = mt.m;
    if (m[3] == T(0) && m[7] == T(0) && m[11] == T(0) && m[15] == T(1)) {
        // The exact box of the transformed box: per output axis, the
        // translation plus the smaller (larger) product of each input extent.
        const double lo[3] = {mMin.x, mMin.y, mMin.z}, hi[3] = {mMax.x, mMax.y, mMax.z};
        double outLo[3], outHi[3];
        for (int j = 0; j < 3; ++j) {
            double mn = double(m[12 + j]), mx = mn;
            for (int i = 0; i < 3; ++i) {
                const double e = double(m[4 * i + j]);
                const double p = e * lo[i], q = e * hi[i];
                mn += p < q ? p : q;
                mx += p < q ? q : p;
            }
            outLo[j] = mn;
            outHi[j] = mx;
        }
        mMin = {outLo[0], outLo[1], outLo[2]};
        mMax = {outHi[0], outHi[1], outHi[2]};
        mRadius = -1.0;
        return;
    }
    TransformProjective(mt);
}

// Pairs of doubles, each aligned to 16 bytes: (min x, min y), (max x, max y),
// (min z, max z). Empty when min x is 1e30 or max x is -1e30.
class VBox3 {
public:
    VBox3()
        : mMinXY{mXYInfinity.x, mXYInfinity.y},
          mMaxXY{mXYMInfinity.x, mXYMInfinity.y},
          mZ{mZInfinity.y, mZMInfinity.y} {}
    VBox3(const vec3<double>& minimum, const vec3<double>& maximum)
        : mMinXY{minimum.x, minimum.y}, mMaxXY{maximum.x, maximum.y}, mZ{minimum.z, maximum.z} {}

    bool IsEmpty() const { return mMinXY.v[0] == 1e30 || mMaxXY.v[0] == -1e30; }
    vec3<double> Min() const { return {mMinXY.v[0], mMinXY.v[1], mZ.v[0]}; }
    vec3<double> Max() const { return {mMaxXY.v[0], mMaxXY.v[1], mZ.v[1]}; }
    void SetMin(const vec3<double>& p);
    void SetMax(const vec3<double>& p);

    vec3<double> operator[](int i) const;
    void FixBox();
    int LongestAxis() const;
    int ShortestAxis() const;
    void AxisByLength(vec3<int>& out) const;
    double LengthByAxis(int axis) const;
    vec2<double> Slab(int axis) const;
    vec4<double> PlaneByAxis(int face) const;
    void Translate(double dx, double dy, double dz);
    bool Intersects(const VBox3& other) const;
    int CompareBox(const VBox3& other) const;
    int PlaneCompare(const VBox3& other) const;
    void ExpandWorld(VBox3& oldBox, VBox3& newBox, EBoxPlanes faces);
    void ExpandWorld(VBox3& oldBox, VBox3& newBox);
    double SurfaceArea() const;
    double Volume() const;
    void IncludeBox(const VBox3& other);
    void Enlarge(double d);
    void Scale(double s);
    void Scale(double s, EBoxPlanes faces);

    template <class T> void Translate(const vec3<T>& d) { Translate(double(d.x), double(d.y), double(d.z)); }
    template <class T> bool IsPointInEnlargedBox(const vec3<T>& p, double tolerance) const;
    template <class T> int ComparePoint(const vec3<T>& p) const;
    template <class T> int ComparePlane(const vec4<T>& plane) const;
    template <class T> void IncludePoints(int n, const vec3<T>* points);
    template <class T> void FromPoints(int n, const vec3<T>* points);
    template <class T> void Enlarge(const vec3<T>& v);
    template <class T> void Corner(int i, vec3<T>& out) const;
    template <class T> void ToPoints(vec3<T>* out) const;
    template <class T> void TransformAndRebox(const mat4<T>& m);

    struct alignas(16) Pair {
        double v[2];
    };
    static vec2<double> mXYInfinity, mXYMInfinity, mZInfinity, mZMInfinity;

    Pair mMinXY;
    Pair mMaxXY;
    Pair mZ;

protected:
    // Replaces this box's extents by an SBox3's (the shared arithmetic).
    void FromSBox(const SBox3& b);
    SBox3 ToSBox() const;
};

// VBox3 with the bounding-sphere radius always current (first of the pair).
class VRBox3 : public VBox3 {
public:
    VRBox3() : mRadius{0.0, 0.0} {}
    VRBox3(const vec3<double>& minimum, const vec3<double>& maximum) : VBox3(minimum, maximum), mRadius{0.0, 0.0} {
        UpdateRadius();
    }

    double Radius() const { return mRadius.v[0]; }
    void UpdateRadius();

    void ExpandWorld(VRBox3& oldBox, VRBox3& newBox, EBoxPlanes faces);
    void ExpandWorld(VRBox3& oldBox, VRBox3& newBox);
    void IncludeBox(const VRBox3& other);
    void Enlarge(double d);
    void Scale(double s);
    void Scale(double s, EBoxPlanes faces);
    template <class T> int ComparePlaneSphere(const vec4<T>& plane) const;
    template <class T> void IncludePoints(int n, const vec3<T>* points);
    template <class T> void FromPoints(int n, const vec3<T>* points);
    template <class T> void Enlarge(const vec3<T>& v);
    template <class T> void TransformAndRebox(const mat4<T>& m);

    Pair mRadius;
};

}  // namespace VRX::Objects
