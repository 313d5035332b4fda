#include "vrx/devices/Resources/Mesh/MeshPolygonPerimeterChannel.h"

#include <vector>

#include "vrx/devices/Resources/Mesh/MeshEdgeMatchChannel.h"
#include "vrx/devices/Resources/Mesh/MeshPolygonEdgeChannel.h"
#include "vrx/devices/Resources/Mesh/MeshPolygonIDChannel.h"

namespace VRX::Devices {

using VRX::Objects::Intern;

void MeshPolygonPerimeterChannel::ChannelDependencies(VRX::Objects::ListOfPUStrings& names) const {
    names.Clear();
    names.Append(Intern(L"MeshEdgeMatchChannel"));
    names.Append(Intern(L"MeshPolygonEdgeChannel"));
    names.Append(Intern(L"MeshPolygonIDChannel"));
}

void MeshPolygonPerimeterChannel::Clear() {
    delete[] mOffsets;
    delete[] mEntries;
    mOffsets = nullptr;
    mEntries = nullptr;
    mNumPolygons = 0;
}

bool MeshPolygonPerimeterChannel::ConstructData(MeshData* data) {
    Clear();
    auto* match = data ? data->Channel<MeshEdgeMatchChannel>() : nullptr;
    auto* polygonEdges = data ? data->Channel<MeshPolygonEdgeChannel>() : nullptr;
    auto* ids = data ? data->Channel<MeshPolygonIDChannel>() : nullptr;
    if (!match || !polygonEdges || !ids) return false;
    const int polygons = ids->mNumPolygons > 0 ? ids->mNumPolygons : 0;
    const int triangles = ids->mNumTriangles;
    const int walkLimit = match->mMatch ? match->mNumEdges : 0;
    const int crossLimit = polygonEdges->NumEdges();
    std::vector<std::vector<int>> lists(static_cast<size_t>(polygons));
    std::vector<char> visited(static_cast<size_t>(triangles > 0 ? triangles : 0), 0);
    auto isPolygonEdge = [&](int e) { return polygonEdges->DoubleCheck(e, match); };
    for (int t = 0; t < triangles && 3 * t + 2 < walkLimit; ++t) {
        if (visited[t]) continue;
        const int p = ids->PolygonID(t);
        visited[t] = 1;
        if (p < 0 || p >= polygons) continue;
        int s = -1;
        for (int e : {3 * t, 3 * t + 2, 3 * t + 1})
            if (s < 0 && isPolygonEdge(e)) s = e;
        if (s < 0) continue;
        lists[p].push_back(s);
        int e = s;
        for (int step = 0; step < walkLimit; ++step) {
            e = FaceWrapper::NextEdge(e);
            for (int k = 0; k < crossLimit && !isPolygonEdge(e); ++k) {
                const int twin = match->Twin(e);
                if (twin < 0) break;
                e = FaceWrapper::NextEdge(twin);
            }
            if (e == s || !isPolygonEdge(e)) break;
            lists[p].push_back(e);
            if (e / 3 < triangles) visited[e / 3] = 1;
        }
    }
    mNumPolygons = polygons;
    mOffsets = new int[polygons + 1];
    int total = 0;
    for (int p = 0; p < polygons; ++p) {
        mOffsets[p] = total;
        total += static_cast<int>(lists[p].size());
    }
    mOffsets[polygons] = total;
    mEntries = new int[total > 0 ? total : 1];
    for (int p = 0; p < polygons; ++p)
        for (size_t k = 0; k < lists[p].size(); ++k) mEntries[mOffsets[p] + static_cast<int>(k)] = lists[p][k];
    return true;
}

void MeshPolygonPerimeterChannel::DebugOutput(FILE* file) const {
    if (!file) return;
    std::fprintf(file, "MeshPolygonPerimeterChannel::DebugOutput\n");
    std::fprintf(file, "  Number of polygons = %d\n", mNumPolygons);
    if (!mEntries) {
        std::fprintf(file, "  Contains no data.  Invalid or fully triangulated mesh.\n\n");
        return;
    }
    std::fprintf(file, "  Number of Polygons: %d\n", mNumPolygons);
    for (int p = 0; p < mNumPolygons; ++p) {
        std::fprintf(file, "    Polygon %04d: ", p);
        for (int k = mOffsets[p]; k < mOffsets[p + 1]; ++k)
            std::fprintf(file, k == mOffsets[p] ? "%04d" : ", %04d", mEntries[k]);
        std::fprintf(file, "\n");
    }
    std::fprintf(file, "\n");
}

}  // namespace VRX::Devices
