#pragma once
// A set of parameter values an effect draws with. Only what the device
// caches use is here; the effects subsystem adds the parameters themselves.

#include <map>

#include "vrx/devices/system/DeviceResource.h"
#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

class EffectInstance : public IDeviceResource,
                       public VRX::Objects::IClone,
                       public VRX::Objects::NetObjectCountImpl<EffectInstance> {
public:
    explicit EffectInstance(AVirtualDevice* device = nullptr) : IDeviceResource(device) {}
    EffectInstance(const EffectInstance& other);
    ~EffectInstance() override = default;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return NetObjectCountImpl<EffectInstance>::mNetObjectCount; }
    // A new instance with the same values, no name, no device and no reference.
    VRX::Objects::IClone* Clone() const override { return new EffectInstance(*this); }
    virtual bool ValueEquals(EffectInstance* other) const;

    // The effect-instance cache of the device's caches; null without a
    // device or while the device system resets.
    AResourceCache* Owner() const override;
    VRX::Objects::UString* Name() const override { return mName; }
    void Name(VRX::Objects::UString* name) override { mName = name; }
    int SizeInMemory(EMemoryScope) const override { return 0; }
    bool OnDeviceLost() override { return true; }
    bool OnDeviceDispose() override { return true; }
    bool OnDeviceRestored() override { return true; }
    bool DisposeResource() override { return true; }

    void SetValue(VRX::Objects::UString* parameter, float value) { mValues[parameter] = value; }
    int ValueCount() const { return static_cast<int>(mValues.size()); }

private:
    VRX::Objects::UString* mName = nullptr;
    std::map<VRX::Objects::UString*, float> mValues;
};

}  // namespace VRX::Devices
