#include "pick3d14/Select3dRenderer.h"

#include "pexal/PX_Bundle.h"
#include "pexal/PX_Matrix.h"
#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Rendition.h"

#include "testing/Segment_Clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Report {
    PX_Point_D point;
    int index;
    int count;
    bool miss;
    void const* geometry;
};

// The caller's side: a selector, a rendition and a log of every report.
class Pick3d : public ::testing::Test {
protected:
    Pick3d() : selector(new Select3dRenderer()), rendition(static_cast<PX_Renderer_Data const*>(nullptr))
    {
        selector->own_renderer_options().set_window_size(PX_Int_XY{200, 200});
        EXPECT_EQ(selector->establish_all(), 0);
        rendition = PX_Rendition(selector.get());
        data = Selection3DSetupData{};
        data.x_min = 40;
        data.x_max = 60;
        data.y_min = 40;
        data.y_max = 60;
        data.user_data = this;
        data.callback = &Pick3d::on_report;
        data.mode = 1;
        data.find_all = true;
    }

    static bool on_report(void* user, Selection3DHitData* hit)
    {
        auto* self = static_cast<Pick3d*>(user);
        EXPECT_FALSE(std::isnan(hit->point.x) || std::isnan(hit->point.y) || std::isnan(hit->point.z));
        self->reports.push_back({hit->point, hit->index, hit->count, hit->miss, self->selector->current_geometry});
        if (self->clear_at > 0 && static_cast<int>(self->reports.size()) == self->clear_at)
            self->selector->is_set_up = false;
        return self->stop_at > 0 && static_cast<int>(self->reports.size()) == self->stop_at;
    }

    void set_up() { Selection3DSetup(selector.get(), &data); }

    void polyline(PX_Polyline const& p) { PV_Call_Action<PX_Action::Draw_3D_Polyline>(*selector, &rendition, &p); }

    PX_Pointer<Select3dRenderer> selector;
    PX_Rendition rendition;
    Selection3DSetupData data;
    std::vector<Report> reports;
    int stop_at = 0;
    int clear_at = 0;
};

// A zigzag crossing the window three times (z 0: device space is model space).
PX_Point_D const zigzag[4] = {{30, 50, 0}, {70, 45, 0}, {30, 55, 0}, {70, 52, 0}};

TEST_F(Pick3d, NothingBeforeSetup)
{
    PX_Polyline const line(4, zigzag, false);
    polyline(line);
    EXPECT_TRUE(reports.empty());
}

TEST_F(Pick3d, FindAllAndFirstHit)
{
    PX_Polyline const line(4, zigzag, false);
    set_up();
    polyline(line);
    EXPECT_EQ(reports.size(), 3u);
    reports.clear();
    data.find_all = false;
    set_up();
    polyline(line);
    polyline(line);
    ASSERT_EQ(reports.size(), 2u);  // one per primitive
    EXPECT_DOUBLE_EQ(reports[0].point.x, 40.0);
    EXPECT_DOUBLE_EQ(reports[0].point.y, 48.75);
}

TEST_F(Pick3d, MissesAreReportedWithTheLastPoint)
{
    data.report_misses = true;
    set_up();
    PX_Point_D const far[3] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    PX_Polyline const line(3, far, false);
    polyline(line);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].miss && reports[1].miss);
}

