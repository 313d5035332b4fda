// Simple meshes: primitive counts, buffer swaps, drawing with its device
// moves and fallback, strip conversion, texture domains; the index
// conversion helpers; hit-point helpers of selection.

#include <algorithm>
#include <numeric>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/geometry/GeometryHelper.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/devices/selection/Selection.h"

namespace devtest {
namespace {

AutoPtr<VertexFormat> Format(std::initializer_list<std::pair<int, int>> fields) {
    AutoPtr<VertexFormat> f(new VertexFormat());
    f->ClearFields();
    for (auto [usage, type] : fields) f->AddField(VertexField(usage, type, 0, 0, nullptr));
    f->SetStdOffsets();
    return f;
}

struct CountingHandler : IImmediateDrawHandler {
    bool Draw(ADrawContext&, IRenderGeom* geom, void* world) override {
        ++draws;
        lastGeom = geom;
        lastWorld = static_cast<SharedMatrix*>(world);
        return true;
    }
    int draws = 0;
    IRenderGeom* lastGeom = nullptr;
    SharedMatrix* lastWorld = nullptr;
};

class SimpleMeshTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        previous = Sys::mImmediateDrawHandler;
        Sys::mImmediateDrawHandler = &handler;
        _Box2 viewport{{0, 0, 100, 100}};
        device->Viewport(&viewport);
    }
    void TearDown() override {
        Sys::mImmediateDrawHandler = previous;
        DeviceFixture::TearDown();
    }
    AutoPtr<VertexBuffer> Positions(int n, EBufferState state = kBufferStateSystem) {
        std::vector<float> data(static_cast<size_t>(n) * 3);
        for (int i = 0; i < n; ++i) {
            data[i * 3] = static_cast<float>(i);
            data[i * 3 + 1] = static_cast<float>(i % 2);
        }
        return AutoPtr<VertexBuffer>(new VertexBuffer(format, n, 0, data.data(), 0, 3, state, device, false));
    }
    AutoPtr<AIndexBuffer> Indices(std::vector<uint32_t> v, int width = 1, EBufferState state = kBufferStateSystem) {
        return AutoPtr<AIndexBuffer>(
            new AIndexBuffer(static_cast<int>(v.size()), width, false, v.data(), 0, 3, state, device, false));
    }
    AutoPtr<VertexFormat> format = Format({{0, 2}});
    CountingHandler handler;
    IImmediateDrawHandler* previous = nullptr;
};

TEST_F(SimpleMeshTest, PrimitiveCountsFollowTypeAndBuffers) {
    AutoPtr<VertexBuffer> vb = Positions(8);
    AutoPtr<AIndexBuffer> ib = Indices({0, 1, 2, 3, 4, 5, 6});
    AutoPtr<SimpleMesh> mesh(new SimpleMesh(static_cast<EPrimitiveType>(4), vb, ib, nullptr));
    const std::pair<int, int> table[] = {{4, 2}, {5, 5}, {14, 2}, {13, 3}, {1, 7}, {2, 3}, {3, 6},
                                         {8, 1}, {9, 4}, {10, 1}, {11, 2}, {43, 0}, {0, 0}, {0x1004, 2}};
    for (auto [type, count] : table) {
        mesh->PrimitiveType(static_cast<EPrimitiveType>(type));
        EXPECT_EQ(mesh->PrimitiveCount(), count) << "type " << type;
    }
    RecordingErrors errors;
    mesh->PrimitiveType(static_cast<EPrimitiveType>(4));
    mesh->PrimitiveType(static_cast<EPrimitiveType>(6));
    EXPECT_EQ(mesh->PrimitiveType(), 4);
    EXPECT_EQ(mesh->PrimitiveCount(), 2);
    EXPECT_EQ(errors.Count(L"Illegal PrimitiveType used with SimpleMesh"), 1);
    mesh->IndexBuffer(nullptr);
    EXPECT_EQ(mesh->PrimitiveCount(), 2);  // 8 vertices / 3
    mesh->VertexBuffer(nullptr);
    EXPECT_EQ(mesh->PrimitiveCount(), 0);

    AutoPtr<SimpleMesh> box(new SimpleMesh(static_cast<EPrimitiveType>(1), vb, nullptr, nullptr));
    EXPECT_EQ(box->ModelBox().mMax[0], 7.0f);
    EXPECT_EQ(box->SizeInMemory(0), 96);
}

