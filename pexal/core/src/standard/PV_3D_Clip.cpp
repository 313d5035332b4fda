// Outcodes of points against a rectangle and the cutting of 2D triangles.

#include "pexal/PV_Clip.h"

#include "PV_2D_Support.h"

#include <algorithm>
#include <cmath>

namespace {

template <class P, class T>
int clip_points(PX_Int_Rectangle const& r, int count, P const* points, short* codes)
{
    if (count <= 0)
        return 0;
    T const left = static_cast<T>(r.left), right = static_cast<T>(r.right);
    T const bottom = static_cast<T>(r.bottom), top = static_cast<T>(r.top);
    int inside = 0;
    short all = static_cast<short>(0xF);
    for (int i = 0; i < count; ++i) {
        short c = 0;
        T const x = static_cast<T>(points[i].x), y = static_cast<T>(points[i].y);
        // A NaN coordinate compares false with every edge: code it outside on
        // every side, so it never counts as inside and never narrows the AND.
        if (x != x || y != y)
            c = PV_Clip_Left | PV_Clip_Right | PV_Clip_Bottom | PV_Clip_Top;
        else if (x < left)
            c = PV_Clip_Left;
        else if (x > right)
            c = PV_Clip_Right;
        if (y < bottom)
            c |= PV_Clip_Bottom;
        else if (y > top)
            c |= PV_Clip_Top;
        codes[i] = c;
        all = static_cast<short>(all & c);
        if (c == 0)
            ++inside;
    }
    if (inside > 0)
        return inside;
    return all != 0 ? 0 : -1;
}

} // namespace

int PV_Clip(PX_Int_Rectangle const& rect, int count, PX_Point const* points, short* outcodes)
{
    return clip_points<PX_Point, float>(rect, count, points, outcodes);
}

int PV_Clip(PX_Int_Rectangle const& rect, int count, PX_Point_D const* points, short* outcodes)
{
    return clip_points<PX_Point_D, double>(rect, count, points, outcodes);
}

int PV_Clip(PX_Int_Rectangle const& rect, int count, PX_DCI_Point const* points, short* outcodes)
{
    return clip_points<PX_DCI_Point, int32_t>(rect, count, points, outcodes);
}

// ---------------------------------------------------------------------------
// Cutting single triangles

namespace {

// Edge codes of a cut point.
enum : short { Edge_Left = 1, Edge_Top = 2, Edge_Right = 4, Edge_Bottom = 8 };

// One triangle with its data, the gradients of that data over the
// triangle's plane, and the polygon the cut produces (at most 8 vertices).
// F is the precision of the coordinates.
template <class F>
struct Triangle {
    struct Vertex {
        F x, y, z;
    };

    // Inputs.
    F x[3], y[3], z[3];
    PX_RGB32 const* colour[3] = {};
    bool per_vertex_colours = false;
    PX_Parameter const* par[3] = {};
    int count = 1;
    bool params = false;
    float w[3] = {1.0f, 1.0f, 1.0f};
    PX_Vector const* normal[3] = {};
    bool normals = false;
    bool perspective = false;
    bool ccw = false;

    // Window.
    F xl = 0, xr = 0, yb = 0, yt = 0;

    // Gradients (per unit x, per unit y) relative to vertex 0.
    F dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0, D = 0;
    F gz[2] = {};
    F gc[4][2] = {};
    F gw[2] = {};
    F gn[3][2] = {};
    pv2d::Scratch<F, 48> gp;  // 3 floats x 2 gradients per parameter

    // Output polygon.
    int n = 0;
    Vertex out[8];
    PX_RGB32 out_colour[8];
    pv2d::Scratch<PX_Parameter> out_par;  // 8 x count
    float out_w[8] = {};
    PX_Vector out_normal[8] = {};

    explicit Triangle(int parameter_count)
        : count(std::max(parameter_count, 1)), gp(6 * std::max(parameter_count, 1)),
          out_par(8 * std::max(parameter_count, 1))
    {
    }

