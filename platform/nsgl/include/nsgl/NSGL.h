#pragma once
// Thin stand-in for the NSOpenGL and CGL services the OpenGL device uses,
// backed by EGL on Mesa:
//
// - one EGL display per process on the surfaceless platform, opened on first
//   use and never terminated (terminating would unload the driver while
//   objects of it may still be referenced);
// - a pixel format is an EGL config chosen from a zero-terminated list of
//   NSOpenGLPFA words; contexts ask for OpenGL 3.2 core and share objects with
//   the context given at creation;
// - a view is a pbuffer of its size; without a view a context is current
//   surfaceless; the current context is kept per thread;
// - renderer information answers one renderer whose memory comes from the
//   driver when it tells it, else from the physical memory.
//
// Objects made by Create functions start with one reference; `release` gives
// it back and destroys the object with its last reference.

#include <cstddef>
#include <atomic>
#include <cstdint>

namespace nsgl {

// Pixel-format attribute words.
enum : std::uint32_t {
    NSOpenGLPFADoubleBuffer = 5,
    NSOpenGLPFAStereo = 6,
    NSOpenGLPFAColorSize = 8,
    NSOpenGLPFAAlphaSize = 11,
    NSOpenGLPFADepthSize = 12,
    NSOpenGLPFAStencilSize = 13,
    NSOpenGLPFASamples = 56,
    NSOpenGLPFARendererID = 70,
    NSOpenGLPFAAccelerated = 73,
    NSOpenGLPFAOpenGLProfile = 99,
    NSOpenGLProfileVersion3_2Core = 0x3200,
    kCGLRendererGenericFloatID = 0x20400,
};

// CGL values.
enum : int {
    kCGLNoError = 0,
    kCGLBadAttribute = 10000,
    kCGLBadProperty = 10001,
    kCGLBadPixelFormat = 10002,
    kCGLBadRendererInfo = 10003,
    kCGLBadContext = 10004,
    kCGLBadDisplay = 10007,
    kCGLCEMPEngine = 313,
    kCGLRPRendererCount = 128,
    kCGLRPVideoMemoryMegabytes = 131,
};

// True when the process's EGL display is open (opened on first call).
bool DisplayAvailable();

class NSOpenGLPixelFormat;
class NSOpenGLContext;

// A window surface stand-in: a pbuffer of a fixed size.
class NSView {
public:
    static NSView* Create(int width, int height);
    void retain();
    void release();
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    // False for an empty size or when the display is not available.
    bool canDraw() const;
    // Reads the view's pixels as RGBA bytes, bottom row first, into
    // `data` (width x height x 4 bytes). The view must be the current
    // context's view.
    bool ReadPixels(void* data, std::size_t size) const;

private:
    friend class NSOpenGLContext;
    NSView(int width, int height) : mWidth(width), mHeight(height) {}
    ~NSView();
    void* SurfaceFor(void* config);

    std::atomic<int> mRefs{1};
    int mWidth;
    int mHeight;
    void* mSurface = nullptr;
    void* mSurfaceConfig = nullptr;
};

class NSOpenGLPixelFormat {
public:
    // Null when no config meets the attributes (stereo always fails).
    static NSOpenGLPixelFormat* initWithAttributes(const std::uint32_t* attributes);
    void retain();
    void release();
    // Writes the value of one NSOpenGLPFA attribute; 0 for unknown words.
    void getValues(int* value, std::uint32_t attribute, int screen) const;
    void* Config() const { return mConfig; }

private:
    NSOpenGLPixelFormat() = default;
    ~NSOpenGLPixelFormat() = default;
    std::atomic<int> mRefs{1};
    void* mConfig = nullptr;
    int mDoubleBuffer = 0;
};

using CGLContextObj = NSOpenGLContext*;
using CGLPixelFormatObj = NSOpenGLPixelFormat*;
struct CGLRendererInfo;
using CGLRendererInfoObj = CGLRendererInfo*;

class NSOpenGLContext {
public:
    // Null when the context cannot be made.
    static NSOpenGLContext* initWithFormat(NSOpenGLPixelFormat* format, NSOpenGLContext* share);
    static NSOpenGLContext* currentContext();
    static void clearCurrentContext();
    void retain();
    void release();
    // False when EGL refuses (for example while current on another thread).
    bool makeCurrentContext();
    NSView* view() const { return mView; }
    // Not retained: the caller keeps the view alive while it is set.
    void setView(NSView* view);
    void clearDrawable();
    void update();
    void flushBuffer();
    CGLContextObj CGLContext() { return this; }
    NSOpenGLPixelFormat* PixelFormat() const { return mFormat; }
    bool MultiThreaded() const { return mMultiThreaded; }

private:
    friend int CGLEnable(CGLContextObj, int);
    NSOpenGLContext() = default;
    ~NSOpenGLContext();
    bool Bind();

    std::atomic<int> mRefs{1};
    void* mContext = nullptr;
    NSOpenGLPixelFormat* mFormat = nullptr;
    NSView* mView = nullptr;
    bool mMultiThreaded = false;
};

CGLPixelFormatObj CGLGetPixelFormat(CGLContextObj context);
int CGLDescribePixelFormat(CGLPixelFormatObj format, int screen, std::uint32_t attribute, int* value);
// The multithreaded engine is accepted and has no effect.
int CGLEnable(CGLContextObj context, int capability);
int CGLQueryRendererInfo(std::uint32_t displayMask, CGLRendererInfoObj* info, int* count);
int CGLDescribeRenderer(CGLRendererInfoObj info, int renderer, int property, int* value);
int CGLDestroyRendererInfo(CGLRendererInfoObj info);
// The renderer memory in bytes that CGLDescribeRenderer reports, never 0.
std::uint64_t RendererMemoryBytes();

}  // namespace nsgl
