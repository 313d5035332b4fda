#pragma once
// BezierCurve: the Bezier curve of degree n over n + 1 control points,
// evaluated with the Bernstein basis, bounded by its control points and
// sampled into a line strip.

#include "vrx/objects/primitives/CurveSegment.h"

namespace VRX::Objects {

template <class T>
class BezierCurve : public CurveSegment<T> {
public:
    // Degree 0 to 32 with degree + 1 points; any other degree (or null
    // points) gives a refused curve.
    BezierCurve(int degree, const vec3<T>* points);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    SBox3 BoundingBox() const override;
    // counts[0] samples evenly over the interval as a line strip (the last
    // one snapped to 1 when within 5e-6 of it).
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<double> GeometryOffset() const override;
    vec3<T> EvaluatePosition(T t) const override { return Position(t); }
    vec3<T> EvaluatePosition(T t, int n, ListOfPoints3D<T>& derivatives) const override;

    // Position and derivatives: (0, 0, 0) outside the parameter interval.
    virtual vec3<T> Position(T t) const;
    virtual vec3<T> PositionD(T t) const;
    virtual vec3<T> PositionDD(T t) const;
    // Always (0, 0, 0).
    virtual vec3<T> PositionDDD(T t) const;
    virtual vec3<T> Tangent(T t) const { return PositionD(t); }
    virtual vec3<T> Normal(T t) const;
    // |C' x C''| / |C'|^3; 0 where the first derivative vanishes.
    virtual T Curvature(T t) const;
    virtual vec3<T> Binormal(T t) const;
    // Does nothing; the output is not written.
    void ClosestPointTo(const vec3<T>& point, vec3<T>& closest) const;

private:
    bool InInterval(T t) const;
};

extern template class BezierCurve<float>;
extern template class BezierCurve<double>;

}  // namespace VRX::Objects
