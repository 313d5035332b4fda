#include <cstring>
#include <vector>

#include "GLTestSupport.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"

using namespace VRX::Devices;
using VRX::vec2;
using VRX::vec3;
using gltest::DeviceFixture;
using gltest::RecordingErrors;

namespace {

template <class T>
struct Ref {
    explicit Ref(T* object) : p(object) { p->AddRef(); }
    ~Ref() { p->ReleaseRef(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return p; }
    T* get() const { return p; }
    T* p;
};

// An RGBA texture (raster 34) whose texel (x, y) is (x*16, y*16, 7, 255).
GLTexture2D* Gradient(GLContext* context, std::uint32_t width, std::uint32_t height) {
    std::vector<unsigned char> pixels(width * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(y * width + x) * 4];
            p[0] = static_cast<unsigned char>(x * 16);
            p[1] = static_cast<unsigned char>(y * 16);
            p[2] = 7;
            p[3] = 255;
        }
    auto* texture = new GLTexture2D(context, EGLTexture2D, 34, width, height, 1, 1);
    texture->load(pixels.data(), kRasterOwnFormat, 0);
    return texture;
}

}  // namespace

TEST_F(DeviceFixture, ColourSlotsAttachDetachAndSetDrawBuffers) {
    GLFrameBuffer* frame = mContext->FrameBuffer();
    ASSERT_NE(frame, nullptr);
    frame->Bind();
    Ref<GLRenderBuffer> a(new GLRenderBuffer(mContext, 34, 4, 4, 1, true));
    Ref<GLRenderBuffer> b(new GLRenderBuffer(mContext, 34, 4, 4, 1, true));
    Ref<GLTexture2D> c(Gradient(mContext, 4, 4));
    Ref<GLTexture2D> d(Gradient(mContext, 4, 4));
    Ref<GLTexture3D> volume(new GLTexture3D(mContext, 34, 4, 4, 4, 1));
    frame->Bind();
    GLFrameBufferAttachment four[4] = {{a.get(), 0}, {b.get(), 0}, {c.get(), 0}, {d.get(), 0}};
    ASSERT_TRUE(frame->AttachColors(4, four));
    EXPECT_EQ(frame->ColorCount(), 4);
    EXPECT_EQ(frame->CheckFramebufferStatus(), static_cast<unsigned>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(c->RefCount(), 2);
    GLFrameBufferAttachment two[2] = {{a.get(), 0}, {nullptr, 0}};
    ASSERT_TRUE(frame->AttachColors(2, two));
    EXPECT_EQ(frame->ColorSlot(2).mObject, nullptr);
    EXPECT_EQ(frame->ColorSlot(3).mObject, nullptr);
    EXPECT_EQ(c->RefCount(), 1);
    GLint buffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER0, &buffer);
    EXPECT_EQ(buffer, GL_COLOR_ATTACHMENT0);
    glGetIntegerv(GL_DRAW_BUFFER1, &buffer);
    EXPECT_EQ(buffer, GL_NONE);
    GLint type = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    EXPECT_EQ(type, GL_NONE);
    // The same attachment again changes nothing; a 3D texture is refused and the slot kept.
    EXPECT_TRUE(frame->AttachColor(0, {a.get(), 0}));
    EXPECT_FALSE(frame->AttachColor(0, {volume.get(), 0}));
    EXPECT_EQ(frame->ColorSlot(0).mObject, a.get());
    EXPECT_FALSE(frame->AttachColor(8, {a.get(), 0}));
    // A refused slot ends AttachColors and leaves the count.
    GLFrameBufferAttachment withVolume[2] = {{a.get(), 0}, {volume.get(), 0}};
    EXPECT_FALSE(frame->AttachColors(2, withVolume));
    EXPECT_EQ(frame->ColorCount(), 2);
    // Depth and stencil: the combined attachment fills both slots.
    Ref<GLRenderBuffer> depth(new GLRenderBuffer(mContext, 59, 4, 4, 1, true));
    frame->Bind();
    ASSERT_TRUE(frame->AttachDepthStencil({depth.get(), 0}));
    EXPECT_EQ(frame->DepthSlot().mObject, depth.get());
    EXPECT_EQ(frame->StencilSlot().mObject, depth.get());
    EXPECT_EQ(frame->CheckFramebufferStatus(), static_cast<unsigned>(GL_FRAMEBUFFER_COMPLETE));
    ASSERT_TRUE(frame->AttachDepthStencil({nullptr, 0}));
    ASSERT_TRUE(frame->AttachColors(0, nullptr));
    frame->Unbind();
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, BlitScalesAndReadsBack) {
    Ref<GLTexture2D> source(Gradient(mContext, 4, 4));
    Ref<GLRenderBuffer> target(new GLRenderBuffer(mContext, 34, 8, 8, 1, true));
    GLFrameBuffer* frame = mContext->FrameBuffer();
    // Null corners: the whole source onto the whole target.
    ASSERT_TRUE(frame->Blit(mContext, source.get(), target.get(), nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0));
    std::vector<unsigned char> pixels(8 * 8 * 4 + 8, 0xEE);
    ASSERT_TRUE(GLFrameBuffer::ReadFrameBuffer(mContext, target.get(), pixels.data(), 0, 0));
    EXPECT_EQ(pixels[8 * 8 * 4], 0xEE);
    EXPECT_EQ(pixels[2], 7);
    EXPECT_EQ(pixels[3], 255);
    // The last texel comes from the source's last texel (48, 48).
    EXPECT_NEAR(pixels[(7 * 8 + 7) * 4], 48, 1);
    EXPECT_NEAR(pixels[(7 * 8 + 7) * 4 + 1], 48, 1);
    // The recorded frame buffer is bound again.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<std::uint32_t>(bound), mContext->BoundName(EGLFrameBuffer));
    // Refusals: null objects, other formats, foreign contexts.
    Ref<GLRenderBuffer> other(new GLRenderBuffer(mContext, 14, 8, 8, 1, true));
    EXPECT_FALSE(frame->Blit(mContext, source.get(), other.get(), nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(frame->Blit(mContext, nullptr, other.get(), nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(frame->Blit(nullptr, source.get(), target.get(), nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(GLFrameBuffer::ReadFrameBuffer(mContext, target.get(), nullptr, 0, 0));
    EXPECT_FALSE(GLFrameBuffer::ReadFrameBuffer(nullptr, target.get(), pixels.data(), 0, 0));
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, MultisampledBlitsWarnOnUnequalRegionsOrCounts) {
    RecordingErrors errors;
    Ref<GLRenderBuffer> four(new GLRenderBuffer(mContext, 34, 100, 50, 4, true));
    Ref<GLRenderBuffer> two(new GLRenderBuffer(mContext, 34, 100, 50, 2, true));
    Ref<GLRenderBuffer> single(new GLRenderBuffer(mContext, 34, 100, 50, 1, true));
    Ref<GLRenderBuffer> wide(new GLRenderBuffer(mContext, 34, 200, 50, 1, true));
    GLFrameBuffer* frame = mContext->FrameBuffer();
    EXPECT_FALSE(frame->Blit(mContext, four.get(), two.get(), nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0));
    EXPECT_EQ(errors.Count(L"Cannot blit between 2 multi-sampled buffers with different sample count. Please "
                           L"resolve the source buffer first!"),
              1);
    EXPECT_FALSE(frame->Blit(mContext, four.get(), wide.get(), nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0));
    EXPECT_EQ(errors.Count(L"The src and dst rectangle must be equal to blit with multi-sampled buffer(s)"), 1);
    // Equal sizes running in opposite directions pass the rectangle test (a resolve).
    const vec2<int> low{0, 0}, high{100, 50}, flippedLow{0, 50}, flippedHigh{100, 0};
    frame->Blit(mContext, four.get(), single.get(), &low, &high, 0, 0, &flippedLow, &flippedHigh, 0, 0);
    EXPECT_EQ(errors.Count(L"The src and dst rectangle must be equal to blit with multi-sampled buffer(s)"), 1);
    ASSERT_TRUE(frame->Blit(mContext, four.get(), single.get(), nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0));
    gltest::DrainErrors();
}

TEST_F(DeviceFixture, RenderableCopiesMirrorBetweenTexturesAndTargets) {
    Ref<GLTexture2D> texture(Gradient(mContext, 4, 4));
    Ref<GLRenderBuffer> target(new GLRenderBuffer(mContext, 34, 4, 4, 1, true));
    GLFrameBuffer* frame = mContext->FrameBuffer();
    const vec3<int> low{0, 0, 0}, high{4, 4, 0}, at{0, 0, 0};
    const vec2<int> upper{4, 4};
    std::vector<unsigned char> pixels(4 * 4 * 4);
    // Texture (0) to target (1): rows mirrored.
    ASSERT_TRUE(frame->BlitRenderableBuffer(mContext, texture.get(), 0, target.get(), 1, low, high, 0, at, upper, 0));
    ASSERT_TRUE(GLFrameBuffer::ReadFrameBuffer(mContext, target.get(), pixels.data(), 0, 0));
    EXPECT_EQ(pixels[1], 48);  // row 0 holds the source's last row
    // Target to target: rows kept.
    Ref<GLRenderBuffer> copy(new GLRenderBuffer(mContext, 34, 4, 4, 1, true));
    ASSERT_TRUE(frame->BlitRenderableBuffer(mContext, target.get(), 1, copy.get(), 1, low, high, 0, at, upper, 0));
    ASSERT_TRUE(GLFrameBuffer::ReadFrameBuffer(mContext, copy.get(), pixels.data(), 0, 0));
    EXPECT_EQ(pixels[1], 48);
    // An empty layer range copies nothing and succeeds.
    const vec3<int> empty{0, 0, 3};
    EXPECT_TRUE(frame->BlitRenderableBuffer(mContext, target.get(), 1, copy.get(), 1, empty, high, 0, at, upper, 0));
    // Multisampled source of another count into a texture: resolve, mirror, copy.
    Ref<GLRenderBuffer> four(new GLRenderBuffer(mContext, 34, 4, 4, 4, true));
    Ref<GLTexture2D> eight(new GLTexture2D(mContext, EGLTexture2DMultisample, 34, 4, 4, 1, 2));
    ASSERT_TRUE(eight->load(nullptr, kRasterOwnFormat, 0));
    EXPECT_TRUE(frame->BlitRenderableBuffer(mContext, four.get(), 1, eight.get(), 0, low, high, 0, at, upper, 0));
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, ReadFrameBufferSizesLevelsAndKeepsToTheBuffer) {
    Ref<GLTexture2D> texture(new GLTexture2D(mContext, EGLTexture2D, 34, 256, 128, 3, 1));
    ASSERT_TRUE(texture->load(nullptr, kRasterOwnFormat, 0));
    std::vector<unsigned char> pixels(64 * 32 * 4 + 16, 0xEE);
    ASSERT_TRUE(GLFrameBuffer::ReadFrameBuffer(mContext, texture.get(), pixels.data(), 2, 0));
    for (std::size_t i = 64 * 32 * 4; i < pixels.size(); ++i) ASSERT_EQ(pixels[i], 0xEE);
    // Depth render buffers read through a temporary: never past width x height x size.
    for (int raster : {56, 57, 58}) {
        Ref<GLRenderBuffer> depth(new GLRenderBuffer(mContext, raster, 4, 4, 1, true));
        const std::size_t size = 16 * GLTexture::sysDataSize(raster);
        std::vector<unsigned char> read(size + 16, 0xEE);
        EXPECT_TRUE(GLFrameBuffer::ReadFrameBuffer(mContext, depth.get(), read.data(), 0, 0)) << raster;
        for (std::size_t i = size; i < read.size(); ++i) ASSERT_EQ(read[i], 0xEE) << raster;
    }
    // Formats without a client form are refused.
    Ref<GLTexture2D> blocks(new GLTexture2D(mContext, EGLTexture2D, 49, 4, 4, 1, 1));
    ASSERT_TRUE(blocks->load(nullptr, kRasterOwnFormat, 0));
    EXPECT_FALSE(GLFrameBuffer::ReadFrameBuffer(mContext, blocks.get(), pixels.data(), 0, 0));
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, PresentingBlitsIntoTheView) {
    ACreationParameters parameters;
    parameters.mWindow = mView;
    GLDrawable* drawable = GLDrawable::CreateDrawable(&parameters);
    drawable->AddRef();
    ASSERT_TRUE(mContext->MakeContextCurrent(drawable, nullptr, nullptr));
    Ref<GLTexture2D> image(Gradient(mContext, 4, 4));
    GLFrameBuffer* frame = mContext->FrameBuffer();
    frame->Bind();
    GLFrameBufferAttachment colour{image.get(), 0};
    ASSERT_TRUE(frame->AttachColors(1, &colour));
    ASSERT_TRUE(frame->SwapBuffers(image.get(), drawable));
    std::vector<unsigned char> pixels(64 * 48 * 4);
    ASSERT_TRUE(mView->ReadPixels(pixels.data(), pixels.size()));
    EXPECT_EQ(pixels[2], 7);  // scaled onto the whole view
    EXPECT_EQ(pixels[(47 * 64 + 63) * 4 + 2], 7);
    EXPECT_FALSE(frame->SwapBuffers(nullptr, drawable));
    EXPECT_FALSE(frame->SwapBuffers(image.get(), nullptr));
    EXPECT_FALSE(frame->SwapVRBuffers(drawable));  // slot 1 is empty
    EXPECT_FALSE(frame->BlitToVRTextures(frame));
    ASSERT_TRUE(frame->AttachColors(0, nullptr));
    frame->Unbind();
    drawable->ReleaseRef();
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, RenderBufferAllocationFailureLeavesNoName) {
    Ref<GLRenderBuffer> huge(new GLRenderBuffer(mContext, 34, 1u << 20, 1u << 20, 1, true));
    EXPECT_EQ(huge->Name(), 0u);
    Ref<GLRenderBuffer> unallocated(new GLRenderBuffer(mContext, 34, 4, 4, 1, false));
    EXPECT_NE(unallocated->Name(), 0u);
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}
