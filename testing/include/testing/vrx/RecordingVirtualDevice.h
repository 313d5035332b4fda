#pragma once
// Test doubles of the device system: a virtual device that records every
// operation it is asked for and keeps the bound state in its state settings,
// capabilities with settable answers, rasters, queries, vertex formats and
// effects with settable answers. Used instead of a GPU.

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/states/StateBlock.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/KString.h"

namespace cgtest {

using namespace VRX::Devices;
using VRX::vec2;
using VRX::vec3;
using VRX::vec4;
using VRX::Objects::EFormat;

class RecordingDeviceCaps : public ADeviceCaps {
public:
    RecordingDeviceCaps();

    // Formats supported for every usage unless told otherwise.
    void Support(EFormat format, bool yes = true);
    void SupportFor(EFormat format, ERasterUsage usage, bool yes = true);
    void SupportAll(bool yes) { mSupportAll = yes; }
    int SupportQueries() const { return mSupportQueries; }

    int mMaxTargets = 8;
    // Projection conventions and threading as the draw context reads them.
    float mPixelCenter = 0.5f;
    bool mDepthFromZero = false;
    bool mMultithreading = true;
    bool mSixteenBitOnly = false;
    int mMaxTextures = 16;
    vec3<int> mMaxTextureSize{8192, 8192, 2048};
    int mArbitrarySize = 0;
    bool mSeparateAlphaBlend = true;
    int mMaxMultiSample = 8;
    int mMaxTexCoords = 8;

