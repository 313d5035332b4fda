// 3D shells: the drawing frame and the unlit face phase, the face walk and
// its per-phase policies, allocation-free small shells and the release of
// every reference when an action throws.
#include "Std3DTestSupport.h"

#include "Std2DTestSupport.h"
#include "../src/standard/PV_Face_Walk.h"

#include <string>

using namespace std3dtest;

namespace {

// A face of corners in a row: corner k at (10 + 10 (k / 2), 20 + 20 (k % 2)),
// scaled by its w (z = w in the perspective scene).
std::vector<PX_Point> face_points(std::vector<float> const& ws, std::vector<float> const& xs = {})
{
    std::vector<PX_Point> p;
    for (size_t k = 0; k < ws.size(); ++k) {
        float const x = xs.empty() ? 10.0f + 10 * (k / 2) : xs[k], y = 20.0f + 20 * (k % 2);
        p.push_back(PX_Point{x * ws[k], y * ws[k], ws[k]});
    }
    return p;
}

// A shell of one walked face (explicit indices 0 .. n-1, so not natural).
PX_Shell walked(std::vector<PX_Point> const& p)
{
    int const n = static_cast<int>(p.size());
    PX_Shell s(n, p.data(), true);
    std::vector<int> idx(n);
    for (int i = 0; i < n; ++i)
        idx[i] = i;
    s.writeable()->set_indices(1, &n, idx.data(), true);
    return s;
}

struct Summary {
    int slot;
    int count;
    friend bool operator==(Summary const&, Summary const&) = default;
};
std::vector<Summary> summary(Scene& s)
{
    std::vector<Summary> r;
    for (auto const& c : s.calls())
        r.push_back(Summary{c.slot, c.count});
    return r;
}

TEST(Std3DShell, WholeFacesAndTheFrame)
{
    {
        Scene s;
        PX_Point const two[2] = {{1, 1, 0}, {2, 2, 0}};
        PX_Shell shell(2, two, false);
        int const refs = s.rendition.data()->reference_count();
        PV_Standard_Draw_3D_Shell(s.renderer(), &s.rendition, &shell);
        EXPECT_TRUE(s.calls().empty());
        EXPECT_EQ(s.rendition.data()->reference_count(), refs);
    }
    // Natural connectivity, all inside: one DC call; made in a body of the
    // caller's own handle.
    Scene s;
    std::vector<PX_Point> pts = face_points(std::vector<float>(64, 1.0f), {});
    for (auto& p : pts)
        p.x = std::fmod(p.x, 90.0f);
    PX_Shell shell(64, pts.data(), false);
    PX_Shell other = shell;
    PV_Standard_Draw_3D_Shell(s.renderer(), &s.rendition, &shell);
    EXPECT_EQ(summary(s), (std::vector<Summary>{{11, 64}}));
    EXPECT_NE(shell.data()->connectivity, nullptr);
    EXPECT_EQ(other.data()->connectivity, nullptr);
    // One point outside: the 2D action for the face.
    pts[5].x = 500;
    PX_Shell outside(64, pts.data(), false);
    s.calls().clear();
    PV_Standard_Draw_3D_Shell(s.renderer(), &s.rendition, &outside);
    EXPECT_EQ(summary(s), (std::vector<Summary>{{10, 64}}));
    // Double points: the 2DD action.
    std::vector<PX_Point_D> pd;
    for (auto const& p : face_points({1, 1, 1, 1}))
        pd.push_back(PX_Point_D{p.x, p.y, p.z});
    PX_Shell shell_d(4, pd.data(), false);
    s.calls().clear();
    PV_Standard_Draw_3D_Shell(s.renderer(), &s.rendition, &shell_d);
    EXPECT_EQ(summary(s), (std::vector<Summary>{{14, 4}}));
}

TEST(Std3DShell, AllBehindLeavesTheBodyAlone)
{
    Scene s(true, 0.5f);
    auto pts = face_points({0.25f, 0.25f, 0.25f, 0.25f});
    PX_Shell shell(4, pts.data(), false);
    uint32_t const serial = shell.data()->serial_id();
    PV_Standard_Draw_3D_Shell(s.renderer(), &s.rendition, &shell);
    EXPECT_TRUE(s.calls().empty());
    EXPECT_EQ(shell.data()->connectivity, nullptr);
    EXPECT_EQ(shell.data()->serial_id(), serial);
}

TEST(Std3DShell, WalkedFaces)
{
    struct Case {
        char const* name;
        std::vector<float> ws;
        std::vector<float> xs;
        std::vector<Summary> calls;
    } const cases[] = {
        {"corners 1-3 left", {1, 1, 1, 1, 1}, {10, -5, -5, -5, 10}, {{10, 3}, {10, 3}}},
        {"corner 3 behind", {1, 1, 1, 0.25f, 1, 1}, {}, {{10, 3}, {10, 4}, {10, 4}, {10, 4}}},
        {"all visible", {1, 1, 1, 1, 1, 1}, {}, {{10, 6}}},
    };
    for (auto const& c : cases) {
        Scene s(true, 0.5f);
        PX_Shell shell = walked(face_points(c.ws, c.xs));
        PV_Standard_Draw_3D_Shell(s.renderer(), &s.rendition, &shell);
        EXPECT_EQ(summary(s), c.calls) << c.name;
        expect_sound_calls(s);
    }
    // Segment colours: a run of two triangles takes the colours at its last corners.
    Scene s;
    PX_Shell shell = walked(face_points({1, 1, 1, 1}));
    PX_RGB32 const seg[4] = {PX_RGB32(1, 0, 0), PX_RGB32(2, 0, 0), PX_RGB32(3, 0, 0), PX_RGB32(4, 0, 0)};
    shell.writeable()->set_segment_colors(4, seg, true);
    PV_Standard_Draw_3D_Shell(s.renderer(), &s.rendition, &shell);
    ASSERT_EQ(summary(s), (std::vector<Summary>{{15, 4}}));
    EXPECT_EQ(s.calls()[0].colours, (std::vector<PX_RGB32>{seg[2], seg[3]}));
    EXPECT_FALSE(s.calls()[0].flag);
}

TEST(Std3DShell, ColoursPlanesCullingAndMaterials)
{
    // Float vertex colours only: packed colours are made in the caller's body.
    Scene s;
    auto pts = face_points({1, 1, 1, 1});
    PX_RGBA const rgba[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    PX_Shell shell(4, pts.data(), false);
    shell.writeable()->set_vertex_colors(4, rgba, true);
    PV_Standard_Draw_3D_Shell(s.renderer(), &s.rendition, &shell);
    EXPECT_EQ(summary(s), (std::vector<Summary>{{21, 4}}));
    EXPECT_NE(shell.data()->vertex_rgb32, nullptr);

    // Cutting planes: no runs, each triangle cut; the caller keeps its set.
    Scene p;
    p.set_planes({PX_Plane{1, 0, 0, -1000}});
    PX_Shell plain(4, pts.data(), false);
    PV_Standard_Draw_3D_Shell(p.renderer(), &p.rendition, &plain);
    EXPECT_EQ(summary(p), (std::vector<Summary>{{10, 3}, {10, 3}}));
    for (auto const& c : p.calls())
        EXPECT_TRUE(c.rendition->misc().cutting_planes.empty());
    EXPECT_EQ(p.rendition.misc().cutting_planes.count(), 1);

    // Both culling flags: nothing; a culling flag without normals: culling off.
    Scene c;
    c.rendition.writeable_misc()->back_face_culling = true;
    c.rendition.writeable_misc()->advanced_options = 0x10;
    c.rendition.writeable_transform()->object_to_projected = identity();
    PX_Vector const vn[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    PX_Shell normals = walked(pts);
    normals.writeable()->set_vertex_normals(4, vn, true);
    PV_Standard_Draw_3D_Shell(c.renderer(), &c.rendition, &normals);
    EXPECT_TRUE(c.calls().empty());
    PX_Shell bare = walked(pts);
    PV_Standard_Draw_3D_Shell(c.renderer(), &c.rendition, &bare);
    EXPECT_EQ(summary(c), (std::vector<Summary>{{10, 4}}));

    // Materials with indices 1, 0: face 0 is drawn with the second material.
    Scene m;
    int const lengths[2] = {3, 3};
    int const idx[6] = {0, 1, 2, 1, 2, 3};
    PX_Material const mats[2] = {PX_Basic_Material(), PX_Basic_Material()};
    int const which[2] = {1, 0};
    PX_Shell faces(4, pts.data(), false);
    faces.writeable()->set_indices(2, lengths, idx, true);
    faces.writeable()->set_materials(2, mats, true);
    faces.writeable()->set_material_indices(which, true);
    PX_Shader const before = m.rendition.colors().front_shader;
    PV_Standard_Draw_3D_Shell(m.renderer(), &m.rendition, &faces);
    ASSERT_EQ(m.calls().size(), 2u);
    EXPECT_EQ(m.calls()[0].rendition->colors().front_shader.body(), mats[1].body());
    EXPECT_EQ(m.calls()[1].rendition->colors().front_shader.body(), mats[0].body());
    EXPECT_TRUE(m.rendition.colors().front_shader == before);
}

// The walk's events as text, for the policy table.
struct Event_Sink {
    std::string log;
    std::vector<float> const* facing;
    void run_open(int t) { log += "o" + std::to_string(t); }
    void run_append(int t) { log += "+" + std::to_string(t); }
    void run_close() { log += "c "; }
    void alone(int t) { log += "a" + std::to_string(t) + " "; }
    void clipped(int t) { log += "z" + std::to_string(t) + " "; }
    void cut(int t) { log += "x" + std::to_string(t) + " "; }
    int side(int t) const { return (*facing)[t] < 0 ? 0 : 1; }
};

TEST(Std3DFaceWalk, PoliciesOfThePhases)
{
    using pv3d::Face_Phase;
    // Seven corners, five triangles: triangle 1 faces away, corner 6 is behind.
    std::vector<short> const codes = {0, 0, 0, 0, 0, 0, 16};
    std::vector<float> const facing = {-1, 1, -1, -1, -1};
    pv3d::Culling const back{true, false};
    struct Case {
        Face_Phase phase;
        bool segment_colors;
        pv3d::Walk_Policy policy;
        std::string events;
    } const cases[] = {
        {Face_Phase::Unlit, false, {true, true, false}, "o0c o2+3c z4 "},
        {Face_Phase::Unlit, true, {true, true, false}, "o0c o2+3c z4 "},
        {Face_Phase::Textured_Vertex_Normals, false, {false, true, false}, "o0+1+2+3c z4 "},
        {Face_Phase::Textured_No_Normals, true, {false, false, false}, "a0 a1 a2 a3 z4 "},
        {Face_Phase::Lit_Phong, true, {true, false, false}, "a0 a2 a3 z4 "},
        {Face_Phase::Lit_Flat, false, {true, false, false}, "a0 a2 a3 z4 "},
        {Face_Phase::Lit_Gouraud, false, {true, true, true}, "o0c o2+3c z4 "},
    };
    for (auto const& c : cases) {
        pv3d::Walk_Policy const policy = pv3d::walk_policy(c.phase, c.segment_colors);
        EXPECT_EQ(policy, c.policy) << int(c.phase);
        Event_Sink sink{"", &facing};
        pv3d::walk_face(
            policy, 7, [&](int k) { return codes[k]; }, [&](int t) { return facing[t]; }, back, false, sink);
        EXPECT_EQ(sink.log, c.events) << int(c.phase);
    }
    // Gouraud runs split where the facing sign changes (no culling).
    Event_Sink sink{"", &facing};
    pv3d::walk_face(
        pv3d::walk_policy(Face_Phase::Lit_Gouraud, false), 6, [&](int k) { return codes[k]; },
        [&](int t) { return facing[t]; }, pv3d::Culling{}, false, sink);
    EXPECT_EQ(sink.log, "o0c o1c o2+3c ");
    // With cutting planes every visible triangle goes alone, behind ones clipped.
    Event_Sink cut{"", &facing};
    pv3d::walk_face(
        pv3d::walk_policy(Face_Phase::Unlit, false), 7, [&](int k) { return codes[k]; },
        [&](int t) { return facing[t]; }, pv3d::Culling{}, true, cut);
    EXPECT_EQ(cut.log, "x0 x1 x2 x3 z4 ");
}

void no_op(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*) {}

TEST(Std3DShell, SmallPrimitivesAllocateNothing)
{
    Scene s(true, 0.5f);
    s.device->set_action<PX_Action::Draw_2D_Polytriangle>(no_op);
    s.device->set_action<PX_Action::Draw_DC_Polytriangle>(no_op);
    std::vector<float> ws(64, 1.0f);
    ws[20] = 0.25f;
    PX_Shell shell = walked(face_points(ws));
    PX_Polyline line(64, face_points(ws).data(), true);
    PX_Polytriangle strip(64, face_points(ws).data(), true);
    s.device->set_action<PX_Action::Draw_2D_Polyline>(no_op);
    s.device->set_action<PX_Action::Draw_DC_Polyline>(no_op);
    auto const pts = face_points(ws);
    PX_Lattice lattice(64, pts.data(), true);
    PX_Linestrip linestrip(64, pts.data(), true);
    // The first draws complete the bodies (connectivity, index lists) once.
    PV_Standard_Draw_3D_Shell(s.renderer(), &s.rendition, &shell);
    PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &lattice);
    PV_Standard_Draw_3D_Linestrip(s.renderer(), &s.rendition, &linestrip);
    long const before = std2dtest::allocations();
    PV_Standard_Draw_3D_Shell(s.renderer(), &s.rendition, &shell);
    PV_Standard_Draw_3D_Polytriangle(s.renderer(), &s.rendition, &strip);
    PV_Standard_Draw_3D_Polyline(s.renderer(), &s.rendition, &line);
    PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &lattice);
    PV_Standard_Draw_3D_Linestrip(s.renderer(), &s.rendition, &linestrip);
    EXPECT_EQ(std2dtest::allocations(), before);
    // 65 points move the arrays to the heap.
    ws.push_back(1.0f);
    PX_Shell big = walked(face_points(ws));
    PV_Standard_Draw_3D_Shell(s.renderer(), &s.rendition, &big);
    long const again = std2dtest::allocations();
    PV_Standard_Draw_3D_Shell(s.renderer(), &s.rendition, &big);
    EXPECT_GT(std2dtest::allocations(), again);
}

int g_throw_at = 0;
void throwing_strip(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*)
{
    if (--g_throw_at == 0)
        throw std::runtime_error("action failed");
}

TEST(Std3DShell, ReferencesReturnWhenAnActionThrows)
{
    Scene s(true, 0.5f);
    s.set_planes({PX_Plane{1, 0, 0, -1000}});
    s.device->set_action<PX_Action::Draw_2D_Polytriangle>(throwing_strip);
    std::vector<float> ws(80, 1.0f);
    for (int i = 3; i < 80; i += 7)
        ws[i] = 0.25f;
    auto pts = face_points(ws);
    std::vector<int> lengths(8, 10), idx(80);
    for (int i = 0; i < 80; ++i)
        idx[i] = i;
    PX_Material const mats[2] = {PX_Basic_Material(), PX_Basic_Material()};
    std::vector<int> which = {0, 1, 0, 1, 0, 1, 0, 1};
    PX_Shell shell(80, pts.data(), false);
    shell.writeable()->set_indices(8, lengths.data(), idx.data(), true);
    shell.writeable()->set_materials(2, mats, true);
    shell.writeable()->set_material_indices(which.data(), true);
    int const net = s.rendition.data()->reference_count();
    int const colors = s.rendition->colors->reference_count();
    int const m0 = mats[0].body()->reference_count(), m1 = mats[1].body()->reference_count();
    for (int n = 1; n < 60; ++n) {
        g_throw_at = n;
        try {
            PV_Standard_Draw_3D_Shell(s.renderer(), &s.rendition, &shell);
        } catch (std::runtime_error const&) {
        }
        EXPECT_EQ(s.rendition.data()->reference_count(), net) << n;
        EXPECT_EQ(s.rendition->colors->reference_count(), colors) << n;
        EXPECT_EQ(mats[0].body()->reference_count(), m0) << n;
        EXPECT_EQ(mats[1].body()->reference_count(), m1) << n;
    }
}

}  // namespace
