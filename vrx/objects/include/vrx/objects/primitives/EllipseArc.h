#pragma once
// EllipseArc: the curve primitive of an arc of an ellipse (open, pie or
// chord). Ellipse: the whole ellipse, drawable through the shared ellipse of
// the primitive cache.

#include "vrx/objects/primitives/Curve.h"
#include "vrx/objects/primitives/EllipseArcImp.h"

namespace VRX::Objects {

// Geometry accessors shared by both primitives, acting on the engine.
#define VRX_ELLIPSE_GEOMETRY_ACCESSORS                                                          \
    const vec3<T>& Center() const { return mImp.Center(); }                                    \
    const vec3<T>& MajorAxis() const { return mImp.MajorAxis(); }                              \
    const vec3<T>& MinorAxis() const { return mImp.MinorAxis(); }                              \
    T MajorRadius() const { return mImp.MajorRadius(); }                                       \
    T MinorRadius() const { return mImp.MinorRadius(); }                                       \
    void Center(const vec3<T>& c) { mImp.Center(c); }                                          \
    void MajorAxis(const vec3<T>& a) { mImp.MajorAxis(a); }                                    \
    void MinorAxis(const vec3<T>& a) { mImp.MinorAxis(a); }                                    \
    void Axes(const vec3<T>& major, const vec3<T>& minor) { mImp.Axes(major, minor); }         \
    void MajorRadius(T r) { mImp.MajorRadius(r); }                                             \
    void MinorRadius(T r) { mImp.MinorRadius(r); }                                             \
    void Radii(T major, T minor) { mImp.Radii(major, minor); }

template <class T>
class EllipseArc : public Curve<T> {
public:
    EllipseArc();
    EllipseArc(const vec3<T>& centre, const vec3<T>& majorAxis, const vec3<T>& minorAxis, T majorRadius,
               T minorRadius, T startAngle, T endAngle, EArcType type);
    // Copies the geometry only.
    EllipseArc& operator=(const EllipseArc& other) {
        mImp = other.mImp;
        return *this;
    }

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    SBox3 BoundingBox() const override { return mImp.BoundingBox(); }
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<double> GeometryOffset() const override { return mImp.GeometryOffset(); }
    using Curve<T>::Fillable;
    // Refused with a message on an open arc.
    void Fillable(bool fillable) override;

    VRX_ELLIPSE_GEOMETRY_ACCESSORS
    T StartAngle() const { return mImp.StartAngle(); }
    T EndAngle() const { return mImp.EndAngle(); }
    void StartAngle(T a) { mImp.StartAngle(a); }
    void EndAngle(T b) { mImp.EndAngle(b); }
    void Angles(T a, T b) { mImp.Angles(a, b); }
    vec3<T> StartPoint() const { return mImp.StartPoint(); }
    vec3<T> EndPoint() const { return mImp.EndPoint(); }
    EArcType ArcType() const { return mImp.ArcType(); }
    void ArcType(EArcType type) { mImp.ArcType(type); }
    const EllipseArcImp<T>& Imp() const { return mImp; }

private:
    EllipseArcImp<T> mImp;
};

template <class T>
class Ellipse : public Curve<T> {
public:
    Ellipse();
    Ellipse(const vec3<T>& centre, const vec3<T>& majorAxis, const vec3<T>& minorAxis, T majorRadius, T minorRadius);
    Ellipse& operator=(const Ellipse& other) {
        mImp = other.mImp;
        return *this;
    }

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    // Places a shared ellipse (major axis x, minor axis y) onto this one.
    bool RealizeModelMatrix(SharedMatrix* matrix, APrimitive* shared, APrimitiveContext* context) override;
    SBox3 BoundingBox() const override { return mImp.BoundingBox(); }
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<double> GeometryOffset() const override { return mImp.GeometryOffset(); }

    VRX_ELLIPSE_GEOMETRY_ACCESSORS
    const EllipseImp<T>& Imp() const { return mImp; }

private:
    EllipseImp<T> mImp;
};

#undef VRX_ELLIPSE_GEOMETRY_ACCESSORS

}  // namespace VRX::Objects
