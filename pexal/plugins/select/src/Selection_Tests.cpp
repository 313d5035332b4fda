#include "select/Selection_Tests.h"

#include "pexal/PV_Clip.h"
#include "pexal/PX_Contour_Set.h"

#include <climits>
#include <cmath>
#include <vector>

float prox_test_polyline(PX_Point const& s, float r, int count, PX_Point const* points)
{
    if (count < 2 || points == nullptr)
        return select_no_hit;
    float t2 = r * r;
    bool found = false;
    for (int i = 0; i + 1 < count; ++i) {
        PX_Point const& a = points[i];
        PX_Point const& b = points[i + 1];
        float const p = (s.x - a.x) * (b.x - a.x) + (s.y - a.y) * (b.y - a.y);
        float d2;
        bool within;
        if (p < 1e-6f) {
            d2 = (a.x - s.x) * (a.x - s.x) + (a.y - s.y) * (a.y - s.y);
            within = d2 <= t2;
        } else {
            float const l2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
            if (p > l2) {
                d2 = (b.x - s.x) * (b.x - s.x) + (b.y - s.y) * (b.y - s.y);
                within = d2 <= t2;
            } else {
                // Twice the area of the triangle s, a, b over the segment length.
                float const c = (a.x - s.x) * (a.y - b.y) - (a.y - s.y) * (a.x - b.x);
                within = t2 * l2 >= c * c;
                d2 = within ? c * c / l2 : 0.0f;
            }
        }
        if (within) {
            found = true;
            t2 = d2;
        }
    }
    return found ? std::sqrt(t2) : select_no_hit;
}

bool point_in_triangle(PX_Point const& p, PX_Point const* t)
{
    PX_Point const& a = t[0];
    PX_Point const& b = t[1];
    PX_Point const& c = t[2];
    float u;
    float v;
    if (b.x != a.x) {
        float const den = (c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x);
        if (den == 0.0f)
            return false;
        v = ((p.y - a.y) * (b.x - a.x) - (b.y - a.y) * (p.x - a.x)) / den;
        if (!(v >= 0.0f && v <= 1.0f))
            return false;
        u = ((p.x - a.x) - (c.x - a.x) * v) / (b.x - a.x);
    } else {
        if (b.y == a.y || c.x == a.x)
            return false;
        v = (p.x - a.x) / (c.x - a.x);
        if (!(v >= 0.0f && v <= 1.0f))
            return false;
        u = ((p.y - a.y) - (c.y - a.y) * v) / (b.y - a.y);
    }
    return u > 0.0f && u + v <= 1.0f;
}

float prox_test_polytriangle(PX_Point const& s, float r, int count, PX_Point const* points)
{
    if (points == nullptr)
        return select_no_hit;
    for (int i = 0; i + 2 < count; ++i)
        if (point_in_triangle(s, points + i))
            return 0.0f;
    float const d = prox_test_polyline(s, r, count, points);
    float v = d <= r ? d : select_no_hit;
    for (int i = 0; i + 2 < count; ++i) {
        PX_Point const edge[2] = {points[i], points[i + 2]};
        float const e = prox_test_polyline(s, r, 2, edge);
        if (e <= r && e < v)
            v = e;
    }
    return v;
}

namespace {

// Outcodes of up to 64 points on the stack, more on the heap.
class Outcodes {
public:
    explicit Outcodes(int count)
    {
        if (count > 64) {
            m_heap.resize(static_cast<size_t>(count));
            m_codes = m_heap.data();
        } else {
            m_codes = m_fixed;
        }
    }
    short* get() { return m_codes; }

private:
    short m_fixed[64];
    std::vector<short> m_heap;
    short* m_codes;
};

void take_smaller(float& best, float z)
{
    if (z < best)
        best = z;
}

}  // namespace

