#pragma once
// The vertex data an effect requires and a mesh lacks: MeshSupplement tells
// whether a format lacks fields it can supply, widens a vertex buffer by
// them and fills them (normals, tangents, bitangents, planar texture
// coordinates, draw-order depth, edge-normal indices), smoothing normals and
// tangents over the vertex bindings it detects. It also triangulates
// polygons given by vertex indices.
//
// An operation that may replace a vertex buffer takes an in-out pointer and
// leaves the references to the caller: seeing a different pointer, the
// caller references the new buffer and releases the old one.

#include "vrx/devices/Resources/Mesh/MeshBinding.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/objects/primitives/APrimitive.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

class AVertexBuffer;
class AVertexFormat;
class AIndexBuffer;

// 4 when the state has the device bit, else 2.
EBufferState GetNewBufferState(EBufferState state);

// Sums a 3-float field over bound vertices (the attribute binding when it is
// specific, else the position binding); sums below 1e-8 in squared length
// leave the members as they were.
void CombineTriangleTangentsInternal(MeshBoundVertex* bound, MeshBinding* position, MeshBinding* attribute,
                                     float* data, int stride, int offset);

class MeshSupplement : public VRX::Objects::HeapOperators, public VRX::Objects::NetObjectCountImpl<MeshSupplement> {
public:
    // A vertex and its sort key, ordered by the key alone.
    struct SPosData {
        int mVertex;
        float mKey;
    };

    MeshSupplement() = default;
    ~MeshSupplement() { FreeBindings(); }
    MeshSupplement(const MeshSupplement&) = delete;
    MeshSupplement& operator=(const MeshSupplement&) = delete;

    static int CurObjectCount() { return mNetObjectCount; }
    void FreeBindings();

    // What `required` asks for and `current` lacks: texture sets in
    // `sets` (bit n for set n) and the five flags. True when the supplement
    // can supply it.
    static bool HasRequiredDataImp(AVertexFormat* current, AVertexFormat* required, VRX::Objects::BitArray& sets,
                                   bool& normal, bool& tangent, bool& bitangent, bool& drawOrderZ,
                                   bool& edgeNormalIndex);
    // True when something is missing and can be computed.
    static bool HasRequiredData(AVertexFormat* current, AVertexFormat* required);
    // Widens *buffer by the missing fields and fills them; *buffer may be
    // replaced. False (nothing touched) when nothing can be supplied, when
    // the indices reach past the vertices, or when a mapping fails.
    bool ComputeMissingData(AVertexBuffer** buffer, AVertexFormat* required, AIndexBuffer* indices,
                            VRX::Objects::EPrimitiveType type, bool ownStreams, bool noBindings);
    // Adds one field, interleaved or as a stream of its own; false when the
    // usage is present, the stream path cannot be taken or a buffer cannot
    // be made or mapped (*buffer unchanged then).
    static bool AddField(AVertexBuffer** buffer, EVertexFieldUsage usage, EVertexFieldType type, bool zeroFill,
                         bool asStream);
    // A float2 field holding each vertex's index in both components.
    static bool AddVertexIndexField(AVertexBuffer** buffer, EVertexFieldUsage usage);

    // Bindings.
    void DetectPositionBindings(AVertexBuffer* buffer, float tolerance);
    void DetectVertexBindings(AVertexBuffer* buffer, EVertexFieldUsage usage, float tolerance);

    // Generators; each works in place on a buffer that has its fields.
    void CreateTriangleNormals(AVertexBuffer* buffer, AIndexBuffer* indices, VRX::Objects::EPrimitiveType type);
    void CreateTriangleTangents(AVertexBuffer* buffer, AIndexBuffer* indices, VRX::Objects::EPrimitiveType type,
                                int set);
    static vec3<float> GetFaceScalarTangent(const float* u, const vec3<float>* p);
    void CombineTriangleTangents(AVertexBuffer* buffer);
    static void CreateBitangents(AVertexBuffer* buffer, bool normalize);
    static void CreateLineTangents(AVertexBuffer* buffer, AIndexBuffer* indices, VRX::Objects::EPrimitiveType type);
    static void CreateLineNormals(AVertexBuffer* buffer, AIndexBuffer* indices, VRX::Objects::EPrimitiveType type);
    static void CreatePlanarUV(AVertexBuffer* buffer, const vec3<float>& u, const vec3<float>& v,
                               const vec3<float>& origin, int set);
    static void CreateDrawOrderZ(AVertexBuffer* buffer);
    static void CreateEdgeNormalIndices(AVertexBuffer* buffer);

    // Polygon triangulation: n vertex indices into 3(n - 2) triangle-list
    // indices of the polygon's winding, with optional polygon-edge flags.
    static bool TriangulatePolygon(AVertexBuffer* buffer, int n, const int* polygon, int* output, int capacity,
                                   VRX::Objects::BitArray* edges);
    static void ConvexTriangulation(const float* positions, int offset, int stride, int n, const int* polygon,
                                    int* output, VRX::Objects::BitArray* edges);

    MeshBoundVertex* mBoundVertices = nullptr;
    MeshBinding* mPositionBinding = nullptr;
    MeshBinding* mNormalBinding = nullptr;
    MeshBinding* mColorBinding = nullptr;
    MeshBinding** mTexCoordBindings = nullptr;  // 16 entries once created
};

}  // namespace VRX::Devices
