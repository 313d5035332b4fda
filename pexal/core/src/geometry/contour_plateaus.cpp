// Plateau decomposition of contour sets, the plateau sort, crossing detection of
// neighbouring active edges and the left-of test shared by the sweeps.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contour_internal.h"
#include "geometry_support.h"

namespace {

// Created points per run are bounded so that degenerate input (NaN, overflow)
// cannot feed the crossing detection forever.
constexpr int32_t max_created_points = 1 << 24;

template <class P>
bool plateau_less(Plateau_T<P> const* a, Plateau_T<P> const* b, int axis) {
    double const va = coord(*a->first.end.point, axis), vb = coord(*b->first.end.point, axis);
    if (va < vb) return true;
    if (va > vb) return false;
    return a->type < b->type;
}

}  // namespace

int contour_top_index_min_plateaus = 64;
int contour_order_index_min_plateaus = 64;

// Long lists are sorted as keys copied next to their plateaus. Without ties
// (and NaN levels) the order is unique, so any sort gives it: then a sort
// without the pivot sort's quadratic cases on rising runs. With ties the pivot
// sort runs on the keys: the same comparisons and swaps, so the same order of
// tied plateaus, without a trip to the point for every comparison.
template <class P>
void sort_plateaus(Plateau_T<P>** first, Plateau_T<P>** last, int axis) {
    if (last - first < 64) {
        px_geometry::pivot_sort(first, last, [axis](Plateau_T<P> const* a, Plateau_T<P> const* b) {
            return plateau_less(a, b, axis);
        });
        return;
    }
    struct Key {
        double level;
        int32_t type;
        Plateau_T<P>* plateau;
    };
    auto less = [](Key const& a, Key const& b) {
        if (a.level < b.level) return true;
        if (a.level > b.level) return false;
        return a.type < b.type;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(last - first) + 1);
    bool nan = false;
    for (Plateau_T<P>** p = first; p <= last; ++p) {
        keys.push_back(Key{coord(*(*p)->first.end.point, axis), (*p)->type, *p});
        nan = nan || std::isnan(keys.back().level);
    }
    bool ties = nan;
    if (!nan) {
        std::sort(keys.begin(), keys.end(), less);
        for (size_t k = 1; k < keys.size() && !ties; ++k) ties = !less(keys[k - 1], keys[k]);
        if (ties) {
            size_t k = 0;
            for (Plateau_T<P>** p = first; p <= last; ++p, ++k)
                keys[k] = Key{coord(*(*p)->first.end.point, axis), (*p)->type, *p};
        }
    }
    if (ties) px_geometry::pivot_sort(keys.data(), keys.data() + keys.size() - 1, less);
    for (Key const& k : keys) *first++ = k.plateau;
}

template void sort_plateaus<PX_Point>(Plateau_T<PX_Point>**, Plateau_T<PX_Point>**, int);
template void sort_plateaus<PX_Point_D>(Plateau_T<PX_Point_D>**, Plateau_T<PX_Point_D>**, int);