TEST_F(SimpleMeshTest, DrawMovesBuffersToTheDeviceAndDraws) {
    AutoPtr<SimpleMesh> mesh(new SimpleMesh(static_cast<EPrimitiveType>(4), Positions(6), Indices({0, 1, 2, 3, 4, 5}),
                                            nullptr));
    AutoPtr<ADrawContext> ctx(new ADrawContext(device));
    device->ClearCalls();
    EXPECT_TRUE(mesh->Draw(*ctx, 0));
    const auto calls = device->Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Draw 4 0 2"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetVertexStreams 1"), calls.end());
    EXPECT_TRUE(mesh->VertexBufferPtr()->IsHwBuffer());
    EXPECT_TRUE(mesh->IndexBufferPtr()->IsHwBuffer());
    EXPECT_EQ(mesh->VertexBufferPtr()->ResourceState() & 0x100, 0);

    device->ClearCalls();
    EXPECT_TRUE(mesh->Draw(*ctx, 0, 1, 0));
    const auto again = device->Calls();
    EXPECT_NE(std::find(again.begin(), again.end(), "Draw 4 1 1"), again.end());
    EXPECT_EQ(handler.draws, 0);
}

TEST_F(SimpleMeshTest, FailedActivationFallsBackWithTheItemsWorld) {
    device->mRefuseDeviceBuffers = true;
    AutoPtr<VertexBuffer> vb = Positions(3);
    vb->MarkResourceState(0x100, true);  // in use by someone else
    AutoPtr<SimpleMesh> mesh(new SimpleMesh(static_cast<EPrimitiveType>(4), vb, nullptr, nullptr));
    AutoPtr<ADrawContext> ctx(new ADrawContext(device));
    AutoPtr<SharedMatrix> world(new SharedMatrix(ADevMatrix::Translation({1, 2, 3})));
    ctx->SetWorldMatrix(world);
    EXPECT_FALSE(mesh->Draw(*ctx, 0));  // no device buffer: ToDeviceBuffer fails, nothing drawn
    device->mRefuseDeviceBuffers = false;

    // Above the pressure threshold the buffers stay and the handler draws.
    const float saved = ObjModel::mThresholdForHighGPUMemoryPressure;
    ObjModel::mThresholdForHighGPUMemoryPressure = -1.0f;
    EXPECT_TRUE(mesh->Draw(*ctx, 0));
    ObjModel::mThresholdForHighGPUMemoryPressure = saved;
    EXPECT_EQ(handler.draws, 1);
    EXPECT_EQ(handler.lastGeom, mesh.Get());
    EXPECT_EQ(handler.lastWorld, world.Get());
    EXPECT_TRUE(vb->ResourceState() & 0x100);  // was set before: stays
}

TEST_F(SimpleMeshTest, StripToPatchConversion) {
    AutoPtr<SimpleMesh> strip(new SimpleMesh(static_cast<EPrimitiveType>(5), Positions(7),
                                             Indices({0, 1, 2, 3, 4, 5, 6}, 0), nullptr));
    ASSERT_EQ(strip->PrimitiveCount(), 5);
    EXPECT_TRUE(strip->ConvertPrimitiveType(static_cast<EPrimitiveType>(14)));
    EXPECT_EQ(strip->PrimitiveType(), 14);
    AIndexBuffer* list = strip->IndexBufferPtr();
    ASSERT_EQ(list->ElementCount(), 15);
    EXPECT_EQ(list->ElementFormat(), 1);
    const auto* v = static_cast<const uint32_t*>(list->Map(1, 0, 0, kBufferStateTemporary));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(v, v + 6), (std::vector<uint32_t>{0, 1, 2, 3, 2, 1}));
    list->UnMap(0, 0);

    AutoPtr<SimpleMesh> triangles(new SimpleMesh(static_cast<EPrimitiveType>(4), Positions(6), nullptr, nullptr));
    EXPECT_TRUE(triangles->ConvertPrimitiveType(static_cast<EPrimitiveType>(14)));
    EXPECT_EQ(triangles->PrimitiveType(), 14);
    EXPECT_EQ(triangles->IndexBufferPtr(), nullptr);
    AutoPtr<SimpleMesh> lines(new SimpleMesh(static_cast<EPrimitiveType>(3), Positions(6), nullptr, nullptr));
    EXPECT_TRUE(lines->ConvertPrimitiveType(static_cast<EPrimitiveType>(14)));
    EXPECT_EQ(lines->PrimitiveType(), 3);
    AutoPtr<SimpleMesh> shortStrip(new SimpleMesh(static_cast<EPrimitiveType>(5), Positions(2), nullptr, nullptr));
    EXPECT_TRUE(shortStrip->ConvertPrimitiveType(static_cast<EPrimitiveType>(14)));
    EXPECT_EQ(shortStrip->PrimitiveType(), 5);
}

