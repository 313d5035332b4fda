#pragma once
// The edge-match channel: every directed triangle edge of a triangle list
// paired with the oppositely directed edge of its neighbour (its twin), or
// -1 on a border. Twins are found by vertex index and, failing that,
// through the position bindings, so triangles on either side of a texture
// seam are still neighbours. Matching runs as a parallel loop over
// triangles; entries are written whole with relaxed atomic stores.

#include <cstdio>

#include <oneapi/tbb/blocked_range.h>

#include "vrx/devices/Resources/Mesh/FaceWrapper.h"
#include "vrx/devices/Resources/Mesh/MeshData.h"

namespace VRX::Devices {

class MeshVertexFaceChannel;
class MeshEdgeMatchChannel;

// The matching body of one range of triangles (copied per worker).
class ConstructVertexEdgeListsTask {
public:
    ConstructVertexEdgeListsTask(FaceWrapper& faces, MeshVertexFaceChannel* vertexFace, MeshBoundVertex* bound,
                                 MeshBinding* binding, MeshEdgeMatchChannel* channel)
        : mFaces(faces), mVertexFace(vertexFace), mBoundVertices(bound), mPositionBinding(binding),
          mChannel(channel) {}
    ConstructVertexEdgeListsTask(const ConstructVertexEdgeListsTask& other)
        : mFaces(other.mFaces), mVertexFace(other.mVertexFace), mBoundVertices(other.mBoundVertices),
          mPositionBinding(other.mPositionBinding), mChannel(other.mChannel) {}
    void operator()(const tbb::blocked_range<int>& range) const;

    FaceWrapper& mFaces;
    MeshVertexFaceChannel* mVertexFace;
    MeshBoundVertex* mBoundVertices;
    MeshBinding* mPositionBinding;
    MeshEdgeMatchChannel* mChannel;

private:
    // The twin of edge f of triangle c, or -1.
    int FindTwin(int c, int f) const;
    // Bound entry of a vertex, -1 when unbound or alone in its cycle.
    int BoundEntry(int vertex) const;
    // The edge of a triangle other than `own` in `from`'s list that runs
    // from `from` to `to`, or -1.
    int Scan(int own, int from, int to) const;

    mutable VRX::Objects::IntTable mChainS{16, 0, nullptr};
    mutable VRX::Objects::IntTable mChainM{16, 0, nullptr};
};

class MeshEdgeMatchChannel : public MeshChannelImpl<MeshEdgeMatchChannel, ADerivedMeshChannel> {
public:
    static constexpr const wchar_t* kChannelName = L"MeshEdgeMatchChannel";

    MeshEdgeMatchChannel() = default;
    ~MeshEdgeMatchChannel() override { Clear(); }

    int ChannelSize() const override { return mMatch ? 12 + 4 * mNumEdges : 12; }
    void ChannelDependencies(VRX::Objects::ListOfPUStrings& names) const override;
    bool ConstructData(MeshData* data) override;

    void Clear();
    void DebugOutput(FILE* file) const;
    void Match(int a, int b);
    // True for a border edge, or a pair joined only by position.
    bool HasSeam(int edge, FaceWrapper& faces) const;
    // The fan of triangles around the vertex at that corner: incoming and
    // outgoing edges per triangle, in fan order; returns the triangle count.
    int GetEdgesAroundVertex(int face, int corner, VRX::Objects::IntTable& incoming,
                             VRX::Objects::IntTable& outgoing) const;
    // The twin of an edge, -1 for a border or an edge outside the channel.
    int Twin(int edge) const;
    void StoreTwin(int edge, int twin);

    int* mMatch = nullptr;
    int mNumUniqueEdges = 0;
    int mNumEdges = 0;
};

}  // namespace VRX::Devices
