// Boolean operations on contour sets: the segment graph with explicit overlaps and
// crossings, classification of its pieces by ray casting, and chaining of the
// selected pieces into result contours.
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "contour_internal.h"
#include "contour_search.h"

namespace {

template <class P>
struct Boolean_Tolerances;

template <>
struct Boolean_Tolerances<PX_Point> {
    static constexpr double collinear = 2e-6;
    static constexpr double start_min = 1e-6, start_max = 1.5e-6;
    static constexpr double end_min = 0.999999;
    static constexpr double lo_in = 1e-6, hi_in = 1.000001;  // within range
    static constexpr double cut_hi = 0.999999, cut_lo = 1e-6;
    static constexpr double parallel = 1e-6;
    static constexpr double snap_lo = 1e-5, snap_hi = 0.99999, snap = 1e-5;
};

template <>
struct Boolean_Tolerances<PX_Point_D> {
    static constexpr double collinear = double(2e-6f);
    static constexpr double start_min = double(1e-12f), start_max = double(1e-12f);
    static constexpr double end_min = 0.999999999999;
    static constexpr double lo_in = double(1e-12f), hi_in = 1.000000000001;
    static constexpr double cut_hi = 0.999999999999, cut_lo = double(1e-12f);
    static constexpr double parallel = double(1e-12f);
    static constexpr double snap_lo = double(1e-11f), snap_hi = 0.99999999999, snap = double(1e-11f);
};

template <class P>
struct XSegment;

template <class P>
struct XVertex {
    typedef typename Contour_Traits<P>::T T;
    XSegment<P>* incoming = nullptr;
    XSegment<P>* outgoing = nullptr;
    XVertex* ring_prev = this;
    XVertex* ring_next = this;
    XVertex* edge_start = this;
    XVertex* edge_end = this;
    T t = 0;
    P pos{};
    int32_t operand = 0;
    int32_t edge = -1;  // index of the input edge in the walk's order
};

template <class P>
struct XSegment {
    int32_t code[2] = {0, 0};
    int32_t operand = 0;
    bool overlap = false;
    XVertex<P>* start = nullptr;
    XVertex<P>* end = nullptr;
    XSegment* ovl_prev = this;
    XSegment* ovl_next = this;
};

template <class P>
struct XContour {
    XContour* next = nullptr;
    XVertex<P>* first = nullptr;
    int32_t operand = 0;
};

// Circular doubly linked rings threaded through the Next and Prev members.
template <class N, N* N::*Next>
bool in_ring(N* a, N* b) {
    N* x = a;
    do {
        if (x == b) return true;
        x = x->*Next;
    } while (x != a);
    return false;
}

// Joins the rings of a and b into one (nothing when they share a ring).
template <class N, N* N::*Next, N* N::*Prev>
void join_rings(N* a, N* b) {
    if (in_ring<N, Next>(a, b)) return;
    N* an = a->*Next;
    N* bn = b->*Next;
    a->*Next = bn;
    bn->*Prev = a;
    b->*Next = an;
    an->*Prev = b;
}

// Records of one graph, made in blocks (growing from a few, for small graphs)
// and freed together with the graph.
template <class R>
class Arena {
public:
    R* make() {
        if (used == size) {
            size = size == 0 ? 16 : std::min<size_t>(2 * size, 1024);
            blocks.emplace_back(new R[size]);
            used = 0;
        }
        return &blocks.back()[used++];
    }

private:
    std::vector<std::unique_ptr<R[]>> blocks;
    size_t size = 0, used = 0;
};

template <class P>
class Graph {
public:
    typedef typename Contour_Traits<P>::T T;
    typedef XVertex<P> V;
    typedef XSegment<P> S;
    typedef XContour<P> C;
    typedef Boolean_Tolerances<P> Tol;

    XContour<P>* main = nullptr;
    XContour<P>* singles = nullptr;
    long vertex_total = 0;
    int axis_u = 0, axis_v = 1;
    int rule[2] = {0, -1};
    PX_Contour_Processing_Info* state[2] = {nullptr, nullptr};

    T u(P const& p) const { return coord_t(p, axis_u); }
    T v(P const& p) const { return coord_t(p, axis_v); }
    T u(V const* p) const { return u(p->pos); }
    T v(V const* p) const { return v(p->pos); }

    Arena<V> vertex_records;
    Arena<S> piece_records;
    Arena<C> contour_records;

    // ---- build ---------------------------------------------------------------

