// Polylines in screen coordinates: window clipping of thin lines, and the
// breakdown of wide and patterned lines into pieces, caps and joins drawn
// through the renderer's 2D actions.

#include "PV_2D_Support.h"
#include "PV_Line_Repeats.h"

#include "pexal/PV_Geometry.h"
#include "pexal/PV_Standard_2D.h"
#include "pexal/PX_Globals.h"
#include "pexal/PX_Shape.h"

#include "pexal/PV_Line_Type_Painter.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace pv2d;

namespace {

// 2 pi in single precision, widened.
constexpr double Full_Turn = 6.2831854820251465;

// ---------------------------------------------------------------------------
// Thin lines

// Thin path of the float and double polylines: runs inside the guard
// rectangle are rounded and handed to the 2DI polyline.
// emit(n, points, segment) receives each run with the index of the first
// segment it covers.
template <class P, class Emit>
void thin_guard_path(int count, P const* points, Emit&& emit)
{
    int const n = std::max(count, 0);
    Scratch<short, 65> codes(n + 1);
    Scratch<PX_DCI_Point> out(n);
    int const inside = PV_Clip(Guard, n, points, codes.get());
    if (inside == n) {
        for (int i = 0; i < n; ++i)
            out[i] = round_point(points[i]);
        emit(n, out.get(), 0);
        return;
    }
    if (inside == 0)
        return;
    codes[n] = 0x1000;
    int i = 0;
    if (codes[0] == 0) {
        int j = 1;
        while (codes[j] == 0)
            ++j;
        for (int k = 0; k < j; ++k)
            out[k] = round_point(points[k]);
        PV_Preclip_Tail(codes[j], Guard, points + j - 1, &out[j], nullptr, nullptr);
        emit(j + 1, out.get(), 0);
        i = j;
    }
    for (;;) {
        while (codes[i + 1] & 0xF) {
            if (!(codes[i] & codes[i + 1])) {
                if (PV_Preclip_Ends(&codes[i], Guard, points + i, out.get(), nullptr, nullptr))
                    emit(2, out.get(), i);
            }
            ++i;
        }
        if (i + 1 == n)
            return;
        PV_Preclip_Head(codes[i], Guard, points + i, &out[0], nullptr, nullptr);
        int k = 0;
        while (codes[i + 1 + k] == 0) {
            out[1 + k] = round_point(points[i + 1 + k]);
            ++k;
        }
        if (i + k == n - 1) {
            emit(k + 1, out.get(), i);
            return;
        }
        PV_Preclip_Tail(codes[i + k + 1], Guard, points + i + k, &out[k + 1], nullptr, nullptr);
        emit(k + 2, out.get(), i);
        i = i + k + 1;
    }
}

// Thin path of the integer polyline: inside runs go whole to the DCI
// polyline, segments crossing the window edge are cut one by one.
// With colours, runs go to the colorized device polyline and cut segments
// carry their own colour at both ends.
void thin_window_path(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                      PX_DCI_Point const* points, PX_RGB32 const* colours = nullptr, bool single = false)
{
    auto colour = [&](int segment) { return single ? colours : colours + segment; };
    Scratch<short> codes(count);
    int const inside = PV_Clip(rendition->transform().hard_clip, count, points, codes.get());
    if (inside == count) {
        if (colours)
            call<PX_Action::Draw_DCI_Colorized_Polyline>(renderer, rendition, count, points, colours, single);
        else
            call<PX_Action::Draw_DCI_Polyline>(renderer, rendition, count, points);
        return;
    }
    if (inside == 0)
        return;
    int i = 0;
    while (i < count - 1) {
        if (codes[i] & codes[i + 1]) {
            ++i;
        } else if (codes[i] || codes[i + 1]) {
            PX_RGB32 const* c = colours ? colour(i) : nullptr;
            PV_Draw_Clipped_2D_Line(renderer, rendition, &points[i], &points[i + 1], c, c, false);
            ++i;
        } else {
            int j = i + 1;
            while (j + 1 < count && codes[j + 1] == 0)
                ++j;
            if (colours)
                call<PX_Action::Draw_DCI_Colorized_Polyline>(renderer, rendition, j - i + 1, points + i, colour(i),
                                                             single);
            else
                call<PX_Action::Draw_DCI_Polyline>(renderer, rendition, j - i + 1, points + i);
            i = j;
        }
    }
}

// ---------------------------------------------------------------------------
// Wide and patterned lines

// The dash definition of a rendition's line pattern, checked so that the walk
// always advances: null for solid lines and for definitions that would make
// no progress (no entries, a negative entry, a missing terminator, entries
// summing to less than a sixteenth of a pixel) or codes outside the table.
int16_t const* pattern_definition(PX_Rendition const& rendition, float unit, float* cycle_out)
{
    PX_Line_Pattern const code = rendition.line().line_pattern;
    int16_t const* def = nullptr;
    if (code == PX_Line_Pattern_User_Dash)
        def = rendition.line().dash_pattern.pattern();
    else if (code >= 1 && code < PX_Line_Pattern_User_Dash)
        def = PEXAL.line_pattern(code);
    if (!def)
        return nullptr;
    int const n = def[1];
    if (n < 1 || def[n + 2] != -1)
        return nullptr;
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        if (def[2 + k] < 0)
            return nullptr;
        sum += def[2 + k];
    }
    if (!(unit > 0.0f) || !std::isfinite(unit) || !(sum * unit >= 1.0 / 16.0))
        return nullptr;
    // A cycle length of 0 or less stands for the sum of the entries.
    *cycle_out = def[0] > 0 ? static_cast<float>(def[0]) : static_cast<float>(sum);
    return def;
}

inline bool same_xy(PX_Point const& a, PX_Point const& b) { return a.x == b.x && a.y == b.y; }
inline bool same_xy(PX_DCI_Point const& a, PX_DCI_Point const& b) { return a.x == b.x && a.y == b.y; }

// 2D length of a segment; a length that overflows single precision is
// measured in double and refused (0) when it still cannot be held.
inline float length_2d(float dx, float dy)
{
    float len = std::sqrt(dx * dx + dy * dy);
    if (std::isinf(len)) {
        double const d = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
        len = d < 3.0e38 ? static_cast<float>(d) : 0.0f;
    }
    return len;
}

// The rectangle grown by m on every side, kept within the integer range.
PX_Int_Rectangle grow(PX_Int_Rectangle const& r, int64_t m)
{
    auto clamp = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return PX_Int_Rectangle{clamp(r.left - m), clamp(r.right + m), clamp(r.bottom - m), clamp(r.top + m)};
}

