// Simple mesh selection against brute-force rectangle and point regions in
// normalised device coordinates (identity camera).

#include <algorithm>
#include <vector>

#include "DevicesTestSupport.h"
#include "testing/vrx/SelectionRegions.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/geometry/SimpleMesh.h"

namespace devtest {
namespace {

using cgtest::PointRegion;
using cgtest::RectangleRegion;
using cgtest::TestRecord;
using cgtest::TestRecordCreator;

class SelectionTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        _Box2 viewport{{0, 0, 100, 100}};
        device->Viewport(&viewport);
        context = AutoPtr<ADrawContext>(new ADrawContext(device));
        context->SetViewMatrix(nullptr, nullptr);
        context->SetProjMatrix(nullptr);
        format = AutoPtr<VertexFormat>(new VertexFormat());
        format->ClearFields();
        format->AddField(VertexField(0, 2, 0, 0, nullptr));
    }
    // A grid of (side x side) vertices from -0.9 to 0.9 at depth 0.5.
    AutoPtr<SimpleMesh> Grid(int side, int type, int width) {
        std::vector<float> p;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                p.push_back(-0.9f + 1.8f * x / (side - 1));
                p.push_back(-0.9f + 1.8f * y / (side - 1));
                p.push_back(0.5f);
            }
        AutoPtr<VertexBuffer> vb(new VertexBuffer(format, side * side, 0, p.data(), 0, 3, kBufferStateSystem, device, false));
        std::vector<unsigned> idx;
        for (int y = 0; y + 1 < side; ++y)
            for (int x = 0; x + 1 < side; ++x) {
                const unsigned v = y * side + x;
                if ((type & 0xfff) == 4) idx.insert(idx.end(), {v, v + 1, v + side + 1, v, v + side + 1, v + side});
                else idx.insert(idx.end(), {v, v + 1, v + 1, v + side + 1});
            }
        AutoPtr<AIndexBuffer> ib(new AIndexBuffer(static_cast<int>(idx.size()), width, false, idx.data(), 0, 3,
                                                  kBufferStateSystem, device, false));
        return AutoPtr<SimpleMesh>(new SimpleMesh(static_cast<EPrimitiveType>(type), vb, ib, nullptr));
    }
    std::vector<std::vector<int>> Records(const IIntersectionList& list) {
        std::vector<std::vector<int>> out;
        for (int i = 0; i < list.Count(); ++i) out.push_back({list[i]->mFacetIndex, list[i]->mIndex});
        std::sort(out.begin(), out.end());
        return out;
    }
    AutoPtr<ADrawContext> context;
    AutoPtr<VertexFormat> format;
    TestRecordCreator creator;
};

TEST_F(SelectionTest, ObjectHitsAndMisses) {
    AutoPtr<SimpleMesh> mesh = Grid(4, 4, 1);
    SelectionContext sc;
    sc.mSelectionType = 3;
    const struct {
        float x0, y0, x1, y1;
        bool hit;
    } cases[] = {{-0.1f, -0.1f, 0.1f, 0.1f, true}, {0.95f, 0.95f, 0.99f, 0.99f, false}, {-2, -2, 2, 2, true}};
    for (const auto& c : cases) {
        RectangleRegion region(c.x0, c.y0, c.x1, c.y1);
        region.Initialize(*context, sc);
        context->mSelectionRegion = &region;
        IIntersectionList list(&creator);
        NodeState ns(0, 1);
        EXPECT_EQ(mesh->SelectTest(*context, sc, ns, nullptr, nullptr, nullptr, &list), c.hit);
        EXPECT_EQ(list.Count(), c.hit ? 1 : 0);
    }
    // Selection type and region kind must agree: a fence only with type 2.
    RectangleRegion fence(-0.5f, -0.5f, 0.5f, 0.5f, 8);
    fence.Initialize(*context, sc);
    context->mSelectionRegion = &fence;
    sc.mSelectionType = 1;
    NodeState ns(0, 1);
    IIntersectionList list(&creator);
    EXPECT_FALSE(mesh->SelectTest(*context, sc, ns, nullptr, nullptr, nullptr, &list));
    RectangleRegion rect(-0.5f, -0.5f, 0.5f, 0.5f);
    rect.Initialize(*context, sc);
    context->mSelectionRegion = &rect;
    sc.mSelectionType = 2;
    EXPECT_FALSE(mesh->SelectTest(*context, sc, ns, nullptr, nullptr, nullptr, &list));
    context->mSelectionRegion = nullptr;
}

