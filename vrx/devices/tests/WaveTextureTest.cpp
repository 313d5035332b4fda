// Wave texture: seeded wave records, setters that redraw them, the wave sum
// against its formula, blends at the cut-offs, a zero-length centre
// direction, and the key.

#include <cmath>
#include <cstdint>

#include "ProceduralTestSupport.h"
#include "vrx/devices/Resources/Procedural/Noise.h"
#include "vrx/devices/Resources/Procedural/WaveTexture.h"

namespace {

using namespace proctest;

bool SameWaves(const WaveTexture& a, const WaveTexture& b) {
    if (a.mWaves.Count() != b.mWaves.Count()) return false;
    for (int i = 0; i < a.mWaves.Count(); ++i) {
        const auto &x = a.mWaves[i], &y = b.mWaves[i];
        if (x.centre.x != y.centre.x || x.centre.y != y.centre.y || x.centre.z != y.centre.z ||
            x.wavelength != y.wavelength || x.weight != y.weight)
            return false;
    }
    return true;
}

TEST(Wave, RecordsFromTheSeed) {
    AutoPtr<WaveTexture> wave(new WaveTexture);
    ASSERT_EQ(wave->mWaves.Count(), 3);
    Rand15 random(30159);
    for (int i = 0; i < 3; ++i) {
        const float hx = random.Next() / 16384.0f - 1, hy = random.Next() / 16384.0f - 1,
                    hz = random.Next() / 16384.0f - 1;
        const float t = random.Next() / 32768.0f;
        const float scale = 1.0f / std::sqrt(hx * hx + hy * hy + hz * hz);
        const auto& r = wave->mWaves[i];
        EXPECT_FLOAT_EQ(r.centre.x, hx * scale) << i;
        EXPECT_FLOAT_EQ(r.centre.y, hy * scale) << i;
        EXPECT_FLOAT_EQ(r.centre.z, hz * scale) << i;
        EXPECT_FLOAT_EQ(r.wavelength, 0.5f + t * 0.0f);
        EXPECT_FLOAT_EQ(r.weight, 1.0f);  // equal wavelengths
    }
    AutoPtr<WaveTexture> same(new WaveTexture);
    EXPECT_TRUE(SameWaves(*wave, *same));
    same->Seed(7);
    EXPECT_FALSE(SameWaves(*wave, *same));
    same->Seed(30159);
    EXPECT_TRUE(SameWaves(*wave, *same));
}

TEST(Wave, SettersRedrawAndRefuseBadValues) {
    AutoPtr<WaveTexture> wave(new WaveTexture);
    wave->Count(0);
    EXPECT_EQ(wave->mCount, 3);
    wave->Count(-4);
    EXPECT_EQ(wave->mCount, 3);
    wave->Count(5);
    EXPECT_EQ(wave->mWaves.Count(), 5);
    wave->WaveLengthMin(-1.0f);
    EXPECT_EQ(wave->mWaveLengthMin, 0.5f);
    wave->WaveLengthMax(0.0f);
    EXPECT_EQ(wave->mWaveLengthMax, 0.5f);
    wave->WaveLengthMin(0.2f);
    wave->WaveLengthMax(0.8f);
    for (int i = 0; i < wave->mWaves.Count(); ++i) {
        const auto& r = wave->mWaves[i];
        EXPECT_GE(r.wavelength, 0.2f);
        EXPECT_LE(r.wavelength, 0.8f);
        EXPECT_FLOAT_EQ(r.weight, std::sqrt(0.8f / r.wavelength));
    }
    wave->Size(3.0f);
    wave->Distribution(1);
    for (int i = 0; i < wave->mWaves.Count(); ++i) {
        const auto& c = wave->mWaves[i].centre;
        EXPECT_EQ(c.y, 0.0f);
        EXPECT_NEAR(std::sqrt(c.x * c.x + c.z * c.z), 3.0f, 1e-5f);
    }
}

TEST(Wave, FactorFollowsTheWaveSum) {
    AutoPtr<WaveTexture> wave(new WaveTexture);
    wave->WaveLengthMin(0.2f);
    wave->WaveLengthMax(0.9f);
    wave->mPhase = 0.35f;
    wave->mAmplitude = 0.8f;
    const vec3<float> q{0.3f, -1.2f, 0.7f};
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const auto& r = wave->mWaves[i];
        const double dx = q.x - r.centre.x, dy = q.y - r.centre.y, dz = q.z - r.centre.z;
        const double d = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)) / r.wavelength;
        sum += (std::sin((d - r.weight * 0.35) * 6.283185307179586) + 1) / 2 * r.wavelength / 0.9;
    }
    EXPECT_NEAR(wave->WaveFactor(q), sum * 0.8 / 3, 1e-5);
    EXPECT_NEAR(wave->Swave(q, 2.0f),
                (std::sin((std::sqrt(0.09 + 1.44 + 0.49) - 0.7) * 6.283185307179586) + 1) / 2, 1e-5);
    // Equal wavelengths: every wave adds at most amplitude / n.
    AutoPtr<WaveTexture> flat(new WaveTexture);
    for (int i = 0; i < 200; ++i) {
        const float f = flat->WaveFactor({i * 0.37f, i * 0.11f, -i * 0.23f});
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f + 1e-6f);
    }
}

