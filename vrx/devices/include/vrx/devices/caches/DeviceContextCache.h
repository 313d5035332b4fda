#pragma once
// The per-thread device contexts of a device that supports deferred
// contexts: each thread gets its own context on its first request.

#include <oneapi/tbb/enumerable_thread_specific.h>

#include <atomic>

#include "vrx/devices/caches/ResourceCache.h"

namespace VRX::Devices {

using ThreadSpecificContextPool = tbb::enumerable_thread_specific<AVirtualDevice*>;

class DeviceContextCache : public ACache, public VRX::Objects::NetObjectCountImpl<DeviceContextCache> {
public:
    explicit DeviceContextCache(AVirtualDevice* device);
    // Clears every context's states and dynamic buffer sets, releases the
    // contexts and then the device.
    ~DeviceContextCache() override;

    void Delete() override { delete this; }
    // The calling thread's context, made on its first request; null unless
    // the device is a "VirtualDeviceDx11".
    AVirtualDevice* Acquire();
    // Asks every context made so far to finish its commands.
    void FlushAll(EFinishCommandOptions options);

    bool NotifyDeviceLost() override { return true; }
    bool NotifyDeviceDispose() override { return true; }
    bool NotifyDeviceRestored() override { return true; }
    // The contexts made so far.
    int Count() const override { return mCount.load(); }
    void FreeCrawl(int) override {}

    static int CurObjectCount() { return VRX::Objects::NetObjectCountImpl<DeviceContextCache>::NetObjectCount(); }

private:
    AVirtualDevice* mDevice;
    ThreadSpecificContextPool mPool;
    std::atomic<int> mCount{0};
};

}  // namespace VRX::Devices
