// Depth ordering and drawing: repeatedly picks the item nothing else must
// precede, moving items ahead, marking followers and cutting items that
// interpenetrate or block each other in a cycle.
#include "painters/Painter.h"

#include <cmath>

namespace {

constexpr float Plane_Fuzz = 0.2f;

float plane_at(PX_Plane const& p, PX_Point const& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

float cross2(float px, float py, float qx, float qy) { return px * qy - py * qx; }

bool is_surface_or_line(Hidden_Item const* i) { return i->kind <= Hidden_Item::Line; }

void unlink(Hidden_Item* item)
{
    item->prev->next = item->next;
    item->next->prev = item->prev;
    item->next = item->prev = item;
}

// Inserts the chain first..last (linked by next) after position.
void splice_after(Hidden_Item* position, Hidden_Item* first, Hidden_Item* last)
{
    Hidden_Item* const after = position->next;
    position->next = first;
    first->prev = position;
    last->next = after;
    after->prev = last;
}

void mark(Hidden_Item* item, Hidden_Item* leader)
{
    if (item->follows != nullptr)
        --item->follows->followers;
    item->follows = leader;
    ++leader->followers;
}

void clear_mark(Hidden_Item* item)
{
    if (item->follows != nullptr) {
        --item->follows->followers;
        item->follows = nullptr;
    }
}

bool boxes_miss(Hidden_Item const* a, Hidden_Item const* b)
{
    return a->x_min > b->x_max || b->x_min > a->x_max || a->y_min > b->y_max || b->y_min > a->y_max;
}

}  // namespace

int compare_points_with_plane(Hidden_Item const* a, Hidden_Item const* b)
{
    if (b->kind == Hidden_Item::Line || a->kind >= Hidden_Item::Marker)
        return 0;
    if (b->plane.c == 0)
        return a->kind > b->kind ? 1 : -1;
    int side = 0;
    for (int i = 0; i < a->count; ++i) {
        float const t = plane_at(b->plane, a->points[i]);
        if (t > Plane_Fuzz) {
            if (side == 1)
                return 0;
            side = -1;
        } else if (t < -Plane_Fuzz) {
            if (side == -1)
                return 0;
            side = 1;
        }
    }
    return side == 0 ? 2 : side;
}

bool fuzz_check(float num, float den, int p, int q, Hidden_Item const* owner, PX_Point const& s, PX_Point const& e)
{
    if (den > -0.1f && den < 0.1f)
        return false;
    PX_Point const& P = owner->points[p];
    PX_Point const& Q = owner->points[q];
    float const k = num / den;
    bool const near_q = k > 0.5f;
    float const f = near_q ? 1 - k : k;
    if (std::fabs((Q.x - P.x) * f) > 0.6f || std::fabs((Q.y - P.y) * f) > 0.6f)
        return true;
    int const n = owner->count;
    int const near_index = near_q ? q : p;
    int const a = near_q ? p : (p + n - 1) % n;
    int const b = near_q ? (q + 1) % n : q;
    (void)near_index;
    bool const horizontal = std::fabs(e.x - s.x) > std::fabs(e.y - s.y);
    float const extent = horizontal ? std::fabs(e.x - s.x) : std::fabs(e.y - s.y);
    if (extent < 0.4f)
        return false;
    auto offset = [&](PX_Point const& v) {
        if (horizontal)
            return v.y - (s.y + (v.x - s.x) * (e.y - s.y) / (e.x - s.x));
        return v.x - (s.x + (v.y - s.y) * (e.x - s.x) / (e.y - s.y));
    };
    float const oa = offset(owner->points[a]), ob = offset(owner->points[b]);
    return (oa < -0.4f && ob > 0.4f) || (oa > 0.4f && ob < -0.4f);
}

bool point_within_polygon(Hidden_Item const* a, Hidden_Item const* b)
{
    if (a->count <= 0 || b->count < 3)
        return false;
    PX_Point q = a->points[0];
    if (a->count >= 2) {
        int const n = a->count >= 3 ? 3 : 2;
        q = PX_Point{0, 0, 0};
        for (int i = 0; i < n; ++i) {
            q.x += a->points[i].x / n;
            q.y += a->points[i].y / n;
        }
    }
    if (q.x < b->x_min || q.x > b->x_max || q.y < b->y_min || q.y > b->y_max)
        return false;
    bool left = false, right = false;
    for (int i = 0; i < b->count; ++i) {
        PX_Point const& u = b->points[i];
        PX_Point const& v = b->points[(i + 1) % b->count];
        float const lo = std::fmin(u.y, v.y), hi = std::fmax(u.y, v.y);
        if (hi - lo < 0.4f || hi < q.y - 0.4f || lo > q.y + 0.4f || q.y < lo || q.y > hi)
            continue;
        float x;
        if (std::fmax(u.x, v.x) < q.x - 0.4f)
            x = -INFINITY;
        else if (std::fmin(u.x, v.x) > q.x + 0.4f)
            x = INFINITY;
        else
            x = u.x + (q.y - u.y) * (v.x - u.x) / (v.y - u.y);
        if (x < q.x - 0.4f)
            left = true;
        else if (x > q.x + 0.4f)
            right = true;
    }
    return left && right;
}

bool projections_overlap(Hidden_Item const* a, Hidden_Item const* b)
{
    bool const one_line = (a->kind == Hidden_Item::Line) != (b->kind == Hidden_Item::Line);
    int const na = a->count, nb = b->count;
    for (int i = 0; i < na; ++i) {
        int const i1 = (i + 1) % na;
        PX_Point const &c = a->points[i], &d = a->points[i1];
        for (int j = 0; j < nb; ++j) {
            int const j1 = (j + 1) % nb;
            PX_Point const &f = b->points[j], &g = b->points[j1];
            if (one_line) {
                auto near = [](PX_Point const& p, PX_Point const& q) {
                    return std::fabs(p.x - q.x) <= Plane_Fuzz && std::fabs(p.y - q.y) <= Plane_Fuzz;
                };
                if ((near(f, c) && near(g, d)) || (near(f, d) && near(g, c)))
                    return true;
            }
            float const den = cross2(d.x - c.x, d.y - c.y, g.x - f.x, g.y - f.y);
            if (den == 0)
                continue;
            float const t_num = cross2(f.x - c.x, f.y - c.y, g.x - f.x, g.y - f.y);
            float const u_num = cross2(f.x - c.x, f.y - c.y, d.x - c.x, d.y - c.y);
            float const t = t_num / den, u = u_num / den;
            if (t > 0 && t < 1 && u > 0 && u < 1 && fuzz_check(u_num, den, j, j1, b, c, d) &&
                fuzz_check(t_num, den, i, i1, a, f, g))
                return true;
        }
    }
    if (b->kind == Hidden_Item::Triangle && point_within_polygon(a, b))
        return true;
    return a->kind == Hidden_Item::Triangle && point_within_polygon(b, a);
}

int all_in_back_of_plane(Hidden_Item* a, Hidden_Item* b)
{
    if (a->kind == Hidden_Item::Line && b->kind == Hidden_Item::Line)
        return 0;
    int const c1 = compare_points_with_plane(a, b);
    if (c1 == -1)
        return -1;
    if (c1 == 2)
        return 0;
    int const c2 = compare_points_with_plane(b, a);
    if (c2 == 2)
        return 0;
    if (c2 == 1)
        return c1 - 1;
    int const result = c1 == c2 ? 2 : 1;
    if (!is_surface_or_line(a) || !is_surface_or_line(b))
        return result;
    return projections_overlap(a, b) ? result : 0;
}

void remove_followers(Hidden_Item* item, Hidden_Item* start)
{
    // One turn of the ring at most: a count that disagrees with the marks
    // cannot make the walk run forever.
    Hidden_Item* i = start;
    int left = item->followers;
    if (i != nullptr) {
        do {
            if (i->follows == item) {
                i->follows = nullptr;
                --left;
            }
            i = i->next;
        } while (left > 0 && i != nullptr && i != start);
    }
    item->followers = 0;
}

bool Painter::budget_cut(Hidden_Item* item, PX_Plane const* plane)
{
    if (cuts_left <= 0)
        return false;
    if (!cut_hidden_by_plane(item, plane))
        return false;
    --cuts_left;
    return true;
}

Hidden_Item* Painter::move_head_after_this(Hidden_Item* head, Hidden_Item* item)
{
    unlink(item);
    Hidden_Item* front = item;
    bool cycle = false;
    for (int steps = 0;; ++steps) {
        Hidden_Item* const x = front->follows;
        if (x == nullptr)
            break;
        bool const recheck = (x->kind == Hidden_Item::Triangle && is_surface_or_line(front)) ||
                             (x->kind == Hidden_Item::Line && front->kind == Hidden_Item::Triangle);
        if (recheck && all_in_back_of_plane(front, x) <= 0) {
            clear_mark(front);
            break;
        }
        bool in_chain = false;
        for (Hidden_Item* c = front;; c = c->next) {
            if (c == x)
                in_chain = true;
            if (c == item)
                break;
        }
        if (x == head || in_chain || steps > Restart_Budget) {
            cycle = true;
            break;
        }
        unlink(x);
        x->next = front;
        front->prev = x;
        front = x;
    }
    if (!cycle) {
        splice_after(head->prev, front, item);
        mark(head, item);
        return front;
    }
    splice_after(head, front, item);
    // The stretch head .. item; constant-depth items cut the others first.
    bool cut_any = false;
    for (Hidden_Item* p = head;; p = p->next) {
        if (p->kind >= Hidden_Item::Marker) {
            PX_Plane const plane{0, 0, 1, -p->z_min};
            for (Hidden_Item* q = head;; q = q->next) {
                if (q != p && q->z_min < p->z_min && p->z_min < q->z_max) {
                    Hidden_Item* const after = q->next;
                    if (budget_cut(q, &plane)) {
                        cut_any = true;
                        if (q == item)
                            return head;
                        q = after->prev;
                    }
                }
                if (q == item)
                    break;
            }
        }
        if (p == item)
            break;
    }
    for (Hidden_Item* p = head;; p = p->next) {
        if (p->kind != Hidden_Item::Line) {
            for (Hidden_Item* q = head;; q = q->next) {
                if (q != p && budget_cut(q, &p->plane))
                    return head;
                if (q == item)
                    break;
            }
        }
        if (p == item)
            break;
    }
    return cut_any ? head : nullptr;
}

Hidden_Item* Painter::find_next_to_draw(Hidden_Item* ring, Hidden_Item** pending)
{
    auto take_pending = [pending]() {
        Hidden_Item* const p = *pending;
        *pending = p->next;
        p->next = p->prev = p;
        p->follows = nullptr;
        p->followers = 0;
        return p;
    };
    if (ring == nullptr)
        ring = take_pending();
    Hidden_Item* candidate = ring;
    Hidden_Item* r = candidate->next;
    int restarts = 0;
    for (;;) {
        if (r == candidate) {
            if (*pending == nullptr || candidate->z_min > (*pending)->z_max)
                break;
            Hidden_Item* const p = take_pending();
            splice_after(candidate->prev, p, p);
            r = p;
        }
        if (candidate->z_min > r->z_max || r->follows == candidate || boxes_miss(candidate, r) ||
            (r->z_max == candidate->z_min && !(candidate->z_max <= r->z_min && candidate->kind > r->kind))) {
            r = r->next;
            continue;
        }
        int const o = all_in_back_of_plane(candidate, r);
        if (o == 0) {
            r = r->next;
            continue;
        }
        if (o == -1) {
            if (r->follows == nullptr)
                mark(r, candidate);
            r = r->next;
            continue;
        }
        if (o == 1) {
            if (++restarts > Restart_Budget)
                break;
            Hidden_Item* const next_candidate = move_head_after_this(candidate, r);
            if (next_candidate == nullptr)
                break;
            candidate = next_candidate;
            r = candidate->next;
            continue;
        }
        // o == 2: they interpenetrate.
        if (candidate->z_min >= r->z_max || r->x_min >= candidate->x_max || candidate->x_min >= r->x_max ||
            r->y_min >= candidate->y_max || candidate->y_min >= r->y_max) {
            r = r->next;
            continue;
        }
        if (++restarts > Restart_Budget)
            break;
        float const size_c = (candidate->x_max - candidate->x_min) + (candidate->y_max - candidate->y_min);
        float const size_r = (r->x_max - r->x_min) + (r->y_max - r->y_min);
        bool const candidate_smaller = size_c <= size_r;
        bool cut_r = false, cut_candidate = false;
        if (candidate_smaller) {
            cut_candidate = budget_cut(candidate, &r->plane);
            if (!cut_candidate)
                cut_r = budget_cut(r, &candidate->plane);
        } else {
            cut_r = budget_cut(r, &candidate->plane);
            if (!cut_r)
                cut_candidate = budget_cut(candidate, &r->plane);
        }
        if (cut_r) {
            mark(r->next, candidate);
            Hidden_Item* const next_candidate = move_head_after_this(candidate, r);
            if (next_candidate == nullptr)
                break;
            candidate = next_candidate;
            r = candidate->next;
        } else if (cut_candidate) {
            Hidden_Item* const front = candidate->next;
            if (front != r) {
                unlink(front);
                splice_after(r, front, front);
            }
            mark(front, r);
            r = candidate->next;
        } else {
            break;
        }
    }
    if (candidate->followers != 0)
        remove_followers(candidate, candidate->next);
    if (candidate->kind == Hidden_Item::Triangle)
        bias_z(candidate, false);
    return candidate;
}

void Painter::full_sort_and_draw(Hidden_Item* list, PX_Int_Rectangle const& area)
{
    Hidden_Item* pending = list;
    Hidden_Item* ring = nullptr;
    while (pending != nullptr || ring != nullptr) {
        Hidden_Item* const item = find_next_to_draw(ring, &pending);
        item->rendition.set_hard_clip(area, false);
        draw_hidden_item(item);
        clear_mark(item);
        if (item->next != item) {
            ring = item->next;
            unlink(item);
        } else {
            ring = nullptr;
        }
        item->next = nullptr;
        delete item;
    }
}
