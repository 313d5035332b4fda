#pragma once
// Repeating shape patterns (staggered rectangles, circles on a square or
// staggered grid, cell borders, a line lattice, crosses, or a mask taken from
// a third function) drawn as a soft-edged mask m that blends two colours.

#include "vrx/devices/Resources/Procedural/TextureFunction.h"

namespace VRX::Devices {

class PatternTexture : public TwoColorTextureFunction {
public:
    enum EPatternType {
        eStaggeredRectangles = 0,
        eCircles = 1,
        eStaggeredCircles = 2,
        eCellBorders = 3,
        eLineLattice = 4,
        eCrosses = 5,
        eMaskTexture = 6,
    };

    PatternTexture();
    ~PatternTexture() override;

    int SubTextureCount() const override { return mMask ? 3 : 2; }
    ATextureFunction* SubTextureFunction(int index) const override;
    vec4<float> Evaluate(const vec3<float>& p) const override;
    bool CreateKey(VRX::Objects::StringBuilder& builder) const override;

    // Sets the mask function of type 6; null removes it.
    void Mask(ATextureFunction* function);

    // The mask at texture coordinates (u, v) for the point p (0: colour 2).
    float MaskValue(const vec2<float>& uv, const vec3<float>& p) const;

    int mPatternType = eStaggeredRectangles;
    ATextureFunction* mMask = nullptr;
    float mShapeSize = 1.0f;
    float mShapeSpace = 0.2f;
    float mRowOffset = 0.5f;
    float mSoftness = 0.0f;
};

}  // namespace VRX::Devices
