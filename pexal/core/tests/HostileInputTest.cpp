// Input a caller can pass that once read outside tables, ran without bound or
// converted out of range: each case draws on the clip-checking canvas (or calls
// the routine directly) and checks that nothing is read or drawn outside, that
// the work stays bounded (counted in device calls, not timed) and that
// out-of-range numbers are held at the ends of their range.
#include "testing/Canvas_Device.h"
#include "testing/Recording_Renderer.h"

#include "pexal/PV_Clip.h"
#include "pexal/PV_Geometry.h"
#include "pexal/PV_Standard_2D.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Pattern.h"
#include "pexal/PX_Renderer_Options.h"
#include "pexal/PX_Rendition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using cgtest::Canvas_Device;
using cgtest::Recording_Renderer;

namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();

// A dashed line style: weight, pattern code, pattern factor, adapted patterns
// and the dash end cap.
void dashed(PX_Rendition& r, int weight, int pattern, float factor = 1.0f, bool adapt = false, int dash_cap = 0)
{
    PX_Line_Data* l = r.writeable_line();
    l->line_weight = weight;
    l->line_pattern = pattern;
    l->line_pattern_factor = factor;
    l->adapt_patterns = adapt;
    l->dash_start_cap = dash_cap;
    l->dash_end_cap = dash_cap;
}

} // namespace

// ---- Shaded polylines: non-finite and overflowing points ----

TEST(HostileShadedPolyline, NonFinitePointsSplitTheLineAndTheDashWalkStaysInItsPattern)
{
    auto canvas = Canvas_Device::make(64, 48);
    std::vector<std::vector<PX_Point>> const lines = {
        {{10, 10, 0}, {-2.1e9f, -2.3e19f, 0}, {Inf, 29, 0}, {-Inf, 2.1e9f, 0}, {30, 20, 0}, {40, 40, 0}},
        {{-2.1e9f, -2.3e19f, 0}, {Inf, 29, 0}, {Inf, 29, 0}, {-Inf, 2.1e9f, 0}, {20, 20, 0}},
        {{5, 5, 0}, {-3e38f, 7, 0}, {3e38f, 9, 0}, {-3e38f, 11, 0}, {50, 30, 0}},
        {{10, 10, 0}, {-2.1e9f, -2.3e19f, 0}, {30, 20, 0}, {-100, 5, 0}, {-200, 6, 0}, {-300, 7, 0},
         {-400, 8, 0}, {-500, 9, 0}, {-600, 9, 0}, {-700, 9, 0}, {20, 30, 0}},
    };
    for (int weight : {1, 2, 7}) {
        for (auto const& pts : lines) {
            canvas->clear();
            PX_Rendition r(canvas.get());
            r.set_hard_clip(PX_Int_Rectangle{2, 60, 2, 44});
            dashed(r, weight, 21);
            int const n = static_cast<int>(pts.size());
            std::vector<PX_RGB32> const colours(pts.size(), PX_RGB32(200, 40, 40));
            std::vector<PX_Vector> const normals(pts.size(), PX_Vector{0, 0, 1});
            std::vector<PX_Point_D> dpts;
            std::vector<PX_DCI_Point> ipts;
            for (auto const& p : pts) {
                dpts.push_back(PX_Point_D{p.x, p.y, p.z});
                ipts.push_back(PX_DCI_Point{std::isfinite(p.x) ? int(std::fmax(-2e9f, std::fmin(2e9f, p.x))) : 0,
                                            std::isfinite(p.y) ? int(std::fmax(-2e9f, std::fmin(2e9f, p.y))) : 0,
                                            0});
            }
            PV_Standard_Draw_2D_Gouraud_Polyline(canvas.get(), &r, n, pts.data(), colours.data());
            PV_Standard_Draw_2DD_Gouraud_Polyline(canvas.get(), &r, n, dpts.data(), colours.data());
            PV_Standard_Draw_2DI_Gouraud_Polyline(canvas.get(), &r, n, ipts.data(), colours.data());
            PV_Standard_Draw_2D_Phong_Polyline(canvas.get(), &r, n, pts.data(), normals.data(), colours.data(),
                                               nullptr, nullptr);
            PV_Standard_Draw_2DD_Phong_Polyline(canvas.get(), &r, n, dpts.data(), normals.data(), colours.data(),
                                                nullptr, nullptr);
            PV_Standard_Draw_2DI_Phong_Polyline(canvas.get(), &r, n, ipts.data(), normals.data(), colours.data(),
                                                nullptr, nullptr);
            ASSERT_TRUE(canvas->clean()) << canvas->violations().front();
        }
    }
}

// ---- Wide dashed lines far beyond the window: work bounded by the clip ----

namespace {

// A recorder of every 2D slot a line breaks down into; the pieces are only
// counted (not drawn), so the count is the work the breakdown did.
PX_Pointer<Recording_Renderer> piece_counter(int width = 46)
{
    return Recording_Renderer::make(width, 8, {PX_Action::Draw_2D_Polytriangle, PX_Action::Draw_2D_Colorized_Polytriangle,
                                            PX_Action::Draw_2D_Gouraud_Polytriangle,
                                            PX_Action::Draw_2D_Phong_Polytriangle, PX_Action::Draw_2D_Polygon,
                                            PX_Action::Draw_2D_Ellipse, PX_Action::Draw_2D_Elliptical_Arc,
                                            PX_Action::Draw_2D_Polyline, PX_Action::Draw_2D_Colorized_Polyline,
                                            PX_Action::Draw_2D_Gouraud_Polyline, PX_Action::Draw_2D_Phong_Polyline,
                                            PX_Action::Draw_2D_Dot});
}

} // namespace

