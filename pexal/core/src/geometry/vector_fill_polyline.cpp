// Wide and patterned polylines drawn as thin pen strokes: wide pieces are filled
// with parallel strokes, thin dashed lines become strokes and dots that follow
// the dash pattern, with the rendition's caps and joins.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "pexal/PV_Clip.h"
#include "pexal/PV_DC_Routines.h"
#include "pexal/PV_Fill.h"
#include "pexal/PV_Geometry.h"
#include "pexal/PX_Globals.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shape.h"

namespace {

// Most pieces one segment is cut into: a fuse for tiny pattern units.
constexpr long max_pieces = 1 << 20;

struct Pattern {
    int16_t const* lengths = nullptr;  // on and off lengths, ended by -1
    int count = 0;
    int period = 0;
    bool invert = false;
    bool valid() const { return count > 0 && period > 0; }
    int length(int i) const { return lengths[i]; }
};

Pattern read_pattern(int16_t const* rec) {
    Pattern p;
    if (!rec) return p;
    p.period = rec[0];
    p.invert = (rec[1] & 1) != 0;
    p.lengths = rec + 2;
    int sum = 0;
    while (p.count < 4096 && rec[2 + p.count] != -1) sum += std::max<int>(0, rec[2 + p.count++]);
    if (sum <= 0) p.count = 0;  // only dots of no length: nothing advances the walk
    return p;
}

class Line_Painter {
public:
    PX_Renderer_Data const* renderer;
    PX_Rendition const* caller;
    PX_Rendition work;
    int pen;
    float w = 0, hw = 0;
    PX_Int_Rectangle rect{};
    Pattern pat;
    float unit = 0;
    bool wide = false;
    bool gap_mode = false;
    bool fit = false, always_join = false, always_end_cap = false;
    PX_RGB32 contrast;
    PX_Line_Data const* line = nullptr;

    Line_Painter(PX_Renderer_Data const* r, PX_Rendition const* rend, int pen_width)
        : renderer(r), caller(rend), work(*rend), pen(pen_width) {}

    // ---- drawing through the renderer's actions ------------------------------------

    void polyline(int n, PX_Point const* p, PX_RGB32 const* colour) {
        if (colour)
            PV_Call_Action<PX_Action::Draw_2D_Colorized_Polyline>(*renderer, &work, n, p, colour, true);
        else
            PV_Call_Action<PX_Action::Draw_2D_Polyline>(*renderer, &work, n, p);
    }
    void dot(PX_Point const& p, PX_RGB32 const* colour) {
        PV_Call_Action<PX_Action::Draw_2D_Dot>(*renderer, &work, &p, colour);
    }
    void circle(PX_Point const& c) {
        PX_Point const radii{hw, hw, 0};
        PV_Call_Action<PX_Action::Draw_2D_Ellipse>(*renderer, &work, &c, &radii, 0.0, 2 * 3.14159265358979323846, 0.0,
                                                   static_cast<PX_RGB32 const*>(nullptr));
    }
    void cap(PX_Line_Cap kind, PX_Point const& p, PX_Vector const& d, float half, PX_RGB32 const* colour) {
        PV_Draw_Line_Cap(renderer, work, kind, p, d, half, colour);
    }
    void join(PX_Point const& v, PX_Vector const& in, float angle, PX_Vector const& out, PX_RGB32 const* colour) {
        PV_Draw_Line_Join(renderer, work, line->line_join, v, in, angle, out, hw, colour);
    }

    void stroke_wide_line_segment(PX_Point const& p0, PX_Point const& p1, PX_Vector const& d, PX_RGB32 const* colour) {
        float const p = float(pen);
        float const hx = d.x * p / 2, hy = d.y * p / 2;
        PX_Point const a{p0.x + hx, p0.y + hy, p0.z}, b{p1.x - hx, p1.y - hy, p1.z};
        float const nx = -d.y, ny = d.x;
        float const half = (w - p) / 2;
        double const tt = std::ceil(double(w - p) / p);
        int const t = int(std::min(tt, 4096.0));
        std::vector<PX_Point> pts;
        pts.reserve(2 * t + 3);
        pts.push_back({a.x + half * nx, a.y + half * ny, a.z});
        pts.push_back({b.x + half * nx, b.y + half * ny, b.z});
        pts.push_back({b.x - half * nx, b.y - half * ny, b.z});
        pts.push_back({a.x - half * nx, a.y - half * ny, a.z});
        pts.push_back({a.x + half * nx, a.y + half * ny, a.z});
        PX_Point const s{p0.x + d.x * p, p0.y + d.y * p, p0.z}, f{p1.x - d.x * p, p1.y - d.y * p, p1.z};
        for (int k = 1; k < t; ++k) {
            float const o = half - float(k) * (w - p) / float(t);
            PX_Point const so{s.x + o * nx, s.y + o * ny, s.z}, fo{f.x + o * nx, f.y + o * ny, f.z};
            if (k & 1) {
                pts.push_back(so);
                pts.push_back(fo);
            } else {
                pts.push_back(fo);
                pts.push_back(so);
            }
        }
        polyline(int(pts.size()), pts.data(), colour);
    }

