// B-spline, Bezier, rational B-spline and NURBS patches.

#include "vrx/objects/surfaces/BSplineSurface.h"

#include <algorithm>
#include <cmath>

#include "SurfaceMath.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/CurveSegment.h"
#include "vrx/objects/primitives/RationalBSplineCurve.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects {

using namespace Prim;

namespace {

// The most knots (count + order) a direction may have: what the basis
// routine evaluates.
constexpr int kMaxKnots = 72;
constexpr int kMaxBezierDegree = 32;

// Samples nU rows of nV columns: row(u) prepares a row, point(v, normals,
// P, N) gives the position and (when asked) the unnormalised normal. The
// parameters step from their starts and snap onto the end values within
// 5e-6. Indices count from the builder's vertices; triangles in every mode.
template <class T, class RowFn, class PointFn>
bool SampleGrid(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, int nU, int nV, const vec3<double>& o,
                APrimitiveContext* context, T u0, T du, T eu, T v0, T dv, T ev, RowFn row, PointFn point) {
    if (!vb) return false;
    if (nU > 0 && nV > 0 && (long long)nU * nV > (1LL << 30)) return false;
    const bool normals = WantsNormals(vb);
    const int first = vb->VertexCount();
    T u = u0;
    for (int r = 0; r < nU; ++r) {
        if (double(eu) - double(u) < 5e-6) u = eu;
        row(u);
        T v = v0;
        for (int c = 0; c < nV; ++c) {
            if (double(ev) - double(v) < 5e-6) v = ev;
            vec3<T> P{}, N{};
            point(v, normals, P, N);
            Emit(vb, P, o);
            if (normals) {
                N = Normalized(N);
                vb->Normal(vec3<float>{float(N.x), float(N.y), float(N.z)});
            }
            v += dv;
        }
        u += du;
    }
    if (ib) {
        if (nU >= 2 && nV >= 2) {
            const bool flip = (context ? context->IsLeftHanded() : GlobalPrimitiveSetting::mIsLeftHanded) !=
                              ObjModel::mFrontIsCCW;
            for (int r = 0; r <= nU - 2; ++r)
                for (int c = 0; c <= nV - 2; ++c) {
                    const int a = first + r * nV + c, b = a + 1, e = a + nV, d = e + 1;
                    if (flip) {
                        ib->AddTriangle(a, e, d);
                        ib->AddTriangle(a, d, b);
                    } else {
                        ib->AddTriangle(a, d, e);
                        ib->AddTriangle(a, b, d);
                    }
                }
        }
        ib->SetPrimitiveType(kTriangleList);
    }
    return true;
}

template <class T>
bool FinitePoints(const vec3<T>* p, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(double(p[i].x)) || !std::isfinite(double(p[i].y)) || !std::isfinite(double(p[i].z)))
            return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// B-spline patch

template <class T>
BSplineSurface<T>::BSplineSurface()
    : mValid(false), mUCount(0), mVCount(0), mPointCount(0), mUDegree(0), mVDegree(0), mUOrder(0), mVOrder(0),
      mKind(0) {
    this->mIsPatch = true;
}

template <class T>
BSplineSurface<T>::BSplineSurface(int uDegree, int vDegree, vec3<T>* points, int uCount, int vCount,
                                  EBSplineType kind)
    : BSplineSurface() {
    if (!points || !SetShape(uDegree, vDegree, uCount, vCount, int(kind))) return;
    if (!FinitePoints(points, mPointCount)) return;
    mPoints.assign(points, points + mPointCount);
    mUKnots.assign(size_t(mUCount + mUOrder + 1), T(0));
    mVKnots.assign(size_t(mVCount + mVOrder + 1), T(0));
    Knot(mUCount, mUOrder, mUKnots.data());
    Knot(mVCount, mVOrder, mVKnots.data());
    mValid = true;
}

VRX_PRIMITIVE_IDENTITY(BSplineSurface, SurfacePatch<T>, L"BSplineSurface<float>", L"BSplineSurface<double>")

template <class T>
bool BSplineSurface<T>::SetShape(int uDegree, int vDegree, int uCount, int vCount, int kind) {
    if (uDegree < 0 || vDegree < 0 || uDegree >= kMaxKnots || vDegree >= kMaxKnots) return false;
    if (kind < 0 || kind > 2) return false;
    const int uOrder = uDegree + 1, vOrder = vDegree + 1;
    if (uCount < uOrder || vCount < vOrder) return false;
    if (uCount > kMaxKnots - uOrder || vCount > kMaxKnots - vOrder) return false;
    mUDegree = uDegree;
    mVDegree = vDegree;
    mUOrder = uOrder;
    mVOrder = vOrder;
    mUCount = uCount;
    mVCount = vCount;
    mPointCount = uCount * vCount;
    mKind = kind;
    return true;
}

template <class T>
void BSplineSurface<T>::Knot(int n, int k, T* x) const {
    if (!x || n < 1 || k < 1) return;
    x[0] = T(0);
    x[1] = T(0);
    for (int i = 2; i <= n + k; ++i) {
        if (mKind == 0) x[i] = (k < i && i < n + 2) ? x[i - 1] + T(1) : x[i - 1];
        else x[i] = T(i - 1);
    }
}

template <class T>
void BSplineSurface<T>::DirectionBasis(bool u, T t, std::vector<T>& n, std::vector<T>& d) const {
    const int count = u ? mUCount : mVCount, order = u ? mUOrder : mVOrder;
    const unsigned cap = unsigned(count + order + 1);
    n.assign(cap, T(0));
    d.assign(cap, T(0));
    BSplineCurve<T>::Basis(order, t, count, (u ? mUKnots : mVKnots).data(), n.data(), cap, d.data(), cap, nullptr, 0);
}

template <class T>
void BSplineSurface<T>::SampleRange(bool u, int n, T& start, T& step, T& end) const {
    const std::vector<T>& x = u ? mUKnots : mVKnots;
    const int count = u ? mUCount : mVCount, order = u ? mUOrder : mVOrder;
    const ParamInterval<T> iv = u ? this->IntervalU() : this->IntervalV();
    const T a = x[size_t(order)], b = x[size_t(count + 1)];
    start = a + (b - a) * iv.Lower();
    step = (iv.Upper() - iv.Lower()) * (b - a) / T(n - 1);
    end = x[size_t(count + order)];
}

template <class T>
SBox3 BSplineSurface<T>::BoundingBox() const {
    SBox3 box;
    if (!mPoints.empty()) box.IncludePoints(int(mPoints.size()), mPoints.data());
    return box;
}

template <class T>
vec3<double> BSplineSurface<T>::GeometryOffset() const {
    const SBox3 b = BoundingBox();
    if (b.IsEmpty()) return {};
    return {(b.mMin.x + b.mMax.x) * 0.5, (b.mMin.y + b.mMax.y) * 0.5, (b.mMin.z + b.mMax.z) * 0.5};
}

template <class T>
vec3<T> BSplineSurface<T>::Sum(T u, T v, int which) const {
    if (!mValid) return {};
    std::vector<T> N, Nd, M, Md;
    DirectionBasis(true, u, N, Nd);
    DirectionBasis(false, v, M, Md);
    const std::vector<T>& a = which == 1 ? Nd : N;
    const std::vector<T>& b = which == 2 ? Md : M;
    vec3<T> p{};
    for (int i = 1; i <= mUCount; ++i)
        for (int j = 1; j <= mVCount; ++j) p = Add(p, Mul(mPoints[size_t((i - 1) * mVCount + j - 1)], a[i] * b[j]));
    return p;
}

template <class T>
vec3<T> BSplineSurface<T>::Position(T u, T v) const {
    return Sum(u, v, 0);
}

template <class T>
vec3<T> BSplineSurface<T>::DU(T u, T v) const {
    return Sum(u, v, 1);
}

template <class T>
vec3<T> BSplineSurface<T>::DV(T u, T v) const {
    return Sum(u, v, 2);
}

template <class T>
vec3<T> BSplineSurface<T>::EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const {
    derivatives.Clear();
    if (n > 0) {
        derivatives.Append(DU(uv.x, uv.y));
        derivatives.Append(DV(uv.x, uv.y));
    }
    return Position(uv.x, uv.y);
}

template <class T>
bool BSplineSurface<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                                     APrimitiveContext* context) const {
    if (!mValid || counts.Count() < 2) return false;
    const int nU = counts[0], nV = counts[1];
    T u0, du, eu, v0, dv, ev;
    SampleRange(true, nU, u0, du, eu);
    SampleRange(false, nV, v0, dv, ev);
    std::vector<T> N, Nd, M, Md;
    auto row = [&](T u) { DirectionBasis(true, u, N, Nd); };
    auto point = [&](T v, bool normals, vec3<T>& P, vec3<T>& n) {
        DirectionBasis(false, v, M, Md);
        vec3<T> tu{}, tv{};
        for (int i = 1; i <= mUCount; ++i)
            for (int j = 1; j <= mVCount; ++j) {
                const vec3<T>& q = mPoints[size_t((i - 1) * mVCount + j - 1)];
                P = Add(P, Mul(q, N[i] * M[j]));
                if (normals) {
                    tu = Add(tu, Mul(q, Nd[i] * M[j]));
                    tv = Add(tv, Mul(q, N[i] * Md[j]));
                }
            }
        if (normals) n = Cross(tu, tv);
    };
    return SampleGrid(vb, ib, nU, nV, this->ActiveGeometryOffset(context), context, u0, du, eu, v0, dv, ev, row,
                      point);
}