    static float channel(PX_RGB32 c, int k)
    {
        switch (k) {
        case 0: return static_cast<float>(c.red());
        case 1: return static_cast<float>(c.green());
        case 2: return static_cast<float>(c.blue());
        default: return static_cast<float>(c.alpha());
        }
    }

    void gradient(F q0, F q1, F q2, F* g) const
    {
        F const dq1 = q1 - q0, dq2 = q2 - q0;
        if (D != 0 || std::isnan(D)) {
            g[0] = (dy2 * dq1 - dy1 * dq2) / D;
            g[1] = (dx1 * dq2 - dx2 * dq1) / D;
            return;
        }
        g[0] = dx1 != 0 ? dq1 / dx1 : (dx2 != 0 ? dq2 / dx2 : F(0));
        g[1] = dy1 != 0 ? dq1 / dy1 : (dy2 != 0 ? dq2 / dy2 : F(0));
    }

    void prepare()
    {
        dx1 = x[1] - x[0];
        dy1 = y[1] - y[0];
        dx2 = x[2] - x[0];
        dy2 = y[2] - y[0];
        D = dx1 * dy2 - dx2 * dy1;
        ccw = dx1 * dy2 > dx2 * dy1;
        gradient(z[0], z[1], z[2], gz);
        if (per_vertex_colours)
            for (int k = 0; k < 4; ++k)
                gradient(channel(*colour[0], k), channel(*colour[1], k), channel(*colour[2], k), gc[k]);
        if (params) {
            gradient(w[0], w[1], w[2], gw);
            for (int i = 0; i < count; ++i) {
                gradient(par[0][i].u, par[1][i].u, par[2][i].u, &gp[6 * i]);
                gradient(par[0][i].v, par[1][i].v, par[2][i].v, &gp[6 * i + 2]);
                gradient(par[0][i].w, par[1][i].w, par[2][i].w, &gp[6 * i + 4]);
            }
        }
        if (normals) {
            gradient(normal[0]->x, normal[1]->x, normal[2]->x, gn[0]);
            gradient(normal[0]->y, normal[1]->y, normal[2]->y, gn[1]);
            gradient(normal[0]->z, normal[1]->z, normal[2]->z, gn[2]);
        }
    }

    // The perspective fraction between two ends of weights wa and wb.
    static float perspective_fraction(float t, float wa, float wb)
    {
        float const r = wb / wa;
        if (!std::isfinite(r))
            return t;  // a w of 0 gives no ratio: interpolate linearly
        float const d = (1.0f - r) * t + r;
        return d != 0.0f ? t / d : t;
    }

    // Parameters and w at a point inside the triangle.
    void compute_parameter(F px, F py, PX_Parameter* p_out, float& w_out) const
    {
        if (perspective && count <= 8) {
            struct Crossing {
                F x;
                PX_Parameter p[8];
                float w;
            };
            Crossing cross[3];
            int found = 0;
            auto try_edge = [&](int a, int b) {
                if ((py > y[a]) == (py > y[b]))
                    return;
                F const g = (py - y[a]) / (y[b] - y[a]);
                Crossing& c = cross[found++];
                c.x = x[a] + (x[b] - x[a]) * g;
                float const s = perspective_fraction(static_cast<float>(g), w[a], w[b]);
                for (int i = 0; i < count; ++i) {
                    c.p[i] = PX_Parameter{par[a][i].u + (par[b][i].u - par[a][i].u) * s,
                                          par[a][i].v + (par[b][i].v - par[a][i].v) * s,
                                          par[a][i].w + (par[b][i].w - par[a][i].w) * s};
                }
                c.w = w[a] + (w[b] - w[a]) * s;
            };
            try_edge(0, 1);
            try_edge(0, 2);
            if (found == 1)
                try_edge(1, 2);
            if (found == 2 && cross[0].x != cross[1].x) {
                Crossing const& L = cross[0];
                Crossing const& R = cross[1];
                float const l = static_cast<float>((px - L.x) / (R.x - L.x));
                float const s = perspective_fraction(l, L.w, R.w);
                for (int i = 0; i < count; ++i)
                    p_out[i] = PX_Parameter{L.p[i].u + (R.p[i].u - L.p[i].u) * s, L.p[i].v + (R.p[i].v - L.p[i].v) * s,
                                            L.p[i].w + (R.p[i].w - L.p[i].w) * s};
                w_out = L.w + (R.w - L.w) * s;
                return;
            }
        }
        F const X = px - x[0], Y = py - y[0];
        for (int i = 0; i < count; ++i) {
            F const* g = &gp[6 * i];
            p_out[i] = PX_Parameter{static_cast<float>(par[0][i].u + g[0] * X + g[1] * Y),
                                    static_cast<float>(par[0][i].v + g[2] * X + g[3] * Y),
                                    static_cast<float>(par[0][i].w + g[4] * X + g[5] * Y)};
        }
        w_out = static_cast<float>(w[0] + gw[0] * X + gw[1] * Y);
    }

