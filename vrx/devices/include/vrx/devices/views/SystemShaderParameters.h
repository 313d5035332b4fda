#pragma once
// The system shader parameter table; the views subsystem fills it.

#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

class SystemShaderParameters : public VRX::Objects::HeapOperators {
public:
    SystemShaderParameters() = default;
};

}  // namespace VRX::Devices
