// Contour-set bodies and handles: construction, copying, array ownership, the
// projection plane, point containment and the clean-up of contour arrays.
#include <cmath>
#include <cstring>
#include <vector>

#include "contour_internal.h"
#include "pexal/PX_Contour_Set.h"

// ---------------------------------------------------------------------------
// Processing state

PX_Contour_Processing_Info::~PX_Contour_Processing_Info() = default;

// The plane is chosen by the magnitudes of the normal's components, so that a
// normal and its opposite project alike.
void PX_Contour_Processing_Info::force_projection(PX_Vector const& normal) {
    float const nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
    axis_u = 0;
    axis_v = 1;
    if (nx > ny && nx > nz) {
        axis_u = 1;
        axis_v = 2;
    } else if (nx <= ny && ny > nz) {
        axis_u = 0;
        axis_v = 2;
    }
}

void PX_Contour_Processing_Info::set_axes_from_magnitudes(double nx, double ny, double nz) {
    axis_u = 0;
    axis_v = 1;
    if (ny < nx) {
        if (nx > nz) {
            axis_u = 1;
            axis_v = 2;
        }
    } else if (ny > nz) {
        axis_u = 0;
        axis_v = 2;
    }
}

template <class P>
Processing_Info_T<P>::~Processing_Info_T() {
    end_run();
    delete[] polygon_points;
    delete[] polygon_sources;
}

template <class P>
void Processing_Info_T<P>::determine_projection(int n, P const* p) {
    T const eps = Contour_Traits<P>::eps;
    T nx = 0, ny = 0, nz = 0;
    for (int i = 0; i < n; ++i) {
        P const& a = p[i];
        P const& b = p[(i + 1 < n) ? i + 1 : 0];
        nx += (b.z - a.z) * (b.y + a.y);
        ny += (b.x - a.x) * (b.z + a.z);
        nz += (b.y - a.y) * (a.x + b.x);
    }
    nx = std::fabs(nx);
    ny = std::fabs(ny);
    nz = std::fabs(nz);
    // Magnitudes compared as "below eps"; a NaN is not below, so it is kept.
    if (nx < eps && ny < eps && nz < eps && n > 0) {
        P const& l = p[n - 1];
        for (int i = 0; i + 1 < n; ++i) {
            T const ax = p[i].x - l.x, ay = p[i].y - l.y, az = p[i].z - l.z;
            T const bx = p[i + 1].x - p[i].x, by = p[i + 1].y - p[i].y, bz = p[i + 1].z - p[i].z;
            T const cx = std::fabs(ay * bz - az * by);
            T const cy = std::fabs(az * bx - ax * bz);
            T const cz = std::fabs(ax * by - ay * bx);
            if (cx > eps) {
                nx = cx;
                break;
            }
            if (cy > eps) {
                ny = cy;
                break;
            }
            if (cz > eps) {
                nz = cz;
                break;
            }
            if (i + 2 == n) {
                nx = cx;
                ny = cy;
                nz = cz;
            }
        }
    }
    set_axes_from_magnitudes(nx, ny, nz);
}

template <class P>
void Processing_Info_T<P>::check_buffer() {
    if (polygon_last < polygon_capacity) return;
    int32_t const cap = polygon_capacity + 1024;
    P* np = new P[cap];
    int32_t* ns = new int32_t[cap];
    if (polygon_capacity > 0) {
        std::memcpy(np, polygon_points, sizeof(P) * polygon_capacity);
        std::memcpy(ns, polygon_sources, sizeof(int32_t) * polygon_capacity);
    }
    delete[] polygon_points;
    delete[] polygon_sources;
    polygon_points = np;
    polygon_sources = ns;
    polygon_capacity = cap;
}

template <class P>
void Processing_Info_T<P>::record_polygon_point(Vertex const& vertex) {
    P const& p = *vertex.point;
    if (polygon_last >= 0 && same_point(p, polygon_points[polygon_last])) return;
    if (polygon_last >= 1 && same_point(p, polygon_points[polygon_last - 1])) {
        --polygon_last;
        return;
    }
    ++polygon_last;
    check_buffer();
    polygon_points[polygon_last] = p;
    polygon_sources[polygon_last] = vertex.source;
    polygon_recorded = true;
}

template <class P>
void Processing_Info_T<P>::end_run() {
    while (created_blocks) {
        Plateau* n = created_blocks->next;
        delete created_blocks;
        created_blocks = n;
    }
    while (plateaus) {
        Plateau* n = plateaus->next;
        delete plateaus;
        plateaus = n;
    }
    while (edges) {
        Edge* n = edges->next;
        delete edges;
        edges = n;
    }
    top_index.clear();
    order_root = nullptr;
}

template <class P>
typename Processing_Info_T<P>::Plateau* Processing_Info_T<P>::new_created_point(P const& point) {
    Plateau* b = new Plateau();
    b->type = 5;
    b->own_point = point;
    b->own_vertex.point = &b->own_point;
    b->own_vertex.source = --created_count;
    b->first.end = b->own_vertex;
    b->second.end = b->own_vertex;
    b->next = created_blocks;
    created_blocks = b;
    return b;
}