template <class P>
void Processing_Info_T<P>::generate_plateaus(int count, int32_t const* lengths, P* points) {
    indexed = false;
    ordered = false;
    order_seed = 0;  // the same treap shapes on every run
    T const eps = Contour_Traits<P>::eps;
    std::vector<Plateau*> contour;
    int cursor = 0;
    for (int c = 0; c < count; ++c) {
        int const n = lengths[c];
        P* cp = points + cursor;
        int const base = cursor;
        cursor += n > 0 ? n : 0;
        if (n < 3) continue;
        contour.clear();
        int i = 0;
        while (i < n) {
            Plateau* pl = new Plateau();
            pl->first.end = Vertex{&cp[i], base + i};
            pl->second.end = pl->first.end;
            contour.push_back(pl);
            T const level = v(&cp[i]);
            ++i;
            while (i < n) {
                if (std::fabs(v(&cp[i]) - level) < eps) {
                    pl->second.end = Vertex{&cp[i], base + i};
                    ++i;
                    continue;
                }
                int j = i;
                while (j + 1 < n && same_point(cp[j + 1], cp[i])) ++j;
                int const k = j + 1;
                if (k < n && same_point(cp[k], *pl->second.end.point)) {
                    pl->second.end = Vertex{&cp[k], base + k};
                    i = k + 1;
                    continue;
                }
                break;
            }
        }
        // a whole contour on one level contributes nothing
        if (contour.size() >= 2) {
            Plateau* firstp = contour.front();
            Plateau* lastp = contour.back();
            if (std::fabs(v(lastp->second.end.point) - v(firstp->first.end.point)) < eps) {
                firstp->first.end = lastp->first.end;
                delete lastp;
                contour.pop_back();
            }
        }
        if (contour.size() < 2) {
            for (Plateau* p : contour) delete p;
            continue;
        }
        size_t const m = contour.size();
        for (Plateau* pl : contour)
            if (std::fabs(u(pl->first.end.point) - u(pl->second.end.point)) < eps) pl->first.end = pl->second.end;
        for (size_t k = 0; k < m; ++k) {
            Plateau* pl = contour[k];
            Plateau* before = contour[(k + m - 1) % m];
            pl->first.neighbour = before->second.end;
            before->second.neighbour = pl->first.end;
        }
        for (Plateau* pl : contour) {
            pl->type = (v(pl->first.neighbour.point) > v(pl->first.end.point) ? 1 : 0) +
                       (v(pl->second.neighbour.point) > v(pl->second.end.point) ? 2 : 0);
            T const fu = u(pl->first.end.point), su = u(pl->second.end.point);
            if (fu == su) {
                P const* pp = pl->first.end.point;
                P const* f = pl->first.neighbour.point;
                P const* s = pl->second.neighbour.point;
                T const pu = u(pp), pv = v(pp);
                bool swap = false;
                if (pl->type == 0) {
                    swap = (u(s) - pu) * (v(f) - pv) > (u(f) - pu) * (v(s) - pv);
                } else if (pl->type == 3) {
                    swap = (u(f) - pu) * (v(s) - pv) > (u(s) - pu) * (v(f) - pv);
                } else {
                    pl->type = 4;
                    swap = v(f) > v(s);
                }
                if (swap) std::swap(pl->first, pl->second);
            } else if (fu > su) {
                std::swap(pl->first, pl->second);
                if (pl->type == 1)
                    pl->type = 2;
                else if (pl->type == 2)
                    pl->type = 1;
            }
        }
        for (Plateau* pl : contour) {
            pl->next = plateaus;
            plateaus = pl;
        }
    }
    if (!plateaus) return;
    std::vector<Plateau*> all;
    for (Plateau* p = plateaus; p; p = p->next) all.push_back(p);
    indexed = int64_t(all.size()) >= contour_top_index_min_plateaus;
    ordered = indexed && int64_t(all.size()) >= contour_order_index_min_plateaus;
    if (indexed) top_index.reserve(all.size());
    sort_plateaus<P>(all.data(), all.data() + all.size() - 1, axis_v);
    for (size_t k = 0; k + 1 < all.size(); ++k) all[k]->next = all[k + 1];
    all.back()->next = nullptr;
    plateaus = all.front();
}

