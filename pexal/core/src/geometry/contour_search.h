// Spatial search of the contour-set Boolean operations: the pairs of input edges
// that the overlap and crossing tests could act on, and the pieces that a ray
// at a given level may cross. Both are supersets found without walking every
// pair, so that the tests themselves, run on them in the walk's order, give the
// results of the walk over all pairs.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace px_geometry {

// Limits of one working precision. Edges with a coordinate beyond bound, or
// shorter than smallest, are tested against every edge: there the tests'
// products may overflow or underflow and act on edges far apart. unit is the
// precision's unit roundoff.
template <class T>
struct Search_Limits;

template <>
struct Search_Limits<float> {
    static constexpr double bound = 2.5e8;
    static constexpr double smallest = 1e-9;
    static constexpr double unit = 5.9604644775390625e-8;
};

template <>
struct Search_Limits<double> {
    static constexpr double bound = 1e74;
    static constexpr double smallest = 1e-70;
    static constexpr double unit = 1.1102230246251565e-16;
};

// An input edge in projection, with its differences as the working precision
// computes them.
struct Search_Edge {
    double u0, v0, u1, v1;
    double du, dv;
};

// Candidate pairs of input edges. A pair is a candidate when the edges' boxes,
// each grown by three quarters of its extent, meet, or when both edges are
// oblique and their directions lie within a few hundred unit roundoffs (there
// the crossing test's determinant is mostly rounding). Farther apart, the
// crossing test's rounding stays well below the gap between the edges and the
// collinearity test cannot pass, so neither acts. Edges outside the limits are
// "wild" and pair with everything.
class Edge_Candidates {
public:
    // False (and nothing kept) when the pairs outgrow a budget proportional
    // to the edges (many long edges side by side, or many of one direction):
    // the caller then walks every pair, with the same results in bounded memory.
    template <class T>
    bool build(std::vector<Search_Edge> const& edges, size_t budget) {
        typedef Search_Limits<T> L;
        size_t const n = edges.size();
        outer.assign(4 * n, 0);
        inner.assign(4 * n, 0);
        wild_flag.assign(n, 0);
        wild_edges.clear();
        std::vector<int32_t> regular;
        std::vector<int32_t> oblique;
        regular.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            Search_Edge const& e = edges[i];
            double const c[4] = {e.u0, e.v0, e.u1, e.v1};
            double maxabs = 0;
            bool ok = std::isfinite(e.du) && std::isfinite(e.dv);
            for (double x : c) {
                ok = ok && std::isfinite(x);
                maxabs = std::max(maxabs, std::fabs(x));
            }
            double const extent = std::max(std::fabs(e.du), std::fabs(e.dv));
            if (!ok || maxabs > L::bound || !(extent >= L::smallest)) {
                wild_flag[i] = 1;
                wild_edges.push_back(int32_t(i));
                continue;
            }
            double const slack = 8 * L::unit * maxabs + L::smallest;
            double const grow = 0.75 * extent + slack, wander = 0.25 * extent + slack;
            double const lo_u = std::min(e.u0, e.u1), hi_u = std::max(e.u0, e.u1);
            double const lo_v = std::min(e.v0, e.v1), hi_v = std::max(e.v0, e.v1);
            double* o = &outer[4 * i];
            o[0] = lo_u - grow;
            o[1] = hi_u + grow;
            o[2] = lo_v - grow;
            o[3] = hi_v + grow;
            double* w = &inner[4 * i];
            w[0] = lo_u - wander;
            w[1] = hi_u + wander;
            w[2] = lo_v - wander;
            w[3] = hi_v + wander;
            regular.push_back(int32_t(i));
            if (e.du != 0 && e.dv != 0) oblique.push_back(int32_t(i));
        }
        std::vector<uint64_t> pairs;
        if (!box_pairs(regular, pairs, budget) ||
            !direction_pairs(edges, oblique, 320 * L::unit, pairs, budget)) {
            std::vector<uint64_t>().swap(pairs);
            first.assign(n + 1, 0);
            list.clear();
            return false;
        }
        // Bucketed by the larger index, then each short bucket sorted and made unique.
        std::vector<int32_t> start(n + 1, 0);
        for (uint64_t p : pairs) ++start[size_t(p >> 32) + 1];
        for (size_t i = 0; i < n; ++i) start[i + 1] += start[i];
        list.resize(pairs.size());
        {
            std::vector<int32_t> fill(start.begin(), start.end() - 1);
            for (uint64_t p : pairs) list[size_t(fill[size_t(p >> 32)]++)] = int32_t(p & 0xffffffffu);
        }
        first.assign(n + 1, 0);
        int32_t kept = 0;
        for (size_t i = 0; i < n; ++i) {
            int32_t* b = list.data() + start[i];
            int32_t* e = list.data() + start[i + 1];
            std::sort(b, e);
            e = std::unique(b, e);
            for (int32_t* x = b; x < e; ++x) list[size_t(kept++)] = *x;
            first[i + 1] = kept;
        }
        list.resize(size_t(kept));
        return true;
    }

    // Candidates of edge i with a smaller index, ascending.
    int32_t const* begin(int i) const { return list.data() + first[size_t(i)]; }
    int32_t const* end(int i) const { return list.data() + first[size_t(i) + 1]; }
    bool wild(int i) const { return wild_flag[size_t(i)] != 0; }
    std::vector<int32_t> const& wild_list() const { return wild_edges; }

    // Whether a point stays where pieces of edge i may lie without the edge
    // becoming wild.
    bool holds(int i, double u, double v) const {
        double const* w = &inner[4 * size_t(i)];
        return u >= w[0] && u <= w[1] && v >= w[2] && v <= w[3];
    }

