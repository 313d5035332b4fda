// Straight-line mathematics, rays and infinite lines.

#include "vrx/objects/primitives/Ray.h"

#include <cmath>

#include "PrimitiveConstants.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects {

using namespace Prim;

namespace {

// Normalises unless the squared length is 0 (a NaN counts as not 0).
template <class T>
vec3<T> NormalizeDirection(const vec3<T>& d) {
    const T sq = d.x * d.x + d.y * d.y + d.z * d.z;
    if (sq == T(0)) return d;
    const T inv = T(1) / std::sqrt(sq);
    return {d.x * inv, d.y * inv, d.z * inv};
}

}  // namespace

template <class T>
Linear<T>::Linear(const vec3<T>& point, const vec3<T>& direction)
    : mPoint(point), mDirection(NormalizeDirection(direction)) {}

template <class T>
void Linear<T>::Direction(const vec3<T>& d) {
    mDirection = NormalizeDirection(d);
}

template <class T>
vec3<T> Linear<T>::PointAtDistance(T t) const {
    return Add(mPoint, Mul(mDirection, t));
}

template <class T>
void Linear<T>::ClosestPointTo(const vec3<T>& p, T& t) const {
    t = Dot(Sub(p, mPoint), mDirection);
}

template <class T>
void Linear<T>::ClosestPointTo(const Linear& other, T& s, T& t) const {
    const vec3<T>&o1 = mPoint, &d1 = mDirection, &o2 = other.mPoint, &d2 = other.mDirection;
    const vec3<T> w = Sub(o1, o2);
    if (NearZero(d1)) {
        s = T(0);
        t = Dot(w, d2);
        return;
    }
    if (NearZero(d2)) {
        s = Dot(Sub(o2, o1), d1);
        t = T(0);
        return;
    }
    const T m = Dot(d1, d2);
    if (std::fabs(std::fabs(double(m)) - 1.0) < double(Tolerance<T>())) {
        s = T(0);
        t = Dot(w, d2);
        return;
    }
    const T h = Dot(d1, w), r = Dot(d2, w);
    if (std::fabs(m) < Tolerance<T>()) {
        s = -h;
        t = r;
        return;
    }
    s = (h - m * r) / (m * m - T(1));
    t = s * m + r;
}

template <class T>
SBox3 LinearCurve<T>::BoundingBox() const {
    const double c = Unbounded<double>();
    SBox3 box;
    box.mMin = {-c, -c, -c};
    box.mMax = {c, c, c};
    return box;
}

template <class T>
vec3<double> LinearCurve<T>::GeometryOffset() const {
    return Widen(mLinear.Point());
}

VRX_PRIMITIVE_IDENTITY(Ray, Curve<T>, L"Ray<float>", L"Ray<double>")

template <class T>
bool Ray<T>::ClosestPointTo(const Ray& other, T& s, T& t) const {
    this->mLinear.ClosestPointTo(other.mLinear, s, t);
    return !(s < T(0)) && !(t < T(0));
}

VRX_PRIMITIVE_IDENTITY(XLine, Curve<T>, L"XLine<float>", L"XLine<double>")

template <class T>
bool XLine<T>::ClosestPointTo(const Ray<T>& ray, T& s, T& t) const {
    this->mLinear.ClosestPointTo(ray.Inner(), s, t);
    return !(t < T(0));
}

template class Linear<float>;
template class Linear<double>;
template class LinearCurve<float>;
template class LinearCurve<double>;
template class Ray<float>;
template class Ray<double>;
template class XLine<float>;
template class XLine<double>;

}  // namespace VRX::Objects
