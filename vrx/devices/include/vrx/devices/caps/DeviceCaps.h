#pragma once
// Capabilities of a virtual device: its feature description and feature
// level against the table of minimal descriptions, the memoised search for a
// compatible pixel format and the choice of a format from candidates.

#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"
#include "vrx/devices/system/CreationParameters.h"
#include "vrx/devices/system/DeviceEnums.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/Threads.h"

namespace VRX::Objects {
class KString;
class StringBuilderA;
}

namespace VRX::Devices {

enum EFillMode : int;
enum EBlendOperation : int;

struct ShaderDesc {
    float Version = 0.0f;
    int ConstSlots = 0;
    int ConstsPerSlot = 0;
    int Instructions = 0;
    int Textures = 0;
    int TextureResources = 0;

    bool operator>=(const ShaderDesc& other) const;
    bool operator==(const ShaderDesc& other) const;
};

struct TexDesc {
    int MaxWidth = 0;
    int MaxHeight = 0;
    int MaxDepth = 0;
    bool NonPowOfTwoSize = false;

    bool operator>=(const TexDesc& other) const;
    bool operator==(const TexDesc& other) const;
};

struct FPFormatDesc {
    bool Texture2D = false;
    bool TextureCube = false;
    bool TextureVolume = false;
    bool RenderTarget = false;

    bool operator>=(const FPFormatDesc& other) const;
    bool operator==(const FPFormatDesc& other) const;
};

struct FeatureDesc {
    static constexpr int kStages = 9;
    static constexpr int kFloatFormats = 6;

    ShaderDesc Shaders[kStages];
    bool ShortIndex = false;
    int MaxVertexIndex = 0;
    int MaxPrimitives = 0;
    int MaxStreams = 0;
    int MaxTexcoords = 0;
    int MaxClipPlanes = 0;
    TexDesc Tex2D;
    TexDesc TexCube;
    TexDesc TexVolume;
    FPFormatDesc FloatFormats[kFloatFormats];
    int MaxTargets = 0;
    int MaxUAVs = 0;
    bool TargetsDifferentFormats = false;
    int MaxMultiSampleCount = 0;
    int VertexShader3 = 0;
    int MaxAnisotropy = 0;
    int TextureLimit = 0;
    bool OcclusionTesting = false;
    bool Level4 = false;
    bool MultiDraw = false;

    bool operator>=(const FeatureDesc& other) const;
    bool operator==(const FeatureDesc& other) const;
};

// A recorded device's identity, read from its capabilities record.
struct DeviceInfo {
    VRX::Objects::KString FeatureLevel;
    VRX::Objects::KString DeviceName;
    VRX::Objects::KString DeviceID;
    VRX::Objects::KString Driver;
    VRX::Objects::KString API;
    float APIVersion = 0.0f;
    int VendorID = 0;
};

class ADeviceCaps : public VRX::Objects::IDelete, public VRX::Objects::NetObjectCountImpl<ADeviceCaps> {
public:
    static constexpr unsigned long LargeDeviceBufferSize = 2147483647ul;
    // The float formats of the description, in its order.
    static constexpr EFormat kFloatFormats[FeatureDesc::kFloatFormats] = {
        VRX::Objects::EFORMAT_R32_FLOAT,          VRX::Objects::EFORMAT_R32G32_FLOAT,
        VRX::Objects::EFORMAT_R32G32B32A32_FLOAT, VRX::Objects::EFORMAT_R16_FLOAT,
        VRX::Objects::EFORMAT_R16G16_FLOAT,       VRX::Objects::EFORMAT_R16G16B16A16_FLOAT};

    ADeviceCaps();
    ADeviceCaps(const ADeviceCaps&) = delete;
    ADeviceCaps& operator=(const ADeviceCaps&) = delete;
    ~ADeviceCaps() override;

