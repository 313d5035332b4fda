// Anti-aliased polylines: three pixels across the line at every step along
// the major axis, weighted by distance from the ideal line (aaDistMap), as
// whole runs inside the clip rectangle or as clipped segments that keep the
// pixels of the unclipped line.
#include "szb_lines.h"

#include "pexal/PV_Clip.h"

#include <array>
#include <cmath>

namespace {

using namespace szb;

constexpr std::array<int32_t, 512> make_dist_map()
{
    std::array<int32_t, 512> t{};
    for (int i = 0; i < 512; ++i) {
        double const v = 256.0 - 0.81793 * i + 0.5;
        int32_t const f = v >= 0 ? int32_t(v) : -1;
        t[size_t(i)] = f > 0 ? f : 0;
    }
    return t;
}
constexpr std::array<int32_t, 512> Dist_Map = make_dist_map();

}  // namespace

int32_t const aaDistMap[512] = {
#define SZB_D4(i) Dist_Map[i], Dist_Map[i + 1], Dist_Map[i + 2], Dist_Map[i + 3]
#define SZB_D16(i) SZB_D4(i), SZB_D4(i + 4), SZB_D4(i + 8), SZB_D4(i + 12)
#define SZB_D64(i) SZB_D16(i), SZB_D16(i + 16), SZB_D16(i + 32), SZB_D16(i + 48)
    SZB_D64(0), SZB_D64(64), SZB_D64(128), SZB_D64(192), SZB_D64(256), SZB_D64(320), SZB_D64(384), SZB_D64(448),
#undef SZB_D64
#undef SZB_D16
#undef SZB_D4
};

namespace {

enum class AA_Kind { C24, C32, C32M };

constexpr int64_t One = int64_t(1) << 32;
constexpr int64_t Half = int64_t(1) << 31;

// Where and how one anti-aliased call writes: buffer-coordinate clip, colour,
// its opacity and the mask of the masked member.
struct AA_Frame {
    Software_Z_Buffer const* z;
    AA_Kind kind;
    PX_Int_Rectangle clip;  // buffer columns and rows, inclusive
    PX_Image_Data const* mask;
    PX_RGB32 colour;
    int32_t opacity;

    // Blends with weight w (0..256); full: a pixel at full strength.
    void put(int32_t x, int32_t y, int32_t w, bool full) const
    {
        if (mask != nullptr && !mask_open(mask, x, y))
            return;
        PX_RGB32* const p = pixel_at<PX_RGB32>(z, x, y);
        if (full && (kind == AA_Kind::C24 || (kind == AA_Kind::C32M && colour.alpha() == 255))) {
            *p = colour;
            return;
        }
        int32_t const strength = kind == AA_Kind::C24 ? w : opacity * w;
        int const bits = kind == AA_Kind::C24 ? 8 : 16;
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            int32_t const c = int32_t((colour.value >> shift) & 0xFFu), o = int32_t((p->value >> shift) & 0xFFu);
            out |= (static_cast<uint32_t>(o + (((c - o) * strength) >> bits)) & 0xFFu) << shift;
        }
        p->value = out;
    }
    void neighbour(int32_t x, int32_t y, int32_t w) const
    {
        if (x < clip.left || x > clip.right || y < clip.bottom || y > clip.top || w == 0)
            return;
        put(x, y, w, false);
    }
    // A pixel on an axis-parallel or diagonal line: full strength, neighbours
    // at 47 beside it (left and right) or above and below (horizontal lines).
    void fixed(int32_t x, int32_t y, bool across_rows) const
    {
        put(x, y, 256, true);
        if (across_rows) {
            neighbour(x, y + 1, 47);
            neighbour(x, y - 1, 47);
        } else {
            neighbour(x - 1, y, 47);
            neighbour(x + 1, y, 47);
        }
    }
    // A step of a sloped line: the nearest pixel and both neighbours across
    // the major axis, weighted by their distances from v (32.32).
    void sloped(int32_t major, int64_t v, bool x_major, bool fixed_weights) const
    {
        int64_t const r = (v + Half) >> 32;
        auto weight = [&](int64_t at) {
            int64_t d = at * One - v;
            if (d < 0)
                d = -d;
            int64_t const i = d >> 24;
            return i < 512 ? aaDistMap[i] : 0;
        };
        int32_t const w_plus = fixed_weights ? 47 : weight(r + 1), w0 = fixed_weights ? 256 : weight(r),
                      w_minus = fixed_weights ? 47 : weight(r - 1);
        int32_t const c = int32_t(r);
        if (x_major) {
            put(major, c, w0, false);
            neighbour(major, c + 1, w_plus);
            neighbour(major, c - 1, w_minus);
        } else {
            put(c, major, w0, false);
            neighbour(c + 1, major, w_plus);
            neighbour(c - 1, major, w_minus);
        }
    }
};

