#include <filesystem>
#include <fstream>

#include "GLTestSupport.h"
#include "iokit/IOKitLayer.h"
#include "testing/TempDir.h"
#include "vrx/gl/GLCoreProfile/DeviceCapsGL.h"
#include "vrx/gl/GLCoreProfile/DeviceEnumeratorGL.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using gltest::DeviceFixture;
using gltest::RecordingErrors;

namespace {

ERasterUsage Usage(int bits) { return static_cast<ERasterUsage>(bits); }

}  // namespace

TEST(DeviceCapsGLRecord, ShadingLanguageVersionsSetShaderModels) {
    EXPECT_EQ(DeviceCapsGL::ShadingLanguageNumber("4.10"), 41);
    EXPECT_EQ(DeviceCapsGL::ShadingLanguageNumber("1.50 NVIDIA"), 15);
    EXPECT_EQ(DeviceCapsGL::ShadingLanguageNumber("3.30"), 33);
    EXPECT_EQ(DeviceCapsGL::ShadingLanguageNumber("x.y"), -1);
    EXPECT_EQ(DeviceCapsGL::ShadingLanguageNumber("4"), -1);
    EXPECT_EQ(DeviceCapsGL::ShadingLanguageNumber(nullptr), -1);
    struct Case {
        int number;
        bool gpuShader5;
        float vertex, geometry, pixel, hull;
        int maxVertexIndex, maxTargets, maxUAVs;
    };
    const Case cases[] = {{12, true, 3.0f, 0.0f, 3.0f, 0.0f, 0, 0, 0},
                          {15, true, 4.0f, 4.0f, 4.0f, 0.0f, 0, 0, 0},
                          {40, true, 4.0f, 4.0f, 4.0f, 0.0f, 0, 0, 0},
                          {41, false, 5.0f, 5.0f, 5.0f, 5.0f, 0, 0, 0},
                          {41, true, 5.0f, 5.0f, 5.0f, 5.0f, 33554432, 8, 8}};
    for (const Case& c : cases) {
        DeviceCapsGL caps(nullptr);  // no device: the record stays zero
        caps.ApplyShadingLanguage(c.number, c.gpuShader5);
        EXPECT_EQ(caps.BestShaderVersion(static_cast<EShaderType>(1)), c.vertex) << c.number;
        EXPECT_EQ(caps.BestShaderVersion(static_cast<EShaderType>(2)), c.geometry) << c.number;
        EXPECT_EQ(caps.BestShaderVersion(static_cast<EShaderType>(3)), c.pixel) << c.number;
        EXPECT_EQ(caps.BestShaderVersion(static_cast<EShaderType>(4)), c.hull) << c.number;
        EXPECT_EQ(caps.MaxVertexIndex(), c.maxVertexIndex) << c.number;
        EXPECT_EQ(caps.MaxTargets(), c.maxTargets) << c.number;
        EXPECT_EQ(caps.MaxUAVs(), c.maxUAVs) << c.number;
        // Stages outside the record answer 0.
        EXPECT_EQ(caps.BestShaderVersion(static_cast<EShaderType>(40)), 0.0f);
        EXPECT_EQ(caps.MaxConstantsSlots(static_cast<EShaderType>(-1)), 0);
    }
    DeviceCapsGL empty(nullptr);
    EXPECT_EQ(empty.APIVersion(), 2.0f);
    EXPECT_TRUE(empty.API() == L"");
    EXPECT_EQ(empty.AvailableBackBufferFormats().Count(), 0);
    EXPECT_FALSE(empty.SupportMultithreading());
}

