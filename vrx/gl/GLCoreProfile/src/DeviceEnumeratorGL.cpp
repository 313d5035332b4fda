#include "vrx/gl/GLCoreProfile/DeviceEnumeratorGL.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "iokit/IOKitLayer.h"
#include "nsgl/NSGL.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"

namespace VRX::Devices {

using namespace VRX::Objects;

const EFormat DeviceEnumeratorGL::mDisplayFormat[2] = {EFORMAT_B5G6R5, EFORMAT_B8G8R8X8};
const EFormat DeviceEnumeratorGL::mBackBufferFormat[6] = {EFORMAT_B8G8R8A8,      EFORMAT_B8G8R8X8,
                                                          EFORMAT_R8G8B8A8_UNORM, EFORMAT_B5G5R5A1,
                                                          EFORMAT_B5G6R5,         EFORMAT_R10G10B10A2_UNORM};
const EFormat DeviceEnumeratorGL::mDepthBufferFormat[3] = {EFORMAT_D24X8, EFORMAT_D24S8, EFORMAT_D32_FLOAT};

namespace {

// The calling thread's registered context, or a temporary one, held for one call.
class CallContext {
public:
    CallContext() {
        mContext = GLContext::GetCurrentContext();
        if (mContext) {
            mContext->AddRef();
            return;
        }
        GLContext* temporary = GLContext::CreateContext(nullptr, nullptr);
        temporary->AddRef();
        if (temporary->InitializePixelFormat(nullptr, false) && temporary->CreateHWContext(nullptr, nullptr) &&
            temporary->MakeContextCurrent(nullptr, nullptr, nullptr)) {
            mContext = temporary;
            mTemporary = true;
        } else {
            temporary->ReleaseRef();
        }
    }
    ~CallContext() {
        if (!mContext) return;
        if (mTemporary) GLContext::ClearCurrentContext();
        mContext->ReleaseRef();
    }
    CallContext(const CallContext&) = delete;
    CallContext& operator=(const CallContext&) = delete;
    GLContext* get() const { return mContext; }

private:
    GLContext* mContext = nullptr;
    bool mTemporary = false;
};

bool Fail() {
    glGetError();
    return false;
}

bool OneOf(EFormat format, std::initializer_list<EFormat> formats) {
    for (EFormat f : formats)
        if (f == format) return true;
    return false;
}

// Holds a new GL object for the length of one test.
template <class T>
struct Held {
    explicit Held(T* object) : mObject(object) { mObject->AddRef(); }
    ~Held() { mObject->ReleaseRef(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return mObject; }
    T* get() const { return mObject; }
    T* mObject;
};

bool RenderBufferHasSamples(const GLRenderBuffer& buffer, int samples) {
    if (!buffer.Name()) return false;
    GLint actual = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, buffer.Name());
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &actual);
    return actual == samples;
}

bool ColourTest(GLContext* context, EFormat format, int samples) {
    const _GLRasterFormat raster = TextureGL::rasterFormatToGL(format, true);
    if (raster == kRasterUnsupported) return false;
    Held<GLRenderBuffer> buffer(new GLRenderBuffer(context, raster, 4, 4, samples, true));
    if (!buffer->Name()) return false;
    if (samples > 1 && !RenderBufferHasSamples(*buffer.get(), samples)) return false;
    Held<GLFrameBuffer> frame(new GLFrameBuffer(context));
    if (!frame->Name()) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, frame->Name());
    GLFrameBufferAttachment attachment{buffer.get(), 0};
    const bool attached = frame->AttachColors(1, &attachment);
    const bool complete = attached && frame->CheckFramebufferStatus() == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, context->BoundName(EGLFrameBuffer));
    return complete;
}

