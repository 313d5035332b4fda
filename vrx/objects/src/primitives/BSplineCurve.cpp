// B-spline curves and the Cox-de Boor basis.

#include "vrx/objects/primitives/BSplineCurve.h"

#include <cmath>
#include <new>

#include "CurveMath.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects {

using namespace Prim;

VRX_PRIMITIVE_IDENTITY(BSplineCurve, CurveSegment<T>, L"BSplineCurve<float>", L"BSplineCurve<double>")

namespace {

// coef * value / denom, 0 when the lower-order value vanishes (which also
// skips the zero width of a repeated knot) or the width is 0.
template <class T>
inline T Term(T coef, T value, T denom) {
    return (value != T(0) && denom != T(0)) ? coef * value / denom : T(0);
}

}  // namespace

template <class T>
BSplineCurve<T>::BSplineCurve() : mType(kOpenUniform), mKnots(nullptr), mDataPoints(nullptr), mNumberDataPoints(0) {
    this->mDegree = 3;
    this->mOrder = 4;
}

template <class T>
BSplineCurve<T>::BSplineCurve(int degree, const vec3<T>* points, int count, EBSplineType type) : BSplineCurve() {
    this->mDegree = degree;
    this->mOrder = degree + 1;
    mType = type;
    this->mValid = degree >= 0 && count >= degree + 1 && this->CopyControlPoints(points, count) && BuildKnots();
}

template <class T>
BSplineCurve<T>::BSplineCurve(int degree, const vec3<T>* points, int count, EBSplineType type, vec3<T> startTangent,
                              vec3<T> endTangent)
    : BSplineCurve() {
    this->mDegree = degree;
    this->mOrder = degree + 1;
    mType = type;
    if (!points || count < 2 || degree < 1 || count > kMaxKnots) return;
    mDataPoints = new (std::nothrow) vec3<T>[count];
    if (!mDataPoints) return;
    for (int i = 0; i < count; ++i) mDataPoints[i] = points[i];
    mNumberDataPoints = count;
    vec3<T>* cps = new (std::nothrow) vec3<T>[count + 2];
    if (!cps) return;
    const T inv = T(1) / static_cast<T>(degree);
    cps[0] = points[0];
    cps[1] = Add(points[0], Mul(startTangent, inv));
    for (int i = 1; i + 1 < count; ++i) cps[i + 1] = points[i];
    cps[count] = Sub(points[count - 1], Mul(endTangent, inv));
    cps[count + 1] = points[count - 1];
    this->mControlPoints = cps;
    this->mNumberControlPoints = count + 2;
    this->mValid = count + 2 >= degree + 1 && BuildKnots();
}

template <class T>
BSplineCurve<T>::~BSplineCurve() {
    delete[] mKnots;
    delete[] mDataPoints;
}

template <class T>
bool BSplineCurve<T>::BuildKnots() {
    delete[] mKnots;
    mKnots = nullptr;
    const int n = this->mNumberControlPoints, k = this->mOrder;
    if (k < 1 || n < k || n + k > kMaxKnots || int(mType) < 0 || int(mType) > 2) return false;
    mKnots = new (std::nothrow) T[n + k + 1]();
    if (!mKnots) return false;
    Knot(n, k, mKnots);
    return true;
}

template <class T>
void BSplineCurve<T>::Knot(int n, int k, T* x) const {
    if (!x || int(mType) < 0 || int(mType) > 2 || n + k < 1) return;
    x[1] = T(0);
    for (int j = 2; j <= n + k; ++j) {
        if (mType == kOpenUniform)
            x[j] = (k < j && j < n + 2) ? x[j - 1] + T(1) : x[j - 1];
        else
            x[j] = x[j - 1] + T(1);
    }
}

template <class T>
void BSplineCurve<T>::Basis(int k, T t, int n, const T* x, T* out) {
    const int m = n + k;
    if (!x || !out || n < 1 || k < 1 || m > kMaxKnots) return;
    T temp[kMaxKnots + 1] = {};
    for (int i = 1; i < m; ++i) temp[i] = (x[i] <= t && t < x[i + 1]) ? T(1) : T(0);
    for (int j = 2; j <= k; ++j) {
        for (int i = 1; i <= m - j; ++i) {
            const T d = Term(t - x[i], temp[i], x[i + j - 1] - x[i]);
            const T e = Term(x[i + j] - t, temp[i + 1], x[i + j] - x[i + 1]);
            temp[i] = d + e;
        }
    }
    if (t == x[m]) temp[n] = T(1);
    for (int i = 1; i <= n; ++i) out[i] = temp[i];
}

