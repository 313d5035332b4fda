#pragma once
// The abstract virtual device: the one interface through which the graphics
// system sets states, binds rasters and streams, draws and creates device
// objects; the bound state every device keeps; the operations the base
// implements once for all devices.

#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"
#include "vrx/devices/system/CreationParameters.h"
#include "vrx/devices/system/DeviceEnums.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/Threads.h"
#include "vrx/objects/primitives/Box2.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {
class APlaneSetBase;
}

namespace VRX::Devices {

class ADeviceCaps;
class ADeviceEnumerator;
class ADrawContext;
class AIndexBuffer;
class ADeviceBuffer;
class ARasterizerState;
class ADepthStencilState;
class ABlendState;
class ASamplerState;
class AStateBlock;
class ATarget;
class ASwapChain;
class ASimpleTexture;
class ADeviceQuery;
class AVertexBuffer;
class AVertexFormat;
class AMultiDrawInventory;
class DevCacheManager;
class DynamicBufferManager;
class IBaseRaster;
class IBuffer;
class IQualifyDeviceHandler;
class IRenderEffect;
class VertexBuffer;
class LODTexture;
struct ShaderMacro;
class EffectHashMap;
class EffectBufferHashMap;

// Everything currently bound on a device. Held members own one reference;
// plain members are pointers whose objects the binding code keeps alive.
struct _SDeviceStateSettings : public VRX::Objects::HeapOperators {
    static constexpr int kSamplerSlots = 16;
    static constexpr int kTextureSlots = 128;
    static constexpr int kTargetSlots = 8;
    static constexpr int kStreamSlots = 16;
    static constexpr int kOutputSlots = 4;

    _SDeviceStateSettings();
    _SDeviceStateSettings(const _SDeviceStateSettings&) = delete;
    _SDeviceStateSettings& operator=(const _SDeviceStateSettings&) = delete;
    ~_SDeviceStateSettings();

    // A heap copy holding its own references and creation parameters.
    _SDeviceStateSettings* Clone() const;
    // Releases the held members listed for clearing and nulls them.
    void Clear();

    // Stage row of the sampler and texture arrays: pixel, vertex, geometry;
    // -1 for any other stage.
    static int StageRow(EShaderType stage);
    // Slot of a stage's texture counter: vertex, pixel, geometry; -1 otherwise.
    static int StageCounter(EShaderType stage);

    void* mImplementationObject = nullptr;
    VRX::Objects::ARefCounted* mClippingPlanes = nullptr;  // held
    unsigned long mReserved[5] = {0, 0, 0, 0, 0};
    ABlendState* mBlendState = nullptr;                       // held
    ABlendState* mDefaultBlendState = nullptr;                // held
    ARasterizerState* mRasterizerState = nullptr;             // held
    ARasterizerState* mDefaultRasterizerState = nullptr;      // held
    ADepthStencilState* mDepthStencilState = nullptr;         // held
    ADepthStencilState* mDefaultDepthStencilState = nullptr;  // held
    ASamplerState* mSamplers[3][kSamplerSlots] = {};
    ASamplerState* mDefaultSamplerState = nullptr;  // held
    IBaseRaster* mTextures[3][kTextureSlots] = {};
    int mMaxTextureUsed[3] = {0, 0, 0};
    int mTargetCount = 0;
    int mUnorderedAccessViewCount = 0;
    ATarget* mTargets[kTargetSlots] = {};               // held
    IBuffer* mUnorderedAccessViews[kTargetSlots] = {};  // held
    unsigned long mReservedWord = 0;
    ACreationParameters* mCreationParameters = nullptr;  // owned
    AIndexBuffer* mIndexBuffer = nullptr;                // held
    int mVertexStreamCount = 0;
    AVertexBuffer* mVertexStreams[kStreamSlots] = {};  // held
    int mOutputStreamCount = 0;
    AVertexBuffer* mOutputStreams[kOutputSlots] = {};  // held
    IBaseRaster* mWhiteTexture = nullptr;
    IBaseRaster* mBlackTexture = nullptr;
    VRX::Objects::_Box2 mViewport;
    vec2<float> mDepthRange{0.0f, 1.0f};
    VRX::Objects::_Box2 mScissorBox;
    ATarget* mDepthStencilTarget = nullptr;  // held
    AVertexFormat* mVertexFormat = nullptr;  // held
    AVertexFormat* mRealizedVertexFormat = nullptr;
    // The draw manager's auxiliary meshes, held; only Clear releases them.
    VRX::Objects::ARefCounted* mFilledBoxMesh = nullptr;
    VRX::Objects::ARefCounted* mWireBoxMesh = nullptr;
    VRX::Objects::ARefCounted* mScreenQuadMeshes[3] = {nullptr, nullptr, nullptr};
    VRX::Objects::_Box2 mScreenQuadBox;
    VRX::Objects::ARefCounted* mBitmapMeshes[2] = {nullptr, nullptr};
    // The draw manager's shared solid instances of colour boxes and of
    // bitmaps, held like the meshes.
    VRX::Objects::ARefCounted* mStockInstances[2] = {nullptr, nullptr};

