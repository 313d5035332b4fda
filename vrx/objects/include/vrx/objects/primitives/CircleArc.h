#pragma once
// CircleArc: a piece of a circle between two angles, open, pie or chord. Its
// geometry lives in an EllipseArcImp with equal radii, which bounds, samples
// and offsets it; the arc keeps its own start and end angle for sampling and
// the queries.

#include "vrx/objects/primitives/Circle.h"
#include "vrx/objects/primitives/EllipseArcImp.h"

namespace VRX::Objects {

template <class T>
class CircleArc : public Curve<T> {
public:
    // Radius 1 about the origin, U = z, V = y, from 0 to pi/2, open.
    CircleArc();
    CircleArc(const vec3<T>& centre, const vec3<T>& start, const vec3<T>& normal, T angle);
    CircleArc(const vec3<T>& centre, const vec3<T>& start, const vec3<T>& normal, T radius, T startAngle,
              T endAngle);
    // From p1 through p2 to p3; collinear points keep the default arc.
    CircleArc(const vec3<T>& p1, const vec3<T>& p2, const vec3<T>& p3);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    SBox3 BoundingBox() const override { return mGeometry.BoundingBox(); }
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<double> GeometryOffset() const override { return mGeometry.GeometryOffset(); }
    using Curve<T>::Fillable;
    // Refused with a message on an open arc.
    void Fillable(bool fillable) override;
    vec3<T> EvaluatePosition(T t) const override;
    vec3<T> EvaluatePosition(T t, int n, ListOfPoints3D<T>& derivatives) const override;

    // The common set-up of the constructors; degenerate input sets nothing.
    void Init(const vec3<T>& centre, const vec3<T>& start, const vec3<T>& normal, T radius, T startAngle,
              T endAngle);
    T Angle() const { return mEndAngle; }
    void Angle(T a) {
        mStartAngle = T(0);
        mEndAngle = a;
    }
    T StartAngle() const { return mStartAngle; }
    void StartAngle(T a) { mStartAngle = a; }
    T EndAngle() const { return mEndAngle; }
    void EndAngle(T a) { mEndAngle = a; }
    EArcType ArcType() const { return mGeometry.ArcType(); }
    void ArcType(EArcType type) { mGeometry.ArcType(type); }
    const vec3<T>& Center() const { return mGeometry.Center(); }
    void Center(const vec3<T>& c) { mGeometry.Center(c); }
    T Radius() const { return mGeometry.MajorRadius(); }
    void Radius(T r) { mGeometry.Radii(r, r); }
    // Re-orients the arc; degenerate input is ignored.
    void Axes(const vec3<T>& normal, const vec3<T>& start);
    vec3<T> Norm() const;
    vec3<T> StartPoint() const;
    vec3<T> EndPoint() const { return mGeometry.EndPoint(); }
    vec3<T> EvaluatePoint(T angle) const { return mGeometry.PointAt(angle); }

    void ClosestPointTo(const vec3<T>& p, vec3<T>& result) const;
    // 0 apart, 1 crossing, 3 the arc inside the circle.
    int Intersect(const Circle<T>& circle) const;
    // Defined with the surface primitives.
    int Intersect(const Sphere<T>& sphere) const;

    const EllipseArcImp<T>& Geometry() const { return mGeometry; }

private:
    EllipseArcImp<T> mGeometry;
    T mStartAngle;
    T mEndAngle;
};

}  // namespace VRX::Objects