    // Identity answers (settable).
    VRX::Objects::KString mAdapterName{L"Recording adapter"}, mDriver{L"1.0"}, mDeviceID{L"RECORDING"},
        mAPI{L"Recording"};
    int mVendorID = 0;
    float mAPIVersion = 4.1f;
    VRX::Objects::KString& Adapter() override { return mAdapterName; }
    int AdapterIndex() const override { return 0; }
    VRX::Objects::KString& Driver() override { return mDriver; }
    VRX::Objects::KString& DeviceID() override { return mDeviceID; }
    int VendorID() override { return mVendorID; }
    VRX::Objects::KString& API() override { return mAPI; }
    float APIVersion() override { return mAPIVersion; }
    EFormat DisplayFormat() const override { return VRX::Objects::EFORMAT_B8G8R8A8; }
    vec2<int> DisplayResolution() const override { return {1920, 1080}; }
    int DisplayDPI() const override { return 96; }
    const FormatList& AvailableDisplayFormats() const override { return mFormats; }
    const FormatList& AvailableBackBufferFormats() const override { return mFormats; }
    bool SupportsFormat(EFormat format, ERasterUsage usage) override;
    bool SupportsMSAAFormat(EFormat format, ERasterUsage usage, int samples, int quality) override;
    bool SupportsSRGBRead(EFormat) override { return true; }
    bool SupportsSRGBWrite(EFormat) override { return true; }
    bool SixteenBitIndicesOnly() const override { return mSixteenBitOnly; }
    unsigned long MaxBufferSize() const override { return LargeDeviceBufferSize; }
    int MaxVertexIndex() const override { return 1 << 24; }
    int MaxPrimitives() const override { return 1 << 24; }
    int MaxVertexStreams() const override { return 16; }
    int MaxVertexTextureCoordinates() const override { return mMaxTexCoords; }
    int MaxTextures(EShaderType) override { return mMaxTextures; }
    vec3<int> MaxTextureSize(ETextureType) override { return mMaxTextureSize; }
    int SupportsArbitraryTextureSize(ETextureType) override { return mArbitrarySize; }
    int MaxTargets() const override { return mMaxTargets; }
    int MaxUAVs() const override { return 0; }
    int MaxClipPlanes(bool) const override { return 8; }
    float BestShaderVersion(EShaderType) override { return 4.1f; }
    VRX::Objects::UString* ShaderTargetsSupported(VRX::Objects::UString*, float, EShaderType) override {
        return nullptr;
    }
    int MaxConstantsPerSlot(EShaderType) override { return 4096; }
    int MaxConstantsSlots(EShaderType) override { return 14; }
    int MaxShaderInstructions(EShaderType) override { return 65535; }
    const MultiSampleList& MultiSampleProperties() const override { return mMultiSamples; }
    int MaxMultiSampleCount() const override { return mMaxMultiSample; }
    bool SupportsDoublePrecision() const override { return false; }
    bool SupportsRegionPresent() const override { return false; }
    bool SupportsFloatTargetBlend() const override { return true; }
    bool SupportsFloatTextureBlend() const override { return true; }
    bool SupportsOcclusionTesting() const override { return true; }
    float PixelCenter() const override { return mPixelCenter; }
    bool OriginUpperLeft() const override { return false; }
    bool SupportMultithreading() const override { return mMultithreading; }
    bool DepthStartsFromZeroInNDC() const override { return mDepthFromZero; }
    bool UseFirstVertexColorInFlatShading() const override { return false; }
    bool SupportsFillModeState(EFillMode) override { return true; }
    bool SupportsColorInterpolationState() const override { return true; }
    bool SupportsDepthBiasClampState() const override { return true; }
    bool SupportsDepthClipEnableState() const override { return true; }
    bool SupportsMultiSampleEnableState() const override { return true; }
    bool SupportsAntialiasedLineState() const override { return true; }
    bool SupportsPointSizeState() const override { return true; }
    bool SupportsTextureAddressModeState(ETextureAddress) override { return true; }
    bool SupportsAlphaToCoverageState() const override { return true; }
    bool SupportsBlendOperationState(EBlendOperation) override { return true; }
    bool SupportsSeparateAlphaBlendState() const override { return mSeparateAlphaBlend; }
    bool SupportsSeparateTargetBlendState() const override { return true; }
    bool SupportsMultiSampleMaskState() const override { return true; }
    bool SupportTextureInstanceArray() const override { return true; }
    bool HwDrawInstanced() const override { return true; }
    bool SupportInstancedArray() const override { return true; }
    bool SupportStereoRendering() const override { return false; }
    bool SupportDualSourceColorBlending() const override { return false; }
    bool RequiresClippingInShader() const override { return false; }

private:
    FormatList mFormats;
    MultiSampleList mMultiSamples;
    bool mSupportAll = false;
    std::set<int> mSupported;
    std::set<std::pair<int, int>> mSupportedFor;
    std::set<std::pair<int, int>> mRefusedFor;
    int mSupportQueries = 0;
};

class TestTarget : public ATarget {
public:
    TestTarget(AVirtualDevice* device, EFormat format, int width, int height, int msType = 1,
               int quality = 0);
    bool Activate() override { return mActivateAnswer && ATarget::Activate(); }
    int CurObjectCount() const override { return 0; }
    bool DisposeResource() override {
        ++mDisposals;
        return true;
    }
    // Recreating the device object makes the target resident again.
    bool OnDeviceRestored() override {
        if (!mRestoreAnswer) return false;
        Resident(true);
        return true;
    }
    bool mActivateAnswer = true;
    bool mRestoreAnswer = true;
    int mDisposals = 0;
};

class TestSwapChain : public ASwapChain {
public:
    TestSwapChain(AVirtualDevice* device, EFormat format, int width, int height);
    bool Activate() override { return mActivateAnswer; }
    int CurObjectCount() const override { return 0; }
    bool DisposeResource() override { return true; }
    bool mActivateAnswer = true;
};

class TestTexture : public ASimpleTexture {
public:
    TestTexture(AVirtualDevice* device, EFormat format, int width, int height, int depth = 1, int levels = 1);
    ~TestTexture() override;
    int CurObjectCount() const override { return 0; }
    // Frees the pixels (they stay in the page file while paged out).
    bool DisposeResource() override;
    // Writes the pixels as raw bytes; fails when mFailSave is set.
    bool SaveTexture(const VRX::Objects::KString& file) override;
    // Reads the raw bytes back and marks the texture resident; throws when
    // mThrowLoad is set.
    bool LoadTexture(const VRX::Objects::KString& file, int width, int height, int depth, EFormat format,
                     int mipLevels) override;
    // Sub-images map the pixels: level 0 of each face (depth slices of a
    // volume follow each other), tightly packed rows.
    int SubTextureCount() const override { return (mArraySlices > 0 ? mArraySlices : 1) * mMipLevels; }
    AMappableRaster* SubTexture(int index) override;
    // Bytes before the first texel and after the last one, and the padding
    // at the end of every mapped row.
    int mGuard = 0;
    int mRowPadding = 0;
    bool mFailSave = false;
    bool mThrowLoad = false;
    // Counts of mip chains built.
    int mMipBuilds = 0;
    bool GenerateMipLevels() override {
        ++mMipBuilds;
        return true;
    }
    std::atomic<int> mLoads{0};
    int mDisposals = 0;
    // How the device was asked to make it.
    bool mFromFile = false;
    ETextureType mType = VRX::Objects::eTexture2D;
    int mPitch = 0;
    EResourceUsage mCreationUsage = 0;
    EAccessFlags mCreationAccess = 0;
    // A copy of the pixels it was made from (rows of the given pitch, or of
    // width times the format's pixel size; six faces for a cube).
    std::vector<unsigned char> mPixels;
    // Textures alive, for balance checks.
    static std::atomic<int> mLive;
};

class TestQuery : public ADeviceQuery {
public:
    explicit TestQuery(AVirtualDevice* device, EQUERYTYPE type = 0) : ADeviceQuery(device), mType(type) {}
    int GetDataSize() const override { return 8; }
    EQUERYTYPE QueryType() const override { return mType; }
    // Writes mResult (4 bytes at most) when mReady.
    bool GetData(void* buffer, int size, bool) override;
    bool Begin(ADrawContext&) override { return true; }
    bool End(ADrawContext&, bool) override { return true; }
    bool DisposeResource() override { return true; }
    bool OnDeviceLost() override { return true; }
    bool OnDeviceDispose() override { return true; }
    bool OnDeviceRestored() override { return true; }
    EQUERYTYPE mType;
    bool mReady = true;
    int mResult = 0;
};

// A plain cacheable resource with a name, a client and settable answers.
class TestResource : public IDeviceResource {
public:
    explicit TestResource(AVirtualDevice* device = nullptr, VRX::Objects::UString* name = nullptr);
    ~TestResource() override;
    int CurObjectCount() const override { return mLive; }
    AResourceCache* Owner() const override { return mOwner; }
    VRX::Objects::UString* Name() const override { return mName; }
    void Name(VRX::Objects::UString* name) override { mName = name; }
    int SizeInMemory(EMemoryScope) const override { return 64; }
    bool OnDeviceLost() override {
        ++mLostCalls;
        return true;
    }
    bool OnDeviceDispose() override { return true; }
    bool OnDeviceRestored() override {
        ++mRestoredCalls;
        return true;
    }
    bool DisposeResource() override {
        ++mDisposed;
        return true;
    }

