// Texture functions evaluated from several threads at once, as the baker's
// parallel fill does, give exactly the values of a serial evaluation; the
// first cellular functions made on several threads build the tables once.

#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/Resources/Procedural/CellularTexture.h"
#include "vrx/devices/Resources/Procedural/CheckerTexture.h"
#include "vrx/devices/Resources/Procedural/GradientTexture.h"
#include "vrx/devices/Resources/Procedural/MarbleTexture.h"
#include "vrx/devices/Resources/Procedural/NoiseTexture.h"
#include "vrx/devices/Resources/Procedural/PatternTexture.h"
#include "vrx/devices/Resources/Procedural/SmokeTexture.h"
#include "vrx/devices/Resources/Procedural/SpeckleTexture.h"
#include "vrx/devices/Resources/Procedural/TileTexture.h"
#include "vrx/devices/Resources/Procedural/WaveTexture.h"
#include "vrx/devices/Resources/Procedural/WoodTexture.h"

namespace {

using namespace devtest;
using VRX::Objects::AutoPtr;

TEST(ProceduralStress, FirstCellularFunctionsOnSeveralThreads) {
    std::vector<std::thread> threads;
    std::vector<float> first(8, 0.0f);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&first, i] {
            AutoPtr<CellularTexture> cell(new CellularTexture);
            first[i] = cell->Evaluate({0.3f, 0.4f, 0.5f}).x;
        });
    for (auto& t : threads) t.join();
    for (float v : first) EXPECT_EQ(v, first[0]);
    EXPECT_FLOAT_EQ(CellularTexture::randTable[0], 0.0012512589f);
}

class ProceduralParallel : public DeviceFixture {};

TEST_F(ProceduralParallel, ParallelEvaluationMatchesSerial) {
    // A tree that uses every kind: a checker of marble and a pattern, the pattern
    // masked by a gradient and coloured by noise, smoke, tile, wave, wood,
    // speckle and cellular functions.
    AutoPtr<CheckerTexture> root(new CheckerTexture);
    MarbleTexture* marble = new MarbleTexture;
    PatternTexture* pattern = new PatternTexture;
    GradientTexture* gradient = new GradientTexture;
    gradient->AddFlag(0.0f, {0, 0, 0, 1}, 4);
    gradient->AddFlag(1.0f, {1, 1, 1, 1}, 4);
    gradient->mNoiseAmount = 0.3f;
    pattern->mPatternType = PatternTexture::eMaskTexture;
    pattern->Mask(gradient);
    NoiseTexture* noise = new NoiseTexture;
    noise->mNoiseType = 1;
    SmokeTexture* smoke = new SmokeTexture;
    TileTexture* tile = new TileTexture;
    tile->mEdgeRoughness = 30.0f;
    tile->mColorVariance = 0.4f;
    WaveTexture* wave = new WaveTexture;
    WoodTexture* wood = new WoodTexture;
    SpeckleTexture* speckle = new SpeckleTexture;
    CellularTexture* cell = new CellularTexture;
    cell->mFractal = true;
    noise->Color1(smoke);
    noise->Color2(tile);
    wave->Color1(wood);
    wave->Color2(speckle);
    pattern->Color1(noise);
    pattern->Color2(wave);
    marble->Color2(cell);
    root->Color1(marble);
    root->Color2(pattern);
    root->mTransform(0, 0) = 3.0f;
    root->mTransform(1, 1) = 3.0f;

    const int size = 48;
    root->StartEvaluation({size, size}, *device);
    const auto at = [size](int i) {
        return VRX::vec3<float>{(i % size + 0.5f) / size, (i / size + 0.5f) / size, 0.25f};
    };
    std::vector<VRX::vec4<float>> serial(size * size), parallel(size * size);
    for (int i = 0; i < size * size; ++i) serial[i] = root->Evaluate(at(i));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = t; i < size * size; i += 8) parallel[i] = root->Evaluate(at(i));
        });
    for (auto& t : threads) t.join();
    root->EndEvaluation();
    for (int i = 0; i < size * size; ++i) {
        ASSERT_EQ(serial[i].x, parallel[i].x) << i;
        ASSERT_EQ(serial[i].y, parallel[i].y) << i;
        ASSERT_EQ(serial[i].z, parallel[i].z) << i;
        ASSERT_EQ(serial[i].w, parallel[i].w) << i;
    }
}

}  // namespace
