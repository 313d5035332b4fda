#pragma once
// Shader stage sets: which optional programmable stages (vertex, geometry,
// tessellation, position) a draw puts around a material's pixel shading,
// with the fragment instances that supply those stages' shade fragments.
// The device caches sets by their composite key; the effect cache joins the
// key to the graphic scheme's key.

#include "vrx/devices/effects/FragmentInstance.h"
#include "vrx/devices/fragments/FragmentGraph.h"
#include "vrx/devices/shadergen/ShaderStageInstance.h"
#include "vrx/devices/system/DeviceEnums.h"
#include "vrx/devices/system/DeviceResource.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/ObjectBases.h"

namespace VRX::Devices {

class MaterialInstance;

using FragmentInstanceList = VRX::Objects::_ArrayList<AFragmentInstance*, VRX::Objects::RefCountedLifetime>;

class ShaderStageSet : public IDeviceResource,
                       public VRX::Objects::IClone,
                       public VRX::Objects::AFlags,
                       public VRX::Objects::NetObjectCountImpl<ShaderStageSet> {
public:
    using UString = VRX::Objects::UString;
    using InputList = VRX::Objects::_ArrayList<InParameter*, VRX::Objects::NoLifetime>;

    // Stage bits of the flag word.
    static constexpr unsigned int kVertexStage = 1;
    static constexpr unsigned int kGeometryStage = 2;
    static constexpr unsigned int kTessellationStage = 4;
    static constexpr unsigned int kPositionStage = 8;

    ShaderStageSet() : IDeviceResource(nullptr) {}
    // Shares the device binding, clones the instances and copies the key
    // and the flag word (a copy without its flags would carry a key of
    // stages it no longer enables).
    ShaderStageSet(const ShaderStageSet& other);
    ~ShaderStageSet() override;

    VRX::Objects::IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override { return InterfaceID(); }
    static UString* InterfaceID();
    UString* SuperClass() const { return InterfaceID(); }
    int CurObjectCount() const override { return NetObjectCountImpl<ShaderStageSet>::mNetObjectCount; }
    VRX::Objects::IClone* Clone() const override { return new ShaderStageSet(*this); }

    // Null without a device or while the device system resets; sets are
    // never disposed by a cache of their device.
    AResourceCache* Owner() const override;
    UString* Name() const override { return mName; }
    void Name(UString* name) override { mName = name; }
    int SizeInMemory(EMemoryScope) const override;
    bool OnDeviceLost() override { return true; }
    bool OnDeviceDispose() override { return true; }
    bool OnDeviceRestored() override { return true; }
    bool DisposeResource() override { return true; }
    bool DisposeOld(int, int, float, float) override { return false; }

    static unsigned int ShaderTypeToFlag(EShaderType type);

    bool AddInstance(AFragmentInstance* instance);
    bool RemoveInstance(AFragmentInstance* instance);
    void RemoveAllInstances();
    int InstanceCount() const { return mInstances.Count(); }
    AFragmentInstance* InstanceAt(int i) const { return i >= 0 && i < mInstances.Count() ? mInstances[i] : nullptr; }

    UString* CompositeKey() const { return mCompositeKey; }
    // Rebuilds the key at most once per stamp, when instances, flags or an
    // enabled instance's change stamp moved since the last rebuild.
    void UpdateCompositeKey(int stamp);

    void GetStageInstances(EShaderType type, FragmentInstanceList& into) const;
    void GetStageFragments(EShaderType type, FragmentList& into) const;
    // Replaces the vertex, hull and domain instances by the defaults of the
    // enabled stages.
    void SetupDefaultInstances();
    static ShaderStageInstance* CreateDefaultFragmentInstance(EShaderType type);

    // Chains the enabled stages' fragments in front of the material's
    // "GPUStage" input, recording the inputs it connects.
    AFragment* ConnectFragments(MaterialInstance* material, InputList& connected);
    // Takes out the stage fragments added to the graph, then undoes the
    // connections, last first.
    void DisconnectFragments(AFragment* fragment, InputList& connected);

private:
    FragmentInstanceList mInstances;
    UString* mCompositeKey = VRX::Objects::Intern(L"");
    UString* mName = nullptr;
    int mKeyLevel = -1;
    bool mKeyDirty = false;
    unsigned int mKeyFlags = 0;
};

}  // namespace VRX::Devices
