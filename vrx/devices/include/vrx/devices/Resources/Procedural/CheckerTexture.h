#pragma once
// A two-colour checkerboard over the unit grid of the texture coordinates,
// optionally softened by a box filter.

#include "vrx/devices/Resources/Procedural/TextureFunction.h"

namespace VRX::Devices {

class CheckerTexture : public ATextureFunction {
public:
    CheckerTexture();
    ~CheckerTexture() override;

    int SubTextureCount() const override { return 2; }
    ATextureFunction* SubTextureFunction(int index) const override;
    bool IsTileable() const override { return true; }
    vec4<float> Evaluate(const vec3<float>& p) const override;
    bool CreateKey(VRX::Objects::StringBuilder& builder) const override;

    // Replace a colour function (false, nothing changed, for null).
    bool Color1(ATextureFunction* function) { return AssignSubTexture(mColor1, function); }
    bool Color2(ATextureFunction* function) { return AssignSubTexture(mColor2, function); }

    ATextureFunction* mColor1;
    ATextureFunction* mColor2;
    // Width of the filter box in texture units; 0 gives hard edges.
    float mSoften = 0.0f;
};

}  // namespace VRX::Devices
