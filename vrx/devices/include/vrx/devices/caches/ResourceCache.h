#pragma once
// Resource caches: the cache bases with their two list policies (owning and
// indexing), the name-indexed cache, the age-based free crawl, and the two
// cache managers (system-wide and per device).

#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"
#include "vrx/devices/system/DeviceResource.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/MemoryManager.h"
#include "vrx/objects/Threads.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class AVirtualDevice;
class ACreationParameters;
class RenderStateCache;
class SamplerStateCache;
// Caches completed with the buffer, texture, query, target and effect caches.
class FormatCache;
class BufferCache;
class ShaderStageSetCache;
class QueryCache;
class ConstantsCache;
class TargetCache;
class TextureCache;
class EffectCache;
class EffectInstanceCache;
class DeviceContextCache;

class ACache : public VRX::Objects::AUniqueName, public VRX::Objects::IDelete {
public:
    ACache();
    ~ACache() override = default;
    VRX::Objects::UString* Name() const override { return mName; }
    void Name(VRX::Objects::UString* name) override { mName = name; }
    virtual void AddDefaults() {}
    virtual bool NotifyDeviceLost() = 0;
    virtual bool NotifyDeviceDispose() = 0;
    virtual bool NotifyDeviceRestored() = 0;
    virtual int Count() const = 0;
    virtual void FreeCrawl(int count) = 0;

    VRX::Objects::Threads::Mutex& Mutex() const { return mMutex; }

protected:
    mutable VRX::Objects::Threads::Mutex mMutex;
};

class AResourceCache : public ACache, public VRX::Objects::AAttachable {
public:
    static constexpr int kDefaultAgeLimit = 200;

    explicit AResourceCache(AVirtualDevice* device = nullptr);
    ~AResourceCache() override;

    void Delete() override { delete this; }
    virtual bool TakesOwnership() const = 0;
    virtual bool Remove(ICacheableResource* resource) = 0;
    virtual bool RemoveAt(int slot) = 0;
    virtual void Clear(void* client) = 0;
    virtual int IndexOf(const void* id) const = 0;
    virtual int IndexOf(ICacheableResource* resource) const = 0;
    virtual bool Contains(void* id) const = 0;
    virtual bool Contains(ICacheableResource* resource) const = 0;
    virtual ICacheableResource* operator[](int slot) const = 0;
    virtual ICacheableResource* GetResource(int slot) const = 0;
    virtual ICacheableResource* GetResource(void* id) const = 0;
    virtual int AgeLimit() const { return mAgeLimit; }
    virtual void AgeLimit(int limit) { mAgeLimit = limit; }
    virtual void FreeCrawl(int count, int ageLimit) = 0;
    // Crawl with the age limit scaled by the memory scheduler's crawl factor.
    void FreeCrawl(int count) override;

    AVirtualDevice* Device() const { return mDevice; }
    int CrawlCursor() const { return mCrawlCursor; }

protected:
    int mAgeLimit;
    int mCrawlCursor;
    AVirtualDevice* mDevice;
};

// The owning list holds one reference on each entry; the other holds plain
// pointers while the resources live on their own references.
struct ResourceListWithOwning {
    static constexpr bool kOwning = true;
};
struct ResourceListWithoutOwning {
    static constexpr bool kOwning = false;
};

