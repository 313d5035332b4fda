#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"

#include <memory>

#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/caches/TargetCache.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/gl/GLCoreProfile/DeviceCapsGL.h"
#include "vrx/gl/GLCoreProfile/DeviceEnumeratorGL.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using namespace VRX::Objects;

namespace {

constexpr const wchar_t* kInvalidDevice = L"Virtual device now is invalid!";

template <class T>
void Hold(T*& field, T* value) {
    if (value) value->AddRef();
    T* old = field;
    field = value;
    if (old) old->ReleaseRef();
}

std::unique_ptr<DeviceEnumeratorGL> gEnumerator(new DeviceEnumeratorGL);

}  // namespace

bool FormatConvertorGL::IsNativeFormat(EFormat format) const {
    return TextureGL::rasterFormatToGL(format, false) != kRasterUnsupported;
}

DeviceEnumeratorGL* VirtualDeviceGL::Enumerator() { return gEnumerator.get(); }

VirtualDeviceGL::VirtualDeviceGL() { mName = VirtualDeviceNames::VirtualDeviceGLCore(); }

VirtualDeviceGL::VirtualDeviceGL(const VirtualDeviceGL& other)
    : AVirtualDevice(other),
      NetObjectCountImpl<VirtualDeviceGL>(other),
      mUseSharedContexts(other.mUseSharedContexts),
      mAlphaTestEnable(other.mAlphaTestEnable),
      mAlphaTestFunction(other.mAlphaTestFunction),
      mAlphaTestReference(other.mAlphaTestReference),
      mFramebufferSRGB(other.mFramebufferSRGB),
      mVRGraphics(other.mVRGraphics) {
    mName = other.mName;
    if (mVRGraphics) mVRGraphics->AddRef();
    if (other.mCacheManager) SetCacheManager(other.mCacheManager);
    mValid = other.mValid;
    if (other.mCaps) mCaps = new DeviceCapsGL(const_cast<VirtualDeviceGL*>(&other));
    if (other.mConvertor) {
        mConvertor = new FormatConvertorGL;
        mFormatDesc = mConvertor;
    }
    // A clone starts without contexts; the shared-contexts switch follows its own creation.
    mUseSharedContexts = false;
}

VirtualDeviceGL::~VirtualDeviceGL() {
    DisposeDevice();
    delete mConvertor;
    mConvertor = nullptr;
    mFormatDesc = nullptr;
    if (mVRGraphics) mVRGraphics->ReleaseRef();
    mVRGraphics = nullptr;
    GLContext* context = nullptr;
    while (mFreeContexts.try_pop(context))
        if (context) context->ReleaseRef();
    mLocalContexts.clear();
    if (mMainContext) mMainContext->ReleaseRef();
    mMainContext = nullptr;
}

// ---- Creation and disposal

bool VirtualDeviceGL::CreateDevice(const ACreationParameters* parameters) {
    delete mSettings.mCreationParameters;
    mSettings.mCreationParameters =
        parameters ? static_cast<ACreationParameters*>(parameters->Clone()) : new ACreationParameters();
    const ACreationParameters* stored = mSettings.mCreationParameters;
    if (mCacheManager) {
        ObjModel::mMemoryScheduler.Remove(mCacheManager);
        SetCacheManager(nullptr);
    }
    GLContext* context = GLContext::CreateContext(this, stored);
    if (!context) return false;
    Hold(mMainContext, context);
    bool ok = mMainContext->InitializePixelFormat(stored, false);
    ok = ok && (stored->mImplementation ? mMainContext->SetExternalHWContext(stored->mImplementation)
                                        : mMainContext->CreateHWContext(stored, nullptr));
    ok = ok && mMainContext->MakeContextCurrent(nullptr, nullptr, nullptr);
    if (!ok) {
        Hold(mMainContext, static_cast<GLContext*>(nullptr));
        return false;
    }
    mMainContext->Init();
    if (stored->mFlags & 0x200) {
        CreateSharedContexts(stored, mMainContext);
        mMainContext->AddRef();
        mLocalContexts.local() = mMainContext;
        mUseSharedContexts = true;
    }
    glFrontFace(Sys::FrontIsCounterClockwise() ? GL_CCW : GL_CW);
    auto* manager = new DevCacheManager(this);
    SetCacheManager(manager);
    manager->AddDefaults();
    CreateFXCaches(mEffectMap, mEffectBufferMap);
    delete mCaps;
    mCaps = nullptr;
    delete mConvertor;
    mConvertor = new FormatConvertorGL;
    mFormatDesc = mConvertor;
    mCaps = new DeviceCapsGL(this);
    Hold(mSettings.mDefaultBlendState, new ABlendState(this));
    Hold(mSettings.mDefaultDepthStencilState, new ADepthStencilState(this));
    Hold(mSettings.mDefaultRasterizerState, new ARasterizerState(this));
    Hold(mSettings.mDefaultSamplerState, new ASamplerState(this));
    if (Caps().MaxVertexTextureCoordinates() < 8) return false;
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &mMaxVertexAttributes);
    // The probe effect needs the effect language; creation goes on without it until then.
    if (!stored->mSwitch2) return true;
    // VR rendering: the device system's VR graphics offer no initialisation to call yet.
    Sys::Warning(L"VirtualDeviceGL::CreateDevice():", L"Device creation failed: Unable to initialize VR Graphics.");
    return false;
}

