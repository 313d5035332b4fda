#include "vrx/gl/GLCoreProfile/TargetGL.h"

#include <algorithm>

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

void Release(GLTexture2D*& texture) {
    if (texture) texture->ReleaseRef();
    texture = nullptr;
}

}  // namespace

TargetGL::TargetGL(AVirtualDevice* device, int width, int height, EFormat format, EMultiSampleType samples,
                   int quality)
    : ATarget(device), mIsDepthFormat(format >= 1 && format <= 3) {
    mWidth = width;
    mHeight = height;
    mDepth = 1;
    mFormat = format;
    mMultiSampleType = samples;
    mMultiSampleQuality = quality;
    mFlags |= kShareable;
}

TargetGL::~TargetGL() {
    DisposeResource();
    ReleaseAttachments();
    Release(mTexture);
    Release(mMultisampleTexture);
    Release(mResolveTexture);
}

bool TargetGL::OnDeviceLost() {
    DisposeResource();
    return true;
}

bool TargetGL::OnDeviceDispose() {
    DisposeResource();
    return true;
}

bool TargetGL::OnDeviceRestored() {
    auto* device = dynamic_cast<VirtualDeviceGL*>(mDevice);
    if (!device || !device->MakeThreadContextCurrent()) return false;
    GLContext* main = device->MainContext();
    DisposeResource();
    const _GLRasterFormat raster = TextureGL::rasterFormatToGL(mFormat, true);
    if (raster == kRasterUnsupported || mWidth < 1 || mHeight < 1) return false;
    auto* single = new GLTexture2D(main, EGLTexture2D, raster, static_cast<std::uint32_t>(mWidth),
                                   static_cast<std::uint32_t>(mHeight), 1, 1);
    single->AddRef();
    single->Bind();
    if (!single->load(nullptr, kRasterOwnFormat, 0)) {
        single->ReleaseRef();
        return false;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mMultiSampleType <= 1) {
        mTexture = single;
    } else {
        auto* multi = new GLTexture2D(main, EGLTexture2DMultisample, raster, static_cast<std::uint32_t>(mWidth),
                                      static_cast<std::uint32_t>(mHeight), 1,
                                      static_cast<std::uint32_t>(mMultiSampleType));
        multi->AddRef();
        multi->Bind();
        if (!multi->load(nullptr, kRasterOwnFormat, 0) || multi->Name() == 0) {
            multi->ReleaseRef();
            single->ReleaseRef();
            return false;
        }
        mMultisampleTexture = multi;
        mResolveTexture = single;
    }
    State(3);
    Resident(true);
    mCounted = static_cast<unsigned long>(SizeInMemory(2));
    ObjModel::mMemoryMonitor.AddToDeviceMemory(mCounted);
    return true;
}

bool TargetGL::DisposeResource() {
    if (!Resident()) return true;
    State(kResourceStateDisposing);
    // Only what this target added is taken away again: a sub-target over a
    // texture's object never counted it.
    if (mCounted) ObjModel::mMemoryMonitor.ReduceFromDeviceMemory(mCounted);
    mCounted = 0;
    Release(mTexture);
    Release(mMultisampleTexture);
    Release(mResolveTexture);
    State(0);
    return true;
}

int TargetGL::SizeInMemory(EMemoryScope scope) const {
    if (scope < 0 || scope >= 4) return ATarget::SizeInMemory(scope);
    if (scope == 1 || scope == 3) return 0;
    if (scope == 2 && !mTexture && !mMultisampleTexture) return 0;
    // A multi-sample type of 0 counts as one sample.
    const long long samples = std::max<long long>(1, mMultiSampleType);
    const long long bytes = std::max(0, DeviceBytesPerTexel(mDevice, mFormat));
    const long long s = static_cast<long long>(std::max(0, mWidth)) * std::max(0, mHeight) * bytes * samples;
    const long long total = samples == 1 ? s : s + s / samples;
    return static_cast<int>(std::min<long long>(total, 0x7fffffffLL));
}

bool TargetGL::Initialize(void* object, int subResource) {
    mSubResource = subResource;
    if (!object) return OnDeviceRestored();
    auto* texture = static_cast<GLTexture2D*>(object);
    texture->AddRef();
    Release(mTexture);
    mTexture = texture;
    State(3);
    mIsSubTarget = true;
    mFlagByte = static_cast<unsigned char>(mFlagByte & ~kPageable);
    return true;
}

bool TargetGL::MarkInUse() {
    const bool wasClear = (State() & kResourceStateKeep) == 0;
    State(State() | kResourceStateKeep);
    return wasClear;
}

void TargetGL::ClearInUse(bool wasClear) {
    if (wasClear) State(State() & ~kResourceStateKeep);
}

GLTexture2D* TargetGL::TargetObject(bool asTexture, bool noResolve) {
    if (!Activate()) return nullptr;
    if (mIsSubTarget && asTexture) {
        Sys::Warning(L"Can't set a sub-target as a texture,please use parent texture of this sub-target");
        return nullptr;
    }
    if (mTexture) return mTexture;
    if (!mMultisampleTexture) return nullptr;
    if (!asTexture || noResolve) return mMultisampleTexture;
    return ResolveRenderBuffer() ? mResolveTexture : nullptr;
}

bool TargetGL::ResolveRenderBuffer() {
    if (mTexture || !mMultisampleTexture || !mResolveTexture) return false;
    auto* device = dynamic_cast<VirtualDeviceGL*>(mDevice);
    GLFrameBuffer* frame = device ? device->FrameBuffer() : nullptr;
    if (!frame) return false;
    return frame->Blit(device->MainContext(), mMultisampleTexture, mResolveTexture, nullptr, nullptr, 0, 0, nullptr,
                       nullptr, 0, 0);
}

void* TargetGL::DeviceObject(bool asTexture, bool, bool noResolve) {
    if (!Activate()) return nullptr;
    const bool wasClear = MarkInUse();
    GLTexture2D* object = TargetObject(asTexture, noResolve);
    ClearInUse(wasClear);
    if (!object) return nullptr;
    mGLName = object->Name();
    return &mGLName;
}

AMappableRaster* TargetGL::MappableSurface(int index) {
    if (index != 0 || !Activate()) return nullptr;
    const bool wasClear = MarkInUse();
    auto* device = dynamic_cast<VirtualDeviceGL*>(mDevice);
    GLTexture2D* object = TargetObject(false, false);
    AMappableRaster* raster = nullptr;
    if (device && object)
        raster = new MappableRasterGL(device->MainContext(), nullptr, mSubResource, object, eBitmapTarget);
    ClearInUse(wasClear);
    return raster;
}

}  // namespace VRX::Devices
