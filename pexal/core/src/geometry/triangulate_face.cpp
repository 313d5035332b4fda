// Triangulation of planar mesh faces given as loops of vertex indices (outer loop
// first, then holes): direct rules for triangles and convex loops, otherwise a
// sweep over levels that splits the face into monotone regions and reduces their
// chains with vertex stacks.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

#include "geometry_support.h"
#include "pexal/PV_Geometry.h"

namespace {

struct Proj_Point {
    float u, v;
    int index;
};

struct vertex_stack {
    vertex_stack* next;
    Proj_Point* p;
};

struct level {
    level* next = nullptr;
    Proj_Point* first = nullptr;
    Proj_Point* last = nullptr;
    Proj_Point* prev_nb = nullptr;
    Proj_Point* next_nb = nullptr;
    vertex_stack* points = nullptr;
    int type = 0;
    bool orientation = true;
};

struct edge_pair {
    edge_pair* next = nullptr;
    edge_pair* prev = nullptr;
    vertex_stack* left = nullptr;
    vertex_stack* right = nullptr;
    Proj_Point* await_left = nullptr;
    Proj_Point* await_right = nullptr;
};

typedef void (*Face_Callback)(void*, int, int, int, int);

bool level_less(level const* a, level const* b) {
    if (a->first->v != b->first->v) return a->first->v < b->first->v;
    return a->type < b->type;
}

}  // namespace

void sort_levels(level** first, level** last) { px_geometry::pivot_sort(first, last, level_less); }

namespace {

class Face_Sweep {
public:
    Face_Sweep(Face_Callback cb, void* user) : cb(cb), user(user) {}

    Face_Callback cb;
    void* user;
    bool o = true;
    edge_pair* pairs = nullptr;
    std::deque<vertex_stack> node_pool;
    std::deque<edge_pair> pair_pool;

    vertex_stack* node(Proj_Point* p, vertex_stack* next) {
        node_pool.push_back(vertex_stack{next, p});
        return &node_pool.back();
    }
    static int size(vertex_stack const* s) {
        int n = 0;
        for (; s && n < 2; s = s->next) ++n;
        return n;
    }
    static void push(vertex_stack*& s, Face_Sweep& fs, Proj_Point* p) { s = fs.node(p, s); }

    void report(Proj_Point const* a, Proj_Point const* b, Proj_Point const* c) { cb(user, 0, a->index, b->index, c->index); }

    static bool same(Proj_Point const* a, Proj_Point const* b) { return a->u == b->u && a->v == b->v; }

    void unlink(edge_pair* p) {
        if (p->prev)
            p->prev->next = p->next;
        else
            pairs = p->next;
        if (p->next) p->next->prev = p->prev;
    }

    // Reports the triangle (n, a, b) in the face's winding, or reversed.
    void report_wound(Proj_Point const* n, Proj_Point const* a, Proj_Point const* b, bool reversed) {
        if (o != reversed)
            report(n, a, b);
        else
            report(n, b, a);
    }

    // Cuts the pending chain of the pair on one side down against the new point n:
    // triangles while the chain is convex towards n, then the fan of the other
    // side's chain. A pair that has nothing more to await on the other side goes,
    // and the pair that takes its place is handed back.
    edge_pair* reduce_from(edge_pair* pair, Proj_Point* n, bool from_left) {
        vertex_stack*& own = from_left ? pair->left : pair->right;
        vertex_stack*& other = from_left ? pair->right : pair->left;
        while (size(own) >= 2) {
            Proj_Point* p = own->p;
            Proj_Point* q = own->next->p;
            if (p->v != q->v) {
                float const x = (n->v - p->v) * (p->u - q->u);
                float const y = (n->u - p->u) * (p->v - q->v);
                if (from_left ? x >= y : !(y < x)) break;
                report_wound(n, p, q, !from_left);
            } else {
                if (from_left ? p->u > q->u : q->u > p->u) break;
                if (p->u != q->u) report_wound(n, p, q, !from_left);
            }
            own = own->next;
        }
        if (size(other) >= 2) {
            reduce_stack(other, n, from_left);
            other->next = nullptr;
            if (own) own->p = other->p;
        }
        if (!(from_left ? pair->await_right : pair->await_left)) {
            edge_pair* r = (from_left || !pair->prev) ? pair->next : pair->prev;
            unlink(pair);
            return r;
        }
        return pair;
    }
    edge_pair* reduce_from_left(edge_pair* pair, Proj_Point* n) { return reduce_from(pair, n, true); }
    edge_pair* reduce_from_right(edge_pair* pair, Proj_Point* n) { return reduce_from(pair, n, false); }

