// Span lines: pixels of each row for every direction, batches, depth and colour steps.
#include "DCTestSupport.h"

#include "pexal/PV_DC_Routines.h"

#include <gtest/gtest.h>

using cgtest::Recording_Renderer;

namespace {

constexpr int RGB = PX_Action::Draw_DCI_RGB32_Image;

std::map<int, std::vector<std::pair<int, int>>> line_rows(PX_DCI_Point a, PX_DCI_Point b)
{
    auto rec = Recording_Renderer::make(300, 300, {RGB});
    PX_Rendition r(rec.get());
    PX_DCI_Point const p[2] = {a, b};
    PV_Span_DCI_Line(rec.get(), &r, p);
    return dctest::rows_of(*rec, RGB);
}

using Rows = std::map<int, std::vector<std::pair<int, int>>>;

TEST(DCSpanLine, RowsInEveryDirection)
{
    struct Case {
        PX_DCI_Point a, b;
        Rows rows;
    } const cases[] = {
        {{0, 0, 0}, {4, 1, 0}, {{0, {{0, 1}}}, {1, {{2, 4}}}}},
        {{0, 1, 0}, {4, 0, 0}, {{1, {{0, 2}}}, {0, {{3, 4}}}}},
        {{10, 0, 0}, {6, 1, 0}, {{0, {{9, 10}}}, {1, {{6, 8}}}}},
        {{10, 1, 0}, {6, 0, 0}, {{1, {{8, 10}}}, {0, {{6, 7}}}}},
        {{0, 0, 0}, {1, 2, 0}, {{0, {{0, 0}}}, {1, {{1, 1}}}, {2, {{1, 1}}}}},
        {{5, 5, 0}, {5, 5, 0}, {{5, {{5, 5}}}}},
        {{7, 3, 0}, {2, 3, 0}, {{3, {{2, 7}}}}},
        {{3, 3, 0}, {0, 0, 0}, {{3, {{3, 3}}}, {2, {{2, 2}}}, {1, {{1, 1}}}, {0, {{0, 0}}}}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(line_rows(c.a, c.b), c.rows) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
}

TEST(DCSpanLine, DownwardBatchesArePassedWithTheirLowestRow)
{
    auto rec = Recording_Renderer::make(300, 300, {RGB});
    PX_Rendition r(rec.get());
    PX_DCI_Point const p[2] = {{10, 150, 0}, {10, 51, 0}};
    PV_Span_DCI_Line(rec.get(), &r, p);
    auto calls = rec->calls_of(RGB);
    ASSERT_EQ(calls.size(), 100u);
    // The first batch (rows 150..87) is drawn upward from row 87.
    EXPECT_EQ(calls[0]->points[0].y, 87);
    EXPECT_EQ(calls[63]->points[0].y, 150);
    EXPECT_EQ(calls[64]->points[0].y, 51);
    EXPECT_EQ(calls[99]->points[0].y, 86);
}

TEST(DCSpanLine, RoundingGouraudStepsAndHandOver)
{
    auto rec = Recording_Renderer::make(300, 300, {RGB, PX_Action::Draw_2D_Polygon});
    PX_Rendition r(rec.get());
    PX_Point const f[2] = {{-0.5f, 1, 0}, {2.5f, 1, 0}};
    PV_Span_DC_Line(rec.get(), &r, f);
    EXPECT_EQ(dctest::rows_of(*rec, RGB), (Rows{{1, {{0, 3}}}}));
    rec->calls.clear();
    PX_DCI_Point const p[2] = {{0, 0, 0}, {0, 10, 0}};
    PX_RGB32 const c[2] = {PX_RGB32(0, 0, 0, 255), PX_RGB32(255, 0, 0, 255)};
    PV_Span_DCI_Gouraud_Line(rec.get(), &r, p, c);
    std::map<int, unsigned> red;
    for (auto const* call : rec->calls_of(RGB))
        red[int(call->points[0].y)] = dctest::pixels_of(*call)[0].red();
    EXPECT_EQ(red[0], 0u);
    EXPECT_EQ(red[1], 26u);
    EXPECT_EQ(red[10], 255u);
    // Weight 2 goes to the polyline routine: a hexagon.
    rec->calls.clear();
    r.writeable_line()->line_weight = 2;
    PX_DCI_Point const q[2] = {{10, 10, 0}, {50, 10, 0}};
    PV_Span_DCI_Line(rec.get(), &r, q);
    EXPECT_EQ(rec->calls_of(PX_Action::Draw_2D_Polygon).size(), 1u);
}

TEST(DCSpanLine, SegmentsReachingOutsideAreCut)
{
    auto canvas = cgtest::Canvas_Device::make(100, 100);
    PX_Rendition r(canvas.get());
    r.set_hard_clip(PX_Int_Rectangle{10, 90, 10, 90});
    PX_DCI_Point const p[2] = {{-2000000000, -2000000000, 0}, {2000000000, 1999999999, 0}};
    PV_Span_DCI_Line(canvas.get(), &r, p);
    PX_Point const f[2] = {{std::numeric_limits<float>::quiet_NaN(), 5, 0}, {50, 50, 0}};
    PV_Span_DC_Line(canvas.get(), &r, f);
    EXPECT_TRUE(canvas->clean()) << canvas->violations()[0];
    EXPECT_GT(canvas->pixels_written(), 70);
}

}  // namespace
