// Rational B-spline curves and the rational basis.

#include "vrx/objects/primitives/RationalBSplineCurve.h"

#include <new>

#include "CurveMath.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects {

using namespace Prim;

VRX_PRIMITIVE_IDENTITY(RationalBSplineCurve, BSplineCurve<T>, L"RationalBSplineCurve<float>",
                       L"RationalBSplineCurve<double>")

namespace {
constexpr int kStore = BSplineCurve<float>::kMaxKnots + 1;
}

template <class T>
RationalBSplineCurve<T>::RationalBSplineCurve(int degree, const vec3<T>* points, const T* weights, int count,
                                              EBSplineType type)
    : mWeights(nullptr) {
    this->mDegree = degree;
    this->mOrder = degree + 1;
    this->mType = type;
    if (!weights || degree < 0 || count < degree + 1 || !this->CopyControlPoints(points, count)) return;
    mWeights = new (std::nothrow) T[count];
    if (!mWeights) return;
    for (int i = 0; i < count; ++i) mWeights[i] = weights[i];
    this->mValid = this->BuildKnots();
}

template <class T>
RationalBSplineCurve<T>::RationalBSplineCurve(int degree, const vec3<T>* points, int count, EBSplineType type)
    : mWeights(nullptr) {
    this->mDegree = degree;
    this->mOrder = degree + 1;
    this->mType = type;
    if (degree < 0 || count < degree + 1 || !this->CopyControlPoints(points, count)) return;
    mWeights = new (std::nothrow) T[count];
    if (!mWeights) return;
    for (int i = 0; i < count; ++i) mWeights[i] = T(1);
    Initialize();
}

template <class T>
RationalBSplineCurve<T>::~RationalBSplineCurve() {
    delete[] mWeights;
}

template <class T>
void RationalBSplineCurve<T>::Initialize() {
    this->mValid = mWeights && this->mControlPoints && this->BuildKnots();
}

template <class T>
void RationalBSplineCurve<T>::SetPointsWeight(const T* weights, int count) {
    if (!weights || !mWeights || count > this->mNumberControlPoints) return;
    for (int i = 0; i < count; ++i) mWeights[i] = weights[i];
}

template <class T>
void RationalBSplineCurve<T>::RationalBasis(int k, T t, int n, const T* x, const T* h, T* r) {
    if (!x || !h || !r || n < 1 || k < 1 || n + k > BSplineCurve<T>::kMaxKnots) return;
    T temp[kStore] = {};
    BSplineCurve<T>::Basis(k, t, n, x, temp);
    T w = T(0);
    for (int i = 1; i <= n; ++i) w += temp[i] * h[i - 1];
    for (int i = 1; i <= n; ++i) r[i] = w != T(0) ? temp[i] * h[i - 1] / w : T(0);
}

template <class T>
void RationalBasis1(int n, const T* h, const T* basis, const T* d1, T* dr) {
    T w = T(0), wd = T(0);
    for (int i = 1; i <= n; ++i) {
        w += h[i - 1] * basis[i];
        wd += h[i - 1] * d1[i];
    }
    for (int i = 1; i <= n; ++i)
        dr[i] = w != T(0) ? d1[i] * h[i - 1] / w - h[i - 1] * basis[i] * wd / (w * w) : T(0);
}

template <class T>
void RationalBSplineCurve<T>::RationalBasis(int n, const T* h, const T* basis, const T* d1, T* dr, T*) {
    if (!dr || n <= 0 || !h || !basis || !d1) return;
    RationalBasis1(n, h, basis, d1, dr);
}

template <class T>
void RationalBSplineCurve<T>::RationalBasis(int k, T t, int n, const T* x, const T* h, T* dr, T*) {
    if (!x || !h || !dr || n < 1 || k < 1 || n + k > BSplineCurve<T>::kMaxKnots) return;
    T basis[kStore] = {}, d1[kStore] = {};
    BSplineCurve<T>::Basis(k, t, n, x, basis, kStore, d1, kStore, nullptr, 0);
    RationalBasis1(n, h, basis, d1, dr);
}

template <class T>
vec3<T> RationalBSplineCurve<T>::Position(T t) const {
    if (!this->mValid) return {};
    T r[kStore] = {};
    RationalBasis(this->mOrder, t, this->mNumberControlPoints, this->mKnots, mWeights, r);
    return this->Combine(r);
}

template <class T>
vec3<T> RationalBSplineCurve<T>::PositionD(T t) const {
    if (!this->mValid) return {};
    T dr[kStore] = {};
    RationalBasis(this->mOrder, t, this->mNumberControlPoints, this->mKnots, mWeights, dr, nullptr);
    return this->Combine(dr);
}

// C = A / W, C' = (A' - W' C) / W, C'' = (A'' - 2 W' C' - W'' C) / W with
// A the weighted point sum and W the weight sum; 0 where W is 0.
template <class T>
vec3<T> RationalBSplineCurve<T>::PositionDD(T t) const {
    if (!this->mValid) return {};
    const int n = this->mNumberControlPoints;
    T b[kStore] = {}, d1[kStore] = {}, d2[kStore] = {};
    BSplineCurve<T>::Basis(this->mOrder, t, n, this->mKnots, b, kStore, d1, kStore, d2, kStore);
    vec3<T> a{}, a1{}, a2{};
    T w = T(0), w1 = T(0), w2 = T(0);
    for (int i = 1; i <= n; ++i) {
        const T h = mWeights[i - 1];
        const vec3<T>& p = this->mControlPoints[i - 1];
        a = Add(a, Mul(p, h * b[i]));
        a1 = Add(a1, Mul(p, h * d1[i]));
        a2 = Add(a2, Mul(p, h * d2[i]));
        w += h * b[i];
        w1 += h * d1[i];
        w2 += h * d2[i];
    }
    if (w == T(0)) return {};
    const vec3<T> c = Mul(a, T(1) / w);
    const vec3<T> c1 = Mul(Sub(a1, Mul(c, w1)), T(1) / w);
    return Mul(Sub(Sub(a2, Mul(c1, T(2) * w1)), Mul(c, w2)), T(1) / w);
}

template <class T>
vec3<T> RationalBSplineCurve<T>::EvaluatePosition(T t, int n, ListOfPoints3D<T>& derivatives) const {
    derivatives.Clear();
    if (n >= 1) derivatives.Append(PositionD(t));
    return Position(t);
}

template <class T>
bool RationalBSplineCurve<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                                           APrimitiveContext* context) const {
    if (!this->mValid || !vb) return false;
    const vec3<double> offset = this->ActiveGeometryOffset(context);
    const int s = FirstCount(counts);
    const int n = this->mNumberControlPoints, k = this->mOrder;
    const T* x = this->mKnots;
    if (s >= 1) {
        const T a = x[k], span = x[n + 1] - a;
        const T lower = this->mInterval.Lower(), upper = this->mInterval.Upper();
        T t = a + lower * span;
        const T step = s > 1 ? (upper - lower) * span / static_cast<T>(s - 1) : T(0);
        const T last = x[n + k - 1];
        T r[kStore] = {};
        for (int i = 0; i < s; ++i) {
            if (double(last) - double(t) < 5e-6) t = last;
            RationalBasis(k, t, n, x, mWeights, r);
            Emit(vb, this->Combine(r), offset);
            t = t + step;
        }
    }
    if (ib) ib->SetPrimitiveType(kLineStrip);
    return true;
}

template class RationalBSplineCurve<float>;
template class RationalBSplineCurve<double>;

}  // namespace VRX::Objects
