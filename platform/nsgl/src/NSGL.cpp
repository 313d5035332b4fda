#include "nsgl/NSGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace nsgl {

namespace {

EGLDisplay OpenDisplay() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) return EGL_NO_DISPLAY;
    if (!eglBindAPI(EGL_OPENGL_API)) return EGL_NO_DISPLAY;
    return display;
}

// Opened once, never terminated. The client API is kept per thread by EGL:
// every thread that reaches the display binds OpenGL first.
EGLDisplay Display() {
    static EGLDisplay display = OpenDisplay();
    thread_local bool bound = false;
    if (!bound && display != EGL_NO_DISPLAY) bound = eglBindAPI(EGL_OPENGL_API) == EGL_TRUE;
    return display;
}

thread_local NSOpenGLContext* tCurrent = nullptr;

// Every live context: a thread whose current context was destroyed elsewhere
// must not reach it through its record.
std::mutex& LiveMutex() {
    static std::mutex mutex;
    return mutex;
}
std::set<const NSOpenGLContext*>& Live() {
    static std::set<const NSOpenGLContext*> live;
    return live;
}

EGLint ConfigValue(EGLConfig config, EGLint attribute) {
    EGLint value = 0;
    if (!config || !eglGetConfigAttrib(Display(), config, attribute, &value)) return 0;
    return value;
}

std::uint64_t PhysicalMemory() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0) return 1ull << 30;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* text = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (text && std::strcmp(reinterpret_cast<const char*>(text), name) == 0) return true;
    }
    return false;
}

}  // namespace

struct CGLRendererInfo {
    int count = 1;
    std::uint64_t memory = 0;
};

bool DisplayAvailable() { return Display() != EGL_NO_DISPLAY; }

// ---- Views

NSView* NSView::Create(int width, int height) { return new NSView(width, height); }

NSView::~NSView() {
    if (mSurface) eglDestroySurface(Display(), static_cast<EGLSurface>(mSurface));
}

void NSView::retain() { mRefs.fetch_add(1); }

void NSView::release() {
    if (mRefs.fetch_sub(1) == 1) delete this;
}

bool NSView::canDraw() const { return mWidth > 0 && mHeight > 0 && DisplayAvailable(); }

void* NSView::SurfaceFor(void* config) {
    if (!canDraw() || !config) return nullptr;
    if (mSurface && mSurfaceConfig == config) return mSurface;
    if (mSurface) {
        // A surface current on some context stays alive until it is released there.
        eglDestroySurface(Display(), static_cast<EGLSurface>(mSurface));
        mSurface = nullptr;
    }
    const EGLint attributes[] = {EGL_WIDTH, mWidth, EGL_HEIGHT, mHeight, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(Display(), static_cast<EGLConfig>(config), attributes);
    if (surface == EGL_NO_SURFACE) return nullptr;
    mSurface = surface;
    mSurfaceConfig = config;
    return mSurface;
}

bool NSView::ReadPixels(void* data, std::size_t size) const {
    if (!data || size < static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight) * 4u) return false;
    NSOpenGLContext* current = NSOpenGLContext::currentContext();
    if (!current || current->view() != this) return false;
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, data);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    return glGetError() == GL_NO_ERROR;
}

// ---- Pixel formats

