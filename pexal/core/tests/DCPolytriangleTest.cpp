// Device-coordinate polytriangles: edge walks, rounding, hatching, shapes,
// near-flat Gouraud triangles, complex clips and hostile input.
#include "DCTestSupport.h"
#include "Std2DTestSupport.h"

#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using cgtest::Canvas_Device;
using cgtest::Recording_Renderer;

namespace {

constexpr int RGB = PX_Action::Draw_DCI_RGB32_Image;

TEST(DCPolytriangle, RowsOfOneTriangle)
{
    auto rec = Recording_Renderer::make(100, 100, {RGB});
    PX_Rendition r(rec.get());
    PX_DCI_Point const p[3] = {{10, 10, 0}, {20, 20, 0}, {0, 20, 0}};
    PV_Standard_Draw_DCI_Polytriangle(rec.get(), &r, 3, p);
    auto rows = dctest::rows_of(*rec, RGB);
    ASSERT_EQ(rows.size(), 9u);  // row 10 is empty, row 20 not drawn
    for (int k = 1; k <= 9; ++k) {
        ASSERT_EQ(rows[10 + k].size(), 1u);
        EXPECT_EQ(rows[10 + k][0], std::make_pair(10 - k, 10 + k - 1)) << k;
    }
}

TEST(DCPolytriangle, StripCountsAndFlatTriangles)
{
    auto rec = Recording_Renderer::make(100, 100, {RGB});
    PX_Rendition r(rec.get());
    PX_DCI_Point const flat[3] = {{0, 5, 0}, {10, 5, 0}, {20, 5, 0}};
    PV_Standard_Draw_DCI_Polytriangle(rec.get(), &r, 3, flat);
    PV_Standard_Draw_DCI_Polytriangle(rec.get(), &r, 2, flat);
    EXPECT_TRUE(rec->calls.empty());
    // Five points: three triangles, each over its own rows.
    PX_DCI_Point const strip[5] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}, {0, 20, 0}};
    PV_Standard_Draw_DCI_Polytriangle(rec.get(), &r, 5, strip);
    auto rows = dctest::rows_of(*rec, RGB);
    EXPECT_EQ(rows[5].size(), 2u);   // triangles 0 and 1 share the rows 1..9
    EXPECT_EQ(rows[10].size(), 1u);  // triangle 2
    // Low points of equal y: the first row runs from the smaller to the larger x.
    rec->calls.clear();
    PX_DCI_Point const t[3] = {{30, 40, 0}, {10, 40, 0}, {20, 50, 0}};
    PV_Standard_Draw_DCI_Polytriangle(rec.get(), &r, 3, t);
    rows = dctest::rows_of(*rec, RGB);
    EXPECT_EQ(rows[40][0], std::make_pair(10, 29));
}

TEST(DCPolytriangle, TallTrianglesDrawEveryRowOnce)
{
    auto rec = Recording_Renderer::make(300, 300, {RGB});
    PX_Rendition r(rec.get());
    PX_DCI_Point const p[3] = {{0, 5, 0}, {200, 5, 0}, {0, 135, 0}};
    PV_Standard_Draw_DCI_Polytriangle(rec.get(), &r, 3, p);
    auto rows = dctest::rows_of(*rec, RGB);
    EXPECT_EQ(rows.size(), 130u);
    EXPECT_EQ(rows.begin()->first, 5);
    EXPECT_EQ(rows.rbegin()->first, 134);
    for (auto const& [y, runs] : rows)
        EXPECT_EQ(runs.size(), 1u) << y;
}

TEST(DCPolytriangle, SinglePrecisionRounding)
{
    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DCI_Polytriangle});
    PX_Rendition r(rec.get());
    PX_Point const p[3] = {{2.5f, -1.5f, 0.49f}, {-2.6f, 0.5f, -0.5f}, {1.0f, 1.0f, 1.0f}};
    PV_Standard_Draw_DC_Polytriangle(rec.get(), &r, 3, p);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].points[0], (PX_Point_D{3, -1, 0}));
    EXPECT_EQ(rec->calls[0].points[1], (PX_Point_D{-3, 1, 0}));
}

