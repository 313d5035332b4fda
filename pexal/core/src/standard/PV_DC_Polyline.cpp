// Standard routines of the device-coordinate polyline actions, and the caps
// and joins of wide lines. Thin solid lines become span lines; patterned lines
// are walked dash by dash; wide lines become hexagons, caps and joins drawn
// through the 2D actions, which clip them.

#include "pexal/PV_DC_Routines.h"
#include "pexal/PV_Geometry.h"
#include "pexal/PV_Standard_DC.h"

#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Shape.h"
#include "PV_DC_Support.h"
#include "PV_Line_Repeats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using pv_dc::call;

constexpr float Pi = 3.1415927f;
// A patterned polyline is drawn in at most this many pieces; beyond that the
// rest of it is left undrawn rather than walking without bound.
constexpr long Max_Pieces = 1L << 20;

PX_Point point_of(PX_Point const& p) { return p; }
PX_Point point_of(PX_DCI_Point const& p) { return pv_dc::float_point(p); }

bool same_xy(PX_Point const& a, PX_Point const& b) { return a.x == b.x && a.y == b.y; }
bool same_xy(PX_DCI_Point const& a, PX_DCI_Point const& b) { return a.x == b.x && a.y == b.y; }
bool same_xyz(PX_Point const& a, PX_Point const& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool same_xyz(PX_DCI_Point const& a, PX_DCI_Point const& b) { return a == b; }

// Direction of a segment by its x-y length (z included); (1, 0, 0) for none.
PX_Vector direction(PX_Point const& a, PX_Point const& b, float& length)
{
    float const dx = b.x - a.x, dy = b.y - a.y;
    length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        length = 0.0f;
        return PX_Vector{1.0f, 0.0f, 0.0f};
    }
    return PX_Vector{dx / length, dy / length, (b.z - a.z) / length};
}

float turn_angle(PX_Vector const& d1, PX_Vector const& d2)
{
    float dot = d1.x * d2.x + d1.y * d2.y;
    if (!(dot == dot))
        return 0.0f;
    dot = std::clamp(dot, -1.0f, 1.0f);
    float const a = PV_ACos(dot);
    return d1.x * d2.y < d1.y * d2.x ? -a : a;
}

void polygon_and_outline(PX_Renderer_Data const* renderer, PX_Rendition const& rendition, int n, PX_Point const* p,
                         PX_RGB32 const* colour)
{
    call<PX_Action::Draw_2D_Polygon>(renderer, &rendition, n, p, colour);
    if (rendition.line().no_cap_outline)
        return;
    if (colour != nullptr)
        call<PX_Action::Draw_2D_Colorized_Polyline>(renderer, &rendition, n - 1, p + 1, colour, true);
    else
        call<PX_Action::Draw_2D_Polyline>(renderer, &rendition, n - 1, p + 1);
}

// The dash array of a line pattern, checked: null for solid or for a pattern
// that cannot make progress (no entries, negative entries, all zero).
int16_t const* dash_array(PX_Line_Data const& line, bool& refused)
{
    refused = false;
    int16_t const* a = nullptr;
    if (line.line_pattern == PX_Line_Pattern_User_Dash)
        a = line.dash_pattern.pattern();
    else if (line.line_pattern >= 1 && line.line_pattern <= 34)
        a = PEXAL.line_pattern(line.line_pattern);
    else if (line.line_pattern != 0 && line.line_pattern != PX_Line_Pattern_User_Shape)
        refused = true;  // a code outside the pattern table
    if (a == nullptr)
        return nullptr;
    int const n = a[1];
    if (n <= 0)
        return nullptr;
    long sum = 0;
    for (int i = 0; i < n; ++i) {
        if (a[2 + i] < 0)
            return nullptr;
        sum += a[2 + i];
    }
    return sum > 0 ? a : nullptr;
}

using pv_dc::Dashes;

struct Line_Setup {
    PX_Renderer_Data const* renderer;
    PX_Rendition const* rendition;
    float W;
    float unit;
    bool adapt;
    int mode;
    PX_RGB32 front;
    PX_RGB32 contrast;
    PX_RGB32 const* colours = nullptr;  // colorized lines: one per segment
    bool one_colour = false;
    int segments = 0;

