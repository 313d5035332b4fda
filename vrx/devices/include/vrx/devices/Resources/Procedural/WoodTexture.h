#pragma once
// Solid wood: noise-disturbed growth rings around the x axis blending two
// colour functions.

#include "vrx/devices/Resources/Procedural/TextureFunction.h"

namespace VRX::Devices {

class WoodTexture : public TwoColorTextureFunction {
public:
    WoodTexture();

    vec4<float> Evaluate(const vec3<float>& p) const override;
    bool CreateKey(VRX::Objects::StringBuilder& builder) const override;

    void Thickness(float thickness) { mThickness = thickness; }

    // The ring factor at (x, y, z) for ring spacing `thickness`.
    float WoodFactor(float x, float y, float z, float thickness) const;
    // Value noise in 0..1 with period 20, from the periodic random lattice.
    float WoodNoise(float t) const;
    // 0 up to edge0, 1 from edge1, the smooth step between.
    float WoodSmoothStep(float edge0, float edge1, float x) const;

    float mThickness = 1.0f;
    float mRadialNoise = 2.0f;
    float mAxialNoise = 1.0f;
};

}  // namespace VRX::Devices
