#include "vrx/devices/caches/BufferCache.h"

#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using VRX::Objects::AutoPtr;
using VRX::Objects::Intern;
using VRX::Objects::ObjModel;
using VRX::Objects::PageHandle;
using VRX::Objects::UString;
namespace Threads = VRX::Objects::Threads;

namespace {

// The manager whose caches serve a device: its own, or the system-wide one.
ACacheManager* ManagerFor(AVirtualDevice* device) {
    if (device) return device->RealDevice()->CacheManager();
    return Sys::Caches();
}

// Adds a new entry to an owning cache; one the cache refuses is deleted.
template <class T>
T* AddOrDelete(OwningResourceCache& cache, T* entry) {
    if (cache.InternalAdd(entry)) return entry;
    entry->AddRef();
    entry->ReleaseRef();
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// BufferCache

BufferCache::BufferCache(AVirtualDevice* device) : ResourceHashCache(device), mDualBufferMode(Sys::mEnableDualBufferMode) {
    Name(Intern(L"BufferCache"));
}

FormatCache* BufferCache::Formats() const {
    ACacheManager* manager = ManagerFor(mDevice);
    return manager ? manager->Formats() : nullptr;
}

template <class B>
B* BufferCache::Register(B* buffer) {
    ACacheManager* manager = ManagerFor(mDevice);
    BufferCache* cache = manager && manager->Buffers() ? manager->Buffers() : this;
    cache->InternalAdd(buffer);
    return buffer;
}

template <class MakeStream>
AVertexBuffer* BufferCache::AcquireStreams(AVertexFormat* format, MakeStream makeStream) {
    const int streams = format->StreamCount();
    if (streams == 1) return makeStream(format, 0);
    FormatCache* formats = Formats();
    auto* set = new VertexBufferSet(mDevice, format, streams);
    for (int i = 0; i < streams && formats; ++i) {
        AVertexFormat* single = formats->Acquire(format, i);
        VertexBuffer* buffer = single ? makeStream(single, i) : nullptr;
        if (buffer) set->AddStream(buffer);
    }
    return set;
}

AVertexBuffer* BufferCache::Acquire(AVertexFormat* format, int count, EResourceUsage usage, EAccessFlags access,
                                    EBufferState state, const void** data, bool dual) {
    if (!format) return nullptr;
    return AcquireStreams(format, [&](AVertexFormat* single, int i) {
        return Acquire(single, count, 0, data ? data[i] : nullptr, usage, access, state, dual);
    });
}

AVertexBuffer* BufferCache::Acquire(AVertexFormat* format, int count, EResourceUsage usage, EAccessFlags access,
                                    EBufferState state, const PageHandle** handles, bool dual) {
    if (!format || !handles) return nullptr;
    return AcquireStreams(format, [&](AVertexFormat* single, int i) -> VertexBuffer* {
        return handles[i] ? Acquire(single, count, 0, *handles[i], usage, access, state, dual) : nullptr;
    });
}

VertexBuffer* BufferCache::Acquire(AVertexFormat* format, int count, int minFloats, const void* data,
                                   EResourceUsage usage, EAccessFlags access, EBufferState state, bool dual) {
    if (format && format->StreamCount() != 1) return nullptr;
    return Register(new VertexBuffer(format, count, minFloats, data, usage, access, state, mDevice,
                                     dual && mDualBufferMode));
}

VertexBuffer* BufferCache::Acquire(AVertexFormat* format, int count, int minFloats, const PageHandle& handle,
                                   EResourceUsage usage, EAccessFlags access, EBufferState state, bool dual) {
    if (!format || format->StreamCount() != 1) return nullptr;
    return Register(new VertexBuffer(format, count, minFloats, handle, usage, access, state, mDevice,
                                     dual && mDualBufferMode));
}

VertexBufferSet* BufferCache::Acquire(AVertexBuffer** buffers, int count) {
    if (!buffers || count < 1) return nullptr;
    AVertexFormat* formats[AVertexFormat::kMaxFields];
    if (count > AVertexFormat::kMaxFields) return nullptr;
    for (int i = 0; i < count; ++i) {
        if (!buffers[i] || !buffers[i]->Format() || buffers[i]->StreamCount() != 1) return nullptr;
        formats[i] = buffers[i]->Format();
    }
    FormatCache* cache = Formats();
    AVertexFormat* merged = cache ? cache->Acquire(formats, count) : nullptr;
    auto* set = new VertexBufferSet(mDevice, merged, count);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && buffers[i]->State() != buffers[i - 1]->State()) {
            set->AddRef();
            set->ReleaseRef();
            return nullptr;
        }
        set->AddStream(buffers[i]);
    }
    return set;
}

