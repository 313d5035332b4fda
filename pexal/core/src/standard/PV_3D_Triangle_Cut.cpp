// Single 2DW triangles: the part in front of the near limit of a triangle that
// reaches behind it, and the cut of a triangle by screen cutting planes, each
// drawn through one 2D (2DD) polytriangle action.

#include "PV_3D_Line_Walk.h"
#include "pexal/PX_Cutting_Plane.h"

#include <algorithm>

namespace {

// Draws a strip of n points with the attributes in force through the first
// action that fits: textured, Phong, Gouraud, colorized, plain.
template <class P>
void draw_strip(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int n, P const* points,
                PX_RGB32 const* vertex_colors, PX_RGB32 const* c0, PX_Parameter const* params, int count,
                float const* w, PX_Vector const* normals)
{
    constexpr bool single = std::is_same_v<P, PX_Point>;
    PX_RGB32 const* colors = vertex_colors;
    pv3d::Scratch<PX_RGB32> many;
    if (colors == nullptr && c0 != nullptr && (params != nullptr || normals != nullptr)) {
        PX_RGB32* const m = many.reserve(n);
        std::fill(m, m + n, *c0);
        colors = m;
    }
    if (params != nullptr) {
        if constexpr (single)
            pv3d::call<PX_Action::Draw_2D_Textured_Polytriangle>(renderer, rendition, n, points, colors, params, count,
                                                                  w, normals);
        else
            pv3d::call<PX_Action::Draw_2DD_Textured_Polytriangle>(renderer, rendition, n, points, colors, params,
                                                                   count, w, normals);
    } else if (normals != nullptr) {
        if constexpr (single)
            pv3d::call<PX_Action::Draw_2D_Phong_Polytriangle>(renderer, rendition, n, points, normals, colors,
                                                               static_cast<PX_Point const*>(nullptr),
                                                               static_cast<float const*>(nullptr));
        else
            pv3d::call<PX_Action::Draw_2DD_Phong_Polytriangle>(renderer, rendition, n, points, normals, colors,
                                                                static_cast<PX_Point_D const*>(nullptr),
                                                                static_cast<float const*>(nullptr));
    } else if (vertex_colors != nullptr) {
        if constexpr (single)
            pv3d::call<PX_Action::Draw_2D_Gouraud_Polytriangle>(renderer, rendition, n, points, vertex_colors);
        else
            pv3d::call<PX_Action::Draw_2DD_Gouraud_Polytriangle>(renderer, rendition, n, points, vertex_colors);
    } else if (c0 != nullptr) {
        if constexpr (single)
            pv3d::call<PX_Action::Draw_2D_Colorized_Polytriangle>(renderer, rendition, n, points, c0, true);
        else
            pv3d::call<PX_Action::Draw_2DD_Colorized_Polytriangle>(renderer, rendition, n, points, c0, true);
    } else {
        if constexpr (single)
            pv3d::call<PX_Action::Draw_2D_Polytriangle>(renderer, rendition, n, points);
        else
            pv3d::call<PX_Action::Draw_2DD_Polytriangle>(renderer, rendition, n, points);
    }
}

// Per-vertex colours are in force only when all three are given.
inline bool per_vertex(PX_RGB32 const* c0, PX_RGB32 const* c1, PX_RGB32 const* c2)
{
    return c0 != nullptr && c1 != nullptr && c2 != nullptr;
}

// ---- cut by screen planes ----------------------------------------------------

template <class P>
struct Polygon {
    P* p;
    float* w;
    PX_RGB32* c;
    PX_Vector* n;
    PX_Parameter* par;  // count per vertex
};

template <class P>
void cut_triangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Cutting_Plane_Set const* planes,
                  P const* const* pts, float const* ws, PX_RGB32 const* const* cols, PX_Parameter const* const* pars,
                  int count, PX_Vector const* const* nrms)
{
    using T = decltype(pts[0]->x);
    constexpr T eps = std::is_same_v<P, PX_Point> ? static_cast<T>(1e-6) : static_cast<T>(1e-12);
    PX_Cutting_Plane_Set_Data const* const set = planes != nullptr ? planes->data() : nullptr;
    bool const colors = per_vertex(cols[0], cols[1], cols[2]);
    bool const params = pars[0] != nullptr && pars[1] != nullptr && pars[2] != nullptr && count > 0;
    bool const normals = nrms[0] != nullptr && nrms[1] != nullptr && nrms[2] != nullptr;
    if (!params)
        count = 1;
    bool const perspective = (rendition->misc().parameter_flags & 1u) != 0;
    int const plane_count = set != nullptr ? std::max(set->count(), 0) : 0;
    // A vertex on a plane between two inside vertices is emitted twice, so a
    // pass may add more than one vertex: room for twice the exact bound, and
    // every write checked against it.
    std::ptrdiff_t const capacity = 2 * (static_cast<std::ptrdiff_t>(plane_count) + 3);

    pv3d::Scratch<P, 128> p_buf[2];
    pv3d::Scratch<float, 128> w_buf[2];
    pv3d::Scratch<PX_RGB32, 128> c_buf[2];
    pv3d::Scratch<PX_Vector, 128> n_buf[2];
    pv3d::Scratch<PX_Parameter, 512> par_buf[2];
    Polygon<P> poly[2];
    for (int b = 0; b < 2; ++b) {
        poly[b].p = p_buf[b].reserve(capacity);
        poly[b].w = w_buf[b].reserve(capacity);
        poly[b].c = colors ? c_buf[b].reserve(capacity) : nullptr;
        poly[b].n = normals ? n_buf[b].reserve(capacity) : nullptr;
        poly[b].par = params ? par_buf[b].reserve(capacity * count) : nullptr;
    }
    int n = 3;
    for (int i = 0; i < 3; ++i) {
        poly[0].p[i] = *pts[i];
        poly[0].w[i] = ws[i];
        if (colors)
            poly[0].c[i] = *cols[i];
        if (normals)
            poly[0].n[i] = *nrms[i];
        if (params)
            std::copy(pars[i], pars[i] + count, poly[0].par + i * count);
    }
    int src = 0;
    if (set != nullptr)
        for (auto* node = set->first(); node != nullptr && !node->handle.empty(); node = node->next) {
            PX_Plane const& s = node->handle->screen_plane;
            T const a = s.a, b = s.b, c = s.c, d = s.d;
            Polygon<P> const& in = poly[src];
            Polygon<P>& out = poly[1 - src];
            int m = 0;
            auto emit = [&](int k) {
                if (m >= capacity)
                    return;
                out.p[m] = in.p[k];
                out.w[m] = in.w[k];
                if (colors)
                    out.c[m] = in.c[k];
                if (normals)
                    out.n[m] = in.n[k];
                if (params)
                    std::copy(in.par + k * count, in.par + (k + 1) * count, out.par + m * count);
                ++m;
            };
            auto value = [&](int k) { return a * in.p[k].x + b * in.p[k].y + c * in.p[k].z + d; };
            auto crossing = [&](int e, int bb, T ve, T vb) {
                if (m >= capacity)
                    return;
                T const mm = -ve / (vb - ve);
                float const mf = static_cast<float>(mm);
                P const& pe = in.p[e];
                P const& pb = in.p[bb];
                out.p[m] = P{pe.x + (pb.x - pe.x) * mm, pe.y + (pb.y - pe.y) * mm, pe.z + (pb.z - pe.z) * mm};
                out.w[m] = in.w[e] + (in.w[bb] - in.w[e]) * mf;
                if (colors) {
                    auto ch = [mf](unsigned x, unsigned y) -> uint32_t {
                        float const dlt = (static_cast<float>(y) - static_cast<float>(x)) * mf;
                        int const v = static_cast<int>(x) + (std::isfinite(dlt) ? static_cast<int>(dlt) : 0);
                        return static_cast<uint32_t>(std::clamp(v, 0, 255));
                    };
                    PX_RGB32 const ce = in.c[e], cb = in.c[bb];
                    out.c[m] = PX_RGB32((ch(ce.alpha(), cb.alpha()) << 24) | (ch(ce.red(), cb.red()) << 16) |
                                        (ch(ce.green(), cb.green()) << 8) | ch(ce.blue(), cb.blue()));
                }
                if (normals) {
                    out.n[m] = pv3d::lerp_vector(in.n[e], in.n[bb], mf);
                    out.n[m].normalize();
                }
                if (params) {
                    float sp = mf;
                    if (perspective && in.w[e] != 0.0f) {
                        float const r = in.w[bb] / in.w[e];
                        float const den = (1.0f - r) * mf + r;
                        if (den != 0.0f && std::isfinite(den))
                            sp = mf / den;
                    }
                    PX_Parameter const* pa = in.par + e * count;
                    PX_Parameter const* pb2 = in.par + bb * count;
                    PX_Parameter* o = out.par + m * count;
                    for (int k = 0; k < count; ++k)
                        o[k] = PX_Parameter{pa[k].u + (pb2[k].u - pa[k].u) * sp, pa[k].v + (pb2[k].v - pa[k].v) * sp,
                                            pa[k].w + (pb2[k].w - pa[k].w) * sp};
                }
                ++m;
            };
            int e = n - 1;
            T ve = value(e);
            for (int bb = 0; bb < n; ++bb) {
                T const vb = value(bb);
                bool const e_in = ve < -eps, e_out = ve > eps, b_in = vb < -eps, b_out = vb > eps;
                if (e_out) {
                    if (b_in) {
                        crossing(e, bb, ve, vb);
                        emit(bb);
                    }
                } else if (e_in) {
                    if (b_out)
                        crossing(e, bb, ve, vb);
                    else
                        emit(bb);
                } else if (!(ve != ve) && b_in) {  // on the plane
                    emit(e);
                    emit(bb);
                }
                e = bb;
                ve = vb;
            }
            n = m;
            src = 1 - src;
            if (n == 0)
                return;
        }
    if (n < 3)
        return;
    // Strip order.
    Polygon<P> const& in = poly[src];
    Polygon<P>& out = poly[1 - src];
    for (int k = 0; k < n; ++k) {
        int const v = pv3d::strip_index(k, n);
        out.p[k] = in.p[v];
        out.w[k] = in.w[v];
        if (colors)
            out.c[k] = in.c[v];
        if (normals)
            out.n[k] = in.n[v];
        if (params)
            std::copy(in.par + v * count, in.par + (v + 1) * count, out.par + k * count);
    }
    if (!pv3d::all_finite(n, out.p))
        return;
    draw_strip(renderer, rendition, n, out.p, colors ? out.c : nullptr, cols[0], params ? out.par : nullptr, count,
               out.w, normals ? out.n : nullptr);
}

