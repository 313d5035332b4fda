#pragma once
// TruncatedCone: a right circular frustum (top and bottom radius, height,
// unit height direction, bottom centre), sampled as its lateral surface
// without caps. Cone (top radius 0) and Cylinder (equal radii) are the two
// named, sharable forms. The ray and sphere tests that picking uses work in
// the apex frame of the cone surface carrying the frustum; a cylinder has
// its own.

#include "vrx/objects/primitives/Ray.h"
#include "vrx/objects/surfaces/Sphere.h"

namespace VRX::Objects {

template <class T>
class TruncatedCone : public Surface<T> {
public:
    // Radii 0, height 0, direction (0, 1, 0), bottom centre at the origin.
    TruncatedCone();
    TruncatedCone(T top, T bottom, T height, const vec3<T>& heightDir, const vec3<T>& bottomCenter);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    // Maps a reference cone or cylinder's samples onto this one; identity
    // for other references or ones of zero radius or height.
    bool RealizeModelMatrix(SharedMatrix* matrix, APrimitive* reference, APrimitiveContext* context) override;
    SBox3 BoundingBox() const override;
    // The lateral surface: top circle row first; U at least 3, V at least 2.
    // False for a zero height direction.
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<double> GeometryOffset() const override;
    // Appends the top and bottom circles and max(count, 2) generators.
    void GetSampleCurves(ListOfCurves<T>& curves, int count) const override;
    // v = 0 on the bottom circle, v = 1 on the top circle.
    vec3<T> EvaluatePosition(const vec2<T>& uv) const override;
    vec3<T> EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const override;

    T TopRadius() const { return mTopRadius; }
    void TopRadius(T r) { mTopRadius = r < T(0) ? -r : r; }
    T BottomRadius() const { return mBottomRadius; }
    void BottomRadius(T r) { mBottomRadius = r < T(0) ? -r : r; }
    T Height() const { return mHeight; }
    void Height(T h) { mHeight = h < T(0) ? -h : h; }
    const vec3<T>& HeightDir() const { return mHeightDir; }
    void HeightDir(const vec3<T>& v);
    vec3<T> BottomCenter() const { return mBottomCenter; }
    void BottomCenter(const vec3<T>& p) { mBottomCenter = p; }
    vec3<T> TopCenter() const;

    // p in the apex frame: v (apex to narrow cap), w (apex to wide cap), the
    // smaller and larger radius, the distance from the axis and the axial
    // coordinate from the apex.
    void Transform(const vec3<T>& p, T& v, T& w, T& rs, T& rl, T& radial, T& axial) const;
    // The solid frustum meets the sphere (equal radii: the cylinder test).
    bool Intersect(const Sphere<T>& sphere) const;
    // The frustum lies inside the sphere.
    bool Contained(const Sphere<T>& sphere) const;
    // The parameters [tmin, tmax] of the ray inside the solid; true when
    // that interval is not empty and reaches t >= 0.
    template <class R>
    bool Intersect(const Ray<R>& ray, T& tmin, T& tmax) const;

protected:
    // The cylinder tests on (radius, height, direction, bottom centre).
    bool CylinderMeetsSphere(T radius, const Sphere<T>& sphere) const;
    bool CylinderRay(T radius, const vec3<T>& origin, const vec3<T>& dir, T& tmin, T& tmax) const;

    T mTopRadius;
    T mBottomRadius;
    T mHeight;
    vec3<T> mHeightDir;
    vec3<T> mBottomCenter;
};

template <class T>
class Cone : public TruncatedCone<T> {
public:
    // The default truncated cone (all zero, direction (0, 1, 0)), named.
    Cone();
    Cone(const vec3<T>& bottomCenter, const vec3<T>& heightDir, T height, T radius);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    T Radius() const { return this->mBottomRadius; }
    void Radius(T r) { this->BottomRadius(r); }
};

template <class T>
class Cylinder : public TruncatedCone<T> {
public:
    Cylinder();
    Cylinder(const vec3<T>& bottomCenter, const vec3<T>& heightDir, T height, T radius);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    T Radius() const { return this->mBottomRadius; }
    void Radius(T r) {
        this->BottomRadius(r);
        this->TopRadius(r);
    }

    bool Intersect(const Sphere<T>& sphere) const { return this->CylinderMeetsSphere(this->mBottomRadius, sphere); }
    bool ContainedIn(const Sphere<T>& sphere) const;
    template <class R>
    bool Intersect(const Ray<R>& ray, T& tmin, T& tmax) const;
};

}  // namespace VRX::Objects
