// Tile texture: tile bodies and mortar gaps, row shifts, edited rows, missing
// tiles, colour variation, the clamp, repeat flags, degenerate tile sizes and
// the key before and after a bake.

#include <cmath>
#include <limits>

#include "DevicesTestSupport.h"
#include "ProceduralTestSupport.h"
#include "vrx/devices/Resources/Procedural/Noise.h"
#include "vrx/devices/Resources/Procedural/TileTexture.h"

namespace {

using namespace proctest;

const vec4<float> kBrick{0.6f, 0.4f, 0.2f, 1.0f}, kMortar{0.1f, 0.1f, 0.1f, 1.0f};

class Tile : public devtest::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        tile = new TileTexture;
        tile->BrickColor(new Probe(kBrick));
        tile->MortarColor(new Probe(kMortar));
        Start();
    }
    void TearDown() override {
        tile.Reset();
        DeviceFixture::TearDown();
    }
    void Start() { tile->StartEvaluation({8, 8}, *device); }
    AutoPtr<TileTexture> tile;
};

TEST_F(Tile, DerivedSizes) {
    EXPECT_FLOAT_EQ(tile->mTileWidth, 1.0f / 4.005f);
    EXPECT_FLOAT_EQ(tile->mTileHeight, 1.0f / 4.005f);
    EXPECT_FLOAT_EQ(tile->mHorizontalGapFraction, 0.005f * 4.005f);
    EXPECT_FLOAT_EQ(tile->mVerticalGapFraction, 0.005f * 4.005f);
}

TEST_F(Tile, TileCentreIsBrickTimesFadeAndGapIsMortar) {
    const float tw = tile->mTileWidth, th = tile->mTileHeight;
    float id = 0.0f;
    EXPECT_FLOAT_EQ(tile->TileFactor(0.5f * tw, 0.5f * th, &id), 1.0f);
    EXPECT_FLOAT_EQ(id, 1.0f / tw + 0.5f);  // column 0 of row 0
    const float k2 = 1.0f + Noise1D(id) * 0.05f;
    EXPECT_TRUE(ColourNear(tile->Evaluate({0.5f * tw, 0.5f * th, 0}),
                           {kBrick.x * k2, kBrick.y * k2, kBrick.z * k2, std::fmin(1.0f, kBrick.w * k2)}));
    // On a column edge and on a row edge: mortar only.
    EXPECT_EQ(tile->TileFactor(1.0f * tw, 0.5f * th, &id), 0.0f);
    EXPECT_EQ(tile->TileFactor(2.5f * tw, 1.0f * th, &id), 0.0f);
    EXPECT_TRUE(ColourNear(tile->Evaluate({1.0f * tw, 0.5f * th, 0}), kMortar));
    // Further tiles of row 0: ids grow with the column.
    EXPECT_EQ(tile->TileFactor(1.5f * tw, 0.5f * th, &id), 1.0f);
    EXPECT_FLOAT_EQ(id, 1.0f / tw + 1.0f + 0.5f);
}

TEST_F(Tile, OddRowsAreShiftedByLineShiftPlusHalf) {
    const float tw = tile->mTileWidth, th = tile->mTileHeight;
    float id = 0.0f;
    // Default shift 0.5 + 0.5 = one whole tile: the row lines up, ids move by one column.
    EXPECT_EQ(tile->TileFactor(0.5f * tw, 1.5f * th, &id), 1.0f);
    EXPECT_FLOAT_EQ(id, (1.0f / tw + 1.0f) * 2.0f + 0.5f);
    EXPECT_EQ(tile->TileFactor(1.0f * tw, 1.5f * th, &id), 0.0f);
    // Shift 0: half a tile, the tile centre becomes a gap.
    tile->mLineShift = 0.0f;
    EXPECT_EQ(tile->TileFactor(0.5f * tw, 1.5f * th, &id), 0.0f);
    EXPECT_EQ(tile->TileFactor(0.5f * tw, 0.5f * th, &id), 1.0f);  // even rows unmoved
}

TEST_F(Tile, EditedRowsChangeTheTileWidth) {
    const float tw = tile->mTileWidth, th = tile->mTileHeight;
    tile->mUseRowEdit = true;
    tile->mChangeRow = 0.5f;
    float id = 0.0f;
    // Row 2 (v index 1) is edited: tiles half as wide, so the old centre is an edge.
    EXPECT_EQ(tile->TileFactor(0.5f * tw, 1.5f * th, &id), 0.0f);
    // Row 1 is not edited while mPerRow is not 1.
    EXPECT_EQ(tile->TileFactor(0.5f * tw, 0.5f * th, &id), 1.0f);
    // Row 3 is not edited (3 mod 2 = 1).
    EXPECT_EQ(tile->TileFactor(0.5f * tw, 2.5f * th, &id), 1.0f);
}

TEST_F(Tile, MissingTiles) {
    tile->mHoles = 100;
    for (int i = 0; i < 40; ++i) {
        const vec3<float> p{i * 0.0247f, i * 0.0371f, 0};
        EXPECT_TRUE(ColourNear(tile->Evaluate(p), kMortar)) << i;
    }
    // Some holes: a tile is missing exactly when its noise (squared when negative)
    // exceeds 1 / (holes + 1).
    tile->mHoles = 3;
    const float tw = tile->mTileWidth, th = tile->mTileHeight;
    int missing = 0, kept = 0;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float id = 0.0f;
            const float t = tile->TileFactor((column + 0.5f) * tw, (row + 0.5f) * th, &id);
            float n = Noise1D(id);
            if (n < 0) n *= n;
            const bool hole = n > 0.25f || n / 0.25f == 1.0f;
            EXPECT_EQ(t, hole ? 0.0f : 1.0f) << row << "," << column;
            (hole ? missing : kept)++;
        }
    EXPECT_GT(kept, 0);
}