    void build(int k, PX_Contour_Set_Data const& set, P const* pts, bool open) {
        rule[k] = set.fill_rule;
        int const initial1 = open ? 3 : 0;
        int base = 0;
        for (int c = 0; c < set.contour_count; ++c) {
            int const n = set.contour_lengths[c];
            P const* p = pts + base;
            base += n > 0 ? n : 0;
            vertex_total += n > 0 ? n : 0;
            if (n <= 0) continue;
            bool const closed = same_point(p[0], p[n - 1]);
            if (!open && n < 3) continue;
            int start = 0;
            auto same_uv = [this](P const& a, P const& b) { return u(a) == u(b) && v(a) == v(b); };
            while (n - start > 2 && same_uv(p[start], p[n - 1])) ++start;
            if (!open && start > 0 && n - start == 2) continue;
            V* first = nullptr;
            V* last = nullptr;
            for (int i = start; i < n; ++i) {
                if (last && same_uv(p[i], last->pos)) continue;
                V* x = vertex_records.make();
                x->pos = p[i];
                x->operand = k;
                S* s = piece_records.make();
                s->operand = k;
                s->code[1] = initial1;
                s->start = x;
                x->outgoing = s;
                if (last) {
                    last->outgoing->end = x;
                    last->edge_end = x;
                    x->incoming = last->outgoing;
                } else {
                    first = x;
                }
                last = x;
            }
            last->outgoing->end = first;
            last->edge_end = first;
            first->incoming = last->outgoing;
            if (open && !closed) {
                last->outgoing->code[0] = 8;
                last->outgoing->code[1] = 8;
            }
            C* rec = contour_records.make();
            rec->first = first;
            rec->operand = k;
            if (first == last) {
                rec->next = singles;
                singles = rec;
            } else {
                rec->next = main;
                main = rec;
            }
        }
    }

    // ---- search -------------------------------------------------------------

    struct Edge_Ref {
        V* start;
        C* record;
    };
    std::vector<Edge_Ref> edge_list;  // input edges in the walk's order
    px_geometry::Edge_Candidates candidates;
    std::vector<char> wandered;  // edges whose pieces left their box
    std::set<int32_t> wandered_set;

    // Numbers the input edges in the order of the pair walks (records from the
    // front of the main list, edges in contour order) and finds the candidates.
    void index_edges() {
        int32_t count = 0;
        for (C* r = main; r; r = r->next) {
            V* x = r->first;
            do {
                x->edge = count++;
                x = x->edge_end;
            } while (x != r->first);
        }
        all_pairs = count <= contour_all_pairs_limit;
        if (all_pairs) return;
        edge_list.reserve(size_t(count));
        for (C* r = main; r; r = r->next) {
            V* x = r->first;
            do {
                edge_list.push_back(Edge_Ref{x, r});
                x = x->edge_end;
            } while (x != r->first);
        }
        wandered.assign(edge_list.size(), 0);
        std::vector<px_geometry::Search_Edge> geometry;
        geometry.reserve(edge_list.size());
        for (Edge_Ref const& e : edge_list) {
            V const* x = e.start;
            V const* y = x->edge_end;
            geometry.push_back(px_geometry::Search_Edge{double(u(x)), double(v(x)), double(u(y)), double(v(y)),
                                                        double(T(u(y) - u(x))), double(T(v(y) - v(x)))});
        }
        size_t const budget = size_t(std::max(0, contour_candidate_pairs_per_edge)) * (edge_list.size() + 64);
        if (!candidates.build<T>(geometry, budget)) {
            all_pairs = true;
            std::vector<Edge_Ref>().swap(edge_list);
        }
    }

    // Small graphs (most calls in a drawing) walk every pair (contour_all_pairs_limit):
    // finding the candidates would cost more than the tests it saves. So do
    // graphs whose candidates outgrow their budget.
    static constexpr size_t small_pieces = 64;
    bool all_pairs = false;

    // A piece of a regular edge that leaves the room around its edge, or
    // becomes too short for the tests' products, makes its edge wild for the
    // rest of the overlap step.
    void note_pieces(V const* x) {
        int const e = x->edge;
        if (all_pairs || e < 0 || wandered[size_t(e)] || candidates.wild(e)) return;
        bool fine = candidates.holds(e, double(u(x)), double(v(x)));
        for (S const* s : {x->incoming, x->outgoing}) {
            if (!fine || !s) continue;
            double const extent = std::fmax(std::fabs(double(u(s->end) - u(s->start))),
                                            std::fabs(double(v(s->end) - v(s->start))));
            if (extent != 0 && !(extent >= px_geometry::Search_Limits<T>::smallest)) fine = false;
        }
        if (fine) return;
        wandered[size_t(e)] = 1;
        wandered_set.insert(e);
    }

    // Edges to pair with edge i in ascending order: its candidates with smaller
    // index, the wild edges before it and, for pieces, i itself; every edge
    // before i once i is wild.
    class Candidate_Walk {
    public:
        Candidate_Walk(Graph const& g, int i, bool pieces)
            : g(g),
              i(i),
              last_edge(pieces ? i : i - 1),
              cand(g.all_pairs ? nullptr : g.candidates.begin(i)),
              cand_end(g.all_pairs ? nullptr : g.candidates.end(i)) {}

        int next() {
            int const after = last + 1;
            if (after > last_edge) return -1;
            if (wild()) return last = after;
            while (cand != cand_end && *cand < after) ++cand;
            int best = (last_edge == i) ? i : last_edge + 1;
            if (cand != cand_end) best = std::min(best, int(*cand));
            auto const& fixed = g.candidates.wild_list();
            auto w = std::lower_bound(fixed.begin(), fixed.end(), after);
            if (w != fixed.end()) best = std::min(best, int(*w));
            auto d = g.wandered_set.lower_bound(after);
            if (d != g.wandered_set.end()) best = std::min(best, int(*d));
            if (best > last_edge) return -1;
            return last = best;
        }