TEST(HostileWideDashes, PiecesBeyondTheWindowAreSkippedNotDrawnOneByOne)
{
    struct Case {
        char const* name;
        int weight, pattern;
        float factor;
        bool adapt;
        int dash_cap;
        PX_Point from, to;
        unsigned most;  // calls: the pieces and caps that can reach the window
    };
    Case const cases[] = {
        {"plain, fine pattern", 1395, 9, 0.01f, false, 0, {0, 10, 0}, {1e9f, 10, 0}, 6000},
        {"adapted, round dash caps", 500, 21, 1.0f, true, 2, {3, 3, 0}, {2.3e24f, 1e20f, 0}, 6000},
        {"square dash caps, back in", 800, 21, 0.05f, false, 1, {1e7f, 4, 0}, {-1e7f, 5, 0}, 6000},
        {"round dash caps on short dashes, leaving", 1395, 9, 0.01f, false, 2, {113, 113, 0}, {-1e9f, -1e9f, 0},
         12000},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto rec = piece_counter();
        PX_Rendition r(rec.get());
        dashed(r, c.weight, c.pattern, c.factor, c.adapt, c.dash_cap);
        PX_Point const pts[2] = {c.from, c.to};
        PX_RGB32 const colours[2] = {PX_RGB32(10, 20, 30), PX_RGB32(200, 100, 0)};
        PX_Vector const normals[2] = {{0, 0, 1}, {0, 1, 0}};
        PV_Standard_Draw_2D_Polyline(rec.get(), &r, 2, pts);
        EXPECT_LT(rec->calls.size(), c.most) << "plain";
        rec->calls.clear();
        PV_Standard_Draw_2D_Gouraud_Polyline(rec.get(), &r, 2, pts, colours);
        EXPECT_LT(rec->calls.size(), c.most) << "Gouraud";
        rec->calls.clear();
        PV_Standard_Draw_2D_Phong_Polyline(rec.get(), &r, 2, pts, normals, colours, nullptr, nullptr);
        EXPECT_LT(rec->calls.size(), c.most) << "Phong";
    }
}