// Direction codes of the clip forms.
struct Code {
    int sx, sy;  // steps of the major/diagonal walk
    int kind;    // 0 horizontal, 1 vertical, 2 diagonal, 3 x-major, 4 y-major, 5 dot
};
Code code_of(int code)
{
    switch (code) {
    case 0: return {1, 0, 0};
    case 1: return {-1, 0, 0};
    case 2: return {0, 1, 1};
    case 3: return {0, -1, 1};
    case 4: return {1, 1, 2};
    case 5: return {1, 1, 3};
    case 6: return {1, 1, 4};
    case 7: return {-1, 1, 2};
    case 8: return {-1, 1, 3};
    case 9: return {-1, 1, 4};
    case 10: return {-1, -1, 2};
    case 11: return {-1, -1, 3};
    case 12: return {-1, -1, 4};
    case 13: return {1, -1, 2};
    case 14: return {1, -1, 3};
    case 15: return {1, -1, 4};
    default: return {0, 0, 5};
    }
}

int code_for(int64_t dx, int64_t dy)
{
    int64_t const ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    if (dy == 0)
        return dx < 0 ? 1 : 0;
    if (dx == 0)
        return dy < 0 ? 3 : 2;
    int const quadrant = dx > 0 ? (dy > 0 ? 0 : 3) : (dy > 0 ? 1 : 2);
    int const kind = ax == ay ? 0 : ax > ay ? 1 : 2;
    return 4 + quadrant * 3 + kind;
}

// Minor step per major step in 32.32.
int64_t minor_step(int64_t minor, int64_t major)
{
    if (major == 0)
        return 0;
    return int64_t((static_cast<unsigned __int128>(minor) << 32) / static_cast<unsigned __int128>(major));
}

// Draws steps first .. first + count - 1 of a segment from s (buffer
// coordinates) and, with end, step first + count. For the run forms
// (run_end) the end pixel of a sloped segment takes the fixed weights; for
// the clip forms the start guard and the far-edge test apply.
void aa_steps(AA_Frame const& f, int64_t sx0, int64_t sy0, int64_t first, int64_t count, int64_t ex, int64_t ey,
              int code, bool end, bool run_end)
{
    if (code < 0 || code > 16)
        return;
    Code const c = code_of(code);
    if (c.kind == 5) {
        if (end)
            f.fixed(int32_t(sx0 + first), int32_t(sy0 + first), false);
        return;
    }
    if (c.kind <= 2) {
        int64_t const n = count + (end ? 1 : 0);
        for (int64_t k = first; k < first + n; ++k)
            f.fixed(int32_t(sx0 + k * c.sx), int32_t(sy0 + k * c.sy), c.kind == 0);
        return;
    }
    bool const x_major = c.kind == 3;
    int64_t const major = x_major ? ex : ey, minor = x_major ? ey : ex;
    int64_t const s = minor_step(minor, major);
    int const major_sign = x_major ? c.sx : c.sy, minor_sign = x_major ? c.sy : c.sx;
    int64_t const m0 = x_major ? sx0 : sy0, v0 = (x_major ? sy0 : sx0) * One;
    auto v_at = [&](int64_t k) { return v0 + minor_sign * k * s; };
    int64_t const lo = x_major ? f.clip.bottom : f.clip.left, hi = x_major ? f.clip.top : f.clip.right;
    auto beyond_near = [&](int64_t r) { return minor_sign > 0 ? r < lo : r > hi; };
    auto beyond_far = [&](int64_t r) { return minor_sign > 0 ? r > hi : r < lo; };
    if (!run_end) {
        while (beyond_near((v_at(first) + Half) >> 32)) {
            if (count <= 0)
                return;
            ++first;
            --count;
        }
    }
    for (int64_t k = first; k < first + count; ++k)
        f.sloped(int32_t(m0 + major_sign * k), v_at(k), x_major, false);
    if (!end)
        return;
    int64_t const k = first + (count > 0 ? count : 0);
    int64_t const v = v_at(k);
    if (!run_end && beyond_far((v + Half) >> 32))
        return;
    f.sloped(int32_t(m0 + major_sign * k), v, x_major, run_end);
}