    private:
        Graph const& g;
        int const i;
        int const last_edge;
        int last = -1;
        int32_t const* cand;
        int32_t const* const cand_end;
        bool wild() const { return g.all_pairs || g.candidates.wild(i) || g.wandered[size_t(i)]; }
    };

    // ---- rings ---------------------------------------------------------------

    static bool in_overlap_ring(S* a, S* b) { return in_ring<S, &S::ovl_next>(a, b); }
    static void join_vertices(V* a, V* b) { join_rings<V, &V::ring_next, &V::ring_prev>(a, b); }
    static void link_overlap(S* a, S* b) { join_rings<S, &S::ovl_next, &S::ovl_prev>(a, b); }
    // An overlap ring holds at most one piece of each input edge on sound
    // input; a larger one comes from cutting nearly collinear edges over and
    // over, and uses up the split budget (the operation then fails).
    long ring_limit = 0;
    void join_segments(S* a, S* b) {
        link_overlap(a, b);
        S* x = a;
        long size = 0;
        do {
            x->overlap = true;
            x = x->ovl_next;
            ++size;
        } while (x != a);
        if (size > ring_limit) split_budget = 0;
    }

    static T end_param(V const* p, V const* q) { return (q == p->edge_end) ? T(1) : q->t; }

    // ---- split ---------------------------------------------------------------

    // Fuse against runaway cutting on degenerate input (set by the caller).
    long split_budget = 0;

    int split(S* s, P const& point, T x, bool x_is_parameter) {
        --split_budget;
        V* p = s->start;
        V* q = s->end;
        T const tq = end_param(p, q);
        T c;
        if (x_is_parameter) {
            c = (x - p->t) / (tq - p->t);
        } else {
            c = x;
            x = p->t + (tq - p->t) * c;
        }
        std::vector<S*> others;
        for (S* r = s->ovl_next; r != s; r = r->ovl_next) others.push_back(r);
        V* n = make_vertex(point, x, p, s->operand);
        S* s2 = make_piece(s, n, q);
        n->incoming = s;
        n->outgoing = s2;
        q->incoming = s2;
        s->end = n;
        for (S* r : others) {
            V* rp = r->start;
            V* rq = r->end;
            T const rt = end_param(rp, rq);
            if (same_point(rp->pos, p->pos)) {
                V* m = make_vertex(point, rp->t + (rt - rp->t) * c, rp, r->operand);
                S* r2 = make_piece(r, m, rq);
                m->incoming = r;
                m->outgoing = r2;
                rq->incoming = r2;
                r->end = m;
                join_vertices(n, m);
                link_overlap(s2, r2);
                note_pieces(m);
            } else {
                V* m = make_vertex(point, rp->t + (rt - rp->t) * (T(1) - c), rp, r->operand);
                S* r2 = make_piece(r, rp, m);
                rp->outgoing = r2;
                m->incoming = r2;
                m->outgoing = r;
                r->start = m;
                join_vertices(n, m);
                link_overlap(s2, r2);
                note_pieces(m);
            }
        }
        note_pieces(n);
        vertex_total += 1 + static_cast<long>(others.size());
        split_budget -= static_cast<long>(others.size());
        return 1 + static_cast<int>(others.size());
    }

    V* make_vertex(P const& point, T t, V const* like, int operand) {
        V* m = vertex_records.make();
        m->pos = point;
        m->t = t;
        m->edge_start = like->edge_start;
        m->edge_end = like->edge_end;
        m->operand = operand;
        m->edge = like->edge;
        return m;
    }
    S* make_piece(S const* like, V* a, V* b) {
        S* s = piece_records.make();
        s->code[0] = like->code[0];
        s->code[1] = like->code[1];
        s->operand = like->operand;
        s->overlap = like->overlap;
        s->start = a;
        s->end = b;
        return s;
    }

    // ---- overlaps ---------------------------------------------------------------

    bool skip_pair(int op_a, int op_b) const { return op_a == op_b && state[op_a] && state[op_a]->self_crossing == 0; }

    void mark_self(int op_a, int op_b) {
        if (op_a == op_b && state[op_a]) state[op_a]->self_crossing = 1;
    }

    // position of point x along segment (a -> b) in the dominant projected coordinate
    T position(V const* a, V const* b, P const& x) const {
        T const du = u(b) - u(a), dv = v(b) - v(a);
        if (std::fabs(du) > std::fabs(dv)) return (u(x) - u(a)) / du;
        return (v(x) - v(a)) / dv;
    }

    T len2(S const* s) const {
        T const du = u(s->end) - u(s->start), dv = v(s->end) - v(s->start);
        return du * du + dv * dv;
    }

