#pragma once
// EllipseArcImp: the geometry engine of elliptical and circular arcs: an
// ellipse in 3D, a start and an end angle and an arc type, evaluated, bounded
// and sampled by rotation steps. EllipseImp counts every point of the ellipse
// as lying within the arc.

#include "vrx/objects/primitives/APrimitive.h"

namespace VRX::Objects {

template <class T>
class EllipseArcImp : public HeapOperators {
public:
    EllipseArcImp();
    // Stores the values; when the axes are perpendicular within 1e-6 it also
    // normalises them, takes absolute radii and reduces the angles.
    EllipseArcImp(const vec3<T>& centre, const vec3<T>& majorAxis, const vec3<T>& minorAxis, T majorRadius,
                  T minorRadius, T startAngle, T endAngle, EArcType type);
    EllipseArcImp(const EllipseArcImp&) = default;
    EllipseArcImp& operator=(const EllipseArcImp&) = default;
    virtual ~EllipseArcImp() = default;

    // Samples counts[0] points (refused below 2) with the arc type's closing;
    // closed replaces the open arc's last sample by its first point.
    virtual bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                              APrimitiveContext* context, bool closed) const;
    // The start point, widened.
    virtual vec3<double> GeometryOffset() const;
    virtual vec3<double> ActiveGeometryOffset(APrimitiveContext* context) const;
    // Whether the angle of p lies within [start, end].
    virtual bool IsWithinBounds(const vec3<T>& p) const;

    const vec3<T>& Center() const { return mCenter; }
    const vec3<T>& MajorAxis() const { return mMajorAxis; }
    const vec3<T>& MinorAxis() const { return mMinorAxis; }
    T MajorRadius() const { return mMajorRadius; }
    T MinorRadius() const { return mMinorRadius; }
    T StartAngle() const { return mStartAngle; }
    T EndAngle() const { return mEndAngle; }
    EArcType ArcType() const { return mArcType; }
    void Center(const vec3<T>& c) { mCenter = c; }
    void MajorAxis(const vec3<T>& a) { mMajorAxis = a; }
    void MinorAxis(const vec3<T>& a) { mMinorAxis = a; }
    // Stores both normalised when they are perpendicular within 1e-6.
    void Axes(const vec3<T>& major, const vec3<T>& minor);
    void MajorRadius(T r);
    void MinorRadius(T r);
    void Radii(T major, T minor);
    void StartAngle(T a) { mStartAngle = a; }
    // Raises b by whole turns until it is not below the start.
    void EndAngle(T b);
    void Angles(T a, T b);
    void ArcType(EArcType type) { mArcType = type; }
    vec3<T> PointAt(T angle) const;
    vec3<T> StartPoint() const { return PointAt(mStartAngle); }
    vec3<T> EndPoint() const { return PointAt(mEndAngle); }
    SBox3 BoundingBox() const;

protected:
    vec3<T> mCenter;
    vec3<T> mMajorAxis;
    vec3<T> mMinorAxis;
    T mMinorRadius;
    T mMajorRadius;
    T mStartAngle;
    T mEndAngle;
    EArcType mArcType;
};

template <class T>
class EllipseImp : public EllipseArcImp<T> {
public:
    using EllipseArcImp<T>::EllipseArcImp;
    bool IsWithinBounds(const vec3<T>&) const override { return true; }
};

}  // namespace VRX::Objects
