#pragma once
// OpenGL contexts and drawables: the context wrapper with its shadow table of
// bound names, extension table, own frame buffer and share link; the native
// form over NSOpenGLContext; window drawables; and the saved-context guard.

#include <cstdint>

#include "vrx/devices/system/CreationParameters.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/Threads.h"

namespace nsgl {
class NSOpenGLContext;
class NSOpenGLPixelFormat;
class NSView;
}  // namespace nsgl

namespace VRX::Devices {

class VirtualDeviceGL;
class GLFrameBuffer;
class GLDrawable;
enum _GLObjectType : int;

enum OGLExtension : int {
    eExtTextureCompressionDXT1 = 0,
    eExtVertexBufferObject = 1,
    eExtExplicitAttribLocation = 2,
    eExtInstancedArrays = 3,
    eExtGpuShader5 = 4,
    eExtTessellationShader = 5,
    eExtES2Compatibility = 6,
    eExtMultiDrawIndirect = 7,
    eExtShaderDrawParameters = 8,
    eExtCount = 9,
};

extern const char* const extensionList[eExtCount];

// Frees a previous table and builds a new one from the current context.
void GetGLExtensions(bool*& table);
const char* GetExtensionName(OGLExtension extension);

class GLContext : public VRX::Objects::ARefCounted, public VRX::Objects::NetObjectCountImpl<GLContext> {
public:
    static constexpr int kObjectKinds = 13;

    explicit GLContext(VirtualDeviceGL* device);
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;
    ~GLContext() override;

    virtual int CurObjectCount() const { return NetObjectCount(); }
    virtual bool ReleasePixelFormat() = 0;
    virtual bool DeleteHWContext() = 0;
    virtual bool InitializePixelFormat(const ACreationParameters* parameters, bool stereo) = 0;
    virtual bool CreateHWContext(const ACreationParameters* parameters, GLContext* shareWith) = 0;
    virtual bool SetExternalHWContext(void* context) = 0;
    virtual bool Init();
    virtual void Clean();
    virtual bool MakeContextCurrent(GLDrawable* drawable, unsigned char* contextChanged,
                                    unsigned char* viewChanged) = 0;
    virtual bool IsContextCurrent() const = 0;

    static GLContext* CreateContext(VirtualDeviceGL* device, const ACreationParameters* parameters);
    static GLContext* GetCurrentContext();
    static GLContext* FindContext(void* nativeContext);
    static bool ClearCurrentContext();

    void SharedContext(GLContext* parent);
    GLContext* SharedContext() const { return mSharedContext; }
    bool IsSharedWith(const GLContext* other) const;
    void BuildExtensionList();
    bool HasExtension(OGLExtension extension) const { return mExtensions && mExtensions[extension]; }
    bool GetBindingEnum(_GLObjectType kind, std::uint32_t* query) const;
    void RefreshObjectBinding(_GLObjectType kind);
    void RefreshObjectBindings();
    void Unbind(_GLObjectType kind);

    // The shadow table of bound names.
    std::uint32_t BoundName(int kind) const { return kind >= 0 && kind < kObjectKinds ? mBound[kind] : 0; }
    void BoundName(int kind, std::uint32_t name) {
        if (kind >= 0 && kind < kObjectKinds) mBound[kind] = name;
    }

    VirtualDeviceGL* Device() const { return mVD; }
    GLFrameBuffer* FrameBuffer() const { return mFrameBuffer; }
    GLDrawable* CurrentDrawable() const { return mCurrentDrawable; }
    bool IsExternal() const { return mExternal; }
    virtual void* NativeContext() const = 0;

    // Pixel-format description.
    unsigned char RedBits() const { return mRedBits; }
    unsigned char GreenBits() const { return mGreenBits; }
    unsigned char BlueBits() const { return mBlueBits; }
    unsigned char AlphaBits() const { return mAlphaBits; }
    unsigned char ColorBits() const { return mColorBits; }
    unsigned char DepthBits() const { return mDepthBits; }
    unsigned char StencilBits() const { return mStencilBits; }
    unsigned char SampleCount() const { return mSampleCount; }
    bool DoubleBuffered() const { return mDoubleBuffer != 0; }
    bool Stereo() const { return mStereo != 0; }

