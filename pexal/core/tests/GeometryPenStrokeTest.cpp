// Pen-stroke fills stroke by stroke: hatch patterns and solid serpentines over
// shapes whose row segments are known exactly, and the pieces of thin dashed and
// wide polylines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pexal/PV_Fill.h"
#include "pexal/PX_Pattern.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Renderer_Options.h"
#include "pexal/PX_Rendition.h"

namespace {

// ---- integer strokes of the polygon fills --------------------------------------

std::vector<std::vector<PX_DCI_Point>>* g_istrokes = nullptr;

void record_istroke(PX_Renderer_Data const*, PX_Rendition const*, int n, PX_DCI_Point const* p) {
    g_istrokes->push_back(std::vector<PX_DCI_Point>(p, p + n));
}

class Int_Plotter : public PX_Renderer_Data {
public:
    Int_Plotter() { set_action<PX_Action::Draw_2DI_Polyline>(&record_istroke); }
    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
};

struct Fill_Fixture {
    PX_Renderer device{new Int_Plotter()};
    PX_Rendition rendition{device};
    std::vector<std::vector<PX_DCI_Point>> strokes;
    explicit Fill_Fixture(int pattern) {
        g_istrokes = &strokes;
        rendition.set_face_pattern(pattern);
    }
    ~Fill_Fixture() { g_istrokes = nullptr; }
};

typedef std::vector<std::vector<PX_DCI_Point>> Strokes;

PX_DCI_Point P(int x, int y) { return PX_DCI_Point{x, y, 0}; }

std::string show(Strokes const& s) {
    std::string out;
    for (auto const& line : s) {
        out += "[";
        for (auto const& p : line) out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        out += "]";
    }
    return out;
}

// Square 0..20 with pen 2 and spacing factor 5 (period S = 10). Its two strip
// triangles share the diagonal x + y = 20, so every row holds one merged segment:
// rows of y (and, by symmetry, columns of x) at 0 .. 19 span x 0 .. 20, and the
// row at 20 lies on the top edge and is not covered.
TEST(GeometryHatch, EveryStrokeOfEachPatternOverASquare) {
    PX_DCI_Point const square[4] = {P(0, 0), P(20, 0), P(20, 20), P(0, 20)};
    Strokes const rows68 = {{P(0, 0), P(20, 0)}, {P(20, 10), P(0, 10)}};  // odd rows run right to left
    Strokes const cols72 = {{P(0, 0), P(0, 20)}, {P(10, 20), P(10, 0)}};
    Strokes const diag69 = {{P(20, 0), P(0, 20)}};  // x + y = 20 is the only covered row of step 20
    Strokes const diag70 = {{P(20, 20), P(0, 0)}};  // y - x = 0, row index 1 from -20: mirrored
    // Grid of squares: dashes of D at x = 0 (mod 10) and x = D (mod 10) on rows
    // y = 0 (mod 10) and y = D (mod 10), then the same in columns.
    auto grid = [](int d) {
        Strokes s;
        for (int off : {0, d})
            for (int y : {off, off + 10})
                for (int x : {0, 10}) s.push_back({P(x, y), P(x + d, y)});
        for (int off : {0, d})
            for (int x : {off, off + 10})
                for (int y : {0, 10}) s.push_back({P(x, y), P(x, y + d)});
        return s;
    };
    auto concat = [](Strokes a, Strokes const& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        int pattern;
        Strokes expected;
    } const cases[] = {
        {68, rows68},
        {72, cols72},
        {66, concat(rows68, cols72)},
        {69, diag69},
        {70, diag70},
        {67, concat(diag69, diag70)},
        {71, grid(2)},  // D = pen
        {65, grid(4)},  // D = pen * ((5 + 2) / 3) = 4
    };
    for (auto const& c : cases) {
        Fill_Fixture f(c.pattern);
        PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, 4, square, 2, 5, true, false);
        EXPECT_EQ(f.strokes, c.expected) << "pattern " << c.pattern << ": " << show(f.strokes);
        // the strip form cuts the square along the same diagonal
        Fill_Fixture g(c.pattern);
        PX_DCI_Point const strip[4] = {square[0], square[1], square[3], square[2]};
        PV_Fill_2DI_Polytriangle(g.device.data(), &g.rendition, 4, strip, 2, 5, true);
        EXPECT_EQ(g.strokes, c.expected) << "strip, pattern " << c.pattern << ": " << show(g.strokes);
    }
}