    bool collinear(S const* f, S const* g) const {
        V const* gs[2] = {g->start, g->end};
        T const fu = u(f->end) - u(f->start), fv = v(f->end) - v(f->start);
        for (V const* gi : gs) {
            T const d0u = u(gi) - u(f->start), d0v = v(gi) - v(f->start);
            T const d1u = u(gi) - u(f->end), d1v = v(gi) - v(f->end);
            V const* ff = (d0u * d0u + d0v * d0v > d1u * d1u + d1v * d1v) ? f->start : f->end;
            T const du = u(gi) - u(ff), dv = v(gi) - v(ff);
            T const cr = std::fabs(fu * dv - fv * du);
            T const s = cr / std::sqrt((du * du + dv * dv) * (fu * fu + fv * fv));
            if (!(double(s) <= Tol::collinear)) return false;
        }
        return true;
    }

    P interpolate(S const* s, T f) const {
        P const& a = s->start->pos;
        P const& b = s->end->pos;
        P r;
        r.x = a.x + f * (b.x - a.x);
        r.y = a.y + f * (b.y - a.y);
        r.z = a.z + f * (b.z - a.z);
        return r;
    }

    T param_at(S const* s, T f) const { return s->start->t + (end_param(s->start, s->end) - s->start->t) * f; }

    void join_stretch(S* ap, S* bp) {
        if (same_point(ap->start->pos, bp->start->pos) ||
            (u(ap->start) == u(bp->start) && v(ap->start) == v(bp->start)) ||
            (position(ap->start, ap->end, bp->start->pos) < position(ap->start, ap->end, bp->end->pos))) {
            join_vertices(ap->start, bp->start);
            join_vertices(ap->end, bp->end);
        } else {
            join_vertices(ap->start, bp->end);
            join_vertices(ap->end, bp->start);
        }
        join_segments(ap, bp);
    }

    // Fuse against runaway pair tests (set by the caller): cuts on degenerate
    // input multiply the pieces the walk over pairs tests again and again.
    // Using it up uses up the split budget.
    long pair_budget = 0;

    // Returns the piece after which the B loop resumes.
    S* overlap_pair(S* a, S* b) {
        if (--pair_budget < 0) split_budget = 0;
        if (split_budget <= 0 || in_overlap_ring(a, b)) return b;
        S* f = a;
        S* g = b;
        if (len2(b) > len2(a)) {
            f = b;
            g = a;
        }
        if (!collinear(f, g)) return b;
        T const t0 = position(f->start, f->end, g->start->pos);
        T const t1 = position(f->start, f->end, g->end->pos);
        T const mn = std::fmin(t0, t1), mx = std::fmax(t0, t1);
        if (!(t0 == t0) || !(t1 == t1)) return b;
        if ((double(mn) <= Tol::start_min && double(mx) <= Tol::start_max) ||
            (double(t0) >= Tol::end_min && double(t1) >= Tol::end_min))
            return b;
        T const pa = position(a->start, a->end, b->start->pos);
        T const pb = position(a->start, a->end, b->end->pos);
        T const lo = std::fmin(pa, pb), hi = std::fmax(pa, pb);
        bool const opposite = pa > pb;
        T const c = position(b->start, b->end, a->start->pos);
        T const d = position(b->start, b->end, a->end->pos);
        if (!(c == c) || !(d == d)) return b;
        mark_self(a->operand, b->operand);
        P const lo_pos = opposite ? b->end->pos : b->start->pos;
        P const hi_pos = opposite ? b->start->pos : b->end->pos;
        if (double(lo) >= -Tol::lo_in && double(hi) <= Tol::hi_in) {
            // B within A
            T const lo_param = param_at(a, lo);
            S* ap = a;
            if (double(hi) < Tol::cut_hi) split(a, hi_pos, hi, false);
            if (double(lo) > Tol::cut_lo) {
                split(a, lo_pos, lo_param, true);
                ap = a->end->outgoing;
            }
            join_stretch(ap, b);
            return b;
        }
        if (double(lo) <= Tol::lo_in && double(hi) >= Tol::cut_hi) {
            // A within B
            struct Cut {
                T f;
                P pos;
            };
            Cut cuts[2];
            int n = 0;
            if (double(lo) < -Tol::lo_in) cuts[n++] = Cut{c, a->start->pos};
            if (double(hi) > Tol::hi_in) cuts[n++] = Cut{d, a->end->pos};
            if (n == 2 && cuts[0].f < cuts[1].f) std::swap(cuts[0], cuts[1]);
            T const fmin = std::fmin(c, d);
            bool cut_at_min = false;
            if (n >= 1) {
                T const second_param = n == 2 ? param_at(b, cuts[1].f) : T(0);
                split(b, cuts[0].pos, cuts[0].f, false);
                if (cuts[0].f == fmin) cut_at_min = true;
                if (n == 2) {
                    split(b, cuts[1].pos, second_param, true);
                    if (cuts[1].f == fmin) cut_at_min = true;
                }
            }
            S* bp = cut_at_min ? b->end->outgoing : b;
            join_stretch(a, bp);
            return b;
        }
        if (double(lo) <= Tol::lo_in) {
            // overlap at A's start
            split(a, interpolate(a, hi), hi, false);
            split(b, a->start->pos, c, false);
            S* made = b->end->outgoing;
            S* bp = opposite ? b : made;
            join_stretch(a, bp);
            return made;
        }
        // overlap at A's end
        split(b, a->end->pos, d, false);
        S* made = b->end->outgoing;
        split(a, interpolate(a, lo), lo, false);
        S* ap = a->end->outgoing;
        S* bp = opposite ? made : b;
        join_stretch(ap, bp);
        return made;
    }

