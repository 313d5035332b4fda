// Bounded planes: axes, sampling, sample curves, model matrix and the
// selection tests on the active parallelogram.

#include "vrx/objects/surfaces/BoundedPlane.h"

#include <cmath>

#include "SurfaceMath.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/GeometricTools.h"
#include "vrx/objects/primitives/LineSegment.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects {

using namespace Prim;

template <class T>
BoundedPlane<T>::BoundedPlane() : mOrigin{}, mUAxis{T(1), T(0), T(0)}, mVAxis{T(0), T(1), T(0)}, mNormal{T(0), T(0), T(1)} {
    this->SamplingCountU(4);
    this->SamplingCountV(4);
    this->Name(InterfaceID());
}

template <class T>
BoundedPlane<T>::BoundedPlane(const vec3<T>& origin, const vec3<T>& uAxis, const vec3<T>& vAxis,
                              const vec3<T>& normal)
    : mOrigin(origin), mUAxis(uAxis), mVAxis(vAxis), mNormal(normal) {
    this->SamplingCountU(4);
    this->SamplingCountV(4);
    this->Name(InterfaceID());
    if (mNormal.x == T(0) && mNormal.y == T(0) && mNormal.z == T(0)) mNormal = Normalized(Cross(mUAxis, mVAxis));
    NormalizeAxes();
}

template <class T>
BoundedPlane<T>& BoundedPlane<T>::operator=(const BoundedPlane& other) {
    if (this == &other) return *this;
    mOrigin = other.mOrigin;
    mUAxis = other.mUAxis;
    mVAxis = other.mVAxis;
    mNormal = other.mNormal;
    NormalizeAxes();
    this->SamplingCountV(other.SamplingCountV());
    this->SamplingCountU(other.SamplingCountU());
    return *this;
}

VRX_PRIMITIVE_IDENTITY(BoundedPlane, Surface<T>, L"BoundedPlane<float>", L"BoundedPlane<double>")

template <class T>
void BoundedPlane<T>::NormalizeAxes() {
    mNormal = Normalized(mNormal);
    if (Dot(Cross(mUAxis, mVAxis), mNormal) < T(0)) {
        const vec3<T> u = mUAxis;
        mUAxis = mVAxis;
        mVAxis = u;
    }
}

template <class T>
void BoundedPlane<T>::UAxis(const vec3<T>& v) {
    mUAxis = v;
    NormalizeAxes();
}

template <class T>
void BoundedPlane<T>::VAxis(const vec3<T>& v) {
    mVAxis = v;
    NormalizeAxes();
}

template <class T>
void BoundedPlane<T>::Normal(const vec3<T>& n) {
    mNormal = n;
    NormalizeAxes();
}

template <class T>
void BoundedPlane<T>::Axes(const vec3<T>& u, const vec3<T>& v) {
    mUAxis = u;
    mVAxis = v;
    NormalizeAxes();
}

template <class T>
bool BoundedPlane<T>::ComputeRealCorners(vec3<T>& p0, vec3<T>& e0, vec3<T>& e1) const {
    const ParamInterval<T> iu = this->IntervalU(), iv = this->IntervalV();
    p0 = Add(mOrigin, Add(Mul(mUAxis, iu.Lower()), Mul(mVAxis, iv.Lower())));
    e0 = Mul(mUAxis, iu.Upper() - iu.Lower());
    e1 = Mul(mVAxis, iv.Upper() - iv.Lower());
    return true;
}

template <class T>
vec3<double> BoundedPlane<T>::GeometryOffset() const {
    return Widen(mOrigin);
}

template <class T>
bool BoundedPlane<T>::IsSharable() {
    if (std::fabs(Dot(mUAxis, mVAxis)) > Tolerance<T>()) return false;
    return Surface<T>::IsSharable();
}

template <class T>
SBox3 BoundedPlane<T>::BoundingBox() const {
    vec3<T> p0, e0, e1;
    ComputeRealCorners(p0, e0, e1);
    const vec3<T> c[4] = {p0, Add(p0, e0), Add(Add(p0, e0), e1), Add(p0, e1)};
    SBox3 box;
    box.IncludePoints(4, c);
    return box;
}