TEST_F(DeviceFixture, CapabilitiesComeFromTheDriver) {
    auto& caps = static_cast<DeviceCapsGL&>(mDevice->Caps());
    EXPECT_TRUE(caps.API() == L"OpenGL");
    EXPECT_GE(caps.APIVersion(), 3.2f);
    EXPECT_GT(caps.Adapter().GetLen(), 0u);
    EXPECT_GT(caps.Driver().GetLen(), 0u);
    EXPECT_GT(caps.MaxBufferSize(), 0ul);
    EXPECT_LE(caps.MaxBufferSize(), 2147483647ul);
    EXPECT_EQ(caps.DisplayFormat(), EFORMAT_R8G8B8X8);
    EXPECT_EQ(caps.DisplayResolution().x, 0);
    EXPECT_EQ(caps.DisplayDPI(), 0);
    EXPECT_FALSE(caps.SixteenBitIndicesOnly());
    EXPECT_GE(caps.MaxVertexTextureCoordinates(), 8);
    EXPECT_GE(caps.MaxMultiSampleCount(), 1);
    EXPECT_EQ(caps.MaxTextureSize(static_cast<ETextureType>(5)).z, 1);
    EXPECT_EQ(caps.MaxTextureSize(static_cast<ETextureType>(32)).z, 0);
    GLint viewport[2] = {};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    EXPECT_EQ(caps.MaxTextureSize(static_cast<ETextureType>(32)).x, viewport[0]);
    EXPECT_EQ(caps.MaxTextureSize(static_cast<ETextureType>(7)).x, 0);
    EXPECT_EQ(caps.SupportsArbitraryTextureSize(static_cast<ETextureType>(3)), 2);
    EXPECT_TRUE(caps.ShaderTargetsSupported(nullptr, 5.0f, static_cast<EShaderType>(1)) ==
                caps.ShaderTargetsSupported(nullptr, 1.0f, static_cast<EShaderType>(9)));
    EXPECT_FALSE(caps.SupportStereoRendering());
    EXPECT_TRUE(caps.HwDrawInstanced());
    EXPECT_FALSE(caps.SupportMultithreading());
    EXPECT_FALSE(caps.SupportsTextureAddressModeState(static_cast<ETextureAddress>(5)));
    EXPECT_TRUE(caps.SupportsTextureAddressModeState(static_cast<ETextureAddress>(3)));
    EXPECT_TRUE(caps.RequiresClippingInShader());
    EXPECT_TRUE(caps.SupportVRRendering());
    EXPECT_EQ(caps.PixelCenter(), 0.5f);
    // Mesa 22 offers GLSL 4.50 and the fifth shader model's extension.
    if (mContext->HasExtension(eExtGpuShader5)) {
        EXPECT_EQ(caps.BestShaderVersion(static_cast<EShaderType>(6)), 5.0f);
        EXPECT_EQ(caps.MaxVertexIndex(), 33554432);
        EXPECT_EQ(caps.MaxTargets(), 8);
    }
    EXPECT_GE(static_cast<int>(caps.FeatureLevel()), 20);
    // The float features were proved at construction.
    EXPECT_TRUE(caps.Features().FloatFormats[0].Texture2D);
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, FormatSupportIsProvedOnceAndRemembered) {
    gltest::RecordingErrors errors;  // volume tests of block formats report their missing client forms
    auto& caps = static_cast<DeviceCapsGL&>(mDevice->Caps());
    const int before = caps.RememberedCount();
    EXPECT_TRUE(caps.SupportsMSAAFormat(EFORMAT_B5G6R5, Usage(1), 1, 0));
    EXPECT_EQ(caps.RememberedCount(), before + 1);
    EXPECT_TRUE(caps.SupportsMSAAFormat(EFORMAT_B5G6R5, Usage(1), 1, 7));  // the quality plays no part
    EXPECT_EQ(caps.RememberedCount(), before + 1);
    EXPECT_TRUE(caps.SupportsFormat(EFORMAT_B5G6R5, Usage(1)));
    EXPECT_EQ(caps.RememberedCount(), before + 1);
    // An error left pending by an unchecked call fails no test.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, 0);
    EXPECT_TRUE(caps.SupportsFormat(EFORMAT_R16G16B16A16_FLOAT, Usage(8)));
    EXPECT_TRUE(caps.SupportsSRGBRead(EFORMAT_R8G8B8A8_UNORM));
    EXPECT_TRUE(caps.SupportsSRGBWrite(EFORMAT_B8G8R8A8));
    EXPECT_FALSE(caps.SupportsSRGBRead(EFORMAT_R32_FLOAT));
    EXPECT_TRUE(caps.SupportsSRGBRead(EFORMAT_X2_UNORM));
    // Every format, usage and sample count answers without an error left behind.
    const int usages[] = {1, 2, 4, 8, 0x10, 0x20, 0x400, 0x1008, 8 | 1, 0};
    for (int format = 0; format < 80; ++format)
        for (int usage : usages)
            for (int samples : {0, 1, 4, 9}) {
                const bool answer = caps.SupportsMSAAFormat(static_cast<EFormat>(format), Usage(usage), samples, 0);
                if ((samples > 1 && (usage & 8)) || samples == 9) {
                    EXPECT_FALSE(answer) << format << " usage " << usage << " samples " << samples;
                }
            }
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, EnumeratorProvesFormatsOnTinyObjects) {
    struct Case {
        EFormat format;
        int usage;
        int samples;
        bool supported;
    };
    const Case cases[] = {
        {EFORMAT_B8G8R8A8, 4, 1, true},      {EFORMAT_B5G6R5, 4, 1, true},     {EFORMAT_R32_FLOAT, 4, 1, false},
        {EFORMAT_D24S8, 2, 1, true},         {EFORMAT_D24S8, 2, 4, true},      {EFORMAT_D32_FLOAT, 2, 4, true},
        {EFORMAT_B8G8R8A8, 2, 1, false},     {EFORMAT_D24S8, 1, 1, false},     {EFORMAT_X1_UNORM, 1, 1, false},
        {EFORMAT_L8, 1, 1, false},           {EFORMAT_R32_FLOAT, 1, 4, true},  {EFORMAT_R32_FLOAT, 8, 4, false},
        {EFORMAT_R32_FLOAT, 8, 1, true},     {EFORMAT_R8G8B8A8_UNORM, 0x1008, 1, true},
        {EFORMAT_X1_UNORM, 8, 1, true},      {EFORMAT_R8G8B8A8_UNORM, 0x20, 1, true},
        {EFORMAT_R8G8B8A8_UNORM, 0x10, 1, true}, {EFORMAT_UNKNOWN, 8, 1, false},
        {EFORMAT_B8G8R8A8, 4, 3, false},     {EFORMAT_B8G8R8A8, 4, 64, false}, {EFORMAT_R8G8B8A8_UNORM, 0, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceEnumeratorGL::SupportsFormat(mContext, c.format, Usage(c.usage), c.samples), c.supported)
            << c.format << " usage " << c.usage << " samples " << c.samples;
    EXPECT_FALSE(DeviceEnumeratorGL::SupportsFormat(nullptr, EFORMAT_B8G8R8A8, Usage(4), 1));
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));

    DeviceEnumeratorGL* enumerator = VirtualDeviceGL::Enumerator();
    MultiSampleList samples;
    ASSERT_TRUE(enumerator->GetValidMultiSampleList(0, static_cast<EDeviceType>(1), EFORMAT_B8G8R8A8, true, samples));
    EXPECT_EQ(samples[0].mCount, 1);
    EXPECT_EQ(samples[0].mQuality, 1);
    MultiSampleList untouched;
    _MultiSampleDesc marker;
    marker.mCount = 42;
    untouched.Append(marker);
    EXPECT_FALSE(enumerator->GetValidMultiSampleList(0, static_cast<EDeviceType>(3), EFORMAT_B8G8R8A8, true, untouched));
    EXPECT_EQ(untouched[0].mCount, 42);
    FormatList formats;
    ASSERT_TRUE(enumerator->GetValidBackBufferFormats(0, static_cast<EDeviceType>(1), formats));
    EXPECT_EQ(formats[0], EFORMAT_B8G8R8A8);
    EXPECT_FALSE(enumerator->GetValidDepthStencilFormats(0, static_cast<EDeviceType>(1), formats));
    EXPECT_EQ(formats.Count(), 0);
    CDisplayModeList modes;
    EXPECT_TRUE(enumerator->GetValidDisplayModes(0, static_cast<EDeviceType>(1), modes));
    EXPECT_EQ(modes.Count(), 0);

    SDeviceConfig config;
    config.mBackBufferFormat = EFORMAT_B8G8R8A8;
    config.mDepthStencilFormat = EFORMAT_R32_FLOAT;
    DeviceSettingsDesc desc;
    EXPECT_FALSE(enumerator->ValidateDeviceSetting(config, &desc));
    EXPECT_EQ(desc.mBackBufferFormat, EFORMAT_UNKNOWN);
    config.mDepthStencilFormat = EFORMAT_D24S8;
    config.mMultiSampleCount = 4;
    ASSERT_TRUE(enumerator->ValidateDeviceSetting(config, &desc));
    EXPECT_EQ(desc.mDepthStencilFormat, EFORMAT_D24S8);
    ASSERT_EQ(desc.mMultiSamples.Count(), 1);
    EXPECT_EQ(desc.mMultiSamples[0].mCount, 4);
    DeviceSettingsList list;
    EXPECT_TRUE(enumerator->Enumerate(list));
    EXPECT_GT(list.Count(), 0);
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(DeviceEnumeratorGLNoContext, TemporaryContextAnswersAndIdentifiesTheGPU) {
    if (!nsgl::DisplayAvailable()) GTEST_SKIP() << "no EGL display can be opened";
    GLContext::ClearCurrentContext();
    DeviceEnumeratorGL* enumerator = VirtualDeviceGL::Enumerator();
    EXPECT_TRUE(enumerator->ValidateFormat(0, static_cast<EDeviceType>(1), EFORMAT_UNKNOWN, Usage(8), EFORMAT_B8G8R8A8));
    EXPECT_EQ(GLContext::GetCurrentContext(), nullptr);  // the temporary one is gone
    EXPECT_GT(DeviceEnumeratorGL::GetDriverID().GetLen(), 0u);

    cgtest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "renderD128" / "device");
    std::ofstream(dir.path() / "renderD128" / "device" / "vendor") << "0x1002\n";
    std::ofstream(dir.path() / "renderD128" / "device" / "device") << "0x67df\n";
    iokit::SetDRMClassFolder(dir.path().c_str());
    KString name, driver, device;
    unsigned int vendor = 7;
    unsigned long memory = 0;
    ASSERT_TRUE(enumerator->GetAdapterInfo(3, name, driver, device, vendor, memory));
    EXPECT_EQ(vendor, 4098u);
    EXPECT_TRUE(device == L"0x67DF");
    EXPECT_GT(name.GetLen(), 0u);
    EXPECT_GT(memory, 0ul);
    // Without a render node: the device id is empty and the vendor id unchanged.
    iokit::SetDRMClassFolder((dir.path() / "none").c_str());
    vendor = 7;
    ASSERT_TRUE(enumerator->GetAdapterInfo(0, name, driver, device, vendor, memory));
    EXPECT_EQ(vendor, 7u);
    EXPECT_TRUE(device == L"");
    iokit::SetDRMClassFolder(nullptr);
    EXPECT_GT(DeviceCapsQuartzHelper::QueryVRam(), 0u);
}
