#pragma once
// BSplineCurve: a non-rational B-spline curve over control points with a
// uniform knot vector generated from a knot type; its static Cox-de Boor
// basis functions (arrays indexed from 1) serve the B-spline surfaces too.

#include "vrx/objects/primitives/CurveSegment.h"

namespace VRX::Objects {

template <class T>
class BSplineCurve : public CurveSegment<T> {
public:
    enum EBSplineType : int {
        kOpenUniform = 0,      // clamped: k zeros, 1 .. n - k, then n - k + 1 k times
        kPeriodicUniform = 1,  // x[j] = j - 1
        kPeriodicUniform2 = 2,  // the same knots as 1
    };
    // The most knots (n + k) the basis functions and curves work with; the
    // working storage is sized for it, larger requests are refused.
    static constexpr int kMaxKnots = 72;

    // Degree 3, no control points (a refused curve until a subclass fills it).
    BSplineCurve();
    // Needs degree >= 0, count >= degree + 1, n + k <= 72 and a type 0 to 2.
    BSplineCurve(int degree, const vec3<T>* points, int count, EBSplineType type);
    // Keeps the points as data points and builds count + 2 control points:
    // the first point, the first point plus startTangent / degree, the inner
    // points, the last point minus endTangent / degree and the last point, so
    // an open curve starts and ends at the data ends with those derivatives.
    BSplineCurve(int degree, const vec3<T>* points, int count, EBSplineType type, vec3<T> startTangent,
                 vec3<T> endTangent);
    ~BSplineCurve() override;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    SBox3 BoundingBox() const override;
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<double> GeometryOffset() const override;
    vec3<T> EvaluatePosition(T t) const override { return Position(t); }
    vec3<T> EvaluatePosition(T t, int n, ListOfPoints3D<T>& derivatives) const override;
    vec3<T>* GetControlPoints() const override { return this->mControlPoints; }
    int GetNumberControlPoints() const override { return this->mNumberControlPoints; }

    virtual vec3<T> Position(T t) const;
    virtual vec3<T> PositionD(T t) const;
    virtual vec3<T> PositionDD(T t) const;
    // Always (0, 0, 0).
    virtual vec3<T> PositionDDD(T t) const;
    virtual vec3<T> Tangent(T t) const { return PositionD(t); }
    virtual vec3<T> Normal(T t) const;
    virtual T Curvature(T t) const;
    virtual vec3<T> Binormal(T t) const;

    EBSplineType Type() const { return mType; }
    const T* Knots() const { return mKnots; }
    const vec3<T>* DataPoints() const { return mDataPoints; }
    int NumberDataPoints() const { return mNumberDataPoints; }

    // Fills x[1 .. n + k] by this curve's type; nothing for another type.
    void Knot(int n, int k, T* x) const;
    // The n basis values of order k at t into out[1 .. n]. Nothing is written
    // for null arrays, n < 1, k < 1 or n + k > 72.
    static void Basis(int k, T t, int n, const T* x, T* out);
    // Values and first and second derivatives; each output filled (entries 0
    // to n + k - 1) only when not null and its capacity is at least n + k + 1.
    static void Basis(int k, T t, int n, const T* x, T* out, unsigned int outCapacity, T* d1,
                      unsigned int d1Capacity, T* d2, unsigned int d2Capacity);

protected:
    // Allocates and generates the knots for the current count and order;
    // marks the curve refused when the shape does not fit.
    bool BuildKnots();
    // The sum of w[j] * P[j - 1] over j = 1 .. n.
    vec3<T> Combine(const T* w) const;

    EBSplineType mType;
    T* mKnots;
    vec3<T>* mDataPoints;
    int mNumberDataPoints;
};

extern template class BSplineCurve<float>;
extern template class BSplineCurve<double>;

}  // namespace VRX::Objects
