#pragma once
// Linear: a point and a unit direction with the straight-line mathematics.
// Ray and XLine: the half-line and the infinite line as curve primitives; they
// do not sample themselves (the device and scene layers clip and draw them)
// and report the unbounded box.

#include "vrx/objects/primitives/Curve.h"

namespace VRX::Objects {

template <class T>
class XPlane;
template <class T>
class XPlaneSet;
template <class T>
class BoundedPlane;

template <class T>
class Linear : public HeapOperators {
public:
    Linear() : mPoint{T(0), T(0), T(0)}, mDirection{T(0), T(0), T(1)} {}
    Linear(const vec3<T>& point, const vec3<T>& direction);
    Linear(const Linear& other) = default;
    Linear& operator=(const Linear& other) = default;

    const vec3<T>& Point() const { return mPoint; }
    void Point(const vec3<T>& p) { mPoint = p; }
    const vec3<T>& Direction() const { return mDirection; }
    // Stores the normalised vector; a zero vector stays zero.
    void Direction(const vec3<T>& d);

    vec3<T> PointAtDistance(T t) const;
    // The parameter of the point nearest p (not clamped).
    void ClosestPointTo(const vec3<T>& p, T& t) const;
    // Parameters s on this line and t on the other of the mutually nearest points.
    void ClosestPointTo(const Linear& other, T& s, T& t) const;
    // Crossings with planes and bounded planes; defined with the surface
    // primitives.
    template <class U>
    bool Intersect(const XPlane<U>& plane, T& t) const;
    template <class U>
    bool Intersect(const XPlaneSet<U>& planes, T& tNear, T& tFar) const;
    template <class U>
    bool Intersect(const BoundedPlane<U>& face, T& t) const;

    virtual bool SamplePoints(IVertexBufferBuilder*, IIndexBufferBuilder*, ListOfInts&, APrimitiveContext*) const {
        return false;
    }

private:
    vec3<T> mPoint;
    vec3<T> mDirection;
};

// The shared behaviour of the ray and the infinite line.
template <class T>
class LinearCurve : public Curve<T> {
public:
    LinearCurve() = default;
    LinearCurve(const vec3<T>& origin, const vec3<T>& direction) : mLinear(origin, direction) {}
    // Copies origin and direction only; the curve state starts at its defaults.
    LinearCurve(const LinearCurve& other) : Curve<T>(), mLinear(other.mLinear) {}

    const Linear<T>& Inner() const { return mLinear; }
    const vec3<T>& Direction() const { return mLinear.Direction(); }
    void Direction(const vec3<T>& d) { mLinear.Direction(d); }
    vec3<T> PointAtDistance(T t) const { return mLinear.PointAtDistance(t); }
    void ClosestPointTo(const vec3<T>& p, T& t) const { mLinear.ClosestPointTo(p, t); }

    // The box of the whole usable space, (-c, -c, -c) to (c, c, c).
    SBox3 BoundingBox() const override;
    bool SamplePoints(IVertexBufferBuilder*, IIndexBufferBuilder*, ListOfInts&, APrimitiveContext*) const override {
        return false;
    }
    vec3<double> GeometryOffset() const override;
    vec3<T> EvaluatePosition(T t) const override { return mLinear.PointAtDistance(t); }
    vec3<T> EvaluatePosition(T t, int, ListOfPoints3D<T>&) const override { return mLinear.PointAtDistance(t); }

protected:
    Linear<T> mLinear;
};

template <class T>
class Ray : public LinearCurve<T> {
public:
    Ray() = default;
    Ray(const vec3<T>& origin, const vec3<T>& direction) : LinearCurve<T>(origin, direction) {}
    Ray(const Ray& other) = default;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    const vec3<T>& Origin() const { return this->mLinear.Point(); }
    void Origin(const vec3<T>& p) { this->mLinear.Point(p); }
    using LinearCurve<T>::ClosestPointTo;
    // True when neither parameter is negative (NaN counts as not negative).
    bool ClosestPointTo(const Ray& other, T& s, T& t) const;
};

template <class T>
class XLine : public LinearCurve<T> {
public:
    XLine() = default;
    XLine(const vec3<T>& point, const vec3<T>& direction) : LinearCurve<T>(point, direction) {}
    XLine(const XLine& other) = default;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    const vec3<T>& Point() const { return this->mLinear.Point(); }
    void Point(const vec3<T>& p) { this->mLinear.Point(p); }
    using LinearCurve<T>::ClosestPointTo;
    // s on this line, t on the ray; true when t is not negative.
    bool ClosestPointTo(const Ray<T>& ray, T& s, T& t) const;
};

}  // namespace VRX::Objects
