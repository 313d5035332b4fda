// Masked clipped polylines of integer screen points (without and with depth):
// runs of points inside the clip go to the masked device-coordinate members,
// crossing segments are cut by the clip interpolant and walked here, keeping
// the columns of the whole segment.
#include "szb_lines.h"

#include "pexal/PV_Clip.h"
#include "pexal/PV_Standard_2D.h"

#include <climits>
#include <memory>

// ---- Clip interpolant ----------------------------------------------------------

int32_t SZB_Direction_Class(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
        return 0;
    if (dy == 0)
        return dx < 0 ? 1 : 2;
    if (dx == 0)
        return dy < 0 ? 3 : 4;
    int64_t const ax = dx < 0 ? -int64_t(dx) : dx, ay = dy < 0 ? -int64_t(dy) : dy;
    int const kind = ax > ay ? 0 : ax == ay ? 1 : 2;
    int const group = (dy < 0 ? 5 : 11) + (dx < 0 ? 0 : 3);
    return group + kind;
}

void PX_Clip_Interpolant::setup(PX_DCI_Point const& a, PX_DCI_Point const& b)
{
    start_x = a.x;
    start_y = a.y;
    int32_t const dx = b.x - a.x, dy = b.y - a.y;
    direction = SZB_Direction_Class(dx, dy);
    switch (direction) {
    case 5: case 7: case 8: case 10: case 11: case 13: case 14: case 16:
        x_fixed = static_cast<int32_t>(static_cast<uint32_t>(a.x) << 16);
        x_step = szb::fixed_step(dx, dy < 0 ? -dy : dy, 16);
        break;
    default:
        break;
    }
}