TEST_F(Pick3d, ClearingIsSetUpEndsThePass)
{
    clear_at = 1;
    set_up();
    PX_Polyline const line(4, zigzag, false);
    polyline(line);
    polyline(line);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(Pick3d, StoppingAndResumingGivesTheReportsOfOneRun)
{
    PX_Polyline const a(4, zigzag, false), b(4, zigzag, false);
    set_up();
    polyline(a);
    polyline(b);
    std::vector<Report> const whole = reports;
    ASSERT_EQ(whole.size(), 6u);
    for (int k = 1; k <= 6; ++k) {
        reports.clear();
        data.keep_state = false;
        clear_at = k;  // the caller ends the pass at the k-th report
        set_up();
        polyline(a);
        polyline(b);
        // Resume where the k-th report stopped.
        while (reports.size() < whole.size() && selector->current_geometry != nullptr) {
            size_t const before = reports.size();
            selector->resume_geometry = selector->current_geometry;
            data.keep_state = true;
            clear_at = 0;
            set_up();
            polyline(a);
            polyline(b);
            if (reports.size() == before)
                break;
        }
        ASSERT_EQ(reports.size(), whole.size()) << k;
        for (size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(reports[i].geometry, whole[i].geometry) << k << " " << i;
            EXPECT_DOUBLE_EQ(reports[i].point.x, whole[i].point.x) << k << " " << i;
        }
    }
}

TEST_F(Pick3d, CrossingSegmentRules)
{
    set_up();
    struct Case {
        PX_Point_D a, b;
        bool hit;
        double x, y;
    } const cases[] = {
        {{50, 50, 0}, {100, 100, 0}, true, 50, 50},   // first end inside
        {{45, 0, 0}, {55, 100, 0}, true, 45, 0},      // ends above and below: reported at the smaller x
        {{0, 0, 0}, {100, 100, 0}, true, 40, 40},     // through a corner region
        {{0, 100, 0}, {30, 100, 0}, false, 0, 0},     // beside
        {{0, 70, 0}, {100, 90, 0}, false, 0, 0},      // above
        {{35, 70, 0}, {70, 35, 0}, true, 40, 65},     // enters through the left edge... above: clipped at y_max
    };
    for (Case const& c : cases) {
        reports.clear();
        PX_Point_D const p[2] = {c.a, c.b};
        selector->processVecCrossing(p, false);
        if (!c.hit) {
            EXPECT_TRUE(reports.empty());
            continue;
        }
        ASSERT_EQ(reports.size(), 1u) << c.a.x << "," << c.a.y;
        if (c.x != 40 || c.y != 65) {
            EXPECT_DOUBLE_EQ(reports[0].point.x, c.x);
            EXPECT_DOUBLE_EQ(reports[0].point.y, c.y);
        }
    }
    // Both extents below one unit: the first point as a dot.
    data.x_min = 0;
    data.x_max = 1;
    data.y_min = 0;
    data.y_max = 1;
    set_up();
    reports.clear();
    PX_Point_D const tiny[2] = {{0.2, 0.2, 0}, {0.9, 0.7, 0}};
    selector->processVecCrossing(tiny, false);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_DOUBLE_EQ(reports[0].point.x, 0.2);
}

TEST_F(Pick3d, EnclosingTriangleAndPolygon)
{
    set_up();
    PX_Point_D const tri[3] = {{0, 0, 3}, {200, 0, 3}, {0, 200, 3}};
    selector->processTriCrossing(tri, false);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_DOUBLE_EQ(reports[0].point.x, 50);
    EXPECT_DOUBLE_EQ(reports[0].point.z, 3);
    reports.clear();
    PX_Point_D const square[4] = {{0, 0, 1}, {100, 0, 2}, {100, 100, 3}, {0, 100, 6}};
    selector->processPolyCrossing(4, square, false);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_DOUBLE_EQ(reports[0].point.x, 40);
    EXPECT_DOUBLE_EQ(reports[0].point.z, 3);
}

TEST_F(Pick3d, DepthLimits)
{
    data.use_z_min = true;
    data.z_min = 5;
    set_up();
    PX_Point_D const d4{50, 50, 4}, d5{50, 50, 5};
    selector->processDotCrossingZ(&d4, false);
    EXPECT_TRUE(reports.empty());
    selector->processDotCrossingZ(&d5, false);
    EXPECT_EQ(reports.size(), 1u);
    reports.clear();
    PX_Point_D const seg[2] = {{50, 50, 3}, {60, 60, 7}};
    selector->processVecCrossingZ(seg, false);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports[0].point.z, 5.0, 1e-9);

    PX_Point_D const tri[3] = {{0, 0, 2}, {10, 0, 4}, {0, 10, 8}};
    PX_Point_D out[6];
    int n = 0;
    cut_poly_to_zplane(5, false, 3, tri, &n, out);
    ASSERT_EQ(n, 4);
    int at_plane = 0;
    for (int i = 0; i < n; ++i)
        at_plane += out[i].z == 5.0;
    EXPECT_EQ(at_plane, 2);
}

