#pragma once
// Torus: a tube of the minor radius swept round a circle of the major radius
// about an axis through a centre. Never shared (no primitive name); sampled
// with its own grid, whose triangles run opposite to the surface base's
// because its parameters turn the other way round the outward normal.

#include "vrx/objects/surfaces/Sphere.h"

namespace VRX::Objects {

template <class T>
class Torus : public Surface<T> {
public:
    // Centre at the origin, radii 0, axis +z, 32 x 32 samples.
    Torus();
    Torus(const vec3<T>& centre, T major, T minor, const vec3<T>& axis);
    Torus(const vec3<T>& centre, T major, T minor);
    // Copies centre, radii, axis and the two counts.
    Torus& operator=(const Torus& other);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    // The box of the own-frame box [-e, e]^2 x [-r, r] (e = R + r) in the world.
    SBox3 BoundingBox() const override;
    // Counts below 3 are raised to 3.
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<double> GeometryOffset() const override;
    // Appends eight circles: both equators, top and bottom, four tube sections.
    void GetSampleCurves(ListOfCurves<T>& curves, int count) const override;
    vec3<T> EvaluatePosition(const vec2<T>& uv) const override;
    vec3<T> EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const override;
    // Own frame (centre at the origin, axis +z) to the world; row vectors.
    virtual mat4<T> ModelMatrix() const;

    const vec3<T>& Center() const { return mCenter; }
    void Center(const vec3<T>& c) { mCenter = c; }
    T MajorRadius() const { return mMajor; }
    void MajorRadius(T r) { mMajor = r < T(0) ? -r : r; }
    T MinorRadius() const { return mMinor; }
    void MinorRadius(T r) { mMinor = r < T(0) ? -r : r; }
    const vec3<T>& AxisOfSymmetry() const { return mAxis; }
    void AxisOfSymmetry(const vec3<T>& a) { mAxis = a; }
    int LatitudeNumber() const { return this->SamplingCountU(); }
    void LatitudeNumber(unsigned n) { this->SamplingCountU(int(n)); }
    int LongitudeNumber() const { return this->SamplingCountV(); }
    void LongitudeNumber(unsigned n) { this->SamplingCountV(int(n)); }

    // The solid torus and the ball share a point (exact).
    bool Intersect(const Sphere<T>& sphere) const;
    bool ContainedIn(const Sphere<T>& sphere) const;

private:
    // The unit direction from the axis toward d (any perpendicular for d on
    // the axis), and d's axial part.
    vec3<T> Radial(const vec3<T>& d) const;

    vec3<T> mCenter;
    T mMajor;
    T mMinor;
    vec3<T> mAxis;
};

}  // namespace VRX::Objects