    virtual VRX::Objects::KString& Adapter() = 0;
    virtual int AdapterIndex() const = 0;
    virtual VRX::Objects::KString& Driver() = 0;
    virtual VRX::Objects::KString& DeviceID() = 0;
    virtual int VendorID() = 0;
    virtual VRX::Objects::KString& API() = 0;
    virtual float APIVersion() = 0;
    virtual EFormat DisplayFormat() const = 0;
    virtual vec2<int> DisplayResolution() const = 0;
    virtual int DisplayDPI() const = 0;
    virtual const FormatList& AvailableDisplayFormats() const = 0;
    virtual const FormatList& AvailableBackBufferFormats() const = 0;
    virtual bool SupportsFormat(EFormat format, ERasterUsage usage) = 0;
    virtual bool SupportsMSAAFormat(EFormat format, ERasterUsage usage, int samples, int quality) = 0;
    virtual bool SupportsSRGBRead(EFormat format) = 0;
    virtual bool SupportsSRGBWrite(EFormat format) = 0;
    virtual bool SixteenBitIndicesOnly() const = 0;
    virtual unsigned long MaxBufferSize() const = 0;
    virtual int MaxVertexIndex() const = 0;
    virtual int MaxPrimitives() const = 0;
    virtual int MaxVertexStreams() const = 0;
    virtual int MaxVertexTextureCoordinates() const = 0;
    virtual int MaxTextures(EShaderType stage) = 0;
    virtual vec3<int> MaxTextureSize(ETextureType type) = 0;
    // 2 means any size.
    virtual int SupportsArbitraryTextureSize(ETextureType type) = 0;
    virtual int MaxTargets() const = 0;
    virtual int MaxUAVs() const = 0;
    virtual bool TargetsDifferentFormats() const { return mFeatures.TargetsDifferentFormats; }
    virtual int MaxClipPlanes(bool flag) const = 0;
    virtual float BestShaderVersion(EShaderType stage) = 0;
    virtual VRX::Objects::UString* ShaderTargetsSupported(VRX::Objects::UString* language, float version,
                                                          EShaderType stage) = 0;
    virtual int MaxConstantsPerSlot(EShaderType stage) = 0;
    virtual int MaxConstantsSlots(EShaderType stage) = 0;
    virtual int MaxShaderInstructions(EShaderType stage) = 0;
    virtual const MultiSampleList& MultiSampleProperties() const = 0;
    virtual int MaxMultiSampleCount() const = 0;
    virtual bool SupportsDoublePrecision() const = 0;
    virtual bool SupportsRegionPresent() const = 0;
    virtual bool SupportsFloatTargetBlend() const = 0;
    virtual bool SupportsFloatTextureBlend() const = 0;
    virtual bool SupportsOcclusionTesting() const = 0;
    virtual float PixelCenter() const = 0;
    virtual bool OriginUpperLeft() const = 0;
    virtual bool SupportMultithreading() const = 0;
    virtual bool SupportHWCmdList() const { return false; }
    virtual bool DepthStartsFromZeroInNDC() const = 0;
    virtual bool UseFirstVertexColorInFlatShading() const = 0;
    virtual bool SupportsFillModeState(EFillMode mode) = 0;
    virtual bool SupportsColorInterpolationState() const = 0;
    virtual bool SupportsDepthBiasClampState() const = 0;
    virtual bool SupportsDepthClipEnableState() const = 0;
    virtual bool SupportsMultiSampleEnableState() const = 0;
    virtual bool SupportsAntialiasedLineState() const = 0;
    virtual bool SupportsPointSizeState() const = 0;
    virtual bool SupportsTextureAddressModeState(ETextureAddress mode) = 0;
    virtual bool SupportsAlphaToCoverageState() const = 0;
    virtual bool SupportsBlendOperationState(EBlendOperation operation) = 0;
    virtual bool SupportsSeparateAlphaBlendState() const { return true; }
    virtual bool SupportsSeparateTargetBlendState() const = 0;
    virtual bool SupportsMultiSampleMaskState() const = 0;
    virtual bool SupportTextureInstanceArray() const = 0;
    virtual bool HwDrawInstanced() const = 0;
    virtual bool SupportInstancedArray() const = 0;
    virtual bool SupportStereoRendering() const = 0;
    virtual bool SupportVRRendering() const { return false; }
    virtual bool SupportDualSourceColorBlending() const = 0;
    virtual bool RequiresClippingInShader() const = 0;
    virtual bool SupportsMultiDraw() const { return false; }

    static int FeatureLevelToIndex(EFeatureLevel level);
    static EFeatureLevel IndexToFeatureLevel(int index);
    // First candidate supported for the usage at the multisampling, else unknown.
    EFormat BestFormat(int count, const EFormat* formats, ERasterUsage usage, int samples, int quality) const;
    // The supported format closest to the request (memoised), else unknown.
    EFormat GetCompatibleFormat(EFormat format, ERasterUsage usage, int samples, int quality) const;
    void SetFloatFeatures();
    void CheckFeatureLevel();

    FeatureDesc& Features() { return mFeatures; }
    const FeatureDesc& Features() const { return mFeatures; }
    EFeatureLevel FeatureLevel() const { return mFeatureLevel; }

    // ---- The capabilities record: an XML text file under the root "ZUP"
    // with the device's identity and main limits.
    // Writes this device's record, replacing the file; nothing when it
    // cannot be created.
    void ToXMLFile(VRX::Objects::KString& path);
    // Reads a record found through the file handler into the two structures;
    // fields whose elements are missing keep their values. The record it is
    // called on is not used.
    void FromXMLFile(VRX::Objects::KString& path, DeviceInfo& info, FeatureDesc& desc);
    static void WriteZUPSection(VRX::Objects::StringBuilderA& text, ADeviceCaps* caps);
    // One element line; the value is escaped (&, <, >).
    static void WriteXMLValue(VRX::Objects::StringBuilderA& text, const VRX::Objects::KString& name,
                              const VRX::Objects::KString& value);
    void FeatureLevel(EFeatureLevel level) { mFeatureLevel = level; }
    int MemoSize() const;

    static const FeatureDesc& MinimalFeature(int index) { return mMinimalFeatureTable[index]; }
    static FeatureDesc mMinimalFeatureTable[9];

protected:
    struct FormatQuery {
        int mFormat = 0;
        int mUsage = 0;
        int mSamples = 0;
        int mQuality = 0;
    };
    struct MemoEntry {
        FormatQuery mQuery;
        EFormat mAnswer = VRX::Objects::EFORMAT_UNKNOWN;
    };
    EFormat SearchCompatibleFormat(EFormat format, ERasterUsage usage, int samples, int quality) const;
    static void FillMinimalFeatureTable();

    // Buckets of memo entries keyed by the packed 32-bit query value.
    VRX::Objects::_HashMap<MemoEntry, unsigned int>* mFormatMemo;
    FeatureDesc mFeatures;
    EFeatureLevel mFeatureLevel = eFeatureLevelNull;
    mutable VRX::Objects::Threads::Mutex mMemoMutex;
    unsigned long mMaxBufferSize;
};

}  // namespace VRX::Devices