TEST(DCPolytriangle, HatchFillsSolidOnlyInOpaqueMode)
{
    struct Case {
        int mode;
        bool filled;
        int hatch_mode_plain;
        int hatch_mode_gouraud;
    } const cases[] = {{1, true, 0, 0}, {0, false, 0, 0}, {2, false, 2, 2}, {3, false, 2, 3}};
    for (Case const& c : cases) {
        auto rec = Recording_Renderer::make(100, 100,
                                            {PX_Action::Draw_DCI_Polytriangle, PX_Action::Draw_DCI_Gouraud_Polytriangle,
                                             PX_Action::Draw_DC_Polygon});
        PX_Rendition r(rec.get());
        PX_Parallel_Line_Set const set(0, 0, 0, 4, 0, 0, nullptr);
        r.set_face_pattern(PX_Hatch_Pattern(1, &set, true));
        r.writeable_misc()->pattern_mode = c.mode;
        PX_Point const p[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
        PX_RGB32 const colours[4] = {PX_RGB32(1), PX_RGB32(2), PX_RGB32(3), PX_RGB32(4)};
        PV_Standard_Draw_DC_Polytriangle(rec.get(), &r, 4, p);
        EXPECT_EQ(rec->calls_of(PX_Action::Draw_DCI_Polytriangle).size(), c.filled ? 1u : 0u) << c.mode;
        if (c.filled) {
            EXPECT_EQ(rec->calls_of(PX_Action::Draw_DCI_Polytriangle)[0]->rendition->face_pattern(), 64);
        }
        auto hatch = rec->calls_of(PX_Action::Draw_DC_Polygon);
        ASSERT_EQ(hatch.size(), 2u);
        EXPECT_EQ(hatch[1]->points[0], (PX_Point_D{10, 0, 0}));
        EXPECT_EQ(hatch[0]->rendition->pattern_mode(), c.hatch_mode_plain);
        EXPECT_FALSE(hatch[0]->has_colours);
        rec->calls.clear();
        PV_Standard_Draw_DC_Gouraud_Polytriangle(rec.get(), &r, 4, p, colours);
        hatch = rec->calls_of(PX_Action::Draw_DC_Polygon);
        ASSERT_EQ(hatch.size(), 2u);
        EXPECT_EQ(hatch[0]->rendition->pattern_mode(), c.hatch_mode_gouraud);
        EXPECT_EQ(hatch[1]->has_colours, (c.mode & 2) != 0);
        if (c.mode & 2) {
            EXPECT_EQ(hatch[1]->colours[0], PX_RGB32(2));
        }
        EXPECT_EQ(r.pattern_mode(), c.mode);  // the caller's rendition is untouched
    }
}

class Counting_Engine : public PX_Shape_Engine_Data {
public:
    void prepare() override {}
    void draw_2d_polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int count, PX_DCI_Point const*,
                              PX_RGB32 const*, PX_Shape_Color const& kind, PX_Parameter const*, int, float const*,
                              PX_Vector const*) const override
    {
        calls.push_back({count, kind});
    }
    mutable std::vector<std::pair<int, int>> calls;
};

