#include "vrx/devices/Resources/Mesh/AMeshAlgorithm.h"

namespace VRX::Devices {

AMeshAlgorithm::~AMeshAlgorithm() {
    Hold(mpOutputIndices, static_cast<AIndexBuffer*>(nullptr));
    Hold(mpOutputVertices, static_cast<AVertexBuffer*>(nullptr));
    Hold(mpInputIndices, static_cast<AIndexBuffer*>(nullptr));
    Hold(mpInputVertices, static_cast<AVertexBuffer*>(nullptr));
}

void AMeshAlgorithm::Initialize(AVertexBuffer* vertices, AIndexBuffer* indices, EPrimitiveType type) {
    Hold(mpInputVertices, vertices);
    Hold(mpInputIndices, indices);
    mPrimitiveType = type;
}

void AMeshAlgorithm::BufferCreationParameters(EResourceUsage usage, EAccessFlags access, EBufferState state) {
    mUsage = usage;
    mAccess = access;
    mBufferState = state;
}

}  // namespace VRX::Devices
