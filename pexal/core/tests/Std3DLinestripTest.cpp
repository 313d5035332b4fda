// 3D linestrips: whole strips, strips of a list drawn apart, runs at the near
// limit, colour forms, one-colour segments, culling and flat lighting.
#include "Std3DTestSupport.h"

#include "pexal/PX_Light.h"

using namespace std3dtest;

namespace {

std::vector<PX_Point> row(int n, float w = 1.0f)
{
    std::vector<PX_Point> p;
    for (int i = 0; i < n; ++i)
        p.push_back(PX_Point{(5.0f + i) * w, (10.0f + (i % 3)) * w, w});
    return p;
}

TEST(Std3DLinestrip, WholeStripsAndNaturalConnectivity)
{
    Scene s;
    auto pts = row(2);
    PX_Linestrip strip(2, pts.data(), false);
    PV_Standard_Draw_3D_Linestrip(s.renderer(), &s.rendition, &strip);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 36);
    ASSERT_NE(strip.data()->connectivity, nullptr);
    EXPECT_EQ(strip.data()->connectivity[0], 0);
    EXPECT_EQ(strip.data()->connectivity[1], ~1);
    EXPECT_EQ(strip.data()->connectivity[2], ~0);

    PX_Point_D const pd[2] = {{1, 1, 0}, {5, 5, 0}};
    PX_Linestrip strip_d(2, pd, false);
    s.calls().clear();
    PV_Standard_Draw_3D_Linestrip(s.renderer(), &s.rendition, &strip_d);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 39);

    // 65 points, natural: one call with every point.
    auto many = row(65);
    PX_Linestrip long_strip(65, many.data(), false);
    s.calls().clear();
    PV_Standard_Draw_3D_Linestrip(s.renderer(), &s.rendition, &long_strip);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].count, 65);
}

TEST(Std3DLinestrip, TwoStripsAndTheNearLimit)
{
    Scene s(true, 0.5f);
    auto pts = row(6);
    int const list[10] = {0, 1, 0, ~2, 1, 3, 4, 2, ~5, ~3};
    PX_Linestrip strip(6, pts.data(), false);
    strip.writeable()->set_connectivity(10, list, true, true);
    PV_Standard_Draw_3D_Linestrip(s.renderer(), &s.rendition, &strip);
    ASSERT_EQ(s.calls().size(), 2u);
    for (auto const& c : s.calls()) {
        EXPECT_EQ(c.slot, 35);
        EXPECT_EQ(c.count, 3);
    }
    EXPECT_EQ(s.calls()[1].points[0].x, 8.0);

    // One vertex behind in the middle of a natural strip: two runs ending and
    // starting at cut points (z = 0).
    auto mid = row(5);
    mid[2] = PX_Point{7 * 0.25f, 10 * 0.25f, 0.25f};
    PX_Linestrip behind(5, mid.data(), false);
    s.calls().clear();
    PV_Standard_Draw_3D_Linestrip(s.renderer(), &s.rendition, &behind);
    ASSERT_EQ(s.calls().size(), 2u);
    EXPECT_EQ(s.calls()[0].count, 3);
    EXPECT_EQ(s.calls()[0].points[2].z, 0.0);
    EXPECT_EQ(s.calls()[1].points[0].z, 0.0);

    // A list without its end is refused.
    int const open_list[5] = {0, 1, 0, 2, 1};
    PX_Linestrip open(6, pts.data(), false);
    open.writeable()->set_connectivity(5, open_list, true, true);
    s.calls().clear();
    PV_Standard_Draw_3D_Linestrip(s.renderer(), &s.rendition, &open);
    EXPECT_TRUE(s.calls().empty());
}

TEST(Std3DLinestrip, ColoursAndOneColour)
{
    Scene s;
    auto pts = row(3);
    PX_RGBA const rgba[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    PX_Linestrip strip(3, pts.data(), false);
    strip.writeable()->set_vertex_colors(rgba, true);
    PV_Standard_Draw_3D_Linestrip(s.renderer(), &s.rendition, &strip);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 46);
    EXPECT_EQ(s.calls()[0].colours[2], PX_RGB32(0, 0, 255, 255));
    EXPECT_NE(strip.data()->vertex_rgb32, nullptr);

    // One segment colour for all, also with culling on and nothing to cull by.
    PX_RGB32 const one(7, 8, 9);
    PX_Linestrip seg(3, pts.data(), false);
    seg.writeable()->set_segment_colors(1, &one, true);
    s.rendition.writeable_misc()->back_face_culling = true;
    s.calls().clear();
    PV_Standard_Draw_3D_Linestrip(s.renderer(), &s.rendition, &seg);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 41);
    EXPECT_TRUE(s.calls()[0].flag);
    EXPECT_EQ(s.calls()[0].colours[0], one);
}

