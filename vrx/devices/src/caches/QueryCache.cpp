#include "vrx/devices/caches/QueryCache.h"

#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/ObjModel.h"

using namespace VRX::Objects;

namespace VRX::Devices {

QueryCache::QueryCache(AVirtualDevice* device) : OwningResourceCache(device) {
    Name(Intern(L"QueryCache"));
}

QueryCache::~QueryCache() {
    Threads::Lock lock(mMutex);
    mFree.Clear();
}

bool QueryCache::Remove(ICacheableResource*) {
    ObjModel::Error(L"can't remove from query cache");
    return false;
}

bool QueryCache::RemoveAt(int) {
    ObjModel::Error(L"can't remove from query cache");
    return false;
}

bool QueryCache::Add(IDeviceResource*) {
    ObjModel::Error(L"can't add to query cache");
    return false;
}

int QueryCache::Capacity() const {
    Threads::Lock lock(mMutex);
    return mList.Count();
}

int QueryCache::FreeCount() const {
    Threads::Lock lock(mMutex);
    return mFree.Count();
}

int QueryCache::FreeIndexOf(ADeviceQuery* query) const {
    for (int i = 0; i < mFree.Count(); ++i)
        if (mFree[i] == query) return i;
    return -1;
}

void QueryCache::Capacity(AVirtualDevice* device, int n) {
    if (n < 0) n = 0;
    Threads::Lock lock(mMutex);
    for (int missing = n - mList.Count(); missing > 0 && device; --missing) {
        ADeviceQuery* query = device->NewQuery(kOcclusionQuery);
        if (!query) continue;
        query->CacheIndex(mList.Count());
        query->AddRef();
        mList.Append(query);
        mFree.Append(query);
    }
    while (mList.Count() > n) {
        auto* query = static_cast<ADeviceQuery*>(mList[mList.Count() - 1]);
        const int free = FreeIndexOf(query);
        if (free >= 0) mFree.RemoveAt(free);
        RemoveSlot(mList.Count() - 1);
    }
}

ADeviceQuery* QueryCache::Acquire() {
    Threads::Lock lock(mMutex);
    if (mFree.Count() == 0) Capacity(Device(), mList.Count() + kGrowth);
    if (mFree.Count() == 0) return nullptr;
    ADeviceQuery* query = mFree[mFree.Count() - 1];
    mFree.RemoveAt(mFree.Count() - 1);
    return query;
}

void QueryCache::Release(ADeviceQuery* query) {
    if (!query) return;
    Threads::Lock lock(mMutex);
    const int slot = query->CacheIndex();
    if (slot < 0 || slot >= mList.Count() || mList[slot] != query) return;
    if (FreeIndexOf(query) >= 0) return;
    mFree.Append(query);
}

bool QueryCache::CheckForOcclusion(ADeviceQuery** query, int* result, bool flush) {
    if (!query || !result) return false;
    Threads::Lock lock(mMutex);
    *result = 0;
    for (int i = 0; i < mList.Count(); ++i) {
        auto* candidate = static_cast<ADeviceQuery*>(mList[i]);
        if (!candidate || !candidate->Client()) continue;
        int value = 0;
        if (candidate->GetData(&value, 4, flush)) {
            *query = candidate;
            *result = value;
            return true;
        }
    }
    return false;
}

}  // namespace VRX::Devices