TEST_F(Tile, ColourVarianceAndClamp) {
    const float tw = tile->mTileWidth, th = tile->mTileHeight;
    tile->mColorVariance = 0.8f;
    float id = 0.0f;
    tile->TileFactor(0.5f * tw, 0.5f * th, &id);
    const float n = Noise1D(id);
    const float k = std::fmax(0.0f, 1 + n * 0.8f) * std::fmax(0.0f, 1 + n * 0.05f);
    const vec4<float> mixed = tile->TileMixer(0.5f * tw, 0.5f * th, {2, 2, 2, 2}, kMortar);
    EXPECT_NEAR(mixed.x, 2 * k, 1e-5f);  // the mixer does not clamp
    tile->BrickColor(new Probe({2, 2, 2, 2}));
    EXPECT_TRUE(ColourNear(tile->Evaluate({0.5f * tw, 0.5f * th, 0}), {1, 1, 1, 1}));
}

TEST_F(Tile, RepeatFlags) {
    const float tw = tile->mTileWidth, th = tile->mTileHeight;
    const vec4<float> inside = tile->Evaluate({0.5f * tw, 0.5f * th, 0});
    EXPECT_TRUE(ColourNear(tile->Evaluate({1.0f + 0.5f * tw, 0.5f * th, 0}), inside));
    tile->RepeatX(false);
    EXPECT_TRUE(ColourNear(tile->Evaluate({1.5f, 0.5f, 0}), {0, 0, 0, 0}));
}

TEST_F(Tile, DegenerateTileSizesGiveMortar) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float cases[][2] = {{-0.005f, 4.0f}, {4.0f, -0.005f}, {nan, 4.0f}, {1e-30f, 1e-30f}};
    for (const auto& c : cases) {
        tile->mHorizontalCount = c[0];
        tile->mVerticalCount = c[1];
        Start();
        for (int i = 0; i < 10; ++i) (void)tile->Evaluate({i * 0.13f, i * 0.07f, 0});
    }
    tile->mHorizontalCount = -0.005f;
    tile->mVerticalCount = 4.0f;
    Start();
    EXPECT_TRUE(ColourNear(tile->Evaluate({0.3f, 0.3f, 0}), kMortar));
    // Points far outside and not numbers.
    tile->mHorizontalCount = 4.0f;
    tile->mEdgeRoughness = 50.0f;
    tile->mRandomShift = 1.0f;
    Start();
    (void)tile->TileFactor(3e38f, -3e38f, nullptr);
    (void)tile->TileFactor(nan, 0.5f, nullptr);
}

TEST_F(Tile, KeyTakesTheExtentsOfTheLastBake) {
    AutoPtr<TileTexture> fresh(new TileTexture);
    const std::wstring head =
        L"Tile_1.000000_1.000000_4.000000_4.000000_0.000000_0.050000_0.500000_0.500000_0.500000_0.000000_"
        L"0_0_0.000000_0_1.000000_2_0_1.000000_2_";
    EXPECT_EQ(KeyOf(*fresh), head + kIdentityBase + ConstantKey(L"0.500000, 0.500000, 0.500000, 1.000000") +
                                 ConstantKey(L"0.000000, 0.000000, 0.000000, 1.000000"));
    fresh->mEdgeRoughness = 0.5f;
    EXPECT_NE(KeyOf(*fresh), KeyOf(*AutoPtr<TileTexture>(new TileTexture)));
    fresh->mTransform(0, 0) = 2.0f;
    fresh->mTransform(1, 1) = 3.0f;
    EXPECT_EQ(KeyOf(*fresh).substr(0, 21), L"Tile_1.000000_1.00000");
    fresh->StartEvaluation({4, 4}, *device);
    EXPECT_EQ(KeyOf(*fresh).substr(0, 23), L"Tile_2.000000_3.000000_");
    EXPECT_TRUE(fresh->IsTileable());
    EXPECT_EQ(fresh->SubTextureFunction(0), fresh->mBrickColor);
    EXPECT_EQ(fresh->SubTextureFunction(1), fresh->mMortarColor);
}

TEST_F(Tile, EqualParametersGiveEqualTextures) {
    AutoPtr<TileTexture> other(new TileTexture);
    other->BrickColor(new Probe(kBrick));
    other->MortarColor(new Probe(kMortar));
    for (auto* t : {tile.Get(), other.Get()}) {
        t->mRandomShift = 0.7f;
        t->mEdgeRoughness = 20.0f;
        t->mColorVariance = 0.3f;
        t->mRandomSeed = 11;
        t->StartEvaluation({8, 8}, *device);
    }
    for (int i = 0; i < 50; ++i) {
        const vec3<float> p{i * 0.0197f, i * 0.0133f, 0};
        EXPECT_TRUE(ColourNear(tile->Evaluate(p), other->Evaluate(p), 0.0f)) << i;
    }
}

}  // namespace
