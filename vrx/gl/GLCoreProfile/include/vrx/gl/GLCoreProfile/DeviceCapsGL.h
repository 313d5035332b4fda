#pragma once
// Capabilities of the OpenGL core-profile device: identity, limits, shader
// models and format support proved on small GL objects and remembered.

#include <cstdint>

#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/Threads.h"

namespace VRX::Devices {

class AVirtualDevice;
class GLContext;

class DeviceCapsGL : public ADeviceCaps {
public:
    struct FormatPair {
        int mFormat = 0;
        int mUsage = 0;
        int mSamples = 0;
    };
    struct FormatHasher {
        static unsigned long Hash(const FormatPair& pair) {
            return static_cast<unsigned long>(static_cast<long>(pair.mUsage ^ pair.mFormat ^ pair.mSamples));
        }
        static bool Equals(const FormatPair& a, const FormatPair& b) {
            return a.mFormat == b.mFormat && a.mUsage == b.mUsage && a.mSamples == b.mSamples;
        }
    };
    // The remembered format answers: 41 buckets of {key, answer} entries.
    class FormatHash {
    public:
        static constexpr int kBuckets = 41;
        struct Entry {
            FormatPair mKey;
            bool mAnswer = false;
        };
        bool Find(const FormatPair& key, bool& answer) const;
        bool Add(const FormatPair& key, bool answer);
        int Count() const { return mCount; }
        FormatHash* Clone() const { return nullptr; }

    private:
        VRX::Objects::_ArrayList<Entry, VRX::Objects::NoLifetime> mBuckets[kBuckets];
        int mCount = 0;
    };

    explicit DeviceCapsGL(AVirtualDevice* device);
    ~DeviceCapsGL() override;
    void Delete() override { delete this; }

