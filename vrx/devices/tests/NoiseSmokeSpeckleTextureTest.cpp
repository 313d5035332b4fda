// Noise, smoke and speckle textures: factors against their formulas,
// thresholds, octave counts, zero sizes, huge octave counts and keys.

#include <climits>
#include <cmath>
#include <limits>

#include "ProceduralTestSupport.h"
#include "vrx/devices/Resources/Procedural/Noise.h"
#include "vrx/devices/Resources/Procedural/NoiseTexture.h"
#include "vrx/devices/Resources/Procedural/SmokeTexture.h"
#include "vrx/devices/Resources/Procedural/SpeckleTexture.h"

namespace {

using namespace proctest;

const vec4<float> kC1{1, 0, 0, 1}, kC2{0, 0, 1, 0};

template <class T>
AutoPtr<T> WithProbes(Probe** c1 = nullptr, Probe** c2 = nullptr) {
    AutoPtr<T> f(new T);
    Probe* a = new Probe(kC1);
    Probe* b = new Probe(kC2);
    f->Color1(a);
    f->Color2(b);
    if (c1) *c1 = a;
    if (c2) *c2 = b;
    return f;
}

TEST(NoiseTextureTest, KindsAndThresholds) {
    AutoPtr<NoiseTexture> noise = WithProbes<NoiseTexture>();
    noise->mSize = 2.0f;
    noise->mPhase = 0.3f;
    const vec3<float> p{1.3f, 2.7f, -0.4f};
    const vec3<float> q{p.x / 2, p.y / 2, p.z / 2};
    struct Case {
        int type;
        float n;
    } cases[] = {
        {0, (Noise4D(q, 0.3f) + 1) / 2},
        {1, (NoiseSum4D(q, 0.3f, 3.0f, false) + 1) / 2},
        {2, NoiseSum4D(q, 0.3f, 3.0f, true)},
        {5, 0.0f},
    };
    for (const auto& c : cases) {
        noise->mNoiseType = c.type;
        // Thresholds 0 and 1 limit to 0..1; equal thresholds apply none.
        EXPECT_NEAR(noise->NoiseFactor(p), std::fmin(1.0f, std::fmax(0.0f, c.n)), 1e-6f) << c.type;
        EXPECT_TRUE(ColourNear(noise->Evaluate(p), Lerp(kC1, kC2, std::fmin(1.0f, std::fmax(0.0f, c.n)))));
        noise->mLow = noise->mHigh = 0.5f;
        EXPECT_NEAR(noise->NoiseFactor(p), c.n, 1e-6f) << c.type;
        noise->mLow = 0.4f;
        noise->mHigh = 0.6f;
        const float expected = c.n < 0.4f ? 0.0f : c.n > 0.6f ? 1.0f : (c.n - 0.4f) / 0.2f;
        EXPECT_NEAR(noise->NoiseFactor(p), expected, 1e-5f) << c.type;
        noise->mLow = 0.0f;
        noise->mHigh = 1.0f;
    }
}

TEST(NoiseTextureTest, KeyAndOddInputs) {
    AutoPtr<NoiseTexture> noise(new NoiseTexture);
    EXPECT_EQ(noise->Dimension(), 1);
    EXPECT_EQ(KeyOf(*noise), L"Noise_0_1.000000_0.000000_1.000000_3.000000_0.000000_" + kIdentityBase +
                                 ConstantKey(L"0.000000, 0.000000, 0.000000, 1.000000") +
                                 ConstantKey(L"1.000000, 1.000000, 1.000000, 1.000000"));
    noise->mSize = 0.0f;
    noise->mLevels = std::numeric_limits<float>::infinity();
    for (int type = 0; type < 3; ++type) {
        noise->mNoiseType = type;
        (void)noise->Evaluate({0.5f, 0.5f, 0.5f});
    }
}

TEST(SmokeTextureTest, OffsetsFromTheFixedSeed) {
    AutoPtr<SmokeTexture> smoke(new SmokeTexture);
    Rand15 random(34147);
    for (int k = 0; k < 20; ++k)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(smoke->mOffsets[axis][k], random.Next() / 16384.0f - 1.0f) << k << "," << axis;
    AutoPtr<SmokeTexture> other(new SmokeTexture);
    EXPECT_EQ(other->mOffsets[2][19], smoke->mOffsets[2][19]);
}

float SmokeSum(const SmokeTexture& smoke, vec3<float> q, int octaves) {
    float sum = 0, d = 1, w = 1;
    for (int k = 0; k < octaves; ++k) {
        const float s = smoke.mPhase * d;
        sum += std::fabs(Noise3D({q.x + s * smoke.mOffsets[0][k], q.y + s * smoke.mOffsets[1][k],
                                  q.z + s * smoke.mOffsets[2][k]})) /
               w;
        q = {2 * q.x, 2 * q.y, 2 * q.z};
        d *= 2.4f;
        w *= 2;
    }
    return sum;
}

TEST(SmokeTextureTest, OctaveCounts) {
    AutoPtr<SmokeTexture> smoke = WithProbes<SmokeTexture>();
    smoke->mPhase = 0.7f;
    smoke->Size(2.0f);
    const vec3<float> p{0.9f, 1.4f, -0.3f};
    const vec3<float> q{0.45f, 0.7f, -0.15f};
    struct Case {
        float octaves;
        int evaluated;
    } cases[] = {{2.5f, 3}, {30.0f, 20}, {1.0f, 1}, {0.1f, 1}, {0.0f, 0}, {-3.0f, 0}};
    for (const auto& c : cases) {
        smoke->mOctaves = c.octaves;
        const float sum = SmokeSum(*smoke, q, c.evaluated);
        EXPECT_NEAR(smoke->OctaveSum(p.x, p.y, p.z), sum, 1e-6f) << c.octaves;
        const float factor = sum > 1 ? 1.0f : std::pow(sum, 1.5f);
        EXPECT_NEAR(smoke->SmokeFactor(p.x, p.y, p.z), factor, 1e-6f) << c.octaves;
        const vec4<float> expected = factor <= 0 ? kC1 : factor >= 1 ? kC2 : Lerp(kC1, kC2, factor);
        EXPECT_TRUE(ColourNear(smoke->Evaluate(p), expected, 1e-5f)) << c.octaves;
    }
    // Size 0 counts as 1.
    smoke->mOctaves = 5.0f;
    smoke->Size(0.0f);
    EXPECT_NEAR(smoke->OctaveSum(p.x, p.y, p.z), SmokeSum(*smoke, p, 5), 1e-6f);
}

TEST(SmokeTextureTest, CutOffsEvaluateOneColour) {
    Probe *c1 = nullptr, *c2 = nullptr;
    AutoPtr<SmokeTexture> smoke = WithProbes<SmokeTexture>(&c1, &c2);
    const vec3<float> p{0.9f, 1.4f, -0.3f};
    smoke->mExponent = -1.0f;  // m = 1 / sum >= 1: colour 2 alone
    EXPECT_TRUE(ColourNear(smoke->Evaluate(p), kC2));
    EXPECT_EQ(c1->mCalls, 0);
    smoke->mExponent = 1.5f;
    smoke->mOctaves = 0.0f;  // m = 0: colour 1 alone
    const int calls = c2->mCalls;
    EXPECT_TRUE(ColourNear(smoke->Evaluate(p), kC1));
    EXPECT_EQ(c2->mCalls, calls);
    EXPECT_EQ(KeyOf(*smoke),
              L"Smoke_1.000000_0.000000_1.500000_0.000000_" + kIdentityBase + L"{Probe}{Probe}");
}

float SpeckleSum(vec3<float> q, int octaves) {
    float sum = 0, f = 1;
    for (int k = 0; k < octaves; ++k, f *= 2) {
        float n = 1.65f * Noise3D({q.x * f, q.y * f, q.z * f});
        if (n < -1) n = -1;
        sum += (n > 1 ? 1.0f : (n + 1) / 2) / f;
    }
    return sum;
}

TEST(SpeckleTextureTest, FactorSizeAndOctaves) {
    Probe* c2 = nullptr;
    AutoPtr<SpeckleTexture> speckle = WithProbes<SpeckleTexture>(nullptr, &c2);
    speckle->Size(1.0f);
    EXPECT_EQ(speckle->mSize, 1.5f);
    speckle->Size(4.0f);
    EXPECT_EQ(speckle->mSize, 4.0f);
    const vec3<float> p{0.31f, 0.77f, 0.12f};
    const float s = 10.0f / 4.0f;
    const vec3<float> q{p.x * s, p.y * s, p.z * s};
    EXPECT_NEAR(speckle->SpeckleFactor(q), SpeckleSum(q, 6), 1e-6f);
    const float m = SpeckleSum(q, 6);
    EXPECT_TRUE(ColourNear(speckle->Evaluate(p), m <= 0 ? kC1 : m >= 1 ? kC2 : Lerp(kC1, kC2, m), 1e-5f));
    // Fewer than one octave: colour 1 without asking colour 2.
    speckle->mOctaves = 0;
    const int calls = c2->mCalls;
    EXPECT_TRUE(ColourNear(speckle->Evaluate(p), kC1));
    EXPECT_EQ(c2->mCalls, calls);
    // A huge octave count ends where further octaves add nothing.
    speckle->mOctaves = INT_MAX;
    const float huge = speckle->SpeckleFactor(q);
    speckle->mOctaves = 140;
    EXPECT_EQ(huge, speckle->SpeckleFactor(q));
    // Size 0 (written directly) scales by 1e5.
    speckle->mOctaves = 6;
    speckle->mSize = 0.0f;
    const vec4<float> zero = speckle->Evaluate(p);
    speckle->mSize = 1e-4f;
    EXPECT_TRUE(ColourNear(zero, speckle->Evaluate(p), 0.0f));
}

TEST(SpeckleTextureTest, KeyAndDefaults) {
    AutoPtr<SpeckleTexture> speckle(new SpeckleTexture);
    EXPECT_EQ(speckle->Dimension(), 1);
    EXPECT_EQ(speckle->SubTextureCount(), 2);
    EXPECT_EQ(KeyOf(*speckle), L"Speckle_1.000000_6_" + kIdentityBase +
                                   ConstantKey(L"0.000000, 0.000000, 0.000000, 1.000000") +
                                   ConstantKey(L"1.000000, 1.000000, 1.000000, 1.000000"));
}

}  // namespace