private:
    std::vector<double> outer, inner;
    std::vector<char> wild_flag;
    std::vector<int32_t> wild_edges;
    std::vector<int32_t> first, list;

    static uint64_t key(int32_t a, int32_t b) {
        if (a < b) std::swap(a, b);
        return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
    }

    // Sweep over the axis along which the grown boxes overlap less.
    bool box_pairs(std::vector<int32_t> const& order, std::vector<uint64_t>& pairs, size_t budget) const {
        if (order.size() < 2) return true;
        double span[2] = {0, 0}, lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
        for (int32_t i : order)
            for (int a = 0; a < 2; ++a) {
                double const* o = &outer[4 * size_t(i) + 2 * a];
                span[a] += o[1] - o[0];
                lo[a] = std::min(lo[a], o[0]);
                hi[a] = std::max(hi[a], o[1]);
            }
        int const axis = (span[0] * (hi[1] - lo[1]) <= span[1] * (hi[0] - lo[0])) ? 0 : 1;
        int const other = 1 - axis;
        // Boxes copied in sweep order, so that the inner loop reads them in a row.
        struct Box {
            double lo, hi, other_lo, other_hi;
            int32_t index;
        };
        std::vector<Box> boxes;
        boxes.reserve(order.size());
        for (int32_t i : order) {
            double const* o = &outer[4 * size_t(i)];
            boxes.push_back(Box{o[2 * axis], o[2 * axis + 1], o[2 * other], o[2 * other + 1], i});
        }
        std::sort(boxes.begin(), boxes.end(), [](Box const& x, Box const& y) { return x.lo < y.lo; });
        for (size_t k = 0; k < boxes.size(); ++k) {
            Box const& bk = boxes[k];
            for (size_t m = k + 1; m < boxes.size(); ++m) {
                Box const& bm = boxes[m];
                if (bm.lo > bk.hi) break;
                if (bm.other_lo <= bk.other_hi && bk.other_lo <= bm.other_hi) pairs.push_back(key(bk.index, bm.index));
            }
            if (pairs.size() > budget) return false;
        }
        return true;
    }

    // Oblique edges whose directions (modulo a half turn) lie within window.
    static bool direction_pairs(std::vector<Search_Edge> const& edges, std::vector<int32_t> const& oblique,
                                double window, std::vector<uint64_t>& pairs, size_t budget) {
        double const half_turn = 3.14159265358979323846;
        std::vector<std::pair<double, int32_t>> dir;
        dir.reserve(oblique.size());
        for (int32_t i : oblique) {
            double a = std::atan2(edges[size_t(i)].dv, edges[size_t(i)].du);
            if (a < 0) a += half_turn;
            if (a >= half_turn) a -= half_turn;
            dir.emplace_back(a, i);
        }
        std::sort(dir.begin(), dir.end());
        size_t const n = dir.size();
        for (size_t k = 0; k < n; ++k) {
            for (size_t m = 1; m < n; ++m) {
                size_t const j = (k + m) % n;
                double d = dir[j].first - dir[k].first;
                if (k + m >= n) d += half_turn;
                if (d > window) break;
                pairs.push_back(key(dir[k].second, dir[j].second));
            }
            if (pairs.size() > budget) return false;
        }
        return true;
    }
};

