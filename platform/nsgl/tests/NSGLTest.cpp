#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstring>
#include <thread>
#include <vector>

#include "nsgl/NSGL.h"

using namespace nsgl;

namespace {

const std::uint32_t kCoreAttributes[] = {NSOpenGLPFAAccelerated, NSOpenGLPFAColorSize, 32, NSOpenGLPFAAlphaSize, 8,
                                         NSOpenGLPFADepthSize, 24, NSOpenGLPFAStencilSize, 8,
                                         NSOpenGLPFAOpenGLProfile, NSOpenGLProfileVersion3_2Core, 0};

class NSGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DisplayAvailable()) GTEST_SKIP() << "no EGL display can be opened";
        mFormat = NSOpenGLPixelFormat::initWithAttributes(kCoreAttributes);
        ASSERT_NE(mFormat, nullptr);
    }
    void TearDown() override {
        NSOpenGLContext::clearCurrentContext();
        if (mFormat) mFormat->release();
    }
    NSOpenGLPixelFormat* mFormat = nullptr;
};

}  // namespace

TEST_F(NSGLTest, PixelFormatsMapAttributesToConfigs) {
    struct Case {
        std::vector<std::uint32_t> words;
        bool made;
    };
    const Case cases[] = {
        {{NSOpenGLPFAAccelerated, NSOpenGLPFAColorSize, 32, NSOpenGLPFAOpenGLProfile, NSOpenGLProfileVersion3_2Core, 0}, true},
        {{NSOpenGLPFARendererID, kCGLRendererGenericFloatID, NSOpenGLPFADoubleBuffer, NSOpenGLPFAColorSize, 32, 0}, true},
        {{NSOpenGLPFAStereo, 1, NSOpenGLPFAColorSize, 32, 0}, false},
        {{NSOpenGLPFARendererID, 0x1234, 0}, false},
        {{NSOpenGLPFAOpenGLProfile, 0x1000, 0}, false},
        {{NSOpenGLPFADepthSize, 64, 0}, false},
    };
    for (const Case& c : cases) {
        NSOpenGLPixelFormat* format = NSOpenGLPixelFormat::initWithAttributes(c.words.data());
        EXPECT_EQ(format != nullptr, c.made) << c.words[0];
        if (format) format->release();
    }
    int value = -1;
    mFormat->getValues(&value, NSOpenGLPFAColorSize, 0);
    EXPECT_EQ(value, 32);
    EXPECT_EQ(CGLDescribePixelFormat(mFormat, 0, NSOpenGLPFADepthSize, &value), kCGLNoError);
    EXPECT_EQ(value, 24);
    EXPECT_EQ(CGLDescribePixelFormat(mFormat, 0, NSOpenGLPFAStereo, &value), kCGLNoError);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(CGLDescribePixelFormat(nullptr, 0, NSOpenGLPFAStereo, &value), kCGLBadPixelFormat);
}

TEST_F(NSGLTest, ContextIsCoreProfileAndCurrentPerThread) {
    NSOpenGLContext* context = NSOpenGLContext::initWithFormat(mFormat, nullptr);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(NSOpenGLContext::currentContext(), nullptr);
    ASSERT_TRUE(context->makeCurrentContext());
    EXPECT_EQ(NSOpenGLContext::currentContext(), context);
    GLint major = 0, mask = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_GE(major, 3);
    EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_EQ(CGLEnable(context->CGLContext(), kCGLCEMPEngine), kCGLNoError);
    EXPECT_TRUE(context->MultiThreaded());

    // Another thread sees no current context, and cannot take this one while it is current here.
    bool otherCurrent = true, taken = true;
    std::thread([&] {
        otherCurrent = NSOpenGLContext::currentContext() != nullptr;
        taken = context->makeCurrentContext();
        NSOpenGLContext::clearCurrentContext();
    }).join();
    EXPECT_FALSE(otherCurrent);
    EXPECT_FALSE(taken);
    NSOpenGLContext::clearCurrentContext();
    EXPECT_EQ(NSOpenGLContext::currentContext(), nullptr);
    context->release();
}

