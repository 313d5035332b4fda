#include "testing/vrx/RecordingVirtualDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"

namespace cgtest {

using namespace VRX::Objects;

// ---------------------------------------------------------------------------
// RecordingDeviceCaps

RecordingDeviceCaps::RecordingDeviceCaps() {
    mMultiSamples.Append(_MultiSampleDesc{1, 0});
}

void RecordingDeviceCaps::Support(EFormat format, bool yes) {
    if (yes)
        mSupported.insert(format);
    else
        mSupported.erase(format);
}

void RecordingDeviceCaps::SupportFor(EFormat format, ERasterUsage usage, bool yes) {
    if (yes) {
        mSupportedFor.insert({format, usage});
        mRefusedFor.erase({format, usage});
    } else {
        mSupportedFor.erase({format, usage});
        mRefusedFor.insert({format, usage});
    }
}

bool RecordingDeviceCaps::SupportsFormat(EFormat format, ERasterUsage usage) {
    ++mSupportQueries;
    if (mRefusedFor.count({format, usage})) return false;
    return mSupportAll || mSupported.count(format) || mSupportedFor.count({format, usage});
}

bool RecordingDeviceCaps::SupportsMSAAFormat(EFormat, ERasterUsage, int samples, int) {
    return samples <= mMaxMultiSample;
}

// ---------------------------------------------------------------------------
// Rasters and resources

TestTarget::TestTarget(AVirtualDevice* device, EFormat format, int width, int height, int msType, int quality)
    : ATarget(device) {
    mFormat = format;
    mWidth = width;
    mHeight = height;
    mMultiSampleType = msType;
    mMultiSampleQuality = quality;
}

TestSwapChain::TestSwapChain(AVirtualDevice* device, EFormat format, int width, int height)
    : ASwapChain(device) {
    mFormat = format;
    mWidth = width;
    mHeight = height;
}

std::atomic<int> TestTexture::mLive{0};

TestTexture::~TestTexture() { --mLive; }

TestTexture::TestTexture(AVirtualDevice* device, EFormat format, int width, int height, int depth, int levels)
    : ASimpleTexture(device) {
    ++mLive;
    mFormat = format;
    mWidth = width;
    mHeight = height;
    mDepth = depth;
    mMipLevels = levels;
    mArraySlices = 1;
}

bool TestTexture::DisposeResource() {
    ++mDisposals;
    mPixels.clear();
    mPixels.shrink_to_fit();
    return true;
}

namespace {
// A mapped sub-image of a test texture: the first mip level of each face in
// its pixels, when they hold that face.
class TestMappableRaster : public AMappableRaster {
public:
    TestMappableRaster(TestTexture* parent, int index) : AMappableRaster(parent, index), mTexture(parent) {}
    void* Map(EAccessFlags, int& rowPitch, int& slicePitch) override {
        const int levels = mTexture->mMipLevels > 0 ? mTexture->mMipLevels : 1;
        if (mSubTextureIndex % levels != 0) return nullptr;  // only level 0 is kept
        const size_t texel = static_cast<size_t>(AFormatConvertor::BitsPerPixel(mTexture->mFormat) / 8);
        const size_t row = texel * static_cast<size_t>(mTexture->mWidth) + static_cast<size_t>(mTexture->mRowPadding);
        const size_t slice = row * static_cast<size_t>(mTexture->mHeight);
        const size_t face = slice * static_cast<size_t>(mTexture->mDepth > 0 ? mTexture->mDepth : 1);
        const size_t offset =
            static_cast<size_t>(mTexture->mGuard) + face * static_cast<size_t>(mSubTextureIndex / levels);
        if (texel == 0 || offset + face > mTexture->mPixels.size()) return nullptr;
        rowPitch = static_cast<int>(row);
        slicePitch = static_cast<int>(slice);
        return mTexture->mPixels.data() + offset;
    }
    void UnMap() override {}

private:
    TestTexture* mTexture;
};
}  // namespace

AMappableRaster* TestTexture::SubTexture(int index) {
    if (index < 0 || index >= SubTextureCount()) return nullptr;
    return new TestMappableRaster(this, index);
}

bool TestTexture::SaveTexture(const KString& file) {
    if (mFailSave) return false;
    std::FILE* out = std::fopen(std::filesystem::path(file.ToChars()).c_str(), "wb");
    if (!out) return false;
    const bool written = mPixels.empty() || std::fwrite(mPixels.data(), 1, mPixels.size(), out) == mPixels.size();
    return std::fclose(out) == 0 && written;
}

bool TestTexture::LoadTexture(const KString& file, int, int, int, EFormat, int) {
    ++mLoads;
    if (mThrowLoad) throw std::runtime_error("load failed");
    std::FILE* in = std::fopen(std::filesystem::path(file.ToChars()).c_str(), "rb");
    if (!in) return false;
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(in);
    mPixels = std::move(bytes);
    Resident(true);
    return true;
}

TestResource::TestResource(AVirtualDevice* device, UString* name) : IDeviceResource(device), mName(name) {
    ++mLive;
}
TestResource::~TestResource() {
    --mLive;
}

// ---------------------------------------------------------------------------
// RecordingVirtualDevice

namespace {

const char* StageName(EShaderType stage) {
    switch (stage) {
        case eVertexShader:
            return "vertex";
        case eGeometryShader:
            return "geometry";
        case ePixelShader:
            return "pixel";
        default:
            return "other";
    }
}

std::string NameOf(const IDeviceResource* r) {
    if (!r) return "null";
    UString* name = r->Name();
    if (!name || !name->Text()) return "unnamed";
    std::string out;
    for (const wchar_t* c = name->Text(); *c; ++c) out.push_back(static_cast<char>(*c));
    return out;
}

}  // namespace

RecordingVirtualDevice::RecordingVirtualDevice(UString* name) {
    mName = name ? name : Intern(L"RecordingVirtualDevice");
    mFormatDesc = &mConvertor;
    ++mLiveDevices;
}

RecordingVirtualDevice::RecordingVirtualDevice(const RecordingVirtualDevice& other)
    : AVirtualDevice(other), mConfig(other.mConfig) {
    mFormatDesc = &mConvertor;
    ++mLiveDevices;
}

RecordingVirtualDevice::~RecordingVirtualDevice() {
    ClearDeviceStates();
    --mLiveDevices;
}

bool RecordingVirtualDevice::Register(UString* className, const RecordingDeviceConfig& config) {
    ClassFactory* factory = ObjModel::Factory();
    if (!factory || !className) return false;
    if (factory->Contains(className)) return true;
    auto* prototype = new RecordingVirtualDevice(className);
    prototype->mConfig = config;
    if (factory->AddObject(prototype)) return true;
    prototype->AddRef();
    prototype->ReleaseRef();
    return false;
}

bool RecordingVirtualDevice::Register(const wchar_t* className, const RecordingDeviceConfig& config) {
    return Register(Intern(className), config);
}

void RecordingVirtualDevice::Record(std::string call) {
    if (!mRecording) return;
    std::lock_guard<std::mutex> lock(mCallsMutex);
    mCalls.push_back(std::move(call));
}

std::vector<std::string> RecordingVirtualDevice::Calls() const {
    std::lock_guard<std::mutex> lock(mCallsMutex);
    return mCalls;
}

int RecordingVirtualDevice::CountCalls(const std::string& prefix) const {
    std::lock_guard<std::mutex> lock(mCallsMutex);
    int n = 0;
    for (const auto& c : mCalls) n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
}

void RecordingVirtualDevice::ClearCalls() {
    std::lock_guard<std::mutex> lock(mCallsMutex);
    mCalls.clear();
}

bool RecordingVirtualDevice::ClearDeviceStates() {
    if (!mCaps && !mSettings.mDefaultRasterizerState && !mSettings.mRasterizerState) {
        mSettings.Clear();
        return true;
    }
    Record("ClearDeviceStates");
    for (auto& row : mSettings.mSamplers)
        for (auto*& s : row) s = nullptr;
    for (auto& row : mSettings.mTextures)
        for (auto*& t : row) t = nullptr;
    mSettings.mTargetCount = 0;
    mSettings.Clear();
    mBlendStack.Clear();
    mRasterizerStack.Clear();
    mDepthStencilStack.Clear();
    return true;
}

bool RecordingVirtualDevice::EnumerateDeviceSettings(IQualifyDeviceHandler*, DeviceSettingsList& list) {
    Record("EnumerateDeviceSettings");
    auto* desc = new DeviceSettingsDesc;
    desc->mClassName = mName;
    desc->mBackBufferFormat = EFORMAT_B8G8R8A8;
    desc->mDepthStencilFormat = EFORMAT_D24S8;
    list.Append(desc);
    return true;
}

ADeviceEnumerator* RecordingVirtualDevice::GetEnumerator() {
    Record("GetEnumerator");
    return nullptr;
}

namespace {
std::mutex gAttemptsMutex;
std::vector<std::wstring> gAttempts;
}  // namespace

std::vector<std::wstring> RecordingVirtualDevice::CreateAttempts() {
    std::lock_guard<std::mutex> lock(gAttemptsMutex);
    return gAttempts;
}

void RecordingVirtualDevice::ClearCreateAttempts() {
    std::lock_guard<std::mutex> lock(gAttemptsMutex);
    gAttempts.clear();
}

bool RecordingVirtualDevice::CreateDevice(const ACreationParameters* parameters) {
    Record("CreateDevice");
    {
        std::lock_guard<std::mutex> lock(gAttemptsMutex);
        std::wstring entry = mName && mName->Text() ? mName->Text() : L"";
        if (parameters) entry += L" " + std::to_wstring(parameters->mDeviceType);
        gAttempts.push_back(entry);
    }
    if (mConfig.mFailCreateDevice) return false;
    auto* caps = new RecordingDeviceCaps;
    caps->SupportAll(true);
    caps->FeatureLevel(static_cast<EFeatureLevel>(mConfig.mFeatureLevel));
    if (mConfig.mConfigureCaps) mConfig.mConfigureCaps(*caps);
    delete mCaps;
    mCaps = caps;
    delete mSettings.mCreationParameters;
    mSettings.mCreationParameters = parameters ? new ACreationParameters(*parameters) : nullptr;
    HoldReference(mSettings.mDefaultRasterizerState, new ARasterizerState(this));
    HoldReference(mSettings.mDefaultDepthStencilState, new ADepthStencilState(this));
    HoldReference(mSettings.mDefaultBlendState, new ABlendState(this));
    HoldReference(mSettings.mDefaultSamplerState, new ASamplerState(this));
    auto* manager = new DevCacheManager(this);
    SetCacheManager(manager);
    manager->AddDefaults();
    CreateDynamicBufferManager();
    return true;
}

bool RecordingVirtualDevice::ResetDevice(const ACreationParameters*) {
    Record("ResetDevice");
    return true;
}

bool RecordingVirtualDevice::DisposeDevice() {
    Record("DisposeDevice");
    // The cache manager and the default states hold references on the
    // device: letting them go breaks the cycle.
    ClearDeviceStates();
    SetCacheManager(nullptr);
    return true;
}

bool RecordingVirtualDevice::EvictManagedResources() {
    Record("EvictManagedResources");
    return true;
}

bool RecordingVirtualDevice::RasterizerState(ARasterizerState* state, bool force) {
    Record("RasterizerState " + NameOf(state) + (force ? " force" : ""));
    {
        std::lock_guard<std::mutex> lock(mSettingsMutex);
        HoldReference(mSettings.mRasterizerState, state);
    }
    return true;
}

bool RecordingVirtualDevice::RealizeRasterizerState(ARasterizerState* state) {
    Record("RealizeRasterizerState " + NameOf(state));
    return true;
}

bool RecordingVirtualDevice::DepthStencilState(ADepthStencilState* state, bool force) {
    Record("DepthStencilState " + NameOf(state) + (force ? " force" : ""));
    {
        std::lock_guard<std::mutex> lock(mSettingsMutex);
        HoldReference(mSettings.mDepthStencilState, state);
    }
    return true;
}

bool RecordingVirtualDevice::RealizeDepthStencilState(ADepthStencilState* state) {
    Record("RealizeDepthStencilState " + NameOf(state));
    return true;
}

bool RecordingVirtualDevice::BlendState(ABlendState* state, bool force) {
    Record("BlendState " + NameOf(state) + (force ? " force" : ""));
    {
        std::lock_guard<std::mutex> lock(mSettingsMutex);
        HoldReference(mSettings.mBlendState, state);
    }
    return true;
}

bool RecordingVirtualDevice::RealizeBlendState(ABlendState* state) {
    Record("RealizeBlendState " + NameOf(state));
    return true;
}

ASamplerState* RecordingVirtualDevice::SamplerState(EShaderType stage, int slot) const {
    const int row = _SDeviceStateSettings::StageRow(stage);
    if (row < 0 || slot < 0 || slot >= _SDeviceStateSettings::kSamplerSlots) return nullptr;
    return mSettings.mSamplers[row][slot];
}

bool RecordingVirtualDevice::SetSamplerState(EShaderType stage, int slot, ASamplerState* state, bool force) {
    const int row = _SDeviceStateSettings::StageRow(stage);
    if (row < 0 || slot < 0 || slot >= _SDeviceStateSettings::kSamplerSlots) return false;
    if (state)
        Record(std::string("SetSamplerState ") + StageName(stage) + " " + std::to_string(slot) + " " +
               NameOf(state) + (force ? " force" : ""));
    mSettings.mSamplers[row][slot] = state;
    return true;
}

ASamplerState** RecordingVirtualDevice::SamplerStates(EShaderType stage) {
    const int row = _SDeviceStateSettings::StageRow(stage);
    return row < 0 ? nullptr : mSettings.mSamplers[row];
}

bool RecordingVirtualDevice::RealizeSamplerState(ASamplerState* state) {
    Record("RealizeSamplerState " + NameOf(state));
    return true;
}

bool RecordingVirtualDevice::DumpHWState(AStateBlock&) {
    Record("DumpHWState");
    return true;
}

bool RecordingVirtualDevice::ClippingPlanes(APlaneSetBase*, ADrawContext&) {
    Record("ClippingPlanes");
    return true;
}

bool RecordingVirtualDevice::Viewport(const _Box2* box) {
    Record(box ? "Viewport box" : "Viewport null");
    mSettings.mViewport = box ? *box : _SDeviceStateSettings::EmptyBox();
    return true;
}

bool RecordingVirtualDevice::DepthRange(vec2<float> range) {
    char text[64];
    std::snprintf(text, sizeof text, "DepthRange %g %g", static_cast<double>(range.x),
                  static_cast<double>(range.y));
    Record(text);
    mSettings.mDepthRange = range;
    return true;
}

bool RecordingVirtualDevice::ScissorBox(const _Box2* box) {
    Record(box ? "ScissorBox box" : "ScissorBox null");
    mSettings.mScissorBox = box ? *box : _SDeviceStateSettings::EmptyBox();
    return true;
}

IBaseRaster* RecordingVirtualDevice::Texture(EShaderType stage, int slot) const {
    const int row = _SDeviceStateSettings::StageRow(stage);
    if (row < 0 || slot < 0 || slot >= _SDeviceStateSettings::kTextureSlots) return nullptr;
    return mSettings.mTextures[row][slot];
}

bool RecordingVirtualDevice::SetTexture(EShaderType stage, int slot, IBaseRaster* texture, bool) {
    const int row = _SDeviceStateSettings::StageRow(stage);
    if (row < 0 || slot < 0 || slot >= _SDeviceStateSettings::kTextureSlots) return false;
    if (texture) Record(std::string("SetTexture ") + StageName(stage) + " " + std::to_string(slot));
    mSettings.mTextures[row][slot] = texture;
    return true;
}

IBaseRaster** RecordingVirtualDevice::Textures(EShaderType stage) {
    const int row = _SDeviceStateSettings::StageRow(stage);
    return row < 0 ? nullptr : mSettings.mTextures[row];
}

int RecordingVirtualDevice::MaxTextureUsed(EShaderType stage) const {
    const int c = _SDeviceStateSettings::StageCounter(stage);
    return c < 0 ? 0 : mSettings.mMaxTextureUsed[c];
}

void RecordingVirtualDevice::MaxTextureUsed(EShaderType stage, int slot) {
    const int c = _SDeviceStateSettings::StageCounter(stage);
    if (c >= 0) mSettings.mMaxTextureUsed[c] = slot;
}

void RecordingVirtualDevice::ClearTextures(EShaderType stage, int from) {
    const int row = _SDeviceStateSettings::StageRow(stage);
    if (row < 0) return;
    for (int i = from < 0 ? 0 : from; i < _SDeviceStateSettings::kTextureSlots; ++i)
        mSettings.mTextures[row][i] = nullptr;
}

bool RecordingVirtualDevice::CopyRaster(IBaseRaster*, IBaseRaster*) {
    Record(mFailCopyRaster ? "CopyRaster failed" : "CopyRaster");
    return !mFailCopyRaster;
}

bool RecordingVirtualDevice::CopyRasterRegion(IBaseRaster* source, int sourceSubresource,
                                              const vec3<int>& minimum, const vec3<int>& maximum,
                                              IBaseRaster* destination, int destinationSubresource,
                                              const vec3<int>& position) {
    const bool valid = AVirtualDevice::CopyRasterRegion(source, sourceSubresource, minimum, maximum,
                                                        destination, destinationSubresource, position);
    Record(valid ? "CopyRasterRegion" : "CopyRasterRegion refused");
    // Between test textures that keep the sub-images' pixels, the texels of
    // the box (its maximum excluded) are copied too.
    auto* from = valid ? dynamic_cast<TestTexture*>(source) : nullptr;
    auto* to = valid ? dynamic_cast<TestTexture*>(destination) : nullptr;
    AMappableRaster* in = from && to ? from->SubTexture(sourceSubresource) : nullptr;
    AMappableRaster* out = in ? to->SubTexture(destinationSubresource) : nullptr;
    int inRow = 0, inSlice = 0, outRow = 0, outSlice = 0;
    const char* src = in ? static_cast<const char*>(in->Map(1, inRow, inSlice)) : nullptr;
    char* dst = out ? static_cast<char*>(out->Map(2, outRow, outSlice)) : nullptr;
    const long texel = src && dst ? AFormatConvertor::BitsPerPixel(source->Format()) / 8 : 0;
    if (texel > 0)
        for (int z = 0; z < maximum.z - minimum.z; ++z)
            for (int y = 0; y < maximum.y - minimum.y; ++y)
                std::memcpy(dst + static_cast<long>(position.z + z) * outSlice +
                                static_cast<long>(position.y + y) * outRow + position.x * texel,
                            src + static_cast<long>(minimum.z + z) * inSlice +
                                static_cast<long>(minimum.y + y) * inRow + minimum.x * texel,
                            static_cast<size_t>((maximum.x - minimum.x) * texel));
    if (src) in->UnMap();
    if (dst) out->UnMap();
    if (in) in->Delete();
    if (out) out->Delete();
    return valid;
}

bool RecordingVirtualDevice::CopyBuffer(IBuffer*, IBuffer*) {
    Record("CopyBuffer");
    return true;
}

bool RecordingVirtualDevice::CopyBufferRegion(IBuffer*, int, int, IBuffer*, int) {
    Record("CopyBufferRegion");
    return true;
}

ATarget* RecordingVirtualDevice::Target(int slot) const {
    if (slot < 0 || slot >= _SDeviceStateSettings::kTargetSlots) return nullptr;
    return mSettings.mTargets[slot];
}

bool RecordingVirtualDevice::SetTargets(int count, ATarget** targets, ATarget* depth, bool flag1,
                                        bool flag2) {
    if (!AVirtualDevice::SetTargets(count, targets, depth, flag1, flag2)) {
        Record("SetTargets refused");
        return false;
    }
    Record("SetTargets " + std::to_string(count));
    for (int i = 0; i < _SDeviceStateSettings::kTargetSlots; ++i)
        HoldReference(mSettings.mTargets[i], i < count ? targets[i] : nullptr);
    mSettings.mTargetCount = count;
    HoldReference(mSettings.mDepthStencilTarget, depth);
    return true;
}

bool RecordingVirtualDevice::VertexFormat(AVertexFormat* format, bool) {
    Record("VertexFormat");
    {
        std::lock_guard<std::mutex> lock(mSettingsMutex);
        HoldReference(mSettings.mVertexFormat, format);
    }
    return true;
}

bool RecordingVirtualDevice::SetVertexStreams(int count, AVertexBuffer** streams, int*) {
    if (mRecording) Record("SetVertexStreams " + std::to_string(count));
    std::lock_guard<std::mutex> lock(mSettingsMutex);
    mStream0 = count > 0 && streams ? streams[0] : nullptr;
    return true;
}

bool RecordingVirtualDevice::Indices(AIndexBuffer* indices) {
    Record(indices ? "Indices buffer" : "Indices null");
    {
        std::lock_guard<std::mutex> lock(mSettingsMutex);
        HoldReference(mSettings.mIndexBuffer, indices);
    }
    return true;
}

bool RecordingVirtualDevice::Draw(VRX::Devices::EPrimitiveType type, int start, int count) {
    Record("Draw " + std::to_string(type) + " " + std::to_string(start) + " " + std::to_string(count));
    // Elements the primitives read: lists take whole primitives, strips one
    // element per primitive plus the start.
    static const int kDiv[6] = {1, 1, 2, 1, 3, 1};
    static const int kSub[6] = {0, 0, 0, 1, 0, 2};
    const int t = type & 0xfff;
    if (t >= 1 && t <= 5 && count > 0) {
        std::lock_guard<std::mutex> lock(mSettingsMutex);
        const long long needed = static_cast<long long>(count) * kDiv[t] + kSub[t];
        if (AIndexBuffer* ib = mSettings.mIndexBuffer) {
            if (start < 0 || start + needed > ib->ElementCount()) ++mOverreads;
        } else if (mRecording && mStream0) {
            // The stream is not held: only recording runs, which draw from one
            // thread that keeps its buffers while it draws, measure it. Stress
            // runs (recording off) may release it from another thread.
            const int stride = mStream0->Stride(0);
            const long long floats = static_cast<long long>(mStream0->StartOffset(0)) +
                                     (start + needed) * (stride > 0 ? stride : 1);
            if (start < 0 || start + needed > mStream0->VertexCount() || floats > mStream0->CapacityInFloats(0))
                ++mOverreads;
        }
    }
    return true;
}

bool RecordingVirtualDevice::DrawInstanced(VRX::Devices::EPrimitiveType type, int start, int count, int instances) {
    Record("DrawInstanced " + std::to_string(type) + " " + std::to_string(start) + " " +
           std::to_string(count) + " " + std::to_string(instances));
    return true;
}

bool RecordingVirtualDevice::Clear(EClearFlags flags, const vec4<float>&, float, int) {
    Record("Clear " + std::to_string(flags));
    return true;
}

bool RecordingVirtualDevice::ClearRegion(const vec2<int>&, const vec2<int>&, EClearFlags flags,
                                         const vec4<float>&, float, int) {
    Record("ClearRegion " + std::to_string(flags));
    return true;
}

ASwapChain* RecordingVirtualDevice::NewSwapChain(void* window, int width, int height, EFormat format, int samples,
                                                 int quality) {
    Record("NewSwapChain " + std::to_string(width) + "x" + std::to_string(height) + " format " +
           std::to_string(format) + " samples " + std::to_string(samples) + " quality " + std::to_string(quality));
    if (mConfig.mFailCreations) return nullptr;
    auto* chain = new TestSwapChain(this, format, width, height);
    chain->mMultiSampleType = samples;
    chain->mMultiSampleQuality = quality;
    chain->mParameters.mWindow = window;
    chain->State(mConfig.mCreatedTargetState);
    return chain;
}

ASwapChain* RecordingVirtualDevice::NewSwapChain(void* window, int width, int height, EFormat format,
                                                 int samples) {
    return NewSwapChain(window, width, height, format, samples, 0);
}

ASwapChain* RecordingVirtualDevice::NewSwapChain(const ACreationParameters* parameters) {
    if (!parameters) return nullptr;
    ASwapChain* chain = NewSwapChain(parameters->mWindow, parameters->mCount1, parameters->mCount2,
                                     parameters->mBackBufferFormat, parameters->mMultiSampleCount,
                                     parameters->mMultiSampleQuality);
    if (chain) chain->mParameters = *parameters;
    return chain;
}

ATarget* RecordingVirtualDevice::NewDepthStencil(int width, int height, EFormat format, EMultiSampleType type,
                                                 int quality, int layers, EResourceUsage usage,
                                                 EAccessFlags access, bool pageable) {
    Record("NewDepthStencil " + std::to_string(width) + "x" + std::to_string(height) + " format " +
           std::to_string(format) + " layers " + std::to_string(layers) + " usage " + std::to_string(usage) +
           " access " + std::to_string(access) + " pageable " + std::to_string(pageable));
    if (mConfig.mFailCreations) return nullptr;
    auto* t = new TestTarget(this, format, width, height, type, quality);
    t->mLayers = layers;
    t->Usage(usage);
    t->Access(access);
    t->mSecondUsage = (usage & 0x40) != 0;
    if (pageable) t->mFlagByte = static_cast<unsigned char>(t->mFlagByte | IBaseRaster::kPageable);
    t->State(mConfig.mCreatedTargetState);
    return t;
}

ATarget* RecordingVirtualDevice::NewTarget(int width, int height, int kind, EFormat format, int layers,
                                           EResourceUsage usage, EAccessFlags access, EMultiSampleType type,
                                           int quality) {
    Record("NewTarget " + std::to_string(width) + "x" + std::to_string(height) + " kind " + std::to_string(kind) +
           " format " + std::to_string(format) + " layers " + std::to_string(layers) + " usage " +
           std::to_string(usage) + " access " + std::to_string(access) + " samples " + std::to_string(type) +
           " quality " + std::to_string(quality));
    if (mConfig.mFailCreations) return nullptr;
    auto* t = new TestTarget(this, format, width, height, type, quality);
    t->mLayers = layers;
    t->Usage(usage);
    t->Access(access);
    t->mSecondUsage = (usage & 0x40) != 0;
    t->State(mConfig.mCreatedTargetState);
    return t;
}

ADeviceQuery* RecordingVirtualDevice::NewQuery(EQUERYTYPE type) {
    Record("NewQuery " + std::to_string(type));
    if (mConfig.mFailCreations) return nullptr;
    return new TestQuery(this, type);
}

IBaseInterface* RecordingVirtualDevice::NewDeviceContext(int number) {
    Record("NewDeviceContext " + std::to_string(number));
    if (mConfig.mFailCreations) return nullptr;
    auto* context = new RecordingVirtualDevice(*this);
    context->RealDevice(this);
    context->mContextNumber = number;
    return context;
}

void RecordingVirtualDevice::FinishCommands(EFinishCommandOptions options) {
    // Texts are built only while recording, so that allocation counts see
    // the drawing code alone.
    if (mRecording) Record("FinishCommands " + std::to_string(options));
}

bool TestQuery::GetData(void* buffer, int size, bool) {
    if (!mReady) return false;
    if (buffer && size > 0) std::memcpy(buffer, &mResult, size < 4 ? size : 4);
    return true;
}

IRenderEffect* TestFXEffect::CloneEffect(AVirtualDevice& device) {
    auto* clone = new TestFXEffect(&device, mTechniqueNames);
    clone->mActive = mActive;
    return clone;
}

bool TestFXEffect::SetTechnique(unsigned int index) {
    if (index >= mTechniqueNames.size()) return false;
    mActive = index;
    return true;
}

IBaseInterface* RecordingVirtualDevice::NewEffectDouble() {
    if (mConfig.mFailEffects) return nullptr;
    std::vector<UString*> techniques;
    for (const std::wstring& t : mConfig.mEffectTechniques) techniques.push_back(Intern(t.c_str()));
    return new TestFXEffect(this, std::move(techniques));
}

IBaseInterface* RecordingVirtualDevice::NewFXEffect(const KString& path, ShaderMacro*, unsigned int count) {
    std::string narrow;
    for (const wchar_t* c = path.ToChars(); c && *c; ++c) narrow += *c < 128 ? static_cast<char>(*c) : '?';
    Record("NewFXEffect file " + narrow + " macros " + std::to_string(count));
    return NewEffectDouble();
}

IBaseInterface* RecordingVirtualDevice::NewFXEffect(const void*, unsigned int length, ShaderMacro*,
                                                    unsigned int count) {
    Record("NewFXEffect text " + std::to_string(length) + " macros " + std::to_string(count));
    return NewEffectDouble();
}

bool RecordingVirtualDevice::ResolveEffectFileName(KString&) {
    Record("ResolveEffectFileName");
    return mConfig.mResolveEffectFiles;
}

TestDeviceBuffer::TestDeviceBuffer(AVirtualDevice* device, long long bytes, int elementSize, const void* data,
                                   bool refuseMapping, bool needMapToDisk)
    : mBytes(static_cast<size_t>(bytes > 0 ? bytes : 0)), mElementSize(elementSize), mRefuseMapping(refuseMapping),
      mNeedMapToDisk(needMapToDisk), mDevice(device) {
    ++mLive;
    Initialize(data);
}

bool TestDeviceBuffer::Initialize(const void* data) {
    if (data && !mBytes.empty()) std::memcpy(mBytes.data(), data, mBytes.size());
    return true;
}

bool TestDeviceBuffer::Update(int offset, int count, void* data, bool) {
    ++mUpdates;
    const long long start = static_cast<long long>(offset) * mElementSize;
    const long long bytes = static_cast<long long>(count) * mElementSize;
    if (offset < 0 || count < 0 || !data || start + bytes > static_cast<long long>(mBytes.size())) return false;
    std::memcpy(mBytes.data() + start, data, static_cast<size_t>(bytes));
    return true;
}

void* TestDeviceBuffer::MapDeviceBuffer(EAccessFlags, unsigned offset, unsigned count) {
    ++mMaps;
    const long long start = static_cast<long long>(offset) * mElementSize;
    if (mRefuseMapping || start + static_cast<long long>(count) * mElementSize > static_cast<long long>(mBytes.size()))
        return nullptr;
    return mBytes.data() + start;
}

ADeviceBuffer* RecordingVirtualDevice::NewIndexDeviceBuffer(AIndexBuffer* buffer, bool sixteenBit, const void* data) {
    Record("NewIndexDeviceBuffer");
    if (mConfig.mFailCreations || mRefuseDeviceBuffers || !buffer) return nullptr;
    // The device holds the indices in the buffer's width; it takes data of
    // that width only.
    const int size = buffer->ElementSizeBytes();
    if (data && sixteenBit != (size == 2)) return nullptr;
    return new TestDeviceBuffer(this, static_cast<long long>(buffer->ElementCount()) * size, size, data,
                                mRefuseBufferMapping, mBuffersNeedMapToDisk);
}

ADeviceBuffer* RecordingVirtualDevice::NewVertexDeviceBuffer(VertexBuffer* buffer, const void* data) {
    Record("NewVertexDeviceBuffer");
    if (mConfig.mFailCreations || mRefuseDeviceBuffers || !buffer) return nullptr;
    return new TestDeviceBuffer(this, static_cast<long long>(buffer->CapacityInFloats(0)) * 4, 4, data,
                                mRefuseBufferMapping, mBuffersNeedMapToDisk);
}

int RecordingVirtualDevice::NewTexture(const KString&, int width, int height, int depth, EFormat format,
                                       int levels, EResizeMethod, EResourceUsage usage, EAccessFlags access,
                                       ASimpleTexture*& out, LODTexture*) {
    Record("NewTexture file");
    out = nullptr;
    if (mConfig.mFailCreations) return 1;
    if (mConfig.mTextureFileCode != 0) return mConfig.mTextureFileCode;
    auto* texture = new TestTexture(this, format, width, height, depth, levels);
    texture->mFromFile = true;
    texture->mCreationUsage = usage;
    texture->mCreationAccess = access;
    texture->AddRef();
    out = texture;
    return 0;
}

int RecordingVirtualDevice::NewTexture(ASimpleTexture*& out, ETextureType type, int width, int height, int depth,
                                       EFormat format, EResizeMethod, int levels, int, EResourceUsage usage,
                                       EAccessFlags access, LODTexture*, const void* data, int pitch, int) {
    Record("NewTexture " + std::to_string(static_cast<int>(type)) + " " + std::to_string(width) + "x" +
           std::to_string(height));
    out = nullptr;
    if (mConfig.mFailCreations) return 1;
    if (mConfig.mTextureCode != 0) return mConfig.mTextureCode;
    // Zero levels ask for the whole chain.
    if (levels <= 0) levels = ASimpleTexture::CalcMipLevels(width, height, depth);
    auto* texture = new TestTexture(this, format, width, height, depth, levels);
    texture->mType = type;
    texture->mPitch = pitch;
    texture->mCreationUsage = usage;
    texture->mCreationAccess = access;
    if (type == VRX::Objects::eTextureCube) texture->mArraySlices = 6;
    // As a device does: the texture carries the usage and access it was made with.
    texture->Usage(usage);
    texture->Access(access);
    const int bits = AFormatConvertor::BitsPerPixel(format);
    const size_t faces = type == VRX::Objects::eTextureCube ? 6 : static_cast<size_t>(depth > 0 ? depth : 1);
    if (data && bits >= 8 && width > 0 && height > 0) {
        const size_t row = pitch > 0 ? static_cast<size_t>(pitch) : static_cast<size_t>(width) * (bits / 8);
        const auto* bytes = static_cast<const unsigned char*>(data);
        texture->mPixels.assign(bytes, bytes + row * static_cast<size_t>(height) * faces);
    } else if (!data && bits >= 8 && width > 0 && height > 0 && width <= 8192 && height <= 8192 &&
               faces <= 2048) {
        texture->mGuard = mConfig.mTextureGuardBytes;
        texture->mRowPadding = mConfig.mTextureRowPadding;
        const size_t row = static_cast<size_t>(width) * (bits / 8) + static_cast<size_t>(texture->mRowPadding);
        const size_t texels = row * static_cast<size_t>(height) * faces;
        texture->mPixels.assign(texels + 2 * static_cast<size_t>(texture->mGuard), 0xCD);
        for (size_t f = 0; f < faces * static_cast<size_t>(height); ++f)
            std::fill_n(texture->mPixels.begin() + static_cast<long>(texture->mGuard + f * row),
                        row - static_cast<size_t>(texture->mRowPadding), 0);
    }
    texture->AddRef();
    out = texture;
    return 0;
}

}  // namespace cgtest
