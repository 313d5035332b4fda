#include "vrx/devices/system/VirtualDevice.h"

#include "vrx/devices/caches/EffectCache.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/caches/EffectCache.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/states/StateBlock.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using namespace VRX::Objects;

namespace {

const wchar_t* const kInvalidDevice = L"Virtual device now is invalid!";

template <class S>
void Release(S*& slot) {
    HoldReference<S>(slot, nullptr);
}

template <class S>
void Retain(S* p) {
    if (p) p->AddRef();
}

}  // namespace

// ---------------------------------------------------------------------------
// _SDeviceStateSettings

_Box2 _SDeviceStateSettings::EmptyBox() {
    _Box2 box;
    const unsigned int minimum = 0x71c9f2cau, maximum = 0xf1c9f2cau;
    std::memcpy(&box.mValues[0], &minimum, 4);
    std::memcpy(&box.mValues[1], &minimum, 4);
    std::memcpy(&box.mValues[2], &maximum, 4);
    std::memcpy(&box.mValues[3], &maximum, 4);
    return box;
}

_SDeviceStateSettings::_SDeviceStateSettings()
    : mViewport(EmptyBox()), mScissorBox(EmptyBox()), mScreenQuadBox(EmptyBox()) {}

_SDeviceStateSettings::~_SDeviceStateSettings() {
    delete mCreationParameters;
    mCreationParameters = nullptr;
    ReleaseHeld(false);
}

int _SDeviceStateSettings::StageRow(EShaderType stage) {
    switch (stage) {
        case ePixelShader:
            return 0;
        case eVertexShader:
            return 1;
        case eGeometryShader:
            return 2;
        default:
            return -1;
    }
}

int _SDeviceStateSettings::StageCounter(EShaderType stage) {
    switch (stage) {
        case eVertexShader:
            return 0;
        case ePixelShader:
            return 1;
        case eGeometryShader:
            return 2;
        default:
            return -1;
    }
}

void _SDeviceStateSettings::ReleaseHeld(bool withMeshes) {
    Release(mClippingPlanes);
    Release(mBlendState);
    Release(mDefaultBlendState);
    Release(mRasterizerState);
    Release(mDefaultRasterizerState);
    Release(mDepthStencilState);
    Release(mDefaultDepthStencilState);
    Release(mDefaultSamplerState);
    Release(mVertexFormat);
    mRealizedVertexFormat = nullptr;
    Release(mDepthStencilTarget);
    Release(mIndexBuffer);
    for (auto*& s : mVertexStreams) Release(s);
    for (auto*& t : mTargets) Release(t);
    if (withMeshes) {
        Release(mFilledBoxMesh);
        Release(mWireBoxMesh);
        for (auto*& m : mScreenQuadMeshes) Release(m);
        for (auto*& m : mBitmapMeshes) Release(m);
        for (auto*& m : mStockInstances) Release(m);
    } else {
        // The destructor also lets go of the views and output streams.
        for (auto*& v : mUnorderedAccessViews) Release(v);
        for (auto*& s : mOutputStreams) Release(s);
    }
}

void _SDeviceStateSettings::Clear() {
    ReleaseHeld(true);
}