TEST(GeometryHatch, DashRowsFollowTheirOffsetAndSpansEndingInsideADash) {
    // pattern 65 with spacing factor 1 and pen 3: D = 3 * ((1 + 2) / 3) = 3 and S = 3.
    PX_DCI_Point const tri[3] = {P(0, 0), P(7, 0), P(0, 4)};
    Fill_Fixture f(65);
    PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, 3, tri, 3, 1, true, false);
    // Rows of y from 0 (offset 0) and from 3 (offset 3: first = 0 + 2 - ((0 - 3 + 2) rem 3)
    // = 3): row 0 spans 0 .. 7, dashed 0..3, 3..6 and the rest 6..7; row 3 spans 0 .. 2
    // (the edge from (7, 0) to (0, 4) walked from 7.5 in steps of -1.75).
    // Columns (exchanged points) x = 0, 3, 6 span y 0 .. 4, 0 .. 2 and 0 .. 1.
    Strokes const expected = {
        {P(0, 0), P(3, 0)}, {P(3, 0), P(6, 0)}, {P(6, 0), P(7, 0)}, {P(0, 3), P(2, 3)},  // rows, offset 0
        {P(0, 3), P(2, 3)},                                                               // rows, offset 3
        {P(0, 0), P(0, 3)}, {P(0, 3), P(0, 4)}, {P(3, 0), P(3, 2)}, {P(6, 0), P(6, 1)},  // columns, offset 0
        {P(3, 0), P(3, 2)}, {P(6, 0), P(6, 1)},                                           // columns, offset 3
    };
    EXPECT_EQ(f.strokes, expected) << show(f.strokes);
}

TEST(GeometrySolidFill, TriangleSerpentinePointByPoint) {
    // base p0-p1 (longest), apex (50, 40), pen 4: E = 10 levels of 4 pixels; nine
    // levels, odd, so the snake starts B1, A1 and ends on side A next to the apex.
    Fill_Fixture f(64);
    PX_DCI_Point const tri[3] = {P(0, 0), P(100, 0), P(50, 40)};
    PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, 3, tri, 4, 1, true, false);
    auto A = [](int j) { return P(100 - 5 * j, 4 * j); };
    auto B = [](int j) { return P(5 * j, 4 * j); };
    std::vector<PX_DCI_Point> snake = {B(1), A(1)};
    for (int j = 2; j < 10; j += 2) {
        snake.push_back(A(j));
        snake.push_back(B(j));
        snake.push_back(B(j + 1));
        snake.push_back(A(j + 1));
    }
    Strokes const expected = {snake, {P(0, 0), P(100, 0), P(50, 40), P(0, 0)}};
    EXPECT_EQ(f.strokes, expected) << show(f.strokes);
}

TEST(GeometrySolidFill, QuadrilateralAndRowSerpentinesPointByPoint) {
    struct Case {
        char const* name;
        std::vector<PX_DCI_Point> shape;
        int pen;
        Strokes expected;
    } const cases[] = {
        // rectangle, base p0-p1, hmin = hmax = 20, pen 5: E = 4, J = 3 (odd): H1, L1,
        // then L2, H2, H3, L3, ending on the low side p1-p2
        {"rectangle",
         {P(0, 0), P(100, 0), P(100, 20), P(0, 20)},
         5,
         {{P(0, 5), P(100, 5), P(100, 10), P(0, 10), P(0, 15), P(100, 15)},
          {P(0, 0), P(100, 0), P(100, 20), P(0, 20), P(0, 0)}}},
        // pentagon, rows every pen (2) chained while consecutive rows overlap: rows
        // 0, 2 (right to left) and 4; the apex row 6 is not covered
        {"pentagon",
         {P(0, 0), P(10, 0), P(10, 4), P(5, 6), P(0, 4)},
         2,
         {{P(0, 0), P(10, 0), P(10, 2), P(0, 2), P(0, 4), P(10, 4)},
          {P(0, 0), P(10, 0), P(10, 4), P(5, 6), P(0, 4), P(0, 0)}}},
    };
    for (auto const& c : cases) {
        Fill_Fixture f(64);
        PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, int(c.shape.size()), c.shape.data(), c.pen, 1, true, false);
        EXPECT_EQ(f.strokes, c.expected) << c.name << ": " << show(f.strokes);
    }
}

