#include "vrx/gl/GLCoreProfile/SwapChainGL.h"

#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/gl/GLCoreProfile/MappableRasterGL.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using VRX::Objects::ObjModel;

namespace {

template <class T>
void ReleaseField(T*& field) {
    if (field) field->ReleaseRef();
    field = nullptr;
}

unsigned long BufferBytes(const GLRenderBuffer* buffer) {
    if (!buffer) return 0;
    return static_cast<unsigned long>(buffer->Width()) * buffer->Height() * GLTexture::sysDataSize(buffer->Format()) *
           static_cast<unsigned long>(buffer->SampleCount() > 1 ? buffer->SampleCount() : 1);
}

}  // namespace

// ---- Mono

SwapChainGL::SwapChainGL(AVirtualDevice* device, const ACreationParameters* parameters) : ASwapChain(device) {
    mFormat = VRX::Objects::EFORMAT_UNKNOWN;
    mMultiSampleType = 1;
    mMultiSampleQuality = 0;
    mWidth = mHeight = 0;
    mDepth = 1;
    mFlags |= kShareable;
    mFlagByte = kResident;
    if (device && parameters)
        mCreationParameters = static_cast<ACreationParameters*>(parameters->Clone());
}

SwapChainGL::~SwapChainGL() {
    SwapChainGL::DisposeResource();
    ReleaseField(mBackBuffer);
    ReleaseField(mDrawable);
    delete mCreationParameters;
}

bool SwapChainGL::OnDeviceLost() {
    DisposeResource();
    return true;
}

bool SwapChainGL::OnDeviceDispose() {
    DisposeResource();
    return true;
}

void SwapChainGL::ReleaseBuffer(GLRenderBuffer*& buffer) {
    if (!buffer) return;
    ObjModel::mMemoryMonitor.ReduceFromDeviceMemory(BufferBytes(buffer));
    ReleaseField(buffer);
}

GLRenderBuffer* SwapChainGL::MakeBackBuffer() {
    auto* device = dynamic_cast<VirtualDeviceGL*>(mDevice);
    if (!device || !device->MainContext()) return nullptr;
    const _GLRasterFormat raster = TextureGL::rasterFormatToGL(mFormat, true);
    auto* buffer = new GLRenderBuffer(device->MainContext(), raster, static_cast<std::uint32_t>(mWidth),
                                      static_cast<std::uint32_t>(mHeight), mMultiSampleType, true);
    buffer->AddRef();
    return buffer;
}

bool SwapChainGL::OnDeviceRestored() {
    if (!mDevice || !mCreationParameters) return false;
    DisposeResource();
    mDrawable = GLDrawable::CreateDrawable(mCreationParameters);
    if (!mDrawable) return false;
    mDrawable->AddRef();
    mWidth = mCreationParameters->mCount1;
    mHeight = mCreationParameters->mCount2;
    mFormat = mCreationParameters->mBackBufferFormat;
    mMultiSampleType = mCreationParameters->mMultiSampleCount;
    mMultiSampleQuality = mCreationParameters->mMultiSampleQuality;
    mBackBuffer = MakeBackBuffer();
    if (!mBackBuffer || mBackBuffer->Name() == 0) {
        ReleaseField(mDrawable);
        ReleaseField(mBackBuffer);
        return false;
    }
    State(3);
    mFlags = (mFlags & kShareable) | 0x900;
    Resident(true);
    ObjModel::mMemoryMonitor.AddToDeviceMemory(BufferBytes(mBackBuffer));
    return true;
}

bool SwapChainGL::Initialize(void*, int) { return OnDeviceRestored(); }

bool SwapChainGL::DisposeResource() {
    if (!Resident()) return true;
    State(kResourceStateDisposing);
    ReleaseField(mDrawable);
    ReleaseBuffer(mBackBuffer);
    State(0);
    return true;
}