TEST_F(SelectionTest, LevelsByPrimitiveTypeAndErrors) {
    AutoPtr<SimpleMesh> strip = Grid(3, 5, 1);
    SelectionContext sc;
    RectangleRegion region(-0.2f, -0.2f, 0.2f, 0.2f);
    region.Initialize(*context, sc);
    context->mSelectionRegion = &region;
    IIntersectionList list(&creator);
    NodeState ns(0, 16);
    strip->SelectTest(*context, sc, ns, nullptr, nullptr, nullptr, &list);
    ASSERT_GT(list.Count(), 0);
    EXPECT_NE(list[0]->GetInterface(FacetIntersection::InterfaceID()), nullptr);

    RecordingErrors errors;
    strip->PrimitiveType(static_cast<EPrimitiveType>(12));
    EXPECT_FALSE(strip->SelectTest(*context, sc, ns, nullptr, nullptr, nullptr, &list));
    EXPECT_EQ(errors.Count(L"Invalid primitive type"), 1);
    EXPECT_EQ(errors.Count(L"Invalid Selection Level"), 1);
    NodeState bad(0, 3);
    EXPECT_FALSE(strip->SelectTest(*context, sc, bad, nullptr, nullptr, nullptr, &list));
    EXPECT_EQ(errors.Count(L"Invalid Selection Level"), 2);
    context->mSelectionRegion = nullptr;
}

TEST_F(SelectionTest, SixteenAndThirtyTwoBitMeshesSelectAlike) {
    for (int type : {4, 2}) {
        for (int level : {2, 4, 8}) {
            if (level == 2 && type == 2) continue;
            std::vector<std::vector<int>> results[2];
            for (int width : {0, 1}) {
                AutoPtr<SimpleMesh> mesh = Grid(5, type, width);
                SelectionContext sc;
                RectangleRegion region(-0.3f, -0.5f, 0.4f, 0.2f);
                region.Initialize(*context, sc);
                context->mSelectionRegion = &region;
                IIntersectionList list(&creator);
                NodeState ns(0, level);
                mesh->SelectTest(*context, sc, ns, nullptr, nullptr, nullptr, &list);
                results[width] = Records(list);
                context->mSelectionRegion = nullptr;
            }
            EXPECT_EQ(results[0], results[1]) << "type " << type << " level " << level;
            EXPECT_FALSE(results[0].empty());
        }
    }
}

