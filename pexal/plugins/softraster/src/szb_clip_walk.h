#pragma once
// The clipped walk of integer-screen polylines shared by the clipped members:
// outcodes with room for the end marks, the run splitter that hands inside
// runs on and cuts crossing segments, and the row walker of one crossing
// segment through the clip interpolant (the pixels of the whole segment,
// restricted to the clip).

#include "szb_lines.h"

#include "pexal/PV_Clip.h"

#include <algorithm>
#include <memory>

namespace szb {

// The rendition's drawing colour as a pixel of the buffer kind: the 32-bit
// colour, or the low byte of the drawing index.
template <class T>
T drawing_value(PX_Rendition const* r)
{
    if constexpr (std::is_same_v<T, PX_RGB32>)
        return face_color(r);
    else
        return face_index(r);
}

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

inline short code_of(PX_Int_Rectangle const& c, PX_DCI_Point const& p)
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

// Splits a polyline against the clip: inside(first, n) for each run of n
// consecutive inside points from index first, crossing(j) for each segment j
// that needs clipping, dot() first for an inside last point whose segment is
// clipped. Nothing when all points lie beyond one side.
template <class Inside, class Crossing, class Dot>
void split_polyline(PX_Int_Rectangle const& c, int count, PX_DCI_Point const* points, Inside inside,
                    Crossing crossing, Dot dot)
{
    Codes storage(count);
    short* const codes = storage.get();
    int const result = PV_Clip(c, count, points, codes);
    if (result == count) {
        inside(0, count);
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
            inside(j, m - j + 1);
            j = m;
            continue;
        }
        crossing(j);
        ++j;
    }
}

// Walks a clipped polyline: inside(points, n) draws a run of inside points
// (also a pre-clipped segment that lies inside), segment(cut, c0, c1) a
// pre-clipped crossing segment, dot() the lone last point.
template <class Inside, class Segment, class Dot>
void clipped_polyline(PX_Int_Rectangle const& c, int count, PX_DCI_Point const* points, bool with_depth,
                      Inside inside, Segment segment, Dot dot)
{
    split_polyline(
        c, count, points, [&](int first, int n) { inside(points + first, n); },
        [&](int j) {
            PX_DCI_Point cut[2];
            if (!preclip_dci(points + j, points + j + 1, cut, with_depth))
                return;
            short const a = code_of(c, cut[0]), b = code_of(c, cut[1]);
            if (a == 0 && b == 0)
                inside(cut, 2);
            else if ((a & b) == 0)
                segment(cut, a, b);
        },
        dot);
}

}  // namespace szb