    // The colour of segment i of a colorized line, null for a plain line.
    PX_RGB32 const* colour(int i) const
    {
        if (colours == nullptr)
            return nullptr;
        if (one_colour || i <= 0)
            return colours;
        return colours + std::min(i, std::max(segments - 1, 0));
    }
};

// The state of the pattern walk over the polyline.
struct Walk {
    float p = 0.0f;
    bool drawing = true;
    float segment_unit = 0.0f;
};

// Starts a segment of length len: the first entry of the segment.
void start_segment(Walk& w, Dashes& d, Line_Setup const& s, float len)
{
    if (!s.adapt) {
        w.segment_unit = s.unit;
        d.read(w.segment_unit);
        w.p += d.L;
        return;
    }
    float const cycle = d.cycle();
    float n = std::trunc(len / (cycle * s.unit) + 0.5f);
    if (!(n >= 1.0f))
        n = 1.0f;
    w.segment_unit = len / (n * cycle);
    d.cursor = 0;
    d.read(w.segment_unit);
    w.p = d.L * 0.5f;
    w.drawing = true;
}

PX_Point along(PX_Point const& a, PX_Vector const& d, float t)
{
    return PX_Point{a.x + d.x * t, a.y + d.y * t, a.z + d.z * t};
}

// The part [from, to] of a segment (distances along it) that comes within
// margin of the hard clip; from > to when none does. Pieces outside it are
// walked but not drawn, and whole pattern cycles there are stepped over.
struct Visible {
    float from, to;
};

Visible visible_part(PX_Rendition const* rendition, PX_Point const& p0, PX_Vector const& d, float len, float margin)
{
    PX_Int_Rectangle const c = rendition->transform().hard_clip;
    double t0 = 0.0, t1 = len;
    if (!pv_dc::clip_parameters(p0.x, p0.y, d.x, d.y, c, margin, t0, t1))
        return Visible{len + 1.0f, -1.0f};
    return Visible{float(t0), float(t1)};
}

// Steps p over whole pairs of pattern cycles (the cursor and the drawing
// flag come back to the same state) while it stays below target.
void fast_forward(float& p, float period, float target)
{
    if (!(period > 0.0f) || !(p + 2.0f * period < target))
        return;
    float const k = std::floor((target - p) / period) - 1.0f;
    if (k >= 1.0f)
        p += k * period;
}

float pattern_period(int16_t const* array, float unit)
{
    float sum = 0.0f;
    for (int i = 0; i < array[1]; ++i)
        sum += float(array[2 + i]);
    return 2.0f * sum * unit;
}

// ---- D: thin patterned lines ----