AIndexBuffer* BufferCache::Acquire(int count, EElementFormat format, bool flag, const void* data,
                                   EResourceUsage usage, EAccessFlags access, EBufferState state, bool dual) {
    return Register(new AIndexBuffer(count, format, flag, data, usage, access, state, mDevice,
                                     dual && mDualBufferMode));
}

AIndexBuffer* BufferCache::Acquire(int count, EElementFormat format, const PageHandle& handle, EResourceUsage usage,
                                   EAccessFlags access, EBufferState state, bool dual) {
    return Register(new AIndexBuffer(count, format, handle, usage, access, state, mDevice, dual && mDualBufferMode));
}

VertexBuffer* BufferCache::AcquireClientVertexBuffer() {
    if (!mDevice) return nullptr;
    return Register(new VertexBuffer(nullptr, 0, 0, static_cast<const void*>(nullptr), 0, 1, kBufferStateClient,
                                     mDevice, true));
}

AIndexBuffer* BufferCache::AcquireClientIndexBuffer() {
    if (!mDevice) return nullptr;
    return Register(new AIndexBuffer(0, 0, false, nullptr, 0, 1, kBufferStateClient, mDevice, true));
}

bool BufferCache::Add(IDeviceResource* r) {
    if (!r) return InternalAdd(r);
    AResourceCache* owner = r->Owner();
    if (owner && owner != this && r->VirtualDevice()) {
        ObjModel::Warning(L"Bad owner.");
        return false;
    }
    Threads::Lock lock(mMutex);
    if (IndexOf(static_cast<ICacheableResource*>(r)) == -1) return InternalAdd(r);
    Sys::Warning(L"Attempting to add existing resource again to the cache.");
    return false;
}

// ---------------------------------------------------------------------------
// FormatCache

FormatCache::FormatCache(AVirtualDevice* device) : OwningResourceCache(device) {
    Name(Intern(L"FormatCache"));
}

AVertexFormat* FormatCache::FormatAt(int slot) const {
    return static_cast<AVertexFormat*>(static_cast<IDeviceResource*>(mList[slot]));
}

int FormatCache::IndexOf(EVertexFormat code) const {
    Threads::Lock lock(mMutex);
    for (int i = 0; i < mList.Count(); ++i) {
        AVertexFormat* f = FormatAt(i);
        if (f && f->UsesDefaultFieldTypes() && static_cast<EVertexFormat>(f->FormatBits(false)) == code) return i;
    }
    return -1;
}

int FormatCache::IndexOf(UString* name) const {
    if (!name) return -1;
    Threads::Lock lock(mMutex);
    for (int i = 0; i < mList.Count(); ++i)
        if (FormatAt(i) && FormatAt(i)->Name() == name) return i;
    return -1;
}

int FormatCache::IndexOf(AVertexFormat* format) const {
    if (!format) return -1;
    Threads::Lock lock(mMutex);
    for (int i = 0; i < mList.Count(); ++i)
        if (FormatAt(i) && FormatAt(i)->ValueEquals(format)) return i;
    return -1;
}

