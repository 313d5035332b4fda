// The OpenGL device's state application, draws, buffer updates and target
// mapping against the raw GL they stand for, on Mesa's software renderer:
// reapplying current states against forced application (with the GL calls
// counted), 10,000 small indexed draws, a 1 MB buffer update and mapping a
// 1024 x 1024 target.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "GLBenchDevice.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/gl/GLCoreProfile/DeviceBufferGL.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/GLObject.h"
#include "vrx/gl/GLCoreProfile/TargetGL.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using VRX::Objects::kTriangleList;

namespace {

// One device for the whole run with its default states applied and a small
// target bound, made on first use and left to the process's end.
VirtualDeviceGL* Device() {
    static VirtualDeviceGL* device = [] {
        VirtualDeviceGL* created = glbench::CreateBenchDevice();
        if (!created || !created->SetDefaultState()) return static_cast<VirtualDeviceGL*>(nullptr);
        auto* target = new TargetGL(created, 64, 64, EFORMAT_R8G8B8A8_UNORM, 1, 0);
        target->AddRef();
        target->Initialize(nullptr, 0);
        ATarget* targets[1] = {target};
        created->SetTargets(1, targets, nullptr, false, true);
        return created;
    }();
    return device;
}

VirtualDeviceGL* Ready(benchmark::State& state) {
    VirtualDeviceGL* device = Device();
    if (!device) state.SkipWithError("no OpenGL device");
    return device;
}

void ApplyStates(benchmark::State& state, bool force) {
    VirtualDeviceGL* device = Ready(state);
    if (!device) return;
    auto* blend = new ABlendState(device);
    auto* raster = new ARasterizerState(device);
    auto* depth = new ADepthStencilState(device);
    blend->AddRef();
    raster->AddRef();
    depth->AddRef();
    blend->Targets[0].BlendEnable = true;
    raster->CullMode = eCullNone;
    depth->StencilEnable = true;
    device->BlendState(blend, false);
    device->RasterizerState(raster, false);
    device->DepthStencilState(depth, false);
    const unsigned long before = device->StateCallCount();
    for (auto _ : state) {
        device->BlendState(blend, force);
        device->RasterizerState(raster, force);
        device->DepthStencilState(depth, force);
    }
    state.counters["gl_calls_per_iteration"] = benchmark::Counter(
        static_cast<double>(device->StateCallCount() - before) / static_cast<double>(state.iterations()));
    device->SetDefaultState();
    blend->ReleaseRef();
    raster->ReleaseRef();
    depth->ReleaseRef();
}

void BM_ReapplyCurrentStates(benchmark::State& state) { ApplyStates(state, false); }
BENCHMARK(BM_ReapplyCurrentStates);

void BM_ForcedStates(benchmark::State& state) { ApplyStates(state, true); }
BENCHMARK(BM_ForcedStates);

GLuint Program() {
    static GLuint program = [] {
        const char* vs = "#version 150\nin vec3 POSITION;\nvoid main() { gl_Position = vec4(POSITION * 0.01, 1.0); }\n";
        const char* fs = "#version 150\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
        const GLuint p = glCreateProgram();
        for (auto [kind, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
            const GLuint s = glCreateShader(kind);
            glShaderSource(s, 1, &text, nullptr);
            glCompileShader(s);
            glAttachShader(p, s);
            glDeleteShader(s);
        }
        glBindAttribLocation(p, 0, "POSITION");
        glLinkProgram(p);
        return p;
    }();
    return program;
}

constexpr int kDraws = 10000;

void BM_DeviceIndexedDraws(benchmark::State& state) {
    VirtualDeviceGL* device = Ready(state);
    if (!device) return;
    glUseProgram(Program());
    auto* format = new VRX::Devices::VertexFormat();
    format->AddRef();
    format->AddField(VertexField(0, 2, 0, 0, nullptr));
    const std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    auto* buffer = new VertexBuffer(format, 3, 0, vertices.data(), 0, 3, kBufferStateDevice, device, false);
    buffer->AddRef();
    const std::uint16_t indices[3] = {0, 1, 2};
    auto* index = new AIndexBuffer(3, 0, true, indices, 0, 2, kBufferStateDevice, device, false);
    index->AddRef();
    device->VertexFormat(format, false);
    device->Indices(index);
    AVertexBuffer* streams[1] = {buffer};
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            // As a render loop does per item: format, streams, draw.
            device->VertexFormat(format, false);
            device->SetVertexStreams(1, streams, nullptr);
            device->Draw(kTriangleList, 0, 1);
        }
        glFinish();
    }
    device->SetVertexStreams(0, nullptr, nullptr);
    device->Indices(nullptr);
    device->VertexFormat(nullptr, false);
    index->ReleaseRef();
    buffer->ReleaseRef();
    format->ReleaseRef();
}
BENCHMARK(BM_DeviceIndexedDraws)->Unit(benchmark::kMillisecond);