template <class T>
bool BoundedPlane<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                                   APrimitiveContext* context) const {
    if (!vb || counts.Count() < 2) return false;
    const int first = vb->VertexCount();
    const int nU = counts[0], nV = counts[1];
    if (nU > 0 && nV > 0 && (long long)nU * nV > (1LL << 30)) return false;
    const vec3<double> o = this->ActiveGeometryOffset(context);
    const bool normals = WantsNormals(vb), tex = WantsTexCoords(vb);
    vec3<T> p0, e0, e1;
    ComputeRealCorners(p0, e0, e1);
    const vec3<T> p00 = p0, p10 = Add(p0, e0), p11 = Add(p10, e1), p01 = Add(p0, e1);
    const vec3<float> n{float(mNormal.x), float(mNormal.y), float(mNormal.z)};
    const T stepV = T(1) / T(nV - 1), stepU = T(1) / T(nU - 1);
    T I = T(0);
    for (int r = 0; r < nV; ++r, I += stepV) {
        if (std::fabs(I - T(1)) < Tolerance<T>()) I = T(1);
        const vec3<T> a = Add(Mul(p01, T(1) - I), Mul(p00, I)), b = Add(Mul(p11, T(1) - I), Mul(p10, I));
        T L = T(0);
        for (int c = 0; c < nU; ++c, L += stepU) {
            if (std::fabs(L - T(1)) < Tolerance<T>()) L = T(1);
            Emit(vb, Add(Mul(a, T(1) - L), Mul(b, L)), o);
            if (normals) vb->Normal(n);
            if (tex) vb->TexCoord2D(0, float(L), float(I));
        }
    }
    this->ComputeIndexBuffer(nU, nV, first, vb, ib, context);
    return true;
}

template <class T>
void BoundedPlane<T>::GetSampleCurves(ListOfCurves<T>& curves, int) const {
    auto param = [](int i, int n) { return n == 1 ? T(0) : T(i) / T(n - 1); };
    const int nv = LongitudeNumber(), nu = LatitudeNumber();
    for (int i = 0; i < nv; ++i) {
        const vec3<T> s = Add(mOrigin, Mul(mVAxis, param(i, nv)));
        curves.Append(new LineSegment<T>(s, Add(s, mUAxis)));
    }
    for (int i = 0; i < nu; ++i) {
        const vec3<T> s = Add(mOrigin, Mul(mUAxis, param(i, nu)));
        curves.Append(new LineSegment<T>(s, Add(s, mVAxis)));
    }
}

template <class T>
vec3<T> BoundedPlane<T>::EvaluatePosition(const vec2<T>& uv) const {
    return Add(mOrigin, Add(Mul(mUAxis, uv.x), Mul(mVAxis, uv.y)));
}

template <class T>
vec3<T> BoundedPlane<T>::EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const {
    derivatives.Clear();
    if (n > 0) {
        derivatives.Append(mUAxis);
        derivatives.Append(mVAxis);
    }
    if (n > 1) derivatives.Append(Cross(mUAxis, mVAxis));
    return EvaluatePosition(uv);
}

template <class T>
bool BoundedPlane<T>::RealizeModelMatrix(SharedMatrix* matrix, APrimitive* reference, APrimitiveContext* context) {
    if (!matrix) return true;
    auto* ref = reference ? static_cast<BoundedPlane<T>*>(reference->GetInterface(InterfaceID())) : nullptr;
    const T refU = ref ? std::sqrt(Dot(ref->mUAxis, ref->mUAxis)) : T(0);
    const T refV = ref ? std::sqrt(Dot(ref->mVAxis, ref->mVAxis)) : T(0);
    // A reference with a zero (or non-finite) axis cannot carry this plane.
    if (!ref || !(refU > T(0)) || !(refV > T(0)) || !std::isfinite(double(refU)) || !std::isfinite(double(refV))) {
        matrix->mMatrix = ADevMatrix();
        return true;
    }
    const vec3<double> o = this->ActiveGeometryOffset(context), oRef = ref->GeometryOffset();
    const vec3<T> u = Normalized(mUAxis), v = Normalized(mVAxis), n = Normalized(Cross(mUAxis, mVAxis));
    const T sU = std::sqrt(Dot(mUAxis, mUAxis)) / refU, sV = std::sqrt(Dot(mVAxis, mVAxis)) / refV;
    WriteModelMatrix(matrix, Mul(u, sU), Mul(v, sV), n, mOrigin, o, ref->mOrigin, oRef);
    return true;
}

