#pragma once
// Solid marble: noise-disturbed veins along x blending two colour functions.

#include "vrx/devices/Resources/Procedural/TextureFunction.h"

namespace VRX::Devices {

class MarbleTexture : public ATextureFunction {
public:
    MarbleTexture();
    ~MarbleTexture() override;

    int SubTextureCount() const override { return 2; }
    ATextureFunction* SubTextureFunction(int index) const override;
    vec4<float> Evaluate(const vec3<float>& p) const override;
    bool CreateKey(VRX::Objects::StringBuilder& builder) const override;

    void Size(float size) { mSize = size; }
    bool Color1(ATextureFunction* function) { return AssignSubTexture(mColor1, function); }
    bool Color2(ATextureFunction* function) { return AssignSubTexture(mColor2, function); }

    // The banded blend factor at the scaled point q.
    float MarbleFactor(const vec3<float>& q) const;

    float mSize = 1.0f;
    float mVeinWidth = 0.025f;
    ATextureFunction* mColor1;
    ATextureFunction* mColor2;
};

}  // namespace VRX::Devices
