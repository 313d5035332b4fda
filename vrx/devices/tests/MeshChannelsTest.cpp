// Derived mesh channels: vertex faces, vertex IDs, edge match, polygon
// edges, seam and polygon IDs, perimeters and vertex-ID polygon edges.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "MeshTestSupport.h"
#include "vrx/devices/Resources/Mesh/MeshDualVerticesChannel.h"
#include "vrx/devices/Resources/Mesh/MeshEdgeMatchChannel.h"
#include "vrx/devices/Resources/Mesh/MeshPolygonEdgeChannel.h"
#include "vrx/devices/Resources/Mesh/MeshPolygonIDChannel.h"
#include "vrx/devices/Resources/Mesh/MeshPolygonPerimeterChannel.h"
#include "vrx/devices/Resources/Mesh/MeshVertexFaceChannel.h"
#include "vrx/devices/Resources/Mesh/MeshVertexIDChannel.h"
#include "vrx/devices/Resources/Mesh/MeshVertexIDPolygonChannel.h"

namespace devtest {
namespace {

class MeshChannelsTest : public MeshFixture {
protected:
    // Mesh data over positions and triangle-list indices, bindings at
    // tolerance 0.
    AutoPtr<MeshData> Mesh(const std::vector<float>& xyz, const std::vector<uint32_t>& indices, int type = 4) {
        vb = Positions(xyz);
        ib = Indices(indices);
        AutoPtr<MeshData> data(new MeshData());
        data->Initialize(ib.Get(), vb.Get(), static_cast<EPrimitiveType>(type));
        data->InitializeBindings(0.0f);
        return data;
    }
    // A quad (0,1,2),(2,1,3) sharing edge 1-2.
    AutoPtr<MeshData> Pair() { return Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3}); }
    template <class T>
    static std::string Dump(const T& channel) {
        char* text = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&text, &size);
        channel.DebugOutput(f);
        std::fclose(f);
        std::string s(text, size);
        std::free(text);
        return s;
    }
    static std::vector<int> Matches(MeshEdgeMatchChannel* m) { return std::vector<int>(m->mMatch, m->mMatch + m->mNumEdges); }
    AutoPtr<AVertexBuffer> vb;
    AutoPtr<AIndexBuffer> ib;
};

TEST_F(MeshChannelsTest, VertexFaceListsAndCorners) {
    AutoPtr<MeshData> data = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5},
                                  {0, 1, 2, 2, 1, 3, 5, 5, 7, 0, 0, 0, 6, 6, 6});
    ASSERT_TRUE(data->BuildChannel(Intern(L"MeshVertexFaceChannel")));
    auto* vf = data->Channel<MeshVertexFaceChannel>();
    ASSERT_NE(vf, nullptr);
    EXPECT_EQ(vf->ClassName(), Intern(L"MeshVertexFaceChannel"));
    EXPECT_NE(vf->GetInterface(Intern(L"ADerivedMeshChannel")), nullptr);
    EXPECT_NE(vf->GetInterface(Intern(L"AMeshChannel")), nullptr);
    EXPECT_EQ(vf->CurObjectCount(), 1);
    // Vertex 5 lists triangle 2 twice; its corners are 0 then 1.
    ASSERT_EQ(vf->End(5) - vf->Begin(5), 2);
    FaceWrapper faces(data.Get());
    EXPECT_EQ(vf->GetCorner(faces, vf->Begin(5), 5), 0);
    EXPECT_EQ(vf->GetCorner(faces, vf->Begin(5) + 1, 5), 1);
    EXPECT_EQ(vf->GetCorner(faces, vf->Begin(5), 2), -1);  // another vertex's list
    // Two triangles sharing an edge in opposite directions match by index.
    EXPECT_EQ(vf->SimpleEdgeMatch(faces, 1), 3);
    EXPECT_EQ(vf->SimpleEdgeMatch(faces, 0), -1);
    // Triangle 4 is (6,6,6): corner 0 of vertex 6's first entry.
    const int p = vf->Begin(6);
    EXPECT_EQ(vf->GetPreviousEdge(faces, p, 6), 14);
    EXPECT_EQ(vf->GetNextEdge(faces, p, 6), 12);
    EXPECT_EQ(vf->ChannelSize(), 24 + 4 * 9 + 12 * 5);
    faces.UnMap();
    EXPECT_TRUE(Unmapped(ib.Get()));
    // Building twice builds once.
    EXPECT_TRUE(data->BuildChannel(Intern(L"MeshVertexFaceChannel")));
    EXPECT_EQ(data->Channel<MeshVertexFaceChannel>(), vf);

    // Without index buffer: zero offsets, every vertex without faces.
    AutoPtr<MeshData> bare(new MeshData());
    bare->Initialize(nullptr, vb.Get(), static_cast<EPrimitiveType>(4));
    ASSERT_TRUE(bare->BuildChannel(Intern(L"MeshVertexFaceChannel")));
    const std::string dump = Dump(*bare->Channel<MeshVertexFaceChannel>());
    EXPECT_NE(dump.find("    Vertex 0007: No faces.\n"), std::string::npos);
    // A strip builds no list channel.
    AutoPtr<MeshData> strip = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, 5);
    EXPECT_FALSE(strip->BuildChannel(Intern(L"MeshVertexFaceChannel")));
    EXPECT_EQ(strip->GetChannel(Intern(L"MeshVertexFaceChannel")), nullptr);
}