    AResourceCache* mOwner = nullptr;
    VRX::Objects::UString* mName = nullptr;
    int mLostCalls = 0;
    int mRestoredCalls = 0;
    int mDisposed = 0;
    static inline std::atomic<int> mLive{0};
};

// A vertex format answering the code bits the test sets.
class TestVertexFormat : public VertexFormat {
public:
    TestVertexFormat(AVirtualDevice* device, unsigned int bits) : mBits(bits) { VirtualDevice(device); }
    int FormatBits(bool) override { return static_cast<int>(mBits); }
    AResourceCache* Owner() const override { return nullptr; }
    unsigned int mBits;
};

class TestEffect : public ARenderEffect {
public:
    explicit TestEffect(AVirtualDevice* device = nullptr) : ARenderEffect(device), mDevice(device) {}
    bool Terminate() override {
        ++mTerminated;
        return ARenderEffect::Terminate();
    }
    void Activate(ADrawContext& context, bool nestedOnly) override { ActivateBase(context, nestedOnly); }
    void Update(ADrawContext& context, const EffectInstance& instance) override { UpdateBase(context, instance); }
    void ActivatePass(ADrawContext& context, unsigned int pass) override { ActivatePassBase(context, pass); }
    AVertexFormat* RequiredVertexFormat(const EffectInstance*, ShaderStageSet*) override { return mRequired; }
    IRenderEffect* CloneEffect(AVirtualDevice& device) override { return new TestEffect(&device); }
    AVertexFormat* mRequired = nullptr;
    int mTerminated = 0;
    AVirtualDevice* mDevice;
};

// An effect file or source double with the techniques a test sets; clones
// keep the techniques and the active index.
class TestFXEffect : public AFXEffect {
public:
    TestFXEffect(AVirtualDevice* device, std::vector<VRX::Objects::UString*> techniques)
        : AFXEffect(device), mDevice(device), mTechniqueNames(std::move(techniques)) {
        ++mLive;
    }
    ~TestFXEffect() override { --mLive; }
    bool Terminate() override { return ARenderEffect::Terminate(); }
    void Update(ADrawContext& context, const EffectInstance& instance) override { UpdateBase(context, instance); }
    void ActivatePass(ADrawContext& context, unsigned int pass) override { ActivatePassBase(context, pass); }
    AVertexFormat* RequiredVertexFormat(const EffectInstance*, ShaderStageSet*) override { return nullptr; }
    IRenderEffect* CloneEffect(AVirtualDevice& device) override;
    const std::vector<VRX::Objects::UString*>& Techniques() const override { return mTechniqueNames; }
    unsigned int GetActiveTechnique() const override { return mActive; }
    bool SetTechnique(unsigned int index) override;

