#pragma once
// Vertex-to-primitive incidence of an indexed line or triangle mesh: for
// every vertex, the primitives that use it, in increasing order (a primitive
// using a vertex twice is listed twice). The mesh partitioner walks it to
// grow spatially coherent pieces.

#include "vrx/devices/geometry/Buffers.h"
#include "vrx/objects/NumericTables.h"
#include "vrx/objects/primitives/APrimitive.h"

namespace VRX::Devices {

// Line and triangle lists and strips: how many primitives a run of index
// positions holds and which positions each primitive uses.
struct IndexedTopology {
    using EPrimitiveType = VRX::Objects::EPrimitiveType;

    // 2 or 3 for line and triangle lists and strips, 0 for other types.
    static int Size(EPrimitiveType type);
    // Primitives of `count` positions (0 for other types or too few).
    static int PrimitiveCount(EPrimitiveType type, int count);
    // The first position of primitive i; it uses that and the next Size - 1.
    static long long FirstPosition(EPrimitiveType type, int primitive);
    // Index value at a position of 16-bit or 32-bit data.
    static unsigned int At(const void* data, bool sixteenBit, long long position) {
        return sixteenBit ? static_cast<const unsigned short*>(data)[position]
                          : static_cast<const unsigned int*>(data)[position];
    }
    // True when every index at positions start to start + count - 1 is below
    // vertexCount.
    static bool IndicesBelow(const void* data, bool sixteenBit, int start, int count, int vertexCount);
};

class MeshAdjTris : public VRX::Objects::HeapOperators {
public:
    using EPrimitiveType = VRX::Objects::EPrimitiveType;

    // Sets over index positions start to start + count - 1 (count 0: the
    // whole index buffer). Refused, leaving every set empty, when a buffer is
    // missing, the range leaves the index buffer or an index used is not
    // below the vertex count.
    MeshAdjTris(AVertexBuffer* vertices, AIndexBuffer* indices, EPrimitiveType type, int start, int count);
    MeshAdjTris(AVertexBuffer* vertices, AIndexBuffer* indices, EPrimitiveType type);
    MeshAdjTris(const MeshAdjTris&) = delete;
    MeshAdjTris& operator=(const MeshAdjTris&) = delete;
    ~MeshAdjTris();

    int NumBytesUsed() const;
    // False when the build was refused.
    bool Valid() const { return mValid; }
    const VRX::Objects::ArrayOfSets& Sets() const { return *mpSets; }
    // The primitives that use vertex v (none for v out of range).
    int SetSize(int v) const { return mpSets->SetSize(v); }
    const int* Set(int v) const { return mpSets->SetMembers(v); }
    EPrimitiveType PrimitiveType() const { return mPrimitiveType; }
    int Start() const { return mStart; }
    int ElementCount() const { return mElementCount; }

    void FindAdjacentLines(AVertexBuffer* vertices, AIndexBuffer* indices);
    void FindAdjacentLineStrips(AVertexBuffer* vertices, AIndexBuffer* indices);
    void FindAdjacentTriangles(AVertexBuffer* vertices, AIndexBuffer* indices);
    void FindAdjacentTriangleStrips(AVertexBuffer* vertices, AIndexBuffer* indices);

private:
    // The two passes shared by every topology.
    void Build(AVertexBuffer* vertices, AIndexBuffer* indices);

    VRX::Objects::ArrayOfSets* mpSets;
    EPrimitiveType mPrimitiveType;
    AVertexBuffer* mpVertexBuffer;
    AIndexBuffer* mpIndexBuffer;
    int mStart;
    int mElementCount;
    bool mValid = false;
};

}  // namespace VRX::Devices