template <class P>
void Processing_Info_T<P>::check_crossings(Edge* l, Edge* r, T min_left, T min_right) {
    if (!l || !r || l->dead() || r->dead() || !l->bottom.point || !r->bottom.point) return;
    if (same_point(*l->bottom.point, *r->bottom.point) || same_point(*l->top.point, *r->top.point)) return;
    if (created_count <= -max_created_points) return;
    T const eps = Contour_Traits<P>::eps;
    P const *lb = l->bottom.point, *lt = l->top.point, *rb = r->bottom.point, *rt = r->top.point;
    T const dlu = u(lt) - u(lb), dlv = v(lt) - v(lb);
    T const dru = u(rt) - u(rb), drv = v(rt) - v(rb);
    if ((u(rt) - u(lb)) * dlv > (v(rt) - v(lb)) * dlu) return;
    T const den = dlv * dru - dlu * drv;
    if (!(std::fabs(double(den)) >= Contour_Traits<P>::parallel_limit)) return;
    T const bu = u(rb) - u(lb), bv = v(rb) - v(lb);
    T const tl = (dru * bv - drv * bu) / den;
    T const tr = (dlu * bv - dlv * bu) / den;
    if (!(tl >= min_left) || !(tr >= min_right)) return;  // a NaN never crosses
    if (l->top.source >= 0 ? !(double(tl) < Contour_Traits<P>::upper_limit) : tl > T(1)) return;
    if (r->top.source >= 0 ? !(double(tr) < Contour_Traits<P>::upper_limit) : tr > T(1)) return;
    P x;
    x.x = lb->x + tl * (lt->x - lb->x);
    x.y = lb->y + tl * (lt->y - lb->y);
    x.z = lb->z + tl * (lt->z - lb->z);
    T const xv = v(&x);
    if (l->chain && xv < v(l->chain->vertex.point)) return;
    if (r->chain && xv < v(r->chain->vertex.point)) return;
    Plateau* prev = nullptr;
    Plateau* cur = plateaus;
    while (cur && v(cur->first.end.point) + eps < xv) {
        prev = cur;
        cur = cur->next;
    }
    while (cur && cur->type == 5 && v(cur->first.end.point) <= xv && cur->own_vertex.source != l->top.source &&
           cur->own_vertex.source != r->top.source) {
        if (cur->first.neighbour.source == r->top.source && cur->second.neighbour.source == l->top.source &&
            same_point(cur->own_point, x))
            return;
        prev = cur;
        cur = cur->next;
    }
    Plateau* b = new Plateau();
    b->type = 5;
    b->own_point = x;
    b->own_vertex.point = &b->own_point;
    b->own_vertex.source = --created_count;
    b->first.end = b->own_vertex;
    b->second.end = b->own_vertex;
    b->first.neighbour = r->top;
    b->second.neighbour = l->top;
    b->next = cur;
    if (prev)
        prev->next = b;
    else
        plateaus = b;
    set_top(r, b->own_vertex);
    set_top(l, b->own_vertex);
}

template <class P>
bool side_to_left(Edge_T<P> const& e, Plateau_Side_T<P> const& s, bool tie, Processing_Info_T<P> const* info) {
    typedef typename Contour_Traits<P>::T T;
    T const eps = Contour_Traits<P>::eps;
    P const* h = e.chain ? e.chain->vertex.point : e.bottom.point;
    P const* t = e.top.point;
    P const* q = s.end.point;
    P const* n = s.neighbour.point;
    if (!h || !t || !q || !n) return false;
    auto U = [info](P const* p) { return info->u(p); };
    auto V = [info](P const* p) { return info->v(p); };
    auto direction = [&]() {
        T const c = (U(t) - U(h)) * (V(n) - V(q));
        T const d = (V(t) - V(h)) * (U(n) - U(q));
        if (c > d) return true;
        if (c <= d && d < c + eps) return tie;
        return false;
    };
    if (V(q) == V(h)) {
        if (U(q) < U(h)) return true;
        if (U(q) > U(h)) return false;
        return direction();
    }
    if (V(q) == V(t)) {
        if (U(q) < U(t)) return true;
        if (U(q) > U(t)) return false;
        return direction();
    }
    T const a = (U(t) - U(h)) * (V(q) - V(h));
    T const b = (V(t) - V(h)) * (U(q) - U(h));
    if (a - eps > b) return true;
    if (a + eps <= b) return false;
    return direction();
}

template bool side_to_left<PX_Point>(Edge_T<PX_Point> const&, Plateau_Side_T<PX_Point> const&, bool,
                                     Processing_Info_T<PX_Point> const*);
template bool side_to_left<PX_Point_D>(Edge_T<PX_Point_D> const&, Plateau_Side_T<PX_Point_D> const&, bool,
                                       Processing_Info_T<PX_Point_D> const*);

template void Processing_Info_T<PX_Point>::generate_plateaus(int, int32_t const*, PX_Point*);
template void Processing_Info_T<PX_Point_D>::generate_plateaus(int, int32_t const*, PX_Point_D*);
template void Processing_Info_T<PX_Point>::check_crossings(Edge*, Edge*, float, float);
template void Processing_Info_T<PX_Point_D>::check_crossings(Edge*, Edge*, double, double);