void BM_RawIndexedDraws(benchmark::State& state) {
    if (!Ready(state)) return;
    glUseProgram(Program());
    GLuint vao = 0, buffers[2] = {0, 0};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::uint16_t indices[3] = {0, 1, 2};
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(2, buffers);
    // The device tracks its bindings; the raw loop changed them behind its back.
    Device()->MainContext()->RefreshObjectBindings();
}
BENCHMARK(BM_RawIndexedDraws)->Unit(benchmark::kMillisecond);

constexpr int kMegabyteFloats = 1 << 18;

std::vector<float>& Megabyte() {
    static std::vector<float> data(kMegabyteFloats, 0.25f);
    return data;
}

void BM_DeviceBufferUpdate1MB(benchmark::State& state) {
    VirtualDeviceGL* device = Ready(state);
    if (!device) return;
    auto* owner = new VertexBuffer(nullptr, 0, kMegabyteFloats, nullptr, 1, 3, kBufferStateDevice, device, false);
    owner->AddRef();
    ADeviceBuffer* buffer = owner->DeviceBuffer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(buffer->Update(0, kMegabyteFloats / 2, Megabyte().data(), false));
        glFinish();
    }
    owner->ReleaseRef();
}
BENCHMARK(BM_DeviceBufferUpdate1MB);

void BM_RawBufferSubData1MB(benchmark::State& state) {
    if (!Ready(state)) return;
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, kMegabyteFloats * 4, nullptr, GL_DYNAMIC_DRAW);
    for (auto _ : state) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, kMegabyteFloats * 2, Megabyte().data());
        glFinish();
    }
    glDeleteBuffers(1, &name);
    Device()->MainContext()->RefreshObjectBindings();
}
BENCHMARK(BM_RawBufferSubData1MB);

void BM_TargetMap1024(benchmark::State& state) {
    VirtualDeviceGL* device = Ready(state);
    if (!device) return;
    auto* target = new TargetGL(device, 1024, 1024, EFORMAT_R8G8B8A8_UNORM, 1, 0);
    target->AddRef();
    target->Initialize(nullptr, 0);
    AMappableRaster* surface = target->MappableSurface(0);
    for (auto _ : state) {
        int row = 0, slice = 0;
        benchmark::DoNotOptimize(surface->Map(1, row, slice));
        surface->UnMap();
    }
    surface->Delete();
    target->ReleaseRef();
}
BENCHMARK(BM_TargetMap1024)->Unit(benchmark::kMillisecond);

void BM_RawReadPixels1024(benchmark::State& state) {
    if (!Ready(state)) return;
    GLuint texture = 0, fbo = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<unsigned char> pixels(1024 * 1024 * 4);
    for (auto _ : state) {
        glReadPixels(0, 0, 1024, 1024, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
    Device()->MainContext()->RefreshObjectBindings();
}
BENCHMARK(BM_RawReadPixels1024)->Unit(benchmark::kMillisecond);

}  // namespace