    // The walk over pairs of pieces: for each piece A, the pieces B of the
    // records from the front up to A's, in contour order, stopping at A. Only
    // the input edges that are candidates of A's edge (or wild) are walked, in
    // the same order; every other pair leaves the graph as it is.
    void find_overlaps() {
        if (all_pairs) return find_overlaps_all_pairs();
        for (C* p = main; p && split_budget > 0; p = p->next) {
            S* a = p->first->outgoing;
            do {
                if (split_budget <= 0) return;  // the operation fails: nothing more to find
                int const ia = a->start->edge;
                auto walk_edge = [&](int j) {
                    Edge_Ref const& e = edge_list[size_t(j)];
                    if (skip_pair(p->operand, e.record->operand)) return;
                    S* b = e.start->outgoing;
                    while (b != a && b->start->edge == j && split_budget > 0) {
                        S* resume = overlap_pair(a, b);
                        b = resume->end->outgoing;
                        if (b->start == e.record->first) break;
                    }
                };
                Candidate_Walk walk(*this, ia, true);
                for (int j; (j = walk.next()) >= 0;) walk_edge(j);
                a = a->end->outgoing;
            } while (a->start != p->first);
        }
    }

    // The same walk over every pair, record by record, for small graphs.
    void find_overlaps_all_pairs() {
        for (C* p = main; p; p = p->next) {
            S* a = p->first->outgoing;
            do {
                for (C* q = main;; q = q->next) {
                    if (!skip_pair(p->operand, q->operand)) {
                        S* b = q->first->outgoing;
                        while (b != a) {
                            S* resume = overlap_pair(a, b);
                            b = resume->end->outgoing;
                            if (b->start == q->first) break;
                        }
                    }
                    if (q == p) break;
                }
                a = a->end->outgoing;
            } while (a->start != p->first);
        }
    }

    // ---- crossings --------------------------------------------------------------

    bool edge_rings_meet(V* edge_a, V* edge_b) {
        // B's first piece flagged and in the ring of a piece of A's edge (or the reverse)
        auto check = [this](V* ea, S* fb) {
            if (!fb->overlap) return false;
            for (S* s = ea->outgoing;; s = s->end->outgoing) {
                if (in_overlap_ring(s, fb)) return true;
                if (s->end == ea->edge_end || s->end->edge_start != ea) break;
            }
            return false;
        };
        return check(edge_a, edge_b->outgoing) || check(edge_b, edge_a->outgoing);
    }

    V* vertex_on_edge(V* e0, T g, P const& x) {
        if (double(g) <= Tol::snap_lo) return e0;
        if (double(g) >= Tol::snap_hi) return e0->edge_end;
        V* w = e0->outgoing->end;
        for (long guard = 0; guard <= vertex_total + 2; ++guard) {
            bool const is_end = (w == e0->edge_end);
            if (!is_end && double(std::fabs(w->t - g)) < Tol::snap) return w;
            if (g < w->t || is_end) {
                S* s = w->incoming;
                split(s, x, g, true);
                return s->end;
            }
            w = w->outgoing->end;
        }
        return e0;
    }

    // The walk over pairs of input edges: for each edge A, the edges before it
    // in the walk's order; only candidates (and wild edges) are tested.
    void find_crossings() {
        T const par = T(Tol::parallel);
        for (size_t ia = 0; ia < edge_list.size(); ++ia) {
            Edge_Ref const& a = edge_list[ia];
            auto test = [&](size_t j) {
                Edge_Ref const& b = edge_list[j];
                if (!skip_pair(a.record->operand, b.record->operand)) cross_edges(a.start, b.start, par);
            };
            Candidate_Walk walk(*this, int(ia), false);
            for (int j; (j = walk.next()) >= 0;) test(size_t(j));
        }
        if (all_pairs) find_crossings_all_pairs(par);
        for (int k = 0; k < 2; ++k)
            if (state[k] && state[k]->self_crossing == -1) state[k]->self_crossing = 0;
    }

    // The same walk over every pair of input edges, record by record, for
    // small graphs (which list no edges).
    void find_crossings_all_pairs(T par) {
        for (C* p = main; p; p = p->next) {
            V* a0 = p->first;
            do {
                V* const a_edge = a0;
                for (C* q = main;; q = q->next) {
                    if (!skip_pair(p->operand, q->operand)) {
                        V* b0 = q->first;
                        do {
                            V* const b_edge = b0;
                            if (q == p && b_edge == a_edge) break;
                            cross_edges(a_edge, b_edge, par);
                            b0 = b_edge->edge_end;
                        } while (b0 != q->first);
                    }
                    if (q == p) break;
                }
                a0 = a_edge->edge_end;
            } while (a0 != p->first);
        }
    }