TEST_F(MeshChannelsTest, VertexIDsNumberPositionGroups) {
    // Vertices 1 and 4 share a position.
    AutoPtr<MeshData> data = Mesh({0, 0, 0, 1, 1, 1, 2, 0, 0, 3, 0, 0, 1, 1, 1, 5, 0, 0}, {0, 1, 2, 3, 4, 5});
    ASSERT_TRUE(data->BuildChannel(Intern(L"MeshVertexIDChannel")));
    auto* ids = data->Channel<MeshVertexIDChannel>();
    EXPECT_EQ(ids->mNumIDs, 5);
    const int want[] = {0, 1, 2, 3, 1, 4};
    for (int v = 0; v < 6; ++v) EXPECT_EQ(ids->VertexID(v), want[v]);
    EXPECT_EQ(ids->VertexID(6), -1);
    // A group whose lowest member follows an unbound vertex: 0 alone, then
    // 1 and 3 together, 2 alone.
    AutoPtr<MeshData> later = Mesh({9, 9, 9, 1, 1, 1, 2, 2, 2, 1, 1, 1}, {0, 1, 2, 1, 2, 3});
    ASSERT_TRUE(later->BuildChannel(Intern(L"MeshVertexIDChannel")));
    auto* l = later->Channel<MeshVertexIDChannel>();
    EXPECT_EQ(std::vector<int>({l->VertexID(0), l->VertexID(1), l->VertexID(2), l->VertexID(3)}),
              (std::vector<int>{0, 1, 2, 1}));
    // Nothing bound: no array, every vertex its own ID.
    AutoPtr<MeshData> apart = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    ASSERT_TRUE(apart->BuildChannel(Intern(L"MeshVertexIDChannel")));
    EXPECT_EQ(apart->Channel<MeshVertexIDChannel>()->mIDs, nullptr);
    EXPECT_EQ(apart->Channel<MeshVertexIDChannel>()->VertexID(2), 2);
    EXPECT_NE(Dump(*apart->Channel<MeshVertexIDChannel>()).find("  Array is NULL.\n"), std::string::npos);
    // Without bindings the construction fails.
    AutoPtr<MeshData> unbound(new MeshData());
    unbound->Initialize(nullptr, vb.Get(), static_cast<EPrimitiveType>(4));
    EXPECT_FALSE(unbound->BuildChannel(Intern(L"MeshVertexIDChannel")));
}

