#include "vrx/devices/Resources/Procedural/PerlinNoiseTextures.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/Resources/Procedural/Noise.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/caches/TextureCache.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/states/StateCaches.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

using VRX::Objects::EFORMAT_B8G8R8A8;
using VRX::Objects::EFORMAT_R32_FLOAT;
using VRX::Objects::EFORMAT_R8_UNORM;
using VRX::Objects::EFORMAT_R8G8B8A8_UNORM;

namespace {

constexpr int kPermBytes = 256;
constexpr int kGradBytes = 256 * 4;
constexpr int kPlaneBytes = 256 * 256 * 4;
constexpr int kGrad3DBytes = 256 * 4;

// The first eight gradients are fixed; the rest are draws of the 15-bit
// generator from a fixed seed mapped into (-1, 1), the same on every run.
constexpr std::array<float, 256> MakeGrads() {
    std::array<float, 256> g{};
    constexpr float first[8] = {0.76617f, -0.691699f, -0.044789f, 0.81431f,
                                -0.772675f, 0.353803f, -0.880688f, 0.245753f};
    uint32_t state = 1966u;
    for (int i = 0; i < 256; ++i) {
        if (i < 8) {
            g[i] = first[i];
            continue;
        }
        state = state * 214013u + 2531011u;
        const int draw = static_cast<int>((state >> 16) & 0x7FFFu);
        g[i] = (static_cast<float>(draw) - 16383.5f) / 16384.0f;
    }
    return g;
}
constexpr std::array<float, 256> kGrads = MakeGrads();

// The sixteen gradient directions of improved noise (twelve cube edges and
// four repeats).
constexpr int kDirections[16][3] = {{1, 1, 0},  {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                    {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1},  {0, 1, -1}, {0, -1, -1},
                                    {1, 1, 0},  {0, -1, 1}, {-1, 1, 0}, {0, -1, -1}};

unsigned char UnitByte(int component) {
    return component > 0 ? 255 : component < 0 ? 0 : 127;
}

int BytesPerTexel(EFormat format) {
    return AFormatConvertor::BitsPerPixel(format) / 8;
}

// One noise texture from its attribute and data, wrapped in a new instance
// stored in `slot` (the old one released) with the shared sampler state.
bool MakeTexture(TextureCache& cache, ETextureType type, int width, int height,
                 EFormat asked, EFormat format, const void* data, TextureDataGenerator generator,
                 ASamplerState* sampler, TextureInstance*& slot) {
    // The data is laid out for the asked format: a device format of another
    // texel size would make the device read past it.
    if (format == VRX::Objects::EFORMAT_UNKNOWN || BytesPerTexel(format) != BytesPerTexel(asked)) return false;
    TextureAttribute attributes;
    attributes.mTextureType = type;
    attributes.mWidth = width;
    attributes.mHeight = height;
    attributes.mDepth = 1;
    attributes.mFormat = format;
    attributes.mMipLevels = 1;
    attributes.mArraySlices = 1;
    attributes.mUsage = 0;
    attributes.mAccess = 0;
    TextureCache::TexturePtr texture;
    if (cache.Acquire(attributes, data, 0, texture, nullptr, nullptr) != eTextureCacheOK || !texture) return false;
    texture->mDataGenerator = generator;
    TextureInstance* instance = TextureInstance::CreateFromRaster(texture.Get());
    instance->SamplerState(sampler);
    HoldReference(slot, instance);
    return true;
}

DevCacheManager* CacheSetOf(AVirtualDevice& device) {
    AVirtualDevice* real = device.RealDevice();
    return real ? real->CacheManager() : nullptr;
}

}  // namespace

const float* const gGrads = kGrads.data();

bool GeneratePermTextureData(ASimpleTexture*, int bytes, void* destination) {
    if (bytes != kPermBytes || !destination) return false;
    std::memcpy(destination, gPermutation, kPermBytes);
    return true;
}

bool GenerateGradTextureData(ASimpleTexture*, int bytes, void* destination) {
    if (bytes != kGradBytes || !destination) return false;
    std::memcpy(destination, kGrads.data(), kGradBytes);
    return true;
}

bool GeneratePermTexture3DData(ASimpleTexture*, int bytes, void* destination) {
    if (bytes != kPlaneBytes || !destination) return false;
    const unsigned char* P = gPermutation;
    auto* out = static_cast<unsigned char*>(destination);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int a = (P[x] + y) & 255;
            const int b = (P[(x + 1) & 255] + y) & 255;
            out[0] = P[a];
            out[1] = P[(a + 1) & 255];
            out[2] = P[b];
            out[3] = P[(b + 1) & 255];
            out += 4;
        }
    return true;
}

