// Device-coordinate polygons: strips, triangulation, complex clips and hatching.
#include "DCTestSupport.h"

#include "pexal/PV_DC_Routines.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Span.h"
#include "Std2DTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using cgtest::Canvas_Device;
using cgtest::Recording_Renderer;

namespace {

constexpr int DC_Tri = PX_Action::Draw_DC_Polytriangle;
constexpr int DC_CTri = PX_Action::Draw_DC_Colorized_Polytriangle;

PX_Pointer<Recording_Renderer> recorder()
{
    return Recording_Renderer::make(200, 200,
                                    {DC_Tri, DC_CTri, PX_Action::Draw_DCI_Polytriangle,
                                     PX_Action::Draw_DCI_Colorized_Polytriangle, PX_Action::Draw_DC_Polygon,
                                     PX_Action::Draw_2D_Polyline, PX_Action::Draw_2D_Colorized_Polyline,
                                     PX_Action::Draw_DC_Polyline, PX_Action::Draw_DC_Colorized_Polyline,
                                     PX_Action::Draw_DC_Dot, PX_Action::Draw_2D_Dot});
}

TEST(DCPolygon, FewPointsAndTriangles)
{
    auto rec = recorder();
    PX_Rendition r(rec.get());
    PX_Point const p[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    for (int n = 0; n < 3; ++n)
        PV_Standard_Draw_DC_Polygon(rec.get(), &r, n, p, nullptr);
    EXPECT_TRUE(rec->calls.empty());
    PV_Standard_Draw_DC_Polygon(rec.get(), &r, 3, p, nullptr);
    PX_RGB32 const c(0xFF00FF00u);
    PV_Standard_Draw_DC_Polygon(rec.get(), &r, 3, p, &c);
    ASSERT_EQ(rec->calls.size(), 2u);
    EXPECT_EQ(rec->calls[0].slot, DC_Tri);
    EXPECT_EQ(rec->calls[0].count, 3);
    EXPECT_EQ(rec->calls[1].slot, DC_CTri);
    EXPECT_TRUE(rec->calls[1].flag);
    EXPECT_EQ(rec->calls[1].colours[0], c);
}

TEST(DCPolygon, ConvexHexagonIsOneStrip)
{
    auto rec = recorder();
    PX_Rendition r(rec.get());
    PX_Point p[6];
    for (int i = 0; i < 6; ++i)
        p[i] = PX_Point{float(std::round(50 + 40 * std::cos(i * M_PI / 3))), float(std::round(50 + 40 * std::sin(i * M_PI / 3))), 0};
    PV_Standard_Draw_DC_Polygon(rec.get(), &r, 6, p, nullptr);
    ASSERT_EQ(rec->calls.size(), 1u);
    int const order[6] = {0, 1, 5, 2, 4, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rec->calls[0].points[i], (PX_Point_D{p[order[i]].x, p[order[i]].y, 0})) << i;
}

TEST(DCPolygon, ConcaveAndLargePolygonsAreTriangulated)
{
    auto rec = recorder();
    PX_Rendition r(rec.get());
    PX_Point const concave[4] = {{0, 0, 0}, {20, 10, 0}, {0, 20, 0}, {5, 10, 0}};
    PV_Standard_Draw_DC_Polygon(rec.get(), &r, 4, concave, nullptr);
    EXPECT_EQ(rec->calls.size(), 2u);
    for (auto const& c : rec->calls)
        EXPECT_EQ(c.count, 3);
    rec->calls.clear();
    PX_Point circle[65];
    for (int i = 0; i < 65; ++i)
        circle[i] = PX_Point{float(100 + 80 * std::cos(i * 2 * M_PI / 65)), float(100 + 80 * std::sin(i * 2 * M_PI / 65)), 0};
    PV_Standard_Draw_DC_Polygon(rec.get(), &r, 65, circle, nullptr);
    EXPECT_EQ(rec->calls.size(), 63u);
}

TEST(DCPolygon, IntegerPolygonsReachTheSinglePrecisionRoutineDirectly)
{
    auto rec = recorder();
    PX_Rendition r(rec.get());
    PX_DCI_Point const q[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    PV_Standard_Draw_DCI_Polygon(rec.get(), &r, 4, q, nullptr);
    ASSERT_EQ(rec->calls.size(), 1u);  // no DC_Polygon call: one strip
    EXPECT_EQ(rec->calls[0].slot, DC_Tri);
    rec->calls.clear();
    PX_RGB32 const c(5);
    PV_Standard_Draw_DCI_Polygon(rec.get(), &r, 3, q, &c);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_DCI_Colorized_Polytriangle);
    EXPECT_FALSE(rec->calls[0].flag);
}

TEST(DCPolygon, ComplexClipPiecesComeBackWithoutTheClip)
{
    auto rec = recorder();
    rec->set_pass_on(true);
    PX_Rendition r(rec.get());
    PX_Point const clip[4] = {{50, 50, 0}, {150, 50, 0}, {150, 150, 0}, {50, 150, 0}};
    r.set_complex_clip(PX_Contour_Set(4, clip, true));
    PX_Point const far[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    PV_Standard_Draw_DC_Polygon(rec.get(), &r, 4, far, nullptr);
    EXPECT_TRUE(rec->calls.empty());
    PX_Point const cut[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    PV_Standard_Draw_DC_Polygon(rec.get(), &r, 4, cut, nullptr);
    auto pieces = rec->calls_of(PX_Action::Draw_DC_Polygon);
    ASSERT_FALSE(pieces.empty());
    for (auto const* p : pieces) {
        EXPECT_TRUE(p->rendition->transform().complex_clip.empty());
        for (auto const& q : p->points) {
            EXPECT_GE(q.x, 50);
            EXPECT_LE(q.x, 100);
        }
    }
}

TEST(DCPolygon, PlaneOfTheUnitSquare)
{
    PX_Point const p[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_EQ(PV_Figure_Plane_From_Points(4, p), (PX_Plane{0, 0, 1, 0}));
    EXPECT_EQ(PV_Figure_Plane_From_Points(2, p), (PX_Plane{0, 0, 0, 0}));
}

struct Hatch_Fixture {
    PX_Pointer<Recording_Renderer> rec = recorder();
    PX_Rendition r{rec.get()};
    Hatch_Fixture(PX_Parallel_Line_Set const& set, int mode)
    {
        rec->current_renderer_options().set_pattern_scale(10.0f);
        r.set_face_pattern(PX_Hatch_Pattern(1, &set, true));
        r.writeable_misc()->pattern_mode = mode;
        r.set_contrast_color(PX_RGB32(0xFF0000FFu));
    }
};

TEST(DCPolygon, HatchLinesWithoutDashesSpanTheBox)
{
    PX_Parallel_Line_Set const set(0, 0, 0, 1, 0, 0, nullptr);
    Hatch_Fixture f(set, 0);
    PX_Point const p[4] = {{5, 5, 0}, {45, 5, 0}, {45, 35, 0}, {5, 35, 0}};
    PV_Standard_Draw_DC_Polygon(f.rec.get(), &f.r, 4, p, nullptr);
    auto lines = f.rec->calls_of(PX_Action::Draw_2D_Colorized_Polyline);
    ASSERT_EQ(lines.size(), 4u);  // y = 0, 10, 20, 30
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(lines[k]->points[0].y, 10.0 * k);
        EXPECT_EQ(lines[k]->points[1].y, 10.0 * k);
        EXPECT_LE(lines[k]->points[0].x, 5.0);
        EXPECT_GE(lines[k]->points[1].x, 45.0);
        EXPECT_EQ(lines[k]->colours[0], PX_RGB32(0xFF0000FFu));  // contrast colour
        EXPECT_FALSE(lines[k]->rendition->transform().complex_clip.empty());
        EXPECT_EQ(lines[k]->rendition->line().line_weight, 1);
    }
    EXPECT_TRUE(f.rec->calls_of(PX_Action::Draw_DC_Polygon).empty());  // no background
}

TEST(DCPolygon, HatchDashesDotsAndOpaqueInvertedBackground)
{
    float const dashes[4] = {0.5f, 0.25f, 0.0f, 0.25f};
    PX_Parallel_Line_Set const set(0, 0, 0, 1, 0, 4, dashes);
    Hatch_Fixture f(set, 3);
    PX_Point const p[4] = {{1, 1, 0}, {19, 1, 0}, {19, 9, 0}, {1, 9, 0}};
    PV_Standard_Draw_DC_Polygon(f.rec.get(), &f.r, 4, p, nullptr);
    auto background = f.rec->calls_of(PX_Action::Draw_DC_Polygon);
    ASSERT_EQ(background.size(), 1u);
    EXPECT_EQ(background[0]->colours[0], PX_RGB32(0xFF0000FFu));
    // Line colour null in inverted mode: plain actions; lines at y = 0 (inside the clip) are DC.
    auto dc = f.rec->calls_of(PX_Action::Draw_DC_Polyline);
    auto dots = f.rec->calls_of(PX_Action::Draw_DC_Dot);
    ASSERT_FALSE(dc.empty());
    EXPECT_EQ(dc[0]->points[0].x, 0.0);
    EXPECT_EQ(dc[0]->points[1].x, 5.0);
    ASSERT_FALSE(dots.empty());
    EXPECT_EQ(dots[0]->points[0].x, 7.5);
    EXPECT_FALSE(dots[0]->has_colours);
}

TEST(DCPolygon, EdgeOnAndDegenerateHatchesDrawNothingAndEnd)
{
    PX_Parallel_Line_Set const set(0, 0, 0, 1, 0, 0, nullptr);
    Hatch_Fixture f(set, 1);
    PX_Point const edge_on[3] = {{0, 0, 0}, {10, 0, 5}, {20, 0, 10}};
    PV_Standard_Draw_DC_Polygon(f.rec.get(), &f.r, 3, edge_on, nullptr);
    EXPECT_TRUE(f.rec->calls.empty());
    // Zero spacing, zero period, zero hatch scale and all-zero dashes end without lines.
    float const zero[2] = {0.0f, 0.0f};
    PX_Parallel_Line_Set const bad[3] = {PX_Parallel_Line_Set(0, 0, 0, 0, 0, 0, nullptr),
                                         PX_Parallel_Line_Set(0, 0, 0, 1, 0, 2, zero),
                                         PX_Parallel_Line_Set(0, 0, std::numeric_limits<float>::quiet_NaN(), 1,
                                                              0, 0, nullptr)};
    PX_Point const p[4] = {{1, 1, 0}, {190, 1, 0}, {190, 190, 0}, {1, 190, 0}};
    for (auto const& s : bad) {
        Hatch_Fixture g(s, 0);
        PV_Standard_Draw_DC_Polygon(g.rec.get(), &g.r, 4, p, nullptr);
        EXPECT_TRUE(g.rec->calls.empty());
    }
    Hatch_Fixture tiny(set, 0);
    tiny.r.writeable_face()->face_pattern_factor = 0.0f;
    PV_Standard_Draw_DC_Polygon(tiny.rec.get(), &tiny.r, 4, p, nullptr);
    EXPECT_TRUE(tiny.rec->calls.empty());
    tiny.r.writeable_face()->face_pattern_factor = 1e-7f;
    PV_Standard_Draw_DC_Polygon(tiny.rec.get(), &tiny.r, 4, p, nullptr);
    EXPECT_TRUE(tiny.rec->calls.empty());  // far too many lines: the family is skipped
}

TEST(DCPolygon, HostilePolygonsStayInsideTheClip)
{
    auto canvas = Canvas_Device::make(120, 90);
    PX_Rendition r(canvas.get());
    r.set_hard_clip(PX_Int_Rectangle{10, 100, 5, 80});
    std::mt19937 rng(99);
    float const specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              2147483000.0f, -2147483000.0f};
    for (int it = 0; it < 200; ++it) {
        int const n = 3 + int(rng() % 10);
        PX_Point p[12];
        PX_DCI_Point q[12];
        for (int i = 0; i < n; ++i) {
            p[i] = PX_Point{float(int(rng() % 300) - 100), float(int(rng() % 300) - 100), 0};
            if (rng() % 8 == 0)
                p[i].x = specials[rng() % 4];
            q[i] = PX_DCI_Point{int32_t(rng() % 2 ? rng() : rng() % 200), int32_t(rng() % 200) - 50, 0};
        }
        PX_RGB32 const c(rng());
        r.set_face_pattern(PX_Face_Pattern(rng() % 200));
        PV_Standard_Draw_DC_Polygon(canvas.get(), &r, n, p, rng() % 2 ? &c : nullptr);
        PV_Standard_Draw_DCI_Polygon(canvas.get(), &r, n, q, rng() % 2 ? &c : nullptr);
    }
    EXPECT_TRUE(canvas->clean()) << canvas->violations()[0];
}

}  // namespace

namespace {

TEST(DCNoHeap, SmallInputsAllocateNothing)
{
    auto canvas = Canvas_Device::make(4200, 80);
    PX_Rendition r(canvas.get());
    PX_Point ring[64];
    for (int i = 0; i < 64; ++i)
        ring[i] = PX_Point{float(40 + 30 * std::cos(i * 2 * M_PI / 64)), float(40 + 30 * std::sin(i * 2 * M_PI / 64)), 0};
    PX_Span wide{};
    wide.end.x = 4096u << 16;
    PX_Span_Data data{};
    std::vector<PX_RGB32> image(32 * 32, PX_RGB32(10, 20, 30));
    PX_DCI_Point const s{0, 40, 0}, e{31, 9, 0};
    PX_Packing const native;
    auto gray = Canvas_Device::make(100, 100, Canvas_Device::Gray);
    PX_Rendition rg(gray.get());
    long before = std2dtest::allocations();
    PV_Standard_Draw_DC_Polygon(canvas.get(), &r, 64, ring, nullptr);
    EXPECT_EQ(std2dtest::allocations(), before) << "polygon";
    before = std2dtest::allocations();
    PV_Standard_Draw_DC_Polyline(canvas.get(), &r, 64, ring);
    EXPECT_EQ(std2dtest::allocations(), before) << "polyline";
    before = std2dtest::allocations();
    PV_Rasterize_DC_Spans_C24_C(canvas.get(), &r, &data, &wide, 1, 5);
    EXPECT_EQ(std2dtest::allocations(), before) << "span";
    before = std2dtest::allocations();
    PV_Standard_Draw_DCI_RGB32_Image(gray.get(), &rg, &s, &e, 128, image.data(), 256, &native);
    EXPECT_EQ(std2dtest::allocations(), before) << "image";
    EXPECT_TRUE(canvas->clean());
    EXPECT_GT(gray->pixels_written(), 1000);
}

}  // namespace
