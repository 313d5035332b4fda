#pragma once
// A render geometry without buffers: one triangle's worth of answers and a
// draw that only counts. Tests and benchmarks derive from it to see draws.

#include "vrx/devices/geometry/RenderGeom.h"

namespace cgtest {

class TestGeometry : public VRX::Devices::IRenderGeom {
public:
    int CurObjectCount() const override { return 0; }
    VRX::Objects::UString* Name() const override { return nullptr; }
    void Name(VRX::Objects::UString*) override {}
    VRX::Devices::EPrimitiveType PrimitiveType() const override {
        return static_cast<VRX::Devices::EPrimitiveType>(4);
    }
    void PrimitiveType(VRX::Devices::EPrimitiveType) override {}
    int PrimitiveCount() const override { return 1; }
    int VertexCount() override { return 3; }
    int SizeInMemory(VRX::Devices::EMemoryScope) override { return 0; }
    void StampSubResource(int, int) override {}
    bool Draw(VRX::Devices::ADrawContext& context, int lod, int, int) override { return Draw(context, lod); }
    bool Draw(VRX::Devices::ADrawContext&, int) override {
        ++mDraws;
        return true;
    }
    VRX::Devices::AVertexFormat* VertexFormat() override { return nullptr; }
    const VRX::Objects::Box3& ModelBox() override { return mBox; }
    void ModelBox(const VRX::Objects::Box3& box) override { mBox = box; }

    long long mDraws = 0;
    VRX::Objects::Box3 mBox;
};

}  // namespace cgtest