namespace {

// Squared distance from q to the segment from a along e.
template <class T>
T SegmentDistance2(const vec3<T>& q, const vec3<T>& a, const vec3<T>& e) {
    const vec3<T> w = Sub(q, a);
    const T L = Dot(e, e), p = Dot(w, e), F = Dot(w, w);
    if (p <= T(0) || !(L > T(0))) return F;
    if (p >= L) return F + L - T(2) * p;
    return F - p * p / L;
}

}  // namespace

template <class T>
bool BoundedPlane<T>::DiskMeets(const vec3<T>& p0, const vec3<T>& e0, const vec3<T>& e1, const vec3<T>& c, T r) {
    const vec3<T> q = Sub(c, p0);
    const T a = Dot(e0, e0), b = Dot(e0, e1), k = Dot(e1, e1), d = Dot(e0, q), e = Dot(e1, q);
    const T s = k * d - b * e, t = a * e - b * d, det = a * k - b * b;
    // The centre projects inside a proper parallelogram: a hit. (A flat one,
    // with det 0, would take every point as inside.)
    if (det > T(0) && s >= T(0) && s <= det && t >= T(0) && t <= det) return true;
    // Otherwise the nearest point lies on an edge.
    T D = SegmentDistance2(c, p0, e0);
    D = std::fmin(D, SegmentDistance2(c, Add(p0, e1), e0));
    D = std::fmin(D, SegmentDistance2(c, p0, e1));
    D = std::fmin(D, SegmentDistance2(c, Add(p0, e0), e1));
    return D <= r * r;
}

template <class T>
T BoundedPlane<T>::Distance2(const vec3<T>& p0, const vec3<T>& e0, const vec3<T>& e1, const vec3<T>& c) {
    const vec3<T> q = Sub(c, p0);
    const T a = Dot(e0, e0), b = Dot(e0, e1), k = Dot(e1, e1), d = Dot(e0, q), e = Dot(e1, q);
    const T det = a * k - b * b;
    if (det > T(0)) {
        const T s = (k * d - b * e) / det, t = (a * e - b * d) / det;
        if (s >= T(0) && s <= T(1) && t >= T(0) && t <= T(1)) {
            const vec3<T> off = Sub(q, Add(Mul(e0, s), Mul(e1, t)));
            return Dot(off, off);
        }
    }
    T D = SegmentDistance2(c, p0, e0);
    D = std::fmin(D, SegmentDistance2(c, Add(p0, e1), e0));
    D = std::fmin(D, SegmentDistance2(c, p0, e1));
    return std::fmin(D, SegmentDistance2(c, Add(p0, e0), e1));
}

template <class T>
bool BoundedPlane<T>::Intersect(const Circle<T>& circle) const {
    vec3<T> p0, e0, e1;
    ComputeRealCorners(p0, e0, e1);
    return DiskMeets(p0, e0, e1, circle.Center(), circle.Radius());
}

template <class T>
bool BoundedPlane<T>::Intersect(const Sphere<T>& sphere) const {
    vec3<T> p0, e0, e1;
    ComputeRealCorners(p0, e0, e1);
    const vec3<T> n = Normalized(Cross(e0, e1));
    const vec3<T> c = sphere.Center();
    const T R = sphere.Radius();
    const T delta = Dot(n, c) - Dot(n, p0);
    if (!(std::fabs(delta) <= R)) return false;
    const Circle<T> section(Sub(c, Mul(n, delta)), std::sqrt(std::fmax(R * R - delta * delta, T(0))), Cross(e0, e1));
    return Intersect(section);
}

