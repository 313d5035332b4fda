// Hidden-line scene records and the visibility of segments and markers: each
// occluding triangle leaves a segment alone, trims one end of its visible
// range, adds a hidden gap, or hides it entirely.
#include "edgecull14/EdgeCull_Records.h"

#include "edgecull14/EdgeCull_Renderer.h"

#include <algorithm>
#include <cmath>

// ---- Plane, triangle, marker ------------------------------------------------

EdgeCull_Plane::EdgeCull_Plane(PX_Point const& p0, PX_Point const& p1, PX_Point const& p2)
{
    float const ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
    float const vx = p2.x - p0.x, vy = p2.y - p0.y, vz = p2.z - p0.z;
    double const nx = double(uy) * vz - double(uz) * vy;
    double const ny = double(uz) * vx - double(ux) * vz;
    double const nz = double(ux) * vy - double(uy) * vx;
    double const length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0) {
        a = nx / length;
        b = ny / length;
        c = nz / length;
    }
    d = -(a * p0.x + b * p0.y + c * p0.z);
}

float EdgeCull_Plane::compute_w(float tolerance, PX_Point const& p) const
{
    float const w = static_cast<float>(a * p.x + b * p.y + c * p.z + d);
    return std::fabs(w) > tolerance ? w : 0.0f;
}

EdgeCull_Triangle::EdgeCull_Triangle(EdgeCull_Renderer* renderer, PX_Rendition const* r, EdgeCull_Triangle*& head,
                                     int triangle_id, PX_Point const& q0, PX_Point const& q1, PX_Point const& q2,
                                     PX_RGB32 color)
    : id(triangle_id), rendition(*r), p0(q0), p1(q1), p2(q2), plane(q0, q1, q2), next(head),
      intersection_color(color)
{
    head = this;
    if (renderer != nullptr)
        renderer->update_scene_extrema(q0, q1, q2);
}

bool EdgeCull_Triangle::contains(PX_Point const& q) const
{
    return (q.y - p0.y) * (p1.x - p0.x) - (q.x - p0.x) * (p1.y - p0.y) >= 0 &&
           (p2.x - p1.x) * (q.y - p1.y) - (p2.y - p1.y) * (q.x - p1.x) >= 0 &&
           (q.y - p2.y) * (p0.x - p2.x) - (p0.y - p2.y) * (q.x - p2.x) >= 0;
}

bool EdgeCull_Triangle::triangle_obscures_pt(float wzero, PX_Point const& q) const
{
    return plane.compute_w(wzero, q) > 0 && contains(q);
}

EdgeCull_Marker::EdgeCull_Marker(EdgeCull_Marker*& head, PX_Rendition const* r, PX_Point const* p)
    : position(*p), rendition(*r), next(head)
{
    head = this;
}

bool EdgeCull_Marker::visible(float wzero, EdgeCull_TNode* root) const
{
    if (root == nullptr || position.x < root->x_min || position.x > root->x_max || position.y < root->y_min ||
        position.y > root->y_max)
        return true;
    root->reset_cursor();
    for (EdgeCull_TNode* node = root->find_next(position.x, position.y, position.z); node != nullptr;
         node = node->find_next(position.x, position.y, position.z)) {
        if (node->cursor->triangle->triangle_obscures_pt(wzero, position))
            return false;
        node->cursor = node->cursor->next;
    }
    return true;
}

// ---- Segment ----------------------------------------------------------------

EdgeCull_Line::EdgeCull_Line(EdgeCull_Line*& head, EdgeCull_Line*& tail, int line_id, PX_Rendition const* r,
                             PX_RGB32 hidden, PX_Point const* points, float r0, float r1)
    : id(line_id), hidden_color(hidden), rendition(*r)
{
    init(head, tail, points, r0, r1, nullptr);
}

EdgeCull_Line::EdgeCull_Line(EdgeCull_Line*& head, EdgeCull_Line*& tail, int line_id, PX_Rendition const* r,
                             PX_RGB32 hidden, PX_Point const* points, float r0, float r1, PX_Point_D const* points_d)
    : id(line_id), hidden_color(hidden), rendition(*r)
{
    init(head, tail, points, r0, r1, points_d);
}