// ---------------------------------------------------------------------------
// Bezier patch

template <class T>
BezierSurface<T>::BezierSurface() : mValid(false), mUDegree(0), mVDegree(0) {
    this->mIsPatch = true;
}

template <class T>
BezierSurface<T>::BezierSurface(int uDegree, int vDegree, vec3<T>* points) : BezierSurface() {
    this->IntervalU().LowerUpper(T(0), T(1));
    this->IntervalV().LowerUpper(T(0), T(1));
    if (!points || uDegree < 0 || vDegree < 0 || uDegree > kMaxBezierDegree || vDegree > kMaxBezierDegree) return;
    mUDegree = uDegree;
    mVDegree = vDegree;
    const int n = (uDegree + 1) * (vDegree + 1);
    if (!FinitePoints(points, n)) return;
    for (int i = 0; i < n; ++i) mPoints.Append(points[i]);
    mValid = mPoints.Count() == n;
}

VRX_PRIMITIVE_IDENTITY(BezierSurface, SurfacePatch<T>, L"BezierSurface<float>", L"BezierSurface<double>")

template <class T>
SBox3 BezierSurface<T>::BoundingBox() const {
    SBox3 box;
    if (mPoints.Count() > 0) box.IncludePoints(mPoints.Count(), &mPoints[0]);
    return box;
}

