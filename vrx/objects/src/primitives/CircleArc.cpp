// Circular arcs.

#include "vrx/objects/primitives/CircleArc.h"

#include <cmath>

#include "PrimitiveConstants.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects {

using namespace Prim;

namespace {

template <class T>
T ClampedAcos(T v) {
    if (v > T(1)) v = T(1);
    if (v < T(-1)) v = T(-1);
    return static_cast<T>(std::acos(double(v)));
}

// Solves the 3x3 system rows . x = rhs by Cramer's rule; false when singular.
template <class T>
bool Solve3(const vec3<T> rows[3], const T rhs[3], vec3<T>& x) {
    const T det = Dot(rows[0], Cross(rows[1], rows[2]));
    if (det == T(0) || !std::isfinite(det)) return false;
    const vec3<T> cols[3] = {{rows[0].x, rows[1].x, rows[2].x},
                             {rows[0].y, rows[1].y, rows[2].y},
                             {rows[0].z, rows[1].z, rows[2].z}};
    const vec3<T> r{rhs[0], rhs[1], rhs[2]};
    x.x = Dot(r, Cross(cols[1], cols[2])) / det;
    x.y = Dot(cols[0], Cross(r, cols[2])) / det;
    x.z = Dot(cols[0], Cross(cols[1], r)) / det;
    return true;
}

}  // namespace

template <class T>
CircleArc<T>::CircleArc() : mStartAngle(T(0)), mEndAngle(static_cast<T>(1.5707964f)) {
    mGeometry.Center(vec3<T>{});
    mGeometry.MajorAxis(vec3<T>{T(0), T(0), T(1)});
    mGeometry.MinorAxis(vec3<T>{T(0), T(1), T(0)});
    mGeometry.Radii(T(1), T(1));
    mGeometry.StartAngle(T(0));
    mGeometry.EndAngle(static_cast<T>(1.5707964f));
    mGeometry.ArcType(kArcOpen);
}

template <class T>
CircleArc<T>::CircleArc(const vec3<T>& centre, const vec3<T>& start, const vec3<T>& normal, T angle) : CircleArc() {
    const vec3<T> d = Sub(start, centre);
    mStartAngle = T(0);
    mEndAngle = angle;
    Init(centre, start, normal, std::sqrt(Dot(d, d)), T(0), angle);
}

template <class T>
CircleArc<T>::CircleArc(const vec3<T>& centre, const vec3<T>& start, const vec3<T>& normal, T radius, T startAngle,
                        T endAngle)
    : CircleArc() {
    mStartAngle = startAngle;
    mEndAngle = endAngle;
    Init(centre, start, normal, radius, startAngle, endAngle);
}

template <class T>
CircleArc<T>::CircleArc(const vec3<T>& p1, const vec3<T>& p2, const vec3<T>& p3) : CircleArc() {
    mGeometry.ArcType(kArcOpen);
    vec3<T> n = Cross(Sub(p2, p1), Sub(p3, p2));
    if (NearZero(n)) return;
    const vec3<T> a = Sub(p1, p2), b = Sub(p2, p3);
    const vec3<T> m = Cross(a, b);
    const vec3<T> rows[3] = {a, b, m};
    const T rhs[3] = {Dot(a, Mul(Add(p1, p2), T(0.5))), Dot(b, Mul(Add(p2, p3), T(0.5))), Dot(m, p2)};
    vec3<T> x;
    if (!Solve3(rows, rhs, x)) return;
    const vec3<T> toP1 = Sub(p1, x);
    const T r = std::sqrt(Dot(toP1, toP1));
    if (!(r > T(0)) || !std::isfinite(r)) return;
    n = Normalized(n);
    const vec3<T> u = Mul(toP1, T(1) / r);
    const vec3<T> v = Normalized(Cross(n, u));
    const vec3<T> ah = Normalized(toP1), bh = Normalized(Sub(p3, x));
    T theta = ClampedAcos(Dot(ah, bh));
    if (Dot(n, Cross(ah, bh)) < T(0)) theta = TurnF<T>() - theta;
    mGeometry.Center(x);
    mGeometry.MajorAxis(u);
    mGeometry.MinorAxis(v);
    mGeometry.Radii(r, r);
    mGeometry.StartAngle(T(0));
    mGeometry.EndAngle(theta);
    mStartAngle = T(0);
    mEndAngle = theta;
}

template <class T>
void CircleArc<T>::Init(const vec3<T>& centre, const vec3<T>& start, const vec3<T>& normal, T radius, T startAngle,
                        T endAngle) {
    if (NearZero(Sub(start, centre))) return;
    const vec3<T> u = Normalized(Sub(start, centre));
    const vec3<T> n = Normalized(normal);
    if (AtMostTolerance(normal) || !(std::fabs(Dot(u, n)) < Tolerance<T>())) return;
    mGeometry.Center(centre);
    mGeometry.MajorAxis(u);
    mGeometry.MinorAxis(Normalized(Cross(n, u)));
    mGeometry.Radii(radius, radius);
    mGeometry.StartAngle(startAngle);
    mGeometry.EndAngle(endAngle);
}