template <class P>
void thin_patterned(Line_Setup const& s, int count, P const* points, int16_t const* array)
{
    if (count < 2)
        return;
    PX_Rendition const derived = pv_dc::thin_solid(*s.rendition);
    Dashes dashes{array, array[1]};
    Walk w;
    long pieces = 0;
    bool const two_colour = s.mode == 1;
    PX_RGB32 const* c = nullptr;
    auto draw_piece = [&](PX_Point const& a, PX_Point const& b) {
        ++pieces;
        PX_Point const seg[2] = {a, b};
        if (w.drawing) {
            if (dashes.L > 1.5f) {
                if (c != nullptr)
                    call<PX_Action::Draw_DC_Colorized_Polyline>(s.renderer, &derived, 2,
                                                                static_cast<PX_Point const*>(seg), c, true);
                else
                    call<PX_Action::Draw_DC_Polyline>(s.renderer, &derived, 2, static_cast<PX_Point const*>(seg));
            } else {
                call<PX_Action::Draw_DC_Dot>(s.renderer, &derived, &a, c);
            }
        } else if (two_colour) {
            if (dashes.L > 1.5f)
                call<PX_Action::Draw_DC_Colorized_Polyline>(s.renderer, &derived, 2,
                                                            static_cast<PX_Point const*>(seg), &s.contrast, true);
            else
                call<PX_Action::Draw_DC_Dot>(s.renderer, &derived, &a, &s.contrast);
        }
    };
    for (int i = 0; i + 1 < count && pieces < Max_Pieces; ++i) {
        if (same_xy(points[i], points[i + 1]))
            continue;
        PX_Point const p0 = point_of(points[i]), p1 = point_of(points[i + 1]);
        float len;
        PX_Vector const d = direction(p0, p1, len);
        if (!(len > 0.0f))
            continue;
        c = s.colour(i);
        start_segment(w, dashes, s, len);
        Visible const vis = visible_part(s.rendition, p0, d, len, 4.0f);
        float const period = pattern_period(array, w.segment_unit);
        PX_Point start = p0;
        while (w.p <= len && pieces < Max_Pieces) {
            float const skip_to = w.p < vis.from ? vis.from : (w.p - dashes.L > vis.to ? len : -1.0f);
            if (skip_to > 0.0f) {
                float const before = w.p;
                fast_forward(w.p, period, skip_to);
                if (w.p != before)
                    start = along(p0, d, w.p - dashes.L);
                if (w.p > len)
                    break;
            }
            PX_Point const q = along(p0, d, w.p);
            if (w.p >= vis.from && w.p - dashes.L <= vis.to)
                draw_piece(start, q);
            else
                ++pieces;
            start = q;
            float const before = w.p;
            dashes.read(w.segment_unit);
            w.drawing = !w.drawing;
            w.p += dashes.L;
            if (!(w.p > before) && dashes.L > 0.0f)
                pieces = Max_Pieces;  // no progress left in float precision
        }
        if (pieces >= Max_Pieces)
            break;
        if (len >= vis.from && w.p - dashes.L <= vis.to)
            draw_piece(start, p1);
        dashes.step_back();
        w.p = w.p - len - dashes.L;
    }
}

// ---- E: wide lines ----

struct Hexagon {
    PX_Point v[7];  // start-left, start-centre, start-right, end-right, end-centre, end-left, start-left again
};

struct Wide {
    Line_Setup const& s;
    PX_Rendition plain;
    PX_Rendition dot;
    float h;
    bool dash_caps = false;
    bool round_dots = false;
    bool no_outline;
    PX_Line_Data const& line;

    // Dots, outlines, dash caps and round dots of short pieces (see Repeat_Run).
    using Repeat = pv_line::Repeat<PX_RGB32 const*>;
    pv_line::Repeat_Run<PX_RGB32 const*> repeats;

    Wide(Line_Setup const& setup, PX_Line_Data const& l)
        : s(setup), plain(*setup.rendition), dot(*setup.rendition), line(l),
          repeats(!setup.renderer->current_renderer_options().alpha_blending(),
                  setup.rendition->transform().hard_clip, false)
    {
        plain.use_plain_form(0);
        dot.set_line_pattern(0, false);
        h = std::ceil((s.W - 1.0f) * 0.5f);
        no_outline = l.no_cap_outline;
        repeats = pv_line::Repeat_Run<PX_RGB32 const*>(repeats.holds(), setup.rendition->transform().hard_clip,
                                                       plain.face_pattern() == PX_Face_Pattern_Solid);
    }

    void draw(Repeat const& r) const
    {
        switch (r.kind) {
        case Repeat::Cap: PV_Draw_Line_Cap(s.renderer, plain, r.cap, r.at, r.v, r.h, r.colour); break;
        case Repeat::Dot: call<PX_Action::Draw_2D_Dot>(s.renderer, &dot, &r.at, r.colour); break;
        case Repeat::Round_Dot: round_dot(r.at, r.colour); break;
        case Repeat::Outline:
        case Repeat::One_Colour_Outline: {
            PX_Vector const& o = r.v;
            PX_Point const hx[7] = {left(r.at, o), r.at, right(r.at, o), right(r.to, o), r.to, left(r.to, o), left(r.at, o)};
            call<PX_Action::Draw_2D_Colorized_Polyline>(s.renderer, &plain, 7, static_cast<PX_Point const*>(hx),
                                                        r.colour, true);
            break;
        }
        }
    }
    void repeatable(Repeat const& r)
    {
        repeats.add(r, [this](Repeat const& c) { draw(c); });
    }
    void end_repeats()
    {
        repeats.end([this](Repeat const& c) { draw(c); });
    }

