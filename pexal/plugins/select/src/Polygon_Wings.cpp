#include "select/Polygon_Wings.h"

#include "plugins/Chain.h"

#include <algorithm>
#include <utility>
#include <vector>

// ---- Construction -------------------------------------------------------------

int create_wings(int count, PX_Point const* points, bool closed, int set_id, wing*** out)
{
    *out = nullptr;
    if (count < 1 || points == nullptr)
        return 0;

    // Runs of consecutive points at one height; first_of_last is the first
    // point of the last run, needed when the two ends are joined.
    std::vector<wing*> wings;
    int first_of_last = 0;
    int last_of_last = 0;
    for (int start = 0; start < count;) {
        int end = start + 1;
        while (end < count && points[end].y == points[start].y)
            ++end;
        int const last = end - 1;
        auto* w = new wing;
        w->left_point = &points[start];
        w->right_point = points[last].x == points[start].x ? &points[start] : &points[last];
        w->set_id = set_id;
        w->fill_id = closed ? set_id : 0;
        wings.push_back(w);
        first_of_last = start;
        last_of_last = last;
        start = end;
    }

    // The last run continues the first one at the same height: join them.
    if (wings.size() > 1 && points[last_of_last].y == wings.front()->left_point->y) {
        wing* const first = wings.front();
        float const a = first->left_point->x;
        float const b = points[last_of_last].x;
        if (!closed && a != b) {
            first->solid = false;
            first->gap_from = std::min(a, b);
            first->gap_to = std::max(a, b);
        }
        first->left_point = &points[first_of_last];
        if (first->left_point->x == first->right_point->x)
            first->right_point = first->left_point;
        delete wings.back();
        wings.pop_back();
    }

    int const n = static_cast<int>(wings.size());
    for (int k = 0; k < n; ++k) {
        wing* const w = wings[static_cast<size_t>(k)];
        wing* const p = wings[static_cast<size_t>((k + n - 1) % n)];
        w->left_other = p->right_point;
        p->right_other = w->left_point;
        bool const present = k != 0 || closed || n == 1 || !wings.front()->solid;
        w->left_present = present;
        p->right_present = present;
    }
    for (int k = 0; k < n; ++k) {
        wing* const w = wings[static_cast<size_t>(k)];
        w->next = k + 1 < n ? wings[static_cast<size_t>(k + 1)] : nullptr;
        if (n == 1)
            w->kind = 3;
        else
            w->kind = (w->left_other->y > w->left_point->y ? 2 : 0) + (w->right_other->y > w->right_point->y ? 1 : 0);
    }

    // The left side becomes the run's left end, or a vertex's left edge.
    for (wing* w : wings) {
        bool exchange = false;
        if (w->left_point->x != w->right_point->x) {
            exchange = w->left_point->x > w->right_point->x;
        } else if (w->kind == 1 || w->kind == 2) {
            exchange = w->left_other->y > w->right_other->y;
        } else {
            float const ax = w->left_other->x - w->left_point->x, ay = w->left_other->y - w->left_point->y;
            float const bx = w->right_other->x - w->right_point->x, by = w->right_other->y - w->right_point->y;
            exchange = w->kind == 0 ? bx * ay > ax * by : ax * by > bx * ay;
        }
        if (exchange) {
            std::swap(w->left_point, w->right_point);
            std::swap(w->left_other, w->right_other);
            std::swap(w->left_present, w->right_present);
        }
    }

    wing** const array = new wing*[static_cast<size_t>(n)];
    std::copy(wings.begin(), wings.end(), array);
    sort_wings(array, array + n - 1);
    *out = array;
    return n;
}

