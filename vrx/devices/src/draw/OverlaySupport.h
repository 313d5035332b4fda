#pragma once
// What box, screen-quad and bitmap drawing share: the lock under which a
// device's geometry slots are filled, mesh creation from fixed vertex data,
// the device's shared solid effect instances and the state switch around
// overlay draws.

#include <mutex>

#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

class AVirtualDevice;
class BufferCache;
class EffectInstance;
class SolidEffectInstance;

namespace Overlay {

// Fills of a device's box, quad and stock-instance slots happen under it.
std::mutex& SlotMutex();

// A new mesh (no reference) of `count` vertices of `format` from `vertices`,
// with 16-bit indices 0 to count - 1 when `indexed`; null when a buffer
// cannot be made.
SimpleMesh* MakeMesh(BufferCache* buffers, AVertexFormat* format, const float* vertices, int count, bool indexed,
                     EPrimitiveType type, EBufferState state, bool dual);

// Slot indices of the device's shared solid instances.
enum EStockInstance { kBoxInstance = 0, kBitmapInstance = 1 };
// The named instance from the device's effect-instance cache, made from
// the stock effect when missing and kept by the device; one reference for
// the caller, null without an effect to make it from.
VRX::Objects::AutoPtr<EffectInstance> AcquireStockInstance(AVirtualDevice& device, VRX::Objects::UString* effect,
                                                           VRX::Objects::UString* name, EStockInstance slot);

// Pushes the device's blend, rasterizer and depth-stencil states and sets
// the named stock states (blend off or over, no culling, no depth test);
// the destructor pops them when `on`.
class StateSwitch {
public:
    StateSwitch(AVirtualDevice& device, bool on, bool blendOver = false);
    StateSwitch(const StateSwitch&) = delete;
    StateSwitch& operator=(const StateSwitch&) = delete;
    ~StateSwitch();

private:
    AVirtualDevice& mDevice;
    bool mOn;
};

}  // namespace Overlay
}  // namespace VRX::Devices