float select_clipped_polyline(PX_Int_Rectangle const& area, PX_Point const* p, PX_Point const* q, bool swapped)
{
    float const l = static_cast<float>(area.left);
    float const r = static_cast<float>(area.right);
    float const b = static_cast<float>(area.bottom);
    float const t = static_cast<float>(area.top);
    PX_Point const& P = *p;
    PX_Point const& Q = *q;

    float tt;
    if (l > P.x)
        tt = (l - P.x) / (Q.x - P.x);
    else if (P.x > r)
        tt = (r - P.x) / (Q.x - P.x);
    else
        tt = 0.0f;
    float t0 = tt > 0.0f ? tt : 0.0f;
    if (b > P.y)
        tt = (b - P.y) / (Q.y - P.y);
    else if (P.y > t)
        tt = (t - P.y) / (Q.y - P.y);
    else
        tt = 0.0f;
    if (tt > t0)
        t0 = tt;

    if (t0 > 0.99f && !swapped)
        return select_clipped_polyline(area, q, p, true);

    if (l > Q.x)
        tt = (l - P.x) / (Q.x - P.x);
    else if (Q.x > r)
        tt = (r - P.x) / (Q.x - P.x);
    else
        tt = 1.0f;
    float t1 = tt < 1.0f ? tt : 1.0f;
    if (b > Q.y)
        tt = (b - P.y) / (Q.y - P.y);
    else if (Q.y > t)
        tt = (t - P.y) / (Q.y - P.y);
    else
        tt = 1.0f;
    if (tt < t1)
        t1 = tt;

    if (!(t0 < t1))
        return select_no_hit;
    float const z0 = t0 > 0.0f ? P.z + t0 * (Q.z - P.z) : P.z;
    float const z1 = t1 < 1.0f ? P.z + t1 * (Q.z - P.z) : Q.z;
    float v = select_no_hit;
    take_smaller(v, z0);
    take_smaller(v, z1);
    return v;
}

float area_test_polyline(PX_Int_Rectangle const& area, int count, PX_Point const* points, bool partial)
{
    if (count < 1 || points == nullptr)
        return select_no_hit;
    Outcodes outcodes(count);
    short* const codes = outcodes.get();
    int const inside = PV_Clip(area, count, points, codes);

    if (inside == count) {
        float v = select_no_hit;
        for (int i = 0; i < count; ++i)
            take_smaller(v, points[i].z);
        return v;
    }
    if (inside == 0 || !partial || count == 1)
        return select_no_hit;

    float v = select_no_hit;
    int i = 0;
    while (i + 1 < count) {
        short const c0 = codes[i];
        short const c1 = codes[i + 1];
        if ((c0 & c1) != 0) {
            ++i;
        } else if (c0 != 0 || c1 != 0) {
            take_smaller(v, select_clipped_polyline(area, &points[i], &points[i + 1], false));
            ++i;
        } else {
            // A run of points inside: their own depths; the segment leaving the
            // run is clipped on the next step.
            take_smaller(v, points[i].z);
            int j = i + 1;
            while (j < count && codes[j] == 0) {
                take_smaller(v, points[j].z);
                ++j;
            }
            i = j - 1;
        }
    }
    return v;
}

float area_test_polytriangle(PX_Int_Rectangle const& area, int count, PX_Point const* points, bool partial)
{
    float v = area_test_polyline(area, count, points, partial);
    if (count < 3 || points == nullptr)
        return v;
    for (int i = 0; i + 2 < count; ++i) {
        PX_Point const edge[2] = {points[i], points[i + 2]};
        take_smaller(v, area_test_polyline(area, 2, edge, partial));
    }
    if (!(v < select_no_hit) && partial) {
        // No edge reaches the rectangle: it may still lie inside a triangle.
        PX_Point const corner{static_cast<float>(area.left), static_cast<float>(area.bottom), 0.0f};
        float const xs[2] = {static_cast<float>(area.left), static_cast<float>(area.right)};
        float const ys[2] = {static_cast<float>(area.bottom), static_cast<float>(area.top)};
        float best = select_no_hit;
        for (int i = 0; i + 2 < count; ++i) {
            if (!point_in_triangle(corner, points + i))
                continue;
            PX_Point const& p0 = points[i];
            PX_Point const& p1 = points[i + 1];
            PX_Point const& p2 = points[i + 2];
            float const ax = p0.x - p1.x, ay = p0.y - p1.y, az = p0.z - p1.z;
            float const bx = p2.x - p1.x, by = p2.y - p1.y, bz = p2.z - p1.z;
            float const nx = ay * bz - az * by;
            float const ny = az * bx - ax * bz;
            float const nz = ax * by - ay * bx;
            if (nz == 0.0f)
                continue;
            float const d = nx * p0.x + ny * p0.y + nz * p0.z;
            for (float x : xs)
                for (float y : ys)
                    take_smaller(best, (d - nx * x - ny * y) / nz);
        }
        return best;
    }
    return v;
}

