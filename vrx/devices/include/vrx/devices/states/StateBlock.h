#pragma once
// The state block that a device's pipeline state is dumped into. The state
// dump completes it; the device system writes values by index.

#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

class AStateBlock : public VRX::Objects::HeapOperators {
public:
    virtual ~AStateBlock() = default;
    virtual void Write(int index, unsigned int value) = 0;
};

}  // namespace VRX::Devices
