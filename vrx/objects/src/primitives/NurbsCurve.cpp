// NURBS curves, points on curves and adaptive sampling.

#include "vrx/objects/primitives/NurbsCurve.h"

#include <cmath>
#include <new>

#include "CurveMath.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects {

using namespace Prim;

VRX_PRIMITIVE_IDENTITY(NurbsCurve, Curve<T>, L"NurbsCurve<float>", L"NurbsCurve<double>")

template <class T>
GeomTol<T> NurbsCurve<T>::mTol;

namespace {

template <class T>
bool Finite(const vec3<T>& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

template <class T>
T Length(const vec3<T>& v) {
    return static_cast<T>(std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z));
}

}  // namespace

template <class T>
void PointOnCurveData<T>::SetPoint(const vec3<T>& p) {
    mPoint = p;
    mComputed |= 1u;
    if (mEvaluator) mEvaluator->mComputed |= 1u;
}

template <class T>
void PointOnCurveData<T>::SetDeriv(int k, const vec3<T>& v) {
    if (k < 1 || k > 3) return;
    mDerivs[k] = v;
    mComputed |= static_cast<unsigned short>(1u << k);
    if (mEvaluator) mEvaluator->mComputed |= static_cast<unsigned short>(1u << k);
}

// ---- Construction ---------------------------------------------------------

// The empty, refused state both constructors start from.
template <class T>
NurbsCurve<T>::NurbsCurve(int degree, bool rational, T tolerance)
    : mDegree(degree),
      mRational(rational),
      mPeriodic(false),
      mControlPoints(nullptr),
      mNumControlPoints(0),
      mKnots(nullptr),
      mNumKnots(0),
      mWeights(nullptr),
      mMultiEvalMode(false),
      mEvaluator(nullptr),
      mKnotTolerance(tolerance),
      mValid(false) {}

template <class T>
NurbsCurve<T>::NurbsCurve(int degree, int n, const vec3<T>* points, int m, const T* knots, bool rational,
                          const T* weights, T tolerance)
    : NurbsCurve(degree, rational, tolerance) {
    mPeriodic = m == n + 1 || m == n;
    const int stored = mPeriodic ? m : n;
    if (!points || !knots || (rational && !weights) || degree < 1 || degree > kMaxDegree || n < degree + 1 || m < 2)
        return;
    if (!mPeriodic && m != n + degree + 1) return;
    if (mPeriodic && m - 1 < degree + 1) return;
    for (int i = 0; i < m; ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) return;
    if (!Validate(points, weights, n)) return;
    // Allocation failure propagates (std::bad_alloc) after the members
    // built so far are released by the destructor of the caller's new.
    try {
        mControlPoints = new vec3<T>[stored];
        mKnots = new T[m];
        if (rational) mWeights = new T[stored];
    } catch (...) {
        delete[] mControlPoints;
        delete[] mKnots;
        delete[] mWeights;
        mControlPoints = nullptr;
        mKnots = nullptr;
        mWeights = nullptr;
        throw;
    }
    // A periodic curve given one knot more than points stores m points: the
    // extra one copies point 0 (evaluation never reads it).
    for (int i = 0; i < stored; ++i) mControlPoints[i] = points[i < n ? i : 0];
    for (int i = 0; i < m; ++i) mKnots[i] = knots[i];
    if (rational) {
        for (int i = 0; i < stored; ++i) mWeights[i] = weights[i < n ? i : 0];
        for (int i = 0; i < stored; ++i) mControlPoints[i] = Mul(mControlPoints[i], mWeights[i]);
    }
    mNumControlPoints = stored;
    mNumKnots = m;
    mValid = true;
    setNaturalInterval();
    if (!(this->mInterval.Lower() < this->mInterval.Upper())) mValid = false;
}