void EdgeCull_Line::init(EdgeCull_Line*& head, EdgeCull_Line*& tail, PX_Point const* points, float r0, float r1,
                         PX_Point_D const* points_d)
{
    PX_Point const& p = points[0];
    PX_Point const& q = points[1];
    bool const forward = q.x - p.x > 0 || (q.x == p.x && p.y < q.y);
    if (forward) {
        start = p;
        end = q;
        a0 = t0 = r0;
        a1 = t1 = r1;
    } else {
        start = q;
        end = p;
        a0 = t0 = 1.0 - double(r1);
        a1 = t1 = 1.0 - double(r0);
    }
    delta = PX_Point{end.x - start.x, end.y - start.y, end.z - start.z};
    x_min = start.x;
    x_max = end.x;
    y_min = std::min(start.y, end.y);
    y_max = std::max(start.y, end.y);
    z_max = std::max(start.z, end.z);
    float const ax = std::fabs(delta.x), ay = std::fabs(delta.y);
    double const m = ay < ax ? std::max(ax, 1.0f) : std::max(ay, 1.0f);
    tolerance = 0.01 / m;
    if (points_d != nullptr) {
        start_d = forward ? points_d[0] : points_d[1];
        end_d = forward ? points_d[1] : points_d[0];
    } else {
        start_d = PX_Point_D{start.x, start.y, start.z};
        end_d = PX_Point_D{end.x, end.y, end.z};
    }
    if (tail != nullptr)
        tail->next = this;
    else
        head = this;
    tail = this;
}

EdgeCull_Line::~EdgeCull_Line()
{
    while (fragments != nullptr)
        remove_fragment(fragments);
}

PX_Point EdgeCull_Line::point_at(double s) const
{
    if (s == 0.0)
        return start;
    if (s == 1.0)
        return end;
    float const f = static_cast<float>(s);
    return PX_Point{start.x + f * delta.x, start.y + f * delta.y, start.z + f * delta.z};
}

PX_Point EdgeCull_Line::draw_point_at(double s) const
{
    if (s == 0.0)
        return start;
    if (s == 1.0)
        return end;
    return PX_Point{static_cast<float>(start.x + s * delta.x), static_cast<float>(start.y + s * delta.y),
                    static_cast<float>(start.z + s * delta.z)};
}

PX_Point_D EdgeCull_Line::point_d_at(double s) const
{
    if (s == 0.0)
        return start_d;
    if (s == 1.0)
        return end_d;
    return PX_Point_D{start_d.x + s * delta.x, start_d.y + s * delta.y, start_d.z + s * delta.z};
}

EdgeCull_Fragment* EdgeCull_Line::insert_fragment(EdgeCull_Fragment* before, double s, double e)
{
    EdgeCull_Fragment* const f = new EdgeCull_Fragment{s, e, nullptr, before};
    f->prev = before != nullptr ? before->prev : fragments_tail;
    (f->prev != nullptr ? f->prev->next : fragments) = f;
    (before != nullptr ? before->prev : fragments_tail) = f;
    return f;
}

void EdgeCull_Line::remove_fragment(EdgeCull_Fragment* f)
{
    (f->prev != nullptr ? f->prev->next : fragments) = f->next;
    (f->next != nullptr ? f->next->prev : fragments_tail) = f->prev;
    delete f;
}

void EdgeCull_Line::make_invisible()
{
    a0 = a1 = 1.0;
    while (fragments != nullptr)
        remove_fragment(fragments);
}

void EdgeCull_Line::update_a0_minmax()
{
    PX_Point const p = point_at(a0);
    x_min = p.x;
    (delta.y > 0 ? y_min : y_max) = p.y;
    z_max = std::max(z_max, p.z);
}

void EdgeCull_Line::update_a1_minmax()
{
    PX_Point const p = point_at(a1);
    x_max = p.x;
    (delta.y > 0 ? y_max : y_min) = p.y;
    z_max = std::max(z_max, p.z);
}

