#pragma once
// The polygon-perimeter channel: for every polygon, the polygon edges of its
// boundary in walking order (along the triangles' winding, across each
// diagonal into the neighbouring triangle).

#include <cstdio>

#include "vrx/devices/Resources/Mesh/MeshData.h"

namespace VRX::Devices {

class MeshPolygonPerimeterChannel : public MeshChannelImpl<MeshPolygonPerimeterChannel, ADerivedMeshChannel> {
public:
    static constexpr const wchar_t* kChannelName = L"MeshPolygonPerimeterChannel";

    MeshPolygonPerimeterChannel() = default;
    ~MeshPolygonPerimeterChannel() override { Clear(); }

    int ChannelSize() const override {
        return mOffsets ? 44 + 4 * (mNumPolygons + mOffsets[mNumPolygons]) : 40;
    }
    void ChannelDependencies(VRX::Objects::ListOfPUStrings& names) const override;
    bool ConstructData(MeshData* data) override;
    void Clear();
    void DebugOutput(FILE* file) const;

    int* mOffsets = nullptr;
    int* mEntries = nullptr;
    int mNumPolygons = 0;
};

}  // namespace VRX::Devices