template <class ListPolicy>
class ResourceCache : public AResourceCache,
                      public VRX::Objects::NetObjectCountImpl<ResourceCache<ListPolicy>> {
public:
    ResourceCache() : AResourceCache(nullptr) {}
    explicit ResourceCache(AVirtualDevice* device) : AResourceCache(device) {}
    ~ResourceCache() override;

    bool NotifyDeviceLost() override;
    bool NotifyDeviceDispose() override;
    bool NotifyDeviceRestored() override;
    int Count() const override;
    using AResourceCache::FreeCrawl;

    bool TakesOwnership() const override { return ListPolicy::kOwning; }
    bool Remove(ICacheableResource* resource) override;
    bool RemoveAt(int slot) override;
    void Clear(void* client) override;
    int IndexOf(const void* id) const override;
    int IndexOf(ICacheableResource* resource) const override;
    bool Contains(void* id) const override { return IndexOf(static_cast<const void*>(id)) >= 0; }
    bool Contains(ICacheableResource* resource) const override { return IndexOf(resource) >= 0; }
    // Null for a slot outside the list.
    ICacheableResource* operator[](int slot) const override { return GetResource(slot); }
    ICacheableResource* GetResource(int slot) const override;
    ICacheableResource* GetResource(void* id) const override;
    void FreeCrawl(int count, int ageLimit) override;
    virtual bool InternalAdd(ICacheableResource* resource);

    static int CurObjectCount() { return VRX::Objects::NetObjectCountImpl<ResourceCache>::mNetObjectCount; }

protected:
    bool RemoveSlot(int slot);
    // Calls the event on every entry from slot 0 on.
    bool Notify(bool (ICacheableResource::*event)());

    VRX::Objects::_ArrayList<ICacheableResource*, VRX::Objects::NoLifetime> mList;
};

extern template class ResourceCache<ResourceListWithOwning>;
extern template class ResourceCache<ResourceListWithoutOwning>;

using OwningResourceCache = ResourceCache<ResourceListWithOwning>;
using IndexingResourceCache = ResourceCache<ResourceListWithoutOwning>;

// The indexing cache with a 41-bucket index from interned names to entries.
class ResourceHashCache : public ResourceCache<ResourceListWithoutOwning> {
public:
    static constexpr int kBuckets = 41;
    ResourceHashCache() : mIndex(kBuckets) {}
    explicit ResourceHashCache(AVirtualDevice* device) : ResourceCache(device), mIndex(kBuckets) {}
    ~ResourceHashCache() override;

    using ResourceCache::IndexOf;
    virtual int IndexOf(void* key) const;
    bool Remove(ICacheableResource* resource) override;
    bool RemoveAt(int slot) override;
    ICacheableResource* GetResource(int slot) const override { return ResourceCache::GetResource(slot); }
    ICacheableResource* GetResource(void* key) const override;
    bool InternalAdd(ICacheableResource* resource) override;

private:
    VRX::Objects::_HashMap<ICacheableResource*, VRX::Objects::UString*> mIndex;
};

using CacheList = VRX::Objects::_ArrayList<ACache*, VRX::Objects::NoLifetime>;

class ACacheManager : public VRX::Objects::IFreeCrawlable,
                      public VRX::Objects::ARefCounted,
                      public VRX::Objects::NetObjectCountImpl<ACacheManager> {
public:
    explicit ACacheManager(AVirtualDevice* device);
    ~ACacheManager() override;

    void FreeCrawl(float percentage) override;
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override;
    static VRX::Objects::UString* InterfaceID();
    virtual int CurObjectCount() const {
        return VRX::Objects::NetObjectCountImpl<ACacheManager>::mNetObjectCount;
    }

    int AddResourceCache(AResourceCache* cache);
    int ResourceCacheCount() const;
    int IndexOfCache(VRX::Objects::UString* name) const;
    // The registered cache at the slot; "index out of range" and null outside.
    AResourceCache* ResourceCache(int slot) const;
    AResourceCache* ResourceCache(VRX::Objects::UString* name) const;
    void AddDefaults();
    void NotifyDeviceLost();
    void NotifyDeviceRestored();
    // The line-style cache, created from the class factory when the scene
    // layer registered "LineStyleCache"; null otherwise.
    AResourceCache* LineStyles();

    FormatCache* Formats() const { return mFormatCache; }
    RenderStateCache* RenderStates() const { return mRenderStateCache; }
    SamplerStateCache* SamplerStates() const { return mSamplerStateCache; }
    BufferCache* Buffers() const { return mBufferCache; }
    ShaderStageSetCache* ShaderStageSets() const { return mShaderStageSetCache; }
    AVirtualDevice* Device() const { return mDevice; }

    // Raises every monitor limit lowered after running out of memory by a
    // tenth towards its configured value and recomputes both ratios.
    static void RelaxMemoryLimits();

protected:
    // Appends to the cache list under the list's own lock, so that a crawl on
    // another thread never walks a list that is growing.
    int AppendCache(ACache* cache);

    FormatCache* mFormatCache = nullptr;
    RenderStateCache* mRenderStateCache = nullptr;
    SamplerStateCache* mSamplerStateCache = nullptr;
    BufferCache* mBufferCache = nullptr;
    AResourceCache* mLineStyleCache = nullptr;
    ShaderStageSetCache* mShaderStageSetCache = nullptr;
    CacheList mCaches;
    AVirtualDevice* mDevice;
    mutable VRX::Objects::Threads::Mutex mListMutex;
};

