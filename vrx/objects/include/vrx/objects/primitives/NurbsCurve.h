#pragma once
// NurbsCurve: a non-uniform rational B-spline curve (degree, knots, control
// points, optional weights; open or periodic) that finds the span of a
// parameter, evaluates positions and derivatives through its span evaluator
// (de Boor, power basis or forward differences), bounds itself by its
// control points and samples itself adaptively to a chord tolerance taken
// from its size and the level of detail. A second constructor interpolates
// points with a C2 cubic. PointOnCurve binds a curve and a parameter and
// caches the position and first three derivatives with an evaluator of its
// own. The curve's current evaluator is a cache changed by const
// evaluation: one curve must not be evaluated from two threads at once.

#include "vrx/objects/primitives/Curve.h"
#include "vrx/objects/primitives/NmList.h"
#include "vrx/objects/primitives/NurbsCurveUtils.h"

namespace VRX::Objects {

enum KnotParameterization : int {
    kChordLength = 0,
    kCentripetal = 1,
    kUniform = 2,
};

template <class T>
class GeomTol {
public:
    GeomTol() = default;
    T EqualPoint() const { return mEqualPoint; }
    T EqualVector() const { return mEqualVector; }
    void SetEqualPoint(T v) { mEqualPoint = v; }
    void SetEqualVector(T v) { mEqualVector = v; }

private:
    T mEqualPoint = static_cast<T>(1e-10);
    T mEqualVector = static_cast<T>(1e-12);
};

template <class T>
class PointOnCurveData {
public:
    PointOnCurveData() = default;
    vec3<T> Point() const { return mPoint; }
    void SetPoint(const vec3<T>& p);
    // k from 1 to 3; other orders answer zero and store nothing.
    vec3<T> Deriv(int k) const { return k >= 1 && k <= 3 ? mDerivs[k] : vec3<T>{}; }
    void SetDeriv(int k, const vec3<T>& v);
    bool PointIsComputed() const { return (mComputed & 1u) != 0; }
    bool DerivIsComputed(int k) const { return k >= 1 && k <= 3 && (mComputed & (1u << k)) != 0; }

    T mParameter = T(0);
    EvalDataNurbCrv<T>* mEvaluator = nullptr;
    vec3<T> mPoint{};
    vec3<T> mDerivs[4]{};
    unsigned short mComputed = 0;
};

template <class T>
class PointOnCurve;

template <class T>
class NurbsCurve : public Curve<T> {
public:
    // The largest degree served: the power basis keeps exact 64-bit powers.
    static constexpr int kMaxDegree = EvalDataNurbCrv<T>::kMaxPowerOrder - 1;

    // Degree p, n control points, m knots. Periodic when m is n + 1 or n.
    // A curve whose data do not fit (degree 1 to 15, counts of the open or
    // periodic shape, non-decreasing finite knots with a non-empty domain,
    // finite points, positive finite weights) is refused: it evaluates to
    // (0, 0, 0), has the empty box and samples nothing.
    NurbsCurve(int degree, int n, const vec3<T>* points, int m, const T* knots, bool rational, const T* weights,
               T tolerance);
    // The C2 cubic through n >= 2 points with optional end tangents; refused
    // for fewer points or a repeated parameter value.
    NurbsCurve(int n, const vec3<T>* points, KnotParameterization spacing, const vec3<T>* startTangent,
               const vec3<T>* endTangent, T tolerance);
    NurbsCurve(const NurbsCurve&) = delete;
    NurbsCurve& operator=(const NurbsCurve&) = delete;
    ~NurbsCurve() override;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    bool IsValid() const { return mValid; }
    int Degree() const { return mDegree; }
    int Order() const { return mDegree + 1; }
    bool IsRational() const { return mRational; }
    bool IsPeriodic() const { return mPeriodic; }
    int NumControlPoints() const { return mNumControlPoints; }
    int NumKnots() const { return mNumKnots; }
    const vec3<T>* ControlPoints() const { return mControlPoints; }
    const T* Knots() const { return mKnots; }
    const T* Weights() const { return mWeights; }
    bool MultiEvalMode() const { return mMultiEvalMode; }
    T StartParameter() const { return this->mInterval.Lower(); }
    T EndParameter() const { return this->mInterval.Upper(); }
    void setNaturalInterval();
    static GeomTol<T> tolerance() { return mTol; }

