#include "vrx/devices/Resources/Mesh/MeshVertexIDPolygonChannel.h"

#include <vector>

#include "vrx/devices/Resources/Mesh/MeshEdgeMatchChannel.h"
#include "vrx/devices/Resources/Mesh/MeshPolygonEdgeChannel.h"
#include "vrx/devices/Resources/Mesh/MeshVertexFaceChannel.h"
#include "vrx/devices/Resources/Mesh/MeshVertexIDChannel.h"

namespace VRX::Devices {

using VRX::Objects::IntTable;
using VRX::Objects::Intern;

int MeshVertexIDPolygonChannel::ChannelSize() const {
    int size = mOffsets ? 52 + 4 * mNumVertexIDs : 48;
    if (mOffsets && mEntries) size += 4 * mOffsets[mNumVertexIDs];
    return size;
}

void MeshVertexIDPolygonChannel::ChannelDependencies(VRX::Objects::ListOfPUStrings& names) const {
    names.Clear();
    names.Append(Intern(L"MeshPolygonEdgeChannel"));
    names.Append(Intern(L"MeshVertexFaceChannel"));
    names.Append(Intern(L"MeshVertexIDChannel"));
    names.Append(Intern(L"MeshEdgeMatchChannel"));
}

void MeshVertexIDPolygonChannel::Clear() {
    delete[] mOffsets;
    delete[] mEntries;
    mOffsets = nullptr;
    mEntries = nullptr;
    mNumVertexIDs = 0;
    mEndBorder.Length(0, false);
}

bool MeshVertexIDPolygonChannel::ConstructData(MeshData* data) {
    Clear();
    if (!data) return false;
    FaceWrapper faces(data);
    auto* ids = data->Channel<MeshVertexIDChannel>();
    auto* match = data->Channel<MeshEdgeMatchChannel>();
    auto* polygonEdges = data->Channel<MeshPolygonEdgeChannel>();
    auto* vf = data->Channel<MeshVertexFaceChannel>();
    if (!ids || !match || !polygonEdges || !vf || !faces.Valid()) return false;
    const int count = ids->mNumIDs > 0 ? ids->mNumIDs : 0;
    mNumVertexIDs = count;
    mOffsets = new int[count + 1]();
    IntTable incoming, outgoing;
    std::vector<int> counter(static_cast<size_t>(count), 0), cursor(static_cast<size_t>(count), 0);
    auto isPolygonEdge = [&](int e) { return polygonEdges->DoubleCheck(e, match); };
    const int positions = data->mNumIndices > 0 ? data->mNumIndices : 0;
    const int vertices = vf->mOffsets ? vf->mNumVertices : 0;
    for (int pass = 0; pass < 2; ++pass) {
        VRX::Objects::BitArray done(positions, false);
        for (int v = 0; v < vertices; ++v) {
            const int id = ids->VertexID(v);
            if (id < 0 || id >= count) continue;
            for (int q = vf->Begin(v); q < vf->End(v); ++q) {
                const int t = vf->Face(q);
                const int u = vf->GetCorner(faces, q, v);
                if (u < 0 || 3 * t + u >= positions || done.Bit(3 * t + u)) continue;
                const int n = match->GetEdgesAroundVertex(t, u, incoming, outgoing);
                if (n == 0) continue;
                const bool border = match->Twin(incoming[0]) < 0;
                if (pass == 1 && !border && !isPolygonEdge(incoming[0])) {
                    int j = 1;
                    while (j < n && !isPolygonEdge(incoming[j])) ++j;
                    if (j < n) {
                        incoming.Rotate(-j);
                        outgoing.Rotate(-j);
                    }
                }
                int s = 0;
                for (int k = 0; k < n; ++k) {
                    if (outgoing[k] >= 0 && outgoing[k] < positions) done.Set(outgoing[k]);
                    s += isPolygonEdge(incoming[k]);
                }
                if (s == 0 && !border) continue;
                if (pass == 0) {
                    counter[id] += s + (border ? 1 : 0);
                    continue;
                }
                for (int k = 0; k < n; ++k)
                    if (isPolygonEdge(incoming[k])) mEntries[cursor[id]++] = incoming[k];
                if (border) {
                    mEndBorder.Set(cursor[id], true);
                    mEntries[cursor[id]++] = outgoing[n - 1];
                }
            }
        }
        if (pass == 0) {
            int total = 0;
            for (int i = 0; i < count; ++i) {
                mOffsets[i] = total;
                cursor[i] = total;
                total += counter[i];
            }
            mOffsets[count] = total;
            mEntries = new int[total > 0 ? total : 1];
            mEndBorder.Length(total, false);
        }
    }
    return true;
}

void MeshVertexIDPolygonChannel::DebugOutput(FILE* file) const {
    if (!file) return;
    std::fprintf(file, "MeshVertexIDPolygonChannel::DebugOutput\n");
    std::fprintf(file, "  Number of VertexIDs = %d\n", mNumVertexIDs);
    if (!mOffsets) {
        std::fprintf(file, "  Contains no data.\n\n");
        return;
    }
    std::fprintf(file, "  Vertex Polygon-Edge Lists (by Vertex ID)\n");
    for (int i = 0; i < mNumVertexIDs; ++i) {
        if (mOffsets[i] == mOffsets[i + 1]) continue;
        std::fprintf(file, "    VertexID %04d: Edges ", i);
        for (int k = mOffsets[i]; k < mOffsets[i + 1]; ++k) {
            std::fprintf(file, "%04d ", mEntries[k]);
            if (mEndBorder.Bit(k)) std::fprintf(file, "[EndBorder] ");
        }
        std::fprintf(file, "\n");
    }
    std::fprintf(file, "\n");
}

}  // namespace VRX::Devices
