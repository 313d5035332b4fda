// Elliptical arcs and ellipses.

#include "vrx/objects/primitives/EllipseArc.h"

#include <cmath>

#include "PrimitiveConstants.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Objects {

using namespace Prim;

namespace {

// 2pi as each instance multiplies interval bounds by it.
template <class T>
constexpr T FullTurn() {
    return sizeof(T) == sizeof(float) ? static_cast<T>(6.2831855f) : static_cast<T>(kTwoPi);
}

// The ellipse passes the single-precision turn in both instances.
template <class T>
constexpr T EllipseEnd() {
    return static_cast<T>(6.2831855f);
}

}  // namespace

template <class T>
EllipseArc<T>::EllipseArc()
    : mImp(vec3<T>{}, vec3<T>{T(1), T(0), T(0)}, vec3<T>{T(0), T(1), T(0)}, T(100), T(10), T(0), FullTurn<T>(),
           kArcOpen) {}

template <class T>
EllipseArc<T>::EllipseArc(const vec3<T>& centre, const vec3<T>& majorAxis, const vec3<T>& minorAxis, T majorRadius,
                          T minorRadius, T startAngle, T endAngle, EArcType type)
    : mImp(centre, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle, type) {}

VRX_PRIMITIVE_IDENTITY(EllipseArc, Curve<T>, L"EllipseArc<float>", L"EllipseArc<double>")

template <class T>
void EllipseArc<T>::Fillable(bool fillable) {
    if (fillable && mImp.ArcType() == kArcOpen) {
        ObjModel::Error(L"Cannot fill opened ellipse arc.");
        return;
    }
    Curve<T>::Fillable(fillable);
}

template <class T>
bool EllipseArc<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                                 APrimitiveContext* context) const {
    EllipseArcImp<T> work(mImp);
    const T lower = this->mInterval.Lower(), upper = this->mInterval.Upper();
    const T s = mImp.StartAngle(), e = mImp.EndAngle();
    const T s2 = s + lower * (e - s);
    const T e2 = RaiseByTurns(s2, s2 + (upper - lower) * (e - s));
    work.StartAngle(s2);
    work.Angles(s2, e2);
    return work.SamplePoints(vb, ib, counts, context, false);
}

template <class T>
Ellipse<T>::Ellipse()
    : mImp(vec3<T>{}, vec3<T>{T(1), T(0), T(0)}, vec3<T>{T(0), T(1), T(0)}, T(100), T(10), T(0), EllipseEnd<T>(),
           kArcOpen) {
    this->Name(InterfaceID());
}

template <class T>
Ellipse<T>::Ellipse(const vec3<T>& centre, const vec3<T>& majorAxis, const vec3<T>& minorAxis, T majorRadius,
                    T minorRadius)
    : mImp(centre, majorAxis, minorAxis, majorRadius, minorRadius, T(0), EllipseEnd<T>(), kArcOpen) {
    this->Name(InterfaceID());
}

VRX_PRIMITIVE_IDENTITY(Ellipse, Curve<T>, L"Ellipse<float>", L"Ellipse<double>")

template <class T>
bool Ellipse<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                              APrimitiveContext* context) const {
    EllipseArcImp<T> work(mImp);
    work.ArcType(kArcOpen);
    const T lower = this->mInterval.Lower(), upper = this->mInterval.Upper();
    const T span = upper - lower;
    const T s2 = lower * FullTurn<T>();
    const T e2 = RaiseByTurns(s2, s2 + span * FullTurn<T>());
    const bool closed = std::fabs(std::floor(span + T(0.5)) - span) < Tolerance<T>();
    work.Angles(s2, e2);
    return work.SamplePoints(vb, ib, counts, context, closed);
}

template <class T>
bool Ellipse<T>::RealizeModelMatrix(SharedMatrix* matrix, APrimitive* shared, APrimitiveContext* context) {
    if (!matrix) return true;
    float* m = matrix->mMatrix.m;
    auto* other = shared ? static_cast<Ellipse<T>*>(shared->GetInterface(InterfaceID())) : nullptr;
    const T sharedMajor = other ? other->MajorRadius() : T(0), sharedMinor = other ? other->MinorRadius() : T(0);
    // A shared ellipse of radius 0 cannot be scaled onto this one.
    if (!other || sharedMajor == T(0) || sharedMinor == T(0)) {
        matrix->mMatrix = ADevMatrix();
        return true;
    }
    const vec3<T> x = Normalized(MajorAxis()), y = Normalized(MinorAxis()),
                  n = Normalized(Cross(MajorAxis(), MinorAxis()));
    const T sx = MajorRadius() / sharedMajor, sy = MinorRadius() / sharedMinor;
    const vec3<double> go = other->GeometryOffset(), sc = Widen(other->Center());
    const vec3<float> d{float(go.x - sc.x), float(go.y - sc.y), float(go.z - sc.z)};
    const vec3<double> ao = this->ActiveGeometryOffset(context), c = Widen(Center());
    const vec3<float> t{float(c.x - ao.x), float(c.y - ao.y), float(c.z - ao.z)};
    const float fsx = float(sx), fsy = float(sy);
    const vec3<float> fx{float(x.x), float(x.y), float(x.z)}, fy{float(y.x), float(y.y), float(y.z)},
        fn{float(n.x), float(n.y), float(n.z)};
    m[0] = fsx * fx.x, m[1] = fsx * fx.y, m[2] = fsx * fx.z, m[3] = 0.0f;
    m[4] = fsy * fy.x, m[5] = fsy * fy.y, m[6] = fsy * fy.z, m[7] = 0.0f;
    m[8] = fn.x, m[9] = fn.y, m[10] = fn.z, m[11] = 0.0f;
    m[12] = fsx * d.x * fx.x + fsy * d.y * fy.x + d.z * fn.x + t.x;
    m[13] = fsx * d.x * fx.y + fsy * d.y * fy.y + d.z * fn.y + t.y;
    m[14] = fsx * d.x * fx.z + fsy * d.y * fy.z + d.z * fn.z + t.z;
    m[15] = 1.0f;
    return true;
}

template class EllipseArc<float>;
template class EllipseArc<double>;
template class Ellipse<float>;
template class Ellipse<double>;

}  // namespace VRX::Objects
