#pragma once
// The vertex-face channel: for every vertex, the triangles that use it (a
// triangle using a vertex at several corners is listed that many times), and
// the corner and edge questions answered from those lists.

#include <cstdio>

#include "vrx/devices/Resources/Mesh/FaceWrapper.h"
#include "vrx/devices/Resources/Mesh/MeshData.h"

namespace VRX::Devices {

class MeshVertexFaceChannel : public MeshChannelImpl<MeshVertexFaceChannel, ADerivedMeshChannel> {
public:
    static constexpr const wchar_t* kChannelName = L"MeshVertexFaceChannel";

    MeshVertexFaceChannel() = default;
    ~MeshVertexFaceChannel() override { Clear(); }

    int ChannelSize() const override;
    void ChannelDependencies(VRX::Objects::ListOfPUStrings& names) const override;
    bool ConstructData(MeshData* data) override;

    void Clear();
    void DebugOutput(FILE* file) const;
    // Corner (0..2) of triangle faceList[p] that holds the vertex, or -1.
    int GetCorner(FaceWrapper& faces, int p, int vertex) const;
    int GetNextEdge(FaceWrapper& faces, int p, int vertex) const;
    int GetPreviousEdge(FaceWrapper& faces, int p, int vertex) const;
    // The edge of another triangle running from this edge's end to its
    // start (by vertex index), or -1.
    int SimpleEdgeMatch(FaceWrapper& faces, int edge) const;

    // The list of vertex v: positions Begin(v) up to End(v).
    int Begin(int v) const { return mOffsets[v]; }
    int End(int v) const { return mOffsets[v + 1]; }
    int Face(int p) const { return mFaceList[p]; }

    int mNumVertices = 0;
    int mNumFaces = 0;
    int* mOffsets = nullptr;
    int* mFaceList = nullptr;
};

}  // namespace VRX::Devices
