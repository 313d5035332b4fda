#pragma once
// The base of the texture-coordinate projectors: a triangle mesh is carried
// into a mapping space by a 4x4 transform (row vectors, p' = (x, y, z, 1) M),
// projected onto a canonical shape there, and the result written as a
// texture-coordinate field of 1 to 4 floats. Where one vertex needs different
// coordinates for different triangles the projector duplicates the vertex and
// points the affected corners at the copy.

#include "vrx/devices/geometry/Buffers.h"
#include "vrx/objects/HeapOperators.h"
#include "vrx/objects/primitives/APrimitive.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

class MeshData;
using VRX::Objects::EPrimitiveType;

enum AxisDirection : int {
    kAxisPositiveX = 0,
    kAxisNegativeX = 1,
    kAxisPositiveY = 2,
    kAxisNegativeY = 3,
    kAxisPositiveZ = 4,
    kAxisNegativeZ = 5,
};

class AMeshTexturer : public VRX::Objects::HeapOperators {
public:
    // `textureUsage` names the field written (2 plus the set number shifted
    // left by 8); the buffer parameters serve every output buffer; with
    // `separateOutput` the input buffers are never written.
    AMeshTexturer(EVertexFieldUsage textureUsage, EResourceUsage usage, EAccessFlags access, EBufferState state,
                  bool separateOutput);
    AMeshTexturer(const AMeshTexturer&) = delete;
    AMeshTexturer& operator=(const AMeshTexturer&) = delete;
    virtual ~AMeshTexturer();

    // Only indexed meshes can have vertices duplicated.
    virtual bool ClonesVertices() const;
    virtual void ApplyTexture() = 0;
    // Copies the transform and drops the cached normal matrix.
    virtual void MappingTransform(const mat4<float>& transform);
    virtual void TextureDimension(unsigned char dimension);

    // Takes a triangle list or strip (a strip becomes a list); anything else
    // leaves the projector without a mesh. Clears the outputs.
    void Initialize(AVertexBuffer* vertices, AIndexBuffer* indices, EPrimitiveType type);
    // Fills the list (count / 3 triangles) from the strip, keeping each
    // triangle's winding; without a strip the strip entries are 0, 1, 2, ...
    static void ConvertStripToList(AIndexBuffer* strip, AIndexBuffer* list);
    // Provides output buffers for the vertex count; true when no vertex had
    // to be added.
    bool AllocateOutput(int vertexCount);
    vec3<float> TransformPoint(const vec3<float>& point) const;
    vec3<float> TransformNormal(const vec3<float>& normal, bool normalise);
    // Every vertex position in mapping space (out holds one per vertex).
    void TransformInput(vec3<float>* out);
    static vec3<float> AxisToVector(AxisDirection direction);
    bool GetBoundingBoxAfterTransform(vec3<float>& minimum, vec3<float>& maximum);

    MeshData* GetMeshData() const { return mMeshData; }
    EVertexFieldUsage TextureUsage() const { return mTextureUsage; }
    unsigned char TextureDimension() const { return mDimension; }
    const mat4<float>& MappingTransform() const { return mTransform; }
    AVertexBuffer* OutputVertexBuffer() const { return mpOutputVertices; }
    AIndexBuffer* OutputIndexBuffer() const { return mpOutputIndices; }

protected:
    // The shared projection: classify every triangle (TriangleRegion, one
    // bit), OR the codes into vertex masks (AdjustMask), give an indexed
    // mesh one copy per extra region of a vertex, point each corner at the
    // copy of its triangle's region, and write the coordinates (Project).
    void ProjectRegions();
    virtual unsigned char TriangleRegion(const vec3<float>* corners) = 0;
    virtual unsigned char AdjustMask(unsigned char mask) const { return mask; }
    virtual void ProjectRegion(unsigned char region, const vec3<float>& mapped, float* out) = 0;
    // The determinant of the whole mapping transform.
    float Determinant() const;

    MeshData* mMeshData = nullptr;
    EVertexFieldUsage mTextureUsage;
    mat4<float> mTransform = mat4<float>::Identity();
    mat4<float>* mNormalMatrix = nullptr;
    unsigned char mDimension = 2;
    EResourceUsage mUsage;
    EAccessFlags mAccess;
    EBufferState mBufferState;
    bool mSeparateOutput;
    AVertexBuffer* mpOutputVertices = nullptr;
    AIndexBuffer* mpOutputIndices = nullptr;
};

}  // namespace VRX::Devices
