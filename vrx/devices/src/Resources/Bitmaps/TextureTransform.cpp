#include "vrx/devices/Resources/Bitmaps/TextureTransform.h"

#include <cmath>

namespace VRX::Devices {

namespace {

using M = mat4<float>;

M Multiply(const M& a, const M& b) {
    M r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a(i, k) * b(k, j);
            r(i, j) = s;
        }
    return r;
}

M Translation(float x, float y, float z) {
    M r = M::Identity();
    r(3, 0) = x;
    r(3, 1) = y;
    r(3, 2) = z;
    return r;
}

M Scaling(float x, float y, float z) {
    M r = M::Identity();
    r(0, 0) = x;
    r(1, 1) = y;
    r(2, 2) = z;
    return r;
}

// Rotation about axis 0 (x), 1 (y) or 2 (z); sine and cosine in double
// precision rounded to float.
M Rotation(int axis, float angle) {
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    M r = M::Identity();
    r(u, u) = c;
    r(u, v) = s;
    r(v, u) = -s;
    r(v, v) = c;
    return r;
}

M Rotations(const vec3<float>& rotation) {
    return Multiply(Multiply(Rotation(0, rotation.x), Rotation(1, rotation.y)), Rotation(2, rotation.z));
}

}  // namespace

mat4<float> BuildTextureTransform(vec2<float> offset, vec3<float> rotation, vec2<float> scale, vec3<float> pivot) {
    M m = Multiply(Translation(-offset.x, -offset.y, 0.0f), Translation(-pivot.x, -pivot.y, -pivot.z));
    m = Multiply(m, Scaling(scale.x, scale.y, 1.0f));
    m = Multiply(m, Rotations(rotation));
    return Multiply(m, Translation(pivot.x, pivot.y, pivot.z));
}

mat4<float> BuildTextureTransform(vec3<float> offset, vec3<float> rotation, vec3<float> scale) {
    M m = Multiply(Translation(offset.x, offset.y, offset.z), Rotations(rotation));
    return Multiply(m, Scaling(scale.x, scale.y, scale.z));
}

double SRGBToLinear(const double& value) {
    if (value <= 0.04045) return value / 12.92;
    return std::pow((value + 0.055) / 1.055, 2.4);
}

float SRGBToLinear(const float& value) {
    if (value <= 0.04045f) return value / 12.92f;
    const float base = (value + 0.055f) / 1.055f;
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(2.4f)));
}

vec3<float> SRGBToLinear(const vec3<float>& colour) {
    return {SRGBToLinear(colour.x), SRGBToLinear(colour.y), SRGBToLinear(colour.z)};
}

vec4<float> SRGBToLinear(const vec4<float>& colour) {
    return {SRGBToLinear(colour.x), SRGBToLinear(colour.y), SRGBToLinear(colour.z), colour.w};
}

vec4<double> SRGBToLinear(const vec4<double>& colour) {
    return {SRGBToLinear(colour.x), SRGBToLinear(colour.y), SRGBToLinear(colour.z), colour.w};
}

}  // namespace VRX::Devices