_SDeviceStateSettings* _SDeviceStateSettings::Clone() const {
    auto* c = new _SDeviceStateSettings;
    c->mImplementationObject = mImplementationObject;
    c->mClippingPlanes = mClippingPlanes;
    std::memcpy(c->mReserved, mReserved, sizeof mReserved);
    c->mBlendState = mBlendState;
    c->mDefaultBlendState = mDefaultBlendState;
    c->mRasterizerState = mRasterizerState;
    c->mDefaultRasterizerState = mDefaultRasterizerState;
    c->mDepthStencilState = mDepthStencilState;
    c->mDefaultDepthStencilState = mDefaultDepthStencilState;
    std::memcpy(c->mSamplers, mSamplers, sizeof mSamplers);
    c->mDefaultSamplerState = mDefaultSamplerState;
    std::memcpy(c->mTextures, mTextures, sizeof mTextures);
    std::memcpy(c->mMaxTextureUsed, mMaxTextureUsed, sizeof mMaxTextureUsed);
    c->mTargetCount = mTargetCount;
    c->mUnorderedAccessViewCount = mUnorderedAccessViewCount;
    for (int i = 0; i < kTargetSlots; ++i) {
        c->mTargets[i] = mTargets[i];
        c->mUnorderedAccessViews[i] = mUnorderedAccessViews[i];
    }
    c->mReservedWord = mReservedWord;
    if (mCreationParameters) c->mCreationParameters = new ACreationParameters(*mCreationParameters);
    c->mIndexBuffer = mIndexBuffer;
    c->mVertexStreamCount = mVertexStreamCount;
    for (int i = 0; i < kStreamSlots; ++i) c->mVertexStreams[i] = mVertexStreams[i];
    c->mOutputStreamCount = mOutputStreamCount;
    for (int i = 0; i < kOutputSlots; ++i) c->mOutputStreams[i] = mOutputStreams[i];
    c->mWhiteTexture = mWhiteTexture;
    c->mBlackTexture = mBlackTexture;
    c->mViewport = mViewport;
    c->mDepthRange = mDepthRange;
    c->mScissorBox = mScissorBox;
    c->mDepthStencilTarget = mDepthStencilTarget;
    c->mVertexFormat = mVertexFormat;
    c->mRealizedVertexFormat = mRealizedVertexFormat;
    c->mFilledBoxMesh = mFilledBoxMesh;
    c->mWireBoxMesh = mWireBoxMesh;
    for (int i = 0; i < 3; ++i) c->mScreenQuadMeshes[i] = mScreenQuadMeshes[i];
    c->mScreenQuadBox = mScreenQuadBox;
    for (int i = 0; i < 2; ++i) c->mBitmapMeshes[i] = mBitmapMeshes[i];
    for (int i = 0; i < 2; ++i) c->mStockInstances[i] = mStockInstances[i];
    // The copy holds its own reference on every held member.
    Retain(c->mClippingPlanes);
    Retain(c->mBlendState);
    Retain(c->mDefaultBlendState);
    Retain(c->mRasterizerState);
    Retain(c->mDefaultRasterizerState);
    Retain(c->mDepthStencilState);
    Retain(c->mDefaultDepthStencilState);
    Retain(c->mDefaultSamplerState);
    for (auto* t : c->mTargets) Retain(t);
    for (auto* v : c->mUnorderedAccessViews) Retain(v);
    Retain(c->mIndexBuffer);
    for (auto* s : c->mVertexStreams) Retain(s);
    for (auto* s : c->mOutputStreams) Retain(s);
    Retain(c->mDepthStencilTarget);
    Retain(c->mVertexFormat);
    Retain(c->mFilledBoxMesh);
    Retain(c->mWireBoxMesh);
    for (auto* m : c->mScreenQuadMeshes) Retain(m);
    for (auto* m : c->mBitmapMeshes) Retain(m);
    for (auto* m : c->mStockInstances) Retain(m);
    return c;
}

// ---------------------------------------------------------------------------
// AVirtualDevice

AVirtualDevice::AVirtualDevice() : mRealDevice(this) {}

AVirtualDevice::AVirtualDevice(const AVirtualDevice& other)
    : IPlugInObject(other.mName), ARefCounted(), NetObjectCountImpl<AVirtualDevice>(), mRealDevice(this) {}

AVirtualDevice::~AVirtualDevice() {
    delete mCaps;
    mCaps = nullptr;
    delete mDynamicBufferManager;
    mDynamicBufferManager = nullptr;
    SetCacheManager(nullptr);
    mBlendStack.Clear();
    mRasterizerStack.Clear();
    mDepthStencilStack.Clear();
}

UString* AVirtualDevice::SuperClass() const {
    static UString* category = Intern(L"AVirtualDevice");
    return category;
}

ADeviceCaps& AVirtualDevice::Caps() const {
    return *mRealDevice->mCaps;
}

DevCacheManager* AVirtualDevice::CacheManager() const {
    return mRealDevice->mCacheManager;
}