template <class T>
bool NurbsCurve<T>::Validate(const vec3<T>* points, const T* weights, int n) const {
    for (int i = 0; i < n; ++i) {
        if (!Finite(points[i])) return false;
        if (mRational && !(std::isfinite(weights[i]) && weights[i] > T(0))) return false;
    }
    return true;
}

template <class T>
NurbsCurve<T>::~NurbsCurve() {
    delete[] mControlPoints;
    delete[] mKnots;
    delete[] mWeights;
    delete mEvaluator;
}

template <class T>
void NurbsCurve<T>::setNaturalInterval() {
    if (!mKnots || mNumKnots < 1) return;
    const int m = mNumKnots, p = mDegree;
    T a, b;
    if (mPeriodic || p < 0) {
        a = mKnots[0];
        b = mKnots[m - 1];
    } else {
        a = mKnots[p];
        b = mKnots[m - 1 - p];
    }
    this->mInterval = ParamInterval<T>(a, b);
}

// ---- Parameters and spans -------------------------------------------------

// The periodic wrap in one step: the number of whole periods is computed at
// once, so huge parameters and L = 0 end; NaN stays as it is.
template <class T>
T NurbsCurve<T>::WrapParam(T t) const {
    if (!mPeriodic) return t;
    const double a = this->mInterval.Lower(), b = this->mInterval.Upper();
    const double L = double(T(b - a));
    const double hi = std::fabs(b) * 5.0 * 1e-14 + b;
    const double lo = a - std::fabs(a) * 5.0 * 1e-14;
    if (!(L > 0.0) || !std::isfinite(double(t))) return t;
    double v = t;
    if (v > hi) {
        const double steps = std::ceil((v - hi) / L);
        v -= steps * L;
        if (v > hi) v -= L;
    } else if (v < lo) {
        const double steps = std::ceil((lo - v) / L);
        v += steps * L;
        if (v < lo) v += L;
    } else {
        return t;
    }
    return static_cast<T>(v);
}

template <class T>
T NurbsCurve<T>::BringParamToBounds(T t) const {
    return WrapParam(t);
}

template <class T>
T NurbsCurve<T>::IntervalParam(T t) const {
    if (!mKnots) return t;
    const int m = mNumKnots, p = mDegree;
    const bool whole = mPeriodic || p < 0;
    const T b0 = whole ? mKnots[0] : mKnots[p];
    const T c0 = whole ? mKnots[m - 1] : mKnots[m - 1 - p];
    const T half = (c0 - b0) / T(2);
    const T small = static_cast<T>(sizeof(T) == sizeof(float) ? double(1e-8f) : 1e-8);
    const T eps = half < small ? half : small;
    if (t < b0) {
        const T u = b0 + eps;
        if (u != b0) return u;
        for (int i = (whole ? 0 : p) + 1; i < m; ++i)
            if (mKnots[i] != b0) return (b0 + mKnots[i]) / T(2);
        return u;
    }
    if (t >= c0) {
        const T u = c0 - eps;
        if (u != c0) return u;
        for (int i = (whole ? m - 1 : m - 1 - p) - 1; i >= 0; --i)
            if (mKnots[i] != c0) return (c0 + mKnots[i]) / T(2);
        return u;
    }
    return t;
}

template <class T>
int NurbsCurve<T>::FindSpan(T t, int lo, int hi) const {
    if (hi < lo) hi = lo;
    if (!(t >= mKnots[lo])) return lo;
    if (t >= mKnots[hi + 1]) return hi;
    int a = lo, b = hi + 1;  // knots[a] <= t < knots[b]
    while (b - a > 1) {
        const int mid = (a + b) / 2;
        if (mKnots[mid] <= t)
            a = mid;
        else
            b = mid;
    }
    return a;
}

template <class T>
EvalDataNurbCrv<T>* NurbsCurve<T>::NewEvaluator() const {
    return new EvalDataNurbCrv<T>(mRational ? 4 : 3, mDegree + 1, mPeriodic, mRational);
}

