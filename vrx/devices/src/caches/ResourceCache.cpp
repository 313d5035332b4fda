#include "vrx/devices/caches/ResourceCache.h"

#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caches/EffectCache.h"
#include "vrx/devices/caches/ConstantsCache.h"
#include "vrx/devices/caches/DeviceContextCache.h"
#include "vrx/devices/caches/QueryCache.h"
#include "vrx/devices/caches/TargetCache.h"
#include "vrx/devices/caches/TextureCache.h"

#include <atomic>
#include <cmath>

#include "vrx/devices/states/StateCaches.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using namespace VRX::Objects;

namespace {

float LoadFloat(const float& value) {
    return std::atomic_ref<float>(const_cast<float&>(value)).load();
}

// The system usage ratio, recomputed first when the stored one is not finite.
float SystemRatio() {
    AMemoryMonitor& monitor = ObjModel::mMemoryMonitor;
    if (!std::isfinite(LoadFloat(monitor.mSystemPressure))) {
        Threads::Lock lock(monitor.mMutex);
        monitor.UpdateSystemMemoryPressure();
    }
    return LoadFloat(monitor.mSystemPressure);
}

// The graphics usage ratio, recomputed first when the stored one is tiny.
float GraphicsRatio() {
    AMemoryMonitor& monitor = ObjModel::mMemoryMonitor;
    if (LoadFloat(monitor.mDevicePressure) < 0.000001f) {
        Threads::Lock lock(monitor.mMutex);
        monitor.UpdateDeviceMemoryPressure();
    }
    return LoadFloat(monitor.mDevicePressure);
}

}  // namespace

// ---------------------------------------------------------------------------
// ACache and AResourceCache

ACache::ACache() : AUniqueName(Intern(L"ACache")) {}

AResourceCache::AResourceCache(AVirtualDevice* device)
    : mAgeLimit(kDefaultAgeLimit), mCrawlCursor(0), mDevice(device) {
    if (mDevice) mDevice->AddRef();
}

AResourceCache::~AResourceCache() {
    AVirtualDevice* device = mDevice;
    mDevice = nullptr;
    if (device) device->ReleaseRef();
}

void AResourceCache::FreeCrawl(int count) {
    const float factor = LoadFloat(ObjModel::mMemoryScheduler.mCrawlFactor);
    FreeCrawl(count, static_cast<int>(static_cast<float>(AgeLimit()) * factor));
}

// ---------------------------------------------------------------------------
// ResourceCache

template <class P>
ResourceCache<P>::~ResourceCache() {
    Threads::Lock lock(mMutex);
    const bool resetting = Sys::Resetting();
    for (int i = mList.Count() - 1; i >= 0; --i) {
        ICacheableResource* r = mList[i];
        if (!r) continue;
        if (!resetting) r->CacheIndex(-1);
    }
    if constexpr (P::kOwning) {
        while (mList.Count() > 0) {
            ICacheableResource* r = mList[mList.Count() - 1];
            mList.RemoveAt(mList.Count() - 1);
            if (r) r->ReleaseRef();
        }
    }
    mList.Clear();
}

template <class P>
bool ResourceCache<P>::Notify(bool (ICacheableResource::*event)()) {
    Threads::Lock lock(mMutex);
    for (int i = 0; i < mList.Count(); ++i)
        if (mList[i]) (mList[i]->*event)();
    return true;
}

template <class P>
bool ResourceCache<P>::NotifyDeviceLost() {
    return Notify(&ICacheableResource::OnDeviceLost);
}

template <class P>
bool ResourceCache<P>::NotifyDeviceDispose() {
    return Notify(&ICacheableResource::OnDeviceDispose);
}

template <class P>
bool ResourceCache<P>::NotifyDeviceRestored() {
    return Notify(&ICacheableResource::OnDeviceRestored);
}

template <class P>
int ResourceCache<P>::Count() const {
    Threads::Lock lock(mMutex);
    return mList.Count();
}

