#pragma once
// Line types along 2D polylines: the line type of the rendition's line type
// set is laid along the polyline in double precision (a solid start part, the
// repeated pattern with its phase offset, a solid end part), cut into pieces,
// pieces that meet are joined into polylines, and each polyline is drawn
// through a callback with a rendition that no longer carries the set. Given
// the rectangle the pieces can reach the window from, whole passes of the
// pattern beyond it are passed over instead of laid (the first and last pass
// of every part are always laid, so pieces meet at the points as before).
//
// Templates on the point type: PX_Point and PX_DCI_Point.

#include "pexal/PX_Line_Type.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace pv_linetype {

inline constexpr double Epsilon = 9.999999960041972e-13;
// A pattern is laid piece by piece at most this many passes in one part; a
// pattern finer than that (or than a sixteenth of a unit) is laid solid.
inline constexpr double Max_Passes = double(1 << 20);
inline constexpr double Finest_Pattern = 1.0 / 16.0;

template <class P>
P from_double(PX_Point_D const& d);

template <>
inline PX_Point from_double<PX_Point>(PX_Point_D const& d)
{
    return PX_Point{float(d.x), float(d.y), float(d.z)};
}

// Truncation toward zero, held within the integer range (NaN gives 0).
inline int32_t truncate_int(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(v);
}

template <>
inline PX_DCI_Point from_double<PX_DCI_Point>(PX_Point_D const& d)
{
    return PX_DCI_Point{truncate_int(d.x), truncate_int(d.y), truncate_int(d.z)};
}