NSOpenGLPixelFormat* NSOpenGLPixelFormat::initWithAttributes(const std::uint32_t* attributes) {
    if (!attributes || !DisplayAvailable()) return nullptr;
    EGLint colour = 0;
    EGLint alpha = 0;
    EGLint depth = 0;
    EGLint stencil = 0;
    EGLint samples = 0;
    for (const std::uint32_t* word = attributes; *word; ++word) {
        switch (*word) {
            case NSOpenGLPFADoubleBuffer: break;
            case NSOpenGLPFAStereo:
                // EGL offers no stereo configs; a following value word belongs to it.
                return nullptr;
            case NSOpenGLPFAColorSize: colour = static_cast<EGLint>(*++word); break;
            case NSOpenGLPFAAlphaSize: alpha = static_cast<EGLint>(*++word); break;
            case NSOpenGLPFADepthSize: depth = static_cast<EGLint>(*++word); break;
            case NSOpenGLPFAStencilSize: stencil = static_cast<EGLint>(*++word); break;
            case NSOpenGLPFASamples: samples = static_cast<EGLint>(*++word); break;
            case NSOpenGLPFARendererID: {
                // The software renderer is the one renderer offered here.
                const std::uint32_t id = *++word;
                if (id != kCGLRendererGenericFloatID) return nullptr;
                break;
            }
            case NSOpenGLPFAAccelerated: break;  // llvmpipe counts as the accelerated renderer
            case NSOpenGLPFAOpenGLProfile: {
                const std::uint32_t profile = *++word;
                if (profile != NSOpenGLProfileVersion3_2Core) return nullptr;
                break;
            }
            default: return nullptr;  // an attribute this layer does not know
        }
    }
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_BUFFER_SIZE, colour, EGL_ALPHA_SIZE, alpha, EGL_DEPTH_SIZE, depth,
                             EGL_STENCIL_SIZE, stencil, EGL_SAMPLES, samples, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    if (!eglChooseConfig(Display(), wanted, &config, 1, &found) || found < 1) return nullptr;
    auto* format = new NSOpenGLPixelFormat();
    format->mConfig = config;
    // Pbuffers have one colour buffer: a double-buffered request is met by
    // presenting with a flush.
    format->mDoubleBuffer = 0;
    return format;
}

void NSOpenGLPixelFormat::retain() { mRefs.fetch_add(1); }

void NSOpenGLPixelFormat::release() {
    if (mRefs.fetch_sub(1) == 1) delete this;
}

void NSOpenGLPixelFormat::getValues(int* value, std::uint32_t attribute, int) const {
    if (!value) return;
    switch (attribute) {
        case NSOpenGLPFAColorSize: *value = ConfigValue(mConfig, EGL_BUFFER_SIZE); break;
        case NSOpenGLPFAAlphaSize: *value = ConfigValue(mConfig, EGL_ALPHA_SIZE); break;
        case NSOpenGLPFADepthSize: *value = ConfigValue(mConfig, EGL_DEPTH_SIZE); break;
        case NSOpenGLPFAStencilSize: *value = ConfigValue(mConfig, EGL_STENCIL_SIZE); break;
        case NSOpenGLPFASamples: *value = ConfigValue(mConfig, EGL_SAMPLES); break;
        case NSOpenGLPFADoubleBuffer: *value = mDoubleBuffer; break;
        case NSOpenGLPFAStereo: *value = 0; break;
        default: *value = 0; break;
    }
}

// ---- Contexts

NSOpenGLContext* NSOpenGLContext::initWithFormat(NSOpenGLPixelFormat* format, NSOpenGLContext* share) {
    if (!format || !DisplayAvailable()) return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 2,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext shared = share ? static_cast<EGLContext>(share->mContext) : EGL_NO_CONTEXT;
    EGLContext context =
        eglCreateContext(Display(), static_cast<EGLConfig>(format->Config()), shared, attributes);
    if (context == EGL_NO_CONTEXT) return nullptr;
    auto* result = new NSOpenGLContext();
    {
        std::lock_guard lock(LiveMutex());
        Live().insert(result);
    }
    result->mContext = context;
    result->mFormat = format;
    format->retain();
    return result;
}

NSOpenGLContext::~NSOpenGLContext() {
    {
        std::lock_guard lock(LiveMutex());
        Live().erase(this);
    }
    if (tCurrent == this) clearCurrentContext();
    if (mContext) eglDestroyContext(Display(), static_cast<EGLContext>(mContext));
    if (mView) mView->release();
    if (mFormat) mFormat->release();
}

NSOpenGLContext* NSOpenGLContext::currentContext() {
    if (!tCurrent) return nullptr;
    Display();
    {
        std::lock_guard lock(LiveMutex());
        if (!Live().count(tCurrent)) tCurrent = nullptr;
    }
    // A context made current outside this layer is not one of ours.
    if (tCurrent && eglGetCurrentContext() != static_cast<EGLContext>(tCurrent->mContext)) tCurrent = nullptr;
    return tCurrent;
}

