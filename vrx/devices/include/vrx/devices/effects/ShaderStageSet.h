#pragma once
// The shader stages a material draws with, named by a composite key. Only
// what the device caches use is here; the shader-generation subsystem adds
// the stages' instances.

#include "vrx/devices/system/DeviceResource.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"

namespace VRX::Devices {

class ShaderStageSet : public IDeviceResource,
                       public VRX::Objects::IClone,
                       public VRX::Objects::NetObjectCountImpl<ShaderStageSet> {
public:
    ShaderStageSet() = default;
    ShaderStageSet(const ShaderStageSet& other);
    ~ShaderStageSet() override = default;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return NetObjectCountImpl<ShaderStageSet>::mNetObjectCount; }
    VRX::Objects::IClone* Clone() const override { return new ShaderStageSet(*this); }

    // Stage sets are never disposed by the device or by age.
    AResourceCache* Owner() const override { return nullptr; }
    VRX::Objects::UString* Name() const override { return mName; }
    void Name(VRX::Objects::UString* name) override { mName = name; }
    int SizeInMemory(EMemoryScope) const override { return 0; }
    bool OnDeviceLost() override { return true; }
    bool OnDeviceDispose() override { return true; }
    bool OnDeviceRestored() override { return true; }
    bool DisposeResource() override { return true; }
    bool DisposeOld(int, int, float, float) override { return false; }

    // Names a stage in use ("UseVertexShader", "UseGeometryShader", ...); the
    // key is rebuilt at the next UpdateCompositeKey.
    void AddStage(VRX::Objects::UString* stage);
    int StageCount() const { return mStages.Count(); }
    VRX::Objects::UString* CompositeKey() const { return mCompositeKey; }
    // Rebuilds the key (the stage names joined by '_', interned) unless it is
    // already current for the level.
    void UpdateCompositeKey(int level);

private:
    VRX::Objects::UString* mName = nullptr;
    VRX::Objects::UString* mCompositeKey = nullptr;
    int mKeyLevel = -1;
    bool mKeyCurrent = false;
    VRX::Objects::_ArrayList<VRX::Objects::UString*, VRX::Objects::NoLifetime> mStages;
};

}  // namespace VRX::Devices
