#pragma once
// Solid noise: four-dimensional lattice noise (the phase is the fourth
// coordinate), plain, fractal or turbulent, thresholded and blending two
// colour functions.

#include "vrx/devices/Resources/Procedural/TextureFunction.h"

namespace VRX::Devices {

class NoiseTexture : public TwoColorTextureFunction {
public:
    enum ENoiseType { eRegular = 0, eFractal = 1, eTurbulence = 2 };

    NoiseTexture();

    vec4<float> Evaluate(const vec3<float>& p) const override;
    bool CreateKey(VRX::Objects::StringBuilder& builder) const override;

    // The thresholded noise value at p (the blend factor).
    float NoiseFactor(const vec3<float>& p) const;

    int mNoiseType = eRegular;
    float mSize = 1.0f;
    float mLow = 0.0f;
    float mHigh = 1.0f;
    float mLevels = 3.0f;
    float mPhase = 0.0f;
};

}  // namespace VRX::Devices
