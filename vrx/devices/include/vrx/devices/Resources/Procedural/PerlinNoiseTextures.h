#pragma once
// The lookup textures that shaders computing improved gradient noise on the
// GPU read: a permutation, a gradient table, a pre-hashed permutation plane
// and a gradient-direction texture, made once per device and kept until the
// device system shuts down or resets.

#include <atomic>

#include "vrx/objects/HeapOperators.h"
#include "vrx/objects/Threads.h"

namespace VRX::Devices {

class ASimpleTexture;
class AVirtualDevice;
class DevCacheManager;
class TextureInstance;

// The 256 gradients of the one-dimensional gradient texture, in (-1, 1).
extern const float* const gGrads;

// Refill callbacks of the four textures (stored as their data generators):
// each fills `destination` and answers true only when `bytes` is its
// texture's size (256, 1024, 262144 and 1024), else writes nothing.
bool GeneratePermTextureData(ASimpleTexture* texture, int bytes, void* destination);
bool GenerateGradTextureData(ASimpleTexture* texture, int bytes, void* destination);
bool GeneratePermTexture3DData(ASimpleTexture* texture, int bytes, void* destination);
bool GenerateGradTexture3DData(ASimpleTexture* texture, int bytes, void* destination);

// One device's set of noise textures, each in a counted texture instance.
struct PerlinNoiseTextures : public VRX::Objects::HeapOperators {
    PerlinNoiseTextures() = default;
    PerlinNoiseTextures(const PerlinNoiseTextures&) = delete;
    PerlinNoiseTextures& operator=(const PerlinNoiseTextures&) = delete;
    // Releases the four instances in order.
    ~PerlinNoiseTextures();

    // Makes the four textures into `set`, stopping at the first that cannot
    // be made (false; those made stay in the set).
    static bool Generate(AVirtualDevice& device, PerlinNoiseTextures& set);

    TextureInstance* mPermTexture = nullptr;
    TextureInstance* mGradTexture = nullptr;
    TextureInstance* mPermTexture3D = nullptr;
    TextureInstance* mGradTexture3D = nullptr;
    // The cache set of the device the textures belong to.
    DevCacheManager* mOwner = nullptr;
    PerlinNoiseTextures* mNext = nullptr;
};

class PerlinNoiseTextureCache {
public:
    // The set of `device`, made on first request; null (nothing kept, the
    // next call tries again) when its textures cannot be made.
    static PerlinNoiseTextures* Acquire(AVirtualDevice& device);
    // Destroys every set; the device system calls it when it shuts down or
    // resets, when no drawing thread uses the sets.
    static void Clear();

    // Serialises the making of sets.
    static VRX::Objects::Threads::Mutex mMutex;
    // The newest set first; published only once completely made.
    static std::atomic<PerlinNoiseTextures*> mHead;
};

}  // namespace VRX::Devices