// ---- the part in front of the near limit ----------------------------------------

template <class P>
void clipped_triangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                      PX_Cutting_Plane_Set const* planes, P const* const* pts, float const* ws,
                      PX_RGB32 const* const* cols, PX_Parameter const* const* pars, int count,
                      PX_Vector const* const* nrms)
{
    float const g = pv3d::w_limit(rendition);
    bool const colors = per_vertex(cols[0], cols[1], cols[2]);
    bool const params = pars[0] != nullptr && pars[1] != nullptr && pars[2] != nullptr && count > 0;
    bool const normals = nrms[0] != nullptr && nrms[1] != nullptr && nrms[2] != nullptr;
    if (!params)
        count = 1;

    // Name the corners A (in front), B, C (behind). A corner is in front when
    // its w is above the limit, as in the clip codes.
    int order[3];
    if constexpr (std::is_same_v<P, PX_Point>) {
        float const w0 = ws[0], w1 = ws[1], w2 = ws[2];
        if (w0 > w1) {
            if (w1 > w2)
                order[0] = 0, order[1] = 1, order[2] = 2;
            else if (w0 > w2)
                order[0] = 0, order[1] = 2, order[2] = 1;
            else
                order[0] = 2, order[1] = 0, order[2] = 1;
        } else if (w2 > w1)
            order[0] = 2, order[1] = 1, order[2] = 0;
        else if (w0 > w2)
            order[0] = 1, order[1] = 0, order[2] = 2;
        else
            order[0] = 1, order[1] = 2, order[2] = 0;
    } else {
        bool const f0 = ws[0] > g, f1 = ws[1] > g, f2 = ws[2] > g;
        if (f0 && !f2)
            order[0] = 0, order[1] = 1, order[2] = 2;
        else if (f0)
            order[0] = 2, order[1] = 0, order[2] = 1;
        else if (f1)
            order[0] = 1, order[1] = 2, order[2] = 0;
        else
            order[0] = 2, order[1] = 0, order[2] = 1;
    }
    int const A = order[0], B = order[1], C = order[2];
    bool const a_front = ws[A] > g, b_front = ws[B] > g, c_front = ws[C] > g;
    if (!(g > 0.0f) || !a_front)
        return;  // nothing in front, or no limit to cut at
    if (c_front && b_front) {
        // Nothing behind after all: the triangle as it stands.
        if (planes != nullptr)
            cut_triangle(renderer, rendition, planes, pts, ws, cols, pars, count, nrms);
        else if (pv3d::finite(*pts[0]) && pv3d::finite(*pts[1]) && pv3d::finite(*pts[2])) {
            P const strip[3] = {*pts[0], *pts[1], *pts[2]};
            PX_RGB32 const vc[3] = {colors ? *cols[0] : PX_RGB32(), colors ? *cols[1] : PX_RGB32(),
                                    colors ? *cols[2] : PX_RGB32()};
            PX_Vector const vn[3] = {normals ? *nrms[0] : PX_Vector{}, normals ? *nrms[1] : PX_Vector{},
                                     normals ? *nrms[2] : PX_Vector{}};
            pv3d::Scratch<PX_Parameter, 24> vp;
            PX_Parameter* par = nullptr;
            if (params) {
                par = vp.reserve(3 * static_cast<std::ptrdiff_t>(count));
                for (int i = 0; i < 3; ++i)
                    std::copy(pars[i], pars[i] + count, par + i * count);
            }
            draw_strip(renderer, rendition, 3, strip, colors ? vc : nullptr, cols[0], par, count, ws,
                       normals ? vn : nullptr);
        }
        return;
    }
    if (!b_front && c_front)
        return;  // not a corner order this routine makes

    // Up to four output vertices.
    P vp[4];
    float vw[4];
    PX_RGB32 vc[4];
    PX_Vector vn[4];
    pv3d::Scratch<PX_Parameter, 32> par_buf;
    PX_Parameter* vpar = params ? par_buf.reserve(4 * static_cast<std::ptrdiff_t>(count)) : nullptr;
    auto copy_vertex = [&](int slot, int k) {
        vp[slot] = *pts[k];
        vw[slot] = ws[k];
        if (colors)
            vc[slot] = *cols[k];
        if (normals)
            vn[slot] = *nrms[k];
        if (params)
            std::copy(pars[k], pars[k] + count, vpar + slot * count);
    };
    bool ok = true;
    auto limit_vertex = [&](int slot, int f, int h) {
        float t;
        if (!pv3d::cut_at_limit(*pts[f], *pts[h], ws[f], ws[h], g, vp[slot], t)) {
            ok = false;
            return;
        }
        vw[slot] = g;
        if (colors)
            vc[slot] = pv3d::lerp_color(*cols[f], *cols[h], t);
        if (normals) {
            vn[slot] = pv3d::lerp_vector(*nrms[f], *nrms[h], t);
            vn[slot].normalize();
        }
        if (params)
            for (int k = 0; k < count; ++k) {
                PX_Parameter const& a = pars[f][k];
                PX_Parameter const& b = pars[h][k];
                vpar[slot * count + k] =
                    PX_Parameter{a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t, a.w + (b.w - a.w) * t};
            }
    };
    int n;
    copy_vertex(0, A);
    if (!b_front) {
        limit_vertex(1, A, B);
        limit_vertex(2, A, C);
        n = 3;
    } else {
        copy_vertex(1, B);
        limit_vertex(2, A, C);
        limit_vertex(3, B, C);
        n = 4;
    }
    if (!ok || !pv3d::all_finite(n, vp))
        return;
    PX_RGB32 const* const single = colors ? nullptr : cols[0];
    if (planes != nullptr) {
        // Each piece goes to the cut; a single colour reaches it as three equal
        // per-vertex colours.
        auto cut_piece = [&](int i0, int i1, int i2) {
            P const* pp[3] = {&vp[i0], &vp[i1], &vp[i2]};
            float const pw[3] = {vw[i0], vw[i1], vw[i2]};
            PX_RGB32 const* pc[3] = {colors ? &vc[i0] : single, colors ? &vc[i1] : single,
                                     colors ? &vc[i2] : single};
            PX_Parameter const* ppar[3] = {params ? vpar + i0 * count : nullptr,
                                           params ? vpar + i1 * count : nullptr,
                                           params ? vpar + i2 * count : nullptr};
            PX_Vector const* pn[3] = {normals ? &vn[i0] : nullptr, normals ? &vn[i1] : nullptr,
                                      normals ? &vn[i2] : nullptr};
            cut_triangle(renderer, rendition, planes, pp, pw, pc, ppar, count, pn);
        };
        cut_piece(0, 1, 2);
        if (n == 4)
            cut_piece(1, 2, 3);
        return;
    }
    draw_strip(renderer, rendition, n, vp, colors ? vc : nullptr, single, vpar, count, vw, normals ? vn : nullptr);
}

}  // namespace