template <class T>
bool NurbsCurve<T>::SpanValid(const EvalDataNurbCrv<T>* e, T u) const {
    return e && e->mCurrentInterval >= 0 && e->mSpanStart <= u && u < e->mSpanEnd;
}

template <class T>
void NurbsCurve<T>::SetCurrentData(T t) const {
    if (!mValid) return;
    if (!mEvaluator) mEvaluator = NewEvaluator();
    SetCurrentData(t, *mEvaluator);
}

template <class T>
void NurbsCurve<T>::SetCurrentData(T t, EvalDataNurbCrv<T>& e) const {
    if (!mValid) return;
    t = WrapParam(t);
    const int m = mNumKnots, p = mDegree;
    const int i = mPeriodic ? FindSpan(t, 0, m - 2) : FindSpan(t, p, m - p - 2);
    e.mSpanStart = mKnots[i];
    e.mSpanEnd = mKnots[i + 1];
    e.SetCurrentInterval(i);
    e.SetNurbCurrentData(mKnots, &mControlPoints[0].x, mWeights, i - p, m - 1);
}

template <class T>
void NurbsCurve<T>::SetCurrentDataLeft(T t, EvalDataNurbCrv<T>& e) const {
    if (!mValid) return;
    t = WrapParam(t);
    const int m = mNumKnots, p = mDegree;
    const int lo = mPeriodic ? 0 : p;
    int i = mPeriodic ? FindSpan(t, 0, m - 2) : FindSpan(t, p, m - p - 2);
    const int mult = MultiplicityAt(i);
    // Only move left onto a span the evaluator can load. The bounds recorded
    // are those of the span loaded, so later evaluations through e that test
    // them never read the wrong control points.
    if (std::fabs(mKnots[i] - t) < mKnotTolerance && mult > 0 && i >= mult && i - mult >= lo) i -= mult;
    e.mSpanStart = mKnots[i];
    e.mSpanEnd = mKnots[i + 1];
    e.SetCurrentInterval(i);
    e.SetNurbCurrentData(mKnots, &mControlPoints[0].x, mWeights, i - p, m - 1);
}

template <class T>
int NurbsCurve<T>::GetIntervalIndex(int lo, T t, ParamInterval<T>& out) const {
    if (!mValid) return -1;
    const int m = mNumKnots;
    int a = lo - 1, b = m - lo < m - 2 ? m - lo : m - 2;
    if (a < 0) a = 0;
    if (b < a) b = a;
    if (b > m - 2) b = m - 2;
    const int i = FindSpan(t, a, b);
    out = ParamInterval<T>(mKnots[i], mKnots[i + 1]);
    return i;
}

template <class T>
void NurbsCurve<T>::SetCurrentStorage() const {
    delete mEvaluator;
    mEvaluator = mValid ? NewEvaluator() : nullptr;
}

template <class T>
void NurbsCurve<T>::ResetCurrentStorage() {
    if (mEvaluator && mEvaluator->mOrder == mDegree + 1 && mEvaluator->mDimension == 3 && !mRational) {
        mEvaluator->mCurrentInterval = -1;
        return;
    }
    SetCurrentStorage();
}

template <class T>
void NurbsCurve<T>::FreeCurrentStorage() {
    delete mEvaluator;
    mEvaluator = nullptr;
}

template <class T>
void NurbsCurve<T>::SetMultiEvalMode(bool on) {
    if (on != mMultiEvalMode) ResetCurrentStorage();
    mMultiEvalMode = on;
}

template <class T>
int NurbsCurve<T>::MultiplicityAt(int i) const {
    if (!mKnots || i < 0 || i >= mNumKnots || !(mKnotTolerance > T(0))) return 0;
    const T v = mKnots[i];
    int count = 0;
    for (int j = i; j < mNumKnots && std::fabs(mKnots[j] - v) < mKnotTolerance; ++j) ++count;
    for (int j = i - 1; j >= 0 && std::fabs(mKnots[j] - v) < mKnotTolerance; --j) ++count;
    return count;
}

