// Crossing, window, polygon and fence tests of the 3D selector, and the
// reports they end in.
#include "pick3d14/Select3dRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Truncations toward zero that match only within the 32-bit integer range.
bool same_truncation(double a, double b)
{
    constexpr double limit = 2147483648.0;
    if (!(std::fabs(a) < limit && std::fabs(b) < limit))
        return false;
    return std::trunc(a) == std::trunc(b);
}

PX_Point_D at_x(PX_Point_D const& p, PX_Point_D const& q, double x)
{
    double const t = (x - p.x) / (q.x - p.x);
    return PX_Point_D{x, p.y + t * (q.y - p.y), p.z + t * (q.z - p.z)};
}

PX_Point_D at_y(PX_Point_D const& p, PX_Point_D const& q, double y)
{
    double const t = (y - p.y) / (q.y - p.y);
    return PX_Point_D{p.x + t * (q.x - p.x), y, p.z + t * (q.z - p.z)};
}

struct Extent {
    double x0, x1, y0, y1;
};

Extent extent_of(int count, PX_Point_D const* p)
{
    Extent e{p[0].x, p[0].x, p[0].y, p[0].y};
    for (int i = 1; i < count; ++i) {
        e.x0 = std::min(e.x0, p[i].x);
        e.x1 = std::max(e.x1, p[i].x);
        e.y0 = std::min(e.y0, p[i].y);
        e.y1 = std::max(e.y1, p[i].y);
    }
    return e;
}

}  // namespace

// ---- Reports -------------------------------------------------------------------

bool Select3dRenderer::call_back()
{
    return setup.callback != nullptr && setup.callback(setup.user_data, &hit);
}

bool Select3dRenderer::report_hit(PX_Point_D const& p)
{
    hit.point = p;
    return report_hit();
}

bool Select3dRenderer::report_hit()
{
    hit.miss = false;
    bool const stop = call_back();
    return stop || !is_set_up || !setup.find_all;
}

bool Select3dRenderer::report_miss()
{
    if (!setup.report_misses)
        return false;
    hit.miss = true;
    bool const stop = call_back();
    return stop || !is_set_up;
}

bool Select3dRenderer::doInside() { return report_hit(); }
bool Select3dRenderer::doOutside() { return report_miss(); }

bool Select3dRenderer::processNothing(PX_Point_D const*, bool) { return false; }
bool Select3dRenderer::processPolyNothing(int, PX_Point_D const*, bool) { return false; }

// ---- Shared geometry ------------------------------------------------------------

bool Select3dRenderer::intersectsWith(PX_Point_D const& p1, PX_Point_D const& p2, PX_Point_D const& q1,
                                      PX_Point_D const& q2)
{
    auto in = [](double v, double a, double b) { return std::min(a, b) <= v && v <= std::max(a, b); };
    bool const pv = p1.x == p2.x, qv = q1.x == q2.x;
    double const ps = pv ? 0.0 : (p2.y - p1.y) / (p2.x - p1.x);
    double const qs = qv ? 0.0 : (q2.y - q1.y) / (q2.x - q1.x);
    double const pi = p1.y - p1.x * ps, qi = q1.y - q1.x * qs;
    // Depth of P at a point: interpolated in x, or in y when P is vertical.
    auto depth_p = [&](double x, double y) {
        if (!pv)
            return p1.z + (x - p1.x) / (p2.x - p1.x) * (p2.z - p1.z);
        if (p2.y == p1.y)
            return p1.z;
        return p1.z + (y - p1.y) / (p2.y - p1.y) * (p2.z - p1.z);
    };
    if (ps != qs || pv != qv) {
        double x, y;
        if (pv && !qv) {
            x = p1.x;
            if (!in(x, q1.x, q2.x))
                return false;
            y = qs * x + qi;
            if (!in(y, p1.y, p2.y))
                return false;
        } else if (qv && !pv) {
            x = q1.x;
            if (!in(x, p1.x, p2.x))
                return false;
            y = ps * x + pi;
            if (!in(y, q1.y, q2.y))
                return false;
        } else if (!pv && !qv) {
            x = (qi - pi) / (ps - qs);
            if (!in(x, p1.x, p2.x) || !in(x, q1.x, q2.x))
                return false;
            y = ps * x + pi;
        } else {
            return false;  // both vertical yet "different": cannot happen
        }
        hit.point = PX_Point_D{x, y, depth_p(x, y)};
        return true;
    }
    bool const same_line = pv ? p1.x == q1.x : pi == qi;
    if (!same_line)
        return false;
    auto on_p = [&](PX_Point_D const& r) { return in(r.x, p1.x, p2.x) && in(r.y, p1.y, p2.y); };
    auto on_q = [&](PX_Point_D const& r) { return in(r.x, q1.x, q2.x) && in(r.y, q1.y, q2.y); };
    if (on_p(q1)) {
        hit.point = PX_Point_D{q1.x, q1.y, depth_p(q1.x, q1.y)};
        return true;
    }
    if (on_p(q2)) {
        hit.point = PX_Point_D{q2.x, q2.y, depth_p(q2.x, q2.y)};
        return true;
    }
    if (on_q(p1)) {
        hit.point = p1;
        return true;
    }
    if (on_q(p2)) {
        hit.point = p2;
        return true;
    }
    return false;
}

