#pragma once
// Numeric constants shared by the display primitives and the spatial math.

#include <cmath>

namespace VRX::Objects::Prim {

// The geometric tolerance: the single-precision 1e-6 in both precisions (the
// double instances compare with it widened).
template <class T>
constexpr T Tolerance() {
    return static_cast<T>(1e-6f);
}

// The unbounded extent: the float nearest the cube root of the largest float.
template <class T>
constexpr T Unbounded() {
    return static_cast<T>(6981463572480.0f);
}

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

// Trigonometry of both instances: the float instance widens to double and
// rounds the result back.
template <class T>
inline T Cos(T a) {
    return static_cast<T>(std::cos(static_cast<double>(a)));
}
template <class T>
inline T Sin(T a) {
    return static_cast<T>(std::sin(static_cast<double>(a)));
}
template <class T>
inline T Atan2(T y, T x) {
    return static_cast<T>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
template <class T>
inline T Fmod(T a, T b) {
    return static_cast<T>(std::fmod(static_cast<double>(a), static_cast<double>(b)));
}
template <class T>
inline T Pow(T a, T b) {
    return static_cast<T>(std::pow(static_cast<double>(a), static_cast<double>(b)));
}

}  // namespace VRX::Objects::Prim

#include "vrx/objects/primitives/APrimitive.h"

namespace VRX::Objects::Prim {

// Appends (p - offset), formed in double and narrowed to float.
template <class T>
inline void Emit(IVertexBufferBuilder* vb, const vec3<T>& p, const vec3<double>& offset) {
    vb->AddPosition(vec3<float>{static_cast<float>(double(p.x) - offset.x), static_cast<float>(double(p.y) - offset.y),
                                static_cast<float>(double(p.z) - offset.z)});
}

template <class T>
inline vec3<double> Widen(const vec3<T>& p) {
    return {double(p.x), double(p.y), double(p.z)};
}

template <class T>
inline vec3<T> Add(const vec3<T>& a, const vec3<T>& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <class T>
inline vec3<T> Sub(const vec3<T>& a, const vec3<T>& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <class T>
inline vec3<T> Mul(const vec3<T>& a, T s) {
    return {a.x * s, a.y * s, a.z * s};
}
template <class T>
inline T Dot(const vec3<T>& a, const vec3<T>& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <class T>
inline vec3<T> Cross(const vec3<T>& a, const vec3<T>& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Normalised copy; a vector of squared length 0 stays unchanged.
template <class T>
inline vec3<T> Normalized(const vec3<T>& v) {
    const T sq = Dot(v, v);
    if (sq == T(0)) return v;
    const T inv = T(1) / static_cast<T>(std::sqrt(static_cast<double>(sq)));
    return {v.x * inv, v.y * inv, v.z * inv};
}
// True when every component is below the tolerance in magnitude.
template <class T>
inline bool NearZero(const vec3<T>& v) {
    const T tol = Tolerance<T>();
    return std::fabs(v.x) < tol && std::fabs(v.y) < tol && std::fabs(v.z) < tol;
}
// As NearZero, with the bound included.
template <class T>
inline bool AtMostTolerance(const vec3<T>& v) {
    const T tol = Tolerance<T>();
    return std::fabs(v.x) <= tol && std::fabs(v.y) <= tol && std::fabs(v.z) <= tol;
}

// The single-precision 2pi in both instances (6.2831855f widened for double).
template <class T>
constexpr T TurnF() {
    return static_cast<T>(6.2831855f);
}

// Brings b to at least a by adding whole turns: the plain stepping loop in
// the normal range, one jump for distant values, and an end for values so
// large that a turn no longer changes them. Inf or NaN are left as they are.
template <class T>
inline T RaiseByTurns(T a, T b) {
    const T turn = TurnF<T>();
    if (!(a > b) || !std::isfinite(a) || !std::isfinite(b)) return b;
    const double need = std::floor((double(a) - double(b)) / double(turn));
    if (need > 4) b = static_cast<T>(double(b) + (need - 1) * double(turn));
    for (int guard = 0; a > b; ++guard) {
        const T next = b + turn;
        if (next == b || guard > 8) return a;
        b = next;
    }
    return b;
}

// Lowers b to at most a by whole turns (the mirror of RaiseByTurns).
template <class T>
inline T LowerByTurns(T a, T b) {
    return -RaiseByTurns(-a, -b);
}

}  // namespace VRX::Objects::Prim

// The identity boilerplate of a primitive class template: the interned
// precision name, GetInterface answering the object for it (else the base's
// answer) and ClassName.
#define VRX_PRIMITIVE_IDENTITY(Class, Base, FloatName, DoubleName)                        \
    template <class T>                                                                    \
    UString* Class<T>::InterfaceID() {                                                    \
        static UString* id = Intern(sizeof(T) == sizeof(float) ? FloatName : DoubleName); \
        return id;                                                                        \
    }                                                                                     \
    template <class T>                                                                    \
    IBaseInterface* Class<T>::GetInterface(UString* name) {                               \
        if (name == InterfaceID()) return this;                                           \
        return Base::GetInterface(name);                                                  \
    }                                                                                     \
    template <class T>                                                                    \
    UString* Class<T>::ClassName() const {                                                \
        return InterfaceID();                                                             \
    }
