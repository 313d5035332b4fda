#pragma once
// Shared fixture of the OpenGL device tests: a device created on a headless
// view (a pbuffer) with its main context current; skips when no EGL display
// can be opened.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nsgl/NSGL.h"
#include "vrx/devices/system/CreationParameters.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/ObjModel.h"

namespace gltest {

// Every pending GL error, bounded; the first one or GL_NO_ERROR.
inline GLenum DrainErrors() {
    GLenum first = GL_NO_ERROR;
    for (int i = 0; i < 64; ++i) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        if (first == GL_NO_ERROR) first = e;
    }
    return first;
}

// Records the object model's error and warning reports while it lives.
class RecordingErrors : public VRX::Objects::IErrorHandler {
public:
    RecordingErrors()
        : mPrevious(VRX::Objects::ObjModel::ErrorHandler()), mWarnings(VRX::Objects::ObjModel::WarningLogEnabled()) {
        VRX::Objects::ObjModel::ErrorHandler(this);
        VRX::Objects::ObjModel::WarningLogEnabled(true);
    }
    ~RecordingErrors() override {
        VRX::Objects::ObjModel::ErrorHandler(mPrevious);
        VRX::Objects::ObjModel::WarningLogEnabled(mWarnings);
    }
    void LogError(VRX::Objects::KString*, VRX::Objects::KString* message, VRX::Objects::KString* details,
                  VRX::Objects::KString*, const wchar_t*, int) override {
        messages.push_back(message ? message->ToChars() : L"");
        details_.push_back(details ? details->ToChars() : L"");
    }
    int Count(const std::wstring& message) const {
        int n = 0;
        for (const auto& m : messages) n += m == message;
        return n;
    }
    std::vector<std::wstring> messages, details_;

private:
    VRX::Objects::IErrorHandler* mPrevious;
    bool mWarnings;
};

class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!nsgl::DisplayAvailable()) GTEST_SKIP() << "no EGL display can be opened";
        mView = nsgl::NSView::Create(64, 48);
        VRX::Devices::ACreationParameters parameters;
        parameters.mWindow = mView;
        parameters.mFlags = CreationFlags();
        mDevice = new VRX::Devices::VirtualDeviceGL();
        mDevice->AddRef();
        ASSERT_TRUE(mDevice->CreateDevice(&parameters));
        mContext = mDevice->MainContext();
        ASSERT_NE(mContext, nullptr);
        ASSERT_TRUE(mContext->IsContextCurrent());
        DrainErrors();
    }
    void TearDown() override {
        if (mDevice) {
            mDevice->ClearDeviceStates();
            mDevice->DisposeDevice();
            mDevice->ReleaseRef();
        }
        VRX::Devices::GLContext::ClearCurrentContext();
        if (mView) mView->release();
    }
    virtual unsigned int CreationFlags() const { return 0; }

    nsgl::NSView* mView = nullptr;
    VRX::Devices::VirtualDeviceGL* mDevice = nullptr;
    VRX::Devices::GLContext* mContext = nullptr;
};

}  // namespace gltest

namespace gltest {

template <class T>
struct Held {
    explicit Held(T* object = nullptr) : p(object) {
        if (p) p->AddRef();
    }
    ~Held() {
        if (p) p->ReleaseRef();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return p; }
    T* get() const { return p; }
    explicit operator bool() const { return p != nullptr; }
    T* p;
};

// Streams, indices, format and targets let go, default states applied.
inline void UnbindAll(VRX::Devices::VirtualDeviceGL* device) {
    device->SetVertexStreams(0, nullptr, nullptr);
    device->Indices(nullptr);
    device->VertexFormat(nullptr, false);
    device->SetTargets(0, nullptr, nullptr, false, false);
    device->SetDefaultState();
}

inline long DeviceMemory() { return VRX::Objects::ObjModel::mMemoryMonitor.DeviceMemoryInUse(); }

// A program drawing position (location 0) in clip space with the colour of
// location 2, so that draws can be read back without the effect language.
class ColourProgram {
public:
    ColourProgram() {
        const char* vertex =
            "#version 150\n"
            "in vec3 POSITION;\n"
            "in vec4 COLOR0;\n"
            "out vec4 colour;\n"
            "void main() { colour = COLOR0; gl_Position = vec4(POSITION, 1.0); }\n";
        const char* fragment =
            "#version 150\n"
            "in vec4 colour;\n"
            "out vec4 result;\n"
            "void main() { result = colour; }\n";
        mProgram = glCreateProgram();
        const GLuint v = Compile(GL_VERTEX_SHADER, vertex);
        const GLuint f = Compile(GL_FRAGMENT_SHADER, fragment);
        glAttachShader(mProgram, v);
        glAttachShader(mProgram, f);
        glBindAttribLocation(mProgram, 0, "POSITION");
        glBindAttribLocation(mProgram, 2, "COLOR0");
        glBindFragDataLocation(mProgram, 0, "result");
        glLinkProgram(mProgram);
        glDeleteShader(v);
        glDeleteShader(f);
        GLint linked = 0;
        glGetProgramiv(mProgram, GL_LINK_STATUS, &linked);
        mLinked = linked != 0;
    }
    ~ColourProgram() {
        glUseProgram(0);
        glDeleteProgram(mProgram);
    }
    void Use() const { glUseProgram(mProgram); }
    bool Linked() const { return mLinked; }

private:
    static GLuint Compile(GLenum kind, const char* text) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    }
    GLuint mProgram = 0;
    bool mLinked = false;
};

// The RGBA pixel at (x, y) of the bound read frame buffer, y from the bottom.
inline std::vector<unsigned char> PixelAt(int x, int y) {
    std::vector<unsigned char> p(4, 0);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

}  // namespace gltest