template <class P>
class Styled_Line {
public:
    Styled_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, P const* points,
                float weight, short const* codes, PX_Int_Rectangle const& outer, PX_RGB32 const* colours = nullptr,
                bool single = false)
        : m_renderer(renderer),
          m_rendition(rendition),
          m_count(count),
          m_points(points),
          m_codes(codes),
          m_w(weight),
          m_plain(*rendition),
          m_dot(*rendition),
          m_derived(*rendition),
          m_colours(colours),
          m_single(single)
    {
        PX_Line_Data const& line = rendition->line();
        PX_Renderer_Options const& options = renderer->current_renderer_options();
        m_unit = options.pattern_scale() * 0.01f * line.line_pattern_factor;
        m_def = pattern_definition(*rendition, m_unit, &m_cycle);
        m_front = rendition->colors().front.rgb;
        m_contrast = rendition->colors().contrast.rgb;
        m_adapt = line.adapt_patterns;
        m_mode = rendition->pattern_mode();
        m_h = std::ceil((m_w - 1.0f) * 0.5f);
        // Pieces are walked against the rectangle they can reach with their caps.
        PX_Int_Rectangle const reach = piece_reach(rendition->transform().hard_clip, m_w, outer);
        m_L = static_cast<float>(reach.left);
        m_R = static_cast<float>(reach.right);
        m_B = static_cast<float>(reach.bottom);
        m_T = static_cast<float>(reach.top);
        double const dw = static_cast<double>(reach.right) - reach.left;
        double const dh = static_cast<double>(reach.top) - reach.bottom;
        m_diagonal = std::sqrt(dw * dw + dh * dh);
        if (m_def) {
            m_parity = m_def[1] & 1;
            m_entries = m_def[1];
            for (int k = 0; k < m_entries; ++k) {
                m_entry_sum += m_def[2 + k];
                m_longest = std::max(m_longest, int(m_def[2 + k]));
            }
        }
    }

    bool patterned() const { return m_def != nullptr; }

    // The colour of a segment: none for the plain line, the caller's entry
    // for the colorized one.
    PX_RGB32 const* line_colour(int segment) const
    {
        if (!m_colours)
            return nullptr;
        return m_single ? m_colours : m_colours + std::max(segment, 0);
    }

    void draw_thin_patterned()
    {
        m_derived.set_line_pattern(PX_Line_Pattern_Solid);
        if (m_derived.line().line_weight != 0)
            m_derived.writeable_line()->line_weight = 0;
        m_wide = false;
        if (m_count < 2)
            return;
        start_walk();
        for (int i = 0; i + 1 < m_count; ++i)
            walk_segment(i);
    }

    void draw_wide()
    {
        m_wide = true;
        PX_Line_Data const& line = m_rendition->line();
        m_plain.use_plain_form(0);
        m_dot.set_line_pattern(PX_Line_Pattern_Solid);
        m_dash_caps = m_mode != 1 && (line.dash_start_cap != 0 || line.dash_end_cap != 0);
        m_both_round = m_dash_caps && line.dash_start_cap == 2 && line.dash_end_cap == 2;
        m_no_outline = line.no_cap_outline;
        m_repeats = Repeats(!m_renderer->current_renderer_options().alpha_blending(),
                            m_rendition->transform().hard_clip, m_plain.face_pattern() == PX_Face_Pattern_Solid);

        int first = 0;
        while (first + 1 < m_count && same_xy(m_points[first], m_points[first + 1]))
            ++first;
        bool closed = false;
        m_v = PX_Vector{1.0f, 0.0f, 0.0f};
        if (m_count - first >= 2) {
            closed = m_points[first] == m_points[m_count - 1];
            m_v = direction(to_float(m_points[first]), to_float(m_points[first + 1]));
        }
        PX_Vector const v_start = m_v;
        PX_Point const start = to_float(m_points[first]);
        if (m_codes[first] == 0) {
            if (m_def && m_both_round && m_def[2] == 0 && line.start_cap == 2)
                round_dot(start, line_colour(first));
            else if (!closed)
                PV_Draw_Line_Cap(m_renderer, m_plain, line.start_cap, start, m_v, m_h, line_colour(first));
        }
        set_offset();
        start_walk();
        int i = first;
        while (i + 1 < m_count) {
            walk_segment(i);
            // The next segment of non-zero length, if any, and the join before it.
            int j = i + 1;
            while (j + 1 < m_count && same_xy(m_points[j], m_points[j + 1]))
                ++j;
            if (j + 1 >= m_count)
                break;
            PX_Vector const n = direction(to_float(m_points[j]), to_float(m_points[j + 1]));
            join(i + 1, n);
            i = j;
        }
        end_repeats();
        if (closed) {
            if (!join(m_count - 1, v_start) && m_codes[0] == 0)
                PV_Draw_Line_Cap(m_renderer, m_plain, line.dash_start_cap, to_float(m_points[0]), v_start, m_h,
                         line_colour(0));
        } else if (m_codes[m_count - 1] == 0 && (m_mode == 1 || m_drawing || line.solid_end_cap)) {
            PX_RGB32 const* colour = (m_drawing || line.solid_end_cap) ? line_colour(m_count - 2) : &m_contrast;
            PV_Draw_Line_Cap(m_renderer, m_plain, line.end_cap, to_float(m_points[m_count - 1]), m_v, -m_h, colour);
        }
    }