void AVirtualDevice::SetCacheManager(DevCacheManager* manager) {
    if (manager) manager->AddRef();
    DevCacheManager* old = mCacheManager;
    mCacheManager = manager;
    // The effect maps belong to the old manager's effect cache.
    if (old != manager) {
        mEffectMap = nullptr;
        mEffectBufferMap = nullptr;
    }
    if (old) old->ReleaseRef();
}

void AVirtualDevice::CreateFXCaches(EffectHashMap*& effects, EffectBufferHashMap*& buffers) {
    AVirtualDevice* real = RealDevice();
    if (real != this) {
        real->CreateFXCaches(effects, buffers);
        return;
    }
    {
        // The maps are made once, by the effect cache of the device's caches.
        Threads::Lock lock(mDeviceMutex);
        DevCacheManager* manager = CacheManager();
        EffectCache* cache = manager ? manager->Effects() : nullptr;
        if (cache && !mEffectMap) mEffectMap = cache->CreateDeviceEffectHashMap();
        if (cache && !mEffectBufferMap) mEffectBufferMap = cache->CreateDeviceEffectBufferHashMap();
    }
    effects = mEffectMap;
    buffers = mEffectBufferMap;
}

bool AVirtualDevice::CreateDynamicBufferManager() {
    if (!mDynamicBufferManager) mDynamicBufferManager = new DynamicBufferManager(this);
    return true;
}

int AVirtualDevice::FeatureLevel() const {
    return Caps().FeatureLevel();
}

int AVirtualDevice::StackDepth(int kind) const {
    switch (kind) {
        case 0:
            return mRasterizerStack.Count();
        case 1:
            return mDepthStencilStack.Count();
        default:
            return mBlendStack.Count();
    }
}

void AVirtualDevice::TerminateActiveEffect() {
    if (!mRealDevice->mValid) {
        Sys::Error(kInvalidDevice);
        return;
    }
    if (mActiveEffect) {
        mActiveEffect->Terminate();
        ActiveEffect(nullptr);
    }
}

void AVirtualDevice::ActiveEffect(IRenderEffect* effect) {
    if (!mRealDevice->mValid) {
        Sys::Error(kInvalidDevice);
        return;
    }
    mActiveEffect = effect;
}

bool AVirtualDevice::SetDefaultState() {
    TerminateActiveEffect();
    RasterizerState(nullptr, true);
    ClearRasterizerStack();
    DepthStencilState(nullptr, true);
    ClearDepthStencilStack();
    BlendState(nullptr, true);
    ClearBlendStack();
    Viewport(nullptr);
    DepthRange(vec2<float>{0.0f, 1.0f});
    ScissorBox(nullptr);
    static const EShaderType stages[3] = {ePixelShader, eVertexShader, eGeometryShader};
    for (EShaderType stage : stages) {
        int slots = mRealDevice->mCaps ? Caps().MaxTextures(stage) : 0;
        if (slots > _SDeviceStateSettings::kTextureSlots) slots = _SDeviceStateSettings::kTextureSlots;
        for (int i = 0; i < slots; ++i) SetTexture(stage, i, nullptr, true);
    }
    for (int i = 0; i < _SDeviceStateSettings::kSamplerSlots; ++i)
        for (EShaderType stage : stages) SetSamplerState(stage, i, nullptr, true);
    return true;
}

namespace {

template <class S, class Stack>
bool PushState(Stack& stack, S* current) {
    return stack.Push(current);
}

}  // namespace

bool AVirtualDevice::PushRasterizerState() {
    return PushState(mRasterizerStack, RasterizerState());
}
bool AVirtualDevice::PushDepthStencilState() {
    return PushState(mDepthStencilStack, DepthStencilState());
}
bool AVirtualDevice::PushBlendState() {
    return PushState(mBlendStack, BlendState());
}

bool AVirtualDevice::PopRasterizerState(bool force) {
    const bool result = RasterizerState(mRasterizerStack.Top(), force);
    mRasterizerStack.Pop();
    return result;
}

bool AVirtualDevice::PopDepthStencilState(bool force) {
    const bool result = DepthStencilState(mDepthStencilStack.Top(), force);
    mDepthStencilStack.Pop();
    return result;
}

bool AVirtualDevice::PopBlendState(bool force) {
    const bool result = BlendState(mBlendStack.Top(), force);
    mBlendStack.Pop();
    return result;
}