AVertexFormat* FormatCache::Acquire(EVertexFormat code) {
    Threads::Lock lock(mMutex);
    const int slot = IndexOf(code);
    if (slot >= 0) return FormatAt(slot);
    if (mDevice) {
        const int t = mDevice->Caps().MaxVertexTextureCoordinates();
        // A negative count allows no set at all.
        const unsigned int limit = t > 16 ? 65536u : t < 0 ? 1u : 1u << t;
        if ((code >> 16) >= limit) Sys::Warning(L"texture coordinate index is too large");
    }
    auto* format = new VertexFormat(code);
    format->VirtualDevice(mDevice);
    format->FormatBits(false);
    return AddOrDelete(*this, format);
}

AVertexFormat* FormatCache::Acquire(AVertexFormat* format) {
    if (!format) return nullptr;
    Threads::Lock lock(mMutex);
    if (format->Name()) {
        const int named = IndexOf(format->Name());
        if (named >= 0) return FormatAt(named);
    }
    const int equal = IndexOf(format);
    if (equal >= 0) return FormatAt(equal);
    auto* clone = static_cast<AVertexFormat*>(format->Clone());
    clone->VirtualDevice(mDevice);
    clone->Name(format->Name());
    clone->SortFields(AVertexFormat::kSupportAll);
    // The cached code is settled before other threads read the format.
    clone->FormatBits(false);
    return AddOrDelete(*this, clone);
}

AVertexFormat* FormatCache::Acquire(AVertexFormat* format, int stream) {
    if (!format || stream < 0 || stream >= format->StreamCount()) return nullptr;
    if (format->StreamCount() == 1) return Acquire(format);
    AutoPtr<VertexFormat> single(new VertexFormat());
    for (int i = 0; i < format->FieldCount(); ++i) {
        if (format->Field(i).mStream != stream) continue;
        VertexField field = format->Field(i);
        field.mStream = 0;
        single->AddField(field);
    }
    return Acquire(single.Get());
}

AVertexFormat* FormatCache::Acquire(AVertexFormat** formats, int count) {
    if (!formats || count < 1) return nullptr;
    if (count == 1) return Acquire(formats[0]);
    AutoPtr<VertexFormat> merged(new VertexFormat());
    for (int i = 0; i < count; ++i) {
        if (!formats[i]) return nullptr;
        for (int f = 0; f < formats[i]->FieldCount(); ++f) {
            VertexField field = formats[i]->Field(f);
            field.mStream = static_cast<short>(i);
            merged->AddField(field);
        }
    }
    return Acquire(merged.Get());
}

AVertexFormat* FormatCache::Acquire(UString* name) {
    Threads::Lock lock(mMutex);
    const int slot = IndexOf(name);
    return slot >= 0 ? FormatAt(slot) : nullptr;
}

// ---------------------------------------------------------------------------
// ShaderStageSetCache

namespace {

ShaderStageSet* SetAt(const VRX::Objects::_ArrayList<ICacheableResource*, VRX::Objects::NoLifetime>& list,
                      int slot) {
    return static_cast<ShaderStageSet*>(static_cast<IDeviceResource*>(list[slot]));
}

}  // namespace

ShaderStageSetCache::ShaderStageSetCache(AVirtualDevice* device) : OwningResourceCache(device) {
    Name(Intern(L"ShaderStageSetCache"));
}

int ShaderStageSetCache::IndexOf(UString* key) const {
    if (!key) return -1;
    Threads::Lock lock(mMutex);
    for (int i = 0; i < mList.Count(); ++i)
        if (SetAt(mList, i) && SetAt(mList, i)->Name() == key) return i;
    return -1;
}

int ShaderStageSetCache::IndexOf(ShaderStageSet* set) const {
    if (!set) return -1;
    return OwningResourceCache::IndexOf(static_cast<ICacheableResource*>(set));
}

ShaderStageSet* ShaderStageSetCache::Acquire(ShaderStageSet* set) {
    if (!set) return nullptr;
    Threads::Lock lock(mMutex);
    const int keyed = IndexOf(set->CompositeKey());
    if (keyed >= 0) return SetAt(mList, keyed);
    if (IndexOf(set) >= 0) return set;
    auto* clone = static_cast<ShaderStageSet*>(set->Clone());
    clone->UpdateCompositeKey(0);
    clone->Name(clone->CompositeKey());
    return AddOrDelete(*this, clone);
}