// A line a million pixels wide crosses a window of one pixel: every piece
// within half its width (and more, to a square cap's corner) of the window
// was walked, each short one a dot and each long one a polygon. Without dash
// caps a piece reaches along the line no further than its ends, so only the
// pieces across the window's projection on the line are walked.
TEST(HostileWideDashes, PiecesAlongTheLineBesideTheWindowAreNotWalked)
{
    struct Case {
        char const* name;
        int pattern;
        float factor;
        bool adapt;
        PX_Pattern_Mode mode;
    };
    Case const cases[] = {
        {"opaque fine dots, adapted", 31, 0.01f, true, 1},
        {"fine dashes", 9, 0.05f, false, 0},
        {"long dashes, opaque", 2, 3.0f, false, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto rec = piece_counter();
        PX_Rendition r(rec.get());
        r.set_hard_clip(PX_Int_Rectangle{30, 30, 4, 4});
        dashed(r, INT_MAX, c.pattern, c.factor, c.adapt, 0);
        r.writeable_misc()->pattern_mode = c.mode;
        PX_Point const pts[2] = {{-2.3e19f, 47, 0}, {1e20f, 0, 0}};
        PX_RGB32 const colours[1] = {PX_RGB32(200, 100, 0)};
        PV_Standard_Draw_2D_Polyline(rec.get(), &r, 2, pts);
        EXPECT_LT(rec->calls.size(), 2000u) << "plain";
        rec->calls.clear();
        PV_Standard_Draw_2D_Colorized_Polyline(rec.get(), &r, 2, pts, colours, true);
        EXPECT_LT(rec->calls.size(), 2000u) << "colorized";
    }
}

// A line type laid as one dash without gaps gives a polyline of many short
// collinear segments; each segment ended the run of repeats, so the caps and
// round dots of a line a million pixels wide, each covering the window, were
// drawn again in every segment. The run goes on across a vertex where no join
// is drawn.
TEST(HostileWideDashes, CoversRepeatAcrossVerticesWithoutJoins)
{
    auto rec = Recording_Renderer::make(64, 48, {PX_Action::Draw_2D_Polygon, PX_Action::Draw_2D_Ellipse});
    PX_Rendition r(rec.get());
    r.set_hard_clip(PX_Int_Rectangle{1, 1, 0, 8});
    dashed(r, INT_MAX, 30, 1.27f, false, 2);
    std::vector<PX_DCI_Point> pts;
    for (int i = 0; i < 1000; ++i)
        pts.push_back(PX_DCI_Point{100 + 45 * i, 11, 0});
    PV_Standard_Draw_2DI_Polyline(rec.get(), &r, int(pts.size()), pts.data());
    EXPECT_LT(rec->calls.size(), 100u);
}

namespace {

// Line styles whose short pieces repeat dots and dash caps, some of them
// covering the window.
struct Repeat_Style {
    char const* name;
    int weight, pattern, dash_cap, dash_end_cap;
    PX_Pattern_Mode mode;
};
Repeat_Style const Repeat_Styles[] = {
    {"square caps", 41, 33, 1, 0, 0},
    {"round caps", 29, 33, 2, 0, 0},
    {"dots with round caps, covering", 401, 31, 2, 2, 0},
    {"square caps, covering", 301, 33, 1, 1, 2},
    {"long dashes, square caps, covering", 301, 9, 1, 1, 0},
    {"opaque pattern", 41, 33, 1, 0, 1},
};

// The picture draw(canvas, rendition) makes in a style on a 32 x 24 canvas,
// and the pixels it writes, without alpha blending or with it (then every
// call reaches the device; the canvas ignores blending).
template <class Draw>
std::vector<PX_RGB32> styled_picture(Repeat_Style const& c, bool blending, Draw&& draw, long* written = nullptr)
{
    auto canvas = Canvas_Device::make(32, 24);
    canvas->current_renderer_options().set_alpha_blending(blending);
    PX_Rendition cr(canvas.get());
    dashed(cr, c.weight, c.pattern, 0.01f, false, c.dash_cap);
    cr.writeable_line()->dash_end_cap = c.dash_end_cap;
    cr.writeable_misc()->pattern_mode = c.mode;
    cr.writeable_colors()->front.rgb = PX_RGB32(20, 90, 200);
    cr.writeable_colors()->contrast.rgb = PX_RGB32(200, 30, 40);
    draw(canvas.get(), &cr);
    EXPECT_TRUE(canvas->clean());
    if (written != nullptr)
        *written = canvas->pixels_written();
    return canvas->rgb_plane();
}

} // namespace

// A fine pattern on a heavy line: short pieces keep their start, so each
// cycle draws the same dot and dash caps at one point, and each cap of a line
// this wide covers the whole window. Repeats change nothing where painting
// overwrites: the caps reach the device a bounded number of times, and the
// picture is the one every repeat drawn would give (with alpha blending every
// call still reaches the device, and the canvas ignores blending).
TEST(HostileWideDashes, RepeatedCapsOfShortPiecesAreDrawnOncePerRun)
{
    PX_Point const pts[3] = {{97, 105, 0}, {0, 0, 0}, {1e20f, 1e9f, 0}};
    auto rec = Recording_Renderer::make(64, 48, {PX_Action::Draw_2D_Polygon, PX_Action::Draw_2D_Dot});
    PX_Rendition r(rec.get());
    dashed(r, 65536, 33, 0.01f, false, 1);
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 3, pts);
    EXPECT_LT(rec->calls.size(), 200u);
    // Dots (zero-length dashes) with round dash caps a million pixels wide:
    // every dot covers the window at its own point, or misses it.
    auto discs = Recording_Renderer::make(64, 48, {PX_Action::Draw_2D_Polygon, PX_Action::Draw_2D_Ellipse});
    PX_Rendition rd(discs.get());
    dashed(rd, 1000000, 31, 0.44f, true, 2);
    PX_DCI_Point const ipts[3] = {{-1, 0, 0}, {10, 10, 0}, {-2100000000, -2147483647, 0}};
    PV_Standard_Draw_2DI_Polyline(discs.get(), &rd, 3, ipts);
    EXPECT_LT(discs->calls.size(), 200u);

    for (Repeat_Style const& c : Repeat_Styles) {
        SCOPED_TRACE(c.name);
        std::vector<PX_RGB32> planes[2];
        long calls[2] = {};
        for (int blending = 0; blending < 2; ++blending) {
            planes[blending] = styled_picture(
                c, blending == 1,
                [](Canvas_Device* canvas, PX_Rendition const* r) {
                    // Far past the canvas at both ends: the walk passes over
                    // cycles that only repeat the calls before them.
                    PX_Point const line[4] = {{-900, -200, 0}, {-3, 2, 0}, {20, 9, 0}, {700, 300, 0}};
                    PX_RGB32 const colours[3] = {PX_RGB32(0, 120, 0), PX_RGB32(90, 0, 160), PX_RGB32(0, 0, 250)};
                    PV_Standard_Draw_2D_Polyline(canvas, r, 4, line);
                    PX_Point const shifted[4] = {{-900, -180, 0}, {-3, 12, 0}, {20, 19, 0}, {700, 310, 0}};
                    PV_Standard_Draw_2D_Colorized_Polyline(canvas, r, 4, shifted, colours, false);
                },
                &calls[blending]);
        }
        EXPECT_EQ(planes[0], planes[1]);
        EXPECT_NE(std::count(planes[0].begin(), planes[0].end(), PX_RGB32(0xFFFFFFFFu)), long(planes[0].size()));
        if (c.mode == 0) {
            EXPECT_LT(calls[0], calls[1]);
        }
    }
}

// The other forms of the same: shaded (Gouraud, Phong), colorized and device
// polylines. A heavy line with a fine pattern and dash caps keeps drawing caps
// (or round dots) at the start its short pieces keep, each covering the whole
// window: they reach the device a bounded number of times, and the picture is
// the one every call would give.
namespace {

using Line_Form = void (*)(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const (&)[2]);

struct Named_Form {
    char const* name;
    Line_Form draw;
    bool painted;  // draws on the canvas (the Phong forms need a shader there)
};

PX_RGB32 const Form_Colours[2] = {PX_RGB32(10, 20, 30), PX_RGB32(200, 100, 0)};
PX_Vector const Form_Normals[2] = {{0, 0, 1}, {0, 1, 0}};

Named_Form const Line_Forms[] = {
    {"2D Phong",
     [](PX_Renderer_Data const* d, PX_Rendition const* r, PX_Point const (&p)[2]) {
         PV_Standard_Draw_2D_Phong_Polyline(d, r, 2, p, Form_Normals, Form_Colours, nullptr, nullptr);
     },
     false},
    {"2D Gouraud",
     [](PX_Renderer_Data const* d, PX_Rendition const* r, PX_Point const (&p)[2]) {
         PV_Standard_Draw_2D_Gouraud_Polyline(d, r, 2, p, Form_Colours);
     },
     true},
    {"2D colorized",
     [](PX_Renderer_Data const* d, PX_Rendition const* r, PX_Point const (&p)[2]) {
         PV_Standard_Draw_2D_Colorized_Polyline(d, r, 2, p, Form_Colours, false);
     },
     true},
    {"DC plain",
     [](PX_Renderer_Data const* d, PX_Rendition const* r, PX_Point const (&p)[2]) {
         PV_Standard_Draw_DC_Polyline(d, r, 2, p);
     },
     true},
    {"DC Gouraud",
     [](PX_Renderer_Data const* d, PX_Rendition const* r, PX_Point const (&p)[2]) {
         PV_Standard_Draw_DC_Gouraud_Polyline(d, r, 2, p, Form_Colours);
     },
     true},
    {"DC Phong",
     [](PX_Renderer_Data const* d, PX_Rendition const* r, PX_Point const (&p)[2]) {
         PV_Standard_Draw_DC_Phong_Polyline(d, r, 2, p, Form_Normals, Form_Colours, nullptr, nullptr);
     },
     false},
};

} // namespace