template <class P>
bool same_point(P const& a, P const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Pieces joined into polylines where they meet.
template <class P>
class PolylineAccumulator {
public:
    void add_t(P const& a, P const& b)
    {
        if (!points.empty() && same_point(points.back(), a)) {
            if (same_point(a, b))
                return;
            if (dot) {
                points.back() = b;
                dot = false;
            } else {
                points.push_back(b);
                ++counts.back();
            }
            return;
        }
        if (!points.empty() && same_point(points.back(), b)) {
            if (same_point(a, b))
                return;
            if (dot) {
                points.back() = a;
                dot = false;
            } else {
                points.push_back(a);
                ++counts.back();
            }
            return;
        }
        points.push_back(a);
        points.push_back(b);
        counts.push_back(2);
        dot = same_point(a, b);
    }

    std::vector<P> points;
    std::vector<int> counts;
    bool dot = false;
};

// A private copy of a line type with its four lengths multiplied by the set's scale.
inline PX_Line_Type scaled_line_type(PX_Line_Type const& source, double scale)
{
    PX_Line_Type t = source;
    if (t.empty() || t.data() == nullptr)
        return t;
    PX_Line_Type_Data* d = t.writeable(false);
    d->start_length *= scale;
    d->end_length *= scale;
    d->pattern_offset *= scale;
    d->pattern_scale *= scale;
    return t;
}

// A rectangle in x and y: where pieces can reach the window from.
struct Reach {
    double left, right, bottom, top;
};

template <class P>
class LinetypePainter {
public:
    LinetypePainter(PX_Line_Type const& line_type, double length) : m_type(line_type), m_length(length)
    {
        PX_Line_Type_Data const* d = m_type.data();
        if (d == nullptr)
            return;
        m_start_length = d->start_length;
        m_end_length = d->end_length;
        m_offset = d->pattern_offset;
        PX_Line_Type_Pattern_Data const* pattern = d->pattern.get();
        if (pattern != nullptr) {
            m_kind = pattern->pattern_type;
            int const n = pattern->length();
            m_dashes.reserve(std::size_t(std::max(n, 16)));
            for (int i = 0; i < n; ++i) {
                m_values.push_back(pattern->values[i]);
                m_dashes.push_back(std::fabs(pattern->values[i] * d->pattern_scale));
            }
        }
        for (double f : m_dashes)
            m_sum += f;
        // An offset of many passes is the same phase as its remainder.
        if (m_offset > 0.0 && m_sum > 0.0 && std::isfinite(m_offset))
            m_offset = std::fmod(m_offset, m_sum);
        else if (!std::isfinite(m_offset))
            m_offset = 0.0;
    }

    void set_reach(Reach const* reach) { m_reach = reach; }

    void draw(P const* segment, PolylineAccumulator<P>& out)
    {
        if (m_type.empty() || m_type.data() == nullptr) {
            out.add_t(segment[0], segment[1]);
            return;
        }
        PX_Point_D c{double(segment[0].x), double(segment[0].y), double(segment[0].z)};
        PX_Vector_D d{double(segment[1].x) - c.x, double(segment[1].y) - c.y, double(segment[1].z) - c.z};
        double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (m_length == 0.0)
            m_length = l;
        if (l > 0.0) {
            d.x /= l;
            d.y /= l;
            d.z /= l;
        }
        l -= draw_fixed_dash<true>(c, d, std::min(l, m_start_length - m_position), out);
        l -= draw_patterned_dash(c, d, std::min(l, m_length - m_position - m_end_length), out);
        draw_fixed_dash<false>(c, d, std::min(l, m_length - m_position), out);
    }

    template <bool Start>
    double draw_fixed_dash(PX_Point_D& c, PX_Vector_D const& d, double n, PolylineAccumulator<P>& out)
    {
        if (!(n > Epsilon))
            return 0.0;
        PX_Point_D const old = c;
        c = PX_Point_D{c.x + d.x * n, c.y + d.y * n, c.z + d.z * n};
        if (m_kind == PX_PATTERN_DOTS) {
            if (m_position <= Epsilon || std::fabs(m_position + n - m_length) <= Epsilon) {
                P const x = from_double<P>(Start ? old : c);
                out.add_t(x, x);
            }
        } else {
            out.add_t(from_double<P>(old), from_double<P>(c));
        }
        m_position += n;
        return n;
    }

    double draw_patterned_dash(PX_Point_D& c, PX_Vector_D const& d, double n, PolylineAccumulator<P>& out)
    {
        if (n <= Epsilon)
            return 0.0;
        if (!(n > 0.0))
            return n;
        // A pattern that cannot advance, or one finer than can be drawn,
        // lays the part solid. Lengths run along the line in depth too; what
        // is drawn is a pass's extent across the screen (a segment that runs
        // mostly in depth shows its whole pattern within a few pixels).
        double const across = m_sum * std::sqrt(d.x * d.x + d.y * d.y);
        if (!(m_sum >= Finest_Pattern) || !(across >= Finest_Pattern) || !std::isfinite(m_sum) ||
            n / m_sum > Max_Passes) {
            PX_Point_D const old = c;
            c = PX_Point_D{c.x + d.x * n, c.y + d.y * n, c.z + d.z * n};
            m_position += n;
            out.add_t(from_double<P>(old), from_double<P>(c));
            return n;
        }
        double remaining = n;
        int const count = int(m_dashes.size());
        double lo = 0.0, hi = n;  // the part within the reach
        if (m_reach != nullptr && !within_reach(c, d, lo, hi))
            lo = hi = std::numeric_limits<double>::infinity();
        bool first_pass = true;
        while (remaining > 0.0) {
            if (!first_pass)
                pass_over(c, d, n, remaining, lo, hi);
            first_pass = false;
            double e = 0.0;
            for (int i = 0; i < count; ++i) {
                double f = m_dashes[std::size_t(i)];
                double const v = m_values[std::size_t(i)];
                if (m_offset > 0.0) {
                    m_offset -= f;
                    if (m_offset >= 0.0) {
                        e += f;
                        continue;
                    }
                    e += f + m_offset;
                    f = -m_offset;
                    m_offset = 0.0;
                }
                if (v != 0.0) {
                    double const r = std::min(remaining, f);
                    PX_Point_D const old = c;
                    c = PX_Point_D{c.x + d.x * r, c.y + d.y * r, c.z + d.z * r};
                    remaining -= r;
                    m_position += r;
                    if (v > 0.0)
                        out.add_t(from_double<P>(old), from_double<P>(c));
                    e += r;
                    if (remaining <= 0.0) {
                        m_offset = e;
                        return n;
                    }
                } else {
                    bool const at_fixed_part =
                        m_kind == PX_PATTERN_DOTS && (m_start_length != 0.0 || m_end_length != 0.0) &&
                        (std::fabs(m_position - m_start_length) <= Epsilon ||
                         std::fabs(m_position + n + m_end_length - m_length) <= Epsilon);
                    if (!at_fixed_part) {
                        P const x = from_double<P>(c);
                        out.add_t(x, x);
                    }
                }
            }
        }
        return n;
    }

private:
    // Narrows [lo, hi] to the parameters t of c + d t within the reach; false
    // when none are.
    bool within_reach(PX_Point_D const& c, PX_Vector_D const& d, double& lo, double& hi) const
    {
        auto keep = [&](double q, double s) {  // keep where q * t <= s
            if (q == 0.0)
                return s >= 0.0;
            double const t = s / q;
            if (q < 0.0)
                lo = std::max(lo, t);
            else
                hi = std::min(hi, t);
            return true;
        };
        return keep(-d.x, c.x - m_reach->left) && keep(d.x, m_reach->right - c.x) && keep(-d.y, c.y - m_reach->bottom) &&
               keep(d.y, m_reach->top - c.y) && lo <= hi;
    }

    // At the start of a pass (done = n - remaining into the part): passes
    // that end before lo, or begin after hi, are passed over in one step,
    // the last pass of the part excepted.
    void pass_over(PX_Point_D& c, PX_Vector_D const& d, double n, double& remaining, double lo, double hi)
    {
        double const done = n - remaining;
        double const target = done < lo ? std::min(lo, n - 2.0 * m_sum) : (done > hi ? n - 2.0 * m_sum : done);
        double const k = std::floor((target - done) / m_sum);
        if (!(k >= 1.0))
            return;
        double const skip = k * m_sum;
        c = PX_Point_D{c.x + d.x * skip, c.y + d.y * skip, c.z + d.z * skip};
        remaining -= skip;
        m_position += skip;
    }

    Reach const* m_reach = nullptr;
    PX_Line_Type m_type;
    double m_position = 0.0;
    double m_length;
    double m_start_length = 0.0, m_end_length = 0.0, m_offset = 0.0;
    std::vector<double> m_dashes, m_values;
    double m_sum = 0.0;
    int m_kind = 0;
};

template <class P>
void DrawPolylineWithCommonLinetype(PX_Line_Type_Set const& set, int count, P const* points,
                                    PolylineAccumulator<P>& out, Reach const* reach = nullptr)
{
    PX_Line_Type_Set_Data const* s = set.data();
    if (s == nullptr || s->count() < 1)
        return;
    PX_Line_Type const t = scaled_line_type(s->line_type(0), s->scale);
    double length = 0.0;
    for (int i = 0; i + 1 < count; ++i) {
        double const dx = double(points[i + 1].x) - double(points[i].x);
        double const dy = double(points[i + 1].y) - double(points[i].y);
        double const dz = double(points[i + 1].z) - double(points[i].z);
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    LinetypePainter<P> painter(t, length);
    painter.set_reach(reach);
    for (int i = 0; i + 1 < count; ++i)
        painter.draw(points + i, out);
}

template <class P>
void DrawPolylineWithSeparateLinetype(PX_Line_Type_Set const& set, int count, P const* points,
                                      PolylineAccumulator<P>& out, Reach const* reach = nullptr)
{
    PX_Line_Type_Set_Data const* s = set.data();
    if (s == nullptr)
        return;
    int const slots = s->entry_count;
    int const skips = s->skip_list != nullptr ? std::max(0, s->skip_count) : 0;
    if (slots <= 0 || int64_t{count} != int64_t{slots} - skips + 1)  // exact for any entry count
        return;
    int next_skip = 0;
    int segment = 0;
    for (int j = 0; j < slots; ++j) {
        if (next_skip < skips && s->skip_list[next_skip] == j) {
            ++next_skip;
            continue;
        }
        int64_t const element = int64_t{s->first_index} + j;  // a first index near the end of int stays exact
        if (segment + 1 >= count)
            break;
        PX_Line_Type const source =
            element >= 0 && element < s->count() ? s->line_type(int(element)) : PX_Line_Type::None;
        LinetypePainter<P> painter(scaled_line_type(source, s->scale), 0.0);
        painter.set_reach(reach);
        painter.draw(points + segment, out);
        ++segment;
    }
}

// Lays the rendition's line type set along the polyline and draws each
// resulting polyline with draw(rendition without the set, count, points).
// margin: how far beyond the hard clip a piece can reach the window (its
// caps and width), or negative to lay every pass.
template <class P, class Draw>
void DrawPolylineWithLineType(PX_Rendition const* rendition, int count, P const* points, Draw&& draw,
                              double margin = -1.0)
{
    if (rendition == nullptr || points == nullptr || count <= 0)
        return;
    PX_Line_Type_Set const& set = rendition->line().line_type;
    PolylineAccumulator<P> out;
    PX_Line_Type_Set_Data const* s = set.data();
    PX_Int_Rectangle const& clip = rendition->transform().hard_clip;
    Reach const reach{clip.left - margin, clip.right + margin, clip.bottom - margin, clip.top + margin};
    Reach const* bound = margin >= 0.0 && std::isfinite(margin) ? &reach : nullptr;
    if (count >= 3 && s != nullptr && s->count() == 1)
        DrawPolylineWithCommonLinetype(set, count, points, out, bound);
    else
        DrawPolylineWithSeparateLinetype(set, count, points, out, bound);
    PX_Rendition copy(*rendition);
    copy.set_line_type(PX_Line_Type_Set::None, false);
    P const* p = out.points.data();
    for (int n : out.counts) {
        draw(static_cast<PX_Rendition const*>(&copy), n, p);
        p += n;
    }
}

}  // namespace pv_linetype
