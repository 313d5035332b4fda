#pragma once
// A two-colour checkerboard over the unit grid of the texture coordinates,
// optionally softened by a box filter.

#include "vrx/devices/Resources/Procedural/TextureFunction.h"

namespace VRX::Devices {

class CheckerTexture : public TwoColorTextureFunction {
public:
    CheckerTexture();

    bool IsTileable() const override { return true; }
    vec4<float> Evaluate(const vec3<float>& p) const override;
    bool CreateKey(VRX::Objects::StringBuilder& builder) const override;

    // Width of the filter box in texture units; 0 gives hard edges.
    float mSoften = 0.0f;
};

}  // namespace VRX::Devices
