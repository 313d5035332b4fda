// Sample generators and the multiply-with-carry random generator.

#include "vrx/objects/primitives/SampleGen.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ObjectsCoreSupport.h"
#include "vrx/objects/UString.h"

using namespace VRX::Objects;

namespace {

std::vector<std::vector<float>> Drain(ASampleGenerator& s, int limit = 100000) {
    std::vector<std::vector<float>> out;
    float v[2] = {-7, -7};
    while (int(out.size()) < limit && s.NextSample(v)) out.push_back({v[0], v[1]});
    return out;
}

TEST(RandomGeneratorTest, FirstValuesSeedsAndRange) {
    RandomGeneratorDMC16 r;
    const unsigned s1 = 18000u * 0x3BB5u + 0x1F12u, s2 = 30903u * 0x55E5u + 0x159Au;
    const unsigned first = r.RandomInt();
    EXPECT_EQ(first, (s1 << 16) | (s2 & 0xFFFFu));
    unsigned seeds[2] = {};
    EXPECT_EQ(r.GetSeeds(2, seeds), 2);
    EXPECT_EQ(seeds[0], s1);
    EXPECT_EQ(seeds[1], s2);
    r.SetSeeds(0, nullptr);
    EXPECT_EQ(r.RandomInt(), first);
    for (int i = 0; i < 10000; ++i) {
        const double d = r.Random();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
    EXPECT_LT(4294967295.0 * 2.3283064365386963e-10, 1.0);
}

TEST(SampleGenTest, UniformSamplers) {
    UniformSampler1 u;
    EXPECT_EQ(u.Name(), Intern(L"UniformSampler1"));
    EXPECT_EQ(u.SuperClass(), nullptr);
    EXPECT_EQ(u.Dimension(), 1);
    struct Case {
        int n;
        std::vector<float> xs;
    };
    for (const Case& c : {Case{1, {0}}, Case{2, {0, 1}}, Case{3, {0, 0.5f, 1}}, Case{5, {0, 0.25f, 0.5f, 0.75f, 1}},
                          Case{0, {}}, Case{-3, {}}}) {
        u.TotalSampleCount(c.n);
        u.Reset();
        const auto got = Drain(u);
        ASSERT_EQ(got.size(), c.xs.size()) << c.n;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i][0], c.xs[i]);
    }
    // Above 2^24 a float counter stops: the sequence still ends after n.
    u.TotalSampleCount((1 << 24) + 3);
    u.Reset();
    float v = 0;
    int count = 0;
    while (u.NextSample(&v)) ++count;
    EXPECT_EQ(count, (1 << 24) + 3);
    EXPECT_EQ(v, 1.0f);

    UniformSampler2 g;
    for (int n : {9, 10}) {
        g.TotalSampleCount(n);
        g.Reset();
        const auto got = Drain(g);
        ASSERT_EQ(got.size(), 9u);
        EXPECT_NEAR(got[0][0], 1.0 / 6, 1e-6);
        EXPECT_NEAR(got[1][0], 0.5, 1e-6);
        EXPECT_NEAR(got[3][1], 0.5, 1e-6);
        EXPECT_NEAR(got[8][0], 5.0 / 6, 1e-6);
        EXPECT_NEAR(got[8][1], 5.0 / 6, 1e-6);
    }
    g.TotalSampleCount(0);
    g.Reset();
    EXPECT_EQ(Drain(g).size(), 1u);
}