    // Appends a window corner with the data of the triangle's planes there.
    void append_interior(F px, F py)
    {
        if (n >= 8)
            return;
        F const X = px - x[0], Y = py - y[0];
        out[n] = Vertex{px, py, z[0] + gz[0] * X + gz[1] * Y};
        if (per_vertex_colours) {
            unsigned ch[4];
            for (int k = 0; k < 4; ++k) {
                F v = channel(*colour[0], k) + gc[k][0] * X + gc[k][1] * Y;
                v = v < 0 ? F(0) : std::min<F>(v, 255);
                ch[k] = std::isnan(v) ? 0u : static_cast<unsigned>(v);
            }
            out_colour[n] = PX_RGB32(ch[0], ch[1], ch[2], ch[3]);
        } else {
            out_colour[n] = PX_RGB32();
        }
        if (params)
            compute_parameter(px, py, &out_par[n * count], out_w[n]);
        if (normals) {
            PX_Vector v{static_cast<float>(normal[0]->x + gn[0][0] * X + gn[0][1] * Y),
                        static_cast<float>(normal[0]->y + gn[1][0] * X + gn[1][1] * Y),
                        static_cast<float>(normal[0]->z + gn[2][0] * X + gn[2][1] * Y)};
            v.normalize();
            out_normal[n] = v;
        }
        ++n;
    }

    // A vertex computed by the edge clipper.
    struct Cut {
        F x, y, z;
        PX_RGB32 colour;
        float w;
        PX_Vector normal;
    };

    void append(Cut const& c, PX_Parameter const* p)
    {
        if (n >= 8)
            return;
        out[n] = Vertex{c.x, c.y, c.z};
        out_colour[n] = c.colour;
        if (params) {
            std::copy(p, p + count, &out_par[n * count]);
            out_w[n] = c.w;
        }
        if (normals)
            out_normal[n] = c.normal;
        ++n;
    }

    void corner(short code, F& cx, F& cy) const
    {
        // The corner that follows the edge of the code, in the walk's direction.
        if (ccw) {
            switch (code) {
            case Edge_Left: cx = xl; cy = yb; break;
            case Edge_Bottom: cx = xr; cy = yb; break;
            case Edge_Right: cx = xr; cy = yt; break;
            default: cx = xl; cy = yt; break;
            }
        } else {
            switch (code) {
            case Edge_Left: cx = xl; cy = yt; break;
            case Edge_Top: cx = xr; cy = yt; break;
            case Edge_Right: cx = xr; cy = yb; break;
            default: cx = xl; cy = yb; break;
            }
        }
    }

    static short next_code(short code, bool ccw)
    {
        if (ccw)
            return code == Edge_Left ? Edge_Bottom : code == Edge_Bottom ? Edge_Right : code == Edge_Right ? Edge_Top : Edge_Left;
        return code == Edge_Left ? Edge_Top : code == Edge_Top ? Edge_Right : code == Edge_Right ? Edge_Bottom : Edge_Left;
    }