    void cross_edges(V* a0, V* b0, T par) {
        V* a1 = a0->edge_end;
        V* b1 = b0->edge_end;
        if (a1 == b0 || a0 == b1 || split_budget <= 0) return;
        if (edge_rings_meet(a0, b0)) return;
        T const dau = u(a1) - u(a0), dav = v(a1) - v(a0);
        T const dbu = u(b1) - u(b0), dbv = v(b1) - v(b0);
        T const wu = u(b0) - u(a0), wv = v(b0) - v(a0);
        T const det = dav * dbu - dau * dbv;
        if (!(std::fabs(det) >= par)) return;
        T const f = (dau * wv - dav * wu) / det;
        T const g = (dbu * wv - wu * dbv) / det;
        auto in_range = [](T x) { return double(x) >= -Tol::lo_in && double(x) <= Tol::hi_in; };
        if (!in_range(f) || !in_range(g)) return;
        P x;
        if (a0->operand == 1) {
            x.x = a0->pos.x + g * (a1->pos.x - a0->pos.x);
            x.y = a0->pos.y + g * (a1->pos.y - a0->pos.y);
            x.z = a0->pos.z + g * (a1->pos.z - a0->pos.z);
        } else {
            x.x = b0->pos.x + f * (b1->pos.x - b0->pos.x);
            x.y = b0->pos.y + f * (b1->pos.y - b0->pos.y);
            x.z = b0->pos.z + f * (b1->pos.z - b0->pos.z);
        }
        mark_self(a0->operand, b0->operand);
        V* va = vertex_on_edge(a0, g, x);
        V* vb = vertex_on_edge(b0, f, x);
        join_vertices(va, vb);
    }

    // ---- classification ------------------------------------------------------------

    bool has_code4 = false;

    // Pieces by their extent in v (for the rays of steep pieces) and in u (flat).
    std::vector<S*> pieces;
    px_geometry::Stabbing_Index by_v, by_u;

    void classify() {
        pieces.reserve(size_t(vertex_total));
        for (C* r = main; r; r = r->next) {
            S* s = r->first->outgoing;
            do {
                pieces.push_back(s);
                s = s->end->outgoing;
            } while (s->start != r->first);
        }
        if (pieces.size() > small_pieces || !all_pairs) {
            std::vector<double> lo_v, hi_v, lo_u, hi_u;
            auto bounds = [](double a, double b, std::vector<double>& lo, std::vector<double>& hi) {
                bool const nan = std::isnan(a) || std::isnan(b);
                lo.push_back(nan ? NAN : std::fmin(a, b));
                hi.push_back(nan ? NAN : std::fmax(a, b));
            };
            for (S const* e : pieces) {
                bounds(double(v(e->start)), double(v(e->end)), lo_v, hi_v);
                bounds(double(u(e->start)), double(u(e->end)), lo_u, hi_u);
            }
            by_v.build(lo_v, hi_v);
            by_u.build(lo_u, hi_u);
        }
        for (C* r = main; r; r = r->next) {
            S* s = r->first->outgoing;
            do {
                if (s->code[0] == 0 || s->code[1] == 0) classify_piece(s);
                if (s->code[0] == 4 || s->code[1] == 4) has_code4 = true;
                s = s->end->outgoing;
            } while (s->start != r->first);
        }
    }

    template <class F>
    void visit_pieces(bool steep, double level, F&& f) const {
        if (pieces.size() <= small_pieces && all_pairs) {
            for (S* e : pieces) f(e);
            return;
        }
        (steep ? by_v : by_u).visit(level, [&](int32_t k) { f(pieces[size_t(k)]); });
    }

    void count(int operand, int dir, int (&n)[2]) const {
        if (rule[operand] != 0)
            n[operand] += dir;
        else
            n[operand] = 1 - n[operand];
    }

