#pragma once
// The OpenGL core-profile virtual device: plug-in prototype, device life
// cycle on its main context, per-thread shared contexts, and the format
// convertor of the device.

#include <tbb/cache_aligned_allocator.h>
#include <tbb/concurrent_queue.h>
#include <tbb/enumerable_thread_specific.h>

#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/geometry/VertexFormat.h"

#include <utility>
#include <vector>

namespace VRX::Devices {

class AVRGraphics;
class DeviceEnumeratorGL;
class GLContext;
class GLFrameBuffer;
struct GLFrameBufferAttachment;
class GLObject;
class GLVertexArray;
class VertexField;

// The device object of a realised state (empty: the core profile has no
// state objects) or vertex format (its vertex array; with per-thread shared
// contexts one per context, made on first use there, since vertex arrays are
// not shared between contexts).
class DeviceObjectWrapperGL : public DeviceObjectWrapper {
public:
    explicit DeviceObjectWrapperGL(GLObject* object = nullptr);
    ~DeviceObjectWrapperGL() override;
    void Delete() override { delete this; }
    void* Object() const override { return mObject; }
    GLObject* Held() const { return mObject; }
    // The vertex array of `context` (the held one for its own context), made
    // and given `format` on first use; null without a held array.
    GLVertexArray* VertexArrayFor(GLContext* context, AVertexFormat* format);

private:
    GLObject* mObject;
    std::vector<std::pair<GLContext*, GLVertexArray*>> mPerContext;
};

class FormatConvertorGL : public AFormatConvertor {
public:
    bool IsNativeFormat(EFormat format) const override;
};

class VirtualDeviceGL : public AVirtualDevice, public VRX::Objects::NetObjectCountImpl<VirtualDeviceGL> {
public:
    using ContextStore = tbb::enumerable_thread_specific<GLContext*, tbb::cache_aligned_allocator<GLContext*>,
                                                         tbb::ets_key_per_instance>;
    using ContextQueue = tbb::concurrent_queue<GLContext*, tbb::cache_aligned_allocator<GLContext*>>;

    VirtualDeviceGL();
    VirtualDeviceGL(const VirtualDeviceGL& other);
    ~VirtualDeviceGL() override;

    VRX::Objects::IClone* Clone() const override { return new VirtualDeviceGL(*this); }
    void Delete() override { delete this; }
    int CurObjectCount() const override { return NetObjectCountImpl<VirtualDeviceGL>::NetObjectCount(); }

    // ---- Life cycle
    bool ClearDeviceStates() override;
    bool EnumerateDeviceSettings(IQualifyDeviceHandler* handler, DeviceSettingsList& list) override;
    ADeviceEnumerator* GetEnumerator() override;
    bool CreateDevice(const ACreationParameters* parameters) override;
    const ACreationParameters* CreationParameters() const override { return mSettings.mCreationParameters; }
    bool ResetDevice(const ACreationParameters* parameters) override;
    bool DisposeDevice() override;
    void* GPUDevice() const override { return mMainContext; }
    bool EvictManagedResources() override { return true; }
    bool SetDefaultState() override;
    bool BeginFrame() override { return AVirtualDevice::BeginFrame(); }
    bool EndFrame() override { return AVirtualDevice::EndFrame(); }
    bool BeginScene() override { return AVirtualDevice::BeginScene(); }
    void FinishCommands(EFinishCommandOptions option) override;
    void SyncVRSystem(EVRSyncFlag flag) override;
    void AlphaTest(bool enable, int function, float reference, bool force);

    // ---- Shared contexts
    int AcquireLocalOGLContext() override;
    void ReleaseLocalOGLContext() override;
    void ReleaseAllLocalOGLContexts() override;
    // The acquired context itself (AcquireLocalOGLContext answers whether there is one).
    GLContext* AcquireLocalContext();
    void CreateSharedContexts(const ACreationParameters* parameters, GLContext* main);
    void DestroySharedContexts();
    // The calling thread's context: its slot with shared contexts on, else the main context.
    GLContext* ThreadContext();
    // Makes the thread context current when it is not; the context or null.
    GLContext* MakeThreadContextCurrent();
    GLFrameBuffer* FrameBuffer();
    GLContext* MainContext() const { return mMainContext; }
    bool UsesSharedContexts() const { return mUseSharedContexts; }
    int FreeContextCount() const { return static_cast<int>(mFreeContexts.unsafe_size()); }
    int LocalContextSlots() const { return static_cast<int>(mLocalContexts.size()); }

