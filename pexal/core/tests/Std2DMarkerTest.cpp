// Marker glyphs and the 2D marker actions.
#include "Std2DTestSupport.h"

#include "pexal/PV_Marker_Glyph.h"
#include "pexal/PV_Standard_2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using cgtest::Recording_Renderer;
using namespace std2dtest;

namespace {

std::initializer_list<int> const Marker_Slots = {
    PX_Action::Draw_DC_Polymarker,         PX_Action::Draw_DCI_Polymarker, PX_Action::Draw_DC_Colorized_Polymarker,
    PX_Action::Draw_2D_Dot,                PX_Action::Draw_2D_Polyline,    PX_Action::Draw_2D_Colorized_Polyline,
    PX_Action::Draw_2D_Polygon,            PX_Action::Draw_2D_Ellipse,     PX_Action::Draw_2D_Elliptical_Arc,
    PX_Action::Draw_DC_Elliptical_Arc,     PX_Action::Draw_DC_Polyline};

struct Marker_Fixture {
    PX_Pointer<Recording_Renderer> rec = Recording_Renderer::make(200, 200, Marker_Slots);
    PX_Rendition r{rec.get()};
    Marker_Fixture() { r.set_hard_clip(PX_Int_Rectangle{0, 100, 0, 100}); }
    void symbol(int s) { r.writeable_marker()->marker_symbol = s; }
};

TEST(Std2DMarker, InsideCrossingAndOutside)
{
    Marker_Fixture f;
    PX_Point const p[3] = {{5, 5, 0}, {50, 50, 0}, {-20, 50, 0}};
    PV_Standard_Draw_2D_Polymarker(f.rec.get(), &f.r, 3, p);
    ASSERT_EQ(f.rec->calls.size(), 2u);
    EXPECT_EQ(f.rec->calls[0].slot, PX_Action::Draw_2D_Elliptical_Arc);  // symbol 4 by glyph
    EXPECT_EQ(f.rec->calls[0].points[1].x, 10);                         // radius = size
    EXPECT_EQ(f.rec->calls[0].rendition->line().line_weight, 1);
    EXPECT_EQ(f.rec->calls[1].slot, PX_Action::Draw_DC_Polymarker);
    EXPECT_EQ(f.rec->calls[1].count, 1);

    f.rec->calls.clear();
    PX_DCI_Point const q[3] = {{5, 5, 0}, {50, 50, 0}, {-20, 50, 0}};
    PV_Standard_Draw_2DI_Polymarker(f.rec.get(), &f.r, 3, q);
    ASSERT_EQ(f.rec->calls.size(), 2u);
    EXPECT_EQ(f.rec->calls[1].slot, PX_Action::Draw_DCI_Polymarker);
}

TEST(Std2DMarker, GlyphShapes)
{
    Marker_Fixture f;
    PX_Point const edge{5, 50, 0};
    struct Case {
        int symbol;
        int slot;
        int count;
    } const cases[] = {
        {9, PX_Action::Draw_2D_Ellipse, -1},
        {4, PX_Action::Draw_2D_Elliptical_Arc, -1},
        {13, PX_Action::Draw_2D_Polygon, 4},
        {10, PX_Action::Draw_2D_Polyline, 5},
        {0, PX_Action::Draw_2D_Dot, -1},
    };
    for (auto const& c : cases) {
        f.symbol(c.symbol);
        f.rec->calls.clear();
        PV_Standard_Draw_2D_Polymarker(f.rec.get(), &f.r, 1, &edge);
        ASSERT_EQ(f.rec->calls.size(), 1u) << c.symbol;
        EXPECT_EQ(f.rec->calls[0].slot, c.slot) << c.symbol;
        if (c.count >= 0) {
            EXPECT_EQ(f.rec->calls[0].count, c.count) << c.symbol;
        }
    }
    // Symbol 13's square: (-45, -45) maps to 5 - 45 * 10 / 64.
    f.symbol(13);
    f.rec->calls.clear();
    PV_Standard_Draw_2D_Polymarker(f.rec.get(), &f.r, 1, &edge);
    EXPECT_FLOAT_EQ(f.rec->calls[0].points[0].x, 5.0f - 45.0f * (10.0f / 64.0f));
}

TEST(Std2DMarker, ShiftedGlyphsAreTestedByTheirReach)
{
    Marker_Fixture f;
    f.symbol(21);  // apex on the point, base 1.5 sizes below
    PX_Point const p{50, 14, 0};
    PV_Standard_Draw_2D_Polymarker(f.rec.get(), &f.r, 1, &p);
    ASSERT_EQ(f.rec->calls.size(), 1u);
    EXPECT_EQ(f.rec->calls[0].slot, PX_Action::Draw_2D_Polyline);
    for (auto const& pt : f.rec->calls[0].points)
        EXPECT_LE(pt.y, 14.0);
    EXPECT_FLOAT_EQ(f.rec->calls[0].points[1].y, 14.0f - 15.0f);
    // Well inside, it goes whole to the device action.
    f.rec->calls.clear();
    PX_Point const in{50, 50, 0};
    PV_Standard_Draw_2D_Polymarker(f.rec.get(), &f.r, 1, &in);
    ASSERT_EQ(f.rec->calls.size(), 1u);
    EXPECT_EQ(f.rec->calls[0].slot, PX_Action::Draw_DC_Polymarker);
    // Integer form likewise.
    f.rec->calls.clear();
    PX_DCI_Point const ip{50, 14, 0};
    PV_Standard_Draw_2DI_Polymarker(f.rec.get(), &f.r, 1, &ip);
    ASSERT_EQ(f.rec->calls.size(), 1u);
    EXPECT_EQ(f.rec->calls[0].slot, PX_Action::Draw_2D_Polyline);

    PV_Glyph_Extent const e = PV_Marker_Glyph_Extent(PV_Marker_Symbol_Glyph(21));
    EXPECT_FLOAT_EQ(e.bottom, -1.5f);
    EXPECT_FLOAT_EQ(e.top, 0.0f);
}

TEST(Std2DMarker, ColorizedMarkersAndRefusedSymbols)
{
    Marker_Fixture f;
    PX_Point const p[2] = {{50, 50, 0}, {5, 50, 0}};
    PX_RGB32 const c[2] = {PX_RGB32(1, 1, 1), PX_RGB32(2, 2, 2)};
    PV_Standard_Draw_2D_Colorized_Polymarker(f.rec.get(), &f.r, 2, p, c, false);
    ASSERT_EQ(f.rec->calls.size(), 2u);
    EXPECT_EQ(f.rec->calls[0].colours[0], c[0]);
    EXPECT_TRUE(f.rec->calls[0].flag);
    EXPECT_EQ(f.rec->calls[1].colours[0], c[1]);
    f.rec->calls.clear();
    PV_Standard_Draw_2D_Colorized_Polymarker(f.rec.get(), &f.r, 2, p, c, true);
    EXPECT_EQ(f.rec->calls[1].colours[0], c[0]);

    f.rec->calls.clear();
    for (int bad : {-1, 38, 39, 41, 1000}) {
        f.symbol(bad);
        PV_Standard_Draw_2D_Polymarker(f.rec.get(), &f.r, 2, p);
    }
    f.symbol(40);  // a marker shape is asked for, but none is set
    PV_Standard_Draw_2D_Polymarker(f.rec.get(), &f.r, 2, p);
    EXPECT_TRUE(f.rec->calls.empty());
}

TEST(Std2DMarker, InterpreterCommands)
{
    Marker_Fixture f;
    PX_Point const at{50, 50, 3};
    // Device mode: dots still go through the 2D dot action.
    PV_Draw_Marker_Glyph(f.rec.get(), &f.r, &at, PV_Marker_Symbol_Glyph(5), nullptr, false);
    ASSERT_EQ(f.rec->calls.size(), 2u);
    EXPECT_EQ(f.rec->calls[0].slot, PX_Action::Draw_DC_Elliptical_Arc);
    EXPECT_EQ(f.rec->calls[1].slot, PX_Action::Draw_2D_Dot);

    // Contrast colour, an arc from A through B to C, a fill closed by 253.
    f.rec->calls.clear();
    f.r.set_contrast_color(PX_RGB32(7, 7, 7));
    char const glyph[] = {1, 0, 0, 64, 64, char(250), char(251), -64, 0, 0, 64, 64, 0, char(255), 4, 0, 0, 10, 0,
                          10, 10, 0, 0, char(253), 0};
    PV_Draw_Marker_Glyph(f.rec.get(), &f.r, &at, glyph, nullptr, true);
    ASSERT_EQ(f.rec->calls.size(), 2u);
    auto const& arc = f.rec->calls[0];
    EXPECT_EQ(arc.slot, PX_Action::Draw_2D_Colorized_Polyline);
    EXPECT_EQ(arc.colours[0], PX_RGB32(7, 7, 7));
    EXPECT_FLOAT_EQ(arc.points.front().x, 40.0f);
    EXPECT_FLOAT_EQ(arc.points.back().x, 60.0f);
    double top = 0;
    for (auto const& pt : arc.points) {
        top = std::max(top, pt.y);
        EXPECT_NEAR(std::hypot(pt.x - 50, pt.y - 50), 10.0, 1e-3);
        EXPECT_EQ(pt.z, 3);
    }
    EXPECT_NEAR(top, 60.0, 1e-3);
    EXPECT_EQ(f.rec->calls[1].slot, PX_Action::Draw_2D_Polygon);
    EXPECT_EQ(f.rec->calls[1].count, 3);

    // Too many points for the buffer while filling: bounded, no overrun.
    f.rec->calls.clear();
    std::vector<char> big = {1, 0, 0, 64, 64, char(255)};
    for (int k = 0; k < 3; ++k) {
        big.push_back(127);
        for (int i = 0; i < 127; ++i) {
            big.push_back(static_cast<char>(i % 60));
            big.push_back(static_cast<char>(k * 10));
        }
    }
    big.push_back(0);
    PV_Draw_Marker_Glyph(f.rec.get(), &f.r, &at, big.data(), nullptr, true);
    ASSERT_EQ(f.rec->calls.size(), 1u);
    EXPECT_EQ(f.rec->calls[0].count, 256);

    // Zero units and an empty glyph draw nothing.
    f.rec->calls.clear();
    char const zero[] = {1, 0, 0, 0, 64, 1, 0, 0, 0};
    char const empty[] = {1, 0, 0, 64, 64, 0};
    PV_Draw_Marker_Glyph(f.rec.get(), &f.r, &at, zero, nullptr, true);
    PV_Draw_Marker_Glyph(f.rec.get(), &f.r, &at, empty, nullptr, true);
    EXPECT_TRUE(f.rec->calls.empty());
}

TEST(Std2DMarker, EveryGlyphStaysInsideTheClipNearTheEdge)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_DC_Polyline, PX_Action::Draw_DCI_Polyline,
                                                   PX_Action::Draw_DC_Polygon, PX_Action::Draw_DC_Dot,
                                                   PX_Action::Draw_DC_Polymarker, PX_Action::Draw_DC_Polytriangle,
                                                   PX_Action::Draw_DCI_Polytriangle});
    for (int s = 0; s < PV_Marker_Glyph_Count; ++s) {
        PX_Rendition r(rec.get());
        r.set_hard_clip(PX_Int_Rectangle{10, 90, 10, 90});
        r.writeable_marker()->marker_symbol = s;
        r.writeable_marker()->marker_size = 8;
        for (float x : {4.0f, 12.0f, 20.0f, 50.0f, 85.0f, 97.0f}) {
            PX_Point const p[2] = {{x, 13.0f, 0}, {x, 88.0f, 0}};
            PV_Standard_Draw_2D_Polymarker(rec.get(), &r, 2, p);
        }
        // A marker handed whole to the device lies inside with its full reach.
        PV_Glyph_Extent const e = PV_Marker_Glyph_Extent(PV_Marker_Symbol_Glyph(s));
        for (auto const& c : rec->calls)
            if (c.slot == PX_Action::Draw_DC_Polymarker) {
                EXPECT_GE(c.points[0].x + 8 * e.left, 10) << s;
                EXPECT_LE(c.points[0].x + 8 * e.right, 90) << s;
                EXPECT_GE(c.points[0].y + 8 * e.bottom, 10) << s;
                EXPECT_LE(c.points[0].y + 8 * e.top, 90) << s;
            }
        expect_inside_clip(*rec, r);
    }
}

} // namespace