template <class T>
bool NurbsCurve<T>::IsClamped() const {
    if (!mKnots || mNumKnots < 2 * mDegree + 2) return false;
    return MultiplicityAt(0) > mDegree && MultiplicityAt(mNumKnots - 1) > mDegree;
}

// ---- Evaluation -----------------------------------------------------------

// Forward differencing overwrites control points in the loaded span, so
// every other form of evaluation reloads the span after it.
template <class T>
void NurbsCurve<T>::EnsureSpan(T u, bool forwardDiff) const {
    if (!SpanValid(mEvaluator, u) || (!forwardDiff && mEvaluator->mForwardDiffValid)) SetCurrentData(u);
}

template <class T>
vec3<T> NurbsCurve<T>::EvaluatePosition(T t, T* w) const {
    if (!mValid) return {};
    t = WrapParam(t);
    const T u = IntervalParam(t);
    EnsureSpan(u);
    if (u != t || mMultiEvalMode) return EvalPntDerivInPowerBasis(t, 0, nullptr, w);
    T p[3] = {};
    mEvaluator->DeBoorEvalPointFromColumn(0, t);
    mEvaluator->GetDeBoorPoint(p, w);
    return {p[0], p[1], p[2]};
}

template <class T>
vec3<T> NurbsCurve<T>::EvalPntDerivInPowerBasis(T t, int n, vec3<T>* d, T* w) const {
    if (!mValid) return {};
    if (n > 3) n = 3;
    if (n < 0 || !d) n = 0;
    t = WrapParam(t);
    const T u = IntervalParam(t);
    EnsureSpan(u);
    if (!mEvaluator->mPowerBasisValid) mEvaluator->EvalPowerBasis(u);
    T p[3] = {}, ders[9] = {};
    mEvaluator->EvalPntDerivInPowerBasis(t, n, p, ders, mRational, w);
    for (int q = 0; q < n; ++q) d[q] = {ders[3 * q], ders[3 * q + 1], ders[3 * q + 2]};
    return {p[0], p[1], p[2]};
}

template <class T>
vec3<T> NurbsCurve<T>::EvaluatePosition(T t, int n, ListOfPoints3D<T>& d) const {
    d.Clear();
    if (!mValid) return {};
    if (n > 3) n = 3;
    if (n < 0) n = 0;
    vec3<T> buffer[3] = {};
    const vec3<T> p = EvalPntDerivInPowerBasis(WrapParam(t), n, buffer, nullptr);
    for (int q = 0; q < n; ++q) d.Append(buffer[q]);
    return p;
}

template <class T>
vec3<T> NurbsCurve<T>::EvalPntInForwardDiffBasis(T t) const {
    if (!mValid) return {};
    t = WrapParam(t);
    const T u = IntervalParam(t);
    EnsureSpan(u, true);
    if (!mEvaluator->mForwardDiffValid) mEvaluator->EvalForwardDiffBasis(u);
    mEvaluator->EvalForwardDiffsAtOrigin((t - mEvaluator->mOrigin) / static_cast<T>(mDegree));
    T p[4] = {};
    mEvaluator->EvalPntInForwardDiffBasis(mDegree, p, mRational);
    return {p[0], p[1], p[2]};
}

template <class T>
void NurbsCurve<T>::Evaluate(int k, PointOnCurveData<T>& d) const {
    if (!mValid || k < 0 || k > 3) return;
    const T t = WrapParam(d.mParameter);
    if (!d.mEvaluator) d.mEvaluator = NewEvaluator();
    const T u = IntervalParam(t);
    if (!SpanValid(d.mEvaluator, u)) SetCurrentData(u, *d.mEvaluator);
    if (!d.mEvaluator->mPowerBasisValid) d.mEvaluator->EvalPowerBasis(u);
    T v[3] = {};
    d.mEvaluator->PowerBasisEvaluator(k, t, v);
    if (k == 0)
        d.SetPoint({v[0], v[1], v[2]});
    else
        d.SetDeriv(k, {v[0], v[1], v[2]});
}

