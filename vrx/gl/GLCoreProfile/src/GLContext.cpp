#include "vrx/gl/GLCoreProfile/GLContext.h"

#include <cstring>

#include "nsgl/NSGL.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/GLObject.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using namespace nsgl;
using VRX::Objects::ObjModel;

const char* const extensionList[eExtCount] = {
    "GL_EXT_texture_compression_dxt1", "GL_ARB_vertex_buffer_object", "GL_ARB_explicit_attrib_location",
    "GL_ARB_instanced_arrays",         "GL_ARB_gpu_shader5",          "GL_ARB_tessellation_shader",
    "GL_ARB_ES2_compatibility",        "GL_ARB_multi_draw_indirect",  "GL_ARB_shader_draw_parameters",
};

VRX::Objects::_ArrayList<GLContext*, VRX::Objects::NoLifetime> GLContext::mContextList;
VRX::Objects::Threads::SpinMutex GLContext::mSpinMutex;

void GetGLExtensions(bool*& table) {
    delete[] table;
    table = new bool[eExtCount]();
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (!name) continue;
        for (int e = 0; e < eExtCount; ++e)
            if (std::strcmp(name, extensionList[e]) == 0) table[e] = true;
    }
}

const char* GetExtensionName(OGLExtension extension) {
    return extension >= 0 && extension < eExtCount ? extensionList[extension] : nullptr;
}

// ---- GLContext

GLContext::GLContext(VirtualDeviceGL* device) : mVD(device) {
    VRX::Objects::Threads::SpinLock lock(mSpinMutex);
    mContextList.Append(this);
}

GLContext::~GLContext() {
    {
        VRX::Objects::Threads::SpinLock lock(mSpinMutex);
        mContextList.Remove(this);
    }
    delete[] mExtensions;
    mExtensions = nullptr;
    // Outside the lock: releasing the parent may destroy it, and its destructor takes the lock.
    if (GLContext* shared = mSharedContext) {
        mSharedContext = nullptr;
        shared->ReleaseRef();
    }
    if (GLFrameBuffer* frameBuffer = mFrameBuffer) {
        mFrameBuffer = nullptr;
        frameBuffer->ReleaseRef();
    }
    CurrentDrawable(nullptr);
}

int GLContext::RegisteredCount() {
    VRX::Objects::Threads::SpinLock lock(mSpinMutex);
    return mContextList.Count();
}

GLContext* GLContext::CreateContext(VirtualDeviceGL* device, const ACreationParameters*) {
    return new _NSGLContext(device);
}

GLContext* GLContext::FindContext(void* nativeContext) {
    if (!nativeContext) return nullptr;
    VRX::Objects::Threads::SpinLock lock(mSpinMutex);
    for (int i = 0; i < mContextList.Count(); ++i)
        if (mContextList[i]->NativeContext() == nativeContext) return mContextList[i];
    return nullptr;
}

GLContext* GLContext::GetCurrentContext() { return FindContext(NSOpenGLContext::currentContext()); }

bool GLContext::ClearCurrentContext() {
    NSOpenGLContext::clearCurrentContext();
    return true;
}

bool GLContext::Init() {
    auto* frameBuffer = new GLFrameBuffer(this);
    frameBuffer->AddRef();
    if (mFrameBuffer) mFrameBuffer->ReleaseRef();
    mFrameBuffer = frameBuffer;
    GetGLExtensions(mExtensions);
    return true;
}

void GLContext::Clean() {
    if (GLFrameBuffer* frameBuffer = mFrameBuffer) {
        mFrameBuffer = nullptr;
        frameBuffer->ReleaseRef();
    }
}

void GLContext::SharedContext(GLContext* parent) {
    if (parent) parent->AddRef();
    if (mSharedContext) mSharedContext->ReleaseRef();
    mSharedContext = parent;
}

bool GLContext::IsSharedWith(const GLContext* other) const {
    if (!other) return false;
    const GLContext* mine = mSharedContext ? mSharedContext : this;
    const GLContext* theirs = other->mSharedContext ? other->mSharedContext : other;
    return mine == theirs;
}

void GLContext::BuildExtensionList() { GetGLExtensions(mExtensions); }

bool GLContext::GetBindingEnum(_GLObjectType kind, std::uint32_t* query) const {
    if (static_cast<unsigned>(kind) > 12u) {
        Sys::Error(L"Unknown GL object type");
        return false;
    }
    std::uint32_t value = 0;
    switch (kind) {
        case EGLTexture2D: value = GL_TEXTURE_BINDING_2D; break;
        case EGLTexture2DMultisample: value = GL_TEXTURE_BINDING_2D_MULTISAMPLE; break;
        case EGLTextureCube: value = GL_TEXTURE_BINDING_CUBE_MAP; break;
        case EGLVertexBuffer: value = GL_ARRAY_BUFFER_BINDING; break;
        case EGLIndexBuffer: value = GL_ELEMENT_ARRAY_BUFFER_BINDING; break;
        case EGLFrameBuffer: value = GL_FRAMEBUFFER_BINDING; break;
        case EGLRenderBuffer: value = GL_RENDERBUFFER_BINDING; break;
        case EGLVertexArray: value = GL_VERTEX_ARRAY_BINDING; break;
        case EGLIndirectBuffer:
            if (HasExtension(eExtMultiDrawIndirect)) value = GL_DRAW_INDIRECT_BUFFER_BINDING;
            break;
        default: break;
    }
    if (!value) return false;
    if (query) *query = value;
    return true;
}

