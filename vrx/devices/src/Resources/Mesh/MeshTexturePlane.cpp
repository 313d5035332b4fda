#include "vrx/devices/Resources/Mesh/MeshTexturePlane.h"

#include "MeshBufferAccess.h"
#include "MeshTexturerMath.h"
#include "vrx/devices/Resources/Mesh/MeshData.h"

namespace VRX::Devices {

using namespace TexturerMath;
using V3 = vec3<float>;

MeshTexturePlane::MeshTexturePlane(EVertexFieldUsage textureUsage, EResourceUsage usage, EAccessFlags access,
                                   EBufferState state, bool separateOutput)
    : AMeshTexturer(textureUsage, usage, access, state, separateOutput) {}

float MeshTexturePlane::Scale(int axis) const {
    const float lo = Component(mMinimum, axis), hi = Component(mMaximum, axis);
    return lo < hi ? 1.0f / (hi - lo) : 1.0f;
}

V3 MeshTexturePlane::ProjectPoint(const V3& point) const {
    const V3 p = TransformPoint(point);
    return {(p.x - mMinimum.x) * Scale(0), (p.y - mMinimum.y) * Scale(1), (p.z - mMinimum.z) * Scale(2)};
}

bool MeshTexturePlane::InitializeDomainToBoundingBox() {
    if (GetBoundingBoxAfterTransform(mMinimum, mMaximum)) return true;
    mMinimum = {0, 0, 0};
    mMaximum = {1, 1, 1};
    return false;
}

void MeshTexturePlane::ApplyTexture() {
    if (!mMeshData || !mMeshData->mVertexBuffer) return;
    AVertexBuffer* input = mMeshData->mVertexBuffer;
    if (!input->GetSubBuffer(0)) return;
    const int n = input->VertexCount();
    AllocateOutput(n);
    AVertexBuffer* output = mpOutputVertices;
    if (!output || output->VertexCount() < n) return;
    if (output != input) MeshData::CloneVertices(input, output, nullptr);

    AVertexBuffer* positionStream = output->GetSubBuffer(0);
    AVertexBuffer* textureStream = output->GetSubBuffer(mTextureUsage);
    if (!positionStream || !textureStream || !positionStream->Format() || !textureStream->Format()) return;
    const int positionOffset = positionStream->Format()->Offset(0);
    const int textureOffset = textureStream->Format()->Offset(mTextureUsage);
    const int positionStride = positionStream->Stride(0), textureStride = textureStream->Stride(0);
    const long long capacity = textureStream->CapacityInFloats(0);
    const long long positionCapacity = positionStream->CapacityInFloats(0);

    float* pointers[2] = {nullptr, nullptr};
    EVertexFieldUsage usages[2] = {0, mTextureUsage};
    EAccessFlags accesses[2] = {1, 3};
    output->Map(pointers, usages, accesses, 2, kBufferStateTemporary);
    const float* positions = pointers[0];
    float* texture = pointers[1];
    const int floats = mDimension > 4 ? 4 : mDimension;
    if (positions && texture && positionOffset >= 0 && textureOffset >= 0) {
        const float* m = mTransform.m;
        for (int v = 0; v < n; ++v) {
            const long long from = static_cast<long long>(v) * positionStride + positionOffset;
            const long long at = static_cast<long long>(v) * textureStride + textureOffset;
            if (from + 3 > positionCapacity) break;
            if (at + floats > capacity) continue;
            const float* p = positions + from;
            float q[4];
            for (int c = 0; c < 4; ++c) q[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
            const bool divide = q[3] != 1.0f && q[3] != 0.0f;
            for (int c = 0; c < floats; ++c) texture[at + c] = divide ? q[c] / q[3] : q[c];
        }
        // A domain other than [0, 1] rescales the first three components.
        const int scaled = floats < 3 ? floats : 3;
        bool rescale = false;
        for (int k = 0; k < scaled; ++k)
            rescale = rescale || Component(mMinimum, k) != 0.0f || Component(mMaximum, k) != 1.0f;
        if (rescale) {
            for (int v = 0; v < n; ++v) {
                const long long at = static_cast<long long>(v) * textureStride + textureOffset;
                if (at + floats > capacity) continue;
                for (int k = 0; k < scaled; ++k)
                    texture[at + k] = (texture[at + k] - Component(mMinimum, k)) * Scale(k);
            }
        }
    }
    output->UnMap(usages, 2);
}

}  // namespace VRX::Devices
