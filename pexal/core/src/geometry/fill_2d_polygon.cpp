// Pen-stroke fills of polygons and triangle strips for devices that only draw thin
// strokes: solid serpentine fills and hatch patterns, built from per-row segment
// lists of scan-converted triangles.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fill_internal.h"
#include "pexal/PV_Fill.h"
#include "pexal/PV_Geometry.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"

namespace {

// Float to integer device coordinate: halves go up; out-of-range and NaN values
// are clamped so that the conversion is always defined.
inline int round_coordinate(double v, double negative_bias) {
    if (!(v == v)) return 0;
    double const r = v >= 0 ? v + 0.5 : v + negative_bias;
    if (r >= 268435456.0) return 268435456;
    if (r <= -268435456.0) return -268435456;
    return static_cast<int>(r);
}

inline int round_float(float v) { return round_coordinate(double(v), -0.499999); }

// The scan converter's rounding: add 0.5 and truncate (clamped like the above).
inline int add_half_truncate(float v) { return round_coordinate(double(v), 0.5); }

// Merges the node with the nodes after it while they touch or overlap.
void absorb_following(Polygon_DCI_Segment_Node* r) {
    while (r->next && r->next->start != INT_MAX && static_cast<long long>(r->end) >= static_cast<long long>(r->next->start) - 1) {
        Polygon_DCI_Segment_Node* x = r->next;
        r->end = std::max(r->end, x->end);
        r->next = x->next;
        delete x;
    }
}

}  // namespace

// Adds the interval [a, b] of row coordinate r. Odd rows are stored mirrored.
void insert_segment(Polygon_DCI_Segment_Data* d, int r, int a, int b) {
    if (a == b) return;
    long long const rel = static_cast<long long>(r) - d->first_row;
    if (rel < 0 || d->row_spacing <= 0) return;
    long long const i = rel / d->row_spacing;
    if (i >= d->row_count) return;
    int start = a, end = b;
    if (i & 1) {
        start = -b;
        end = -a;
    }
    Polygon_DCI_Segment_Node*& head = d->row_heads[i];
    if (!head) {
        head = new Polygon_DCI_Segment_Node{d->end_marker, start, end};
        return;
    }
    if (start < head->start) {
        if (static_cast<long long>(end) >= static_cast<long long>(head->start) - 1) {
            // the new interval reaches the head: extend it and keep all of both
            head->start = start;
            head->end = std::max(head->end, end);
            absorb_following(head);
        } else {
            head = new Polygon_DCI_Segment_Node{head, start, end};
        }
        return;
    }
    Polygon_DCI_Segment_Node* rn = head;
    while (rn->next->start < start) rn = rn->next;
    Polygon_DCI_Segment_Node* x = rn->next;
    if (static_cast<long long>(rn->end) >= static_cast<long long>(start) - 1) {
        rn->end = std::max(rn->end, end);
        absorb_following(rn);
    } else if (x != d->end_marker && static_cast<long long>(end) >= static_cast<long long>(x->start) - 1) {
        if (start < x->start) x->start = start;
        x->end = std::max(x->end, end);
        absorb_following(x);
    } else {
        rn->next = new Polygon_DCI_Segment_Node{x, start, end};
    }
}