TEST_F(NSGLTest, SharedContextsSeeEachOthersObjects) {
    NSOpenGLContext* main = NSOpenGLContext::initWithFormat(mFormat, nullptr);
    NSOpenGLContext* shared = NSOpenGLContext::initWithFormat(mFormat, main);
    ASSERT_TRUE(main && shared);
    ASSERT_TRUE(main->makeCurrentContext());
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glFlush();
    ASSERT_TRUE(shared->makeCurrentContext());
    EXPECT_TRUE(glIsBuffer(buffer));
    glDeleteBuffers(1, &buffer);
    NSOpenGLContext::clearCurrentContext();
    shared->release();
    main->release();
}

TEST_F(NSGLTest, ViewIsAPbufferThatReadsBack) {
    NSView* view = NSView::Create(8, 4);
    NSView* empty = NSView::Create(0, 4);
    EXPECT_TRUE(view->canDraw());
    EXPECT_FALSE(empty->canDraw());
    NSOpenGLContext* context = NSOpenGLContext::initWithFormat(mFormat, nullptr);
    ASSERT_NE(context, nullptr);
    context->setView(view);
    ASSERT_TRUE(context->makeCurrentContext());
    EXPECT_EQ(context->view(), view);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    context->flushBuffer();
    std::vector<unsigned char> pixels(8 * 4 * 4 + 4, 0xAB);
    ASSERT_TRUE(view->ReadPixels(pixels.data(), 8 * 4 * 4));
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[3], 255);
    EXPECT_EQ(pixels[8 * 4 * 4], 0xAB);  // nothing past the image
    EXPECT_FALSE(view->ReadPixels(pixels.data(), 8));  // too small
    context->clearDrawable();
    EXPECT_EQ(context->view(), nullptr);
    EXPECT_FALSE(view->ReadPixels(pixels.data(), pixels.size()));  // not the current view
    NSOpenGLContext::clearCurrentContext();
    context->release();
    view->release();
    empty->release();
}

TEST_F(NSGLTest, RendererInformationNeverReportsZeroMemory) {
    CGLRendererInfoObj info = nullptr;
    int count = 0;
    EXPECT_EQ(CGLQueryRendererInfo(0, &info, &count), kCGLBadDisplay);
    ASSERT_EQ(CGLQueryRendererInfo(1, &info, &count), kCGLNoError);
    EXPECT_EQ(count, 1);
    int value = 0;
    EXPECT_EQ(CGLDescribeRenderer(info, 0, kCGLRPRendererCount, &value), kCGLNoError);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(CGLDescribeRenderer(info, 0, kCGLRPVideoMemoryMegabytes, &value), kCGLNoError);
    EXPECT_GT(value, 0);
    EXPECT_EQ(CGLDescribeRenderer(info, 1, kCGLRPVideoMemoryMegabytes, &value), kCGLBadAttribute);
    EXPECT_EQ(CGLDescribeRenderer(info, 0, 999, &value), kCGLBadProperty);
    CGLDestroyRendererInfo(info);
    EXPECT_GT(RendererMemoryBytes(), 0u);
}

TEST_F(NSGLTest, ContextsAreMadeAndFoundOnAnyThread) {
    NSOpenGLContext* main = NSOpenGLContext::initWithFormat(mFormat, nullptr);
    ASSERT_NE(main, nullptr);
    bool made = false, current = false, found = false;
    std::thread([&] {
        // A fresh thread starts with another client API in EGL's eyes.
        NSOpenGLContext* context = NSOpenGLContext::initWithFormat(mFormat, main);
        made = context != nullptr;
        if (!context) return;
        current = context->makeCurrentContext();
        found = NSOpenGLContext::currentContext() == context;
        NSOpenGLContext::clearCurrentContext();
        context->release();
    }).join();
    EXPECT_TRUE(made);
    EXPECT_TRUE(current);
    EXPECT_TRUE(found);
    main->release();
}