bool VirtualDeviceGL::ResetDevice(const ACreationParameters*) {
    ObjModel::Error(L"not implemented");
    return false;
}

GLContext* VirtualDeviceGL::EnterMainContext() {
    GLContext* previous = GLContext::GetCurrentContext();
    if (previous != mMainContext) mMainContext->MakeContextCurrent(nullptr, nullptr, nullptr);
    return previous;
}

void VirtualDeviceGL::LeaveMainContext(GLContext* previous) {
    if (previous && previous != mMainContext) previous->MakeContextCurrent(previous->CurrentDrawable(), nullptr, nullptr);
}

bool VirtualDeviceGL::DisposeDevice() {
    if (!mMainContext) return !mCaps && !mSettings.mWhiteTexture && !mSettings.mBlackTexture && !mCacheManager;
    GLContext* previous = EnterMainContext();
    if (previous) previous->AddRef();
    delete mCaps;
    mCaps = nullptr;
    mSettings.mWhiteTexture = nullptr;
    mSettings.mBlackTexture = nullptr;
    if (mCacheManager) {
        if (AResourceCache* targets = mCacheManager->Targets())
            for (int i = 0; i < targets->Count(); ++i)
                if (auto* resource = dynamic_cast<IDeviceResource*>(targets->GetResource(i))) resource->DisposeResource();
        if (AResourceCache* formats = mCacheManager->Formats())
            for (int i = 0; i < formats->Count(); ++i)
                if (auto* resource = dynamic_cast<IDeviceResource*>(formats->GetResource(i))) resource->DisposeResource();
        ObjModel::mMemoryScheduler.Remove(mCacheManager);
        SetCacheManager(nullptr);
    }
    if (mUseSharedContexts) DestroySharedContexts();
    mMainContext->Clean();
    GLContext* main = mMainContext;
    mMainContext = nullptr;
    if (previous == main) GLContext::ClearCurrentContext();
    main->ReleaseRef();
    if (previous) {
        if (previous != main) LeaveMainContext(previous);
        previous->ReleaseRef();
    }
    mValid = false;
    return true;
}

bool VirtualDeviceGL::ClearDeviceStates() {
    if (!mMainContext) {
        mSettings.Clear();
        return true;
    }
    GLContext* previous = EnterMainContext();
    for (auto& row : mSettings.mSamplers)
        for (auto*& s : row) s = nullptr;
    for (auto& row : mSettings.mTextures)
        for (auto*& t : row) t = nullptr;
    mSettings.mTargetCount = 0;
    mSettings.Clear();
    mSettings.mImplementationObject = nullptr;
    mBlendStack.Clear();
    mRasterizerStack.Clear();
    mDepthStencilStack.Clear();
    LeaveMainContext(previous);
    return true;
}

bool VirtualDeviceGL::EnumerateDeviceSettings(IQualifyDeviceHandler*, DeviceSettingsList& list) {
    return gEnumerator->Enumerate(list);
}

ADeviceEnumerator* VirtualDeviceGL::GetEnumerator() { return gEnumerator.get(); }

bool VirtualDeviceGL::SetDefaultState() {
    if (!mValid || !mMainContext) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    return AVirtualDevice::SetDefaultState();
}

void VirtualDeviceGL::FinishCommands(EFinishCommandOptions option) {
    if (option == 1 && mUseSharedContexts) glFlush();
}

void VirtualDeviceGL::SyncVRSystem(EVRSyncFlag flag) {
    if (mVRGraphics) mVRGraphics->Synchronize(flag);
}

void VirtualDeviceGL::VRGraphics(AVRGraphics* graphics) { Hold(mVRGraphics, graphics); }

void VirtualDeviceGL::AlphaTest(bool enable, int function, float reference, bool) {
    if (enable && (function != 8 || reference != 0.0f) && !mValid) Sys::Error(kInvalidDevice);
}

// ---- Shared contexts

GLContext* VirtualDeviceGL::MakeSharedContext(const ACreationParameters* parameters, GLContext* main) {
    GLContext* context = GLContext::CreateContext(this, nullptr);
    context->AddRef();
    // A context whose native creation failed is never handed out.
    if (!context->InitializePixelFormat(parameters, false) || !context->CreateHWContext(parameters, main) ||
        !context->MakeContextCurrent(nullptr, nullptr, nullptr)) {
        context->ReleaseRef();
        return nullptr;
    }
    context->Init();
    return context;
}