TEST_F(SimpleMeshTest, TextureDomainAndCopies) {
    AutoPtr<VertexFormat> uvFormat = Format({{0, 2}, {2, 1}});
    std::vector<float> data = {0, 0, 0, 0.5f, -1, 1, 1, 1, 2, 3, 2, 2, 2, 0.25f, 4};
    AutoPtr<VertexBuffer> vb(new VertexBuffer(uvFormat, 3, 0, data.data(), 0, 3, kBufferStateSystem, device, false));
    AutoPtr<SimpleMesh> mesh(new SimpleMesh(static_cast<EPrimitiveType>(4), vb, nullptr, nullptr));
    vec3<float> lo{9, 9, 9}, hi{9, 9, 9};
    mesh->GetTextureDomain(lo, hi);
    EXPECT_EQ(lo.x, 0.25f);
    EXPECT_EQ(hi.x, 2.0f);
    EXPECT_EQ(lo.y, -1.0f);
    EXPECT_EQ(hi.y, 4.0f);
    EXPECT_EQ(lo.z, 0.0f);

    AutoPtr<SimpleMesh> noUV(new SimpleMesh(static_cast<EPrimitiveType>(4), Positions(3), nullptr, nullptr));
    lo = hi = {9, 9, 9};
    noUV->GetTextureDomain(lo, hi);
    EXPECT_EQ(lo.x, 9.0f);
    AutoPtr<SimpleMesh> empty(new SimpleMesh());
    empty->GetTextureDomain(lo, hi);
    EXPECT_EQ(hi.x, 1.0f);

    AutoPtr<SimpleMesh> copy(mesh->Clone());
    EXPECT_NE(copy->VertexBufferPtr(), mesh->VertexBufferPtr());
    EXPECT_EQ(copy->PrimitiveCount(), 1);
    EXPECT_EQ(copy->VertexBufferPtr()->SysBuffer(0)[14], 4.0f);
}

// ---- index conversion ----

TEST(GeometryHelperTest, StripsAndListsBecomeLists) {
    const unsigned in[6] = {10, 11, 12, 13, 14, 15};
    std::vector<unsigned> out(12);
    unsigned* p = out.data();
    int n = 0;
    GeometryHelper::CreateIndices(p, n, in, 100, 4, static_cast<EPrimitiveType>(5));
    EXPECT_EQ(n, 12);
    EXPECT_EQ(out, (std::vector<unsigned>{110, 111, 112, 113, 112, 111, 112, 113, 114, 115, 114, 113}));

    std::vector<unsigned short> lines(6);
    unsigned short* q = lines.data();
    GeometryHelper::CreateIndices(q, n, static_cast<const unsigned short*>(nullptr), 0, 3,
                                  static_cast<EPrimitiveType>(3));
    EXPECT_EQ(lines, (std::vector<unsigned short>{0, 1, 1, 2, 2, 3}));

    const unsigned big[1] = {70000};
    unsigned short narrow[1];
    q = narrow;
    GeometryHelper::CreateIndices(q, n, big, 5, 1, static_cast<EPrimitiveType>(1));
    EXPECT_EQ(narrow[0], static_cast<unsigned short>(70005));

    n = -7;
    unsigned* none = nullptr;
    GeometryHelper::CreateIndices(none, n, in, 0, 3, static_cast<EPrimitiveType>(12));
    EXPECT_EQ(n, -7);
    GeometryHelper::CreateIndices(none, n, in, 0, 3, static_cast<EPrimitiveType>(4));
    EXPECT_EQ(n, 9);
}