bool Select3dRenderer::point_in_triangle(PX_Point_D const& t, PX_Point_D const& a, PX_Point_D const& b,
                                         PX_Point_D const& c)
{
    double const ex = t.x - a.x, ey = t.y - a.y;
    double const bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
    double u, v;
    if (bx != 0.0) {
        double const den = cy * bx - by * cx;
        if (den == 0.0)
            return false;
        v = (ey * bx - by * ex) / den;
        if (!(v >= 0.0 && v <= 1.0))
            return false;
        u = (ex - cx * v) / bx;
    } else {
        if (by == 0.0 || cx == 0.0)
            return false;
        v = ex / cx;
        if (!(v >= 0.0 && v <= 1.0))
            return false;
        u = (ey - cy * v) / by;
    }
    if (!(u > 0.0 && u + v <= 1.0))
        return false;

    // Depth at t: along two edges holding t.y, then linearly in x between them.
    auto holds = [&](PX_Point_D const& p, PX_Point_D const& q) {
        return p.y != q.y && std::min(p.y, q.y) <= t.y && t.y <= std::max(p.y, q.y);
    };
    PX_Point_D const* e[3][2] = {{&a, &b}, {&a, &c}, {&b, &c}};
    int first = -1, second = -1;
    if (holds(a, b)) {
        first = 0;
        second = holds(a, c) ? 1 : (holds(b, c) ? 2 : -1);
    } else if (holds(a, c) && holds(b, c)) {
        first = 1;
        second = 2;
    }
    double z = (a.z + b.z + c.z) / 3.0;
    if (first >= 0 && second >= 0) {
        PX_Point_D const p = at_y(*e[first][0], *e[first][1], t.y);
        PX_Point_D const q = at_y(*e[second][0], *e[second][1], t.y);
        if (p.x != q.x && std::min(p.x, q.x) <= t.x && t.x <= std::max(p.x, q.x))
            z = p.z + (t.x - p.x) / (q.x - p.x) * (q.z - p.z);
    }
    hit.point = PX_Point_D{t.x, t.y, z};
    return true;
}

bool Select3dRenderer::triCrossing(PX_Point_D const* points)
{
    PX_Point_D v[3] = {points[0], points[1], points[2]};
    std::stable_sort(v, v + 3, [](PX_Point_D const& l, PX_Point_D const& r) { return l.x < r.x; });
    PX_Point_D const &a = v[0], &b = v[1], &c = v[2];
    Selection3DSetupData const& s = setup;
    if (a.x > s.x_max || c.x < s.x_min)
        return false;
    if (a.x >= s.x_min)
        return triCrossingRight(a, b, c);
    auto in_y = [&](PX_Point_D const& p) { return p.y >= s.y_min && p.y <= s.y_max; };
    if (b.x < s.x_min) {
        PX_Point_D const i = at_x(a, c, s.x_min), j = at_x(b, c, s.x_min);
        if (in_y(i)) {
            hit.point = i;
            return true;
        }
        if (in_y(j)) {
            hit.point = j;
            return true;
        }
        return triCrossingRight(i, j, c);
    }
    PX_Point_D const i = at_x(a, b, s.x_min);
    if (in_y(i)) {
        hit.point = i;
        return true;
    }
    if (triCrossingRight(i, b, c))
        return true;
    PX_Point_D const k = at_x(a, c, s.x_min);
    if (in_y(k)) {
        hit.point = k;
        return true;
    }
    return triCrossingRight(i, k, c);
}