TEST(SampleGenTest, JitteredAndRandomSamplersRepeatAfterReset) {
    JitteredSampler2 j;
    j.TotalSampleCount(4);
    j.Reset();
    const auto a = Drain(j);
    ASSERT_EQ(a.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const float cx = (i % 2) * 0.5f, cy = (i / 2) * 0.5f;
        EXPECT_GE(a[i][0], cx);
        EXPECT_LT(a[i][0], cx + 0.5f);
        EXPECT_GE(a[i][1], cy);
        EXPECT_LT(a[i][1], cy + 0.5f);
    }
    j.Reset();
    EXPECT_EQ(Drain(j), a);

    RandomSampler2 r;
    r.TotalSampleCount(3);
    r.Reset();
    const auto b = Drain(r);
    ASSERT_EQ(b.size(), 3u);
    r.Reset();
    EXPECT_EQ(Drain(r), b);

    // SetSeeds(2, s) then Reset repeats a fresh generator seeded so.
    unsigned s[2] = {12345u, 678u};
    r.SetSeeds(2, s);
    r.Reset();
    RandomGeneratorDMC16 fresh;
    fresh.SetSeeds(2, s);
    float v[2];
    ASSERT_TRUE(r.NextSample(v));
    EXPECT_FLOAT_EQ(v[0], static_cast<float>(fresh.Random()) - 0.5f + 0.5f);

    unsigned out[4] = {9, 9, 9, 9};
    JitteredSampler1 j1;
    EXPECT_EQ(j1.GetSeeds(4, out), 2);
    EXPECT_EQ(out[0], RandomGeneratorDMC16::kDefaultSeed1);
    EXPECT_EQ(out[1], RandomGeneratorDMC16::kDefaultSeed2);
    EXPECT_EQ(out[2], 9u);
    UniformSampler1 u1;
    out[0] = 9;
    EXPECT_EQ(u1.GetSeeds(4, out), 0);
    EXPECT_EQ(out[0], 9u);
    // More than four seeds: the first four are kept; bad counts mean none.
    unsigned many[6] = {1, 2, 3, 4, 5, 6};
    j1.SetSeeds(6, many);
    j1.SetSeeds(-1, many);
    j1.SetSeeds(2, nullptr);
    j1.TotalSampleCount(3);
    j1.Reset();
    EXPECT_EQ(Drain(j1).size(), 3u);
}

TEST(SampleGenTest, ClonesOwnTheirGenerators) {
    auto* src = new JitteredSampler2();
    src->TotalSampleCount(16);
    unsigned s[2] = {5u, 7u};
    src->SetSeeds(2, s);
    auto* clone = dynamic_cast<JitteredSampler2*>(src->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->RandomGenerator(), src->RandomGenerator());
    EXPECT_EQ(clone->Name(), src->Name());
    src->Reset();
    clone->Reset();
    const auto a = Drain(*src);
    src->Delete();  // the clone's generator stays valid
    EXPECT_EQ(Drain(*clone), a);
    clone->Delete();
}

TEST(SampleGenTest, LowDiscrepancySequences) {
    HammersleySampler2 h;
    h.TotalSampleCount(4);
    h.Reset();
    const std::vector<std::vector<float>> hexp = {{0.125f, 0.5f}, {0.375f, 0.25f}, {0.625f, 0.75f}, {0.875f, 0.125f}};
    EXPECT_EQ(Drain(h), hexp);
    HaltonSampler2 ha;
    ha.TotalSampleCount(3);
    ha.Reset();
    auto got = Drain(ha);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_FLOAT_EQ(got[0][1], 1.0f / 3);
    EXPECT_FLOAT_EQ(got[2][0], 0.75f);
    EXPECT_FLOAT_EQ(got[2][1], 1.0f / 9);
    unsigned s = 1;
    ha.SetSeeds(1, &s);
    ha.Reset();
    EXPECT_EQ(Drain(ha).size(), 2u);
    // Start indices near INT_MAX do not overflow.
    unsigned big = 0x7fffffffu;
    ha.TotalSampleCount(0x7fffffff);
    ha.SetSeeds(1, &big);
    ha.Reset();
    EXPECT_EQ(Drain(ha).size(), 0u);
    h.SetSeeds(1, &big);
    h.TotalSampleCount(2);
    h.Reset();
    EXPECT_EQ(Drain(h).size(), 2u);
    // Radical inverses against an integer digit reversal.
    for (long long v = 1; v < 2000; ++v)
        for (int base : {2, 3}) {
            long long rev = 0, denom = 1, x = v;
            while (x > 0) {
                rev = rev * base + x % base;
                denom *= base;
                x /= base;
            }
            EXPECT_NEAR(RadicalInverse(v, base), double(rev) / double(denom), 1e-12);
        }
}

}  // namespace
