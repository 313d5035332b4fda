// Mesh partition: indexed pieces grown over shared vertices (coverage with
// winding, local indices, piece sizes, islands, multi-stream sources),
// non-indexed runs, and refused bad input from seeded generators.

#include <algorithm>
#include <random>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/geometry/MeshPartition.h"
#include "vrx/devices/geometry/VertexBufferBuilder.h"

namespace devtest {
namespace {

using Prim = std::vector<unsigned>;
using vec2f = vec2<float>;

// Rotated so the smallest vertex comes first: equal windings compare equal.
Prim Normalized(Prim p) {
    if (p.size() == 3) std::rotate(p.begin(), std::min_element(p.begin(), p.end()), p.end());
    return p;
}

// The source's primitives in source vertex numbers, strips with their winding.
std::vector<Prim> SourcePrimitives(const std::vector<uint32_t>& s, int type, int count) {
    std::vector<Prim> out;
    for (int i = 0; i < count; ++i) {
        switch (type) {
            case 2:
                out.push_back({s[2 * i], s[2 * i + 1]});
                break;
            case 3:
                out.push_back({s[i], s[i + 1]});
                break;
            case 4:
                out.push_back(Normalized({s[3 * i], s[3 * i + 1], s[3 * i + 2]}));
                break;
            case 5:
                out.push_back(
                    Normalized(i & 1 ? Prim{s[i], s[i + 2], s[i + 1]} : Prim{s[i], s[i + 1], s[i + 2]}));
                break;
        }
    }
    return out;
}

class MeshPartitionTest : public DeviceFixture {
protected:
    // Vertex v at (v, v mod 7, v): the z keeps the source number.
    AutoPtr<VertexBuffer> Vertices(int n) {
        std::vector<float> data(static_cast<size_t>(n) * 3);
        for (int v = 0; v < n; ++v) {
            data[v * 3] = static_cast<float>(v);
            data[v * 3 + 1] = static_cast<float>(v % 7);
            data[v * 3 + 2] = static_cast<float>(v);
        }
        return AutoPtr<VertexBuffer>(
            new VertexBuffer(format, n, 0, data.data(), 0, 3, kBufferStateSystem, device, false));
    }
    AutoPtr<AIndexBuffer> Indices(const std::vector<uint32_t>& v, int width = 1) {
        return AutoPtr<AIndexBuffer>(new AIndexBuffer(static_cast<int>(v.size()), width, false, v.data(), 0,
                                                      3, kBufferStateSystem, device, false));
    }
    // A w x h grid of quads as a triangle list.
    static std::vector<uint32_t> Grid(int w, int h, uint32_t base = 0) {
        std::vector<uint32_t> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t a = base + y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
                out.insert(out.end(), {a, b, c, c, b, d});
            }
        return out;
    }
    struct Pieces {
        std::vector<AutoPtr<AVertexBuffer>> vbs;
        std::vector<AutoPtr<AIndexBuffer>> ibs;
        bool ok = false;
    };
    Pieces Run(AVertexBuffer* vb, AIndexBuffer* ib, int count, int type, int split) {
        MeshPartition partition(vb, ib, count, static_cast<EPrimitiveType>(type), split);
        MeshPartition::VertexBufferList vbs;
        MeshPartition::IndexBufferList ibs;
        Pieces out;
        out.ok = partition.Partition(vbs, ibs);
        EXPECT_EQ(vbs.Count(), ibs.Count());
        for (int i = 0; i < vbs.Count(); ++i) {
            out.vbs.emplace_back(vbs[i]);
            out.ibs.emplace_back(ibs[i]);
        }
        return out;
    }
    // Every piece's primitives in source vertex numbers; checks that each
    // piece's indices address only its own vertices and its size.
    std::vector<Prim> Collect(const Pieces& pieces, int pieceType, int maxVertices) {
        std::vector<Prim> out;
        const int size = pieceType == 4 ? 3 : 2;
        for (size_t i = 0; i < pieces.vbs.size(); ++i) {
            AVertexBuffer* vb = pieces.vbs[i].Get();
            AIndexBuffer* ib = pieces.ibs[i].Get();
            if (!vb || !ib) {
                ADD_FAILURE() << "piece " << i << " has no buffers";
                continue;
            }
            EXPECT_LE(vb->VertexCount(), maxVertices);
            const float* v = vb->SysBuffer(0);
            const void* idx = ib->Map(1, 0, 0, kBufferStateTemporary);
            const bool sixteen = ib->ElementSizeBytes() == 2;
            for (int p = 0; idx && p + size <= ib->ElementCount(); p += size) {
                Prim prim;
                for (int k = 0; k < size; ++k) {
                    const unsigned local = IndexedTopology::At(idx, sixteen, p + k);
                    EXPECT_LT(local, static_cast<unsigned>(vb->VertexCount()));
                    if (local < static_cast<unsigned>(vb->VertexCount()))
                        prim.push_back(static_cast<unsigned>(v[local * 3 + 2]));
                }
                if (prim.size() == static_cast<size_t>(size)) out.push_back(Normalized(prim));
            }
            ib->UnMap(0, 0);
        }
        return out;
    }
    void ExpectCovers(std::vector<Prim> got, std::vector<Prim> expected) {
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
    }
    AutoPtr<VertexFormat> format = MakeFormat({{0, 2}});
};

TEST_F(MeshPartitionTest, IndexedPiecesCoverEveryPrimitiveOnceWithItsWinding) {
    const std::vector<uint32_t> grid = Grid(6, 5);
    std::vector<uint32_t> strip;
    for (uint32_t i = 0; i < 14; ++i) strip.push_back(i % 2 ? 7 + i / 2 : i / 2);  // a band of 12 triangles
    std::vector<uint32_t> lines;
    for (uint32_t i = 0; i + 1 < 42; ++i) lines.insert(lines.end(), {i, i + 1});
    struct Case {
        const std::vector<uint32_t>* indices;
        int type, vertices, pieceType;
    };
    const Case cases[] = {{&grid, 4, 42, 4}, {&strip, 5, 14, 4}, {&lines, 2, 42, 2}, {&lines, 3, 42, 2}};
    for (const Case& c : cases) {
        for (int width : {0, 1}) {
            for (int split : {0, 1, 2, 3, 4, 5, 6, 7, 16, 1000}) {
                AutoPtr<VertexBuffer> vb = Vertices(c.vertices);
                AutoPtr<AIndexBuffer> ib = Indices(*c.indices, width);
                const int count = IndexedTopology::PrimitiveCount(static_cast<EPrimitiveType>(c.type),
                                                                  static_cast<int>(c.indices->size()));
                MeshPartition probe(vb, ib, count, static_cast<EPrimitiveType>(c.type), split);
                EXPECT_EQ(probe.PrimitiveType(), c.pieceType);
                const int raised = probe.SplitCount();
                EXPECT_EQ(raised, std::max(split, c.pieceType == 4 ? 3 : 2));
                Pieces pieces = Run(vb, ib, count, c.type, split);
                SCOPED_TRACE(testing::Message()
                             << "type " << c.type << " width " << width << " split " << split);
                EXPECT_TRUE(pieces.ok);
                ExpectCovers(Collect(pieces, c.pieceType, raised + (c.pieceType == 4 ? 2 : 1)),
                             SourcePrimitives(*c.indices, c.type, count));
                EXPECT_FALSE(ib->IsMapped());
                if (split == 1000) {
                    EXPECT_EQ(pieces.vbs.size(), 1u);
                }
            }
        }
    }
}

TEST_F(MeshPartitionTest, SplitCountThreeGivesSingleTriangles) {
    AutoPtr<VertexBuffer> vb = Vertices(12);
    AutoPtr<AIndexBuffer> ib = Indices(Grid(3, 2));
    Pieces pieces = Run(vb, ib, 12, 4, 3);
    ASSERT_EQ(pieces.vbs.size(), 12u);
    for (auto& p : pieces.ibs) EXPECT_EQ(p->ElementCount(), 3);
}

TEST_F(MeshPartitionTest, IslandsBecomePieces) {
    std::vector<uint32_t> two = Grid(1, 1);              // vertices 0 to 3
    const std::vector<uint32_t> second = Grid(1, 1, 4);  // vertices 4 to 7
    std::vector<uint32_t> mixed = {two[0], two[1], two[2], second[0], second[1], second[2],
                                   two[3], two[4], two[5], second[3], second[4], second[5]};
    AutoPtr<VertexBuffer> vb = Vertices(8);
    AutoPtr<AIndexBuffer> ib = Indices(mixed);
    Pieces pieces = Run(vb, ib, 4, 4, 4);
    ASSERT_EQ(pieces.vbs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(pieces.vbs[i]->VertexCount(), 4);
        const float* v = pieces.vbs[i]->SysBuffer(0);
        std::vector<int> ids;
        for (int k = 0; k < 4; ++k) ids.push_back(static_cast<int>(v[k * 3 + 2]) / 4);
        EXPECT_EQ(ids, std::vector<int>(4, static_cast<int>(i))) << "piece " << i;
    }
}

TEST_F(MeshPartitionTest, MultiStreamPiecesCopyEveryStream) {
    AutoPtr<VertexFormat> multi = MakeFormat({{0, 2}, {2, 1}});
    multi->ToMultiStream();
    VertexBufferBuilder b(0, multi);
    for (int i = 0; i < 12; ++i) {
        b.AddPosition(static_cast<float>(i), 0, static_cast<float>(i));
        b.TexCoord2D(0, vec2f{static_cast<float>(100 + i), 1});
    }
    AutoPtr<AVertexBuffer> set(b.ToVertexBuffer(device, 0, 3, kBufferStateSystem, true));
    ASSERT_EQ(set->StreamCount(), 2);
    AutoPtr<AIndexBuffer> ib = Indices(Grid(3, 2));
    Pieces pieces = Run(set, ib, 12, 4, 4);
    ASSERT_GT(pieces.vbs.size(), 1u);
    for (auto& piece : pieces.vbs) {
        ASSERT_EQ(piece->StreamCount(), 2);
        for (int k = 0; k < piece->VertexCount(); ++k)
            EXPECT_EQ(piece->SysBuffer(1)[k * 2], 100.0f + piece->SysBuffer(0)[k * 3 + 2]);
    }
}

TEST_F(MeshPartitionTest, NonIndexedRuns) {
    struct Case {
        int type, vertices, split;
        std::vector<std::pair<int, int>> runs;  // first vertex, count
    };
    const Case cases[] = {
        {5, 10, 4, {{0, 4}, {2, 6}, {6, 4}}}, {4, 13, 7, {{0, 6}, {6, 6}, {12, 1}}},
        {2, 7, 3, {{0, 4}, {4, 3}}},          {3, 5, 2, {{0, 2}, {1, 3}, {3, 2}}},
        {4, 7, 0, {{0, 3}, {3, 3}, {6, 1}}},  // raised to one triangle
        {5, 4, 1, {{0, 3}, {1, 3}}},          {4, 0, 3, {}},
    };
    for (const Case& c : cases) {
        AutoPtr<VertexBuffer> vb = Vertices(c.vertices);
        Pieces pieces = Run(vb, nullptr, 0, c.type, c.split);
        EXPECT_TRUE(pieces.ok);
        ASSERT_EQ(pieces.vbs.size(), c.runs.size()) << "type " << c.type;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(pieces.ibs[i].Get(), nullptr);
            ASSERT_EQ(pieces.vbs[i]->VertexCount(), c.runs[i].second) << "type " << c.type << " run " << i;
            EXPECT_EQ(pieces.vbs[i]->SysBuffer(0)[2], static_cast<float>(c.runs[i].first));
        }
    }
}