bool Select3dRenderer::triCrossingRight(PX_Point_D const& a, PX_Point_D const& b, PX_Point_D const& c)
{
    Selection3DSetupData const& s = setup;
    if (c.x <= s.x_max)
        return triCrossingBottomTop(a, b, c);
    auto in_y = [&](PX_Point_D const& p) { return p.y >= s.y_min && p.y <= s.y_max; };
    PX_Point_D const i = at_x(a, c, s.x_max);
    if (b.x > s.x_max) {
        PX_Point_D const j = at_x(a, b, s.x_max);
        if (in_y(j)) {
            hit.point = j;
            return true;
        }
        if (in_y(i)) {
            hit.point = i;
            return true;
        }
        return triCrossingBottomTop(a, j, i);
    }
    if (in_y(i)) {
        hit.point = i;
        return true;
    }
    if (triCrossingBottomTop(a, b, i))
        return true;
    PX_Point_D const k = at_x(b, c, s.x_max);
    if (in_y(k)) {
        hit.point = k;
        return true;
    }
    return triCrossingBottomTop(b, k, i);
}

bool Select3dRenderer::triCrossingBottomTop(PX_Point_D const& a, PX_Point_D const& b, PX_Point_D const& c)
{
    Selection3DSetupData const& s = setup;
    for (PX_Point_D const* p : {&a, &b, &c})
        if (p->y >= s.y_min && p->y <= s.y_max) {
            hit.point = *p;
            return true;
        }
    auto below = [&](PX_Point_D const& p) { return p.y < s.y_min; };
    auto above = [&](PX_Point_D const& p) { return p.y > s.y_max; };
    if ((below(a) && below(b) && below(c)) || (above(a) && above(b) && above(c)))
        return false;
    if (below(a)) {
        hit.point = at_y(a, above(b) ? b : c, s.y_min);
        return true;
    }
    if (above(a)) {
        hit.point = at_y(a, below(b) ? b : c, s.y_max);
        return true;
    }
    return false;
}

void cut_poly_to_zplane(double plane, bool keep_above, int count, PX_Point_D const* in, int* out_count,
                        PX_Point_D* out)
{
    *out_count = 0;
    float const s = keep_above ? 1.0f : -1.0f;
    float const pl = static_cast<float>(plane);
    for (int i = 0; i < count; ++i) {
        PX_Point_D const& cd = in[i];
        PX_Point_D const& nd = in[(i + 1) % count];
        float const cx = float(cd.x), cy = float(cd.y), cz = float(cd.z);
        float const nx = float(nd.x), ny = float(nd.y), nz = float(nd.z);
        bool const c_cut = (pl - cz) * s > 0.000001f;
        bool const n_cut = (pl - nz) * s > 0.000001f;
        auto crossing = [&]() {
            float const t = (pl - cz) / (nz - cz);
            return PX_Point_D{cx + t * (nx - cx), cy + t * (ny - cy), cz + t * (nz - cz)};
        };
        if (c_cut && !n_cut) {
            out[(*out_count)++] = crossing();
            out[(*out_count)++] = PX_Point_D{nx, ny, nz};
        } else if (!c_cut && n_cut) {
            out[(*out_count)++] = crossing();
        } else if (!c_cut && !n_cut) {
            out[(*out_count)++] = PX_Point_D{nx, ny, nz};
        }
    }
}

// ---- Window and crossing -----------------------------------------------------------