TEST(GeometrySolidFill, RowsBreakWhereTheNextRowDoesNotOverlap) {
    // A U shape: rows 0 and 2 are whole, rows 4 and 6 hold two arms each. A row of
    // two segments ends the chain at its first segment; only a row's last segment
    // is carried into the next row.
    PX_DCI_Point const u[8] = {P(0, 0), P(30, 0), P(30, 8), P(20, 8), P(20, 3), P(10, 3), P(10, 8), P(0, 8)};
    Fill_Fixture f(64);
    PV_Fill_2DI_Polygon(f.device.data(), &f.rendition, 8, u, 2, 1, true, false);
    ASSERT_GE(f.strokes.size(), 2u);
    f.strokes.pop_back();  // the outline
    // every point lies on a row, and the strokes together visit each row's ends
    for (auto const& s : f.strokes)
        for (auto const& p : s) EXPECT_EQ(p.y % 2, 0) << show(f.strokes);
    // row 4 (index 2, left to right): the left arm ends a chain, the right arm
    // carries on into row 6 (index 3, right to left), whose right arm comes first.
    bool found = false;
    for (auto const& s : f.strokes)
        for (size_t i = 0; i + 3 < s.size(); ++i)
            if (s[i] == P(20, 4) && s[i + 1] == P(30, 4) && s[i + 2] == P(30, 6) && s[i + 3] == P(20, 6)) found = true;
    EXPECT_TRUE(found) << show(f.strokes);
}

// ---- float strokes of the polyline fills -----------------------------------------

struct Piece {
    std::string kind;  // "line", "gap" (contrast colour), "dot", "circle", "polygon"
    std::vector<PX_Point> points;
};

std::vector<Piece>* g_pieces = nullptr;

void record_line(PX_Renderer_Data const*, PX_Rendition const*, int n, PX_Point const* p) {
    g_pieces->push_back(Piece{"line", std::vector<PX_Point>(p, p + n)});
}
void record_gap(PX_Renderer_Data const*, PX_Rendition const*, int n, PX_Point const* p, PX_RGB32 const* c, bool one) {
    EXPECT_TRUE(one);
    EXPECT_EQ(c[0].value, 0xFFC80000u);
    g_pieces->push_back(Piece{"gap", std::vector<PX_Point>(p, p + n)});
}
void record_dot(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const* p, PX_RGB32 const* c) {
    g_pieces->push_back(Piece{c ? "gap dot" : "dot", {*p}});
}
void record_ellipse(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const* c, PX_Point const*, double, double,
                    double, PX_RGB32 const*) {
    g_pieces->push_back(Piece{"circle", {*c}});
}
void record_polygon(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*) {
    g_pieces->push_back(Piece{"polygon", {}});
}

class Float_Plotter : public PX_Renderer_Data {
public:
    Float_Plotter() {
        set_action<PX_Action::Draw_2D_Polyline>(&record_line);
        set_action<PX_Action::Draw_2D_Colorized_Polyline>(&record_gap);
        set_action<PX_Action::Draw_2D_Dot>(&record_dot);
        set_action<PX_Action::Draw_2D_Ellipse>(&record_ellipse);
        set_action<PX_Action::Draw_2D_Polygon>(&record_polygon);
    }
    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
};