    PX_Vector offset(PX_Vector const& d) const
    {
        PX_Vector o{h * d.x, h * d.y, 0.0f};
        if (s.W >= 1.5f && s.W < 3.0f) {
            float const m = std::max(std::fabs(d.x), std::fabs(d.y));
            if (m > 0.0f)
                o = PX_Vector{h * d.x / m, h * d.y / m, 0.0f};
        }
        return o;
    }
    static PX_Point left(PX_Point const& p, PX_Vector const& o) { return PX_Point{p.x - o.y, p.y + o.x, p.z}; }
    static PX_Point right(PX_Point const& p, PX_Vector const& o) { return PX_Point{p.x + o.y, p.y - o.x, p.z}; }

    PX_RGB32 const* c = nullptr;  // the current segment's colour (colorized lines)

    void round_dot(PX_Point const& centre, PX_RGB32 const* colour) const
    {
        PX_Point const radius{h, h, 0.0f};
        double const full = double(2.0f * Pi);
        call<PX_Action::Draw_2D_Ellipse>(s.renderer, &plain, &centre, &radius, 0.0, full, 0.0, colour);
        if (!no_outline)
            call<PX_Action::Draw_2D_Elliptical_Arc>(s.renderer, &plain, &centre, &radius, 0.0, full, 0.0, colour);
    }

    // Draws a piece from start-centre sc to ec (dash or two-colour gap).
    void piece(PX_Point const& sc, PX_Point const& ec, PX_Vector const& o, float test, bool dash)
    {
        PX_RGB32 const* colour = c;
        if (!dash) {
            if (s.mode != 1)
                return;
            colour = &s.contrast;
        }
        bool const colorized = s.colours != nullptr;
        if (!(test > 1.25f)) {
            // A short piece: its outline (colorized) or a dot at its start,
            // which may repeat (see Repeat_Run).
            if (!colorized)
                repeatable(Repeat::dot(Repeat::Dot, sc, 0.0f, dash ? &s.front : &s.contrast));
            else if (!no_outline)
                repeatable(Repeat::outline(Repeat::One_Colour_Outline, sc, ec, o, colour, nullptr));
            return;
        }
        end_repeats();
        Hexagon hx;
        hx.v[0] = left(sc, o);
        hx.v[1] = sc;
        hx.v[2] = right(sc, o);
        hx.v[3] = right(ec, o);
        hx.v[4] = ec;
        hx.v[5] = left(ec, o);
        hx.v[6] = hx.v[0];
        call<PX_Action::Draw_2D_Polygon>(s.renderer, &plain, 6, static_cast<PX_Point const*>(hx.v), colour);
        if (!no_outline) {
            if (colour != nullptr)
                call<PX_Action::Draw_2D_Colorized_Polyline>(s.renderer, &plain, 7, static_cast<PX_Point const*>(hx.v),
                                                            colour, true);
            else
                call<PX_Action::Draw_2D_Polyline>(s.renderer, &plain, 7, static_cast<PX_Point const*>(hx.v));
        }
    }
};

