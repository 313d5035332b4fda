// Vertex-to-primitive incidence of indexed meshes: the sets of every
// topology, ranges, and refused builds on bad indices and ranges.

#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/geometry/MeshAdjTris.h"

namespace devtest {
namespace {

using Sets = std::vector<std::vector<int>>;

class MeshAdjTrisTest : public DeviceFixture {
protected:
    AutoPtr<VertexBuffer> Vertices(int n) {
        std::vector<float> data(static_cast<size_t>(n) * 3, 0.0f);
        return AutoPtr<VertexBuffer>(
            new VertexBuffer(format, n, 0, data.data(), 0, 3, kBufferStateSystem, device, false));
    }
    AutoPtr<AIndexBuffer> Indices(const std::vector<uint32_t>& v, int width = 1) {
        return AutoPtr<AIndexBuffer>(new AIndexBuffer(static_cast<int>(v.size()), width, false, v.data(), 0,
                                                      3, kBufferStateSystem, device, false));
    }
    static Sets Read(const MeshAdjTris& adj, int vertices) {
        Sets out(static_cast<size_t>(vertices));
        for (int v = 0; v < vertices; ++v) out[v].assign(adj.Set(v), adj.Set(v) + adj.SetSize(v));
        return out;
    }
    AutoPtr<VertexFormat> format = MakeFormat({{0, 2}});
};

TEST_F(MeshAdjTrisTest, SetsPerTopologyAndWidth) {
    struct Case {
        int type;
        std::vector<uint32_t> indices;
        int vertices;
        Sets expected;
    };
    const Case cases[] = {
        {4, {0, 1, 2, 2, 1, 3}, 4, {{0}, {0, 1}, {0, 1}, {1}}},
        {5, {0, 1, 2, 3, 4}, 5, {{0}, {0, 1}, {0, 1, 2}, {1, 2}, {2}}},
        {2, {0, 1, 1, 2, 3}, 4, {{0}, {0, 1}, {1}, {}}},  // odd count: last index ignored
        {3, {3, 0, 1}, 4, {{0, 1}, {1}, {}, {0}}},
        {4, {0, 0, 1}, 3, {{0, 0}, {0}, {}}},  // a vertex used twice is listed twice
        {1, {0, 1, 2}, 3, {{}, {}, {}}},       // not a line or triangle type
        {6, {0, 1, 2}, 3, {{}, {}, {}}},
        {4, {}, 2, {{}, {}}},
    };
    for (const Case& c : cases) {
        for (int width : {0, 1}) {
            AutoPtr<VertexBuffer> vb = Vertices(c.vertices);
            AutoPtr<AIndexBuffer> ib = Indices(c.indices, width);
            MeshAdjTris adj(vb, ib, static_cast<EPrimitiveType>(c.type));
            EXPECT_TRUE(adj.Valid());
            EXPECT_EQ(Read(adj, c.vertices), c.expected) << "type " << c.type << " width " << width;
            EXPECT_EQ(adj.NumBytesUsed(), 4 * c.vertices + 4 * adj.Sets().Members().Count() + 40);
            EXPECT_FALSE(ib->IsMapped());
        }
    }
}

TEST_F(MeshAdjTrisTest, RangeOfPositions) {
    AutoPtr<VertexBuffer> vb = Vertices(5);
    AutoPtr<AIndexBuffer> ib = Indices({4, 4, 4, 0, 1, 2, 2, 1, 3});
    MeshAdjTris adj(vb, ib, static_cast<EPrimitiveType>(4), 3, 6);
    EXPECT_EQ(Read(adj, 5), (Sets{{0}, {0, 1}, {0, 1}, {1}, {}}));
    MeshAdjTris whole(vb, ib, static_cast<EPrimitiveType>(4), 3, 0);  // count 0: the buffer's count
    EXPECT_EQ(whole.ElementCount(), 9);
    EXPECT_FALSE(whole.Valid());  // 3 + 9 positions leave the buffer
}

TEST_F(MeshAdjTrisTest, BadIndicesAndRangesAreRefused) {
    AutoPtr<VertexBuffer> vb = Vertices(3);
    AutoPtr<AIndexBuffer> bad = Indices({0, 1, 3});
    AutoPtr<AIndexBuffer> good = Indices({0, 1, 2, 7});  // the 7 is past the last triangle
    struct Case {
        AIndexBuffer* ib;
        int start, count;
        bool valid;
    };
    const Case cases[] = {{bad, 0, 0, false},  {good, 0, 0, true},   {good, -1, 3, false},
                          {good, 2, 3, false}, {good, 0, -3, false}, {good, 1, 3, false}};
    for (const Case& c : cases) {
        MeshAdjTris adj(vb, c.ib, static_cast<EPrimitiveType>(4), c.start, c.count);
        EXPECT_EQ(adj.Valid(), c.valid) << c.start << " " << c.count;
        if (!c.valid) {
            EXPECT_EQ(Read(adj, 3), (Sets{{}, {}, {}}));
        }
        EXPECT_FALSE(c.ib->IsMapped());
    }
    MeshAdjTris noIndices(vb, nullptr, static_cast<EPrimitiveType>(4));
    EXPECT_FALSE(noIndices.Valid());
    MeshAdjTris noVertices(nullptr, good, static_cast<EPrimitiveType>(4));
    EXPECT_FALSE(noVertices.Valid());
    EXPECT_EQ(noVertices.Sets().SetCount(), 0);
}

}  // namespace
}  // namespace devtest