void AVirtualDevice::ClearRasterizerStack() {
    mRasterizerStack.Clear();
    RasterizerState(DefaultRasterizerState(), true);
}

void AVirtualDevice::ClearDepthStencilStack() {
    mDepthStencilStack.Clear();
    DepthStencilState(DefaultDepthStencilState(), true);
}

void AVirtualDevice::ClearBlendStack() {
    mBlendStack.Clear();
    BlendState(DefaultBlendState(), true);
}

bool AVirtualDevice::SetTargets(int count, ATarget** targets, ATarget* depth, bool, bool) {
    if (count == 0) {
        if (targets || depth) return false;
    } else {
        const int maxTargets = mRealDevice->mCaps ? Caps().MaxTargets() : 0;
        // More than eight colour targets never fit the bound state.
        if (count < 0 || count > maxTargets || count > _SDeviceStateSettings::kTargetSlots || !targets)
            return false;
    }
    bool haveReference = false;
    EMultiSampleType type = 0;
    int quality = 0, width = 0, height = 0;
    const int stamp = Sys::FrameStamp();
    for (int i = 0; i < count; ++i) {
        ATarget* t = targets[i];
        if (!t) continue;
        if (AFormatConvertor::IsDepthFormat(t->Format())) return false;
        if (!haveReference) {
            haveReference = true;
            type = t->MultiSampleType();
            quality = t->MultiSampleQuality();
            width = t->Width();
            height = t->Height();
        } else if (t->MultiSampleType() != type || t->MultiSampleQuality() != quality ||
                   t->Width() != width || t->Height() != height) {
            return false;
        }
        if (!t->Activate()) return false;
        t->FrameStamp(stamp);
    }
    if (depth) {
        if (!AFormatConvertor::IsDepthFormat(depth->Format())) return false;
        if (haveReference && (depth->MultiSampleType() != type || depth->MultiSampleQuality() != quality ||
                              depth->Width() != width || depth->Height() != height))
            return false;
        if (!depth->Activate()) return false;
        depth->FrameStamp(stamp);
    }
    return true;
}

bool AVirtualDevice::SetTargetsAndUnorderedAccessViews(int count, ATarget** targets, ATarget* depth,
                                                       int viewCount, IBuffer**, const unsigned int*) {
    if (viewCount != 0) return false;
    return SetTargets(count, targets, depth, false, true);
}

bool AVirtualDevice::BeginScene() {
    mInScene = true;
    return true;
}

bool AVirtualDevice::EndScene(bool) {
    mInScene = false;
    ++mRealDevice->mSceneCounter;
    TerminateActiveEffect();
    return true;
}

bool AVirtualDevice::BeginFrame() {
    if (mInScene || mInFrame) return false;
    mInFrame = true;
    return true;
}

bool AVirtualDevice::EndFrame() {
    if (mInScene || !mInFrame) return false;
    mInFrame = false;
    const int stamp = Sys::FrameStamp();
    const int targets = mSettings.mTargetCount < _SDeviceStateSettings::kTargetSlots
                            ? mSettings.mTargetCount
                            : _SDeviceStateSettings::kTargetSlots;
    for (int i = 0; i < targets; ++i)
        if (mSettings.mTargets[i]) mSettings.mTargets[i]->FrameStamp(stamp);
    if (mSettings.mDepthStencilTarget) mSettings.mDepthStencilTarget->FrameStamp(stamp);
    if (mSettings.mBlendState) mSettings.mBlendState->FrameStamp(stamp);
    if (mSettings.mRasterizerState) mSettings.mRasterizerState->FrameStamp(stamp);
    if (mSettings.mDepthStencilState) mSettings.mDepthStencilState->FrameStamp(stamp);
    for (auto& row : mSettings.mSamplers)
        for (ASamplerState* s : row)
            if (s) s->FrameStamp(stamp);
    Sys::NextFrameStamp();
    EndOfFrameCrawl();
    return true;
}