template <class T>
vec3<double> BezierSurface<T>::GeometryOffset() const {
    return mPoints.Count() > 0 ? Widen(mPoints[0]) : vec3<double>{};
}

template <class T>
vec3<T> BezierSurface<T>::Position(T u, T v) const {
    vec3<T> p{};
    if (!mValid) return p;
    for (int i = 0; i <= mUDegree; ++i) {
        const T bu = CurveSegment<T>::BersteinBasis(mUDegree, i, u);
        if (bu == T(0)) continue;
        for (int j = 0; j <= mVDegree; ++j) {
            const T bv = CurveSegment<T>::BersteinBasis(mVDegree, j, v);
            if (bv == T(0)) continue;
            p = Add(p, Mul(P(i, j), bu * bv));
        }
    }
    return p;
}

template <class T>
vec3<T> BezierSurface<T>::DU(T u, T v) const {
    vec3<T> p{};
    if (!mValid || mUDegree == 0) return p;
    for (int j = 0; j <= mVDegree; ++j) {
        const T bv = CurveSegment<T>::BersteinBasis(mVDegree, j, v);
        if (bv == T(0)) continue;
        for (int k = 0; k < mUDegree; ++k) {
            const T bu = CurveSegment<T>::BersteinBasis(mUDegree - 1, k, u);
            if (bu == T(0)) continue;
            p = Add(p, Mul(Sub(P(k + 1, j), P(k, j)), bv * bu));
        }
    }
    return Mul(p, T(mUDegree));
}