template <class T>
SBox3 NurbsCurve<T>::BoundingBox() const {
    SBox3 box;
    if (!mValid) return box;
    for (int i = 0; i < mNumControlPoints; ++i) {
        vec3<T> p = mControlPoints[i];
        if (mRational) {
            const T w = mWeights[i] == T(0) ? T(1) : mWeights[i];
            p = Mul(p, T(1) / w);
        }
        box.IncludePoints(1, &p);
    }
    return box;
}

template <class T>
bool NurbsCurve<T>::IsEqualTo(const NurbsCurve& other, GeomTol<T>& tol) const {
    if (mDegree != other.mDegree || mRational != other.mRational || mNumControlPoints != other.mNumControlPoints ||
        mNumKnots != other.mNumKnots)
        return false;
    for (int i = 0; i < mNumControlPoints; ++i) {
        if (Length(Sub(mControlPoints[i], other.mControlPoints[i])) > tol.EqualPoint()) return false;
        if (mRational && std::fabs(mWeights[i] - other.mWeights[i]) > tol.EqualPoint()) return false;
    }
    return true;
}

// ---- Adaptive sampling ----------------------------------------------------

template <class T>
bool NurbsCurve<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder*, ListOfInts&,
                                 APrimitiveContext* context) const {
    if (!mValid || !vb) return false;
    auto* self = const_cast<NurbsCurve*>(this);
    self->SetMultiEvalMode(true);
    self->ResetCurrentStorage();
    const T t0 = this->mInterval.Lower(), t1 = this->mInterval.Upper();
    const SBox3 box = BoundingBox();
    T tol = static_cast<T>(box.LengthByAxis(box.LongestAxis())) * static_cast<T>(5e-4);
    const int lod = context ? context->GeomLOD() : 15;
    if (lod >= 12)
        tol *= T(0.25);
    else if (lod >= 8)
        tol *= T(0.5);
    else if (lod <= 3)
        tol *= T(2);
    const T floor = static_cast<T>(1e-6);
    if (!(tol > floor)) tol = floor;
    PointOnCurve<T> poc;
    GetSamplePoints(t0, t1, tol, poc, vb);
    return true;
}

template <class T>
void NurbsCurve<T>::GetSamplePoints(T t0, T t1, T tol, PointOnCurve<T>& poc, IVertexBufferBuilder* vb) const {
    if (!mValid || !vb) return;
    poc.SetCurve(*this);
    NmList<T> list(4);
    auto node = [&](T t) {
        const vec3<T> p = poc.Point(t);
        const T v[4] = {t, p.x, p.y, p.z};
        return NmVector<T>(4, v);
    };
    list.Append(node(t0));
    list.Append(node(t1));
    int depth = 0;
    approximate(poc, list, 0, 1, tol, depth);
    NmVector<T> v(4);
    for (int i = 0, guard = 0; i >= 0 && guard < list.Count(); i = list.Next(i), ++guard) {
        list.Object(i, v);
        vb->AddPosition(vec3<float>{static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3])});
    }
}

