#include "vrx/devices/Resources/Mesh/MeshPolygonIDChannel.h"

#include <vector>

#include "vrx/devices/Resources/Mesh/MeshEdgeMatchChannel.h"
#include "vrx/devices/Resources/Mesh/MeshPolygonEdgeChannel.h"
#include "vrx/devices/Resources/Mesh/MeshVertexFaceChannel.h"

namespace VRX::Devices {

using VRX::Objects::Intern;

// ---------------------------------------------------------------------------
// Seam IDs

void MeshPolygonEdgeSeamIDChannel::ChannelDependencies(VRX::Objects::ListOfPUStrings& names) const {
    names.Clear();
    names.Append(Intern(L"MeshEdgeMatchChannel"));
    names.Append(Intern(L"MeshPolygonEdgeChannel"));
}

void MeshPolygonEdgeSeamIDChannel::Clear() {
    delete[] mIDs;
    mIDs = nullptr;
    mNumEdges = 0;
    mNumUniquePolygonEdges = 0;
}

bool MeshPolygonEdgeSeamIDChannel::ConstructData(MeshData* data) {
    Clear();
    auto* match = data ? data->Channel<MeshEdgeMatchChannel>() : nullptr;
    auto* polygonEdges = data ? data->Channel<MeshPolygonEdgeChannel>() : nullptr;
    if (!match || !polygonEdges) return false;
    FaceWrapper faces(data);
    const int edges = match->mMatch ? match->mNumEdges : 0;
    if (!faces.Valid() || (data->mIndexBuffer && edges > faces.Count())) return false;
    mNumEdges = edges;
    mIDs = new int[edges > 0 ? edges : 1];
    for (int i = 0; i < edges; ++i) {
        if (!polygonEdges->DoubleCheck(i, match)) {
            mIDs[i] = -1;
            continue;
        }
        const int m = match->Twin(i);
        if (m >= 0 && m < i && faces.EndVertex(m) == faces.StartVertex(i) &&
            faces.EndVertex(i) == faces.StartVertex(m)) {
            mIDs[i] = mIDs[m];
        } else {
            mIDs[i] = mNumUniquePolygonEdges++;
        }
    }
    return true;
}

void MeshPolygonEdgeSeamIDChannel::DebugOutput(FILE* file) const {
    if (!file) return;
    std::fprintf(file, "MeshPolygonEdgeSeamIDChannel::DebugOutput\n");
    std::fprintf(file, "  Number of edges = %d, number of unique polygon edges = %d\n", mNumEdges,
                 mNumUniquePolygonEdges);
    if (!mIDs) {
        std::fprintf(file, "  Contains no data.\n\n");
        return;
    }
    for (int i = 0; i < mNumEdges; ++i) {
        if (i % 6 == 0) std::fprintf(file, "    Edges %04d-%04d: ", i, i + 5);
        std::fprintf(file, "%04d ", mIDs[i]);
        if (i % 6 == 5) std::fprintf(file, "\n");
    }
    std::fprintf(file, "\n");
}

// ---------------------------------------------------------------------------
// Polygon IDs

void MeshPolygonIDChannel::ChannelDependencies(VRX::Objects::ListOfPUStrings& names) const {
    names.Clear();
    names.Append(Intern(L"MeshVertexFaceChannel"));
    names.Append(Intern(L"MeshPolygonEdgeChannel"));
}

void MeshPolygonIDChannel::Clear() {
    delete[] mIDs;
    mIDs = nullptr;
    mNumPolygons = 0;
    mNumTriangles = 0;
}

bool MeshPolygonIDChannel::ConstructData(MeshData* data) {
    Clear();
    auto* vf = data ? data->Channel<MeshVertexFaceChannel>() : nullptr;
    if (!data || !data->mIndexBuffer || !vf) return false;
    FaceWrapper faces(data);
    if (!faces.Valid()) return false;
    mNumTriangles = faces.Count() / 3;
    auto* polygonEdges = data->Channel<MeshPolygonEdgeChannel>();
    if (!polygonEdges || polygonEdges->mFlags.Length() == 0) {
        mNumPolygons = mNumTriangles;
        return true;
    }
    mIDs = new int[mNumTriangles > 0 ? mNumTriangles : 1];
    std::vector<char> visited(static_cast<size_t>(mNumTriangles), 0);
    std::vector<int> stack;
    for (int i = 0; i < mNumTriangles; ++i) {
        if (visited[i]) continue;
        mIDs[i] = mNumPolygons;
        visited[i] = 1;
        stack.assign(1, i);
        for (int steps = 0; steps < mNumTriangles && !stack.empty(); ++steps) {
            const int q = stack.back();
            stack.pop_back();
            for (int e = 3 * q; e < 3 * q + 3; ++e) {
                if (polygonEdges->Flag(e)) continue;
                const int r = vf->SimpleEdgeMatch(faces, e);
                if (r < 0 || polygonEdges->Flag(r) || r / 3 >= mNumTriangles || visited[r / 3]) continue;
                mIDs[r / 3] = mNumPolygons;
                visited[r / 3] = 1;
                stack.push_back(r / 3);
            }
        }
        ++mNumPolygons;
    }
    return true;
}

void MeshPolygonIDChannel::DebugOutput(FILE* file) const {
    if (!file) return;
    std::fprintf(file, "MeshPolygonIDChannel::DebugOutput\n");
    std::fprintf(file, "  Number of triangles = %d, number of polygons = %d\n", mNumTriangles, mNumPolygons);
    if (!mIDs) {
        std::fprintf(file, "  Contains no data.\n\n");
        return;
    }
    for (int i = 0; i < mNumTriangles; ++i) {
        if (i % 8 == 0) std::fprintf(file, "    Faces %04d-%04d: ", i, i + 7);
        std::fprintf(file, "%04d ", mIDs[i]);
        if (i % 8 == 7) std::fprintf(file, "\n");
    }
    if (mNumTriangles % 8 != 0) std::fprintf(file, "\n");
    std::fprintf(file, "\n");
}

}  // namespace VRX::Devices