struct Line_Fixture {
    PX_Renderer device{new Float_Plotter()};
    PX_Rendition rendition{device};
    std::vector<Piece> pieces;
    // weight in device pixels (line thickness 1), dash pattern (empty: solid),
    // pattern unit of one pixel
    Line_Fixture(int weight, std::vector<int16_t> const& dashes) {
        g_pieces = &pieces;
        rendition.set_hard_clip_unrestricted(PX_Int_Rectangle{0, 1000, 0, 1000});
        rendition.writeable_line()->line_weight = weight;
        device->current_renderer_options().set_pattern_scale(100.0f);
        rendition.set_contrast_color(PX_RGB32(0xFFC80000u));
        if (!dashes.empty()) {
            rendition.set_line_pattern(35);
            rendition.writeable_line()->dash_pattern = PX_Dash_Pattern(int(dashes.size()), dashes.data(), 0);
        }
    }
    ~Line_Fixture() { g_pieces = nullptr; }
    std::vector<Piece> of(std::string const& kind) const {
        std::vector<Piece> out;
        for (auto const& p : pieces)
            if (p.kind == kind) out.push_back(p);
        return out;
    }
};

void expect_points(std::vector<Piece> const& got, std::vector<std::vector<PX_Point>> const& want, char const* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i].points.size(), want[i].size()) << what << " piece " << i;
        for (size_t k = 0; k < want[i].size(); ++k) {
            EXPECT_NEAR(got[i].points[k].x, want[i][k].x, 1e-3) << what << " piece " << i << " point " << k;
            EXPECT_NEAR(got[i].points[k].y, want[i][k].y, 1e-3) << what << " piece " << i << " point " << k;
        }
    }
}

PX_Point F(float x, float y) { return PX_Point{x, y, 0}; }

TEST(GeometryThinDashes, PiecesCarryTheirPhaseAcrossSegments) {
    // Pattern 6 on, 4 off (period 10) at one pixel per unit, weight 1 and pen 1.
    // The first segment (33 long) ends 3 pixels into an on piece, which the second
    // segment finishes; its last on piece is cut at the end of the polyline.
    PX_Point const pts[3] = {F(100, 100), F(133, 100), F(133, 120)};
    struct Case {
        bool gap_mode;
        std::vector<std::vector<PX_Point>> lines;
        std::vector<std::vector<PX_Point>> gaps;
    } const cases[] = {
        {false,
         {{F(100, 100), F(106, 100)},
          {F(110, 100), F(116, 100)},
          {F(120, 100), F(126, 100)},
          {F(130, 100), F(133, 100)},
          {F(133, 100), F(133, 103)},
          {F(133, 107), F(133, 113)},
          {F(133, 117), F(133, 120)}},
         {}},
        {true,
         {{F(100, 100), F(106, 100)},
          {F(110, 100), F(116, 100)},
          {F(120, 100), F(126, 100)},
          {F(130, 100), F(133, 100)},
          {F(133, 100), F(133, 103)},
          {F(133, 107), F(133, 113)},
          {F(133, 117), F(133, 120)}},
         {{F(106, 100), F(110, 100)},
          {F(116, 100), F(120, 100)},
          {F(126, 100), F(130, 100)},
          {F(133, 103), F(133, 107)},
          {F(133, 113), F(133, 117)}}},
    };
    for (auto const& c : cases) {
        Line_Fixture f(1, {6, 4});
        if (c.gap_mode) f.rendition.writeable_misc()->pattern_mode = 1;
        PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 3, pts, 1, false);
        expect_points(f.of("line"), c.lines, c.gap_mode ? "lines, gap mode" : "lines");
        expect_points(f.of("gap"), c.gaps, "gaps");
        EXPECT_TRUE(f.of("dot").empty());
        EXPECT_TRUE(f.of("polygon").empty());  // no caps or joins in the thin mode
    }
}

