#include "vrx/gl/GLCoreProfile/DeviceCapsGL.h"

#include <cstdio>
#include <cstring>

#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/gl/GLCoreProfile/DeviceEnumeratorGL.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"

namespace VRX::Devices {

using namespace VRX::Objects;

// ---- FormatHash

bool DeviceCapsGL::FormatHash::Find(const FormatPair& key, bool& answer) const {
    const auto& bucket = mBuckets[FormatHasher::Hash(key) % kBuckets];
    for (int i = 0; i < bucket.Count(); ++i) {
        const Entry& entry = const_cast<VRX::Objects::_ArrayList<Entry, NoLifetime>&>(bucket)[i];
        if (FormatHasher::Equals(entry.mKey, key)) {
            answer = entry.mAnswer;
            return true;
        }
    }
    return false;
}

bool DeviceCapsGL::FormatHash::Add(const FormatPair& key, bool answer) {
    Entry entry;
    entry.mKey = key;
    entry.mAnswer = answer;
    if (!mBuckets[FormatHasher::Hash(key) % kBuckets].Append(entry)) return false;
    ++mCount;
    return true;
}

// ---- DeviceCapsGL

namespace {

GLint Query(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace

int DeviceCapsGL::ShadingLanguageNumber(const char* text) {
    if (!text || std::strlen(text) < 3) return -1;
    if (text[0] < '0' || text[0] > '9' || text[2] < '0' || text[2] > '9') return -1;
    return (text[0] - '0') * 10 + (text[2] - '0');
}

const ShaderDesc& DeviceCapsGL::Stage(EShaderType stage) const {
    static const ShaderDesc none;
    const int index = static_cast<int>(stage);
    // Stages outside the record answer 0.
    return index < 0 || index >= FeatureDesc::kStages ? none : mFeatures.Shaders[index];
}

GLContext* DeviceCapsGL::MainContext() const {
    return mDevice ? static_cast<GLContext*>(mDevice->GPUDevice()) : nullptr;
}

DeviceCapsGL::DeviceCapsGL(AVirtualDevice* device) : mDevice(device) {
    if (!device || !device->CreationParameters()) return;
    mParameters = device->CreationParameters();
    GLContext* main = MainContext();
    mAPI = L"OpenGL";
    mAdapter = L"";
    mDriver = L"";
    mDeviceID = L"";
    mVendorID = 0;
    unsigned long memory = 0;
    VirtualDeviceGL::Enumerator()->GetAdapterInfo(0, mAdapter, mDriver, mDeviceID, mVendorID, memory);
    mMaxBufferSize = memory < LargeDeviceBufferSize ? memory : LargeDeviceBufferSize;
    const int colour = main ? main->ColorBits() : 0;
    mDisplayFormat = colour == 32 ? EFORMAT_R8G8B8X8 : colour == 16 ? EFORMAT_B5G6R5 : EFORMAT_UNKNOWN;
    if (const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION))) {
        float value = 0.0f;
        if (std::sscanf(version, "%f", &value) == 1) mAPIVersion = value;
    }