TEST(HostileWideDashes, RepeatedCapsOfShortPiecesAreDrawnOncePerRunInEveryForm)
{
    struct Case {
        char const* name;
        int weight, pattern, start_cap, dash_cap;
        PX_Point from, to;
        unsigned most;  // calls
    };
    // The first is the fuzz target's finding (a Phong line of the greatest
    // weight). In the last, the start the short pieces keep lies inside the
    // window: their outlines (and caps) differ while the far end of the
    // outline crosses the window, some thousands of steps of the fine pattern.
    Case const cases[] = {
        {"round dots", INT_MAX, 23, 3, 2, {0, 0, 0}, {-2.3e19f, 1e20f, 0}, 200},
        {"square dash caps", 65536, 33, 0, 1, {97, 105, 0}, {1e20f, 1e9f, 0}, 200},
        {"round dash caps inside", 65536, 33, 0, 2, {55, 10, 0}, {-1e9f, 1e9f, 0}, 6000},
    };
    for (Named_Form const& form : Line_Forms) {
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(form.name) + ", " + c.name);
            auto rec = Recording_Renderer::make(
                64, 48, {PX_Action::Draw_2D_Polygon, PX_Action::Draw_2D_Ellipse, PX_Action::Draw_2D_Elliptical_Arc,
                         PX_Action::Draw_2D_Dot, PX_Action::Draw_2D_Polyline, PX_Action::Draw_2D_Colorized_Polyline,
                         PX_Action::Draw_2D_Gouraud_Polyline, PX_Action::Draw_2D_Phong_Polyline,
                         PX_Action::Draw_2D_Gouraud_Polytriangle, PX_Action::Draw_2D_Phong_Polytriangle});
            PX_Rendition r(rec.get());
            r.set_hard_clip(PX_Int_Rectangle{53, 57, 5, 29});
            dashed(r, c.weight, c.pattern, 0.01f, false, c.dash_cap);
            r.writeable_line()->start_cap = c.start_cap;
            PX_Point const pts[2] = {c.from, c.to};
            form.draw(rec.get(), &r, pts);
            EXPECT_LT(rec->calls.size(), c.most);
        }
    }

    // The picture: the same with alpha blending, where every call reaches the
    // device (the canvas ignores blending). Shaded pieces change colour along
    // the line, so there are fewer repeats to hold back than in a plain line.
    for (Named_Form const& form : Line_Forms) {
        if (!form.painted)
            continue;
        for (Repeat_Style const& c : Repeat_Styles) {
            SCOPED_TRACE(std::string(form.name) + ", " + c.name);
            std::vector<PX_RGB32> planes[2];
            for (int blending = 0; blending < 2; ++blending) {
                planes[blending] = styled_picture(c, blending == 1, [&](Canvas_Device* canvas, PX_Rendition const* r) {
                    PX_Point const line[2] = {{2, 3, 0}, {29, 21, 0}};  // inside, for the device forms
                    form.draw(canvas, r, line);
                });
            }
            EXPECT_EQ(planes[0], planes[1]);
            EXPECT_NE(std::count(planes[0].begin(), planes[0].end(), PX_RGB32(0xFFFFFFFFu)), long(planes[0].size()));
        }
    }
}