TEST(Wave, BlendCutOffs) {
    AutoPtr<WaveTexture> wave(new WaveTexture);
    Probe* c1 = new Probe({1, 0, 0, 1});
    Probe* c2 = new Probe({0, 0, 1, 0});
    wave->Color1(c1);
    wave->Color2(c2);
    const vec3<float> p{0.3f, 0.2f, 0.1f};
    wave->mAmplitude = 0.0f;
    EXPECT_TRUE(ColourNear(wave->Evaluate(p), c1->mColour));
    EXPECT_EQ(c2->mCalls, 0);
    wave->mAmplitude = 1.0f;
    const float m = wave->WaveFactor(p);
    EXPECT_TRUE(ColourNear(wave->Evaluate(p), Lerp(c1->mColour, c2->mColour, m)));
    wave->mAmplitude = 1e6f;
    const int calls = c1->mCalls;
    EXPECT_TRUE(ColourNear(wave->Evaluate(p), c2->mColour));
    EXPECT_EQ(c1->mCalls, calls);
}

// A seed whose first planar wave draws hx = hz = 0 (both draws 16384).
bool FindZeroDirectionSeed(uint32_t& seed) {
    const uint32_t a = 214013u, c = 2531011u;
    uint32_t inverse = a;  // Newton iteration for the inverse of a mod 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
    for (uint32_t low = 0; low < 0x20000u; ++low) {
        const uint32_t state1 = (16384u << 16) | (low & 0xFFFFu) | ((low >> 16) << 31);
        const uint32_t state2 = state1 * a + c;
        if (((state2 >> 16) & 0x7FFFu) != 16384u) continue;
        seed = (state1 - c) * inverse;
        return true;
    }
    return false;
}

TEST(Wave, ZeroLengthDirectionGivesTheOrigin) {
    uint32_t seed = 0;
    ASSERT_TRUE(FindZeroDirectionSeed(seed));
    AutoPtr<WaveTexture> wave(new WaveTexture);
    wave->Distribution(1);
    wave->Count(1);
    wave->Seed(static_cast<int>(seed));
    const auto& r = wave->mWaves[0];
    EXPECT_EQ(r.centre.x, 0.0f);
    EXPECT_EQ(r.centre.y, 0.0f);
    EXPECT_EQ(r.centre.z, 0.0f);
    EXPECT_TRUE(std::isfinite(wave->WaveFactor({0.4f, 0.0f, 0.3f})));
}

TEST(Wave, KeyAndDefaults) {
    AutoPtr<WaveTexture> wave(new WaveTexture);
    EXPECT_EQ(wave->Dimension(), 1);
    EXPECT_FALSE(wave->IsTileable());
    EXPECT_EQ(KeyOf(*wave), L"Wave_1.000000_3_0.500000_0.500000_1.000000_0.000000_0_30159_" + kIdentityBase +
                                ConstantKey(L"1.000000, 1.000000, 1.000000, 1.000000") +
                                ConstantKey(L"0.000000, 0.000000, 0.000000, 1.000000"));
}

}  // namespace