PX_Int_Rectangle buffer_clip(Software_Z_Buffer const* z, PX_Rendition const* r)
{
    PX_Int_Rectangle const c = clip_to_window(z, r->transform().hard_clip);
    if (c.left > c.right)
        return c;
    return PX_Int_Rectangle{c.left - z->origin.x, c.right - z->origin.x, c.bottom - z->origin.y, c.top - z->origin.y};
}

bool inside(PX_Int_Rectangle const& c, int64_t x, int64_t y)
{
    return x >= c.left && x <= c.right && y >= c.bottom && y <= c.top;
}

// The frame of one call, or false when the call cannot draw.
bool aa_frame(Software_Z_Buffer* z, PX_Rendition const* r, AA_Kind kind, AA_Frame& f)
{
    if (z == nullptr || r == nullptr || z->color_buffer == nullptr || !rgb_buffer(z))
        return false;
    f = AA_Frame{z, kind, buffer_clip(z, r), nullptr, PX_RGB32{}, 256};
    if (f.clip.left > f.clip.right)
        return false;
    if (kind == AA_Kind::C32M) {
        f.mask = masked_frame(z, r);
        if (f.mask == nullptr)
            return false;
    }
    return true;
}

void set_colour(AA_Frame& f, PX_RGB32 c)
{
    f.colour = c;
    f.opacity = alphaTable[c.alpha()];
}

void aa_polyline(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                 PX_RGB32 const* colours, bool one, bool final_point, AA_Kind kind)
{
    AA_Frame f{};
    if (count < 2 || points == nullptr || colours == nullptr || !aa_frame(z, r, kind, f))
        return;
    for (int i = 0; i < count; ++i)
        if (!inside(f.clip, int64_t(points[i].x) - z->origin.x, int64_t(points[i].y) - z->origin.y))
            return;
    int last_code = 16;
    for (int i = 0; i + 1 < count; ++i) {
        set_colour(f, colours[one ? 0 : i]);
        Cell const a = cell(z, points[i]), b = cell(z, points[i + 1]);
        int32_t const dx = b.x - a.x, dy = b.y - a.y;
        if (dx == 0 && dy == 0) {
            last_code = 16;
            continue;
        }
        last_code = code_for(dx, dy);
        aa_steps(f, a.x, a.y, 0, major_length(dx, dy), std::abs(dx), std::abs(dy), last_code, false, true);
    }
    if (!final_point)
        return;
    Cell const l = cell(z, points[count - 1]);
    Code const c = code_of(last_code);
    if (c.kind == 3 || c.kind == 4)
        f.sloped(c.kind == 3 ? l.x : l.y, int64_t(c.kind == 3 ? l.y : l.x) * One, c.kind == 3, true);
    else
        f.fixed(l.x, l.y, c.kind == 0);
}