VRX_PRIMITIVE_IDENTITY(CircleArc, Curve<T>, L"CircleArc<float>", L"CircleArc<double>")

template <class T>
void CircleArc<T>::Fillable(bool fillable) {
    if (fillable && mGeometry.ArcType() == kArcOpen) {
        ObjModel::Error(L"Cannot fill opened circular arc.");
        return;
    }
    Curve<T>::Fillable(fillable);
}

template <class T>
void CircleArc<T>::Axes(const vec3<T>& normal, const vec3<T>& start) {
    if (AtMostTolerance(normal) || !(std::fabs(Dot(normal, start)) < Tolerance<T>())) return;
    mGeometry.MajorAxis(Normalized(start));
    mGeometry.MinorAxis(Normalized(Cross(Normalized(normal), start)));
    const T r = std::sqrt(Dot(start, start));
    mGeometry.Radii(r, r);
}

template <class T>
vec3<T> CircleArc<T>::Norm() const {
    return Cross(mGeometry.MajorAxis(), mGeometry.MinorAxis());
}

template <class T>
vec3<T> CircleArc<T>::StartPoint() const {
    return Add(mGeometry.Center(), Mul(mGeometry.MajorAxis(), mGeometry.MajorRadius()));
}

template <class T>
bool CircleArc<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                                APrimitiveContext* context) const {
    const T lower = this->mInterval.Lower(), upper = this->mInterval.Upper();
    const T s = mStartAngle + (mEndAngle - mStartAngle) * lower;
    const T e = RaiseByTurns(s, mStartAngle + (mEndAngle - mStartAngle) * upper);
    EllipseArcImp<T> work(mGeometry);
    work.StartAngle(s);
    work.Angles(s, e);
    return work.SamplePoints(vb, ib, counts, context, false);
}

template <class T>
vec3<T> CircleArc<T>::EvaluatePosition(T t) const {
    return EvaluatePoint(static_cast<T>(kTwoPi * double(t)));
}

template <class T>
vec3<T> CircleArc<T>::EvaluatePosition(T t, int n, ListOfPoints3D<T>& derivatives) const {
    const vec3<T> p = EvaluatePosition(t);
    derivatives.Clear();
    if (n >= 1) {
        const vec3<T> toCentre = Sub(mGeometry.Center(), p);
        derivatives.Append(Cross(Norm(), toCentre));
        derivatives.Append(toCentre);
    }
    return p;
}

template <class T>
void CircleArc<T>::ClosestPointTo(const vec3<T>& p, vec3<T>& result) const {
    const vec3<T>& c = mGeometry.Center();
    const vec3<T>&u = mGeometry.MajorAxis(), &v = mGeometry.MinorAxis();
    const T r = mGeometry.MajorRadius();
    const vec3<T> d = Sub(p, c);
    if (NearZero(d)) {
        result = Add(c, Mul(u, r));
        return;
    }
    T phi = RaiseByTurns(T(0), Atan2(Dot(d, v), Dot(d, u)));
    const T e = mEndAngle;
    if (phi <= e) {
        result = EvaluatePoint(phi);
        return;
    }
    const T lowered = LowerByTurns(e, phi);
    if (lowered >= T(0)) {
        result = EvaluatePoint(lowered);
        return;
    }
    if (-lowered > phi - e)
        result = EndPoint();
    else
        result = Add(c, Mul(u, r));
}

template <class T>
int CircleArc<T>::Intersect(const Circle<T>& circle) const {
    const T a = mGeometry.MajorRadius(), b = circle.Radius();
    const vec3<T> dv = Sub(circle.Center(), mGeometry.Center());
    const T d = std::sqrt(Dot(dv, dv));
    if (d > a + b) return 0;
    if (d <= std::fabs(a - b)) return a < b ? 3 : 0;
    if (!(d > T(0)) || !(a > T(0))) return 0;  // NaN input
    const T turn = TurnF<T>();
    T phi = ClampedAcos(Dot(mGeometry.MajorAxis(), dv) / d);
    if (Dot(mGeometry.MinorAxis(), dv) / d < T(0)) phi = turn - phi;
    const T alpha = ClampedAcos(((a * a + d * d - b * b) / (T(2) * d)) / a);
    const T e = mEndAngle;
    if (phi - alpha >= T(0) && phi + alpha <= turn) return e < phi - alpha ? 0 : 1;
    T m = phi + alpha;
    if (m > turn) m -= turn;
    return e <= m ? 3 : 1;
}

template class CircleArc<float>;
template class CircleArc<double>;

}  // namespace VRX::Objects