ShaderStageSet* ShaderStageSetCache::Acquire(UString* key) {
    if (!key) return nullptr;
    Threads::Lock lock(mMutex);
    const int slot = IndexOf(key);
    if (slot >= 0) return SetAt(mList, slot);
    auto* set = new ShaderStageSet();
    set->Name(key);
    return AddOrDelete(*this, set);
}

// ---------------------------------------------------------------------------
// EffectInstanceCache

EffectInstanceCache::EffectInstanceCache(AVirtualDevice* device) : ResourceHashCache(device) {
    Name(Intern(L"EffectInstanceCache"));
}

int EffectInstanceCache::IndexOf(EffectInstance* instance) const {
    if (!instance) return -1;
    Threads::Lock lock(mMutex);
    for (int i = 0; i < mList.Count(); ++i) {
        if (!mList[i]) continue;
        auto* cached = dynamic_cast<EffectInstance*>(mList[i]->GetInterface(EffectInstance::InterfaceID()));
        if (cached && cached->ValueEquals(instance)) return i;
    }
    return -1;
}

AutoPtr<EffectInstance> EffectInstanceCache::Acquire(UString* name) {
    // The reference is taken under the lock that a last release also takes,
    // so the entry cannot be deleted in between.
    Threads::Lock lock(mMutex);
    auto* found = static_cast<IDeviceResource*>(GetResource(static_cast<void*>(name)));
    return AutoPtr<EffectInstance>(found ? dynamic_cast<EffectInstance*>(found) : nullptr);
}

AutoPtr<EffectInstance> EffectInstanceCache::Acquire(EffectInstance* instance) {
    if (!instance) return AutoPtr<EffectInstance>();
    Threads::Lock lock(mMutex);
    const int slot = IndexOf(instance);
    if (slot >= 0)
        return AutoPtr<EffectInstance>(dynamic_cast<EffectInstance*>(static_cast<IDeviceResource*>(mList[slot])));
    auto* clone = static_cast<EffectInstance*>(instance->Clone());
    clone->VirtualDevice(mDevice);
    if (instance->Name()) clone->Name(instance->Name());
    // A clone whose name another instance holds stays outside the cache and
    // is deleted on its last release.
    InternalAdd(clone);
    return AutoPtr<EffectInstance>(clone);
}

// ---------------------------------------------------------------------------
// Acquire functions

namespace {

FormatCache* FormatsOf(AVirtualDevice* device) {
    ACacheManager* manager = device ? ManagerFor(device) : nullptr;
    return manager ? manager->Formats() : nullptr;
}

}  // namespace

AVertexFormat* AcquireFormat(AVirtualDevice* device, EVertexFormat code) {
    FormatCache* cache = FormatsOf(device);
    return cache ? cache->Acquire(code) : nullptr;
}

AVertexFormat* AcquireFormat(AVirtualDevice* device, AVertexFormat* format) {
    FormatCache* cache = FormatsOf(device);
    return cache ? cache->Acquire(format) : nullptr;
}

AVertexFormat* AcquireFormat(AVirtualDevice* device, AVertexFormat* format, int stream) {
    FormatCache* cache = FormatsOf(device);
    return cache ? cache->Acquire(format, stream) : nullptr;
}

AVertexFormat* AcquireFormat(AVirtualDevice* device, AVertexFormat** formats, int count) {
    FormatCache* cache = FormatsOf(device);
    return cache ? cache->Acquire(formats, count) : nullptr;
}

AVertexFormat* AcquireFormat(AVirtualDevice* device, UString* name) {
    FormatCache* cache = FormatsOf(device);
    return cache ? cache->Acquire(name) : nullptr;
}

}  // namespace VRX::Devices
