#pragma once
// A render geometry with fixed counts and box that records its draws and
// selections, for testing the containers of geometries.

#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/devices/selection/Selection.h"

namespace devtest {

// A part with fixed counts and box that records its draws and selections.
class FakePart : public IRenderGeom {
public:
    FakePart(int type, int primitives, int vertices, float x0 = 0, float x1 = 1)
        : mType(static_cast<EPrimitiveType>(type)), mPrimitives(primitives), mVertices(vertices) {
        mBox.Include(x0, 0, 0);
        mBox.Include(x1, 1, 1);
    }
    int CurObjectCount() const override { return 0; }
    UString* Name() const override { return nullptr; }
    void Name(UString*) override {}
    EPrimitiveType PrimitiveType() const override { return mType; }
    void PrimitiveType(EPrimitiveType t) override { mType = t; }
    int PrimitiveCount() const override { return mPrimitives; }
    int VertexCount() override { return mVertices; }
    int SizeInMemory(EMemoryScope) override { return 100; }
    void StampSubResource(int, int) override {}
    bool Draw(ADrawContext&, int lod, int, int) override {
        lods.push_back(lod);
        return ++draws > 0;
    }
    bool Draw(ADrawContext& c, int lod) override { return Draw(c, lod, 0, 0); }
    AVertexFormat* VertexFormat() override { return nullptr; }
    const Box3& ModelBox() override { return mBox; }
    void ModelBox(const Box3& b) override { mBox = b; }
    bool SelectTest(ADrawContext&, const SelectionContext&, NodeState& ns, ADevMatrix*, const ALocale*,
                    IRenderItem*, IIntersectionList*) override {
        seenFlags.push_back(ns.mFlags);
        return true;
    }
    EPrimitiveType mType;
    int mPrimitives, mVertices;
    Box3 mBox;
    int draws = 0;
    std::vector<int> lods;
    std::vector<unsigned> seenFlags;
};

}  // namespace devtest