    static DeviceEnumeratorGL* Enumerator();
    static int DeviceCount() { return NetObjectCountImpl<VirtualDeviceGL>::NetObjectCount(); }

    // ---- Render states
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
    VRX::Objects::APlaneSetBase* ClippingPlanes() const override;
    bool ClippingPlanes(VRX::Objects::APlaneSetBase* set, ADrawContext& context) override;

    // Mapping tables between the device system's values and OpenGL's.
    unsigned int mapEBlendToGL(int blend) const;
    int mapGLToEBlend(unsigned int value) const;
    unsigned int mapBlendOperationToGL(int operation) const;
    int mapGLToBlendOperation(unsigned int value) const;
    // The four channel switches of glColorMask.
    void mapEColorWriteEnableToGL(int mask, bool channels[4]) const;
    int mapGLToEColorWriteEnable(const bool channels[4]) const;
    unsigned int mapECompareToGL(int compare, unsigned int fallback) const;
    int mapGLToECompare(unsigned int value, int fallback) const;
    unsigned int mapEStencilOperationToGL(int operation, bool wrap) const;
    int mapGLToStencilOperation(unsigned int value, bool saturating) const;

    // ---- Targets, viewport, scissor, depth range and clears
    const VRX::Objects::_Box2& Viewport() const override { return mSettings.mViewport; }
    bool Viewport(const VRX::Objects::_Box2* box) override;
    vec2<float> DepthRange() const override { return mSettings.mDepthRange; }
    bool DepthRange(vec2<float> range) override;
    const VRX::Objects::_Box2& ScissorBox() const override { return mSettings.mScissorBox; }
    bool ScissorBox(const VRX::Objects::_Box2* box) override;
    int TargetCount() const override { return mSettings.mTargetCount; }
    int UnorderedAccessViewCount() const override { return mSettings.mUnorderedAccessViewCount; }
    ATarget* Target(int slot) const override;
    IBuffer* UnorderedAccessViews(int slot) const override;
    ATarget* ZBuffer() const override { return mSettings.mDepthStencilTarget; }
    bool SetTargets(int count, ATarget** targets, ATarget* depth, bool sRGB, bool resetViewport) override;
    void TargetToFrameBufferAttachment(ATarget* target, GLFrameBufferAttachment& attachment);
    bool Clear(EClearFlags flags, const vec4<float>& colour, float depth, int stencil) override;
    bool Clear(EClearFlags flags, const vec4<float>& colour, float depth, int stencil, bool scissorOn);
    bool ClearRegion(const vec2<int>& minimum, const vec2<int>& maximum, EClearFlags flags,
                     const vec4<float>& colour, float depth, int stencil) override;

    // ---- Vertex input and draws
    AVertexFormat* VertexFormat() const override { return mSettings.mVertexFormat; }
    bool VertexFormat(AVertexFormat* format, bool force) override;
    bool RealizeVertexFormat(AVertexFormat* format) override;
    int VertexStreamCount() const override;
    AVertexBuffer* VertexStream(int slot) const override;
    bool SetVertexStreams(int count, AVertexBuffer** buffers, int* offsets) override;
    int OutputStreamCount() const override { return mSettings.mOutputStreamCount; }
    AVertexBuffer* OutputStream(int slot) const override;
    bool SetOutputStreams(int count, AVertexBuffer** buffers) override;
    AIndexBuffer* Indices() const override { return mSettings.mIndexBuffer; }
    bool Indices(AIndexBuffer* buffer) override;
    bool Draw(EPrimitiveType type, int start, int primitives) override;
    bool DrawInstanced(EPrimitiveType type, int start, int primitives, int instances) override;
    ADeviceBuffer* NewIndexDeviceBuffer(AIndexBuffer* buffer, bool sixteenBit, const void* data) override;
    ADeviceBuffer* NewVertexDeviceBuffer(VertexBuffer* buffer, const void* data) override;
    bool SetVertexArrayPointer(const VertexField& field, int stride, long offset);
    bool mapVertexFieldTypeToGL(int type, int& components, unsigned int& glType) const;
    bool SetVertexArrayEnableState(EVertexFormat oldFormat, EVertexFormat newFormat);
    // The generic attribute location of a field, or -1 when it is not bound
    // (a usage index without a location); -2 for a usage outside the table.
    static int AttributeLocation(int usageKind, int usageIndex);
    // The vertex array of a realised format for the thread context.
    GLVertexArray* VertexArrayOf(AVertexFormat* format);
    int MaxVertexAttributes() const { return mMaxVertexAttributes; }