TEST(GeometryThinDashes, ShortPiecesAreDotsAndACutPieceKeepsItsPatternLength) {
    {
        // entries of 1 unit: dots at the start of every on piece
        Line_Fixture f(1, {1, 1});
        PX_Point const pts[2] = {F(100, 100), F(106, 100)};
        PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 2, pts, 1, false);
        expect_points(f.of("dot"), {{F(100, 100)}, {F(102, 100)}, {F(104, 100)}, {F(106, 100)}}, "dots");
        EXPECT_TRUE(f.of("line").empty());
    }
    {
        // 6 on, 4 off over 31 pixels: the last on piece holds 1 pixel of the segment
        // but is 6 long in the pattern, so it is a stroke, not a dot
        Line_Fixture f(1, {6, 4});
        PX_Point const pts[2] = {F(100, 100), F(131, 100)};
        PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 2, pts, 1, false);
        expect_points(f.of("line"),
                      {{F(100, 100), F(106, 100)},
                       {F(110, 100), F(116, 100)},
                       {F(120, 100), F(126, 100)},
                       {F(130, 100), F(131, 100)}},
                      "cut piece");
        EXPECT_TRUE(f.of("dot").empty());
    }
}

TEST(GeometryThinDashes, ClipSkipKeepsThePhaseAndTheWalkStopsOutside) {
    // The clip rectangle 0..1000 is widened by (int)(6 * W) = 6 pixels.
    {
        // From x = -1000: 99 whole periods (990 pixels) are skipped before the widened
        // rectangle, so the walk resumes at x = -10 in the phase it would have had.
        Line_Fixture f(1, {6, 4});
        PX_Point const pts[2] = {F(-1000, 100), F(20, 100)};
        PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 2, pts, 1, false);
        expect_points(f.of("line"),
                      {{F(-10, 100), F(-4, 100)},
                       {F(0, 100), F(6, 100)},
                       {F(10, 100), F(16, 100)},
                       {F(20, 100), F(20, 100)}},  // the last on piece, 6 long in the pattern
                      "clip skip");
    }
    {
        // Going right past 1006 the first piece wholly beyond it stops the segment.
        Line_Fixture f(1, {6, 4});
        PX_Point const pts[2] = {F(990, 100), F(5000, 100)};
        PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 2, pts, 1, false);
        expect_points(f.of("line"), {{F(990, 100), F(996, 100)}, {F(1000, 100), F(1006, 100)}}, "stop");
    }
}

TEST(GeometryThinDashes, FitModeStartsHalfwayThroughAnOnPiece) {
    // 33 pixels hold n = (int)(33 / 10 + 0.5) = 3 periods: f = 1.1, so the pieces are
    // on 3.3 (half of 6.6), off 4.4, on 6.6, ... and the last on piece is cut at 33.
    Line_Fixture f(1, {6, 4});
    f.rendition.writeable_line()->adapt_patterns = true;
    PX_Point const pts[3] = {F(100, 100), F(133, 100), F(133, 111)};
    PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 3, pts, 1, false);
    // second segment: 11 pixels, n = 1, f = 1.1: on 3.3, off 4.4, on to the end
    expect_points(f.of("line"),
                  {{F(100, 100), F(103.3f, 100)},
                   {F(107.7f, 100), F(114.3f, 100)},
                   {F(118.7f, 100), F(125.3f, 100)},
                   {F(129.7f, 100), F(133, 100)},
                   {F(133, 100), F(133, 103.3f)},
                   {F(133, 107.7f), F(133, 111)}},
                  "fit");
}

