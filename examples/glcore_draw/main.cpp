// Drawing through the OpenGL core-profile device on a headless view (a
// pbuffer on Mesa). The device binds a 4-sample colour target with a depth
// target, clears them, clears a band, and draws coloured triangles from
// vertex and index device buffers under several render states (opaque,
// depth-tested, alpha-blended) with a minimal program of its own. The target
// is resolved and copied into the swap chain's back buffer; the swap chain
// is bound with a scissor box, a region is cleared, one more triangle is
// drawn, and Present shows the back buffer in the view. The view is read
// back and written to glcore_draw.png.

#include <cstdio>
#include <vector>

#include "RgbaPng.h"
#include "nsgl/NSGL.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/gl/GLCoreProfile/SwapChainGL.h"
#include "vrx/gl/GLCoreProfile/TargetGL.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using VRX::vec2;
using VRX::vec4;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

struct Vertex {
    float x, y, z, r, g, b, a;
};

GLuint Shader(GLenum kind, const char* text) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// Position at location 0 and colour at location 2, as the device binds them.
GLuint ColourProgram() {
    const GLuint program = glCreateProgram();
    const GLuint v = Shader(GL_VERTEX_SHADER,
                            "#version 150\nin vec3 POSITION;\nin vec4 COLOR0;\nout vec4 colour;\n"
                            "void main() { colour = COLOR0; gl_Position = vec4(POSITION, 1.0); }\n");
    const GLuint f = Shader(GL_FRAGMENT_SHADER,
                            "#version 150\nin vec4 colour;\nout vec4 result;\nvoid main() { result = colour; }\n");
    glAttachShader(program, v);
    glAttachShader(program, f);
    glBindAttribLocation(program, 0, "POSITION");
    glBindAttribLocation(program, 2, "COLOR0");
    glBindFragDataLocation(program, 0, "result");
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    return program;
}

template <class T>
T* Held(T* object) {
    object->AddRef();
    return object;
}

}  // namespace

