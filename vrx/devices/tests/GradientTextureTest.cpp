// Gradient texture: shapes, colour stops sorted by a bake, interpolation
// curves, thresholded noise, repeat flags and the key before and after a bake.

#include <cmath>
#include <limits>

#include "DevicesTestSupport.h"
#include "ProceduralTestSupport.h"
#include "vrx/devices/Resources/Procedural/GradientTexture.h"
#include "vrx/devices/Resources/Procedural/Noise.h"

namespace {

using namespace proctest;

const vec4<float> kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1}, kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1};

class Gradient : public devtest::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        gradient = new GradientTexture;
    }
    void TearDown() override {
        gradient.Reset();
        DeviceFixture::TearDown();
    }
    void Start() { gradient->StartEvaluation({8, 8}, *device); }
    AutoPtr<GradientTexture> gradient;
};

TEST_F(Gradient, Shapes) {
    struct Case {
        int type;
        float u, v, t;
    } cases[] = {
        {0, 0.5f, 0.3f, 0.25f}, {0, 0.5f, 0.0f, 0.5f},      {1, 0.5f, 0.5f, 0.0f},  {1, 0.0f, 0.5f, 1.0f},
        {1, 0.6f, 0.7f, 0.4f},  {2, 0.2f, 0.6f, 0.565685f}, {3, 0.3f, 0.9f, 0.3f},  {4, 0.3f, 0.9f, 0.3f},
        {6, 0.3f, 0.9f, 0.3f},  {12, 0.3f, 0.9f, 0.3f},     {-1, 0.3f, 0.9f, 0.3f}, {7, 0.5f, 0.25f, 0.5f},
        {7, 0.25f, 0.5f, 0.5f}, {7, 0.0f, 0.5f, 0.0f},      {8, 0.75f, 0.5f, 0.5f}, {8, 1.0f, 1.0f, 1.0f},
        {9, 0.5f, 1.0f, 0.0f},  {9, 0.0f, 0.5f, 0.25f},     {9, 1.0f, 0.5f, 0.75f}, {9, 0.5f, 0.5f, 0.0f},
        {10, 1.0f, 0.0f, 1.0f}, {10, 0.0f, 1.0f, 0.0f},     {10, 1.0f, 1.0f, 0.5f}, {10, 0.0f, 0.0f, 0.0f},
        {11, 0.5f, 0.5f, 1.0f}, {11, 0.0f, 0.5f, 1.0f},     {11, 0.0f, 0.0f, 0.0f}, {11, 0.25f, 0.4f, 0.8f},
    };
    for (const auto& c : cases) {
        gradient->mGradientType = c.type;
        EXPECT_NEAR(gradient->ComputeGradient({c.u, c.v}), c.t, 1e-5f)
            << c.type << " (" << c.u << ", " << c.v << ")";
    }
}

TEST_F(Gradient, NoFlagsIsTransparentBlack) {
    Start();
    EXPECT_TRUE(ColourNear(gradient->Evaluate({0.3f, 0.3f, 0}), {0, 0, 0, 0}));
}

TEST_F(Gradient, FlagsAreRefusedOutsideTheRangeOrWithoutInterpolation) {
    EXPECT_FALSE(gradient->AddFlag(1.5f, kRed, 4));
    EXPECT_FALSE(gradient->AddFlag(-0.1f, kRed, 4));
    EXPECT_FALSE(gradient->AddFlag(std::numeric_limits<float>::quiet_NaN(), kRed, 4));
    EXPECT_FALSE(gradient->AddFlag(0.5f, kRed, 0));
    EXPECT_EQ(gradient->mFlags.Count(), 0);
    EXPECT_TRUE(gradient->AddFlag(1.0f, kRed, 4));
    EXPECT_TRUE(gradient->AddFlag(0.0f, kRed, 9));  // unknown curves are linear
    EXPECT_EQ(gradient->mFlags.Count(), 2);
}