TEST_F(SimpleMeshTest, ExtractPrimitivesAndLines) {
    AutoPtr<SimpleMesh> strip(new SimpleMesh(static_cast<EPrimitiveType>(5), Positions(6), nullptr, nullptr));
    int items[3] = {1, 2, 99};
    AutoPtr<SimpleMesh> part(GeometryHelper::ExtractMeshPrimitives(device, strip, items, 3));
    ASSERT_NE(part.Get(), nullptr);
    EXPECT_EQ(part->PrimitiveType(), 4);
    EXPECT_EQ(part->VertexBufferPtr(), strip->VertexBufferPtr());
    const auto* v = static_cast<const uint32_t*>(part->IndexBufferPtr()->Map(1, 0, 0, kBufferStateTemporary));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(v, v + 6), (std::vector<uint32_t>{1, 3, 2, 2, 3, 4}));
    part->IndexBufferPtr()->UnMap(0, 0);

    for (int width : {0, 1}) {
        AutoPtr<SimpleMesh> lines(new SimpleMesh(static_cast<EPrimitiveType>(2), Positions(10),
                                                 Indices({0, 1, 1, 2, 2, 3, 7, 8}, width), nullptr));
        auto* mapping = new LineMappings();
        mapping->Add({0, 5, {0, 3}, 0, 4});
        mapping->Add({6, 7, {7, 8}, 0, 9});
        mapping->Add({8, 40, {0, 0}, 0, 9});  // outside the indices: skipped
        lines->AddIDeleteAttachment(LineMappings::AttachmentName(), mapping);
        int line[1] = {9};
        AutoPtr<SimpleMesh> one(GeometryHelper::ExtractMeshPrimitives(device, lines, line, 1));
        ASSERT_NE(one.Get(), nullptr);
        AIndexBuffer* ib = one->IndexBufferPtr();
        ASSERT_EQ(ib->ElementCount(), 2);
        EXPECT_EQ(ib->ElementFormat(), width);
        const void* d = ib->Map(1, 0, 0, kBufferStateTemporary);
        const unsigned first = width ? static_cast<const uint32_t*>(d)[0] : static_cast<const uint16_t*>(d)[0];
        EXPECT_EQ(first, 7u);
        ib->UnMap(0, 0);
    }

    RecordingErrors errors;
    AutoPtr<SimpleMesh> patches(new SimpleMesh(static_cast<EPrimitiveType>(12), Positions(3), nullptr, nullptr));
    EXPECT_EQ(GeometryHelper::ExtractMeshPrimitives(device, patches, items, 1), nullptr);
    EXPECT_EQ(errors.Count(L"Invalid primitive type"), 1);
}

// ---- selection helpers ----

struct Record : IIntersection {};
struct Facet : FacetIntersection {};