template <class P>
void wide_line(Line_Setup const& s, PX_Line_Data const& line, int count, P const* points, int16_t const* array)
{
    Wide w(s, line);
    bool const patterned = array != nullptr;
    if (patterned) {
        w.dash_caps = s.mode != 1 && (line.dash_start_cap != 0 || line.dash_end_cap != 0);
        w.round_dots = w.dash_caps && line.dash_start_cap == 2 && line.dash_end_cap == 2;
    }
    int first = 0;
    while (first + 1 < count && same_xy(points[first], points[first + 1]))
        ++first;
    bool const degenerate = count - first < 2;
    bool const closed = !degenerate && same_xyz(points[first], points[count - 1]);
    PX_Vector d0{1.0f, 0.0f, 0.0f};
    float len0 = 0.0f;
    if (!degenerate)
        d0 = direction(point_of(points[first]), point_of(points[first + 1]), len0);
    PX_Point const first_point = point_of(points[first]);
    Dashes dashes{array, patterned ? array[1] : 0};
    if (closed && !patterned) {
    } else if (patterned && w.round_dots && array[2] == 0 && line.start_cap == 2) {
        w.round_dot(first_point, s.colour(first));
    } else if (!closed) {
        PV_Draw_Line_Cap(s.renderer, w.plain, line.start_cap, first_point, d0, w.h, s.colour(first));
    }
    Walk walk;
    PX_Vector d = d0;
    long pieces = 0;
    int last_drawn = first;
    for (int i = first; i + 1 < count && pieces < Max_Pieces; ++i) {
        if (same_xy(points[i], points[i + 1]))
            continue;
        PX_Point const p0 = point_of(points[i]), p1 = point_of(points[i + 1]);
        float len;
        d = direction(p0, p1, len);
        PX_Vector const o = w.offset(d);
        w.c = s.colour(i);
        last_drawn = i;
        if (!patterned) {
            w.piece(p0, p1, o, len, true);
            ++pieces;
        } else {
            start_segment(walk, dashes, s, len);
            Visible const vis = visible_part(s.rendition, p0, d, len, w.h + 4.0f);
            float const period = pattern_period(array, walk.segment_unit);
            PX_Point start = p0;
            while (walk.p <= len && pieces < Max_Pieces) {
                ++pieces;
                float const skip_to = walk.p < vis.from ? vis.from : (walk.p - dashes.L > vis.to ? len : -1.0f);
                if (skip_to > 0.0f) {
                    float const before = walk.p;
                    fast_forward(walk.p, period, skip_to);
                    if (walk.p != before)
                        start = along(p0, d, walk.p - dashes.L);
                    if (walk.p > len)
                        break;
                }
                PX_Point const end = along(p0, d, walk.p);
                float const test = dashes.L;
                bool const dash = walk.drawing;
                bool const seen = walk.p >= vis.from && walk.p - dashes.L <= vis.to;
                bool const skipped = (dashes.entry == 0 && w.round_dots) || !seen;
                if (!seen)
                    start = end;
                if (!skipped) {
                    w.piece(start, end, o, test, dash);
                    if (test > 1.25f)
                        start = end;
                    else if (!w.dash_caps)
                        start = along(end, d, 1.0f);
                    if (dash && w.dash_caps)
                        w.repeatable(Wide::Repeat::cap_at(line.dash_end_cap, start, d, -w.h, w.c));
                }
                float const before = walk.p;
                dashes.read(walk.segment_unit);
                walk.drawing = !walk.drawing;
                walk.p += dashes.L;
                if (!dash && w.dash_caps && walk.p - dashes.L <= vis.to && walk.p >= vis.from) {
                    if (dashes.entry == 0 && w.round_dots)
                        w.repeatable(Wide::Repeat::dot(Wide::Repeat::Round_Dot, start, w.h, w.c));
                    else
                        w.repeatable(Wide::Repeat::cap_at(line.dash_start_cap, start, d, w.h, w.c));
                }
                if (!(walk.p > before) && dashes.L > 0.0f)
                    pieces = Max_Pieces;
            }
            if (pieces >= Max_Pieces)
                break;
            float const test = dashes.L - (walk.p - len);
            if ((test > 0.0f || !w.round_dots) && len >= vis.from && walk.p - dashes.L <= vis.to)
                w.piece(start, p1, o, test, walk.drawing);
            dashes.step_back();
            walk.p = walk.p - len - dashes.L;
        }
        // The join towards the next segment that moves (the run of repeats
        // goes on across the vertex unless a join is drawn there).
        int j = i + 1;
        while (j + 1 < count && same_xy(points[j], points[j + 1]))
            ++j;
        if (j + 1 >= count)
            break;
        if (s.mode == 1 || walk.drawing || line.solid_joins) {
            float l2;
            PX_Vector const next = direction(point_of(points[j]), point_of(points[j + 1]), l2);
            float const a = turn_angle(d, next);
            if (a != 0.0f) {
                w.end_repeats();
                PV_Draw_Line_Join(s.renderer, w.plain, line.line_join, p1, d, a, next, w.h,
                                  (walk.drawing || line.solid_joins) ? s.colour(j - 1) : &s.contrast);
            }
        }
        i = j - 1;
    }
    w.end_repeats();
    PX_Point const last = point_of(points[count - 1]);
    if (closed) {
        bool joined = false;
        if (s.mode == 1 || walk.drawing || line.solid_joins) {
            float const a = turn_angle(d, d0);
            if (a != 0.0f) {
                PV_Draw_Line_Join(s.renderer, w.plain, line.line_join, last, d, a, d0, w.h,
                                  (walk.drawing || line.solid_joins) ? s.colour(count - 2) : &s.contrast);
                joined = true;
            }
        }
        if (!joined)
            PV_Draw_Line_Cap(s.renderer, w.plain, line.dash_start_cap, point_of(points[0]), d0, w.h, s.colour(0));
    } else if (s.mode == 1 || walk.drawing || line.solid_end_cap) {
        PV_Draw_Line_Cap(s.renderer, w.plain, line.end_cap, last, d, -w.h,
                         (walk.drawing || line.solid_end_cap) ? s.colour(last_drawn) : &s.contrast);
    }
}

