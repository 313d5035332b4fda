// Mesh data: initialisation from buffers, channel slots, vertex cloning and
// the container's pairs.

#include "MeshTestSupport.h"
#include "vrx/devices/Resources/Mesh/MeshData.h"

namespace devtest {
namespace {

class MeshDataTest : public MeshFixture {};

TEST_F(MeshDataTest, InitializeCountsTrianglesAndRefusesBadInput) {
    AutoPtr<AVertexBuffer> vb = Positions(std::vector<float>(8 * 3, 0.0f));
    struct Case {
        std::vector<uint32_t> indices;
        int type;
        bool taken;
        int triangles, positions;
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5}, 5, true, 4, 12},
        {{0, 1, 2, 3, 4, 5, 6}, 4, true, 2, 7},
        {{0, 1}, 5, true, 0, 0},  // a strip too short for a triangle
        {{}, 5, true, 0, 0},
        {{0, 1, 2}, 2, false, 0, 0},  // line list
        {{0, 1, 8}, 4, false, 0, 0},  // index reaches the vertex count
    };
    for (const Case& c : cases) {
        AutoPtr<MeshData> data(new MeshData());
        AutoPtr<AIndexBuffer> ib = Indices(c.indices);
        data->Initialize(ib.Get(), vb.Get(), static_cast<EPrimitiveType>(c.type));
        EXPECT_EQ(data->mVertexBuffer != nullptr, c.taken) << c.indices.size();
        EXPECT_EQ(data->mNumTriangles, c.triangles) << c.indices.size();
        EXPECT_EQ(data->mNumIndices, c.positions) << c.indices.size();
        EXPECT_TRUE(Unmapped(ib.Get()));
    }
    AutoPtr<MeshData> data(new MeshData());
    data->Initialize(nullptr, vb.Get(), static_cast<EPrimitiveType>(4));
    EXPECT_EQ(data->mNumTriangles, 2);
    EXPECT_EQ(data->mNumIndices, 8);
    EXPECT_EQ(data->mNumVertices, 8);
    EXPECT_EQ(data->mPrimitiveType, 4);
}

TEST_F(MeshDataTest, ReferencesAreHeldAndReleased) {
    AutoPtr<AVertexBuffer> vb = Positions(std::vector<float>(3 * 3, 0.0f));
    AutoPtr<AIndexBuffer> ib = Indices({0, 1, 2});
    const int vbRefs = vb->RefCount(), ibRefs = ib->RefCount();
    {
        AutoPtr<MeshData> data(new MeshData());
        data->Initialize(ib.Get(), vb.Get(), static_cast<EPrimitiveType>(4));
        EXPECT_EQ(vb->RefCount(), vbRefs + 1);
        AutoPtr<MeshDataContainer> container(new MeshDataContainer());
        container->mPairs.Append(MeshDataContainer::MeshToDataPair(nullptr, data.Get()));
        EXPECT_EQ(data->RefCount(), 2);
        container->mPairs.RemoveAt(0);
        EXPECT_EQ(data->RefCount(), 1);
        container->mPairs.Append(MeshDataContainer::MeshToDataPair(nullptr, data.Get()));
        EXPECT_EQ(container->CurObjectCount(), 0);
        EXPECT_EQ(container->ClassName(), Intern(L"MeshDataContainer"));
    }
    EXPECT_EQ(vb->RefCount(), vbRefs);
    EXPECT_EQ(ib->RefCount(), ibRefs);
}

TEST_F(MeshDataTest, UnknownChannelNamesAreRefused) {
    AutoPtr<MeshData> data(new MeshData());
    EXPECT_EQ(data->GetChannel(Intern(L"NoSuchChannel")), nullptr);
    EXPECT_EQ(data->GetChannel(nullptr), nullptr);
    EXPECT_FALSE(data->BuildChannel(Intern(L"NoSuchChannel")));
}

TEST_F(MeshDataTest, CloneVerticesDuplicatesChosenVertices) {
    AVertexFormat* f = Format({{0, 2}});
    std::vector<float> xyz;
    for (int i = 0; i < 6; ++i) xyz.insert(xyz.end(), {float(i), float(10 * i), 0});
    AutoPtr<AVertexBuffer> src = Vertices(f, 6, xyz);

    // Fewer vertices in the destination: nothing happens.
    AutoPtr<AVertexBuffer> small = Vertices(f, 4, {});
    MeshData::CloneVertices(src.Get(), small.Get(), nullptr);
    EXPECT_EQ(Floats(small.Get()), std::vector<float>(12, 0.0f));

    // Same format object: block copy, then the extra vertices 5, 0, 5; an
    // entry outside the source is skipped.
    AutoPtr<AVertexBuffer> dst = Vertices(f, 10, {});
    const int index[] = {5, 0, 5, 99};
    MeshData::CloneVertices(src.Get(), dst.Get(), index);
    const std::vector<float> got = Floats(dst.Get());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i * 3 + 1], 10.0f * i);
    EXPECT_EQ(got[6 * 3], 5.0f);
    EXPECT_EQ(got[7 * 3], 0.0f);
    EXPECT_EQ(got[8 * 3], 5.0f);
    EXPECT_EQ(got[9 * 3 + 1], 0.0f);
    EXPECT_TRUE(Unmapped(src.Get()) && Unmapped(dst.Get()));

    // Field by field: float2 into float3 writes a zero third component, a
    // field the source lacks becomes zero.
    AVertexFormat* two = Format({{0, 2}, {2, 1}});
    AVertexFormat* three = Format({{0, 2}, {2, 2}, {1, 2}});
    AutoPtr<AVertexBuffer> uvSrc = Vertices(two, 2, {1, 2, 3, 7, 8, 4, 5, 6, 9, 10});
    AutoPtr<AVertexBuffer> wide = Vertices(three, 3, std::vector<float>(27, 5.0f));
    const int one[] = {1};
    MeshData::CloneVertices(uvSrc.Get(), wide.Get(), one);
    EXPECT_EQ(Field(wide.Get(), 2, 0), (std::vector<float>{7, 8, 0}));
    EXPECT_EQ(Field(wide.Get(), 2, 2), (std::vector<float>{9, 10, 0}));
    EXPECT_EQ(Field(wide.Get(), 0, 2), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(Field(wide.Get(), 1, 1), (std::vector<float>{0, 0, 0}));
}

}  // namespace
}  // namespace devtest
