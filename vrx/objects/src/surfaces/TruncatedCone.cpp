// Truncated cones, cones and cylinders: sampling, curves, model matrix and
// the sphere and ray tests.

#include "vrx/objects/surfaces/TruncatedCone.h"

#include <cmath>

#include "SurfaceMath.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/Circle.h"
#include "vrx/objects/primitives/LineSegment.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects {

using namespace Prim;

template <class T>
TruncatedCone<T>::TruncatedCone()
    : mTopRadius(0), mBottomRadius(0), mHeight(0), mHeightDir{T(0), T(1), T(0)}, mBottomCenter{} {}

template <class T>
TruncatedCone<T>::TruncatedCone(T top, T bottom, T height, const vec3<T>& heightDir, const vec3<T>& bottomCenter)
    : mTopRadius(std::fabs(top)),
      mBottomRadius(std::fabs(bottom)),
      mHeight(std::fabs(height)),
      mHeightDir(Normalized(heightDir)),
      mBottomCenter(bottomCenter) {}

VRX_PRIMITIVE_IDENTITY(TruncatedCone, Surface<T>, L"TruncatedCone<float>", L"TruncatedCone<double>")

template <class T>
void TruncatedCone<T>::HeightDir(const vec3<T>& v) {
    mHeightDir = Normalized(v);
}

template <class T>
vec3<T> TruncatedCone<T>::TopCenter() const {
    return Add(mBottomCenter, Mul(mHeightDir, mHeight));
}

template <class T>
vec3<double> TruncatedCone<T>::GeometryOffset() const {
    return Widen(mBottomCenter);
}

template <class T>
SBox3 TruncatedCone<T>::BoundingBox() const {
    if (AtMostTolerance(mHeightDir)) {
        // No usable axis: the box of both caps' centres grown by the radii.
        const T r = std::fmax(mTopRadius, mBottomRadius);
        const vec3<T> pts[2] = {Sub(mBottomCenter, vec3<T>{r, r, r}), Add(mBottomCenter, vec3<T>{r, r, r})};
        SBox3 box;
        box.IncludePoints(2, pts);
        return box;
    }
    const Circle<T> top(TopCenter(), mTopRadius, mHeightDir), bottom(mBottomCenter, mBottomRadius, mHeightDir);
    SBox3 box = top.BoundingBox();
    box.IncludeBox(bottom.BoundingBox());
    return box;
}

template <class T>
bool TruncatedCone<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                                    APrimitiveContext* context) const {
    if (!vb || counts.Count() < 2 || AtMostTolerance(mHeightDir)) return false;
    const int nU = counts[0] < 3 ? 3 : counts[0], nV = counts[1] < 2 ? 2 : counts[1];
    if ((long long)nU * nV > (1LL << 30)) return false;
    const vec3<double> o = this->ActiveGeometryOffset(context);
    const bool normals = WantsNormals(vb);
    const int first = vb->VertexCount();
    Circle<T> top(TopCenter(), mTopRadius, mHeightDir), bottom(mBottomCenter, mBottomRadius, mHeightDir);
    const ParamInterval<T> iu = this->IntervalU();
    top.Interval().LowerUpper(iu.Lower(), iu.Upper());
    bottom.Interval().LowerUpper(iu.Lower(), iu.Upper());
    ListOfPoints3D<T> tp, bp;
    top.GetSamplePoints(nU, tp, nullptr);
    bottom.GetSamplePoints(nU, bp, nullptr);
    const int n = tp.Count() < bp.Count() ? tp.Count() : bp.Count();
    const vec3<T> axis = Sub(TopCenter(), mBottomCenter);
    const float step = 1.0f / float(nV - 1);
    float s = 0.0f;
    for (int r = 0; r < nV; ++r, s += step) {
        for (int i = 0; i < n; ++i) {
            const vec3<T> p = Add(Mul(tp[i], T(1) - T(s)), Mul(bp[i], T(s)));
            if constexpr (sizeof(T) == sizeof(float)) {
                vb->AddPosition(vec3<float>{p.x - float(o.x), p.y - float(o.y), p.z - float(o.z)});
            } else {
                Emit(vb, p, o);
            }
            if (normals) {
                const vec3<T> R = Sub(bp[i], mBottomCenter), S = Sub(tp[i], bp[i]);
                vec3<T> nrm = Dot(Sub(mBottomCenter, bp[i]), S) == T(0) ? R : Cross(Cross(axis, R), S);
                nrm = Normalized(nrm);
                vb->Normal(vec3<float>{float(nrm.x), float(nrm.y), float(nrm.z)});
            }
        }
    }
    this->ComputeIndexBuffer(n, nV, first, vb, ib, context);
    return true;
}