private:
    static PX_Vector direction(PX_Point const& a, PX_Point const& b)
    {
        float const dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        float const len = length_2d(dx, dy);
        if (!(len > 0.0f))
            return PX_Vector{1.0f, 0.0f, 0.0f};
        return PX_Vector{dx / len, dy / len, dz / len};
    }

    void set_offset()
    {
        m_ox = m_h * m_v.x;
        m_oy = m_h * m_v.y;
        if (m_w >= 1.5f && m_w < 3.0f) {
            float const big = std::max(std::fabs(m_v.x), std::fabs(m_v.y));
            if (big > 0.0f) {
                m_ox /= big;
                m_oy /= big;
            }
        }
    }
    PX_Point left(PX_Point const& p) const { return PX_Point{p.x - m_oy, p.y + m_ox, p.z}; }
    PX_Point right(PX_Point const& p) const { return PX_Point{p.x + m_oy, p.y - m_ox, p.z}; }

    void set_start(PX_Point const& p)
    {
        m_piece[0] = left(p);
        m_piece[1] = p;
        m_piece[2] = right(p);
    }
    void set_end(PX_Point const& p)
    {
        m_piece[3] = right(p);
        m_piece[4] = p;
        m_piece[5] = left(p);
    }

    void round_dot(PX_Point const& centre, PX_RGB32 const* colour)
    {
        PX_Point const radius{m_h, m_h, 0.0f};
        call<PX_Action::Draw_2D_Ellipse>(m_renderer, &m_plain, &centre, &radius, 0.0, Full_Turn, 0.0, colour);
        if (!m_no_outline)
            call<PX_Action::Draw_2D_Elliptical_Arc>(m_renderer, &m_plain, &centre, &radius, 0.0, Full_Turn, 0.0,
                                                    colour);
    }

    // Join at vertex k towards direction n; true when a join was drawn.
    bool join(int k, PX_Vector const& n)
    {
        PX_Line_Data const& line = m_rendition->line();
        bool drawn = false;
        if (m_codes[k] == 0 && (m_mode == 1 || m_drawing || line.solid_joins)) {
            float angle = PV_ACos(m_v.x * n.x + m_v.y * n.y);
            if (n.y * m_v.x < n.x * m_v.y)
                angle = -angle;
            if (angle != 0.0f) {
                PX_RGB32 const* colour = (m_drawing || line.solid_joins) ? line_colour(k - 1) : &m_contrast;
                end_repeats();
                PV_Draw_Line_Join(m_renderer, m_plain, line.line_join, to_float(m_points[k]), m_v, angle, n, m_h,
                                  colour);
                drawn = true;
            }
        }
        if (!(m_v == n)) {
            m_v = n;
            set_offset();
        }
        return drawn;
    }

    // Dash pattern cursor.
    float take_entry()
    {
        if (m_def[m_cursor] == -1)
            m_cursor = 2;
        return static_cast<float>(m_def[m_cursor++]);
    }
    float current_entry()
    {
        if (m_def[m_cursor] == -1)
            m_cursor = 2;
        return static_cast<float>(m_def[m_cursor]);
    }
    void step_back()
    {
        m_cursor = m_cursor > 2 ? m_cursor - 1 : m_entries + 1;
    }

    void start_walk()
    {
        m_cursor = 2;
        m_M = 0.0f;
        m_drawing = true;
    }

    static bool odd(double k) { return std::fmod(k, 2.0) != 0.0; }

    // One segment of the polyline, with its pieces and the carry to the next.
    void walk_segment(int i)
    {
        m_segment = i;
        PX_Point const a = to_float(m_points[i]);
        PX_Point const b = to_float(m_points[i + 1]);
        float const dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        float len = length_2d(dx, dy);
        if (!(len > 0.0f))
            return;
        if (!m_def) {
            // Solid wide line: one piece per visible segment.
            if (m_codes[i] & m_codes[i + 1])
                return;
            set_start(a);
            set_end(b);
            draw_piece(len, true);
            end_repeats();
            return;
        }
        if (m_codes[i] & m_codes[i + 1]) {
            carry(len);
            return;
        }
        PX_Vector const v{dx / len, dy / len, dz / len};
        float unit = m_unit;
        if (m_adapt) {
            float const period = m_cycle * m_unit;
            double const nd = std::trunc(static_cast<double>(len) / period + 0.5);
            float const n = static_cast<float>(std::clamp(nd, 1.0, 1.0e9));
            unit = len / (n * m_cycle);
            m_cursor = 2;
            m_drawing = true;
        }
        float e = take_entry() * unit;
        if (m_adapt)
            m_M = e * 0.5f;
        else
            m_M = m_M + e;

        // Skip whole cycles that lie before the outer rectangle.
        PX_Point S = a;
        float const period = m_cycle * unit;
        if (S.x < m_L || S.x > m_R || S.y < m_B || S.y > m_T) {
            float t = -1.0f;
            if (v.x != 0.0f && (S.x < m_L || S.x > m_R))
                t = ((S.x < m_L ? m_L : m_R) - S.x) / v.x;
            if (v.y != 0.0f && (S.y < m_B || S.y > m_T))
                t = std::max(t, ((S.y < m_B ? m_B : m_T) - S.y) / v.y);
            t = std::min(t, len);  // never past the segment's end
            if (t > period) {
                double const k = std::trunc(static_cast<double>(t) / period);
                float const dist = static_cast<float>(k) * period;
                S = PX_Point{S.x + v.x * dist, S.y + v.y * dist, S.z + v.z * dist};
                len -= dist;
                if (m_parity && odd(k))
                    m_drawing = !m_drawing;
            }
        }
        // A wide piece (and the dot or outline a short one shows) reaches
        // along the line no further than its own ends; its dash caps and round
        // dots reach their half width further, end caps ahead of the piece and
        // start caps behind it. With dash caps, short pieces draw at the start
        // they keep, less than a cycle back when the pattern has a long entry
        // (a pattern of short entries only keeps it for the whole segment and
        // is left to the repeats). Only pieces within that reach of the
        // window's projection on the line can be seen: whole cycles before it
        // are skipped, the walk ends past it.
        double along_end = std::numeric_limits<double>::infinity();
        double window_lo = 0.0, window_hi = 0.0;
        if (m_wide)
            window_along(S, v, window_lo, window_hi);
        if (m_wide && (!m_dash_caps || float(m_longest) * unit > 1.25f)) {
            double ahead = 3.0, behind = 3.0;
            if (m_dash_caps) {
                PX_Line_Data const& line = m_rendition->line();
                double const cap = std::fabs(double(m_h)) * (1.0 + 1e-4) + 4.0;
                double const lag = std::max(double(period), m_entry_sum * unit);  // of the kept start
                ahead = (line.dash_end_cap != 0 || m_both_round ? cap : 3.0) + lag;
                behind = (line.dash_start_cap != 0 || m_both_round ? cap : 3.0) + lag;
            }
            double const lo = std::min(window_lo - ahead, double(len));
            if (lo > period) {
                double const k = std::trunc(lo / period);
                float const dist = static_cast<float>(k) * period;
                S = PX_Point{S.x + v.x * dist, S.y + v.y * dist, S.z + v.z * dist};
                len -= dist;
                window_lo -= dist;
                window_hi -= dist;
                if (m_parity && odd(k))
                    m_drawing = !m_drawing;
            }
            along_end = window_hi + behind;
        }
        PX_Point const S0 = S;
        if (m_wide)
            set_start(S);

        // Pieces that end inside the segment. The number of pieces is bounded
        // by what can lie across the outer rectangle; a position that no longer
        // advances in single precision also ends the loop.
        double const limit = 4.0 * (m_entries + 1) * (m_diagonal / std::max<double>(period, 1e-6) + 2.0);
        double pieces = 0;
        Steady steady;
        if (m_wide && m_dash_caps && m_repeats.holds() && float(m_longest) * unit <= 1.25f) {
            // Every piece is short and keeps the segment's start.
            steady.active = true;
            steady.span = 2.0f * float(m_entry_sum) * unit;
            steady.periodic = !m_colours && S.x >= m_L && S.x <= m_R && S.y >= m_B && S.y <= m_T;
            if (m_colours) {
                double const margin = 4.0 + 1e-4 * std::fabs(double(m_h));
                steady.window_lo = window_lo - margin;
                steady.window_hi = window_hi + margin;
            }
        }
        while (m_M <= len && pieces++ < limit) {
            if (steady.check(m_repeats.changes(), m_M))
                pass_repeats(steady, S0, v, len, unit);
            else if (m_wide && m_dash_caps && m_repeats.holds())
                pass_covered(S0, v, len, unit, window_lo, window_hi);
            float const at = m_M;
            PX_Point const E{S0.x + v.x * m_M, S0.y + v.y * m_M, S0.z + v.z * m_M};
            bool const passed_over = m_wide && !(e > 0.0f || !m_both_round);
            bool stop = false;
            bool hidden = false;  // the piece, and so its caps, lies beyond the reach
            if (passed_over) {
                PX_Point const& at = m_piece[1];
                hidden = at.x < m_L || at.x > m_R || at.y < m_B || at.y > m_T;
            } else {
                PX_Point const& from = m_wide ? m_piece[1] : S;
                bool outside = false;
                if (from.x < m_L && E.x < m_L) {
                    outside = true;
                    stop = v.x < 0.0f;
                } else if (from.x > m_R && E.x > m_R) {
                    outside = true;
                    stop = v.x > 0.0f;
                } else if (from.y < m_B && E.y < m_B) {
                    outside = true;
                    stop = v.y < 0.0f;
                } else if (from.y > m_T && E.y > m_T) {
                    outside = true;
                    stop = v.y > 0.0f;
                }
                if (stop)
                    break;
                hidden = outside;
                if (m_wide) {
                    set_end(E);
                    if (!outside)
                        draw_piece(e, m_drawing);
                    if (e > 1.25f) {
                        m_piece[0] = m_piece[5];
                        m_piece[1] = m_piece[4];
                        m_piece[2] = m_piece[3];
                    } else if (!m_dash_caps) {
                        PX_Point const p5 = m_piece[5], p4 = m_piece[4], p3 = m_piece[3];
                        m_piece[0] = PX_Point{p5.x + v.x, p5.y + v.y, p5.z + v.z};
                        m_piece[1] = PX_Point{p4.x + v.x, p4.y + v.y, p4.z + v.z};
                        m_piece[2] = PX_Point{p3.x + v.x, p3.y + v.y, p3.z + v.z};
                    }
                    if (m_drawing && m_dash_caps && !outside)
                        repeatable(Repeat::cap_at(m_rendition->line().dash_end_cap, m_piece[1], v, -m_h,
                                                  line_colour(m_segment)));
                } else {
                    if (!outside)
                        draw_thin_piece(S, E, e, m_drawing);
                    S = E;
                }
            }
            bool const was_gap = !m_drawing;
            m_drawing = !m_drawing;
            float const before = m_M;
            e = take_entry() * unit;
            m_M = m_M + e;
            if (e > 0.0f && m_M == before)
                break;
            if (m_wide && was_gap && m_dash_caps && !hidden) {
                if (e == 0.0f && m_both_round)
                    repeatable(Repeat::dot(Repeat::Round_Dot, m_piece[1], m_h, line_colour(m_segment)));
                else
                    repeatable(Repeat::cap_at(m_rendition->line().dash_start_cap, m_piece[1], v, m_h,
                                              line_colour(m_segment)));
            }
            // The walk has passed the reach heading out: nothing later on the
            // segment can be seen (short pieces with dash caps keep their
            // start, so the piece's start does not tell).
            if ((E.x < m_L && v.x < 0.0f) || (E.x > m_R && v.x > 0.0f) || (E.y < m_B && v.y < 0.0f) ||
                (E.y > m_T && v.y > 0.0f) || double(at) > along_end)
                break;
        }
        // The last piece runs to the segment's end.
        if (m_wide) {
            float const rest = e - (m_M - len);
            if (rest > 0.0f || !m_both_round) {
                set_end(b);
                draw_piece(rest, m_drawing);
            }
            // The run goes on across the vertex unless a join is drawn there.
        } else {
            draw_thin_piece(S, b, e, m_drawing);
        }
        if (!m_adapt)
            carry(len);
    }

    // The window (grown by a pixel) projected on the line S + v t: [lo, hi].
    void window_along(PX_Point const& S, PX_Vector const& v, double& lo, double& hi) const
    {
        PX_Int_Rectangle const& clip = m_rendition->transform().hard_clip;
        lo = std::numeric_limits<double>::infinity();
        hi = -lo;
        for (double const x : {clip.left - 1.0, clip.right + 1.0}) {
            for (double const y : {clip.bottom - 1.0, clip.top + 1.0}) {
                double const t = (x - S.x) * v.x + (y - S.y) * v.y;
                lo = std::min(lo, t);
                hi = std::max(hi, t);
            }
        }
    }

    // Short pieces with dash caps keep their start, so the dots and caps of
    // each cycle repeat the ones before; so do the outlines of colorized
    // pieces (which run from the kept start to the piece's end) while that
    // end lies before the window's projection on the line, or past it, and
    // their far part beside the window. The walk watches the repeat run:
    // after two cycles without a new call, whole pairs of cycles up to a few
    // before the walk's end (or the window) are passed over in one step; the
    // run is left as they would leave it, since they repeat its calls in the
    // same order. A plain line (no outlines) whose kept start lies within the
    // reach makes the same calls at that start in every pair of cycles, even
    // where the run changes within each pair (a cover hiding the dot held
    // since the last one): painting overwrites, so once a pair has been drawn
    // the pairs after it change nothing either.
    struct Steady {
        bool active = false;
        bool periodic = false;  // every pair of cycles makes the same calls
        float span = 0.0f;      // two cycles
        // Where outlines may change: the window's projection, with a margin.
        double window_lo = std::numeric_limits<double>::infinity(), window_hi = -window_lo;
        long changes = -1;
        float since = 0.0f;
        // Whether the run has not changed (or, periodic, been watched) over
        // the last two cycles.
        bool check(long now, float at)
        {
            if (!active)
                return false;
            if (changes == -1 || (now != changes && !periodic) || (at >= window_lo && at <= window_hi)) {
                changes = now;
                since = at;
                return false;
            }
            return at - since >= span;
        }
    };

    // Where the walk along S0 + v t ends: at the segment's end or where it
    // leaves the reach.
    double walk_end(PX_Point const& S0, PX_Vector const& v, float len) const
    {
        double end = len;
        if (v.x != 0.0f)
            end = std::min(end, ((v.x < 0.0f ? m_L : m_R) - double(S0.x)) / v.x);
        if (v.y != 0.0f)
            end = std::min(end, ((v.y < 0.0f ? m_B : m_T) - double(S0.y)) / v.y);
        return end;
    }

    void pass_repeats(Steady& steady, PX_Point const& S0, PX_Vector const& v, float len, float unit)
    {
        double end = walk_end(S0, v, len);
        if (m_M < steady.window_lo)
            end = std::min(end, steady.window_lo);
        double const pair = 2.0 * m_entry_sum * unit;
        double const k = std::floor((end - m_M) / pair) - 2.0;
        steady.changes = -1;  // watched afresh
        if (!(k >= 1.0))
            return;
        m_M += static_cast<float>(k * pair);
    }

    // The dash caps of a very wide line may each fill the window. Where the
    // window lies ahead of the walk (before [lo, hi] on the line from S0),
    // end caps point towards it and fill it while start caps and pieces lie
    // beside it; where it lies behind, start caps fill it and end caps and
    // pieces lie beside it. The caps that fill it lie in one stretch of the
    // line (within a radius of every corner, on one side), so when the caps
    // at both ends of some pairs of cycles fill it in the colour of the last
    // cover, every call between them changes nothing: those cycles are
    // passed over in one step, with what was held since the last cover.
    void pass_covered(PX_Point const& S0, PX_Vector const& v, float len, float unit, double lo, double hi)
    {
        PX_RGB32 const* colour = line_colour(m_segment);
        double const pair = 2.0 * m_entry_sum * unit;
        if (!m_repeats.covered_by(colour) || !(pair > 0.0))
            return;
        PX_Point const& at = m_piece[1];
        double const t = (double(at.x) - S0.x) * v.x + (double(at.y) - S0.y) * v.y;
        double const margin = 4.0 + 1e-4 * std::fabs(double(m_h));
        bool const ahead = t < lo - margin && double(m_M) < lo - margin;
        if (!ahead && !(t > hi + margin))
            return;
        PX_Line_Data const& line = m_rendition->line();
        Repeat const here = ahead ? Repeat::cap_at(line.dash_end_cap, at, v, -m_h, colour)
                                  : Repeat::cap_at(line.dash_start_cap, at, v, m_h, colour);
        if (!m_repeats.covers_window(here))
            return;
        double const stop = std::min(walk_end(S0, v, len), ahead ? lo - margin : std::numeric_limits<double>::infinity());
        for (double k = std::floor((stop - m_M) / pair) - 2.0; k >= 1.0; k = std::floor(k * 0.5)) {
            double const far = double(m_M) + k * pair;  // the farthest cap passed over
            Repeat there = here;
            there.at = PX_Point{float(S0.x + v.x * far), float(S0.y + v.y * far), float(S0.z + v.z * far)};
            if (!m_repeats.covers_window(there))
                continue;
            float const dist = static_cast<float>(k * pair);
            m_M += dist;
            for (int i = 0; i < 3; ++i)
                m_piece[i] = PX_Point{m_piece[i].x + v.x * dist, m_piece[i].y + v.y * dist, m_piece[i].z + v.z * dist};
            m_repeats.hidden_cover(colour);
            return;
        }
    }

    // Carries the pattern position across the vertex at the end of a segment.
    void carry(float len)
    {
        float const period = m_cycle * m_unit;
        if (m_M <= 0.0f)
            m_M = m_M + take_entry() * m_unit;
        double const rest = static_cast<double>(len) - m_M;
        double const k = std::trunc(rest / period);
        if (k > 0.0) {
            if (k < 16777216.0) {
                len -= static_cast<float>(k) * period;
                m_M = m_M - len;
            } else {
                // Far too many cycles for single precision: keep only the part
                // of the last cycle.
                m_M = -static_cast<float>(std::fmod(rest, static_cast<double>(period)));
            }
            if (m_parity && odd(k))
                m_drawing = !m_drawing;
        } else {
            m_M = m_M - len;
        }
        int guard = 0;
        while (m_M <= 0.0f) {
            if (++guard > 2 * (m_entries + 2)) {
                // No progress in single precision: restart the pattern here.
                start_walk();
                return;
            }
            m_M = m_M + take_entry() * m_unit;
            m_drawing = !m_drawing;
        }
        step_back();
        m_M = m_M - current_entry() * m_unit;
    }

    void draw_thin_piece(PX_Point const& s, PX_Point const& e_point, float e, bool drawing)
    {
        PX_Point const two[2] = {s, e_point};
        if (drawing && m_colours) {
            PX_RGB32 const* colour = line_colour(m_segment);
            if (e > 1.5f)
                call<PX_Action::Draw_2D_Colorized_Polyline>(m_renderer, &m_derived, 2, two, colour, true);
            else
                call<PX_Action::Draw_2D_Dot>(m_renderer, &m_derived, &s, colour);
        } else if (drawing) {
            if (e > 1.5f)
                call<PX_Action::Draw_2D_Polyline>(m_renderer, &m_derived, 2, two);
            else
                call<PX_Action::Draw_2D_Dot>(m_renderer, &m_derived, &s, static_cast<PX_RGB32 const*>(nullptr));
        } else if (m_mode == 1) {
            if (e > 1.5f)
                call<PX_Action::Draw_2D_Colorized_Polyline>(m_renderer, &m_derived, 2, two, &m_contrast, true);
            else
                call<PX_Action::Draw_2D_Dot>(m_renderer, &m_derived, &s, &m_contrast);
        }
    }

    void draw_piece(float e, bool drawing)
    {
        if (m_wide && !(e > 1.25f) && !m_colours && (drawing || m_mode == 1)) {
            // A short piece shows as a dot at its start, which short pieces keep.
            PX_RGB32 const* colour = drawing ? &m_front : &m_contrast;
            repeatable(Repeat::dot(Repeat::Dot, m_piece[1], 0.0f, colour));
            return;
        }
        if (!drawing && m_mode != 1)
            return;  // a gap draws nothing
        if (m_wide && !(e > 1.25f) && m_colours && m_dash_caps) {
            // A short colorized piece shows its outline, from the start it keeps.
            if (!m_no_outline)
                repeatable(Repeat::outline(Repeat::One_Colour_Outline, m_piece[1], m_piece[4],
                                           PX_Vector{m_ox, m_oy, 0.0f},
                                           drawing ? line_colour(m_segment) : &m_contrast, nullptr));
            return;
        }
        // The colour the piece fills with (null: the rendition's own).
        PX_RGB32 const* const fill = !drawing ? &m_contrast : (m_colours ? line_colour(m_segment) : nullptr);
        int const place = m_wide && e > 1.25f ? piece_place() : 0;
        if (place < 0)
            return;  // wholly beside the window, outline included
        bool const covers = place > 0 && m_repeats.holds();
        if (covers && m_repeats.hidden_cover(fill))
            return;  // hidden, as under a covering cap
        end_repeats();
        if (m_colours) {
            // Colorized: the segment's colour (or the contrast colour in the
            // gaps of an opaque pattern); short pieces show their outline only.
            PX_RGB32 const* c = drawing ? line_colour(m_segment) : (m_mode == 1 ? &m_contrast : nullptr);
            if (!c)
                return;
            if (e > 1.25f)
                call<PX_Action::Draw_2D_Polygon>(m_renderer, &m_plain, 6, m_piece, c);
            if (!m_no_outline) {
                m_piece[6] = m_piece[0];
                call<PX_Action::Draw_2D_Colorized_Polyline>(m_renderer, &m_plain, 7, m_piece, c, true);
            }
            return;
        }
        PX_RGB32 const* colour;
        if (drawing)
            colour = nullptr;
        else if (m_mode == 1)
            colour = &m_contrast;
        else
            return;
        if (e > 1.25f) {
            call<PX_Action::Draw_2D_Polygon>(m_renderer, &m_plain, 6, m_piece, colour);
            if (!m_no_outline) {
                m_piece[6] = m_piece[0];
                if (colour)
                    call<PX_Action::Draw_2D_Colorized_Polyline>(m_renderer, &m_plain, 7, m_piece, colour, true);
                else
                    call<PX_Action::Draw_2D_Polyline>(m_renderer, &m_plain, 7, m_piece);
            }
        } else {
            call<PX_Action::Draw_2D_Dot>(m_renderer, &m_dot, &m_piece[1], colour ? colour : &m_front);
        }
        if (covers)
            m_repeats.covered(fill);
    }

    // Where the wide piece (a convex hexagon) lies against the window grown by
    // a pixel, by a margin for its outline: 1 when it holds the whole window
    // with a solid face, -1 when wholly beside it, 0 otherwise.
    int piece_place() const
    {
        double area = 0.0;
        for (int i = 0; i < 6; ++i) {
            PX_Point const& a = m_piece[i];
            PX_Point const& b = m_piece[(i + 1) % 6];
            area += double(a.x) * b.y - double(b.x) * a.y;
        }
        if (!(std::fabs(area) > 0.0))
            return 0;
        double const turn = area > 0.0 ? 1.0 : -1.0;
        double const margin = 2.0 + 1e-4 * std::fabs(double(m_h));
        PX_Int_Rectangle const& clip = m_rendition->transform().hard_clip;
        double const xs[2] = {clip.left - 1.0, clip.right + 1.0}, ys[2] = {clip.bottom - 1.0, clip.top + 1.0};
        bool inside = m_plain.face_pattern() == PX_Face_Pattern_Solid;
        for (int i = 0; i < 6; ++i) {
            PX_Point const& a = m_piece[i];
            PX_Point const& b = m_piece[(i + 1) % 6];
            double const ex = double(b.x) - a.x, ey = double(b.y) - a.y;
            double const len = std::sqrt(ex * ex + ey * ey);
            if (!(len > 0.0))
                continue;
            bool beyond = true;  // every corner outside this edge: a separating line
            for (double const x : xs) {
                for (double const y : ys) {
                    double const side = turn * (ex * (y - a.y) - ey * (x - a.x)) / len;
                    if (!(side > margin))
                        inside = false;
                    if (!(side < -margin))
                        beyond = false;
                }
            }
            if (beyond)
                return -1;
        }
        return inside ? 1 : 0;
    }

    // Repeated dots, outlines and dash caps of short pieces (see Repeat_Run).
    using Repeat = pv_line::Repeat<PX_RGB32 const*>;
    using Repeats = pv_line::Repeat_Run<PX_RGB32 const*>;

    void draw(Repeat const& c)
    {
        switch (c.kind) {
        case Repeat::Cap: PV_Draw_Line_Cap(m_renderer, m_plain, c.cap, c.at, c.v, c.h, c.colour); break;
        case Repeat::Dot: call<PX_Action::Draw_2D_Dot>(m_renderer, &m_dot, &c.at, c.colour); break;
        case Repeat::Round_Dot: round_dot(c.at, c.colour); break;
        case Repeat::Outline:
        case Repeat::One_Colour_Outline: {
            PX_Point const o[7] = {{c.at.x - c.v.y, c.at.y + c.v.x, c.at.z}, c.at, {c.at.x + c.v.y, c.at.y - c.v.x, c.at.z},
                                   {c.to.x + c.v.y, c.to.y - c.v.x, c.to.z}, c.to, {c.to.x - c.v.y, c.to.y + c.v.x, c.to.z},
                                   {c.at.x - c.v.y, c.at.y + c.v.x, c.at.z}};
            call<PX_Action::Draw_2D_Colorized_Polyline>(m_renderer, &m_plain, 7, static_cast<PX_Point const*>(o),
                                                        c.colour, true);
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

    PX_Renderer_Data const* m_renderer;
    PX_Rendition const* m_rendition;
    int m_count;
    P const* m_points;
    short const* m_codes;
    float m_w;
    PX_Rendition m_plain;
    PX_Rendition m_dot;
    PX_Rendition m_derived;
    PX_RGB32 const* m_colours;
    bool m_single;
    int m_segment = 0;
    float m_unit = 0.0f;
    float m_cycle = 0.0f;
    int16_t const* m_def = nullptr;
    int m_parity = 0;
    int m_entries = 0;
    double m_entry_sum = 0.0;  // of the entries, a cycle as the walk reads it
    int m_longest = 0;         // entry
    PX_RGB32 m_front;
    PX_RGB32 m_contrast;
    bool m_adapt = false;
    PX_Pattern_Mode m_mode = 0;
    float m_h = 0.0f;
    float m_L = 0, m_R = 0, m_B = 0, m_T = 0;
    double m_diagonal = 0;
    bool m_wide = false;
    bool m_dash_caps = false;
    bool m_both_round = false;
    bool m_no_outline = false;
    // Walk state.
    int m_cursor = 2;
    float m_M = 0.0f;
    bool m_drawing = true;
    // Wide-line geometry.
    PX_Vector m_v{1.0f, 0.0f, 0.0f};
    float m_ox = 0.0f, m_oy = 0.0f;
    PX_Point m_piece[7] = {};
    Repeats m_repeats{false, PX_Int_Rectangle{}, false};
};

// Effective weight of a line: the weight times the renderer's line thickness,
// with NaN taken as a thin line and huge weights held to a million pixels.
float effective_weight(PX_Renderer_Data const* renderer, PX_Rendition const* rendition)
{
    float w = static_cast<float>(rendition->line().line_weight) *
              renderer->current_renderer_options().line_thickness();
    if (std::isnan(w))
        w = 0.0f;
    return std::min(w, 1.0e6f);
}

// Dispatch shared by the float and integer polylines, plain (no colours) and
// colorized: line shape, thin path, wide fast path and the styled breakdown.
template <class P, class Thin, class Fast>
void draw_polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, P const* points,
                   PX_RGB32 const* colours, bool single, Thin&& thin, Fast&& fast)
{
    PX_Line_Data const& line = rendition->line();
    if (line.line_pattern == PX_Line_Pattern_User_Shape) {
        if (PX_Shape_Engine_Data const* engine = line.line_shape.engine()) {
            PX_Shape_Color const kind = colours ? (single ? 0 : 1) : -1;
            engine->draw_2d_polyline(renderer, rendition, count, points, colours, kind, nullptr, 1, nullptr,
                                     nullptr);
        }
        return;
    }
    // A line type set lays the line type along the polyline; each piece comes
    // back, without the set, through this same routine.
    if (!colours && !line.line_type.empty()) {
        pv_linetype::DrawPolylineWithLineType(
            rendition, count, points,
            [&](PX_Rendition const* r, int n, P const* p) {
                if constexpr (std::is_same_v<P, PX_Point>)
                    PV_Standard_Draw_2D_Polyline(renderer, r, n, p);
                else
                    PV_Standard_Draw_2DI_Polyline(renderer, r, n, p);
            },
            double(piece_margin(effective_weight(renderer, rendition))));
        return;
    }
    float const w = effective_weight(renderer, rendition);
    float unit = renderer->current_renderer_options().pattern_scale() * 0.01f * line.line_pattern_factor;
    float cycle = 0.0f;
    bool const patterned = pattern_definition(*rendition, unit, &cycle) != nullptr;
    if (!patterned && w <= 1.0f) {
        thin();
        return;
    }
    if (count < 1)
        return;
    int64_t const m = static_cast<int64_t>(6.0 * w);
    PX_Int_Rectangle const& clip = rendition->transform().hard_clip;
    Scratch<short> codes(count);
    int64_t const il = clip.left + m, ir = clip.right - m, ib = clip.bottom + m, it = clip.top - m;
    if (il < ir && ib < it) {
        PX_Int_Rectangle const inner{static_cast<int32_t>(il), static_cast<int32_t>(ir), static_cast<int32_t>(ib),
                                     static_cast<int32_t>(it)};
        if (PV_Clip(inner, count, points, codes.get()) == count) {
            fast();
            return;
        }
    }
    if (clip.left > clip.right || clip.bottom > clip.top)
        return;  // an empty window: no piece can be seen
    PX_Int_Rectangle const outer = grow(clip, m);
    if (PV_Clip(outer, count, points, codes.get()) == 0)
        return;
    Styled_Line<P> styled(renderer, rendition, count, points, w, codes.get(), outer, colours, single);
    if (w <= 1.0f)
        styled.draw_thin_patterned();
    else
        styled.draw_wide();
}

} // namespace

