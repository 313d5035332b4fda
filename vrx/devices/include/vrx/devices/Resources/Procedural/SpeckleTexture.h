#pragma once
// Solid speckle: octaves of clipped lattice noise blending two colour
// functions.

#include "vrx/devices/Resources/Procedural/TextureFunction.h"

namespace VRX::Devices {

class SpeckleTexture : public TwoColorTextureFunction {
public:
    SpeckleTexture();

    vec4<float> Evaluate(const vec3<float>& p) const override;
    bool CreateKey(VRX::Objects::StringBuilder& builder) const override;

    // Stores the size, at least 1.5.
    void Size(float size);

    // The octave sum at the scaled point q.
    float SpeckleFactor(const vec3<float>& q) const;

    float mSize = 1.0f;
    int mOctaves = 6;
};

}  // namespace VRX::Devices