template <class T>
void TruncatedCone<T>::GetSampleCurves(ListOfCurves<T>& curves, int count) const {
    if (AtMostTolerance(mHeightDir)) return;
    const int c = count >= 2 ? count : 2;
    auto* top = new Circle<T>(TopCenter(), mTopRadius, mHeightDir);
    auto* bottom = new Circle<T>(mBottomCenter, mBottomRadius, mHeightDir);
    curves.Append(top);
    curves.Append(bottom);
    ListOfPoints3D<T> tp, bp;
    top->GetSamplePoints(c, tp, nullptr);
    bottom->GetSamplePoints(c, bp, nullptr);
    for (int i = 0; i < tp.Count() && i < bp.Count(); ++i) curves.Append(new LineSegment<T>(tp[i], bp[i]));
}

template <class T>
vec3<T> TruncatedCone<T>::EvaluatePosition(const vec2<T>& uv) const {
    const Circle<T> top(TopCenter(), mTopRadius, mHeightDir), bottom(mBottomCenter, mBottomRadius, mHeightDir);
    return Add(Mul(bottom.EvaluatePosition(uv.x), T(1) - uv.y), Mul(top.EvaluatePosition(uv.x), uv.y));
}

template <class T>
vec3<T> TruncatedCone<T>::EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const {
    if (n > 0) {
        const Circle<T> top(TopCenter(), mTopRadius, mHeightDir);
        derivatives.Append(Cross(Sub(top.EvaluatePosition(uv.x), TopCenter()), mHeightDir));
        derivatives.Append(Sub(TopCenter(), mBottomCenter));
    }
    return EvaluatePosition(uv);
}

template <class T>
bool TruncatedCone<T>::RealizeModelMatrix(SharedMatrix* matrix, APrimitive* reference, APrimitiveContext* context) {
    if (!matrix) return true;
    TruncatedCone<T>* ref = nullptr;
    if (reference && (reference->GetInterface(Cylinder<T>::InterfaceID()) ||
                      reference->GetInterface(Cone<T>::InterfaceID())))
        ref = static_cast<TruncatedCone<T>*>(reference->GetInterface(InterfaceID()));
    if (!ref || !(ref->mBottomRadius > T(0)) || !(ref->mHeight > T(0)) || !std::isfinite(double(ref->mBottomRadius)) ||
        !std::isfinite(double(ref->mHeight))) {
        matrix->mMatrix = ADevMatrix();
        return true;
    }
    const vec3<double> o = this->ActiveGeometryOffset(context), oRef = ref->GeometryOffset();
    const T rS = mBottomRadius / ref->mBottomRadius, hS = mHeight / ref->mHeight;
    const vec3<T> u = mHeightDir;
    vec3<T> p1 = Cross(u, vec3<T>{T(1), T(0), T(0)});
    if (NearZero(p1)) p1 = Cross(u, vec3<T>{T(0), T(1), T(0)});
    const vec3<T> p2 = Normalized(Cross(p1, u));
    p1 = Normalized(p1);
    const vec3<T> un = Normalized(u);
    WriteModelMatrix(matrix, Mul(p2, rS), Mul(p1, rS), Mul(un, hS), mBottomCenter, o, ref->mBottomCenter, oRef);
    return true;
}

template <class T>
void TruncatedCone<T>::Transform(const vec3<T>& p, T& v, T& w, T& rs, T& rl, T& radial, T& axial) const {
    const bool topNarrow = mTopRadius <= mBottomRadius;
    rs = topNarrow ? mTopRadius : mBottomRadius;
    rl = topNarrow ? mBottomRadius : mTopRadius;
    const vec3<T> N = topNarrow ? TopCenter() : mBottomCenter;
    const vec3<T> u = topNarrow ? Mul(mHeightDir, T(-1)) : mHeightDir;
    v = rs != T(0) ? mHeight * rs / (rl - rs) : T(0);
    w = mHeight + v;
    const vec3<T> K = Sub(N, Mul(u, v));
    const vec3<T> d = Sub(p, K);
    axial = Dot(u, d);
    radial = std::sqrt(std::fmax(Dot(d, d) - axial * axial, T(0)));
}

