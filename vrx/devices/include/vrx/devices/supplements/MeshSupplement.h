#pragma once
// The cache of vertex data derived for a mesh (normals, tangents, texture
// coordinates) that an effect requires and the mesh lacks. The
// mesh-supplement subsystem computes that data; until it does, nothing is
// reported missing and nothing is computed.

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/APrimitive.h"

namespace VRX::Devices {

class AVertexBuffer;
class AVertexFormat;
class AIndexBuffer;

class MeshSupplement : public VRX::Objects::HeapOperators {
public:
    MeshSupplement() = default;
    ~MeshSupplement() = default;

    // True when `required` asks for derivable fields that `current` lacks.
    static bool HasRequiredData(AVertexFormat*, AVertexFormat*) { return false; }
    // Adds the missing fields, possibly replacing *vertexBuffer by a wider one.
    bool ComputeMissingData(AVertexBuffer**, AVertexFormat*, AIndexBuffer*, VRX::Objects::EPrimitiveType, bool, bool) {
        return false;
    }
};

}  // namespace VRX::Devices