    // OpenGL calls made by render-state application so far.
    unsigned long StateCallCount() const { return mStateCalls; }

    AVRGraphics* VRGraphics() const { return mVRGraphics; }
    void VRGraphics(AVRGraphics* graphics);

    // ---- Operations built with the resource factory and copies; until
    // then they keep the device's bookkeeping and answer false or null.
    IBaseRaster* Texture(EShaderType stage, int slot) const override;
    bool SetTexture(EShaderType, int, IBaseRaster*, bool) override { return false; }
    IBaseRaster** Textures(EShaderType stage) override;
    int MaxTextureUsed(EShaderType stage) const override;
    void MaxTextureUsed(EShaderType, int) override {}
    void ClearTextures(EShaderType, int) override {}
    IBaseRaster* DefaultTexture(VRX::Objects::UString*) override { return nullptr; }
    bool CopyRaster(IBaseRaster*, IBaseRaster*) override { return false; }
    bool CopyRasterRegion(IBaseRaster*, int, const vec3<int>&, const vec3<int>&, IBaseRaster*, int,
                          const vec3<int>&) override {
        return false;
    }
    bool CopyBuffer(IBuffer*, IBuffer*) override { return false; }
    bool CopyBufferRegion(IBuffer*, int, int, IBuffer*, int) override { return false; }
    ASwapChain* NewSwapChain(void*, int, int, EFormat, int, int) override { return nullptr; }
    ASwapChain* NewSwapChain(void*, int, int, EFormat, int) override { return nullptr; }
    ASwapChain* NewSwapChain(const ACreationParameters*) override { return nullptr; }
    ATarget* NewDepthStencil(int, int, EFormat, EMultiSampleType, int, int, EResourceUsage, EAccessFlags,
                             bool) override {
        return nullptr;
    }
    ATarget* NewTarget(int, int, int, EFormat, int, EResourceUsage, EAccessFlags, EMultiSampleType, int) override {
        return nullptr;
    }
    ADeviceQuery* NewQuery(EQUERYTYPE) override { return nullptr; }
    VRX::Objects::IBaseInterface* NewFXEffect(const VRX::Objects::KString&, ShaderMacro*, unsigned int) override {
        return nullptr;
    }
    VRX::Objects::IBaseInterface* NewFXEffect(const void*, unsigned int, ShaderMacro*, unsigned int) override {
        return nullptr;
    }
    bool ResolveEffectFileName(VRX::Objects::KString&) override { return false; }
    int NewTexture(const VRX::Objects::KString&, int, int, int, EFormat, int, EResizeMethod, EResourceUsage,
                   EAccessFlags, ASimpleTexture*&, LODTexture*) override {
        return -1;
    }
    int NewTexture(ASimpleTexture*&, ETextureType, int, int, int, EFormat, EResizeMethod, int, int, EResourceUsage,
                   EAccessFlags, LODTexture*, const void*, int, int) override {
        return -1;
    }

private:
    bool DrawPrimitives(EPrimitiveType type, int start, int primitives, int instances);
    GLContext* MakeSharedContext(const ACreationParameters* parameters, GLContext* main);
    // Makes the main context current when another one is; returns the one to give back.
    GLContext* EnterMainContext();
    void LeaveMainContext(GLContext* previous);

    GLContext* mMainContext = nullptr;
    bool mUseSharedContexts = false;
    ContextStore mLocalContexts;
    ContextQueue mFreeContexts;
    bool mAlphaTestEnable = false;
    int mAlphaTestFunction = 8;
    float mAlphaTestReference = 0.0f;
    bool mFramebufferSRGB = false;
    unsigned long mStateCalls = 0;
    int mMaxVertexAttributes = 16;
    AVRGraphics* mVRGraphics = nullptr;
    FormatConvertorGL* mConvertor = nullptr;
};

}  // namespace VRX::Devices