template <class T>
bool TruncatedCone<T>::CylinderMeetsSphere(T r, const Sphere<T>& sphere) const {
    const T h = mHeight * T(0.5);
    const vec3<T> C = Mul(Add(Mul(mHeightDir, mHeight), Mul(mBottomCenter, T(2))), T(0.5));
    const vec3<T> q = Sub(sphere.Center(), C);
    const T a = std::fabs(Dot(mHeightDir, q));
    const T rho = std::sqrt(std::fmax(Dot(q, q) - a * a, T(0)));
    T z = rho > r ? (rho - r) * (rho - r) : T(0);
    if (a > h) z += (a - h) * (a - h);
    return !(sphere.Radius() * sphere.Radius() < z);
}

template <class T>
bool TruncatedCone<T>::Intersect(const Sphere<T>& sphere) const {
    if (mTopRadius == mBottomRadius) return CylinderMeetsSphere(mBottomRadius, sphere);
    T v, E, rMin, rMax, rho, a;
    Transform(sphere.Center(), v, E, rMin, rMax, rho, a);
    const T R = sphere.Radius(), R2 = R * R;
    auto wideRim = [&] { return (a - E) * (a - E) + (rho - rMax) * (rho - rMax) <= R2; };
    auto rimOrSide = [&] {
        if (E * a + rMax * rho > E * E + rMax * rMax) return wideRim();
        const T s = (rho - rMin) * E - (a - v) * rMax;
        return s * s <= R2 * (rMax * rMax + E * E);
    };
    if (a > E) return rho <= rMax ? a - E <= R : wideRim();
    if (a > v) {
        if (E * rho - a * rMax <= T(0)) return true;
        return rimOrSide();
    }
    if (rho <= rMin) return v - a <= R;
    if (E * a + rMax * rho > E * v + rMax * rMin) return rimOrSide();
    return (a - v) * (a - v) + (rho - rMin) * (rho - rMin) <= R2;
}

template <class T>
bool TruncatedCone<T>::Contained(const Sphere<T>& sphere) const {
    T v, E, rMin, rMax, rho, a;
    if (mTopRadius == mBottomRadius) {
        // A cylinder: both rims at their cap planes.
        const vec3<T> C = Mul(Add(Mul(mHeightDir, mHeight), Mul(mBottomCenter, T(2))), T(0.5));
        const vec3<T> q = Sub(sphere.Center(), C);
        const T ax = std::fabs(Dot(mHeightDir, q)), rh = std::sqrt(std::fmax(Dot(q, q) - ax * ax, T(0)));
        const T h = mHeight * T(0.5), r = mBottomRadius;
        return !((ax + h) * (ax + h) + (rh + r) * (rh + r) > sphere.Radius() * sphere.Radius());
    }
    Transform(sphere.Center(), v, E, rMin, rMax, rho, a);
    const T R2 = sphere.Radius() * sphere.Radius();
    if (a > v && !((a - v) * (a - v) + (rho + rMin) * (rho + rMin) <= R2)) return false;
    return (E - a) * (E - a) + (rho + rMax) * (rho + rMax) <= R2;
}

namespace {

template <class T>
constexpr T kFar = T(6981463572480.0f);

// Narrows [lo, hi] to [a, b].
template <class T>
void Narrow(T& lo, T& hi, T a, T b) {
    if (a > lo) lo = a;
    if (b < hi) hi = b;
}

}  // namespace

