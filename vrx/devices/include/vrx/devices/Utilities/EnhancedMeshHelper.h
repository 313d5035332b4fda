#pragma once
// Edge data of enhanced meshes: the attachment key under which a render
// geometry carries its edge-data texture. The mesh-supplement subsystem adds
// the conversion and the texture itself.

#include "vrx/objects/UString.h"

namespace VRX::Utilities {

class EnhancedMeshHelper {
public:
    virtual ~EnhancedMeshHelper() = default;
    // The interned "EnhancedMeshEdgeNormalsFlagsTexture", made once.
    static VRX::Objects::UString* MeshEdgeDataAttachmentID();
};

}  // namespace VRX::Utilities