template <class T>
void BSplineCurve<T>::Basis(int k, T t, int n, const T* x, T* out, unsigned int outCapacity, T* d1,
                            unsigned int d1Capacity, T* d2, unsigned int d2Capacity) {
    const int m = n + k;
    if (!x || n < 1 || k < 1 || m > kMaxKnots) return;
    T temp[kMaxKnots + 1] = {}, temp1[kMaxKnots + 1] = {}, temp2[kMaxKnots + 1] = {};
    for (int i = 1; i < m; ++i) temp[i] = (x[i] <= t && t < x[i + 1]) ? T(1) : T(0);
    if (t == x[m]) temp[n] = T(1);
    for (int j = 2; j <= k && j < m; ++j) {
        for (int i = 1; i <= m - j; ++i) {
            const T a = x[i + j - 1] - x[i], b = x[i + j] - x[i + 1];
            const T v = Term(t - x[i], temp[i], a) + Term(x[i + j] - t, temp[i + 1], b);
            const T v1 = Term(T(1), temp[i], a) - Term(T(1), temp[i + 1], b) + Term(t - x[i], temp1[i], a) +
                         Term(x[i + j] - t, temp1[i + 1], b);
            const T v2 = Term(T(2), temp1[i], a) - Term(T(2), temp1[i + 1], b) + Term(t - x[i], temp2[i], a) +
                         Term(x[i + j] - t, temp2[i + 1], b);
            temp[i] = v;
            temp1[i] = v1;
            temp2[i] = v2;
        }
    }
    const unsigned int need = static_cast<unsigned int>(m + 1);
    if (out && outCapacity >= need)
        for (int i = 0; i < m; ++i) out[i] = temp[i];
    if (d1 && d1Capacity >= need)
        for (int i = 0; i < m; ++i) d1[i] = temp1[i];
    if (d2 && d2Capacity >= need)
        for (int i = 0; i < m; ++i) d2[i] = temp2[i];
}

template <class T>
vec3<T> BSplineCurve<T>::Combine(const T* w) const {
    vec3<T> p{};
    for (int j = 1; j <= this->mNumberControlPoints; ++j) p = Add(p, Mul(this->mControlPoints[j - 1], w[j]));
    return p;
}

template <class T>
vec3<T> BSplineCurve<T>::Position(T t) const {
    if (!this->mValid) return {};
    T out[kMaxKnots + 1] = {};
    Basis(this->mOrder, t, this->mNumberControlPoints, mKnots, out);
    return Combine(out);
}

template <class T>
vec3<T> BSplineCurve<T>::PositionD(T t) const {
    if (!this->mValid) return {};
    T d1[kMaxKnots + 1] = {};
    Basis(this->mOrder, t, this->mNumberControlPoints, mKnots, nullptr, 0, d1, kMaxKnots + 1, nullptr, 0);
    return Combine(d1);
}

template <class T>
vec3<T> BSplineCurve<T>::PositionDD(T t) const {
    if (!this->mValid) return {};
    T d2[kMaxKnots + 1] = {};
    Basis(this->mOrder, t, this->mNumberControlPoints, mKnots, nullptr, 0, nullptr, 0, d2, kMaxKnots + 1);
    return Combine(d2);
}

template <class T>
vec3<T> BSplineCurve<T>::PositionDDD(T) const {
    return {};
}

template <class T>
vec3<T> BSplineCurve<T>::Binormal(T t) const {
    return BinormalOf(*this, t);
}

template <class T>
vec3<T> BSplineCurve<T>::Normal(T t) const {
    return NormalOf(*this, t);
}

template <class T>
T BSplineCurve<T>::Curvature(T t) const {
    return CurvatureOf(PositionD(t), PositionDD(t));
}

template <class T>
vec3<T> BSplineCurve<T>::EvaluatePosition(T t, int n, ListOfPoints3D<T>& derivatives) const {
    return PositionWithDerivatives(*this, t, n, derivatives);
}

template <class T>
vec3<double> BSplineCurve<T>::GeometryOffset() const {
    if (!this->mValid) return {};
    return Widen(GetControlPoints()[0]);
}

template <class T>
SBox3 BSplineCurve<T>::BoundingBox() const {
    SBox3 box;
    if (this->mValid) box.IncludePoints(this->mNumberControlPoints, this->mControlPoints);
    return box;
}

template <class T>
bool BSplineCurve<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                                   APrimitiveContext* context) const {
    if (!this->mValid || !vb) return false;
    const vec3<double> offset = this->ActiveGeometryOffset(context);
    const int s = FirstCount(counts);
    const int n = this->mNumberControlPoints, k = this->mOrder;
    if (s > 0) {
        const T a = mKnots[k], b = mKnots[n + 1], span = b - a;
        const T lower = this->mInterval.Lower(), upper = this->mInterval.Upper();
        T t = a + lower * span;
        const T step = s > 1 ? (upper - lower) * span / static_cast<T>(s - 1) : T(0);
        const T last = mKnots[n + k];
        T out[kMaxKnots + 1] = {};
        for (int i = 0; i < s; ++i) {
            if (double(last) - double(t) < 5e-6) t = last;
            Basis(k, t, n, mKnots, out);
            Emit(vb, Combine(out), offset);
            t = t + step;
        }
    }
    if (ib) ib->SetPrimitiveType(kLineStrip);
    return true;
}

template class BSplineCurve<float>;
template class BSplineCurve<double>;

}  // namespace VRX::Objects