template <class P>
bool ResourceCache<P>::InternalAdd(ICacheableResource* r) {
    if (!r) {
        ObjModel::Warning(L"Resource must exist.");
        return false;
    }
    AResourceCache* owner = r->Owner();
    if (owner && owner != this && r->VirtualDevice()) {
        ObjModel::Warning(L"Bad owner.");
        return false;
    }
    if (r->CacheIndex() >= 0) {
        Sys::Warning(L"Attempting to add existing resource again to the cache.");
        return false;
    }
    Threads::Lock lock(mMutex);
    r->CacheIndex(mList.Count());
    if (!mList.Append(r)) {
        r->CacheIndex(-1);
        return false;
    }
    if constexpr (P::kOwning) r->AddRef();
    r->FrameStamp(Sys::FrameStamp());
    return true;
}

template <class P>
bool ResourceCache<P>::RemoveSlot(int slot) {
    Threads::Lock lock(mMutex);
    if (slot < 0 || slot >= mList.Count() || !mList[slot]) return false;
    ICacheableResource* r = mList[slot];
    const bool resetting = Sys::Resetting();
    if (!resetting) r->CacheIndex(-1);
    const int last = mList.Count() - 1;
    mList[slot] = mList[last];
    mList.RemoveAt(last);
    if (slot != last && !resetting && mList[slot]) mList[slot]->CacheIndex(slot);
    // Released after the list is consistent: the release may reach this
    // cache again (recursively, on this thread).
    if constexpr (P::kOwning) r->ReleaseRef();
    return true;
}

template <class P>
bool ResourceCache<P>::RemoveAt(int slot) {
    return RemoveSlot(slot);
}

template <class P>
bool ResourceCache<P>::Remove(ICacheableResource* r) {
    if (!r) return false;
    Threads::Lock lock(mMutex);
    const int slot = IndexOf(r);
    if (slot < 0) return false;
    return RemoveAt(slot);
}

template <class P>
void ResourceCache<P>::Clear(void* client) {
    Threads::Lock lock(mMutex);
    for (int i = mList.Count() - 1; i >= 0; --i) {
        if (i >= mList.Count()) continue;
        ICacheableResource* r = mList[i];
        if (r && (!client || r->Client() == client)) RemoveAt(i);
    }
}

template <class P>
int ResourceCache<P>::IndexOf(const void* id) const {
    Threads::Lock lock(mMutex);
    for (int i = 0; i < mList.Count(); ++i)
        if (mList[i] && mList[i]->ID() == id) return i;
    return -1;
}

template <class P>
int ResourceCache<P>::IndexOf(ICacheableResource* r) const {
    if (!r) return -1;
    Threads::Lock lock(mMutex);
    const int slot = r->CacheIndex();
    if (slot >= 0 && slot < mList.Count() && mList[slot] == r) return slot;
    return -1;
}

template <class P>
ICacheableResource* ResourceCache<P>::GetResource(int slot) const {
    Threads::Lock lock(mMutex);
    if (slot < 0 || slot >= mList.Count()) return nullptr;
    return mList[slot];
}

template <class P>
ICacheableResource* ResourceCache<P>::GetResource(void* id) const {
    Threads::Lock lock(mMutex);
    const int slot = IndexOf(static_cast<const void*>(id));
    return slot >= 0 ? mList[slot] : nullptr;
}

template <class P>
void ResourceCache<P>::FreeCrawl(int count, int ageLimit) {
    if (!mMutex.try_lock()) return;
    const int n = mList.Count();
    if (n == 0) {
        mMutex.unlock();
        return;
    }
    int i;
    if (n > count) {
        i = mCrawlCursor < n - 1 ? mCrawlCursor : n - 1;
    } else {
        mCrawlCursor = n - 1;
        i = n - 1;
        count = n;
    }
    const int frame = Sys::FrameStamp();
    for (int step = 0; step < count; ++step) {
        if (i < 0 || i >= mList.Count()) {
            if (mList.Count() == 0) {
                i = 0;
                break;
            }
            i = mList.Count() - 1;
        }
        ICacheableResource* r = mList[i];
        if (r) {
            if (r->Disposing()) {
                RemoveAt(i);
            } else {
                const float system = SystemRatio();
                const float graphics = GraphicsRatio();
                if (r->DisposeOld(frame, ageLimit, system, graphics)) RemoveAt(i);
            }
        }
        --i;
    }
    mCrawlCursor = i;
    mMutex.unlock();
}

