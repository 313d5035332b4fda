// 3D lattices: whole polylines, pieces at the near limit, cutting planes,
// colour forms, culled and lit segments, per-polyline materials, and the
// release of every reference when an action throws.
#include "Std3DTestSupport.h"

#include "pexal/PX_Light.h"

using namespace std3dtest;

namespace {

TEST(Std3DLattice, WholePolylines)
{
    PX_Point const pts[4] = {{1, 1, 0}, {20, 30, 0}, {40, 10, 0}, {60, 60, 0}};
    {
        Scene s;
        PX_Lattice two(2, pts, false);
        PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &two);
        EXPECT_TRUE(s.calls().empty());  // fewer than three points
    }
    Scene s;
    PX_Lattice lattice(4, pts, false);
    PX_Lattice sharer = lattice;
    PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &lattice);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 36);
    EXPECT_EQ(s.calls()[0].count, 4);
    // Natural connectivity went into a body of the handle's own.
    ASSERT_NE(lattice.data()->connectivity, nullptr);
    EXPECT_EQ(lattice.data()->connectivity[3], 3);
    EXPECT_EQ(sharer.data()->connectivity, nullptr);

    PX_Point out[4] = {pts[0], pts[1], pts[2], {160, 60, 0}};
    PX_Lattice outside(4, out, false);
    s.calls().clear();
    PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &outside);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 35);

    PX_Point_D const pd[3] = {{1, 1, 0}, {2, 2, 0}, {3, 1, 0}};
    PX_Lattice lattice_d(3, pd, false);
    s.calls().clear();
    PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &lattice_d);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 39);
}

TEST(Std3DLattice, PiecesAtTheNearLimitAndPlanes)
{
    Scene s(true, 0.5f);
    std::vector<PX_Point> pts;
    for (int i = 0; i < 5; ++i) {
        float const w = i == 2 ? 0.25f : 1.0f;
        pts.push_back(PX_Point{(10.0f + 10 * i) * w, 20 * w, w});
    }
    PX_Lattice lattice(5, pts.data(), false);
    PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &lattice);
    ASSERT_EQ(s.calls().size(), 2u);
    EXPECT_EQ(s.calls()[0].slot, 35);
    EXPECT_EQ(s.calls()[0].count, 3);
    EXPECT_EQ(s.calls()[1].count, 3);
    EXPECT_EQ(s.calls()[0].points[2].z, 0.0);
    expect_sound_calls(s);

    Scene p;
    p.set_planes({PX_Plane{1, 0, 0, -1000}});
    PX_Point const flat[3] = {{1, 1, 0}, {20, 30, 0}, {40, 10, 0}};
    PX_Lattice l2(3, flat, false);
    PV_Standard_Draw_3D_Lattice(p.renderer(), &p.rendition, &l2);
    ASSERT_EQ(p.calls().size(), 2u);  // the whole plain polyline through the cut
    for (auto const& c : p.calls()) {
        EXPECT_EQ(c.slot, 35);
        EXPECT_TRUE(c.rendition->misc().cutting_planes.empty());
    }
    EXPECT_EQ(p.rendition.misc().cutting_planes.count(), 1);
}

TEST(Std3DLattice, ColourFormsAndBadIndices)
{
    Scene s;
    PX_Point const pts[3] = {{1, 1, 0}, {20, 30, 0}, {40, 10, 0}};
    PX_RGBA const rgba[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    PX_Lattice lattice(3, pts, false);
    lattice.writeable()->set_vertex_colors(3, rgba, true);
    PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &lattice);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 46);
    EXPECT_EQ(s.calls()[0].colours[0], PX_RGB32(255, 0, 0, 255));
    EXPECT_NE(lattice.data()->vertex_rgb32, nullptr);

    // Indices outside the points, or lengths beyond the index list: refused.
    int const lengths[2] = {2, 2};
    int const bad[4] = {0, 1, 2, 7};
    PX_Lattice wrong(3, pts, false);
    wrong.writeable()->set_indices(2, lengths, bad, true);
    s.calls().clear();
    PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &wrong);
    EXPECT_TRUE(s.calls().empty());
    int const ok[4] = {0, 1, 1, 2};
    PX_Lattice colours_short(3, pts, false);
    colours_short.writeable()->set_indices(2, lengths, ok, true);
    colours_short.writeable()->set_vertex_colors(2, rgba, true);  // two colours for three vertices
    PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &colours_short);
    EXPECT_TRUE(s.calls().empty());
}

