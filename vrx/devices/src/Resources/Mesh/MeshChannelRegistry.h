#pragma once
// Creation of mesh channels by class name for MeshData::BuildChannel.

#include "vrx/devices/Resources/Mesh/MeshData.h"

namespace VRX::Devices::MeshChannelRegistry {

// Creates the channel of that class name into the empty slot (one
// reference held by the slot) and builds it as the mesh data's rules say;
// false for an unknown name, a list-only channel on a strip or a failed
// construction.
bool Build(MeshData& data, VRX::Objects::UString* name, AMeshChannel*& slot);

}  // namespace VRX::Devices::MeshChannelRegistry