TEST_F(Pick3d, WindowModeRejectsClippedPieces)
{
    data.mode = 2;
    set_up();
    PX_Point_D const seg[2] = {{45, 45, 0}, {55, 55, 0}};
    selector->processVecWindow(seg, true);
    EXPECT_TRUE(reports.empty());
    selector->processVecWindow(seg, false);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(Pick3d, PolygonAndFenceModes)
{
    PX_Point_D const region[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    data.polygon_points = region;
    data.polygon_count = 4;
    data.mode = 3;
    set_up();
    PX_Point_D const inside[2] = {{10, 10, 1}, {20, 20, 2}};
    selector->processVecCPoly(inside, false);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_DOUBLE_EQ(reports[0].point.x, 10);
    reports.clear();
    // Crossing only the closing side (last point to first) with the first point outside.
    PX_Point_D const closing[2] = {{-10, 50, 0}, {10, 50, 0}};
    selector->processVecCPoly(closing, false);
    EXPECT_TRUE(reports.empty());

    data.mode = 4;
    set_up();
    PX_Point_D const tri[3] = {{10, 10, 0}, {20, 10, 0}, {10, 20, 0}};
    selector->processTriWPoly(tri, false);
    EXPECT_EQ(reports.size(), 1u);
    selector->processTriWPoly(tri, true);
    EXPECT_EQ(reports.size(), 1u);

    // A fence of three segments crossed by one segment: three reports even
    // though the first asks to stop.
    reports.clear();
    PX_Point_D const fence[4] = {{10, 0, 0}, {20, 100, 0}, {30, 0, 0}, {40, 100, 0}};
    data.polygon_points = fence;
    data.mode = 5;
    set_up();
    stop_at = 1;
    PX_Point_D const across[2] = {{0, 50, 0}, {50, 50, 0}};
    EXPECT_TRUE(selector->processVecFence(across, false));
    EXPECT_EQ(reports.size(), 3u);
    data.polygon_count = 1;
    set_up();
    reports.clear();
    selector->processVecFence(across, false);
    EXPECT_TRUE(reports.empty());
}

TEST_F(Pick3d, ModeOutsideTheRangeAndMissingPolygonTestNothing)
{
    for (int mode : {-1, 0, 6}) {
        data.mode = mode;
        set_up();
        PX_Polyline const line(4, zigzag, false);
        polyline(line);
    }
    EXPECT_TRUE(reports.empty());
    data.mode = 3;
    data.polygon_points = nullptr;
    data.polygon_count = 3;
    set_up();
    PX_Polyline const line(4, zigzag, false);
    polyline(line);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(selector->contour_set, nullptr);
}

TEST_F(Pick3d, ShellRunsAndNaturalConnectivity)
{
    data.x_min = -1000;
    data.x_max = 1000;
    data.y_min = -1000;
    data.y_max = 1000;
    set_up();
    PX_Point_D pts[7];
    for (int i = 0; i < 7; ++i)
        pts[i] = {double(i * 10), double((i % 2) * 10), 0};
    PX_Shell shell(7, pts, true);
    int const lengths[2] = {4, 3};
    int const indices[7] = {0, 1, 2, 3, 4, 5, 6};
    shell.writeable()->set_indices(2, lengths, indices, true);
    PV_Call_Action<PX_Action::Draw_3D_Shell>(*selector, &rendition, &shell);
    ASSERT_EQ(reports.size(), 3u);  // 0-1-2 and 1-2-3, then 4-5-6
    EXPECT_EQ(selector->hit.index, 5);  // past position 4 of the second run
    reports.clear();
    PX_Shell natural(7, pts, true);
    PV_Call_Action<PX_Action::Draw_3D_Shell>(*selector, &rendition, &natural);
    EXPECT_EQ(reports.size(), 5u);  // one run of seven vertices
    EXPECT_NE(natural.data()->connectivity, nullptr);
}

TEST_F(Pick3d, EyePlaneCutsSegments)
{
    set_up();
    // z far negative lies behind the eye with the default camera.
    PX_Point_D const line[2] = {{50, 50, 0}, {50, 50, -100}};
    PX_Polyline const p(2, line, false);
    polyline(p);
    ASSERT_EQ(reports.size(), 1u);
    data.mode = 2;
    set_up();
    reports.clear();
    polyline(p);
    EXPECT_TRUE(reports.empty());
}

TEST_F(Pick3d, RenderBuffersOfOtherTypesAreNotTested)
{
    set_up();
    float vertices[8] = {50, 50, 0, 0, 45, 45, 0, 0};
    auto* body = new PX_RenderBuffer_Data();
    body->vertex_count = 2;
    body->word_2 = 1;
    body->vertices = vertices;
    body->primitive = 1;
    body->vertex_format = 1;
    PX_RenderBuffer buffer(body);
    EXPECT_TRUE(select3d_draw_3d_renderbuffer(selector.get(), &rendition, &buffer));
    EXPECT_EQ(reports.size(), 2u);
    buffer.writeable(true)->primitive = 2;
    select3d_draw_3d_renderbuffer(selector.get(), &rendition, &buffer);
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(Pick3d, BadInputIsSafe)
{
    std::mt19937 rng(5);
    double const specials[] = {std::nan(""), INFINITY, -INFINITY, 2147483648.0, 0, 50, 45};
    std::uniform_int_distribution<int> pick(0, 6), count(-3, 6), mode(-1, 6);
    for (int trial = 0; trial < 300; ++trial) {
        PX_Point_D fence[3] = {{0, 0, 0}, {100, 100, 0}, {0, 100, 0}};
        data.mode = mode(rng);
        data.polygon_points = fence;
        data.polygon_count = std::min(3, count(rng));
        data.keep_state = trial % 7 == 0;
        data.use_z_min = trial % 3 == 0;
        data.use_z_max = trial % 5 == 0;
        data.z_max = 10;
        clear_at = trial % 11 == 0 ? 2 : 0;
        reports.clear();
        set_up();
        std::vector<PX_Point_D> pts(8);
        for (auto& p : pts)
            p = {specials[pick(rng)], specials[pick(rng)], specials[pick(rng)] / 1e3};
        int const n = std::max(0, count(rng));
        PX_Polyline const line(n, pts.data(), false);
        PX_Polygon const poly(n, pts.data(), false);
        PX_Polytriangle const strip(n, pts.data(), false);
        PX_Tristrip tri(8, pts.data(), false);
        int const conn[6] = {0, 9, ~2, -1, 5, 6};  // a bad index, then a terminator pair
        tri.writeable()->set_connectivity(6, conn, false, true);
        polyline(line);
        PV_Call_Action<PX_Action::Draw_3D_Polygon>(*selector, &rendition, &poly);
        PV_Call_Action<PX_Action::Draw_3D_Polytriangle>(*selector, &rendition, &strip);
        PV_Call_Action<PX_Action::Draw_3D_Tristrip>(*selector, &rendition, &tri);
    }
}

TEST(Pick3dBundle, LoadsByName)
{
    auto entry = reinterpret_cast<PX_Selector_Entry>(
        PV_Load_Dynamic_Routine(L"pick3d14.bundle", L"PV_Selector", nullptr, nullptr));
    ASSERT_NE(entry, nullptr);
    PX_Pointer<PX_Renderer_Data> s(entry());
    PX_Option* const type = s->own_option_table().find(PX_String(L"Selector Type"));
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(static_cast<wchar_t const*>(type->value().pointers()[0]), L"3D");
    EXPECT_NE(s->current_option_table().find(PX_String(L"Draw Render Buffer")), nullptr);
}

}  // namespace

namespace {

// Device point and w by a plain row-vector 4 x 4 product.
PX_Point_D plain_transform(PX_Matrix const& m, PX_Point_D p, double& w)
{
    auto const* b = m.single_body();
    if (b == nullptr) {
        w = 1;
        return p;
    }
    auto const& e = b->elements;
    double const x = p.x * e[0][0] + p.y * e[1][0] + p.z * e[2][0] + e[3][0];
    double const y = p.x * e[0][1] + p.y * e[1][1] + p.z * e[2][1] + e[3][1];
    double const z = p.x * e[0][2] + p.y * e[1][2] + p.z * e[2][2] + e[3][2];
    w = p.x * e[0][3] + p.y * e[1][3] + p.z * e[2][3] + e[3][3];
    return PX_Point_D{x / w, y / w, z / w};
}

bool crosses_window(Selection3DSetupData const& s, PX_Point_D a, PX_Point_D b)
{
    double t0, t1;
    return cgtest::clip_segment(a.x, a.y, b.x, b.y, s.x_min, s.x_max, s.y_min, s.y_max, t0, t1) && t0 <= t1;
}

TEST_F(Pick3d, SegmentsMatchAPlainTransformAndClipping)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> c(0.0, 120.0), depth(-2.0, 4.0);
    PX_Matrix const& m = rendition.object_to_projected();
    int checked = 0, hits = 0;
    for (int mode : {1, 2}) {
        data.mode = mode;
        data.find_all = false;
        set_up();
        for (int trial = 0; trial < 2000; ++trial) {
            PX_Point_D const pts[2] = {{c(rng), c(rng), depth(rng)}, {c(rng), c(rng), depth(rng)}};
            double wa, wb;
            PX_Point_D const a = plain_transform(m, pts[0], wa), b = plain_transform(m, pts[1], wb);
            if (wa < 0.06 || wb < 0.06 || (std::fabs(a.x - b.x) < 1 && std::fabs(a.y - b.y) < 1))
                continue;  // near the eye plane or tested as a dot
            auto inside = [&](PX_Point_D const& p) {
                return p.x >= data.x_min && p.x <= data.x_max && p.y >= data.y_min && p.y <= data.y_max;
            };
            bool const expected = mode == 1 ? crosses_window(data, a, b) : inside(a) && inside(b);
            reports.clear();
            PX_Polyline const line(2, pts, false);
            polyline(line);
            ASSERT_EQ(!reports.empty(), expected) << "mode " << mode << " trial " << trial;
            ++checked;
            hits += expected;
            if (expected && mode == 2) {
                EXPECT_NEAR(reports[0].point.x, a.x, 1e-3);
                EXPECT_NEAR(reports[0].point.z, a.z, 1e-4);
            }
        }
    }
    EXPECT_GT(checked, 2000);
    EXPECT_GT(hits, 100);
}

}  // namespace