template class Processing_Info_T<PX_Point>;
template class Processing_Info_T<PX_Point_D>;

// ---------------------------------------------------------------------------
// Bodies

PX_Contour_Set_Data::PX_Contour_Set_Data(PX_Contour_Set_Data const& other)
    : PX_Counted(other),
      contour_count(other.contour_count),
      inline_length(other.inline_length),
      contour_lengths(other.contour_lengths),
      points(other.points),
      points_d(other.points_d),
      fill_rule(other.fill_rule),  // a copy fills the same area
      point_count(other.point_count),
      owns_arrays(false) {
    if (other.contour_lengths == &other.inline_length) contour_lengths = &inline_length;
}

PX_Contour_Set_Data* PX_Contour_Set_Data::copy() const {
    auto* c = new PX_Contour_Set_Data(*this);
    if (owns_arrays) {
        try {
            c->force_allocation();
        } catch (...) {
            delete c;
            throw;
        }
    }
    return c;
}

PX_Contour_Set_Data::~PX_Contour_Set_Data() {
    delete processing_info;
    if (owns_arrays) {
        if (contour_lengths != &inline_length) delete[] contour_lengths;
        delete[] points;
        delete[] points_d;
    }
}

void PX_Contour_Set_Data::force_allocation() {
    if (owns_arrays) return;
    int32_t* lengths = nullptr;
    PX_Point* p = nullptr;
    PX_Point_D* pd = nullptr;
    try {
        if (contour_lengths == &inline_length) {
            lengths = &inline_length;  // a one-contour set keeps its length inline
        } else if (contour_count > 0) {
            lengths = new int32_t[contour_count];
            std::memcpy(lengths, contour_lengths, sizeof(int32_t) * contour_count);
        }
        if (points && point_count > 0) {
            p = new PX_Point[point_count];
            std::memcpy(p, points, sizeof(PX_Point) * point_count);
        } else if (points_d && point_count > 0) {
            pd = new PX_Point_D[point_count];
            std::memcpy(pd, points_d, sizeof(PX_Point_D) * point_count);
        }
    } catch (...) {
        if (lengths != &inline_length) delete[] lengths;
        delete[] p;
        throw;
    }
    contour_lengths = lengths;
    if (points) points = p;
    if (points_d) points_d = pd;
    if (p) points_d = nullptr;
    if (pd) points = nullptr;
    owns_arrays = true;
}

PX_Contour_Processing_Info* PX_Contour_Set_Data::processing() const {
    auto* self = const_cast<PX_Contour_Set_Data*>(this);
    if (!self->processing_info) {
        if (points)
            self->processing_info = new PX_Contour_Processing_Info_S();
        else
            self->processing_info = new PX_Contour_Processing_Info_D();
    }
    return self->processing_info;
}

void PX_Contour_Set_Data::force_projection(PX_Vector const& normal) { processing()->force_projection(normal); }

// ---------------------------------------------------------------------------
// Handles

namespace {

template <class P>
PX_Contour_Set_Data* build_body(int contours, int const* lengths, P const* pts, bool copy, bool one) {
    auto* b = new PX_Contour_Set_Data();
    PX_Pointer<PX_Contour_Set_Data> hold(b);  // destroys the body if the copy fails
    if (one) {
        b->contour_count = contours > 0 ? 1 : 0;
        b->inline_length = contours;
        b->contour_lengths = &b->inline_length;
        b->point_count = contours > 0 ? contours : 0;
    } else {
        b->contour_count = contours;
        b->contour_lengths = const_cast<int32_t*>(lengths);
        int total = 0;
        for (int i = 0; i < contours; ++i) total += lengths[i];
        b->point_count = total;
    }
    if constexpr (sizeof(P) == sizeof(PX_Point))
        b->points = const_cast<PX_Point*>(reinterpret_cast<PX_Point const*>(pts));
    else
        b->points_d = const_cast<PX_Point_D*>(reinterpret_cast<PX_Point_D const*>(pts));
    if (copy) b->force_allocation();
    b->add_reference();
    hold.release();
    return b;
}

}  // namespace

PX_Contour_Set::PX_Contour_Set(int count, PX_Point const* pts, bool copy) {
    PX_Contour_Set_Data* b = build_body<PX_Point>(count, nullptr, pts, copy, true);
    m_body = b;
    b->release_reference();
}
PX_Contour_Set::PX_Contour_Set(int count, PX_Point_D const* pts, bool copy) {
    PX_Contour_Set_Data* b = build_body<PX_Point_D>(count, nullptr, pts, copy, true);
    m_body = b;
    b->release_reference();
}
PX_Contour_Set::PX_Contour_Set(int contours, int const* lengths, PX_Point const* pts, bool copy) {
    PX_Contour_Set_Data* b = build_body<PX_Point>(contours, lengths, pts, copy, false);
    m_body = b;
    b->release_reference();
}
PX_Contour_Set::PX_Contour_Set(int contours, int const* lengths, PX_Point_D const* pts, bool copy) {
    PX_Contour_Set_Data* b = build_body<PX_Point_D>(contours, lengths, pts, copy, false);
    m_body = b;
    b->release_reference();
}

