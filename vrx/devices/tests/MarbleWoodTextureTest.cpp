// Marble and wood textures: the banded factors against their formulas, the
// periodic wood noise, the ring profile, zero sizes, blends and keys.

#include <cmath>
#include <limits>

#include "ProceduralTestSupport.h"
#include "vrx/devices/Resources/Procedural/MarbleTexture.h"
#include "vrx/devices/Resources/Procedural/Noise.h"
#include "vrx/devices/Resources/Procedural/WoodTexture.h"

namespace {

using namespace proctest;

float Clipped(float x, float y, float z) {
    float n = 1.65f * Noise3D({x, y, z});
    if (n < -1) n = -1;
    return n > 1 ? 1.0f : (n + 1) / 2;
}

TEST(Marble, FactorFollowsTheBands) {
    AutoPtr<MarbleTexture> marble(new MarbleTexture);
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 400; ++i) {
        const vec3<float> q{i * 3.7f - 700.0f, i * 1.3f, i * 0.7f - 100.0f};
        const float b = 7.0f * Clipped(q.x / 100, q.y / 200, q.z / 200) + (q.x + 10000.0f) * 0.025f;
        const int k = static_cast<int>(b) % 17;
        float expected;
        if (k <= 3) {
            expected = 0.7f + 0.2f * Clipped(q.x / 70, q.y / 50, q.z / 50);
            ++seen[0];
        } else if (k >= 9 && k <= 11) {
            expected = (Clipped(q.x / 100, q.y / 100, q.x / 100) + 1) * 0.2f;
            ++seen[1];
        } else {
            const float w = b - 17.0f * static_cast<float>(static_cast<int>(b) / 17);
            expected = std::fabs(w - 10.5f) * 0.1538462f * 0.3f + 0.4f +
                       0.2f * Clipped(q.x / 100, q.y / 100, q.x / 100);
            ++seen[2];
        }
        EXPECT_NEAR(marble->MarbleFactor(q), expected, 1e-5f) << i;
    }
    for (int s : seen) EXPECT_GT(s, 0);
}

TEST(Marble, EvaluateScalesAndBlends) {
    AutoPtr<MarbleTexture> marble(new MarbleTexture);
    const vec4<float> c1{1, 0, 0, 1}, c2{0, 0, 1, 0};
    marble->Color1(new Probe(c1));
    marble->Color2(new Probe(c2));
    const vec3<float> p{0.37f, 0.11f, 0.52f};
    const float m = marble->MarbleFactor({p.x * 500, p.y * 500, p.z * 500});
    EXPECT_TRUE(ColourNear(marble->Evaluate(p), Lerp(c1, c2, m)));
    // Size 0 scales by 5e6, as a size of 1e-4 would.
    marble->Size(0.0f);
    const vec4<float> zero = marble->Evaluate(p);
    marble->Size(1e-4f);
    EXPECT_TRUE(ColourNear(zero, marble->Evaluate(p), 0.0f));
    // The transform maps all three coordinates.
    marble->Size(1.0f);
    marble->mTransform(2, 0) = 1.0f;  // x' = x + z
    const float shifted = marble->MarbleFactor({(p.x + p.z) * 500, p.y * 500, p.z * 500});
    EXPECT_TRUE(ColourNear(marble->Evaluate(p), Lerp(c1, c2, shifted)));
}

TEST(Marble, KeyAndDefaults) {
    AutoPtr<MarbleTexture> marble(new MarbleTexture);
    EXPECT_EQ(marble->Dimension(), 1);
    EXPECT_EQ(marble->SubTextureCount(), 2);
    EXPECT_EQ(KeyOf(*marble), L"Marble_0.025000_1.000000_" + kIdentityBase +
                                  ConstantKey(L"0.200000, 0.200000, 0.100000, 1.000000") +
                                  ConstantKey(L"0.820000, 0.820000, 0.600000, 1.000000"));
    const float inf = std::numeric_limits<float>::infinity();
    (void)marble->Evaluate({inf, -inf, std::numeric_limits<float>::quiet_NaN()});
    (void)marble->Evaluate({3e38f, 0, 0});
}