    void append_corners(short a, short b)
    {
        if (a != Edge_Left && a != Edge_Top && a != Edge_Right && a != Edge_Bottom)
            return;
        // At most four corners: the walk goes round the window once.
        for (int k = 0; k < 4; ++k) {
            F cx, cy;
            corner(a, cx, cy);
            append_interior(cx, cy);
            a = next_code(a, ccw);
            if (a == b)
                return;
        }
    }

    // Cuts the edge from vertex a to vertex b; false when none of it is in
    // the window.
    bool clip_edge(int a, int b, Cut& in, Cut& ex, PX_Parameter* in_p, PX_Parameter* ex_p, short& in_code,
                   short& ex_code, bool reversed) const
    {
        constexpr bool single = std::is_same_v<F, float>;
        F const tol = single ? F(1e-6) : F(0);
        F const threshold = single ? F(0.99f) : F(0.999);
        F const xA = x[a], yA = y[a], xB = x[b], yB = y[b];
        short ic = 0, ec = 0;
        F t_in = 0, t_out = 1;
        F const dx = xB - xA;
        if (dx > 0) {
            if (xA < xl) {
                if (xB < xl)
                    return false;
                t_in = (xl - xA) / dx;
                ic = Edge_Left;
            }
            if (xB > xr) {
                if (xA > xr)
                    return false;
                t_out = (xr - xA) / dx;
                ec = Edge_Right;
            }
        } else {
            if (xB < xl) {
                if (xA < xl)
                    return false;
                t_out = (xl - xA) / dx;
                ec = Edge_Left;
            }
            if (xA > xr) {
                if (xB > xr)
                    return false;
                t_in = (xr - xA) / dx;
                ic = Edge_Right;
            }
        }
        F const dy = yB - yA;
        if (dy > 0) {
            if (yA < yb) {
                if (yB < yb)
                    return false;
                F const t = (yb - yA) / dy;
                if (t >= t_in - tol) {
                    t_in = t;
                    ic = Edge_Bottom;
                }
            }
            if (yB > yt) {
                if (yA > yt)
                    return false;
                F const t = (yt - yA) / dy;
                if (t <= t_out + tol) {
                    t_out = t;
                    ec = Edge_Top;
                }
            }
        } else {
            if (yB < yb) {
                if (yA < yb)
                    return false;
                F const t = (yb - yA) / dy;
                if (t <= t_out + tol) {
                    t_out = t;
                    ec = Edge_Bottom;
                }
            }
            if (yA > yt) {
                if (yB > yt)
                    return false;
                F const t = (yt - yA) / dy;
                if (t >= t_in - tol) {
                    t_in = t;
                    ic = Edge_Top;
                }
            }
        }
        if (!(t_out >= t_in))
            return false;
        if (t_in > threshold) {
            if (reversed)
                return false;
            return clip_edge(b, a, ex, in, ex_p, in_p, ex_code, in_code, true);
        }
        auto place = [&](short code, F t, F ox, F oy, Cut& c) {
            switch (code) {
            case 0: c.x = ox; c.y = oy; break;
            case Edge_Left:
            case Edge_Right:
                c.x = code == Edge_Left ? xl : xr;
                c.y = std::clamp(yA + dy * t, yb, yt);
                break;
            default:
                c.y = code == Edge_Top ? yt : yb;
                c.x = std::clamp(xA + dx * t, xl, xr);
                break;
            }
            c.z = z[a] + (z[b] - z[a]) * t;
            c.colour = PX_RGB32();
            if (per_vertex_colours) {
                unsigned ch[4];
                for (int k = 0; k < 4; ++k) {
                    F const ca = channel(*colour[a], k), cb = channel(*colour[b], k);
                    ch[k] = static_cast<unsigned>(std::clamp<F>(ca + (cb - ca) * t, 0, 255));
                }
                c.colour = PX_RGB32(ch[0], ch[1], ch[2], ch[3]);
            }
            if (normals) {
                float const tf = static_cast<float>(t);
                PX_Vector v{normal[a]->x + (normal[b]->x - normal[a]->x) * tf,
                            normal[a]->y + (normal[b]->y - normal[a]->y) * tf,
                            normal[a]->z + (normal[b]->z - normal[a]->z) * tf};
                v.normalize();
                c.normal = v;
            }
        };
        auto place_params = [&](F t, PX_Parameter* p, float& wo) {
            float const tf = static_cast<float>(t);
            float const s = perspective ? perspective_fraction(tf, w[a], w[b]) : tf;
            for (int i = 0; i < count; ++i)
                p[i] = PX_Parameter{par[a][i].u + (par[b][i].u - par[a][i].u) * s,
                                    par[a][i].v + (par[b][i].v - par[a][i].v) * s,
                                    par[a][i].w + (par[b][i].w - par[a][i].w) * s};
            wo = w[a] + (w[b] - w[a]) * s;
        };
        place(ic, t_in, xA, yA, in);
        place(ec, t_out, xB, yB, ex);
        if (params) {
            place_params(t_in, in_p, in.w);
            place_params(t_out, ex_p, ex.w);
        }
        in_code = ic;
        ex_code = ec;
        return true;
    }

