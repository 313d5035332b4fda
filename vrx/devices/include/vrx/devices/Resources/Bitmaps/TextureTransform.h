#pragma once
// Texture placement matrices of material translators and the sRGB-to-linear
// transfer function. Matrices use row vectors: p' = (x, y, z, 1) x M, and in a
// product the leftmost factor applies first.

#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

// Two-dimensional placement: T(-offset) x T(-pivot) x S(scale.x, scale.y, 1) x
// Rx x Ry x Rz x T(pivot): the offset is subtracted, then scaling and rotation
// act about the pivot. Angles in radians.
mat4<float> BuildTextureTransform(vec2<float> offset, vec3<float> rotation, vec2<float> scale, vec3<float> pivot);
// Three-dimensional placement: T(offset) x Rx x Ry x Rz x S(scale).
mat4<float> BuildTextureTransform(vec3<float> offset, vec3<float> rotation, vec3<float> scale);

// The inverse sRGB transfer function (IEC 61966-2-1); negative values take
// the linear branch. Vector forms convert red, green and blue and copy alpha.
double SRGBToLinear(const double& value);
float SRGBToLinear(const float& value);
vec3<float> SRGBToLinear(const vec3<float>& colour);
vec4<float> SRGBToLinear(const vec4<float>& colour);
vec4<double> SRGBToLinear(const vec4<double>& colour);

}  // namespace VRX::Devices