template class ResourceCache<ResourceListWithOwning>;
template class ResourceCache<ResourceListWithoutOwning>;

// ---------------------------------------------------------------------------
// ResourceHashCache

ResourceHashCache::~ResourceHashCache() {
    Threads::Lock lock(mMutex);
    mIndex.Clear();
}

int ResourceHashCache::IndexOf(void* key) const {
    if (!key) return -1;
    Threads::Lock lock(mMutex);
    ICacheableResource** found = mIndex.Find(static_cast<UString*>(key));
    return found ? ResourceCache::IndexOf(*found) : -1;
}

ICacheableResource* ResourceHashCache::GetResource(void* key) const {
    if (!key) return nullptr;
    Threads::Lock lock(mMutex);
    ICacheableResource** found = mIndex.Find(static_cast<UString*>(key));
    return found ? *found : nullptr;
}

bool ResourceHashCache::InternalAdd(ICacheableResource* r) {
    Threads::Lock lock(mMutex);
    UString* name = r ? r->Name() : nullptr;
    if (name && mIndex.Find(name)) return false;
    const bool added = ResourceCache::InternalAdd(r);
    if (added && name) mIndex.Add(name, r);
    return added;
}

bool ResourceHashCache::RemoveAt(int slot) {
    Threads::Lock lock(mMutex);
    if (slot < 0 || slot >= mList.Count() || !mList[slot]) return false;
    UString* name = mList[slot]->Name();
    if (name) {
        ICacheableResource** found = mIndex.Find(name);
        if (found && *found == mList[slot]) mIndex.Remove(name);
    }
    return RemoveSlot(slot);
}

bool ResourceHashCache::Remove(ICacheableResource* r) {
    Threads::Lock lock(mMutex);
    if (!ResourceCache::Remove(r)) return false;
    UString* name = r->Name();
    if (name) {
        ICacheableResource** found = mIndex.Find(name);
        if (found && *found == r) mIndex.Remove(name);
    }
    return true;
}

// ---------------------------------------------------------------------------
// ACacheManager

ACacheManager::ACacheManager(AVirtualDevice* device) : mDevice(device) {
    if (mDevice) mDevice->AddRef();
    mBufferCache = new BufferCache(device);
    mFormatCache = new FormatCache(device);
    mSamplerStateCache = new SamplerStateCache(device);
    mSamplerStateCache->Name(Intern(L"SamplerStateCache"));
    mRenderStateCache = new RenderStateCache(device);
    mRenderStateCache->Name(Intern(L"RenderStateCache"));
    mShaderStageSetCache = new ShaderStageSetCache(device);
    AppendCache(mBufferCache);
    AppendCache(mFormatCache);
    AppendCache(mSamplerStateCache);
    AppendCache(mRenderStateCache);
    AppendCache(mShaderStageSetCache);
}

ACacheManager::~ACacheManager() {
    {
        Threads::Lock lock(mListMutex);
        for (int i = mCaches.Count() - 1; i >= 0; --i) {
            ACache* cache = mCaches[i];
            mCaches[i] = nullptr;
            if (cache) cache->Delete();
        }
        mCaches.Clear();
    }
    AVirtualDevice* device = mDevice;
    mDevice = nullptr;
    if (device) device->ReleaseRef();
}

UString* ACacheManager::InterfaceID() {
    static UString* id = Intern(L"ACacheManager");
    return id;
}

IBaseInterface* ACacheManager::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

UString* ACacheManager::ClassName() const {
    return InterfaceID();
}

int ACacheManager::AppendCache(ACache* cache) {
    Threads::Lock lock(mListMutex);
    if (!mCaches.Append(cache)) return -1;
    return mCaches.Count() - 1;
}

int ACacheManager::AddResourceCache(AResourceCache* cache) {
    return AppendCache(cache);
}

int ACacheManager::ResourceCacheCount() const {
    Threads::Lock lock(mListMutex);
    return mCaches.Count();
}

int ACacheManager::IndexOfCache(UString* name) const {
    Threads::Lock lock(mListMutex);
    for (int i = 0; i < mCaches.Count(); ++i)
        if (mCaches[i] && mCaches[i]->Name() == name) return i;
    return -1;
}

