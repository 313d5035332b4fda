#pragma once
// The query pool of a device: occlusion queries that drawing code borrows and
// gives back, made 32 at a time.

#include "vrx/devices/caches/ResourceCache.h"

namespace VRX::Devices {

using QueryList = VRX::Objects::_ArrayList<ADeviceQuery*, VRX::Objects::NoLifetime>;

class QueryCache : public OwningResourceCache, public VRX::Objects::NetObjectCountImpl<QueryCache> {
public:
    static constexpr int kGrowth = 32;
    // The device query type of the pooled occlusion queries.
    static constexpr EQUERYTYPE kOcclusionQuery = 9;

    explicit QueryCache(AVirtualDevice* device);
    ~QueryCache() override;

    // A free query of the pool, borrowed (the pool keeps its reference), or
    // null when the device makes none.
    ADeviceQuery* Acquire();
    // Puts a borrowed query back; a query of another pool or one already
    // free is ignored, so no query is ever lent to two users.
    void Release(ADeviceQuery* query);
    int Capacity() const;
    // Makes the pool exactly n queries (shrinking drops the last slots).
    void Capacity(AVirtualDevice* device, int n);
    // The first query with a client whose result is ready: the query and its
    // 32-bit result; false when none is ready or an output is null.
    bool CheckForOcclusion(ADeviceQuery** query, int* result, bool flush);
    int FreeCount() const;

    void AddDefaults() override {}
    bool Remove(ICacheableResource* resource) override;
    bool RemoveAt(int slot) override;
    void FreeCrawl(int, int) override {}
    virtual bool Add(IDeviceResource* resource);

    static int CurObjectCount() { return VRX::Objects::NetObjectCountImpl<QueryCache>::NetObjectCount(); }

private:
    int FreeIndexOf(ADeviceQuery* query) const;

    QueryList mFree;
};

}  // namespace VRX::Devices