bool DepthTest(GLContext* context, EFormat format, int samples) {
    const _GLRasterFormat raster = TextureGL::rasterFormatToGL(format, true);
    Held<GLRenderBuffer> depth(new GLRenderBuffer(context, raster, 4, 4, samples, true));
    if (!RenderBufferHasSamples(*depth.get(), samples)) return false;
    Held<GLRenderBuffer> colour(
        new GLRenderBuffer(context, TextureGL::rasterFormatToGL(EFORMAT_B8G8R8A8, true), 4, 4, samples, true));
    if (!colour->Name()) return false;
    Held<GLFrameBuffer> frame(new GLFrameBuffer(context));
    glBindFramebuffer(GL_FRAMEBUFFER, frame->Name());
    GLFrameBufferAttachment colourAttachment{colour.get(), 0};
    GLFrameBufferAttachment depthAttachment{depth.get(), 0};
    bool ok = frame->AttachColors(1, &colourAttachment);
    ok = ok && (format == EFORMAT_D24S8 ? frame->AttachDepthStencil(depthAttachment)
                                        : frame->AttachDepth(depthAttachment));
    ok = ok && frame->CheckFramebufferStatus() == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, context->BoundName(EGLFrameBuffer));
    return ok;
}

bool TextureTest(GLContext* context, EFormat format, int usage, int samples, _GLObjectType kind) {
    if (samples > 1) return false;
    const _GLRasterFormat raster = TextureGL::rasterFormatToGL(format, false);
    if (raster == kRasterUnsupported) return false;
    const std::uint32_t levels = (usage & 0x1000) ? 3 : 1;
    GLTexture* texture = nullptr;
    if (kind == EGLTexture3D) texture = new GLTexture3D(context, raster, 4, 4, 4, levels);
    else if (kind == EGLTextureCube) texture = new GLTextureCubeMap(context, raster, 4, levels);
    else texture = new GLTexture2D(context, EGLTexture2D, raster, 4, 4, levels, 1);
    Held<GLTexture> held(texture);
    if (!held->Name()) return false;
    // load generates the chain itself when there are several levels.
    return held->load(nullptr, kRasterOwnFormat, 0);
}

}  // namespace

bool DeviceEnumeratorGL::SupportsFormat(GLContext* context, EFormat format, ERasterUsage usageBits, int samples) {
    if (!context) return false;
    const int usage = static_cast<int>(usageBits);
    GLint limit = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &limit);
    if (limit == 0) limit = 1;
    if (samples > limit) return false;
    // Drain what earlier unchecked calls left, so that it fails no test (bounded).
    DrainGLErrors();
    if (usage & 4) {
        if (!OneOf(format, {EFORMAT_B5G5R5A1, EFORMAT_B5G6R5, EFORMAT_R8G8B8A8_UNORM, EFORMAT_R10G10B10A2_UNORM,
                            EFORMAT_B8G8R8A8, EFORMAT_B8G8R8X8}))
            return Fail();
        const bool untested = samples < 2 && OneOf(format, {EFORMAT_R8G8B8A8_UNORM, EFORMAT_R10G10B10A2_UNORM,
                                                            EFORMAT_B8G8R8A8, EFORMAT_B8G8R8X8});
        if (!untested && !ColourTest(context, format, samples)) return Fail();
    }
    if (usage & 2) {
        if (!OneOf(format, {EFORMAT_D24S8, EFORMAT_D24X8, EFORMAT_D32_FLOAT})) return Fail();
        if (samples >= 2 && !DepthTest(context, format, samples)) return Fail();
    }
    if (usage & (1 | 0x400)) {
        if ((format >= 1 && format <= 3) || (format >= 6 && format <= 17)) return Fail();
        if (TextureGL::rasterFormatToGL(format, true) == kRasterUnsupported) return Fail();
        const bool required =
            OneOf(format, {EFORMAT_R8_UNORM,          EFORMAT_R8_UINT,           EFORMAT_R8_SINT,
                           EFORMAT_R16_FLOAT,         EFORMAT_R16_UNORM,         EFORMAT_R16_UINT,
                           EFORMAT_R16_SINT,          EFORMAT_R8G8_UNORM,        EFORMAT_R8G8_UINT,
                           EFORMAT_R8G8_SINT,         EFORMAT_R32_FLOAT,         EFORMAT_R32_UINT,
                           EFORMAT_R32_SINT,          EFORMAT_R16G16_FLOAT,      EFORMAT_R16G16_UNORM,
                           EFORMAT_R16G16_UINT,       EFORMAT_R16G16_SINT,       EFORMAT_R8G8B8A8_UNORM,
                           EFORMAT_R8G8B8A8_UINT,     EFORMAT_R8G8B8A8_SINT,     EFORMAT_R10G10B10A2_UNORM,
                           EFORMAT_R10G10B10A2_UINT,  EFORMAT_B8G8R8A8,          EFORMAT_B8G8R8X8,
                           EFORMAT_R8G8B8X8,          EFORMAT_R32G32_FLOAT,      EFORMAT_R32G32_UINT,
                           EFORMAT_R32G32_SINT,       EFORMAT_R16G16B16A16_FLOAT, EFORMAT_R16G16B16A16_UNORM,
                           EFORMAT_R16G16B16A16_UINT, EFORMAT_R16G16B16A16_SINT, EFORMAT_R32G32B32A32_FLOAT,
                           EFORMAT_R32G32B32A32_UINT, EFORMAT_R32G32B32A32_SINT});
        if (!(required && samples < 2) && !ColourTest(context, format, samples)) return Fail();
    }
    if ((usage & 8) && !TextureTest(context, format, usage, samples, EGLTexture2D)) return Fail();
    if ((usage & 0x20) && !TextureTest(context, format, usage, samples, EGLTexture3D)) return Fail();
    if ((usage & 0x10) && !TextureTest(context, format, usage, samples, EGLTextureCube)) return Fail();
    return glGetError() == GL_NO_ERROR;
}

