#pragma once
// Solid marble: noise-disturbed veins along x blending two colour functions.

#include "vrx/devices/Resources/Procedural/TextureFunction.h"

namespace VRX::Devices {

class MarbleTexture : public TwoColorTextureFunction {
public:
    MarbleTexture();

    vec4<float> Evaluate(const vec3<float>& p) const override;
    bool CreateKey(VRX::Objects::StringBuilder& builder) const override;

    void Size(float size) { mSize = size; }

    // The banded blend factor at the scaled point q.
    float MarbleFactor(const vec3<float>& q) const;

    float mSize = 1.0f;
    float mVeinWidth = 0.025f;
};

}  // namespace VRX::Devices
