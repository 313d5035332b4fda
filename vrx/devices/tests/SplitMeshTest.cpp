// Split meshes: cached counts through adding and removing parts, drawing
// ranges, part-by-part selection against the region's box test, and
// coherent split meshes cut from one large mesh.

#include <vector>

#include "DevicesTestSupport.h"
#include "FakeGeom.h"
#include "testing/vrx/SelectionRegions.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/devices/geometry/SplitMesh.h"

namespace devtest {
namespace {

// Classifies boxes by x against [x0, x1]: outside, partly or wholly inside.
class XRangeRegion : public cgtest::RectangleRegion {
public:
    XRangeRegion(float x0, float x1) : RectangleRegion(x0, -1, x1, 1) {}
    int CompareToBoundingBox(const SelectionContext&, NodeState&, SBox3& box) override {
        if (box.mMax.x < mLo || box.mMin.x > mHi) return 0;
        return box.mMin.x >= mLo && box.mMax.x <= mHi ? 2 : 1;
    }
    double mLo = 0, mHi = 0;
};

class SplitMeshTest : public DeviceFixture {
protected:
    AutoPtr<FakePart> Part(int type, int primitives, float x0 = 0, float x1 = 1) {
        return AutoPtr<FakePart>(new FakePart(type, primitives, primitives + 2, x0, x1));
    }
    AutoPtr<VertexFormat> format = MakeFormat({{0, 2}});
};

TEST_F(SplitMeshTest, CountsFollowAddAndRemove) {
    AutoPtr<ASplitMesh> split(new ASplitMesh());
    AutoPtr<FakePart> a = Part(4, 10, -2, 1), b = Part(4, 6, 3, 5), line = Part(2, 4);
    EXPECT_FALSE(split->AddMesh(nullptr, nullptr));
    EXPECT_TRUE(split->AddMesh(a, nullptr));
    EXPECT_EQ(split->PrimitiveType(), 4);
    EXPECT_EQ(split->PrimitiveCount(), 10);  // computed and cached
    EXPECT_TRUE(split->AddMesh(b, nullptr));
    EXPECT_EQ(split->PrimitiveCount(), 16);
    EXPECT_EQ(split->VertexCount(), 20);
    EXPECT_FALSE(split->AddMesh(line, nullptr));
    EXPECT_EQ(split->MeshCount(), 2);
    EXPECT_EQ(split->ModelBox().mMin[0], -2.0f);
    EXPECT_EQ(split->ModelBox().mMax[0], 5.0f);
    EXPECT_EQ(split->SizeInMemory(0), 200);
    EXPECT_EQ(a->RefCount(), 2);
    split->RemoveMesh(a);
    split->RemoveMesh(line);  // not a part: nothing
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(split->PrimitiveCount(), 6);
    EXPECT_EQ(split->VertexCount(), 8);
    EXPECT_EQ((*split)[0], b.Get());
    EXPECT_EQ((*split)[1], nullptr);
    EXPECT_EQ((*split)[-1], nullptr);
    split->PrimitiveType(static_cast<EPrimitiveType>(2));  // parts are triangles: refused
    EXPECT_EQ(split->PrimitiveType(), 4);
    Box3 given;
    given.Include(10, 0, 0);
    AutoPtr<FakePart> c = Part(4, 1);
    EXPECT_TRUE(split->AddMesh(c, &given));
    EXPECT_EQ(split->ModelBox().mMax[0], 10.0f);
    split->Clear();
    EXPECT_EQ(split->MeshCount(), 0);
    EXPECT_EQ(split->PrimitiveType(), 0);
    EXPECT_TRUE(split->ModelBox().IsEmpty());
    EXPECT_EQ(b->RefCount(), 1);
}

TEST_F(SplitMeshTest, DrawsRangesOfWholeParts) {
    AutoPtr<ADrawContext> ctx(new ADrawContext(device));
    struct Case {
        int start, count;
        std::vector<int> drawn;
    };
    const Case cases[] = {
        {1, 2, {0, 1, 1, 0}}, {0, 0, {0, 0, 0, 0}}, {-1, 2, {1, 0, 0, 0}}, {3, 5, {0, 0, 0, 1}}};
    for (const Case& c : cases) {
        AutoPtr<ASplitMesh> split(new ASplitMesh());
        std::vector<AutoPtr<FakePart>> parts;
        for (int i = 0; i < 4; ++i) {
            parts.push_back(Part(4, 2));
            split->AddMesh(parts.back(), nullptr);
        }
        split->Draw(*ctx, 0, c.start, c.count);
        std::vector<int> drawn;
        for (auto& p : parts) drawn.push_back(p->draws);
        EXPECT_EQ(drawn, c.drawn) << c.start << " " << c.count;
        split->Draw(*ctx, 0);
        for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i]->draws, c.drawn[i] + 1);
    }
}