template <class T>
bool TruncatedCone<T>::CylinderRay(T r, const vec3<T>& O, const vec3<T>& D, T& tmin, T& tmax) const {
    const vec3<T> d = mHeightDir;
    const T h = mHeight * T(0.5);
    const vec3<T> C = Mul(Add(Mul(d, mHeight), Mul(mBottomCenter, T(2))), T(0.5));
    const vec3<T> Q = Sub(C, O);
    tmin = -kFar<T>;
    tmax = kFar<T>;
    const T w = Dot(d, D), A = Dot(d, Q);
    const vec3<T> n = Cross(D, d);
    const T tol = Tolerance<T>();
    if (std::fabs(w) < tol) {
        if (std::fabs(A) > h) return false;
        const T delta = Dot(n, Q);
        if (std::fabs(delta) > r) return false;
        const T tau = Dot(Q, D), s = std::sqrt(std::fmax(r * r - delta * delta, T(0)));
        tmin = tau - s;
        tmax = tau + s;
        return tmax >= T(0);
    }
    const T t1 = (A - h) / w, t2 = (A + h) / w;
    tmin = std::fmin(t1, t2);
    tmax = std::fmax(t1, t2);
    if (tmax < T(0)) return false;
    const T nl = std::sqrt(Dot(n, n));
    if (nl < tol) {
        const vec3<T> off = Sub(Q, Mul(d, A));
        return std::sqrt(Dot(off, off)) <= r;
    }
    const vec3<T> nh = Mul(n, T(1) / nl);
    const T delta = Dot(Q, nh);
    if (std::fabs(delta) > r) return false;
    const T t0 = Dot(Q, Cross(d, nh)) / nl, s = std::sqrt(std::fmax(r * r - delta * delta, T(0))) / nl;
    Narrow(tmin, tmax, t0 - s, t0 + s);
    return tmin <= tmax && tmax >= T(0);
}

template <class T>
template <class R>
bool TruncatedCone<T>::Intersect(const Ray<R>& ray, T& tmin, T& tmax) const {
    const vec3<T> O{T(ray.Origin().x), T(ray.Origin().y), T(ray.Origin().z)};
    const vec3<T> D{T(ray.Direction().x), T(ray.Direction().y), T(ray.Direction().z)};
    if (mTopRadius == mBottomRadius) return CylinderRay(mBottomRadius, O, D, tmin, tmax);
    tmin = -kFar<T>;
    tmax = kFar<T>;
    // Apex frame: axial a(t) = a0 + w t from the apex along u toward the wide
    // cap; the solid is v <= a <= E with distance from the axis <= a k.
    T v, E, rMin, rMax, rho0, a0;
    Transform(O, v, E, rMin, rMax, rho0, a0);
    const bool topNarrow = mTopRadius <= mBottomRadius;
    const vec3<T> N = topNarrow ? TopCenter() : mBottomCenter;
    const vec3<T> u = topNarrow ? Mul(mHeightDir, T(-1)) : mHeightDir;
    const vec3<T> K = Sub(N, Mul(u, v));
    const T w = Dot(u, D);
    // The slab between the cap planes.
    if (std::fabs(w) < Tolerance<T>()) {
        if (a0 < v || a0 > E) return false;
    } else {
        const T t1 = (v - a0) / w, t2 = (E - a0) / w;
        Narrow(tmin, tmax, std::fmin(t1, t2), std::fmax(t1, t2));
        if (tmax < T(0)) return false;
    }
    // Inside the cone: f(t) = (a k)^2 - (|p - K|^2 - a^2) >= 0, i.e.
    // (1 + k^2) a^2 - |p - K|^2 >= 0, a quadratic in t. Within the slab
    // (a >= v >= 0) its solution set is one interval (the solid is convex).
    const T k = rMax / E, g = T(1) + k * k;
    const vec3<T> P = Sub(O, K);
    const T c2 = g * w * w - T(1), c1 = T(2) * (g * a0 * w - Dot(P, D)), c0 = g * a0 * a0 - Dot(P, P);
    auto inside = [&](T t) { return c2 * t * t + c1 * t + c0 >= T(0); };
    const T scale = std::fmax(std::fmax(std::fabs(c2), std::fabs(c1)), std::fabs(c0));
    if (!(scale > T(0)) || !std::isfinite(scale)) return false;
    if (std::fabs(c2) <= Tolerance<T>() * scale) {
        // Linear: the ray runs along a generator direction.
        if (std::fabs(c1) <= Tolerance<T>() * scale) {
            if (!(c0 >= T(0))) return false;
        } else {
            const T root = -c0 / c1;
            if (c1 > T(0)) Narrow(tmin, tmax, root, kFar<T>);
            else Narrow(tmin, tmax, -kFar<T>, root);
        }
        return tmin <= tmax && tmax >= T(0);
    }
    const T disc = c1 * c1 - T(4) * c2 * c0;
    if (disc < T(0)) {
        if (c2 < T(0)) return false;  // never inside
        return tmin <= tmax && tmax >= T(0);  // inside along the whole line
    }
    const T sq = std::sqrt(disc);
    T r1 = (-c1 - sq) / (T(2) * c2), r2 = (-c1 + sq) / (T(2) * c2);
    if (r1 > r2) std::swap(r1, r2);
    if (c2 < T(0)) {
        Narrow(tmin, tmax, r1, r2);
    } else {
        // Outside [r1, r2]: of the two half-lines, keep the one inside the
        // slab (the other lies on the far nappe or beyond the caps).
        const bool lowOk = tmin <= r1 && inside(std::fmin(r1, (tmin + r1) / 2));
        const bool highOk = tmax >= r2 && inside(std::fmax(r2, (tmax + r2) / 2));
        if (lowOk && !highOk) Narrow(tmin, tmax, -kFar<T>, r1);
        else if (highOk && !lowOk) Narrow(tmin, tmax, r2, kFar<T>);
        else if (!lowOk && !highOk) return false;
    }
    return tmin <= tmax && tmax >= T(0);
}