template <class T>
bool BoundedPlane<T>::ContainedIn(const Sphere<T>& sphere) const {
    vec3<T> p0, e0, e1;
    ComputeRealCorners(p0, e0, e1);
    const vec3<T> n = Normalized(Cross(e0, e1));
    const vec3<T> c = sphere.Center();
    const T R = sphere.Radius();
    if (!(std::fabs(Dot(n, c) - Dot(n, p0)) <= R)) return false;
    const vec3<T> corners[4] = {p0, Add(p0, e0), Add(p0, e1), Add(Add(p0, e0), e1)};
    for (const auto& p : corners) {
        const vec3<T> d = Sub(p, c);
        if (!(Dot(d, d) <= R * R)) return false;
    }
    return true;
}

template <class T>
bool BoundedPlane<T>::ContainedIn(SBox3& box) const {
    vec3<T> p0, e0, e1;
    ComputeRealCorners(p0, e0, e1);
    const vec3<T> corners[4] = {p0, Add(p0, e0), Add(p0, e1), Add(Add(p0, e0), e1)};
    for (const auto& p : corners)
        for (int k = 0; k < 3; ++k) {
            const double x = double(Comp(p, k));
            if (!(Comp(box.mMin, k) <= x && x <= Comp(box.mMax, k))) return false;
        }
    return true;
}

template <class T>
bool BoundedPlane<T>::Intersect(SBox3& box) const {
    vec3<T> p0, e0, e1;
    ComputeRealCorners(p0, e0, e1);
    return BoxMeets(p0, e0, e1, box);
}

template <class T>
bool BoundedPlane<T>::BoxMeets(const vec3<T>& p0, const vec3<T>& e0, const vec3<T>& e1, const SBox3& box) {
    if (box.IsEmpty()) return false;
    const double lo[3] = {box.mMin.x, box.mMin.y, box.mMin.z}, hi[3] = {box.mMax.x, box.mMax.y, box.mMax.z};
    // The coordinate axes.
    for (int i = 0; i < 3; ++i) {
        const T p = Comp(p0, i), a = Comp(e0, i), b = Comp(e1, i);
        T x0, x1;
        if (std::fabs(a + b) > std::fabs(b - a)) {
            x0 = p;
            x1 = p + a + b;
        } else {
            x0 = p + a;
            x1 = p + b;
        }
        const double mn = double(std::fmin(x0, x1)), mx = double(std::fmax(x0, x1));
        if (mn > hi[i] || mx < lo[i]) return false;
    }
    // The cross products of the coordinate axes with the edges.
    T h[3];
    vec3<T> pc;
    for (int i = 0; i < 3; ++i) {
        const double c = (lo[i] + hi[i]) / 2;
        h[i] = T((hi[i] - lo[i]) / 2);
        Comp(pc, i) = T(double(Comp(p0, i)) - c);
    }
    const vec3<T>* edges[2] = {&e0, &e1};
    for (int axis = 0; axis < 3; ++axis) {
        for (int which = 0; which < 2; ++which) {
            const vec3<T>& E = *edges[which];
            const vec3<T>& Eo = *edges[1 - which];
            const T base = Comp(Cross(pc, E), axis);
            const T span = Comp(Cross(Eo, E), axis);
            const T mn = std::fmin(base, base + span), mx = std::fmax(base, base + span);
            T rho;
            if (axis == 0) rho = T(double(h[1]) * std::fabs(double(E.z)) + double(h[2]) * std::fabs(double(E.y)));
            else if (axis == 1) rho = T(double(h[2]) * std::fabs(double(E.x)) + double(h[0]) * std::fabs(double(E.z)));
            else rho = T(double(h[0]) * std::fabs(double(E.y)) + double(h[1]) * std::fabs(double(E.x)));
            if (rho < mn || -rho > mx) return false;
        }
    }
    // The plane's normal.
    const vec3<T> n = Cross(e0, e1);
    const int c = (n.x >= T(0)) + 2 * (n.y >= T(0)) + 4 * (n.z >= T(0));
    auto along = [&](int corner) {
        const vec3<double> q = box[corner];
        return T(double(n.x) * (q.x - double(p0.x))) + T(double(n.y) * (q.y - double(p0.y))) +
               T(double(n.z) * (q.z - double(p0.z)));
    };
    if (along(c) < T(0) || along(c ^ 7) > T(0)) return false;
    return true;
}