struct Lit_Scene : Scene {
    Lit_Scene()
    {
        rendition.writeable_colors()->lights.add(PX_Distant_Light(PX_Vector{0, 0, -1}));
        rendition.set_shader(PX_Basic_Material());
        // Facing values from an identity object-to-projected matrix: the z of
        // the segment normal.
        rendition.writeable_transform()->object_to_projected = identity();
    }
};

TEST(Std3DLattice, LitGouraudCulling)
{
    // Four points in a row; segment normals alternate toward and away.
    PX_Point const pts[4] = {{10, 10, 0}, {20, 10, 0}, {30, 10, 0}, {40, 10, 0}};
    PX_Vector const vn[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    PX_Vector const sn[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, 1}, {0, 0, -1}};
    struct Case {
        bool back, front;
        int calls;
    } const cases[] = {{false, false, 3}, {true, false, 2}, {false, true, 1}, {true, true, 0}};
    for (auto const& c : cases) {
        Lit_Scene s;
        s.rendition.writeable_misc()->back_face_culling = c.back;
        s.rendition.writeable_misc()->advanced_options = c.front ? 0x10u : 0u;
        s.rendition.writeable_misc()->lighting_interpolation = 0;  // Gouraud
        PX_Lattice lattice(4, pts, false);
        lattice.writeable()->set_vertex_normals(4, vn, true);
        lattice.writeable()->set_segment_normals(4, sn, true);
        PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &lattice);
        EXPECT_EQ(s.calls().size(), static_cast<size_t>(c.calls)) << c.back << c.front;
        for (auto const& call : s.calls()) {
            EXPECT_EQ(call.slot, 45);
            EXPECT_EQ(call.count, 2);
        }
    }
    // Flat mode with vertex normals only: segment normals are made and kept.
    Lit_Scene s;
    s.rendition.writeable_misc()->lighting_interpolation = 1;
    PX_Lattice lattice(4, pts, false);
    lattice.writeable()->set_vertex_normals(4, vn, true);
    PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &lattice);
    EXPECT_NE(lattice.data()->segment_normals, nullptr);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 40);  // flat in pieces: one shaded colour per segment
    EXPECT_EQ(s.calls()[0].colours.size(), 3u);
}

TEST(Std3DLattice, MaterialsPerPolyline)
{
    Scene s;
    PX_Point const pts[6] = {{1, 1, 0}, {5, 5, 0}, {10, 1, 0}, {15, 5, 0}, {20, 1, 0}, {25, 5, 0}};
    int const lengths[3] = {2, 2, 2};
    int const indices[6] = {0, 1, 2, 3, 4, 5};
    PX_Material const materials[3] = {PX_Basic_Material(), PX_Basic_Material(), PX_Basic_Material()};
    int const which[3] = {2, 0, 1};
    PX_Lattice lattice(6, pts, false);
    lattice.writeable()->set_indices(3, lengths, indices, true);
    lattice.writeable()->set_materials(3, materials, true);
    lattice.writeable()->set_material_indices(which, true);
    PX_Shader const before = s.rendition.colors().front_shader;
    PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &lattice);
    ASSERT_EQ(s.calls().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.calls()[i].rendition->colors().front_shader.body(), materials[which[i]].body());
    EXPECT_TRUE(s.rendition.colors().front_shader == before);
}

// A slot routine that throws on its n-th call.
int g_throw_at = 0;
void throwing_polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*)
{
    if (--g_throw_at == 0)
        throw std::runtime_error("action failed");
}