bool GenerateGradTexture3DData(ASimpleTexture*, int bytes, void* destination) {
    if (bytes != kGrad3DBytes || !destination) return false;
    auto* out = static_cast<unsigned char*>(destination);
    for (int k = 0; k < 256; ++k) {
        const int* d = kDirections[gPermutation[k] & 15];
        out[0] = UnitByte(d[0]);
        out[1] = UnitByte(d[1]);
        out[2] = UnitByte(d[2]);
        out[3] = 0;
        out += 4;
    }
    return true;
}

PerlinNoiseTextures::~PerlinNoiseTextures() {
    HoldReference<TextureInstance>(mPermTexture, nullptr);
    HoldReference<TextureInstance>(mGradTexture, nullptr);
    HoldReference<TextureInstance>(mPermTexture3D, nullptr);
    HoldReference<TextureInstance>(mGradTexture3D, nullptr);
}

bool PerlinNoiseTextures::Generate(AVirtualDevice& device, PerlinNoiseTextures& set) {
    TextureCache* cache = TextureCacheOf(&device);
    DevCacheManager* caches = CacheSetOf(device);
    if (!cache || !caches || !caches->SamplerStates()) return false;
    ADeviceCaps& caps = device.Caps();
    ASamplerState* sampler = nullptr;

    std::array<unsigned char, kPermBytes> perm{};
    GeneratePermTextureData(nullptr, kPermBytes, perm.data());
    const EFormat permFormat = caps.GetCompatibleFormat(EFORMAT_R8_UNORM, eUsageTexture2D, 1, 0);
    if (permFormat != VRX::Objects::EFORMAT_UNKNOWN)
        sampler = caches->SamplerStates()->Acquire(VRX::Objects::ETextureFilter(0), VRX::Objects::ETextureAddress(1));
    if (!MakeTexture(*cache, VRX::Objects::eTexture1D, 256, 1, EFORMAT_R8_UNORM, permFormat, perm.data(),
                     &GeneratePermTextureData, sampler, set.mPermTexture))
        return false;

    const EFormat gradFormat = caps.GetCompatibleFormat(EFORMAT_R32_FLOAT, eUsageTexture2D, 1, 0);
    if (!MakeTexture(*cache, VRX::Objects::eTexture1D, 256, 1, EFORMAT_R32_FLOAT, gradFormat, kGrads.data(),
                     &GenerateGradTextureData, sampler, set.mGradTexture))
        return false;

    // The Direct3D 9 device reads the planes in blue-first byte order.
    static VRX::Objects::UString* const dx9 = VRX::Objects::Intern(L"VirtualDeviceDx9");
    const EFormat planeAsked = device.Name() == dx9 ? EFORMAT_B8G8R8A8 : EFORMAT_R8G8B8A8_UNORM;
    const EFormat planeFormat = caps.GetCompatibleFormat(planeAsked, eUsageTexture2D, 1, 0);
    std::vector<unsigned char> plane(kPlaneBytes);
    GeneratePermTexture3DData(nullptr, kPlaneBytes, plane.data());
    if (!MakeTexture(*cache, VRX::Objects::eTexture2D, 256, 256, planeAsked, planeFormat, plane.data(),
                     &GeneratePermTexture3DData, sampler, set.mPermTexture3D))
        return false;

    std::array<unsigned char, kGrad3DBytes> grad3D{};
    GenerateGradTexture3DData(nullptr, kGrad3DBytes, grad3D.data());
    return MakeTexture(*cache, VRX::Objects::eTexture1D, 256, 1, planeAsked, planeFormat, grad3D.data(),
                       &GenerateGradTexture3DData, sampler, set.mGradTexture3D);
}

VRX::Objects::Threads::Mutex PerlinNoiseTextureCache::mMutex;
std::atomic<PerlinNoiseTextures*> PerlinNoiseTextureCache::mHead{nullptr};

PerlinNoiseTextures* PerlinNoiseTextureCache::Acquire(AVirtualDevice& device) {
    DevCacheManager* owner = CacheSetOf(device);
    if (!owner) return nullptr;
    for (PerlinNoiseTextures* set = mHead.load(std::memory_order_acquire); set; set = set->mNext)
        if (set->mOwner == owner) return set;
    VRX::Objects::Threads::Lock lock(mMutex);
    for (PerlinNoiseTextures* set = mHead.load(std::memory_order_acquire); set; set = set->mNext)
        if (set->mOwner == owner) return set;
    auto* set = new PerlinNoiseTextures;
    set->mOwner = owner;
    if (!PerlinNoiseTextures::Generate(device, *set)) {
        delete set;
        return nullptr;
    }
    set->mNext = mHead.load(std::memory_order_relaxed);
    mHead.store(set, std::memory_order_release);
    return set;
}

void PerlinNoiseTextureCache::Clear() {
    PerlinNoiseTextures* set = mHead.exchange(nullptr, std::memory_order_acq_rel);
    while (set) {
        PerlinNoiseTextures* next = set->mNext;
        delete set;
        set = next;
    }
}

}  // namespace VRX::Devices