void free_wings(int count, wing** wings)
{
    if (wings == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        delete wings[i];
    delete[] wings;
}

bool wing_a_preceeds_b(wing const* a, wing const* b)
{
    if (a->left_point->y != b->left_point->y)
        return a->left_point->y < b->left_point->y;
    if (a->left_point->x != b->left_point->x)
        return a->left_point->x < b->left_point->x;
    return a->kind < b->kind;
}

void sort_wings(wing** first, wing** last)
{
    if (first == nullptr || last < first)
        return;
    std::stable_sort(first, last + 1, wing_a_preceeds_b);
}

// ---- Segment and edge tests ---------------------------------------------------------

int intersect_2d_line_segments(PX_Point const* p1, PX_Point const* p2, PX_Point const* p3, PX_Point const* p4,
                               PX_Point* out)
{
    if (p2 == p4 || p1 == p3 || p1 == p2 || p3 == p4)
        return 0;
    auto rejected = [](float a1, float a2, float a3, float a4) {
        if (a2 >= a1)
            return (a3 > a2 && a4 > a2) || (a3 < a1 && a4 < a1);
        return (a3 > a1 && a4 > a1) || (a3 < a2 && a4 < a2);
    };
    if (rejected(p1->x, p2->x, p3->x, p4->x) || rejected(p1->y, p2->y, p3->y, p4->y))
        return 0;
    float const d1x = p2->x - p1->x, d1y = p2->y - p1->y;
    float const d2x = p4->x - p3->x, d2y = p4->y - p3->y;
    float const ex = p3->x - p1->x, ey = p3->y - p1->y;
    float const den = d1y * d2x - d1x * d2y;
    float const s = d1x * ey - d1y * ex;
    float const u = d2x * ey - d2y * ex;
    if (den == 0.0f)
        return s == 0.0f ? -1 : 0;
    if (den > 0.0f) {
        if (!(s >= 0.0f && s <= den && u >= 0.0f && u <= den))
            return 0;
    } else if (!(s <= 0.0f && s >= den && u <= 0.0f && u >= den)) {
        return 0;
    }
    if (out != nullptr) {
        float const t = s / den;
        *out = PX_Point{p3->x + d2x * t, p3->y + d2y * t, 0.0f};
    }
    return 1;
}

bool through_gap(region_edge const* edge, wing const* w)
{
    PX_Point const& lo = *edge->lower;
    PX_Point const& up = *edge->upper;
    float const x = lo.x + (w->left_point->y - lo.y) * (up.x - lo.x) / (up.y - lo.y);
    return w->gap_from < x && x < w->gap_to;
}

bool check_edges(region_edge* a, region_edge* b, float y_min, crossing** queue)
{
    float const dax = a->upper->x - a->lower->x, day = a->upper->y - a->lower->y;
    float const dbx = b->upper->x - b->lower->x, dby = b->upper->y - b->lower->y;
    bool const a_first = dax * dby > day * dbx;
    PX_Point meeting{0.0f, 0.0f, 0.0f};
    int const met = a_first ? intersect_2d_line_segments(a->lower, a->upper, b->lower, b->upper, &meeting)
                            : intersect_2d_line_segments(b->lower, b->upper, a->lower, a->upper, &meeting);
    bool const across = a->set_id != b->set_id && a->present && b->present;
    if (met == 0)
        return false;
    if (met < 0)
        return across;  // collinear and overlapping: a touch, as end points are
    if (meeting.y < y_min)
        return false;
    if (across)
        return true;
    if (meeting.y == a->lower->y && meeting.y == b->lower->y && dbx * day > dax * dby)
        return false;

    region_edge* const left = a_first ? a : b;
    region_edge* const right = a_first ? b : a;
    crossing** link = queue;
    while (*link != nullptr && (*link)->point.y <= meeting.y) {
        if ((*link)->point.y == meeting.y && (*link)->left_edge == left && (*link)->right_edge == right)
            return false;
        link = &(*link)->next;
    }
    auto* c = new crossing;
    c->point = meeting;
    c->left_edge = left;
    c->right_edge = right;
    c->next = *link;
    *link = c;
    return false;
}

void cleanup(region_edge* edges, crossing* crossings)
{
    delete_chain(edges);
    delete_chain(crossings);
}

// ---- The sweep ------------------------------------------------------------------------

namespace {

enum class Outcome { Continue, Hit, Miss, Crossing };

bool lies_left_of(PX_Point const& p, region_edge const* e)
{
    PX_Point const& lo = *e->lower;
    PX_Point const& up = *e->upper;
    if (lo.y != p.y)
        return (up.x - lo.x) * (p.y - lo.y) > (up.y - lo.y) * (p.x - lo.x);
    return lo.x > p.x;
}

bool lies_right_of(PX_Point const& p, region_edge const* e)
{
    PX_Point const& lo = *e->lower;
    PX_Point const& up = *e->upper;
    if (lo.y != p.y)
        return (up.y - lo.y) * (p.x - lo.x) > (up.x - lo.x) * (p.y - lo.y);
    return p.x > lo.x;
}

class Sweep {
public:
    Sweep(bool window, int wing_total) : m_window(window), m_budget(4 * wing_total * wing_total + 64) {}
    Sweep(Sweep const&) = delete;
    Sweep& operator=(Sweep const&) = delete;
    ~Sweep()
    {
        // Edges in the active list and removed ones alike are owned here.
        for (region_edge* e : m_edges)
            delete e;
        cleanup(nullptr, m_queue);
    }

    bool run(int pc, wing** pw, int rc, wing** rw)
    {
        int pi = 0;
        int ri = 0;
        while (pi < pc && ri < rc) {
            bool const take_primitive = wing_a_preceeds_b(pw[pi], rw[ri]);
            wing* const w = take_primitive ? pw[pi] : rw[ri];
            Outcome o = handle_crossings(w->left_point->y);
            if (o == Outcome::Continue)
                o = handle_wing(w, take_primitive);
            if (o == Outcome::Hit)
                return true;
            if (o == Outcome::Miss)
                return false;
            if (o == Outcome::Crossing)
                return !m_window;
            if (take_primitive) {
                if (++pi == pc)
                    return m_inside_found;
            } else if (++ri == rc) {
                return pi == pc && m_inside_found;
            }
        }
        return false;
    }

private:
    region_edge* make_edge(bool present, int set_id, int mask, PX_Point const* lower, PX_Point const* upper)
    {
        auto* e = new region_edge;
        m_edges.push_back(e);
        e->present = present;
        e->set_id = set_id;
        e->mask = mask;
        e->lower = lower;
        e->upper = upper;
        return e;
    }

    bool in_list(region_edge const* e) const
    {
        for (region_edge const* a = m_first; a != nullptr; a = a->next)
            if (a == e)
                return true;
        return false;
    }

    void unlink(region_edge* e)
    {
        (e->prev != nullptr ? e->prev->next : m_first) = e->next;
        (e->next != nullptr ? e->next->prev : m_last) = e->prev;
        e->next = e->prev = nullptr;
    }

    // Inserts e before at (null: at the end).
    void insert_before(region_edge* e, region_edge* at)
    {
        if (at == nullptr) {
            e->prev = m_last;
            e->next = nullptr;
            (m_last != nullptr ? m_last->next : m_first) = e;
            m_last = e;
            return;
        }
        e->next = at;
        e->prev = at->prev;
        (at->prev != nullptr ? at->prev->next : m_first) = e;
        at->prev = e;
    }

    void insert_after(region_edge* e, region_edge* at)
    {
        if (at == nullptr) {
            e->prev = nullptr;
            e->next = m_first;
            (m_first != nullptr ? m_first->prev : m_last) = e;
            m_first = e;
            return;
        }
        insert_before(e, at->next);
    }

    bool check(region_edge* a, region_edge* b, float y) { return check_edges(a, b, y, &m_queue); }

    bool cuts(region_edge const* e, int set_id, wing const* w) const
    {
        return e->present && e->set_id != set_id && (w->solid || !through_gap(e, w));
    }

    static int mask_of(region_edge const* e) { return e != nullptr ? e->mask : 0; }

    void drop_head()
    {
        crossing* const c = m_queue;
        m_queue = c->next;
        delete c;
    }

    Outcome handle_crossings(float y)
    {
        crossing* r = m_queue;
        while (m_queue != nullptr && m_queue->point.y <= y) {
            if (--m_budget < 0)
                return Outcome::Miss;  // a state that keeps repeating is inconsistent
            crossing* const head = m_queue;
            if (m_first == nullptr || !in_list(head->left_edge)) {
                drop_head();
                r = m_queue;
                continue;
            }
            if (head->next != nullptr && head->next->point.y == head->point.y && head->next != r) {
                // Move the head behind the last crossing of its height.
                crossing* last = head->next;
                while (last->next != nullptr && last->next->point.y == head->point.y)
                    last = last->next;
                m_queue = head->next;
                head->next = last->next;
                last->next = head;
                continue;
            }
            region_edge* const left = head->left_edge;
            region_edge* const right = head->right_edge;
            if (left->next != right)
                return Outcome::Miss;
            int const old_left_mask = left->mask;
            int const old_right_mask = right->mask;
            unlink(left);
            insert_after(left, right);
            right->mask = mask_of(right->prev) ^ (old_right_mask ^ old_left_mask);
            left->mask = old_right_mask;
            float const cy = head->point.y;
            if (right->prev != nullptr && check(right->prev, right, cy))
                return Outcome::Crossing;
            if (left->next != nullptr && check(left, left->next, cy))
                return Outcome::Crossing;
            // Checks may queue before the head: drop it by identity.
            crossing** link = &m_queue;
            while (*link != head)
                link = &(*link)->next;
            *link = head->next;
            delete head;
            r = m_queue;
        }
        return Outcome::Continue;
    }

    Outcome handle_wing(wing* w, bool primitive)
    {
        switch (w->kind) {
        case 3:
            return bottom(w, primitive);
        case 0:
            return top(w);
        default:
            return pass_through(w);
        }
    }

    Outcome inside_test(int mask, int compare, int fill, bool primitive)
    {
        if (!m_window)
            return mask != 0 && mask != compare ? Outcome::Hit : Outcome::Continue;
        if (primitive) {
            if ((mask & 1) != 0) {
                m_inside_found = true;
                return Outcome::Continue;
            }
            return Outcome::Miss;
        }
        (void)fill;
        return (mask & 2) != 0 ? Outcome::Miss : Outcome::Continue;
    }

    Outcome bottom(wing* w, bool primitive)
    {
        float const y = w->left_point->y;
        region_edge* const le = make_edge(w->left_present, w->set_id, w->fill_id, w->left_point, w->left_other);
        region_edge* const re = make_edge(w->right_present, w->set_id, 0, w->right_point, w->right_other);
        if (le->lower != re->lower)
            check(le, re, y);
        if (m_first == nullptr) {
            insert_before(le, nullptr);
            insert_before(re, nullptr);
            re->mask = le->mask ^ w->fill_id;
            return m_window && primitive ? Outcome::Miss : Outcome::Continue;
        }
        region_edge* at = m_first;
        while (at != nullptr && !lies_left_of(*le->lower, at))
            at = at->next;
        insert_before(le, at);
        if (le->prev != nullptr) {
            Outcome const o = inside_test(le->prev->mask, w->fill_id, w->fill_id, primitive);
            if (o != Outcome::Continue)
                return o;
        } else if (m_window && primitive) {
            return Outcome::Miss;
        }
        if (le->lower == re->lower) {
            insert_after(re, le);
        } else {
            region_edge* at2 = le->next;
            while (at2 != nullptr && !lies_left_of(*re->lower, at2))
                at2 = at2->next;
            insert_before(re, at2);
        }
        if (le->next != re) {
            Outcome const o = inside_test(re->prev->mask, re->mask, w->fill_id, primitive);
            if (o != Outcome::Continue)
                return o;
            for (region_edge* e = le->next; e != re; e = e->next) {
                if (cuts(e, w->set_id, w))
                    return Outcome::Crossing;
                e->mask ^= w->fill_id;
            }
            if (le->prev != nullptr && check(le->prev, le, y))
                return Outcome::Crossing;
            if (check(le, le->next, y) || check(re->prev, re, y))
                return Outcome::Crossing;
        } else if (le->prev != nullptr && check(le->prev, le, y)) {
            return Outcome::Crossing;
        }
        if (re->next != nullptr && check(re, re->next, y))
            return Outcome::Crossing;
        le->mask ^= mask_of(le->prev);
        // Leaving the wing's own area: the span right of the right edge.
        re->mask = re->prev->mask ^ w->fill_id;
        return Outcome::Continue;
    }

    region_edge* first_ending_at(PX_Point const* a, PX_Point const* b) const
    {
        for (region_edge* e = m_first; e != nullptr; e = e->next)
            if (e->upper == a || e->upper == b)
                return e;
        return nullptr;
    }

    Outcome top(wing* w)
    {
        float const y = w->left_point->y;
        region_edge* const e1 = first_ending_at(w->left_point, w->left_point);
        if (e1 == nullptr)
            return Outcome::Miss;
        region_edge* e2 = nullptr;
        if (w->left_point == w->right_point) {
            e2 = e1->next;
            if (e2 == nullptr || e2->upper != w->left_point)
                return Outcome::Miss;
            if (e1->prev != nullptr && e2->next != nullptr && check(e1->prev, e2->next, y))
                return Outcome::Crossing;
        } else {
            for (e2 = e1->next; e2 != nullptr && e2->upper != w->right_point; e2 = e2->next) {
            }
            if (e2 == nullptr)
                return Outcome::Miss;
            for (region_edge* e = e1->next; e != e2; e = e->next) {
                if (cuts(e, e2->set_id, w))
                    return Outcome::Crossing;
                e->mask ^= w->fill_id;
            }
            if (e1->prev != nullptr && check(e1->prev, e1->next, y))
                return Outcome::Crossing;
            if (e2->next != nullptr && check(e2->prev, e2->next, y))
                return Outcome::Crossing;
        }
        unlink(e1);
        unlink(e2);
        return Outcome::Continue;
    }

    Outcome pass_through(wing* w)
    {
        float const y = w->left_point->y;
        region_edge* const e = first_ending_at(w->left_point, w->right_point);
        if (e == nullptr)
            return Outcome::Miss;
        if (w->left_point == w->right_point) {
            e->lower = w->left_point;
            if (w->right_other->y > w->left_other->y) {
                e->upper = w->right_other;
                e->present = w->right_present;
            } else {
                e->upper = w->left_other;
                e->present = w->left_present;
            }
        } else if (e->upper == w->left_point) {
            e->lower = w->right_point;
            e->upper = w->right_other;
            e->present = w->right_present;
            region_edge* stop = e->next;
            while (stop != nullptr && !lies_left_of(*w->right_point, stop)) {
                if (cuts(stop, e->set_id, w))
                    return Outcome::Crossing;
                stop->mask ^= w->fill_id;
                stop = stop->next;
            }
            if (stop != e->next) {
                unlink(e);
                insert_before(e, stop);
            }
            e->mask = mask_of(e->prev) ^ w->fill_id;
        } else {
            e->lower = w->left_point;
            e->upper = w->left_other;
            e->present = w->left_present;
            region_edge* stop = e->prev;
            while (stop != nullptr && !lies_right_of(*w->left_point, stop)) {
                if (cuts(stop, e->set_id, w))
                    return Outcome::Crossing;
                stop->mask ^= w->fill_id;
                stop = stop->prev;
            }
            if (stop != e->prev) {
                unlink(e);
                insert_after(e, stop);
            }
            e->mask = mask_of(e->prev) ^ w->fill_id;
        }
        if (e->prev != nullptr && check(e->prev, e, y))
            return Outcome::Crossing;
        if (e->next != nullptr && check(e, e->next, y))
            return Outcome::Crossing;
        return Outcome::Continue;
    }

    bool m_window;
    long m_budget;
    bool m_inside_found = false;
    region_edge* m_first = nullptr;
    region_edge* m_last = nullptr;
    crossing* m_queue = nullptr;
    std::vector<region_edge*> m_edges;
};

}  // namespace

namespace {

struct Box {
    float x0, x1, y0, y1;
};

// The x-y extent of every point the wings refer to.
Box box_of(int count, wing** wings)
{
    Box b{wings[0]->left_point->x, wings[0]->left_point->x, wings[0]->left_point->y, wings[0]->left_point->y};
    for (int i = 0; i < count; ++i)
        for (PX_Point const* p : {wings[i]->left_point, wings[i]->right_point, wings[i]->left_other, wings[i]->right_other}) {
            b.x0 = std::min(b.x0, p->x);
            b.x1 = std::max(b.x1, p->x);
            b.y0 = std::min(b.y0, p->y);
            b.y1 = std::max(b.y1, p->y);
        }
    return b;
}

}  // namespace

bool intersect_wings(int primitive_count, wing** primitive_wings, int region_count, wing** region_wings, bool window)
{
    if (primitive_count < 1 || region_count < 1 || primitive_wings == nullptr || region_wings == nullptr)
        return false;
    // Extents apart: the two neither meet nor hold one another.
    Box const p = box_of(primitive_count, primitive_wings);
    Box const r = box_of(region_count, region_wings);
    if (p.x0 > r.x1 || r.x0 > p.x1 || p.y0 > r.y1 || r.y0 > p.y1)
        return false;
    Sweep sweep(window, primitive_count + region_count);
    return sweep.run(primitive_count, primitive_wings, region_count, region_wings);
}
