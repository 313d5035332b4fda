#pragma once
// Identities of the parts of a triangulated polygon mesh: the seam-ID
// channel numbers polygon edges (both sides of an edge share a number unless
// it is a seam; diagonals get -1), the polygon-ID channel numbers polygons
// (triangles joined across diagonals share one).

#include <cstdio>

#include "vrx/devices/Resources/Mesh/MeshData.h"

namespace VRX::Devices {

class MeshPolygonEdgeSeamIDChannel : public MeshChannelImpl<MeshPolygonEdgeSeamIDChannel, ADerivedMeshChannel> {
public:
    static constexpr const wchar_t* kChannelName = L"MeshPolygonEdgeSeamIDChannel";

    MeshPolygonEdgeSeamIDChannel() = default;
    ~MeshPolygonEdgeSeamIDChannel() override { Clear(); }

    int ChannelSize() const override { return mIDs ? 32 + 4 * mNumEdges : 32; }
    void ChannelDependencies(VRX::Objects::ListOfPUStrings& names) const override;
    bool ConstructData(MeshData* data) override;
    void Clear();
    void DebugOutput(FILE* file) const;

    int mNumUniquePolygonEdges = 0;
    int mNumEdges = 0;
    int* mIDs = nullptr;
};

class MeshPolygonIDChannel : public MeshChannelImpl<MeshPolygonIDChannel, ADerivedMeshChannel> {
public:
    static constexpr const wchar_t* kChannelName = L"MeshPolygonIDChannel";

    MeshPolygonIDChannel() = default;
    ~MeshPolygonIDChannel() override { Clear(); }

    int ChannelSize() const override { return mIDs ? 32 + 4 * mNumTriangles : 32; }
    void ChannelDependencies(VRX::Objects::ListOfPUStrings& names) const override;
    bool ConstructData(MeshData* data) override;
    void Clear();
    void DebugOutput(FILE* file) const;
    // Triangle t's polygon (t itself without an array).
    int PolygonID(int t) const { return mIDs && t >= 0 && t < mNumTriangles ? mIDs[t] : t; }

    int mNumPolygons = 0;
    int mNumTriangles = 0;
    int* mIDs = nullptr;
};

}  // namespace VRX::Devices
