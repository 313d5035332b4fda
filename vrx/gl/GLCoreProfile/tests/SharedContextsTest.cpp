#include <thread>
#include <vector>

#include <condition_variable>
#include <mutex>

#include "GLTestSupport.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLObject.h"
#include "vrx/devices/geometry/VertexFormat.h"

using namespace VRX::Devices;

namespace {

class SharedContexts : public gltest::DeviceFixture {
protected:
    void SetUp() override {
        mSavedThreads = Sys::mMaxPipelineThreads;
        Sys::mMaxPipelineThreads = 3;
        DeviceFixture::SetUp();
    }
    void TearDown() override {
        DeviceFixture::TearDown();
        Sys::mMaxPipelineThreads = mSavedThreads;
    }
    unsigned int CreationFlags() const override { return 0x200; }
    int mSavedThreads = 0;
};

}  // namespace

TEST_F(SharedContexts, CreationQueuesOneContextPerPipelineThreadAndASpare) {
    EXPECT_TRUE(mDevice->UsesSharedContexts());
    EXPECT_EQ(mDevice->FreeContextCount(), 4);
    EXPECT_EQ(mDevice->ThreadContext(), mContext);  // the creating thread's slot holds the main context
    EXPECT_TRUE(mDevice->Caps().SupportMultithreading());
    mDevice->ReleaseLocalOGLContext();
    EXPECT_EQ(mDevice->ThreadContext(), mContext);
    EXPECT_EQ(mDevice->FreeContextCount(), 4);
    EXPECT_EQ(mDevice->AcquireLocalContext(), mContext);
}

TEST_F(SharedContexts, ThreadsAcquireTheirOwnContextsAndFrameBuffers) {
    const unsigned char bytes[4] = {9, 8, 7, 6};
    auto* buffer = new GLBufferObject(mContext, EGLVertexBuffer, 4, GL_STATIC_DRAW, bytes);
    buffer->AddRef();
    glFlush();
    std::vector<GLContext*> seen(3, nullptr);
    std::vector<GLFrameBuffer*> frames(3, nullptr);
    std::vector<int> reads(3, 0);
    // One byte per thread: vector<bool> packs the flags into one word the threads would race on.
    std::vector<char> same(3, 0);
    // Every thread holds its context until all three have one, so none can take a context
    // another thread already gave back.
    std::mutex mutex;
    std::condition_variable allAcquired;
    int acquired = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            GLContext* context = mDevice->AcquireLocalContext();
            seen[t] = context;
            {
                std::unique_lock lock(mutex);
                ++acquired;
                allAcquired.notify_all();
                allAcquired.wait(lock, [&] { return acquired == 3; });
            }
            if (!context) return;
            same[t] = mDevice->AcquireLocalContext() == context && context->IsContextCurrent();
            frames[t] = mDevice->FrameBuffer();
            // The main context's buffer is visible here.
            unsigned char read[4] = {};
            glBindBuffer(GL_ARRAY_BUFFER, buffer->Name());
            glGetBufferSubData(GL_ARRAY_BUFFER, 0, 4, read);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            reads[t] = read[0];
            mDevice->FinishCommands(1);
            mDevice->ReleaseLocalOGLContext();
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 3; ++t) {
        ASSERT_NE(seen[t], nullptr) << t;
        EXPECT_NE(seen[t], mContext);
        EXPECT_TRUE(seen[t]->IsSharedWith(mContext));
        EXPECT_TRUE(same[t]);
        EXPECT_EQ(frames[t], seen[t]->FrameBuffer());
        EXPECT_NE(frames[t], mContext->FrameBuffer());
        EXPECT_EQ(reads[t], 9);
        for (int u = 0; u < t; ++u) EXPECT_NE(seen[t], seen[u]);
    }
    EXPECT_EQ(mDevice->FreeContextCount(), 4);
    buffer->ReleaseRef();
}

TEST_F(SharedContexts, MoreThreadsThanQueuedContextsGetNewOnesAndReleaseAllRequeues) {
    // Five threads alive at once: four take the queued contexts, the fifth makes a new one.
    std::mutex mutex;
    std::condition_variable allAcquired;
    int acquired = 0;
    std::vector<std::thread> threads;
    std::vector<GLContext*> seen(5, nullptr);
    for (int t = 0; t < 5; ++t) {
        threads.emplace_back([&, t] {
            seen[t] = mDevice->AcquireLocalContext();
            std::unique_lock lock(mutex);
            ++acquired;
            allAcquired.notify_all();
            allAcquired.wait(lock, [&] { return acquired == 5; });
            GLContext::ClearCurrentContext();  // the slots keep them
        });
    }
    for (auto& thread : threads) thread.join();
    for (GLContext* context : seen) EXPECT_NE(context, nullptr);
    EXPECT_EQ(mDevice->FreeContextCount(), 0);
    mDevice->ReleaseAllLocalOGLContexts();
    EXPECT_EQ(mDevice->FreeContextCount(), 5);
    EXPECT_EQ(mDevice->ThreadContext(), mContext);  // the main context stays in its slot
}

