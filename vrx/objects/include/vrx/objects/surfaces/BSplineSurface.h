#pragma once
// Polynomial patches: BSplineSurface (tensor-product B-spline over a U-major
// control net with knot vectors made from a knot kind) and BezierSurface
// (tensor-product Bezier on the unit square). Both sample as a triangle grid
// of U rows and V columns in every tessellate mode. Shapes the bases cannot
// evaluate (orders below 1, counts below the order, more knots than the basis
// routine holds, unknown knot kinds, missing points) are refused at
// construction: such a patch evaluates to zero and samples nothing.

#include <vector>

#include "vrx/objects/primitives/BSplineCurve.h"
#include "vrx/objects/surfaces/Surface.h"

namespace VRX::Objects {

template <class T>
class BSplineSurface : public SurfacePatch<T> {
public:
    using EBSplineType = typename BSplineCurve<T>::EBSplineType;
    BSplineSurface();
    BSplineSurface(int uDegree, int vDegree, vec3<T>* points, int uCount, int vCount, EBSplineType kind);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    SBox3 BoundingBox() const override;
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    // The centre of the control-point box.
    vec3<double> GeometryOffset() const override;
    void GetSampleCurves(ListOfCurves<T>&, int) const override {}
    vec3<T> EvaluatePosition(const vec2<T>& uv) const override { return Position(uv.x, uv.y); }
    vec3<T> EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const override;
    vec3<T> Position(T u, T v) const override;
    vec3<T> DU(T u, T v) const override;
    vec3<T> DV(T u, T v) const override;
    // Second derivatives are not computed: (u, v, 0).
    vec3<T> DUU(T u, T v) const override { return {u, v, T(0)}; }
    vec3<T> DUV(T u, T v) const override { return {u, v, T(0)}; }
    vec3<T> DVV(T u, T v) const override { return {u, v, T(0)}; }

    bool IsValid() const { return mValid; }
    int UCount() const { return mUCount; }
    int VCount() const { return mVCount; }
    const std::vector<T>& UKnots() const { return mUKnots; }
    const std::vector<T>& VKnots() const { return mVKnots; }
    const std::vector<vec3<T>>& ControlPoints() const { return mPoints; }

protected:
    // Fills x[1 .. n + k] (x[0] = 0) by the patch's knot kind.
    void Knot(int n, int k, T* x) const;
    // Stores degrees, orders, counts and kind; false (refused) for shapes the
    // basis cannot evaluate.
    bool SetShape(int uDegree, int vDegree, int uCount, int vCount, int kind);
    // Basis values and first derivatives of one direction at t (1-based).
    void DirectionBasis(bool u, T t, std::vector<T>& n, std::vector<T>& d) const;
    // Sum of the net against the bases: 0 the position, 1 the U and 2 the V
    // derivative.
    vec3<T> Sum(T u, T v, int which) const;
    // The start, step and end value of sampling one direction with n samples.
    void SampleRange(bool u, int n, T& start, T& step, T& end) const;

    bool mValid;
    std::vector<vec3<T>> mPoints;
    int mUCount, mVCount, mPointCount;
    int mUDegree, mVDegree, mUOrder, mVOrder;
    int mKind;
    std::vector<T> mUKnots, mVKnots;
};

template <class T>
class BezierSurface : public SurfacePatch<T> {
public:
    BezierSurface();
    // Degrees 0 to 32; others refuse the patch.
    BezierSurface(int uDegree, int vDegree, vec3<T>* points);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    SBox3 BoundingBox() const override;
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    // The first control point.
    vec3<double> GeometryOffset() const override;
    void GetSampleCurves(ListOfCurves<T>&, int) const override {}
    vec3<T> EvaluatePosition(const vec2<T>& uv) const override { return Position(uv.x, uv.y); }
    vec3<T> EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const override;
    vec3<T> Position(T u, T v) const override;
    vec3<T> DU(T u, T v) const override;
    vec3<T> DV(T u, T v) const override;
    vec3<T> DUU(T, T) const override { return {}; }
    vec3<T> DUV(T, T) const override { return {}; }
    vec3<T> DVV(T, T) const override { return {}; }

    bool IsValid() const { return mValid; }

private:
    const vec3<T>& P(int i, int j) const { return mPoints[i * (mVDegree + 1) + j]; }

    bool mValid;
    ListOfPoints3D<T> mPoints;
    int mUDegree, mVDegree;
};

template <class T>
class RationalBSplineSurface : public BSplineSurface<T> {
public:
    using EBSplineType = typename BSplineSurface<T>::EBSplineType;
    RationalBSplineSurface();
    // Null weights are all 1; weights must be positive and finite.
    RationalBSplineSurface(int uDegree, int vDegree, vec3<T>* points, T* weights, int uCount, int vCount,
                           EBSplineType kind);
    // (x, y, z, w): the point (x, y, z), not divided by w, and the weight w.
    RationalBSplineSurface(int uDegree, int vDegree, vec4<T>* points, int uCount, int vCount, EBSplineType kind);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<T> EvaluatePosition(const vec2<T>& uv) const override { return Position(uv.x, uv.y); }
    vec3<T> EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const override;
    vec3<T> Position(T u, T v) const override;
    vec3<T> DU(T u, T v) const override;
    vec3<T> DV(T u, T v) const override;
    // S = sum of N_i M_j w_ij over the non-zero terms (1-based bases).
    virtual T SumRationalBasis(const T* weights, const T* uBasis, const T* vBasis, int uCount, int vCount) const;

    const std::vector<T>& Weights() const { return mWeights; }

protected:
    // Refuses weights that are not positive and finite.
    bool CheckWeights();
    // The rational curve derivatives of one direction (the first count
    // weights as curve weights).
    void RationalDerivative(bool u, const std::vector<T>& n, const std::vector<T>& d, std::vector<T>& r) const;

    std::vector<T> mWeights;
};

template <class T>
class NurbsSurface : public RationalBSplineSurface<T> {
public:
    using EBSplineType = typename BSplineSurface<T>::EBSplineType;
    NurbsSurface();
    // Knot counts must be count + order; a rational patch needs positive,
    // finite weights. Other input refuses the patch.
    NurbsSurface(int uDegree, int vDegree, int uCount, int vCount, vec3<T>* points, int uKnotCount, int vKnotCount,
                 T* uKnots, T* vKnots, bool rational, T* weights, EBSplineType kind);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<T> EvaluatePosition(const vec2<T>& uv) const override { return Position(uv.x, uv.y); }
    vec3<T> EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const override;
    vec3<T> Position(T u, T v) const override;
    vec3<T> DU(T u, T v) const override;
    vec3<T> DV(T u, T v) const override;

    bool IsRational() const { return mRational; }

private:
    bool mRational;
};

}  // namespace VRX::Objects
