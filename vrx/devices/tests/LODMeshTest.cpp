// Level-of-detail meshes: the closest-level map, duplicate and surplus
// levels, removal, copies, delegation to the member of a level, and levels
// out of range.

#include <vector>

#include "DevicesTestSupport.h"
#include "FakeGeom.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/geometry/LODMesh.h"

namespace devtest {
namespace {

class LODMeshTest : public DeviceFixture {
protected:
    AutoPtr<FakePart> Part(int primitives, float x0 = 0, float x1 = 1) {
        return AutoPtr<FakePart>(new FakePart(4, primitives, primitives + 2, x0, x1));
    }
    // The member index each level 0 to 15 draws (-1 for none).
    static std::vector<int> Map(LODMesh& mesh) {
        std::vector<int> out;
        for (int v = 0; v < 16; ++v) out.push_back(mesh.ClosestLODIndex(v));
        return out;
    }
};

TEST_F(LODMeshTest, ClosestLevelsAndTies) {
    struct Case {
        std::vector<int> levels;
        std::vector<int> map;
    };
    const Case cases[] = {
        {{3, 10}, {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{2, 6}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},  // 4 ties: the earlier member
        {{0}, std::vector<int>(16, 0)},
        {{15, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        AutoPtr<LODMesh> mesh(new LODMesh());
        std::vector<AutoPtr<FakePart>> parts;
        for (int level : c.levels) {
            parts.push_back(Part(level + 1));
            mesh->AddMesh(level, parts.back(), nullptr);
        }
        EXPECT_EQ(Map(*mesh), c.map);
        EXPECT_EQ(mesh->BestMesh(), parts[c.map[15]].Get());
        EXPECT_EQ(mesh->ClosestLODValue(4), c.levels[c.map[4]]);
        EXPECT_EQ(mesh->VertexCountByLOD(4), c.levels[c.map[4]] + 3);
    }
}

TEST_F(LODMeshTest, DrawsTheClosestMemberAndNothingOutOfRange) {
    AutoPtr<ADrawContext> ctx(new ADrawContext(device));
    AutoPtr<LODMesh> mesh(new LODMesh());
    EXPECT_FALSE(mesh->Draw(*ctx, 3));
    AutoPtr<FakePart> low = Part(2, -1, 0), high = Part(20, 0, 5);
    mesh->AddMesh(3, low, nullptr);
    mesh->AddMesh(10, high, nullptr);
    for (int v = -1; v <= 16; ++v) mesh->Draw(*ctx, v);
    EXPECT_EQ(low->lods, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(high->lods, (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(mesh->PrimitiveCount(), 22);
    EXPECT_EQ(mesh->VertexCount(), 26);
    EXPECT_EQ(mesh->MeshCount(), 2);
    EXPECT_EQ(mesh->LODToIndex(10), 1);
    EXPECT_EQ(mesh->IndexToLOD(1), 10);
    for (int bad : {-1, 16, 1000}) {
        EXPECT_EQ(mesh->ClosestLODIndex(bad), -1);
        EXPECT_EQ(mesh->ClosestLODValue(bad), -1);
        EXPECT_EQ(mesh->MeshByLOD(bad), nullptr);
        EXPECT_EQ(mesh->VertexCountByLOD(bad), 0);
        EXPECT_EQ((*mesh)[bad], nullptr);
        EXPECT_EQ(mesh->IndexToLOD(bad), -1);
    }
    mesh->RemoveMesh(high);
    EXPECT_EQ(high->RefCount(), 1);
    EXPECT_EQ(Map(*mesh), std::vector<int>(16, 0));
    EXPECT_EQ(mesh->PrimitiveCount(), 2);
    EXPECT_EQ(mesh->ModelBox().mMax[0], 5.0f);  // the box is not shrunk
    mesh->Clear();
    EXPECT_EQ(low->RefCount(), 1);
    EXPECT_EQ(mesh->ArrayCount(), 0);
    EXPECT_EQ(mesh->BestMesh(), nullptr);
    EXPECT_EQ(mesh->PrimitiveType(), 0);
    EXPECT_FALSE(mesh->Draw(*ctx, 15));
    mesh->AddMesh(0, low, nullptr);  // an emptied mesh takes level 0 again
    EXPECT_EQ(mesh->MeshCount(), 1);
}

TEST_F(LODMeshTest, RefusedAdds) {
    AutoPtr<LODMesh> mesh(new LODMesh());
    std::vector<AutoPtr<FakePart>> parts;
    for (int v = 0; v < 16; ++v) parts.push_back(Part(1));
    RecordingErrors errors;
    mesh->AddMesh(0, parts[0], nullptr);
    mesh->AddMesh(0, parts[1], nullptr);
    EXPECT_EQ(errors.Count(L"lod exists, remove first"), 1);
    mesh->AddMesh(16, parts[1], nullptr);
    mesh->AddMesh(-1, parts[1], nullptr);
    mesh->AddMesh(5, nullptr, nullptr);
    EXPECT_EQ(mesh->ArrayCount(), 1);
    EXPECT_EQ(parts[1]->RefCount(), 1);
    for (int v = 1; v < 16; ++v) mesh->AddMesh(v, parts[v], nullptr);
    EXPECT_EQ(mesh->ArrayCount(), 16);
    AutoPtr<FakePart> extra = Part(1);
    mesh->AddMesh(7, extra, nullptr);  // the duplicate check comes first
    EXPECT_EQ(errors.Count(L"lod exists, remove first"), 2);
    EXPECT_EQ(errors.Count(L"attempt to add too many LODs"), 0);
    EXPECT_EQ(extra->RefCount(), 1);
    mesh->PrimitiveType(static_cast<EPrimitiveType>(2));
    EXPECT_EQ(errors.Count(L"The Primitive Type is not settable for an LODMesh."), 1);
    EXPECT_EQ(mesh->PrimitiveType(), 4);
    // The interface's conversion tries to set the type and must not report success.
    EXPECT_FALSE(mesh->ConvertPrimitiveType(static_cast<EPrimitiveType>(14)));
    EXPECT_EQ(mesh->PrimitiveType(), 4);
}

TEST_F(LODMeshTest, CopiesShareMembers) {
    AutoPtr<LODMesh> mesh(new LODMesh());
    AutoPtr<FakePart> only = Part(3);
    mesh->AddMesh(6, only, nullptr);
    AutoPtr<LODMesh> copy(mesh->Clone());
    EXPECT_EQ(Map(*copy), std::vector<int>(16, 0));
    EXPECT_EQ(copy->BestMesh(), only.Get());
    EXPECT_EQ(only->RefCount(), 3);
    EXPECT_EQ(copy->ClassName(), Intern(L"LODMesh"));
    copy.Reset();
    EXPECT_EQ(only->RefCount(), 2);
    // The gap of a removed member is reused by the next add.
    AutoPtr<FakePart> second = Part(1);
    mesh->AddMesh(2, second, nullptr);
    mesh->RemoveMesh(only);
    EXPECT_EQ(mesh->IndexToLOD(0), 2);
    EXPECT_EQ(mesh->LODToIndex(6), -1);
}

}  // namespace
}  // namespace devtest