// ---- A, B: dispatch and thin solid lines ----

void thin_solid(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, PX_Point const* points,
                PX_RGB32 const* colours, bool one_colour)
{
    pv_dc::Scratch<PX_DCI_Point, 64> q(count);
    for (int i = 0; i < count; ++i)
        q[i] = pv_dc::round_point(points[i]);
    if (colours != nullptr)
        call<PX_Action::Draw_DCI_Colorized_Polyline>(renderer, rendition, count,
                                                     static_cast<PX_DCI_Point const*>(q.get()), colours, one_colour);
    else
        call<PX_Action::Draw_DCI_Polyline>(renderer, rendition, count, static_cast<PX_DCI_Point const*>(q.get()));
}

// Thin solid colorized integer lines: span lines in each segment's colour, or
// each segment cut by the complex clip by itself.
void thin_solid_colorized(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                          PX_DCI_Point const* points, PX_RGB32 const* colours, bool one_colour)
{
    PX_Contour_Set const& clip = rendition->transform().complex_clip;
    PX_Line_Data const& line = rendition->line();
    PX_Rendition thin(*rendition);
    if (line.line_weight >= 2 || line.line_pattern != 0) {
        thin.set_line_pattern(0, false);
        thin.writeable_line(false)->line_weight = 0;
    }
    if (clip.empty()) {
        for (int i = 0; i + 1 < count; ++i)
            PV_Span_DCI_Colorized_Line(renderer, &thin, points + i, one_colour ? colours : colours + i);
        return;
    }
    thin.set_complex_clip(nullptr, false);
    for (int i = 0; i + 1 < count; ++i) {
        PX_Point const seg[2] = {pv_dc::float_point(points[i]), pv_dc::float_point(points[i + 1])};
        PX_Contour_Set const piece(2, seg, false);
        PX_Pointer<PX_Contour_Set_Data> const parts(clip->process(PX_Contour_Operation{4}, piece.data()));
        if (!parts || parts->contour_count <= 0 || parts->points == nullptr || parts->contour_lengths == nullptr)
            continue;
        PX_RGB32 const* c = one_colour ? colours : colours + i;
        PX_Point const* p = parts->points;
        for (int k = 0; k < parts->contour_count; ++k) {
            int const n = parts->contour_lengths[k];
            call<PX_Action::Draw_DC_Colorized_Polyline>(renderer, &thin, n, p, c, true);
            p += n;
        }
    }
}

void thin_solid(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                PX_DCI_Point const* points, PX_RGB32 const* colours, bool one_colour)
{
    if (colours != nullptr) {
        thin_solid_colorized(renderer, rendition, count, points, colours, one_colour);
        return;
    }
    PX_Contour_Set const& clip = rendition->transform().complex_clip;
    if (clip.empty()) {
        if (count < 2)
            return;
        // A weight of 2 or more made thin by the line thickness is drawn as a
        // thin line on a copy, so that the span lines do not hand it back.
        PX_Line_Data const& line = rendition->line();
        if (line.line_weight >= 2 || line.line_pattern != 0) {
            PX_Rendition thin(*rendition);
            thin.set_line_pattern(0, false);
            thin.writeable_line(false)->line_weight = 0;
            for (int i = 0; i + 1 < count; ++i)
                PV_Span_DCI_Line(renderer, &thin, points + i);
            return;
        }
        for (int i = 0; i + 1 < count; ++i)
            PV_Span_DCI_Line(renderer, rendition, points + i);
        return;
    }
    pv_dc::Scratch<PX_Point, 64> f(count);
    for (int i = 0; i < count; ++i)
        f[i] = pv_dc::float_point(points[i]);
    PX_Contour_Set const line(count, f.get(), false);
    PX_Pointer<PX_Contour_Set_Data> const parts(clip->process(PX_Contour_Operation{4}, line.data()));
    if (!parts || parts->contour_count <= 0 || parts->points == nullptr || parts->contour_lengths == nullptr)
        return;
    PX_Rendition copy(*rendition);
    copy.set_complex_clip(nullptr, false);
    PX_Point const* p = parts->points;
    for (int c = 0; c < parts->contour_count; ++c) {
        int const n = parts->contour_lengths[c];
        call<PX_Action::Draw_DC_Polyline>(renderer, &copy, n, p);
        p += n;
    }
}