TEST_F(Gradient, KeyListsFlagsInInsertionOrderUntilABakeSortsThem) {
    gradient->AddFlag(0.5f, kRed, GradientTexture::eEase);
    gradient->AddFlag(0.0f, kBlack, GradientTexture::eLinear);
    gradient->AddFlag(1.0f, kWhite, GradientTexture::eLinear);
    const std::wstring head =
        L"Gradient_4_4_0_0.000000_1.000000_0.000000_1.000000_0.000000_0.000000_4.000000_0.000000";
    const std::wstring red = L"_{ 1.000000, 0.000000, 0.000000, 1.000000 }_";
    const std::wstring black = L"_{ 0.000000, 0.000000, 0.000000, 1.000000 }_";
    const std::wstring white = L"_{ 1.000000, 1.000000, 1.000000, 1.000000 }_";
    EXPECT_EQ(KeyOf(*gradient), head + L"(0_0.500000" + red + L"1_4_0.000000)(1_0.000000" + black +
                                    L"4_4_0.000000)(2_1.000000" + white + L"4_4_0.000000)_" + kIdentityBase);
    gradient->mNoiseSmooth = 0.5f;
    Start();
    const std::wstring after =
        L"Gradient_4_4_0_0.000000_1.000000_0.000000_1.000000_0.500000_0.250000_4.000000_0.000000";
    EXPECT_EQ(KeyOf(*gradient), after + L"(1_0.000000" + black + L"4_4_2.000000)(0_0.500000" + red +
                                    L"1_4_2.000000)(2_1.000000" + white + L"4_4_0.000000)_" + kIdentityBase);
}

TEST_F(Gradient, SegmentsAndEqualPositions) {
    gradient->AddFlag(0.0f, kBlack, 4);
    gradient->AddFlag(0.5f, kRed, 4);    // earlier at 0.5
    gradient->AddFlag(0.5f, kGreen, 4);  // later at 0.5
    gradient->AddFlag(1.0f, kWhite, 4);
    Start();
    EXPECT_TRUE(ColourNear(gradient->ComputeColor(0.25f), Lerp(kBlack, kRed, 0.5f)));
    EXPECT_TRUE(ColourNear(gradient->ComputeColor(0.4999f), kRed, 1e-3f));
    EXPECT_TRUE(ColourNear(gradient->ComputeColor(0.5f), kGreen));
    EXPECT_TRUE(ColourNear(gradient->ComputeColor(0.75f), Lerp(kGreen, kWhite, 0.5f)));
    EXPECT_TRUE(ColourNear(gradient->ComputeColor(1.0f), kWhite));
    // Through Evaluate: the linear shape reads u, clamped, wrapped when repeating.
    EXPECT_TRUE(ColourNear(gradient->Evaluate({0.25f, 0.9f, 0}), Lerp(kBlack, kRed, 0.5f)));
    EXPECT_TRUE(ColourNear(gradient->Evaluate({2.25f, 0.9f, 0}), Lerp(kBlack, kRed, 0.5f)));
    gradient->RepeatX(false);
    EXPECT_TRUE(ColourNear(gradient->Evaluate({1.25f, 0.9f, 0}), {0, 0, 0, 0}));
}

TEST_F(Gradient, ColoursBeforeTheFirstAndAfterTheLastStop) {
    gradient->AddFlag(0.75f, kWhite, 4);
    gradient->AddFlag(0.25f, kRed, 4);
    Start();
    EXPECT_TRUE(ColourNear(gradient->ComputeColor(0.1f), kRed));
    EXPECT_TRUE(ColourNear(gradient->ComputeColor(0.9f), kWhite));
    EXPECT_TRUE(ColourNear(gradient->ComputeColor(0.5f), Lerp(kRed, kWhite, 0.5f)));
}

TEST_F(Gradient, InterpolationCurvesApplyOnlyWithoutTheOverride) {
    struct Case {
        int interpolation;
        float s;  // the curve at 0.4
    } cases[] = {
        {GradientTexture::eEase, std::pow(0.4f, std::log(0.35f) / std::log(0.5f))},
        {GradientTexture::eSmooth, spline(0.4f, 6, GradientTexture::KNOTS)},
        {GradientTexture::eEaseOut, std::pow(0.4f, std::log(0.65f) / std::log(0.5f))},
        {GradientTexture::eLinear, 0.4f},
        {GradientTexture::eSolid, 0.0f},
        {7, 0.4f},
    };
    for (const auto& c : cases) {
        AutoPtr<GradientTexture> g(new GradientTexture);
        g->AddFlag(0.0f, kBlack, c.interpolation);
        g->AddFlag(1.0f, kWhite, GradientTexture::eLinear);
        g->StartEvaluation({8, 8}, *device);
        EXPECT_TRUE(ColourNear(g->ComputeColor(0.4f), Lerp(kBlack, kWhite, 0.4f))) << c.interpolation;
        g->mInterpolation = 0;  // each flag's own curve
        g->StartEvaluation({8, 8}, *device);
        EXPECT_TRUE(ColourNear(g->ComputeColor(0.4f), Lerp(kBlack, kWhite, c.s), 1e-5f)) << c.interpolation;
    }
    EXPECT_NEAR(std::log(0.35f) / std::log(0.5f), 1.515f, 1e-3f);
}

