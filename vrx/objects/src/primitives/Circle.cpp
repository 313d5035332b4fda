// Circles.

#include "vrx/objects/primitives/Circle.h"

#include <cmath>

#include "PrimitiveConstants.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/CircleArc.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects {

using namespace Prim;

namespace {

// The evaluation frame applied to v: the rotation turning z onto n about
// z x n; identity when n is within 1e-6 of +-z.
template <class T>
vec3<T> Rotate(const vec3<T>& n, const vec3<T>& v) {
    const vec3<T> a = Normalized(vec3<T>{-n.y, n.x, T(0)});
    const T c = n.z, s = std::sqrt(n.x * n.x + n.y * n.y), t = T(1) - c;
    return Add(Add(Mul(v, c), Mul(Cross(a, v), s)), Mul(a, t * Dot(a, v)));
}

template <class T>
vec3<T> RotateByNormal(const vec3<T>& n, const vec3<T>& v) {
    if (1.0 - std::fabs(double(n.z)) < double(Tolerance<T>())) return v;
    return Rotate(n, v);
}

}  // namespace

template <class T>
Circle<T>::Circle() : mRadius(T(0.5)), mCenter{}, mNormal{T(0), T(0), T(1)} {
    this->Name(InterfaceID());
}

template <class T>
Circle<T>::Circle(const vec3<T>& centre, T radius, const vec3<T>& normal)
    : mRadius(T(0.5)), mCenter(centre), mNormal{T(0), T(0), T(1)} {
    if (AtMostTolerance(normal)) return;
    mRadius = radius < T(0) ? -radius : radius;
    mNormal = Normalized(normal);
    this->Name(InterfaceID());
}

template <class T>
Circle<T>::Circle(const vec3<T>& p1, const vec3<T>& p2, const vec3<T>& p3)
    : mRadius(T(0.5)), mCenter{}, mNormal{T(0), T(0), T(1)} {
    this->Name(InterfaceID());
    if (NearZero(Cross(Sub(p2, p1), Sub(p3, p2)))) return;
    const CircleArc<T> arc(p1, p2, p3);
    mCenter = arc.Center();
    mRadius = arc.Radius();
    mNormal = arc.Norm();
}

VRX_PRIMITIVE_IDENTITY(Circle, Curve<T>, L"Circle<float>", L"Circle<double>")

template <class T>
void Circle<T>::Norm(const vec3<T>& n) {
    if (AtMostTolerance(n)) return;
    mNormal = Normalized(n);
}

template <class T>
void Circle<T>::SamplingFrame(vec3<T>& b, vec3<T>& a, vec3<T>& n) const {
    a = Cross(mNormal, vec3<T>{T(1), T(0), T(0)});
    if (NearZero(a)) a = Cross(mNormal, vec3<T>{T(0), T(1), T(0)});
    b = Normalized(Cross(a, mNormal));
    a = Normalized(a);
    n = Normalized(mNormal);
}

template <class T>
vec3<double> Circle<T>::GeometryOffset() const {
    return Widen(mCenter);
}

template <class T>
bool Circle<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                             APrimitiveContext* context) const {
    const vec3<double> offset = this->ActiveGeometryOffset(context);
    const int n = counts.Count() > 0 ? counts[0] : 0;
    if (n < 1 || !vb) return false;
    if (mRadius < Tolerance<T>()) {
        for (int i = 0; i < n; ++i) Emit(vb, mCenter, offset);
        return true;
    }
    const T lower = this->mInterval.Lower(), upper = this->mInterval.Upper();
    const double a0 = kTwoPi * double(lower);
    const T span = upper - lower;
    const double delta = n > 1 ? kTwoPi * double(span) / double(n - 1) : 0.0;
    // Non-finite intervals would only produce non-finite vertices.
    if (!std::isfinite(a0) || !std::isfinite(delta)) return false;
    const T sd = static_cast<T>(std::sin(delta)), cd = static_cast<T>(std::cos(delta));
    vec3<T> b, a, nn;
    SamplingFrame(b, a, nn);
    const T r = mRadius;
    const vec3<T> q0 = a0 == 0.0 ? vec3<T>{r, T(0), T(0)}
                                 : vec3<T>{r * static_cast<T>(std::cos(a0)), r * static_cast<T>(std::sin(a0)), T(0)};
    vec3<T> q = q0;
    const T tol = Tolerance<T>();
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            q = vec3<T>{cd * q.x - sd * q.y, q.y * cd + q.x * sd, T(0)};
            if (std::fabs(q.x - q0.x) < tol && std::fabs(q.y - q0.y) < tol && std::fabs(q.z - q0.z) < tol) q = q0;
        }
        Emit(vb, Add(mCenter, Add(Add(Mul(b, q.x), Mul(a, q.y)), Mul(nn, q.z))), offset);
    }
    if (ib) ib->SetPrimitiveType(kLineStrip);
    return true;
}

