#pragma once
// BoundedPlane: a flat parallelogram, origin + u U + v V, with a unit normal
// towards which U x V points. The surface intervals select the active part
// (corner P0, edges E0 and E1), which sampling, the box and the selection
// tests use; evaluation and the sample curves use the raw axes.

#include "vrx/objects/primitives/Circle.h"
#include "vrx/objects/surfaces/Sphere.h"

namespace VRX::Objects {

template <class T>
class BoundedPlane : public Surface<T> {
public:
    // The unit square in the x-y plane, normal +z, 4 x 4 samples.
    BoundedPlane();
    // A zero normal becomes U x V normalised.
    BoundedPlane(const vec3<T>& origin, const vec3<T>& uAxis, const vec3<T>& vAxis, const vec3<T>& normal);
    // Copies origin, axes, normal and the two counts only.
    BoundedPlane& operator=(const BoundedPlane& other);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    bool RealizeModelMatrix(SharedMatrix* matrix, APrimitive* reference, APrimitiveContext* context) override;
    int SupportedChannels() const override { return 0x10003; }
    SBox3 BoundingBox() const override;
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    // Also requires perpendicular axes.
    bool IsSharable() override;
    vec3<double> GeometryOffset() const override;
    // A grid of line segments: LongitudeNumber along U, LatitudeNumber along V.
    void GetSampleCurves(ListOfCurves<T>& curves, int count) const override;
    vec3<T> EvaluatePosition(const vec2<T>& uv) const override;
    // Derivatives: U, V (n > 0), then U x V (n > 1).
    vec3<T> EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const override;

    // Normalises the normal and swaps U and V when U x V points away from it.
    void NormalizeAxes();
    const vec3<T>& Origin() const { return mOrigin; }
    void Origin(const vec3<T>& p) { mOrigin = p; }
    const vec3<T>& UAxis() const { return mUAxis; }
    void UAxis(const vec3<T>& v);
    const vec3<T>& VAxis() const { return mVAxis; }
    void VAxis(const vec3<T>& v);
    const vec3<T>& Normal() const { return mNormal; }
    void Normal(const vec3<T>& n);
    void Axes(const vec3<T>& u, const vec3<T>& v);
    int LatitudeNumber() const { return this->SamplingCountU(); }
    void LatitudeNumber(unsigned n) {
        if (n != 0) this->SamplingCountU(int(n));
    }
    int LongitudeNumber() const { return this->SamplingCountV(); }
    void LongitudeNumber(unsigned n) {
        if (n != 0) this->SamplingCountV(int(n));
    }
    // The active corner P0 and edges E0, E1.
    bool ComputeRealCorners(vec3<T>& p0, vec3<T>& e0, vec3<T>& e1) const;

    // Selection tests on the active parallelogram.
    // The disk of the circle (taken to lie in the plane) meets it.
    bool Intersect(const Circle<T>& circle) const;
    bool Intersect(const Sphere<T>& sphere) const;
    bool ContainedIn(const Sphere<T>& sphere) const;
    bool Intersect(SBox3& box) const;
    bool ContainedIn(SBox3& box) const;
    // The z-axis cylinder from -halfHeight to halfHeight.
    bool Intersect(T halfHeight, T radius) const;
    bool ContainedIn(T halfHeight, T radius) const;
    // The four active corners sorted by coordinate axis (0 to 2).
    void Reorder(int axis, vec3<T>* corners) const;

    // The tests on any parallelogram p0 + s e0 + t e1, s and t in [0, 1]:
    // the disk (centre projecting inside a proper parallelogram, or within
    // radius of its edges), the exact distance to a point, and the
    // separating-axis overlap with a box.
    static bool DiskMeets(const vec3<T>& p0, const vec3<T>& e0, const vec3<T>& e1, const vec3<T>& centre, T radius);
    static T Distance2(const vec3<T>& p0, const vec3<T>& e0, const vec3<T>& e1, const vec3<T>& q);
    static bool BoxMeets(const vec3<T>& p0, const vec3<T>& e0, const vec3<T>& e1, const SBox3& box);

private:
    vec3<T> mOrigin;
    vec3<T> mUAxis;
    vec3<T> mVAxis;
    vec3<T> mNormal;
};

}  // namespace VRX::Objects
