#pragma once
// RationalBSplineCurve: a B-spline curve with one weight per control point;
// its static rational basis serves the rational B-spline surfaces.

#include "vrx/objects/primitives/BSplineCurve.h"

namespace VRX::Objects {

template <class T>
class RationalBSplineCurve : public BSplineCurve<T> {
public:
    using typename BSplineCurve<T>::EBSplineType;

    RationalBSplineCurve(int degree, const vec3<T>* points, const T* weights, int count, EBSplineType type);
    // Every weight 1.
    RationalBSplineCurve(int degree, const vec3<T>* points, int count, EBSplineType type);
    ~RationalBSplineCurve() override;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<T> EvaluatePosition(T t) const override { return Position(t); }
    // Appends only the first derivative.
    vec3<T> EvaluatePosition(T t, int n, ListOfPoints3D<T>& derivatives) const override;
    vec3<T> Position(T t) const override;
    vec3<T> PositionD(T t) const override;
    // The rational second derivative by the quotient rule.
    vec3<T> PositionDD(T t) const override;
    // Regenerates the knots from the count, order and type.
    virtual void Initialize();

    // Copies the first count weights when count <= n; otherwise nothing.
    void SetPointsWeight(const T* weights, int count);
    const T* Weights() const { return mWeights; }

    // Rational values r[1 .. n] for the weights h[0 .. n - 1]; all 0 when the
    // weighted sum is 0. Nothing for bad sizes or null arrays.
    static void RationalBasis(int k, T t, int n, const T* x, const T* h, T* r);
    // First derivatives dr[1 .. n] of the rational basis from the basis values
    // and their derivatives; 0 when the weighted sum is 0.
    static void RationalBasis(int n, const T* h, const T* basis, const T* d1, T* dr, T* unused);
    // The same at the parameter t.
    static void RationalBasis(int k, T t, int n, const T* x, const T* h, T* dr, T* unused);

private:
    T* mWeights;
};

extern template class RationalBSplineCurve<float>;
extern template class RationalBSplineCurve<double>;

}  // namespace VRX::Objects
