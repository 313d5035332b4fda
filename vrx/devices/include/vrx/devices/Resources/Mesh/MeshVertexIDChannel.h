#pragma once
// The vertex ID channel: vertices at one position (by the position bindings
// of the mesh data's supplement) share one ID; IDs are dense from 0, in the
// order of each group's lowest vertex.

#include <cstdio>

#include "vrx/devices/Resources/Mesh/MeshData.h"

namespace VRX::Devices {

class MeshVertexIDChannel : public MeshChannelImpl<MeshVertexIDChannel, ADerivedMeshChannel> {
public:
    static constexpr const wchar_t* kChannelName = L"MeshVertexIDChannel";

    MeshVertexIDChannel() = default;
    ~MeshVertexIDChannel() override { Clear(); }

    int ChannelSize() const override { return mIDs ? 16 + 4 * mNumVertices : 16; }
    void ChannelDependencies(VRX::Objects::ListOfPUStrings& names) const override { names.Clear(); }
    bool ConstructData(MeshData* data) override;

    void Clear();
    void DebugOutput(FILE* file) const;
    // -1 outside the vertices; v itself when every vertex is its own ID.
    int VertexID(int v) const {
        if (v < 0 || v >= mNumVertices) return -1;
        return mNumIDs == mNumVertices || !mIDs ? v : mIDs[v];
    }

    int mNumIDs = 0;
    int mNumVertices = 0;
    int* mIDs = nullptr;
};

}  // namespace VRX::Devices