TEST_F(MeshChannelsTest, EdgeMatchPairsTwinsAndCrossesSeams) {
    AutoPtr<MeshData> data = Pair();
    ASSERT_TRUE(data->BuildChannel(Intern(L"MeshEdgeMatchChannel")));
    auto* m = data->Channel<MeshEdgeMatchChannel>();
    EXPECT_NE(data->Channel<MeshVertexFaceChannel>(), nullptr);  // built as a dependency
    EXPECT_EQ(Matches(m), (std::vector<int>{-1, 3, -1, 1, -1, -1}));
    EXPECT_EQ(m->mNumUniqueEdges, 5);
    EXPECT_NE(Dump(*m).find("    Face 0000: (----,-) (0001,0) (----,-) \n"), std::string::npos);
    FaceWrapper faces(data.Get());
    EXPECT_FALSE(m->HasSeam(1, faces));
    EXPECT_TRUE(m->HasSeam(0, faces));

    // The quad split along a texture seam: (0,1,2) and (4,3,5), 2~4, 1~3.
    AutoPtr<MeshData> seam = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 4, 3, 5});
    ASSERT_TRUE(seam->BuildChannel(Intern(L"MeshEdgeMatchChannel")));
    auto* s = seam->Channel<MeshEdgeMatchChannel>();
    EXPECT_EQ(s->Twin(1), 3);
    EXPECT_EQ(s->Twin(3), 1);
    FaceWrapper seamFaces(seam.Get());
    EXPECT_TRUE(s->HasSeam(1, seamFaces));

    // Inconsistent winding does not match; a single triangle has three
    // borders and a fan of one.
    AutoPtr<MeshData> flipped = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 1, 2, 3});
    ASSERT_TRUE(flipped->BuildChannel(Intern(L"MeshEdgeMatchChannel")));
    EXPECT_EQ(flipped->Channel<MeshEdgeMatchChannel>()->Twin(1), -1);
    AutoPtr<MeshData> one = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    ASSERT_TRUE(one->BuildChannel(Intern(L"MeshEdgeMatchChannel")));
    IntTable in, out;
    EXPECT_EQ(one->Channel<MeshEdgeMatchChannel>()->GetEdgesAroundVertex(0, 0, in, out), 1);
    EXPECT_EQ(one->Channel<MeshEdgeMatchChannel>()->mNumUniqueEdges, 3);
}

// A fan of six triangles around vertex 0, closed or open.
std::vector<uint32_t> Fan(bool closed) {
    std::vector<uint32_t> idx;
    for (uint32_t k = 0; k < 6; ++k) {
        if (!closed && k == 5) break;
        idx.insert(idx.end(), {0, 1 + k, 1 + (k + 1) % 6});
    }
    return idx;
}
std::vector<float> Hexagon() {
    std::vector<float> xyz = {0, 0, 0};
    for (int k = 0; k < 6; ++k) xyz.insert(xyz.end(), {std::cos(k * 1.0471976f), std::sin(k * 1.0471976f), 0});
    return xyz;
}

TEST_F(MeshChannelsTest, FanWalksAroundInteriorAndBorderVertices) {
    AutoPtr<MeshData> closed = Mesh(Hexagon(), Fan(true));
    ASSERT_TRUE(closed->BuildChannel(Intern(L"MeshEdgeMatchChannel")));
    auto* m = closed->Channel<MeshEdgeMatchChannel>();
    IntTable in, out;
    ASSERT_EQ(m->GetEdgesAroundVertex(2, 0, in, out), 6);
    EXPECT_EQ(in[0], 3 * 2 + 2);  // starts at the queried triangle
    for (int k = 0; k < 6; ++k) EXPECT_EQ(out[k], in[k] - 2) << k;  // edge leaving corner 0
    AutoPtr<MeshData> open = Mesh(Hexagon(), Fan(false));
    ASSERT_TRUE(open->BuildChannel(Intern(L"MeshEdgeMatchChannel")));
    auto* o = open->Channel<MeshEdgeMatchChannel>();
    ASSERT_EQ(o->GetEdgesAroundVertex(2, 0, in, out), 5);
    EXPECT_EQ(o->Twin(in[0]), -1);   // from border ...
    EXPECT_EQ(o->Twin(out[4]), -1);  // ... to border
}

