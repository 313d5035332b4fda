// Polygonization of contour sets: a plateau sweep that collects the boundary
// vertices of each region on the chains of its two edges and writes a region out
// as monotone polygons of bounded size when it closes, merges or is cut.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contour_internal.h"
#include "contour_slabs.h"
#include "pexal/PV_Geometry.h"

namespace {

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
class Polygon_Sweep : public Plateau_Sweep<P, Polygon_Sweep<P>> {
    typedef Plateau_Sweep<P, Polygon_Sweep<P>> Base;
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
    using Base::first_right_of;
    using Base::last_edge;
    using Base::set_top;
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
            tmp->triangulate(triangle_to_polygon_t<P>, &ctx);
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
        set_top(a, fs.neighbour);
        Edge* b = new Edge();
        b->side = 1;
        set_top(b, ss.neighbour);
        Edge* x = first_right_of(fs);
        Edge* carry = b;
        if (!x) {
            Edge* last = last_edge();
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
                set_top(d1, fs.neighbour);
                push(l, fs.end);
                l->bottom = fs.end;
                set_top(l, ss.neighbour);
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
            set_top(e, k->top);
            e->bottom = k->bottom;
            set_top(k, ss.neighbour);
            check(e->prev, e);
            w = g;
            e = k;
        }
        push(e, w);
        push(e, ss.end);
        e->bottom = ss.end;
        set_top(e, ss.neighbour);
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
                set_top(e1, Vertex());
                Edge* n = e1->next;
                if (!n) return false;
                if (n->next && n->next->dead()) close(n, se);
                push(n, se);
                n->bottom = se;
                set_top(n, Vertex());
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
            set_top(e1, n->top);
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
            { Vertex const t_ = k->top; set_top(k, seg_top); seg_top = t_; }
            std::swap(k->bottom, seg_bottom);
            vv = w;
            has_v = true;
            w = g;
            k = k->next;
        }
        if (k->side == 0) {
            push(k, se);
            push(k, w);
            set_top(k, seg_top);
            k->bottom = seg_bottom;
        } else {
            if (k->prev) close(k->prev, se);
            push(k, w);
            set_top(k, seg_top);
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
                set_top(e, ss.neighbour);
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
            set_top(e, k->top);
            e->bottom = k->bottom;
            set_top(k, ss.neighbour);
            check(e->prev, e);
            e = k;
        }
        push(e, w);
        push(e, ss.end);
        e->bottom = ss.end;
        set_top(e, ss.neighbour);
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
                    set_top(e, fs.neighbour);
                    check_neighbours(e);
                    return true;
                }
                Vertex const g = cut_point(k, v(fs.end));
                // e takes k's segment before k's region is closed: e may still be the
                // dead left edge of a merge whose right part went with the pair just
                // removed, and closing k would otherwise absorb e (and the edge right
                // of it) as a pending merge.
                set_top(e, k->top);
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
                set_top(k, fs.neighbour);
                check(e, e->next);
            }
            e = k;
        }
        if (!e) return false;
        push(e, w);
        push(e, fs.end);
        e->bottom = fs.end;
        set_top(e, fs.neighbour);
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
            { Vertex const t_ = e->top; set_top(e, o->top); set_top(o, t_); }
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
        set_top(e, pl->second.neighbour);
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
            set_top(e, top.point ? top : pl->second.neighbour);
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
        set_top(e, pl->first.neighbour);
        set_top(n, pl->second.neighbour);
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
        s.triangulate(triangle_to_polygon_t<P>, &ctx);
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
        if (!s.resolved_set) s.resolved_set = s.process(PX_Contour_Operation{1}, nullptr);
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
        s.triangulate(triangle_to_polygon_t<P>, &ctx);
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

struct Simple_Callback_Pair {
    void* callback;
    void* user;
};

void polygonize_to_simple(int count, PX_Point const* points, PX_Contour_Point_Source const*, void* pair) {
    auto* p = static_cast<Simple_Callback_Pair*>(pair);
    reinterpret_cast<PX_Contour_Set_Data::Simple_Polygon_Callback>(p->callback)(count, points, p->user);
}

void polygonize_to_simple_d(int count, PX_Point_D const* points, PX_Contour_Point_Source const*, void* pair) {
    auto* p = static_cast<Simple_Callback_Pair*>(pair);
    reinterpret_cast<PX_Contour_Set_Data::Simple_Polygon_Callback_D>(p->callback)(count, points, p->user);
}

}  // namespace

void PX_Contour_Set_Data::polygonize(Polygon_Callback cb, void* user, int limit) {
    polygonize_impl<PX_Point>(*this, cb, user, limit);
}
void PX_Contour_Set_Data::polygonize(Polygon_Callback_D cb, void* user, int limit) {
    polygonize_impl<PX_Point_D>(*this, cb, user, limit);
}
void PX_Contour_Set_Data::polygonize(Simple_Polygon_Callback cb, void* user, int limit) {
    Simple_Callback_Pair pair{reinterpret_cast<void*>(cb), user};
    polygonize_impl<PX_Point>(*this, polygonize_to_simple, &pair, limit);
}
void PX_Contour_Set_Data::polygonize(Simple_Polygon_Callback_D cb, void* user, int limit) {
    Simple_Callback_Pair pair{reinterpret_cast<void*>(cb), user};
    polygonize_impl<PX_Point_D>(*this, polygonize_to_simple_d, &pair, limit);
}
