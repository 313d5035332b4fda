#pragma once
// The draw context (one per drawing thread): its device and alpha-test
// settings. The draw subsystem completes it.

#include "vrx/devices/states/DeviceStates.h"
#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

class AVirtualDevice;

class ADrawContext : public VRX::Objects::ARefCounted, public VRX::Objects::NetObjectCountImpl<ADrawContext> {
public:
    explicit ADrawContext(AVirtualDevice* device = nullptr);
    ~ADrawContext() override;
    AVirtualDevice* VirtualDevice() const { return mDevice; }
    void VirtualDevice(AVirtualDevice* device);
    // Forgets the draw contexts' shared empty graphic scheme (none is kept yet).
    static void ClearEmptyGraphicScheme() {}

    bool mAlphaTestEnable = false;
    ECompare mAlphaTestFunction = eCompareAlways;
    float mAlphaTestReference = 0.0f;

private:
    AVirtualDevice* mDevice = nullptr;
};

}  // namespace VRX::Devices