    FeatureDesc& f = mFeatures;
    f.MaxVertexIndex = 2147483647;
    f.MaxPrimitives = 2147483647;
    f.MaxStreams = Query(GL_MAX_VERTEX_ATTRIBS);
    f.MaxTexcoords = 8;
    f.MaxClipPlanes = Query(GL_MAX_CLIP_DISTANCES);
    f.MaxTargets = Query(GL_MAX_COLOR_ATTACHMENTS);
    f.MaxMultiSampleCount = Query(GL_MAX_SAMPLES);
    if (f.MaxMultiSampleCount == 0) f.MaxMultiSampleCount = 1;
    f.Tex2D = {Query(GL_MAX_TEXTURE_SIZE), Query(GL_MAX_TEXTURE_SIZE), Query(GL_MAX_ARRAY_TEXTURE_LAYERS), true};
    f.TexCube = {Query(GL_MAX_CUBE_MAP_TEXTURE_SIZE), Query(GL_MAX_CUBE_MAP_TEXTURE_SIZE), 1, true};
    const int volume = Query(GL_MAX_3D_TEXTURE_SIZE);
    f.TexVolume = {volume, volume, volume, true};
    ShaderDesc& vs = f.Shaders[1];
    ShaderDesc& gs = f.Shaders[2];
    ShaderDesc& ps = f.Shaders[3];
    vs.Textures = vs.TextureResources = Query(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    gs.Textures = gs.TextureResources = Query(GL_MAX_TEXTURE_IMAGE_UNITS);
    ps.Textures = ps.TextureResources = Query(GL_MAX_TEXTURE_IMAGE_UNITS);
    vs.ConstSlots = Query(GL_MAX_VERTEX_UNIFORM_BLOCKS);
    gs.ConstSlots = Query(GL_MAX_GEOMETRY_UNIFORM_BLOCKS);
    ps.ConstSlots = Query(GL_MAX_FRAGMENT_UNIFORM_BLOCKS);
    vs.ConstsPerSlot = gs.ConstsPerSlot = ps.ConstsPerSlot = Query(GL_MAX_UNIFORM_BLOCK_SIZE) / 16;
    vs.Instructions = 65535;
    ps.Instructions = 65535;
    gs.Instructions = 0;
    f.TextureLimit = 8192;
    f.OcclusionTesting = true;

    const int number =
        ShadingLanguageNumber(reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));
    if (number >= 0) {
        vs.ConstSlots = Query(GL_MAX_VERTEX_UNIFORM_BLOCKS);
        gs.ConstSlots = Query(GL_MAX_GEOMETRY_UNIFORM_BLOCKS);
        ps.ConstSlots = Query(GL_MAX_FRAGMENT_UNIFORM_BLOCKS);
        vs.ConstsPerSlot = Query(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
        gs.ConstsPerSlot = Query(GL_MAX_GEOMETRY_UNIFORM_COMPONENTS);
        ps.ConstsPerSlot = Query(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS);
        vs.TextureResources = Query(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
        gs.TextureResources = Query(GL_MAX_GEOMETRY_TEXTURE_IMAGE_UNITS);
        ps.TextureResources = Query(GL_MAX_TEXTURE_IMAGE_UNITS);
        vs.Textures = gs.Textures = ps.Textures = vs.TextureResources;
        vs.Instructions = gs.Instructions = ps.Instructions = 65535;
        const bool gpuShader5 = main && main->HasExtension(eExtGpuShader5);
        if (gpuShader5 && number >= 41) {
            f.Shaders[4].Textures = f.Shaders[4].TextureResources = Query(GL_MAX_TESS_CONTROL_TEXTURE_IMAGE_UNITS);
            f.Shaders[5].Textures = f.Shaders[5].TextureResources =
                Query(GL_MAX_TESS_EVALUATION_TEXTURE_IMAGE_UNITS);
        }
        ApplyShadingLanguage(number, gpuShader5);
    }
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    mViewportLimit[0] = viewport[0];
    mViewportLimit[1] = viewport[1];
    f.TargetsDifferentFormats = true;
    f.VertexShader3 = f.Shaders[1].Version >= 3.0f ? 1 : 0;
    float anisotropy = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    f.MaxAnisotropy = static_cast<int>(anisotropy);
    // The stereo probe: a pixel format only, never a native context.
    GLContext* probe = GLContext::CreateContext(nullptr, mParameters);
    probe->AddRef();
    if (probe->InitializePixelFormat(nullptr, true)) mStereo = probe->Stereo();
    probe->ReleaseRef();
    f.Level4 = true;
    f.MultiDraw = main && main->HasExtension(eExtMultiDrawIndirect) && main->HasExtension(eExtShaderDrawParameters);
    // Leave no error of the queries above to the format tests.
    DrainGLErrors();
    SetFloatFeatures();
    CheckFeatureLevel();
}

void DeviceCapsGL::ApplyShadingLanguage(int number, bool gpuShader5) {
    FeatureDesc& f = mFeatures;
    if (number <= 14) {
        f.Shaders[1].Version = 3.0f;
        f.Shaders[2].Version = 0.0f;
        f.Shaders[3].Version = 3.0f;
        return;
    }
    if (number <= 40) {
        f.Shaders[1].Version = f.Shaders[2].Version = f.Shaders[3].Version = 4.0f;
        return;
    }
    for (int stage = 1; stage <= 6; ++stage) f.Shaders[stage].Version = 5.0f;
    if (!gpuShader5) return;
    for (int stage = 1; stage <= 6; ++stage) f.Shaders[stage].ConstsPerSlot = 4096;
    f.ShortIndex = false;
    f.MaxVertexIndex = 33554432;
    f.MaxPrimitives = 11184810;
    f.MaxStreams = 32;
    f.MaxTexcoords = 32;
    f.MaxClipPlanes = 8;
    f.Tex2D = {16384, 16384, 2048, true};
    f.TexCube = {16384, 16384, 1, true};
    f.TexVolume = {2048, 2048, 2048, true};
    f.TextureLimit = 16384;
    f.MaxTargets = 8;
    f.MaxUAVs = 8;
    f.TargetsDifferentFormats = true;
    f.MaxMultiSampleCount = 8;
}

DeviceCapsGL::~DeviceCapsGL() = default;

const FormatList& DeviceCapsGL::AvailableDisplayFormats() const {
    VRX::Objects::Threads::Lock lock(mLazyMutex);
    if (mDisplayFormats.Count() == 0 && mParameters) {
        CDisplayModeList modes;
        VirtualDeviceGL::Enumerator()->GetValidDisplayModes(0, mParameters->mDeviceType, modes);
        for (int i = 0; i < modes.Count(); ++i) {
            const auto format = static_cast<EFormat>(modes[i].mValues[3]);
            if (!mDisplayFormats.Contains(format)) mDisplayFormats.Append(format);
        }
    }
    return mDisplayFormats;
}

const FormatList& DeviceCapsGL::AvailableBackBufferFormats() const {
    VRX::Objects::Threads::Lock lock(mLazyMutex);
    if (mBackBufferFormats.Count() == 0 && mParameters)
        VirtualDeviceGL::Enumerator()->GetValidBackBufferFormats(0, mParameters->mDeviceType, mBackBufferFormats);
    return mBackBufferFormats;
}

const MultiSampleList& DeviceCapsGL::MultiSampleProperties() const {
    VRX::Objects::Threads::Lock lock(mLazyMutex);
    if (mMultiSamples.Count() == 0 && mParameters)
        VirtualDeviceGL::Enumerator()->GetValidMultiSampleList(0, mParameters->mDeviceType,
                                                               mParameters->mBackBufferFormat, mParameters->mWindowed,
                                                               mMultiSamples);
    return mMultiSamples;
}

bool DeviceCapsGL::SupportsFormat(EFormat format, ERasterUsage usage) { return SupportsMSAAFormat(format, usage, 1, 0); }

bool DeviceCapsGL::SupportsMSAAFormat(EFormat format, ERasterUsage usage, int samples, int) {
    const FormatPair key{static_cast<int>(format), static_cast<int>(usage), samples};
    VRX::Objects::Threads::Lock lock(mLazyMutex);
    bool answer = false;
    if (mFormatMemo.Find(key, answer)) return answer;
    answer = DeviceEnumeratorGL::SupportsFormat(MainContext(), format, usage, samples);
    mFormatMemo.Add(key, answer);
    return answer;
}

int DeviceCapsGL::RememberedCount() const {
    VRX::Objects::Threads::Lock lock(mLazyMutex);
    return mFormatMemo.Count();
}

namespace {

bool IsSRGB(EFormat format) {
    const _GLRasterFormat raster = TextureGL::rasterFormatToGL(format, false);
    if (raster < 0 || raster >= kRasterTableRows) return false;
    const unsigned int internal = GLTexture::sysInternalFormat(raster);
    return internal >= 0x8C40 && internal <= 0x8C4F;
}

}  // namespace

bool DeviceCapsGL::SupportsSRGBRead(EFormat format) {
    if (!DeviceEnumeratorGL::SupportsFormat(MainContext(), format, static_cast<ERasterUsage>(8), 1)) return false;
    return IsSRGB(format);
}

bool DeviceCapsGL::SupportsSRGBWrite(EFormat format) {
    if (!DeviceEnumeratorGL::SupportsFormat(MainContext(), format, static_cast<ERasterUsage>(1), 1)) return false;
    return IsSRGB(format);
}

vec3<int> DeviceCapsGL::MaxTextureSize(ETextureType type) {
    switch (static_cast<int>(type)) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 16: return {mFeatures.Tex2D.MaxWidth, mFeatures.Tex2D.MaxHeight, mFeatures.Tex2D.MaxDepth};
        case 5: return {mFeatures.TexCube.MaxWidth, mFeatures.TexCube.MaxHeight, 1};
        case 6: return {mFeatures.TexVolume.MaxWidth, mFeatures.TexVolume.MaxHeight, mFeatures.TexVolume.MaxDepth};
        case 32: return {mViewportLimit[0], mViewportLimit[1], 0};
        default: return {0, 0, 0};
    }
}

UString* DeviceCapsGL::ShaderTargetsSupported(UString*, float version, EShaderType stage) {
    const int index = static_cast<int>(stage);
    const KString& text = (version < 2.0f || index < 1 || index > 3) ? mShaderTargets[3] : mShaderTargets[index - 1];
    return Intern(const_cast<KString*>(&text));
}

bool DeviceCapsGL::SupportMultithreading() const { return mParameters && (mParameters->mFlags & 0x200); }

bool DeviceCapsGL::HwDrawInstanced() const { return MainContext() != nullptr; }

}  // namespace VRX::Devices