TEST_F(Gradient, ThresholdedNoise) {
    InitNoise();
    const vec2<float> ab{3.3f, 4.7f};
    gradient->mNoisePhase = 0.25f;
    // Without thresholds the noise passes unchanged.
    Start();
    const float n = Noise3D({ab.x, ab.y, 0.25f});
    EXPECT_NEAR(gradient->ComputeNoise(ab), n, 1e-5f);
    gradient->mNoiseType = 1;
    EXPECT_NEAR(gradient->ComputeNoise(ab), NoiseSum3D({ab.x, ab.y, 0.25f}, 4.0f, false), 1e-5f);
    gradient->mNoiseType = 2;
    EXPECT_NEAR(gradient->ComputeNoise(ab),
                2.0f * std::fmin(1.0f, (NoiseSum3D({ab.x, ab.y, 0.25f}, 4.0f, true) + 1) / 2) - 1, 1e-5f);
    gradient->mNoiseType = 3;  // no noise: e = 0.5
    EXPECT_NEAR(gradient->ComputeNoise(ab), 0.0f, 1e-6f);

    // Hard thresholds hold e inside [low, high]; soft ones join continuously.
    gradient->mNoiseType = 0;
    gradient->mNoiseLow = 0.45f;
    gradient->mNoiseHigh = 0.55f;
    Start();
    for (int i = 0; i < 200; ++i) {
        const float v = gradient->ComputeNoise({i * 0.173f, i * 0.311f});
        EXPECT_GE(v, 2 * 0.45f - 1 - 1e-6f);
        EXPECT_LE(v, 2 * 0.55f - 1 + 1e-6f);
    }
    // Smoothed thresholds: e inside [low + w, high - w] passes, below low - w is low,
    // and the bands between stay within [low, high].
    gradient->mNoiseSmooth = 1.0f;
    Start();
    EXPECT_FLOAT_EQ(gradient->mNoiseSmoothWidth, 0.05f);
    int held = 0, banded = 0;
    for (int i = 0; i < 400; ++i) {
        const vec2<float> q{i * 0.173f, i * 0.311f};
        const float e = (Noise3D({q.x, q.y, 0.25f}) + 1) / 2;
        const float v = (gradient->ComputeNoise(q) + 1) / 2;
        if (e <= 0.4f || e >= 0.6f) {
            EXPECT_NEAR(v, e <= 0.4f ? 0.45f : 0.55f, 1e-6f);
            ++held;
        } else {
            // lo + s^2 w below the middle, hi - s^2 w above it.
            const float s = e < 0.5f ? (e - 0.4f) / 0.1f : (0.6f - e) / 0.1f;
            EXPECT_NEAR(v, e < 0.5f ? 0.45f + s * s * 0.05f : 0.55f - s * s * 0.05f, 1e-5f);
            ++banded;
        }
    }
    EXPECT_GT(held, 0);
    EXPECT_GT(banded, 0);
    // Evaluate adds the scaled noise to t before the colour lookup.
    AutoPtr<GradientTexture> g(new GradientTexture);
    g->AddFlag(0.0f, kBlack, 4);
    g->AddFlag(1.0f, kWhite, 4);
    g->mNoiseAmount = 0.3f;
    g->mNoiseSize = 2.0f;
    g->StartEvaluation({8, 8}, *device);
    const float u = 0.4f, v = 0.7f;
    const float t = u + 0.3f * g->ComputeNoise({u * 20.0f / 2.0f + 1.0f, v * 20.0f / 2.0f + 1.0f});
    EXPECT_TRUE(
        ColourNear(g->Evaluate({u, v, 0}), Lerp(kBlack, kWhite, std::fmin(1.0f, std::fmax(0.0f, t))), 1e-5f));
}

TEST_F(Gradient, Defaults) {
    EXPECT_TRUE(gradient->IsTileable());
    EXPECT_EQ(gradient->SubTextureCount(), 0);
    EXPECT_EQ(gradient->mGradientType, 4);
    EXPECT_EQ(gradient->mInterpolation, 4);
    EXPECT_TRUE(gNoiseInit);
}

}  // namespace