void VirtualDeviceGL::CreateSharedContexts(const ACreationParameters* parameters, GLContext* main) {
    const int n = Sys::MaxPipelineThreads();
    if (n < 0) return;
    for (int i = 0; i <= n; ++i) {
        GLContext* context = MakeSharedContext(parameters, main);
        GLContext::ClearCurrentContext();
        if (context) mFreeContexts.push(context);
    }
    main->MakeContextCurrent(nullptr, nullptr, nullptr);
}

GLContext* VirtualDeviceGL::AcquireLocalContext() {
    GLContext*& slot = mLocalContexts.local();
    if (slot) return slot;
    GLContext* context = nullptr;
    while (mFreeContexts.try_pop(context)) {
        if (context && context->MakeContextCurrent(nullptr, nullptr, nullptr)) {
            slot = context;
            return slot;
        }
        // Not current here (current on another thread, or broken): released, not leaked.
        if (context) {
            context->Clean();
            context->ReleaseRef();
        }
        return nullptr;
    }
    slot = MakeSharedContext(mSettings.mCreationParameters, mMainContext);
    return slot;
}

int VirtualDeviceGL::AcquireLocalOGLContext() { return AcquireLocalContext() ? 1 : 0; }

void VirtualDeviceGL::ReleaseLocalOGLContext() {
    GLContext*& slot = mLocalContexts.local();
    if (!slot || slot == mMainContext) return;
    GLContext::ClearCurrentContext();
    mFreeContexts.push(slot);
    slot = nullptr;
}

void VirtualDeviceGL::ReleaseAllLocalOGLContexts() {
    for (GLContext*& slot : mLocalContexts) {
        if (!slot || slot == mMainContext) continue;
        mFreeContexts.push(slot);
        slot = nullptr;
    }
}

void VirtualDeviceGL::DestroySharedContexts() {
    GLContext* context = nullptr;
    while (mFreeContexts.try_pop(context)) {
        if (!context) continue;
        if (context->MakeContextCurrent(nullptr, nullptr, nullptr)) context->Clean();
        context->ReleaseRef();
    }
    for (GLContext*& slot : mLocalContexts) {
        if (!slot) continue;
        if (slot != mMainContext && slot->MakeContextCurrent(nullptr, nullptr, nullptr)) slot->Clean();
        slot->ReleaseRef();
        slot = nullptr;
    }
    mLocalContexts.clear();
    mUseSharedContexts = false;
    if (mMainContext) mMainContext->MakeContextCurrent(nullptr, nullptr, nullptr);
}

GLContext* VirtualDeviceGL::ThreadContext() {
    if (!mUseSharedContexts) return mMainContext;
    return mLocalContexts.local();
}

GLContext* VirtualDeviceGL::MakeThreadContextCurrent() {
    GLContext* context = ThreadContext();
    if (context && !context->IsContextCurrent() && !context->MakeContextCurrent(nullptr, nullptr, nullptr))
        return nullptr;
    return context;
}

GLFrameBuffer* VirtualDeviceGL::FrameBuffer() {
    // With shared contexts each thread's context owns the frame buffer it draws through.
    GLContext* context = mUseSharedContexts ? ThreadContext() : mMainContext;
    return context ? context->FrameBuffer() : nullptr;
}

// ---- Bookkeeping

ASamplerState* VirtualDeviceGL::SamplerState(EShaderType stage, int slot) const {
    const int row = _SDeviceStateSettings::StageRow(stage);
    if (row < 0 || slot < 0 || slot >= _SDeviceStateSettings::kSamplerSlots) return nullptr;
    return mSettings.mSamplers[row][slot];
}


ASamplerState** VirtualDeviceGL::SamplerStates(EShaderType stage) {
    const int row = _SDeviceStateSettings::StageRow(stage);
    return row < 0 ? nullptr : mSettings.mSamplers[row];
}

IBaseRaster* VirtualDeviceGL::Texture(EShaderType stage, int slot) const {
    const int row = _SDeviceStateSettings::StageRow(stage);
    if (row < 0 || slot < 0 || slot >= _SDeviceStateSettings::kTextureSlots) return nullptr;
    return mSettings.mTextures[row][slot];
}

IBaseRaster** VirtualDeviceGL::Textures(EShaderType stage) {
    const int row = _SDeviceStateSettings::StageRow(stage);
    return row < 0 ? nullptr : mSettings.mTextures[row];
}

int VirtualDeviceGL::MaxTextureUsed(EShaderType stage) const {
    const int counter = _SDeviceStateSettings::StageCounter(stage);
    return counter < 0 ? 0 : mSettings.mMaxTextureUsed[counter];
}

AVertexBuffer* VirtualDeviceGL::VertexStream(int slot) const {
    return slot >= 0 && slot < _SDeviceStateSettings::kStreamSlots ? mSettings.mVertexStreams[slot] : nullptr;
}


}  // namespace VRX::Devices
