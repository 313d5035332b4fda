#pragma once
// A small self-contained mesh that effect parameters can hold. Only the
// counted object is here; the render-geometry subsystem gives it content.

#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

class SimpleMesh : public VRX::Objects::ARefCounted, public VRX::Objects::NetObjectCountImpl<SimpleMesh> {
public:
    static int CurObjectCount() { return NetObjectCount(); }
};

}  // namespace VRX::Devices