    void classify_piece(S* s) {
        T const mu = (u(s->start) + u(s->end)) * T(0.5);
        T const mv = (v(s->start) + v(s->end)) * T(0.5);
        T const du = u(s->end) - u(s->start), dv = v(s->end) - v(s->start);
        bool const steep = std::fabs(dv) > std::fabs(du);
        // a: coordinate across the ray, b: along it (steep: a = v, ray to -u)
        auto A = [&](V const* x) { return steep ? v(x) : u(x); };
        auto B = [&](V const* x) { return steep ? u(x) : v(x); };
        T const ma = steep ? mv : mu;
        T const mb = steep ? mu : mv;
        auto beyond = [steep](T mbv, T xb) { return steep ? mbv > xb : xb > mbv; };
        // A piece away from the ray's level in the coordinate across it is
        // never counted, so only pieces whose extent holds the level are looked
        // at; the counts do not depend on the order.
        int n[2] = {0, 0};
        visit_pieces(steep, double(ma), [&](S* e) {
            {
                if (e != s && !in_overlap_ring(s, e)) {
                    V const* pp = e->start;
                    V const* qq = e->end;
                    int dir = 0;
                    if ((A(qq) - ma) * (A(pp) - ma) < 0) {
                        T const x = B(pp) + (ma - A(pp)) * (B(qq) - B(pp)) / (A(qq) - A(pp));
                        if (beyond(mb, x)) dir = A(qq) > A(pp) ? 1 : -1;
                    } else if (A(pp) != ma && A(qq) == ma && beyond(mb, B(qq))) {
                        V const* w = qq;
                        T ra = ma;
                        for (long guard = 0; guard <= vertex_total + 1; ++guard) {
                            w = w->outgoing->end;
                            if (A(w) != ma) {
                                ra = A(w);
                                break;
                            }
                            if (w == qq) break;
                        }
                        if (A(pp) < ma && ma < ra)
                            dir = 1;
                        else if (A(pp) > ma && ma > ra)
                            dir = -1;
                    }
                    if (dir != 0) count(e->operand, dir, n);
                }
            }
        });
        int f[2] = {n[0], n[1]};
        S* x = s;
        do {
            int const dir = A(x->end) > A(x->start) ? 1 : -1;
            count(x->operand, dir, f);
            x = x->ovl_next;
        } while (x != s);
        for (int k = 0; k < 2; ++k) {
            if (s->code[k] != 0) continue;
            bool const nc = n[k] != 0, fc = f[k] != 0;
            int code;
            if (!nc && fc)
                code = 1;
            else if (nc && !fc)
                code = 2;
            else if (!nc && !fc)
                code = (s->operand != k) ? 3 : 4;
            else
                code = 4;
            s->code[k] = code;
        }
    }
};

PX_Contour_Set_Data* copy_of(PX_Contour_Set_Data const& src, int fill_rule) {
    auto* b = new PX_Contour_Set_Data();
    b->contour_count = src.contour_count;
    b->point_count = src.point_count;
    if (src.contour_lengths == &src.inline_length) {
        b->inline_length = src.inline_length;
        b->contour_lengths = &b->inline_length;
    } else {
        b->contour_lengths = src.contour_lengths;
    }
    b->points = src.points;
    b->points_d = src.points_d;
    try {
        b->force_allocation();
    } catch (...) {
        delete b;
        throw;
    }
    b->fill_rule = fill_rule;
    return b;
}

PX_Contour_Set_Data* empty_set() { return new PX_Contour_Set_Data(); }

template <class P>
PX_Contour_Set_Data* make_result(std::vector<int> const& lengths, std::vector<P> const& pts) {
    auto* b = new PX_Contour_Set_Data();
    try {
        b->contour_count = static_cast<int32_t>(lengths.size());
        b->point_count = static_cast<int32_t>(pts.size());
        b->owns_arrays = true;
        if (!lengths.empty()) {
            b->contour_lengths = new int32_t[lengths.size()];
            for (size_t i = 0; i < lengths.size(); ++i) b->contour_lengths[i] = lengths[i];
        }
        if (!pts.empty()) {
            P* p = new P[pts.size()];
            for (size_t i = 0; i < pts.size(); ++i) p[i] = pts[i];
            if constexpr (sizeof(P) == sizeof(PX_Point))
                b->points = reinterpret_cast<PX_Point*>(p);
            else
                b->points_d = reinterpret_cast<PX_Point_D*>(p);
        }
    } catch (...) {
        delete b;
        throw;
    }
    return b;
}

template <class P>
PX_Contour_Set_Data* process_impl(PX_Contour_Set_Data const& a, PX_Contour_Set_Data const* other, int code,
                                  int mask0, int mask1, bool open) {
    typedef XSegment<P> S;
    typedef XVertex<P> V;
    typedef XContour<P> C;
    Graph<P> g;
    auto* sa = static_cast<Processing_Info_T<P>*>(a.processing());
    if (sa->axis_u == -1) sa->determine_projection(a.point_count, points_of<P>(a));
    sa->rule_a = a.fill_rule;
    sa->rule_b = -1;
    g.axis_u = sa->axis_u;
    g.axis_v = sa->axis_v;
    g.state[0] = sa;
    g.build(0, a, points_of<P>(a), false);
    g.rule[1] = -1;
    if (other) {
        g.state[1] = other->processing();
        if (g.state[1] == sa) g.state[1] = nullptr;  // the same body given twice
        g.build(1, *other, points_of<P>(*other), open);
        sa->rule_b = other->fill_rule;
    }
    sa->rule_a = a.fill_rule;
    // Fuse against runaway cutting on degenerate input (nearly collinear edges
    // whose pieces keep overlapping after every cut): a few cuts per pair of
    // input points, counting every vertex a cut makes, and some tens of pair
    // tests per pair of input points (sound input takes a few). An operation
    // that uses either up fails as a chaining failure does, instead of
    // chaining a half-cut graph.
    long const n0 = g.vertex_total;
    g.split_budget = (n0 < 100000) ? 8 * n0 * n0 + 64 : 80000000000L;
    g.pair_budget = (n0 < 100000) ? 64 * n0 * n0 + 4096 : 640000000000L;
    g.ring_limit = n0;
    g.index_edges();
    g.find_overlaps();
    g.find_crossings();
    if (g.split_budget <= 0) return other ? empty_set() : copy_of(a, 2);
    g.classify();
    if (!other && !g.has_code4) {
        if (code == 1 || code == 2) return copy_of(a, 0);
        return empty_set();
    }
    int const masks[2] = {mask0, mask1};
    auto selected = [&](S const* s) {
        int const k = s->operand;
        int const own = s->code[k];
        int const o = s->code[1 - k];
        if ((own & 3) == 0) return false;
        if (s->overlap && (o == 1 || o == 2)) {
            if (masks[k] == masks[1 - k]) return (own & o) != 0;
            return own != o;
        }
        return (masks[k] & o) != 0;
    };
    auto consume_ring = [](S* s) {
        S* x = s;
        do {
            x->code[0] = 8;
            x->code[1] = 8;
            x = x->ovl_next;
        } while (x != s);
    };
    std::vector<int> lengths;
    std::vector<P> pts;
    lengths.reserve(16);
    pts.reserve(static_cast<size_t>(g.vertex_total) + 16);
    if (!open) {
        for (C* r = g.main; r; r = r->next) {
            S* s0 = r->first->outgoing;
            do {
                S* const next_scan = s0->end->outgoing;
                if (selected(s0)) {
                    size_t const start = pts.size();
                    S* c = s0;
                    bool forward = true;
                    bool ok = true;
                    for (;;) {
                        consume_ring(c);
                        V* vx = forward ? c->end : c->start;
                        pts.push_back(vx->pos);
                        S* n = forward ? vx->outgoing : vx->incoming;
                        if (n == s0) break;
                        if (selected(n)) {
                            c = n;
                            continue;
                        }
                        bool found = false;
                        for (V* w = vx->ring_next; w != vx; w = w->ring_next) {
                            if (selected(w->outgoing)) {
                                c = w->outgoing;
                                forward = true;
                                found = true;
                                break;
                            }
                            if (selected(w->incoming)) {
                                c = w->incoming;
                                forward = false;
                                found = true;
                                break;
                            }
                        }
                        if (found) continue;
                        bool closes = false;
                        for (V* w = vx->ring_next; w != vx; w = w->ring_next)
                            if (w->outgoing == s0 || w->incoming == s0) closes = true;
                        if (!closes) ok = false;
                        break;
                    }
                    if (!ok) {
                        if (other) return empty_set();
                        return copy_of(a, 2);
                    }
                    lengths.push_back(static_cast<int>(pts.size() - start));
                }
                s0 = next_scan;
            } while (s0->start != r->first);
        }
    } else {
        for (C* r = g.main; r; r = r->next) {
            if (r->operand != 1) continue;
            S* s = r->first->outgoing;
            bool wrapped = false;
            while (!wrapped) {
                S* last = s;
                if (selected(s)) {
                    size_t const start = pts.size();
                    pts.push_back(s->start->pos);
                    pts.push_back(s->end->pos);
                    s->code[0] = s->code[1] = 8;
                    S* n = s->end->outgoing;
                    while (n != s && selected(n)) {
                        n->code[0] = n->code[1] = 8;
                        pts.push_back(n->end->pos);
                        last = n;
                        if (n->end == r->first) break;
                        n = n->end->outgoing;
                    }
                    lengths.push_back(static_cast<int>(pts.size() - start));
                }
                if (last->end == r->first) wrapped = true;
                s = last->end->outgoing;
            }
        }
        for (C* r = g.singles; r; r = r->next) {
            P const& p = r->first->pos;
            bool const inside = a.point_inside(p);
            if ((inside && code == 4) || (!inside && code == 5)) {
                pts.push_back(p);
                pts.push_back(p);
                lengths.push_back(2);
            }
        }
    }
    return make_result<P>(lengths, pts);
}

}  // namespace

