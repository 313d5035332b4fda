#pragma once
// The draw manager, the immediate-draw handler and the per-device dynamic
// buffer manager as the device system creates and clears them. The draw
// subsystem fills them; while it is empty there is nothing to release.

#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

class AVirtualDevice;

class DynamicBufferManager : public VRX::Objects::HeapOperators {
public:
    explicit DynamicBufferManager(AVirtualDevice* device) : mDevice(device) {}
    AVirtualDevice* Device() const { return mDevice; }
    // Releases every dynamic buffer set of the device (none are kept yet).
    void RemoveAllDynamicBufferSets() {}

private:
    AVirtualDevice* mDevice;
};

class DrawManager : public VRX::Objects::HeapOperators {
public:
    DrawManager() = default;
    // Releases the dynamic buffer sets of a device (none are kept yet).
    void RemoveAllDynamicBufferSets(AVirtualDevice*) {}
    // Releases the shared dynamic buffers (none are kept yet).
    void RemoveAllSharedDynamicBuffers() {}
};

class IImmediateDrawHandler : public VRX::Objects::IDelete {
public:
    ~IImmediateDrawHandler() override = default;
};

class SimpleImmediateDraw : public IImmediateDrawHandler {};

}  // namespace VRX::Devices
