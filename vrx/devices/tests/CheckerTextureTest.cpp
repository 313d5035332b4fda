// Checker texture: squares, repeat flags, box-filtered softening, the point
// its colours see, and its key.

#include "vrx/devices/Resources/Procedural/CheckerTexture.h"

#include "ProceduralTestSupport.h"

namespace {

using namespace proctest;

const vec4<float> kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

struct CheckerFixture : ::testing::Test {
    void SetUp() override {
        checker = new CheckerTexture;
        c1 = new Probe(kRed);
        c2 = new Probe(kBlue);
        checker->Color1(c1);
        checker->Color2(c2);
    }
    AutoPtr<CheckerTexture> checker;
    Probe* c1 = nullptr;
    Probe* c2 = nullptr;
};

TEST_F(CheckerFixture, HardSquares) {
    struct Case {
        vec3<float> p;
        vec4<float> expected;
    } cases[] = {
        {{0.25f, 0.75f, 0}, kRed},  {{0.25f, 0.25f, 0}, kBlue}, {{0.75f, 0.25f, 0}, kRed},
        {{0.75f, 0.75f, 0}, kBlue}, {{-0.25f, 0.25f, 0}, kRed}, {{0.5f, 0.5f, 0}, kBlue},  // 0.5 is lower half
        {{0.51f, 0.5f, 0}, kRed},
    };
    for (const auto& c : cases) EXPECT_TRUE(ColourNear(checker->Evaluate(c.p), c.expected)) << c.p.x << "," << c.p.y;
}

TEST_F(CheckerFixture, RepeatFlagsCutTheTexture) {
    checker->RepeatX(false);
    EXPECT_TRUE(ColourNear(checker->Evaluate({1.5f, 0.25f, 0}), {0, 0, 0, 0}));
    EXPECT_TRUE(ColourNear(checker->Evaluate({-0.1f, 0.25f, 0}), {0, 0, 0, 0}));
    EXPECT_TRUE(ColourNear(checker->Evaluate({1.0f, 0.25f, 0}), kBlue));  // 1 is on the texture
    EXPECT_TRUE(ColourNear(checker->Evaluate({0.25f, 7.75f, 0}), kRed));  // v still repeats
    checker->RepeatY(false);
    EXPECT_TRUE(ColourNear(checker->Evaluate({0.25f, 7.75f, 0}), {0, 0, 0, 0}));
}

TEST_F(CheckerFixture, ColoursSeeTheIncomingPointNotTheTextureCoordinates) {
    checker->mTransform(0, 0) = 2.0f;  // u = 2x
    const vec3<float> p{0.3f, 0.25f, 5.0f};
    EXPECT_TRUE(ColourNear(checker->Evaluate(p), kRed));  // u = 0.6
    EXPECT_EQ(c1->mLast.x, 0.3f);
    EXPECT_EQ(c1->mLast.z, 5.0f);
}

TEST_F(CheckerFixture, SoftenedEdgesBlendInsideTheFilterBoxOnly) {
    checker->mSoften = 0.1f;
    // Mid-square: the box lies in one half, only colour 2 is asked.
    EXPECT_TRUE(ColourNear(checker->Evaluate({0.25f, 0.25f, 0}), kBlue));
    EXPECT_EQ(c1->mCalls, 0);
    // On the u edge the box is half in each square.
    EXPECT_TRUE(ColourNear(checker->Evaluate({0.5f, 0.25f, 0}), Lerp(kRed, kBlue, 0.5f), 1e-4f));
    // A quarter of the box past the edge: fu = 0.25, w = 0.75.
    EXPECT_TRUE(ColourNear(checker->Evaluate({0.475f, 0.25f, 0}), Lerp(kRed, kBlue, 0.75f), 1e-4f));
    // Mid-square of the other colour.
    EXPECT_TRUE(ColourNear(checker->Evaluate({0.75f, 0.25f, 0}), kRed));
}

TEST(CheckerTexture, DefaultsAndKey) {
    AutoPtr<CheckerTexture> checker(new CheckerTexture);
    EXPECT_TRUE(checker->IsTileable());
    EXPECT_EQ(checker->Dimension(), 0);
    EXPECT_EQ(checker->SubTextureCount(), 2);
    EXPECT_EQ(checker->SubTextureFunction(2), nullptr);
    EXPECT_TRUE(ColourNear(checker->Evaluate({0.25f, 0.75f, 0}), {0, 0, 0, 1}));
    EXPECT_TRUE(ColourNear(checker->Evaluate({0.25f, 0.25f, 0}), {1, 1, 1, 1}));
    checker->mSoften = 0.1f;
    EXPECT_EQ(KeyOf(*checker), L"Checker_0.100000_" + kIdentityBase +
                                   ConstantKey(L"0.000000, 0.000000, 0.000000, 1.000000") +
                                   ConstantKey(L"1.000000, 1.000000, 1.000000, 1.000000"));
    EXPECT_FALSE(checker->Color1(nullptr));
    EXPECT_NE(checker->SubTextureFunction(0), nullptr);
}

}  // namespace