TEST_F(MeshChannelsTest, PolygonEdgeFlags) {
    AutoPtr<MeshData> data = Pair();
    ASSERT_TRUE(data->BuildChannel(Intern(L"MeshEdgeMatchChannel")));
    ASSERT_TRUE(data->BuildChannel(Intern(L"MeshPolygonEdgeChannel")));
    auto* pe = data->Channel<MeshPolygonEdgeChannel>();
    auto* m = data->Channel<MeshEdgeMatchChannel>();
    EXPECT_EQ(pe->NumEdges(), 6);
    EXPECT_TRUE(pe->HasPersistentData());
    EXPECT_EQ(pe->ChannelSize(), 40);
    pe->Set(4, true);
    EXPECT_EQ(pe->mFlags.Length(), 0);
    pe->Set(1, false);
    EXPECT_EQ(pe->mFlags.Length(), 6);
    EXPECT_TRUE(pe->DoubleCheck(1, m));  // the twin's bit is still set
    pe->Set(3, false);
    EXPECT_FALSE(pe->DoubleCheck(1, m));
    pe->Set(0, false);
    EXPECT_TRUE(pe->DoubleCheck(0, m));  // a border edge always counts
    EXPECT_FALSE(pe->DoubleCheck(0, nullptr));
    pe->Set(99, false);  // ignored
    EXPECT_TRUE(pe->MakeSeamsPolygonEdges(m, ib.Get()));
    EXPECT_TRUE(pe->Flag(0));
    EXPECT_FALSE(pe->Flag(1));
    EXPECT_TRUE(Unmapped(ib.Get()));
    pe->NumEdges(6);
    EXPECT_EQ(pe->mFlags.Length(), 6);
    pe->NumEdges(0);
    EXPECT_EQ(pe->mFlags.Length(), 0);
    EXPECT_FALSE(pe->MakeSeamsPolygonEdges(m, ib.Get()));  // empty flags
}

TEST_F(MeshChannelsTest, SeamAndPolygonIDs) {
    AutoPtr<MeshData> data = Pair();
    const wchar_t* names[] = {L"MeshEdgeMatchChannel", L"MeshPolygonEdgeChannel", L"MeshPolygonEdgeSeamIDChannel",
                              L"MeshPolygonIDChannel"};
    for (const wchar_t* n : names) ASSERT_TRUE(data->BuildChannel(Intern(n))) << n;
    auto* seams = data->Channel<MeshPolygonEdgeSeamIDChannel>();
    EXPECT_EQ(std::vector<int>(seams->mIDs, seams->mIDs + 6), (std::vector<int>{0, 1, 2, 1, 3, 4}));
    EXPECT_EQ(seams->mNumUniquePolygonEdges, 5);
    auto* polygons = data->Channel<MeshPolygonIDChannel>();
    EXPECT_EQ(polygons->mIDs, nullptr);
    EXPECT_EQ(polygons->mNumPolygons, 2);
    EXPECT_EQ(polygons->PolygonID(1), 1);

    // Marking the shared edge a diagonal on both sides: one polygon, no IDs
    // for the diagonal; the derived channels are dropped and rebuilt.
    AutoPtr<MeshPolygonEdgeChannel> flags(new MeshPolygonEdgeChannel());
    flags->NumEdges(6);
    flags->Set(1, false);
    flags->Set(3, false);
    data->PolygonEdge(flags.Get());
    EXPECT_EQ(data->GetChannel(Intern(L"MeshPolygonIDChannel")), nullptr);
    EXPECT_NE(data->GetChannel(Intern(L"MeshEdgeMatchChannel")), nullptr);
    ASSERT_TRUE(data->BuildChannel(Intern(L"MeshPolygonEdgeSeamIDChannel")));
    ASSERT_TRUE(data->BuildChannel(Intern(L"MeshPolygonIDChannel")));
    seams = data->Channel<MeshPolygonEdgeSeamIDChannel>();
    EXPECT_EQ(seams->mIDs[1], -1);
    EXPECT_EQ(seams->mIDs[3], -1);
    polygons = data->Channel<MeshPolygonIDChannel>();
    EXPECT_EQ(polygons->mNumPolygons, 1);
    EXPECT_EQ(polygons->PolygonID(1), 0);

    // A seam on the diagonal keeps two polygons.
    AutoPtr<MeshData> seam = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 4, 3, 5});
    ASSERT_TRUE(seam->BuildChannel(Intern(L"MeshVertexFaceChannel")));
    AutoPtr<MeshPolygonEdgeChannel> diag(new MeshPolygonEdgeChannel());
    diag->NumEdges(6);
    diag->Set(1, false);
    diag->Set(3, false);
    seam->PolygonEdge(diag.Get());
    ASSERT_TRUE(seam->BuildChannel(Intern(L"MeshPolygonIDChannel")));
    EXPECT_EQ(seam->Channel<MeshPolygonIDChannel>()->mNumPolygons, 2);
    // Missing dependencies fail.
    AutoPtr<MeshData> bare = Pair();
    EXPECT_FALSE(bare->BuildChannel(Intern(L"MeshPolygonEdgeSeamIDChannel")));
}