struct NoRegion : ISelectionRegion {
    IBaseInterface* GetInterface(UString*) override { return this; }
    void Initialize(ADrawContext&, const SelectionContext&) override {}
    int RegionType() const override { return 0; }
    bool IsConvex() const override { return true; }
    int CompareToBoundingBox(const SelectionContext&, NodeState&, SBox3&) override { return 0; }
    int CompareToModelBox(const Box3&, ADevMatrix&, const ALocale*, const SelectionContext&, NodeState&) override {
        return 0;
    }
    void TransformVertices(int, int, float*, ADevMatrix&, const ALocale*, NodeState&, vec4<float>*) override {}
    int TestVerticesToBox(int, int, float*, EPrimitiveType, ADevMatrix&, const ALocale*, const SelectionContext&,
                          NodeState&, float&, int&) override {
        return 0;
    }
    bool TestVerticesIn(int, int, float*, ADevMatrix&, const ALocale*, const SelectionContext&, NodeState&, float&,
                        int&) override {
        return false;
    }
    bool TestTrianglesCrossing(int, void*, bool, EPrimitiveType, const SelectionContext&, NodeState&, float&, int*,
                               vec2<float>&) override {
        return false;
    }
    bool TestLinesCrossing(int, void*, bool, EPrimitiveType, const SelectionContext&, NodeState&, float&, int*,
                           float&) override {
        return false;
    }
    bool TestTrianglesIn(int, void*, bool, EPrimitiveType, const SelectionContext&, NodeState&, float&, int*,
                         vec2<float>&) override {
        return false;
    }
    bool TestLinesIn(int, void*, bool, EPrimitiveType, const SelectionContext&, NodeState&, float&, int*,
                     float&) override {
        return false;
    }
    bool CollectVertices(int, void*, bool, EPrimitiveType, IRenderItem*, IRenderGeom*, const SelectionContext&,
                         NodeState&, IIntersectionList*) override {
        return false;
    }
    bool CollectFacets(int, void*, bool, EPrimitiveType, IRenderItem*, IRenderGeom*, const SelectionContext&,
                       NodeState&, IIntersectionList*) override {
        return false;
    }
    bool CollectEdges(int, void*, bool, EPrimitiveType, IRenderItem*, IRenderGeom*, const SelectionContext&,
                      NodeState&, IIntersectionList*) override {
        return false;
    }
    bool CollectLines(int, void*, bool, EPrimitiveType, IRenderItem*, IRenderGeom*, const SelectionContext&,
                      NodeState&, IIntersectionList*) override {
        return false;
    }
    vec3<float> GetIntersectionPoint(IRenderGeom*, NodeState&) override { return {}; }
    vec2<float> GetIntersectionPoint(int, int, int, EVertexState, EVertexState, EVertexState, NodeState&) override {
        return {};
    }
    float GetIntersectionPoint(int, int, EVertexState, EVertexState, NodeState&) override { return 0; }
};

TEST(SelectionHelpers, IntersectionPointsAndNearestHit) {
    NoRegion region;
    float tri[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    Facet facet;
    vec2<float> uv{-0.00002f, 0.5f};
    EXPECT_FALSE(region.ComputeIntersectionPoint(tri, 3, 0, 1, 2, uv, nullptr, false, facet));
    uv = {-0.000005f, 0.5f};
    EXPECT_TRUE(region.ComputeIntersectionPoint(tri, 3, 0, 1, 2, uv, nullptr, false, facet));
    EXPECT_NEAR(facet.mPoint.y, 0.5f, 1e-6);
    EXPECT_EQ(facet.mNormal.z, 1.0f);
    Record edge;
    EXPECT_TRUE(region.ComputeIntersectionPoint(tri, 3, 0, 1, 0.25f, nullptr, false, edge));
    EXPECT_EQ(edge.mPoint.x, 0.25f);
    EXPECT_FALSE(region.ComputeIntersectionPoint(tri, 3, 0, 1, 1.1f, nullptr, false, edge));

    IIntersectionList list;
    AutoPtr<Record> a(new Record), b(new Record), c(new Record), d(new Record);
    a->mDepth = 0.5f;
    b->mDepth = 0.4f;
    c->mDepth = 0.6f;
    d->mDepth = 0.4f;
    EXPECT_TRUE(list.AddIfShortestDistance(a, true));
    EXPECT_TRUE(list.AddIfShortestDistance(b, true));
    EXPECT_FALSE(list.AddIfShortestDistance(c, true));
    EXPECT_TRUE(list.AddIfShortestDistance(d, true));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], d.Get());
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_TRUE(list.AddIfShortestDistance(c, false));
    EXPECT_EQ(list[0], c.Get());

    LineMappings m;
    m.Add({0, 3, {0, 1}, 0, 1});
    m.Add({6, 7, {2, 3}, 0, 2});
    EXPECT_EQ(m.Find(2)->mLineID, 1);
    EXPECT_EQ(m.Find(5), nullptr);
    EXPECT_EQ(m.Find(7)->mLineID, 2);
    EXPECT_EQ(m.Find(-1), nullptr);
}

}  // namespace
}  // namespace devtest