bool SwapChainGL::Resize(int width, int height) {
    if (!mCreationParameters) return false;
    if (width == mWidth && height == mHeight && mBackBuffer) return true;
    mCreationParameters->mCount1 = width;
    mCreationParameters->mCount2 = height;
    return OnDeviceRestored();
}

void SwapChainGL::SetDeviceObjects(void*, void*) { Sys::Error(L"Not supported in GL"); }

void* SwapChainGL::DeviceObject(bool, bool, bool) { return Activate() ? mBackBuffer : nullptr; }

bool SwapChainGL::RestorePair(GLRenderBuffer*& right) {
    if (!SwapChainGL::OnDeviceRestored()) return false;
    // Both back buffers must have a GL name, as the mono form checks its one.
    right = MakeBackBuffer();
    if (!right || right->Name() == 0) {
        ReleaseField(right);
        SwapChainGL::DisposeResource();
        return false;
    }
    ObjModel::mMemoryMonitor.AddToDeviceMemory(BufferBytes(right));
    return true;
}

AMappableRaster* SwapChainGL::MapBuffer(GLRenderBuffer* buffer) {
    auto* device = dynamic_cast<VirtualDeviceGL*>(mDevice);
    if (!buffer || !device) return nullptr;
    return new MappableRasterGL(device->MainContext(), nullptr, 0, buffer, eBitmapSwapChain);
}

AMappableRaster* SwapChainGL::MappableSurface(int index) {
    if (index != 0 || !Activate()) return nullptr;
    return MapBuffer(mBackBuffer);
}

void SwapChainGL::BindSelf(SavedTargets& saved) {
    AVirtualDevice* device = mDevice;
    const int count = device->TargetCount();
    for (int i = 0; i < count; ++i)
        if (device->Target(i) == this) return;
    saved.saved = true;
    saved.count = count < 8 ? count : 8;
    for (int i = 0; i < saved.count; ++i) {
        saved.targets[i] = device->Target(i);
        if (saved.targets[i]) saved.targets[i]->AddRef();
    }
    saved.depth = device->ZBuffer();
    if (saved.depth) saved.depth->AddRef();
    ATarget* self = this;
    device->SetTargets(1, &self, nullptr, false, true);
}

void SwapChainGL::RestoreTargets(SavedTargets& saved) {
    if (saved.saved && saved.count > 0) mDevice->SetTargets(saved.count, saved.targets, saved.depth, false, true);
    for (int i = 0; i < saved.count; ++i)
        if (saved.targets[i]) saved.targets[i]->ReleaseRef();
    if (saved.depth) saved.depth->ReleaseRef();
    saved = SavedTargets{};
}

int SwapChainGL::PresentFrame() {
    auto* device = dynamic_cast<VirtualDeviceGL*>(mDevice);
    if (!device || !mBackBuffer || !mDrawable) return kNotPresented;
    SavedTargets saved;
    BindSelf(saved);
    GLFrameBuffer* frame = device->FrameBuffer();
    bool swapped = false;
    if (frame) {
        frame->Bind();
        swapped = frame->SwapBuffers(mBackBuffer, mDrawable);
    }
    RestoreTargets(saved);
    return swapped ? kPresented : kNotPresented;
}

// ---- Stereo

SwapChainStereoGL::SwapChainStereoGL(AVirtualDevice* device, const ACreationParameters* parameters)
    : SwapChainGL(device, parameters) {}

SwapChainStereoGL::~SwapChainStereoGL() {
    SwapChainStereoGL::DisposeResource();
    if (mStereoContext) {
        GLContext* previous = GLContext::GetCurrentContext();
        if (mStereoFrameBuffer && mStereoContext->MakeContextCurrent(nullptr, nullptr, nullptr))
            ReleaseField(mStereoFrameBuffer);
        if (previous && previous != mStereoContext)
            previous->MakeContextCurrent(previous->CurrentDrawable(), nullptr, nullptr);
    }
    ReleaseField(mStereoFrameBuffer);
    ReleaseField(mStereoContext);
    ReleaseField(mBackBufferRight);
}

bool SwapChainStereoGL::OnDeviceRestored() { return RestorePair(mBackBufferRight); }