    // Cuts the three edges and assembles the polygon; returns false when no
    // edge reaches the window and the window's corner is not inside either.
    // Without an edge in the window, a triangle around the window gives the
    // four corners in strip order (already written).
    enum Result { Nothing, Corners, Polygon };
    Result cut()
    {
        prepare();
        pv2d::Scratch<PX_Parameter, 8> in_p(count), ex_p(count);
        static constexpr int from[3] = {0, 1, 2}, to[3] = {1, 2, 0};
        short first = 0, previous = 0;
        bool previous_visible = false;
        for (int e = 0; e < 3; ++e) {
            Cut in{}, ex{};
            short ic = 0, ec = 0;
            if (!clip_edge(from[e], to[e], in, ex, in_p.get(), ex_p.get(), ic, ec, false)) {
                previous_visible = false;
                continue;
            }
            if (e == 0) {
                first = ic;
                if (ic != 0)
                    append(in, in_p.get());
            } else if (previous != 0) {
                if (previous != ic)
                    append_corners(previous, ic);
                append(in, in_p.get());
            } else if (!previous_visible) {
                append(in, in_p.get());
                first = ic;
            }
            append(ex, ex_p.get());
            previous = ec;
            previous_visible = true;
        }
        if (n > 0) {
            if (previous != first)
                append_corners(previous, first);
            return Polygon;
        }
        // Is the window's (left, bottom) corner inside the triangle?
        F const X = xl - x[0], Y = yb - y[0];
        F g, a;
        if (dx1 != 0) {
            if (D == 0)
                return Nothing;
            g = (Y * dx1 - dy1 * X) / D;
            a = (X - g * dx2) / dx1;
        } else {
            if (dy1 == 0 || dx2 == 0)
                return Nothing;
            g = X / dx2;
            a = (Y - g * dy2) / dy1;
        }
        if (!(g >= 0 && g <= 1 && a > 0 && g + a <= 1))
            return Nothing;
        append_interior(xl, yb);
        append_interior(xl, yt);
        append_interior(xr, yb);
        append_interior(xr, yt);
        return Corners;
    }

