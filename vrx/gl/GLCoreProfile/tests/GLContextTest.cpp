#include <thread>

#include "GLTestSupport.h"
#include "vrx/gl/GLCoreProfile/TargetGL.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLObject.h"

using namespace VRX::Devices;
using gltest::DeviceFixture;
using gltest::RecordingErrors;

namespace {

// Exposes the description filling of a context.
class DescribedContext : public _NSGLContext {
public:
    DescribedContext() : _NSGLContext(nullptr) {}
    using GLContext::DescribePixelFormat;
};

GLContext* NewContext(VirtualDeviceGL* device = nullptr) {
    GLContext* context = GLContext::CreateContext(device, nullptr);
    context->AddRef();
    return context;
}

}  // namespace

TEST_F(DeviceFixture, CurrentContextIsFoundOnlyForRegisteredNativeContexts) {
    EXPECT_EQ(GLContext::FindContext(nullptr), nullptr);
    EXPECT_EQ(GLContext::FindContext(mContext->NativeContext()), mContext);
    GLContext* other = nullptr;
    std::thread([&] { other = GLContext::GetCurrentContext(); }).join();
    EXPECT_EQ(other, nullptr);
    // A native context made outside the library is no registered context.
    const std::uint32_t words[] = {nsgl::NSOpenGLPFAColorSize, 32, 0};
    nsgl::NSOpenGLPixelFormat* format = nsgl::NSOpenGLPixelFormat::initWithAttributes(words);
    nsgl::NSOpenGLContext* foreign = nsgl::NSOpenGLContext::initWithFormat(format, nullptr);
    ASSERT_TRUE(foreign && foreign->makeCurrentContext());
    EXPECT_EQ(GLContext::GetCurrentContext(), nullptr);
    EXPECT_FALSE(mContext->IsContextCurrent());
    GLContext::ClearCurrentContext();
    foreign->release();
    format->release();
    EXPECT_EQ(GLContext::GetCurrentContext(), nullptr);
    EXPECT_TRUE(mContext->MakeContextCurrent(nullptr, nullptr, nullptr));
}

TEST_F(DeviceFixture, PixelFormatAttributesAndDescription) {
    ACreationParameters software;
    software.mDeviceType = kDeviceTypeSoftware;
    software.mFlags = 0x10;
    std::uint32_t words[24] = {};
    int n = _NSGLContext::BuildAttributes(&software, true, words, 24);
    const std::uint32_t expected[] = {70, 0x20400, 5, 8, 32, 11, 8, 12, 24, 13, 8, 6, 1, 99, 0x3200, 0};
    ASSERT_EQ(n, static_cast<int>(std::size(expected)));
    for (int i = 0; i < n; ++i) EXPECT_EQ(words[i], expected[i]) << i;
    n = _NSGLContext::BuildAttributes(nullptr, false, words, 24);
    EXPECT_EQ(words[0], 73u);
    EXPECT_EQ(words[n - 3], 99u);

    // The main context describes its format; a second initialisation is refused.
    EXPECT_EQ(mContext->ColorBits(), 32);
    EXPECT_EQ(mContext->RedBits(), 8);
    EXPECT_EQ(mContext->DepthBits(), 24);
    EXPECT_EQ(mContext->StencilBits(), 8);
    EXPECT_FALSE(mContext->InitializePixelFormat(nullptr, false));

    // Stereo finds no format: the values read are 0, red, green and blue unchanged.
    GLContext* stereo = NewContext();
    EXPECT_FALSE(stereo->InitializePixelFormat(nullptr, true));
    EXPECT_EQ(stereo->ColorBits(), 0);
    EXPECT_EQ(stereo->SampleCount(), 0);
    EXPECT_FALSE(stereo->Stereo());
    EXPECT_FALSE(stereo->CreateHWContext(nullptr, nullptr));  // no pixel format
    stereo->ReleaseRef();

    struct Case {
        int colour;
        unsigned char red, green, blue;
    };
    for (const Case& c : {Case{16, 5, 6, 5}, Case{32, 8, 8, 8}, Case{24, 0, 0, 0}}) {
        auto* described = new DescribedContext();
        described->AddRef();
        const int values[7] = {c.colour, 8, 24, 8, 1, 4, 0};
        described->DescribePixelFormat(values);
        EXPECT_EQ(described->RedBits(), c.red) << c.colour;
        EXPECT_EQ(described->GreenBits(), c.green) << c.colour;
        EXPECT_EQ(described->BlueBits(), c.blue) << c.colour;
        EXPECT_EQ(described->SampleCount(), 4);
        EXPECT_TRUE(described->DoubleBuffered());
        described->ReleaseRef();
    }
}

