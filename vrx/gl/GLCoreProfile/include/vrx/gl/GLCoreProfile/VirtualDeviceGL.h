#pragma once
// The OpenGL core-profile virtual device: plug-in prototype, device life
// cycle on its main context, per-thread shared contexts, and the format
// convertor of the device.

#include <tbb/cache_aligned_allocator.h>
#include <tbb/concurrent_queue.h>
#include <tbb/enumerable_thread_specific.h>

#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

class AVRGraphics;
class DeviceEnumeratorGL;
class GLContext;
class GLFrameBuffer;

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

    // ---- Operations built with render states, targets, draws and resources.
    // Until then they keep the device's bookkeeping and answer false or null.
    ARasterizerState* RasterizerState() const override { return mSettings.mRasterizerState; }
    bool RasterizerState(ARasterizerState* state, bool force) override;
    bool RealizeRasterizerState(ARasterizerState*) override { return false; }
    ARasterizerState* DefaultRasterizerState() override { return mSettings.mDefaultRasterizerState; }
    ADepthStencilState* DepthStencilState() const override { return mSettings.mDepthStencilState; }
    bool DepthStencilState(ADepthStencilState* state, bool force) override;
    bool RealizeDepthStencilState(ADepthStencilState*) override { return false; }
    ADepthStencilState* DefaultDepthStencilState() override { return mSettings.mDefaultDepthStencilState; }
    ABlendState* BlendState() const override { return mSettings.mBlendState; }
    bool BlendState(ABlendState* state, bool force) override;
    bool RealizeBlendState(ABlendState*) override { return false; }
    ABlendState* DefaultBlendState() override { return mSettings.mDefaultBlendState; }
    ASamplerState* SamplerState(EShaderType stage, int slot) const override;
    bool SetSamplerState(EShaderType stage, int slot, ASamplerState* state, bool force) override;
    ASamplerState** SamplerStates(EShaderType stage) override;
    bool RealizeSamplerState(ASamplerState*) override { return false; }
    ASamplerState* DefaultSamplerState() override { return mSettings.mDefaultSamplerState; }
    bool DumpHWState(AStateBlock&) override { return false; }
    VRX::Objects::APlaneSetBase* ClippingPlanes() const override { return nullptr; }
    bool ClippingPlanes(VRX::Objects::APlaneSetBase*, ADrawContext&) override { return false; }
    const VRX::Objects::_Box2& Viewport() const override { return mSettings.mViewport; }
    bool Viewport(const VRX::Objects::_Box2* box) override;
    vec2<float> DepthRange() const override { return mSettings.mDepthRange; }
    bool DepthRange(vec2<float>) override { return false; }
    const VRX::Objects::_Box2& ScissorBox() const override { return mSettings.mScissorBox; }
    bool ScissorBox(const VRX::Objects::_Box2*) override { return false; }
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
    int TargetCount() const override { return mSettings.mTargetCount; }
    int UnorderedAccessViewCount() const override { return mSettings.mUnorderedAccessViewCount; }
    ATarget* Target(int slot) const override;
    IBuffer* UnorderedAccessViews(int slot) const override;
    ATarget* ZBuffer() const override { return mSettings.mDepthStencilTarget; }
    AVertexFormat* VertexFormat() const override { return mSettings.mVertexFormat; }
    bool VertexFormat(AVertexFormat*, bool) override { return false; }
    bool RealizeVertexFormat(AVertexFormat*) override { return false; }
    int VertexStreamCount() const override { return mSettings.mVertexStreamCount; }
    AVertexBuffer* VertexStream(int slot) const override;
    bool SetVertexStreams(int, AVertexBuffer**, int*) override { return false; }
    int OutputStreamCount() const override { return mSettings.mOutputStreamCount; }
    AVertexBuffer* OutputStream(int slot) const override;
    bool SetOutputStreams(int, AVertexBuffer**) override { return false; }
    AIndexBuffer* Indices() const override { return mSettings.mIndexBuffer; }
    bool Indices(AIndexBuffer*) override { return false; }
    bool Draw(EPrimitiveType, int, int) override { return false; }
    bool DrawInstanced(EPrimitiveType, int, int, int) override { return false; }
    bool Clear(EClearFlags, const vec4<float>&, float, int) override { return false; }
    bool ClearRegion(const vec2<int>&, const vec2<int>&, EClearFlags, const vec4<float>&, float, int) override {
        return false;
    }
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
    ADeviceBuffer* NewIndexDeviceBuffer(AIndexBuffer*, bool, const void*) override { return nullptr; }
    ADeviceBuffer* NewVertexDeviceBuffer(VertexBuffer*, const void*) override { return nullptr; }
    int NewTexture(const VRX::Objects::KString&, int, int, int, EFormat, int, EResizeMethod, EResourceUsage,
                   EAccessFlags, ASimpleTexture*&, LODTexture*) override {
        return -1;
    }
    int NewTexture(ASimpleTexture*&, ETextureType, int, int, int, EFormat, EResizeMethod, int, int, EResourceUsage,
                   EAccessFlags, LODTexture*, const void*, int, int) override {
        return -1;
    }

private:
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
    AVRGraphics* mVRGraphics = nullptr;
    FormatConvertorGL* mConvertor = nullptr;
};

}  // namespace VRX::Devices