AResourceCache* ACacheManager::ResourceCache(int slot) const {
    Threads::Lock lock(mListMutex);
    if (slot < 0 || slot >= mCaches.Count()) {
        ObjModel::Error(L"index out of range");
        return nullptr;
    }
    return dynamic_cast<AResourceCache*>(mCaches[slot]);
}

AResourceCache* ACacheManager::ResourceCache(UString* name) const {
    const int slot = IndexOfCache(name);
    return slot >= 0 ? ResourceCache(slot) : nullptr;
}

void ACacheManager::AddDefaults() {
    Threads::Lock lock(mListMutex);
    for (int i = 0; i < mCaches.Count(); ++i)
        if (mCaches[i]) mCaches[i]->AddDefaults();
}

void ACacheManager::NotifyDeviceLost() {
    Threads::Lock lock(mListMutex);
    for (int i = 0; i < mCaches.Count(); ++i)
        if (mCaches[i]) mCaches[i]->NotifyDeviceLost();
}

void ACacheManager::NotifyDeviceRestored() {
    Threads::Lock lock(mListMutex);
    for (int i = 0; i < mCaches.Count(); ++i)
        if (mCaches[i]) mCaches[i]->NotifyDeviceRestored();
}

void ACacheManager::FreeCrawl(float percentage) {
    // A crawl never waits: a manager whose list is being changed is skipped.
    if (mListMutex.try_lock()) {
        for (int i = 0; i < mCaches.Count(); ++i) {
            ACache* cache = mCaches[i];
            if (!cache || !cache->Mutex().try_lock()) continue;
            const int n = cache->Count();
            if (n != 0) {
                int k = static_cast<int>(static_cast<float>(n) * percentage / 100.0f);
                if (k < 10) k = 10;
                cache->FreeCrawl(k);
            }
            cache->Mutex().unlock();
        }
        mListMutex.unlock();
    }
    RelaxMemoryLimits();
}

void ACacheManager::RelaxMemoryLimits() {
    AMemoryMonitor& monitor = ObjModel::mMemoryMonitor;
    Threads::Lock lock(monitor.mMutex);
    if (monitor.mDeviceLimit != ObjModel::mDeviceMemoryLimit) {
        const float grown = static_cast<float>(monitor.mDeviceLimit) * 1.1f;
        const float cap = static_cast<float>(ObjModel::mDeviceMemoryLimit);
        unsigned long limit = grown < cap ? static_cast<unsigned long>(grown) : ObjModel::mDeviceMemoryLimit;
        if (limit == 0) limit = AMemoryMonitor::kDefaultDeviceLimit;
        monitor.mDeviceLimit = limit;
        monitor.UpdateDeviceMemoryPressure();
    }
    if (monitor.mSystemLimit != ObjModel::mSysMemoryLimit) {
        const float grown = static_cast<float>(monitor.mSystemLimit) * 1.1f;
        const float cap = static_cast<float>(ObjModel::mSysMemoryLimit);
        unsigned long limit = grown < cap ? static_cast<unsigned long>(grown) : ObjModel::mSysMemoryLimit;
        if (limit == 0) limit = AMemoryMonitor::kDefaultSystemLimit;
        monitor.mSystemLimit = limit;
        monitor.UpdateSystemMemoryPressure();
    }
}

AResourceCache* ACacheManager::LineStyles() {
    Threads::Lock lock(mListMutex);
    if (mLineStyleCache) return mLineStyleCache;
    UString* name = Intern(L"LineStyleCache");
    ClassFactory* factory = ObjModel::Factory();
    if (!factory || !factory->Contains(name)) return nullptr;
    IClone* created = factory->Create(name);
    auto* cache = dynamic_cast<AResourceCache*>(created);
    if (!cache) {
        if (auto* d = dynamic_cast<IDelete*>(created)) d->Delete();
        return nullptr;
    }
    if (AppendCache(cache) < 0) {
        cache->Delete();
        return nullptr;
    }
    mLineStyleCache = cache;
    return mLineStyleCache;
}

// ---------------------------------------------------------------------------
// DevCacheManager

