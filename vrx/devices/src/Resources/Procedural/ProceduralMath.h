#pragma once
// Steps shared by the texture functions: mapping a point through a
// function's transform, the repeat rule, the colour blends, the clipped noise
// and float-to-cell conversions that never see NaN or out-of-range values.

#include <climits>
#include <cmath>
#include <initializer_list>

#include "vrx/devices/Resources/Procedural/Noise.h"
#include "vrx/devices/Resources/Procedural/TextureFunction.h"

namespace VRX::Devices::Procedural {

// (x, y, z, 1) . M, all three components.
inline vec3<float> TransformPoint(const mat4<float>& m, const vec3<float>& p) {
    return {m(0, 0) * p.x + m(1, 0) * p.y + m(2, 0) * p.z + m(3, 0),
            m(0, 1) * p.x + m(1, 1) * p.y + m(2, 1) * p.z + m(3, 1),
            m(0, 2) * p.x + m(1, 2) * p.y + m(2, 2) * p.z + m(3, 2)};
}

// The texture coordinates (u, v): the first two components of the mapping.
inline vec2<float> TexCoords(const mat4<float>& m, const vec3<float>& p) {
    return {m(0, 0) * p.x + m(1, 0) * p.y + m(2, 0) * p.z + m(3, 0),
            m(0, 1) * p.x + m(1, 1) * p.y + m(2, 1) * p.z + m(3, 1)};
}

// The repeat rule: a coordinate outside 0..1 wraps to its fraction when the
// axis repeats; false (the point is off the texture) otherwise.
inline bool WrapCoordinate(float& t, bool repeat, bool wrap = true) {
    if (!(t < 0.0f || t > 1.0f)) return true;
    if (!repeat) return false;
    if (wrap) t -= std::floor(t);
    return true;
}

constexpr vec4<float> kTransparentBlack{0.0f, 0.0f, 0.0f, 0.0f};

// c1 + m (c2 - c1) in all four channels.
inline vec4<float> Mix(const vec4<float>& c1, const vec4<float>& c2, float m) {
    return {c1.x + m * (c2.x - c1.x), c1.y + m * (c2.y - c1.y), c1.z + m * (c2.z - c1.z),
            c1.w + m * (c2.w - c1.w)};
}

// Blends two colour functions at p by m, evaluating only colour 1 at or below
// `low` and only colour 2 at or above `high`.
inline vec4<float> BlendFunctions(const ATextureFunction* f1, const ATextureFunction* f2, const vec3<float>& p,
                                  float m, float low, float high, bool lowInclusive, bool highInclusive) {
    if (lowInclusive ? m <= low : m < low) return f1->Evaluate(p);
    if (highInclusive ? m >= high : m > high) return f2->Evaluate(p);
    return Mix(f1->Evaluate(p), f2->Evaluate(p), m);
}

// The clipped noise: n = 1.65 Noise3D(q) limited below by -1; 1 above 1,
// else (n + 1) / 2.
inline float ClippedNoise(const vec3<float>& q) {
    float n = 1.65f * Noise3D(q);
    if (n < -1.0f) n = -1.0f;
    return n > 1.0f ? 1.0f : (n + 1.0f) / 2.0f;
}

inline float Clamp01(float t) {
    if (!(t > 0.0f)) return 0.0f;  // NaN counts as 0
    return t > 1.0f ? 1.0f : t;
}

inline float SmoothStep(float t) { return t * t * (3.0f - 2.0f * t); }

// Cell indices stay well inside the int range so neighbours (+-1) and sums
// of a few of them never overflow.
constexpr double kCellLimit = 1073741823.0;

// floor(x) as an int; NaN gives 0, values beyond the cell limit are held at it.
inline int FloorCell(double x) {
    if (std::isnan(x)) return 0;
    const double f = std::floor(x);
    if (f > kCellLimit) return static_cast<int>(kCellLimit);
    if (f < -kCellLimit) return -static_cast<int>(kCellLimit);
    return static_cast<int>(f);
}

// The integer part of x (truncated toward zero) as an int, with the same
// guards as FloorCell.
inline int TruncCell(double x) {
    if (std::isnan(x)) return 0;
    const double f = std::trunc(x);
    if (f > kCellLimit) return static_cast<int>(kCellLimit);
    if (f < -kCellLimit) return -static_cast<int>(kCellLimit);
    return static_cast<int>(f);
}

inline vec4<float> ClampColour(const vec4<float>& c, const vec4<float>& lo, const vec4<float>& hi) {
    auto one = [](float v, float a, float b) { return v < a ? a : (v > b ? b : v); };
    return {one(c.x, lo.x, hi.x), one(c.y, lo.y, hi.y), one(c.z, lo.z, hi.z), one(c.w, lo.w, hi.w)};
}

}  // namespace VRX::Devices::Procedural
