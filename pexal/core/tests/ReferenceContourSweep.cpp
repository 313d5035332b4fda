// Test-only reference: triangulation and polygonization with the active edge
// list searched by walking it from the left (the edge with a given top, the
// edge a valley enters before), kept as they were before the library's lookup
// was replaced, so that tests can compare results bit for bit. Fill rule 1
// resolves the set through the all-pairs reference of the Boolean operations.
#include "ReferenceContourSweep.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "../src/geometry/contour_internal.h"
#include "../src/geometry/contour_slabs.h"
#include "ReferenceContourBoolean.h"
#include "pexal/PV_Geometry.h"

namespace reference_sweep {
namespace {

// Plateau sweep shared by triangulation and polygonization: takes the plateaus
// in order and hands each to the event of its type in D (peak, left_run,
// right_run, valley, pass_through, crossing), and keeps the edge list.
template <class P, class D>
class Walk_Sweep {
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
    explicit Walk_Sweep(Info* info) : m(info), eps(Contour_Traits<P>::eps) {}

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
        if (e->prev)
            e->prev->next = e->next;
        else
            m->edges = e->next;
        if (e->next) e->next->prev = e->prev;
        e->next = e->prev = nullptr;
    }
    void insert_before(Edge* at, Edge* e) {  // at null: append
        if (!at) {
            Edge* last = m->edges;
            while (last && last->next) last = last->next;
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

    Edge* edge_with_top(P const* p) const {
        for (Edge* e = m->edges; e; e = e->next)
            if (e->top.point == p) return e;
        return nullptr;
    }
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


template <class P>
class Triangulation_Sweep : public Walk_Sweep<P, Triangulation_Sweep<P>> {
    typedef Walk_Sweep<P, Triangulation_Sweep<P>> Base;
    friend Base;

public:
    typedef typename Base::T T;
    typedef typename Base::Vertex Vertex;
    typedef typename Base::Plateau Plateau;
    typedef typename Base::Side Side;
    typedef typename Base::Edge Edge;
    typedef typename Base::Node Node;

    explicit Triangulation_Sweep(Processing_Info_T<P>* info) : Base(info) {}

    // Triangles are kept until the run ends, so that a run that aborts or whose
    // crossings went wrong can be replaced as a whole.
    struct Out {
        P a, b, c;
        int32_t sa, sb, sc;
    };
    std::vector<Out> out;

private:
    using Base::m;
    using Base::eps;
    using Base::u;
    using Base::v;
    using Base::push;
    using Base::head;
    using Base::unlink;
    using Base::insert_before;
    using Base::edge_with_top;
    using Base::live_right;
    using Base::check;
    using Base::cut_point;
    using Base::absorb_dead;

    void emit(Vertex const& a, Vertex const& b, Vertex const& c) {
        out.push_back(Out{*a.point, *b.point, *c.point, a.source, b.source, c.source});
    }

    static void pop(Edge* e) {
        Node* n = e->chain;
        e->chain = n->next;
        delete n;
    }
    static void set_head(Edge* e, Vertex const& x) {
        if (e->chain)
            e->chain->vertex = x;
        else
            push(e, x);
    }

    // Emits the triangles that x closes with the chain of e, walking from the left
    // (or from the right), then the fan of the neighbour chain and the dead pairs.
    void triangles_from(Edge* e, Vertex const& x, bool from_left, bool fan = true) {
        for (bool again = true; again;) {
            while (e->chain && e->chain->next) {
                Vertex const c0 = e->chain->vertex, c1 = e->chain->next->vertex;
                bool go;
                if (v(c0) != v(c1)) {
                    T const a = (v(x) - v(c0)) * (u(c0) - u(c1));
                    T const b = (u(x) - u(c0)) * (v(c0) - v(c1));
                    go = from_left ? a <= b : b <= a;
                } else {
                    go = from_left ? u(c0) <= u(c1) : u(c1) <= u(c0);
                }
                if (!go) break;
                emit(x, c0, c1);
                pop(e);
            }
            if (e->chain && e->chain->next) return;
            Edge* n = from_left ? e->next : e->prev;
            if (fan && n && n->chain && n->chain->next) {
                Vertex const h = n->chain->vertex;
                while (n->chain->next) {
                    emit(x, n->chain->vertex, n->chain->next->vertex);
                    pop(n);
                }
                n->chain->vertex = h;
                if (e->chain) e->chain->vertex = h;
            }
            again = absorb_dead(e, from_left);  // go on with the absorbed chain
        }
    }
    void triangles_from_left(Edge* e, Vertex const& x, bool fan = true) { triangles_from(e, x, true, fan); }
    void triangles_from_right(Edge* e, Vertex const& x, bool fan = true) { triangles_from(e, x, false, fan); }

    // ---- events ----------------------------------------------------------

    bool valley(Plateau* pl) {
        Side const& fs = pl->first;
        Side const& ss = pl->second;
        Vertex const F = fs.end, S = ss.end;
        Edge* a = new Edge();
        a->side = 0;
        push(a, F);
        a->bottom = F;
        a->top = fs.neighbour;
        Edge* b = new Edge();
        b->side = 1;
        b->top = ss.neighbour;
        Edge* x = m->edges;
        while (x && (x->dead() || !side_to_left(*x, fs, false, m))) x = x->next;
        if (!x) {
            Edge* last = m->edges;
            while (last && last->next) last = last->next;
            insert_before(nullptr, a);
            insert_before(nullptr, b);
            check(last, a);
            push(b, F);
            b->bottom = F;
            if (u(F) != u(S)) {
                push(b, S);
                b->bottom = S;
            }
            check(a, b);
            return true;
        }
        check(x->prev, a);
        Edge* e;
        if (x->side == 0) {
            insert_before(x, a);
            insert_before(x, b);
            e = b;
        } else if (x->prev && x->prev->dead()) {
            Edge* d2 = x->prev;
            Edge* d1 = d2->prev;
            delete a;
            delete b;
            if (!d1) return false;
            triangles_from_right(d1, F);
            push(d1, F);
            d1->bottom = F;
            d1->top = fs.neighbour;
            triangles_from_left(d2, F);
            d2->top = ss.neighbour;
            check(d1->prev, d1);
            e = d2;
        } else {
            Edge* lf = x->prev;
            if (!lf) {
                delete a;
                delete b;
                return false;
            }
            a->side = 1;
            b->side = 0;
            Vertex const h1 = head(lf), h2 = head(x);
            triangles_from_left(lf, F, false);
            triangles_from_right(x, F, false);
            if (!lf->chain || !lf->chain->next) {
                set_head(lf, h1);
                lf->bottom = h1;
                push(b, h2);
                b->bottom = h2;
            } else {
                b->chain = lf->chain;
                lf->chain = nullptr;
                push(lf, h1);
                lf->bottom = h1;
            }
            if (!x->chain || !x->chain->next) {
                set_head(a, h1);
                a->bottom = h1;
                set_head(x, h2);
            } else {
                std::swap(a->chain, x->chain);
                set_head(x, h2);
            }
            x->bottom = h2;
            insert_before(x, a);
            insert_before(x, b);
            push(a, F);
            a->bottom = F;
            e = b;
        }
        // walk right along the span; a dead neighbour is passed to the edge after it
        Vertex cur = F;
        for (;;) {
            Edge* r = e->next;
            if (!r) return false;
            {
                if (!r->dead()) {
                    if (side_to_left(*r, ss, true, m)) {
                        if (e->side == 0 && u(F) != u(S)) {
                            emit(head(e), cur, S);
                            triangles_from_left(e, S);
                        } else {
                            push(e, cur);
                            e->bottom = cur;
                        }
                        push(e, S);
                        e->bottom = S;
                        e->top = ss.neighbour;
                        check(e->prev, e);
                        check(e, e->next);
                        return true;
                    }
                    Vertex const d = cut_point(r, v(F));
                    if (e->side == 0) {
                        emit(head(e), cur, d);
                        triangles_from_left(e, d);
                        triangles_from_right(r, d);
                        set_head(e, d);
                        set_head(r, d);
                    } else {
                        push(e, cur);
                        push(e, d);
                    }
                    cur = d;
                    e->top = r->top;
                    e->bottom = r->bottom;
                    r->top = ss.neighbour;
                    check(e->prev, e);
                }
            }
            if (!r->next) {
                push(r, cur);
                push(r, S);
                r->bottom = S;
                r->top = ss.neighbour;
                check(r->prev, r);
                return true;
            }
            if (r->side == 0)
                triangles_from_left(r, cur);
            else
                triangles_from_right(r, cur);
            e = r;
        }
    }

    bool peak(Plateau* pl) {
        Vertex const F = pl->first.end, S = pl->second.end;
        Edge* e = edge_with_top(F.point);
        if (!e || !e->next) return false;
        Edge* g = live_right(e);
        if (g && g->top.point == S.point) {
            if (e->side == 1) {
                triangles_from_right(e, F);
                push(e, F);
                e->bottom = F;
                if (u(F) != u(S)) {
                    push(e, S);
                    e->bottom = S;
                }
                e->top = Vertex();
                Edge* e2 = e->next;
                triangles_from_left(e2, S);
                push(e2, S);
                e2->bottom = S;
                e2->top = Vertex();
                check(e->prev, e2->next);
            } else {
                triangles_from_left(e, F);
                if (u(F) != u(S)) emit(head(e), F, S);
                Edge* n = e->next;
                if (!n) return false;
                triangles_from_right(n, S);
                Edge* left = e->prev;
                Edge* right = n->next;
                unlink(e);
                unlink(n);
                delete e;
                delete n;
                check(left, right);
            }
            return true;
        }
        // the span passes over other edges
        Edge* f2 = live_right(e);
        if (!f2 || side_to_left(*f2, pl->second, false, m)) return false;
        Edge* x;
        Vertex cut_a{}, cut_b;
        bool has_a = false;
        if (e->side == 0) {
            triangles_from_left(e, F);
            if (!e->next) return false;
            Vertex const c = cut_point(e->next, v(F));
            emit(head(e), F, c);
            x = e;
            cut_b = c;
        } else {
            triangles_from_right(e, F);
            push(e, F);
            e->bottom = F;
            Edge* e2 = e->next;
            Vertex const c = cut_point(e2, v(F));
            push(e, c);
            e->top = e2->top;
            e->bottom = e2->bottom;
            Vertex ca;
            if (e2->next && e2->next->top.point == S.point) {
                ca = S;
            } else {
                Edge* k = e2->next;
                while (k && k->dead()) k = k->next;
                if (!k) return false;
                ca = cut_point(k, v(F));
            }
            triangles_from_left(e2, c);
            emit(head(e2), c, ca);
            x = e2;
            cut_b = ca;
        }
        Edge* n = x->next;
        if (!n) return false;
        triangles_from_right(n, cut_b);
        Vertex pend_top = n->top, pend_bottom = n->bottom;
        Edge* before = x->prev;
        Edge* r = n->next;
        unlink(x);
        unlink(n);
        delete x;
        delete n;
        if (cut_b.point == S.point) return true;
        (void)before;
        for (;;) {
            while (r && r->dead()) r = r->next;
            if (!r) return false;
            if (r->top.point == S.point) break;
            Vertex const d = cut_point(r, v(F));
            if (r->side == 0) {
                triangles_from_left(r, d);
            } else {
                triangles_from_right(r, d);
                emit(head(r), cut_b, d);
                set_head(r, cut_b);
                if (has_a && r->prev) {
                    set_head(r->prev, cut_b);
                    if (cut_a.point != cut_b.point) push(r->prev, cut_a);
                }
            }
            std::swap(r->top, pend_top);
            std::swap(r->bottom, pend_bottom);
            cut_a = cut_b;
            has_a = true;
            cut_b = d;
            r = r->next;
        }
        Edge* g2 = r;
        if (g2->side == 1) {
            triangles_from_right(g2, S);
            emit(head(g2), cut_b, S);
            if (g2->prev && head(g2).point == head(g2->prev).point)
                set_head(g2, cut_b);
            else
                push(g2, cut_b);
            g2->top = pend_top;
            g2->bottom = pend_bottom;
            if (has_a && g2->prev) {
                set_head(g2->prev, cut_b);
                if (cut_a.point != cut_b.point) push(g2->prev, cut_a);
            }
        } else {
            triangles_from_left(g2, S);
            push(g2, S);
            g2->bottom = S;
            push(g2, cut_b);
            g2->top = pend_top;
            g2->bottom = pend_bottom;
        }
        return true;
    }

    // type 1: the contour comes up into S and leaves upward from F
    bool left_run(Plateau* pl) { return run_across(pl->second.end, pl->first, true); }
    // type 2: the contour comes up into F and leaves upward from S
    bool right_run(Plateau* pl) { return run_across(pl->first.end, pl->second, false); }

    // The contour comes up into start and leaves upward from side.end, which lies
    // to the left (or right) of it: walks the edges between, cutting each at the
    // plateau level, until the one that takes the leaving side.
    bool run_across(Vertex const& start, Side const& side, bool leftward) {
        Vertex const end = side.end;
        int const trailing = leftward ? 1 : 0;  // side of an edge that is left behind
        Vertex const level = leftward ? end : start;
        Edge* e = edge_with_top(start.point);
        if (!e) return false;
        Vertex cur = start;
        auto check_behind = [&](Edge* x) {
            if (leftward)
                check(x, x->next);
            else
                check(x->prev, x);
        };
        while (leftward ? e->prev : e->next) {
            triangles_from(e, cur, e->side == trailing ? !leftward : leftward);
            push(e, cur);
            e->bottom = cur;
            Edge* n = leftward ? e->prev : e->next;
            if (!n) break;
            if (n->dead()) {
                e = n;
                continue;
            }
            if (side_to_left(*n, side, true, m) != leftward) {
                if (e->side == trailing) {
                    emit(head(e), cur, end);
                    triangles_from(e, end, !leftward);
                }
                push(e, end);
                e->bottom = end;
                e->top = side.neighbour;
                check(e->prev, e, eps, 0);
                check(e, e->next, 0, eps);
                return true;
            }
            Vertex const d = cut_point(n, v(level));
            if (e->side == trailing) {
                emit(head(e), cur, d);
                triangles_from(e, d, !leftward);
                triangles_from(n, d, leftward);
                set_head(e, d);
                set_head(n, d);
            } else {
                push(e, cur);
                push(e, d);
            }
            cur = d;
            e->top = n->top;
            e->bottom = n->bottom;
            n->top = side.neighbour;
            check_behind(e);
            e = n;
        }
        triangles_from(e, cur, leftward);
        push(e, cur);
        push(e, end);
        e->bottom = end;
        e->top = side.neighbour;
        check_behind(e);
        return true;
    }

    bool pass_through(Plateau* pl) {
        Vertex const F = pl->first.end, S = pl->second.end;
        Edge* e = edge_with_top(F.point);
        if (!e) return false;
        if (e->side == 0)
            triangles_from_left(e, F);
        else
            triangles_from_right(e, F);
        push(e, S);
        e->bottom = S;
        e->top = pl->second.neighbour;
        for (;;) {
            Edge* l = e->prev;
            if (!l || l->dead() || !l->chain || !e->chain) break;
            P const* h = e->chain->vertex.point;
            P const* t = e->top.point;
            P const* h2 = l->chain->vertex.point;
            P const* t2 = l->top.point;
            if (!same_point(*h2, *h)) break;
            if (!((m->v(t) - m->v(h)) * (m->u(t2) - m->u(h2)) > (m->v(t2) - m->v(h2)) * (m->u(t) - m->u(h)))) break;
            std::swap(e->top, l->top);
            std::swap(e->bottom, l->bottom);
            check(e, e->next, 0, eps);
            e = l;
        }
        for (;;) {
            Edge* r = e->next;
            if (!r || r->dead() || !r->chain || !e->chain) break;
            P const* h = e->chain->vertex.point;
            P const* t = e->top.point;
            P const* h2 = r->chain->vertex.point;
            P const* t2 = r->top.point;
            if (!same_point(*h2, *h)) break;
            if (!((m->v(t2) - m->v(h2)) * (m->u(t) - m->u(h)) > (m->v(t) - m->v(h)) * (m->u(t2) - m->u(h2)))) break;
            std::swap(e->top, r->top);
            std::swap(e->bottom, r->bottom);
            check(e->prev, e, eps, 0);
            e = r;
        }
        check(e->prev, e, eps, 0);
        check(e, e->next, 0, eps);
        return true;
    }

    bool crossing(Plateau* pl) {
        Vertex const X = pl->own_vertex;
        Edge* e = edge_with_top(X.point);
        if (!e || !e->next) return false;
        Edge* n = e->next;
        if (e->side == 0) {
            triangles_from_left(e, X);
            n = e->next;
            if (!n) return false;
            triangles_from_right(n, X);
            set_head(e, X);
            set_head(n, X);
            e->top = pl->first.neighbour;
            n->top = pl->second.neighbour;
        } else {
            triangles_from_right(e, X);
            push(e, X);
            e->top = pl->first.neighbour;
            n = e->next;
            if (!n) return false;
            triangles_from_left(n, X);
            push(n, X);
            n->top = pl->second.neighbour;
        }
        // Each edge goes on along the other's former line from the crossing; starting
        // both segments at the crossing keeps the pair from being crossed again there.
        e->bottom = X;
        n->bottom = X;
        check(e->prev, e);
        check(n, n->next);
        return true;
    }
};


// ---- entry ----------------------------------------------------------------

template <class P>
void vector_area(P const* p, int n, double& x, double& y, double& z) {
    x = y = z = 0;
    for (int i = 0; i < n; ++i) {
        P const& a = p[(i == 0) ? n - 1 : i - 1];
        P const& b = p[i];
        x += double(a.y) * double(b.z) - double(a.z) * double(b.y);
        y += double(a.z) * double(b.x) - double(a.x) * double(b.z);
        z += double(a.x) * double(b.y) - double(a.y) * double(b.x);
    }
    x *= 2;
    y *= 2;
    z *= 2;
}

template <class P>
void triangulate_impl(PX_Contour_Set_Data& s,
                      void (*cb)(P const*, P const*, P const*, PX_Contour_Point_Source const*,
                                 PX_Contour_Point_Source const*, PX_Contour_Point_Source const*, void*),
                      void* user) {
    P* pts = points_of<P>(s);
    if (s.contour_count <= 0 || !pts) return;
    if (s.contour_count == 1 && PV_Rank_Polygon(s.contour_lengths[0], pts) == 0) {
        int const n = s.contour_lengths[0];
        auto emit = [&](int a, int b, int c) {
            PX_Contour_Point_Source sa{a}, sb{b}, sc{c};
            cb(&pts[a], &pts[b], &pts[c], &sa, &sb, &sc, user);
        };
        if (n < 3) return;
        if (n == 3) {
            emit(0, 1, 2);
            return;
        }
        int c = 0, f = 1, b = n - 1;
        for (int k = 0; k < (n - 4) / 2 + 1; ++k) {
            emit(c, f, b);
            emit(f, f + 1, b);
            c = b;
            ++f;
            --b;
        }
        if (n & 1) emit(c, f, f + 1);
        return;
    }
    if (s.fill_rule == 2) {
        int first = 0, base = 0;
        while (first < s.contour_count && s.contour_lengths[first] < 3) base += s.contour_lengths[first++];
        if (first == s.contour_count) return;
        double n0x, n0y, n0z;
        vector_area(pts + base, s.contour_lengths[first], n0x, n0y, n0z);
        bool same = true;
        int off = base + s.contour_lengths[first];
        for (int k = first + 1; k < s.contour_count && same; ++k) {
            int const n = s.contour_lengths[k];
            if (n >= 3) {
                double x, y, z;
                vector_area(pts + off, n, x, y, z);
                if (!((x * n0x + y * n0y) + z * n0z > 0)) same = false;
            }
            off += n > 0 ? n : 0;
        }
        if (same) {
            off = 0;
            for (int k = 0; k < s.contour_count; ++k) {
                int const n = s.contour_lengths[k];
                PX_Contour_Set part(n, pts + off, false);
                triangulate_impl<P>(*part.data(), cb, user);
                off += n > 0 ? n : 0;
            }
            return;
        }
    } else if (s.fill_rule == 1) {
        if (!s.resolved_set) {
            PX_Contour_Set_Data* r = reference_search::process(s, PX_Contour_Operation{1}, nullptr);
            s.resolved_set = r;
        }
        if (s.resolved_set) triangulate_impl<P>(*s.resolved_set.get(), cb, user);
        return;
    }
    auto* info = static_cast<Processing_Info_T<P>*>(s.processing());
    if (info->axis_u == -1) info->determine_projection(s.point_count, pts);
    info->rule_a = s.fill_rule;
    info->rule_b = -1;
    info->triangle_callback = cb;
    info->user_data = user;
    info->created_count = 0;
    info->generate_plateaus(s.contour_count, s.contour_lengths, pts);
    Triangulation_Sweep<P> sweep(info);
    sweep.run();
    int const au = info->axis_u, av = info->axis_v;
    bool use_slabs = sweep.aborted;
    std::vector<typename Triangulation_Sweep<P>::Out> slabs;
    int32_t created = info->created_count;
    auto slab_emit = [&](P const& a, P const& b, P const& c) {
        slabs.push_back(typename Triangulation_Sweep<P>::Out{a, b, c, --created, --created, --created});
    };
    // Small sets are always checked; larger ones when the run created points
    // (crossings, cuts), where degenerate input shows up.
    if (sweep.aborted || sweep.saw_crossing || info->created_count != 0 || s.point_count <= 256) {
        bool const checked = slab_triangulate<P>(s.contour_count, s.contour_lengths, pts, au, av, slab_emit);
        if (!use_slabs && checked) {
            double sweep_area = 0, slab_area = 0;
            for (auto const& t : sweep.out) sweep_area += projected_area(t.a, t.b, t.c, au, av);
            for (auto const& t : slabs) slab_area += projected_area(t.a, t.b, t.c, au, av);
            use_slabs = std::fabs(sweep_area - slab_area) > 1e-5 * std::max(1.0, slab_area);
        }
    }
    auto const& result = use_slabs ? slabs : sweep.out;
    for (auto const& t : result) {
        PX_Contour_Point_Source sa{t.sa}, sb{t.sb}, sc{t.sc};
        cb(&t.a, &t.b, &t.c, &sa, &sb, &sc, user);
    }
}


template <class P>
struct Polygon_Out {
    std::vector<P> points;
    std::vector<int32_t> sources;
    std::vector<int> counts;
    void add(int count, P const* pts, PX_Contour_Point_Source const* src) {
        counts.push_back(count);
        for (int i = 0; i < count; ++i) {
            points.push_back(pts[i]);
            sources.push_back(src[i].value);
        }
    }
};

template <class P>
struct Triangle_Polygon_Context {
    void (*callback)(int, P const*, PX_Contour_Point_Source const*, void*);
    void* user;
    int32_t const* source_map;
    int map_size;
};

template <class P>
void triangle_to_polygon_t(P const* a, P const* b, P const* c, PX_Contour_Point_Source const* sa,
                           PX_Contour_Point_Source const* sb, PX_Contour_Point_Source const* sc, void* context) {
    auto* ctx = static_cast<Triangle_Polygon_Context<P>*>(context);
    P pts[3] = {*a, *b, *c};
    int32_t s[3] = {sa->value, sb->value, sc->value};
    PX_Contour_Point_Source src[3];
    for (int i = 0; i < 3; ++i) {
        int32_t v = s[i];
        if (ctx->source_map && v >= 0 && v < ctx->map_size) v = ctx->source_map[v];
        src[i].value = v;
    }
    ctx->callback(3, pts, src, ctx->user);
}

template <class P>
void buffer_polygon(int count, P const* pts, PX_Contour_Point_Source const* src, void* out) {
    static_cast<Polygon_Out<P>*>(out)->add(count, pts, src);
}

template <class P>
class Polygon_Sweep : public Walk_Sweep<P, Polygon_Sweep<P>> {
    typedef Walk_Sweep<P, Polygon_Sweep<P>> Base;
    friend Base;

public:
    typedef typename Base::T T;
    typedef typename Base::Vertex Vertex;
    typedef typename Base::Plateau Plateau;
    typedef typename Base::Side Side;
    typedef typename Base::Edge Edge;
    typedef typename Base::Node Node;

    Polygon_Sweep(Processing_Info_T<P>* info, Polygon_Out<P>* out) : Base(info), out(out) {}

private:
    using Base::m;
    using Base::eps;
    using Base::u;
    using Base::v;
    using Base::head;
    using Base::unlink;
    using Base::insert_before;
    using Base::edge_with_top;
    using Base::live_right;
    using Base::check;
    using Base::cut_point;
    using Base::absorb_dead;

    Polygon_Out<P>* out;

    static void push(Edge* e, Vertex const& x) {
        if (x.point) Base::push(e, x);
    }

    void remove_pair(Edge* e) {
        Edge* n = e->next;
        unlink(e);
        delete e;
        if (n) {
            unlink(n);
            delete n;
        }
    }
    void remove_two(Edge* a, Edge* b) {
        unlink(a);
        unlink(b);
        delete a;
        delete b;
    }

    static Edge* live_left(Edge* e) {
        Edge* g = e ? e->prev : nullptr;
        while (g && g->dead()) g = g->prev;
        return g;
    }

    void check_neighbours(Edge* e) {
        check(e->prev, e);
        check(e, e->next);
    }

    // ---- writing out a region ------------------------------------------------

    void record_piece(Node* ls, Node* le, Node* rs, Node* re) {
        for (Node* n = ls;; n = n->next) {
            m->record_polygon_point(n->vertex);
            if (n == le || !n->next) break;
        }
        std::vector<Node*> right;
        for (Node* n = rs;; n = n->next) {
            right.push_back(n);
            if (n == re || !n->next) break;
        }
        for (auto it = right.rbegin(); it != right.rend(); ++it) m->record_polygon_point((*it)->vertex);
        if (m->polygon_last >= 1 && same_point(m->polygon_points[m->polygon_last], m->polygon_points[0]))
            --m->polygon_last;
        hand_out();
    }

    void hand_out() {
        int const count = m->polygon_last + 1;
        int const limit = m->polygon_limit;
        if (count > limit) {
            std::vector<P> pts(m->polygon_points, m->polygon_points + count);
            std::vector<int32_t> map(m->polygon_sources, m->polygon_sources + count);
            m->polygon_last = -1;
            Triangle_Polygon_Context<P> ctx{buffer_polygon<P>, out, map.data(), count};
            PX_Contour_Set tmp(count, pts.data(), false);
            triangulate_impl<P>(*tmp.data(), triangle_to_polygon_t<P>, &ctx);
            return;
        }
        if (count >= 3) {
            std::vector<PX_Contour_Point_Source> src(count);
            for (int i = 0; i < count; ++i) src[i].value = m->polygon_sources[i];
            out->add(count, m->polygon_points, src.data());
        }
        m->polygon_last = -1;
    }

    static void free_nodes(Node* from, Node* until) {
        while (from && from != until) {
            Node* n = from->next;
            delete from;
            from = n;
        }
    }

    void close(Edge* e, Vertex const& top) {
        Edge* r = e->next;
        push(e, top);
        if (r) {
            Vertex const h = head(e);
            if (!r->chain || r->chain->vertex.point != h.point) {
                Node* n = new Node();
                n->vertex = Vertex{h.point, top.source};
                n->next = r->chain;
                r->chain = n;
            }
        }
        Node* lc = e->chain;
        Node* rc = r ? r->chain : nullptr;
        e->chain = nullptr;
        if (r) r->chain = nullptr;
        if (lc && rc) cut_region(lc, rc);
        else {
            free_nodes(lc, nullptr);
            free_nodes(rc, nullptr);
        }
        absorb_dead(e, true);
    }

    // Closes the region of the dead edge left of e at w and removes that edge
    // with e; returns the edge left of the pair (null where there is none).
    Edge* close_dead_pair(Edge* e, Vertex const& w) {
        Edge* p = e->prev;
        Edge* p1 = p->prev;
        close(p, w);
        remove_two(p, e);
        return p1;
    }

    void cut_region(Node* lc, Node* rc) {
        int const limit = m->polygon_limit;
        Node* ls = lc;
        Node* rs = rc;
        Node* le = ls;
        Node* re = rs;
        Node* lcur = ls;
        Node* rcur = rs;
        bool f = rc->next && (!lc->next || v(rc->next->vertex) > v(lc->next->vertex));
        int n = 1, k = 0;
        for (;;) {
            Node* const ls0 = ls;
            Node* const rs0 = rs;
            while (n < limit && (le->next || re->next) && (n < 3 || n + k <= limit)) {
                Node* ln = lcur->next;
                Node* rn = rcur->next;
                bool const may = n < 3 || n + k < limit;
                if (!ln && f) {
                    if (!may) break;
                    f = false;
                    le = lcur;
                } else if (!ln && !f && re == rcur) {
                    if (!rn) break;
                    rcur = re = rn;
                    n += 1;
                } else if (!ln && !f) {
                    if (!may) break;
                    n += k;
                    re = rcur;
                } else if (ln && !rn) {
                    n += 1;
                    lcur = le = ln;
                } else if (!f && v(ln->vertex) >= v(rn->vertex)) {
                    if (!may) break;
                    n += k + 1;
                    k = 0;
                    bool nf = true;
                    if (v(ln->vertex) == v(rcur->vertex) && ln->next) nf = v(rn->vertex) > v(ln->next->vertex);
                    lcur = le = ln;
                    re = rcur;
                    f = nf;
                } else if (!f) {
                    Vertex const c = lcur->vertex, p = re->vertex;
                    if ((u(rn->vertex) - u(c)) * (v(p) - v(c)) <= (v(rn->vertex) - v(c)) * (u(p) - u(c))) {
                        k += 1;
                        rcur = rn;
                    } else {
                        if (!may) break;
                        n += k + 1;
                        k = 0;
                        rcur = re = rn;
                        le = lcur;
                    }
                } else if (v(rn->vertex) >= v(ln->vertex)) {
                    if (!may) break;
                    n += k + 1;
                    k = 0;
                    bool nf = false;
                    if (v(lcur->vertex) == v(rn->vertex)) nf = rn->next && v(rn->next->vertex) > v(ln->vertex);
                    rcur = re = rn;
                    le = lcur;
                    f = nf;
                } else {
                    Vertex const q = rcur->vertex, p = le->vertex;
                    if ((v(ln->vertex) - v(q)) * (u(p) - u(q)) <= (u(ln->vertex) - u(q)) * (v(p) - v(q))) {
                        k += 1;
                        lcur = ln;
                    } else {
                        if (!may) break;
                        n += k + 1;
                        k = 0;
                        lcur = le = ln;
                        re = rcur;
                    }
                }
            }
            if (le == ls0 && re == rs0) {
                // no progress: take one more point so that the cut always moves on
                if (le->next)
                    le = le->next;
                else if (re->next)
                    re = re->next;
            }
            record_piece(ls, le, rs, re);
            free_nodes(ls, le);
            free_nodes(rs, re);
            if (le->next || re->next) {
                ls = lcur = le;
                rs = rcur = re;
                n = 2;
                k = 0;
                continue;
            }
            delete le;
            if (re != le) delete re;
            return;
        }
    }

    // ---- events --------------------------------------------------------------

    bool valley(Plateau* pl) {
        Side const& fs = pl->first;
        Side const& ss = pl->second;
        Edge* a = new Edge();
        a->side = 0;
        push(a, fs.end);
        a->bottom = fs.end;
        a->top = fs.neighbour;
        Edge* b = new Edge();
        b->side = 1;
        b->top = ss.neighbour;
        Edge* x = m->edges;
        while (x && (x->dead() || !side_to_left(*x, fs, false, m))) x = x->next;
        Edge* carry = b;
        if (!x) {
            Edge* last = m->edges;
            while (last && last->next) last = last->next;
            insert_before(nullptr, a);
            insert_before(nullptr, b);
            check(last, a);
            push(b, fs.end);
            b->bottom = fs.end;
        } else if (x->side == 0) {
            check(x->prev, a);
            insert_before(x, a);
            insert_before(x, b);
        } else {
            Edge* l = x->prev;
            if (!l) {
                delete a;
                delete b;
                return false;
            }
            check(l, a);
            a->side = 1;
            b->side = 0;
            if (l->dead()) {
                Edge* d1 = l->prev;
                delete a;
                delete b;
                if (!d1) return false;
                push(d1, fs.end);
                d1->bottom = fs.end;
                d1->top = fs.neighbour;
                push(l, fs.end);
                l->bottom = fs.end;
                l->top = ss.neighbour;
                check(d1->prev, d1);
                carry = l;
            } else {
                if (v(head(x)) <= v(head(l))) {
                    Vertex const h = head(l);
                    push(b, h);
                    b->bottom = h;
                    std::swap(l->chain, b->chain);
                } else {
                    Vertex const h = head(x);
                    a->chain->vertex = h;
                    a->bottom = h;
                    std::swap(x->chain, a->chain);
                    push(a, fs.end);
                    a->bottom = fs.end;
                }
                insert_before(x, a);
                insert_before(x, b);
            }
        }
        Vertex w = fs.end;
        Edge* e = carry;
        while (Edge* k = e->next) {
            if (k->dead()) {
                e = k;
                continue;
            }
            if (side_to_left(*k, ss, true, m)) break;
            push(e, w);
            Vertex const g = cut_point(k, v(fs.end));
            if (e->side == 0) {
                close(e, g);
                push(e, g);
            } else {
                push(e, g);
            }
            e->top = k->top;
            e->bottom = k->bottom;
            k->top = ss.neighbour;
            check(e->prev, e);
            w = g;
            e = k;
        }
        push(e, w);
        push(e, ss.end);
        e->bottom = ss.end;
        e->top = ss.neighbour;
        check_neighbours(e);
        return true;
    }

    bool peak(Plateau* pl) {
        Vertex const fe = pl->first.end, se = pl->second.end;
        bool const width = u(fe) != u(se);
        Edge* e1 = edge_with_top(fe.point);
        if (!e1 || !e1->next) return false;
        Edge* e2 = live_right(e1);
        if (e2 && e2->top.point == se.point) {
            if (e1->side == 0) {
                if (width) {
                    push(e1, fe);
                    e1->bottom = fe;
                }
                if (e1->next && e1->next->dead()) close(e1, se);
                close(e1, se);
                Edge* left = e1->prev;
                Edge* right = e1->next ? e1->next->next : nullptr;
                remove_pair(e1);
                check(left, right);
            } else {
                if (e1->prev && e1->prev->dead()) {
                    e1 = close_dead_pair(e1, fe);
                    if (!e1) return false;
                }
                push(e1, fe);
                e1->bottom = fe;
                if (width) {
                    push(e1, se);
                    e1->bottom = se;
                }
                e1->top = Vertex();
                Edge* n = e1->next;
                if (!n) return false;
                if (n->next && n->next->dead()) close(n, se);
                push(n, se);
                n->bottom = se;
                n->top = Vertex();
                check(live_left(e1), live_right(n));
            }
            return true;
        }
        Edge* k1 = live_right(e1);
        if (!k1 || side_to_left(*k1, pl->second, false, m)) return false;
        T const level = v(fe);
        Vertex w, vv;
        bool has_v = false;
        Edge* pair_left;
        if (e1->side == 0) {
            if (e1->next && e1->next->dead()) close(e1, fe);
            push(e1, fe);
            e1->bottom = fe;
            if (!e1->next) return false;
            Vertex const g = cut_point(e1->next, level);
            close(e1, g);
            w = g;
            pair_left = e1;
        } else {
            push(e1, fe);
            e1->bottom = fe;
            Edge* n = e1->next;
            Vertex const g = cut_point(n, level);
            push(e1, g);
            e1->top = n->top;
            e1->bottom = n->bottom;
            if (n->next && n->next->dead()) close(n, g);
            if (!n->next) return false;
            Vertex vp = (n->next->top.point == se.point) ? se : cut_point(n->next, level);
            push(n, g);
            close(n, vp);
            w = vp;
            pair_left = n;
        }
        Edge* pair_right = pair_left->next;
        if (!pair_right) return false;
        Vertex seg_top = pair_right->top, seg_bottom = pair_right->bottom;
        Edge* k = pair_right->next;
        remove_two(pair_left, pair_right);
        if (w.point == se.point) return true;
        for (;;) {
            while (k && k->dead()) k = k->next;
            if (!k) return false;
            if (k->top.point == se.point) break;
            Vertex const g = cut_point(k, level);
            push(k, g);
            if (k->side == 1) {
                push(k, w);
                if (has_v && k->prev) {
                    push(k->prev, w);
                    push(k->prev, vv);
                }
            }
            std::swap(k->top, seg_top);
            std::swap(k->bottom, seg_bottom);
            vv = w;
            has_v = true;
            w = g;
            k = k->next;
        }
        if (k->side == 0) {
            push(k, se);
            push(k, w);
            k->top = seg_top;
            k->bottom = seg_bottom;
        } else {
            if (k->prev) close(k->prev, se);
            push(k, w);
            k->top = seg_top;
            k->bottom = seg_bottom;
            if (has_v && k->prev) {
                push(k->prev, w);
                push(k->prev, vv);
            }
        }
        return true;
    }

    bool right_run(Plateau* pl) {
        Side const& ss = pl->second;
        Edge* e = edge_with_top(pl->first.end.point);
        if (!e) return false;
        Vertex w = pl->first.end;
        if (e->side == 1 && e->prev && e->prev->dead()) {
            e = close_dead_pair(e, w);
            if (!e) return false;
        }
        while (e->next) {
            if (e->next->dead()) close(e, w);
            push(e, w);
            Edge* k = e->next;
            if (!k) break;
            if (side_to_left(*k, ss, true, m)) {
                push(e, ss.end);
                e->bottom = ss.end;
                e->top = ss.neighbour;
                check_neighbours(e);
                return true;
            }
            Vertex const g = cut_point(k, v(pl->first.end));
            if (e->side == 0) {
                close(e, g);
                push(e, g);
                push(k, g);
            } else {
                push(e, g);
            }
            w = g;
            e->top = k->top;
            e->bottom = k->bottom;
            k->top = ss.neighbour;
            check(e->prev, e);
            e = k;
        }
        push(e, w);
        push(e, ss.end);
        e->bottom = ss.end;
        e->top = ss.neighbour;
        check(e->prev, e);
        return true;
    }

    bool left_run(Plateau* pl) {
        Side const& fs = pl->first;
        Edge* e = edge_with_top(pl->second.end.point);
        if (!e) return false;
        Vertex w = pl->second.end;
        if (e->side == 0 && e->next && e->next->dead()) close(e, w);
        while (e && e->prev) {
            if (e->prev->dead()) {
                e = close_dead_pair(e, w);
                if (!e) return false;
            }
            push(e, w);
            e->bottom = w;
            Edge* k = e->prev;
            if (!k) break;
            if (!k->dead()) {
                if (!side_to_left(*k, fs, true, m)) {
                    push(e, fs.end);
                    e->bottom = fs.end;
                    e->top = fs.neighbour;
                    check_neighbours(e);
                    return true;
                }
                Vertex const g = cut_point(k, v(fs.end));
                // e takes k's segment before k's region is closed: e may still be the
                // dead left edge of a merge whose right part went with the pair just
                // removed, and closing k would otherwise absorb e (and the edge right
                // of it) as a pending merge.
                e->top = k->top;
                e->bottom = k->bottom;
                if (e->side == 1) {
                    close(k, g);
                    push(e, g);
                    push(k, g);
                } else {
                    push(e, w);
                    push(e, g);
                }
                w = g;
                k->top = fs.neighbour;
                check(e, e->next);
            }
            e = k;
        }
        if (!e) return false;
        push(e, w);
        push(e, fs.end);
        e->bottom = fs.end;
        e->top = fs.neighbour;
        check(e, e->next);
        return true;
    }

    // Moves the edge e that starts at vx past its neighbours on one side that start
    // there too while their tops lie the other way round; where e leaves a region
    // behind, that region is closed. Returns where the edge ends up.
    Edge* swap_through(Edge* e, Vertex const& vx, bool leftward) {
        P const& vp = *vx.point;
        for (;;) {
            Edge* o = leftward ? e->prev : e->next;
            if (!o || o->dead() || !o->chain || !same_point(*o->chain->vertex.point, vp)) return e;
            Edge* const l = leftward ? o : e;
            Edge* const r = leftward ? e : o;
            P const* tl = l->top.point;
            P const* tr = r->top.point;
            if (!((m->v(tr) - m->v(&vp)) * (m->u(tl) - m->u(&vp)) > (m->v(tl) - m->v(&vp)) * (m->u(tr) - m->u(&vp))))
                return e;
            if (e->side == (leftward ? 1 : 0)) {
                close(l, vx);
                push(l, vx);
                l->bottom = vx;
                push(r, vx);
                r->bottom = vx;
            }
            std::swap(e->top, o->top);
            std::swap(e->bottom, o->bottom);
            if (leftward)
                check(e, e->next);
            else
                check(e->prev, e);
            e = o;
        }
    }

    bool pass_through(Plateau* pl) {
        Vertex const vx = pl->first.end;
        Edge* e = edge_with_top(vx.point);
        if (!e) return false;
        push(e, vx);
        e->bottom = vx;
        e->top = pl->second.neighbour;
        e = swap_through(e, vx, true);
        e = swap_through(e, vx, false);
        if (e->side == 0 && e->next && e->next->dead()) {
            close(e, vx);
            push(e, vx);
            e->bottom = vx;
        } else if (e->side == 1 && e->prev && e->prev->dead()) {
            Vertex const top = e->top;
            e = close_dead_pair(e, vx);
            if (!e) return false;
            push(e, vx);
            e->bottom = vx;
            e->top = top.point ? top : pl->second.neighbour;
        }
        check_neighbours(e);
        return true;
    }

    bool crossing(Plateau* pl) {
        Vertex const x = pl->own_vertex;
        Edge* e = edge_with_top(x.point);
        if (!e || !e->next) return false;
        Edge* n = e->next;
        if (e->side == 0) {
            close(e, x);
            n = e->next;
            if (!n) return false;
            push(e, x);
            push(n, x);
        } else {
            push(e, x);
            push(n, x);
        }
        e->top = pl->first.neighbour;
        n->top = pl->second.neighbour;
        e->bottom = x;
        n->bottom = x;
        check(e->prev, e);
        check(n, n->next);
        return true;
    }
};

template <class P>
void ring_orientation(P const* p, int n, double& x, double& y, double& z) {
    x = y = z = 0;
    for (int i = 0; i < n; ++i) {
        P const& a = p[(i == 0) ? n - 1 : i - 1];
        P const& b = p[i];
        double const vx = a.x, vy = a.y, vz = a.z, wx = b.x, wy = b.y, wz = b.z;
        x += (vy + wy) * (wz - vz) - (wy - vy) * (vz + wz);
        y += (vz + wz) * (wx - vx) - (wz - vz) * (vx + wx);
        z += (wy - vy) * (vx + wx) - (wx - vx) * (wy + vy);
    }
}

template <class P>
double polygon_area(P const* p, int n, int au, int av) {
    double s = 0;
    for (int i = 0; i < n; ++i) {
        P const& a = p[i];
        P const& b = p[(i + 1) % n];
        s += coord(a, au) * coord(b, av) - coord(b, au) * coord(a, av);
    }
    return 0.5 * std::fabs(s);
}

template <class P>
void polygonize_impl(PX_Contour_Set_Data& s, void (*cb)(int, P const*, PX_Contour_Point_Source const*, void*),
                     void* user, int limit) {
    P* pts = points_of<P>(s);
    if (s.contour_count < 1 || !pts) return;
    int const lim = limit >= 3 ? limit : 65535;
    if (s.contour_count == 1 && s.contour_lengths[0] <= lim && PV_Rank_Polygon(s.contour_lengths[0], pts) == 0) {
        int const n = s.contour_lengths[0];
        PX_Contour_Point_Source local[64];
        std::vector<PX_Contour_Point_Source> heap;
        PX_Contour_Point_Source* src = local;
        if (n > 64) {
            heap.resize(n);
            src = heap.data();
        }
        for (int i = 0; i < n; ++i) src[i].value = i;
        cb(n, pts, src, user);
        return;
    }
    if (lim == 3) {
        Triangle_Polygon_Context<P> ctx{cb, user, nullptr, 0};
        triangulate_impl<P>(s, triangle_to_polygon_t<P>, &ctx);
        return;
    }
    if (s.fill_rule == 2) {
        int first = 0, base = 0;
        while (first < s.contour_count && s.contour_lengths[first] < 3) base += std::max(0, s.contour_lengths[first++]);
        if (first == s.contour_count) return;
        double n0x, n0y, n0z;
        ring_orientation(pts + base, s.contour_lengths[first], n0x, n0y, n0z);
        bool same = true;
        int off = base + s.contour_lengths[first];
        for (int k = first + 1; k < s.contour_count && same; ++k) {
            int const n = s.contour_lengths[k];
            if (n >= 3) {
                double x, y, z;
                ring_orientation(pts + off, n, x, y, z);
                if (!((x * n0x + y * n0y) + z * n0z > 0)) same = false;
            }
            off += std::max(0, n);
        }
        if (same) {
            std::vector<PX_Contour_Point_Source> src;
            off = 0;
            for (int k = 0; k < s.contour_count; ++k) {
                int const n = std::max(0, s.contour_lengths[k]);
                if (n > lim) {
                    PX_Contour_Set part(n, pts + off, false);
                    polygonize_impl<P>(*part.data(), cb, user, lim);
                } else {
                    if (int(src.size()) < n) src.resize(n);
                    for (int i = 0; i < n; ++i) src[i].value = off + i;
                    cb(n, pts + off, src.data(), user);
                }
                off += n;
            }
            return;
        }
    } else if (s.fill_rule == 1) {
        if (!s.resolved_set) s.resolved_set = reference_search::process(s, PX_Contour_Operation{1}, nullptr);
        if (s.resolved_set) polygonize_impl<P>(*s.resolved_set.get(), cb, user, lim);
        return;
    }
    auto* info = static_cast<Processing_Info_T<P>*>(s.processing());
    if (info->axis_u == -1) info->determine_projection(s.point_count, pts);
    info->rule_a = s.fill_rule;
    info->rule_b = -1;
    info->polygon_limit = lim;
    info->user_data = user;
    info->created_count = 0;
    info->generate_plateaus(s.contour_count, s.contour_lengths, pts);
    Polygon_Out<P> out;
    Polygon_Sweep<P> sweep(info, &out);
    sweep.run();
    int const au = info->axis_u, av = info->axis_v;
    bool use_triangles = sweep.aborted;
    if (!use_triangles && (info->created_count != 0 || s.point_count <= 256)) {
        double area = 0;
        size_t off = 0;
        for (int c : out.counts) {
            area += polygon_area(out.points.data() + off, c, au, av);
            off += c;
        }
        double slab_area = 0;
        bool const checked = slab_triangulate<P>(s.contour_count, s.contour_lengths, pts, au, av,
                                                 [&](P const& a, P const& b, P const& c) {
                                                     P tri[3] = {a, b, c};
                                                     slab_area += polygon_area(tri, 3, au, av);
                                                 });
        use_triangles = checked && std::fabs(area - slab_area) > 1e-5 * std::max(1.0, slab_area);
    }
    if (use_triangles) {
        // the sweep could not split this set into simple polygons: hand out its triangles
        Triangle_Polygon_Context<P> ctx{cb, user, nullptr, 0};
        triangulate_impl<P>(s, triangle_to_polygon_t<P>, &ctx);
        return;
    }
    size_t off = 0;
    std::vector<PX_Contour_Point_Source> src;
    for (int c : out.counts) {
        src.resize(c);
        for (int i = 0; i < c; ++i) src[i].value = out.sources[off + i];
        cb(c, out.points.data() + off, src.data(), user);
        off += c;
    }
}

}  // namespace

void triangulate(PX_Contour_Set_Data& s, PX_Contour_Set_Data::Triangle_Callback cb, void* user) {
    triangulate_impl<PX_Point>(s, cb, user);
}
void triangulate(PX_Contour_Set_Data& s, PX_Contour_Set_Data::Triangle_Callback_D cb, void* user) {
    triangulate_impl<PX_Point_D>(s, cb, user);
}
void polygonize(PX_Contour_Set_Data& s, PX_Contour_Set_Data::Polygon_Callback cb, void* user, int limit) {
    polygonize_impl<PX_Point>(s, cb, user, limit);
}
void polygonize(PX_Contour_Set_Data& s, PX_Contour_Set_Data::Polygon_Callback_D cb, void* user, int limit) {
    polygonize_impl<PX_Point_D>(s, cb, user, limit);
}

}  // namespace reference_sweep