    AVirtualDevice* mDevice;
    std::vector<VRX::Objects::UString*> mTechniqueNames;
    unsigned int mActive = 0;
    static inline std::atomic<int> mLive{0};
};

// A readable device buffer in memory: the bytes a device would hold.
class TestDeviceBuffer : public ADeviceBuffer {
public:
    TestDeviceBuffer(AVirtualDevice* device, long long bytes, int elementSize, const void* data, bool refuseMapping,
                     bool needMapToDisk);
    ~TestDeviceBuffer() override { --mLive; }
    bool Initialize(const void* data) override;
    bool Initialize(bool, const void* data) override { return Initialize(data); }
    void* DeviceObject() const override { return const_cast<unsigned char*>(mBytes.data()); }
    AVirtualDevice* VirtualDevice() const override { return mDevice; }
    void SetClientObject(const void* data) override { mClient = data; }
    int SizeInDeviceMemory() const override { return static_cast<int>(mBytes.size()); }
    bool Update(int offset, int count, void* data, bool) override;
    bool IsMappable(EAccessFlags) override { return !mRefuseMapping; }
    void* MapDeviceBuffer(EAccessFlags, unsigned offset, unsigned count) override;
    void UnMapDeviceBuffer() override { ++mUnmaps; }
    bool NeedMapToDisk() override { return mNeedMapToDisk; }

    std::vector<unsigned char> mBytes;
    int mElementSize;
    bool mRefuseMapping;
    bool mNeedMapToDisk;
    const void* mClient = nullptr;
    int mMaps = 0;
    int mUnmaps = 0;
    int mUpdates = 0;
    static inline std::atomic<int> mLive{0};

private:
    AVirtualDevice* mDevice;
};

// What a recording device is told before it is created (clones share it).
struct RecordingDeviceConfig {
    bool mFailCreateDevice = false;
    bool mFailCreations = false;
    // Effect files and sources are answered by a TestFXEffect with these
    // techniques unless mFailEffects is set.
    std::vector<std::wstring> mEffectTechniques{L"Main"};
    bool mFailEffects = false;
    // What ResolveEffectFileName answers (the name is left as it is).
    bool mResolveEffectFiles = false;
    // Resource state of new targets and swap chains (0: not created on the device).
    short mCreatedTargetState = 1;
    int mFeatureLevel = 50;
    std::function<void(RecordingDeviceCaps&)> mConfigureCaps;
    // Codes answered by the texture creations from a file and from pixels
    // (0: made).
    int mTextureFileCode = 0;
    int mTextureCode = 0;
    // Textures made without pixels get zeroed pixels (every face of a cube)
    // between guard bytes of 0xCD, with rows padded by this many 0xCD bytes,
    // so that tests see writes outside the mapped texels.
    int mTextureGuardBytes = 0;
    int mTextureRowPadding = 0;
};

// A format convertor whose native formats a test chooses (all by default).
class TestFormatConvertor : public AFormatConvertor {
public:
    bool IsNativeFormat(EFormat format) const override {
        return mAllNative ? format != VRX::Objects::EFORMAT_UNKNOWN : mNative.count(format) != 0;
    }
    bool mAllNative = true;
    std::set<int> mNative;
};

class RecordingVirtualDevice : public AVirtualDevice {
public:
    explicit RecordingVirtualDevice(VRX::Objects::UString* name = nullptr);
    RecordingVirtualDevice(const RecordingVirtualDevice& other);
    ~RecordingVirtualDevice() override;

    // Registers a prototype under the class name (true when it is there).
    static bool Register(VRX::Objects::UString* className, const RecordingDeviceConfig& config = {});
    static bool Register(const wchar_t* className, const RecordingDeviceConfig& config = {});

    // ---- What was recorded
    std::vector<std::string> Calls() const;
    int CountCalls(const std::string& prefix) const;
    void ClearCalls();
    RecordingDeviceCaps& TestCaps() const { return static_cast<RecordingDeviceCaps&>(Caps()); }
    RecordingDeviceConfig mConfig;
    // Calls are recorded while this is set (benchmarks switch it off).
    bool mRecording = true;
    static inline std::atomic<int> mLiveDevices{0};
    // Class names of every CreateDevice call of any recording device, in order.
    static std::vector<std::wstring> CreateAttempts();
    static void ClearCreateAttempts();