bool Select3dRenderer::processDotWindow(PX_Point_D const* p, bool clipped)
{
    Selection3DSetupData const& s = setup;
    if (!clipped && p->x >= s.x_min && p->x <= s.x_max && p->y >= s.y_min && p->y <= s.y_max)
        return report_hit(*p);
    return report_miss();
}

bool Select3dRenderer::processVecWindow(PX_Point_D const* p, bool clipped)
{
    return processPolyWindow(2, p, clipped);
}

bool Select3dRenderer::processTriWindow(PX_Point_D const* p, bool clipped)
{
    return processPolyWindow(3, p, clipped);
}

bool Select3dRenderer::processPolyWindow(int count, PX_Point_D const* p, bool clipped)
{
    if (clipped || count < 1)
        return report_miss();
    Extent const e = extent_of(count, p);
    Selection3DSetupData const& s = setup;
    if (e.x0 >= s.x_min && e.x1 <= s.x_max && e.y0 >= s.y_min && e.y1 <= s.y_max)
        return report_hit(p[0]);
    return report_miss();
}

bool Select3dRenderer::processDotCrossing(PX_Point_D const* p, bool clipped) { return processDotWindow(p, clipped); }

bool Select3dRenderer::processVecCrossing(PX_Point_D const* p, bool)
{
    Selection3DSetupData const& s = setup;
    PX_Point_D a = p[0], b = p[1];
    if (b.x < a.x)
        std::swap(a, b);
    if (std::trunc(b.x - a.x) == 0.0 && std::trunc(b.y - a.y) == 0.0)
        return processDotCrossing(&p[0], false);
    int ca = 0;
    if (a.x < s.x_min)
        ca |= 1;
    else if (a.x > s.x_max)
        return report_miss();
    if (a.y < s.y_min)
        ca |= 4;
    else if (a.y > s.y_max)
        ca |= 8;
    if (ca == 0)
        return report_hit(a);
    if (b.x < s.x_min)
        return report_miss();
    int cb = 0;
    if (b.x > s.x_max)
        cb |= 2;
    if (b.y < s.y_min)
        cb |= 4;
    else if (b.y > s.y_max)
        cb |= 8;
    if (cb == 0)
        return report_hit(b);
    if ((ca & cb) != 0)
        return report_miss();
    // The segment's point at a horizontal window edge, when within the x range.
    auto edge_point = [&](double y) {
        PX_Point_D const q = at_y(a, b, y);
        return q.x >= s.x_min && q.x <= s.x_max ? report_hit(q) : report_miss();
    };
    if ((ca & 1) != 0) {
        PX_Point_D const i = at_x(a, b, s.x_min);
        if (i.y < s.y_min)
            return (cb & 4) != 0 ? report_miss() : edge_point(s.y_min);
        if (i.y > s.y_max)
            return (cb & 8) != 0 ? report_miss() : edge_point(s.y_max);
        return report_hit(i);
    }
    if ((cb & 2) != 0) {
        PX_Point_D const j = at_x(a, b, s.x_max);
        if (j.y < s.y_min)
            return (ca & 4) != 0 ? report_miss() : edge_point(s.y_min);
        if (j.y > s.y_max)
            return (ca & 8) != 0 ? report_miss() : edge_point(s.y_max);
        return report_hit(j);
    }
    return report_hit(a);
}

bool Select3dRenderer::processTriCrossing(PX_Point_D const* p, bool)
{
    Selection3DSetupData const& s = setup;
    PX_Point_D const centre{(s.x_min + s.x_max) / 2, (s.y_min + s.y_max) / 2, 0};
    if (point_in_triangle(centre, p[0], p[1], p[2]) || triCrossing(p))
        return report_hit();
    return report_miss();
}