void GLContext::RefreshObjectBinding(_GLObjectType kind) {
    if (static_cast<unsigned>(kind) > 12u) {
        Sys::Error(L"Unknown GL object type");
        return;
    }
    std::uint32_t query = 0;
    if (!GetBindingEnum(kind, &query)) return;
    GLint name = 0;
    glGetIntegerv(query, &name);
    mBound[kind] = static_cast<std::uint32_t>(name);
}

void GLContext::RefreshObjectBindings() {
    for (int kind = 0; kind < kObjectKinds; ++kind) RefreshObjectBinding(static_cast<_GLObjectType>(kind));
}

void GLContext::Unbind(_GLObjectType kind) {
    if (!mVD) ObjModel::Error(L"OpenGL state mismatch:", L"mVD!=NULL", L"GLContext", L"Unbind", 69);
    if (static_cast<unsigned>(kind) > 12u) {
        Sys::Error(L"Unknown GL object type");
        return;
    }
    if (kind == EGLVertexArray) {
        glBindVertexArray(0);
        mBound[kind] = 0;
        return;
    }
    const unsigned int target = GLObject::GetTargetEnum(kind);
    GLBindFunction bind = GLObject::GetBindFunction(kind);
    if (!target || !bind) return;
    bind(target, 0);
    mBound[kind] = 0;
}

void GLContext::DescribePixelFormat(const int values[7]) {
    if (values[0] == 16) {
        mRedBits = 5;
        mGreenBits = 6;
        mBlueBits = 5;
    } else if (values[0] == 32) {
        mRedBits = mGreenBits = mBlueBits = 8;
    }
    mColorBits = static_cast<unsigned char>(values[0]);
    mAlphaBits = static_cast<unsigned char>(values[1]);
    mDepthBits = static_cast<unsigned char>(values[2]);
    mStencilBits = static_cast<unsigned char>(values[3]);
    mDoubleBuffer = static_cast<unsigned char>(values[4]);
    mSampleCount = static_cast<unsigned char>(values[5]);
    mStereo = static_cast<unsigned char>(values[6]);
}

void GLContext::CurrentDrawable(GLDrawable* drawable) {
    if (drawable) drawable->AddRef();
    GLDrawable* old = mCurrentDrawable;
    mCurrentDrawable = drawable;
    if (old) old->ReleaseRef();
}

// ---- _NSGLContext

namespace {

constexpr std::uint32_t kDescribed[7] = {NSOpenGLPFAColorSize,    NSOpenGLPFAAlphaSize, NSOpenGLPFADepthSize,
                                          NSOpenGLPFAStencilSize,  NSOpenGLPFADoubleBuffer, NSOpenGLPFASamples,
                                          NSOpenGLPFAStereo};

}  // namespace

_NSGLContext::~_NSGLContext() {
    DeleteHWContext();
    ReleasePixelFormat();
}

int _NSGLContext::BuildAttributes(const ACreationParameters* parameters, bool stereo, std::uint32_t* words,
                                  int size) {
    std::uint32_t list[24];
    int n = 0;
    if (parameters && parameters->mDeviceType == kDeviceTypeSoftware) {
        list[n++] = NSOpenGLPFARendererID;
        list[n++] = kCGLRendererGenericFloatID;
    } else {
        list[n++] = NSOpenGLPFAAccelerated;
    }
    if (parameters && (parameters->mFlags & 0x10)) list[n++] = NSOpenGLPFADoubleBuffer;
    list[n++] = NSOpenGLPFAColorSize;
    list[n++] = 32;
    list[n++] = NSOpenGLPFAAlphaSize;
    list[n++] = 8;
    list[n++] = NSOpenGLPFADepthSize;
    list[n++] = 24;
    list[n++] = NSOpenGLPFAStencilSize;
    list[n++] = 8;
    if (stereo) {
        list[n++] = NSOpenGLPFAStereo;
        list[n++] = 1;
    }
    list[n++] = NSOpenGLPFAOpenGLProfile;
    list[n++] = NSOpenGLProfileVersion3_2Core;
    list[n++] = 0;
    if (!words || size < n) return n;
    std::memcpy(words, list, sizeof(std::uint32_t) * static_cast<std::size_t>(n));
    return n;
}

