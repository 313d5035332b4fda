// Pen-stroke fills: row segment lists, scan conversion, solid and hatch fills.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "../src/geometry/fill_internal.h"
#include "pexal/PV_Fill.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"

namespace {

std::vector<std::vector<PX_DCI_Point>>* g_strokes = nullptr;

void record_polyline(PX_Renderer_Data const*, PX_Rendition const* r, int n, PX_DCI_Point const* p) {
    EXPECT_EQ(r->line().line_weight, 0);
    EXPECT_EQ(r->line().line_pattern, 0);
    g_strokes->push_back(std::vector<PX_DCI_Point>(p, p + n));
}

class Plotter : public PX_Renderer_Data {
public:
    Plotter() { set_action<PX_Action::Draw_2DI_Polyline>(&record_polyline); }
    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
};

struct Fixture {
    PX_Renderer device{new Plotter()};
    PX_Rendition rendition{device};
    std::vector<std::vector<PX_DCI_Point>> strokes;
    Fixture(int pattern) {
        g_strokes = &strokes;
        rendition.set_face_pattern(pattern);
        rendition.writeable_line()->line_weight = 3;
    }
    ~Fixture() { g_strokes = nullptr; }
};

struct Rows {
    Polygon_DCI_Segment_Node marker{nullptr, INT_MAX, INT_MAX};
    std::vector<Polygon_DCI_Segment_Node*> heads;
    Polygon_DCI_Segment_Data data;
    Rows(int first, int spacing, int count) : heads(count, nullptr) {
        data = Polygon_DCI_Segment_Data{first, spacing, count, heads.data(), &marker};
    }
    ~Rows() {
        for (auto* h : heads)
            while (h && h != &marker) {
                auto* n = h->next;
                delete h;
                h = n;
            }
    }
    std::vector<std::pair<int, int>> row(int i) const {
        std::vector<std::pair<int, int>> out;
        for (auto* n = heads[i]; n && n != &marker; n = n->next) out.push_back({n->start, n->end});
        return out;
    }
};

}  // namespace

TEST(GeometryFillRows, InsertMergesAndMirrors) {
    Rows r(0, 1, 2);
    insert_segment(&r.data, 0, 5, 5);  // zero width
    EXPECT_TRUE(r.row(0).empty());
    insert_segment(&r.data, 0, 10, 20);
    insert_segment(&r.data, 0, 0, 3);
    insert_segment(&r.data, 0, 21, 25);  // touches: merged
    EXPECT_EQ(r.row(0), (std::vector<std::pair<int, int>>{{0, 3}, {10, 25}}));
    insert_segment(&r.data, 1, 3, 9);
    EXPECT_EQ(r.row(1), (std::vector<std::pair<int, int>>{{-9, -3}}));
    // overlapping intervals keep the whole coverage
    Rows o(0, 1, 1);
    insert_segment(&o.data, 0, 10, 12);
    insert_segment(&o.data, 0, 20, 22);
    insert_segment(&o.data, 0, 5, 30);
    EXPECT_EQ(o.row(0), (std::vector<std::pair<int, int>>{{5, 30}}));
    insert_segment(&o.data, 0, 40, 45);
    insert_segment(&o.data, 0, 35, 50);
    EXPECT_EQ(o.row(0), (std::vector<std::pair<int, int>>{{5, 30}, {35, 50}}));
    insert_segment(&o.data, 0, 31, 60);
    EXPECT_EQ(o.row(0), (std::vector<std::pair<int, int>>{{5, 60}}));
}

TEST(GeometryFillRows, SharedEdgesMergeAndTopRowIsOpen) {
    Rows r(0, 1, 12);
    PX_Point a{0, 0, 0}, b{10, 0, 0}, c{10, 10, 0}, d{0, 10, 0};
    fill_2di_triangle(&a, &b, &c, &r.data);
    fill_2di_triangle(&a, &c, &d, &r.data);
    for (int i = 0; i < 10; ++i) {
        auto row = r.row(i);
        ASSERT_EQ(row.size(), 1u) << i;
        int const sign = (i & 1) ? -1 : 1;
        EXPECT_EQ(std::min(sign * row[0].first, sign * row[0].second), 0);
        EXPECT_EQ(std::max(sign * row[0].first, sign * row[0].second), 10);
    }
    EXPECT_TRUE(r.row(10).empty());  // a row exactly at yC is not covered
}

TEST(GeometryFill, ThinTriangleDrawsOnlyItsOutline) {
    Fixture f(64);
    PX_DCI_Point const tri[3] = {{0, 0, 0}, {100, 0, 0}, {50, 3, 0}};
    PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, 3, tri, 4, 1, true, false);
    ASSERT_EQ(f.strokes.size(), 1u);
    EXPECT_EQ(f.strokes[0].size(), 4u);
    EXPECT_EQ(f.strokes[0][3], tri[0]);
    EXPECT_EQ(f.rendition.line().line_weight, 3);  // the caller's rendition is unchanged
}