    vec3<T> EvaluatePosition(T t) const override { return EvaluatePosition(t, static_cast<T*>(nullptr)); }
    virtual vec3<T> EvaluatePosition(T t, T* w) const;
    // Derivatives of orders 1 to n (n cut to 0 to 3).
    vec3<T> EvaluatePosition(T t, int n, ListOfPoints3D<T>& d) const override;
    vec3<T> EvalPntDerivInPowerBasis(T t, int n, vec3<T>* d, T* w) const;
    vec3<T> EvalPntInForwardDiffBasis(T t) const;
    // The k-th derivative (0: position, up to 3) at d's parameter with d's
    // own evaluator.
    void Evaluate(int k, PointOnCurveData<T>& d) const;
    T IntervalParam(T t) const;
    T BringParamToBounds(T t) const;
    SBox3 BoundingBox() const override;
    bool IsEqualTo(const NurbsCurve& other, GeomTol<T>& tol) const;

    void SetCurrentData(T t) const;
    void SetCurrentData(T t, EvalDataNurbCrv<T>& e) const;
    void SetCurrentDataLeft(T t, EvalDataNurbCrv<T>& e) const;
    int GetIntervalIndex(int lo, T t, ParamInterval<T>& out) const;
    void SetCurrentStorage() const;
    void ResetCurrentStorage();
    void FreeCurrentStorage();
    void SetMultiEvalMode(bool on);
    int MultiplicityAt(int i) const;
    bool IsClamped() const;
    EvalDataNurbCrv<T>* CurrentEvaluator() const { return mEvaluator; }

    // Adaptive sampling of the current interval as a line strip of the
    // curve's own coordinates (no geometry offset). A null context counts
    // as level 15.
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    void GetSamplePoints(T t0, T t1, T tol, PointOnCurve<T>& poc, IVertexBufferBuilder* vb) const;

    static GeomTol<T> mTol;

private:
    NurbsCurve(int degree, bool rational, T tolerance);
    EvalDataNurbCrv<T>* NewEvaluator() const;
    bool SpanValid(const EvalDataNurbCrv<T>* e, T u) const;
    int FindSpan(T t, int lo, int hi) const;
    void EnsureSpan(T u, bool forwardDiff = false) const;
    bool Validate(const vec3<T>* points, const T* weights, int n) const;
    T WrapParam(T t) const;
    void Interpolate(int n, const vec3<T>* q, KnotParameterization spacing, const vec3<T>* d0, const vec3<T>* d1);

    int mDegree;
    bool mRational;
    bool mPeriodic;
    vec3<T>* mControlPoints;
    int mNumControlPoints;
    T* mKnots;
    int mNumKnots;
    T* mWeights;
    bool mMultiEvalMode;
    mutable EvalDataNurbCrv<T>* mEvaluator;
    T mKnotTolerance;
    bool mValid;
};

template <class T>
class PointOnCurve {
public:
    PointOnCurve() = default;
    explicit PointOnCurve(const NurbsCurve<T>& c) : mCurve(&c) {}
    PointOnCurve(const NurbsCurve<T>& c, T t) : mCurve(&c) { mData.mParameter = t; }
    PointOnCurve(const PointOnCurve& o);
    PointOnCurve& operator=(const PointOnCurve& o);
    ~PointOnCurve() { DeleteEvalData(); }

    void DeleteEvalData();
    void SetCurve(const NurbsCurve<T>& c);
    void SetParameter(T t);
    void ResetComputedData();
    const NurbsCurve<T>* Curve() const { return mCurve; }
    T Parameter() const { return mData.mParameter; }
    // Without a curve these answer zero vectors.
    vec3<T> Point() const;
    vec3<T> Point(T t);
    vec3<T> Point(const NurbsCurve<T>& c, T t);
    vec3<T> Deriv(int k) const;
    vec3<T> Deriv(int k, T t);
    vec3<T> Deriv(int k, const NurbsCurve<T>& c, T t);
    void SetPoint(T t, const vec3<T>& p);
    bool IsSingular() const;
    bool Curvature(T& k) const;
    bool Curvature(T t, T& k);
    bool Curvature(T& k, vec3<T>& v) const;
    bool Curvature(T t, T& k, vec3<T>& v);
    bool IsEqualTo(const PointOnCurve& other) const;
    const PointOnCurveData<T>& Data() const { return mData; }

private:
    const NurbsCurve<T>* mCurve = nullptr;
    mutable PointOnCurveData<T> mData;
};

// Subdivides between list nodes a and b (parameter, x, y, z) until the
// piece is flat to tol at three interior parameters, at most 20 levels deep.
template <class T>
void approximate(PointOnCurve<T>& poc, NmList<T>& list, int a, int b, T tol, int& depth);

extern template class NurbsCurve<float>;
extern template class NurbsCurve<double>;
extern template class PointOnCurve<float>;
extern template class PointOnCurve<double>;

}  // namespace VRX::Objects
