// Slab decomposition of the even-odd region of contours: the check and the
// fallback of the sweeps for degenerate input.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "contour_internal.h"

//
// The even-odd region of the contours cut into horizontal slabs at every vertex
// level and every crossing level; inside a slab no two edges cross, so the region
// is a row of trapezoids. Used when the sweep gives up or when its output
// disagrees with this area after crossings.

template <class P>
struct Slab_Edge {
    P a, b;      // a lower than b in v
    double au, av, bu, bv;
    double u_at(double v) const { return av == bv ? au : au + (bu - au) * ((v - av) / (bv - av)); }
    P at(double v) const {
        double const t = (bv == av) ? 0.0 : (v - av) / (bv - av);
        P p;
        p.x = static_cast<decltype(p.x)>(double(a.x) + t * (double(b.x) - double(a.x)));
        p.y = static_cast<decltype(p.y)>(double(a.y) + t * (double(b.y) - double(a.y)));
        p.z = static_cast<decltype(p.z)>(double(a.z) + t * (double(b.z) - double(a.z)));
        return p;
    }
};

// False when the set has more edges than the quadratic crossing search takes
// on: then nothing is emitted and the area says nothing about the sweep's.
template <class P, class Emit>
bool slab_triangulate(int count, int32_t const* lengths, P const* pts, int axis_u, int axis_v, Emit&& emit) {
    std::vector<Slab_Edge<P>> edges;
    std::vector<double> levels;
    int base = 0;
    for (int c = 0; c < count; ++c) {
        int const n = lengths[c];
        P const* cp = pts + base;
        base += n > 0 ? n : 0;
        if (n < 3) continue;
        for (int i = 0; i < n; ++i) {
            P const& p = cp[i];
            P const& q = cp[(i + 1) % n];
            double const pu = coord(p, axis_u), pv = coord(p, axis_v), qu = coord(q, axis_u), qv = coord(q, axis_v);
            if (!std::isfinite(pu) || !std::isfinite(pv) || !std::isfinite(qu) || !std::isfinite(qv))
                return true;
            levels.push_back(pv);
            if (pv == qv) continue;  // horizontal edges bound no slab
            if (pv < qv)
                edges.push_back(Slab_Edge<P>{p, q, pu, pv, qu, qv});
            else
                edges.push_back(Slab_Edge<P>{q, p, qu, qv, pu, pv});
        }
    }
    if (edges.size() > 20000) return false;  // beyond what the quadratic crossing search may take
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j) {
            auto const& e = edges[i];
            auto const& f = edges[j];
            double const lo = std::max(e.av, f.av), hi = std::min(e.bv, f.bv);
            if (!(lo < hi)) continue;
            double const d0 = e.u_at(lo) - f.u_at(lo), d1 = e.u_at(hi) - f.u_at(hi);
            if ((d0 < 0 && d1 > 0) || (d0 > 0 && d1 < 0)) levels.push_back(lo + (hi - lo) * (d0 / (d0 - d1)));
        }
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    std::vector<std::pair<double, size_t>> row;
    for (size_t k = 0; k + 1 < levels.size(); ++k) {
        double const v0 = levels[k], v1 = levels[k + 1];
        double const vm = 0.5 * (v0 + v1);
        row.clear();
        for (size_t i = 0; i < edges.size(); ++i)
            if (edges[i].av <= v0 && edges[i].bv >= v1) row.push_back({edges[i].u_at(vm), i});
        std::sort(row.begin(), row.end());
        for (size_t r = 0; r + 1 < row.size(); r += 2) {
            auto const& l = edges[row[r].second];
            auto const& rr = edges[row[r + 1].second];
            P const l0 = l.at(v0), l1 = l.at(v1), r0 = rr.at(v0), r1 = rr.at(v1);
            bool const bottom = l.u_at(v0) != rr.u_at(v0);
            bool const top = l.u_at(v1) != rr.u_at(v1);
            if (bottom) emit(l0, r0, top ? r1 : l1);
            if (top) emit(l0, r1, l1);
        }
    }
    return true;
}

template <class P>
double projected_area(P const& a, P const& b, P const& c, int au, int av) {
    return 0.5 * std::fabs((coord(b, au) - coord(a, au)) * (coord(c, av) - coord(a, av)) -
                           (coord(c, au) - coord(a, au)) * (coord(b, av) - coord(a, av)));
}