// Dash caps reach half the line's width from their piece along the line, end
// caps ahead of it and start caps behind it, and no further to either side.
// A line a million pixels wide with dots and long gaps: the walk went on
// until the pieces left the rectangle the caps' corners could reach, every
// cycle a dot, and square caps within that corner reach of the window (but
// beyond their own square) were drawn one by one.
TEST(HostileWideDashes, DashCapsPointingAwayOrBesideTheWindowAreNotWalkedNorDrawn)
{
    struct Case {
        char const* name;
        int start_cap, end_cap;
        PX_Point from, to;
    };
    Case const cases[] = {
        {"end caps, leaving the window", 0, 1, {30, 10, 0}, {1e9f, 10, 0}},
        {"start caps, reaching the window", 2, 0, {1e9f, 10, 0}, {30, 10, 0}},
        {"both, diagonal", 2, 1, {-2.1e9f, -2.1e9f, 0}, {75, 75, 0}},
    };
    int16_t const dots[2] = {0, 30};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto rec = piece_counter();
        PX_Rendition r(rec.get());
        r.set_hard_clip(PX_Int_Rectangle{20, 40, 5, 7});
        dashed(r, 1000000, PX_Line_Pattern_User_Dash);
        r.writeable_line()->dash_pattern = PX_Dash_Pattern(2, dots, 0);
        r.writeable_line()->dash_start_cap = c.start_cap;
        r.writeable_line()->dash_end_cap = c.end_cap;
        PX_Point const pts[2] = {c.from, c.to};
        PX_RGB32 const colours[2] = {PX_RGB32(10, 20, 30), PX_RGB32(200, 100, 0)};
        PV_Standard_Draw_2D_Polyline(rec.get(), &r, 2, pts);
        EXPECT_LT(rec->calls.size(), 100u) << "plain";
        rec->calls.clear();
        PV_Standard_Draw_2D_Colorized_Polyline(rec.get(), &r, 2, pts, colours, false);
        EXPECT_LT(rec->calls.size(), 100u) << "colorized";
    }

    // A line of weight 301 along y = 10 and a window above it: beyond the
    // line's half width (150) and the caps' sides, within their corners' reach.
    for (int bottom : {170, 140}) {
        SCOPED_TRACE(bottom);
        auto rec = Recording_Renderer::make(64, 256, {PX_Action::Draw_2D_Polygon, PX_Action::Draw_2D_Polyline});
        PX_Rendition r(rec.get());
        r.set_hard_clip(PX_Int_Rectangle{0, 63, bottom, bottom + 5});
        dashed(r, 301, PX_Line_Pattern_User_Dash, 1.0f, false, 1);
        int16_t const dashes[2] = {20, 10};
        r.writeable_line()->dash_pattern = PX_Dash_Pattern(2, dashes, 0);
        PX_Point const pts[2] = {{-900, 10, 0}, {900, 10, 0}};
        PV_Standard_Draw_2D_Polyline(rec.get(), &r, 2, pts);
        if (bottom == 170) {
            EXPECT_EQ(rec->calls.size(), 0u);
        } else {
            EXPECT_GT(rec->calls.size(), 0u);
        }
    }
}

namespace {

// Whether the convex shape through points lies farther than margin from the
// rectangle: some axis (x, y or the normal of an edge) separates them.
bool apart(std::vector<PX_Point_D> const& points, PX_Int_Rectangle const& r, double margin)
{
    double const xs[2] = {r.left - margin, r.right + 1.0 + margin}, ys[2] = {r.bottom - margin, r.top + 1.0 + margin};
    auto separates = [&](double nx, double ny) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo, rlo = lo, rhi = -lo;
        for (auto const& p : points) {
            lo = std::min(lo, p.x * nx + p.y * ny);
            hi = std::max(hi, p.x * nx + p.y * ny);
        }
        for (double x : xs) {
            for (double y : ys) {
                rlo = std::min(rlo, x * nx + y * ny);
                rhi = std::max(rhi, x * nx + y * ny);
            }
        }
        return hi < rlo || lo > rhi;
    };
    if (separates(1, 0) || separates(0, 1))
        return true;
    for (size_t i = 0; i < points.size(); ++i) {
        PX_Point_D const& a = points[i];
        PX_Point_D const& b = points[(i + 1) % points.size()];
        if ((a.x != b.x || a.y != b.y) && separates(a.y - b.y, b.x - a.x))
            return true;
    }
    return false;
}

// The points of a recorded call's shape: a dot's point, a polygon's or
// polyline's points, an ellipse's bounding box.
std::vector<PX_Point_D> shape(cgtest::Recorded_Call const& c)
{
    if (c.slot != PX_Action::Draw_2D_Ellipse || c.points.size() < 2)
        return c.points;
    double const rx = std::fabs(c.points[1].x), ry = std::fabs(c.points[1].y);
    PX_Point_D const o = c.points[0];
    return {{o.x - rx, o.y - ry, 0}, {o.x + rx, o.y - ry, 0}, {o.x + rx, o.y + ry, 0}, {o.x - rx, o.y + ry, 0}};
}

bool same_call(cgtest::Recorded_Call const& a, cgtest::Recorded_Call const& b)
{
    if (a.slot != b.slot || a.points.size() != b.points.size())
        return false;
    for (size_t i = 0; i < a.points.size(); ++i) {
        if (std::fabs(a.points[i].x - b.points[i].x) > 0.01 || std::fabs(a.points[i].y - b.points[i].y) > 0.01)
            return false;
    }
    return true;
}

} // namespace

