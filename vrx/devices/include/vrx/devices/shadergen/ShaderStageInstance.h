#pragma once
// A fragment instance tagged with the programmable stage it serves.

#include "vrx/devices/effects/FragmentInstance.h"
#include "vrx/devices/system/DeviceEnums.h"
#include "vrx/objects/ObjectBases.h"

namespace VRX::Devices {

class ShaderStageInstance : public AFragmentInstance, public VRX::Objects::NetObjectCountImpl<ShaderStageInstance> {
public:
    using UString = VRX::Objects::UString;

    ShaderStageInstance() = default;
    ShaderStageInstance(const ShaderStageInstance& other);
    ~ShaderStageInstance() override = default;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    UString* SuperClass() const override;
    virtual int CurObjectCount() const { return NetObjectCountImpl<ShaderStageInstance>::mNetObjectCount; }
    VRX::Objects::IClone* Clone() const override { return new ShaderStageInstance(*this); }

    EShaderType StageType() const { return mStageType; }
    void StageType(EShaderType type) { mStageType = type; }

    // Inserts a copy of the instance's fragment in front of the link held
    // under "GPUStage" and moves the link to the copy's "GPUStage" input.
    bool ConnectToGraph(AFragment*& root, MaterialInstance* material, VRX::Objects::AAttachable& links,
                        VRX::Objects::_ArrayList<InParameter*, VRX::Objects::NoLifetime>& connected,
                        UString* const* names, const GraphicScheme& scheme) override;

private:
    EShaderType mStageType = eShaderNone;
};

}  // namespace VRX::Devices