int main() {
    if (!nsgl::DisplayAvailable()) {
        std::printf("no EGL display: nothing drawn\n");
        return 0;
    }
    if (!Sys::Initialize()) return 1;
    nsgl::NSView* view = nsgl::NSView::Create(kWidth, kHeight);
    ACreationParameters parameters;
    parameters.mWindow = view;
    auto* device = Held(new VirtualDeviceGL());
    if (!device->CreateDevice(&parameters) || !device->SetDefaultState()) {
        std::printf("device creation failed\n");
        return 1;
    }

    // The swap chain of the view, in the colour format of the target below.
    ACreationParameters chainParameters;
    chainParameters.mWindow = view;
    chainParameters.mCount1 = kWidth;
    chainParameters.mCount2 = kHeight;
    chainParameters.mBackBufferFormat = EFORMAT_R8G8B8A8_UNORM;
    auto* chain = Held(new SwapChainGL(device, &chainParameters));
    auto* target = Held(new TargetGL(device, kWidth, kHeight, EFORMAT_R8G8B8A8_UNORM, 4, 0));
    auto* depth = Held(new TargetGL(device, kWidth, kHeight, EFORMAT_D24S8, 4, 0));
    if (!chain->Initialize(nullptr, 0) || !target->Initialize(nullptr, 0) || !depth->Initialize(nullptr, 0)) {
        std::printf("targets could not be made\n");
        return 1;
    }

    // Geometry: two overlapping opaque triangles at different depths and a
    // translucent quad drawn from an index buffer.
    auto* format = Held(new VRX::Devices::VertexFormat());
    format->AddField(VertexField(0, 2, 0, 0, nullptr));
    format->AddField(VertexField(7, 3, 3, 0, nullptr));
    const std::vector<Vertex> vertices = {
        {-0.9f, -0.8f, 0.5f, 1, 0, 0, 1},  {0.5f, -0.8f, 0.5f, 1, 0, 0, 1},  {-0.2f, 0.8f, 0.5f, 1, 0, 0, 1},
        {-0.5f, -0.6f, -0.2f, 0, 0, 1, 1}, {0.9f, -0.6f, -0.2f, 0, 0, 1, 1}, {0.2f, 0.9f, 0.8f, 0, 0, 1, 1},
        {-0.6f, -0.2f, 0.0f, 1, 1, 0, 0.5f}, {0.6f, -0.2f, 0.0f, 1, 1, 0, 0.5f}, {0.6f, 0.3f, 0.0f, 1, 1, 0, 0.5f},
        {-0.6f, 0.3f, 0.0f, 1, 1, 0, 0.5f},
    };
    auto* vertexBuffer = Held(new VertexBuffer(format, static_cast<int>(vertices.size()), 0, vertices.data(), 0, 3,
                                               kBufferStateDevice, device, false));
    const std::uint16_t quad[6] = {6, 7, 8, 6, 8, 9};
    auto* indexBuffer = Held(new AIndexBuffer(6, 0, true, quad, 0, 2, kBufferStateDevice, device, false));

    auto* noCull = Held(new ARasterizerState(device));
    noCull->CullMode = eCullNone;
    auto* depthTest = Held(new ADepthStencilState(device));
    depthTest->DepthFunction = eCompareLessEqual;
    auto* alpha = Held(new ABlendState(device));
    alpha->Targets[0].BlendEnable = true;
    alpha->Targets[0].SourceBlend = eBlendSrcAlpha;
    alpha->Targets[0].DestinationBlend = eBlendInvSrcAlpha;

    const GLuint program = ColourProgram();
    glUseProgram(program);

    // Pass 1: the 4-sample target with depth.
    ATarget* colour[1] = {target};
    bool ok = device->SetTargets(1, colour, depth, false, true);
    ok = ok && device->Clear(7, vec4<float>{0.1f, 0.1f, 0.15f, 1.0f}, 1.0f, 0);
    ok = ok && device->ClearRegion(vec2<int>{0, 100}, vec2<int>{kWidth, 120}, 1, vec4<float>{0.2f, 0.4f, 0.2f, 1.0f},
                                   1.0f, 0);
    ok = ok && device->RasterizerState(noCull, false) && device->DepthStencilState(depthTest, false);
    ok = ok && device->VertexFormat(format, false);
    AVertexBuffer* streams[1] = {vertexBuffer};
    ok = ok && device->SetVertexStreams(1, streams, nullptr);
    ok = ok && device->Draw(kTriangleList, 0, 2);  // red and blue, blue partly behind
    ok = ok && device->BlendState(alpha, false) && device->Indices(indexBuffer);
    ok = ok && device->Draw(kTriangleList, 0, 2);  // the translucent yellow quad
    ok = ok && device->Indices(nullptr) && device->BlendState(nullptr, false);

    // Resolve and copy into the back buffer.
    GLTexture2D* resolved = ok ? target->TargetObject(true, false) : nullptr;
    ok = resolved && device->FrameBuffer()->Blit(device->MainContext(), resolved, chain->BackBuffer(), nullptr,
                                                 nullptr, 0, 0, nullptr, nullptr, 0, 0);

    // Pass 2: the swap chain with a scissor box and a cleared region.
    ATarget* window[1] = {chain};
    ok = ok && device->SetTargets(1, window, nullptr, false, true);
    _Box2 viewport;
    viewport.mValues[2] = kWidth;
    viewport.mValues[3] = kHeight;
    ok = ok && device->Viewport(&viewport);
    ok = ok && device->ClearRegion(vec2<int>{8, 8}, vec2<int>{40, 24}, 1, vec4<float>{1, 1, 1, 1}, 1.0f, 0);
    auto* scissor = Held(new ARasterizerState(device));
    scissor->CullMode = eCullNone;
    scissor->ScissorEnable = true;
    _Box2 box;
    box.mValues[0] = 100;
    box.mValues[1] = 60;
    box.mValues[2] = 150;
    box.mValues[3] = 110;
    ok = ok && device->RasterizerState(scissor, false) && device->ScissorBox(&box);
    ok = ok && device->DepthStencilState(nullptr, false);
    ok = ok && device->Draw(kTriangleList, 3, 1);  // blue, seen only inside the scissor box
    ok = ok && device->RasterizerState(nullptr, false);
    ok = ok && chain->PresentFrame() == SwapChainGL::kPresented;

    std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    ok = ok && view->ReadPixels(pixels.data(), pixels.size());
    ok = ok && examples::WriteRgbaPNG("glcore_draw.png", pixels, kWidth, kHeight);
    auto at = [&](int x, int yFromTop) {
        const unsigned char* p = &pixels[(static_cast<std::size_t>(kHeight - 1 - yFromTop) * kWidth + x) * 4];
        std::printf("  pixel (%3d, %3d): %3d %3d %3d\n", x, yFromTop, p[0], p[1], p[2]);
    };
    std::printf("%s glcore_draw.png (%d x %d)\n", ok ? "wrote" : "failed to write", kWidth, kHeight);
    at(2, 2);      // cleared background
    at(80, 110);   // the cleared band
    at(20, 12);    // the white cleared region
    at(40, 80);    // red triangle
    at(80, 60);    // translucent quad over the triangles
    at(120, 80);   // blue triangle inside the scissor box

    glUseProgram(0);
    glDeleteProgram(program);
    device->SetVertexStreams(0, nullptr, nullptr);
    device->VertexFormat(nullptr, false);
    device->SetTargets(0, nullptr, nullptr, false, false);
    device->SetDefaultState();
    for (ARefCounted* object : std::initializer_list<ARefCounted*>{scissor, alpha, depthTest, noCull, indexBuffer,
                                                                   vertexBuffer, format, depth, target, chain})
        object->ReleaseRef();
    device->ClearDeviceStates();
    device->DisposeDevice();
    device->ReleaseRef();
    while (Sys::Shutdown() > 0) {
    }
    view->release();
    return ok ? 0 : 1;
}