// A heavy dashed line drawn for a small window makes, in order, every call
// that the same line drawn for the whole canvas makes near that window (up to
// the rounding of where the walk starts): the pieces, caps and dots it passes
// over or leaves out cannot reach the window. With alpha blending, so that
// every call reaches the device.
TEST(HostileWideDashes, PiecesAndCapsLeftOutForASmallWindowCannotReachIt)
{
    PX_Int_Rectangle const window{22, 41, 16, 31};
    int16_t const dots_and_dashes[4] = {12, 3, 0, 3};
    int16_t const dots[2] = {0, 17};
    int16_t const long_dashes[2] = {40, 25};
    int16_t const* const patterns[3] = {dots_and_dashes, dots, long_dashes};
    int const sizes[3] = {4, 2, 2};
    std::vector<std::vector<PX_Point>> const lines = {
        {{-700, -400, 0}, {900, 500, 0}},
        {{28, 20, 0}, {-900, 20, 0}},
        {{600, 21, 0}, {30, 22, 0}, {30, -500, 0}},
        {{-300, 300, 0}, {300, -250, 0}},
        {{-900, 70, 0}, {900, 60, 0}},
    };
    auto calls = [&](PX_Int_Rectangle const& clip, int pattern, int weight, int start_cap, int end_cap,
                     std::vector<PX_Point> const& line, bool colorized) {
        auto rec = Recording_Renderer::make(64, 96, {PX_Action::Draw_2D_Polygon, PX_Action::Draw_2D_Polyline,
                                                     PX_Action::Draw_2D_Colorized_Polyline, PX_Action::Draw_2D_Dot,
                                                     PX_Action::Draw_2D_Ellipse});
        rec->current_renderer_options().set_alpha_blending(true);
        PX_Rendition r(rec.get());
        r.set_hard_clip(clip);
        dashed(r, weight, PX_Line_Pattern_User_Dash);
        r.writeable_line()->dash_pattern = PX_Dash_Pattern(sizes[pattern], patterns[pattern], 0);
        r.writeable_line()->dash_start_cap = start_cap;
        r.writeable_line()->dash_end_cap = end_cap;
        std::vector<PX_RGB32> const colours = {PX_RGB32(0, 120, 0), PX_RGB32(90, 0, 160), PX_RGB32(0, 0, 250)};
        if (colorized)
            PV_Standard_Draw_2D_Colorized_Polyline(rec.get(), &r, int(line.size()), line.data(), colours.data(),
                                                   false);
        else
            PV_Standard_Draw_2D_Polyline(rec.get(), &r, int(line.size()), line.data());
        return std::move(rec->calls);
    };
    long matched = 0;
    for (int pattern = 0; pattern < 3; ++pattern) {
        for (int weight : {9, 25, 41}) {
            for (int caps = 1; caps < 9; ++caps) {
                for (size_t l = 0; l < lines.size(); ++l) {
                    for (bool colorized : {false, true}) {
                        SCOPED_TRACE(::testing::Message() << "pattern " << pattern << ", weight " << weight
                                                          << ", caps " << caps % 3 << " " << caps / 3 << ", line "
                                                          << l << (colorized ? ", colorized" : ""));
                        auto const whole = calls(PX_Int_Rectangle{0, 63, 0, 95}, pattern, weight, caps % 3,
                                                 caps / 3, lines[l], colorized);
                        auto const part = calls(window, pattern, weight, caps % 3, caps / 3, lines[l], colorized);
                        // Calls apart from the window may differ (the end of the
                        // walk, the last piece); every other call matches.
                        size_t j = 0;
                        for (auto const& c : whole) {
                            while (j < part.size() && !same_call(c, part[j]) && apart(shape(part[j]), window, 1.0))
                                ++j;
                            if (j < part.size() && same_call(c, part[j])) {
                                ++j;
                                ++matched;
                                continue;
                            }
                            ASSERT_TRUE(apart(shape(c), window, 1.0)) << "left out: call " << (&c - &whole[0]);
                        }
                        for (; j < part.size(); ++j)
                            ASSERT_TRUE(apart(shape(part[j]), window, 1.0)) << "added: call " << j;
                    }
                }
            }
        }
    }
    EXPECT_GT(matched, 1000);
}

// Caps left out as missing the window (behind, beyond or beside the square
// each lies in) change nothing there: the picture is the one every call
// gives (with alpha blending every call reaches the device; the canvas
// ignores blending). Windows along the edge of a line of weight 61 and past
// the sides and ends of its caps.
TEST(HostileWideDashes, CapsLeftOutAsMissingTheWindowChangeNothingInIt)
{
    int16_t const long_dashes[2] = {40, 25};
    int16_t const dots_and_dashes[4] = {12, 3, 0, 3};
    PX_Int_Rectangle const windows[] = {{0, 63, 66, 71}, {0, 63, 69, 75}, {0, 63, 72, 77}, {10, 12, 5, 90}};
    std::vector<std::vector<PX_Point>> const lines = {
        {{-300, 40, 0}, {300, 40, 0}},
        {{-300, -260, 0}, {11, 40, 0}, {11, 300, 0}},
        {{200, 300, 0}, {-40, 45, 0}},
    };
    long shown = 0;
    for (int16_t const* pattern : {long_dashes, dots_and_dashes}) {
        for (int caps = 1; caps < 9; ++caps) {
            for (PX_Int_Rectangle const& window : windows) {
                for (auto const& line : lines) {
                    SCOPED_TRACE(::testing::Message() << "caps " << caps % 3 << " " << caps / 3 << ", window "
                                                      << window.bottom << ", line " << (&line - &lines[0]));
                    std::vector<PX_RGB32> planes[2];
                    for (int blending = 0; blending < 2; ++blending) {
                        auto canvas = Canvas_Device::make(64, 96);
                        canvas->current_renderer_options().set_alpha_blending(blending == 1);
                        PX_Rendition r(canvas.get());
                        r.set_hard_clip(window);
                        dashed(r, 61, PX_Line_Pattern_User_Dash);
                        r.writeable_line()->dash_pattern = PX_Dash_Pattern(pattern == long_dashes ? 2 : 4, pattern, 0);
                        r.writeable_line()->dash_start_cap = caps % 3;
                        r.writeable_line()->dash_end_cap = caps / 3;
                        r.writeable_colors()->contrast.rgb = PX_RGB32(200, 30, 40);
                        r.writeable_misc()->pattern_mode = caps % 2 == 0 ? 1 : 0;
                        PV_Standard_Draw_2D_Polyline(canvas.get(), &r, int(line.size()), line.data());
                        EXPECT_TRUE(canvas->clean());
                        planes[blending] = canvas->rgb_plane();
                    }
                    EXPECT_EQ(planes[0], planes[1]);
                    shown += std::count_if(planes[0].begin(), planes[0].end(),
                                           [](PX_RGB32 c) { return c != PX_RGB32(0xFFFFFFFFu); });
                }
            }
        }
    }
    EXPECT_GT(shown, 0);
}

