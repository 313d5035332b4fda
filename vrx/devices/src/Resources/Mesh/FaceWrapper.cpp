#include "vrx/devices/Resources/Mesh/FaceWrapper.h"

#include "vrx/devices/Resources/Mesh/MeshData.h"
#include "vrx/devices/geometry/Buffers.h"

namespace VRX::Devices {

FaceWrapper::FaceWrapper(AIndexBuffer* indices) { Map(indices); }

FaceWrapper::FaceWrapper(MeshData* data) {
    if (data) Map(data->mIndexBuffer);
}

void FaceWrapper::Map(AIndexBuffer* indices) {
    UnMap();
    if (!indices) return;
    mBuffer = indices;
    void* p = indices->Map(1, 0, 0, kBufferStateTemporary);
    mMapped = true;
    if (indices->ElementSizeBytes() == 2)
        mIndices16 = static_cast<uint16_t*>(p);
    else
        mIndices32 = static_cast<uint32_t*>(p);
}

void FaceWrapper::UnMap() {
    if (mMapped && mBuffer) mBuffer->UnMap(0, 0);
    mMapped = false;
    mBuffer = nullptr;
    mIndices16 = nullptr;
    mIndices32 = nullptr;
}

int FaceWrapper::Count() const { return mBuffer ? mBuffer->ElementCount() : 0; }

bool FaceWrapper::IndicesBelow(int count, int vertexCount) const {
    if (count <= 0) return true;
    if (!Valid() || count > (mBuffer ? Count() : count)) return false;
    for (int i = 0; i < count; ++i) {
        const int v = (*this)[i];
        if (v < 0 || v >= vertexCount) return false;
    }
    return true;
}

}  // namespace VRX::Devices
