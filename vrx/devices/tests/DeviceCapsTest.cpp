#include <limits>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/caps/DeviceCaps.h"

namespace devtest {
namespace {

using cgtest::RecordingDeviceCaps;

TEST(FormatTable, RowsFollowTheTable) {
    const FormatInfo* rgba = AFormatConvertor::FormatsTable(EFORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(rgba->name, Intern(L"EFORMAT_R8G8B8A8_UNORM"));
    EXPECT_EQ(rgba->bits[0], 8);
    EXPECT_EQ(rgba->bits[3], 8);
    EXPECT_EQ(rgba->kind, 4);
    EXPECT_EQ(rgba->bitsPerPixel, 32);
    EXPECT_EQ(AFormatConvertor::FormatsTable(0)->kind, 255);
    EXPECT_EQ(AFormatConvertor::FormatsTable(79)->name, Intern(L"EFORMAT_DONTCARE"));
    EXPECT_EQ(AFormatConvertor::FormatsTable(79)->kind, 0);
    EXPECT_EQ(AFormatConvertor::FormatsTable(EFORMAT_R32G32B32_UINT)->kind, 1);
    EXPECT_EQ(AFormatConvertor::FormatsTable(EFORMAT_L16)->bits[3], 16);
    EXPECT_EQ(AFormatConvertor::FormatsTable(EFORMAT_X1_UNORM)->bitsPerPixel, 4);
    EXPECT_EQ(AFormatConvertor::FormatsTable(EFORMAT_BC7_UNORM_SRGB)->kind, 6);
    EXPECT_EQ(AFormatConvertor::BitsPerPixel(80), 0);
    EXPECT_EQ(AFormatConvertor::BitsPerPixel(-1), 0);
}

TEST(FeatureLevels, IndexConversions) {
    EXPECT_EQ(ADeviceCaps::IndexToFeatureLevel(-1), eFeatureLevelNull);
    EXPECT_EQ(ADeviceCaps::IndexToFeatureLevel(9), eFeatureLevelNull);
    EXPECT_EQ(ADeviceCaps::IndexToFeatureLevel(4), eFeatureLevel3_1);
    EXPECT_EQ(ADeviceCaps::FeatureLevelToIndex(eFeatureLevelNull), 0);
    EXPECT_EQ(ADeviceCaps::FeatureLevelToIndex(eFeatureLevel4_5), 7);
    EXPECT_EQ(ADeviceCaps::FeatureLevelToIndex(static_cast<EFeatureLevel>(33)), 0);
}

TEST(FeatureLevels, TableEntriesAndTheFirstUnmetEntryEndsTheSearch) {
    RecordingDeviceCaps caps;
    const FeatureDesc& t30 = ADeviceCaps::MinimalFeature(3);
    EXPECT_EQ(t30.Shaders[ePixelShader].ConstsPerSlot, 224);
    EXPECT_EQ(ADeviceCaps::MinimalFeature(6).Shaders[eVertexShader].Version, 4.01f);
    EXPECT_EQ(ADeviceCaps::MinimalFeature(8).Shaders[5].Instructions, 65535);
    EXPECT_EQ(ADeviceCaps::MinimalFeature(7).Shaders[5].Instructions, 0);
    EXPECT_TRUE(ADeviceCaps::MinimalFeature(2).FloatFormats[2].Texture2D);
    EXPECT_FALSE(ADeviceCaps::MinimalFeature(2).FloatFormats[2].RenderTarget);

    struct Case {
        int base;
        bool shortIndex;
        EFeatureLevel expected;
    } cases[] = {
        {0, false, eFeatureLevelNull},
        {4, false, eFeatureLevel3_1},
        {8, false, eFeatureLevel5_0},
        // 16-bit indices only never meet 3_0 and above.
        {8, true, eFeatureLevel2_1},
    };
    for (const Case& c : cases) {
        caps.Features() = ADeviceCaps::MinimalFeature(c.base);
        caps.Features().ShortIndex = c.shortIndex;
        caps.CheckFeatureLevel();
        EXPECT_EQ(caps.FeatureLevel(), c.expected) << c.base;
    }
    // Missing one 4_0 requirement stops at 3_1 although 4_1 values are met elsewhere.
    caps.Features() = ADeviceCaps::MinimalFeature(6);
    caps.Features().Level4 = false;
    caps.CheckFeatureLevel();
    EXPECT_EQ(caps.FeatureLevel(), eFeatureLevel3_1);
}

TEST(FeatureDescriptions, ComparisonsIgnoreWhatTheTableDoesNotCompare) {
    FeatureDesc a = ADeviceCaps::MinimalFeature(5), b = a;
    b.Shaders[0].Instructions = 99;
    b.Shaders[ePixelShader].TextureResources = 1;
    b.MultiDraw = true;
    EXPECT_TRUE(a == b);
    b.Shaders[ePixelShader].Version = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(b >= a);
    EXPECT_FALSE(a == b);
}

class CompatibleFormats : public ::testing::Test {
protected:
    RecordingDeviceCaps caps;
};

TEST_F(CompatibleFormats, SupportedFormatIsItselfAndMemoised) {
    caps.Support(EFORMAT_B8G8R8A8);
    EXPECT_EQ(caps.GetCompatibleFormat(EFORMAT_B8G8R8A8, eUsageTexture2D, 1, 0), EFORMAT_B8G8R8A8);
    const int queries = caps.SupportQueries();
    EXPECT_EQ(caps.GetCompatibleFormat(EFORMAT_B8G8R8A8, eUsageTexture2D, 1, 0), EFORMAT_B8G8R8A8);
    EXPECT_EQ(caps.SupportQueries(), queries);
    EXPECT_EQ(caps.MemoSize(), 1);
}

TEST_F(CompatibleFormats, InvalidRequestsAreNotMemoised) {
    caps.SupportAll(true);
    EXPECT_EQ(caps.GetCompatibleFormat(EFORMAT_B8G8R8A8, eUsageTexture2D, 17, 0), EFORMAT_UNKNOWN);
    EXPECT_EQ(caps.GetCompatibleFormat(EFORMAT_B8G8R8A8, eUsageTexture2D, 1, -1), EFORMAT_UNKNOWN);
    EXPECT_EQ(caps.GetCompatibleFormat(EFORMAT_UNKNOWN, eUsageTexture2D, 1, 0), EFORMAT_UNKNOWN);
    EXPECT_EQ(caps.GetCompatibleFormat(static_cast<EFormat>(80), eUsageTexture2D, 1, 0), EFORMAT_UNKNOWN);
    EXPECT_EQ(caps.MemoSize(), 0);
}

TEST_F(CompatibleFormats, DepthAsTextureAndBlockCompressedHaveNoSubstitute) {
    caps.SupportAll(true);
    EXPECT_EQ(caps.GetCompatibleFormat(EFORMAT_D24S8, eUsageTexture2D, 1, 0), EFORMAT_UNKNOWN);
    EXPECT_EQ(caps.GetCompatibleFormat(EFORMAT_D24S8, eUsageDepthStencil, 1, 0), EFORMAT_D24S8);
    caps.SupportAll(false);
    caps.Support(EFORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(caps.GetCompatibleFormat(EFORMAT_X1_UNORM, eUsageTexture2D, 1, 0), EFORMAT_UNKNOWN);
    EXPECT_EQ(caps.GetCompatibleFormat(EFORMAT_BC7_UNORM, eUsageTexture2D, 1, 0), EFORMAT_UNKNOWN);
    // A depth request only takes depth substitutes.
    caps.Support(EFORMAT_D32_FLOAT);
    EXPECT_EQ(caps.GetCompatibleFormat(EFORMAT_D24X8, eUsageDepthStencil, 1, 0), EFORMAT_UNKNOWN);
    // The memo is never cleared: the answer stays what it was.
    caps.Support(EFORMAT_D24S8);
    EXPECT_EQ(caps.GetCompatibleFormat(EFORMAT_D24X8, eUsageDepthStencil, 1, 0), EFORMAT_UNKNOWN);
    EXPECT_EQ(caps.GetCompatibleFormat(EFORMAT_D24X8, eUsageRenderTarget, 1, 0), EFORMAT_D24S8);
}

TEST_F(CompatibleFormats, SubstituteChoice) {
    struct Case {
        EFormat request;
        std::vector<EFormat> supported;
        EFormat expected;
    } cases[] = {
        // Exact: all channels at least as wide, the smallest total width, earlier on ties.
        {EFORMAT_R8G8B8A8_UNORM,
         {EFORMAT_R16G16B16A16_UNORM, EFORMAT_A8B8G8R8, EFORMAT_B8G8R8A8},
         EFORMAT_B8G8R8A8},
        {EFORMAT_R16G16B16A16_FLOAT,
         {EFORMAT_R32G32B32_FLOAT, EFORMAT_R32G32B32A32_FLOAT},
         EFORMAT_R32G32B32A32_FLOAT},
        // Approximate: the smallest total shortfall, earlier on full ties.
        {EFORMAT_R8G8B8A8_UNORM, {EFORMAT_B8G8R8X8, EFORMAT_R10G10B10A2_UNORM}, EFORMAT_R10G10B10A2_UNORM},
        {EFORMAT_R8G8B8A8_UNORM, {EFORMAT_R8G8B8X8, EFORMAT_B8G8R8X8}, EFORMAT_B8G8R8X8},
        {EFORMAT_R16G16B16A16_FLOAT, {EFORMAT_R32G32B32_FLOAT}, EFORMAT_R32G32B32_FLOAT},
        // Another component kind or fewer bits per pixel never substitute.
        {EFORMAT_R8G8B8A8_UNORM, {EFORMAT_R8G8B8A8_UINT, EFORMAT_B5G6R5}, EFORMAT_UNKNOWN},
        {EFORMAT_R32G32B32A32_FLOAT, {EFORMAT_R16G16B16A16_FLOAT}, EFORMAT_UNKNOWN},
    };
    for (const Case& c : cases) {
        RecordingDeviceCaps fresh;
        for (EFormat f : c.supported) fresh.Support(f);
        EXPECT_EQ(fresh.GetCompatibleFormat(c.request, eUsageTexture2D, 1, 0), c.expected) << c.request;
    }
}

TEST_F(CompatibleFormats, BestFormatAndFloatFeatures) {
    caps.Support(EFORMAT_R16_FLOAT);
    caps.SupportFor(EFORMAT_R32_FLOAT, eUsageRenderTarget);
    const EFormat candidates[] = {EFORMAT_R32G32_FLOAT, EFORMAT_R16_FLOAT, EFORMAT_R32_FLOAT};
    EXPECT_EQ(caps.BestFormat(3, candidates, eUsageTexture2D, 1, 0), EFORMAT_R16_FLOAT);
    EXPECT_EQ(caps.BestFormat(1, candidates, eUsageTexture2D, 1, 0), EFORMAT_UNKNOWN);
    EXPECT_EQ(caps.BestFormat(3, candidates, eUsageTexture2D, 32, 0), EFORMAT_UNKNOWN);
    caps.SetFloatFeatures();
    EXPECT_TRUE(caps.Features().FloatFormats[3].TextureVolume);
    EXPECT_TRUE(caps.Features().FloatFormats[0].RenderTarget);
    EXPECT_FALSE(caps.Features().FloatFormats[0].Texture2D);
}

}  // namespace
}  // namespace devtest