TEST(GeometryWideLine, StrokeFillsThePieceWithInsetPasses) {
    struct Case {
        int weight;
        int pen;
        std::vector<PX_Point> stroke;
    } const cases[] = {
        // W = 9, p = 3: half = 3, t = 2: the inset outline and one pass at offset 0
        {9, 3,
         {F(101.5f, 103), F(298.5f, 103), F(298.5f, 97), F(101.5f, 97), F(101.5f, 103), F(103, 100), F(297, 100)}},
        // W = 5, p = 4: half = 0.5, t = 1: the inset outline alone
        {5, 4, {F(102, 100.5f), F(298, 100.5f), F(298, 99.5f), F(102, 99.5f), F(102, 100.5f)}},
        // W = 13, p = 3: half = 5, t = 4: passes at 2.5, 0, -2.5, alternating direction
        {13, 3,
         {F(101.5f, 105), F(298.5f, 105), F(298.5f, 95), F(101.5f, 95), F(101.5f, 105), F(103, 102.5f), F(297, 102.5f),
          F(297, 100), F(103, 100), F(103, 97.5f), F(297, 97.5f)}},
    };
    for (auto const& c : cases) {
        Line_Fixture f(c.weight, {});
        PX_Point const pts[2] = {F(100, 100), F(300, 100)};
        PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 2, pts, c.pen, false);
        expect_points(f.of("line"), {c.stroke}, "stroke");
    }
}

TEST(GeometryWideLine, DashedPieces) {
    PX_Point const pts[2] = {F(100, 100), F(125, 100)};
    {
        // 1 on, 9 off with W = 9 and pen 3 (hw = 3): each on piece is no longer than
        // 1.25, so it is one stroke across the line through its midpoint.
        Line_Fixture f(9, {1, 9});
        PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 2, pts, 3, false);
        expect_points(f.of("line"),
                      {{F(100.5f, 103), F(100.5f, 97)}, {F(110.5f, 103), F(110.5f, 97)}, {F(120.5f, 103), F(120.5f, 97)}},
                      "crossing strokes");
    }
    {
        // 6 on, 4 off: strokes over each on piece; the walk ends exactly at the end of an
        // off piece, and the empty on piece that remains is a crossing stroke at the end
        PX_Point const end20[2] = {F(100, 100), F(120, 100)};
        Line_Fixture f(9, {6, 4});
        PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 2, end20, 3, false);
        expect_points(f.of("line"),
                      {{F(101.5f, 103), F(104.5f, 103), F(104.5f, 97), F(101.5f, 97), F(101.5f, 103), F(103, 100),
                        F(103, 100)},
                       {F(111.5f, 103), F(114.5f, 103), F(114.5f, 97), F(111.5f, 97), F(111.5f, 103), F(113, 100),
                        F(113, 100)},
                       {F(120, 103), F(120, 97)}},
                      "dashes");
    }
    {
        // gap mode 1: the off pieces are drawn too, in the contrast colour; each starts
        // one unit past the crossing stroke before it, the last one too
        Line_Fixture f(9, {1, 9});
        f.rendition.writeable_misc()->pattern_mode = 1;
        PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 2, pts, 3, false);
        EXPECT_EQ(f.of("line").size(), 3u);
        expect_points(f.of("gap"),
                      {{F(103.5f, 103), F(108.5f, 103), F(108.5f, 97), F(103.5f, 97), F(103.5f, 103), F(105, 100),
                        F(107, 100)},
                       {F(113.5f, 103), F(118.5f, 103), F(118.5f, 97), F(113.5f, 97), F(113.5f, 103), F(115, 100),
                        F(117, 100)},
                       {F(123.5f, 103), F(123.5f, 103), F(123.5f, 97), F(123.5f, 97), F(123.5f, 103), F(125, 100),
                        F(122, 100)}},
                      "gaps");
    }
}

TEST(GeometryWideLine, RoundDotPatternStartsWithACircle) {
    // a pattern that begins with a dot, round dash caps and a round start cap
    Line_Fixture f(9, {0, 10});
    f.rendition.writeable_line()->start_cap = 2;
    f.rendition.writeable_line()->dash_start_cap = 2;
    f.rendition.writeable_line()->dash_end_cap = 2;
    PX_Point const pts[2] = {F(100, 100), F(125, 100)};
    PV_Vector_Fill_2D_Polyline(f.device.data(), &f.rendition, 2, pts, 3, false);
    ASSERT_FALSE(f.pieces.empty());
    EXPECT_EQ(f.pieces.front().kind, "circle");
    EXPECT_NEAR(f.pieces.front().points[0].x, 100, 1e-4);
}

}  // namespace