bool Select3dRenderer::processPolyCrossing(int count, PX_Point_D const* p, bool)
{
    if (count < 1)
        return report_miss();
    Selection3DSetupData const& s = setup;
    Extent const e = extent_of(count, p);
    if (e.x0 >= s.x_min && e.x1 <= s.x_max && e.y0 >= s.y_min && e.y1 <= s.y_max)
        return report_hit(p[0]);
    if (e.y1 < s.y_min || e.y0 > s.y_max || e.x1 < s.x_min || e.x0 > s.x_max)
        return report_miss();
    PX_Point_D const c[4] = {{s.x_min, s.y_min, 0}, {s.x_max, s.y_min, 0}, {s.x_max, s.y_max, 0}, {s.x_min, s.y_max, 0}};
    for (int k = 0; k + 1 < count; ++k)
        for (int side = 0; side < 4; ++side)
            if (intersectsWith(p[k], p[k + 1], c[side], c[(side + 1) % 4]))
                return report_hit();
    PX_Contour_Set const contour(count, p, false);
    if (contour.data() != nullptr && contour->point_inside(c[0])) {
        double z = 0;
        for (int i = 0; i < count; ++i)
            z += p[i].z;
        return report_hit(PX_Point_D{s.x_min, s.y_min, z / count});
    }
    return report_miss();
}

// ---- Crossing with depth limits ---------------------------------------------------------

namespace {

struct Limits {
    Selection3DSetupData const& s;
    bool below(double z) const { return s.use_z_min && z < s.z_min; }
    bool above(double z) const { return s.use_z_max && z > s.z_max; }
};

}  // namespace

bool Select3dRenderer::processDotCrossingZ(PX_Point_D const* p, bool clipped)
{
    Limits const l{setup};
    if (clipped || l.below(p->z) || l.above(p->z))
        return report_miss();
    return processDotWindow(p, false);
}

bool Select3dRenderer::processVecCrossingZ(PX_Point_D const* p, bool)
{
    Limits const l{setup};
    PX_Point_D lo = p[0], hi = p[1];
    if (hi.z < lo.z)
        std::swap(lo, hi);
    if (l.above(lo.z) || l.below(hi.z))
        return report_miss();
    double const dz = hi.z - lo.z;
    PX_Point_D const lo0 = lo;
    double const tolerance = double(0.000001f);
    if (setup.use_z_min && lo.z < setup.z_min - tolerance) {
        double const t = (setup.z_min - lo0.z) / dz;
        lo = PX_Point_D{lo0.x + t * (hi.x - lo0.x), lo0.y + t * (hi.y - lo0.y), lo0.z + t * dz};
    }
    if (setup.use_z_max && hi.z > setup.z_max + tolerance) {
        double const t = (hi.z - setup.z_max) / dz;
        hi = PX_Point_D{hi.x - t * (hi.x - lo0.x), hi.y - t * (hi.y - lo0.y), hi.z - t * dz};
    }
    PX_Point_D const pair[2] = {lo, hi};
    return processVecCrossing(pair, false);
}

bool Select3dRenderer::processTriCrossingZ(PX_Point_D const* p, bool)
{
    Limits const l{setup};
    PX_Point_D v[3] = {p[0], p[1], p[2]};
    std::stable_sort(v, v + 3, [](PX_Point_D const& a, PX_Point_D const& b) { return a.z < b.z; });
    if (l.above(v[0].z) || l.below(v[2].z))
        return report_miss();
    if (l.above(v[2].z) || l.below(v[0].z))
        return processClippedPoly(3, v);
    return processTriCrossing(v, false);
}

bool Select3dRenderer::processPolyCrossingZ(int count, PX_Point_D const* p, bool)
{
    Limits const l{setup};
    bool all_above = true, all_below = true, some = false;
    for (int i = 0; i < count; ++i) {
        all_above = all_above && l.above(p[i].z);
        all_below = all_below && l.below(p[i].z);
        some = some || l.above(p[i].z) || l.below(p[i].z);
    }
    if (count < 1 || all_above || all_below)
        return report_miss();
    if (some)
        return processClippedPoly(count, p);
    return processPolyCrossing(count, p, false);
}