template <class T>
vec3<T> BezierSurface<T>::DV(T u, T v) const {
    vec3<T> p{};
    if (!mValid || mVDegree == 0) return p;
    for (int i = 0; i <= mUDegree; ++i) {
        const T bu = CurveSegment<T>::BersteinBasis(mUDegree, i, u);
        if (bu == T(0)) continue;
        for (int k = 0; k < mVDegree; ++k) {
            const T bv = CurveSegment<T>::BersteinBasis(mVDegree - 1, k, v);
            if (bv == T(0)) continue;
            p = Add(p, Mul(Sub(P(i, k + 1), P(i, k)), bu * bv));
        }
    }
    return Mul(p, T(mVDegree));
}

template <class T>
vec3<T> BezierSurface<T>::EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const {
    derivatives.Clear();
    if (n > 0) {
        derivatives.Append(DU(uv.x, uv.y));
        derivatives.Append(DV(uv.x, uv.y));
    }
    if (n > 1) {
        derivatives.Append(DUU(uv.x, uv.y));
        derivatives.Append(DVV(uv.x, uv.y));
        derivatives.Append(DUV(uv.x, uv.y));
    }
    return Position(uv.x, uv.y);
}

template <class T>
bool BezierSurface<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                                    APrimitiveContext* context) const {
    if (!mValid || counts.Count() < 2) return false;
    const int nU = counts[0], nV = counts[1];
    const ParamInterval<T> iu = this->IntervalU(), iv = this->IntervalV();
    const T du = (iu.Upper() - iu.Lower()) / T(nU - 1), dv = (iv.Upper() - iv.Lower()) / T(nV - 1);
    const int p = mUDegree, q = mVDegree;
    // Bernstein values of a row (degrees p and p - 1) and of a column
    // (degrees q and q - 1), computed once each: the sums below are those of
    // Position, DU and DV.
    std::vector<T> bu(size_t(p + 1)), bu1(size_t(p + 1)), bv(size_t(q + 1)), bv1(size_t(q + 1));
    auto fill = [](int n, T t, std::vector<T>& b, std::vector<T>& b1) {
        for (int i = 0; i <= n; ++i) b[size_t(i)] = CurveSegment<T>::BersteinBasis(n, i, t);
        for (int i = 0; i < n; ++i) b1[size_t(i)] = CurveSegment<T>::BersteinBasis(n - 1, i, t);
    };
    // Every row meets the same columns: their values are kept from the first.
    std::vector<T> columns, columns1;
    int row = -1, column = 0;
    auto startRow = [&](T u) {
        fill(p, u, bu, bu1);
        ++row;
        column = 0;
    };
    auto point = [&](T v, bool normals, vec3<T>& pos, vec3<T>& n) {
        const size_t at = size_t(column++) * size_t(q + 1);
        if (row == 0) {
            fill(q, v, bv, bv1);
            columns.insert(columns.end(), bv.begin(), bv.end());
            columns1.insert(columns1.end(), bv1.begin(), bv1.end());
        } else {
            std::copy(columns.begin() + std::ptrdiff_t(at), columns.begin() + std::ptrdiff_t(at + size_t(q + 1)), bv.begin());
            std::copy(columns1.begin() + std::ptrdiff_t(at), columns1.begin() + std::ptrdiff_t(at + size_t(q + 1)),
                      bv1.begin());
        }
        for (int i = 0; i <= p; ++i) {
            if (bu[size_t(i)] == T(0)) continue;
            for (int j = 0; j <= q; ++j)
                if (bv[size_t(j)] != T(0)) pos = Add(pos, Mul(P(i, j), bu[size_t(i)] * bv[size_t(j)]));
        }
        if (!normals) return;
        vec3<T> tu{}, tv{};
        for (int j = 0; j <= q && p > 0; ++j)
            for (int k = 0; k < p; ++k)
                if (bv[size_t(j)] != T(0) && bu1[size_t(k)] != T(0))
                    tu = Add(tu, Mul(Sub(P(k + 1, j), P(k, j)), bv[size_t(j)] * bu1[size_t(k)]));
        for (int i = 0; i <= p && q > 0; ++i)
            for (int k = 0; k < q; ++k)
                if (bu[size_t(i)] != T(0) && bv1[size_t(k)] != T(0))
                    tv = Add(tv, Mul(Sub(P(i, k + 1), P(i, k)), bu[size_t(i)] * bv1[size_t(k)]));
        n = Cross(Mul(tu, T(p)), Mul(tv, T(q)));
    };
    return SampleGrid(vb, ib, nU, nV, this->ActiveGeometryOffset(context), context, iu.Lower(), du, iu.Upper(),
                      iv.Lower(), dv, iv.Upper(), startRow, point);
}

