#include "vrx/devices/effects/EffectInstance.h"

#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caches/EffectCache.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

using namespace VRX::Objects;

namespace VRX::Devices {

namespace {

// Locks of effect instances, chosen by address.
Threads::MutexPool<Threads::Mutex>& EffectDataThreadSync() {
    static Threads::MutexPool<Threads::Mutex> pool(3.46872091f);
    return pool;
}

}  // namespace

void NestedEffectData::SetDirty() {
    ForEach([](EffectInstance& instance) {
        if (ParameterValues* values = instance.Values()) values->MarkAnyDirty();
    });
}

EffectInstance::EffectInstance(IRenderEffect& effect, unsigned int id)
    : IDeviceResource(effect.VirtualDevice()), mEffect(&effect), mID(id) {
    if (id != 0) effect.AddRef();
    if (AParameterSet* set = effect.Parameters()) mValues = new ParameterValues(*set);
}

EffectInstance::EffectInstance(unsigned int id, AVirtualDevice& device) : IDeviceResource(&device), mID(id) {}

EffectInstance::EffectInstance(const EffectInstance& other)
    : ITextures(),
      IClone(),
      IDeviceResource(other),
      NetObjectCountImpl(other),
      mEffect(other.mEffect),
      mTransparent(other.mTransparent),
      mTranslucent(other.mTranslucent),
      mInvisible(other.mInvisible),
      mName(other.mName),
      mFeatureLevel(other.mFeatureLevel) {
    if (mEffect) {
        mID = mEffect->GetNextInstanceID();
        if (mID == 0) mID = mEffect->GetNextInstanceID();
        mEffect->AddRef();
    }
    if (other.mValues) mValues = new ParameterValues(*other.mValues);
    if (IEffectData* data = other.EffectData()) mNestedData.store(static_cast<IEffectData*>(data->Clone()));
    if (other.mOverrideState) mOverrideState = new OverrideDeviceState(*other.mOverrideState);
}

EffectInstance::~EffectInstance() {
    delete mValues;
    delete mOverrideState;
    if (IEffectData* data = mNestedData.exchange(nullptr)) data->Delete();
    if (mEffect && mID != 0) mEffect->ReleaseRef();
}

UString* EffectInstance::InterfaceID() {
    static UString* id = Intern(L"EffectInstance");
    return id;
}

IBaseInterface* EffectInstance::GetInterface(UString* id) {
    if (id == InterfaceID()) return static_cast<IDeviceResource*>(this);
    return IDeviceResource::GetInterface(id);
}

UString* EffectInstance::InstancedEffectInstTag() {
    static UString* tag = Intern(L"InstancedEfectInstanceTag");
    return tag;
}

AResourceCache* EffectInstance::Owner() const {
    if (!mDevice || Sys::Resetting() || !mDevice->RealDevice()) return nullptr;
    DevCacheManager* manager = mDevice->RealDevice()->CacheManager();
    return manager ? manager->EffectInstances() : nullptr;
}

int EffectInstance::SizeInMemory(EMemoryScope scope) const {
    int size = static_cast<int>(sizeof(*this));
    if (mValues) size += static_cast<int>(mValues->SizeInMemory(scope));
    if (mOverrideState) size += mOverrideState->SizeInMemory(scope);
    return size;
}

bool EffectInstance::ValueEquals(const EffectInstance* other) const {
    if (!other) return false;
    if (other == this) return true;
    if (other->mEffect != mEffect || other->mTransparent != mTransparent || other->mTranslucent != mTranslucent ||
        other->mInvisible != mInvisible)
        return false;
    if ((mValues == nullptr) != (other->mValues == nullptr)) return false;
    if (mValues && !mValues->ValueEquals(other->mValues)) return false;
    if (!mOverrideState) return other->mOverrideState == nullptr;
    return mOverrideState->ValueEquals(other->mOverrideState);
}

IRenderEffect* EffectInstance::GetContextEffect(AVirtualDevice& device) const {
    if (!mEffect) return nullptr;
    if (&device == mDevice || mEffect->VirtualDevice() == &device) return mEffect;
    DevCacheManager* manager = mDevice && mDevice->RealDevice() ? mDevice->RealDevice()->CacheManager() : nullptr;
    EffectCache* cache = manager ? manager->Effects() : nullptr;
    return cache ? cache->Acquire(mEffect, &device) : nullptr;
}

void EffectInstance::Apply(ADrawContext& context) const {
    AVirtualDevice* device = context.VirtualDevice();
    IRenderEffect* effect = device ? GetContextEffect(*device) : mEffect;
    if (!effect) return;
    effect->ActiveInstance(this);
    if (mOverrideState && device) mOverrideState->Resolve(*device);
    effect->Update(context, *this);
    const_cast<EffectInstance*>(this)->FrameStamp(Sys::FrameStamp());
}

void EffectInstance::Finish(AVirtualDevice& device) const {
    if (mOverrideState) mOverrideState->Restore(device);
}

OverrideDeviceState* EffectInstance::OverrideState() {
    if (!mOverrideState) mOverrideState = new OverrideDeviceState();
    return mOverrideState;
}

AVertexFormat* EffectInstance::RequiredVertexFormat(ShaderStageSet* stages) {
    return mEffect ? mEffect->RequiredVertexFormat(this, stages) : nullptr;
}

EPrimitiveType EffectInstance::RequiredPrimitiveType(EPrimitiveType type, ShaderStageSet* stages) const {
    return mEffect ? mEffect->RequiredPrimitiveType(type, stages) : type;
}

int EffectInstance::TextureCount() const { return mEffect ? mEffect->TextureCount() : 0; }

TextureInstance* EffectInstance::Texture(int t) const {
    if (!mEffect || !mValues || t < 0 || t >= mEffect->TextureCount()) return nullptr;
    return mValues->AsTexture(mEffect->TextureIndex(t));
}

void EffectInstance::Name(UString* name) {
    if (CacheIndex() < 0) mName = name;
}

EffectInstance* EffectInstance::InstancedEffectInst() const {
    Attachment* attachment = GetAttachment(InstancedEffectInstTag());
    if (!attachment) return nullptr;
    if (attachment->GetKind() != Attachment::kRefCounted) return static_cast<EffectInstance*>(attachment->VoidData());
    ARefCounted* data = attachment->RefCountedData();
    return data ? dynamic_cast<EffectInstance*>(data) : nullptr;
}

void EffectInstance::InstancedEffectInst(EffectInstance* instance) {
    RemoveAttachment(InstancedEffectInstTag());
    if (!instance) return;
    if (instance == this)
        AddVoidAttachment(InstancedEffectInstTag(), this);
    else
        AddRefCountedAttachment(InstancedEffectInstTag(), instance);
}

void EffectInstance::EffectData(IEffectData* data) {
    if (IEffectData* old = mNestedData.exchange(data)) old->Delete();
}

void EffectInstance::InitNestedEffectData(IRenderEffect&) {
    if (mNestedData.load(std::memory_order_acquire)) return;
    Threads::Lock lock(SyncRoot());
    if (!mNestedData.load(std::memory_order_relaxed)) mNestedData.store(new NestedEffectData(), std::memory_order_release);
}

Threads::Mutex& EffectInstance::SyncRoot() const { return EffectDataThreadSync().Mutex(this); }

}  // namespace VRX::Devices