TEST(Std3DLattice, ReferencesReturnWhenAnActionThrows)
{
    Scene s(true, 0.5f);
    s.set_planes({PX_Plane{1, 0, 0, -1000}});
    s.device->set_action<PX_Action::Draw_2D_Polyline>(throwing_polyline);
    std::vector<PX_Point> pts;
    for (int i = 0; i < 70; ++i)
        pts.push_back(PX_Point{float(i), float(i % 9), i % 5 == 2 ? 0.1f : 1.0f});
    std::vector<int> lengths(7, 10), indices(70);
    for (int i = 0; i < 70; ++i)
        indices[i] = i;
    PX_Material const materials[1] = {PX_Basic_Material()};
    std::vector<int> which(7, 0);
    PX_Lattice lattice(70, pts.data(), false);
    lattice.writeable()->set_indices(7, lengths.data(), indices.data(), true);
    lattice.writeable()->set_materials(1, materials, true);
    lattice.writeable()->set_material_indices(which.data(), true);
    int const net = s.rendition.data()->reference_count();
    int const misc = s.rendition->misc->reference_count();
    int const material = materials[0].body()->reference_count();
    for (int n = 1; n < 40; ++n) {
        g_throw_at = n;
        try {
            PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &lattice);
        } catch (std::runtime_error const&) {
        }
        EXPECT_EQ(s.rendition.data()->reference_count(), net) << n;
        EXPECT_EQ(s.rendition->misc->reference_count(), misc) << n;
        EXPECT_EQ(materials[0].body()->reference_count(), material) << n;
    }
}

}  // namespace

namespace {

TEST(Std3DLattice, WholePolylineActionsByColourAndLight)
{
    PX_Point const pts[3] = {{1, 1, 0}, {20, 30, 0}, {40, 10, 0}};
    PX_Point const out[3] = {{1, 1, 0}, {20, 30, 0}, {140, 10, 0}};
    PX_RGB32 const cols[3] = {PX_RGB32(1, 2, 3), PX_RGB32(4, 5, 6), PX_RGB32(7, 8, 9)};
    PX_Vector const vn[3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    struct Case {
        char const* name;
        bool inside, vertex_colors, segment_colors, phong;
        int slot;
    } const cases[] = {
        {"plain inside", true, false, false, false, 36},     {"plain outside", false, false, false, false, 35},
        {"gouraud inside", true, true, false, false, 46},    {"gouraud outside", false, true, false, false, 45},
        {"colorized inside", true, false, true, false, 41},  {"colorized outside", false, false, true, false, 40},
        {"both colours: vertex", true, true, true, false, 46}, {"phong inside", true, true, false, true, 51},
        {"phong outside", false, false, false, true, 50},
    };
    for (auto const& c : cases) {
        Scene s;
        if (c.phong) {
            s.rendition.writeable_colors()->lights.add(PX_Distant_Light(PX_Vector{0, 0, -1}));
            s.rendition.writeable_misc()->lighting_interpolation = 3;
        }
        PX_Lattice lattice(3, c.inside ? pts : out, false);
        if (c.vertex_colors)
            lattice.writeable()->set_vertex_colors(3, cols, true);
        if (c.segment_colors)
            lattice.writeable()->set_segment_colors(3, cols, true);
        if (c.phong)
            lattice.writeable()->set_vertex_normals(3, vn, true);
        PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &lattice);
        ASSERT_EQ(s.calls().size(), 1u) << c.name;
        EXPECT_EQ(s.calls()[0].slot, c.slot) << c.name;
        EXPECT_EQ(s.calls()[0].count, 3) << c.name;
        if (c.segment_colors && !c.vertex_colors) {
            EXPECT_FALSE(s.calls()[0].flag);
            EXPECT_EQ(s.calls()[0].colours, (std::vector<PX_RGB32>{cols[0], cols[1]})) << c.name;
        }
    }
}

}  // namespace