    VRX::Objects::KString& Adapter() override { return mAdapter; }
    int AdapterIndex() const override { return 0; }
    VRX::Objects::KString& Driver() override { return mDriver; }
    VRX::Objects::KString& DeviceID() override { return mDeviceID; }
    int VendorID() override { return static_cast<int>(mVendorID); }
    VRX::Objects::KString& API() override { return mAPI; }
    float APIVersion() override { return mAPIVersion; }
    EFormat DisplayFormat() const override { return mDisplayFormat; }
    vec2<int> DisplayResolution() const override { return {mDisplayResolution[0], mDisplayResolution[1]}; }
    int DisplayDPI() const override { return mDisplayDPI; }
    const FormatList& AvailableDisplayFormats() const override;
    const FormatList& AvailableBackBufferFormats() const override;
    bool SupportsFormat(EFormat format, ERasterUsage usage) override;
    bool SupportsMSAAFormat(EFormat format, ERasterUsage usage, int samples, int quality) override;
    bool SupportsSRGBRead(EFormat format) override;
    bool SupportsSRGBWrite(EFormat format) override;
    bool SixteenBitIndicesOnly() const override { return MaxVertexIndex() < 65536; }
    unsigned long MaxBufferSize() const override { return mMaxBufferSize; }
    int MaxVertexIndex() const override { return mFeatures.MaxVertexIndex; }
    int MaxPrimitives() const override { return mFeatures.MaxPrimitives; }
    int MaxVertexStreams() const override { return mFeatures.MaxStreams; }
    int MaxVertexTextureCoordinates() const override { return mFeatures.MaxTexcoords; }
    int MaxTextures(EShaderType stage) override { return Stage(stage).TextureResources; }
    vec3<int> MaxTextureSize(ETextureType type) override;
    int SupportsArbitraryTextureSize(ETextureType) override { return mFeatures.Tex2D.NonPowOfTwoSize ? 2 : 0; }
    int MaxTargets() const override { return mFeatures.MaxTargets; }
    int MaxUAVs() const override { return mFeatures.MaxUAVs; }
    int MaxClipPlanes(bool) const override { return mFeatures.MaxClipPlanes; }
    float BestShaderVersion(EShaderType stage) override { return Stage(stage).Version; }
    VRX::Objects::UString* ShaderTargetsSupported(VRX::Objects::UString* name, float version,
                                                  EShaderType stage) override;
    int MaxConstantsPerSlot(EShaderType stage) override { return Stage(stage).ConstsPerSlot; }
    int MaxConstantsSlots(EShaderType stage) override { return Stage(stage).ConstSlots; }
    int MaxShaderInstructions(EShaderType stage) override { return Stage(stage).Instructions; }
    const MultiSampleList& MultiSampleProperties() const override;
    int MaxMultiSampleCount() const override { return mFeatures.MaxMultiSampleCount; }
    bool SupportsDoublePrecision() const override { return false; }
    bool SupportsRegionPresent() const override { return false; }
    bool SupportsFloatTargetBlend() const override { return false; }
    bool SupportsFloatTextureBlend() const override { return false; }
    bool SupportsOcclusionTesting() const override { return mFeatures.OcclusionTesting; }
    float PixelCenter() const override { return 0.5f; }
    bool OriginUpperLeft() const override { return false; }
    bool SupportMultithreading() const override;
    bool DepthStartsFromZeroInNDC() const override { return false; }
    bool UseFirstVertexColorInFlatShading() const override { return false; }
    bool SupportsFillModeState(EFillMode) override { return true; }
    bool SupportsColorInterpolationState() const override { return false; }
    bool SupportsDepthBiasClampState() const override { return false; }
    bool SupportsDepthClipEnableState() const override { return false; }
    bool SupportsMultiSampleEnableState() const override { return true; }
    bool SupportsAntialiasedLineState() const override { return true; }
    bool SupportsPointSizeState() const override { return true; }
    bool SupportsTextureAddressModeState(ETextureAddress mode) override { return mode != 5; }
    bool SupportsAlphaToCoverageState() const override { return true; }
    bool SupportsBlendOperationState(EBlendOperation) override { return true; }
    bool SupportsSeparateTargetBlendState() const override { return true; }
    bool SupportsMultiSampleMaskState() const override { return false; }
    bool SupportTextureInstanceArray() const override { return false; }
    bool HwDrawInstanced() const override;
    bool SupportInstancedArray() const override { return true; }
    bool SupportStereoRendering() const override { return mStereo; }
    bool SupportVRRendering() const override { return true; }
    bool SupportDualSourceColorBlending() const override { return false; }
    bool RequiresClippingInShader() const override { return true; }
    bool SupportsMultiDraw() const override { return mFeatures.MultiDraw; }

    // Joins the first and third characters of a shading-language version
    // text into a number (4.10 gives 41); -1 without a usable text.
    static int ShadingLanguageNumber(const char* text);
    // Sets the stage versions and, for 41 and above with the fifth shader
    // model extension, the fixed limits of that model.
    void ApplyShadingLanguage(int number, bool gpuShader5);
    int RememberedCount() const;

private:
    const ShaderDesc& Stage(EShaderType stage) const;
    GLContext* MainContext() const;

    VRX::Objects::KString mAdapter;
    int mAdapterIndex = 0;
    VRX::Objects::KString mDriver;
    VRX::Objects::KString mDeviceID;
    unsigned int mVendorID = 0;
    EFormat mDisplayFormat = VRX::Objects::EFORMAT_UNKNOWN;
    int mDisplayResolution[2] = {0, 0};
    int mDisplayDPI = 0;
    mutable FormatList mDisplayFormats;
    mutable FormatList mBackBufferFormats;
    FormatHash mFormatMemo;
    int mViewportLimit[2] = {0, 0};
    VRX::Objects::KString mShaderTargets[4];
    mutable MultiSampleList mMultiSamples;
    VRX::Objects::KString mAPI;
    float mAPIVersion = 2.0f;
    AVirtualDevice* mDevice;
    const ACreationParameters* mParameters = nullptr;
    bool mStereo = false;
    // Guards the memo and the three lists, which fill lazily on any pipeline thread.
    mutable VRX::Objects::Threads::Mutex mLazyMutex;
};

}  // namespace VRX::Devices