    // Fans apex with the consecutive distinct points of the stack (wound the
    // other way when reversed); returns the bottom node.
    vertex_stack* reduce_stack(vertex_stack* stack, Proj_Point* apex, bool reversed = false) {
        if (!stack) return nullptr;
        vertex_stack* s = stack;
        for (; s->next; s = s->next) {
            Proj_Point* a = s->p;
            Proj_Point* b = s->next->p;
            if (same(a, b)) continue;
            report_wound(apex, a, b, reversed);
        }
        return s;  // the bottom node
    }

    // Moves the level's points onto a stack so that the level's bottom node (F)
    // ends on top.
    static void move_f_on_top(vertex_stack*& dst, vertex_stack* points) {
        while (points) {
            vertex_stack* n = points->next;
            points->next = dst;
            dst = points;
            points = n;
        }
    }
    // Puts the level's points on a stack with L (the level's top) on top.
    static void move_l_on_top(vertex_stack*& dst, vertex_stack* points) {
        std::vector<vertex_stack*> nodes;
        for (; points; points = points->next) nodes.push_back(points);
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            (*it)->next = dst;
            dst = *it;
        }
    }

    // A reduction that closes its pair hands back the pair that takes its place.
    void through(level* lv) {
        Proj_Point* f = lv->first;
        Proj_Point* l = lv->last;
        bool const differ = f->u != l->u;
        for (edge_pair* p = pairs; p; p = p->next) {
            if (f == p->await_left) {
                p = reduce_from_left(p, f);
                if (!p) return;
                if (differ) {
                    reduce_stack(lv->points, p->left ? p->left->p : f);
                    p = reduce_from_left(p, l);
                    if (!p) return;
                }
                push(p->left, *this, l);
                p->await_left = lv->next_nb;
                return;
            }
            if (l == p->await_left) {
                p = reduce_from_left(p, l);
                if (!p) return;
                move_f_on_top(p->left, lv->points);
                lv->points = nullptr;
                p->await_left = lv->prev_nb;
                return;
            }
            if (f == p->await_right) {
                p = reduce_from_right(p, f);
                if (!p) return;
                move_l_on_top(p->right, lv->points);
                lv->points = nullptr;
                p->await_right = lv->next_nb;
                return;
            }
            if (l == p->await_right) {
                p = reduce_from_right(p, l);
                if (!p) return;
                if (differ) {
                    reduce_stack(lv->points, p->right ? p->right->p : l);
                    p = reduce_from_right(p, f);
                    if (!p) return;
                }
                push(p->right, *this, f);
                p->await_right = lv->prev_nb;
                return;
            }
        }
    }

    void end_or_merge(level* lv) {
        Proj_Point* f = lv->first;
        Proj_Point* l = lv->last;
        bool const differ = f->u != l->u;
        for (edge_pair* p = pairs; p; p = p->next) {
            if (f == p->await_left) {
                edge_pair* q = p;
                while (q && q->await_right != l) {
                    edge_pair* r = reduce_from_left(q, f);
                    if (r == q) break;
                    q = r;
                }
                if (!q) return;
                Proj_Point* apex = l;
                if (differ) {
                    if (size(q->right) == 1) {
                        reduce_stack(lv->points, q->left ? q->left->p : l);
                    } else {
                        reduce_stack(lv->points, q->right ? q->right->p : l);
                        apex = f;
                    }
                }
                edge_pair* r = reduce_from_right(q, apex);
                if (r == q) {
                    r = reduce_from_left(q, f);
                    if (r == q) unlink(q);
                }
                return;
            }
            if (f == p->await_right) {
                p = reduce_from_right(p, f);
                if (!p) return;
                push(p->right, *this, f);
                p->await_right = nullptr;
                if (edge_pair* q = p->next) {
                    q = reduce_from_left(q, l);
                    if (!q) return;
                    move_f_on_top(q->left, lv->points);
                    lv->points = nullptr;
                    q->await_left = nullptr;
                }
                return;
            }
        }
    }