    // Strip position k of an n-gon: 0, 1, n-1, 2, n-2, 3, ...
    static int strip_index(int k, int n)
    {
        if (k < 2)
            return k;
        return (k & 1) ? k / 2 + 1 : n - k / 2;
    }
};

template <class P>
bool finite3(P const* a, P const* b, P const* c)
{
    return pv2d::finite_point(*a) && pv2d::finite_point(*b) && pv2d::finite_point(*c);
}

template <class F, class P>
bool preclip(PX_Rendition const* rendition, PX_Int_Rectangle const& rect, P const* points, int& count_out,
             PX_DCI_Point* out, PX_RGB32 const* colours, PX_RGB32* out_colours, PX_Parameter const* parameters,
             int parameter_count, PX_Parameter* out_parameters, float const* w, float* out_w,
             PX_Vector const* normals, PX_Vector* out_normals)
{
    if (!finite3(&points[0], &points[1], &points[2]))
        return false;
    // Parameters without w values are interpolated with w = 1 at every vertex.
    bool const params = parameters != nullptr && parameter_count > 0;
    Triangle<F> t(params ? parameter_count : 1);
    for (int k = 0; k < 3; ++k) {
        t.x[k] = static_cast<F>(points[k].x);
        t.y[k] = static_cast<F>(points[k].y);
        t.z[k] = static_cast<F>(points[k].z);
    }
    if (colours) {
        t.per_vertex_colours = true;
        for (int k = 0; k < 3; ++k)
            t.colour[k] = &colours[k];
    }
    if (params) {
        t.params = true;
        for (int k = 0; k < 3; ++k) {
            t.par[k] = parameters + k * parameter_count;
            t.w[k] = w ? w[k] : 1.0f;
        }
    }
    if (normals) {
        t.normals = true;
        for (int k = 0; k < 3; ++k)
            t.normal[k] = &normals[k];
    }
    t.perspective = rendition && (rendition->misc().parameter_flags & 1u) != 0;
    t.xl = static_cast<F>(rect.left);
    t.xr = static_cast<F>(rect.right);
    t.yb = static_cast<F>(rect.bottom);
    t.yt = static_cast<F>(rect.top);
    auto const result = t.cut();
    if (result == Triangle<F>::Nothing)
        return false;
    int const n = t.n;
    count_out = n;
    if (n < 3)
        return true;
    for (int k = 0; k < n; ++k) {
        int const v = result == Triangle<F>::Corners ? k : Triangle<F>::strip_index(k, n);
        out[k] = PX_DCI_Point{pv2d::round_coordinate(t.out[v].x), pv2d::round_coordinate(t.out[v].y),
                              pv2d::round_coordinate(t.out[v].z)};
        if (colours && out_colours)
            out_colours[k] = t.out_colour[v];
        if (normals && out_normals)
            out_normals[k] = t.out_normal[v];
        if (params) {
            if (out_parameters)
                std::copy(&t.out_par[v * t.count], &t.out_par[v * t.count] + t.count,
                          out_parameters + k * t.count);
            if (out_w)
                out_w[k] = t.out_w[v];
        }
    }
    return true;
}

} // namespace

bool PV_Preclip_2D_Triangle(PX_Renderer_Data const*, PX_Rendition const* rendition, PX_Int_Rectangle const& rect,
                            PX_Point const* points, int& count, PX_DCI_Point* out, PX_RGB32 const* colours,
                            PX_RGB32* out_colours, PX_Parameter const* parameters, int parameter_count,
                            PX_Parameter* out_parameters, float const* w, float* out_w, PX_Vector const* normals,
                            PX_Vector* out_normals)
{
    return preclip<float>(rendition, rect, points, count, out, colours, out_colours, parameters, parameter_count,
                          out_parameters, w, out_w, normals, out_normals);
}

bool PV_Preclip_2D_Triangle(PX_Renderer_Data const*, PX_Rendition const* rendition, PX_Int_Rectangle const& rect,
                            PX_Point_D const* points, int& count, PX_DCI_Point* out, PX_RGB32 const* colours,
                            PX_RGB32* out_colours, PX_Parameter const* parameters, int parameter_count,
                            PX_Parameter* out_parameters, float const* w, float* out_w, PX_Vector const* normals,
                            PX_Vector* out_normals)
{
    return preclip<double>(rendition, rect, points, count, out, colours, out_colours, parameters, parameter_count,
                           out_parameters, w, out_w, normals, out_normals);
}