template <class P>
void draw_polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, P const* points,
                   PX_RGB32 const* colours = nullptr, bool one_colour = false)
{
    if (count <= 0 || points == nullptr || rendition == nullptr)
        return;
    PX_Line_Data const& line = rendition->line();
    if (PX_Shape_Engine_Data const* engine = pv_dc::line_engine(rendition)) {
        PX_Shape_Color const kind = colours == nullptr ? -1 : one_colour ? 0 : 1;
        engine->draw_2d_polyline(renderer, rendition, count, points, colours, kind, nullptr, 1, nullptr,
                                 nullptr);
        return;
    }
    PX_Renderer_Options const* options = renderer != nullptr ? &renderer->current_renderer_options() : nullptr;
    float W = float(line.line_weight) * (options != nullptr ? options->line_thickness() : 1.0f);
    if (!(W == W))
        W = 1.0f;
    W = std::min(W, 65536.0f);  // a half width beyond any device
    bool refused = false;
    int16_t const* array = dash_array(line, refused);
    if (refused)
        return;
    float unit = (options != nullptr ? options->pattern_scale() : 100.0f) * 0.01f * line.line_pattern_factor;
    if (!(unit > 0.0f) || !std::isfinite(unit))
        array = nullptr;  // zero pattern units: drawn solid
    if (array == nullptr && W <= 1.0f) {
        thin_solid(renderer, rendition, count, points, colours, one_colour);
        return;
    }
    Line_Setup const s{renderer,   rendition, W,          unit,      line.adapt_patterns, rendition->pattern_mode(),
                       rendition->colors().front.rgb, rendition->contrast_color(), colours, one_colour, count - 1};
    if (W <= 1.0f)
        thin_patterned(s, count, points, array);
    else
        wide_line(s, line, count, points, array);
}

}  // namespace

void PV_Standard_Draw_DC_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                  PX_Point const* points)
{
    draw_polyline(renderer, rendition, count, points);
}

void PV_Standard_Draw_DCI_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                   PX_DCI_Point const* points)
{
    draw_polyline(renderer, rendition, count, points);
}

void PV_Draw_Line_Cap(PX_Renderer_Data const* renderer, PX_Rendition const& rendition, PX_Line_Cap const& cap,
                      PX_Point const& c, PX_Vector const& v, float w, PX_RGB32 const* color)
{
    if (cap == 0 || !std::isfinite(w))
        return;
    PX_Point pts[40];
    int n = 0;
    pts[n++] = c;
    PX_Point const s1{c.x + w * v.y, c.y - w * v.x, c.z};
    PX_Point const s2{c.x - w * v.y, c.y + w * v.x, c.z};
    pts[n++] = s1;
    if (cap == 2) {
        int const k = std::clamp(int(std::trunc(2.0 * std::sqrt(double(std::fabs(w))) + 0.5)), 2, 36);
        float const step = Pi / float(k);
        float theta = 0.0f;
        for (int i = 1; i < k; ++i) {
            theta += step;
            float const cs = float(std::cos(double(theta))), sn = float(std::sin(double(theta)));
            pts[n++] = PX_Point{c.x + (w * v.y * cs - w * v.x * sn), c.y + (-w * v.x * cs - w * v.y * sn), c.z};
        }
    } else if (cap == 3) {
        pts[n++] = PX_Point{c.x - w * v.x, c.y - w * v.y, c.z};
    } else {
        pts[n++] = PX_Point{s1.x - w * v.x, s1.y - w * v.y, c.z};
        pts[n++] = PX_Point{s2.x - w * v.x, s2.y - w * v.y, c.z};
    }
    pts[n++] = s2;
    polygon_and_outline(renderer, rendition, n, pts, color);
}