// Intervals on one axis found by the level they contain: a segment tree over a
// regular division of the finite range. visit(x, f) calls f for every interval
// that contains x (and some that do not), and for every interval with an
// infinite bound; intervals with a NaN bound are never listed.
class Stabbing_Index {
public:
    void build(std::vector<double> const& lo, std::vector<double> const& hi) {
        size_t const n = lo.size();
        always.clear();
        low = HUGE_VAL;
        double high = -HUGE_VAL;
        for (size_t i = 0; i < n; ++i)
            if (std::isfinite(lo[i]) && std::isfinite(hi[i])) {
                low = std::min(low, lo[i]);
                high = std::max(high, hi[i]);
            }
        leaves = 1;
        while (leaves < n) leaves *= 2;
        scale = (high > low) ? double(leaves) / (high - low) : 0;
        if (!std::isfinite(scale)) scale = 0;
        // The nodes of each interval counted in one pass and filled in a
        // second, so that each node lists its intervals in ascending order
        // without a list of every (node, interval) pair in between.
        first.assign(2 * leaves + 1, 0);
        for (size_t i = 0; i < n; ++i) {
            if (std::isnan(lo[i]) || std::isnan(hi[i])) continue;
            if (!std::isfinite(lo[i]) || !std::isfinite(hi[i])) {
                always.push_back(int32_t(i));
                continue;
            }
            nodes(lo[i], hi[i], [&](size_t node) { ++first[node + 1]; });
        }
        for (size_t k = 0; k < 2 * leaves; ++k) first[k + 1] += first[k];
        items.resize(size_t(first[2 * leaves]));
        std::vector<int32_t> fill(first.begin(), first.end() - 1);
        for (size_t i = 0; i < n; ++i) {
            if (!std::isfinite(lo[i]) || !std::isfinite(hi[i])) continue;
            nodes(lo[i], hi[i], [&](size_t node) { items[size_t(fill[node]++)] = int32_t(i); });
        }
    }

    template <class F>
    void visit(double x, F&& f) const {
        for (int32_t i : always) f(i);
        if (!std::isfinite(x) || leaves == 0) return;
        for (size_t node = leaf(x) + leaves; node >= 1; node >>= 1)
            for (int32_t k = first[node]; k < first[node + 1]; ++k) f(items[size_t(k)]);
    }

private:
    size_t leaves = 0;
    double low = 0, scale = 0;
    std::vector<int32_t> first, items, always;

    // The nodes that together cover the leaves of [lo, hi].
    template <class F>
    void nodes(double lo, double hi, F&& f) const {
        size_t l = leaf(lo) + leaves, r = leaf(hi) + leaves + 1;
        for (; l < r; l >>= 1, r >>= 1) {
            if (l & 1) f(l++);
            if (r & 1) f(--r);
        }
    }

    // Monotone in x, so an interval's leaves include the leaf of every level in it.
    size_t leaf(double x) const {
        double const t = (x - low) * scale;
        if (!(t > 0)) return 0;
        if (t >= double(leaves - 1)) return leaves - 1;
        return size_t(t);
    }
};

}  // namespace px_geometry