int contour_all_pairs_limit = 32;
int contour_candidate_pairs_per_edge = 64;

PX_Contour_Set_Data* PX_Contour_Set_Data::process(PX_Contour_Operation const& operation,
                                                  PX_Contour_Set_Data const* other) const {
    int const code = operation.code;
    if (other && other->contour_count == 0) {
        if (code == 1 || code == 2) return copy_of(*this, fill_rule);
        return empty_set();
    }
    if (other && contour_count == 0) {
        if (code == 1 || code == 3 || code == 5) return copy_of(*other, other->fill_rule);
        return empty_set();
    }
    if (other && ((points != nullptr) != (other->points != nullptr))) return nullptr;
    if (!other && fill_rule == 0) return copy_of(*this, 0);
    int mask0 = 4, mask1 = 4;
    bool open = false;
    switch (code) {
        case 1: mask0 = 3; mask1 = 3; break;
        case 2: mask0 = 3; mask1 = 4; break;
        case 3: mask0 = 4; mask1 = 3; break;
        case 4: mask0 = 0; mask1 = 4; open = true; break;
        case 5: mask0 = 0; mask1 = 3; open = true; break;
        default: break;
    }
    if (point_count == 0 || (!points && !points_d)) {
        if (code == 1 || code == 3 || code == 5) {
            if (other) return copy_of(*other, 0);
        }
        return empty_set();
    }
    if (other && !other->points && !other->points_d) return empty_set();
    int const eff = (code >= 1 && code <= 5) ? code : 0;
    if (points) return process_impl<PX_Point>(*this, other, eff, mask0, mask1, open);
    return process_impl<PX_Point_D>(*this, other, eff, mask0, mask1, open);
}