void NSOpenGLContext::clearCurrentContext() {
    if (DisplayAvailable()) eglMakeCurrent(Display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    tCurrent = nullptr;
}

void NSOpenGLContext::retain() { mRefs.fetch_add(1); }

void NSOpenGLContext::release() {
    if (mRefs.fetch_sub(1) == 1) delete this;
}

bool NSOpenGLContext::Bind() {
    EGLSurface surface = EGL_NO_SURFACE;
    if (mView) surface = static_cast<EGLSurface>(mView->SurfaceFor(mFormat->Config()));
    return eglMakeCurrent(Display(), surface, surface, static_cast<EGLContext>(mContext)) == EGL_TRUE;
}

bool NSOpenGLContext::makeCurrentContext() {
    if (!Bind()) return false;
    tCurrent = this;
    return true;
}

void NSOpenGLContext::setView(NSView* view) {
    if (view == mView) return;
    if (view) view->retain();
    NSView* old = mView;
    mView = view;
    if (tCurrent == this) Bind();
    if (old) old->release();
}

void NSOpenGLContext::clearDrawable() { setView(nullptr); }

void NSOpenGLContext::update() {
    if (tCurrent == this) Bind();
}

void NSOpenGLContext::flushBuffer() {
    if (mView && mView->mSurface) eglSwapBuffers(Display(), static_cast<EGLSurface>(mView->mSurface));
    else glFlush();
}

// ---- CGL

CGLPixelFormatObj CGLGetPixelFormat(CGLContextObj context) { return context ? context->PixelFormat() : nullptr; }

int CGLDescribePixelFormat(CGLPixelFormatObj format, int screen, std::uint32_t attribute, int* value) {
    if (!format) return kCGLBadPixelFormat;
    if (!value) return kCGLBadAttribute;
    format->getValues(value, attribute, screen);
    return kCGLNoError;
}

int CGLEnable(CGLContextObj context, int capability) {
    if (!context) return kCGLBadContext;
    if (capability != kCGLCEMPEngine) return kCGLBadAttribute;
    context->mMultiThreaded = true;
    return kCGLNoError;
}

std::uint64_t RendererMemoryBytes() {
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        GLint kilobytes[4] = {0, 0, 0, 0};
        if (HasExtension("GL_NVX_gpu_memory_info")) {
            glGetIntegerv(0x9048 /* GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX */, kilobytes);
        } else if (HasExtension("GL_ATI_meminfo")) {
            glGetIntegerv(0x87FC /* GL_TEXTURE_FREE_MEMORY_ATI */, kilobytes);
        }
        while (glGetError() != GL_NO_ERROR) {
        }
        if (kilobytes[0] > 0) return static_cast<std::uint64_t>(kilobytes[0]) * 1024u;
    }
    return PhysicalMemory();
}

int CGLQueryRendererInfo(std::uint32_t displayMask, CGLRendererInfoObj* info, int* count) {
    if (!info || !count) return kCGLBadAttribute;
    if (displayMask == 0 || !DisplayAvailable()) return kCGLBadDisplay;
    auto* result = new CGLRendererInfo();
    result->memory = RendererMemoryBytes();
    *info = result;
    *count = result->count;
    return kCGLNoError;
}

int CGLDescribeRenderer(CGLRendererInfoObj info, int renderer, int property, int* value) {
    if (!info) return kCGLBadRendererInfo;
    if (!value || renderer < 0 || renderer >= info->count) return kCGLBadAttribute;
    if (property == kCGLRPRendererCount) {
        *value = info->count;
        return kCGLNoError;
    }
    if (property == kCGLRPVideoMemoryMegabytes) {
        const std::uint64_t megabytes = info->memory >> 20;
        *value = megabytes > 0x7fffffffull ? 0x7fffffff : static_cast<int>(megabytes > 0 ? megabytes : 1);
        return kCGLNoError;
    }
    return kCGLBadProperty;
}

int CGLDestroyRendererInfo(CGLRendererInfoObj info) {
    delete info;
    return kCGLNoError;
}

}  // namespace nsgl