// ---------------------------------------------------------------------------
// Rational B-spline patch

template <class T>
RationalBSplineSurface<T>::RationalBSplineSurface() = default;

template <class T>
RationalBSplineSurface<T>::RationalBSplineSurface(int uDegree, int vDegree, vec3<T>* points, T* weights, int uCount,
                                                  int vCount, EBSplineType kind)
    : BSplineSurface<T>(uDegree, vDegree, points, uCount, vCount, kind) {
    if (!this->mValid) return;
    if (weights) mWeights.assign(weights, weights + this->mPointCount);
    else mWeights.assign(size_t(this->mPointCount), T(1));
    this->mValid = CheckWeights();
}

template <class T>
RationalBSplineSurface<T>::RationalBSplineSurface(int uDegree, int vDegree, vec4<T>* points, int uCount, int vCount,
                                                  EBSplineType kind) {
    if (!points || !this->SetShape(uDegree, vDegree, uCount, vCount, int(kind))) return;
    for (int i = 0; i < this->mPointCount; ++i) {
        const vec3<T> q{points[i].x, points[i].y, points[i].z};
        if (!FinitePoints(&q, 1)) return;
        this->mPoints.push_back(q);
        mWeights.push_back(points[i].w);
    }
    this->mUKnots.assign(size_t(this->mUCount + this->mUOrder + 1), T(0));
    this->mVKnots.assign(size_t(this->mVCount + this->mVOrder + 1), T(0));
    this->Knot(this->mUCount, this->mUOrder, this->mUKnots.data());
    this->Knot(this->mVCount, this->mVOrder, this->mVKnots.data());
    this->mValid = CheckWeights();
}

VRX_PRIMITIVE_IDENTITY(RationalBSplineSurface, BSplineSurface<T>, L"RationalBSplineSurface<float>",
                       L"RationalBSplineSurface<double>")

template <class T>
bool RationalBSplineSurface<T>::CheckWeights() {
    if (int(mWeights.size()) != this->mPointCount) return false;
    for (T w : mWeights)
        if (!(w > T(0)) || !std::isfinite(double(w))) return false;
    return true;
}

template <class T>
T RationalBSplineSurface<T>::SumRationalBasis(const T* w, const T* uBasis, const T* vBasis, int uCount,
                                              int vCount) const {
    T s = 0;
    if (!w || !uBasis || !vBasis) return s;
    for (int i = 1; i <= uCount; ++i) {
        if (uBasis[i] == T(0)) continue;
        for (int j = 1; j <= vCount; ++j) {
            if (vBasis[j] == T(0)) continue;
            s += uBasis[i] * vBasis[j] * w[(i - 1) * vCount + (j - 1)];
        }
    }
    return s;
}

template <class T>
void RationalBSplineSurface<T>::RationalDerivative(bool u, const std::vector<T>& n, const std::vector<T>& d,
                                                   std::vector<T>& r) const {
    const int count = u ? this->mUCount : this->mVCount;
    r.assign(n.size(), T(0));
    std::vector<T> unused(n.size(), T(0));
    RationalBSplineCurve<T>::RationalBasis(count, mWeights.data(), n.data(), d.data(), r.data(), unused.data());
}

