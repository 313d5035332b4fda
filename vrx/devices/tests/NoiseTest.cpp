// Noise library: fixed-seed tables, lattice zeros, fractal sums, the spline,
// the cell distances, and coordinates that are NaN, infinite or far outside
// the int range.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <vector>

#include "vrx/devices/Resources/Procedural/Noise.h"

namespace {

using namespace VRX::Devices;
using VRX::vec2;
using VRX::vec3;

class Noise : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitNoise(); }
};

TEST(NoiseInit, ConcurrentFirstCallsBuildOnce) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([] { InitNoise(); });
    for (auto& t : threads) t.join();
    EXPECT_TRUE(gNoiseInit);
    EXPECT_EQ(NoiseTables::p[0], 213);
}

TEST_F(Noise, TablesFromFixedSeed) {
    const int first[] = {213, 211, 455, 62, 102, 39, 388, 308};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(NoiseTables::p[i], first[i]) << i;
    EXPECT_FLOAT_EQ(NoiseTables::g1[0], -0.642578125f);
    EXPECT_FLOAT_EQ(NoiseTables::g1[1], -0.708984375f);
    EXPECT_FLOAT_EQ(NoiseTables::g1[2], -0.11328125f);
    std::set<int> seen(NoiseTables::p, NoiseTables::p + 512);
    EXPECT_EQ(seen.size(), 512u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 511);
    for (int i = 0; i < 514; ++i) {
        ASSERT_EQ(NoiseTables::p[512 + i], NoiseTables::p[i]);
        ASSERT_EQ(NoiseTables::g3[512 + i][2], NoiseTables::g3[i][2]);
    }
    for (int i = 0; i < NoiseTables::kLength; ++i) {
        const float* g = NoiseTables::g4[i];
        EXPECT_NEAR(g[0] * g[0] + g[1] * g[1] + g[2] * g[2] + g[3] * g[3], 1.0f, 1e-5f) << i;
    }
}

TEST(NoiseTablesStatic, PerlinPermutationAndValueLattice) {
    std::set<int> seen(PERLIN_NOISE_TABLE, PERLIN_NOISE_TABLE + 256);
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_EQ(PERLIN_NOISE_TABLE[0], 151);
    EXPECT_EQ(PERLIN_NOISE_TABLE[5], 15);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(PERLIN_NOISE_TABLE[256 + i], PERLIN_NOISE_TABLE[i]);
        ASSERT_EQ(gPermutation[i], PERLIN_NOISE_TABLE[i]);
    }
    EXPECT_EQ(gNoiseGenerator[0][0][0], 17103.0f);
    EXPECT_EQ(gNoiseGenerator[0][0][1], 30630.0f);
    EXPECT_EQ(gNoiseGenerator[0][0][2], 9609.0f);
    EXPECT_EQ(gNoiseGenerator[0][0][3], 10781.0f);
    EXPECT_EQ(gNoiseGenerator[20][3][20], gNoiseGenerator[0][3][0]);
    EXPECT_EQ(gNoiseGenerator[5][20][7], gNoiseGenerator[5][0][7]);
}

TEST_F(Noise, ZeroAtLatticePoints) {
    for (int i = -3; i <= 3; ++i) {
        const float f = static_cast<float>(i * 7);
        EXPECT_EQ(Noise1D(f), 0.0f);
        EXPECT_EQ(Noise2D(vec2<float>{f, -f}), 0.0f);
        EXPECT_EQ(Noise3D(vec3<float>{f, 2 * f, -f}), 0.0f);
        EXPECT_EQ(Noise4D(vec3<float>{f, 2 * f, -f}, f + 1), 0.0f);
        EXPECT_EQ(PerlinNoise(vec3<float>{f, 3 * f, -2 * f}), 0.0f);
    }
    const vec3<float> q{0.3f, 0.7f, 0.1f};
    EXPECT_NE(Noise3D(q), 0.0f);
    EXPECT_NE(PerlinNoise(q), 0.0f);
}