void PV_Standard_Draw_2D_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                  PX_Point const* points)
{
    // A point with a NaN or infinite coordinate breaks the polyline.
    if (split_at_non_finite(count, points, 2, [&](int n, PX_Point const* run) {
            PV_Standard_Draw_2D_Polyline(renderer, rendition, n, run);
        }))
        return;
    draw_polyline(
        renderer, rendition, count, points, nullptr, false,
        [&] {
            thin_guard_path(count, points, [&](int n, PX_DCI_Point const* run, int) {
                call<PX_Action::Draw_2DI_Polyline>(renderer, rendition, n, run);
            });
        },
        [&] { call<PX_Action::Draw_DC_Polyline>(renderer, rendition, count, points); });
}

void PV_Standard_Draw_2DI_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                   PX_DCI_Point const* points)
{
    if (count < 2)
        return;
    draw_polyline(
        renderer, rendition, count, points, nullptr, false,
        [&] { thin_window_path(renderer, rendition, count, points); },
        [&] { call<PX_Action::Draw_DCI_Polyline>(renderer, rendition, count, points); });
}

void PV_Standard_Draw_2DD_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                   PX_Point_D const* points)
{
    if (split_at_non_finite(count, points, 2, [&](int n, PX_Point_D const* run) {
            PV_Standard_Draw_2DD_Polyline(renderer, rendition, n, run);
        }))
        return;
    thin_guard_path(count, points, [&](int n, PX_DCI_Point const* run, int) {
        call<PX_Action::Draw_2DI_Polyline>(renderer, rendition, n, run);
    });
}