template <class T>
vec3<T> RationalBSplineSurface<T>::Position(T u, T v) const {
    if (!this->mValid) return {};
    std::vector<T> N, Nd, M, Md;
    this->DirectionBasis(true, u, N, Nd);
    this->DirectionBasis(false, v, M, Md);
    const int nu = this->mUCount, nv = this->mVCount;
    const T s = SumRationalBasis(mWeights.data(), N.data(), M.data(), nu, nv);
    vec3<T> p{};
    if (s == T(0)) return p;
    for (int i = 1; i <= nu; ++i) {
        if (N[i] == T(0)) continue;
        for (int j = 1; j <= nv; ++j) {
            if (M[j] == T(0)) continue;
            const size_t k = size_t((i - 1) * nv + j - 1);
            p = Add(p, Mul(this->mPoints[k], mWeights[k] * N[i] * M[j] / s));
        }
    }
    return p;
}

template <class T>
vec3<T> RationalBSplineSurface<T>::DU(T u, T v) const {
    if (!this->mValid) return {};
    std::vector<T> N, Nd, M, Md, R;
    this->DirectionBasis(true, u, N, Nd);
    this->DirectionBasis(false, v, M, Md);
    RationalDerivative(true, N, Nd, R);
    vec3<T> p{};
    const int nu = this->mUCount, nv = this->mVCount;
    for (int i = 1; i <= nu; ++i)
        for (int j = 1; j <= nv; ++j) {
            if (M[j] == T(0)) continue;
            p = Add(p, Mul(this->mPoints[size_t((i - 1) * nv + j - 1)], R[i] * M[j]));
        }
    return p;
}

template <class T>
vec3<T> RationalBSplineSurface<T>::DV(T u, T v) const {
    if (!this->mValid) return {};
    std::vector<T> N, Nd, M, Md, R;
    this->DirectionBasis(true, u, N, Nd);
    this->DirectionBasis(false, v, M, Md);
    RationalDerivative(false, M, Md, R);
    vec3<T> p{};
    const int nu = this->mUCount, nv = this->mVCount;
    for (int i = 1; i <= nu; ++i) {
        if (N[i] == T(0)) continue;
        for (int j = 1; j <= nv; ++j) p = Add(p, Mul(this->mPoints[size_t((i - 1) * nv + j - 1)], N[i] * R[j]));
    }
    return p;
}

template <class T>
vec3<T> RationalBSplineSurface<T>::EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const {
    derivatives.Clear();
    if (n > 0) {
        derivatives.Append(DU(uv.x, uv.y));
        derivatives.Append(DV(uv.x, uv.y));
    }
    return Position(uv.x, uv.y);
}

template <class T>
bool RationalBSplineSurface<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                                             APrimitiveContext* context) const {
    if (!this->mValid || counts.Count() < 2) return false;
    const int nU = counts[0], nV = counts[1];
    T u0, du, eu, v0, dv, ev;
    this->SampleRange(true, nU, u0, du, eu);
    this->SampleRange(false, nV, v0, dv, ev);
    const int nu = this->mUCount, nv = this->mVCount;
    std::vector<T> N, Nd, Ru, M, Md, Rv;
    auto row = [&](T u) {
        this->DirectionBasis(true, u, N, Nd);
        RationalDerivative(true, N, Nd, Ru);
    };
    auto point = [&](T v, bool normals, vec3<T>& P, vec3<T>& n) {
        this->DirectionBasis(false, v, M, Md);
        RationalDerivative(false, M, Md, Rv);
        const T s = SumRationalBasis(mWeights.data(), N.data(), M.data(), nu, nv);
        if (s == T(0)) return;
        vec3<T> tu{}, tv{};
        for (int i = 1; i <= nu; ++i) {
            if (N[i] == T(0)) continue;
            for (int j = 1; j <= nv; ++j) {
                if (M[j] == T(0)) continue;
                const size_t k = size_t((i - 1) * nv + j - 1);
                const vec3<T>& q = this->mPoints[k];
                P = Add(P, Mul(q, mWeights[k] * N[i] * M[j] / s));
                if (normals) {
                    tu = Add(tu, Mul(q, M[j] * Ru[i]));
                    tv = Add(tv, Mul(q, Rv[j] * N[i]));
                }
            }
        }
        if (normals) n = Cross(tu, tv);
    };
    return SampleGrid(vb, ib, nU, nV, this->ActiveGeometryOffset(context), context, u0, du, eu, v0, dv, ev, row,
                      point);
}

