#pragma once
// The draw manager, the immediate-draw handler and the per-device dynamic
// buffer manager as the device system creates and clears them. The draw
// subsystem fills them; while it is empty there is nothing to release.

#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

class AVirtualDevice;
class ADrawContext;
class IRenderGeom;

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

// Draws a render geometry that cannot draw from its own device buffers. The
// immediate-drawing subsystem gives the handlers their behaviour; until then
// they draw nothing.
class IImmediateDrawHandler : public VRX::Objects::IDelete {
public:
    ~IImmediateDrawHandler() override = default;
    virtual int Type() const { return 1; }
    // The world matrix comes as a SharedMatrix*.
    virtual bool Draw(ADrawContext&, IRenderGeom*, void*) { return false; }
    virtual void End(ADrawContext&, void*) {}
};

class SimpleImmediateDraw : public IImmediateDrawHandler {};

}  // namespace VRX::Devices