class DevCacheManager : public ACacheManager {
public:
    explicit DevCacheManager(AVirtualDevice* device);
    ~DevCacheManager() override = default;
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override;
    static VRX::Objects::UString* InterfaceID();

    QueryCache* Queries() const { return mQueryCache; }
    // The query cache seen as a resource cache, or null while there is none.
    AResourceCache* QueryResourceCache() const { return mQueryResourceCache; }
    ConstantsCache* Constants() const { return mConstantsCache; }
    TargetCache* Targets() const { return mTargetCache; }
    TextureCache* Textures() const { return mTextureCache; }
    EffectCache* Effects() const { return mEffectCache; }
    EffectInstanceCache* EffectInstances() const { return mEffectInstanceCache; }
    DeviceContextCache* DeviceContexts() const { return mDeviceContextCache; }
    ShaderStageSetCache* DeviceShaderStageSets() const { return mDeviceShaderStageSetCache; }

protected:
    QueryCache* mQueryCache = nullptr;
    ConstantsCache* mConstantsCache = nullptr;
    TargetCache* mTargetCache = nullptr;
    TextureCache* mTextureCache = nullptr;
    EffectCache* mEffectCache = nullptr;
    EffectInstanceCache* mEffectInstanceCache = nullptr;
    DeviceContextCache* mDeviceContextCache = nullptr;
    ShaderStageSetCache* mDeviceShaderStageSetCache = nullptr;
    AResourceCache* mQueryResourceCache = nullptr;
};

class IDeviceState;
class ASamplerState;
class ATarget;

// The target cache of the device (through its real device).
ATarget* AcquireTarget(AVirtualDevice* device, int width, int height, VRX::Objects::EFormat format, EMultiSampleType type,
                       int quality, int layers, bool firstUsage, EAccessFlags access, bool keepFormat,
                       bool secondUsage, bool pageable);
// Presentable targets are always shareable.
ATarget* AcquirePresentableTarget(AVirtualDevice* device, void* window, int width, int height, VRX::Objects::EFormat format,
                                  EMultiSampleType type, int quality, bool keepFormat, bool pageable);
ATarget* AcquirePresentableTarget(AVirtualDevice* device, void* window, int width, int height, VRX::Objects::EFormat format,
                                  int type, bool keepFormat, bool pageable);
ATarget* AcquirePresentableTarget(AVirtualDevice* device, const ACreationParameters* parameters, bool keepFormat,
                                  bool pageable);
// Hands the target back to the target cache of its own device.
void ReleaseTargetToCache(ATarget* target);

// The state caches of a device's cache manager (through its real device).
ASamplerState* AcquireSamplerState(AVirtualDevice* device, ETextureFilter filter, ETextureAddress address);
ASamplerState* AcquireSamplerState(AVirtualDevice* device, VRX::Objects::UString* name);
ASamplerState* AcquireSamplerState(AVirtualDevice* device, ASamplerState* state);
IDeviceState* AcquireRenderState(AVirtualDevice* device, VRX::Objects::UString* name);
IDeviceState* AcquireRenderState(AVirtualDevice* device, IDeviceState* state);

}  // namespace VRX::Devices