    // The empty box: minimum +2e30, maximum -2e30 on both axes.
    static VRX::Objects::_Box2 EmptyBox();

private:
    void ReleaseHeld(bool withMeshes);
};

using DeviceCallback = void (*)(void*, AVirtualDevice*);
struct DeviceCallbackEntry {
    DeviceCallback mFunction = nullptr;
    void* mData = nullptr;
};
using DeviceCallbackList = VRX::Objects::_ArrayList<DeviceCallbackEntry, VRX::Objects::NoLifetime>;

class AVirtualDevice : public VRX::Objects::IPlugInObject,
                       public VRX::Objects::ARefCounted,
                       public VRX::Objects::NetObjectCountImpl<AVirtualDevice> {
public:
    AVirtualDevice();
    AVirtualDevice(const AVirtualDevice& other);
    AVirtualDevice& operator=(const AVirtualDevice&) = delete;
    ~AVirtualDevice() override;

    VRX::Objects::UString* Name() const override { return mName; }
    void Name(VRX::Objects::UString* name) override { mName = name; }
    VRX::Objects::UString* SuperClass() const override;
    virtual bool ClearDeviceStates() = 0;
    virtual bool EnumerateDeviceSettings(IQualifyDeviceHandler* handler, DeviceSettingsList& list) = 0;
    virtual ADeviceEnumerator* GetEnumerator() = 0;
    virtual bool CreateDevice(const ACreationParameters* parameters) = 0;
    virtual bool CreateDynamicBufferManager();
    virtual const ACreationParameters* CreationParameters() const = 0;
    virtual bool ResetDevice(const ACreationParameters* parameters) = 0;
    virtual bool DisposeDevice() = 0;
    virtual ADeviceCaps& Caps() const;
    virtual AFormatConvertor* FormatDesc() const { return mFormatDesc; }
    virtual void* GPUDevice() const = 0;
    virtual bool DeviceOk() { return true; }
    virtual bool EvictManagedResources() = 0;
    virtual bool SetDefaultState();
    virtual bool BeginFrame();
    virtual bool EndFrame();
    virtual bool BeginScene();
    virtual bool EndScene(bool present);
    virtual int CommandListCounter() const { return 0; }

    virtual ARasterizerState* RasterizerState() const = 0;
    virtual bool RasterizerState(ARasterizerState* state, bool force) = 0;
    virtual bool PushRasterizerState();
    virtual bool PopRasterizerState(bool force);
    virtual void ClearRasterizerStack();
    virtual bool RealizeRasterizerState(ARasterizerState* state) = 0;
    virtual ARasterizerState* DefaultRasterizerState() = 0;
    virtual ADepthStencilState* DepthStencilState() const = 0;
    virtual bool DepthStencilState(ADepthStencilState* state, bool force) = 0;
    virtual bool PushDepthStencilState();
    virtual bool PopDepthStencilState(bool force);
    virtual void ClearDepthStencilStack();
    virtual bool RealizeDepthStencilState(ADepthStencilState* state) = 0;
    virtual ADepthStencilState* DefaultDepthStencilState() = 0;
    virtual ABlendState* BlendState() const = 0;
    virtual bool BlendState(ABlendState* state, bool force) = 0;
    virtual bool PushBlendState();
    virtual bool PopBlendState(bool force);
    virtual void ClearBlendStack();
    virtual bool RealizeBlendState(ABlendState* state) = 0;
    virtual ABlendState* DefaultBlendState() = 0;
    virtual ASamplerState* SamplerState(EShaderType stage, int slot) const = 0;
    virtual bool SetSamplerState(EShaderType stage, int slot, ASamplerState* state, bool force) = 0;
    virtual ASamplerState** SamplerStates(EShaderType stage) = 0;
    virtual bool RealizeSamplerState(ASamplerState* state) = 0;
    virtual ASamplerState* DefaultSamplerState() = 0;
    virtual bool DumpHWState(AStateBlock& block) = 0;
    virtual void ValidateState() {}
    virtual VRX::Objects::APlaneSetBase* ClippingPlanes() const = 0;
    virtual bool ClippingPlanes(VRX::Objects::APlaneSetBase* planes, ADrawContext& context) = 0;
    virtual const VRX::Objects::_Box2& Viewport() const = 0;
    virtual bool Viewport(const VRX::Objects::_Box2* box) = 0;
    virtual vec2<float> DepthRange() const = 0;
    virtual bool DepthRange(vec2<float> range) = 0;
    virtual const VRX::Objects::_Box2& ScissorBox() const = 0;
    virtual bool ScissorBox(const VRX::Objects::_Box2* box) = 0;
    virtual void ActiveEffect(IRenderEffect* effect);
    virtual void ClearShaders() {}
    virtual IBaseRaster* Texture(EShaderType stage, int slot) const = 0;
    virtual bool SetTexture(EShaderType stage, int slot, IBaseRaster* texture, bool force) = 0;
    virtual IBaseRaster** Textures(EShaderType stage) = 0;
    virtual int MaxTextureUsed(EShaderType stage) const = 0;
    virtual void MaxTextureUsed(EShaderType stage, int slot) = 0;
    virtual void ClearTextures(EShaderType stage, int from) = 0;
    virtual IBaseRaster* DefaultTexture(VRX::Objects::UString* name) = 0;
    virtual bool CopyRaster(IBaseRaster* source, IBaseRaster* destination) = 0;
    // Validates a region copy; implementations call it before copying.
    virtual bool CopyRasterRegion(IBaseRaster* source, int sourceSubresource, const vec3<int>& minimum,
                                  const vec3<int>& maximum, IBaseRaster* destination,
                                  int destinationSubresource, const vec3<int>& position) = 0;
    virtual bool CopyBuffer(IBuffer* source, IBuffer* destination) = 0;
    virtual bool CopyBufferRegion(IBuffer* source, int offset, int size, IBuffer* destination,
                                  int destinationOffset) = 0;
    virtual int TargetCount() const = 0;
    virtual int UnorderedAccessViewCount() const = 0;
    virtual ATarget* Target(int slot) const = 0;
    virtual IBuffer* UnorderedAccessViews(int slot) const = 0;
    // Validates and stamps the targets an implementation is about to bind.
    virtual bool SetTargets(int count, ATarget** targets, ATarget* depth, bool flag1, bool flag2);
    virtual bool SetTargetsAndUnorderedAccessViews(int count, ATarget** targets, ATarget* depth,
                                                   int viewCount, IBuffer** views,
                                                   const unsigned int* initialCounts);
    virtual void ClearUnorderedAccessView(IBuffer*, const unsigned int*) {}
    virtual ATarget* ZBuffer() const = 0;
    virtual AVertexFormat* VertexFormat() const = 0;
    virtual bool VertexFormat(AVertexFormat* format, bool force) = 0;
    virtual bool RealizeVertexFormat(AVertexFormat* format) = 0;
    virtual int VertexStreamCount() const = 0;
    virtual AVertexBuffer* VertexStream(int slot) const = 0;
    virtual bool SetVertexStreams(int count, AVertexBuffer** streams, int* offsets) = 0;
    virtual int OutputStreamCount() const = 0;
    virtual AVertexBuffer* OutputStream(int slot) const = 0;
    virtual bool SetOutputStreams(int count, AVertexBuffer** streams) = 0;
    virtual AIndexBuffer* Indices() const = 0;
    virtual bool Indices(AIndexBuffer* indices) = 0;
    virtual void Dispatch(int, int, int) {}
    virtual bool Draw(EPrimitiveType type, int start, int count) = 0;
    virtual bool DrawInstanced(EPrimitiveType type, int start, int count, int instances) = 0;
    virtual bool DrawMulti(EPrimitiveType, AMultiDrawInventory*, int, int) { return false; }
    virtual bool Clear(EClearFlags flags, const vec4<float>& colour, float depth, int stencil) = 0;
    virtual bool ClearRegion(const vec2<int>& minimum, const vec2<int>& maximum, EClearFlags flags,
                             const vec4<float>& colour, float depth, int stencil) = 0;
    virtual ASwapChain* NewSwapChain(void* window, int width, int height, EFormat format, int samples,
                                     int quality) = 0;
    virtual ASwapChain* NewSwapChain(void* window, int width, int height, EFormat format, int samples) = 0;
    virtual ASwapChain* NewSwapChain(const ACreationParameters* parameters) = 0;
    // A depth-stencil buffer; the device sets its pageable flag.
    virtual ATarget* NewDepthStencil(int width, int height, EFormat format, EMultiSampleType type, int quality,
                                     int layers, EResourceUsage usage, EAccessFlags access, bool pageable) = 0;
    // A colour target; `kind` is 3 for the offscreen targets of the target cache.
    virtual ATarget* NewTarget(int width, int height, int kind, EFormat format, int layers, EResourceUsage usage,
                               EAccessFlags access, EMultiSampleType type, int quality) = 0;
    virtual ADeviceQuery* NewQuery(EQUERYTYPE type) = 0;
    virtual VRX::Objects::IBaseInterface* NewFXEffect(const VRX::Objects::KString& file, ShaderMacro* macros,
                                                      unsigned int count) = 0;
    virtual VRX::Objects::IBaseInterface* NewFXEffect(const void* text, unsigned int length,
                                                      ShaderMacro* macros, unsigned int count) = 0;
    virtual bool ResolveEffectFileName(VRX::Objects::KString& name) = 0;
    virtual unsigned int DebugBeginEvent(const VRX::Objects::KString& name);
    virtual unsigned int DebugEndEvent();
    virtual void DebugSetMarker(const VRX::Objects::KString&) {}
    virtual void FinishCommands(EFinishCommandOptions) {}
    // The device-side buffer of a buffer, with initial data or none (the
    // index form's flag: the data holds 16-bit indices); null when the
    // device cannot make one. The buffer owns the result.
    virtual ADeviceBuffer* NewIndexDeviceBuffer(AIndexBuffer* buffer, bool sixteenBit, const void* data) = 0;
    virtual ADeviceBuffer* NewVertexDeviceBuffer(VertexBuffer* buffer, const void* data) = 0;
    virtual int AcquireLocalOGLContext() { return 0; }
    virtual void ReleaseLocalOGLContext() {}
    virtual void ReleaseAllLocalOGLContexts() {}
    virtual AMultiDrawInventory* NewMultiDrawInventory(bool) { return nullptr; }
    virtual void SyncVRSystem(EVRSyncFlag) {}
    virtual const char* ErrorString() const { return mErrorString; }
    virtual const char* ErrorSource() const { return mErrorSource; }
    virtual void ErrorString(const char* text) { mErrorString = text; }
    virtual void ErrorSource(const char* text) { mErrorSource = text; }
    void Delete() override = 0;
    // Texture creation answers 0 with the new texture in `out` (one reference
    // for the caller), else the device's own failure code.
    virtual int NewTexture(const VRX::Objects::KString& file, int width, int height, int depth,
                           EFormat format, int levels, EResizeMethod resize, EResourceUsage usage,
                           EAccessFlags access, ASimpleTexture*& out, LODTexture* lod) = 0;
    virtual int NewTexture(ASimpleTexture*& out, ETextureType type, int width, int height, int depth,
                            EFormat format, EResizeMethod resize, int levels, int slices,
                            EResourceUsage usage, EAccessFlags access, LODTexture* lod, const void* data,
                            int pitch, int slicePitch) = 0;
    virtual VRX::Objects::IBaseInterface* NewDeviceContext(int) { return nullptr; }
    virtual int CurObjectCount() const { return NetObjectCountImpl<AVirtualDevice>::mNetObjectCount; }

    // ---- Base operations
    int FeatureLevel() const;
    // Writes the 36 values of the current state into a state block.
    void DumpVRXState(AStateBlock& block);
    // True when the bound vertex format carries every bit the active
    // effect requires; false without an active effect or bound format.
    bool ValidateVertexFormats();
    // Fits a texture size to the device; bit 0: rounded to powers of two,
    // bit 1: reduced to a limit. Negative when the request is refused.
    int ResizeTextureDimension(EFormat format, ETextureType type, vec2<int> requested, int byteBudget,
                               vec2<int>& result);

    // ---- Bookkeeping
    IRenderEffect* ActiveEffect() const { return mActiveEffect; }
    AVirtualDevice* RealDevice() const { return mRealDevice; }
    void RealDevice(AVirtualDevice* device) { mRealDevice = device ? device : this; }
    bool IsValid() const { return mValid; }
    void Invalidate() { mValid = false; }
    DevCacheManager* CacheManager() const;
    // Takes the device's cache manager (one reference).
    void SetCacheManager(DevCacheManager* manager);
    unsigned int SceneCounter() const { return mRealDevice->mSceneCounter; }
    bool InFrame() const { return mInFrame; }
    bool InScene() const { return mInScene; }
    int DeviceSlot() const { return mDeviceSlot; }
    void DeviceSlot(int slot) { mDeviceSlot = slot; }
    DynamicBufferManager* DynamicBuffers() const { return mDynamicBufferManager; }
    _SDeviceStateSettings& Settings() { return mSettings; }
    const _SDeviceStateSettings& Settings() const { return mSettings; }
    VRX::Objects::Threads::Mutex& DeviceMutex() { return mDeviceMutex; }
    int StackDepth(int kind) const;

    // Revision of the real device's light setup; part of material effect keys.
    int LightSetupRevision() const { return mLightSetupRevision; }
    void LightSetupRevision(int revision) { mLightSetupRevision = revision; }

    // Effect maps the effect cache makes for the device (none until it exists).
    void CreateFXCaches(EffectHashMap*& effects, EffectBufferHashMap*& buffers);

    // Runs the memory crawl of the end of a frame.
    static void EndOfFrameCrawl();

protected:
    // Reports "Virtual device now is invalid!" when the real device is
    // invalid; otherwise terminates and clears the active effect.
    void TerminateActiveEffect();

    mutable VRX::Objects::Threads::Mutex mDeviceMutex;
    IRenderEffect* mActiveEffect = nullptr;
    VRX::Objects::_Stack<ADepthStencilState*, VRX::Objects::RefCountedLifetime> mDepthStencilStack;
    VRX::Objects::_Stack<ARasterizerState*, VRX::Objects::RefCountedLifetime> mRasterizerStack;
    VRX::Objects::_Stack<ABlendState*, VRX::Objects::RefCountedLifetime> mBlendStack;
    DeviceCallbackList mCallbacks[3];
    ADeviceCaps* mCaps = nullptr;  // owned
    AFormatConvertor* mFormatDesc = nullptr;
    const char* mErrorString = nullptr;
    const char* mErrorSource = nullptr;
    bool mInFrame = false;
    bool mInScene = false;
    _SDeviceStateSettings mSettings;
    DevCacheManager* mCacheManager = nullptr;
    EffectHashMap* mEffectMap = nullptr;
    int mLightSetupRevision = 0;
    EffectBufferHashMap* mEffectBufferMap = nullptr;
    bool mValid = true;
    unsigned int mSceneCounter = 0;
    unsigned int mDebugEventDepth = 0;
    AVirtualDevice* mRealDevice;
    int mDeviceSlot = 0;
    DynamicBufferManager* mDynamicBufferManager = nullptr;
};

}  // namespace VRX::Devices