// A fine pattern keeps the start of a heavy line's short pieces, so every
// pair of cycles draws the same dots and caps there: a cap over the window
// hides the dot held since the cap before, over and over, and the walk went
// through every cycle up to the edge of the caps' reach. The pairs after the
// first are passed over; the picture is the one every call gives (with alpha
// blending every call reaches the device; the canvas ignores blending).
TEST(HostileWideDashes, PairsOfCyclesRepeatingTheirCallsAtTheKeptStartArePassedOver)
{
    struct Case {
        char const* name;
        int weight, pattern, dash_cap;
        PX_Pattern_Mode mode;
        PX_Int_Rectangle window;
        PX_Point from, to;
    };
    Case const cases[] = {
        {"square caps leaving the window", 301, 19, 1, 0, {0, 45, 40, 46}, {0, -53, 0}, {-900, -900, 0}},
        {"round caps, opaque", 121, 31, 2, 1, {20, 30, 10, 20}, {25, 8, 0}, {900, 300, 0}},
        {"square caps into the window", 301, 19, 1, 0, {0, 45, 40, 46}, {40, -60, 0}, {-40, 600, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PX_RGB32> planes[2];
        for (int blending = 0; blending < 2; ++blending) {
            auto canvas = Canvas_Device::make(64, 48);
            canvas->current_renderer_options().set_alpha_blending(blending == 1);
            PX_Rendition r(canvas.get());
            r.set_hard_clip(c.window);
            dashed(r, c.weight, c.pattern, 0.01f, false, c.dash_cap);
            r.writeable_line()->start_cap = 1;
            r.writeable_misc()->pattern_mode = c.mode;
            r.writeable_colors()->contrast.rgb = PX_RGB32(200, 30, 40);
            PX_Point const pts[2] = {c.from, c.to};
            PV_Standard_Draw_2D_Polyline(canvas.get(), &r, 2, pts);
            EXPECT_TRUE(canvas->clean());
            planes[blending] = canvas->rgb_plane();
        }
        EXPECT_EQ(planes[0], planes[1]);
        EXPECT_NE(std::count(planes[0].begin(), planes[0].end(), PX_RGB32(0xFFFFFFFFu)), long(planes[0].size()));
    }
}

// A hard clip whose right edge lies left of its left edge holds no pixel: a
// heavy line with a fine pattern broke down into a million pieces against
// it, each outlined in its own shade.
TEST(HostileWideDashes, AnEmptyWindowTakesNoPiece)
{
    auto rec = piece_counter(64);
    PX_Rendition r(rec.get());
    r.set_hard_clip(PX_Int_Rectangle{63, 62, 1, 1});
    dashed(r, INT_MAX, 31, 0.01f, true);
    r.writeable_misc()->pattern_mode = 1;
    PX_DCI_Point const ipts[3] = {{0, 0, 0}, {59, 1, 0}, {-1073741824, -1073741824, 0}};
    PX_Point const pts[3] = {{0, 0, 0}, {59, 1, 0}, {-1073741824.0f, -1073741824.0f, 0}};
    PX_RGB32 const colours[3] = {PX_RGB32(10, 20, 30), PX_RGB32(200, 100, 0), PX_RGB32(0, 90, 250)};
    PV_Standard_Draw_2DI_Gouraud_Polyline(rec.get(), &r, 3, ipts, colours);
    EXPECT_EQ(rec->calls.size(), 0u) << "2DI Gouraud";
    PV_Standard_Draw_2D_Gouraud_Polyline(rec.get(), &r, 3, pts, colours);
    EXPECT_EQ(rec->calls.size(), 0u) << "2D Gouraud";
    PV_Standard_Draw_2D_Colorized_Polyline(rec.get(), &r, 3, pts, colours, false);
    EXPECT_EQ(rec->calls.size(), 0u) << "2D colorized";
    PV_Standard_Draw_2D_Polyline(rec.get(), &r, 3, pts);
    EXPECT_EQ(rec->calls.size(), 0u) << "2D";
}

// ---- Conversions out of range: held at the ends of the range or refused ----

TEST(HostileConversions, PreclipHoldsFarDepthsAtTheEndsOfTheIntegerRange)
{
    PX_Int_Rectangle const r{0, 99, 0, 99};
    PX_Point_D const far_in[2] = {{50, 50, 1e300}, {150, 50, 1e300}};
    PX_Point_D const far_out[2] = {{50, 50, -1e300}, {150, 50, -1e300}};
    PX_DCI_Point out{};
    PV_Preclip_Tail(PV_Clip_Right, r, far_in, &out, nullptr, nullptr);
    EXPECT_EQ(out.x, 99);
    EXPECT_EQ(out.z, INT32_MAX);
    PV_Preclip_Tail(PV_Clip_Right, r, far_out, &out, nullptr, nullptr);
    EXPECT_EQ(out.z, INT32_MIN);

    // A thin 2D polyline cut at the guard rectangle carries its far depth the same way.
    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_2DI_Polyline});
    PX_Rendition rendition(rec.get());
    PX_Point const line[2] = {{-3e9f, 10, 1e12f}, {20, 10, 0}};
    PV_Standard_Draw_2D_Polyline(rec.get(), &rendition, 2, line);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].points[0].z, double(INT32_MAX));
}