bool SwapChainStereoGL::DisposeResource() {
    if (!Resident()) return true;
    SwapChainGL::DisposeResource();
    ReleaseBuffer(mBackBufferRight);
    return true;
}

bool SwapChainStereoGL::Initialize(void*, int) {
    if (!OnDeviceRestored()) return false;
    auto* device = dynamic_cast<VirtualDeviceGL*>(mDevice);
    bool ok = false;
    if (device && mCreationParameters) {
        mStereoContext = GLContext::CreateContext(device, mCreationParameters);
        if (mStereoContext) {
            mStereoContext->AddRef();
            if (mStereoContext->InitializePixelFormat(mCreationParameters, true)) {
                ok = mCreationParameters->mImplementation
                         ? mStereoContext->SetExternalHWContext(mCreationParameters->mImplementation)
                         : mStereoContext->CreateHWContext(mCreationParameters, device->MainContext());
            }
        }
        if (ok) {
            GLContext* previous = GLContext::GetCurrentContext();
            ok = mStereoContext->MakeContextCurrent(nullptr, nullptr, nullptr);
            if (ok) mStereoContext->Init();
            if (previous) previous->MakeContextCurrent(previous->CurrentDrawable(), nullptr, nullptr);
        }
    }
    if (!ok) {
        ReleaseField(mStereoContext);
        DisposeResource();
        return false;
    }
    mActiveEye = 1;
    return true;
}

AMappableRaster* SwapChainStereoGL::MappableSurface(int index) {
    if (index != 0) return nullptr;
    if (mActiveEye == 2) return MapBuffer(mBackBufferRight);
    if (mActiveEye == 0 || mActiveEye == 1) return MapBuffer(mBackBuffer);
    return nullptr;
}

int SwapChainStereoGL::PresentFrame() {
    if (!mStereoContext || !mBackBuffer || !mDrawable) return kNotPresented;
    GLContext* previous = GLContext::GetCurrentContext();
    GLDrawable* previousDrawable = previous ? previous->CurrentDrawable() : nullptr;
    if (!mStereoContext->MakeContextCurrent(mDrawable, nullptr, nullptr)) return kNotPresented;
    if (!mStereoFrameBuffer) {
        mStereoFrameBuffer = new GLFrameBuffer(mStereoContext);
        mStereoFrameBuffer->AddRef();
    }
    mStereoFrameBuffer->Bind();
    bool swapped = false;
    if (mActiveEye != 0 && mBackBufferRight) {
        GLFrameBufferAttachment both[2] = {{mBackBuffer, 0}, {mBackBufferRight, 0}};
        mStereoFrameBuffer->AttachColors(2, both);
        swapped = mStereoFrameBuffer->SwapBuffers(mBackBuffer, mBackBufferRight, mDrawable);
    } else {
        GLFrameBufferAttachment left[1] = {{mBackBuffer, 0}};
        mStereoFrameBuffer->AttachColors(1, left);
        swapped = mStereoFrameBuffer->SwapBuffers(mBackBuffer, nullptr, mDrawable);
    }
    GLFrameBufferAttachment none[2] = {};
    mStereoFrameBuffer->AttachColors(2, none);
    mStereoFrameBuffer->Unbind();
    if (previous) previous->MakeContextCurrent(previousDrawable, nullptr, nullptr);
    return swapped ? kPresented : kNotPresented;
}

// ---- VR

VRSwapChainGL::VRSwapChainGL(AVirtualDevice* device, const ACreationParameters* parameters)
    : SwapChainGL(device, parameters) {}

VRSwapChainGL::~VRSwapChainGL() {
    VRSwapChainGL::DisposeResource();
    ReleaseEyeObjects();
    ReleaseField(mBackBufferRight);
}

void VRSwapChainGL::ReleaseEyeObjects() {
    ReleaseField(mEyeTextureLeft);
    ReleaseField(mEyeTextureRight);
    ReleaseField(mEyeFrameBuffer);
    ReleaseField(mEyeSampler);
}