TEST_F(DeviceFixture, SharingFollowsTheShareRoot) {
    GLContext* a = NewContext(mDevice);
    GLContext* b = NewContext(mDevice);
    GLContext* lone = NewContext(mDevice);
    ASSERT_TRUE(a->InitializePixelFormat(nullptr, false) && a->CreateHWContext(nullptr, mContext));
    ASSERT_TRUE(b->InitializePixelFormat(nullptr, false) && b->CreateHWContext(nullptr, mContext));
    EXPECT_TRUE(a->IsSharedWith(b));
    EXPECT_TRUE(a->IsSharedWith(mContext));
    EXPECT_TRUE(mContext->IsSharedWith(b));
    EXPECT_TRUE(lone->IsSharedWith(lone));
    EXPECT_FALSE(lone->IsSharedWith(a));
    EXPECT_FALSE(a->IsSharedWith(nullptr));
    // Objects of the main context are seen by a shared one.
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glFlush();
    ASSERT_TRUE(a->MakeContextCurrent(nullptr, nullptr, nullptr));
    EXPECT_TRUE(glIsBuffer(buffer));
    glDeleteBuffers(1, &buffer);
    ASSERT_TRUE(mContext->MakeContextCurrent(nullptr, nullptr, nullptr));
    for (GLContext* c : {a, b, lone}) c->ReleaseRef();
}

TEST_F(DeviceFixture, BindingQueriesAndRefresh) {
    RecordingErrors errors;
    std::uint32_t query = 0;
    EXPECT_FALSE(mContext->GetBindingEnum(EGLTexture1D, &query));
    EXPECT_FALSE(mContext->GetBindingEnum(EGLTexture3D, &query));
    EXPECT_FALSE(mContext->GetBindingEnum(EGLConstantBuffer, &query));
    EXPECT_TRUE(mContext->GetBindingEnum(EGLFrameBuffer, &query));
    EXPECT_EQ(query, static_cast<std::uint32_t>(GL_FRAMEBUFFER_BINDING));
    EXPECT_EQ(mContext->GetBindingEnum(EGLIndirectBuffer, &query), mContext->HasExtension(eExtMultiDrawIndirect));
    EXPECT_EQ(errors.Count(L"Unknown GL object type"), 0);
    EXPECT_FALSE(mContext->GetBindingEnum(static_cast<_GLObjectType>(13), &query));
    mContext->RefreshObjectBinding(static_cast<_GLObjectType>(40));
    EXPECT_EQ(errors.Count(L"Unknown GL object type"), 2);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    mContext->BoundName(EGLTexture1D, 77);  // kinds without a query keep their entry
    mContext->RefreshObjectBindings();
    EXPECT_EQ(mContext->BoundName(EGLTexture2D), texture);
    EXPECT_EQ(mContext->BoundName(EGLTexture1D), 77u);
    mContext->Unbind(EGLTexture2D);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(mContext->BoundName(EGLTexture2D), 0u);
    mContext->BoundName(EGLQuery, 5);
    mContext->Unbind(EGLQuery);  // no bind function: left alone
    EXPECT_EQ(mContext->BoundName(EGLQuery), 5u);
    mContext->Unbind(EGLConstantBuffer);
    EXPECT_EQ(errors.Count(L"Constant buffers not implemented yet."), 1);
    glDeleteTextures(1, &texture);

    // A context without device reports the mismatch and still unbinds.
    GLContext* orphan = NewContext();
    orphan->BoundName(EGLVertexArray, 3);
    orphan->Unbind(EGLVertexArray);
    EXPECT_EQ(orphan->BoundName(EGLVertexArray), 0u);
    EXPECT_EQ(errors.Count(L"OpenGL state mismatch:"), 1);
    orphan->ReleaseRef();
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, MakeContextCurrentReportsChangesAndKeepsTheViewport) {
    unsigned char changed = 9, viewChanged = 9;
    ASSERT_TRUE(mContext->MakeContextCurrent(nullptr, &changed, &viewChanged));
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(viewChanged, 0);

    VRX::Objects::_Box2 box;
    box.mValues[0] = 2;
    box.mValues[1] = 3;
    box.mValues[2] = 30;
    box.mValues[3] = 20;
    // The device applies its viewport against the first bound target.
    auto* target = new TargetGL(mDevice, 64, 48, VRX::Objects::EFORMAT_R8G8B8A8_UNORM, 1, 0);
    target->AddRef();
    ASSERT_TRUE(target->Initialize(nullptr, 0));
    ATarget* targets[1] = {target};
    ASSERT_TRUE(mDevice->SetTargets(1, targets, nullptr, false, false));
    ASSERT_TRUE(mContext->MakeContextCurrent(nullptr, &changed, &viewChanged));
    ASSERT_TRUE(mDevice->Viewport(&box));
    ACreationParameters parameters;
    parameters.mWindow = mView;
    GLDrawable* drawable = GLDrawable::CreateDrawable(&parameters);
    ASSERT_NE(drawable, nullptr);
    drawable->AddRef();
    ASSERT_TRUE(mContext->MakeContextCurrent(drawable, &changed, &viewChanged));
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(viewChanged, 1);
    EXPECT_EQ(mContext->CurrentDrawable(), drawable);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 2);
    EXPECT_EQ(viewport[2], 28);
    // Without a drawable: the view stays, a view change is reported.
    ASSERT_TRUE(mContext->MakeContextCurrent(nullptr, &changed, &viewChanged));
    EXPECT_EQ(viewChanged, 1);
    EXPECT_EQ(mContext->CurrentDrawable(), drawable);

    // A view that cannot draw: current, view and drawable unchanged.
    nsgl::NSView* empty = nsgl::NSView::Create(0, 0);
    auto* blind = new _NSGLDrawable();
    blind->AddRef();
    ASSERT_TRUE(blind->Initialize(empty, 0, 0));
    EXPECT_FALSE(blind->Initialize(empty, 0, 0));
    EXPECT_FALSE(_NSGLDrawable().Initialize(nullptr, 1, 1));
    ASSERT_TRUE(mContext->MakeContextCurrent(blind, nullptr, nullptr));
    EXPECT_EQ(mContext->CurrentDrawable(), drawable);
    blind->ReleaseRef();
    empty->release();

    EXPECT_EQ(GLDrawable::CreateDrawable(nullptr), nullptr);
    ACreationParameters windowless;
    EXPECT_EQ(GLDrawable::CreateDrawable(&windowless), nullptr);
    drawable->ReleaseRef();
    mDevice->ClearDeviceStates();
    target->ReleaseRef();
}

