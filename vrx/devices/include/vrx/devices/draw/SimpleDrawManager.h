#pragma once
// The simple draw manager: geometry without device buffers of its own drawn
// through a small pool of keyed dynamic buffers, at once or queued and drawn
// later grouped by effect instance and primitive class.

#include <atomic>

#include <tbb/concurrent_hash_map.h>
#include <tbb/concurrent_vector.h>

#include "vrx/devices/draw/DynamicBuffer2.h"

namespace VRX::Devices {

// One queued draw: the geometry and its matrix, each with a reference.
struct ObjectToDraw {
    IRenderGeom* mGeometry = nullptr;
    VRX::Objects::SharedMatrix* mMatrix = nullptr;
};

// Groups compare by the key's hash code.
struct DynamicBufferHasher {
    static size_t hash(const DynamicBufferHashKey& key) { return static_cast<size_t>(key.HashCode()); }
    static bool equal(const DynamicBufferHashKey& a, const DynamicBufferHashKey& b) {
        return a.HashCode() == b.HashCode();
    }
};

class SimpleDrawManager : public VRX::Objects::HeapOperators {
public:
    static constexpr unsigned kMaxBuffers = 32;
    using Queue = tbb::concurrent_hash_map<DynamicBufferHashKey, tbb::concurrent_vector<ObjectToDraw>,
                                           DynamicBufferHasher>;

    SimpleDrawManager() = default;
    SimpleDrawManager(const SimpleDrawManager&) = delete;
    SimpleDrawManager& operator=(const SimpleDrawManager&) = delete;
    virtual ~SimpleDrawManager();

    void InitializeDynamicBufferPool(AVirtualDevice* device, unsigned floatCapacity, unsigned indexCount,
                                     unsigned count, bool batch, bool sixteenBitIndices, bool keepSystemCopies,
                                     bool dynamic);
    void ClearDynamicBufferPool();
    bool ImmediateDraw(ADrawContext& context, EffectInstance* instance, IRenderGeom* geometry,
                       VRX::Objects::SharedMatrix* matrix);
    bool EnqueueImmediateDraw(EffectInstance* instance, IRenderGeom* geometry, VRX::Objects::SharedMatrix* matrix);
    void FlushQueue(ADrawContext& context);
    void Flush(ADrawContext& context);
    void ClearQueue();
    bool OnDeviceLost();
    bool OnDeviceDispose();
    bool OnDeviceRestored();

    unsigned Count() const { return mCount; }
    unsigned CurrentIndex() const { return mCurrentIndex.load(); }
    DynamicBuffer2* Buffer(unsigned i) const { return i < mCount ? mPool[i] : nullptr; }
    bool Initialized() const { return mInitialized; }

private:
    void Lock();
    void Unlock() { mLock.store(false, std::memory_order_release); }
    void Advance() { mCurrentIndex.store((mCurrentIndex.load() + 1) % (mCount ? mCount : 1)); }
    // Draws every buffer with undrawn content; the index returns to 0.
    void DrawAll(ADrawContext& context);

    Queue mQueue;
    DynamicBuffer2* mPool[kMaxBuffers] = {};
    std::atomic<unsigned> mCurrentIndex{0};
    unsigned mCount = 0;
    bool mBatch = false;
    bool mInitialized = false;
    std::atomic<bool> mLock{false};
};

}  // namespace VRX::Devices
