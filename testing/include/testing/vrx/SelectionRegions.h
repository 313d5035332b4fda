#pragma once
// Brute-force selection regions for tests: a screen rectangle and a point
// (a tiny rectangle), both in normalised device coordinates, with a record
// creator and plain hit records. Every test projects the vertices by world
// times the context's view-projection and compares in NDC; depth is the
// projected z.

#include <vector>

#include "vrx/devices/selection/Selection.h"

namespace cgtest {

using namespace VRX::Devices;
using VRX::vec2;
using VRX::vec3;
using VRX::vec4;

struct TestRecord : IIntersection {
    int mKind = 0;  // 1 item, 2 vertex, 3 facet, 4 edge
};
struct TestFacetRecord : FacetIntersection {};

class TestRecordCreator : public IIntersectionCreator {
public:
    IIntersection* NewItemIntersection() override { return Make(1); }
    IIntersection* NewVertexIntersection() override { return Make(2); }
    IIntersection* NewFacetIntersection() override { return new TestFacetRecord(); }
    IIntersection* NewEdgeIntersection() override { return Make(4); }

private:
    static IIntersection* Make(int kind) {
        auto* r = new TestRecord();
        r->mKind = kind;
        return r;
    }
};

class RectangleRegion : public ISelectionRegion2D {
public:
    RectangleRegion(float x0, float y0, float x1, float y1, int kind = 1)
        : mX0(x0), mY0(y0), mX1(x1), mY1(y1), mKind(kind) {}

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString*) override { return this; }
    int RegionType() const override { return (1 << 28) | mKind; }
    bool IsConvex() const override { return true; }
    vec2<float> CenterNDC() const override { return {(mX0 + mX1) / 2, (mY0 + mY1) / 2}; }
    int CompareToBoundingBox(const SelectionContext&, NodeState&, VRX::Objects::SBox3&) override { return 1; }
    int CompareToModelBox(const VRX::Objects::Box3& box, VRX::Objects::ADevMatrix& world, const VRX::Objects::ALocale*,
                          const SelectionContext&, NodeState&) override;
    void TransformVertices(int count, int stride, float* positions, VRX::Objects::ADevMatrix& world,
                           const VRX::Objects::ALocale*, NodeState&, vec4<float>* out) override;
    int TestVerticesToBox(int count, int stride, float* positions, VRX::Objects::EPrimitiveType,
                          VRX::Objects::ADevMatrix& world, const VRX::Objects::ALocale*, const SelectionContext&,
                          NodeState&, float& depth, int& index) override;
    bool TestVerticesIn(int count, int stride, float* positions, VRX::Objects::ADevMatrix& world,
                        const VRX::Objects::ALocale*, const SelectionContext&, NodeState&, float& depth,
                        int& index) override;
    bool TestTrianglesCrossing(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType type,
                               const SelectionContext&, NodeState&, float& depth, int* triangle,
                               vec2<float>& uv) override;
    bool TestLinesCrossing(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType type,
                           const SelectionContext&, NodeState&, float& depth, int* segment, float& t) override;
    bool TestTrianglesIn(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType type,
                         const SelectionContext&, NodeState&, float& depth, int* triangle, vec2<float>& uv) override;
    bool TestLinesIn(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType type,
                     const SelectionContext&, NodeState&, float& depth, int* segment, float& t) override;
    bool CollectVertices(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType type, IRenderItem*,
                         IRenderGeom*, const SelectionContext&, NodeState&, IIntersectionList*) override;
    bool CollectFacets(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType type, IRenderItem*,
                       IRenderGeom*, const SelectionContext&, NodeState&, IIntersectionList*) override;
    bool CollectEdges(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType type, IRenderItem*,
                      IRenderGeom*, const SelectionContext&, NodeState&, IIntersectionList*) override;
    bool CollectLines(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType type, IRenderItem*,
                      IRenderGeom*, const SelectionContext&, NodeState&, IIntersectionList*) override;
    vec3<float> GetIntersectionPoint(IRenderGeom*, NodeState&) override { return {0, 0, 0}; }
    vec2<float> GetIntersectionPoint(int, int, int, EVertexState, EVertexState, EVertexState, NodeState&) override {
        return {1.0f / 3, 1.0f / 3};
    }
    float GetIntersectionPoint(int, int, EVertexState, EVertexState, NodeState&) override { return 0.5f; }

    // The projected vertices of the last transform (x, y, z in NDC).
    std::vector<vec3<float>> mProjected;

private:
    bool Inside(const vec3<float>& p) const { return p.x >= mX0 && p.x <= mX1 && p.y >= mY0 && p.y <= mY1; }
    bool SegmentHits(const vec3<float>& a, const vec3<float>& b) const;
    bool TriangleHits(const vec3<float>& a, const vec3<float>& b, const vec3<float>& c) const;
    // The primitives as vertex numbers (lists of 2 or 3).
    std::vector<std::vector<int>> Primitives(int count, void* indices, bool sixteenBit, int type) const;
    template <class F>
    bool Walk(int count, void* indices, bool sixteenBit, int type, float& depth, F&& test, int* out);

    float mX0, mY0, mX1, mY1;
    int mKind;
};

// A pick point: a rectangle of half-size `radius` around (x, y), kind 2.
class PointRegion : public RectangleRegion {
public:
    PointRegion(float x, float y, float radius) : RectangleRegion(x - radius, y - radius, x + radius, y + radius, 2) {}
};

}  // namespace cgtest
