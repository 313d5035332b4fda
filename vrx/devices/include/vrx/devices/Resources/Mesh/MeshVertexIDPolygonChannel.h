#pragma once
// The vertex-ID polygon-edge channel: for every vertex ID, the polygon edges
// meeting at that corner in fan order, each once; an open fan ends with its
// outgoing border edge, marked as the end of the border.

#include <cstdio>

#include "vrx/devices/Resources/Mesh/MeshData.h"
#include "vrx/objects/BitArray.h"

namespace VRX::Devices {

class MeshVertexIDPolygonChannel : public MeshChannelImpl<MeshVertexIDPolygonChannel, ADerivedMeshChannel> {
public:
    static constexpr const wchar_t* kChannelName = L"MeshVertexIDPolygonChannel";

    MeshVertexIDPolygonChannel() = default;
    ~MeshVertexIDPolygonChannel() override { Clear(); }

    int ChannelSize() const override;
    void ChannelDependencies(VRX::Objects::ListOfPUStrings& names) const override;
    bool ConstructData(MeshData* data) override;
    void Clear();
    void DebugOutput(FILE* file) const;

    int mNumVertexIDs = 0;
    int* mOffsets = nullptr;
    int* mEntries = nullptr;
    VRX::Objects::BitArray mEndBorder;
};

}  // namespace VRX::Devices