void PV_Draw_Clipped_2D_Triangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Point const* p0, PX_Point const* p1, PX_Point const* p2, PX_RGB32 const* c0,
                                 PX_RGB32 const* c1, PX_RGB32 const* c2, PX_Parameter const* a0,
                                 PX_Parameter const* a1, PX_Parameter const* a2, int parameter_count, float w0,
                                 float w1, float w2, PX_Vector const* n0, PX_Vector const* n1, PX_Vector const* n2)
{
    if (!finite3(p0, p1, p2))
        return;
    bool const params = a0 != nullptr && parameter_count > 0;
    Triangle<float> t(params ? parameter_count : 1);
    PX_Point const* p[3] = {p0, p1, p2};
    for (int k = 0; k < 3; ++k) {
        t.x[k] = p[k]->x;
        t.y[k] = p[k]->y;
        t.z[k] = p[k]->z;
    }
    if (c2 && c1 && c0) {
        t.per_vertex_colours = true;
        t.colour[0] = c0;
        t.colour[1] = c1;
        t.colour[2] = c2;
    }
    if (params) {
        t.params = true;
        t.par[0] = a0;
        t.par[1] = a1 ? a1 : a0;
        t.par[2] = a2 ? a2 : a0;
        t.w[0] = w0;
        t.w[1] = w1;
        t.w[2] = w2;
    }
    if (n0) {
        t.normals = true;
        t.normal[0] = n0;
        t.normal[1] = n1 ? n1 : n0;
        t.normal[2] = n2 ? n2 : n0;
    }
    t.perspective = (rendition->misc().parameter_flags & 1u) != 0;
    PX_Int_Rectangle const& clip = rendition->transform().hard_clip;
    t.xl = static_cast<float>(clip.left);
    t.xr = static_cast<float>(static_cast<int64_t>(clip.right) + 1);
    t.yb = static_cast<float>(clip.bottom);
    t.yt = static_cast<float>(static_cast<int64_t>(clip.top) + 1);
    auto const result = t.cut();
    if (result == Triangle<float>::Nothing || t.n < 3)
        return;
    int const n = t.n;
    int const pc = t.count;
    PX_Point points[8];
    PX_RGB32 colours[8];
    PX_Vector normals[8];
    float ws[8];
    pv2d::Scratch<PX_Parameter> strip_params(params ? n * pc : 0);
    for (int k = 0; k < n; ++k) {
        int const v = result == Triangle<float>::Corners ? k : Triangle<float>::strip_index(k, n);
        points[k] = PX_Point{t.out[v].x, t.out[v].y, t.out[v].z};
        colours[k] = t.per_vertex_colours ? t.out_colour[v] : (c0 ? *c0 : PX_RGB32());
        normals[k] = t.out_normal[v];
        ws[k] = t.out_w[v];
        if (params)
            std::copy(&t.out_par[v * pc], &t.out_par[v * pc] + pc, &strip_params[k * pc]);
    }
    PX_RGB32 const* vertex_colours = (t.per_vertex_colours || c0) ? colours : nullptr;
    if (params) {
        pv2d::call<PX_Action::Draw_DC_Textured_Polytriangle>(renderer, rendition, n, points, vertex_colours,
                                                             strip_params.get(), pc, ws,
                                                             t.normals ? normals : nullptr);
    } else if (t.normals) {
        pv2d::call<PX_Action::Draw_DC_Phong_Polytriangle>(renderer, rendition, n, points, normals, vertex_colours,
                                                          static_cast<PX_Point const*>(nullptr),
                                                          static_cast<float const*>(nullptr));
    } else if (c2) {
        pv2d::call<PX_Action::Draw_DC_Gouraud_Polytriangle>(renderer, rendition, n, points, colours);
    } else if (c0) {
        pv2d::call<PX_Action::Draw_DC_Colorized_Polytriangle>(renderer, rendition, n, points, c0, true);
    } else {
        pv2d::call<PX_Action::Draw_DC_Polytriangle>(renderer, rendition, n, points);
    }
}
