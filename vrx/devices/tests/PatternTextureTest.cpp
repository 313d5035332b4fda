// Pattern texture: the mask of each pattern type at chosen points, soft and
// hard edges, the optional mask function and the key.

#include <cmath>

#include "ProceduralTestSupport.h"
#include "vrx/devices/Resources/Procedural/Noise.h"
#include "vrx/devices/Resources/Procedural/PatternTexture.h"

namespace {

using namespace proctest;

struct Pattern : ::testing::Test {
    void SetUp() override { pattern = new PatternTexture; }
    float M(int type, float u, float v) {
        pattern->mPatternType = type;
        return pattern->MaskValue({u, v}, {u, v, 0});
    }
    AutoPtr<PatternTexture> pattern;
};

TEST_F(Pattern, CirclesOnTheUnitGrid) {
    EXPECT_NEAR((1.0f - 0.2f / 1.2f) / 2.0f, 0.41667f, 1e-5f);
    EXPECT_EQ(M(1, 0.5f, 0.5f), 0.0f);
    EXPECT_EQ(M(1, 0.05f, 0.05f), 1.0f);
    EXPECT_EQ(M(1, 0.5f + 0.41f, 0.5f), 0.0f);
    EXPECT_EQ(M(1, 0.5f + 0.42f, 0.5f), 1.0f);
    EXPECT_EQ(M(1, 3.5f, -2.5f), 0.0f);
    // Colour 2 inside the shapes, colour 1 outside.
    EXPECT_TRUE(ColourNear(pattern->Evaluate({0.5f, 0.5f, 0}), {0, 0, 0, 0}));
    EXPECT_TRUE(ColourNear(pattern->Evaluate({0.05f, 0.05f, 0}), {1, 1, 1, 1}));
    // Soft edge: S of the ramp across [r - s, r].
    pattern->mSoftness = 0.1f;
    const float r = (1.0f - 0.2f / 1.2f) / 2.0f;
    const float t = (0.4f - (r - 0.1f)) / 0.1f;
    EXPECT_NEAR(M(1, 0.9f, 0.5f), t * t * (3 - 2 * t), 1e-5f);
}

TEST_F(Pattern, StaggeredRectangles) {
    // Rows with v in [0, 1) are shifted by half a cell; gaps 0.0833 either side of an edge.
    EXPECT_EQ(M(0, 0.54f, 0.5f), 1.0f);  // fx = 0.04: gap
    EXPECT_EQ(M(0, 0.60f, 0.5f), 0.0f);  // fx = 0.10: tile
    EXPECT_EQ(M(0, 0.04f, 1.5f), 1.0f);  // unshifted row
    EXPECT_EQ(M(0, 0.54f, 1.5f), 0.0f);
    EXPECT_EQ(M(0, 0.3f, 0.05f), 1.0f);  // horizontal gap
    EXPECT_EQ(M(0, 0.3f, 0.95f), 1.0f);
    EXPECT_EQ(M(0, 0.3f, 0.5f), 0.0f);  // fx = 0.8 is inside
    for (int i = 0; i < 50; ++i) {      // hard edges: only 0 or 1
        const float m = M(0, i * 0.0731f, i * 0.0573f);
        EXPECT_TRUE(m == 0.0f || m == 1.0f) << m;
    }
}

TEST_F(Pattern, StaggeredCirclesAndCellBorders) {
    vec2<float> d, c1, c2;
    voronoi2D({0.5f, 1.0f}, d, c1, c2, true);
    EXPECT_EQ(c1.x, 0.5f);
    EXPECT_EQ(c1.y, 1.0f);  // even column raised
    EXPECT_EQ(M(2, 0.5f, 1.0f), 0.0f);
    EXPECT_EQ(M(2, 0.5f, 1.48f), 1.0f);
    // Cell borders: inside a cell colour 2 (m = 0), on the border between two centres colour 1.
    EXPECT_EQ(M(3, 0.5f, 1.0f), 0.0f);
    EXPECT_EQ(M(3, 0.5f, 1.5f), 1.0f);  // halfway between (0.5, 1) and (0.5, 2)
}

TEST_F(Pattern, LineLattice) {
    EXPECT_EQ(M(4, 0.5f, 0.5f), 1.0f);   // diagonals cross
    EXPECT_EQ(M(4, 0.5f, 0.05f), 1.0f);  // near an edge
    EXPECT_EQ(M(4, 0.5f, 0.25f), 0.0f);  // 0.177 from a diagonal, 0.25 from an edge
    EXPECT_EQ(M(4, 0.25f, 0.25f), 1.0f);
    pattern->mSoftness = 0.05f;
    // One line at distance d contributes 1 - S(clamp((d - (0.1 - 0.05)) / 0.05)).
    const float d = 0.07f, t = (d - 0.05f) / 0.05f;
    EXPECT_NEAR(M(4, 0.5f, d), 1.0f - t * t * (3 - 2 * t), 1e-5f);
}

TEST_F(Pattern, CrossesAtStaggeredCentres) {
    const vec2<float> c{0.5f, 1.0f};
    struct Case {
        float du, dv, m;
    } cases[] = {{0, 0, 0}, {0.1f, 0, 0}, {0.3f, 0, 0}, {0.1f, 0.1f, 0}, {0.45f, 0, 1}, {0.25f, 0.25f, 1}};
    for (const auto& k : cases) EXPECT_EQ(M(5, c.x + k.du, c.y + k.dv), k.m) << k.du << "," << k.dv;
}

TEST_F(Pattern, MaskFunctionAndOtherTypes) {
    EXPECT_EQ(pattern->SubTextureCount(), 2);
    EXPECT_EQ(M(6, 0.3f, 0.3f), 0.5f);  // no mask: flat half blend
    EXPECT_EQ(M(42, 0.3f, 0.3f), 0.5f);
    EXPECT_TRUE(ColourNear(pattern->Evaluate({0.3f, 0.3f, 0}), {0.5f, 0.5f, 0.5f, 0.5f}));
    Probe* mask = new Probe({0.3f, 0.6f, 0.9f, 0.0f});
    pattern->Mask(mask);
    EXPECT_EQ(pattern->SubTextureCount(), 3);
    EXPECT_EQ(pattern->SubTextureFunction(2), mask);
    EXPECT_NEAR(M(6, 0.3f, 0.3f), 0.6f, 1e-6f);
    const std::wstring key = KeyOf(*pattern);
    EXPECT_EQ(key, L"Pattern_6_1.000000_0.200000_0.500000_0.000000_" + kIdentityBase +
                       ConstantKey(L"1.000000, 1.000000, 1.000000, 1.000000") +
                       ConstantKey(L"0.000000, 0.000000, 0.000000, 0.000000") + L"{Probe}");
    pattern->Mask(nullptr);
    EXPECT_EQ(pattern->SubTextureCount(), 2);
}

TEST_F(Pattern, TransformButNoRepeatFlags) {
    pattern->mPatternType = 1;
    pattern->RepeatX(false);
    EXPECT_TRUE(ColourNear(pattern->Evaluate({1.5f, 0.5f, 0}), {0, 0, 0, 0}));  // a circle, not cut off
    EXPECT_TRUE(ColourNear(pattern->Evaluate({0.05f, 0.5f, 0}), {1, 1, 1, 1}));
    pattern->mTransform(3, 0) = 0.45f;  // u = x + 0.45
    EXPECT_TRUE(ColourNear(pattern->Evaluate({0.05f, 0.5f, 0}), {0, 0, 0, 0}));
    EXPECT_EQ(pattern->Dimension(), 0);
    EXPECT_FALSE(pattern->IsTileable());
}

}  // namespace