void aa_clip(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* s, int first, int count, int ex, int ey,
             int code, int colour, bool end, AA_Kind kind)
{
    AA_Frame f{};
    if (s == nullptr || !aa_frame(z, r, kind, f))
        return;
    set_colour(f, PX_RGB32(static_cast<uint32_t>(colour)));
    int64_t const x0 = int64_t(s->x) - z->origin.x, y0 = int64_t(s->y) - z->origin.y;
    // The pixels on the line must lie inside: a range that leaves the
    // rectangle is refused.
    Code const c = code_of(code);
    if (code < 0 || code > 16)
        return;
    if (c.kind <= 2 || c.kind == 5) {
        if (count < 0)
            return;
        int64_t const n = int64_t(count) + (end ? 1 : 0);
        int64_t const dx = c.kind == 5 ? 1 : c.sx, dy = c.kind == 5 ? 1 : c.sy;
        if (n > 0 && (!inside(f.clip, x0 + first * dx, y0 + first * dy) ||
                      !inside(f.clip, x0 + (first + n - 1) * dx, y0 + (first + n - 1) * dy)))
            return;
    } else {
        bool const x_major = c.kind == 3;
        int64_t const m0 = x_major ? x0 : y0;
        int const sign = x_major ? c.sx : c.sy;
        int64_t const lo = x_major ? f.clip.left : f.clip.bottom, hi = x_major ? f.clip.right : f.clip.top;
        int64_t const a = m0 + sign * int64_t(first), b = m0 + sign * (int64_t(first) + std::max(count, 0));
        if (a < lo || a > hi || b < lo || b > hi)
            return;
        // The minor coordinate of the line stays within the guard of one row.
        int64_t const v0 = (x_major ? y0 : x0);
        if (v0 < INT32_MIN / 2 || v0 > INT32_MAX / 2)
            return;
    }
    aa_steps(f, x0, y0, first, count, ex < 0 ? -int64_t(ex) : ex, ey < 0 ? -int64_t(ey) : ey, code, end, false);
}

}  // namespace

void SZB_DCI_Polyline_C24_Z00_C_AA3(Software_Z_Buffer* z, PX_Rendition const* r, int count,
                                    PX_DCI_Point const* points, PX_RGB32 const* colours, bool one, bool final_point)
{
    aa_polyline(z, r, count, points, colours, one, final_point, AA_Kind::C24);
}

void SZB_DCI_Polyline_C32_Z00_C_AA3(Software_Z_Buffer* z, PX_Rendition const* r, int count,
                                    PX_DCI_Point const* points, PX_RGB32 const* colours, bool one, bool final_point)
{
    aa_polyline(z, r, count, points, colours, one, final_point, AA_Kind::C32);
}

void SZB_DCI_Polyline_C32M_Z00_C_AA3(Software_Z_Buffer* z, PX_Rendition const* r, int count,
                                     PX_DCI_Point const* points, PX_RGB32 const* colours, bool one, bool final_point)
{
    aa_polyline(z, r, count, points, colours, one, final_point, AA_Kind::C32M);
}

void SZB_DCI_Polyline_C24_Z00_C_AA3_clip(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* s,
                                         int first, int count, int ex, int ey, int code, int colour, bool end)
{
    aa_clip(z, r, s, first, count, ex, ey, code, colour, end, AA_Kind::C24);
}

void SZB_DCI_Polyline_C32_Z00_C_AA3_clip(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* s,
                                         int first, int count, int ex, int ey, int code, int colour, bool end)
{
    aa_clip(z, r, s, first, count, ex, ey, code, colour, end, AA_Kind::C32);
}

void SZB_DCI_Polyline_C32M_Z00_C_AA3_clip(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* s,
                                          int first, int count, int ex, int ey, int code, int colour, bool end)
{
    aa_clip(z, r, s, first, count, ex, ey, code, colour, end, AA_Kind::C32M);
}

// ---- Clipped anti-aliased polylines ---------------------------------------------------

