#pragma once
// The breakdown of wide or patterned Gouraud and Phong polylines: the pattern
// walk over the segments, the pieces of thin dashes and of wide lines with the
// colour (and, lit, the normal) interpolated to every piece end, and the caps,
// joins and round dots in per-point or shaded colours. The device polylines
// run it on their points, the 2D polylines on the points that need breaking
// down; the pieces go to the actions of the renderer.

#include "pexal/PV_DC_Routines.h"
#include "pexal/PV_Geometry.h"
#include "pexal/PX_Globals.h"
#include "pexal/PX_Material.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "PV_Line_Repeats.h"
#include "PV_Shade_Support.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace pv_shade {

enum class Shading { Gouraud, Phong };

inline constexpr float Line_Pi = 3.1415927f;
// A patterned polyline is drawn in at most this many pieces; the rest of it is
// left undrawn rather than walked without bound.
inline constexpr long Max_Line_Pieces = 1L << 20;

inline PX_Point point_of(PX_Point const& p) { return p; }
inline PX_Point point_of(PX_DCI_Point const& p) { return PX_Point{float(p.x), float(p.y), float(p.z)}; }
inline bool same_xy(PX_Point const& a, PX_Point const& b) { return a.x == b.x && a.y == b.y; }
inline bool same_xy(PX_DCI_Point const& a, PX_DCI_Point const& b) { return a.x == b.x && a.y == b.y; }
inline bool same_xyz(PX_Point const& a, PX_Point const& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool same_xyz(PX_DCI_Point const& a, PX_DCI_Point const& b) { return a == b; }

// Unit direction of a segment in x and y (z carried); (1, 0, 0) for no length.
inline PX_Vector line_direction(PX_Point const& a, PX_Point const& b, float& length)
{
    float const dx = b.x - a.x, dy = b.y - a.y;
    length = std::sqrt(dx * dx + dy * dy);
    if (std::isinf(length) && std::isfinite(dx) && std::isfinite(dy))  // the squares overflowed
        length = static_cast<float>(std::hypot(double(dx), double(dy)));
    if (!(length > 0.0f) || !std::isfinite(length)) {
        length = 0.0f;
        return PX_Vector{1.0f, 0.0f, 0.0f};
    }
    return PX_Vector{dx / length, dy / length, (b.z - a.z) / length};
}

inline float turn_angle(PX_Vector const& d1, PX_Vector const& d2)
{
    float dot = d1.x * d2.x + d1.y * d2.y;
    if (!(dot == dot))
        return 0.0f;
    dot = std::clamp(dot, -1.0f, 1.0f);
    float const a = PV_ACos(dot);
    return d1.x * d2.y < d1.y * d2.x ? -a : a;
}

inline PX_Point along(PX_Point const& a, PX_Vector const& d, float t)
{
    return PX_Point{a.x + d.x * t, a.y + d.y * t, a.z + d.z * t};
}

// The dash array of the rendition's line pattern, or null for a solid line, a
// code outside the table, or a pattern that cannot make progress: no entries,
// a negative entry, or a cycle shorter than a sixteenth of a pixel (all-zero
// patterns included), which is drawn solid.
inline int16_t const* shaded_dash_array(PX_Line_Data const& line, float unit)
{
    int16_t const* a = nullptr;
    if (line.line_pattern == PX_Line_Pattern_User_Dash)
        a = line.dash_pattern.pattern();
    else if (line.line_pattern >= 1 && line.line_pattern <= 34)
        a = PEXAL.line_pattern(line.line_pattern);
    if (a == nullptr || a[1] <= 0)
        return nullptr;
    double sum = 0.0;
    for (int i = 0; i < a[1]; ++i) {
        if (a[2 + i] < 0)
            return nullptr;
        sum += a[2 + i];
    }
    if (!(unit > 0.0f) || !std::isfinite(unit) || !(sum * double(unit) >= 1.0 / 16.0))
        return nullptr;
    return a;
}

// Effective weight: the weight times the renderer's line thickness.
inline float effective_weight(PX_Renderer_Data const* renderer, PX_Line_Data const& line)
{
    float w = float(line.line_weight) * (renderer != nullptr ? renderer->current_renderer_options().line_thickness()
                                                             : 1.0f);
    if (!(w == w))
        w = 1.0f;
    return std::min(w, 65536.0f);
}

inline float pattern_unit(PX_Renderer_Data const* renderer, PX_Line_Data const& line)
{
    return (renderer != nullptr ? renderer->current_renderer_options().pattern_scale() : 100.0f) * 0.01f *
           line.line_pattern_factor;
}

// Colour and normal at a place of the line.
struct Line_Value {
    PX_RGB32 colour;
    PX_Vector normal;
};

// The per-point data of a shaded polyline.
struct Shaded_Arrays {
    PX_Vector const* normals = nullptr;    // Phong (required there)
    PX_RGB32 const* colours = nullptr;     // may be null for Phong
    PX_Point const* positions = nullptr;   // Phong, for caps and joins
};

template <class P>
class Shaded_Line_Walk {
public:
    Shaded_Line_Walk(Shading kind, PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                     P const* points, Shaded_Arrays const& arrays, float weight, float unit, int16_t const* array)
        : m_kind(kind), m_renderer(renderer), m_rendition(rendition), m_count(count), m_points(points),
          m_arrays(arrays), m_line(rendition->line()), m_w(weight), m_unit(unit), m_array(array),
          m_mode(rendition->pattern_mode()), m_front(rendition->colors().front.rgb),
          m_contrast(rendition->contrast_color()), m_shader(rendition->colors().front_shader)
    {
        m_body = m_kind == Shading::Phong ? m_shader.data() : nullptr;
    }

    // Breaks the line down for the 2D actions: the thin pieces go to the 2D
    // actions, segments beyond one edge of the outer rectangle are carried
    // without drawing, and caps, joins and round dots at the line's points are
    // drawn only at points inside it (codes: one outcode per point against
    // outer). Along a segment, whole cycles before the reach rectangle (the
    // window grown by what a piece with its caps can cover) are skipped, and
    // pieces beyond one of its edges are walked without drawing.
    void set_window(PX_Int_Rectangle const& reach, short const* codes)
    {
        m_window = true;
        m_codes = codes;
        m_outer_l = float(reach.left);
        m_outer_r = float(reach.right);
        m_outer_b = float(reach.bottom);
        m_outer_t = float(reach.top);
    }

    void thin_patterned();
    void wide();

private:
    bool inside(int i) const { return !m_window || m_codes[i] == 0; }

    // Whether k whole cycles (any size a float holds) flip dash and gap: only
    // for patterns of an odd number of entries.
    bool odd_cycles(float k) const { return (m_dashes.n & 1) != 0 && std::fmod(double(k), 2.0) != 0.0; }

    // Whole cycles of the pattern before the outer rectangle: the start moves
    // over them, the segment shrinks; returns the distance skipped.
    float skip_ahead(PX_Point& start, PX_Vector const& v, float& len)
    {
        if (!m_window)
            return 0.0f;
        bool const outside_x = start.x < m_outer_l || start.x > m_outer_r;
        bool const outside_y = start.y < m_outer_b || start.y > m_outer_t;
        if (!outside_x && !outside_y)
            return 0.0f;
        float t = -1.0f;
        if (v.x != 0.0f && outside_x)
            t = ((start.x < m_outer_l ? m_outer_l : m_outer_r) - start.x) / v.x;
        if (v.y != 0.0f && outside_y)
            t = std::max(t, ((start.y < m_outer_b ? m_outer_b : m_outer_t) - start.y) / v.y);
        t = std::min(t, len);  // never past the segment's end
        float const cycle = m_dashes.cycle() * m_segment_unit;
        if (!(t > cycle) || !(cycle > 0.0f))
            return 0.0f;
        float const k = std::trunc(t / cycle);
        float const skip = k * cycle;
        start = along(start, v, skip);
        len -= skip;
        if (odd_cycles(k))
            m_drawing = !m_drawing;
        return skip;
    }

    // Whether a piece lies wholly beyond one edge of the outer rectangle; out
    // is set when the line heads further out across that edge.
    bool beyond(PX_Point const& a, PX_Point const& b, PX_Vector const& v, bool& out) const
    {
        out = false;
        if (!m_window)
            return false;
        if (a.x < m_outer_l && b.x < m_outer_l) {
            out = v.x < 0.0f;
            return true;
        }
        if (a.x > m_outer_r && b.x > m_outer_r) {
            out = v.x > 0.0f;
            return true;
        }
        if (a.y < m_outer_b && b.y < m_outer_b) {
            out = v.y < 0.0f;
            return true;
        }
        if (a.y > m_outer_t && b.y > m_outer_t) {
            out = v.y > 0.0f;
            return true;
        }
        return false;
    }

    // The carry of the walk across a vertex: M is taken to the next segment,
    // whole cycles of a segment that was not drawn passed over in one step.
    void carry(float len)
    {
        if (m_line.adapt_patterns)
            return;
        float const cycle = m_dashes.cycle() * m_unit;
        if (m_p <= 0.0f) {
            m_dashes.read(m_unit);
            m_p += m_dashes.L;
        }
        if (cycle > 0.0f) {
            float const k = std::trunc((len - m_p) / cycle);
            if (k > 0.0f) {
                len -= k * cycle;
                if (odd_cycles(k))
                    m_drawing = !m_drawing;
            }
        }
        m_p -= len;
        long guard = 0;
        while (m_p <= 0.0f && guard++ < 4L * (m_dashes.n + 1)) {
            m_dashes.read(m_unit);
            m_p += m_dashes.L;
            m_drawing = !m_drawing;
        }
        m_dashes.step_back();
        m_p -= float(m_dashes.array[2 + m_dashes.cursor]) * m_unit;
    }

    // ---- values ----
    Line_Value value(int i) const
    {
        Line_Value v;
        v.colour = m_arrays.colours != nullptr ? m_arrays.colours[i] : m_front;
        v.normal = m_arrays.normals != nullptr ? m_arrays.normals[i] : PX_Vector{0.0f, 0.0f, 1.0f};
        return v;
    }

    struct Segment {
        Line_Value v0, v1;
        float dc[3];
        PX_Vector dn;
        bool phong;
        float skip = 0.0f;      // distance from the first point to the walk start
        unsigned base[3] = {};  // the colour channels at the walk start

        // The value at distance p from the walk start.
        Line_Value at(float p) const
        {
            Line_Value v;
            uint32_t ch[3];
            for (int k = 0; k < 3; ++k)
                ch[k] = uint32_t(trunc_int(float(base[k]) + dc[k] * p)) & 0xFFu;
            v.colour = PX_RGB32(ch[0], ch[1], ch[2], v0.colour.alpha());
            v.normal = v0.normal;
            if (phong) {
                float const t = skip + p;
                v.normal = PX_Vector{v0.normal.x + dn.x * t, v0.normal.y + dn.y * t, v0.normal.z + dn.z * t};
                v.normal.normalize();
            }
            return v;
        }
        // Moves the walk start by a skipped distance.
        void skip_to(float t)
        {
            Line_Value const v = at(t);
            skip = t;
            base[0] = v.colour.red();
            base[1] = v.colour.green();
            base[2] = v.colour.blue();
        }
    };

    Segment segment(int i, float len) const
    {
        Segment s;
        s.v0 = value(i);
        s.v1 = value(i + 1);
        s.phong = m_kind == Shading::Phong;
        float const k = 1.0f / len;
        s.dc[0] = float(int(s.v1.colour.red()) - int(s.v0.colour.red())) * k;
        s.dc[1] = float(int(s.v1.colour.green()) - int(s.v0.colour.green())) * k;
        s.dc[2] = float(int(s.v1.colour.blue()) - int(s.v0.colour.blue())) * k;
        s.dn = PX_Vector{(s.v1.normal.x - s.v0.normal.x) * k, (s.v1.normal.y - s.v0.normal.y) * k,
                         (s.v1.normal.z - s.v0.normal.z) * k};
        s.base[0] = s.v0.colour.red();
        s.base[1] = s.v0.colour.green();
        s.base[2] = s.v0.colour.blue();
        return s;
    }

    // The colour a cap, join or dot takes from a value: the value's colour, or
    // (lit) the shader's answer for it.
    PX_RGB32 shaded(PX_Rendition const& r, Line_Value const& v, PX_Point const* position) const
    {
        if (m_kind == Shading::Gouraud || m_body == nullptr)
            return v.colour;
        PX_RGBA const c = unpack(v.colour);
        return pack(m_body->shade(&r, &v.normal, position, &c, nullptr, 1, nullptr));
    }
    PX_Point const* position(int i) const { return m_arrays.positions != nullptr ? &m_arrays.positions[i] : nullptr; }

    // ---- pattern walk ----
    using Dashes = pv_dc::Dashes;

    void start_segment(float len)
    {
        if (!m_line.adapt_patterns) {
            m_segment_unit = m_unit;
            m_dashes.read(m_segment_unit);
            m_p += m_dashes.L;
            return;
        }
        float const cycle = m_dashes.cycle();
        float n = std::trunc(len / (cycle * m_unit) + 0.5f);
        if (!(n >= 1.0f))
            n = 1.0f;
        m_segment_unit = len / (n * cycle);
        m_dashes.cursor = 0;
        m_dashes.read(m_segment_unit);
        m_p = m_dashes.L * 0.5f;
        m_drawing = true;
    }

    // ---- thin pieces ----
    void thin_piece(PX_Rendition const& derived, PX_Point const& a, PX_Point const& b, Line_Value const& va,
                    Line_Value const& vb)
    {
        ++m_pieces;
        PX_Point const seg[2] = {a, b};
        if (m_drawing) {
            if (m_dashes.L > 1.5f) {
                PX_RGB32 const c[2] = {va.colour, vb.colour};
                PX_Vector const n[2] = {va.normal, vb.normal};
                PX_RGB32 const* cc = m_kind == Shading::Gouraud || m_arrays.colours != nullptr
                                         ? static_cast<PX_RGB32 const*>(c)
                                         : nullptr;
                PX_Point const* pp = seg;
                if (m_kind == Shading::Gouraud && m_window)
                    call<PX_Action::Draw_2D_Gouraud_Polyline>(m_renderer, &derived, 2, pp, cc);
                else if (m_kind == Shading::Gouraud)
                    call<PX_Action::Draw_DC_Gouraud_Polyline>(m_renderer, &derived, 2, pp, cc);
                else if (m_window)
                    call<PX_Action::Draw_2D_Phong_Polyline>(m_renderer, &derived, 2, pp,
                                                            static_cast<PX_Vector const*>(n), cc,
                                                            static_cast<PX_Point const*>(nullptr),
                                                            static_cast<float const*>(nullptr));
                else
                    call<PX_Action::Draw_DC_Phong_Polyline>(m_renderer, &derived, 2, pp,
                                                            static_cast<PX_Vector const*>(n), cc,
                                                            static_cast<PX_Point const*>(nullptr),
                                                            static_cast<float const*>(nullptr));
            } else {
                PX_RGB32 const c = shaded(derived, va, nullptr);
                if (m_window)
                    call<PX_Action::Draw_2D_Dot>(m_renderer, &derived, &a, &c);
                else
                    call<PX_Action::Draw_DC_Dot>(m_renderer, &derived, &a, &c);
            }
        } else if (m_mode == 1) {
            if (m_dashes.L > 1.5f) {
                if (m_window)
                    call<PX_Action::Draw_2D_Colorized_Polyline>(m_renderer, &derived, 2,
                                                                static_cast<PX_Point const*>(seg), &m_contrast, true);
                else
                    call<PX_Action::Draw_DC_Colorized_Polyline>(m_renderer, &derived, 2,
                                                                static_cast<PX_Point const*>(seg), &m_contrast, true);
            } else if (m_window) {
                call<PX_Action::Draw_2D_Dot>(m_renderer, &derived, &a, &m_contrast);
            } else {
                call<PX_Action::Draw_DC_Dot>(m_renderer, &derived, &a, &m_contrast);
            }
        }
    }

    // ---- wide pieces ----
    PX_Vector offset(PX_Vector const& d) const
    {
        PX_Vector o{m_h * d.x, m_h * d.y, 0.0f};
        if (m_w >= 1.5f && m_w < 3.0f) {
            float const m = std::max(std::fabs(d.x), std::fabs(d.y));
            if (m > 0.0f)
                o = PX_Vector{m_h * d.x / m, m_h * d.y / m, 0.0f};
        }
        return o;
    }
    static PX_Point left(PX_Point const& p, PX_Vector const& o) { return PX_Point{p.x - o.y, p.y + o.x, p.z}; }
    static PX_Point right(PX_Point const& p, PX_Vector const& o) { return PX_Point{p.x + o.y, p.y - o.x, p.z}; }

    void round_dot(PX_Point const& c, PX_RGB32 const& colour)
    {
        PX_Point const radius{m_h, m_h, 0.0f};
        double const full = double(2.0f * Line_Pi);
        call<PX_Action::Draw_2D_Ellipse>(m_renderer, &*m_plain, &c, &radius, 0.0, full, 0.0, &colour);
        if (!m_line.no_cap_outline)
            call<PX_Action::Draw_2D_Elliptical_Arc>(m_renderer, &*m_plain, &c, &radius, 0.0, full, 0.0, &colour);
    }

    void wide_piece(PX_Point const& sc, PX_Point const& ec, PX_Vector const& o, float test, bool dash,
                    Line_Value const& vs, Line_Value const& ve)
    {
        if (!dash && m_mode != 1)
            return;
        bool const outlined = !m_line.no_cap_outline;
        if (!(test > 1.25f)) {
            // A short piece: a dot at its start (Phong) or its outline, which
            // may repeat (see Repeat_Run).
            if (m_kind == Shading::Phong) {
                PX_RGB32 const c = !dash ? m_contrast : (m_arrays.colours != nullptr ? vs.colour : m_front);
                repeatable(Repeat::dot(Repeat::Dot, sc, 0.0f, c));
            } else if (outlined) {
                repeatable(dash ? Repeat::outline(Repeat::Outline, sc, ec, o, vs.colour, ve.colour)
                                : Repeat::outline(Repeat::One_Colour_Outline, sc, ec, o, m_contrast, m_contrast));
            }
            return;
        }
        end_repeats();
        PX_Point const sl = left(sc, o), sr = right(sc, o), el = left(ec, o), er = right(ec, o);
        PX_Point const strip[6] = {sc, sl, sr, el, er, ec};
        PX_Point const outline[5] = {sl, sr, er, el, sl};
        PX_Rendition const* plain = &*m_plain;
        if (!dash) {
            call<PX_Action::Draw_2D_Colorized_Polytriangle>(m_renderer, plain, 6, static_cast<PX_Point const*>(strip),
                                                            &m_contrast, true);
            if (outlined)
                call<PX_Action::Draw_2D_Colorized_Polyline>(m_renderer, plain, 5,
                                                            static_cast<PX_Point const*>(outline), &m_contrast, true);
            return;
        }
        PX_RGB32 const cs = vs.colour, ce = ve.colour;
        PX_RGB32 const c6[6] = {cs, cs, cs, ce, ce, ce};
        PX_RGB32 const c5[5] = {cs, cs, ce, ce, cs};
        if (m_kind == Shading::Gouraud) {
            call<PX_Action::Draw_2D_Gouraud_Polytriangle>(m_renderer, plain, 6, static_cast<PX_Point const*>(strip),
                                                          static_cast<PX_RGB32 const*>(c6));
            if (outlined)
                call<PX_Action::Draw_2D_Gouraud_Polyline>(m_renderer, plain, 5, static_cast<PX_Point const*>(outline),
                                                          static_cast<PX_RGB32 const*>(c5));
            return;
        }
        bool const coloured = m_arrays.colours != nullptr;
        PX_Vector const n6[6] = {vs.normal, vs.normal, vs.normal, ve.normal, ve.normal, ve.normal};
        PX_Vector const n5[5] = {vs.normal, vs.normal, ve.normal, ve.normal, vs.normal};
        call<PX_Action::Draw_2D_Phong_Polytriangle>(m_renderer, plain, 6, static_cast<PX_Point const*>(strip),
                                                    static_cast<PX_Vector const*>(n6),
                                                    coloured ? static_cast<PX_RGB32 const*>(c6) : nullptr,
                                                    static_cast<PX_Point const*>(nullptr),
                                                    static_cast<float const*>(nullptr));
        if (outlined)
            call<PX_Action::Draw_2D_Phong_Polyline>(m_renderer, plain, 5, static_cast<PX_Point const*>(outline),
                                                    static_cast<PX_Vector const*>(n5),
                                                    coloured ? static_cast<PX_RGB32 const*>(c5) : nullptr,
                                                    static_cast<PX_Point const*>(nullptr),
                                                    static_cast<float const*>(nullptr));
    }

    void cap(PX_Line_Cap c, PX_Point const& at, PX_Vector const& d, float w, PX_RGB32 const& colour)
    {
        PV_Draw_Line_Cap(m_renderer, *m_plain, c, at, d, w, &colour);
    }

    // Dots, outlines, dash caps and round dots of short pieces (see Repeat_Run).
    using Repeat = pv_line::Repeat<PX_RGB32>;
    using Repeats = pv_line::Repeat_Run<PX_RGB32>;

    void draw(Repeat const& c)
    {
        switch (c.kind) {
        case Repeat::Cap: cap(c.cap, c.at, c.v, c.h, c.colour); break;
        case Repeat::Dot: call<PX_Action::Draw_2D_Dot>(m_renderer, &*m_dot, &c.at, &c.colour); break;
        case Repeat::Round_Dot: round_dot(c.at, c.colour); break;
        case Repeat::Outline:
        case Repeat::One_Colour_Outline: {
            PX_Point const sl = left(c.at, c.v), sr = right(c.at, c.v), el = left(c.to, c.v), er = right(c.to, c.v);
            PX_Point const outline[5] = {sl, sr, er, el, sl};
            if (c.kind == Repeat::One_Colour_Outline) {
                call<PX_Action::Draw_2D_Colorized_Polyline>(m_renderer, &*m_plain, 5,
                                                            static_cast<PX_Point const*>(outline), &c.colour, true);
            } else {
                PX_RGB32 const c5[5] = {c.colour, c.colour, c.colour_to, c.colour_to, c.colour};
                call<PX_Action::Draw_2D_Gouraud_Polyline>(m_renderer, &*m_plain, 5,
                                                          static_cast<PX_Point const*>(outline),
                                                          static_cast<PX_RGB32 const*>(c5));
            }
            break;
        }
        }
    }
    void repeatable(Repeat const& c)
    {
        m_repeats.add(c, [this](Repeat const& r) { draw(r); });
    }
    void end_repeats()
    {
        m_repeats.end([this](Repeat const& r) { draw(r); });
    }

    // The join at a vertex; true when one was drawn.
    bool join(PX_Point const& vertex, PX_Vector const& d, PX_Vector const& next, int colour_point)
    {
        if (!(m_mode == 1 || m_drawing || m_line.solid_joins))
            return false;
        float const a = turn_angle(d, next);
        if (a == 0.0f)
            return false;
        PX_RGB32 const colour = (m_drawing || m_line.solid_joins)
                                    ? shaded(*m_plain, value(colour_point), position(colour_point))
                                    : m_contrast;
        end_repeats();
        PV_Draw_Line_Join(m_renderer, *m_plain, m_line.line_join, vertex, d, a, next, m_h, &colour);
        return true;
    }

    Shading m_kind;
    PX_Renderer_Data const* m_renderer;
    PX_Rendition const* m_rendition;
    int m_count;
    P const* m_points;
    Shaded_Arrays m_arrays;
    PX_Line_Data const& m_line;
    float m_w;
    float m_unit;
    int16_t const* m_array;
    int m_mode;
    PX_RGB32 m_front;
    PX_RGB32 m_contrast;
    PX_Shader m_shader;  // held for the call
    PX_Shader_Data const* m_body = nullptr;

    bool m_window = false;
    short const* m_codes = nullptr;
    float m_outer_l = 0.0f, m_outer_r = 0.0f, m_outer_b = 0.0f, m_outer_t = 0.0f;

    Dashes m_dashes;
    float m_p = 0.0f;
    bool m_drawing = true;
    float m_segment_unit = 0.0f;
    long m_pieces = 0;

    std::optional<PX_Rendition> m_plain, m_dot;
    float m_h = 0.0f;
    Repeats m_repeats{false, PX_Int_Rectangle{}, false};
};

template <class P>
void Shaded_Line_Walk<P>::thin_patterned()
{
    if (m_count < 2 || m_array == nullptr)
        return;
    PX_Rendition const derived = pv_dc::thin_solid(*m_rendition);
    m_dashes = Dashes{m_array, m_array[1]};
    for (int i = 0; i + 1 < m_count && m_pieces < Max_Line_Pieces; ++i) {
        if (same_xy(m_points[i], m_points[i + 1]))
            continue;
        PX_Point const p0 = point_of(m_points[i]), p1 = point_of(m_points[i + 1]);
        float len;
        PX_Vector const d = line_direction(p0, p1, len);
        if (!(len > 0.0f))
            continue;
        Segment seg = segment(i, len);
        if (m_window && (m_codes[i] & m_codes[i + 1]) != 0) {
            carry(len);  // beyond one edge: not drawn
            continue;
        }
        start_segment(len);
        PX_Point start = p0;
        float remaining = len;
        float const skipped = skip_ahead(start, d, remaining);
        Line_Value vs = seg.v0;
        if (skipped > 0.0f) {
            seg.skip_to(skipped);
            vs = seg.at(0.0f);
        }
        PX_Point const s0 = start;
        while (m_p <= remaining && m_pieces < Max_Line_Pieces) {
            PX_Point const q = along(s0, d, m_p);
            Line_Value const vq = seg.at(m_p);
            bool out = false;
            if (beyond(start, q, d, out)) {
                ++m_pieces;
                if (out)
                    break;  // the rest of the segment leaves the window for good
            } else {
                thin_piece(derived, start, q, vs, vq);
            }
            start = q;
            vs = vq;
            float const before = m_p;
            m_dashes.read(m_segment_unit);
            m_drawing = !m_drawing;
            m_p += m_dashes.L;
            if (!(m_p > before) && m_dashes.L > 0.0f)
                m_pieces = Max_Line_Pieces;  // no progress left in float precision
        }
        if (m_pieces >= Max_Line_Pieces)
            break;
        thin_piece(derived, start, p1, vs, seg.v1);
        if (m_window) {
            carry(remaining);
        } else {
            m_dashes.step_back();
            m_p = m_p - len - m_dashes.L;
        }
    }
}

template <class P>
void Shaded_Line_Walk<P>::wide()
{
    m_plain.emplace(*m_rendition);
    m_plain->use_plain_form(0);
    m_dot.emplace(*m_rendition);
    m_dot->set_line_pattern(0, false);
    m_h = std::ceil((m_w - 1.0f) * 0.5f);
    m_repeats = Repeats(m_renderer != nullptr && !m_renderer->current_renderer_options().alpha_blending(),
                        m_rendition->transform().hard_clip, m_plain->face_pattern() == PX_Face_Pattern_Solid);
    bool const patterned = m_array != nullptr;
    bool dash_caps = false, round_dots = false;
    if (patterned) {
        dash_caps = m_mode != 1 && (m_line.dash_start_cap != 0 || m_line.dash_end_cap != 0);
        round_dots = dash_caps && m_line.dash_start_cap == 2 && m_line.dash_end_cap == 2;
        m_dashes = Dashes{m_array, m_array[1]};
    }
    int first = 0;
    while (first + 1 < m_count && same_xy(m_points[first], m_points[first + 1]))
        ++first;
    int const last_index = m_count - 1;
    bool const degenerate = m_count - first < 2;
    bool closed = !degenerate && same_xyz(m_points[first], m_points[last_index]);
    if (closed && m_arrays.colours != nullptr && !(m_arrays.colours[first] == m_arrays.colours[last_index]))
        closed = false;
    PX_Vector d0{1.0f, 0.0f, 0.0f};
    float len0 = 0.0f;
    if (!degenerate)
        d0 = line_direction(point_of(m_points[first]), point_of(m_points[first + 1]), len0);
    PX_Point const first_point = point_of(m_points[first]);

    // The start of the line, in the colour of its first remaining point (lit:
    // shaded there). The cap that closes a closed line whose closing join is
    // not drawn takes the same colour, so that it matches the line.
    PX_RGB32 const start_colour = shaded(*m_plain, value(first), position(first));
    if (!(closed && !patterned) && inside(first)) {
        if (patterned && round_dots && m_array[2] == 0 && m_line.start_cap == 2)
            round_dot(first_point, start_colour);
        else if (!closed)
            cap(m_line.start_cap, first_point, d0, m_h, start_colour);
    }

    PX_Vector d = d0;
    for (int i = first; i + 1 < m_count && m_pieces < Max_Line_Pieces; ++i) {
        if (same_xy(m_points[i], m_points[i + 1]))
            continue;
        PX_Point const p0 = point_of(m_points[i]), p1 = point_of(m_points[i + 1]);
        float len;
        d = line_direction(p0, p1, len);
        PX_Vector const o = offset(d);
        Segment seg = segment(i, len > 0.0f ? len : 1.0f);
        bool const hidden = m_window && (m_codes[i] & m_codes[i + 1]) != 0;
        if (hidden) {
            if (patterned)
                carry(len);
        } else if (!patterned) {
            wide_piece(p0, p1, o, len, true, seg.v0, seg.v1);
            ++m_pieces;
        } else {
            start_segment(len);
            PX_Point start = p0;
            float remaining = len;
            float const skipped = skip_ahead(start, d, remaining);
            Line_Value vs = seg.v0;
            if (skipped > 0.0f) {
                seg.skip_to(skipped);
                vs = seg.at(0.0f);
            }
            PX_Point const s0 = start;
            while (m_p <= remaining && m_pieces < Max_Line_Pieces) {
                ++m_pieces;
                PX_Point const end = along(s0, d, m_p);
                Line_Value const ve = seg.at(m_p);
                float const test = m_dashes.L;
                bool const dash = m_drawing;
                bool const skipped_piece = m_dashes.entry == 0 && round_dots;
                bool hidden_piece = false;
                // The walk has passed the reach heading out: nothing later on
                // the segment can be seen. (With dash caps, short pieces keep
                // their start, so a start inside does not stop the walk, but
                // every later piece would lie within the last one drawn below.)
                bool leaving = false;
                bool const end_beyond = beyond(end, end, d, leaving);
                leaving = leaving && end_beyond;
                if (!skipped_piece) {
                    bool out = false;
                    if (beyond(start, end, d, out)) {
                        if (out)
                            break;
                        hidden_piece = true;  // nor are its caps drawn
                    } else {
                        wide_piece(start, end, o, test, dash, vs, ve);
                    }
                    if (test > 1.25f)
                        start = end;
                    else if (!dash_caps)
                        start = along(end, d, 1.0f);
                } else {
                    bool out = false;
                    hidden_piece = beyond(start, start, d, out);
                }
                vs = ve;
                if (!skipped_piece && !hidden_piece && dash && dash_caps)
                    repeatable(Repeat::cap_at(m_line.dash_end_cap, start, d, -m_h, shaded(*m_plain, vs, nullptr)));
                float const before = m_p;
                m_dashes.read(m_segment_unit);
                m_drawing = !m_drawing;
                m_p += m_dashes.L;
                if (!dash && dash_caps && !hidden_piece) {
                    PX_RGB32 const c = shaded(*m_plain, vs, nullptr);
                    if (m_dashes.entry == 0 && round_dots)
                        repeatable(Repeat::dot(Repeat::Round_Dot, start, m_h, c));
                    else
                        repeatable(Repeat::cap_at(m_line.dash_start_cap, start, d, m_h, c));
                }
                if (!(m_p > before) && m_dashes.L > 0.0f)
                    m_pieces = Max_Line_Pieces;
                if (leaving)
                    break;
            }
            if (m_pieces >= Max_Line_Pieces)
                break;
            float const test = m_dashes.L - (m_p - remaining);
            if (test > 0.0f || !round_dots)
                wide_piece(start, p1, o, test, m_drawing, vs, seg.v1);
            if (m_window) {
                carry(remaining);
            } else {
                m_dashes.step_back();
                m_p = m_p - len - m_dashes.L;
            }
        }
        // The join towards the next segment that moves, in the colour of the
        // vertex (lit: of the last of the points equal to it); the run of
        // repeats goes on across the vertex unless a join is drawn there.
        int j = i + 1;
        while (j + 1 < m_count && same_xy(m_points[j], m_points[j + 1]))
            ++j;
        if (j + 1 >= m_count)
            break;
        float l2;
        PX_Vector const next = line_direction(point_of(m_points[j]), point_of(m_points[j + 1]), l2);
        if (inside(i + 1))
            join(p1, d, next, m_kind == Shading::Gouraud ? i + 1 : j);
        else
            d = next;
        i = j - 1;
    }
    end_repeats();
    PX_Point const last = point_of(m_points[last_index]);
    if (closed) {
        if (!(inside(last_index) && join(last, d, d0, last_index)) && inside(0)) {
            PX_RGB32 const c = m_kind == Shading::Gouraud ? value(0).colour : start_colour;
            cap(m_line.dash_start_cap, point_of(m_points[0]), d0, m_h, c);
        }
    } else if (inside(last_index) && (m_mode == 1 || m_drawing || m_line.solid_end_cap)) {
        PX_RGB32 const c = (m_drawing || m_line.solid_end_cap)
                               ? shaded(*m_plain, value(last_index), position(last_index))
                               : m_contrast;
        cap(m_line.end_cap, last, d, -m_h, c);
    }
}

}  // namespace pv_shade