namespace {

template <class T>
struct Phi;
template <>
struct Phi<double> {
    static double Lerp(double ta, double tb) { return 0.6897362819287 * ta + (1 - 0.6897362819287) * tb; }
    static double LerpRev(double ta, double tb) { return (1 - 0.6897362819287) * ta + 0.6897362819287 * tb; }
    static vec3<double> Chord(const vec3<double>& a, const vec3<double>& b) {
        return Add(Mul(a, 0.6897362819287), Mul(b, 1 - 0.6897362819287));
    }
    static vec3<double> ChordRev(const vec3<double>& a, const vec3<double>& b) {
        return Add(Mul(a, 1 - 0.6897362819287), Mul(b, 0.6897362819287));
    }
};
template <>
struct Phi<float> {
    static constexpr float kPhi = 0.6897362819287f;
    static constexpr double kRest = 0.3102636933326721;
    static float Lerp(float ta, float tb) { return static_cast<float>(double(kPhi * ta) + double(tb) * kRest); }
    static float LerpRev(float ta, float tb) { return static_cast<float>(double(ta) * kRest + double(tb * kPhi)); }
    static vec3<float> Chord(const vec3<float>& a, const vec3<float>& b) { return Add(Mul(Sub(a, b), kPhi), b); }
    static vec3<float> ChordRev(const vec3<float>& a, const vec3<float>& b) { return Add(Mul(Sub(b, a), kPhi), a); }
};

}  // namespace

template <class T>
void approximate(PointOnCurve<T>& poc, NmList<T>& list, int a, int b, T tol, int& depth) {
    if (depth >= 20) return;
    ++depth;
    NmVector<T> va(4), vb(4);
    list.Object(a, va);
    list.Object(b, vb);
    const T ta = va[0], tb = vb[0];
    const vec3<T> A{va[1], va[2], va[3]}, B{vb[1], vb[2], vb[3]};
    const T tm = (ta + tb) * T(0.5);
    const vec3<T> M = poc.Point(tm);
    if (Length(Sub(M, Mul(Add(A, B), T(0.5)))) < tol) {
        const T t1 = Phi<T>::Lerp(ta, tb);
        if (Length(Sub(poc.Point(t1), Phi<T>::Chord(A, B))) < tol) {
            const T t2 = Phi<T>::LerpRev(ta, tb);
            if (Length(Sub(poc.Point(t2), Phi<T>::ChordRev(A, B))) < tol) {
                --depth;
                return;
            }
        }
    }
    const T v[4] = {tm, M.x, M.y, M.z};
    list.AtLocus(a);
    list.Insert(NmVector<T>(4, v));
    const int k = list.Locus();
    if (k == a) {  // the list could not grow: accept the piece
        --depth;
        return;
    }
    approximate(poc, list, a, k, tol, depth);
    approximate(poc, list, k, b, tol, depth);
    --depth;
}

// ---- Cubic interpolation --------------------------------------------------

template <class T>
NurbsCurve<T>::NurbsCurve(int n, const vec3<T>* points, KnotParameterization spacing, const vec3<T>* startTangent,
                          const vec3<T>* endTangent, T tolerance)
    : NurbsCurve(3, false, tolerance) {
    if (!points || n < 2 || n > (1 << 24)) return;
    for (int i = 0; i < n; ++i)
        if (!Finite(points[i])) return;
    if ((startTangent && !Finite(*startTangent)) || (endTangent && !Finite(*endTangent))) return;
    Interpolate(n, points, spacing, startTangent, endTangent);
}

