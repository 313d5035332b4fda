// Cellular texture: its fixed tables, the pruned nearest-point search against
// a brute-force search over the same feature points, octave sums, the colour
// ramp, the key, and points that are not numbers or far out of range.

#include "vrx/devices/Resources/Procedural/CellularTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "ProceduralTestSupport.h"
#include "vrx/devices/Resources/Procedural/Noise.h"

namespace {

using namespace proctest;

// The feature points of one lattice cube, placed as the cellular basis
// places them.
std::vector<vec3<float>> CubePoints(int ix, int iy, int iz) {
    const int seed = SeedFromNoise(ix, iy, iz);
    const float r = CellularTexture::randTable[seed % 10000];
    int count = 8;
    for (int k = 0; k < 8; ++k)
        if (r < CellularTexture::pointProbs[k]) {
            count = k;
            break;
        }
    std::vector<vec3<float>> points;
    int offset = std::abs(seed) % 10000;
    for (int i = 0, step = 1; i < count; ++i, step += 3) {
        if (offset + step + 3 > 10000) offset = 0;
        const int j = offset + step;
        points.push_back({ix + CellularTexture::randTable[j + 2], iy + CellularTexture::randTable[j + 1],
                          iz + CellularTexture::randTable[j]});
    }
    return points;
}

// The two smallest squared distances from q over the 5 x 5 x 5 cubes around it.
std::vector<float> BruteForce(const vec3<float>& q) {
    std::vector<float> d;
    const int ix = static_cast<int>(std::floor(q.x)), iy = static_cast<int>(std::floor(q.y)),
              iz = static_cast<int>(std::floor(q.z));
    for (int x = -2; x <= 2; ++x)
        for (int y = -2; y <= 2; ++y)
            for (int z = -2; z <= 2; ++z)
                for (const auto& p : CubePoints(ix + x, iy + y, iz + z)) {
                    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
                    d.push_back(dx * dx + dy * dy + dz * dz);
                }
    std::sort(d.begin(), d.end());
    d.resize(2, 1e30f);
    return d;
}

struct Cellular : ::testing::Test {
    void SetUp() override { cell = new CellularTexture; }
    AutoPtr<CellularTexture> cell;
};

TEST_F(Cellular, TablesFromFixedSeeds) {
    float sum = 0.0f;
    double term = 1.0 / 20.08553629;
    for (int k = 0; k < 9; ++k) {
        if (k > 0) term *= 3.0 / k;
        sum += static_cast<float>(term);
        EXPECT_NEAR(CellularTexture::pointProbs[k], sum, 1e-6f) << k;
    }
    EXPECT_NEAR(CellularTexture::pointProbs[0], 0.0497871f, 1e-6f);
    EXPECT_FLOAT_EQ(CellularTexture::randTable[0], 0.0012512589f);
    EXPECT_FLOAT_EQ(CellularTexture::randTable[1], 0.5635853f);
    EXPECT_FLOAT_EQ(CellularTexture::randTable[2], 0.1933042f);
    EXPECT_FLOAT_EQ(CellularTexture::randTable[3], 0.8087405f);
    EXPECT_TRUE(CellularTexture::cellularInitialized);
    EXPECT_TRUE(gNoiseInit);
}

TEST_F(Cellular, EmptyCubeHoldsNoPoint) {
    int found = -1;
    for (int ix = 0; ix < 5000 && found < 0; ++ix) {
        const int seed = SeedFromNoise(ix, 3, 4);
        if (CellularTexture::randTable[seed % 10000] < CellularTexture::pointProbs[0]) found = ix;
    }
    ASSERT_GE(found, 0);
    float d[2] = {1e30f, 1e30f};
    bool filled[2] = {false, false};
    int ids[2] = {-7, -7};
    CellDistance({found + 0.5f, 3.5f, 4.5f}, found, 3, 4, 2, d, filled, ids);
    EXPECT_FALSE(filled[0]);
    EXPECT_EQ(d[0], 1e30f);
    EXPECT_EQ(ids[0], -7);
}

TEST_F(Cellular, PrunedSearchFindsTheNearestPoints) {
    srand(1234);
    for (int i = 0; i < 300; ++i) {
        const vec3<float> q{1000.0f + 20.0f * rand() / RAND_MAX, 990.0f + 20.0f * rand() / RAND_MAX,
                            1005.0f + 20.0f * rand() / RAND_MAX};
        const std::vector<float> expected = BruteForce(q);
        float d1[1];
        int id1[1];
        cell->CellFunction(q, 1, d1, id1);
        EXPECT_FLOAT_EQ(d1[0], expected[0]) << i;
        float d2[2];
        int id2[2];
        cell->CellFunction(q, 2, d2, id2);
        EXPECT_FLOAT_EQ(d2[0], expected[0]) << i;
        EXPECT_FLOAT_EQ(d2[1], expected[1]) << i;
        EXPECT_EQ(id1[0], id2[0]) << i;
    }
}

TEST_F(Cellular, OctaveSums) {
    const vec3<float> q{1000.3f, 1000.7f, 1001.1f};
    const float ratio = 2.0f;
    float a[1], b[1], f[1];
    int ids[1];
    // 30 iterations behave as 25.
    cell->FractalCellFunction(q, 30.0f, ratio, 1, a, ids);
    cell->FractalCellFunction(q, 25.0f, ratio, 1, b, ids);
    EXPECT_EQ(a[0], b[0]);
    // 1.5 iterations add half of the second octave.
    float first[1], second[1];
    cell->CellFunction(q, 1, first, ids);
    cell->CellFunction({q.x * ratio, q.y * ratio, q.z * ratio}, 1, second, ids);
    const int secondId = ids[0];
    cell->FractalCellFunction(q, 1.5f, ratio, 1, f, ids);
    EXPECT_FLOAT_EQ(f[0], first[0] + second[0] * 0.5f / ratio);
    EXPECT_EQ(ids[0], secondId);  // the id of the last octave
    // Octaves stop once the point leaves +-2e9.
    cell->FractalCellFunction({1e8f, 1e8f, 1e8f}, 25.0f, ratio, 1, f, ids);
    EXPECT_TRUE(std::isfinite(f[0]));
}

TEST_F(Cellular, RampBetweenTheThreeColours) {
    const vec4<float> c1{1, 0, 0, 0.2f}, c2{0, 1, 0, 0.2f}, c3{0, 0, 1, 0.2f};
    cell->Color1(new Probe(c1));
    cell->Color2(new Probe(c2));
    cell->Color3(new Probe(c3));
    srand(77);
    for (int type = 0; type < 2; ++type) {
        cell->mType = type;
        for (int i = 0; i < 100; ++i) {
            const vec3<float> p{10.0f * rand() / RAND_MAX, 10.0f * rand() / RAND_MAX, 10.0f * rand() / RAND_MAX};
            const vec3<float> q{p.x + 1000.0f, p.y + 1000.0f, p.z + 1000.0f};
            const std::vector<float> f = BruteForce(q);
            const float d = type == 0 ? f[0] / 0.5f : 1.0f - (f[1] - f[0]) / 0.25f;
            vec4<float> expected = d < 0.0f   ? c1
                                   : d > 1.0f ? c3
                                   : d < 0.5f ? Lerp(c1, c2, d / 0.5f)
                                              : Lerp(c2, c3, (d - 0.5f) / 0.5f);
            expected.w = 1.0f;  // alpha is always 1
            EXPECT_TRUE(ColourNear(cell->Evaluate(p), expected, 1e-4f)) << type << " " << i;
        }
    }
}

TEST_F(Cellular, FeaturePointIsColourOne) {
    int cube = 0;
    while (CubePoints(cube, 1000, 1000).empty()) ++cube;
    const vec3<float> point = CubePoints(cube, 1000, 1000)[0];
    const vec4<float> c = cell->Evaluate({point.x - 1000.0f, point.y - 1000.0f, point.z - 1000.0f});
    EXPECT_TRUE(ColourNear(c, {1, 1, 1, 1}, 1e-3f));
}

TEST_F(Cellular, VariationScalesColourOneAndStaysOutOfTheKey) {
    const std::wstring key = KeyOf(*cell);
    cell->mVariation = 0.5f;
    cell->mVariationOffset = 0.25f;
    EXPECT_EQ(KeyOf(*cell), key);
    cell->Color1(new Probe({0.8f, 0.4f, 0.2f, 1.0f}));
    cell->mLow = 10.0f;  // everything below the ramp: colour 1
    cell->mMid = 11.0f;
    cell->mHigh = 12.0f;
    const vec3<float> p{0.2f, 0.3f, 0.4f};
    float d[1];
    int ids[1];
    cell->CellFunction({1000.2f, 1000.3f, 1000.4f}, 1, d, ids);
    const float factor = 0.5f * CellularTexture::randTable[ids[0] % 10000] + 0.25f;
    const auto clamp = [](float v) { return std::min(1.0f, std::max(0.0f, v)); };
    EXPECT_TRUE(ColourNear(cell->Evaluate(p), {clamp(0.8f * factor), clamp(0.4f * factor), clamp(0.2f * factor), 1}));
}

TEST_F(Cellular, KeyDefaultsAndSlots) {
    EXPECT_EQ(cell->Dimension(), 1);
    EXPECT_FALSE(cell->IsTileable());
    EXPECT_EQ(cell->SubTextureCount(), 3);
    EXPECT_EQ(cell->SubTextureFunction(3), nullptr);
    EXPECT_EQ(cell->mLowToMid, 0.5f);
    EXPECT_EQ(cell->mMidToHigh, 0.5f);
    EXPECT_EQ(KeyOf(*cell), L"Cellular_0_1.000000_0.000000_0.500000_1.000000_0.500000_0_3.000000_0.000000_" +
                                kIdentityBase + ConstantKey(L"1.000000, 1.000000, 1.000000, 1.000000") +
                                ConstantKey(L"0.500000, 0.500000, 0.500000, 1.000000") +
                                ConstantKey(L"0.000000, 0.000000, 0.000000, 1.000000"));
}

TEST_F(Cellular, PointsOutsideTheLatticeStaySafe) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const vec3<float> points[] = {{nan, 0, 0}, {inf, -inf, 0}, {3e38f, -3e38f, 1e20f}, {0, 0, 0}};
    for (bool fractal : {false, true}) {
        cell->mFractal = fractal;
        for (int type = 0; type < 2; ++type) {
            cell->mType = type;
            for (const auto& p : points) (void)cell->Evaluate(p);
        }
    }
    cell->Size(0.0f);  // every point divided by 0
    (void)cell->Evaluate({0.5f, 0.5f, 0.5f});
    cell->mIterations = std::numeric_limits<float>::quiet_NaN();
    (void)cell->Evaluate({0.5f, 0.5f, 0.5f});
}

}  // namespace