TEST_F(MeshChannelsTest, SetChannelReplacesSlotsByClassName) {
    AutoPtr<MeshData> data = Pair();
    AutoPtr<MeshVertexIDChannel> ids(new MeshVertexIDChannel());
    data->SetChannel(ids.Get());
    EXPECT_EQ(data->GetChannel(Intern(L"MeshVertexIDChannel")), ids.Get());
    EXPECT_EQ(ids->RefCount(), 2);
    AutoPtr<MeshVertexIDChannel> other(new MeshVertexIDChannel());
    data->SetChannel(other.Get());
    EXPECT_EQ(ids->RefCount(), 1);
    AutoPtr<MeshDualVerticesChannel> dual(new MeshDualVerticesChannel());
    data->SetChannel(dual.Get());  // not settable
    EXPECT_EQ(data->GetChannel(Intern(L"MeshDualVerticesChannel")), nullptr);
    EXPECT_EQ(dual->RefCount(), 1);
    // New polygon edges drop the four channels derived from them only.
    ASSERT_TRUE(data->BuildChannel(Intern(L"MeshEdgeMatchChannel")));
    ASSERT_TRUE(data->BuildChannel(Intern(L"MeshPolygonEdgeChannel")));
    ASSERT_TRUE(data->BuildChannel(Intern(L"MeshPolygonIDChannel")));
    ASSERT_TRUE(data->BuildChannel(Intern(L"MeshPolygonEdgeSeamIDChannel")));
    data->PolygonEdge(nullptr);
    EXPECT_EQ(data->GetChannel(Intern(L"MeshPolygonIDChannel")), nullptr);
    EXPECT_EQ(data->GetChannel(Intern(L"MeshPolygonEdgeSeamIDChannel")), nullptr);
    EXPECT_EQ(data->GetChannel(Intern(L"MeshVertexIDChannel")), other.Get());
    EXPECT_NE(data->GetChannel(Intern(L"MeshVertexFaceChannel")), nullptr);
}

TEST_F(MeshChannelsTest, PerimetersWalkPolygonOutlines) {
    // A quad (0,1,2),(0,2,3) with the diagonal 2-0 / 0-2 unmarked.
    AutoPtr<MeshData> data = Mesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3});
    ASSERT_TRUE(data->BuildChannel(Intern(L"MeshEdgeMatchChannel")));
    AutoPtr<MeshPolygonEdgeChannel> flags(new MeshPolygonEdgeChannel());
    flags->NumEdges(6);
    flags->Set(2, false);
    flags->Set(3, false);
    data->PolygonEdge(flags.Get());
    ASSERT_TRUE(data->BuildChannel(Intern(L"MeshPolygonIDChannel")));
    ASSERT_TRUE(data->BuildChannel(Intern(L"MeshPolygonPerimeterChannel")));
    auto* p = data->Channel<MeshPolygonPerimeterChannel>();
    ASSERT_EQ(p->mNumPolygons, 1);
    EXPECT_EQ(std::vector<int>(p->mEntries, p->mEntries + 4), (std::vector<int>{0, 1, 4, 5}));
    EXPECT_EQ(p->ChannelSize(), 44 + 4 * (1 + 4));
    EXPECT_NE(Dump(*p).find("    Polygon 0000: 0000, 0001, 0004, 0005\n"), std::string::npos);

    // Empty flags: every triangle its own polygon.
    AutoPtr<MeshData> plain = Mesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3});
    for (const wchar_t* n : {L"MeshEdgeMatchChannel", L"MeshPolygonEdgeChannel", L"MeshPolygonIDChannel",
                             L"MeshPolygonPerimeterChannel"})
        ASSERT_TRUE(plain->BuildChannel(Intern(n))) << n;
    auto* q = plain->Channel<MeshPolygonPerimeterChannel>();
    EXPECT_EQ(std::vector<int>(q->mEntries, q->mEntries + 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // Triangle 0's corner-0 and corner-2 edges are diagonals shared with
    // triangles 1 and 2: its walk starts at its corner-1 edge.
    AutoPtr<MeshData> single =
        Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, -1, 0, -1, 1, 0}, {0, 1, 2, 1, 0, 3, 0, 2, 4});
    ASSERT_TRUE(single->BuildChannel(Intern(L"MeshEdgeMatchChannel")));
    AutoPtr<MeshPolygonEdgeChannel> only(new MeshPolygonEdgeChannel());
    only->NumEdges(9);
    for (int e : {0, 3, 2, 6}) only->Set(e, false);
    single->PolygonEdge(only.Get());
    ASSERT_TRUE(single->BuildChannel(Intern(L"MeshPolygonIDChannel")));
    ASSERT_EQ(single->Channel<MeshPolygonIDChannel>()->mNumPolygons, 1);
    ASSERT_TRUE(single->BuildChannel(Intern(L"MeshPolygonPerimeterChannel")));
    auto* walk = single->Channel<MeshPolygonPerimeterChannel>();
    EXPECT_EQ(walk->mEntries[0], 1);
    EXPECT_EQ(walk->mOffsets[1], 5);  // the outline of the three triangles
    // Without the polygon-ID channel: false, and the dump says so.
    AutoPtr<MeshPolygonPerimeterChannel> lone(new MeshPolygonPerimeterChannel());
    AutoPtr<MeshData> none = Pair();
    EXPECT_FALSE(lone->ConstructData(none.Get()));
    EXPECT_NE(Dump(*lone).find("  Contains no data.  Invalid or fully triangulated mesh.\n"), std::string::npos);
}

