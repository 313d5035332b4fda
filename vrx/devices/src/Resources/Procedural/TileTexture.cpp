// Tile bond: coverage of the brick by box-filtered edges in both directions,
// ids per tile for the colour variation and the missing tiles.

#include "vrx/devices/Resources/Procedural/TileTexture.h"

#include <cmath>

#include "ProceduralMath.h"
#include "vrx/objects/StringBuilder.h"

namespace VRX::Devices {

using namespace Procedural;

const vec4<float> TileTexture::BlackTexture{0.0f, 0.0f, 0.0f, 0.0f};
const vec4<float> TileTexture::WhiteTexture{1.0f, 1.0f, 1.0f, 1.0f};

TileTexture::TileTexture()
    : ATextureFunction(L"Tile", eTwoDimensional),
      mMortarColor(NewConstant({0.0f, 0.0f, 0.0f, 1.0f})),
      mBrickColor(NewConstant({0.5f, 0.5f, 0.5f, 1.0f})) {
    InitNoise();
    // Tile sizes and gap fractions are usable before the first bake; the
    // extents stay 1 until then.
    DeriveSizes();
}

TileTexture::~TileTexture() {
    ReleaseSubTexture(mMortarColor);
    ReleaseSubTexture(mBrickColor);
}

ATextureFunction* TileTexture::SubTextureFunction(int index) const {
    if (index == 0) return mBrickColor;
    if (index == 1) return mMortarColor;
    return nullptr;
}

void TileTexture::DeriveSizes() {
    const float hg = mHorizontalGap * 0.01f;
    const float vg = mVerticalGap * 0.01f;
    mTileHeight = 1.0f / (mVerticalCount + vg);
    mTileWidth = 1.0f / (mHorizontalCount + hg);
    mHorizontalGapFraction = hg / mTileWidth;
    mVerticalGapFraction = vg / mTileHeight;
}

void TileTexture::StartEvaluationImp(const vec2<int>&, AVirtualDevice&) {
    mExtentU = mTransform(0, 0) + mTransform(1, 0);
    mExtentV = mTransform(0, 1) + mTransform(1, 1);
    DeriveSizes();
}

namespace {

// Box-filtered coverage of one unit by the tile body between gaps of
// `gap` (a fraction of the unit) at both ends, with filter width `g`.
float Coverage(float f, float gap, float g) {
    if (g >= 1.0f) return 1.0f - 2.0f * gap;
    const float a = std::fmin(std::fmax(Clamp01((f - (gap - g)) / g), std::fmax(1.0f - gap / g, 0.0f)), 1.0f);
    const float b = std::fmin(Clamp01((f - (1.0f - gap - g)) / g), 2.0f * gap / g);
    return a - b;
}

// v modulo n taken into 0..n-1 (v itself for n = 0).
long long Modulo(long long v, long long n) {
    if (n == 0) return v;
    if (n < 0) n = -n;
    return ((v % n) + n) % n;
}

bool EditedLine(int line, long long lineMod, int per) {
    return !(lineMod != 0 || (line == 1 && per != 1));
}

}  // namespace

float TileTexture::TileFactor(float u, float v, float* tileId) const {
    float tw = mTileWidth, th = mTileHeight;
    const float seedOffset = static_cast<float>(mRandomSeed) + 0.5f;
    // A tile count plus gap of 0 (or not a number) leaves no tile size.
    if (!(std::isfinite(tw) && tw > 0.0f && std::isfinite(th) && th > 0.0f)) {
        if (tileId) *tileId = seedOffset;
        return 0.0f;
    }
    const int row = FloorCell(v / th) + 1;
    const int column = FloorCell(u / tw) + 1;
    const long long rowMod = Modulo(row, mPerRow);
    const long long columnMod = Modulo(column, mPerColumn);

    float f = 0.0f;
    const bool skip = (mUseRowEdit && !EditedLine(row, rowMod, mPerRow)) ||
                      (mUseColumnEdit && !EditedLine(column, columnMod, mPerColumn));
    if (!skip) {
        if (mUseRowEdit) tw *= mChangeRow;
        if (mUseColumnEdit) {
            th *= mChangeColumn;
            f = mChangeRow;
        }
    }

    const float r = mEdgeRoughness * 0.001f;
    const float u1 = u + r * Noise2D({u * 17.0f / tw, v * 17.0f / th});
    const float v1 = v + r * Noise2D({v * 17.0f / tw, u * 17.0f / th});

    const float g = std::fmax(1e-7f, std::fabs(std::trunc(u1)) + std::fabs(std::trunc(v1)));
    const float gx = g / tw, gy = g / th;

    const float y = v1 / th;
    const float rowIndex = std::floor(y);
    float x = u1 / tw + mRandomShift * (Noise1D(rowIndex + 0.5f + static_cast<float>(mRandomSeed)) - 0.5f);
    float half = y / 2.0f - std::trunc(y / 2.0f);
    if (half < 0.0f) half += 1.0f;
    if (half > 0.5f) x = x + mLineShift + 0.5f;
    const float columnIndex = std::floor(x);

    const float l = Coverage(x - columnIndex, mHorizontalGapFraction, gx);
    const float n = Coverage(y - rowIndex, mVerticalGapFraction, gy);

    const float c = 1.0f / tw;
    const float base = c + (std::trunc(columnIndex) == std::trunc(c) ? 0.0f : columnIndex);
    float id = base * (rowIndex + 1.0f);
    if (f > 0.0f && f != 1.0f) id *= 1.0f - f;
    id += seedOffset;
    if (tileId) *tileId = id;

    float coverage = l * n;
    if (mHoles == 100) {
        coverage = 0.0f;
    } else if (mHoles > 0) {
        float h = Noise1D(id);
        if (h < 0.0f) h *= h;
        const float s = 1.0f / (static_cast<float>(mHoles) + 1.0f);
        if (h > s || h / s == 1.0f) coverage = 0.0f;
    }
    return coverage;
}

vec4<float> TileTexture::TileMixer(float u, float v, const vec4<float>& brick,
                                   const vec4<float>& mortar) const {
    float id = 0.0f;
    const float t = TileFactor(u, v, &id);
    const float n = Noise1D(id);
    const float k1 = std::fmax(0.0f, 1.0f + n * mColorVariance);
    const float k2 = std::fmax(0.0f, 1.0f + n * mFadeVariance);
    const float b = t * k2 * k1;
    const float m = 1.0f - t;
    return {b * brick.x + m * mortar.x, b * brick.y + m * mortar.y, b * brick.z + m * mortar.z,
            b * brick.w + m * mortar.w};
}

vec4<float> TileTexture::Evaluate(const vec3<float>& p) const {
    const vec4<float> brick = mBrickColor->Evaluate(p);
    const vec4<float> mortar = mMortarColor->Evaluate(p);
    vec2<float> uv = TexCoords(mTransform, p);
    if (!WrapCoordinate(uv.x, mRepeatX) || !WrapCoordinate(uv.y, mRepeatY)) return kTransparentBlack;
    return ClampColour(TileMixer(uv.x, uv.y, brick, mortar), BlackTexture, WhiteTexture);
}

bool TileTexture::CreateKey(VRX::Objects::StringBuilder& builder) const {
    builder.Add(L"Tile_");
    for (float value : {mExtentU, mExtentV, mHorizontalCount, mVerticalCount, mColorVariance, mFadeVariance,
                        mVerticalGap, mHorizontalGap, mLineShift, mRandomShift}) {
        builder.Add(value);
        builder.Add(L"_");
    }
    const auto addInt = [&builder](int value) {
        builder.Add(value);
        builder.Add(L"_");
    };
    const auto addFloat = [&builder](float value) {
        builder.Add(value);
        builder.Add(L"_");
    };
    addInt(mHoles);
    addInt(mRandomSeed);
    addFloat(mEdgeRoughness);
    addInt(mUseRowEdit);
    addFloat(mChangeRow);
    addInt(mPerRow);
    addInt(mUseColumnEdit);
    addFloat(mChangeColumn);
    addInt(mPerColumn);
    return ATextureFunction::CreateKey(builder);
}

}  // namespace VRX::Devices