    void start_or_split(level* lv) {
        Proj_Point* f = lv->first;
        Proj_Point* l = lv->last;
        Proj_Point* nx = lv->next_nb;
        bool const differ = f->u != l->u;
        pair_pool.emplace_back();
        edge_pair* s = &pair_pool.back();
        s->left = node(f, nullptr);
        s->right = lv->points;
        lv->points = nullptr;
        s->await_left = lv->prev_nb;
        s->await_right = lv->next_nb;
        edge_pair* last = nullptr;
        for (edge_pair* p = pairs; p; last = p, p = p->next) {
            Proj_Point* lt = p->left ? p->left->p : nullptr;
            Proj_Point* rt = p->right ? p->right->p : nullptr;
            Proj_Point* le = p->await_left;
            Proj_Point* re = p->await_right;
            if (le && lt) {
                bool left_of = (le->u - lt->u) * (l->v - lt->v) > (le->v - lt->v) * (l->u - lt->u) ||
                               (l->v == lt->v && l->u < lt->u) ||
                               (same(l, lt) && (le->v - lt->v) * (nx->u - l->u) < (nx->v - l->v) * (le->u - lt->u));
                if (left_of) {
                    s->next = p;
                    s->prev = p->prev;
                    if (p->prev)
                        p->prev->next = s;
                    else
                        pairs = s;
                    p->prev = s;
                    return;
                }
            }
            if (re && rt) {
                bool inside = (re->u - rt->u) * (f->v - rt->v) > (re->v - rt->v) * (f->u - rt->u) ||
                              (f->v == rt->v && f->u < rt->u) ||
                              (f->u == rt->u && (re->v - rt->v) * (nx->u - l->u) < (nx->v - l->v) * (re->u - rt->u));
                if (inside) {
                    split(p, s, lv, lt, rt, differ);
                    return;
                }
            }
        }
        s->prev = last;
        s->next = nullptr;
        if (last)
            last->next = s;
        else
            pairs = s;
    }

    void split(edge_pair* p, edge_pair* s, level* lv, Proj_Point* lt, Proj_Point* rt, bool differ) {
        Proj_Point* f = lv->first;
        Proj_Point* l = lv->last;
        if (!p->await_left) {
            if (lt) reduce_stack(s->right, lt);
            edge_pair* left = p->prev;
            if (edge_pair* q = reduce_from_left(p, l)) {
                push(q->left, *this, l);
                q->await_left = lv->next_nb;
            }
            if (left) {
                if (edge_pair* q = reduce_from_right(left, f)) {
                    push(q->right, *this, f);
                    q->await_right = lv->prev_nb;
                }
            }
            return;
        }
        bool const left_many = size(p->left) > 1, right_many = size(p->right) > 1;
        if (!left_many && !right_many) {
            if (differ && lt) reduce_stack(s->right, lt);
            if (s->left) s->left->p = rt;
            if (s->right) {
                s->right->next = nullptr;
                s->right->p = rt;
            }
            if (p->right) p->right->p = lt;
        } else if (left_many && !right_many) {
            if (reduce_from_left(p, f) != p) return;
            if (differ) {
                reduce_stack(s->right, p->left ? p->left->p : f);
                if (reduce_from_left(p, l) != p) return;
            }
            std::swap(s->left, p->left);
            std::swap(s->right, p->right);
            if (p->left) p->left->p = lt;
            if (p->right) {
                p->right->next = nullptr;
                p->right->p = lt;
            }
        } else {
            if (reduce_from_right(p, l) != p) return;
            if (differ) {
                reduce_stack(s->right, p->right ? p->right->p : l);
                if (reduce_from_right(p, f) != p) return;
            }
            if (s->left) s->left->p = rt;
            if (s->right) {
                s->right->next = nullptr;
                s->right->p = rt;
            }
        }
        push(s->left, *this, l);
        push(p->right, *this, f);
        s->await_left = lv->next_nb;
        s->await_right = p->await_right;
        p->await_right = lv->prev_nb;
        s->prev = p;
        s->next = p->next;
        if (p->next) p->next->prev = s;
        p->next = s;
    }
};

