#pragma once
// Sphere: a centre and a radius, sampled as a longitude/latitude grid (U
// around z, V from the +z pole to the -z pole), drawable through the shared
// unit sphere with the matrix of RealizeModelMatrix, with the ray, sphere,
// plane, box and upright-cylinder tests picking uses.

#include "vrx/objects/primitives/Ray.h"
#include "vrx/objects/surfaces/XPlane.h"

namespace VRX::Objects {

template <class T>
class Sphere : public Surface<T> {
public:
    // Radius 1 at the origin.
    Sphere();
    Sphere(const vec3<T>& centre, T radius);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    // Maps the reference sphere's samples onto this one (identity for a
    // reference that is not a sphere of this precision or has radius 0).
    bool RealizeModelMatrix(SharedMatrix* matrix, APrimitive* reference, APrimitiveContext* context) override;
    SBox3 BoundingBox() const override;
    // Counts below 3 are raised to 3.
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<double> GeometryOffset() const override;
    // Replaces the list by n latitude circles and n meridians (one meridian
    // when n <= 0).
    void GetSampleCurves(ListOfCurves<T>& curves, int n) const override;
    vec3<T> EvaluatePosition(const vec2<T>& uv) const override;
    vec3<T> EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const override;

    T Radius() const { return mRadius; }
    void Radius(T r) { mRadius = r < T(0) ? -r : r; }
    vec3<T> Center() const { return mCenter; }
    void Center(const vec3<T>& c) { mCenter = c; }

    // Entry and exit distances; true when the exit is not behind the origin.
    // A miss (tangent included) keeps t0 and t1.
    bool Intersect(const Ray<T>& ray, T& t0, T& t1) const;
    // 0 apart, 1 crossing, 2 this encloses other, 3 other encloses this.
    int Intersect(const Sphere& other) const;
    bool Intersect(const XPlane<T>& plane) const;
    bool Intersect(SBox3& box) const;
    bool ContainedIn(SBox3& box) const;
    // The box lies strictly inside the ball.
    bool Contain(SBox3& box) const;
    // The upright z-axis cylinder centred at the origin.
    bool Intersect(T halfHeight, T cylinderRadius) const;
    bool ContainedIn(T halfHeight, T cylinderRadius) const;

private:
    T mRadius;
    vec3<T> mCenter;
};

}  // namespace VRX::Objects