namespace {

enum Row_Kind { Rows_Of_Y, Rows_Of_Sum, Rows_Of_Difference };

template <Row_Kind K>
inline float row_key(PX_Point const& p) {
    if (K == Rows_Of_Y) return p.y;
    if (K == Rows_Of_Sum) return p.x + p.y;
    return p.y - p.x;
}

inline int64_t edge_slope(int dx, int drow) {
    int64_t const num = static_cast<int64_t>(dx) * (int64_t(1) << 32);
    switch (drow) {
        case 1: return num;
        case 2: return num >> 1;
        case 4: return num >> 2;
        case 8: return num >> 3;
        default: return num / drow;
    }
}

// Scan conversion of one triangle into the row lists (rows from yA inclusive to yC exclusive).
template <Row_Kind K>
void scan_triangle(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* user) {
    auto* d = static_cast<Polygon_DCI_Segment_Data*>(user);
    PX_Point const* p[3] = {a, b, c};
    // stable sort of three by the float key
    if (row_key<K>(*p[1]) < row_key<K>(*p[0])) std::swap(p[0], p[1]);
    if (row_key<K>(*p[2]) < row_key<K>(*p[1])) {
        std::swap(p[1], p[2]);
        if (row_key<K>(*p[1]) < row_key<K>(*p[0])) std::swap(p[0], p[1]);
    }
    int x[3], row[3];
    for (int i = 0; i < 3; ++i) {
        int const rx = add_half_truncate(p[i]->x);
        int const ry = add_half_truncate(p[i]->y);
        x[i] = rx;
        row[i] = (K == Rows_Of_Y) ? ry : (K == Rows_Of_Sum ? rx + ry : ry - rx);
    }
    int const sp = d->row_spacing;
    int const first = d->first_row;
    int const ya = row[0], yb = row[1], yc = row[2];
    long long l = first;
    if (ya > first) l = first + ((static_cast<long long>(ya) - first + sp - 1) / sp) * sp;
    if (l >= yc) return;
    auto start_at = [](int xu) { return (static_cast<int64_t>(xu) * (int64_t(1) << 32)) + (int64_t(1) << 31); };
    int64_t const long_slope = edge_slope(x[2] - x[0], yc - ya);
    int64_t lw = start_at(x[0]) + long_slope * (l - ya);
    int64_t const long_step = long_slope * sp;
    // Rows below y_end between the long edge and the short one from (x0, y0) to
    // (x1, y_end); the upper half tells the sides by the slopes, the lower one by
    // where the edges stand at the first row.
    auto rows_to = [&](int x0, int y0, int x1, int y_end, bool upper) {
        int64_t const s = edge_slope(x1 - x0, y_end - y0);
        int64_t sw = start_at(x0) + s * (l - y0);
        int64_t const sstep = s * sp;
        bool const long_left = upper ? long_slope < s : !(sw < lw);
        for (; l < y_end; l += sp, lw += long_step, sw += sstep) {
            int64_t const left = long_left ? lw : sw, right = long_left ? sw : lw;
            insert_segment(d, int(l), int(left >> 32), int(right >> 32));
        }
    };
    if (l < yb) rows_to(x[0], ya, x[1], yb, true);
    if (l < yc && yc > yb) rows_to(x[1], yb, x[2], yc, false);
}

}  // namespace

void fill_2di_triangle(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* user) {
    scan_triangle<Rows_Of_Y>(a, b, c, user);
}
void fill_2di_sl_triangle(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* user) {
    scan_triangle<Rows_Of_Sum>(a, b, c, user);
}
void fill_2di_sr_triangle(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* user) {
    scan_triangle<Rows_Of_Difference>(a, b, c, user);
}

namespace {

typedef void (*Scan_Converter)(PX_Point const*, PX_Point const*, PX_Point const*, void*);

// Row lists for one fill call: heads on the stack up to 256 rows.
class Row_Lists {
public:
    Row_Lists(int first_row, int spacing, int count) {
        m_marker = Polygon_DCI_Segment_Node{nullptr, INT_MAX, INT_MAX};
        data.first_row = first_row;
        data.row_spacing = spacing;
        data.row_count = count > 0 ? count : 0;
        if (data.row_count > 256) m_heap.resize(data.row_count);
        data.row_heads = data.row_count > 256 ? m_heap.data() : m_local;
        for (int i = 0; i < data.row_count; ++i) data.row_heads[i] = nullptr;
        data.end_marker = &m_marker;
    }
    ~Row_Lists() {
        for (int i = 0; i < data.row_count; ++i) {
            Polygon_DCI_Segment_Node* n = data.row_heads[i];
            while (n && n != &m_marker) {
                Polygon_DCI_Segment_Node* x = n->next;
                delete n;
                n = x;
            }
        }
    }
    Row_Lists(Row_Lists const&) = delete;
    Row_Lists& operator=(Row_Lists const&) = delete;