TEST(Std3DLinestrip, LitCullingAndFlatColours)
{
    auto pts = row(4);
    PX_Vector const vn[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    PX_Vector const sn[3] = {{0, 0, -1}, {0, 0, 1}, {0, 0, -1}};
    struct Case {
        bool back, front;
        size_t calls;
    } const cases[] = {{false, false, 3}, {true, false, 2}, {false, true, 1}, {true, true, 0}};
    for (auto const& c : cases) {
        Scene s;
        s.rendition.writeable_colors()->lights.add(PX_Distant_Light(PX_Vector{0, 0, -1}));
        s.rendition.set_shader(PX_Basic_Material());
        s.rendition.writeable_transform()->object_to_projected = identity();
        s.rendition.writeable_misc()->back_face_culling = c.back;
        s.rendition.writeable_misc()->advanced_options = c.front ? 0x10u : 0u;
        PX_Linestrip strip(4, pts.data(), false);
        strip.writeable()->set_vertex_normals(vn, true);
        strip.writeable()->set_segment_normals(3, sn, true);
        PV_Standard_Draw_3D_Linestrip(s.renderer(), &s.rendition, &strip);
        EXPECT_EQ(s.calls().size(), c.calls);
        for (auto const& call : s.calls())
            EXPECT_EQ(call.slot, 45);  // Gouraud: two-point pieces
    }
    // Flat, segment normals, no colours: one shaded colour per segment, colorized.
    Scene s;
    s.rendition.writeable_colors()->lights.add(PX_Distant_Light(PX_Vector{0, 0, -1}));
    s.rendition.set_shader(PX_Basic_Material());
    s.rendition.writeable_misc()->lighting_interpolation = 1;
    PX_Linestrip strip(4, pts.data(), false);
    strip.writeable()->set_segment_normals(3, sn, true);
    PV_Standard_Draw_3D_Linestrip(s.renderer(), &s.rendition, &strip);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 41);
    EXPECT_EQ(s.calls()[0].colours.size(), 3u);
}

}  // namespace

namespace {

int g_throw_at = 0;
void throwing_gouraud(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*)
{
    if (--g_throw_at == 0)
        throw std::runtime_error("action failed");
}

TEST(Std3DLinestrip, LitReferencesReturnWhenAnActionThrows)
{
    Scene s(true, 0.5f);
    s.rendition.writeable_colors()->lights.add(PX_Distant_Light(PX_Vector{0, 0, -1}));
    PX_Basic_Material const material;
    s.rendition.set_shader(material);
    s.set_planes({PX_Plane{1, 0, 0, -1000}});
    s.device->set_action<PX_Action::Draw_2D_Gouraud_Polyline>(throwing_gouraud);
    std::vector<PX_Point> pts;
    std::vector<PX_Vector> normals;
    for (int i = 0; i < 80; ++i) {
        float const w = i % 6 == 3 ? 0.25f : 1.0f;
        pts.push_back(PX_Point{(5.0f + i) * w, 20 * w, w});
        normals.push_back(PX_Vector{0, 0, -1});
    }
    PX_Linestrip strip(80, pts.data(), false);
    strip.writeable()->set_vertex_normals(normals.data(), true);
    int const net = s.rendition.data()->reference_count();
    int const shader = material.body()->reference_count();
    for (int n = 1; n < 30; ++n) {
        g_throw_at = n;
        try {
            PV_Standard_Draw_3D_Linestrip(s.renderer(), &s.rendition, &strip);
        } catch (std::runtime_error const&) {
        }
        EXPECT_EQ(s.rendition.data()->reference_count(), net) << n;
        EXPECT_EQ(material.body()->reference_count(), shader) << n;
    }
}

}  // namespace
