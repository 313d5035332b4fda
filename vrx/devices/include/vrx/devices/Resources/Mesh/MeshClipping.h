#pragma once
// The mesh clipper: keeps the parts of a mesh that lie inside convex regions
// bounded by planes (a, b, c, d; inside where a x + b y + c z + d >= 0) and
// builds them as a new mesh. Each ClipGeometry call clips the unchanged input
// by one region; Finish builds the union of what every call kept. Points are
// kept or dropped whole; lines and triangles are cut, and new vertices are
// interpolated from the input vertices with all their fields.
//
// Output vertices are recorded as recipes (a copy of an input vertex, a
// point on an input edge, a point inside an input triangle) and made only in
// Finish, stream by stream.

#include "vrx/devices/Resources/Mesh/AMeshAlgorithm.h"
#include "vrx/devices/geometry/IndexBufferBuilder.h"
#include "vrx/objects/BitArray.h"
#include "vrx/objects/NumericTables.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

class MeshClipping : public AMeshAlgorithm {
public:
    MeshClipping();
    ~MeshClipping() override;

    // Ignored (nothing changes) for a primitive type outside 1 to 5;
    // otherwise stores the mesh and clears everything recorded.
    void Initialize(AVertexBuffer* vertices, AIndexBuffer* indices, EPrimitiveType type) override;
    // Clips against one convex region of `count` planes. False when the
    // region holds nothing of the mesh, when the mesh has no positions, or
    // when an index names no vertex.
    bool ClipGeometry(int count, vec4<float>* planes);
    // Builds the output buffers. True without buffers when the mesh needs no
    // clipping; false when nothing was kept or a buffer could not be made.
    bool Finish();

    // Output vertices recorded so far.
    int OutputVertexCount() const { return mFirstSource.Count(); }
    bool Done() const { return mDone; }

protected:
    bool ClipBox();
    // False (the set left empty) when an index names no vertex.
    bool FindUnusedVertices();
    void AllocatePlaneClip();
    void FreePlaneClip();

    int AddCopy(int vertex);
    int AddEdgePoint(int a, int b, float t);
    int AddFacePoint(int trianglePosition, const vec2<float>& uv);

    bool ClipLines(unsigned int* vertexMap, float* positions, int stride);
    bool ClipTriangles(unsigned int* vertexMap, float* positions, int stride);
    bool ClipTriangleList_NoIndex(float* positions, int stride);
    void AddPlaneTriangles(int trianglePosition, const vec3<float>* corners, const float* parameters,
                           const int* planes, int fromEdge, int toEdge, const int* edgeVertices);
    void AddPlanesInFaceInterior(const vec3<float>* corners, int trianglePosition, bool indexed);
    bool FindTrianglePlanePlaneIntersection(const vec3<float>* corners, int planeA, int planeB, vec2<float>& uv,
                                            bool lenient);

private:
    // The shared segment clip of an edge from vertex s to vertex e: entry and
    // exit parameters with the planes that set them; false when rejected.
    bool ClipSegment(int s, int e, const vec3<float>& ps, const vec3<float>& pe, bool ulpReject, float& entry,
                     float& exit, int& entryPlane, int& exitPlane) const;
    // Clips the three edges of a triangle (an edge between kept corners
    // spans 0 to 1 on plane 0); the number of rejected edges, with the last
    // rejected and the last surviving edge.
    int ClipTriangleEdges(const int* corners, const bool* kept, const vec3<float>* positions, bool ulpReject,
                          float* parameters, int* planes, bool* rejectedEdges, int& rejectedEdge,
                          int& survivor) const;
    float PlaneValue(int plane, const vec3<float>& p) const;
    bool Kept(int vertex) const { return !mRemoved.Bit(vertex); }
    bool Active(int plane) const { return !mInactive.Bit(plane); }
    // Some active plane has every one of the vertices outside.
    bool AllOutsideOnePlane(const int* vertices, int n) const;
    // Appends one triangle of non-indexed output: three vertices each made
    // by `make(k)`.
    template <class Make>
    void AddLooseTriangle(Make make);
    // Writes one interpolated vertex (edge or face point) of one stream.
    void Blend(const class AVertexFormat& format, const float* const* sources, const float* weights,
               int sourceCount, int dominant, float* out) const;

    IndexBufferBuilder mIndices;
    vec3<float> mBoxMin, mBoxMax;
    bool mDone = false;
    VRX::Objects::IntTable mFirstSource;
    VRX::Objects::IntTable mRecipe;
    VRX::Objects::FloatTable mEdgeParameter;
    VRX::Objects::IntTable mSecondSource;
    VRX::Objects::FloatTable mFaceCoordinates;
    VRX::Objects::BitArray mUnused;
    int mPlaneCount = 0;
    VRX::Objects::BitArray mRemoved;
    VRX::Objects::BitArray mInactive;
    VRX::Objects::BitArray** mOutside = nullptr;
    const vec4<float>* mPlanes = nullptr;
};

}  // namespace VRX::Devices
