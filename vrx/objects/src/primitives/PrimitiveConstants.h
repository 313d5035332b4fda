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