void AVirtualDevice::EndOfFrameCrawl() {
    AMemoryMonitor& monitor = ObjModel::mMemoryMonitor;
    auto load = [](const float& v) { return std::atomic_ref<float>(const_cast<float&>(v)).load(); };
    {
        Threads::Lock lock(monitor.mMutex);
        if (load(monitor.mDevicePressure) < 0.000001f) monitor.UpdateDeviceMemoryPressure();
    }
    bool low = load(monitor.mDevicePressure) > ObjModel::mLowMemoryThreshold;
    if (!low) {
        {
            Threads::Lock lock(monitor.mMutex);
            if (!std::isfinite(load(monitor.mSystemPressure))) monitor.UpdateSystemMemoryPressure();
        }
        low = load(monitor.mSystemPressure) > ObjModel::mLowMemoryThreshold;
    }
    AMemoryScheduler& scheduler = ObjModel::mMemoryScheduler;
    if (low) {
        Threads::Lock lock(scheduler.mListMutex);
        std::atomic_ref<float> crawlFactor(scheduler.mCrawlFactor);
        const float factor = crawlFactor.load();
        const float lowered = factor * 0.5f > 0.2f ? factor * 0.5f : 0.2f;
        crawlFactor.store(lowered);
        scheduler.FreeCrawlAll(ObjModel::mPercentageForLowMemoryFreeCrawl);
        crawlFactor.store(factor);
    } else {
        scheduler.FreeCrawlAll(ObjModel::mPercentageForFreeCrawl);
    }
}

unsigned int AVirtualDevice::DebugBeginEvent(const KString&) {
    return mDebugEventDepth++;
}

unsigned int AVirtualDevice::DebugEndEvent() {
    const unsigned int before = mDebugEventDepth;
    if (mDebugEventDepth > 0) --mDebugEventDepth;
    return before;
}

namespace {

bool DepthPairs(EFormat a, EFormat b) {
    switch (a) {
        case EFORMAT_D24S8:
            return b == EFORMAT_R24G8 || b == EFORMAT_R24X8;
        case EFORMAT_D24X8:
            return b == EFORMAT_R24X8;
        case EFORMAT_D32_FLOAT:
            return b == EFORMAT_R24G8 || b == EFORMAT_R24X8 || b == EFORMAT_R32_FLOAT;
        default:
            return false;
    }
}

// The size of a raster at the mip level of a subresource; false for a level
// of 32 or more.
bool LevelSize(IBaseRaster* raster, int subresource, vec3<int>& size) {
    int level = subresource;
    if (raster->BitmapType() == 0) {
        auto* texture = dynamic_cast<ASimpleTexture*>(raster);
        int levels = texture ? texture->MipLevels() : 1;
        if (levels <= 0) levels = 1;
        level = subresource % levels;
    }
    if (level >= 32) return false;
    auto shrink = [level](int v) {
        const int s = v >> level;
        return s < 1 ? 1 : s;
    };
    size = vec3<int>{shrink(raster->Width()), shrink(raster->Height()), shrink(raster->Depth())};
    return true;
}

}  // namespace

bool AVirtualDevice::CopyRasterRegion(IBaseRaster* source, int sourceSubresource, const vec3<int>& minimum,
                                      const vec3<int>& maximum, IBaseRaster* destination,
                                      int destinationSubresource, const vec3<int>& position) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    if (!source || !destination) return false;
    const EFormat sf = source->Format(), df = destination->Format();
    if (sf != df && !DepthPairs(sf, df) && !DepthPairs(df, sf)) return false;
    if (destination->BitmapType() == 0 && destination->Usage() == 0 && destination->Access() == 0)
        return false;
    if (minimum.x < 0 || minimum.y < 0 || minimum.z < 0) return false;
    if (minimum.x > maximum.x || minimum.y > maximum.y || minimum.z > maximum.z) return false;
    if (position.x < 0 || position.y < 0 || position.z < 0) return false;
    if (sourceSubresource < 0 || destinationSubresource < 0) return false;
    vec3<int> ss, ds;
    if (!LevelSize(source, sourceSubresource, ss) || !LevelSize(destination, destinationSubresource, ds))
        return false;
    if (maximum.x > ss.x || maximum.y > ss.y || maximum.z > ss.z) return false;
    const long ex = static_cast<long>(position.x) + (maximum.x - minimum.x);
    const long ey = static_cast<long>(position.y) + (maximum.y - minimum.y);
    const long ez = static_cast<long>(position.z) + (maximum.z - minimum.z);
    return ex <= ds.x && ey <= ds.y && ez <= ds.z;
}

