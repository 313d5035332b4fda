// Polygon ranking (convex, concave, complex) and inward shrinking of device polygons.
#include <cmath>

#include "pexal/PV_Geometry.h"

namespace {

inline int sgn(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

template <class T>
struct V3 {
    T x, y, z;
    bool zero() const { return x == 0 && y == 0 && z == 0; }
};

// get(i) returns point i of the polygon (0 <= i < n).
template <class T, class Get>
int rank_impl(int n, Get get) {
    if (n == 3) return 0;
    if (n < 3) return 0;
    auto diff = [&](int to, int from) {
        auto a = get(to), b = get(from);
        return V3<T>{T(a.x - b.x), T(a.y - b.y), T(a.z - b.z)};
    };
    // reference edge: into the last point, then n-1 -> 0, 0 -> 1, ...
    int remaining = n;  // edges still to be looked at
    int to = n - 1, from = n - 2;
    V3<T> q = diff(to, from);
    --remaining;
    while (q.zero()) {
        if (remaining <= 1) return 0;
        from = to;
        to = (to + 1) % n;
        q = diff(to, from);
        --remaining;
    }
    int sx = sgn(q.x), sy = sgn(q.y), sz = sgn(q.z);
    V3<T> const q0 = q;  // the first reference edge closes the loop below
    V3<T> turn{0, 0, 0};
    int changes = 0;
    bool concave = false;
    // Looks at edge d after the reference; returns false when the rank is complex.
    auto step = [&](V3<T> const& d) {
        if (d.zero()) return true;
        int const dx = d.x != 0 ? sgn(d.x) : sx;
        int const dy = d.y != 0 ? sgn(d.y) : sy;
        int const dz = d.z != 0 ? sgn(d.z) : sz;
        changes += (dx != sx) + (dy != sy) + (dz != sz);
        if (changes >= 7) return false;
        V3<T> c{q.y * d.z - q.z * d.y, q.z * d.x - q.x * d.z, q.x * d.y - q.y * d.x};
        if (!c.zero()) {
            if ((c.x * turn.x + c.y * turn.y) + c.z * turn.z < 0) concave = true;
            q = d;
            sx = dx;
            sy = dy;
            sz = dz;
            turn = c;
        } else if ((d.x * q.x + d.y * q.y) + d.z * q.z <= 0) {
            // the boundary doubles back on itself: not convex
            concave = true;
            q = d;
        }
        return true;
    };
    for (; remaining > 0; --remaining) {
        from = to;
        to = (to + 1) % n;
        if (!step(diff(to, from))) return 2;
    }
    // the turn into the first reference edge closes the polygon
    if (!step(q0)) return 2;
    return concave ? 1 : 0;
}

}  // namespace

int PV_Rank_Polygon(int count, PX_Point const* points) {
    return rank_impl<float>(count, [points](int i) -> PX_Point const& { return points[i]; });
}

int PV_Rank_Polygon(int count, PX_Point_D const* points) {
    return rank_impl<double>(count, [points](int i) -> PX_Point_D const& { return points[i]; });
}

int PV_Rank_Polygon(PX_Point const* points, int const* face, int const* face_end) {
    long n = face[0];
    if (n < 0) n = -n;  // in long: a length of INT_MIN has no int negation
    // never read past the face list's end
    long const avail = static_cast<long>(face_end - face) - 1;
    if (n > avail) n = avail > 0 ? avail : 0;
    return rank_impl<float>(static_cast<int>(n), [points, face](int i) -> PX_Point const& { return points[face[1 + i]]; });
}

// ---------------------------------------------------------------------------

namespace {

constexpr double shrink_eps = 1e-8;

inline float dist(PX_Point const& a, PX_Point const& b) {
    float const dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

struct Offset {
    float ex, ey;  // edge vector
    float ox, oy;  // offset vector
};

inline Offset edge_offset(PX_Point const& a, PX_Point const& b, float o) {
    Offset r;
    r.ex = b.x - a.x;
    r.ey = b.y - a.y;
    float const len = std::sqrt(r.ex * r.ex + r.ey * r.ey);
    r.ox = (o / len) * r.ey;
    r.oy = (o / len) * -r.ex;
    return r;
}

inline void new_position(PX_Point const& p, Offset const& in, Offset const& out, float& nx, float& ny) {
    float const d = in.ex * out.ey - in.ey * out.ex;
    if (std::fabs(double(d)) < shrink_eps) {
        nx = p.x + out.ox;
        ny = p.y + out.oy;
        return;
    }
    float const dox = out.ox - in.ox, doy = out.oy - in.oy;
    float t = (dox * in.ey - doy * in.ex) / d;
    if (t < -1.0f) t = -1.0f;
    if (t > 1.0f) t = 1.0f;
    nx = p.x + out.ox + t * out.ex;
    ny = p.y + out.oy + t * out.ey;
}

}  // namespace

void PV_Shrink_DC_Polygon(int count, PX_Point* p, int amount) {
    if (amount == 0 || count < 3) return;
    // orientation at the top vertex
    int b = 0;
    for (int i = 1; i < count; ++i)
        if (p[i].y > p[b].y || (p[i].y == p[b].y && p[i].x > p[b].x)) b = i;
    int prev = b;
    do {
        prev = (prev == 0) ? count - 1 : prev - 1;
    } while (prev != b && double(dist(p[prev], p[b])) < shrink_eps);
    if (prev == b) return;
    int next = b;
    do {
        next = (next + 1 == count) ? 0 : next + 1;
    } while (next != b && double(dist(p[next], p[b])) < shrink_eps);
    float const d1x = p[prev].x - p[b].x, d1y = p[prev].y - p[b].y;
    float const d2x = p[next].x - p[b].x, d2y = p[next].y - p[b].y;
    float const k = d1y * d2x - d1x * d2y;
    if (std::fabs(double(k)) < shrink_eps) return;
    float const o = (k < 0) ? float(amount) : -float(amount);

    int m = count;
    while (double(dist(p[0], p[m - 1])) < shrink_eps) {
        --m;
        if (m <= 2) return;
    }
    // New positions are computed from the original points and written afterwards.
    struct NewPos {
        int index;
        float x, y, z;
    };
    NewPos local[64];
    NewPos* pos = count <= 64 ? local : new NewPos[count];
    int npos = 0;

    Offset const closing = edge_offset(p[m - 1], p[0], o);
    Offset incoming = closing;
    int j = 0;
    while (j < m - 1) {
        int nxt = j + 1;
        while (nxt < m && double(dist(p[nxt], p[j])) < shrink_eps) ++nxt;
        if (nxt >= m) break;  // the rest coincides with j: handled as the last vertex
        Offset const out = edge_offset(p[j], p[nxt], o);
        float nx, ny;
        new_position(p[j], incoming, out, nx, ny);
        for (int i = j; i < nxt; ++i) pos[npos++] = NewPos{i, nx, ny, p[j].z};
        incoming = out;
        j = nxt;
    }
    // the last worked vertex and any points coinciding with it
    {
        float nx, ny;
        new_position(p[j], incoming, closing, nx, ny);
        for (int i = j; i < count; ++i) pos[npos++] = NewPos{i, nx, ny, p[j].z};
    }
    for (int i = 0; i < npos; ++i) {
        PX_Point& q = p[pos[i].index];
        q.x = pos[i].x;
        q.y = pos[i].y;
        q.z = pos[i].z;
    }
    if (pos != local) delete[] pos;
}