float area_test_polygon(PX_Int_Rectangle const& area, int count, PX_Point const* points, bool partial)
{
    if (count < 1 || points == nullptr)
        return select_no_hit;
    if (!partial) {
        float const l = static_cast<float>(area.left), r = static_cast<float>(area.right);
        float const b = static_cast<float>(area.bottom), t = static_cast<float>(area.top);
        float v = select_no_hit;
        for (int i = 0; i < count; ++i) {
            PX_Point const& p = points[i];
            if (!(p.x >= l && p.x <= r && p.y >= b && p.y <= t))
                return select_no_hit;
            take_smaller(v, p.z);
        }
        return v;
    }
    PX_Contour_Set const contour(count, points, false);
    PX_Point const corner{static_cast<float>(area.left), static_cast<float>(area.bottom), 0.0f};
    if (contour.data() != nullptr && contour->point_inside(corner)) {
        float const z = std::fabs(points[0].z);
        if (z < select_no_hit)
            return z;
    }
    float v = area_test_polyline(area, count, points, true);
    PX_Point const closing[2] = {points[0], points[count - 1]};
    take_smaller(v, area_test_polyline(area, 2, closing, true));
    return v;
}

int32_t select_round(float v)
{
    if (!(v == v))
        return INT_MIN;
    double const r = v >= 0.0f ? static_cast<double>(v) + 0.5 : static_cast<double>(v) - 0.499999;
    if (r >= 2147483647.0)
        return INT_MAX;
    if (r <= -2147483648.0)
        return INT_MIN;
    return static_cast<int32_t>(r);
}

// ---- Shared action pieces --------------------------------------------------------

#include "select/Selection_Actions.h"

#include "pexal/PV_Standard_DC.h"

Select_Float_Points::Select_Float_Points(int count, PX_DCI_Point const* points)
    : m_points(m_fixed), m_count(count > 0 && points != nullptr ? count : 0)
{
    if (m_count > 64) {
        m_heap.resize(static_cast<size_t>(m_count));
        m_points = m_heap.data();
    }
    for (int i = 0; i < m_count; ++i)
        m_points[i] = select_to_float(points[i]);
}

namespace {

class Depth_Scope {
public:
    explicit Depth_Scope(int32_t* depth) : m_depth(depth) { ++*m_depth; }
    Depth_Scope(Depth_Scope const&) = delete;
    Depth_Scope& operator=(Depth_Scope const&) = delete;
    ~Depth_Scope() { --*m_depth; }

private:
    int32_t* m_depth;
};

// Complex clip, a line pattern or a weight above the limit: the standard
// polyline routine breaks the line down.
bool passes_line_rules(PX_Selector_Data const* selector, PX_Rendition const* rendition)
{
    return select_has_complex_clip(rendition) ||
           (rendition != nullptr &&
            (rendition->line().line_pattern != 0 || rendition->line().line_weight > selector->line_weight_limit));
}

}  // namespace

bool Select_Pass_On::dot(PX_Rendition const* rendition, PX_Point const* p, PX_RGB32 const* colour) const
{
    if (*depth > 0 || !select_has_complex_clip(rendition))
        return false;
    Selection_Bracket b(selector, callback, callback_data);
    Depth_Scope d(depth);
    PV_Standard_Draw_DC_Dot(selector, rendition, p, colour);
    return true;
}

bool Select_Pass_On::polyline(PX_Rendition const* rendition, int count, PX_Point const* points) const
{
    if (*depth > 0 || !passes_line_rules(selector, rendition))
        return false;
    Selection_Bracket b(selector, callback, callback_data);
    Depth_Scope d(depth);
    PV_Standard_Draw_DC_Polyline(selector, rendition, count, points);
    return true;
}

bool Select_Pass_On::polytriangle(PX_Rendition const* rendition, int count, PX_Point const* points) const
{
    if (*depth > 0 || !select_has_complex_clip(rendition))
        return false;
    Selection_Bracket b(selector, callback, callback_data);
    Depth_Scope d(depth);
    PV_Standard_Draw_DC_Polytriangle(selector, rendition, count, points);
    return true;
}

