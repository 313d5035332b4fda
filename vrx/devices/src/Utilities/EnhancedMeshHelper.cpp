#include "vrx/devices/Utilities/EnhancedMeshHelper.h"

namespace VRX::Utilities {

VRX::Objects::UString* EnhancedMeshHelper::MeshEdgeDataAttachmentID() {
    // A function-local static: initialised once, also under concurrent first use.
    static VRX::Objects::UString* key = VRX::Objects::Intern(L"EnhancedMeshEdgeNormalsFlagsTexture");
    return key;
}

}  // namespace VRX::Utilities