void triangulate_hardily(PX_Point const* points, PX_Vector const* normal, int const* face, int const* face_end,
                         Face_Callback cb, void* user) {
    // projection
    int drop = 2;
    if (normal && (normal->x != 0 || normal->y != 0 || normal->z != 0)) {
        float const ax = std::fabs(normal->x), ay = std::fabs(normal->y), az = std::fabs(normal->z);
        if (ax > ay)
            drop = (az > ax) ? 2 : 0;
        else
            drop = (az > ay) ? 2 : 1;
    } else {
        long n = std::labs(long{face[0]});  // long: a length of INT_MIN
        n = std::min(n, static_cast<long>(face_end - face) - 1);
        float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        for (int i = 0; i < n; ++i) {
            PX_Point const& p = points[face[1 + i]];
            float const c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                if (i == 0 || c[k] < lo[k]) lo[k] = c[k];
                if (i == 0 || c[k] > hi[k]) hi[k] = c[k];
            }
        }
        float const ex = hi[0] - lo[0], ey = hi[1] - lo[1], ez = hi[2] - lo[2];
        if (ey > ex)
            drop = (ex > ez) ? 2 : 0;
        else
            drop = (ey > ez) ? 2 : 1;
    }
    auto project = [drop](PX_Point const& p, int index) {
        if (drop == 2) return Proj_Point{p.x, p.y, index};
        if (drop == 1) return Proj_Point{p.z, p.x, index};
        return Proj_Point{p.y, p.z, index};
    };
    long const total = static_cast<long>(face_end - face);
    std::vector<Proj_Point> proj;
    proj.reserve(static_cast<size_t>(total));
    std::deque<level> levels;
    Face_Sweep sweep(cb, user);
    for (int const* loop = face; loop < face_end;) {
        long n = std::labs(long{*loop});  // long: a length of INT_MIN
        long const avail = static_cast<long>(face_end - loop) - 1;
        if (n > avail) n = avail;
        int const* idx = loop + 1;
        loop += 1 + n;
        if (n <= 0) continue;
        size_t const base = proj.size();
        for (int i = 0; i < n; ++i) proj.push_back(project(points[idx[i]], idx[i]));
        // runs of equal v
        size_t const first_level = levels.size();
        for (int i = 0; i < n; ++i) {
            Proj_Point* p = &proj[base + i];
            if (levels.size() == first_level || p->v != levels.back().first->v) {
                levels.emplace_back();
                levels.back().first = p;
            }
            level& lv = levels.back();
            lv.last = p;
            lv.points = sweep.node(p, lv.points);
        }
        size_t const count = levels.size() - first_level;
        if (count >= 2 && levels.back().first->v == levels[first_level].first->v) {
            level& tail = levels.back();
            level& head = levels[first_level];
            // the run through the loop's end: tail's points then head's points, newest on top
            std::vector<Proj_Point*> run;
            for (vertex_stack* s = tail.points; s; s = s->next) run.push_back(s->p);
            std::reverse(run.begin(), run.end());
            std::vector<Proj_Point*> hr;
            for (vertex_stack* s = head.points; s; s = s->next) hr.push_back(s->p);
            std::reverse(hr.begin(), hr.end());
            run.insert(run.end(), hr.begin(), hr.end());
            head.first = tail.first;
            head.points = nullptr;
            for (Proj_Point* p : run) head.points = sweep.node(p, head.points);
            levels.pop_back();
        }
        size_t const m = levels.size() - first_level;
        for (size_t k = 0; k < m; ++k) {
            level& lv = levels[first_level + k];
            level& before = levels[first_level + (k + m - 1) % m];
            level& after = levels[first_level + (k + 1) % m];
            lv.prev_nb = before.last;
            lv.next_nb = after.first;
        }
        for (size_t k = 0; k < m; ++k) {
            level& lv = levels[first_level + k];
            bool const pa = lv.prev_nb->v > lv.first->v;
            bool const na = lv.next_nb->v > lv.first->v;
            lv.type = (pa && na) ? 3 : (!pa && !na) ? 0 : (na ? 1 : 2);
            bool exchange = false;
            Proj_Point const *f = lv.first, *l = lv.last, *pv = lv.prev_nb, *nv = lv.next_nb;
            if (l->u < f->u) {
                exchange = true;
            } else if (l->u == f->u) {
                if (lv.type == 1 || lv.type == 2)
                    exchange = pv->v > nv->v;
                else if (lv.type == 0)
                    exchange = (nv->v - l->v) * (pv->u - f->u) < (pv->v - f->v) * (nv->u - l->u);
                else
                    exchange = (pv->v - f->v) * (nv->u - l->u) < (nv->v - l->v) * (pv->u - f->u);
            }
            if (exchange) {
                std::swap(lv.first, lv.last);
                std::swap(lv.prev_nb, lv.next_nb);
                vertex_stack* rev = nullptr;
                for (vertex_stack* s = lv.points; s;) {
                    vertex_stack* nn = s->next;
                    s->next = rev;
                    rev = s;
                    s = nn;
                }
                lv.points = rev;
                lv.orientation = false;
            }
        }
    }
    if (levels.empty()) return;
    std::vector<level*> order;
    for (auto& lv : levels) order.push_back(&lv);
    sort_levels(order.data(), order.data() + order.size() - 1);
    sweep.o = order.front()->orientation;
    for (level* lv : order) {
        switch (lv->type) {
            case 1:
            case 2: sweep.through(lv); break;
            case 0: sweep.end_or_merge(lv); break;
            default: sweep.start_or_split(lv); break;
        }
    }
}

}  // namespace

