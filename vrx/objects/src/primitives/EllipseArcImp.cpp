// The ellipse engine: construction, angle handling, bounds and sampling.

#include "vrx/objects/primitives/EllipseArcImp.h"

#include <cmath>

#include "PrimitiveConstants.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects {

using namespace Prim;

namespace {

// fmod by a whole turn keeping the sign of the input: the float instance
// works in double with the single-precision turn widened.
template <class T>
T ReduceAngle(T a) {
    const double turn = sizeof(T) == sizeof(float) ? 6.2831854820251465 : 6.283185307179586;
    const double v = double(a);
    return static_cast<T>(v > 0 ? std::fmod(v, turn) : -std::fmod(-v, turn));
}

template <class T>
T Absolute(T v) {
    return v < T(0) ? -v : v;
}

}  // namespace

template <class T>
EllipseArcImp<T>::EllipseArcImp()
    : mCenter{},
      mMajorAxis{T(1), T(0), T(0)},
      mMinorAxis{T(0), T(1), T(0)},
      mMinorRadius(T(1)),
      mMajorRadius(T(1)),
      mStartAngle(T(0)),
      mEndAngle(TurnF<T>()),
      mArcType(kArcOpen) {}

template <class T>
EllipseArcImp<T>::EllipseArcImp(const vec3<T>& centre, const vec3<T>& majorAxis, const vec3<T>& minorAxis,
                                T majorRadius, T minorRadius, T startAngle, T endAngle, EArcType type)
    : mCenter(centre),
      mMajorAxis(majorAxis),
      mMinorAxis(minorAxis),
      mMinorRadius(minorRadius),
      mMajorRadius(majorRadius),
      mStartAngle(startAngle),
      mEndAngle(endAngle),
      mArcType(type) {
    if (!(std::fabs(Dot(majorAxis, minorAxis)) < Tolerance<T>())) return;
    mMajorAxis = Normalized(majorAxis);
    mMinorAxis = Normalized(minorAxis);
    mMajorRadius = Absolute(majorRadius);
    mMinorRadius = Absolute(minorRadius);
    if (!(std::fabs(startAngle - endAngle) > Tolerance<T>())) return;
    T s = ReduceAngle(startAngle), e = ReduceAngle(endAngle);
    e = RaiseByTurns(s, e);
    // A zero-length span becomes one full turn (bounded: the turn may be
    // absorbed by huge values).
    for (int guard = 0; guard < 4 && std::fabs(e - s) < Tolerance<T>(); ++guard) e = RaiseByTurns(s, e + TurnF<T>());
    mStartAngle = s;
    mEndAngle = e;
}

template <class T>
void EllipseArcImp<T>::Axes(const vec3<T>& major, const vec3<T>& minor) {
    if (!(std::fabs(Dot(major, minor)) < Tolerance<T>())) return;
    mMajorAxis = Normalized(major);
    mMinorAxis = Normalized(minor);
}

template <class T>
void EllipseArcImp<T>::MajorRadius(T r) {
    mMajorRadius = Absolute(r);
}

template <class T>
void EllipseArcImp<T>::MinorRadius(T r) {
    mMinorRadius = Absolute(r);
}

template <class T>
void EllipseArcImp<T>::Radii(T major, T minor) {
    mMajorRadius = Absolute(major);
    mMinorRadius = Absolute(minor);
}

template <class T>
void EllipseArcImp<T>::EndAngle(T b) {
    mEndAngle = RaiseByTurns(mStartAngle, b);
}

template <class T>
void EllipseArcImp<T>::Angles(T a, T b) {
    mStartAngle = a;
    mEndAngle = RaiseByTurns(a, b);
}

template <class T>
vec3<T> EllipseArcImp<T>::PointAt(T angle) const {
    const T c = Cos(angle), s = Sin(angle);
    return Add(mCenter, Add(Mul(mMajorAxis, mMajorRadius * c), Mul(mMinorAxis, mMinorRadius * s)));
}

template <class T>
vec3<double> EllipseArcImp<T>::GeometryOffset() const {
    return Widen(StartPoint());
}

template <class T>
vec3<double> EllipseArcImp<T>::ActiveGeometryOffset(APrimitiveContext* context) const {
    if (context && context->mOffsetActive) return context->Offset();
    return GeometryOffset();
}