    static int RegisteredCount();

protected:
    // Fills the description from the seven values read back (colour size,
    // alpha, depth, stencil, double buffer, samples, stereo).
    void DescribePixelFormat(const int values[7]);
    void CurrentDrawable(GLDrawable* drawable);

    std::uint32_t mBound[kObjectKinds] = {};
    unsigned char mRedBits = 0;
    unsigned char mGreenBits = 0;
    unsigned char mBlueBits = 0;
    unsigned char mAlphaBits = 0;
    unsigned char mColorBits = 0;
    unsigned char mDepthBits = 0;
    unsigned char mStencilBits = 0;
    unsigned char mSampleCount = 1;
    unsigned char mDoubleBuffer = 0;
    unsigned char mStereo = 0;
    bool mExternal = false;
    bool* mExtensions = nullptr;
    VirtualDeviceGL* mVD;
    GLDrawable* mCurrentDrawable = nullptr;
    GLFrameBuffer* mFrameBuffer = nullptr;
    GLContext* mSharedContext = nullptr;

    static VRX::Objects::_ArrayList<GLContext*, VRX::Objects::NoLifetime> mContextList;
    static VRX::Objects::Threads::SpinMutex mSpinMutex;
};

class _NSGLContext : public GLContext {
public:
    explicit _NSGLContext(VirtualDeviceGL* device) : GLContext(device) {}
    ~_NSGLContext() override;

    bool ReleasePixelFormat() override;
    bool DeleteHWContext() override;
    bool InitializePixelFormat(const ACreationParameters* parameters, bool stereo) override;
    bool CreateHWContext(const ACreationParameters* parameters, GLContext* shareWith) override;
    bool SetExternalHWContext(void* context) override;
    bool MakeContextCurrent(GLDrawable* drawable, unsigned char* contextChanged,
                            unsigned char* viewChanged) override;
    bool IsContextCurrent() const override;
    void* NativeContext() const override { return mContext; }
    nsgl::NSOpenGLPixelFormat* PixelFormat() const { return mPixelFormat; }

    // The attribute words InitializePixelFormat asks for (zero-terminated).
    static int BuildAttributes(const ACreationParameters* parameters, bool stereo, std::uint32_t* words, int size);

private:
    nsgl::NSOpenGLContext* mContext = nullptr;
    nsgl::NSOpenGLPixelFormat* mPixelFormat = nullptr;
};

class GLDrawable : public VRX::Objects::ARefCounted, public VRX::Objects::NetObjectCountImpl<GLDrawable> {
public:
    GLDrawable() = default;
    ~GLDrawable() override = default;
    virtual int CurObjectCount() const { return NetObjectCount(); }
    virtual int WindowWidth() const = 0;
    virtual int WindowHeight() const = 0;
    virtual void SwapBuffers(const GLContext* context) = 0;
    virtual void* View() const = 0;

    static GLDrawable* CreateDrawable(const ACreationParameters* parameters);
};

class _NSGLDrawable : public GLDrawable {
public:
    _NSGLDrawable() = default;
    ~_NSGLDrawable() override;
    bool Initialize(void* view, int width, int height);
    int WindowWidth() const override { return mWidth; }
    int WindowHeight() const override { return mHeight; }
    void SwapBuffers(const GLContext* context) override;
    void* View() const override { return mView; }

private:
    nsgl::NSView* mView = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};

// Saves the thread's current native context and its view; puts them back.
class GLStackedContext {
public:
    GLStackedContext();
    GLStackedContext(const GLStackedContext&) = delete;
    GLStackedContext& operator=(const GLStackedContext&) = delete;
    ~GLStackedContext();
    void Restore();

private:
    nsgl::NSOpenGLContext* mContext = nullptr;
    nsgl::NSView* mView = nullptr;
};

}  // namespace VRX::Devices