PX_Contour_Set PX_Contour_Set::area_intersection(PX_Contour_Set const& other) const {
    PX_Contour_Operation op{0};
    PX_Contour_Set result;
    if (PX_Contour_Set_Data* r = m_body->process(op, other.m_body.get())) result.m_body = r;
    return result;
}

// ---------------------------------------------------------------------------
// Point containment: horizontal ray in the x-y plane.

namespace {

template <class P>
bool inside_impl(PX_Contour_Set_Data const& s, P const* pts, P const& q) {
    typedef typename Contour_Traits<P>::T T;
    T const px = q.x, py = q.y;
    int c = 0;
    bool const even_odd = s.fill_rule == 0;
    int base = 0;
    for (int k = 0; k < s.contour_count; ++k) {
        int const n = s.contour_lengths[k];
        if (n <= 0) continue;
        P const* cp = pts + base;
        base += n;
        for (int i = 0; i < n; ++i) {
            P const& a = cp[(i == 0) ? n - 1 : i - 1];
            P const& b = cp[i];
            int dir = 0;
            if ((b.y - py) * (a.y - py) < 0) {
                T const xi = (py - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
                if (px > xi) dir = (b.y > a.y) ? 1 : -1;
            } else if (a.y != py && b.y == py && px > b.x) {
                // walk forward to the first point off the line
                int j = i;
                T ny = py;
                for (int steps = 0; steps < n; ++steps) {
                    j = (j + 1 == n) ? 0 : j + 1;
                    if (cp[j].y != py) {
                        ny = cp[j].y;
                        break;
                    }
                }
                if (a.y < py && py < ny)
                    dir = 1;
                else if (a.y > py && py > ny)
                    dir = -1;
            }
            if (dir != 0) c = even_odd ? 1 - c : c + dir;
        }
    }
    return c != 0;
}

}  // namespace

bool PX_Contour_Set_Data::point_inside(PX_Point const& p) const {
    if (points) return inside_impl<PX_Point>(*this, points, p);
    if (points_d) return inside_impl<PX_Point_D>(*this, points_d, PX_Point_D{p.x, p.y, p.z});
    return false;
}

bool PX_Contour_Set_Data::point_inside(PX_Point_D const& p) const {
    if (points_d) return inside_impl<PX_Point_D>(*this, points_d, p);
    if (points)
        return inside_impl<PX_Point>(*this, points, PX_Point{float(p.x), float(p.y), float(p.z)});
    return false;
}

// ---------------------------------------------------------------------------
// Clean-up of contour arrays

namespace {

template <class P>
bool degenerate_segment_pairs_collapsed(P* p, int count) {
    if (count < 2) return false;
    bool changed = false;
    for (int k = 1; k <= count - 2; ++k) {
        if (same_point(p[k - 1], p[k + 1])) {
            p[k] = p[k - 1];
            changed = true;
        }
    }
    if (same_point(p[1], p[count - 1])) {
        p[0] = p[1];
        changed = true;
    }
    if (same_point(p[0], p[count - 2])) {
        p[count - 1] = p[0];
        changed = true;
    }
    return changed;
}

template <class P>
int dedupe(P* p, int n) {
    if (n <= 0) return 0;
    int k = 1;
    for (int i = 1; i < n; ++i)
        if (!same_point(p[i], p[k - 1])) p[k++] = p[i];
    if (k > 0 && same_point(p[k - 1], p[0])) --k;
    return k;
}

}  // namespace

template <class P>
void cs_cleanup(int count, int* lengths, P* points) {
    if (count <= 0) return;
    int local[8];
    std::vector<int> heap;
    int* fresh = local;
    if (count > 8) {
        heap.resize(count);
        fresh = heap.data();
    }
    int start = 0;
    for (int c = 0; c < count; ++c) {
        int const n = lengths[c];
        P* cp = points + start;
        int len = dedupe(cp, n);
        while (len > 0 && degenerate_segment_pairs_collapsed(cp, len)) len = dedupe(cp, len);
        fresh[c] = len;
        start += n > 0 ? n : 0;
    }
    int src = 0, dst = 0;
    for (int c = 0; c < count; ++c) {
        int const n = lengths[c];
        if (dst != src)
            for (int i = 0; i < fresh[c]; ++i) points[dst + i] = points[src + i];
        dst += fresh[c];
        src += n > 0 ? n : 0;
        lengths[c] = fresh[c];
    }
}

template void cs_cleanup<PX_Point>(int, int*, PX_Point*);
template void cs_cleanup<PX_Point_D>(int, int*, PX_Point_D*);

void cleanup_contour_set(int count, int* lengths, PX_Point* points) { cs_cleanup(count, lengths, points); }
void cleanup_contour_set(int count, int* lengths, PX_Point_D* points) { cs_cleanup(count, lengths, points); }
