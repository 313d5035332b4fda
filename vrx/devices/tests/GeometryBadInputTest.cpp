// Seeded bad input for buffers, builders, meshes and selection: random
// formats, counts, states, pages, builder calls, indices and primitive
// types. Oracles: no sanitizer report, refused calls leave objects usable,
// mappings balance, reference counts and the system-memory counter return
// to where they started.

#include <random>
#include <vector>

#include "DevicesTestSupport.h"
#include "testing/vrx/SelectionRegions.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/geometry/GeometryHelper.h"
#include "vrx/devices/geometry/IndexBufferBuilder.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/devices/geometry/VertexBufferBuilder.h"
#include "vrx/devices/system/BinaryPager.h"

namespace devtest {
namespace {

class GeometryBadInput : public DeviceFixture {
protected:
    void TearDown() override {
        DiskManager::SetBinaryPager(nullptr);
        DeviceFixture::TearDown();
    }
    AutoPtr<VertexFormat> RandomFormat(std::mt19937& rng) {
        AutoPtr<VertexFormat> f(new VertexFormat());
        f->ClearFields();
        const int fields = std::uniform_int_distribution<int>(0, 5)(rng);
        for (int i = 0; i < fields; ++i) {
            VertexField field(std::uniform_int_distribution<int>(0, 12)(rng) + 256 * (rng() % 3),
                              std::uniform_int_distribution<int>(0, 24)(rng), 0, 0, nullptr);
            field.mStream = static_cast<short>(rng() % 4 == 0 ? rng() % 40 : 0);
            f->AddField(field);
        }
        if (rng() % 2) f->SetStdOffsets();
        return f;
    }
};

TEST_F(GeometryBadInput, RandomBuffersAndBuilders) {
    const long before = ObjModel::mMemoryMonitor.SystemMemoryInUse();
    std::mt19937 rng(20261218);
    const EBufferState states[] = {0, 1, 2, 4, 6, 0xC, 0x20, 0x202, 0x204, 7, -1};
    for (int round = 0; round < 150; ++round) {
        AutoPtr<VertexFormat> f = RandomFormat(rng);
        const int count = std::uniform_int_distribution<int>(-3, 40)(rng);
        const int capacity = std::uniform_int_distribution<int>(-3, 200)(rng);
        std::vector<float> data(1024, 1.0f);
        const EBufferState state = states[rng() % std::size(states)];
        {
            RecordingErrors quiet;
            AutoPtr<VertexBuffer> vb(
                new VertexBuffer(f, count, capacity, rng() % 3 ? data.data() : nullptr, rng() % 4, 3, state, device, rng() % 2));
            for (int op = 0; op < 10; ++op) {
                const unsigned off = rng() % 300, n = rng() % 300;
                float* p = vb->Map(static_cast<int>(rng() % 2), rng() % 6, off, n, rng() % 2 ? 2 : 0x20);
                if (p && vb->CapacityInFloats(0) > 0) p[0] = 1.0f;
                vb->UnMap(0, 0, 0);
                switch (rng() % 6) {
                case 0: vb->PageToDisk(); break;
                case 1: vb->TransferToHWMemory(); break;
                case 2: vb->Update(0, static_cast<int>(rng() % 300) - 5, static_cast<int>(rng() % 50), data.data(), false); break;
                case 3: vb->VertexCount(static_cast<int>(rng() % 100) - 10); break;
                case 4: vb->RealizeToSysMemory(rng() % 2); break;
                default: vb->DisposeOld(1000, 1, 1.0f, 1.0f); break;
                }
            }
            EXPECT_EQ(vb->MapWord(), 0);

            VertexBufferBuilder b(std::uniform_int_distribution<int>(-2, 30)(rng), f);
            for (int op = 0; op < 30; ++op) {
                const int start = std::uniform_int_distribution<int>(-5, 60)(rng);
                const int n = std::uniform_int_distribution<int>(-5, 20)(rng);
                std::vector<vec3<float>> v3(64);
                std::vector<vec4<float>> v4(64, vec4<float>{NAN, 2, -3, 1});
                switch (rng() % 10) {
                case 0: b.AddPosition(1, 2, 3); break;
                case 1: b.AddVertex({1, 2, 3}, {0, 0, 1}, {1, 1, 1, 1}, {0, 0}); break;
                case 2: b.SetNormals(start, n, v3.data()); break;
                case 3: b.SetColors(start, n, v4.data()); break;
                case 4: b.SetVertices(start, n, data.data()); break;
                case 5: b.SetVertexCapacity(std::uniform_int_distribution<int>(-2, 50)(rng)); break;
                case 6: b.AddVertexBuffer(vb, start, n, nullptr); break;
                case 7: b.TexCoord2D(static_cast<int>(rng() % 20) - 2, 0.5f, 0.5f); break;
                case 8: b.CurrentVertex(start); break;
                default: b.AddPositions(n, data.data()); break;
                }
                EXPECT_LE(b.VertexCount(), std::max(b.VertexCapacity(), 0));
            }
            AutoPtr<AVertexBuffer> made(b.ToVertexBuffer(device, 0, 3, kBufferStateSystem, true));
        }
    }
    EXPECT_EQ(ObjModel::mMemoryMonitor.SystemMemoryInUse(), before);
}

TEST_F(GeometryBadInput, RandomIndicesPagesAndMeshes) {
    const long before = ObjModel::mMemoryMonitor.SystemMemoryInUse();
    std::mt19937 rng(7);
    AutoPtr<VertexFormat> f = MakeFormat({{0, 2}});
    AutoPtr<ADrawContext> ctx(new ADrawContext(device));
    ctx->SetViewMatrix(nullptr, nullptr);
    ctx->SetProjMatrix(nullptr);
    _Box2 viewport{{0, 0, 64, 64}};
    device->Viewport(&viewport);
    device->mRecording = false;
    cgtest::TestRecordCreator creator;
    for (int round = 0; round < 120; ++round) {
        RecordingErrors quiet;
        const int vertices = std::uniform_int_distribution<int>(0, 12)(rng);
        std::vector<float> p(static_cast<size_t>(vertices) * 3 + 3);
        for (float& x : p) x = std::uniform_real_distribution<float>(-1.2f, 1.2f)(rng);
        AutoPtr<VertexBuffer> vb(new VertexBuffer(f, vertices, 0, p.data(), 0, 3, kBufferStateSystem, device, false));
        const int n = std::uniform_int_distribution<int>(0, 20)(rng);
        std::vector<unsigned> idx(static_cast<size_t>(n) + 4);
        for (unsigned& i : idx) i = rng() % (vertices + 3);  // some outside the mesh
        AutoPtr<AIndexBuffer> ib(new AIndexBuffer(n, rng() % 3, false, idx.data(), 0, 3, kBufferStateSystem, device, false));
        // A page handle shorter than the indices, or none at all.
        if (ib->PageFileHandle() && rng() % 2) {
            AutoPtr<AIndexBuffer> fromPage(new AIndexBuffer(n + 4, 1, *ib->PageFileHandle(), 0, 3, kBufferStateSystem, device, false));
            EXPECT_EQ(fromPage->SysBuffer(), nullptr);
        }
        AutoPtr<VertexBuffer> invalidPage(new VertexBuffer(f, 4, 0, PageHandle(), 0, 3, kBufferStateSystem, device, false));
        AutoPtr<SimpleMesh> mesh(new SimpleMesh(static_cast<EPrimitiveType>(rng() % 44), vb, rng() % 4 ? ib.Get() : nullptr, nullptr));
        mesh->Draw(*ctx, 0, static_cast<int>(rng() % 5) - 1, static_cast<int>(rng() % 5) - 1);
        mesh->ConvertPrimitiveType(static_cast<EPrimitiveType>(rng() % 16));
        std::vector<int> items = {static_cast<int>(rng() % 30) - 5, static_cast<int>(rng() % 30) - 5};
        AutoPtr<SimpleMesh> part(GeometryHelper::ExtractMeshPrimitives(device, mesh, items.data(), 2));
        cgtest::RectangleRegion region(-0.5f, -0.5f, 0.5f, 0.5f, rng() % 2 ? 1 : 8);
        SelectionContext sc;
        sc.mSelectionType = 1 + static_cast<int>(rng() % 3);
        sc.mPointMode = rng() % 16;
        sc.mFlags = rng() % 4;
        region.Initialize(*ctx, sc);
        ctx->mSelectionRegion = &region;
        const int levels[] = {1, 2, 4, 8, 16, 3};
        IIntersectionList list(&creator);
        NodeState ns(rng() % 2 ? 1 : 0x11, levels[rng() % 6]);
        ns.mPrimitiveSubset = {static_cast<int>(rng() % 40) - 10};
        mesh->SelectTest(*ctx, sc, ns, nullptr, nullptr, nullptr, &list);
        ctx->mSelectionRegion = nullptr;
        EXPECT_EQ(vb->MapWord(), 0);
        EXPECT_EQ(ib->MapWord(), 0);

        IndexBufferBuilder builder(static_cast<int>(rng() % 5), rng() % 2);
        for (int op = 0; op < 12; ++op) {
            switch (rng() % 5) {
            case 0: builder.AddIndex(static_cast<int>(rng())); break;
            case 1: builder.AddIndices(ib, 3, static_cast<EPrimitiveType>(rng() % 8)); break;
            case 2: builder.SetIndices(static_cast<int>(rng() % 20) - 3, 0, static_cast<int>(rng() % 4), idx.data(), 1); break;
            case 3: builder.SetCapacity(static_cast<int>(rng() % 10) - 2); break;
            default: builder.GetAt(static_cast<int>(rng() % 40) - 10); break;
            }
            EXPECT_LE(builder.Count(), builder.Capacity());
        }
    }
    EXPECT_EQ(ObjModel::mMemoryMonitor.SystemMemoryInUse(), before);
}

}  // namespace
}  // namespace devtest