template <class T>
bool EllipseArcImp<T>::IsWithinBounds(const vec3<T>& p) const {
    const vec3<T> d = Sub(p, mCenter);
    T phi = Atan2(Dot(d, mMinorAxis) / mMinorRadius, Dot(d, mMajorAxis) / mMajorRadius);
    phi = ReduceAngle(phi);
    phi = RaiseByTurns(mStartAngle, phi);
    phi = LowerByTurns(mEndAngle, phi);
    return !(mStartAngle > phi);
}

template <class T>
SBox3 EllipseArcImp<T>::BoundingBox() const {
    SBox3 box;
    const vec3<T> ends[2] = {StartPoint(), EndPoint()};
    box.IncludePoints(2, ends);
    const vec3<T> n = Cross(mMajorAxis, mMinorAxis);
    const vec3<T> u = Mul(mMajorAxis, mMajorRadius), v = Mul(mMinorAxis, mMinorRadius);
    const vec3<T> axes[3] = {{T(1), T(0), T(0)}, {T(0), T(1), T(0)}, {T(0), T(0), T(1)}};
    const T ui[3] = {u.x, u.y, u.z}, vi[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i) {
        if (AtMostTolerance(Cross(axes[i], n))) continue;  // the plane is perpendicular to this axis
        const T q = std::sqrt(ui[i] * ui[i] + vi[i] * vi[i]);
        if (!(q > T(0))) continue;  // zero radii: the centre is already in
        const vec3<T> d = Mul(Add(Mul(u, ui[i]), Mul(v, vi[i])), T(-1) / q);
        const vec3<T> low = Add(mCenter, d), high = Sub(mCenter, d);
        if (IsWithinBounds(low)) box.IncludePoints(1, &low);
        if (IsWithinBounds(high)) box.IncludePoints(1, &high);
    }
    box.mRadius = -1.0;
    return box;
}

template <class T>
bool EllipseArcImp<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                                    APrimitiveContext* context, bool closed) const {
    const vec3<double> offset = ActiveGeometryOffset(context);
    const int n = counts.Count() > 0 ? counts[0] : 0;
    if (n < 2 || !vb) return false;
    // Non-finite angles would only produce non-finite vertices.
    if (!std::isfinite(mStartAngle) || !std::isfinite(mEndAngle)) return false;
    const vec3<T> u = Mul(mMajorAxis, mMajorRadius), v = Mul(mMinorAxis, mMinorRadius);
    const T c0 = Cos(mStartAngle), s0 = Sin(mStartAngle);
    const T delta = (mEndAngle - mStartAngle) / static_cast<T>(n - 1);
    const T cd = Cos(delta), sd = Sin(delta);
    const vec3<T> p0 = Add(mCenter, Add(Mul(u, c0), Mul(v, s0)));

    vec3<T> o = Add(Mul(u, c0), Mul(v, s0));
    vec3<T> d = Sub(Mul(v, c0), Mul(u, s0));
    auto next = [&]() {
        const vec3<T> o2 = Add(Mul(d, sd), Mul(o, cd));
        const vec3<T> d2 = Sub(Mul(d, cd), Mul(o, sd));
        o = o2;
        d = d2;
        return Add(mCenter, o);
    };
    // Each outline is its fixed entries plus a run of generated points; the
    // run is counted down so that no count near INT_MAX overflows.
    auto run = [&](int generated) {
        for (int k = 0; k < generated; ++k) Emit(vb, next(), offset);
    };
    switch (mArcType) {
        case kArcOpen:
            Emit(vb, p0, offset);
            run(closed ? n - 2 : n - 1);
            if (closed) Emit(vb, p0, offset);
            break;
        case kArcPie:
            Emit(vb, mCenter, offset);
            Emit(vb, p0, offset);
            run(n - 1);
            Emit(vb, mCenter, offset);
            break;
        case kArcChord:
            Emit(vb, p0, offset);
            run(n - 1);
            Emit(vb, p0, offset);
            break;
        default:
            ObjModel::Error(L"Arc Type is invalid.");
            break;
    }
    if (ib) ib->SetPrimitiveType(kLineStrip);
    return true;
}

template class EllipseArcImp<float>;
template class EllipseArcImp<double>;
template class EllipseImp<float>;
template class EllipseImp<double>;

}  // namespace VRX::Objects