void EdgeCull_Line::trim_start(double t)
{
    double const r = tolerance;
    if (t > a1 - r) {
        make_invisible();
        return;
    }
    double value = t;
    while (fragments != nullptr && fragments->start < t + r) {
        value = std::max(t, fragments->end);
        remove_fragment(fragments);
    }
    a0 = value;
    update_a0_minmax();
}

void EdgeCull_Line::trim_end(double t)
{
    double const r = tolerance;
    if (t < a0 + r) {
        make_invisible();
        return;
    }
    double value = t;
    while (fragments_tail != nullptr && fragments_tail->end > t - r) {
        value = std::min(t, fragments_tail->start);
        remove_fragment(fragments_tail);
    }
    a1 = value;
    update_a1_minmax();
}

void EdgeCull_Line::trim_middle(double s, double e)
{
    double const r = tolerance;
    if (s == 1.0 || e - s < r)
        return;
    if (s < a0 + r) {
        trim_start(e);
        return;
    }
    if (e > a1 - r) {
        trim_end(s);
        return;
    }
    if (fragments == nullptr) {
        insert_fragment(nullptr, s, e);
        return;
    }
    if (e + r <= fragments->start) {
        insert_fragment(fragments, s, e);
        return;
    }
    if (fragments_tail->end <= s - r) {
        insert_fragment(nullptr, s, e);
        return;
    }
    if (e <= fragments->end) {
        fragments->start = std::min(fragments->start, s);
        return;
    }
    if (fragments_tail->start <= s) {
        fragments_tail->end = std::max(fragments_tail->end, e);
        return;
    }
    EdgeCull_Fragment* first = fragments;
    while (first != nullptr && !(first->end + r > s))
        first = first->next;
    if (first == nullptr)
        first = fragments_tail;
    EdgeCull_Fragment* last = fragments_tail;
    while (last != nullptr && !(last->start - r < e))
        last = last->prev;
    if (last == nullptr)
        last = fragments;
    if (first == last) {
        first->start = std::min(first->start, s);
        first->end = std::max(first->end, e);
        return;
    }
    if (last->end < first->start) {
        insert_fragment(first, s, e);
        return;
    }
    while (first->next != last)
        remove_fragment(first->next);
    first->end = std::max(last->end, e);
    first->start = std::min(first->start, s);
    remove_fragment(last);
}

bool EdgeCull_Line::is_valid() const
{
    if (invisible())
        return fragments == nullptr;
    if (!(a0 <= a1))
        return false;
    double previous_end = a0;
    for (EdgeCull_Fragment const* f = fragments; f != nullptr; f = f->next) {
        if (!(f->start >= previous_end && f->start <= f->end && f->end <= a1))
            return false;
        previous_end = f->end;
    }
    return true;
}

bool EdgeCull_Line::nonintersecting(double s, double e) const
{
    if (e <= a0 || s >= a1)
        return true;
    for (EdgeCull_Fragment const* f = fragments; f != nullptr; f = f->next)
        if (f->start <= s && e <= f->end)
            return true;
    return false;
}

void EdgeCull_Line::congeal_prev(EdgeCull_Fragment* f)
{
    if (f->prev != nullptr && f->start <= f->prev->end + tolerance) {
        f->prev->end = f->end;
        remove_fragment(f);
    }
}

void EdgeCull_Line::congeal_next(EdgeCull_Fragment* f)
{
    if (f->next != nullptr && f->next->start <= f->end + tolerance) {
        f->next->start = f->start;
        remove_fragment(f);
    }
}

void EdgeCull_Line::compute_endpt_w(float wzero, EdgeCull_Plane const* plane, float* w0, float* w1) const
{
    double const ws = plane->compute_w(wzero, start);
    double const we = plane->compute_w(wzero, end);
    *w0 = static_cast<float>(ws + a0 * (we - ws));
    *w1 = static_cast<float>(ws + a1 * (we - ws));
}

bool EdgeCull_Line::triangle_obscures_line(float wzero, EdgeCull_Triangle* triangle)
{
    if (a0 == 1.0)
        return true;
    float w0, w1;
    compute_endpt_w(wzero, &triangle->plane, &w0, &w1);
    if (!(w0 > 0) && !(w1 > 0))
        return false;
    triangle_clip_line(wzero, triangle, w0, w1);
    return a0 == 1.0;
}