template <class T>
SBox3 Circle<T>::BoundingBox() const {
    const T r = mRadius, tol = Tolerance<T>();
    const vec3<T>& c = mCenter;
    const vec3<T>& n = mNormal;
    vec3<T> h;
    if (r < tol) {
        h = {T(0), T(0), T(0)};
    } else if (T(1) - std::fabs(n.x) < tol) {
        h = {T(0), r, r};
    } else if (T(1) - std::fabs(n.y) < tol) {
        h = {r, T(0), r};
    } else if (T(1) - std::fabs(n.z) < tol) {
        h = {r, r, T(0)};
    } else {
        vec3<T> v;
        if (std::fabs(n.x) >= tol) {
            const T k = -n.y / n.x, am = r / std::sqrt(k * k + T(1));
            v = {k * am, am, T(0)};
        } else {
            const T k = -n.x / n.y, am = r / std::sqrt(k * k + T(1));
            v = {am, k * am, T(0)};
        }
        const vec3<T> w = Cross(n, v);
        h = {std::sqrt(v.x * v.x + w.x * w.x), std::sqrt(v.y * v.y + w.y * w.y), std::sqrt(v.z * v.z + w.z * w.z)};
    }
    const vec3<T> corners[2] = {Sub(c, h), Add(c, h)};
    SBox3 box;
    box.IncludePoints(2, corners);
    box.mRadius = -1.0;
    return box;
}

template <class T>
bool Circle<T>::RealizeModelMatrix(SharedMatrix* matrix, APrimitive* shared, APrimitiveContext* context) {
    if (!matrix) return true;
    auto* other = shared ? static_cast<Circle<T>*>(shared->GetInterface(InterfaceID())) : nullptr;
    // A shared circle of radius 0 cannot be scaled onto this one.
    if (!other || other->Radius() == T(0)) {
        matrix->mMatrix = ADevMatrix();
        return true;
    }
    const float s = static_cast<float>(mRadius / other->Radius());
    vec3<T> b, a, n;
    SamplingFrame(b, a, n);
    const vec3<double> o = this->ActiveGeometryOffset(context), g = other->GeometryOffset();
    const vec3<double> c = Widen(mCenter), sc = Widen(other->Center());
    vec3<float> t;
    if constexpr (sizeof(T) == sizeof(float)) {
        t = {float(c.x - o.x) - float(sc.x - g.x), float(c.y - o.y) - float(sc.y - g.y),
             float(c.z - o.z) - float(sc.z - g.z)};
    } else {
        t = {float((c.x - o.x) - (sc.x - g.x)), float((c.y - o.y) - (sc.y - g.y)), float((c.z - o.z) - (sc.z - g.z))};
    }
    float* m = matrix->mMatrix.m;
    m[0] = s * float(b.x), m[1] = s * float(b.y), m[2] = s * float(b.z), m[3] = 0.0f;
    m[4] = s * float(a.x), m[5] = s * float(a.y), m[6] = s * float(a.z), m[7] = 0.0f;
    m[8] = float(n.x), m[9] = float(n.y), m[10] = float(n.z), m[11] = 0.0f;
    m[12] = t.x, m[13] = t.y, m[14] = t.z, m[15] = 1.0f;
    return true;
}

template <class T>
vec3<T> Circle<T>::EvaluatePosition(T t) const {
    const double theta = kTwoPi * double(t);
    const vec3<T> local = theta == 0.0 ? vec3<T>{mRadius, T(0), T(0)}
                                       : vec3<T>{mRadius * static_cast<T>(std::cos(theta)),
                                                 mRadius * static_cast<T>(std::sin(theta)), T(0)};
    return Add(mCenter, RotateByNormal(mNormal, local));
}

template <class T>
vec3<T> Circle<T>::EvaluatePosition(T t, int n, ListOfPoints3D<T>& derivatives) const {
    const vec3<T> p = EvaluatePosition(t);
    derivatives.Clear();
    if (n >= 1) {
        const vec3<T> toCentre = Sub(mCenter, p);
        derivatives.Append(Cross(mNormal, toCentre));
        derivatives.Append(toCentre);
    }
    return p;
}

template <class T>
void Circle<T>::ClosestPointTo(const vec3<T>& p, vec3<T>& result) const {
    const vec3<T> d = Sub(p, mCenter);
    if (NearZero(d)) {
        const T tol = Tolerance<T>();
        vec3<T> e = {mNormal.z, T(0), -mNormal.x};
        if (std::fabs(mNormal.z) < tol && std::fabs(mNormal.x) < tol) e = {-mNormal.y, mNormal.x, T(0)};
        result = Add(mCenter, Mul(Normalized(e), mRadius));
        return;
    }
    result = Add(mCenter, Mul(d, mRadius / std::sqrt(Dot(d, d))));
}

template <class T>
int Circle<T>::Intersect(const Circle& other) const {
    const T a = mRadius, b = other.mRadius;
    const vec3<T> d = Sub(other.mCenter, mCenter);
    const T d2 = Dot(d, d);
    if (d2 > (a + b) * (a + b)) return 0;
    if (d2 > (a - b) * (a - b)) return 1;
    return a < b ? 3 : 2;
}

template <class T>
void Circle<T>::ComputeRotationMatrix(const vec3<T>& normal, ADevMatrix& matrix) {
    matrix = ADevMatrix();
    const vec3<T> unit = Normalized(normal);
    if (1.0 - std::fabs(double(unit.z)) < double(Tolerance<T>())) return;
    const vec3<T> axes[3] = {{T(1), T(0), T(0)}, {T(0), T(1), T(0)}, {T(0), T(0), T(1)}};
    for (int r = 0; r < 3; ++r) {
        // Row r holds column r of the rotation: the image of axis r.
        const vec3<T> col = Rotate(normal, axes[r]);
        matrix.m[4 * r] = float(col.x), matrix.m[4 * r + 1] = float(col.y), matrix.m[4 * r + 2] = float(col.z);
        matrix.m[4 * r + 3] = 0.0f;
    }
}

template class Circle<float>;
template class Circle<double>;

}  // namespace VRX::Objects