void PV_Draw_Clipped_2DW_Triangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                  PX_Cutting_Plane_Set const* planes, PX_Point const* p0, PX_Point const* p1,
                                  PX_Point const* p2, float w0, float w1, float w2, PX_RGB32 const* c0,
                                  PX_RGB32 const* c1, PX_RGB32 const* c2, PX_Parameter const* par0,
                                  PX_Parameter const* par1, PX_Parameter const* par2, int parameter_count,
                                  PX_Vector const* n0, PX_Vector const* n1, PX_Vector const* n2)
{
    PX_Point const* pts[3] = {p0, p1, p2};
    float const ws[3] = {w0, w1, w2};
    PX_RGB32 const* cols[3] = {c0, c1, c2};
    PX_Parameter const* pars[3] = {par0, par1, par2};
    PX_Vector const* nrms[3] = {n0, n1, n2};
    clipped_triangle(renderer, rendition, planes, pts, ws, cols, pars, parameter_count, nrms);
}

void PV_Draw_Clipped_2DW_Triangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                  PX_Cutting_Plane_Set const* planes, PX_Point_D const* p0, PX_Point_D const* p1,
                                  PX_Point_D const* p2, float w0, float w1, float w2, PX_RGB32 const* c0,
                                  PX_RGB32 const* c1, PX_RGB32 const* c2, PX_Parameter const* par0,
                                  PX_Parameter const* par1, PX_Parameter const* par2, int parameter_count,
                                  PX_Vector const* n0, PX_Vector const* n1, PX_Vector const* n2)
{
    PX_Point_D const* pts[3] = {p0, p1, p2};
    float const ws[3] = {w0, w1, w2};
    PX_RGB32 const* cols[3] = {c0, c1, c2};
    PX_Parameter const* pars[3] = {par0, par1, par2};
    PX_Vector const* nrms[3] = {n0, n1, n2};
    clipped_triangle(renderer, rendition, planes, pts, ws, cols, pars, parameter_count, nrms);
}