void EdgeCull_Line::triangle_clip_line(float wzero, EdgeCull_Triangle* triangle, float w0, float w1)
{
    double const r = tolerance;
    double c = 0;
    if (w0 * w1 < 0) {
        float const ratio = w0 / (w0 - w1);
        c = a0 + (a1 - a0) * double(ratio);
        c += w1 > 0 ? r : -r;
        if (c > a1)
            w1 = 0;
        else if (c < a0)
            w0 = 0;
        if (!(w0 > 0) && !(w1 > 0))
            return;
    }
    if (w0 * w1 < 0 && triangle->contains(point_at(c))) {
        if (w0 > 0) {
            if (triangle->contains(point_at(a0))) {
                trim_start(c);
            } else {
                double const t = find_first_intersection(triangle, 0, c);
                if (t != 1.0)
                    trim_middle(t, c);
            }
        } else {
            if (triangle->contains(point_at(a1))) {
                trim_end(c);
            } else {
                double const t = find_first_intersection(triangle, c, 1);
                if (t != 1.0)
                    trim_middle(c, t);
            }
        }
        return;
    }
    bool const s_in = triangle->contains(point_at(a0));
    bool const e_in = triangle->contains(point_at(a1));
    if (s_in && e_in) {
        make_invisible();
    } else if (w0 >= 0 && s_in) {
        double const s = a0 + r;
        if (s >= 1)
            return;
        double const t = find_first_intersection(triangle, s, 1);
        if (t != 1.0)
            trim_start(t);
    } else if (w1 >= 0 && e_in) {
        double const s = a1 - r;
        if (s <= 0)
            return;
        double const t = find_first_intersection(triangle, 0, s);
        if (t != 1.0)
            trim_end(t);
    } else {
        double s, e;
        find_2_or_0_intersections(wzero, triangle, &s, &e);
        if (s != 1.0)
            trim_middle(s, e);
    }
}

bool EdgeCull_Line::clip_edge(PX_Point const* e0, PX_Point const* e1, double* t) const
{
    float const dx = end.x - start.x, dy = end.y - start.y;
    float const ex = e0->x - e1->x, ey = e0->y - e1->y;
    float const den = dy * ex - dx * ey;
    if (std::fabs(den) < 1e-5f)
        return false;
    float const wx = start.x - e0->x, wy = start.y - e0->y;
    float const u = dx * wy - dy * wx;
    if (den > 0 ? !(u >= 0 && u <= den) : !(u >= den && u <= 0))
        return false;
    *t = (ey * wx - ex * wy) / den;
    return true;
}

double EdgeCull_Line::find_first_intersection(EdgeCull_Triangle const* tri, double lo, double hi) const
{
    PX_Point const* const edges[3][2] = {{&tri->p0, &tri->p1}, {&tri->p1, &tri->p2}, {&tri->p2, &tri->p0}};
    for (auto const& edge : edges) {
        double t;
        if (clip_edge(edge[0], edge[1], &t) && float(lo) < float(t) && float(t) < float(hi))
            return t;
    }
    return 1.0;
}

void EdgeCull_Line::find_2_or_0_intersections(float wzero, EdgeCull_Triangle const* tri, double* s, double* e) const
{
    PX_Point const* const edges[3][2] = {{&tri->p0, &tri->p1}, {&tri->p1, &tri->p2}, {&tri->p2, &tri->p0}};
    double found[3];
    int n = 0;
    for (auto const& edge : edges) {
        double t;
        if (clip_edge(edge[0], edge[1], &t) && tri->plane.compute_w(wzero, point_at(t)) >= 0)
            found[n++] = t;
    }
    *s = *e = 1.0;
    if (n < 2)
        return;
    double lo, hi;
    if (n == 2) {
        lo = std::max(a0, std::min(found[0], found[1]));
        hi = std::min(a1, std::max(found[0], found[1]));
    } else {
        lo = std::min({found[0], found[1], found[2]});
        hi = std::max({found[0], found[1], found[2]});
    }
    if (lo >= hi)
        return;
    *s = lo;
    *e = hi;
}