TEST_F(SharedContexts, AQueuedContextCurrentElsewhereIsReleasedNotHandedOut) {
    // Thread A keeps its context current while the main thread requeues it.
    std::mutex mutex;
    std::condition_variable changed;
    bool acquired = false, finish = false;
    GLContext* held = nullptr;
    GLContext* currentOnA = reinterpret_cast<GLContext*>(1);
    std::thread a([&] {
        held = mDevice->AcquireLocalContext();
        {
            std::lock_guard lock(mutex);
            acquired = true;
        }
        changed.notify_all();
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return finish; });
        currentOnA = GLContext::GetCurrentContext();
        GLContext::ClearCurrentContext();
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return acquired; });
    }
    ASSERT_NE(held, nullptr);
    auto cycle = [&] {
        GLContext* got = nullptr;
        std::thread([&] {
            got = mDevice->AcquireLocalContext();
            mDevice->ReleaseLocalOGLContext();
        }).join();
        return got;
    };
    // The other three queued contexts go round once, then A's comes to the front.
    for (int i = 0; i < 3; ++i) EXPECT_NE(cycle(), nullptr);
    mDevice->ReleaseAllLocalOGLContexts();  // requeues A's context, still current on A
    for (int i = 0; i < 3; ++i) EXPECT_NE(cycle(), held);
    EXPECT_EQ(mDevice->FreeContextCount(), 4);
    GLContext* refused = cycle();
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(mDevice->FreeContextCount(), 3);  // released, not queued again
    {
        std::lock_guard lock(mutex);
        finish = true;
    }
    changed.notify_all();
    a.join();
    EXPECT_EQ(currentOnA, nullptr);  // the released context is gone for A as well
    EXPECT_NE(cycle(), nullptr);
    ASSERT_TRUE(mContext->MakeContextCurrent(nullptr, nullptr, nullptr));
    mDevice->DestroySharedContexts();
    EXPECT_FALSE(mDevice->UsesSharedContexts());
    EXPECT_EQ(mDevice->FreeContextCount(), 0);
    EXPECT_EQ(mDevice->LocalContextSlots(), 0);
    EXPECT_TRUE(mContext->IsContextCurrent());
}

TEST_F(SharedContexts, PipelineThreadsAskFormatQuestionsTogether) {
    auto& caps = mDevice->Caps();
    const EFormat formats[] = {VRX::Objects::EFORMAT_R8G8B8A8_SNORM, VRX::Objects::EFORMAT_B5G6R5,
                               VRX::Objects::EFORMAT_R16G16B16A16_FLOAT, VRX::Objects::EFORMAT_L8};
    std::vector<std::thread> threads;
    std::vector<int> answers(3 * 4, -1);
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            if (!mDevice->AcquireLocalContext()) return;
            for (int f = 0; f < 4; ++f)
                answers[t * 4 + f] = caps.SupportsMSAAFormat(formats[f], static_cast<ERasterUsage>(1 | 8), 1, 0);
            mDevice->ReleaseLocalOGLContext();
        });
    }
    for (auto& thread : threads) thread.join();
    for (int f = 0; f < 4; ++f) {
        const bool expected = caps.SupportsMSAAFormat(formats[f], static_cast<ERasterUsage>(1 | 8), 1, 0);
        for (int t = 0; t < 3; ++t) EXPECT_EQ(answers[t * 4 + f], expected ? 1 : 0) << f;
    }
    EXPECT_FALSE(caps.SupportsMSAAFormat(VRX::Objects::EFORMAT_L8, static_cast<ERasterUsage>(1 | 8), 1, 0));
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SharedContexts, RealisedFormatsKeepOneVertexArrayPerContext) {
    auto* format = new VRX::Devices::VertexFormat();
    format->AddRef();
    format->AddField(VertexField(0, 2, 0, 0, nullptr));
    ASSERT_TRUE(mDevice->VertexFormat(format, false));
    GLVertexArray* mainArray = mDevice->VertexArrayOf(format);
    ASSERT_NE(mainArray, nullptr);
    EXPECT_EQ(mainArray->Context(), mContext);
    GLVertexArray* threadArray = nullptr;
    GLint boundThere = -1;
    std::thread worker([&] {
        GLContext* context = mDevice->AcquireLocalContext();
        if (!context) return;
        threadArray = mDevice->VertexArrayOf(format);
        mDevice->VertexFormat(format, true);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &boundThere);
        mDevice->VertexFormat(nullptr, false);
        mDevice->ReleaseLocalOGLContext();
    });
    worker.join();
    ASSERT_NE(threadArray, nullptr);
    EXPECT_NE(threadArray, mainArray);
    EXPECT_NE(threadArray->Context(), mContext);
    EXPECT_EQ(boundThere, static_cast<GLint>(threadArray->Name()));
    EXPECT_TRUE(threadArray->AttributeMask() & 1u);
    mContext->MakeContextCurrent(nullptr, nullptr, nullptr);
    ASSERT_TRUE(mDevice->VertexFormat(nullptr, false));
    format->ReleaseRef();
    EXPECT_EQ(GLContext::GetCurrentContext(), mContext);
}
