#pragma once
// The effect cache of a device's caches: one factory effect per key (made
// from a name, an effect file or source text in memory) and, for each real
// device, the clone of it that device draws with. Look-ups try the device's
// map first, then the factory, and make the effect only when both miss.

#include "vrx/devices/caches/EffectMaps.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/effects/Fragment.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/Threads.h"

namespace VRX::Devices {

class EffectCache : public OwningResourceCache, public VRX::Objects::NetObjectCountImpl<EffectCache> {
public:
    // A cacheable stand-in holding one reference on a device resource and
    // forwarding to it.
    class DeviceResourceProxy : public ICacheableResource {
    public:
        explicit DeviceResourceProxy(IDeviceResource* resource);
        ~DeviceResourceProxy() override;

        VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
        VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
        static VRX::Objects::UString* InterfaceID();

        AVirtualDevice* VirtualDevice() const override { return mResource->VirtualDevice(); }
        AResourceCache* Owner() const override { return mResource->Owner(); }
        VRX::Objects::UString* Name() const override { return mResource->Name(); }
        void Name(VRX::Objects::UString* name) override { mResource->Name(name); }
        const void* ID() const override { return mResource->ID(); }
        virtual int SizeInMemory(EMemoryScope scope) const { return mResource->SizeInMemory(scope); }
        void* Client() const override { return mResource->Client(); }
        bool Disposing() const override { return mResource->Disposing(); }
        bool OnDeviceLost() override { return mResource->OnDeviceLost(); }
        bool OnDeviceDispose() override { return mResource->OnDeviceDispose(); }
        bool OnDeviceRestored() override { return mResource->OnDeviceRestored(); }
        virtual bool DisposeResource() { return mResource->DisposeResource(); }
        bool DisposeOld(int frame, int ageLimit, float systemRatio, float graphicsRatio) override {
            return mResource->DisposeOld(frame, ageLimit, systemRatio, graphicsRatio);
        }
        virtual int FrameStamp() const { return mResource->FrameStamp(); }
        void FrameStamp(int frame) override { mResource->FrameStamp(frame); }
        IDeviceResource* Resource() const { return mResource; }

    protected:
        IDeviceResource* mResource;  // held
    };

    // A proxy that, when destroyed, takes its key out of the factory of the
    // effect cache owning the wrapped resource.
    template <class Key>
    class KeyResourceProxy : public DeviceResourceProxy, public VRX::Objects::NetObjectCountImpl<KeyResourceProxy<Key>> {
    public:
        KeyResourceProxy(IDeviceResource* resource, const Key& key) : DeviceResourceProxy(resource), mKey(key) {}
        ~KeyResourceProxy() override;
        VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
        VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
        static VRX::Objects::UString* InterfaceID();
        static int CurObjectCount() { return VRX::Objects::NetObjectCountImpl<KeyResourceProxy>::mNetObjectCount; }
        const Key& HashKey() const { return mKey; }

    private:
        Key mKey;
    };
    using EffectKeyResourceProxy = KeyResourceProxy<EffectHashKey>;
    using EffectBufferKeyResourceProxy = KeyResourceProxy<EffectBufferHashKey>;

    explicit EffectCache(AVirtualDevice* device);
    ~EffectCache() override;

    // In the look-ups below a null device means the cache's own device.
    // Every effect answered is owned by a map or by the cache.

    // A stock effect by name, made on a miss; null for other names.
    IRenderEffect* Acquire(VRX::Objects::UString* name, AVirtualDevice* device);
    // An effect file; the name (not the path) identifies it in the key.
    IRenderEffect* Acquire(VRX::Objects::UString* name, const VRX::Objects::KString& path,
                           VRX::Objects::UString* technique, ShaderMacro* macros, unsigned int count,
                           AVirtualDevice* device);
    // Effect source text in memory.
    IRenderEffect* Acquire(const void* source, unsigned int length, VRX::Objects::UString* technique,
                           ShaderMacro* macros, unsigned int count, AVirtualDevice* device);
    // The effect of a shade fragment, under the given name or the fragment's.
    IRenderEffect* Acquire(AFragment* fragment, VRX::Objects::UString* name, AVirtualDevice* device);
    // The counterpart of an effect on another device.
    IRenderEffect* Acquire(IRenderEffect* effect, AVirtualDevice* device);

    // Factory look-up only; the device is not used.
    IRenderEffect* Find(VRX::Objects::UString* name, VRX::Objects::UString* technique, ShaderMacro* macros,
                        unsigned int count, AVirtualDevice* device);
    // Look-up in the device's buffer map only.
    IRenderEffect* Find(const void* source, unsigned int length, VRX::Objects::UString* technique,
                        ShaderMacro* macros, unsigned int count, AVirtualDevice* device);

    // Registers an effect made elsewhere and replaces it by its device clone.
    bool Add(IRenderEffect** effect, EffectHashKey& key);
    bool Add(IRenderEffect** effect, EffectBufferHashKey& key);
    // Adds to the factory only and replaces the effect by the stored one.
    bool AddToFactory(IRenderEffect** effect, EffectHashKey& key);
    bool AddToFactory(IRenderEffect** effect, EffectBufferHashKey& key);
    // Clones the effect for the device and stores the clone in its map.
    IRenderEffect* AddFXToDeviceCache(IRenderEffect* effect, EffectHashKey& key, AVirtualDevice* device);
    IRenderEffect* AddFXToDeviceCache(IRenderEffect* effect, EffectBufferHashKey& key, AVirtualDevice* device);