bool Select_Pass_On::polygon(PX_Rendition const* rendition, int count, PX_Point const* points,
                             PX_RGB32 const* colours) const
{
    if (*depth > 0 || !select_has_complex_clip(rendition))
        return false;
    Selection_Bracket b(selector, callback, callback_data);
    Depth_Scope d(depth);
    PV_Standard_Draw_DC_Polygon(selector, rendition, count, points, colours);
    return true;
}

bool Select_Pass_On::image(PX_Rendition const* rendition, PX_Point const* start, PX_Point const* end,
                           bool bracket) const
{
    if (*depth > 0 || !select_has_complex_clip(rendition))
        return false;
    Depth_Scope d(depth);
    PX_Point const strip[4] = {{start->x, start->y, start->z},
                               {end->x, start->y, end->z},
                               {start->x, end->y, start->z},
                               {end->x, end->y, end->z}};
    if (bracket) {
        Selection_Bracket b(selector, callback, callback_data);
        PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*selector, rendition, 4, static_cast<PX_Point const*>(strip));
    } else {
        PV_Standard_Draw_DC_Polytriangle(selector, rendition, 4, strip);
    }
    return true;
}

float area_test_dot(PX_Int_Rectangle const& area, PX_Point const& p)
{
    bool const inside = p.x >= static_cast<float>(area.left) && p.x <= static_cast<float>(area.right) &&
                        p.y >= static_cast<float>(area.bottom) && p.y <= static_cast<float>(area.top);
    return inside && p.z < select_no_hit ? p.z : select_no_hit;
}

float area_test_image(PX_Int_Rectangle const& area, PX_Point const& start, PX_Point const& end, bool partial)
{
    float const l = static_cast<float>(area.left), r = static_cast<float>(area.right);
    float const b = static_cast<float>(area.bottom), t = static_cast<float>(area.top);
    bool const met = partial ? (r >= start.x && end.x >= l && start.y >= b && t >= end.y)
                             : (start.x >= l && r >= end.x && t >= start.y && end.y >= b);
    if (!met)
        return select_no_hit;
    float const z = start.z < end.z ? start.z : end.z;
    return z < select_no_hit ? z : select_no_hit;
}


bool Select_Pass_On::dot(PX_Rendition const* rendition, PX_DCI_Point const* p, PX_RGB32 const* colour) const
{
    if (*depth > 0 || !select_has_complex_clip(rendition))
        return false;
    Selection_Bracket b(selector, callback, callback_data);
    Depth_Scope d(depth);
    PV_Standard_Draw_DCI_Dot(selector, rendition, p, colour);
    return true;
}

bool Select_Pass_On::polyline(PX_Rendition const* rendition, int count, PX_DCI_Point const* points) const
{
    if (*depth > 0 || !passes_line_rules(selector, rendition))
        return false;
    Selection_Bracket b(selector, callback, callback_data);
    Depth_Scope d(depth);
    PV_Standard_Draw_DCI_Polyline(selector, rendition, count, points);
    return true;
}

bool Select_Pass_On::polytriangle(PX_Rendition const* rendition, int count, PX_DCI_Point const* points) const
{
    if (*depth > 0 || !select_has_complex_clip(rendition))
        return false;
    Selection_Bracket b(selector, callback, callback_data);
    Depth_Scope d(depth);
    PV_Standard_Draw_DCI_Polytriangle(selector, rendition, count, points);
    return true;
}

bool Select_Pass_On::polygon(PX_Rendition const* rendition, int count, PX_DCI_Point const* points,
                             PX_RGB32 const* colours) const
{
    if (*depth > 0 || !select_has_complex_clip(rendition))
        return false;
    Selection_Bracket b(selector, callback, callback_data);
    Depth_Scope d(depth);
    PV_Standard_Draw_DCI_Polygon(selector, rendition, count, points, colours);
    return true;
}

bool Select_Pass_On::image(PX_Rendition const* rendition, PX_DCI_Point const* start, PX_DCI_Point const* end) const
{
    if (*depth > 0 || !select_has_complex_clip(rendition))
        return false;
    Depth_Scope d(depth);
    PX_DCI_Point const strip[4] = {{start->x, start->y, start->z},
                                   {end->x, start->y, end->z},
                                   {start->x, end->y, start->z},
                                   {end->x, end->y, end->z}};
    PV_Standard_Draw_DCI_Polytriangle(selector, rendition, 4, strip);
    return true;
}