TEST(DCPolytriangle, FillShapeTakesTheWholeStrip)
{
    auto rec = Recording_Renderer::make(100, 100, {RGB});
    PX_Pointer<Counting_Engine> engine(new Counting_Engine());
    PX_Rendition r(rec.get());
    r.writeable_face()->face_pattern = PX_Face_Pattern_User_Shape;
    r.writeable_face()->fill_shape = PX_Fill_Shape(engine.get(), 1);
    PX_DCI_Point const p[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    PX_RGB32 const c[4] = {};
    PV_Standard_Draw_DCI_Polytriangle(rec.get(), &r, 4, p);
    PV_Standard_Draw_DCI_Colorized_Polytriangle(rec.get(), &r, 4, p, c, true);
    PV_Standard_Draw_DCI_Colorized_Polytriangle(rec.get(), &r, 4, p, c, false);
    PV_Standard_Draw_DCI_Gouraud_Polytriangle(rec.get(), &r, 4, p, c);
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_EQ(engine->calls, (std::vector<std::pair<int, int>>{{4, -1}, {4, 0}, {4, 1}, {4, 2}}));
}

TEST(DCPolytriangle, NearFlatGouraudTrianglesAreDrawnFlat)
{
    auto canvas = Canvas_Device::make(64, 64);
    PX_Rendition r(canvas.get());
    PX_DCI_Point const p[3] = {{0, 0, 0}, {60, 0, 0}, {0, 60, 0}};
    PX_RGB32 near[3] = {PX_RGB32(16, 32, 48, 128), PX_RGB32(19, 34, 51, 128), PX_RGB32(15, 31, 47, 127)};
    PV_Standard_Draw_DCI_Gouraud_Polytriangle(canvas.get(), &r, 3, p, near);
    long const drawn = canvas->count_not(PX_RGB32(0xFFFFFFFFu));
    EXPECT_GT(drawn, 1000);
    EXPECT_EQ(canvas->count(near[0]), drawn);
    canvas->clear();
    near[2] = PX_RGB32(15, 31, 52, 127);
    PV_Standard_Draw_DCI_Gouraud_Polytriangle(canvas.get(), &r, 3, p, near);
    EXPECT_LT(canvas->count(near[0]), drawn / 2);
}

TEST(DCPolytriangle, ColorizedColoursPerTriangleAndMappedRows)
{
    auto rec = Recording_Renderer::make(100, 100, {RGB, PX_Action::Draw_DCI_Index8_Image}, 0);
    PX_Rendition r(rec.get());
    PX_DCI_Point const p[5] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    PX_RGB32 const c[3] = {PX_RGB32(1), PX_RGB32(2), PX_RGB32(3)};
    PV_Standard_Draw_DCI_Colorized_Polytriangle(rec.get(), &r, 5, p, c, false);
    auto calls = rec->calls_of(RGB);
    ASSERT_FALSE(calls.empty());
    for (auto const* call : calls)
        for (PX_RGB32 px : dctest::pixels_of(*call))
            EXPECT_EQ(px, PX_RGB32(3));  // triangle 2 keeps entry 2 after two empty triangles
    rec->calls.clear();
    PV_Standard_Draw_DCI_Colorized_Polytriangle(rec.get(), &r, 5, p, c, true);
    for (auto const* call : rec->calls_of(RGB))
        for (PX_RGB32 px : dctest::pixels_of(*call))
            EXPECT_EQ(px, PX_RGB32(1));
    // Mapped colour system: the plain form writes index rows.
    rec->calls.clear();
    PV_Standard_Draw_DCI_Polytriangle(rec.get(), &r, 5, p);
    EXPECT_TRUE(rec->calls_of(RGB).empty());
    EXPECT_FALSE(rec->calls_of(PX_Action::Draw_DCI_Index8_Image).empty());
}

TEST(DCPolytriangle, ComplexClipKeepsPiecesInsideTheRegion)
{
    auto canvas = Canvas_Device::make(64, 64);
    PX_Rendition r(canvas.get());
    PX_Point const square[4] = {{10, 10, 0}, {30, 10, 0}, {30, 30, 0}, {10, 30, 0}};
    r.set_complex_clip(PX_Contour_Set(4, square, true));
    PX_DCI_Point const p[3] = {{0, 0, 0}, {60, 0, 0}, {0, 60, 0}};
    PX_RGB32 const c[3] = {PX_RGB32(255, 0, 0), PX_RGB32(0, 255, 0), PX_RGB32(0, 0, 255)};
    PV_Standard_Draw_DCI_Gouraud_Polytriangle(canvas.get(), &r, 3, p, c);
    EXPECT_TRUE(canvas->clean());
    long drawn = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (canvas->rgb(x, y) != PX_RGB32(0xFFFFFFFFu)) {
                ++drawn;
                EXPECT_TRUE(x >= 10 && x <= 30 && y >= 10 && y <= 30) << x << "," << y;
            }
    EXPECT_GT(drawn, 300);
    // Colours lie on the planes of the whole triangle: at (20, 20) red is about 255 * 20/60 less.
    PX_RGB32 const mid = canvas->rgb(20, 20);
    EXPECT_NEAR(int(mid.green()), 85, 6);
    EXPECT_NEAR(int(mid.blue()), 85, 6);
}

TEST(DCPolytriangle, HostileStripsStayInsideTheClipAndTerminate)
{
    auto canvas = Canvas_Device::make(200, 150);
    PX_Rendition r(canvas.get());
    r.set_hard_clip(PX_Int_Rectangle{20, 180, 10, 140});
    std::mt19937 rng(1234);
    float const specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 2147483000.0f, -2147483000.0f, 3.0e9f};
    auto coordinate = [&](int range) {
        unsigned const k = rng() % 10;
        if (k < 2)
            return specials[rng() % 6];
        return float(int(rng() % unsigned(range * 3)) - range);
    };
    for (int iteration = 0; iteration < 300; ++iteration) {
        int const n = 3 + int(rng() % 6);
        PX_Point p[8];
        PX_DCI_Point q[8];
        PX_RGB32 c[8];
        for (int i = 0; i < n; ++i) {
            p[i] = PX_Point{coordinate(200), coordinate(150), coordinate(1000)};
            q[i] = PX_DCI_Point{int32_t(rng()), int32_t(rng() % 400) - 100, int32_t(rng())};
            if (rng() % 2)
                q[i].x = int32_t(rng() % 400) - 100;
            c[i] = PX_RGB32(rng());
        }
        r.writeable_misc()->pattern_mode = int(rng() % 4);
        r.set_face_pattern(PX_Face_Pattern(rng() % 195));
        PV_Standard_Draw_DC_Polytriangle(canvas.get(), &r, n, p);
        PV_Standard_Draw_DC_Gouraud_Polytriangle(canvas.get(), &r, n, p, c);
        PV_Standard_Draw_DCI_Colorized_Polytriangle(canvas.get(), &r, n, q, c, rng() % 2 != 0);
        PV_Standard_Draw_DCI_Gouraud_Polytriangle(canvas.get(), &r, n, q, c);
    }
    EXPECT_TRUE(canvas->clean()) << canvas->violations()[0];
    EXPECT_GT(canvas->pixels_written(), 0);
}

TEST(DCPolytriangle, SmallStripsAllocateNothing)
{
    auto canvas = Canvas_Device::make(100, 100);
    PX_Rendition r(canvas.get());
    PX_Point p[64];
    PX_RGB32 c[64];
    for (int i = 0; i < 64; ++i) {
        p[i] = PX_Point{float(i % 2 ? 90 : 5), float(i), 0};
        c[i] = PX_RGB32(unsigned(i * 4), 0, 0);
    }
    long const before = std2dtest::allocations();
    PV_Standard_Draw_DC_Polytriangle(canvas.get(), &r, 64, p);
    PV_Standard_Draw_DC_Gouraud_Polytriangle(canvas.get(), &r, 64, p, c);
    EXPECT_EQ(std2dtest::allocations(), before);
}

}  // namespace