bool Select3dRenderer::processClippedPoly(int count, PX_Point_D const* points)
{
    // Each cut at most doubles the points; the buffers hold what the cuts make
    // and the caller's array is never written.
    m_work.assign(points, points + count);
    int n = count;
    if (setup.use_z_min) {
        m_cut.resize(static_cast<size_t>(2 * n + 2));
        cut_poly_to_zplane(setup.z_min, true, n, m_work.data(), &n, m_cut.data());
        m_work.assign(m_cut.begin(), m_cut.begin() + n);
    }
    if (setup.use_z_max) {
        m_cut.resize(static_cast<size_t>(2 * n + 2));
        cut_poly_to_zplane(setup.z_max, false, n, m_work.data(), &n, m_cut.data());
        m_work.assign(m_cut.begin(), m_cut.begin() + n);
    }
    std::vector<PX_Point_D> const piece(m_work.begin(), m_work.begin() + n);
    return processPolyCrossing(n, piece.data(), false);
}

// ---- Selection polygon ------------------------------------------------------------------

bool Select3dRenderer::polygon_inside(PX_Point_D const& p) const
{
    return contour_set != nullptr && contour_set->data() != nullptr && contour_set->data()->point_inside(p);
}

bool Select3dRenderer::box_overlaps(int count, PX_Point_D const* p) const
{
    Extent const e = extent_of(count, p);
    return !(e.x0 > polygon_box[1] || polygon_box[0] > e.x1 || e.y0 > polygon_box[3] || polygon_box[2] > e.y1);
}

bool Select3dRenderer::box_holds(int count, PX_Point_D const* p) const
{
    Extent const e = extent_of(count, p);
    return e.x0 >= polygon_box[0] && e.x1 <= polygon_box[1] && e.y0 >= polygon_box[2] && e.y1 <= polygon_box[3];
}

// Whether a selection polygon edge (the closing edge aside) meets an edge of
// the piece: a triangle's three edges P0-P1, P0-P2, P1-P2, or the open edges
// of a segment or polygon.
bool Select3dRenderer::any_polygon_edge_meets(int count, PX_Point_D const* p, bool triangle)
{
    PX_Point_D const* q = setup.polygon_points;
    if (q == nullptr)
        return false;
    for (int i = 0; i + 1 < setup.polygon_count; ++i) {
        if (triangle) {
            if (intersectsWith(p[0], p[1], q[i], q[i + 1]) || intersectsWith(p[0], p[2], q[i], q[i + 1]) ||
                intersectsWith(p[1], p[2], q[i], q[i + 1]))
                return true;
        } else {
            for (int k = 0; k + 1 < count; ++k)
                if (intersectsWith(p[k], p[k + 1], q[i], q[i + 1]))
                    return true;
        }
    }
    return false;
}

bool Select3dRenderer::processDotCPoly(PX_Point_D const* p, bool clipped)
{
    if (clipped || contour_set == nullptr || !box_holds(1, p) || !polygon_inside(*p))
        return report_miss();
    return report_hit(*p);
}

bool Select3dRenderer::processVecCPoly(PX_Point_D const* p, bool) { return processPolyCPoly(2, p, false); }

bool Select3dRenderer::processTriCPoly(PX_Point_D const* p, bool)
{
    if (contour_set == nullptr || !box_overlaps(3, p))
        return report_miss();
    if (any_polygon_edge_meets(3, p, true))
        return report_hit();
    if (polygon_inside(p[0]))
        return report_hit(p[0]);
    return report_miss();
}

bool Select3dRenderer::processPolyCPoly(int count, PX_Point_D const* p, bool)
{
    if (count < 1 || contour_set == nullptr || !box_overlaps(count, p))
        return report_miss();
    if (any_polygon_edge_meets(count, p, false))
        return report_hit();
    if (polygon_inside(p[0]))
        return report_hit(p[0]);
    return report_miss();
}

bool Select3dRenderer::processDotWPoly(PX_Point_D const* p, bool clipped) { return processDotCPoly(p, clipped); }

bool Select3dRenderer::processVecWPoly(PX_Point_D const* p, bool clipped) { return processPolyWPoly(2, p, clipped); }

bool Select3dRenderer::processTriWPoly(PX_Point_D const* p, bool clipped)
{
    if (clipped || contour_set == nullptr || !box_holds(3, p) || any_polygon_edge_meets(3, p, true) ||
        !polygon_inside(p[0]))
        return report_miss();
    return report_hit(p[0]);
}

