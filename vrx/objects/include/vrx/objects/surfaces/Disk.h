#pragma once
// Disk: a flat circular disk whose boundary is a complete circle (the rim),
// sampled as rings scaled from the rim toward the centre; drawable through
// the shared unit disk with the matrix of RealizeModelMatrix.

#include "vrx/objects/primitives/Circle.h"
#include "vrx/objects/surfaces/Surface.h"

namespace VRX::Objects {

template <class T>
class Disk : public Surface<T> {
public:
    // Radius 0.5 at the origin, normal +z.
    Disk();
    Disk(const vec3<T>& centre, T radius, const vec3<T>& normal);
    Disk(const vec3<T>& a, const vec3<T>& b, const vec3<T>& c);
    explicit Disk(const Circle<T>& circle);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    bool RealizeModelMatrix(SharedMatrix* matrix, APrimitive* reference, APrimitiveContext* context) override;
    SBox3 BoundingBox() const override { return mRim.BoundingBox(); }
    // U around the rim (at least 3), V rings from the centre (at least 2).
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<double> GeometryOffset() const override;
    // Replaces the list by a copy of the rim.
    void GetSampleCurves(ListOfCurves<T>& curves, int count) const override;
    // v = 0 at the centre, v = 1 on the rim.
    vec3<T> EvaluatePosition(const vec2<T>& uv) const override;
    vec3<T> EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const override;

    T Radius() const { return mRim.Radius(); }
    void Radius(T r) { mRim.Radius(r); }
    const vec3<T>& Center() const { return mRim.Center(); }
    void Center(const vec3<T>& c) { mRim.Center(c); }
    const vec3<T>& Norm() const { return mRim.Norm(); }
    // Ignores a vector whose components are all at most 1e-6.
    void Norm(const vec3<T>& n) { mRim.Norm(n); }
    const Circle<T>& Rim() const { return mRim; }

private:
    Circle<T> mRim;
};

}  // namespace VRX::Objects