KString DeviceEnumeratorGL::GetDriverID() {
    CallContext context;
    KString driver;
    if (!context.get()) return driver;
    if (const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION))) {
        std::wstring wide(text, text + std::strlen(text));
        driver = wide.c_str();
    }
    return driver;
}

bool DeviceEnumeratorGL::Enumerate(DeviceSettingsList& list) const { return EnumerateAdapter(0, list) > 0; }

bool DeviceEnumeratorGL::ValidateDeviceSetting(const SDeviceConfig& config, DeviceSettingsDesc* desc) const {
    CallContext context;
    const bool ok = SupportsFormat(context.get(), config.mBackBufferFormat, static_cast<ERasterUsage>(4),
                                   config.mMultiSampleCount) &&
                    SupportsFormat(context.get(), config.mDepthStencilFormat, static_cast<ERasterUsage>(2),
                                   config.mMultiSampleCount);
    if (ok && desc) {
        desc->mAdapter = config.mAdapter;
        desc->mBackBufferFormat = config.mBackBufferFormat;
        desc->mDepthStencilFormat = config.mDepthStencilFormat;
        desc->mDeviceType = config.mDeviceType;
        desc->mWindowed = config.mWindowed;
        _MultiSampleDesc entry;
        entry.mCount = config.mMultiSampleCount;
        entry.mQuality = 1;
        desc->mMultiSamples.Append(entry);
    }
    return ok;
}

bool DeviceEnumeratorGL::ValidateFormat(int, EDeviceType, EFormat, ERasterUsage usage, EFormat format) const {
    CallContext context;
    return SupportsFormat(context.get(), format, usage, 1);
}

bool DeviceEnumeratorGL::GetValidDisplayModes(int, EDeviceType, CDisplayModeList& modes) const {
    modes.Clear();
    return true;
}

bool DeviceEnumeratorGL::GetValidDisplayModes(int, EDeviceType, EFormat, CDisplayModeList& modes) const {
    modes.Clear();
    return true;
}

bool DeviceEnumeratorGL::GetValidBackBufferFormats(int, EDeviceType, FormatList& list) const {
    list.Clear();
    CallContext context;
    for (EFormat format : mBackBufferFormat)
        if (SupportsFormat(context.get(), format, static_cast<ERasterUsage>(4), 1)) list.Append(format);
    return list.Count() > 0;
}