bool Select3dRenderer::processPolyWPoly(int count, PX_Point_D const* p, bool clipped)
{
    if (clipped || count < 1 || contour_set == nullptr || !box_holds(count, p) ||
        any_polygon_edge_meets(count, p, false))
        return report_miss();
    for (int i = 0; i < count; ++i)
        if (polygon_inside(p[i]))
            return report_hit(p[i]);
    return report_miss();
}

// ---- Fence -----------------------------------------------------------------------------

bool Select3dRenderer::fence_dot(PX_Point_D const& d)
{
    PX_Point_D const* f = setup.polygon_points;
    bool found = false, stop = false;
    for (int k = 0; f != nullptr && k + 1 < setup.polygon_count; ++k) {
        bool match;
        if (f[k].x != f[k + 1].x) {
            double const slope = (f[k + 1].y - f[k].y) / (f[k + 1].x - f[k].x);
            double const intercept = f[k].y - f[k].x * slope;
            match = same_truncation(slope * d.x + intercept, d.y);
        } else {
            match = same_truncation(f[k].x, d.x);
        }
        if (match) {
            found = true;
            stop = report_hit(d) || stop;
        }
    }
    return found ? stop : report_miss();
}

bool Select3dRenderer::processDotFence(PX_Point_D const* p, bool clipped)
{
    if (clipped || setup.polygon_count < 2 || setup.polygon_points == nullptr)
        return report_miss();
    return fence_dot(*p);
}

bool Select3dRenderer::processVecFence(PX_Point_D const* p, bool)
{
    PX_Point_D const* f = setup.polygon_points;
    bool found = false, stop = false;
    for (int k = 0; f != nullptr && k + 1 < setup.polygon_count; ++k)
        if (intersectsWith(p[0], p[1], f[k], f[k + 1])) {
            found = true;
            stop = report_hit() || stop;
        }
    return found ? stop : report_miss();
}

bool Select3dRenderer::processTriFence(PX_Point_D const* p, bool)
{
    if (same_truncation(p[0].x, p[1].x) && same_truncation(p[0].x, p[2].x) && same_truncation(p[0].y, p[1].y) &&
        same_truncation(p[0].y, p[2].y))
        return processDotFence(&p[0], false);
    PX_Point_D const* f = setup.polygon_points;
    for (int k = 0; f != nullptr && k + 1 < setup.polygon_count; ++k) {
        if (intersectsWith(p[0], p[1], f[k], f[k + 1]) || intersectsWith(p[0], p[2], f[k], f[k + 1]) ||
            intersectsWith(p[1], p[2], f[k], f[k + 1]) || point_in_triangle(f[k], p[0], p[1], p[2]))
            return report_hit();
    }
    return report_miss();
}

bool Select3dRenderer::processPolyFence(int count, PX_Point_D const* p, bool)
{
    PX_Point_D const* f = setup.polygon_points;
    if (count < 1 || f == nullptr || setup.polygon_count < 2)
        return report_miss();
    Extent const e = extent_of(count, p);
    bool found = false, stop = false, overlapped = false;
    for (int k = 0; k + 1 < setup.polygon_count; ++k) {
        Extent const s = extent_of(2, f + k);
        if (s.y0 > e.y1 || e.x0 > s.x1 || e.y0 > s.y1 || s.x0 > e.x1)
            continue;
        overlapped = true;
        for (int i = 0; i + 1 < count; ++i)
            if (intersectsWith(p[i], p[i + 1], f[k], f[k + 1])) {
                found = true;
                stop = report_hit() || stop;
            }
    }
    if (found)
        return stop;
    if (overlapped) {
        PX_Contour_Set const contour(count, p, false);
        if (contour.data() != nullptr && contour->point_inside(f[0])) {
            double z = 0;
            for (int i = 0; i < count; ++i)
                z += p[i].z;
            return report_hit(PX_Point_D{f[0].x, f[0].y, z / count});
        }
    }
    return report_miss();
}