template <class T>
void NurbsCurve<T>::Interpolate(int n, const vec3<T>* Q, KnotParameterization spacing, const vec3<T>* D0,
                                const vec3<T>* D1) {
    // Parameters: zero steps (repeated points) leave no unique solution.
    T* t = new T[n];
    t[0] = T(0);
    for (int i = 1; i < n; ++i) {
        const T dist = Length(Sub(Q[i], Q[i - 1]));
        const T step = spacing == kChordLength ? dist
                       : spacing == kCentripetal ? static_cast<T>(std::sqrt(double(dist)))
                                                 : T(1);
        t[i] = t[i - 1] + step;
        if (!(t[i] > t[i - 1]) || !std::isfinite(t[i])) {
            delete[] t;
            return;
        }
    }
    const T total = t[n - 1];
    mNumKnots = n + 6;
    mNumControlPoints = n + 2;
    mKnots = new T[mNumKnots];
    mControlPoints = new vec3<T>[mNumControlPoints]();
    T* U = mKnots;
    for (int j = 0; j < 4; ++j) {
        U[j] = T(0);
        U[n + 2 + j] = total;
    }
    for (int i = 1; i <= n - 2; ++i) U[3 + i] = t[i];
    mValid = true;
    setNaturalInterval();
    vec3<T>* P = mControlPoints;
    P[0] = Q[0];
    P[n + 1] = Q[n - 1];
    const int A = D1 ? n - 1 : n;
    T* dd = new T[(A + 1 > 0 ? A + 1 : 1) + 2]();
    T N[3] = {};
    auto basis = [&](T u) {
        if (!mEvaluator || mEvaluator->mCurrentInterval < 0 || u < mEvaluator->mSpanStart ||
            !(u < mEvaluator->mSpanEnd))
            SetCurrentData(u);
        for (int j = 0; j < 3; ++j) N[j] = mEvaluator->EvalBasicFunction(j, u);
    };
    const int o = D0 ? 1 : 0;
    T den, w;
    if (D0) {
        P[1] = Add(P[0], Mul(*D0, (U[4] - U[3]) / T(3)));
        if (n >= 3) {
            basis(t[1]);
            P[2] = Mul(Sub(Q[1], Mul(P[1], N[0])), T(1) / N[1]);
            den = N[1];
            w = N[2];
        } else {
            den = T(0);
            w = T(0);
        }
    } else {
        const T d1 = U[4] - U[1], d2 = U[5] - U[2];
        den = -(d1 + d2);
        w = d1;
        if (n == 2 && D1)
            P[1] = Add(Q[0], Mul(Sub(Q[1], Q[0]), static_cast<T>(1.0 / 3.0)));
        else
            P[1] = Mul(P[0], d2 / (d1 + d2));
    }
    for (int i = o + 2; i <= A - 1; ++i) {
        dd[i] = w / den;
        basis(t[i - 1]);
        den = N[1] - N[0] * dd[i];
        P[i] = Mul(Sub(Q[i - 1], Mul(P[i - 1], N[0])), T(1) / den);
        w = N[2];
    }
    dd[A] = ((n < 3 && D0) || A < o + 2) ? T(0) : w / den;
    if (D1) {
        P[n] = Sub(P[n + 1], Mul(*D1, (total - U[n + 1]) / T(3)));
        if (n >= 3) {
            basis(t[n - 2]);
            P[A] = Mul(Sub(Sub(Q[A - 1], Mul(P[A + 1], N[2])), Mul(P[A - 1], N[0])), T(1) / (N[1] - dd[A] * N[0]));
        }
    } else {
        const T e1 = U[n + 2] - U[n], e2 = U[n + 3] - U[n + 1];
        P[A] = Mul(Add(Mul(P[A + 1], e1), Mul(P[A - 1], e2)), T(1) / (e1 + e2 + dd[A] * e2));
    }
    for (int k = A; k >= o + 2; --k) P[k - 1] = Sub(P[k - 1], Mul(P[k], dd[k]));
    delete[] t;
    delete[] dd;
    for (int i = 0; i < mNumControlPoints; ++i)
        if (!Finite(P[i])) mValid = false;
    if (mEvaluator) mEvaluator->mCurrentInterval = -1;  // control points changed after loading
    setNaturalInterval();
}

// ---- PointOnCurve ---------------------------------------------------------

template <class T>
PointOnCurve<T>::PointOnCurve(const PointOnCurve& o) : mCurve(o.mCurve) {
    mData = o.mData;
    mData.mEvaluator = nullptr;
}

template <class T>
PointOnCurve<T>& PointOnCurve<T>::operator=(const PointOnCurve& o) {
    if (&o == this) return *this;
    delete mData.mEvaluator;
    mCurve = o.mCurve;
    mData = o.mData;
    mData.mEvaluator = nullptr;
    return *this;
}