    bool RemoveEffect(VRX::Objects::UString* name, VRX::Objects::UString* technique, ShaderMacro* macros,
                      unsigned int count, AVirtualDevice* device);
    bool RemoveEffect(const void* source, unsigned int length, VRX::Objects::UString* technique,
                      ShaderMacro* macros, unsigned int count, AVirtualDevice* device);
    bool RemoveFXFromDeviceCache(const EffectHashKey& key, AVirtualDevice* device);
    bool RemoveFXFromDeviceCache(const EffectBufferHashKey& key, AVirtualDevice* device);
    bool RemoveFromFactory(const EffectHashKey& key);
    bool RemoveFromFactory(const EffectBufferHashKey& key);

    EffectHashMap* CreateDeviceEffectHashMap();
    EffectBufferHashMap* CreateDeviceEffectBufferHashMap();
    void ClearCacheAndFactory();

    IRenderEffect* ErrorEffect() const { return mErrorEffect; }
    // Ignored for an effect of another device.
    void ErrorEffect(IRenderEffect* effect);
    // Entries of the two factory maps together.
    int Count() const override;

    EffectHashMap* Factory() const { return mFactory; }
    EffectBufferHashMap* BufferFactory() const { return mBufferFactory; }

private:
    AVirtualDevice* Target(AVirtualDevice* device) const { return device ? device : mDevice; }
    // The maps of the device's real device, made on first use.
    static EffectHashMap* DeviceMap(AVirtualDevice* device);
    static EffectBufferHashMap* DeviceBufferMap(AVirtualDevice* device);
    // The stock effect of that name for the device, or null.
    IRenderEffect* MakeStockEffect(VRX::Objects::UString* name, AVirtualDevice* device);
    template <class Key, class Map>
    IRenderEffect* CloneIntoDevice(IRenderEffect* effect, Key& key, Map* map, AVirtualDevice* device);
    // The device map and the factory map of a key's kind.
    static EffectHashMap* MapOf(AVirtualDevice* device, const EffectHashKey*);
    static EffectBufferHashMap* MapOf(AVirtualDevice* device, const EffectBufferHashKey*);
    EffectHashMap* FactoryOf(const EffectHashKey*) const { return mFactory; }
    EffectBufferHashMap* FactoryOf(const EffectBufferHashKey*) const { return mBufferFactory; }
    static void GiveKey(IRenderEffect* effect, const EffectHashKey& key);
    static void GiveKey(IRenderEffect* effect, const EffectBufferHashKey& key);
    // Under the cache's lock: the device's clone, else a clone of the factory
    // effect, else the effect make() answers, keyed, added to the factory and
    // cloned. A make() that fails answers null or the error effect.
    template <class Key, class Make>
    IRenderEffect* LookUpOrMake(Key& key, AVirtualDevice* device, bool failWithErrorEffect, Make make);
    template <class Key>
    bool AddKeyed(IRenderEffect** effect, Key& key);
    template <class Key>
    bool AddKeyedToFactory(IRenderEffect** effect, Key& key);
    // Removes the key from the device's map, then from the factory.
    template <class Key>
    bool RemoveKeyed(const Key& key, AVirtualDevice* device);

    EffectHashMap* mFactory;
    EffectBufferHashMap* mBufferFactory;
    IRenderEffect* mErrorEffect = nullptr;
    VRX::Objects::_ArrayList<EffectHashMap*, VRX::Objects::NoLifetime> mDeviceMaps;
    VRX::Objects::_ArrayList<EffectBufferHashMap*, VRX::Objects::NoLifetime> mDeviceBufferMaps;
    VRX::Objects::Threads::SpinMutex mDeviceMapsLock;
    VRX::Objects::Threads::SpinMutex mDeviceBufferMapsLock;
};

template <>
VRX::Objects::UString* EffectCache::KeyResourceProxy<EffectHashKey>::InterfaceID();
template <>
VRX::Objects::UString* EffectCache::KeyResourceProxy<EffectBufferHashKey>::InterfaceID();
extern template class EffectCache::KeyResourceProxy<EffectHashKey>;
extern template class EffectCache::KeyResourceProxy<EffectBufferHashKey>;

// The effect cache of the device's caches (through its real device).
IRenderEffect* AcquireEffect(AVirtualDevice* device, VRX::Objects::UString* name);
IRenderEffect* AcquireEffect(AVirtualDevice* device, VRX::Objects::UString* name, const VRX::Objects::KString& file,
                             VRX::Objects::UString* key, ShaderMacro* macros, unsigned int count);
IRenderEffect* AcquireEffect(AVirtualDevice* device, const void* text, unsigned int length,
                             VRX::Objects::UString* name, ShaderMacro* macros, unsigned int count);

}  // namespace VRX::Devices