// Colorized polylines: the same line with every piece in its segment's
// colour (or colours[0] for all).

namespace {

// Splits at non-finite points keeping each run's colours with its segments.
template <class P, class Draw>
bool split_colorized(int count, P const* points, PX_RGB32 const* colours, bool single, Draw&& draw)
{
    return split_at_non_finite(count, points, 2, [&](int n, P const* run) {
        draw(n, run, single ? colours : colours + (run - points));
    });
}

} // namespace

void PV_Standard_Draw_2D_Colorized_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                            int count, PX_Point const* points, PX_RGB32 const* colours, bool single)
{
    if (!colours)
        return;
    if (split_colorized(count, points, colours, single, [&](int n, PX_Point const* run, PX_RGB32 const* c) {
            PV_Standard_Draw_2D_Colorized_Polyline(renderer, rendition, n, run, c, single);
        }))
        return;
    draw_polyline(
        renderer, rendition, count, points, colours, single,
        [&] {
            thin_guard_path(count, points, [&](int n, PX_DCI_Point const* run, int segment) {
                call<PX_Action::Draw_2DI_Colorized_Polyline>(renderer, rendition, n, run,
                                                             single ? colours : colours + segment, single);
            });
        },
        [&] { call<PX_Action::Draw_DC_Colorized_Polyline>(renderer, rendition, count, points, colours, single); });
}