TEST_F(SelectionTest, AllInsideCollectionsEnumerateEverything) {
    // Triangle list of 6 indices over 4 vertices: 4 vertex records.
    std::vector<float> p = {0, 0, 0.5f, 0.1f, 0, 0.5f, 0.1f, 0.1f, 0.5f, 0, 0.1f, 0.5f};
    AutoPtr<VertexBuffer> vb(new VertexBuffer(format, 4, 0, p.data(), 0, 3, kBufferStateSystem, device, false));
    const unsigned idx[6] = {0, 1, 2, 0, 2, 3};
    AutoPtr<AIndexBuffer> ib(new AIndexBuffer(6, 1, false, idx, 0, 3, kBufferStateSystem, device, false));
    AutoPtr<SimpleMesh> quad(new SimpleMesh(static_cast<EPrimitiveType>(4), vb, ib, nullptr));
    SelectionContext sc;
    RectangleRegion region(-1, -1, 1, 1);
    region.Initialize(*context, sc);
    context->mSelectionRegion = &region;
    {
        IIntersectionList list(&creator);
        NodeState ns(1, 8);
        EXPECT_FALSE(quad->SelectTest(*context, sc, ns, nullptr, nullptr, nullptr, &list));
        EXPECT_EQ(list.Count(), 4);
    }
    // All inside, facets and edges of a grid equal a brute-force enumeration.
    AutoPtr<SimpleMesh> grid = Grid(4, 4, 1);
    const int facets = grid->PrimitiveCount();
    {
        IIntersectionList list(&creator);
        NodeState ns(1, 2);
        EXPECT_TRUE(grid->SelectTest(*context, sc, ns, nullptr, nullptr, nullptr, &list));
        std::vector<std::vector<int>> expected;
        for (int f = 0; f < facets; ++f) expected.push_back({f, -1});
        EXPECT_EQ(Records(list), expected);
    }
    {
        IIntersectionList list(&creator);
        NodeState ns(1, 4);
        ns.mPrimitiveSubset = {1, 3, 99};  // 99 lies outside the mesh
        EXPECT_TRUE(grid->SelectTest(*context, sc, ns, nullptr, nullptr, nullptr, &list));
        EXPECT_EQ(Records(list), (std::vector<std::vector<int>>{{1, 0}, {1, 1}, {1, 2}, {3, 0}, {3, 1}, {3, 2}}));
    }
    context->mSelectionRegion = nullptr;
}

TEST_F(SelectionTest, NearestHitAndPointRegions) {
    AutoPtr<SimpleMesh> grid = Grid(4, 4, 1);
    SelectionContext sc;
    sc.mFlags = 1;
    PointRegion pick(0.0f, 0.0f, 0.05f);
    pick.Initialize(*context, sc);
    context->mSelectionRegion = &pick;
    IIntersectionList list(&creator);
    AutoPtr<TestRecord> farther(new TestRecord);
    farther->mDepth = 0.9f;
    list.Append(farther);
    NodeState ns(0, 1);
    EXPECT_TRUE(grid->SelectTest(*context, sc, ns, nullptr, nullptr, nullptr, &list));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_NEAR(list[0]->mDepth, 0.5f, 1e-5);
    EXPECT_NE(list[0], farther.Get());
    context->mSelectionRegion = nullptr;
}

TEST_F(SelectionTest, BadIndicesRefuseTheTest) {
    std::vector<float> p = {0, 0, 0.5f, 0.1f, 0, 0.5f, 0.1f, 0.1f, 0.5f};
    AutoPtr<VertexBuffer> vb(new VertexBuffer(format, 3, 0, p.data(), 0, 3, kBufferStateSystem, device, false));
    const unsigned idx[3] = {0, 1, 7};
    AutoPtr<AIndexBuffer> ib(new AIndexBuffer(3, 1, false, idx, 0, 3, kBufferStateSystem, device, false));
    AutoPtr<SimpleMesh> mesh(new SimpleMesh(static_cast<EPrimitiveType>(4), vb, ib, nullptr));
    SelectionContext sc;
    RectangleRegion region(-1, -1, 1, 1);
    region.Initialize(*context, sc);
    context->mSelectionRegion = &region;
    for (int level : {2, 4, 8}) {
        IIntersectionList list(&creator);
        NodeState ns(1, level);
        mesh->SelectTest(*context, sc, ns, nullptr, nullptr, nullptr, &list);
        EXPECT_EQ(list.Count(), 0) << level;
    }
    // The object test reads the indices only where the box is partly inside.
    RectangleRegion corner(-0.05f, -0.05f, 0.05f, 0.05f);
    corner.Initialize(*context, sc);
    context->mSelectionRegion = &corner;
    IIntersectionList list(&creator);
    NodeState ns(0, 1);
    EXPECT_FALSE(mesh->SelectTest(*context, sc, ns, nullptr, nullptr, nullptr, &list));
    context->mSelectionRegion = nullptr;
}

}  // namespace
}  // namespace devtest