TEST_F(DeviceFixture, StackedContextPutsTheCallersContextBack) {
    GLContext* other = NewContext(mDevice);
    ASSERT_TRUE(other->InitializePixelFormat(nullptr, false) && other->CreateHWContext(nullptr, mContext));
    {
        GLStackedContext saved;
        ASSERT_TRUE(other->MakeContextCurrent(nullptr, nullptr, nullptr));
        EXPECT_EQ(GLContext::GetCurrentContext(), other);
    }
    EXPECT_EQ(GLContext::GetCurrentContext(), mContext);
    GLContext::ClearCurrentContext();
    {
        GLStackedContext nothing;  // nothing saved: nothing restored
        nothing.Restore();
    }
    EXPECT_EQ(GLContext::GetCurrentContext(), nullptr);
    ASSERT_TRUE(mContext->MakeContextCurrent(nullptr, nullptr, nullptr));
    other->ReleaseRef();
}

TEST_F(DeviceFixture, ContextLifetimeFollowsItsFrameBufferAndItsParent) {
    const int registered = GLContext::RegisteredCount();
    GLContext* parent = NewContext(mDevice);
    GLContext* child = NewContext(mDevice);
    ASSERT_TRUE(parent->InitializePixelFormat(nullptr, false) && parent->CreateHWContext(nullptr, nullptr));
    ASSERT_TRUE(child->InitializePixelFormat(nullptr, false) && child->CreateHWContext(nullptr, parent));
    EXPECT_EQ(GLContext::RegisteredCount(), registered + 2);
    parent->ReleaseRef();  // the child's share link keeps it
    EXPECT_EQ(GLContext::RegisteredCount(), registered + 2);
    child->ReleaseRef();  // destroys the parent too, outside the registry lock
    EXPECT_EQ(GLContext::RegisteredCount(), registered);

    // Never cleaned: its own frame buffer keeps it alive.
    GLContext* kept = NewContext(mDevice);
    ASSERT_TRUE(kept->InitializePixelFormat(nullptr, false) && kept->CreateHWContext(nullptr, mContext));
    ASSERT_TRUE(kept->MakeContextCurrent(nullptr, nullptr, nullptr));
    ASSERT_TRUE(kept->Init());
    EXPECT_NE(kept->FrameBuffer(), nullptr);
    kept->ReleaseRef();
    EXPECT_EQ(GLContext::RegisteredCount(), registered + 1);
    kept->Clean();  // the owner's duty: releases the frame buffer, and with it the context
    EXPECT_EQ(GLContext::RegisteredCount(), registered);
    ASSERT_TRUE(mContext->MakeContextCurrent(nullptr, nullptr, nullptr));
}

TEST_F(DeviceFixture, ExtensionTableMatchesTheDriver) {
    EXPECT_STREQ(GetExtensionName(eExtGpuShader5), "GL_ARB_gpu_shader5");
    EXPECT_STREQ(GetExtensionName(eExtShaderDrawParameters), "GL_ARB_shader_draw_parameters");
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (int e = 0; e < eExtCount; ++e) {
        bool offered = false;
        for (GLint i = 0; i < count; ++i)
            offered = offered || std::string(reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i))) ==
                                     extensionList[e];
        EXPECT_EQ(mContext->HasExtension(static_cast<OGLExtension>(e)), offered) << extensionList[e];
    }
}
