#pragma once
// A brick or tile bond: rows of tiles separated by mortar gaps, with row
// shifts, random shifts, edited rows and columns, rough edges, per-tile
// colour and fade variation and optional missing tiles. Its randomness is the
// classic lattice noise, so it repeats exactly.

#include "vrx/devices/Resources/Procedural/TextureFunction.h"

namespace VRX::Devices {

class TileTexture : public ATextureFunction {
public:
    TileTexture();
    ~TileTexture() override;

    int SubTextureCount() const override { return 2; }
    ATextureFunction* SubTextureFunction(int index) const override;
    bool IsTileable() const override { return true; }
    vec4<float> Evaluate(const vec3<float>& p) const override;
    bool CreateKey(VRX::Objects::StringBuilder& builder) const override;
    // Derives the extents, tile sizes and gap fractions from the parameters.
    void StartEvaluationImp(const vec2<int>& size, AVirtualDevice& device) override;

    bool BrickColor(ATextureFunction* function) { return AssignSubTexture(mBrickColor, function); }
    bool MortarColor(ATextureFunction* function) { return AssignSubTexture(mMortarColor, function); }

    // Brick coverage 0..1 at (u, v) and the id of the tile there.
    float TileFactor(float u, float v, float* tileId) const;
    // The mix of Evaluate for given colours, without the final clamp.
    vec4<float> TileMixer(float u, float v, const vec4<float>& brick, const vec4<float>& mortar) const;

    // Clamp of every channel of the result.
    static const vec4<float> BlackTexture;
    static const vec4<float> WhiteTexture;

    ATextureFunction* mMortarColor;
    ATextureFunction* mBrickColor;
    float mHorizontalCount = 4.0f;
    float mVerticalCount = 4.0f;
    float mColorVariance = 0.0f;
    float mVerticalGap = 0.5f;
    float mHorizontalGap = 0.5f;
    float mLineShift = 0.5f;
    float mRandomShift = 0.0f;
    int mHoles = 0;
    int mRandomSeed = 0;
    float mFadeVariance = 0.05f;
    float mEdgeRoughness = 0.0f;
    bool mUseRowEdit = false;
    bool mUseColumnEdit = false;
    float mChangeRow = 1.0f;
    float mChangeColumn = 1.0f;
    int mPerColumn = 2;
    int mPerRow = 2;
    float mExtentU = 1.0f;
    float mExtentV = 1.0f;
    float mHorizontalGapFraction = 0.0f;
    float mVerticalGapFraction = 0.0f;
    float mTileHeight = 0.0f;
    float mTileWidth = 0.0f;

private:
    void DeriveSizes();
};

}  // namespace VRX::Devices