void PV_Standard_Draw_2DI_Colorized_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                             int count, PX_DCI_Point const* points, PX_RGB32 const* colours,
                                             bool single)
{
    if (!colours)
        return;
    draw_polyline(
        renderer, rendition, count, points, colours, single,
        [&] {
            if (count >= 2)
                thin_window_path(renderer, rendition, count, points, colours, single);
        },
        [&] { call<PX_Action::Draw_DCI_Colorized_Polyline>(renderer, rendition, count, points, colours, single); });
}

void PV_Standard_Draw_2DD_Colorized_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                             int count, PX_Point_D const* points, PX_RGB32 const* colours,
                                             bool single)
{
    if (!colours)
        return;
    if (split_colorized(count, points, colours, single, [&](int n, PX_Point_D const* run, PX_RGB32 const* c) {
            PV_Standard_Draw_2DD_Colorized_Polyline(renderer, rendition, n, run, c, single);
        }))
        return;
    thin_guard_path(count, points, [&](int n, PX_DCI_Point const* run, int segment) {
        call<PX_Action::Draw_2DI_Colorized_Polyline>(renderer, rendition, n, run, single ? colours : colours + segment,
                                                     single);
    });
}

void PV_Draw_Clipped_2D_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Point const* p0,
                             PX_Point const* p1, PX_RGB32 const* c0, PX_RGB32 const* c1, bool swapped)
{
    if (!finite_point(*p0) || !finite_point(*p1))
        return;
    PX_Int_Rectangle const& clip = rendition->transform().hard_clip;
    float const L = static_cast<float>(clip.left), R = static_cast<float>(clip.right);
    float const B = static_cast<float>(clip.bottom), T = static_cast<float>(clip.top);
    float const x0 = p0->x, y0 = p0->y, z0 = p0->z, x1 = p1->x, y1 = p1->y, z1 = p1->z;
    // Both ends beyond one edge: nothing to draw (and no division by a zero extent).
    if ((x0 < L && x1 < L) || (x0 > R && x1 > R) || (y0 < B && y1 < B) || (y0 > T && y1 > T))
        return;
    enum Edge { None, Left, Right, Bottom, Top };
    float t0 = 0.0f;
    Edge entry = None;
    {
        float t = 0.0f;
        Edge edge = None;
        if (x0 < L) {
            t = (L - x0) / (x1 - x0);
            edge = Left;
        } else if (x0 > R) {
            t = (R - x0) / (x1 - x0);
            edge = Right;
        }
        if (t > 0.0f) {
            t0 = t;
            entry = edge;
        }
        if (y0 < B) {
            t = (B - y0) / (y1 - y0);
            if (t > t0) {
                t0 = t;
                entry = Bottom;
            }
        } else if (y0 > T) {
            t = (T - y0) / (y1 - y0);
            if (t > t0) {
                t0 = t;
                entry = Top;
            }
        }
    }
    if (t0 > std::bit_cast<float>(0x3F7D70A4u) && !swapped) {
        PV_Draw_Clipped_2D_Line(renderer, rendition, p1, p0, c1, c0, true);
        return;
    }
    float t1 = 1.0f;
    Edge exit = None;
    if (x1 < L) {
        float const t = (L - x0) / (x1 - x0);
        if (t < t1) {
            t1 = t;
            exit = Left;
        }
    } else if (x1 > R) {
        float const t = (R - x0) / (x1 - x0);
        if (t < t1) {
            t1 = t;
            exit = Right;
        }
    }
    if (y1 < B) {
        float const t = (B - y0) / (y1 - y0);
        if (t < t1) {
            t1 = t;
            exit = Bottom;
        }
    } else if (y1 > T) {
        float const t = (T - y0) / (y1 - y0);
        if (t < t1) {
            t1 = t;
            exit = Top;
        }
    }
    if (!(t1 > t0))
        return;
    bool const depth = rendition->transform().has_z_buffer;
    auto cut = [&](float t, Edge edge, PX_Point& q, PX_RGB32& c) {
        switch (edge) {
        case Left:
        case Right:
            q.x = edge == Left ? L : R;
            q.y = std::clamp(y0 + (y1 - y0) * t, B, T);
            break;
        default:
            q.y = edge == Bottom ? B : T;
            q.x = std::clamp(x0 + (x1 - x0) * t, L, R);
            break;
        }
        q.z = depth ? z0 + (z1 - z0) * t : 0.0f;
        if (c0) {
            auto channel = [&](unsigned a, unsigned b) {
                return static_cast<unsigned>((static_cast<float>(b) - static_cast<float>(a)) * t +
                                             static_cast<float>(a));
            };
            c = PX_RGB32(channel(c0->red(), c1->red()), channel(c0->green(), c1->green()),
                         channel(c0->blue(), c1->blue()), channel(c0->alpha(), c1->alpha()));
        }
    };
    PX_Point q[2] = {*p0, *p1};
    PX_RGB32 c[2];
    if (c0) {
        c[0] = *c0;
        c[1] = *c1;
    }
    if (t0 > 0.0f)
        cut(t0, entry, q[0], c[0]);
    if (exit != None)
        cut(t1, exit, q[1], c[1]);
    if (c0)
        call<PX_Action::Draw_DC_Gouraud_Polyline>(renderer, rendition, 2, q, c);
    else
        call<PX_Action::Draw_DC_Polyline>(renderer, rendition, 2, q);
}

void PV_Draw_Clipped_2D_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                             PX_DCI_Point const* p0, PX_DCI_Point const* p1, PX_RGB32 const* c0, PX_RGB32 const* c1,
                             bool swapped)
{
    PX_Point const a = to_float(*p0), b = to_float(*p1);
    PV_Draw_Clipped_2D_Line(renderer, rendition, &a, &b, c0, c1, swapped);
}
