#include "vrx/devices/Resources/Mesh/MeshVertexFaceChannel.h"

namespace VRX::Devices {

int MeshVertexFaceChannel::ChannelSize() const {
    int size = 24;
    if (mOffsets) size += 4 * (mNumVertices + 1);
    if (mFaceList) size += 12 * mNumFaces;
    return size;
}

void MeshVertexFaceChannel::ChannelDependencies(VRX::Objects::ListOfPUStrings& names) const { names.Clear(); }

void MeshVertexFaceChannel::Clear() {
    delete[] mOffsets;
    delete[] mFaceList;
    mOffsets = nullptr;
    mFaceList = nullptr;
    mNumVertices = 0;
    mNumFaces = 0;
}

bool MeshVertexFaceChannel::ConstructData(MeshData* data) {
    Clear();
    if (!data) return false;
    FaceWrapper faces(data);
    const int vertices = data->mNumVertices > 0 ? data->mNumVertices : 0;
    const int positions = data->mNumIndices > 0 ? data->mNumIndices : 0;
    mOffsets = new int[vertices + 1]();
    mFaceList = new int[positions > 0 ? positions : 1]();
    mNumVertices = vertices;
    mNumFaces = data->mNumTriangles;
    const int count = faces.Count();
    if (!data->mIndexBuffer || count == 0) return true;
    // Only whole triangles of the list are counted and filled; an index at
    // or above the vertex count would write past the offsets.
    const int used = count / 3 * 3;
    if (used > positions || !faces.IndicesBelow(used, vertices)) {
        Clear();
        return false;
    }
    for (int i = 0; i < used; ++i) ++mOffsets[faces[i] + 1];
    for (int k = 1; k <= vertices; ++k) mOffsets[k] += mOffsets[k - 1];
    for (int j = 0; j < used / 3; ++j)
        for (int c = 0; c < 3; ++c) mFaceList[mOffsets[faces[3 * j + c]]++] = j;
    for (int v = vertices - 1; v >= 0; --v) mOffsets[v + 1] = mOffsets[v];
    mOffsets[0] = 0;
    return true;
}

int MeshVertexFaceChannel::GetCorner(FaceWrapper& faces, int p, int vertex) const {
    if (!mOffsets || vertex < 0 || vertex >= mNumVertices || p < Begin(vertex) || p >= End(vertex)) return -1;
    const int t = mFaceList[p];
    int k = 0;
    if (p - 1 >= Begin(vertex) && mFaceList[p - 1] == t) {
        k = 1;
        if (p - 2 >= Begin(vertex) && mFaceList[p - 2] == t) k = 2;
    }
    for (int c = 0; c < 3; ++c) {
        if (faces[3 * t + c] != vertex) continue;
        if (k == 0) return c;
        --k;
    }
    return -1;
}

int MeshVertexFaceChannel::GetNextEdge(FaceWrapper& faces, int p, int vertex) const {
    const int c = GetCorner(faces, p, vertex);
    return c < 0 ? -1 : 3 * mFaceList[p] + c;
}

int MeshVertexFaceChannel::GetPreviousEdge(FaceWrapper& faces, int p, int vertex) const {
    const int c = GetCorner(faces, p, vertex);
    return c < 0 ? -1 : 3 * mFaceList[p] + (c + 2) % 3;
}

int MeshVertexFaceChannel::SimpleEdgeMatch(FaceWrapper& faces, int edge) const {
    if (!mOffsets || edge < 0 || edge >= 3 * mNumFaces) return -1;
    const int a = faces.EndVertex(edge), b = faces.StartVertex(edge), own = edge / 3;
    if (a < 0 || a >= mNumVertices) return -1;
    for (int p = Begin(a); p < End(a); ++p) {
        const int c = mFaceList[p];
        if (c == own) continue;
        for (int e = 3 * c; e < 3 * c + 3; ++e)
            if (faces.StartVertex(e) == a && faces.EndVertex(e) == b) return e;
    }
    return -1;
}

void MeshVertexFaceChannel::DebugOutput(FILE* file) const {
    if (!file) return;
    std::fprintf(file, "MeshVertexFaceChannel::DebugOutput\n");
    std::fprintf(file, "  Number of vertices = %d, number of faces = %d\n", mNumVertices, mNumFaces);
    if (!mOffsets) {
        std::fprintf(file, "  Contains no data.\n\n");
        return;
    }
    std::fprintf(file, "  Vertex face lists:\n");
    for (int v = 0; v < mNumVertices; ++v) {
        std::fprintf(file, "    Vertex %04d: ", v);
        if (Begin(v) == End(v)) std::fprintf(file, "No faces.");
        for (int p = Begin(v); p < End(v); ++p) std::fprintf(file, "%04d ", mFaceList[p]);
        std::fprintf(file, "\n");
    }
    std::fprintf(file, "\n");
}

}  // namespace VRX::Devices