TEST(Wood, NoiseIsPeriodicValueNoise) {
    AutoPtr<WoodTexture> wood(new WoodTexture);
    const auto g = [](int i) { return gNoiseGenerator[i][0][0]; };
    EXPECT_FLOAT_EQ(wood->WoodNoise(0.0f), 17103.0f / 32768.0f);
    EXPECT_FLOAT_EQ(wood->WoodNoise(2.5f), (g(2) + 0.5f * (g(3) - g(2))) / 32768.0f);
    EXPECT_EQ(wood->WoodNoise(3.0f), wood->WoodNoise(23.0f));
    EXPECT_EQ(wood->WoodNoise(3.25f), wood->WoodNoise(-16.75f));
    EXPECT_FLOAT_EQ(wood->WoodNoise(19.5f), (g(19) + 0.5f * (g(20) - g(19))) / 32768.0f);
    // A tiny negative remainder wraps to 20, the same place as 0.
    EXPECT_FLOAT_EQ(wood->WoodNoise(-1e-30f), wood->WoodNoise(0.0f));
    const float inf = std::numeric_limits<float>::infinity();
    for (float t : {inf, -inf, std::numeric_limits<float>::quiet_NaN(), 3e38f}) {
        const float n = wood->WoodNoise(t);
        EXPECT_TRUE(n >= 0.0f && n <= 1.0f) << t;
    }
}

TEST(Wood, RingProfile) {
    AutoPtr<WoodTexture> wood(new WoodTexture);
    const auto S = [](float s) { return s * s * (3 - 2 * s); };
    const float j = 0.9f;
    const float factor = wood->WoodSmoothStep(0.0f, 0.8f, j) - wood->WoodSmoothStep(0.83f, 1.0f, j);
    EXPECT_NEAR(factor, 1.0f - S(0.07f / 0.17f), 1e-6f);
    EXPECT_NEAR(factor, 0.63f, 0.01f);
    EXPECT_EQ(wood->WoodSmoothStep(0.0f, 0.8f, 0.0f), 0.0f);
    EXPECT_EQ(wood->WoodSmoothStep(0.0f, 0.8f, 0.8f), 1.0f);
    EXPECT_NEAR(wood->WoodSmoothStep(0.0f, 0.8f, 0.4f), 0.5f, 1e-6f);
}

TEST(Wood, FactorAndEvaluate) {
    AutoPtr<WoodTexture> wood(new WoodTexture);
    const vec3<float> p{1.7f, 0.4f, -2.3f};
    const float t = 1.0f;
    const float x1 = p.x / t + 2.0f * wood->WoodNoise(p.x / t);
    const float y1 = p.y / t + 2.0f * wood->WoodNoise(p.y / t);
    const float z1 = p.z / t + 2.0f * wood->WoodNoise(p.z / t);
    const float r = std::sqrt(y1 * y1 + z1 * z1);
    const float j = std::fmod(r + wood->WoodNoise(r) + 1.0f * wood->WoodNoise(x1 * 0.25f), 1.0f);
    const float expected = wood->WoodSmoothStep(0, 0.8f, j) - wood->WoodSmoothStep(0.83f, 1, j);
    EXPECT_NEAR(wood->WoodFactor(p.x, p.y, p.z, 1.0f), expected, 1e-6f);

    const vec4<float> c1{1, 0, 0, 1}, c2{0, 1, 0, 0};
    wood->Color1(new Probe(c1));
    wood->Color2(new Probe(c2));
    const float m = wood->WoodFactor(p.x, p.y, p.z, 1.0f);
    const vec4<float> expectedColour = m < 0.0005f ? c1 : m >= 0.9995f ? c2 : Lerp(c1, c2, m);
    EXPECT_TRUE(ColourNear(wood->Evaluate(p), expectedColour));
    // Thickness 0 uses 0.0001.
    wood->Thickness(0.0f);
    const vec4<float> zero = wood->Evaluate(p);
    wood->Thickness(0.0001f);
    EXPECT_TRUE(ColourNear(zero, wood->Evaluate(p), 0.0f));
}

TEST(Wood, KeyAndDefaults) {
    AutoPtr<WoodTexture> wood(new WoodTexture);
    EXPECT_EQ(wood->Dimension(), 1);
    EXPECT_FALSE(wood->IsTileable());
    EXPECT_EQ(KeyOf(*wood), L"Wood_1.000000_2.000000_1.000000_" + kIdentityBase +
                                ConstantKey(L"0.790000, 0.690000, 0.270000, 1.000000") +
                                ConstantKey(L"0.510000, 0.320000, 0.050000, 1.000000"));
}

}  // namespace