namespace {

short outcode(PX_Int_Rectangle const& c, int64_t x, int64_t y)
{
    short code = 0;
    if (x < c.left)
        code |= 1;
    else if (x > c.right)
        code |= 4;
    if (y < c.bottom)
        code |= 8;
    else if (y > c.top)
        code |= 2;
    return code;
}

// Longest extent handled directly; longer segments are first cut to a guard
// rectangle around the clip so that the 64-bit arithmetic cannot overflow.
constexpr int64_t Long_Segment = int64_t(1) << 30;
constexpr int64_t Guard = int64_t(1) << 20;

struct Point64 {
    int64_t x, y;
};

// Cuts the segment to the guard rectangle (double precision, rounded to
// nearest). False when nothing of it lies there.
bool guard_cut(PX_Int_Rectangle const& c, Point64& p, Point64& q)
{
    double const lo[2] = {double(c.left) - Guard, double(c.bottom) - Guard};
    double const hi[2] = {double(c.right) + Guard, double(c.top) + Guard};
    double const a[2] = {double(p.x), double(p.y)}, d[2] = {double(q.x) - double(p.x), double(q.y) - double(p.y)};
    double t0 = 0.0, t1 = 1.0;
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0.0) {
            if (a[axis] < lo[axis] || a[axis] > hi[axis])
                return false;
            continue;
        }
        double e = (lo[axis] - a[axis]) / d[axis], l = (hi[axis] - a[axis]) / d[axis];
        if (e > l)
            std::swap(e, l);
        t0 = std::max(t0, e);
        t1 = std::min(t1, l);
    }
    if (t0 > t1)
        return false;
    Point64 const np{int64_t(std::llround(a[0] + d[0] * t0)), int64_t(std::llround(a[1] + d[1] * t0))};
    Point64 const nq{int64_t(std::llround(a[0] + d[0] * t1)), int64_t(std::llround(a[1] + d[1] * t1))};
    p = np;
    q = nq;
    return true;
}

using Clip_Form = void (*)(Software_Z_Buffer*, PX_Rendition const*, PX_DCI_Point const*, int, int, int, int, int, int,
                           bool);

// Clips the crossing segment p-q (device coordinates) and draws it.
void crossing(Software_Z_Buffer* z, PX_Rendition const* r, PX_Int_Rectangle const& c, Point64 p, Point64 q,
              bool draw_end, uint32_t colour, Clip_Form form)
{
    if (std::max(std::llabs(q.x - p.x), std::llabs(q.y - p.y)) > Long_Segment && !guard_cut(c, p, q))
        return;
    short const cp = outcode(c, p.x, p.y), cq = outcode(c, q.x, q.y);
    if ((cp & cq) != 0)
        return;
    int64_t const dx = q.x - p.x, dy = q.y - p.y;
    auto call = [&](int64_t sx, int64_t sy, int64_t first, int64_t count, int64_t ex, int64_t ey, int code) {
        PX_DCI_Point const s{int32_t(sx), int32_t(sy), 0};
        form(z, r, &s, int(first), int(count), int(ex), int(ey), code, int(colour), draw_end);
    };
    if (dx == 0 && dy == 0)
        return;
    if (dy == 0) {
        int64_t x0 = p.x, x1 = q.x;
        if (cp & 1) x0 = c.left;
        if (cp & 4) x0 = c.right;
        if (cq & 1) x1 = c.left;
        if (cq & 4) x1 = c.right;
        call(x0, p.y, 0, std::llabs(x1 - x0), std::llabs(x1 - x0), 0, x1 < x0 ? 1 : 0);
        return;
    }
    if (dx == 0) {
        int64_t y0 = p.y, y1 = q.y;
        if (cp & 8) y0 = c.bottom;
        if (cp & 2) y0 = c.top;
        if (cq & 8) y1 = c.bottom;
        if (cq & 2) y1 = c.top;
        call(p.x, y0, 0, std::llabs(y1 - y0), 0, std::llabs(y1 - y0), y1 < y0 ? 3 : 2);
        return;
    }
    int64_t x0 = p.x, y0 = p.y, x1 = q.x, y1 = q.y;
    if (cp & 5) {
        x0 = (cp & 1) ? c.left : c.right;
        y0 = p.y + (x0 - p.x) * dy / dx;
    }
    if (cq & 5) {
        x1 = (cq & 1) ? c.left : c.right;
        y1 = q.y + (x1 - q.x) * dy / dx;
    }
    if (y0 < c.bottom || y0 > c.top) {
        y0 = y0 < c.bottom ? c.bottom : c.top;
        x0 = p.x + (y0 - p.y) * dx / dy;
        if (x0 < c.left || x0 > c.right)
            return;
    }
    if (y1 < c.bottom || y1 > c.top) {
        y1 = y1 < c.bottom ? c.bottom : c.top;
        x1 = q.x + (y1 - q.y) * dx / dy;
        if (x1 < c.left || x1 > c.right)
            return;
    }
    int64_t const ex = std::llabs(dx), ey = std::llabs(dy);
    int64_t const sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int64_t first, count;
    if (ex >= ey) {
        first = (x0 - p.x) * sx;
        count = (x1 - x0) * sx;
    } else {
        first = (y0 - p.y) * sy;
        count = (y1 - y0) * sy;
    }
    call(p.x, p.y, first, count, ex, ey, code_for(dx, dy));
}

}  // namespace