DevCacheManager::DevCacheManager(AVirtualDevice* device) : ACacheManager(device) {
    mQueryCache = new QueryCache(device);
    mQueryResourceCache = mQueryCache;
    mTargetCache = new TargetCache(device);
    mTextureCache = new TextureCache(device);
    mEffectCache = new EffectCache(device);
    mEffectInstanceCache = new EffectInstanceCache(device);
    mConstantsCache = new ConstantsCache(device);
    mDeviceShaderStageSetCache = new ShaderStageSetCache(device);
    mDeviceContextCache = new DeviceContextCache(device);
    AppendCache(mQueryCache);
    AppendCache(mTargetCache);
    AppendCache(mTextureCache);
    AppendCache(mEffectCache);
    AppendCache(mEffectInstanceCache);
    AppendCache(mDeviceContextCache);
    AppendCache(mConstantsCache);
    AppendCache(mDeviceShaderStageSetCache);
}

UString* DevCacheManager::InterfaceID() {
    static UString* id = Intern(L"DevCacheManager");
    return id;
}

IBaseInterface* DevCacheManager::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ACacheManager::GetInterface(name);
}

UString* DevCacheManager::ClassName() const {
    return InterfaceID();
}

// ---------------------------------------------------------------------------
// Acquire functions

namespace {

DevCacheManager* ManagerOf(AVirtualDevice* device) {
    return device->RealDevice()->CacheManager();
}

}  // namespace

ASamplerState* AcquireSamplerState(AVirtualDevice* device, ETextureFilter filter, ETextureAddress address) {
    return ManagerOf(device)->SamplerStates()->Acquire(filter, address);
}

ASamplerState* AcquireSamplerState(AVirtualDevice* device, UString* name) {
    return ManagerOf(device)->SamplerStates()->Acquire(name);
}

ASamplerState* AcquireSamplerState(AVirtualDevice* device, ASamplerState* state) {
    return ManagerOf(device)->SamplerStates()->Acquire(state);
}

IDeviceState* AcquireRenderState(AVirtualDevice* device, UString* name) {
    return ManagerOf(device)->RenderStates()->Acquire(name);
}

IDeviceState* AcquireRenderState(AVirtualDevice* device, IDeviceState* state) {
    return ManagerOf(device)->RenderStates()->Acquire(state);
}

}  // namespace VRX::Devices

namespace VRX::Devices {

ATarget* AcquireTarget(AVirtualDevice* device, int width, int height, EFormat format, EMultiSampleType type,
                       int quality, int layers, bool firstUsage, EAccessFlags access, bool keepFormat,
                       bool secondUsage, bool pageable) {
    TargetCache* cache = TargetCacheOf(device);
    return cache ? cache->AcquireTarget(width, height, format, type, quality, layers, firstUsage, access, keepFormat,
                                        secondUsage, pageable, false)
                 : nullptr;
}

ATarget* AcquirePresentableTarget(AVirtualDevice* device, void* window, int width, int height, EFormat format,
                                  EMultiSampleType type, int quality, bool keepFormat, bool pageable) {
    TargetCache* cache = TargetCacheOf(device);
    return cache ? cache->AcquirePresentableTarget(window, width, height, format, type, quality, keepFormat, pageable,
                                                   true)
                 : nullptr;
}

ATarget* AcquirePresentableTarget(AVirtualDevice* device, void* window, int width, int height, EFormat format,
                                  int type, bool keepFormat, bool pageable) {
    TargetCache* cache = TargetCacheOf(device);
    return cache ? cache->AcquirePresentableTarget(window, width, height, format, type, keepFormat, pageable, true)
                 : nullptr;
}

ATarget* AcquirePresentableTarget(AVirtualDevice* device, const ACreationParameters* parameters, bool keepFormat,
                                  bool pageable) {
    TargetCache* cache = TargetCacheOf(device);
    return cache ? cache->AcquirePresentableTarget(parameters, keepFormat, pageable, true) : nullptr;
}

void ReleaseTargetToCache(ATarget* target) {
    TargetCache* cache = target ? TargetCacheOf(target->VirtualDevice()) : nullptr;
    if (cache) cache->ReleaseToCache(target);
}

}  // namespace VRX::Devices