TEST_F(SplitMeshTest, SelectionTestsPartByPart) {
    AutoPtr<ADrawContext> ctx(new ADrawContext(device));
    AutoPtr<ASplitMesh> split(new ASplitMesh());
    AutoPtr<FakePart> inside = Part(4, 1, 0, 1), partly = Part(4, 1, 1.5f, 3), outside = Part(4, 1, 5, 6);
    for (FakePart* p : {inside.Get(), partly.Get(), outside.Get()}) split->AddMesh(p, nullptr);
    XRangeRegion region(0, 2);
    region.mLo = -0.5;
    region.mHi = 2;
    ctx->mSelectionRegion = &region;
    SelectionContext sc;
    NodeState ns(4, 1);
    EXPECT_TRUE(split->SelectTest(*ctx, sc, ns, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(inside->seenFlags, std::vector<unsigned>{5});
    EXPECT_EQ(partly->seenFlags, std::vector<unsigned>{4});
    EXPECT_TRUE(outside->seenFlags.empty());
    EXPECT_EQ(ns.mFlags, 4u);
    // A model matrix moving everything by +4 in x: only the last part is near.
    float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -4.5f, 0, 0, 1};
    ADevMatrix model(shift);
    EXPECT_TRUE(split->SelectTest(*ctx, sc, ns, &model, nullptr, nullptr, nullptr));
    EXPECT_EQ(outside->seenFlags, std::vector<unsigned>{5});
    EXPECT_EQ(inside->seenFlags.size(), 1u);
    AutoPtr<ASplitMesh> empty(new ASplitMesh());
    EXPECT_FALSE(empty->SelectTest(*ctx, sc, ns, nullptr, nullptr, nullptr, nullptr));
    ctx->mSelectionRegion = nullptr;
}

TEST_F(SplitMeshTest, CoherentSplitOfAGrid) {
    const int w = 10, h = 8;
    std::vector<float> positions;
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x) positions.insert(positions.end(), {float(x), float(y), 0});
    std::vector<uint32_t> indices;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
            indices.insert(indices.end(), {a, b, c, c, b, d});
        }
    const int vertices = (w + 1) * (h + 1);
    AutoPtr<VertexBuffer> vb(
        new VertexBuffer(format, vertices, 0, positions.data(), 0, 3, kBufferStateSystem, device, false));
    AutoPtr<AIndexBuffer> ib(new AIndexBuffer(static_cast<int>(indices.size()), 1, false, indices.data(), 0,
                                              3, kBufferStateSystem, device, false));
    AutoPtr<CoherentSplitMesh> split(new CoherentSplitMesh(static_cast<EPrimitiveType>(4), vb, ib, 16));
    EXPECT_EQ(split->PrimitiveCount(), 2 * w * h);
    ASSERT_GT(split->MeshCount(), 4);
    int sum = 0;
    for (int i = 0; i < split->MeshCount(); ++i) {
        auto* part = dynamic_cast<SimpleMesh*>((*split)[i]);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->PrimitiveType(), 4);
        EXPECT_LE(part->VertexCount(), 18);
        sum += part->PrimitiveCount();
    }
    EXPECT_EQ(sum, 2 * w * h);
    EXPECT_GE(split->VertexCount(), vertices);
    EXPECT_EQ(split->ModelBox().mMax[0], float(w));
    EXPECT_EQ(split->ModelBox().mMax[1], float(h));
    EXPECT_EQ(split->ClassName(), Intern(L"ASplitMesh"));

    AutoPtr<ASplitMesh> clone(split->Clone());
    EXPECT_EQ(typeid(*clone.Get()), typeid(ASplitMesh));
    ASSERT_EQ(clone->MeshCount(), split->MeshCount());
    EXPECT_EQ((*clone)[0], (*split)[0]);
    EXPECT_EQ((*split)[0]->RefCount(), 2);
}

TEST_F(SplitMeshTest, CoherentSplitOfEmptyBadAndIllegalInput) {
    std::vector<float> positions(12, 0.0f);
    AutoPtr<VertexBuffer> vb(
        new VertexBuffer(format, 4, 0, positions.data(), 0, 3, kBufferStateSystem, device, false));
    std::vector<uint32_t> bad = {0, 1, 9};
    AutoPtr<AIndexBuffer> badIb(
        new AIndexBuffer(3, 1, false, bad.data(), 0, 3, kBufferStateSystem, device, false));
    AutoPtr<AIndexBuffer> emptyIb(
        new AIndexBuffer(0, 1, false, nullptr, 0, 3, kBufferStateSystem, device, false));
    {
        AutoPtr<CoherentSplitMesh> empty(
            new CoherentSplitMesh(static_cast<EPrimitiveType>(4), vb, emptyIb, 8));
        EXPECT_EQ(empty->MeshCount(), 0);
        EXPECT_EQ(empty->PrimitiveCount(), 0);
        EXPECT_EQ(empty->PrimitiveType(), 4);
    }
    {
        AutoPtr<CoherentSplitMesh> refused(
            new CoherentSplitMesh(static_cast<EPrimitiveType>(4), vb, badIb, 8));
        EXPECT_EQ(refused->MeshCount(), 0);
        EXPECT_EQ(refused->PrimitiveCount(), 0);
        EXPECT_FALSE(badIb->IsMapped());
    }
    {
        RecordingErrors errors;
        AutoPtr<CoherentSplitMesh> illegal(
            new CoherentSplitMesh(static_cast<EPrimitiveType>(7), vb, nullptr, 8));
        EXPECT_EQ(errors.Count(L"Illegal PrimitiveType used with SimpleMesh"), 1);
        EXPECT_EQ(illegal->PrimitiveType(), 0);
        EXPECT_EQ(illegal->MeshCount(), 0);
    }
    {
        // Non-indexed: consecutive runs drawn as simple meshes without indices.
        AutoPtr<CoherentSplitMesh> runs(
            new CoherentSplitMesh(static_cast<EPrimitiveType>(5), vb, nullptr, 3));
        EXPECT_EQ(runs->PrimitiveCount(), 2);
        EXPECT_EQ(runs->MeshCount(), 2);
    }
    EXPECT_EQ(vb->RefCount(), 1);
}

}  // namespace
}  // namespace devtest