bool DeviceEnumeratorGL::GetValidDepthStencilFormats(int, EDeviceType, FormatList& list) const {
    list.Clear();
    return false;
}

bool DeviceEnumeratorGL::GetValidMultiSampleList(int, EDeviceType type, EFormat format, bool,
                                                 MultiSampleList& list) const {
    if (type == 2 || type == 3) return false;
    list.Clear();
    CallContext context;
    if (!context.get()) return false;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &limit);
    if (limit == 0) limit = 1;
    if (limit < 0) return false;
    for (int n = 1; n <= limit; ++n) {
        if (!SupportsFormat(context.get(), format, static_cast<ERasterUsage>(4), n)) continue;
        _MultiSampleDesc entry;
        entry.mCount = n;
        entry.mQuality = 1;
        list.Append(entry);
    }
    return list.Count() > 0;
}

bool DeviceEnumeratorGL::GetAdapterInfo(int, KString& name, KString& driver, KString& deviceId,
                                        unsigned int& vendorId, unsigned long& videoMemory) const {
    char* text = nullptr;
    DeviceCapsQuartzHelper::AdapterDeviceID(&text);
    if (text) {
        std::wstring wide(text, text + std::strlen(text));
        deviceId = wide.c_str();
        std::free(text);
    } else {
        deviceId = L"";
    }
    text = nullptr;
    DeviceCapsQuartzHelper::AdapterVendorID(&text);
    if (text) {
        unsigned int value = 0;
        if (std::sscanf(text, "%x", &value) == 1) vendorId = value;
        std::free(text);
    }
    {
        CallContext context;
        const auto* renderer = context.get() ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : nullptr;
        std::wstring wide = renderer ? std::wstring(renderer, renderer + std::strlen(renderer)) : std::wstring();
        name = wide.c_str();
    }
    driver = GetDriverID();
    videoMemory = static_cast<unsigned long>(DeviceCapsQuartzHelper::QueryVRam());
    return true;
}

// ---- DeviceCapsQuartzHelper

namespace {

void PropertyText(const char* key, char** text) {
    if (!text) return;
    unsigned char data[16] = {};
    std::size_t length = 0;
    if (!iokit::CopyDisplayPCIProperty(key, data, sizeof data, &length) || length < 4) return;
    const std::uint32_t value = static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
                                (static_cast<std::uint32_t>(data[2]) << 16) |
                                (static_cast<std::uint32_t>(data[3]) << 24);
    const std::size_t size = std::max<std::size_t>(length + 3, 11);
    char* buffer = static_cast<char*>(std::malloc(size));
    if (!buffer) return;
    std::snprintf(buffer, size, "0x%X", value);
    *text = buffer;
}

}  // namespace

void DeviceCapsQuartzHelper::AdapterVendorID(char** text) { PropertyText("vendor-id", text); }
void DeviceCapsQuartzHelper::AdapterDeviceID(char** text) { PropertyText("device-id", text); }

std::uint64_t DeviceCapsQuartzHelper::QueryVRam() {
    nsgl::CGLRendererInfoObj info = nullptr;
    int count = 0;
    if (nsgl::CGLQueryRendererInfo(1u, &info, &count) != nsgl::kCGLNoError || !info) return 0;
    int renderers = 0;
    std::uint64_t largest = 0;
    if (count > 0 && nsgl::CGLDescribeRenderer(info, 0, nsgl::kCGLRPRendererCount, &renderers) == nsgl::kCGLNoError) {
        for (int k = 0; k < renderers; ++k) {
            int megabytes = 0;
            if (nsgl::CGLDescribeRenderer(info, k, nsgl::kCGLRPVideoMemoryMegabytes, &megabytes) == nsgl::kCGLNoError &&
                megabytes > 0 && static_cast<std::uint64_t>(megabytes) > largest)
                largest = static_cast<std::uint64_t>(megabytes);
        }
    }
    nsgl::CGLDestroyRendererInfo(info);
    return largest << 20;
}

}  // namespace VRX::Devices
