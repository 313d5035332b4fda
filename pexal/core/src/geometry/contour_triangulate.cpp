// Triangulation of contour sets by a plateau sweep with chains of pending vertices.
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "contour_internal.h"
#include "contour_slabs.h"
#include "pexal/PV_Geometry.h"

namespace {

template <class P>
class Triangulation_Sweep : public Plateau_Sweep<P, Triangulation_Sweep<P>> {
    typedef Plateau_Sweep<P, Triangulation_Sweep<P>> Base;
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
    using Base::first_right_of;
    using Base::last_edge;
    using Base::set_top;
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
        set_top(a, fs.neighbour);
        Edge* b = new Edge();
        b->side = 1;
        set_top(b, ss.neighbour);
        Edge* x = first_right_of(fs);
        if (!x) {
            Edge* last = last_edge();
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
            set_top(d1, fs.neighbour);
            triangles_from_left(d2, F);
            set_top(d2, ss.neighbour);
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
                        set_top(e, ss.neighbour);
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
                    set_top(e, r->top);
                    e->bottom = r->bottom;
                    set_top(r, ss.neighbour);
                    check(e->prev, e);
                }
            }
            if (!r->next) {
                push(r, cur);
                push(r, S);
                r->bottom = S;
                set_top(r, ss.neighbour);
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
                set_top(e, Vertex());
                Edge* e2 = e->next;
                triangles_from_left(e2, S);
                push(e2, S);
                e2->bottom = S;
                set_top(e2, Vertex());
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
            set_top(e, e2->top);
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
            { Vertex const t_ = r->top; set_top(r, pend_top); pend_top = t_; }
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
            set_top(g2, pend_top);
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
            set_top(g2, pend_top);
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
                set_top(e, side.neighbour);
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
            set_top(e, n->top);
            e->bottom = n->bottom;
            set_top(n, side.neighbour);
            check_behind(e);
            e = n;
        }
        triangles_from(e, cur, leftward);
        push(e, cur);
        push(e, end);
        e->bottom = end;
        set_top(e, side.neighbour);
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
        set_top(e, pl->second.neighbour);
        for (;;) {
            Edge* l = e->prev;
            if (!l || l->dead() || !l->chain || !e->chain) break;
            P const* h = e->chain->vertex.point;
            P const* t = e->top.point;
            P const* h2 = l->chain->vertex.point;
            P const* t2 = l->top.point;
            if (!same_point(*h2, *h)) break;
            if (!((m->v(t) - m->v(h)) * (m->u(t2) - m->u(h2)) > (m->v(t2) - m->v(h2)) * (m->u(t) - m->u(h)))) break;
            { Vertex const t_ = e->top; set_top(e, l->top); set_top(l, t_); }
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
            { Vertex const t_ = e->top; set_top(e, r->top); set_top(r, t_); }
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
            set_top(e, pl->first.neighbour);
            set_top(n, pl->second.neighbour);
        } else {
            triangles_from_right(e, X);
            push(e, X);
            set_top(e, pl->first.neighbour);
            n = e->next;
            if (!n) return false;
            triangles_from_left(n, X);
            push(n, X);
            set_top(n, pl->second.neighbour);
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
                part->triangulate(cb, user);
                off += n > 0 ? n : 0;
            }
            return;
        }
    } else if (s.fill_rule == 1) {
        if (!s.resolved_set) {
            PX_Contour_Set_Data* r = s.process(PX_Contour_Operation{1}, nullptr);
            s.resolved_set = r;
        }
        if (s.resolved_set) s.resolved_set->triangulate(cb, user);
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

struct Simple_Pair {
    void* callback;
    void* user;
};

void triangulate_to_simple(PX_Point const* a, PX_Point const* b, PX_Point const* c, PX_Contour_Point_Source const*,
                           PX_Contour_Point_Source const*, PX_Contour_Point_Source const*, void* pair) {
    auto* p = static_cast<Simple_Pair*>(pair);
    reinterpret_cast<PX_Contour_Set_Data::Simple_Triangle_Callback>(p->callback)(a, b, c, p->user);
}

void triangulate_to_simple_d(PX_Point_D const* a, PX_Point_D const* b, PX_Point_D const* c,
                             PX_Contour_Point_Source const*, PX_Contour_Point_Source const*,
                             PX_Contour_Point_Source const*, void* pair) {
    auto* p = static_cast<Simple_Pair*>(pair);
    reinterpret_cast<PX_Contour_Set_Data::Simple_Triangle_Callback_D>(p->callback)(a, b, c, p->user);
}

}  // namespace

void PX_Contour_Set_Data::triangulate(Triangle_Callback cb, void* user) { triangulate_impl<PX_Point>(*this, cb, user); }

void PX_Contour_Set_Data::triangulate(Triangle_Callback_D cb, void* user) {
    triangulate_impl<PX_Point_D>(*this, cb, user);
}

void PX_Contour_Set_Data::triangulate(Simple_Triangle_Callback cb, void* user) {
    Simple_Pair pair{reinterpret_cast<void*>(cb), user};
    triangulate_impl<PX_Point>(*this, triangulate_to_simple, &pair);
}

void PX_Contour_Set_Data::triangulate(Simple_Triangle_Callback_D cb, void* user) {
    Simple_Pair pair{reinterpret_cast<void*>(cb), user};
    triangulate_impl<PX_Point_D>(*this, triangulate_to_simple_d, &pair);
}
