#pragma once
// The scene layer's renderer as effect parameters hold it: a counted object
// the parameter never calls.

#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

class ARenderer : public VRX::Objects::ARefCounted, public VRX::Objects::NetObjectCountImpl<ARenderer> {
public:
    static int CurObjectCount() { return NetObjectCount(); }
};

}  // namespace VRX::Devices