bool VRSwapChainGL::OnDeviceRestored() { return RestorePair(mBackBufferRight); }

bool VRSwapChainGL::DisposeResource() {
    if (Resident()) SwapChainGL::DisposeResource();
    State(kResourceStateDisposing);
    ReleaseBuffer(mBackBufferRight);
    ReleaseEyeObjects();
    State(0);
    return true;
}

bool VRSwapChainGL::Initialize(void*, int) {
    if (!OnDeviceRestored()) return false;
    mActiveEye = 1;
    return true;
}

GLRenderBuffer* VRSwapChainGL::BackBuffer() const { return mActiveEye == 2 ? mBackBufferRight : mBackBuffer; }

void* VRSwapChainGL::DeviceObject(bool, bool, bool) {
    if (mActiveEye > 2 || !Activate()) return nullptr;
    return BackBuffer();
}

AMappableRaster* VRSwapChainGL::MappableSurface(int index) {
    if (index != 0 || !Activate()) return nullptr;
    if (mActiveEye == 2) return MapBuffer(mBackBufferRight);
    if (mActiveEye == 0 || mActiveEye == 1) return MapBuffer(mBackBuffer);
    return nullptr;
}

int VRSwapChainGL::PresentFrame() {
    auto* device = dynamic_cast<VirtualDeviceGL*>(mDevice);
    GLContext* current = GLContext::GetCurrentContext();
    if (!device || !current || !mBackBuffer || !mBackBufferRight || !mDrawable) return kNotPresented;
    SavedTargets saved;
    BindSelf(saved);
    if (!mEyeFrameBuffer) {
        mEyeFrameBuffer = new GLFrameBuffer(current);
        mEyeFrameBuffer->AddRef();
    }
    mEyeFrameBuffer->Bind();
    if (!mEyeSampler) {
        mEyeSampler = new ASamplerState(device);
        mEyeSampler->AddRef();
    }
    const _GLRasterFormat raster = TextureGL::rasterFormatToGL(mFormat, true);
    for (GLTexture2D** eye : {&mEyeTextureLeft, &mEyeTextureRight}) {
        if (*eye) continue;
        const bool multi = mMultiSampleType > 1;
        auto* texture = new GLTexture2D(current, multi ? EGLTexture2DMultisample : EGLTexture2D, raster,
                                        static_cast<std::uint32_t>(mWidth), static_cast<std::uint32_t>(mHeight), 1,
                                        static_cast<std::uint32_t>(multi ? mMultiSampleType : 1));
        texture->AddRef();
        texture->Bind();
        texture->load(nullptr, kRasterOwnFormat, 0);
        texture->ApplySamplerState(*mEyeSampler, false);
        *eye = texture;
    }
    mEyeFrameBuffer->Bind();
    GLFrameBufferAttachment eyes[2] = {{mEyeTextureLeft, 0}, {mEyeTextureRight, 0}};
    mEyeFrameBuffer->AttachColors(2, eyes);
    GLFrameBuffer* frame = device->FrameBuffer();
    int result = kNotPresented;
    if (frame) {
        frame->Bind();
        GLFrameBufferAttachment buffers[2] = {{mBackBuffer, 0}, {mBackBufferRight, 0}};
        frame->AttachColors(2, buffers);
        if (frame->BlitToVRTextures(mEyeFrameBuffer)) {
            AVRGraphics* vr = device->VRGraphics();
            if (vr && vr->SubmitFrame(mEyeTextureLeft->Name(), mEyeTextureRight->Name())) {
                vr->Synchronize(1);
                result = kPresented;
            } else {
                result = kRefusedByVR;
            }
        }
        const int eye = mActiveEye;
        mActiveEye = 0;
        if (!frame->SwapVRBuffers(mDrawable)) result = kNotPresented;
        mActiveEye = eye;
    }
    glFlush();
    glFinish();
    RestoreTargets(saved);
    return result;
}

}  // namespace VRX::Devices