template <class T>
Cone<T>::Cone() {
    this->Name(InterfaceID());
}

template <class T>
Cone<T>::Cone(const vec3<T>& bottomCenter, const vec3<T>& heightDir, T height, T radius)
    : TruncatedCone<T>(T(0), radius, height, heightDir, bottomCenter) {
    this->Name(InterfaceID());
}

template <class T>
UString* Cone<T>::InterfaceID() {
    static UString* id = Intern(sizeof(T) == sizeof(float) ? L"Cone<float>" : L"Cone<double>");
    return id;
}

template <class T>
IBaseInterface* Cone<T>::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return TruncatedCone<T>::GetInterface(name);
}

template <class T>
UString* Cone<T>::ClassName() const {
    return InterfaceID();
}

template <class T>
Cylinder<T>::Cylinder() {
    this->Name(InterfaceID());
}

template <class T>
Cylinder<T>::Cylinder(const vec3<T>& bottomCenter, const vec3<T>& heightDir, T height, T radius)
    : TruncatedCone<T>(radius, radius, height, heightDir, bottomCenter) {
    this->Name(InterfaceID());
}

template <class T>
UString* Cylinder<T>::InterfaceID() {
    static UString* id = Intern(sizeof(T) == sizeof(float) ? L"Cylinder<float>" : L"Cylinder<double>");
    return id;
}

template <class T>
IBaseInterface* Cylinder<T>::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return TruncatedCone<T>::GetInterface(name);
}

template <class T>
UString* Cylinder<T>::ClassName() const {
    return InterfaceID();
}

template <class T>
bool Cylinder<T>::ContainedIn(const Sphere<T>& sphere) const {
    return TruncatedCone<T>::Contained(sphere);
}

template <class T>
template <class R>
bool Cylinder<T>::Intersect(const Ray<R>& ray, T& tmin, T& tmax) const {
    const vec3<T> O{T(ray.Origin().x), T(ray.Origin().y), T(ray.Origin().z)};
    const vec3<T> D{T(ray.Direction().x), T(ray.Direction().y), T(ray.Direction().z)};
    return this->CylinderRay(this->mBottomRadius, O, D, tmin, tmax);
}

template class TruncatedCone<float>;
template class TruncatedCone<double>;
template class Cone<float>;
template class Cone<double>;
template class Cylinder<float>;
template class Cylinder<double>;

#define VRX_CONE_RAYS(T, R)                                                            \
    template bool TruncatedCone<T>::Intersect<R>(const Ray<R>&, T&, T&) const;         \
    template bool Cylinder<T>::Intersect<R>(const Ray<R>&, T&, T&) const;

VRX_CONE_RAYS(float, float)
VRX_CONE_RAYS(float, double)
VRX_CONE_RAYS(double, float)
VRX_CONE_RAYS(double, double)

}  // namespace VRX::Objects