void PV_Cut_2DW_Triangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                         PX_Cutting_Plane_Set const* planes, PX_Point const* p0, PX_Point const* p1,
                         PX_Point const* p2, float w0, float w1, float w2, PX_RGB32 const* c0, PX_RGB32 const* c1,
                         PX_RGB32 const* c2, PX_Parameter const* par0, PX_Parameter const* par1,
                         PX_Parameter const* par2, int parameter_count, PX_Vector const* n0, PX_Vector const* n1,
                         PX_Vector const* n2)
{
    PX_Point const* pts[3] = {p0, p1, p2};
    float const ws[3] = {w0, w1, w2};
    PX_RGB32 const* cols[3] = {c0, c1, c2};
    PX_Parameter const* pars[3] = {par0, par1, par2};
    PX_Vector const* nrms[3] = {n0, n1, n2};
    cut_triangle(renderer, rendition, planes, pts, ws, cols, pars, parameter_count, nrms);
}

void PV_Cut_2DW_Triangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                         PX_Cutting_Plane_Set const* planes, PX_Point_D const* p0, PX_Point_D const* p1,
                         PX_Point_D const* p2, float w0, float w1, float w2, PX_RGB32 const* c0, PX_RGB32 const* c1,
                         PX_RGB32 const* c2, PX_Parameter const* par0, PX_Parameter const* par1,
                         PX_Parameter const* par2, int parameter_count, PX_Vector const* n0, PX_Vector const* n1,
                         PX_Vector const* n2)
{
    PX_Point_D const* pts[3] = {p0, p1, p2};
    float const ws[3] = {w0, w1, w2};
    PX_RGB32 const* cols[3] = {c0, c1, c2};
    PX_Parameter const* pars[3] = {par0, par1, par2};
    PX_Vector const* nrms[3] = {n0, n1, n2};
    cut_triangle(renderer, rendition, planes, pts, ws, cols, pars, parameter_count, nrms);
}