    // ---- pieces ------------------------------------------------------------------------

    bool caps_in_force() const {
        return !gap_mode && (line->dash_start_cap != 0 || line->dash_end_cap != 0);
    }
    bool round_caps() const { return line->dash_start_cap == 2 && line->dash_end_cap == 2; }

    static PX_Point along(PX_Point const& q, PX_Vector const& d, float t, float z) {
        return PX_Point{q.x + d.x * t, q.y + d.y * t, z};
    }

    // Wide mode: one piece from a to b of pattern length len; returns where the next piece starts.
    float wide_piece(PX_Point const& q, PX_Vector const& d, float za, float zb, float from, float to, float len,
                     bool on) {
        PX_RGB32 const* colour = on ? nullptr : &contrast;
        PX_Point const a = along(q, d, from, za), b = along(q, d, to, zb);
        if (on || gap_mode) {
            if (len > 1.25f) {
                stroke_wide_line_segment(a, b, d, colour);
            } else {
                PX_Point const m{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
                PX_Point const s[2] = {{m.x - d.y * hw, m.y + d.x * hw, m.z}, {m.x + d.y * hw, m.y - d.x * hw, m.z}};
                polyline(2, s, colour);
            }
        }
        if (len > 1.25f) return to;
        if (!caps_in_force()) return to + 1.0f;
        return from;
    }

    void thin_piece(PX_Point const& q, PX_Vector const& d, float za, float zb, float from, float to, float len, bool on) {
        if (!on && !gap_mode) return;
        PX_RGB32 const* colour = on ? nullptr : &contrast;
        PX_Point const a = along(q, d, from, za), b = along(q, d, to, zb);
        if (len > 1.5f) {
            PX_Point const s[2] = {a, b};
            polyline(2, s, colour);
        } else {
            dot(a, colour);
        }
    }

    static bool same_side_out(PX_Point const& a, PX_Point const& b, PX_Int_Rectangle const& r, int& side) {
        if (a.x < r.left && b.x < r.left) side = 1;
        else if (a.x > r.right && b.x > r.right) side = 4;
        else if (a.y < r.bottom && b.y < r.bottom) side = 8;
        else if (a.y > r.top && b.y > r.top) side = 2;
        else return false;
        return true;
    }

    // ---- the walk ---------------------------------------------------------------------

    struct Walk {
        int index = 0;
        bool on = true;
        float f = 0;
        float prev = 0;  // start of the current piece, measured from the segment's start
    };

    void advance(Walk& wk) {
        ++wk.index;
        if (wk.index >= pat.count) wk.index = 0;
        wk.on = !wk.on;
    }

    // Carries the walk to the piece that holds the segment's end (the segment
    // has length len and the current piece ends at end).
    void move_on(Walk& wk, float end, float len) {
        float const per = float(pat.period) * wk.f;
        if (per > 0 && end < len) {
            double const k = std::floor((double(len) - end) / per);
            if (k >= 1) {
                end += float(k) * per;
                wk.prev += float(k) * per;
                if (std::fmod(k, 2.0) == 1.0 && pat.invert) wk.on = !wk.on;
            }
        }
        for (long guard = 0; end <= len && guard < max_pieces; ++guard) {
            wk.prev = end;
            advance(wk);
            end += float(pat.length(wk.index)) * wk.f;
        }
        wk.prev -= len;
    }

    template <class P>
    void draw(int count, P const* in, short const* codes) {
        std::vector<PX_Point> pts;
        std::vector<short> oc;
        pts.reserve(count);
        for (int i = 0; i < count; ++i) {
            PX_Point const p{float(in[i].x), float(in[i].y), float(in[i].z)};
            if (!pts.empty() && pts.back().x == p.x && pts.back().y == p.y) continue;
            pts.push_back(p);
            oc.push_back(codes[i]);
        }
        if (pts.empty()) return;
        int const n = int(pts.size());
        bool const closed = n > 1 && pts[0] == pts[n - 1];
        auto dir = [&](int i) {
            PX_Vector v{pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y, 0};
            float const l = std::sqrt(v.x * v.x + v.y * v.y);
            return PX_Vector{v.x / l, v.y / l, 0};
        };
        if (n == 1) {
            if (wide && oc[0] == 0) {
                PX_Vector const d{1, 0, 0};
                cap(line->start_cap, pts[0], d, hw, nullptr);
                cap(line->end_cap, pts[0], d, -hw, nullptr);
            }
            return;
        }
        bool const patterned = pat.valid();
        Walk wk;
        wk.f = unit;
        PX_Vector const first_dir = dir(0);
        bool const dash_caps = wide && caps_in_force();
        if (wide && oc[0] == 0 && (patterned || !closed)) {
            if (patterned && dash_caps && round_caps() && pat.length(0) == 0 && line->start_cap == 2)
                circle(pts[0]);
            else if (!closed)
                cap(line->start_cap, pts[0], first_dir, hw, nullptr);
        }
        bool closing_join = false;
        PX_Vector last_dir = first_dir;
        for (int i = 0; i + 1 < n; ++i) {
            PX_Point const& q = pts[i];
            PX_Point const& e = pts[i + 1];
            float const dx = e.x - q.x, dy = e.y - q.y;
            float seg = std::sqrt(dx * dx + dy * dy);
            PX_Vector const d = dir(i);
            last_dir = d;
            bool const skipped = (oc[i] & oc[i + 1]) != 0;
            if (!patterned) {
                if (!skipped) {
                    if (wide)
                        wide_piece(q, d, q.z, e.z, 0, seg, seg, true);
                    else
                        thin_piece(q, d, q.z, e.z, 0, seg, seg, true);
                }
            } else {
                walk_segment(wk, q, e, d, seg, skipped);
            }
            // join at the far end
            bool const last_segment = i + 2 >= n;
            if (wide && oc[i + 1] == 0 && (!last_segment || closed) && (gap_mode || !patterned || wk.on || always_join)) {
                PX_Vector const nd = last_segment ? first_dir : dir(i + 1);
                float c = d.x * nd.x + d.y * nd.y;
                float angle = PV_ACos(c);
                if (nd.y * d.x < nd.x * d.y) angle = -angle;
                if (angle != 0.0f) {
                    bool const off = patterned && !wk.on;
                    join(e, d, angle, nd, (off && !always_join) ? &contrast : nullptr);
                    if (last_segment) closing_join = true;
                }
            }
        }
        if (!wide) return;
        if (closed) {
            if (!closing_join && oc[0] == 0) cap(line->dash_start_cap, pts[0], first_dir, hw, nullptr);
        } else if (oc[n - 1] == 0 && (gap_mode || !patterned || wk.on || always_end_cap)) {
            bool const off = patterned && !wk.on;
            cap(line->end_cap, pts[n - 1], last_dir, -hw, (off && !always_end_cap) ? &contrast : nullptr);
        }
    }

    void walk_segment(Walk& wk, PX_Point q, PX_Point const& e, PX_Vector const& d, float len, bool skipped) {
        float const zq = q.z, ze = e.z;
        float start = wk.prev;
        float end;
        if (fit) {
            float const per_u = float(pat.period) * unit;
            int n = (per_u > 0) ? int(std::min(double(len) / per_u + 0.5, 1e6)) : 1;
            if (n < 1) n = 1;
            wk.f = len / (float(n) * float(pat.period));
            wk.index = 0;
            wk.on = true;
            start = 0;
            end = float(pat.length(0)) * wk.f / 2;
        } else {
            wk.f = unit;
            end = start + float(pat.length(wk.index)) * wk.f;
        }
        if (skipped) {
            wk.prev = start;
            if (!fit) move_on(wk, end, len);
            return;
        }
        float const per = float(pat.period) * wk.f;
        // skip whole periods before the visible rectangle
        float tx = -1, ty = -1;
        if (d.x != 0 && (q.x < rect.left || q.x > rect.right)) tx = ((q.x < rect.left ? rect.left : rect.right) - q.x) / d.x;
        if (d.y != 0 && (q.y < rect.bottom || q.y > rect.top)) ty = ((q.y < rect.bottom ? rect.bottom : rect.top) - q.y) / d.y;
        float const t = std::max(tx, ty);
        if (per > 0 && t > per) {
            double const k = std::floor(double(t) / per);
            float const shift = float(k) * per;
            q = PX_Point{q.x + d.x * shift, q.y + d.y * shift, q.z};
            len -= shift;
            if (std::fmod(k, 2.0) == 1.0 && pat.invert) wk.on = !wk.on;
        }
        bool const dash_caps = wide && caps_in_force();
        float draw_from = std::max(start, 0.0f);
        bool stopped = false;
        long guard = 0;
        while (end <= len && guard++ < max_pieces) {
            PX_Point const a = along(q, d, std::max(start, 0.0f), zq), b = along(q, d, end, ze);
            int side = 0;
            if (same_side_out(a, b, rect, side)) {
                if ((side == 1 && d.x < 0) || (side == 4 && d.x > 0) || (side == 8 && d.y < 0) || (side == 2 && d.y > 0)) {
                    stopped = true;
                    break;
                }
            } else {
                float const plen = float(pat.length(wk.index)) * wk.f;
                if (wide)
                    draw_from = wide_piece(q, d, zq, ze, draw_from, end, plen, wk.on);
                else
                    thin_piece(q, d, zq, ze, draw_from, end, plen, wk.on);
                if (dash_caps && wk.on) cap(line->dash_end_cap, b, d, -hw, nullptr);
            }
            bool const was_on = wk.on;
            start = end;
            if (!wide) draw_from = end;
            advance(wk);
            end += float(pat.length(wk.index)) * wk.f;
            if (dash_caps && !was_on && wk.on) {
                PX_Point const at = along(q, d, start, zq);
                if (pat.length(wk.index) == 0 && round_caps())
                    circle(at);
                else
                    cap(line->dash_start_cap, at, d, hw, nullptr);
            }
            if (!wide || draw_from < start) draw_from = std::max(draw_from, start);
        }
        if (!stopped) {
            // The last piece starts where the pieces before it left off: a wide piece
            // after a crossing stroke one unit further on.
            float const from = wide ? std::min(std::max(draw_from, start), len) : std::max(start, 0.0f);
            float const rest = len - from;
            if (!wide || rest > 0 || !(dash_caps && round_caps())) {
                // A thin piece is a stroke or a dot by its pattern length, also when
                // the segment ends inside it; a wide one by what is left of it.
                if (wide)
                    wide_piece(q, d, zq, ze, from, len, rest, wk.on);
                else
                    thin_piece(q, d, zq, ze, from, len, float(pat.length(wk.index)) * wk.f, wk.on);
            }
        }
        wk.prev = start;
        if (!fit) move_on(wk, end, len);
    }
};

template <class P>
void vector_fill(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, P const* points,
                 int pen_width, bool integer_entry) {
    if (!renderer || !rendition || count < 1 || !points) return;
    PX_Line_Data const& line = rendition->line();
    if (line.line_pattern == 36) {
        if (PX_Shape_Engine_Data const* engine = line.line_shape.engine())
            engine->draw_2d_polyline(renderer, rendition, count, points, nullptr, PX_Shape_Color(-1), nullptr, 1,
                                     nullptr, nullptr);
        return;
    }
    Line_Painter lp(renderer, rendition, pen_width < 1 ? 1 : pen_width);
    lp.line = &lp.work.line();
    lp.w = float(line.line_weight) * renderer->current_renderer_options().line_thickness();
    PX_Int_Rectangle r = rendition->transform().hard_clip;
    int const m = int(std::min(6.0 * double(lp.w), 1e8));
    r.left -= m;
    r.right += m;
    r.bottom -= m;
    r.top += m;
    lp.rect = r;
    std::vector<short> codes(count);
    if (PV_Clip(r, count, points, codes.data()) == 0) return;
    PX_Line_Pattern const p = line.line_pattern;
    if (p != 0) lp.pat = read_pattern(p == 35 ? line.dash_pattern.pattern() : PEXAL.line_pattern(p));
    lp.unit = renderer->current_renderer_options().pattern_scale() * 0.01f * line.line_pattern_factor;
    if (!(lp.unit > 0)) lp.pat = Pattern();  // a zero scale cannot advance a pattern: draw solid
    lp.fit = line.adapt_patterns;
    lp.always_join = line.solid_joins;
    lp.always_end_cap = line.solid_end_cap;
    lp.gap_mode = rendition->pattern_mode() == 1;
    lp.contrast = rendition->contrast_color();
    lp.hw = (lp.w - float(lp.pen)) / 2;
    if (lp.w > float(lp.pen)) {
        lp.wide = true;
        lp.work.use_plain_form(0);
        lp.line = &lp.work.line();
        lp.draw(count, points, codes.data());
        return;
    }
    if (lp.work.line().line_weight != 0) lp.work.writeable_line(false)->line_weight = 0;
    if (p != 0 && lp.pat.valid()) {
        lp.work.set_line_pattern(0, false);
        lp.line = &lp.work.line();
        lp.draw(count, points, codes.data());
        return;
    }
    (void)integer_entry;
    if constexpr (std::is_same_v<P, PX_DCI_Point>)
        PV_Call_Action<PX_Action::Draw_2DI_Polyline>(*renderer, &lp.work, count, points);
    else
        PV_Call_Action<PX_Action::Draw_2D_Polyline>(*renderer, &lp.work, count, points);
}

}  // namespace

void PV_Vector_Fill_2D_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                PX_Point const* points, int pen_width, bool) {
    vector_fill(renderer, rendition, count, points, pen_width, false);
}

void PV_Vector_Fill_2DI_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                 PX_DCI_Point const* points, int pen_width, bool) {
    vector_fill(renderer, rendition, count, points, pen_width, true);
}