    // ---- AVirtualDevice
    VRX::Objects::IClone* Clone() const override { return new RecordingVirtualDevice(*this); }
    void Delete() override { delete this; }
    bool ClearDeviceStates() override;
    bool EnumerateDeviceSettings(IQualifyDeviceHandler* handler, DeviceSettingsList& list) override;
    ADeviceEnumerator* GetEnumerator() override;
    bool CreateDevice(const ACreationParameters* parameters) override;
    const ACreationParameters* CreationParameters() const override { return mSettings.mCreationParameters; }
    bool ResetDevice(const ACreationParameters* parameters) override;
    bool DisposeDevice() override;
    void* GPUDevice() const override { return nullptr; }
    bool EvictManagedResources() override;
    ARasterizerState* RasterizerState() const override { return mSettings.mRasterizerState; }
    bool RasterizerState(ARasterizerState* state, bool force) override;
    bool RealizeRasterizerState(ARasterizerState* state) override;
    ARasterizerState* DefaultRasterizerState() override { return mSettings.mDefaultRasterizerState; }
    ADepthStencilState* DepthStencilState() const override { return mSettings.mDepthStencilState; }
    bool DepthStencilState(ADepthStencilState* state, bool force) override;
    bool RealizeDepthStencilState(ADepthStencilState* state) override;
    ADepthStencilState* DefaultDepthStencilState() override { return mSettings.mDefaultDepthStencilState; }
    ABlendState* BlendState() const override { return mSettings.mBlendState; }
    bool BlendState(ABlendState* state, bool force) override;
    bool RealizeBlendState(ABlendState* state) override;
    ABlendState* DefaultBlendState() override { return mSettings.mDefaultBlendState; }
    ASamplerState* SamplerState(EShaderType stage, int slot) const override;
    bool SetSamplerState(EShaderType stage, int slot, ASamplerState* state, bool force) override;
    ASamplerState** SamplerStates(EShaderType stage) override;
    bool RealizeSamplerState(ASamplerState* state) override;
    ASamplerState* DefaultSamplerState() override { return mSettings.mDefaultSamplerState; }
    bool DumpHWState(AStateBlock& block) override;
    VRX::Objects::APlaneSetBase* ClippingPlanes() const override { return nullptr; }
    bool ClippingPlanes(VRX::Objects::APlaneSetBase*, ADrawContext&) override;
    const VRX::Objects::_Box2& Viewport() const override { return mSettings.mViewport; }
    bool Viewport(const VRX::Objects::_Box2* box) override;
    vec2<float> DepthRange() const override { return mSettings.mDepthRange; }
    bool DepthRange(vec2<float> range) override;
    const VRX::Objects::_Box2& ScissorBox() const override { return mSettings.mScissorBox; }
    bool ScissorBox(const VRX::Objects::_Box2* box) override;
    IBaseRaster* Texture(EShaderType stage, int slot) const override;
    bool SetTexture(EShaderType stage, int slot, IBaseRaster* texture, bool force) override;
    IBaseRaster** Textures(EShaderType stage) override;
    int MaxTextureUsed(EShaderType stage) const override;
    void MaxTextureUsed(EShaderType stage, int slot) override;
    void ClearTextures(EShaderType stage, int from) override;
    IBaseRaster* DefaultTexture(VRX::Objects::UString*) override { return nullptr; }
    bool CopyRaster(IBaseRaster* source, IBaseRaster* destination) override;
    bool CopyRasterRegion(IBaseRaster* source, int sourceSubresource, const vec3<int>& minimum,
                          const vec3<int>& maximum, IBaseRaster* destination, int destinationSubresource,
                          const vec3<int>& position) override;
    bool CopyBuffer(IBuffer*, IBuffer*) override;
    bool CopyBufferRegion(IBuffer*, int, int, IBuffer*, int) override;
    int TargetCount() const override { return mSettings.mTargetCount; }
    int UnorderedAccessViewCount() const override { return 0; }
    ATarget* Target(int slot) const override;
    IBuffer* UnorderedAccessViews(int) const override { return nullptr; }
    bool SetTargets(int count, ATarget** targets, ATarget* depth, bool flag1, bool flag2) override;
    ATarget* ZBuffer() const override { return mSettings.mDepthStencilTarget; }
    AVertexFormat* VertexFormat() const override { return mSettings.mVertexFormat; }
    bool VertexFormat(AVertexFormat* format, bool force) override;
    bool RealizeVertexFormat(AVertexFormat*) override { return true; }
    int VertexStreamCount() const override { return mSettings.mVertexStreamCount; }
    AVertexBuffer* VertexStream(int) const override { return nullptr; }
    bool SetVertexStreams(int count, AVertexBuffer**, int*) override;
    int OutputStreamCount() const override { return 0; }
    AVertexBuffer* OutputStream(int) const override { return nullptr; }
    bool SetOutputStreams(int, AVertexBuffer**) override { return false; }
    AIndexBuffer* Indices() const override { return mSettings.mIndexBuffer; }
    bool Indices(AIndexBuffer* indices) override;
    bool Draw(EPrimitiveType type, int start, int count) override;
    bool DrawInstanced(EPrimitiveType type, int start, int count, int instances) override;
    bool Clear(EClearFlags flags, const vec4<float>& colour, float depth, int stencil) override;
    bool ClearRegion(const vec2<int>&, const vec2<int>&, EClearFlags, const vec4<float>&, float,
                     int) override;
    ASwapChain* NewSwapChain(void* window, int width, int height, EFormat format, int samples,
                             int quality) override;
    ASwapChain* NewSwapChain(void* window, int width, int height, EFormat format, int samples) override;
    ASwapChain* NewSwapChain(const ACreationParameters* parameters) override;
    ATarget* NewDepthStencil(int width, int height, EFormat format, EMultiSampleType type, int quality,
                             int layers, EResourceUsage usage, EAccessFlags access, bool pageable) override;
    ATarget* NewTarget(int width, int height, int kind, EFormat format, int layers, EResourceUsage usage,
                       EAccessFlags access, EMultiSampleType type, int quality) override;
    ADeviceQuery* NewQuery(EQUERYTYPE type) override;
    // A copy of this device whose real device is this one, numbered `number`.
    VRX::Objects::IBaseInterface* NewDeviceContext(int number) override;
    void FinishCommands(EFinishCommandOptions options) override;
    int mContextNumber = 0;
    // The command-list counter the device reports (tests move it).
    int CommandListCounter() const override { return mCommandListCounter; }
    int mCommandListCounter = 0;
    // Draws that asked for more elements than the bound index buffer, or
    // the bound vertex range of stream 0, holds.
    int mOverreads = 0;
    VRX::Objects::IBaseInterface* NewFXEffect(const VRX::Objects::KString&, ShaderMacro*,
                                              unsigned int) override;
    VRX::Objects::IBaseInterface* NewFXEffect(const void*, unsigned int, ShaderMacro*, unsigned int) override;
    bool ResolveEffectFileName(VRX::Objects::KString& name) override;
    ADeviceBuffer* NewIndexDeviceBuffer(AIndexBuffer* buffer, bool sixteenBit, const void* data) override;
    ADeviceBuffer* NewVertexDeviceBuffer(VertexBuffer* buffer, const void* data) override;
    // Device buffers: refused creation, refused mapping, kept on disk too.
    bool mRefuseDeviceBuffers = false;
    bool mRefuseBufferMapping = false;
    bool mBuffersNeedMapToDisk = false;
    int NewTexture(const VRX::Objects::KString& file, int width, int height, int depth, EFormat format,
                    int levels, EResizeMethod, EResourceUsage, EAccessFlags, ASimpleTexture*& out,
                    LODTexture*) override;
    int NewTexture(ASimpleTexture*& out, ETextureType type, int width, int height, int depth, EFormat format,
                    EResizeMethod, int levels, int slices, EResourceUsage, EAccessFlags, LODTexture*,
                    const void*, int, int) override;

    // The device's format description.
    TestFormatConvertor mConvertor;
    // Makes CopyRaster fail.
    bool mFailCopyRaster = false;

private:
    void Record(std::string call);
    // The effect double a file or source creation answers, or null.
    VRX::Objects::IBaseInterface* NewEffectDouble();
    static std::string Describe(const void* object);
    mutable std::mutex mCallsMutex;
    // Guards the bound-object slots: several threads may draw on one device.
    std::mutex mSettingsMutex;
    std::vector<std::string> mCalls;
    // Stream 0 of the last SetVertexStreams (not held: every draw binds first).
    AVertexBuffer* mStream0 = nullptr;
};

}  // namespace cgtest