    // Collects the shape's triangles: the polygon's triangulation (general) or
    // the strip's triangles.
    void collect(int count, PX_DCI_Point const* pts, bool swap_xy, bool general, Scan_Converter conv) {
        if (count < 3) return;
        PX_Point local[64];
        std::vector<PX_Point> heap;
        PX_Point* f = local;
        if (count > 64) {
            heap.resize(count);
            f = heap.data();
        }
        for (int i = 0; i < count; ++i)
            f[i] = swap_xy ? PX_Point{float(pts[i].y), float(pts[i].x), 0} : PX_Point{float(pts[i].x), float(pts[i].y), 0};
        if (count == 3) {
            conv(&f[0], &f[1], &f[2], &data);
        } else if (general) {
            PX_Contour_Set set(count, f, false);
            set.writeable()->force_projection(PX_Vector{0, 0, 1});
            set->triangulate(conv, &data);
        } else {
            for (int i = 0; i + 2 < count; ++i) conv(&f[i], &f[i + 1], &f[i + 2], &data);
        }
    }

    Polygon_DCI_Segment_Data data;

    bool is_end(Polygon_DCI_Segment_Node const* n) const { return n == &m_marker; }

private:
    Polygon_DCI_Segment_Node m_marker;
    Polygon_DCI_Segment_Node* m_local[256];
    std::vector<Polygon_DCI_Segment_Node*> m_heap;
};

inline long long floor_div(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

struct Fill_Context {
    PX_Renderer_Data const* renderer;
    PX_Rendition const* rendition;

    void polyline(int count, PX_DCI_Point const* pts) const {
        if (count > 0) PV_Call_Action<PX_Action::Draw_2DI_Polyline>(*renderer, rendition, count, pts);
    }
    void stroke(int x0, int y0, int x1, int y1) const {
        PX_DCI_Point const p[2] = {{x0, y0, 0}, {x1, y1, 0}};
        polyline(2, p);
    }
};

void bounds(int count, PX_DCI_Point const* pts, bool swap_xy, int& lo, int& hi) {
    lo = INT_MAX;
    hi = INT_MIN;
    for (int i = 0; i < count; ++i) {
        int const v = swap_xy ? pts[i].x : pts[i].y;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

// Rows (vert = false) or columns (vert = true) every spacing.
void lines(Fill_Context const& fc, int count, PX_DCI_Point const* pts, int spacing, bool connect, bool general,
           bool vert) {
    if (count < 1 || spacing <= 0) return;
    int lo, hi;
    bounds(count, pts, vert, lo, hi);
    long long const m = static_cast<long long>(lo) + spacing - 1;
    long long const first = m - (m % spacing);
    if (hi < first) return;
    long long const rows = (hi - first) / spacing + 1;
    if (rows > (1 << 24)) return;
    Row_Lists rl{int(first), spacing, int(rows)};
    rl.collect(count, pts, vert, general, fill_2di_triangle);
    auto point = [vert](int along, int row) { return vert ? PX_DCI_Point{row, along, 0} : PX_DCI_Point{along, row, 0}; };
    std::vector<PX_DCI_Point> chain;
    chain.reserve(64);
    for (int i = 0; i < rl.data.row_count; ++i) {
        int const y = int(first + static_cast<long long>(i) * spacing);
        int const sign = (i & 1) ? -1 : 1;
        for (Polygon_DCI_Segment_Node* n = rl.data.row_heads[i]; n && !rl.is_end(n); n = n->next) {
            int const p0 = sign * n->start, p1 = sign * n->end;
            if (!connect) {
                PX_DCI_Point const s[2] = {point(p0, y), point(p1, y)};
                fc.polyline(2, s);
                continue;
            }
            chain.push_back(point(p0, y));
            chain.push_back(point(p1, y));
            bool hold = false;
            if (rl.is_end(n->next) && i + 1 < rl.data.row_count) {
                Polygon_DCI_Segment_Node const* f = rl.data.row_heads[i + 1];
                if (f && !rl.is_end(f)) {
                    int const a = std::min(p0, p1), b = std::max(p0, p1);
                    int const nsign = -sign;
                    int const q0 = nsign * f->start, q1 = nsign * f->end;
                    int const a2 = std::min(q0, q1), b2 = std::max(q0, q1);
                    hold = a <= b2 && a2 <= b;
                }
            }
            if (!hold) {
                fc.polyline(int(chain.size()), chain.data());
                chain.clear();
            }
        }
    }
    if (!chain.empty()) fc.polyline(int(chain.size()), chain.data());
}

// Diagonal lines of constant x + y (left) or y - x (right) every 2 * spacing.
void slant_lines(Fill_Context const& fc, int count, PX_DCI_Point const* pts, int spacing, bool general, bool left) {
    if (count < 1 || spacing <= 0) return;
    long long smin = LLONG_MAX, smax = LLONG_MIN;
    for (int i = 0; i < count; ++i) {
        long long const s = left ? static_cast<long long>(pts[i].x) + pts[i].y : static_cast<long long>(pts[i].y) - pts[i].x;
        smin = std::min(smin, s);
        smax = std::max(smax, s);
    }
    long long const step = 2LL * spacing;
    long long const first = -floor_div(-smin, step) * step;  // smallest multiple not below smin
    if (smax < first) return;
    long long const rows = (smax - first) / step + 1;
    if (rows > (1 << 24)) return;
    Row_Lists rl{int(first), int(step), int(rows)};
    rl.collect(count, pts, false, general, left ? fill_2di_sl_triangle : fill_2di_sr_triangle);
    for (int i = 0; i < rl.data.row_count; ++i) {
        long long const s = first + i * step;
        int const sign = (i & 1) ? -1 : 1;
        for (Polygon_DCI_Segment_Node* n = rl.data.row_heads[i]; n && !rl.is_end(n); n = n->next) {
            int const x0 = sign * n->start, x1 = sign * n->end;
            if (left)
                fc.stroke(x0, int(s - x0), x1, int(s - x1));
            else
                fc.stroke(x0, int(s + x0), x1, int(s + x1));
        }
    }
}

// Dashes of length dash every period along rows y = offset (mod period).
void dashes(Fill_Context const& fc, int count, PX_DCI_Point const* pts, int period, int dash, int offset, bool general,
            bool vert) {
    if (count < 1 || period <= 0 || dash < 0) return;
    int lo, hi;
    bounds(count, pts, vert, lo, hi);
    long long const first =
        static_cast<long long>(lo) + period - 1 - ((static_cast<long long>(lo) - offset + period - 1) % period);
    if (hi < first) return;
    long long const rows = (hi - first) / period + 1;
    if (rows > (1 << 24)) return;
    Row_Lists rl{int(first), period, int(rows)};
    rl.collect(count, pts, vert, general, fill_2di_triangle);
    auto draw = [&](int y, long long a, long long b) {
        if (vert)
            fc.stroke(y, int(a), y, int(b));
        else
            fc.stroke(int(a), y, int(b), y);
    };
    for (int i = 0; i < rl.data.row_count; ++i) {
        int const y = int(first + static_cast<long long>(i) * period);
        int const sign = (i & 1) ? -1 : 1;
        for (Polygon_DCI_Segment_Node* n = rl.data.row_heads[i]; n && !rl.is_end(n); n = n->next) {
            long long const x0 = std::min(sign * n->start, sign * n->end);
            long long const x1 = std::max(sign * n->start, sign * n->end);
            long long const r = x0 % period;
            if (r < dash) draw(y, x0, std::min(x0 - r + dash, x1));
            long long b = x0 - r + period;
            for (; b + dash < x1; b += period) draw(y, b, b + dash);
            if (b < x1) draw(y, b, x1);
        }
    }
}

// The named row walks of the fill patterns.
void horiz_lines(Fill_Context const& fc, int count, PX_DCI_Point const* pts, int spacing, bool connect, bool general) {
    lines(fc, count, pts, spacing, connect, general, false);
}
void vert_lines(Fill_Context const& fc, int count, PX_DCI_Point const* pts, int spacing, bool connect, bool general) {
    lines(fc, count, pts, spacing, connect, general, true);
}
void slant_left_lines(Fill_Context const& fc, int count, PX_DCI_Point const* pts, int spacing, bool general) {
    slant_lines(fc, count, pts, spacing, general, true);
}
void slant_right_lines(Fill_Context const& fc, int count, PX_DCI_Point const* pts, int spacing, bool general) {
    slant_lines(fc, count, pts, spacing, general, false);
}
void horiz_dashes(Fill_Context const& fc, int count, PX_DCI_Point const* pts, int period, int dash, int offset,
                  bool general) {
    dashes(fc, count, pts, period, dash, offset, general, false);
}
void vert_dashes(Fill_Context const& fc, int count, PX_DCI_Point const* pts, int period, int dash, int offset,
                 bool general) {
    dashes(fc, count, pts, period, dash, offset, general, true);
}

// ---- solid fills -----------------------------------------------------------------

struct FPoint {
    float x, y, z;
};

inline PX_DCI_Point round_point(FPoint const& p) { return PX_DCI_Point{round_float(p.x), round_float(p.y), round_float(p.z)}; }

inline float edge_length(int dx, int dy) { return float(std::sqrt(double(dx) * dx + double(dy) * dy)); }

// Maximum stroke levels of one shape: beyond it a shape is far larger than any
// device and the strokes would not be told apart anyway.
constexpr double max_levels = 1 << 22;

void solid_fill_triangle(Fill_Context const& fc, PX_DCI_Point const& q0, PX_DCI_Point const& q1, PX_DCI_Point const& q2,
                         int pen) {
    PX_DCI_Point const p[3] = {q0, q1, q2};
    int const e[3][2] = {{q1.x - q0.x, q1.y - q0.y}, {q2.x - q1.x, q2.y - q1.y}, {q0.x - q2.x, q0.y - q2.y}};
    if ((e[0][0] == 0 && e[0][1] == 0) || (e[2][0] == 0 && e[2][1] == 0)) return;
    long long const t = static_cast<long long>(e[0][1]) * e[2][0] - static_cast<long long>(e[0][0]) * e[2][1];
    if (t == 0 || pen <= 0) return;
    float const len[3] = {edge_length(e[0][0], e[0][1]), edge_length(e[1][0], e[1][1]), edge_length(e[2][0], e[2][1])};
    int k = len[0] > len[1] ? 0 : 1;
    if (len[2] > len[k]) k = 2;
    float nx, ny;
    if (t >= 0) {
        nx = -float(e[k][1]) / len[k];
        ny = float(e[k][0]) / len[k];
    } else {
        nx = float(e[k][1]) / len[k];
        ny = -float(e[k][0]) / len[k];
    }
    int const k1 = (k + 1) % 3;
    float const h = float(e[k1][0]) * nx + float(e[k1][1]) * ny;
    double const levels = std::ceil(double(h) / pen);
    if (!(levels >= 2) || levels > max_levels) return;
    int const E = int(levels);
    PX_DCI_Point const& base_a = p[k1];
    PX_DCI_Point const& base_b = p[k];
    PX_DCI_Point const& apex = p[(k + 2) % 3];
    float const inv = 1.0f / float(E);
    FPoint const da{float(apex.x - base_a.x) * inv, float(apex.y - base_a.y) * inv, float(apex.z - base_a.z) * inv};
    FPoint const db{float(apex.x - base_b.x) * inv, float(apex.y - base_b.y) * inv, float(apex.z - base_b.z) * inv};
    std::vector<PX_DCI_Point> side_a(E), side_b(E);
    FPoint a{float(base_a.x), float(base_a.y), float(base_a.z)}, b{float(base_b.x), float(base_b.y), float(base_b.z)};
    for (int j = 1; j < E; ++j) {
        a = FPoint{a.x + da.x, a.y + da.y, a.z + da.z};
        b = FPoint{b.x + db.x, b.y + db.y, b.z + db.z};
        side_a[j] = round_point(a);
        side_b[j] = round_point(b);
    }
    std::vector<PX_DCI_Point> poly;
    poly.reserve(2 * (E - 1));
    int j = 1;
    if ((E - 1) & 1) {
        poly.push_back(side_b[1]);
        poly.push_back(side_a[1]);
        j = 2;
    }
    for (; j + 1 < E; j += 2) {
        poly.push_back(side_a[j]);
        poly.push_back(side_b[j]);
        poly.push_back(side_b[j + 1]);
        poly.push_back(side_a[j + 1]);
    }
    fc.polyline(int(poly.size()), poly.data());
}

inline long long cross(int ax, int ay, int bx, int by) {
    return static_cast<long long>(ax) * by - static_cast<long long>(ay) * bx;
}

void solid_fill_quadrilateral(Fill_Context const& fc, PX_DCI_Point const* p, int pen) {
    int e[4][2];
    for (int i = 0; i < 4; ++i) {
        e[i][0] = p[(i + 1) % 4].x - p[i].x;
        e[i][1] = p[(i + 1) % 4].y - p[i].y;
    }
    auto zero = [&](int i) { return e[i][0] == 0 && e[i][1] == 0; };
    auto cr = [&](int i, int j) { return cross(e[i][0], e[i][1], e[j][0], e[j][1]); };
    if (zero(0)) return solid_fill_triangle(fc, p[1], p[2], p[3], pen);
    if (zero(3)) return solid_fill_triangle(fc, p[0], p[1], p[2], pen);
    if (cr(3, 0) == 0) return solid_fill_triangle(fc, p[1], p[2], p[3], pen);
    if (cr(1, 2) == 0) return solid_fill_triangle(fc, p[0], p[1], p[3], pen);
    long long const c[4] = {cr(3, 0), cr(0, 1), cr(1, 2), cr(2, 3)};
    bool const convex = (c[0] >= 0 && c[1] >= 0 && c[2] >= 0 && c[3] >= 0) ||
                        (c[0] < 0 && c[1] <= 0 && c[2] <= 0 && c[3] <= 0);
    if (!convex) {
        solid_fill_triangle(fc, p[0], p[1], p[3], pen);
        solid_fill_triangle(fc, p[1], p[3], p[2], pen);
        return;
    }
    if (pen <= 0) return;
    float len[4];
    for (int i = 0; i < 4; ++i) len[i] = edge_length(e[i][0], e[i][1]);
    int k = len[0] > len[1] ? 0 : 1;
    if (len[2] > len[k]) k = 2;
    if (len[3] > len[k]) k = 3;
    float nx, ny;
    if (c[0] >= 0) {
        nx = -float(e[k][1]) / len[k];
        ny = float(e[k][0]) / len[k];
    } else {
        nx = float(e[k][1]) / len[k];
        ny = -float(e[k][0]) / len[k];
    }
    int const k1 = (k + 1) % 4, k2 = (k + 2) % 4, k3 = (k + 3) % 4;
    float const ha = float(e[k1][0]) * nx + float(e[k1][1]) * ny;
    float const hb = -(float(e[k3][0]) * nx + float(e[k3][1]) * ny);
    if (ha < 0 || hb < 0) return;
    PX_DCI_Point l0, l1, h0, h1;
    if (ha > hb) {
        l0 = p[k];
        l1 = p[k3];
        h0 = p[k1];
        h1 = p[k2];
    } else {
        l0 = p[k1];
        l1 = p[k2];
        h0 = p[k];
        h1 = p[k3];
    }
    float const hmax = std::max(ha, hb), hmin = std::min(ha, hb);
    double const levels = std::ceil(double(hmax) / pen);
    if (!(levels >= 2) || levels > max_levels) return;
    int const E = int(levels);
    float const step = hmax / float(E);
    int const F = int(std::ceil(double(hmin) / double(step)));
    int const J = std::min(E, F) - 1;
    auto lerp = [](PX_DCI_Point const& a, PX_DCI_Point const& b, float t) {
        return round_point(FPoint{float(a.x) + t * float(b.x - a.x), float(a.y) + t * float(b.y - a.y),
                                  float(a.z) + t * float(b.z - a.z)});
    };
    auto H = [&](int j) { return lerp(h0, h1, float(j) * (step / hmax)); };
    auto L = [&](int j) { return lerp(l0, l1, float(j) * (step / hmin)); };
    auto T = [&](int j) { return lerp(l1, h1, (float(j) - hmin / step) * (step / (hmax - hmin))); };
    std::vector<PX_DCI_Point> poly;
    poly.reserve(2 * (E - 1));
    int j = 1;
    if (J >= 1) {
        if (J & 1) {
            poly.push_back(H(1));
            poly.push_back(L(1));
            j = 2;
        }
        for (; j + 1 <= J; j += 2) {
            poly.push_back(L(j));
            poly.push_back(H(j));
            poly.push_back(H(j + 1));
            poly.push_back(L(j + 1));
        }
    }
    j = std::max(J, 0) + 1;
    for (; j + 1 <= E - 1; j += 2) {
        poly.push_back(T(j));
        poly.push_back(H(j));
        poly.push_back(H(j + 1));
        poly.push_back(T(j + 1));
    }
    if (j == E - 1) {
        poly.push_back(T(j));
        poly.push_back(H(j));
    }
    fc.polyline(int(poly.size()), poly.data());
}

// The working rendition: plain lines of weight 0; the caller's rendition is kept.
PX_Rendition working_rendition(PX_Rendition const* rendition) {
    PX_Rendition w(*rendition);
    w.set_line_pattern(0, false);
    if (w.line().line_weight != 0) w.writeable_line(false)->line_weight = 0;
    return w;
}

// Hatch patterns 65 to 72 (shared by polygons and strips).
void hatch(Fill_Context const& fc, PX_Face_Pattern pattern, int count, PX_DCI_Point const* pts, int pen, int factor,
           bool general) {
    int const period = factor * pen;
    switch (pattern) {
        case 65:
        case 71: {
            int const dash = (pattern == 65) ? pen * ((factor + 2) / 3) : pen;
            horiz_dashes(fc, count, pts, period, dash, 0, general);
            horiz_dashes(fc, count, pts, period, dash, dash, general);
            vert_dashes(fc, count, pts, period, dash, 0, general);
            vert_dashes(fc, count, pts, period, dash, dash, general);
            break;
        }
        case 66:
            horiz_lines(fc, count, pts, period, false, general);
            vert_lines(fc, count, pts, period, false, general);
            break;
        case 67:
            slant_left_lines(fc, count, pts, period, general);
            slant_right_lines(fc, count, pts, period, general);
            break;
        case 68: horiz_lines(fc, count, pts, period, false, general); break;
        case 69: slant_left_lines(fc, count, pts, period, general); break;
        case 70: slant_right_lines(fc, count, pts, period, general); break;
        case 72: vert_lines(fc, count, pts, period, false, general); break;
        default: break;
    }
}

void outline(Fill_Context const& fc, int count, PX_DCI_Point const* pts) {
    std::vector<PX_DCI_Point> closed(pts, pts + count);
    closed.push_back(pts[0]);
    fc.polyline(count + 1, closed.data());
}

// Solid fill with outline (pattern 64) or hatch (65 to 72) of a polygon or of a
// triangle strip.
void fill_shape(Fill_Context const& fc, PX_Face_Pattern pattern, int count, PX_DCI_Point const* points, int pen_width,
                int spacing_factor, bool horizontal, bool polygon) {
    if (pattern == 64) {
        if (count == 3)
            solid_fill_triangle(fc, points[0], points[1], points[2], pen_width);
        else if (polygon && count == 4)
            solid_fill_quadrilateral(fc, points, pen_width);
        else if (count > 3 && horizontal)
            horiz_lines(fc, count, points, pen_width, true, polygon);
        else if (count > 3)
            vert_lines(fc, count, points, pen_width, true, polygon);
        outline(fc, count, points);
        return;
    }
    if (pattern >= 65 && pattern <= 72 && pen_width > 0 && spacing_factor > 0)
        hatch(fc, pattern, count, points, pen_width, spacing_factor, polygon);
}

// Device points rounded to integer ones (on the stack up to 64 of them).
struct Rounded_Points {
    PX_DCI_Point local[64];
    std::vector<PX_DCI_Point> heap;
    PX_DCI_Point* data = local;

    Rounded_Points(int count, PX_Point const* points) {
        if (count > 64) {
            heap.resize(count);
            data = heap.data();
        }
        for (int i = 0; i < count; ++i)
            data[i] = PX_DCI_Point{round_float(points[i].x), round_float(points[i].y), round_float(points[i].z)};
    }
    Rounded_Points(Rounded_Points const&) = delete;
    Rounded_Points& operator=(Rounded_Points const&) = delete;
};

}  // namespace

void PV_Fill_2DI_Polygon(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                         PX_DCI_Point const* points, int pen_width, int spacing_factor, bool horizontal, bool shrink) {
    if (count < 1 || !renderer || !rendition) return;
    PX_Rendition const work = working_rendition(rendition);
    Fill_Context const fc{renderer, &work};
    std::vector<PX_DCI_Point> shrunk;
    int const half = pen_width >> 1;
    if (shrink && half >= 1) {
        std::vector<PX_Point> f(count);
        for (int i = 0; i < count; ++i) f[i] = PX_Point{float(points[i].x), float(points[i].y), float(points[i].z)};
        PV_Shrink_DC_Polygon(count, f.data(), half);
        shrunk.resize(count + 1);
        for (int i = 0; i < count; ++i) shrunk[i] = PX_DCI_Point{round_float(f[i].x), round_float(f[i].y), round_float(f[i].z)};
        points = shrunk.data();
    }
    fill_shape(fc, rendition->face_pattern(), count, points, pen_width, spacing_factor, horizontal, true);
}

void PV_Fill_2D_Polygon(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                        PX_Point const* points, int pen_width, int spacing_factor, bool horizontal, bool shrink) {
    if (count < 1) return;
    std::vector<PX_Point> shrunk;
    int const half = pen_width >> 1;
    if (shrink && half >= 1) {
        shrunk.assign(points, points + count);
        PV_Shrink_DC_Polygon(count, shrunk.data(), half);
        points = shrunk.data();
    }
    Rounded_Points const ip(count, points);
    PV_Fill_2DI_Polygon(renderer, rendition, count, ip.data, pen_width, spacing_factor, horizontal, false);
}

void PV_Fill_2DI_Polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                              PX_DCI_Point const* points, int pen_width, int spacing_factor, bool horizontal) {
    if (count < 1 || !renderer || !rendition) return;
    PX_Rendition const work = working_rendition(rendition);
    Fill_Context const fc{renderer, &work};
    fill_shape(fc, rendition->face_pattern(), count, points, pen_width, spacing_factor, horizontal, false);
}

void PV_Fill_2D_Polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                             PX_Point const* points, int pen_width, int spacing_factor, bool horizontal) {
    if (count < 1) return;
    Rounded_Points const ip(count, points);
    PV_Fill_2DI_Polytriangle(renderer, rendition, count, ip.data, pen_width, spacing_factor, horizontal);
}