// ---------------------------------------------------------------------------
// NURBS patch

template <class T>
NurbsSurface<T>::NurbsSurface() : mRational(false) {}

template <class T>
NurbsSurface<T>::NurbsSurface(int uDegree, int vDegree, int uCount, int vCount, vec3<T>* points, int uKnotCount,
                              int vKnotCount, T* uKnots, T* vKnots, bool rational, T* weights, EBSplineType kind)
    : mRational(rational) {
    if (!points || !uKnots || !vKnots || !this->SetShape(uDegree, vDegree, uCount, vCount, int(kind))) return;
    if (uKnotCount != uCount + this->mUOrder || vKnotCount != vCount + this->mVOrder) return;
    auto knotsOk = [](const T* x, int n) {
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(double(x[i])) || (i > 0 && x[i] < x[i - 1])) return false;
        return true;
    };
    if (!knotsOk(uKnots, uKnotCount) || !knotsOk(vKnots, vKnotCount)) return;
    if (!FinitePoints(points, this->mPointCount)) return;
    this->mPoints.assign(points, points + this->mPointCount);
    this->mUKnots.assign(size_t(uCount + this->mUOrder + 1), T(0));
    this->mVKnots.assign(size_t(vCount + this->mVOrder + 1), T(0));
    for (int i = 0; i < uKnotCount; ++i) this->mUKnots[size_t(i + 1)] = uKnots[i];
    for (int i = 0; i < vKnotCount; ++i) this->mVKnots[size_t(i + 1)] = vKnots[i];
    if (rational) {
        if (!weights) return;
        this->mWeights.assign(weights, weights + this->mPointCount);
        if (!this->CheckWeights()) return;
    }
    this->mValid = true;
}

VRX_PRIMITIVE_IDENTITY(NurbsSurface, RationalBSplineSurface<T>, L"NurbsSurface<float>", L"NurbsSurface<double>")

template <class T>
vec3<T> NurbsSurface<T>::Position(T u, T v) const {
    return mRational ? RationalBSplineSurface<T>::Position(u, v) : BSplineSurface<T>::Position(u, v);
}

template <class T>
vec3<T> NurbsSurface<T>::DU(T u, T v) const {
    return mRational ? RationalBSplineSurface<T>::DU(u, v) : BSplineSurface<T>::DU(u, v);
}

template <class T>
vec3<T> NurbsSurface<T>::DV(T u, T v) const {
    return mRational ? RationalBSplineSurface<T>::DV(u, v) : BSplineSurface<T>::DV(u, v);
}

template <class T>
vec3<T> NurbsSurface<T>::EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const {
    return mRational ? RationalBSplineSurface<T>::EvaluatePosition(uv, n, derivatives)
                     : BSplineSurface<T>::EvaluatePosition(uv, n, derivatives);
}

template <class T>
bool NurbsSurface<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                                   APrimitiveContext* context) const {
    return mRational ? RationalBSplineSurface<T>::SamplePoints(vb, ib, counts, context)
                     : BSplineSurface<T>::SamplePoints(vb, ib, counts, context);
}

template class BSplineSurface<float>;
template class BSplineSurface<double>;
template class BezierSurface<float>;
template class BezierSurface<double>;
template class RationalBSplineSurface<float>;
template class RationalBSplineSurface<double>;
template class NurbsSurface<float>;
template class NurbsSurface<double>;

}  // namespace VRX::Objects