template <class T>
void PointOnCurve<T>::DeleteEvalData() {
    delete mData.mEvaluator;
    mData.mEvaluator = nullptr;
    mData.mComputed = 0;
}

template <class T>
void PointOnCurve<T>::SetCurve(const NurbsCurve<T>& c) {
    if (&c == mCurve) return;
    mCurve = &c;
    DeleteEvalData();
}

template <class T>
void PointOnCurve<T>::ResetComputedData() {
    mData.mComputed = 0;
    if (mData.mEvaluator) mData.mEvaluator->mComputed = 0;
}

template <class T>
void PointOnCurve<T>::SetParameter(T t) {
    mData.mParameter = t;
    ResetComputedData();
}

template <class T>
vec3<T> PointOnCurve<T>::Point() const {
    if (!mCurve) return {};
    if (!mData.PointIsComputed()) mCurve->Evaluate(0, mData);
    return mData.mPoint;
}

template <class T>
vec3<T> PointOnCurve<T>::Point(T t) {
    SetParameter(t);
    return Point();
}

template <class T>
vec3<T> PointOnCurve<T>::Point(const NurbsCurve<T>& c, T t) {
    SetCurve(c);
    return Point(t);
}

template <class T>
vec3<T> PointOnCurve<T>::Deriv(int k) const {
    if (!mCurve || k < 1 || k > 3) return {};
    if (!mData.DerivIsComputed(k)) mCurve->Evaluate(k, mData);
    return mData.mDerivs[k];
}

template <class T>
vec3<T> PointOnCurve<T>::Deriv(int k, T t) {
    SetParameter(t);
    return Deriv(k);
}

template <class T>
vec3<T> PointOnCurve<T>::Deriv(int k, const NurbsCurve<T>& c, T t) {
    SetCurve(c);
    return Deriv(k, t);
}

template <class T>
void PointOnCurve<T>::SetPoint(T t, const vec3<T>& p) {
    SetParameter(t);
    mData.SetPoint(p);
}

template <class T>
bool PointOnCurve<T>::IsSingular() const {
    return Length(Deriv(1)) < NurbsCurve<T>::mTol.EqualPoint();
}

template <class T>
bool PointOnCurve<T>::Curvature(T& k) const {
    vec3<T> v;
    return Curvature(k, v);
}

template <class T>
bool PointOnCurve<T>::Curvature(T t, T& k) {
    SetParameter(t);
    return Curvature(k);
}

template <class T>
bool PointOnCurve<T>::Curvature(T& k, vec3<T>& v) const {
    const vec3<T> d1 = Deriv(1);
    const T len = Length(d1);
    if (!(len >= NurbsCurve<T>::mTol.EqualPoint())) return false;
    const vec3<T> d2 = Deriv(2);
    k = Length(Cross(d1, d2)) / (len * len * len);
    v = Sub(d2, Mul(d1, Dot(d1, d2) / (len * len)));
    return true;
}

template <class T>
bool PointOnCurve<T>::Curvature(T t, T& k, vec3<T>& v) {
    SetParameter(t);
    return Curvature(k, v);
}

template <class T>
bool PointOnCurve<T>::IsEqualTo(const PointOnCurve& other) const {
    GeomTol<T> tol;
    if (mCurve != other.mCurve) {
        if (!mCurve || !other.mCurve || !mCurve->IsEqualTo(*other.mCurve, tol)) return false;
    }
    return Length(Sub(Point(), other.Point())) < tol.EqualPoint();
}

template class NurbsCurve<float>;
template class NurbsCurve<double>;
template class PointOnCurve<float>;
template class PointOnCurve<double>;
template class PointOnCurveData<float>;
template class PointOnCurveData<double>;
template void approximate<float>(PointOnCurve<float>&, NmList<float>&, int, int, float, int&);
template void approximate<double>(PointOnCurve<double>&, NmList<double>&, int, int, double, int&);

}  // namespace VRX::Objects