TEST_F(MeshPartitionTest, BadInputIsRefused) {
    AutoPtr<VertexBuffer> vb = Vertices(4);
    AutoPtr<AIndexBuffer> bad = Indices({0, 1, 2, 2, 1, 4});
    AutoPtr<AIndexBuffer> good = Indices({0, 1, 2, 2, 1, 3});
    struct Case {
        AVertexBuffer* vb;
        AIndexBuffer* ib;
        int count;
        bool ok;
        size_t pieces;
    };
    const Case cases[] = {{vb, bad, 2, false, 0}, {vb, good, 3, false, 0}, {nullptr, good, 2, false, 0},
                          {vb, good, 0, true, 0}, {vb, good, -5, true, 0}, {vb, good, 1, true, 1}};
    for (const Case& c : cases) {
        Pieces pieces = Run(c.vb, c.ib, c.count, 4, 3);
        EXPECT_EQ(pieces.ok, c.ok) << c.count;
        EXPECT_EQ(pieces.vbs.size(), c.pieces) << c.count;
        EXPECT_FALSE(c.ib->IsMapped());
    }
}

// Seeded meshes of every topology, with some bad indices: a good mesh is
// covered exactly once, a bad one refused with nothing made.
TEST_F(MeshPartitionTest, SeededMeshes) {
    std::mt19937 rng(29);
    for (int round = 0; round < 60; ++round) {
        const int type = 2 + static_cast<int>(rng() % 4);
        const int vertices = 1 + static_cast<int>(rng() % 40);
        const int n = static_cast<int>(rng() % 60);
        const bool bad = rng() % 5 == 0 && n > 0;
        std::vector<uint32_t> indices(static_cast<size_t>(n));
        for (auto& i : indices) i = rng() % vertices;
        if (bad) indices[rng() % n] = vertices + rng() % 3;
        const int count = IndexedTopology::PrimitiveCount(static_cast<EPrimitiveType>(type), n);
        // A bad index at a position no primitive uses is harmless.
        const int used = count > 0 ? static_cast<int>(IndexedTopology::FirstPosition(
                                         static_cast<EPrimitiveType>(type), count - 1)) +
                                         IndexedTopology::Size(static_cast<EPrimitiveType>(type))
                                   : 0;
        const bool refused = std::any_of(indices.begin(), indices.begin() + used,
                                         [&](uint32_t i) { return i >= static_cast<uint32_t>(vertices); });
        const int split = static_cast<int>(rng() % 8);
        AutoPtr<VertexBuffer> vb = Vertices(vertices);
        AutoPtr<AIndexBuffer> ib = Indices(indices, static_cast<int>(rng() % 2));
        Pieces pieces = Run(vb, ib, count, type, split);
        SCOPED_TRACE(testing::Message() << "round " << round);
        EXPECT_EQ(pieces.ok, !refused);
        const int pieceType = type >= 4 ? 4 : 2;
        const int limit = std::max(split, pieceType == 4 ? 3 : 2) + (pieceType == 4 ? 2 : 1);
        if (refused) {
            EXPECT_TRUE(pieces.vbs.empty());
        } else {
            ExpectCovers(Collect(pieces, pieceType, limit), SourcePrimitives(indices, type, count));
        }
    }
}

}  // namespace
}  // namespace devtest
