// Working structures of the contour-set algorithms: the per-body processing
// state, the plateau sweep records and the tolerances of both precisions.
#pragma once

#include <cmath>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <unordered_map>

#include "pexal/PX_Contour_Set.h"

template <class P>
struct Contour_Traits;

template <>
struct Contour_Traits<PX_Point> {
    typedef float T;
    static constexpr float eps = 1e-6f;
    static constexpr double parallel_limit = double(1e-5f);
    static constexpr double upper_limit = 0.9999990000000025;
};

template <>
struct Contour_Traits<PX_Point_D> {
    typedef double T;
    static constexpr double eps = double(1e-12f);
    static constexpr double parallel_limit = 1e-10;
    static constexpr double upper_limit = 0.999999999999;
};

inline double coord(PX_Point const& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }
inline double coord(PX_Point_D const& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }
template <class P>
inline typename Contour_Traits<P>::T coord_t(P const& p, int axis) {
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

template <class P>
inline bool same_point(P const& a, P const& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

template <class P>
struct Vertex_T {
    P* point = nullptr;
    int32_t source = -666;
};

template <class P>
struct Plateau_Side_T {
    Vertex_T<P> end;
    Vertex_T<P> neighbour;
};

template <class P>
struct Plateau_T {
    Plateau_T* next = nullptr;
    Plateau_Side_T<P> first;
    Plateau_Side_T<P> second;
    int32_t type = 0;
    Vertex_T<P> own_vertex;
    P own_point{};
};

template <class P>
struct Edge_Chain_Node_T {
    Vertex_T<P> vertex;
    Edge_Chain_Node_T* next = nullptr;
};

template <class P>
struct Edge_T;

// Node of the order index: a treap whose in-order is the active list order.
template <class P>
struct Order_Node_T {
    Edge_T<P>* edge = nullptr;
    Order_Node_T* up = nullptr;
    Order_Node_T* lo = nullptr;
    Order_Node_T* hi = nullptr;
    uint32_t rank = 0;
};

template <class P>
struct Edge_T {
    Edge_T* next = nullptr;
    Edge_T* prev = nullptr;
    Edge_Chain_Node_T<P>* chain = nullptr;
    Vertex_T<P> top;
    Vertex_T<P> bottom;
    int32_t side = 0;
    bool listed = false;  // on the active edge list (and so in its indexes)
    Order_Node_T<P>* order = nullptr;  // its node while in the order index

    bool dead() const { return top.point == nullptr; }
    void free_chain() {
        while (chain) {
            Edge_Chain_Node_T<P>* n = chain->next;
            delete chain;
            chain = n;
        }
    }
    ~Edge_T() {
        free_chain();
        delete order;
    }
};

// Base of the processing state kept by a contour-set body.
class PX_Contour_Processing_Info {
public:
    virtual ~PX_Contour_Processing_Info();

    void* user_data = nullptr;
    int32_t axis_u = -1;
    int32_t axis_v = -1;
    int32_t created_count = 0;
    int32_t polygon_limit = 0;
    int32_t rule_a = 0;
    int32_t rule_b = 0;
    int32_t self_crossing = -1;

    // Fixes the axes from a normal (signed comparisons).
    void force_projection(PX_Vector const& normal);
    void set_axes_from_magnitudes(double nx, double ny, double nz);
};

template <class P>
class Processing_Info_T : public PX_Contour_Processing_Info {
public:
    typedef typename Contour_Traits<P>::T T;
    typedef Vertex_T<P> Vertex;
    typedef Plateau_T<P> Plateau;
    typedef Plateau_Side_T<P> Plateau_Side;
    typedef Edge_T<P> Edge;
    typedef Edge_Chain_Node_T<P> Node;
    typedef void (*Triangle_Callback)(P const*, P const*, P const*, PX_Contour_Point_Source const*,
                                      PX_Contour_Point_Source const*, PX_Contour_Point_Source const*, void*);
    typedef void (*Polygon_Callback)(int, P const*, PX_Contour_Point_Source const*, void*);

    Edge* edges = nullptr;
    Plateau* plateaus = nullptr;
    Plateau* created_blocks = nullptr;
    Triangle_Callback triangle_callback = nullptr;
    Polygon_Callback polygon_callback = nullptr;
    P* polygon_points = nullptr;
    int32_t* polygon_sources = nullptr;
    int32_t polygon_last = -1;
    int32_t polygon_capacity = 0;
    bool polygon_recorded = false;

    ~Processing_Info_T() override;

    T u(P const* p) const { return coord_t(*p, axis_u); }
    T v(P const* p) const { return coord_t(*p, axis_v); }

    void determine_projection(int count, P const* points);
    void generate_plateaus(int count, int32_t const* lengths, P* points);
    void check_crossings(Edge* left, Edge* right, T min_left, T min_right);
    void check_buffer();
    void record_polygon_point(Vertex const& vertex);
    // Frees created blocks, remaining plateaus and edges with their chains.
    void end_run();

    // Every top of an edge on the active list is set here, so that the index of
    // listed edges by top point stays exact.
    void set_top(Edge* e, Vertex const& top) {
        if (e->listed) unindex_top(e);
        e->top = top;
        if (e->listed) index_top(e);
    }
    void index_top(Edge* e) {
        if (indexed && e->top.point) top_index.emplace(e->top.point, e);
    }
    void unindex_top(Edge* e) {
        if (!indexed || !e->top.point) return;
        auto range = top_index.equal_range(e->top.point);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == e) {
                top_index.erase(it);
                return;
            }
    }
    // The leftmost listed edge whose top is p: of the edges the top index holds
    // for p, the first in the order index. Small runs (no index) walk.
    Edge* edge_with_top(P const* p) const {
        Edge* found = nullptr;
        if (p && indexed && indexed_edge_with_top(p, found)) return found;
        for (Edge* e = edges; e; e = e->next)
            if (e->top.point == p) return e;
        return nullptr;
    }
    // Whether the indexes decide; kept out of the walk's way in small runs.
    [[gnu::noinline]] bool indexed_edge_with_top(P const* p, Edge*& found) const {
        auto range = top_index.equal_range(p);
        if (range.first == range.second) return true;
        found = range.first->second;
        if (std::next(range.first) == range.second) return true;
        if (!ordered) return false;
        for (auto it = std::next(range.first); it != range.second; ++it)
            if (order_before(it->second, found)) found = it->second;
        return true;
    }

    // Order index of the active list, kept in step by the sweep's insert and
    // unlink when ordered: e goes in just before at (at null: last).
    [[gnu::noinline]] void order_insert(Edge* at, Edge* e) {
        Order_Node* x = new Order_Node();
        x->edge = e;
        e->order = x;
        order_seed = order_seed * 1664525u + 1013904223u;
        x->rank = order_seed;
        if (!order_root) {
            order_root = x;
            return;
        }
        Order_Node* p = at ? at->order->lo : order_root;
        bool const below_left = at && !p;
        if (below_left) {
            p = at->order;
        } else {
            while (p->hi) p = p->hi;
        }
        x->up = p;
        (below_left ? p->lo : p->hi) = x;
        while (x->up && x->up->rank < x->rank) rotate_up(x);
    }
    [[gnu::noinline]] void order_erase(Edge* e) {
        Order_Node* x = e->order;
        while (x->lo || x->hi) {
            Order_Node* c = !x->lo ? x->hi : !x->hi ? x->lo : (x->lo->rank > x->hi->rank ? x->lo : x->hi);
            rotate_up(c);
        }
        if (!x->up)
            order_root = nullptr;
        else
            (x->up->lo == x ? x->up->lo : x->up->hi) = nullptr;
        delete x;
        e->order = nullptr;
    }
    // Whether a comes before b in the list (both in the order index, a != b).
    static bool order_before(Edge const* ea, Edge const* eb) {
        Order_Node const* a = ea->order;
        Order_Node const* b = eb->order;
        int da = 0, db = 0;
        for (Order_Node const* x = a; x->up; x = x->up) ++da;
        for (Order_Node const* x = b; x->up; x = x->up) ++db;
        Order_Node const* ca = nullptr;
        Order_Node const* cb = nullptr;
        for (; da > db; --da) ca = a, a = a->up;
        for (; db > da; --db) cb = b, b = b->up;
        if (a == b) return ca ? ca == a->lo : cb == a->hi;  // one lies under the other
        while (a->up != b->up) a = a->up, b = b->up;
        return a == a->up->lo;
    }
    Edge* order_last() const {
        Order_Node* p = order_root;
        while (p && p->hi) p = p->hi;
        return p ? p->edge : nullptr;
    }
    // The first live edge of the list for which left_of holds, found by descent:
    // left_of holds for the live edges right of a level position and for none
    // left of it, as on a list in left-to-right order.
    template <class F>
    Edge* order_first(F&& left_of) const {
        Edge* best = nullptr;
        for (Order_Node* n = order_root; n;) {
            Edge* l = n->edge;
            while (l && l->dead()) l = l->next;
            if (!l || left_of(l)) {
                best = l;
                n = n->lo;
            } else {
                n = n->hi;
            }
        }
        return best;
    }

    // Set per run by generate_plateaus: small runs walk the active list instead
    // of keeping the top index (indexed) and the order index (ordered, only
    // with the top index).
    bool indexed = false;
    bool ordered = false;

private:
    std::unordered_multimap<P const*, Edge*> top_index;
    typedef Order_Node_T<P> Order_Node;
    Order_Node* order_root = nullptr;
    uint32_t order_seed = 0;

    void rotate_up(Order_Node* x) {
        Order_Node* p = x->up;
        Order_Node* g = p->up;
        if (p->lo == x) {
            p->lo = x->hi;
            if (x->hi) x->hi->up = p;
            x->hi = p;
        } else {
            p->hi = x->lo;
            if (x->lo) x->lo->up = p;
            x->lo = p;
        }
        p->up = x;
        x->up = g;
        if (!g)
            order_root = x;
        else
            (g->lo == p ? g->lo : g->hi) = x;
    }

public:
    // A created point block on created_blocks; its own vertex gets the next source.
    Plateau* new_created_point(P const& point);
};

typedef Processing_Info_T<PX_Point> PX_Contour_Processing_Info_S;
typedef Processing_Info_T<PX_Point_D> PX_Contour_Processing_Info_D;

// Sorts plateau pointers first..last inclusive by (first.end.v, type).
template <class P>
void sort_plateaus(Plateau_T<P>** first, Plateau_T<P>** last, int axis);

// Whether the side lies left of the edge (tie decides near-ties of direction).
template <class P>
bool side_to_left(Edge_T<P> const& edge, Plateau_Side_T<P> const& side, bool tie, Processing_Info_T<P> const* info);

// Boolean operations on graphs of at most this many input edges test every
// pair of edges instead of searching for candidates (tests set it to 0 to run
// the search on small inputs).
extern int contour_all_pairs_limit;

// Graphs whose candidate pairs outgrow this many per input edge walk every
// pair instead (tests set it to 0).
extern int contour_candidate_pairs_per_edge;

// Sweeps over fewer plateaus than this find the edge with a given top by walking
// the active list instead of keeping the top index (tests set it to 0).
extern int contour_top_index_min_plateaus;

// Sweeps over fewer plateaus than this (or without the top index) walk the
// active list for the edge a valley enters before and for the leftmost of edges
// sharing a top, instead of keeping the order index (tests set it to 0).
extern int contour_order_index_min_plateaus;

// Cleans contour arrays in place (both precisions).
template <class P>
void cs_cleanup(int count, int* lengths, P* points);

// Vector area (Newell normal) of a closed ring of 3D points.
template <class P>
void ring_normal(P const* points, int n, double& nx, double& ny, double& nz);

// The point array of a set in precision P.
template <class P>
P* points_of(PX_Contour_Set_Data const& s) {
    if constexpr (std::is_same_v<P, PX_Point>)
        return s.points;
    else
        return s.points_d;
}

// Plateau sweep shared by triangulation and polygonization: takes the plateaus
// in order and hands each to the event of its type in D (peak, left_run,
// right_run, valley, pass_through, crossing), and keeps the edge list.
template <class P, class D>
class Plateau_Sweep {
public:
    typedef Processing_Info_T<P> Info;
    typedef typename Info::T T;
    typedef typename Info::Vertex Vertex;
    typedef typename Info::Plateau Plateau;
    typedef typename Info::Plateau_Side Side;
    typedef typename Info::Edge Edge;
    typedef typename Info::Node Node;

    bool aborted = false;
    bool saw_crossing = false;

    void run() {
        D& d = static_cast<D&>(*this);
        while (m->plateaus) {
            Plateau* pl = m->plateaus;
            m->plateaus = pl->next;
            pl->next = nullptr;
            bool ok;
            if (pl->type == 5) {
                saw_crossing = true;
                pl->next = m->created_blocks;
                m->created_blocks = pl;
                ok = d.crossing(pl);
            } else {
                switch (pl->type) {
                    case 0: ok = d.peak(pl); break;
                    case 1: ok = d.left_run(pl); break;
                    case 2: ok = d.right_run(pl); break;
                    case 3: ok = d.valley(pl); break;
                    default: ok = d.pass_through(pl); break;
                }
                delete pl;
            }
            if (!ok) {
                aborted = true;
                break;
            }
        }
        m->end_run();
    }

protected:
    explicit Plateau_Sweep(Info* info) : m(info), eps(Contour_Traits<P>::eps) {}

    Info* m;
    T const eps;

    T u(Vertex const& x) const { return m->u(x.point); }
    T v(Vertex const& x) const { return m->v(x.point); }

    // Puts x on the chain of e unless it is already its head.
    static void push(Edge* e, Vertex const& x) {
        if (e->chain && e->chain->vertex.point == x.point) return;
        Node* n = new Node();
        n->vertex = x;
        n->next = e->chain;
        e->chain = n;
    }
    static Vertex head(Edge const* e) { return e->chain ? e->chain->vertex : e->bottom; }

    void unlink(Edge* e) {
        if (e->listed) {
            m->unindex_top(e);
            if (m->ordered) m->order_erase(e);
            e->listed = false;
        }
        if (e->prev)
            e->prev->next = e->next;
        else
            m->edges = e->next;
        if (e->next) e->next->prev = e->prev;
        e->next = e->prev = nullptr;
    }
    void insert_before(Edge* at, Edge* e) {  // at null: append
        Edge* const last = at ? nullptr : last_edge();
        if (!e->listed) {
            e->listed = true;
            m->index_top(e);
            if (m->ordered) m->order_insert(at, e);
        }
        if (!at) {
            e->prev = last;
            e->next = nullptr;
            if (last)
                last->next = e;
            else
                m->edges = e;
            return;
        }
        e->next = at;
        e->prev = at->prev;
        if (at->prev)
            at->prev->next = e;
        else
            m->edges = e;
        at->prev = e;
    }

    Edge* edge_with_top(P const* p) const { return m->edge_with_top(p); }

    // The first live edge, from the left, that the side of a valley lies left of:
    // the edge the valley's new edges go in before (null: after the last). The
    // order index finds it by descent while the list is in left-to-right order at
    // the sweep level, which holds until the run creates a point (a crossing or a
    // cut, where edges may pass each other unnoticed); from then on, or when the
    // live edge before the answer disagrees, the list is walked from the left.
    Edge* first_right_of(Side const& s) const {
        auto left_of = [&](Edge const* x) { return side_to_left(*x, s, false, m); };
        if (m->ordered && m->created_count == 0) {
            Edge* const x = m->order_first(left_of);
            Edge* before = x ? x->prev : last_edge();
            while (before && before->dead()) before = before->prev;
            if (!before || !left_of(before)) return x;
        }
        Edge* x = m->edges;
        while (x && (x->dead() || !left_of(x))) x = x->next;
        return x;
    }
    Edge* last_edge() const {
        if (m->ordered) return m->order_last();
        Edge* last = m->edges;
        while (last && last->next) last = last->next;
        return last;
    }
    void set_top(Edge* e, Vertex const& top) { m->set_top(e, top); }
    static Edge* live_right(Edge* e) {
        Edge* g = e ? e->next : nullptr;
        while (g && g->dead()) g = g->next;
        return g;
    }

    void check(Edge* l, Edge* r, T ml, T mr) {
        if (l && r) m->check_crossings(l, r, ml, mr);
    }
    void check(Edge* l, Edge* r) { check(l, r, eps, eps); }

    // A created point where edge e (from its head up to its top) reaches the level.
    Vertex cut_point(Edge* e, T level) {
        Vertex const h = head(e);
        P const* t = e->top.point;
        P x;
        if (!t || !h.point) {
            x = h.point ? *h.point : P{};
        } else if (m->v(t) == v(h)) {
            x = *t;
        } else {
            T const tt = (level - v(h)) / (m->v(t) - v(h));
            P const& hp = *h.point;
            x.x = hp.x + tt * (t->x - hp.x);
            x.y = hp.y + tt * (t->y - hp.y);
            x.z = hp.z + tt * (t->z - hp.z);
        }
        return m->new_created_point(x)->own_vertex;
    }

    // Removes the dead pairs beside e on one side; e takes over the chain of the
    // live edge beyond each pair, which goes too. Returns whether any went.
    bool absorb_dead(Edge* e, bool rightward) {
        bool any = false;
        for (;;) {
            Edge* d = rightward ? e->next : e->prev;
            if (!d || !d->dead()) return any;
            Edge* k = rightward ? d->next : d->prev;
            e->free_chain();
            if (k) {
                e->chain = k->chain;
                k->chain = nullptr;
                unlink(k);
                delete k;
            }
            unlink(d);
            delete d;
            any = true;
        }
    }
};