namespace {

// Floor division of a 64-bit dividend by a positive divisor.
int64_t floor_div(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int32_t clamp_row(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The row at which the segment's pixels reach column edge (left: is_left).
int32_t edge_row(PX_Clip_Interpolant const& c, PX_Int_Rectangle const& r, bool is_left)
{
    int64_t const E = is_left ? r.left : r.right;
    int64_t const B = r.bottom, T = r.top;
    int64_t const x0 = c.start_x, y0 = c.start_y, s = c.x_step, as = s < 0 ? -s : s;
    auto lo = [&](int64_t v) { return clamp_row(std::max(B, v)); };
    auto hi = [&](int64_t v) { return clamp_row(std::min(T, v)); };
    if (s == 0 && ((c.direction >= 5 && c.direction <= 16) && c.direction % 3 != 0))
        return int32_t(E);
    switch (c.direction) {
    case 5: return is_left ? lo(y0 - floor_div((x0 - E) * 65536 + (as - 1) / 2, as))
                           : hi(y0 - floor_div((x0 - E) * 65536 + (as - 1) / 2, as));
    case 6: return is_left ? lo(y0 + E - x0) : hi(y0 + E - x0);
    case 7: return is_left ? lo(y0 - floor_div((x0 - E) * 65536 + 32768, as))
                           : hi(y0 - floor_div((x0 - E) * 65536 - 32768, as) - 1);
    case 8: return is_left ? hi(y0 - floor_div((E - x0) * 65536 + (s - 1) / 2, s))
                           : lo(y0 - floor_div((E - x0) * 65536 + (s - 1) / 2, s));
    case 9: return is_left ? hi(y0 + x0 - E) : lo(y0 + x0 - E);
    case 10: return is_left ? hi(y0 - floor_div((E - x0) * 65536 - 32769, s) - 1)
                            : lo(y0 - floor_div((E - x0) * 65536 + 32767, s));
    case 11: return is_left ? hi(y0 + floor_div((x0 - E) * 65536 + (as + 1) / 2, as))
                            : lo(y0 + floor_div((x0 - E) * 65536 + (as + 1) / 2, as));
    case 12: return is_left ? hi(y0 + x0 - E) : lo(y0 + x0 - E);
    case 13: return is_left ? hi(y0 + floor_div((x0 - E) * 65536 + 32768, as))
                            : lo(y0 + floor_div((x0 - E) * 65536 - 32768, as) + 1);
    case 14: return is_left ? lo(y0 + floor_div((E - x0) * 65536 + (s + 1) / 2, s))
                            : hi(y0 + floor_div((E - x0) * 65536 + (s + 1) / 2, s));
    case 15: return is_left ? lo(y0 + E - x0) : hi(y0 + E - x0);
    case 16: return is_left ? lo(y0 + floor_div((E - x0) * 65536 - 32769, s) + 1)
                            : hi(y0 + floor_div((E - x0) * 65536 + 32767, s));
    default: return int32_t(E);
    }
}

}  // namespace

int32_t PX_Clip_Interpolant::left_clip(PX_Int_Rectangle const& clip) const { return edge_row(*this, clip, true); }
int32_t PX_Clip_Interpolant::right_clip(PX_Int_Rectangle const& clip) const { return edge_row(*this, clip, false); }

namespace {

using namespace szb;

// Passes pixels and runs to the visitor only inside the clip: v.pixel(x, y)
// and v.run(x, y, count) with count > 0 east and < 0 west.
template <class V>
struct Clipped_Writer {
    PX_Int_Rectangle const& c;
    V& v;
    bool in_rows(int64_t y) const { return y >= c.bottom && y <= c.top; }
    void pixel(int64_t x, int64_t y) const
    {
        if (x >= c.left && x <= c.right && in_rows(y))
            v.pixel(int32_t(x), int32_t(y));
    }
    void run(int64_t x, int64_t y, int64_t count) const
    {
        if (!in_rows(y) || count == 0)
            return;
        int64_t lo = count > 0 ? x : x + count + 1, hi = count > 0 ? x + count - 1 : x;
        lo = std::max<int64_t>(lo, c.left);
        hi = std::min<int64_t>(hi, c.right);
        if (lo > hi)
            return;
        if (count > 0)
            v.run(int32_t(lo), int32_t(y), int32_t(hi - lo + 1));
        else
            v.run(int32_t(hi), int32_t(y), int32_t(lo - hi - 1));
    }
};

// The row walker of a slanted clipped segment a-b: rows first to last
// (the last one only with e for diagonal and y-major classes).
template <class V>
void draw_clipped_line(PX_Int_Rectangle const& c, PX_DCI_Point const& a, PX_DCI_Point const& b, short c0, short c1,
                       int32_t first, int32_t last, PX_Clip_Interpolant& ip, int e, Clipped_Writer<V> const& w);

// The segment clipper: visits the pixels of a pre-clipped segment a-b
// (device coordinates) that lie inside the clip. The end point is never
// visited when it lies inside; a clipped end's last row is.
template <class V>
void clip_line(PX_Int_Rectangle const& c, PX_DCI_Point const& a, PX_DCI_Point const& b, short c0, short c1, V& v)
{
    int32_t const x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    Clipped_Writer<V> const w{c, v};
    auto pixel = [&](int64_t x, int64_t y) { w.pixel(x, y); };
    auto run = [&](int64_t x, int64_t y, int64_t count) { w.run(x, y, count); };
    if (y0 == y1) {
        int64_t start = x0 < x1 ? x0 : int64_t(x1) + 1, end = x0 < x1 ? x1 : int64_t(x0) + 1;
        start = std::max<int64_t>(start, c.left);
        end = std::min<int64_t>(end, int64_t(c.right) + 1);
        if (end > start)
            run(start, y0, end - start);
        return;
    }
    if (x0 == x1) {
        int64_t low = y0 < y1 ? y0 : int64_t(y1) + 1, high = y0 < y1 ? int64_t(y1) - 1 : y0;
        low = std::max<int64_t>(low, c.bottom);
        high = std::min<int64_t>(high, c.top);
        for (int64_t y = low; y <= high; ++y)
            pixel(x0, y);
        return;
    }
    PX_Clip_Interpolant ip{};
    ip.setup(a, b);
    auto row_of = [&](short code, int32_t own) {
        if (code == 0)
            return own;
        if (code & 1)
            return ip.left_clip(c);
        if (code & 4)
            return ip.right_clip(c);
        return (code & 2) ? c.top : c.bottom;
    };
    int32_t const first = row_of(c0, y0), last = row_of(c1, y1);
    int const e = c1 != 0 ? 1 : 0;
    bool const side0 = (c0 & 5) != 0, side1 = (c1 & 5) != 0;
    if (side0 && (((c1 & 2) && first > c.top) || ((c1 & 8) && first < c.bottom)))
        return;
    if (side1 && (((c0 & 2) && last > c.top) || ((c0 & 8) && last < c.bottom)))
        return;
    draw_clipped_line(c, a, b, c0, c1, first, last, ip, e, w);
}

template <class V>
void draw_clipped_line(PX_Int_Rectangle const& c, PX_DCI_Point const& a, PX_DCI_Point const& b, short c0, short c1,
                       int32_t first, int32_t last, PX_Clip_Interpolant& ip, int e, Clipped_Writer<V> const& w)
{
    int32_t const x0 = a.x, y0 = a.y, x1 = b.x;
    auto pixel = [&](int64_t x, int64_t y) { w.pixel(x, y); };
    auto run = [&](int64_t x, int64_t y, int64_t count) { w.run(x, y, count); };
    int const d = ip.direction;
    int const toward = d >= 11 ? 1 : -1;
    int64_t const s = ip.x_step;
    int64_t const n = int64_t(last - first) * toward + e;
    switch (d) {
    case 6: case 9: case 12: case 15: {
        for (int64_t k = 0; k < n; ++k) {
            int64_t const y = first + toward * k;
            int64_t const x = (d == 6 || d == 15) ? x0 + (y - y0) : x0 - (y - y0);
            pixel(x, y);
        }
        return;
    }
    case 7: case 10: case 13: case 16: {
        int64_t x = int64_t(x0) * 65536 + 32768 + std::llabs(int64_t(first) - y0) * s;
        for (int64_t k = 0; k < n; ++k, x += s)
            pixel(x >> 16, first + toward * k);
        return;
    }
    case 5: case 8: case 11: case 14: {
        bool const east = d == 8 || d == 14;
        int64_t f, start;
        int64_t const base = int64_t(x0) * 65536;
        if (c0 == 0) {
            start = x0;
            switch (d) {
            case 5: f = base - 1 + ((s + 1) >> 1); break;
            case 8: f = base + 65536 + (s >> 1); break;
            case 11: f = base + ((s + 1) >> 1); break;
            default: f = base + 65535 + (s >> 1); break;
            }
        } else {
            int64_t const k = std::llabs(int64_t(first) - y0);
            switch (d) {
            case 5: f = base + 65535 - 65536 - (s >> 1) + k * s; break;
            case 8: f = base + ((-s) >> 1) + 65536 + k * s; break;
            case 11: f = base - (s >> 1) + k * s; break;
            default: f = base + 65535 + ((-s) >> 1) + k * s; break;
            }
            start = east ? std::max<int64_t>(c.left, f >> 16) : std::min<int64_t>(c.right, f >> 16);
            f += s;
        }
        int64_t y = first;
        int64_t const rows = int64_t(last - first) * toward;
        for (int64_t k = 0; k < rows; ++k, y += toward, f += s) {
            int64_t const end = f >> 16;
            if (east ? end > start : end < start)
                run(start, y, end - start);
            start = end;
        }
        int64_t end;
        if (c1 == 0)
            end = x1;
        else
            end = east ? std::min<int64_t>(f >> 16, int64_t(c.right) + 1) : std::max<int64_t>(f >> 16, int64_t(c.left) - 1);
        if (east ? end > start : end < start)
            run(start, y, end - start);
        return;
    }
    default:
        return;
    }
}

// Outcodes with room for the end marks: on the stack up to 64 points.
class Codes {
public:
    explicit Codes(int count)
    {
        if (count + 2 > Stack) {
            m_heap.reset(new short[size_t(count) + 2]);
            m_codes = m_heap.get();
        }
    }
    short* get() { return m_codes; }

private:
    static constexpr int Stack = 66;
    short m_stack[Stack];
    std::unique_ptr<short[]> m_heap;
    short* m_codes = m_stack;
};

short code_of(PX_Int_Rectangle const& c, PX_DCI_Point const& p)
{
    short code = 0;
    if (p.x > c.right)
        code |= 4;
    else if (p.x < c.left)
        code |= 1;
    if (p.y > c.top)
        code |= 2;
    else if (p.y < c.bottom)
        code |= 8;
    return code;
}

// Walks a clipped polyline: inside(points, n) draws a run of inside points
// (also a pre-clipped segment that lies inside), segment(cut, c0, c1) a
// pre-clipped crossing segment, dot() the lone last point. Returns without drawing when nothing lies inside.
template <class Inside, class Segment, class Dot>
void clipped_polyline(PX_Int_Rectangle const& c, int count, PX_DCI_Point const* points, bool with_depth,
                      Inside inside, Segment segment, Dot dot)
{
    Codes storage(count);
    short* const codes = storage.get();
    int const result = PV_Clip(c, count, points, codes);
    if (result == count) {
        inside(points, count);
        return;
    }
    if (result == 0)
        return;
    codes[count] = 0x1000;
    codes[count + 1] = 0;
    if (codes[count - 1] == 0 && codes[count - 2] != 0)
        dot();
    int j = 0;
    for (;;) {
        while ((codes[j] & codes[j + 1]) != 0)
            ++j;
        if (codes[j + 1] == 0x1000)
            return;
        if (codes[j] == 0 && codes[j + 1] == 0) {
            int m = j;
            while (codes[m + 1] == 0)
                ++m;
            inside(points + j, m - j + 1);
            j = m;
            continue;
        }
        PX_DCI_Point cut[2];
        if (preclip_dci(points + j, points + j + 1, cut, with_depth)) {
            short const a = code_of(c, cut[0]), b = code_of(c, cut[1]);
            if (a == 0 && b == 0)
                inside(cut, 2);
            else if ((a & b) == 0)
                segment(cut, a, b);
        }
        ++j;
    }
}

// Checks of the exported clipped members: the clip within the window, the
// count, the buffer kind and the rendition's mask (made current).
bool clipped_fits(Software_Z_Buffer const* z, PX_Rendition const* r, int count, PX_DCI_Point const* points, bool rgb,
                  PX_Int_Rectangle& clip, PX_Image_Data const*& mask)
{
    if (z == nullptr || r == nullptr || points == nullptr || count < 2 || count > INT_MAX - 2 ||
        z->color_buffer == nullptr || (rgb ? !rgb_buffer(z) : !index_buffer(z)))
        return false;
    clip = clip_to_window(z, r->transform().hard_clip);
    if (clip.left > clip.right)
        return false;
    mask = masked_frame(z, r);
    return mask != nullptr;
}

enum class Write { Store, Blend };

// 75.203: the masked clipped members without depth.
template <class T, Write W>
void masked_clipped(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    constexpr bool Rgb = std::is_same_v<T, PX_RGB32>;
    PX_Int_Rectangle clip;
    PX_Image_Data const* mask = nullptr;
    if (!clipped_fits(z, r, count, points, Rgb, clip, mask))
        return;
    T colour;
    if constexpr (Rgb)
        colour = face_color(r);
    else
        colour = face_index(r);
    bool const pen = merge(z, r);
    auto inside = [&](PX_DCI_Point const* p, int n) {
        if constexpr (!Rgb) {
            SZB_DCI_Polyline_C08M_Z00_U(z, r, n, p);
        } else {
            PX_RGB32 const one = colour;
            if (W == Write::Blend)
                SZB_DCI_Polyline_C32M_Z00_C(z, r, n, p, &one, true);
            else
                SZB_DCI_Polyline_C24M_Z00_C(z, r, n, p, &one, true);
        }
    };
    struct V {
        Software_Z_Buffer const* z;
        PX_Image_Data const* mask;
        PX_Int_XY origin;
        T colour;
        bool pen;
        void pixel(int32_t x, int32_t y)
        {
            PX_Masked_Color<T> const cur = masked_cursor<T>(z, mask, x - origin.x, y - origin.y);
            if (!cur.open())
                return;
            if (pen) {
                if constexpr (Rgb)
                    z->maskpen(cur.pixel, int(colour.value));
                else
                    z->maskpen(cur.pixel, colour);
            } else if constexpr (W == Write::Blend) {
                SZB_Blend_Pixel(cur.pixel, colour);
            } else {
                *cur.pixel = colour;
            }
        }
        void run(int32_t x, int32_t y, int32_t n)
        {
            PX_Masked_Color<T> const cur = masked_cursor<T>(z, mask, x - origin.x, y - origin.y);
            if constexpr (W == Write::Blend) {
                set_east_row32(cur, n, colour, pen, z);
                set_west_row32(cur, n, colour, pen, z);
            } else {
                set_east_row(cur, n, colour, pen, z);
                set_west_row(cur, n, colour, pen, z);
            }
        }
    } v{z, mask, z->origin, colour, pen};
    clipped_polyline(
        clip, count, points, false, inside,
        [&](PX_DCI_Point const* cut, short a, short b) { clip_line(clip, cut[0], cut[1], a, b, v); },
        [&] {
            PX_DCI_Point const& last = points[count - 1];
            if constexpr (!Rgb)
                SZB_DCI_Dot_C08_Z00(z, r, &last, nullptr);
            else if (W == Write::Blend)
                SZB_DCI_Dot_C32_Z00(z, r, &last, nullptr);
            else
                SZB_DCI_Dot_C24_Z00(z, r, &last, nullptr);
        });
}

}  // namespace

// ---- With depth -------------------------------------------------------------------

namespace {

// 75.202: the masked clipped members with depth. Crossing segments are depth
// tested (less-or-equal, always written) but not masked.
template <class T, Write W>
void masked_clipped_z16(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    constexpr bool Rgb = std::is_same_v<T, PX_RGB32>;
    if (z == nullptr || r == nullptr || count < 2 || points == nullptr || z->color_buffer == nullptr)
        return;
    if (wide_or_patterned(r)) {
        PV_Standard_Draw_2DI_Polyline(z, r, count, points);
        return;
    }
    if (depth_off(r) || !has_depth(z)) {
        if constexpr (!Rgb)
            SZB_2DI_Polyline_C08M_Z00_U(z, r, count, points);
        else if (W == Write::Blend)
            SZB_2DI_Polyline_C32M_Z00_U(z, r, count, points);
        else
            SZB_2DI_Polyline_C24M_Z00_U(z, r, count, points);
        return;
    }
    PX_Int_Rectangle clip;
    PX_Image_Data const* mask = nullptr;
    if (!clipped_fits(z, r, count, points, Rgb, clip, mask))
        return;
    for (int i = 0; i < count; ++i)
        if (points[i].z < 0 || points[i].z > 65535)
            return;
    T colour;
    if constexpr (Rgb)
        colour = face_color(r);
    else
        colour = face_index(r);
    auto inside = [&](PX_DCI_Point const* p, int n) {
        if constexpr (!Rgb)
            SZB_DCI_Polyline_C08_Z16_U(z, r, n, p);
        else if (W == Write::Blend)
            SZB_DCI_Polyline_C32M_Z16_U(z, r, n, p);
        else
            SZB_DCI_Polyline_C24M_Z16_U(z, r, n, p);
    };
    struct V {
        Software_Z_Buffer const* z;
        PX_Int_XY origin;
        T colour;
        PX_DCI_Point a;
        bool along_x;
        Depth_Walk depth;
        void pixel(int32_t x, int32_t y)
        {
            int32_t const k = along_x ? std::abs(x - a.x) : std::abs(y - a.y);
            uint16_t const d = depth.at(k);
            uint16_t* const cellp = depth_at(z, x - origin.x, y - origin.y);
            if (d > *cellp)
                return;
            *cellp = d;
            T* const p = pixel_at<T>(z, x - origin.x, y - origin.y);
            if constexpr (W == Write::Blend)
                SZB_Blend_Pixel(p, colour);
            else
                *p = colour;
        }
        void run(int32_t x, int32_t y, int32_t n)
        {
            int32_t const step = n < 0 ? -1 : 1;
            for (int32_t i = 0; i != n; i += step)
                pixel(x + i, y);
        }
    };
    clipped_polyline(
        clip, count, points, true, inside,
        [&](PX_DCI_Point const* cut, short a, short b) {
            int32_t const dx = cut[1].x - cut[0].x, dy = cut[1].y - cut[0].y;
            bool const along_x = std::abs(dx) >= std::abs(dy);
            V v{z, z->origin, colour, cut[0], along_x, Depth_Walk(cut[0].z, cut[1].z, major_length(dx, dy))};
            clip_line(clip, cut[0], cut[1], a, b, v);
        },
        [&] {
            PX_DCI_Point const& last = points[count - 1];
            if constexpr (!Rgb)
                SZB_DCI_Dot_C08_Z16(z, r, &last, nullptr);
            else if (W == Write::Blend)
                SZB_DCI_Dot_C32_Z16(z, r, &last, nullptr);
            else
                SZB_DCI_Dot_C24_Z16(z, r, &last, nullptr);
        });
}

}  // namespace

void SZB_2DI_Polyline_C08M_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    masked_clipped<unsigned char, Write::Store>(z, r, count, points);
}

void SZB_2DI_Polyline_C24M_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    masked_clipped<PX_RGB32, Write::Store>(z, r, count, points);
}

void SZB_2DI_Polyline_C32M_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    masked_clipped<PX_RGB32, Write::Blend>(z, r, count, points);
}

void SZB_2DI_Polyline_C08M_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    masked_clipped_z16<unsigned char, Write::Store>(z, r, count, points);
}

void SZB_2DI_Polyline_C24M_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    masked_clipped_z16<PX_RGB32, Write::Store>(z, r, count, points);
}

void SZB_2DI_Polyline_C32M_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    masked_clipped_z16<PX_RGB32, Write::Blend>(z, r, count, points);
}
