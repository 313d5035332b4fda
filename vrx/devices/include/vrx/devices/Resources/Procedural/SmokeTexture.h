#pragma once
// Solid smoke: octaves of absolute lattice noise, each shifted by its own
// offset scaled by the phase, raised to an exponent and blending two colour
// functions.

#include "vrx/devices/Resources/Procedural/TextureFunction.h"

namespace VRX::Devices {

class SmokeTexture : public TwoColorTextureFunction {
public:
    static constexpr int kMaxOctaves = 20;

    SmokeTexture();

    vec4<float> Evaluate(const vec3<float>& p) const override;
    bool CreateKey(VRX::Objects::StringBuilder& builder) const override;

    void Size(float size) { mSize = size; }

    // The blend factor at the untransformed point (x, y, z): 1 when the
    // octave sum exceeds 1, else the sum raised to the exponent.
    float SmokeFactor(float x, float y, float z) const;
    // The octave sum at (x, y, z) before the exponent.
    float OctaveSum(float x, float y, float z) const;

    float mSize = 1.0f;
    float mOctaves = 5.0f;
    float mPhase = 0.0f;
    float mExponent = 1.5f;
    // Per-octave shifts: x offsets, y offsets, z offsets.
    float mOffsets[3][kMaxOctaves];
};

}  // namespace VRX::Devices