TEST(GeometryFill, TriangleSerpentineEndsNextToTheApex) {
    Fixture f(64);
    PX_DCI_Point const tri[3] = {{0, 0, 0}, {100, 0, 0}, {50, 40, 0}};
    PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, 3, tri, 4, 1, true, false);
    ASSERT_EQ(f.strokes.size(), 2u);
    auto const& s = f.strokes[0];
    EXPECT_EQ(s.size(), 2u * (10 - 1));
    EXPECT_NEAR(s.back().y, 36, 1);  // the last level, next to the apex
}

TEST(GeometryFill, QuadrilateralCases) {
    {
        // rectangle: far side parallel to the base, levels on the sides only
        Fixture f(64);
        PX_DCI_Point const q[4] = {{0, 0, 0}, {100, 0, 0}, {100, 20, 0}, {0, 20, 0}};
        PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, 4, q, 5, 1, true, false);
        ASSERT_EQ(f.strokes.size(), 2u);
        EXPECT_EQ(f.strokes[0].size(), 2u * 3);
        for (auto const& p : f.strokes[0]) EXPECT_TRUE(p.x == 0 || p.x == 100);
        EXPECT_EQ(f.strokes[1].size(), 5u);
    }
    {
        // non-convex: two triangles
        Fixture f(64);
        PX_DCI_Point const q[4] = {{0, 0, 0}, {100, 0, 0}, {50, 10, 0}, {50, 100, 0}};
        PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, 4, q, 2, 1, true, false);
        EXPECT_EQ(f.strokes.size(), 3u);
    }
    {
        // straight angle at p0: one triangle
        Fixture f(64);
        PX_DCI_Point const q[4] = {{50, 0, 0}, {100, 0, 0}, {50, 50, 0}, {0, 0, 0}};
        PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, 4, q, 2, 1, true, false);
        EXPECT_EQ(f.strokes.size(), 2u);
    }
}

TEST(GeometryFill, PatternsAndDegenerateArguments) {
    PX_DCI_Point const sq[5] = {{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {20, 50, 0}, {0, 40, 0}};
    for (int pattern : {63, 73}) {
        Fixture f(pattern);
        PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, 5, sq, 2, 3, true, false);
        EXPECT_TRUE(f.strokes.empty());
    }
    {
        Fixture f(68);  // horizontal lines every spacing factor * pen = 10
        PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, 5, sq, 2, 5, true, false);
        EXPECT_FALSE(f.strokes.empty());
        for (auto const& s : f.strokes) {
            ASSERT_EQ(s.size(), 2u);
            EXPECT_EQ(s[0].y % 10, 0);
            EXPECT_EQ(s[0].y, s[1].y);
        }
    }
    {
        Fixture f(65);
        PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, 5, sq, 3, 1, true, false);
        for (auto const& s : f.strokes) EXPECT_LE(std::abs(s[1].x - s[0].x) + std::abs(s[1].y - s[0].y), 3);
    }
    for (int pattern : {64, 65, 66, 67, 68, 69, 70, 71, 72}) {
        Fixture f(pattern);
        PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, 5, sq, 0, 0, true, true);  // zero pen and spacing
        PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, 5, sq, 1, 1, false, true);
        PV_Fill_2DI_Polytriangle(f.device.data(), &f.rendition, 5, sq, 2, 2, true);
        PX_Point const fp[3] = {{1.5f, 2.5f, 0}, {-20.5f, 3, 0}, {5, 30, 0}};
        PV_Fill_2D_Polygon(f.device.data(), &f.rendition, 3, fp, 3, 2, true, true);
    }
    {
        Fixture f(68);
        PX_DCI_Point const small[3] = {{0, 11, 0}, {5, 12, 0}, {2, 14, 0}};
        PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, 3, small, 2, 5, true, false);
        EXPECT_TRUE(f.strokes.empty());  // no row between multiples of the spacing
    }
}

TEST(GeometryFill, PolytriangleOutlineFollowsTheStrip) {
    Fixture f(64);
    PX_DCI_Point const strip[4] = {{0, 0, 0}, {0, 20, 0}, {20, 0, 0}, {20, 20, 0}};
    PV_Fill_2DI_Polytriangle(f.device.data(), &f.rendition, 4, strip, 2, 1, true);
    ASSERT_GE(f.strokes.size(), 2u);
    auto const& o = f.strokes.back();
    ASSERT_EQ(o.size(), 5u);
    EXPECT_EQ(o[1], strip[1]);
    EXPECT_EQ(o[2], strip[2]);
    EXPECT_EQ(o[4], strip[0]);
}