TEST(HostileConversions, FarStartsOfDashedShadedLinesAndFarHatchOriginsDrawOnlyInside)
{
    auto canvas = Canvas_Device::make(64, 48);
    PX_Rendition r(canvas.get());
    r.set_hard_clip(PX_Int_Rectangle{2, 60, 2, 44});
    dashed(r, 3, 2);
    PX_Point const pts[2] = {{-1e20f, 10, 0}, {30, 20, 0}};
    PX_RGB32 const colours[2] = {PX_RGB32(0, 0, 255), PX_RGB32(255, 0, 0)};
    PV_Standard_Draw_2D_Gouraud_Polyline(canvas.get(), &r, 2, pts, colours);
    EXPECT_TRUE(canvas->clean());

    // Families whose origin lies far beyond the integer range are skipped;
    // the ordinary family beside them is still drawn.
    float const dashes[2] = {3, 2};
    PX_Parallel_Line_Set const sets[3] = {PX_Parallel_Line_Set(1e30f, 0, 0.5f, 1, 0, 0, nullptr),
                                          PX_Parallel_Line_Set(0, -1e30f, 0, 1, 0.1f, 2, dashes),
                                          PX_Parallel_Line_Set(0, 0, 0, 1, 0, 0, nullptr)};
    canvas->clear();
    canvas->current_renderer_options().set_pattern_scale(10.0f);
    PX_Rendition h(canvas.get());
    h.set_face_pattern(PX_Hatch_Pattern(3, sets, true));
    h.set_contrast_color(PX_RGB32(0xFF0000FFu));
    PX_Point const square[4] = {{5, 5, 0}, {40, 5, 0}, {40, 40, 0}, {5, 40, 0}};
    PV_Standard_Draw_2D_Polygon(canvas.get(), &h, 4, square, nullptr);
    EXPECT_TRUE(canvas->clean());
    EXPECT_GT(canvas->pixels_written(), 0);
}

TEST(HostileConversions, RankOfAFaceWithTheLowestLengthReadsOnlyTheList)
{
    PX_Point const pts[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    int const face[5] = {INT_MIN, 0, 1, 2, 3};
    EXPECT_EQ(PV_Rank_Polygon(pts, face, face + 5), 0);  // the four corners the list holds
    int const negative[5] = {-4, 0, 1, 2, 3};
    EXPECT_EQ(PV_Rank_Polygon(pts, negative, negative + 5), 0);
}

// ---- Huge filled ellipses and sectors: cut to the window before filling ----

TEST(HostileEllipse, HugeEllipsesAndSectorsReachTheFillAsTheirVisiblePartOnly)
{
    struct Case {
        char const* name;
        PX_Point centre;
        float rx, ry;
        double start, end;
        long pixels;  // of the 46 x 1 canvas
    };
    Case const cases[] = {
        {"whole, covering the canvas", {20, 0, 0}, 1e9f, 1e9f, 0.0, 6.3, 46},
        {"sector missing the canvas row", {20, 0, 0}, 1e9f, 1e9f, 0.3, 1.0, 0},
        {"sector over the right half", {23, 0, 0}, 5e8f, 5e8f, -0.5, 0.5, 23},
        {"edge through the canvas", {20, 1e9f, 0}, 1e9f, 1e9f, 0.0, 6.3, -1},
        {"far corner", {-5e8f, 3e8f, 0}, 1e9f, 1e9f, 0.3, 4.0, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto rec = Recording_Renderer::make(46, 1, {PX_Action::Draw_2D_Polygon, PX_Action::Draw_2DI_Polygon});
        rec->set_pass_on(true);
        PX_Rendition r(rec.get());
        PX_Point const radii{c.rx, c.ry, 0};
        PV_Standard_Draw_2D_Ellipse(rec.get(), &r, &c.centre, &radii, c.start, c.end, 0.0, nullptr);
        PX_DCI_Point const ic{static_cast<int>(c.centre.x), static_cast<int>(c.centre.y), 0};
        PX_DCI_Point const ir{static_cast<int>(c.rx), static_cast<int>(c.ry), 0};
        PV_Standard_Draw_2DI_Ellipse(rec.get(), &r, &ic, &ir, c.start, c.end, 0.0, nullptr);
        // The fill sees a handful of points, not the thousands of the outline.
        for (auto const& call : rec->calls)
            EXPECT_LT(call.count, 16);

        auto canvas = Canvas_Device::make(46, 1);
        PX_Rendition cr(canvas.get());
        PV_Standard_Draw_2D_Ellipse(canvas.get(), &cr, &c.centre, &radii, c.start, c.end, 0.0, nullptr);
        EXPECT_TRUE(canvas->clean());
        if (c.pixels >= 0) {
            EXPECT_EQ(canvas->count_not(PX_RGB32(0xFFFFFFFFu)), c.pixels);
        }
    }
}

TEST(HostileEllipse, EllipsesReachingPastTheMarginKeepTheirVisibleShape)
{
    // A circle of radius 1500 whose edge crosses a 64 x 64 canvas: cut (it
    // reaches more than the margin past the window) yet every pixel centre
    // inside the circle is filled and none outside it, a pixel of tolerance
    // at the edge.
    auto canvas = Canvas_Device::make(64, 64);
    PX_Rendition r(canvas.get());
    PX_Point const centre{-1450.5f, 30.5f, 0};
    PX_Point const radii{1500, 1500, 0};
    PV_Standard_Draw_2D_Ellipse(canvas.get(), &r, &centre, &radii, 0.0, 6.3, 0.0, nullptr);
    EXPECT_TRUE(canvas->clean());
    long filled = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            double const d = std::hypot(x - centre.x, y - centre.y) - 1500.0;
            bool const set = canvas->rgb(x, y) != PX_RGB32(0xFFFFFFFFu);
            filled += set;
            if (d < -1.5) {
                EXPECT_TRUE(set) << x << "," << y;
            }
            if (d > 1.5) {
                EXPECT_FALSE(set) << x << "," << y;
            }
        }
    }
    EXPECT_GT(filled, 1000);
}