void SZB_2DI_Polyline_C32_AAclipFixed(Software_Z_Buffer* z, PX_Rendition const* r, int count,
                                      PX_DCI_Point const* points)
{
    if (z == nullptr || r == nullptr || points == nullptr || count <= 0 || z->color_buffer == nullptr ||
        !rgb_buffer(z))
        return;
    PX_Int_Rectangle const c = clip_to_window(z, r->transform().hard_clip);
    if (c.left > c.right)
        return;
    PX_RGB32 const colour = face_color(r);
    auto const masking_state = z->mask_state(r);
    if (masking_state == Software_Z_Buffer::Mask_State::Failed)
        return;
    bool const masked = masking_state == Software_Z_Buffer::Mask_State::Current;
    using Run_Form = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*,
                              bool, bool);
    Run_Form run_form = &SZB_DCI_Polyline_C32_Z00_C_AA3;
    Clip_Form clip_form = &SZB_DCI_Polyline_C32_Z00_C_AA3_clip;
    if (masked) {
        run_form = &SZB_DCI_Polyline_C32M_Z00_C_AA3;
        clip_form = &SZB_DCI_Polyline_C32M_Z00_C_AA3_clip;
    } else if (colour.alpha() == 255) {
        run_form = &SZB_DCI_Polyline_C24_Z00_C_AA3;
        clip_form = &SZB_DCI_Polyline_C24_Z00_C_AA3_clip;
    }
    auto code_at = [&](int i) { return outcode(c, points[i].x, points[i].y); };
    if (count == 1) {
        if (code_at(0) == 0)
            clip_form(z, r, points, 0, 0, 0, 0, 16, int(colour.value), true);
        return;
    }
    int run_start = 0, run_length = 1;
    for (int i = 1; i < count; ++i) {
        short const cp = code_at(i - 1), cq = code_at(i);
        if (cp == 0 && cq == 0) {
            ++run_length;
            continue;
        }
        if ((cp & cq) == 0) {
            if (run_length >= 2)
                run_form(z, r, run_length, points + run_start, &colour, true, false);
            crossing(z, r, c, Point64{points[i - 1].x, points[i - 1].y}, Point64{points[i].x, points[i].y},
                     cq != 0 || i == count - 1, colour.value, clip_form);
        }
        run_start = i;
        run_length = 1;
    }
    if (run_length >= 2)
        run_form(z, r, run_length, points + run_start, &colour, true, true);
}
