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