TEST_F(Noise, FractalSums) {
    const vec3<float> q{0.37f, 1.21f, 2.93f};
    const auto at = [&](float f) { return Noise3D(vec3<float>{f * q.x, f * q.y, f * q.z}); };
    EXPECT_FLOAT_EQ(NoiseSum3D(q, 0.5f, false), at(1));
    EXPECT_FLOAT_EQ(NoiseSum3D(q, 2.0f, false), at(1) + at(2) / 2);
    EXPECT_FLOAT_EQ(NoiseSum3D(q, 2.25f, false), at(1) + at(2) / 2 + at(4) / 4);
    EXPECT_FLOAT_EQ(NoiseSum3D(q, 2.0f, true), std::fabs(at(1)) + std::fabs(at(2)) / 2);
    EXPECT_EQ(NoiseSum3D(q, 0.0f, false), 0.0f);
    const float w = 0.6f;
    EXPECT_FLOAT_EQ(NoiseSum4D(q, w, 2.0f, false),
                    Noise4D(q, w) + Noise4D(vec3<float>{2 * q.x, 2 * q.y, 2 * q.z}, w) / 2);
}

TEST(NoiseSpline, KnotsAndClamping) {
    const float knots[] = {0, 1, 2, 3};
    EXPECT_EQ(spline(0.5f, 3, knots), -1.0f);
    EXPECT_FLOAT_EQ(spline(0.0f, 4, knots), 1.0f);
    EXPECT_FLOAT_EQ(spline(1.0f, 4, knots), 2.0f);
    EXPECT_FLOAT_EQ(spline(-5.0f, 4, knots), 1.0f);
    EXPECT_FLOAT_EQ(spline(std::numeric_limits<float>::quiet_NaN(), 4, knots), 1.0f);
    const float more[] = {0, 0, 10, 20, 20};
    EXPECT_FLOAT_EQ(spline(0.5f, 5, more), 10.0f);
    EXPECT_FLOAT_EQ(spline(1.0f, 5, more), 20.0f);
}

TEST(NoiseVoronoi, NearestCentresAndStagger) {
    vec2<float> d, n, s;
    voronoi2D(vec2<float>{0.5f, 0.5f}, d, n, s, false);
    EXPECT_FLOAT_EQ(d.x, 0.0f);
    EXPECT_FLOAT_EQ(d.y, 1.0f);
    EXPECT_FLOAT_EQ(n.x, 0.5f);
    EXPECT_FLOAT_EQ(n.y, 0.5f);
    EXPECT_FLOAT_EQ(s.x, -0.5f);
    EXPECT_FLOAT_EQ(s.y, 0.5f);
    // Column 0 is even: its centres move up by half a cell.
    voronoi2D(vec2<float>{0.5f, 1.0f}, d, n, s, true);
    EXPECT_FLOAT_EQ(d.x, 0.0f);
    EXPECT_FLOAT_EQ(n.y, 1.0f);
    voronoi2D(vec2<float>{-1.5f, 1.0f}, d, n, s, true);  // column -2: even
    EXPECT_FLOAT_EQ(d.x, 0.0f);
}

// Coordinates no lattice cell can hold: under UBSan a float-to-int conversion
// of any of them would abort the test; the results stay finite.
TEST_F(Noise, HostileCoordinatesStayFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {nan, inf, -inf, 3e9f, -3e9f, 1e30f, -1e38f, 2147483648.0f, 0.25f};
    for (float a : values) {
        for (float b : values) {
            const vec3<float> q{a, b, 0.5f};
            EXPECT_TRUE(std::isfinite(Noise1D(a)));
            EXPECT_TRUE(std::isfinite(Noise2D(vec2<float>{a, b})));
            EXPECT_TRUE(std::isfinite(Noise3D(q)));
            EXPECT_TRUE(std::isfinite(Noise4D(q, b)));
            EXPECT_TRUE(std::isfinite(PerlinNoise(q)));
            EXPECT_TRUE(std::isfinite(NoiseSum3D(vec3<float>{0.1f, 0.2f, 0.3f}, a, false)) || std::isnan(a));
            vec2<float> d, n, s;
            voronoi2D(vec2<float>{a, b}, d, n, s, true);
            (void)SeedFromNoise(static_cast<int>(b > 0 ? 7 : -7), -1, 1 << 30);
        }
    }
    // Far lattice cells wrap with period 512 exactly as near ones do.
    EXPECT_FLOAT_EQ(Noise1D(0.25f + 512.0f * 4096.0f), Noise1D(0.25f));
    EXPECT_FLOAT_EQ(NoiseSum3D(vec3<float>{0.1f, 0.2f, 0.3f}, std::numeric_limits<float>::infinity(), false),
                    NoiseSum3D(vec3<float>{0.1f, 0.2f, 0.3f}, 128.0f, false));
}

}  // namespace
