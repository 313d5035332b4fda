#pragma once
// Cuts one large mesh into pieces of a bounded number of vertices, each with
// its own compact vertex and index buffer. Indexed meshes grow their pieces
// breadth-first over shared vertices, which keeps them spatially coherent;
// non-indexed meshes are cut into consecutive runs of vertices.

#include <vector>

#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/MeshAdjTris.h"
#include "vrx/objects/BitArray.h"
#include "vrx/objects/Containers.h"

namespace VRX::Devices {

// One finished piece: its vertices and primitives in the source's numbering.
class MeshSubSet : public VRX::Objects::HeapOperators, public VRX::Objects::NetObjectCountImpl<MeshSubSet> {
public:
    MeshSubSet(int vertexCount, const int* vertices, int primitiveCount, const int* primitives);
    MeshSubSet(const MeshSubSet&) = delete;
    MeshSubSet& operator=(const MeshSubSet&) = delete;
    ~MeshSubSet();

    int CurObjectCount() const { return mNetObjectCount; }

    int mVertexCount;
    int* mpVertices;
    int mPrimitiveCount;
    int* mpPrimitives;
};

// The growth state of an indexed partition; keeps the index buffer mapped
// for reading from construction to destruction.
class PartitionState : public VRX::Objects::HeapOperators {
public:
    using EPrimitiveType = VRX::Objects::EPrimitiveType;

    PartitionState(int primitiveCount, AVertexBuffer* vertices, AIndexBuffer* indices, MeshAdjTris* adjacency,
                   EPrimitiveType type);
    PartitionState(const PartitionState&) = delete;
    PartitionState& operator=(const PartitionState&) = delete;
    ~PartitionState();

    // False when the index buffer could not be mapped.
    bool IsMapped() const { return mpIndices != nullptr; }
    void SelectPrimitive(int primitive);
    void SelectVertex(int vertex);
    // The next unused primitive: first around the queued vertices, then the
    // lowest unused one; -1 when every primitive is used.
    int NextPrimitive();
    // The current piece (null without vertices); a new piece starts.
    MeshSubSet* GetSubset();
    int PieceVertexCount() const { return static_cast<int>(mPieceVertices.size()); }

private:
    void StartPiece();

    EPrimitiveType mPrimitiveType;
    int mPrimitiveCount;
    int mVertexCount;
    int mScanPosition = 0;
    const void* mpIndices = nullptr;
    bool mSixteenBit = false;
    std::vector<int> mPieceVertices;
    std::vector<int> mPiecePrimitives;
    int mQueuePosition = 0;
    int mQueueLength = 0;
    std::vector<int> mQueue;
    VRX::Objects::BitArray mUsedPrimitives;
    VRX::Objects::BitArray mPieceVertexMarks;
    MeshAdjTris* mpAdjacency;
    AIndexBuffer* mpIndexBuffer;
    AVertexBuffer* mpVertexBuffer;
};

class MeshPartition : public VRX::Objects::HeapOperators,
                      public VRX::Objects::NetObjectCountImpl<MeshPartition> {
public:
    using EPrimitiveType = VRX::Objects::EPrimitiveType;
    using VertexBufferList = VRX::Objects::_ArrayList<AVertexBuffer*, VRX::Objects::NoLifetime>;
    using IndexBufferList = VRX::Objects::_ArrayList<AIndexBuffer*, VRX::Objects::NoLifetime>;

    // A split count below one primitive's vertices is raised to them.
    MeshPartition(AVertexBuffer* vertices, AIndexBuffer* indices, int primitiveCount, EPrimitiveType type,
                  int splitCount);
    MeshPartition(const MeshPartition&) = delete;
    MeshPartition& operator=(const MeshPartition&) = delete;
    ~MeshPartition();

    int CurObjectCount() const { return mNetObjectCount; }
    int SplitCount() const { return mSplitCount; }
    // Strips of an indexed source become lists.
    EPrimitiveType PrimitiveType() const;
    // Appends one new vertex buffer and one index buffer (null for a
    // non-indexed source) per piece, with no reference held. False, with
    // nothing appended, when the indices address vertices past the vertex
    // buffer or the primitive count passes the index buffer.
    bool Partition(VertexBufferList& vertexBuffers, IndexBufferList& indexBuffers);
    // The next piece (the caller deletes it), null when nothing remains.
    MeshSubSet* NextSubMesh();
    // The buffers of one piece, copied from every stream of the source.
    void ExtractMesh(AVertexBuffer*& vertices, AIndexBuffer*& indices, MeshSubSet* piece);

private:
    bool PartitionIndexed(VertexBufferList& vertexBuffers, IndexBufferList& indexBuffers);
    bool PartitionRuns(VertexBufferList& vertexBuffers, IndexBufferList& indexBuffers);

    AVirtualDevice* mpDevice = nullptr;  // held
    int mSplitCount;
    PartitionState* mpState = nullptr;
    int mRemaining;
    AIndexBuffer* mpIndexBuffer;    // held
    AVertexBuffer* mpVertexBuffer;  // held
    EPrimitiveType mPrimitiveType;
};

}  // namespace VRX::Devices