TEST_F(MeshChannelsTest, VertexIDPolygonEdgeLists) {
    AutoPtr<MeshData> one = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    for (const wchar_t* n : {L"MeshEdgeMatchChannel", L"MeshPolygonEdgeChannel", L"MeshVertexIDChannel",
                             L"MeshVertexIDPolygonChannel"})
        ASSERT_TRUE(one->BuildChannel(Intern(n))) << n;
    auto* c = one->Channel<MeshVertexIDPolygonChannel>();
    ASSERT_EQ(c->mOffsets[1] - c->mOffsets[0], 2);
    EXPECT_EQ(c->mEntries[0], 2);
    EXPECT_EQ(c->mEntries[1], 0);
    EXPECT_TRUE(c->mEndBorder.Bit(1));
    EXPECT_NE(Dump(*c).find("    VertexID 0000: Edges 0002 0000 [EndBorder] \n"), std::string::npos);

    // A closed fan whose queried incoming edge is a diagonal starts at the
    // first polygon edge in fan order and lists six edges otherwise.
    AutoPtr<MeshData> fan = Mesh(Hexagon(), Fan(true));
    for (const wchar_t* n : {L"MeshEdgeMatchChannel", L"MeshVertexIDChannel"})
        ASSERT_TRUE(fan->BuildChannel(Intern(n))) << n;
    AutoPtr<MeshPolygonEdgeChannel> flags(new MeshPolygonEdgeChannel());
    flags->NumEdges(18);
    flags->Set(2, false);   // incoming edge of triangle 0 at vertex 0
    flags->Set(3, false);   // and its twin
    fan->PolygonEdge(flags.Get());
    ASSERT_TRUE(fan->BuildChannel(Intern(L"MeshVertexIDPolygonChannel")));
    auto* f = fan->Channel<MeshVertexIDPolygonChannel>();
    ASSERT_EQ(f->mOffsets[1] - f->mOffsets[0], 5);
    EXPECT_NE(f->mEntries[0], 2);
    for (int k = f->mOffsets[0]; k < f->mOffsets[1]; ++k) EXPECT_FALSE(f->mEndBorder.Bit(k));

    // Two vertices bound across a seam give one list.
    AutoPtr<MeshData> seam = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 4, 3, 5});
    for (const wchar_t* n : {L"MeshEdgeMatchChannel", L"MeshPolygonEdgeChannel", L"MeshVertexIDChannel",
                             L"MeshVertexIDPolygonChannel"})
        ASSERT_TRUE(seam->BuildChannel(Intern(n))) << n;
    auto* s = seam->Channel<MeshVertexIDPolygonChannel>();
    const int id = seam->Channel<MeshVertexIDChannel>()->VertexID(1);
    EXPECT_EQ(id, seam->Channel<MeshVertexIDChannel>()->VertexID(3));
    // Vertex 1 is on the border of the quad: incoming, shared edge once, outgoing.
    EXPECT_EQ(s->mOffsets[id + 1] - s->mOffsets[id], 3);
    EXPECT_EQ(s->mNumVertexIDs, 4);
}

}  // namespace
}  // namespace devtest
