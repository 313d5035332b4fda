#pragma once
// Circle: a full circle in 3D (centre, radius, unit normal), drawable through
// the shared unit circle of the primitive cache with the matrix from
// RealizeModelMatrix. Two frames span its plane: the sampling frame (B, A)
// and the evaluation frame (the rotation taking z onto the normal).

#include "vrx/objects/primitives/ADevMatrix.h"
#include "vrx/objects/primitives/Curve.h"

namespace VRX::Objects {

template <class T>
class Sphere;

template <class T>
class Circle : public Curve<T> {
public:
    // Radius 0.5 about the origin in the xy plane.
    Circle();
    // A normal with every component at most 1e-6 keeps the default radius and
    // normal and leaves the circle unnamed (it is then never shared).
    Circle(const vec3<T>& centre, T radius, const vec3<T>& normal);
    // Through three points; collinear points keep the default circle.
    Circle(const vec3<T>& p1, const vec3<T>& p2, const vec3<T>& p3);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    bool RealizeModelMatrix(SharedMatrix* matrix, APrimitive* shared, APrimitiveContext* context) override;
    SBox3 BoundingBox() const override;
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<double> GeometryOffset() const override;
    using Curve<T>::Fillable;
    void Fillable(bool fillable) override { Curve<T>::Fillable(fillable); }
    vec3<T> EvaluatePosition(T t) const override;
    vec3<T> EvaluatePosition(T t, int n, ListOfPoints3D<T>& derivatives) const override;

    T Radius() const { return mRadius; }
    void Radius(T r) { mRadius = r < T(0) ? -r : r; }
    const vec3<T>& Center() const { return mCenter; }
    void Center(const vec3<T>& c) { mCenter = c; }
    const vec3<T>& Norm() const { return mNormal; }
    // Ignores a vector whose components are all at most 1e-6.
    void Norm(const vec3<T>& n);

    // The point of the circle nearest p (p in the circle's plane).
    void ClosestPointTo(const vec3<T>& p, vec3<T>& result) const;
    // 0 apart, 1 crossing, 2 the other inside this, 3 this inside the other.
    int Intersect(const Circle& other) const;
    // Defined with the surface primitives.
    int Intersect(const Sphere<T>& sphere) const;
    // The evaluation-frame rotation (identity for normals near +-z).
    static void ComputeRotationMatrix(const vec3<T>& normal, ADevMatrix& matrix);

    // The sampling frame: B (angle 0), A (angle pi/2), n.
    void SamplingFrame(vec3<T>& b, vec3<T>& a, vec3<T>& n) const;

private:
    T mRadius;
    vec3<T> mCenter;
    vec3<T> mNormal;
};

}  // namespace VRX::Objects
