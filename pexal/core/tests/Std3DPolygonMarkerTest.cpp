// 3D polygons through the polytriangle action, 3D polymarkers, markerstrips
// and text anchors.
#include "Std3DTestSupport.h"

#include "pexal/PX_Polygon.h"
#include "pexal/PX_Text.h"

using namespace std3dtest;

namespace {

std::vector<std::vector<PX_Point_D>> g_triangles;
bool g_double = false;
void record_triangle(PX_Renderer_Data const*, PX_Rendition const*, PX_Polytriangle const* t)
{
    PX_Point_Set_Data const* b = t->data();
    std::vector<PX_Point_D> p;
    g_double = b->points == nullptr;
    for (int i = 0; i < b->count; ++i)
        p.push_back(b->points != nullptr ? PX_Point_D{b->points[i].x, b->points[i].y, b->points[i].z} : b->points_d[i]);
    g_triangles.push_back(p);
}

TEST(Std3DPolygon, TrianglesThroughSlotFive)
{
    Scene s;
    s.device->set_action<PX_Action::Draw_3D_Polytriangle>(record_triangle);
    struct Case {
        std::vector<PX_Point> points;
        size_t triangles;
    } const cases[] = {
        {{{1, 1, 0}, {9, 1, 0}}, 0},
        {{{1, 1, 0}, {9, 1, 0}, {5, 7, 0}}, 1},
        {{{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}}, 2},
        {{{0, 0, 0}, {4, 0, 0}, {6, 3, 0}, {4, 6, 0}, {0, 6, 0}, {-2, 3, 0}}, 4},
    };
    for (auto const& c : cases) {
        g_triangles.clear();
        PX_Polygon polygon(static_cast<int>(c.points.size()), c.points.data(), false);
        PV_Standard_Draw_3D_Polygon(s.renderer(), &s.rendition, &polygon);
        ASSERT_EQ(g_triangles.size(), c.triangles);
        for (auto const& t : g_triangles)
            EXPECT_EQ(t.size(), 3u);
    }
    g_triangles.clear();
    PX_Point const tri[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    PX_Polygon three(3, tri, false);
    PV_Standard_Draw_3D_Polygon(s.renderer(), &s.rendition, &three);
    ASSERT_EQ(g_triangles.size(), 1u);
    EXPECT_EQ(g_triangles[0][2], (PX_Point_D{7, 8, 9}));
    g_triangles.clear();
    PX_Point_D const quad[4] = {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}};
    PX_Polygon quad_d(4, quad, false);
    PV_Standard_Draw_3D_Polygon(s.renderer(), &s.rendition, &quad_d);
    EXPECT_EQ(g_triangles.size(), 2u);
    EXPECT_TRUE(g_double);
}

TEST(Std3DMarkers, PolymarkerWeightsLimitAndPlanes)
{
    PX_Point const pts[4] = {{10, 10, 1}, {20, 20, 1}, {30 * 0.5f, 30 * 0.5f, 0.5f}, {60, 10, 1}};
    struct Case {
        int weight;
        int slot;
        double radius;
    } const cases[] = {{1, 60, 0}, {2, 76, 0}, {4, 76, 1}, {5, 76, 2}};
    for (auto const& c : cases) {
        Scene s(true, 0.5f);
        s.rendition.writeable_line()->line_weight = c.weight;
        s.set_planes({PX_Plane{1, 0, 0, -50}});  // hides x >= 50
        PX_Polymarker markers(4, pts, false);
        PV_Standard_Draw_3D_Polymarker(s.renderer(), &s.rendition, &markers);
        ASSERT_EQ(s.calls().size(), 2u) << c.weight;  // the one at the limit and the one cut away are skipped
        for (auto const& call : s.calls()) {
            EXPECT_EQ(call.slot, c.slot);
            if (c.slot == 76) {
                ASSERT_EQ(call.points.size(), 2u);
                EXPECT_EQ(call.points[1].x, c.radius);
                EXPECT_NEAR(call.numbers[1], 6.2831855, 1e-6);
            }
        }
        EXPECT_EQ(s.calls()[1].points[0].x, 20.0);
    }
}

TEST(Std3DMarkers, MarkerstripOrderColoursAndBadLists)
{
    Scene s;
    PX_Point const pts[3] = {{10, 10, 0}, {20, 20, 0}, {30, 30, 0}};
    PX_RGBA const rgba[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    int const list[5] = {2, 0, -2, 1, -1};
    PX_Markerstrip strip(3, pts, false);
    strip.writeable()->set_vertex_colors(rgba, true);
    strip.writeable()->set_connectivity(5, list, true, true);
    PV_Standard_Draw_3D_Markerstrip(s.renderer(), &s.rendition, &strip);
    ASSERT_EQ(s.calls().size(), 3u);
    double const xs[3] = {30, 10, 20};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.calls()[i].slot, 64);
        EXPECT_EQ(s.calls()[i].points[0].x, xs[i]);
        EXPECT_TRUE(s.calls()[i].flag);
    }
    EXPECT_EQ(s.calls()[0].colours[0], PX_RGB32(0, 0, 255, 255));
    EXPECT_NE(strip.data()->vertex_rgb32, nullptr);
    // Without colours: slot 60 for every vertex; a list naming a vertex
    // outside the points is refused.
    PX_Markerstrip plain(3, pts, false);
    s.calls().clear();
    PV_Standard_Draw_3D_Markerstrip(s.renderer(), &s.rendition, &plain);
    EXPECT_EQ(s.calls().size(), 3u);
    int const bad[2] = {5, -1};
    PX_Markerstrip wrong(3, pts, false);
    wrong.writeable()->set_connectivity(2, bad, true, true);
    s.calls().clear();
    PV_Standard_Draw_3D_Markerstrip(s.renderer(), &s.rendition, &wrong);
    EXPECT_TRUE(s.calls().empty());
}

TEST(Std3DText, AnchorsAndStrings)
{
    Scene s;
    struct Case {
        PX_Point anchor;
        bool drawn;
    } const cases[] = {{{0, 50, 0}, true}, {{-1, 50, 0}, false}, {{99, 99, 0}, true}};
    for (auto const& c : cases) {
        s.calls().clear();
        PX_Text text(&c.anchor, "abc", 3, true);
        PV_Standard_Draw_3D_Text(s.renderer(), &s.rendition, &text);
        EXPECT_EQ(s.calls().size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            EXPECT_EQ(s.calls()[0].slot, 92);
        }
    }
    s.calls().clear();
    PX_Point const at{5, 5, 0};
    PX_Text wide(&at, L"wide", 4, true);
    PV_Standard_Draw_3D_Text(s.renderer(), &s.rendition, &wide);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 93);
    // Only a double anchor: drawn at that anchor.
    s.calls().clear();
    PX_Point_D const at_d{7, 8, 0};
    PX_Text text_d(&at_d, "d", 1, true);
    PV_Standard_Draw_3D_Text(s.renderer(), &s.rendition, &text_d);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].points[0].x, 7.0);
}

}  // namespace
