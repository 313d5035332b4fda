#pragma once
// Effect instances: one effect with one block of parameter values, optional
// render-state overrides and per-thread nested instances of an inner effect.

#include <tbb/enumerable_thread_specific.h>

#include "vrx/devices/effects/ParameterValues.h"
#include "vrx/devices/system/DeviceResource.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Threads.h"

namespace VRX::Devices {

class IRenderEffect;
class AVertexFormat;
class ShaderStageSet;
class OverrideDeviceState;
class EffectInstance;

// Texture enumeration of an instance.
class ITextures {
public:
    virtual ~ITextures() = default;
    virtual int TextureCount() const = 0;
    virtual TextureInstance* Texture(int t) const = 0;
};

// Data an instance keeps for an effect that draws through an inner effect.
class IEffectData : public VRX::Objects::IClone, public VRX::Objects::HeapOperators {
public:
    virtual void Delete() { delete this; }
};

using ThreadSpecificEffectInstances = tbb::enumerable_thread_specific<VRX::Objects::AutoPtr<EffectInstance>>;

// One nested instance per drawing thread.
class NestedEffectData : public IEffectData, public VRX::Objects::NetObjectCountImpl<NestedEffectData> {
public:
    NestedEffectData() : mInstances(new ThreadSpecificEffectInstances()) {}
    NestedEffectData(const NestedEffectData&) = delete;
    ~NestedEffectData() override { delete mInstances; }
    // A new, empty store: nested instances are never shared.
    VRX::Objects::IClone* Clone() const override { return new NestedEffectData(); }
    // The calling thread's slot, empty on its first call.
    VRX::Objects::AutoPtr<EffectInstance>& LocalInstance() { return mInstances->local(); }
    // Marks the values of every thread's nested instance dirty.
    void SetDirty();
    // Calls f on every thread's nested instance.
    template <class F>
    void ForEach(F&& f) {
        for (auto& slot : *mInstances)
            if (slot) f(*slot);
    }

private:
    ThreadSpecificEffectInstances* mInstances;
};

class EffectInstance : public ITextures,
                       public VRX::Objects::IClone,
                       public IDeviceResource,
                       public VRX::Objects::NetObjectCountImpl<EffectInstance> {
public:
    using UString = VRX::Objects::UString;

    EffectInstance(IRenderEffect& effect, unsigned int id);
    EffectInstance(unsigned int id, AVirtualDevice& device);
    EffectInstance(const EffectInstance& other);
    EffectInstance& operator=(const EffectInstance&) = delete;
    ~EffectInstance() override;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    int CurObjectCount() const override { return NetObjectCountImpl<EffectInstance>::mNetObjectCount; }
    VRX::Objects::IClone* Clone() const override { return new EffectInstance(*this); }
    virtual bool ValueEquals(const EffectInstance* other) const;

    IRenderEffect* Effect() const { return mEffect; }
    unsigned int InstanceID() const { return mID; }
    ParameterValues* Values() const { return mValues; }

    // ---- Drawing
    virtual AVertexFormat* RequiredVertexFormat(ShaderStageSet* stages);
    virtual EPrimitiveType RequiredPrimitiveType(EPrimitiveType type, ShaderStageSet* stages) const;
    // Makes the instance its (context) effect's active instance, resolves the
    // overrides and has the effect translate and push the values.
    virtual void Apply(ADrawContext& context) const;
    virtual void Finish(AVirtualDevice& device) const;
    // The counterpart of the effect for a device.
    IRenderEffect* GetContextEffect(AVirtualDevice& device) const;
    OverrideDeviceState* OverrideState();
    OverrideDeviceState* OverrideStateIfAny() const { return mOverrideState; }
    int TextureCount() const override;
    TextureInstance* Texture(int t) const override;

    // ---- Flags and names
    virtual bool IsTransparent(const ADrawContext&, const vec4<float>*) const { return mTransparent; }
    virtual void IsTransparent(bool on) { mTransparent = on; }
    virtual bool IsTranslucent(const ADrawContext&) const { return false; }
    virtual void IsTranslucent(bool on) { mTranslucent = on; }
    virtual bool IsInvisible() const { return false; }
    virtual void IsInvisible(bool on) { mInvisible = on; }
    // Named only while no cache holds it.
    void Name(UString* name) override;
    UString* Name() const override { return mName; }
    virtual vec2<int> MarginSize(const vec2<int>&) const { return {0, 0}; }
    virtual bool InstancedFlag() const { return false; }
    virtual void InstancedFlag(bool) {}
    virtual EffectInstance* InstancedEffectInst() const;
    virtual void InstancedEffectInst(EffectInstance* instance);
    virtual bool MultiDrawFlag() const { return false; }
    virtual void MultiDrawFlag(bool) {}
    virtual bool SupportsMultiDraw() const { return false; }
    int RequiredFeatureLevel() const { return mFeatureLevel; }
    void RequiredFeatureLevel(int level) { mFeatureLevel = level; }
    static UString* InstancedEffectInstTag();

    // ---- Nested data
    IEffectData* EffectData() const { return mNestedData.load(std::memory_order_acquire); }
    void EffectData(IEffectData* data);
    void InitNestedEffectData(IRenderEffect& effect);
    VRX::Objects::Threads::Mutex& SyncRoot() const;

    // ---- Device resource
    AResourceCache* Owner() const override;
    int SizeInMemory(EMemoryScope scope) const override;
    bool DisposeResource() override { return true; }
    bool OnDeviceLost() override { return false; }
    bool OnDeviceDispose() override { return false; }
    bool OnDeviceRestored() override { return false; }

protected:
    IRenderEffect* mEffect = nullptr;
    unsigned int mID = 0;
    ParameterValues* mValues = nullptr;
    std::atomic<IEffectData*> mNestedData{nullptr};
    OverrideDeviceState* mOverrideState = nullptr;
    bool mTransparent = false;
    bool mTranslucent = false;
    bool mInvisible = false;
    UString* mName = nullptr;
    int mFeatureLevel = 20;
};

}  // namespace VRX::Devices
