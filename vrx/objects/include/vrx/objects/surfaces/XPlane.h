#pragma once
// XPlane: the infinite plane A x + B y + C z + D = 0, positive side inside.
// As a value it is the plane of clipping, culling and box cuts; as a surface
// it draws as a square 100 times the size of a world box its owner sets,
// centred where the plane passes nearest that box.

#include "vrx/objects/surfaces/Surface.h"

namespace VRX::Objects {

template <class T>
class XPlane : public Surface<T> {
public:
    // The plane x = 0.
    XPlane();
    XPlane(T a, T b, T c, T d);
    explicit XPlane(const vec4<T>& v);
    XPlane(const vec3<T>& normal, T d);
    XPlane(const vec3<T>& normal, const vec3<T>& point);
    // Copies the coefficients only; the surface state is that of a new plane.
    XPlane(const XPlane& other);
    // Copies everything: surface state, world box, centre, range, coefficients.
    XPlane& operator=(const XPlane& other);
    ~XPlane() override = default;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    // The world box.
    SBox3 BoundingBox() const override { return mWorldBox; }
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    // The plane's point on its dominant axis.
    vec3<double> GeometryOffset() const override;
    // Two zig-zag polylines: a grid of lines 200 units apart over the square.
    void GetSampleCurves(ListOfCurves<T>& curves, int count) const override;

    virtual SBox3 GetWorldBox() const { return mWorldBox; }
    // Stores the box and derives the centre and the range from it.
    virtual void SetWorldBox(SBox3& box);
    // Appends the four corners of the display square, in order around it.
    virtual void GetPlaneBoundary(ListOfPoints3D<T>& points) const;

    void Set(T a, T b, T c, T d);
    void Set(const vec4<T>& v) { Set(v.x, v.y, v.z, v.w); }
    void Set(const vec3<T>& normal, T d) { Set(normal.x, normal.y, normal.z, d); }
    void Set(const vec3<T>& normal, const vec3<T>& point);
    // Moves the plane (same normal) through p.
    void SetPointOnPlane(const vec3<T>& p);
    // Unit normal (a zero normal stays zero), D rebuilt from a plane point.
    void Normalize();
    vec3<T> GetPointOnPlane() const;
    vec3<T> PlaneNormal() const { return {mA, mB, mC}; }
    T& operator[](int i) { return i == 0 ? mA : i == 1 ? mB : i == 2 ? mC : mD; }
    T A() const { return mA; }
    T B() const { return mB; }
    T C() const { return mC; }
    T D() const { return mD; }
    // The axis of the largest normal component, ties to the earlier axis.
    int DominantDirectionIndex() const;
    // ((A x + B y) + C z) + D.
    T Evaluate(const vec3<T>& p) const { return ((mA * p.x + mB * p.y) + mC * p.z) + mD; }
    // True when the box straddles the plane.
    bool Intersect(SBox3& box) const;
    // True when the upright z-axis cylinder straddles the plane.
    bool Intersect(T halfHeight, T radius) const;
    // Appends the polygon in which the plane cuts the box, in order around it.
    void IntersectWithBox(SBox3& box, ListOfPoints3D<T>& points);
    const vec3<T>& Center() const { return mCenter; }
    T Range() const { return mRange; }

    // The farthest SBox3 corner along a normal: bit 1 A >= 0, 2 B >= 0, 4 C >= 0
    // (NaN and -0 count as non-negative); the double form rounds to float first.
    static int FarthestCornerIndex(T a, T b, T c);

private:
    SBox3 mWorldBox;
    vec3<T> mCenter;
    T mRange;
    T mA, mB, mC, mD;
};

}  // namespace VRX::Objects
