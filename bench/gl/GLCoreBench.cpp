// The OpenGL device's wrappers against the raw GL calls they stand for, on
// Mesa's software renderer: a redundant Bind against the glBindBuffer it
// saves, texture uploads, a remembered format answer against its first test,
// and a 1024 x 1024 blit.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "GLBenchDevice.h"
#include "nsgl/NSGL.h"
#include "vrx/devices/system/CreationParameters.h"
#include "vrx/gl/GLCoreProfile/DeviceCapsGL.h"
#include "vrx/gl/GLCoreProfile/DeviceEnumeratorGL.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"

using namespace VRX::Devices;

namespace {

// One device for the whole run, made on first use and left to the process's end.
VirtualDeviceGL* Device() {
    static VirtualDeviceGL* device = glbench::CreateBenchDevice();
    return device;
}

GLContext* Context(benchmark::State& state) {
    VirtualDeviceGL* device = Device();
    if (!device) {
        state.SkipWithError("no OpenGL device");
        return nullptr;
    }
    return device->MainContext();
}

void BM_RedundantBufferBind(benchmark::State& state) {
    GLContext* context = Context(state);
    if (!context) return;
    auto* buffer = new GLBufferObject(context, EGLVertexBuffer, 64, GL_STATIC_DRAW, nullptr);
    buffer->AddRef();
    for (auto _ : state) buffer->Bind();
    buffer->ReleaseRef();
}
BENCHMARK(BM_RedundantBufferBind);

void BM_RawBufferBind(benchmark::State& state) {
    if (!Context(state)) return;
    GLuint name = 0;
    glGenBuffers(1, &name);
    for (auto _ : state) glBindBuffer(GL_ARRAY_BUFFER, name);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &name);
}
BENCHMARK(BM_RawBufferBind);

std::vector<unsigned char>& Pixels() {
    static std::vector<unsigned char> pixels(1024 * 1024 * 4, 127);
    return pixels;
}

void BM_TextureLoad1024(benchmark::State& state) {
    GLContext* context = Context(state);
    if (!context) return;
    for (auto _ : state) {
        auto* texture = new GLTexture2D(context, EGLTexture2D, 34, 1024, 1024, 1, 1);
        texture->AddRef();
        benchmark::DoNotOptimize(texture->load(Pixels().data(), kRasterOwnFormat, 0));
        glFinish();
        texture->ReleaseRef();
    }
}
BENCHMARK(BM_TextureLoad1024)->Unit(benchmark::kMillisecond);

void BM_RawTexImage1024(benchmark::State& state) {
    if (!Context(state)) return;
    for (auto _ : state) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, Pixels().data());
        glFinish();
        glDeleteTextures(1, &name);
    }
}
BENCHMARK(BM_RawTexImage1024)->Unit(benchmark::kMillisecond);

void BM_UpdateMipLevel1024(benchmark::State& state) {
    GLContext* context = Context(state);
    if (!context) return;
    auto* texture = new GLTexture2D(context, EGLTexture2D, 34, 1024, 1024, 1, 1);
    texture->AddRef();
    texture->load(nullptr, kRasterOwnFormat, 0);
    for (auto _ : state) {
        texture->updateMipLevel(Pixels().data(), 0, 0, 0, 0, 0, 1024, 1024, 1, 0);
        glFinish();
    }
    texture->ReleaseRef();
}
BENCHMARK(BM_UpdateMipLevel1024)->Unit(benchmark::kMillisecond);

void BM_RawTexSubImage1024(benchmark::State& state) {
    if (!Context(state)) return;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    for (auto _ : state) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1024, 1024, GL_RGBA, GL_UNSIGNED_BYTE, Pixels().data());
        glFinish();
    }
    glDeleteTextures(1, &name);
}
BENCHMARK(BM_RawTexSubImage1024)->Unit(benchmark::kMillisecond);

void BM_RememberedFormatAnswer(benchmark::State& state) {
    if (!Context(state)) return;
    auto& caps = static_cast<DeviceCapsGL&>(Device()->Caps());
    caps.SupportsMSAAFormat(VRX::Objects::EFORMAT_R8G8B8A8_SNORM, static_cast<ERasterUsage>(1), 1, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(caps.SupportsMSAAFormat(VRX::Objects::EFORMAT_R8G8B8A8_SNORM, static_cast<ERasterUsage>(1), 1, 0));
}
BENCHMARK(BM_RememberedFormatAnswer);

void BM_FirstFormatTest(benchmark::State& state) {
    GLContext* context = Context(state);
    if (!context) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(DeviceEnumeratorGL::SupportsFormat(context, VRX::Objects::EFORMAT_R8G8B8A8_SNORM,
                                                                    static_cast<ERasterUsage>(1), 1));
}
BENCHMARK(BM_FirstFormatTest)->Unit(benchmark::kMicrosecond);

void BM_Blit1024(benchmark::State& state) {
    GLContext* context = Context(state);
    if (!context) return;
    auto* source = new GLRenderBuffer(context, 34, 1024, 1024, 1, true);
    auto* target = new GLRenderBuffer(context, 34, 1024, 1024, 1, true);
    source->AddRef();
    target->AddRef();
    for (auto _ : state) {
        context->FrameBuffer()->Blit(context, source, target, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0);
        glFinish();
    }
    target->ReleaseRef();
    source->ReleaseRef();
}
BENCHMARK(BM_Blit1024)->Unit(benchmark::kMillisecond);

void BM_RawBlit1024(benchmark::State& state) {
    if (!Context(state)) return;
    GLuint buffers[2] = {0, 0};
    GLuint frames[2] = {0, 0};
    glGenRenderbuffers(2, buffers);
    glGenFramebuffers(2, frames);
    for (int i = 0; i < 2; ++i) {
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[i]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_SRGB8_ALPHA8, 1024, 1024);
        glBindFramebuffer(GL_FRAMEBUFFER, frames[i]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[i]);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frames[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frames[1]);
    for (auto _ : state) {
        glBlitFramebuffer(0, 0, 1024, 1024, 0, 0, 1024, 1024, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(2, frames);
    glDeleteRenderbuffers(2, buffers);
}
BENCHMARK(BM_RawBlit1024)->Unit(benchmark::kMillisecond);

}  // namespace