bool AVirtualDevice::ValidateVertexFormats() {
    if (!mValid || !mRealDevice->mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    AVertexFormat* bound = VertexFormat();
    if (!bound || !mActiveEffect) return false;
    AVertexFormat* required = mActiveEffect->RequiredVertexFormat(nullptr, nullptr);
    unsigned int have = bound->FormatBits(true);
    unsigned int need = required ? required->FormatBits(true) : 0u;
    auto widen = [](unsigned int& bits, unsigned int a, unsigned int b) {
        if (bits & (a | b)) bits |= a | b;
    };
    widen(have, 0x80u, 0x100u);
    static UString* gl = Intern(L"VirtualDeviceGL");
    if (Name() == gl) {
        for (unsigned int* bits : {&have, &need}) {
            widen(*bits, 0x8u, 0x200000u);
            widen(*bits, 0x10u, 0x400000u);
        }
    }
    return (have & need) == need;
}

namespace {

// The power of two at or above v (v at least 1), 2 for 1; 0 when it would
// not fit an int.
int CeilPowerOfTwo(int v) {
    if (v <= 1) return 2;
    if (v > (1 << 30)) return 0;
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

int FloorPowerOfTwo(int v) {
    if (v <= 1) return 2;
    int p = 1;
    while (p <= v / 2) p <<= 1;
    return p;
}

int CeilToInt(double v) {
    const double c = std::ceil(v);
    if (!(c < static_cast<double>(INT_MAX))) return INT_MAX;
    return c < 1.0 ? 1 : static_cast<int>(c);
}

}  // namespace

int AVirtualDevice::ResizeTextureDimension(EFormat format, ETextureType type, vec2<int> requested,
                                           int byteBudget, vec2<int>& result) {
    if (requested.x <= 0 || requested.y <= 0) return -1;
    int flags = 0;
    const bool arbitrary = Caps().SupportsArbitraryTextureSize(type) == 2;
    vec2<int> size = requested;
    if (!arbitrary) {
        size.x = CeilPowerOfTwo(requested.x);
        size.y = CeilPowerOfTwo(requested.y);
        if (size.x == 0 || size.y == 0) return -1;
        if (size.x != requested.x || size.y != requested.y) flags |= 1;
    }
    const double aspect = static_cast<double>(size.x) / static_cast<double>(size.y);
    const vec3<int> limit = Caps().MaxTextureSize(type);
    if (size.x > limit.x || size.y > limit.y) {
        flags |= 2;
        const double maxAspect = limit.y > 0 ? static_cast<double>(limit.x) / limit.y : 0.0;
        if (size.x == size.y) {
            const int m = limit.x < limit.y ? limit.x : limit.y;
            size = vec2<int>{m, m};
        } else if (aspect > maxAspect) {
            size = vec2<int>{limit.x, CeilToInt(limit.x / aspect)};
        } else if (aspect < maxAspect) {
            size = vec2<int>{CeilToInt(limit.y * aspect), limit.y};
        } else {
            size = vec2<int>{limit.x, limit.y};
        }
    }
    if (byteBudget > 0) {
        int bytes;
        if (format >= 6 && format <= 17)
            bytes = 1;
        else if (format >= 0 && format <= 79)
            bytes = AFormatConvertor::BitsPerPixel(format) / 8;
        else
            bytes = -1;
        // Formats without a texel size (unknown, don't-care, outside the
        // table) have no budget to fit.
        if (bytes > 0) {
            const double side = std::floor(std::sqrt(static_cast<double>(byteBudget) * aspect / bytes));
            int bw = side >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(side);
            int bh = static_cast<int>(std::floor(bw / aspect));
            if (!arbitrary) {
                bw = FloorPowerOfTwo(bw);
                bh = FloorPowerOfTwo(bh);
            }
            if (bw < 1) bw = 1;
            if (bh < 1) bh = 1;
            if (size.x > bw || size.y > bh) {
                flags |= 2;
                if (!arbitrary) flags |= 1;
            }
            if (size.x > bw) size.x = bw;
            if (size.y > bh) size.y = bh;
        }
    }
    result = size;
    return flags;
}

void AVirtualDevice::DumpVRXState(AStateBlock& block) {
    auto u = [](float f) {
        unsigned int bits;
        std::memcpy(&bits, &f, 4);
        return bits;
    };
    ARasterizerState* r = RasterizerState();
    if (!r) r = DefaultRasterizerState();
    ABlendState* b = BlendState();
    if (!b) b = DefaultBlendState();
    ADepthStencilState* d = DepthStencilState();
    if (!d) d = DefaultDepthStencilState();
    ARasterizerState rd;
    ABlendState bd;
    ADepthStencilState dd;
    rd.AddRef();
    bd.AddRef();
    dd.AddRef();
    if (!r) r = &rd;
    if (!b) b = &bd;
    if (!d) d = &dd;
    block.Write(0, static_cast<unsigned int>(r->CullMode));
    block.Write(1, Sys::FrontIsCounterClockwise() ? 1u : 0u);
    block.Write(2, static_cast<unsigned int>(r->FillMode));
    block.Write(3, r->ColorInterpolationEnable);
    block.Write(4, r->DepthBiasIsFloat ? static_cast<unsigned int>(r->mDepthBias) : 0u);
    block.Write(5, 0xFFFFFFFFu);
    block.Write(6, u(r->SlopeScaledDepthBias));
    block.Write(7, r->DepthClipEnable);
    block.Write(8, r->AntialiasedLineEnable);
    block.Write(9, r->MultisampleEnable);
    block.Write(10, r->ScissorEnable);
    block.Write(11, u(r->PointSize));
    const BlendTarget& t = b->Targets[0];
    block.Write(12, static_cast<unsigned int>(t.AlphaBlendOperation));
    block.Write(13, static_cast<unsigned int>(b->AlphaDestinationBlend(0)));
    block.Write(14, static_cast<unsigned int>(b->AlphaSourceBlend(0)));
    block.Write(15, t.BlendEnable);
    block.Write(16, static_cast<unsigned int>(t.BlendOperation));
    block.Write(17, static_cast<unsigned int>(t.DestinationBlend));
    block.Write(18, static_cast<unsigned int>(t.SourceBlend));
    block.Write(19, static_cast<unsigned int>(t.WriteMask));
    // Each factor becomes an 8-bit channel; NaN and factors outside 0 to 1
    // are clamped first.
    auto channel = [](float f) -> unsigned int {
        if (!(f > 0.0f)) return 0u;
        if (f >= 1.0f) return 255u;
        return static_cast<unsigned int>(f * 255.0f);
    };
    const vec4<float>& bf = b->BlendFactor;
    block.Write(20, channel(bf.x) << 24 | channel(bf.y) << 16 | channel(bf.z) << 8 | channel(bf.w));
    block.Write(21, d->DepthEnable);
    block.Write(22, static_cast<unsigned int>(d->DepthFunction));
    block.Write(23, d->DepthWriteEnable);
    block.Write(24, static_cast<unsigned int>(d->BackFace.mDepthFail));
    block.Write(25, static_cast<unsigned int>(d->BackFace.mStencilFail));
    block.Write(26, static_cast<unsigned int>(d->BackFace.mCompare));
    block.Write(27, static_cast<unsigned int>(d->BackFace.mPass));
    block.Write(28, d->StencilEnable);
    block.Write(29, static_cast<unsigned int>(d->FrontFace.mDepthFail));
    block.Write(30, static_cast<unsigned int>(d->FrontFace.mStencilFail));
    block.Write(31, static_cast<unsigned int>(d->FrontFace.mCompare));
    block.Write(32, static_cast<unsigned int>(d->FrontFace.mPass));
    block.Write(33, d->StencilReadMask);
    block.Write(34, d->StencilWriteMask);
    block.Write(35, static_cast<unsigned int>(d->ReferenceStencil));
    rd.RefCount(0);
    bd.RefCount(0);
    dd.RefCount(0);
}

}  // namespace VRX::Devices