template <class T>
void BoundedPlane<T>::Reorder(int axis, vec3<T>* k) const {
    if (!k) return;
    if (axis < 0 || axis > 2) axis = 2;
    vec3<T> p0, e0, e1;
    ComputeRealCorners(p0, e0, e1);
    const vec3<T> p00 = p0, p10 = Add(p0, e0), p01 = Add(p0, e1), p11 = Add(p10, e1);
    const T a = Comp(e0, axis), b = Comp(e1, axis);
    if (a * b >= T(0)) {
        const bool up = a + b >= T(0);
        k[0] = up ? p00 : p11;
        k[3] = up ? p11 : p00;
        k[1] = a <= b ? p10 : p01;
        k[2] = a <= b ? p01 : p10;
    } else {
        const bool aPos = a >= T(0);
        k[0] = aPos ? p01 : p10;
        k[3] = aPos ? p10 : p01;
        k[1] = a + b >= T(0) ? p00 : p11;
        k[2] = a + b >= T(0) ? p11 : p00;
    }
}

template <class T>
bool BoundedPlane<T>::ContainedIn(T halfHeight, T radius) const {
    vec3<T> p0, e0, e1;
    ComputeRealCorners(p0, e0, e1);
    const vec3<T> corners[4] = {p0, Add(p0, e0), Add(p0, e1), Add(Add(p0, e0), e1)};
    for (const auto& p : corners)
        if (!(-halfHeight <= p.z && p.z <= halfHeight && p.x * p.x + p.y * p.y <= radius * radius)) return false;
    return true;
}

template <class T>
bool BoundedPlane<T>::Intersect(T h, T r) const {
    vec3<T> k[4];
    Reorder(2, k);
    if (k[3].z <= -h || k[0].z > h) return false;
    // Each side chain (K0-K1-K3 and K0-K2-K3) rises in z; its part inside
    // the slab is tested against the disk segment by segment.
    const vec2<T> centre{T(0), T(0)};
    const int chains[2][3] = {{0, 1, 3}, {0, 2, 3}};
    for (const auto& chain : chains) {
        for (int s = 0; s < 2; ++s) {
            vec3<T> a = k[chain[s]], b = k[chain[s + 1]];
            if (b.z < -h || a.z > h) continue;
            if (a.z < -h) GeometricTools<T>::ClipLineSegment(a, b, 2, -h, a);
            if (b.z > h) GeometricTools<T>::ClipLineSegment(k[chain[s]], b, 2, h, b);
            if (GeometricTools<T>::LineSegmentCircleIntersect(vec2<T>{a.x, a.y}, vec2<T>{b.x, b.y}, centre, r))
                return true;
        }
    }
    vec3<T> p0, e0, e1;
    ComputeRealCorners(p0, e0, e1);
    const vec3<T> n = Cross(e0, e1);
    vec3<T> A, B;
    GeometricTools<T>::GetExtremesOfCylinder(h, r, n, A, B);
    if (Dot(n, Sub(B, p0)) >= T(0) && Dot(n, Sub(A, p0)) <= T(0))
        return GeometricTools<T>::LineParallelogramIntersect(A, Sub(B, A), p0, e0, e1);
    return false;
}

template class BoundedPlane<float>;
template class BoundedPlane<double>;

}  // namespace VRX::Objects
