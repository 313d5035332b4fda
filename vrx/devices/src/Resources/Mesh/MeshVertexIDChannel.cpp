#include "vrx/devices/Resources/Mesh/MeshVertexIDChannel.h"

#include <vector>

namespace VRX::Devices {

void MeshVertexIDChannel::Clear() {
    delete[] mIDs;
    mIDs = nullptr;
    mNumIDs = 0;
    mNumVertices = 0;
}

bool MeshVertexIDChannel::ConstructData(MeshData* data) {
    Clear();
    MeshSupplement* s = data ? data->mSupplement : nullptr;
    if (!s || !s->mBoundVertices || !s->mPositionBinding) return false;
    mNumVertices = data->mNumVertices;
    const MeshBoundVertex& bound = *s->mBoundVertices;
    const MeshBinding& binding = *s->mPositionBinding;
    const int b = bound.NumBoundVertices();
    if (b <= 1) {
        mNumIDs = mNumVertices;
        return true;
    }
    mIDs = new int[mNumVertices > 0 ? mNumVertices : 1]();
    std::vector<char> done(static_cast<size_t>(b), 0);
    int i = 0;
    for (int v = 0; v < mNumVertices; ++v) {
        if (i < b && bound.Vertex(i) < v) ++i;
        if (i < b && bound.Vertex(i) == v) {
            if (done[i]) continue;
            for (int d = i; d >= 0 && d < b && !done[d];) {
                const int vertex = bound.Vertex(d);
                if (vertex >= 0 && vertex < mNumVertices) mIDs[vertex] = mNumIDs;
                done[d] = 1;
                const int next = binding.HasCycle() ? binding.Next(d) : -1;
                d = next;
            }
            ++mNumIDs;
        } else {
            mIDs[v] = mNumIDs++;
        }
    }
    return true;
}

void MeshVertexIDChannel::DebugOutput(FILE* file) const {
    if (!file) return;
    std::fprintf(file, "MeshVertexIDChannel::DebugOutput\n");
    std::fprintf(file, "  Number of vertices = %d, number of vertex IDs = %d\n", mNumVertices, mNumIDs);
    if (!mIDs) {
        std::fprintf(file, "  Array is NULL.\n\n");
        return;
    }
    for (int i = 0; i < mNumVertices; ++i) {
        if (i % 8 == 0) std::fprintf(file, "    Vertices %04d-%04d: ", i, i + 7);
        std::fprintf(file, "%04d ", mIDs[i]);
        if (i % 8 == 7) std::fprintf(file, "\n");
    }
    std::fprintf(file, "\n");
}

}  // namespace VRX::Devices