void PV_Triangulate_Face(PX_Point const* points, PX_Vector const* normal, int const* face_list,
                         int const* face_list_end, void (*triangle)(void*, int, int, int, int), void* user) {
    if (!face_list || face_list_end - face_list < 1) return;
    int const n = face_list[0];
    if (n < 3 || n > face_list_end - face_list - 1) return;  // the first loop must fit in the list
    // loops that name no point are outside the contract; they are not read
    for (int const* p = face_list; p < face_list_end;) {
        long c = std::labs(long{*p});  // long: a length of INT_MIN
        long const avail = static_cast<long>(face_list_end - p) - 1;
        if (c > avail) c = avail;
        for (int i = 1; i <= c; ++i)
            if (p[i] < 0) return;
        p += 1 + c;
    }
    int const* l = face_list + 1;
    if (face_list + 1 + n < face_list_end) {
        triangulate_hardily(points, normal, face_list, face_list_end, triangle, user);
        return;
    }
    if (n == 3) {
        triangle(user, 0, l[0], l[1], l[2]);
        return;
    }
    if (PV_Rank_Polygon(points, face_list, face_list_end) == 1) {
        triangulate_hardily(points, normal, face_list, face_list_end, triangle, user);
        return;
    }
    int a = l[0], b = l[1];
    int back = n - 1, front = 2;
    for (int k = 0; k < (n - 2) / 2; ++k) {
        int const c = l[back--];
        triangle(user, 1, a, b, c);
        int const d = l[front++];
        triangle(user, 1, b, d, c);
        a = c;
        b = d;
    }
    if (n & 1) triangle(user, 1, a, b, l[(n - 3) / 2 + 2]);
}