void PV_Draw_Line_Join(PX_Renderer_Data const* renderer, PX_Rendition const& rendition, PX_Line_Join const& join,
                       PX_Point const& c, PX_Vector const& d1, float a, PX_Vector const& d2, float w,
                       PX_RGB32 const* color)
{
    if (join == 4 || !std::isfinite(w) || !std::isfinite(a))
        return;
    PX_Point pts[40];
    int n = 0;
    pts[n++] = c;
    PX_Point const outer1 = a >= 0.0f ? PX_Point{c.x + w * d1.y, c.y - w * d1.x, c.z}
                                      : PX_Point{c.x - w * d1.y, c.y + w * d1.x, c.z};
    PX_Point const outer2 = a > 0.0f ? PX_Point{c.x + w * d2.y, c.y - w * d2.x, c.z}
                                     : PX_Point{c.x - w * d2.y, c.y + w * d2.x, c.z};
    pts[n++] = outer1;
    if (join == 3) {
        float const ex = d1.x - d2.x, ey = d1.y - d2.y;
        float const el = std::sqrt(ex * ex + ey * ey);
        if (el != 0.0f)
            pts[n++] = PX_Point{c.x + w * ex / el, c.y + w * ey / el, c.z};
    } else if (join == 2) {
        int const m = int(std::trunc(std::sqrt(double(std::fabs(w))) * 4.0));
        float const step = m < 4 ? 0.7853982f : Pi / float(std::min(m, 36));
        float const abs_a = std::fabs(a);
        if (abs_a > step) {
            int const k_max = std::min(int(abs_a / step), 72);
            float theta = 0.0f;
            for (int k = 1; k < k_max && n < 38; ++k) {
                theta += step;
                double const sn = std::sin(double(theta)), cs = std::cos(double(theta));
                double const wx = double(w) * d1.x, wy = double(w) * d1.y;
                if (a > 0.0f)
                    pts[n++] = PX_Point{float(c.x + (wx * sn + wy * cs)), float(c.y + (wy * sn - wx * cs)), c.z};
                else
                    pts[n++] = PX_Point{float(c.x + (wx * sn - wy * cs)), float(c.y + (wx * cs + wy * sn)), c.z};
            }
        }
    } else if (join == 0) {
        PX_Line_Data const& line = rendition.line();
        if (std::fabs(a) <= Pi - line.miter_angle_limit) {
            float const half = a / 2.0f;
            float const s = float(std::sin(double(half))), k = float(std::cos(double(half)));
            float const limit = line.miter_length_limit;
            if (k > 0.0f && limit > 0.5f / k) {
                float const t = w * std::fabs(s) / k;
                pts[n++] = PX_Point{outer1.x + t * d1.x, outer1.y + t * d1.y, c.z};
            } else if (k > 0.0f && limit > 0.5f * k) {
                // Truncated miter: the cut lies between the outer corners and
                // the full miter point, at the share of the limit's excess.
                float const full = w * std::fabs(s) / k;
                float const t = full * (limit - 0.5f * k) / (0.5f / k - 0.5f * k);
                pts[n++] = PX_Point{outer1.x + t * d1.x, outer1.y + t * d1.y, c.z};
                pts[n++] = PX_Point{outer2.x - t * d2.x, outer2.y - t * d2.y, c.z};
            }
        }
    }
    pts[n++] = outer2;
    polygon_and_outline(renderer, rendition, n, pts, color);
}

void PV_Standard_Draw_DC_Colorized_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                            PX_Point const* points, PX_RGB32 const* colours, bool one_colour)
{
    draw_polyline(renderer, rendition, count, points, colours, one_colour);
}

void PV_Standard_Draw_DCI_Colorized_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                             int count, PX_DCI_Point const* points, PX_RGB32 const* colours,
                                             bool one_colour)
{
    draw_polyline(renderer, rendition, count, points, colours, one_colour);
}
