// The OpenGL core-profile device on a headless view (a pbuffer on Mesa):
// the device system loads libvrxglcore by name and creates the device; the
// example prints the adapter, API version, limits, feature level, back-buffer
// formats and sample counts, uploads an 8 x 8 texture, blits it scaled into a
// 64 x 64 render buffer, reads the result back and writes glcore_blit.png.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RgbaPng.h"
#include "nsgl/NSGL.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"

using namespace VRX::Devices;
using namespace VRX::Objects;

namespace {

std::string Narrow(const KString& text) {
    std::string out;
    for (const wchar_t* c = text.ToChars(); c && *c; ++c) out += static_cast<char>(*c < 128 ? *c : '?');
    return out;
}

}  // namespace

int main() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!nsgl::DisplayAvailable()) {
        std::puts("no EGL display: nothing to show");
        return 0;
    }
    if (!Sys::Initialize()) return 1;
    Sys::PluginDirectory(KString(std::wstring(GLCORE_MODULE_DIR, GLCORE_MODULE_DIR + sizeof(GLCORE_MODULE_DIR) - 1).c_str()));

    nsgl::NSView* view = nsgl::NSView::Create(64, 64);
    ACreationParameters parameters(view, VirtualDeviceNames::VirtualDeviceGLCore());
    AVirtualDevice* device = Sys::CreateVirtualDevice(&parameters);
    if (!device) {
        std::puts("the OpenGL core device could not be created");
        Sys::Shutdown();
        view->release();
        return 1;
    }
    ADeviceCaps& caps = device->Caps();
    std::printf("adapter:        %s\n", Narrow(caps.Adapter()).c_str());
    std::printf("driver:         %s\n", Narrow(caps.Driver()).c_str());
    std::printf("API:            %s %.1f\n", Narrow(caps.API()).c_str(), static_cast<double>(caps.APIVersion()));
    std::printf("feature level:  %d\n", static_cast<int>(caps.FeatureLevel()));
    std::printf("max texture:    %d x %d\n", caps.MaxTextureSize(static_cast<ETextureType>(3)).x,
                caps.MaxTextureSize(static_cast<ETextureType>(3)).y);
    std::printf("max targets:    %d, streams %d, samples %d, buffer %lu bytes\n", caps.MaxTargets(),
                caps.MaxVertexStreams(), caps.MaxMultiSampleCount(), caps.MaxBufferSize());
    std::printf("shader models:  vertex %.1f, pixel %.1f\n",
                static_cast<double>(caps.BestShaderVersion(static_cast<EShaderType>(1))),
                static_cast<double>(caps.BestShaderVersion(static_cast<EShaderType>(3))));
    const FormatList& formats = caps.AvailableBackBufferFormats();
    std::printf("back buffers:  ");
    for (int i = 0; i < formats.Count(); ++i) {
        const FormatInfo* row = AFormatConvertor::FormatsTable(const_cast<FormatList&>(formats)[i]);
        KString name;
        if (row && row->name) name = row->name->Text();
        std::printf(" %s", Narrow(name).c_str());
    }
    std::printf("\n");
    const MultiSampleList& samples = caps.MultiSampleProperties();
    std::printf("sample counts: ");
    for (int i = 0; i < samples.Count(); ++i) std::printf(" %d", const_cast<MultiSampleList&>(samples)[i].mCount);
    std::printf("\n");

    // An 8 x 8 checker of two colours, blitted scaled into a 64 x 64 render buffer.
    auto* context = static_cast<GLContext*>(device->GPUDevice());
    std::vector<unsigned char> texels(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            unsigned char* t = &texels[static_cast<std::size_t>(y * 8 + x) * 4];
            const bool dark = ((x + y) & 1) != 0;
            t[0] = dark ? 30 : 240;
            t[1] = dark ? 60 : 200;
            t[2] = static_cast<unsigned char>(x * 32);
            t[3] = 255;
        }
    auto* texture = new GLTexture2D(context, EGLTexture2D, 34, 8, 8, 1, 1);
    texture->AddRef();
    auto* target = new GLRenderBuffer(context, 34, 64, 64, 1, true);
    target->AddRef();
    std::vector<unsigned char> pixels(64 * 64 * 4);
    const bool copied = texture->load(texels.data(), kRasterOwnFormat, 0) &&
                        context->FrameBuffer()->Blit(context, texture, target, nullptr, nullptr, 0, 0, nullptr,
                                                     nullptr, 0, 0) &&
                        GLFrameBuffer::ReadFrameBuffer(context, target, pixels.data(), 0, 0);
    target->ReleaseRef();
    texture->ReleaseRef();
    const bool written = copied && examples::WriteRgbaPNG("glcore_blit.png", pixels, 64, 64);
    std::printf("blit 8x8 -> 64x64: %s; glcore_blit.png %s\n", copied ? "done" : "failed",
                written ? "written" : "not written");
    while (Sys::Shutdown() > 0) {
    }
    view->release();
    return written ? 0 : 1;
}