bool _NSGLContext::InitializePixelFormat(const ACreationParameters* parameters, bool stereo) {
    if (mPixelFormat || mContext) return false;
    int values[7] = {0, 0, 0, 0, 0, 0, 0};
    if (parameters && parameters->mImplementation) {
        auto* external = static_cast<NSOpenGLContext*>(parameters->mImplementation);
        CGLPixelFormatObj format = CGLGetPixelFormat(external->CGLContext());
        for (int i = 0; i < 7; ++i) CGLDescribePixelFormat(format, 0, kDescribed[i], &values[i]);
        DescribePixelFormat(values);
        return true;
    }
    std::uint32_t words[24];
    BuildAttributes(parameters, stereo, words, 24);
    mPixelFormat = NSOpenGLPixelFormat::initWithAttributes(words);
    if (mPixelFormat)
        for (int i = 0; i < 7; ++i) mPixelFormat->getValues(&values[i], kDescribed[i], 0);
    DescribePixelFormat(values);
    return mPixelFormat != nullptr;
}

bool _NSGLContext::CreateHWContext(const ACreationParameters* parameters, GLContext* shareWith) {
    auto* share = shareWith ? static_cast<NSOpenGLContext*>(shareWith->NativeContext()) : nullptr;
    NSOpenGLContext* context = NSOpenGLContext::initWithFormat(mPixelFormat, share);
    if (!context) return false;
    if (mContext && !mExternal) mContext->release();
    mContext = context;
    mExternal = false;
    if (parameters && (parameters->mFlags & 0x20)) CGLEnable(context->CGLContext(), kCGLCEMPEngine);
    if (shareWith) SharedContext(shareWith);
    return true;
}

bool _NSGLContext::SetExternalHWContext(void* context) {
    if (!DeleteHWContext()) return false;
    mContext = static_cast<NSOpenGLContext*>(context);
    mExternal = true;
    return true;
}

bool _NSGLContext::DeleteHWContext() {
    if (mContext && !mExternal) mContext->release();
    mContext = nullptr;
    return true;
}

bool _NSGLContext::ReleasePixelFormat() {
    if (mPixelFormat) mPixelFormat->release();
    mPixelFormat = nullptr;
    return true;
}

bool _NSGLContext::IsContextCurrent() const {
    return mContext && NSOpenGLContext::currentContext() == mContext;
}

bool _NSGLContext::MakeContextCurrent(GLDrawable* drawable, unsigned char* contextChanged,
                                      unsigned char* viewChanged) {
    if (!mContext) return false;
    // A context without device (a temporary one) has no viewport to keep.
    VRX::Objects::_Box2 viewport;
    if (mVD) viewport = mVD->Viewport();
    NSOpenGLContext* current = NSOpenGLContext::currentContext();
    auto* view = drawable ? static_cast<NSView*>(drawable->View()) : nullptr;
    NSView* ownView = mContext->view();
    const bool changed = current != mContext;
    const bool changedView = ownView != view;
    if (changed) {
        if (current && view && current->view() == view) current->clearDrawable();
        if (!mContext->makeCurrentContext()) return false;
    }
    if (view && view != ownView && view->canDraw()) {
        mContext->setView(view);
        CurrentDrawable(drawable);
    }
    mContext->update();
    if (contextChanged) *contextChanged = changed ? 1 : 0;
    if (viewChanged) *viewChanged = changedView ? 1 : 0;
    if (mVD) mVD->Viewport(&viewport);
    return true;
}

// ---- Drawables

GLDrawable* GLDrawable::CreateDrawable(const ACreationParameters* parameters) {
    if (!parameters || !parameters->mWindow) return nullptr;
    auto* drawable = new _NSGLDrawable();
    // The creation parameters carry no window size of their own: the view's is used.
    auto* view = static_cast<NSView*>(parameters->mWindow);
    drawable->Initialize(view, view->width(), view->height());
    return drawable;
}

_NSGLDrawable::~_NSGLDrawable() {
    if (mView) mView->release();
}

bool _NSGLDrawable::Initialize(void* view, int width, int height) {
    if (!view || mView) return false;
    mView = static_cast<NSView*>(view);
    mView->retain();
    mWidth = width;
    mHeight = height;
    return true;
}

void _NSGLDrawable::SwapBuffers(const GLContext* context) {
    if (!context) return;
    if (auto* native = static_cast<NSOpenGLContext*>(context->NativeContext())) native->flushBuffer();
}

// ---- GLStackedContext

GLStackedContext::GLStackedContext() {
    mContext = NSOpenGLContext::currentContext();
    if (!mContext) return;
    mContext->retain();
    mView = mContext->view();
    if (mView) mView->retain();
}

GLStackedContext::~GLStackedContext() { Restore(); }

void GLStackedContext::Restore() {
    if (!mContext) return;
    mContext->makeCurrentContext();
    if (mView && mView->canDraw()) mContext->setView(mView);
    if (mView) mView->release();
    mContext->release();
    mContext = nullptr;
    mView = nullptr;
}

}  // namespace VRX::Devices
