#pragma once
// The polygon-edge channel: which triangle edges are edges of the source
// polygons and which are diagonals added by triangulation. Empty flags mean
// every edge is a polygon edge. Its owner sets the flags; it is not derived
// from the rest of the mesh.

#include <cstdio>

#include "vrx/devices/Resources/Mesh/FaceWrapper.h"
#include "vrx/devices/Resources/Mesh/MeshData.h"
#include "vrx/objects/BitArray.h"

namespace VRX::Devices {

class MeshEdgeMatchChannel;

class MeshPolygonEdgeChannel : public MeshChannelImpl<MeshPolygonEdgeChannel, AMeshChannel> {
public:
    static constexpr const wchar_t* kChannelName = L"MeshPolygonEdgeChannel";

    MeshPolygonEdgeChannel() = default;
    ~MeshPolygonEdgeChannel() override = default;

    bool HasPersistentData() const override { return mFlags.Length() == 0; }
    int ChannelSize() const override { return 40 + mFlags.Length() / 8; }

    void NumEdges(int n);
    int NumEdges() const { return mNumEdges; }
    void Set(int edge, bool polygonEdge);
    // The edge's own flag bit (true with empty flags).
    bool Flag(int edge) const { return mFlags.Length() == 0 || (edge >= 0 && edge < mFlags.Length() && mFlags.Bit(edge)); }
    // A polygon edge when either side of it says so; borders always are.
    bool DoubleCheck(int edge, MeshEdgeMatchChannel* match) const;
    bool MakeSeamsPolygonEdges(MeshEdgeMatchChannel* match, AIndexBuffer* indices);
    bool SynchronizeMatchedEdges(MeshEdgeMatchChannel*) { return false; }
    void DebugOutput(FILE*) const {}

    VRX::Objects::BitArray mFlags;
    int mNumEdges = 0;
};

}  // namespace VRX::Devices
