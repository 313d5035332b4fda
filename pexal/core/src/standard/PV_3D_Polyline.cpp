// 3D polylines: transform, near-limit walk and cutting by the rendition's
// cutting planes; the cut of one segment at the near limit and the cut of a
// 2DW polyline by screen planes, shared with linestrips and lattices.

#include "PV_3D_Line_Walk.h"
#include "pexal/PV_Standard_2D.h"
#include "pexal/PX_Cutting_Plane.h"
#include "pexal/PX_Point_Set.h"

#include <algorithm>
#include <limits>

namespace {

// ---- cut at the near limit ---------------------------------------------------

template <class P, class R>
R compute_line_clip(PX_Rendition const* rendition, P const* front, P const* behind, float front_w, float behind_w,
                    P* result, PX_RGB32 const* front_color, PX_RGB32 const* behind_color, PX_RGB32* result_color)
{
    float t = 0.0f;
    if (!pv3d::cut_at_limit(*front, *behind, front_w, behind_w, pv3d::w_limit(rendition), *result, t)) {
        auto const nan = std::numeric_limits<decltype(result->x)>::quiet_NaN();
        *result = P{nan, nan, 0};
    }
    if (result_color != nullptr && front_color != nullptr && behind_color != nullptr)
        *result_color = std::isfinite(t) ? pv3d::lerp_color(*front_color, *behind_color, static_cast<R>(t))
                                         : *front_color;
    return static_cast<R>(t);
}

// ---- cut by screen planes ----------------------------------------------------

template <class P>
void draw_cut_piece(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, P const* q,
                    PX_RGB32 const* colors2, bool segment_color, PX_Parameter const* params, int width,
                    PX_Vector const* normals2)
{
    constexpr bool single = std::is_same_v<P, PX_Point>;
    if (params != nullptr) {
        if constexpr (single)
            pv3d::call<PX_Action::Draw_2D_Textured_Polyline>(renderer, rendition, 2, q, colors2, params, width,
                                                              static_cast<float const*>(nullptr), normals2);
        return;
    }
    if (normals2 != nullptr) {
        if constexpr (single)
            pv3d::call<PX_Action::Draw_2D_Phong_Polyline>(renderer, rendition, 2, q, normals2, colors2,
                                                           static_cast<PX_Point const*>(nullptr),
                                                           static_cast<float const*>(nullptr));
        else
            PV_Standard_Draw_2DD_Phong_Polyline(renderer->action(PX_Action::Draw_2DD_Phong_Polyline).owner, rendition,
                                                2, q, normals2, colors2, nullptr, nullptr);
        return;
    }
    if (colors2 == nullptr) {
        if constexpr (single)
            pv3d::call<PX_Action::Draw_2D_Polyline>(renderer, rendition, 2, q);
        else
            pv3d::call<PX_Action::Draw_2DD_Polyline>(renderer, rendition, 2, q);
    } else if (segment_color) {
        if constexpr (single)
            pv3d::call<PX_Action::Draw_2D_Colorized_Polyline>(renderer, rendition, 2, q, colors2, true);
        else
            pv3d::call<PX_Action::Draw_2DD_Colorized_Polyline>(renderer, rendition, 2, q, colors2, true);
    } else {
        if constexpr (single)
            pv3d::call<PX_Action::Draw_2D_Gouraud_Polyline>(renderer, rendition, 2, q, colors2);
        else
            pv3d::call<PX_Action::Draw_2DD_Gouraud_Polyline>(renderer, rendition, 2, q, colors2);
    }
}

template <class P>
void cut_polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Cutting_Plane_Set const* planes,
                  int count, P const* points, PX_RGB32 const* colors, bool per_segment, PX_Parameter const* parameters,
                  int width, float const* w, PX_Vector const* normals)
{
    using T = decltype(points->x);
    constexpr bool single = std::is_same_v<P, PX_Point>;
    if (count < 2 || points == nullptr)
        return;
    if constexpr (!single) {
        parameters = nullptr;  // the double form carries no parameters and no w
        w = nullptr;
    }
    if (parameters != nullptr && width < 1)
        parameters = nullptr;
    bool const perspective = (rendition->misc().parameter_flags & 1u) != 0;
    PX_Cutting_Plane_Set_Data const* const set = planes != nullptr ? planes->data() : nullptr;
    pv3d::Scratch<PX_Parameter, 16> param_buffer;
    PX_Parameter* const pbuf = parameters != nullptr ? param_buffer.reserve(2 * static_cast<std::ptrdiff_t>(width))
                                                     : nullptr;

    for (int i = 0; i + 1 < count; ++i) {
        P const& p0 = points[i];
        P const& p1 = points[i + 1];
        T const dx = p1.x - p0.x, dy = p1.y - p0.y, dz = p1.z - p0.z;
        T t_enter = 0, t_exit = 1;
        bool gone = false;
        if (set != nullptr)
            for (auto* node = set->first(); node != nullptr && !node->handle.empty(); node = node->next) {
                PX_Plane const& s = node->handle->screen_plane;
                T const a = s.a, b = s.b, c = s.c, d = s.d;
                T const s0 = a * p0.x + b * p0.y + c * p0.z + d;
                T const s1 = a * p1.x + b * p1.y + c * p1.z + d;
                if (s0 >= 0 && s1 >= 0) {
                    gone = true;
                    break;
                }
                if (s0 < 0 && s1 <= 0)
                    continue;
                if (!(s0 < 0 || s0 >= 0) || !(s1 < 0 || s1 >= 0)) {  // NaN plane values
                    gone = true;
                    break;
                }
                T const e = a * dx + b * dy + c * dz;
                if (!(std::abs(e) > static_cast<T>(1e-6))) {
                    gone = true;
                    break;
                }
                if (s0 >= 0)
                    t_enter = std::max(t_enter, -s0 / e);
                else
                    t_exit = std::min(t_exit, -s0 / e);
            }
        if (!gone && !(t_exit < t_enter)) {
            P q[2] = {P{p0.x + dx * t_enter, p0.y + dy * t_enter, p0.z + dz * t_enter},
                      P{p0.x + dx * t_exit, p0.y + dy * t_exit, p0.z + dz * t_exit}};
            if (pv3d::finite(q[0]) && pv3d::finite(q[1])) {
                T const ts[2] = {t_enter, t_exit};
                PX_RGB32 col[2];
                PX_RGB32 const* cols = nullptr;
                if (colors != nullptr) {
                    for (int e = 0; e < 2; ++e)
                        col[e] = per_segment ? colors[i] : pv3d::lerp_color(colors[i], colors[i + 1], ts[e]);
                    cols = col;
                }
                PX_Vector nrm[2];
                PX_Vector const* nrms = nullptr;
                if (normals != nullptr) {
                    for (int e = 0; e < 2; ++e) {
                        nrm[e] = pv3d::lerp_vector(normals[i], normals[i + 1], static_cast<float>(ts[e]));
                        nrm[e].normalize();
                    }
                    nrms = nrm;
                }
                if (pbuf != nullptr) {
                    PX_Parameter const* a = parameters + static_cast<std::ptrdiff_t>(i) * width;
                    PX_Parameter const* b = a + width;
                    for (int e = 0; e < 2; ++e) {
                        float s = static_cast<float>(ts[e]);
                        if (w != nullptr && perspective && w[i] != 0.0f) {
                            float const r = w[i + 1] / w[i];
                            float const den = (1.0f - r) * s + r;
                            if (den != 0.0f && std::isfinite(den))
                                s = s / den;
                        }
                        for (int k = 0; k < width; ++k)
                            pbuf[e * width + k] = PX_Parameter{a[k].u + (b[k].u - a[k].u) * s,
                                                               a[k].v + (b[k].v - a[k].v) * s,
                                                               a[k].w + (b[k].w - a[k].w) * s};
                    }
                }
                draw_cut_piece(renderer, rendition, q, cols, per_segment, pbuf, width, nrms);
            }
        }
    }
}

// ---- the 3D polyline -----------------------------------------------------------

template <class P>
struct Polyline_Walk {
    PX_Renderer_Data const* renderer;
    PX_Rendition const* work;
    PX_Rendition const* rendition;
    PX_Cutting_Plane_Set const* planes;
    P const* points;
    float const* w;
    short const* codes;
    P* piece;
    int n;
    int m = 0;

    int size() const { return n; }
    bool behind(int k) const { return (codes[k] & pv3d::Behind) != 0; }
    void start() { m = 0; }
    void vertex(int k) { piece[m++] = points[k]; }
    void cut(int front, int back)
    {
        float t;
        if (pv3d::cut_at_limit(points[front], points[back], w[front], w[back], pv3d::w_limit(rendition), piece[m], t))
            ++m;
    }
    void finish() { draw(m, piece); }
    void draw(int count, P const* p) const
    {
        if (count < 2)
            return;
        if (planes != nullptr)
            cut_polyline(renderer, work, planes, count, p, nullptr, false, nullptr, 1, nullptr, nullptr);
        else if constexpr (std::is_same_v<P, PX_Point>)
            pv3d::call<PX_Action::Draw_2D_Polyline>(renderer, work, count, p);
        else
            pv3d::call<PX_Action::Draw_2DD_Polyline>(renderer, work, count, p);
    }
};

template <class P, class In>
void draw_polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Rendition const& work,
                   PX_Cutting_Plane_Set const* planes, int n, In const* in)
{
    pv3d::Scratch<P> points;
    pv3d::Scratch<float> w;
    pv3d::Scratch<short> codes;
    points.reserve(n);
    w.reserve(n);
    codes.reserve(n);
    short any = 0;
    int const result = PV_Transform_And_Clip(rendition, n, in, points.get(), w.get(), codes.get(), &any);
    if constexpr (std::is_same_v<P, PX_Point>)
        if (planes == nullptr && result == n) {
            pv3d::call<PX_Action::Draw_DC_Polyline>(renderer, &work, n, points.get());
            return;
        }
    if (result == 0)
        return;
    Polyline_Walk<P> walk{renderer, &work, rendition, planes, points.get(), w.get(), codes.get(), nullptr, n};
    if ((any & pv3d::Behind) == 0) {
        walk.draw(n, points.get());
        return;
    }
    pv3d::Scratch<P> piece;
    walk.piece = piece.reserve(n);
    pv3d::near_limit_walk(walk);
}

}  // namespace

float PV_Compute_2DW_Line_Clip(PX_Renderer_Data const*, PX_Rendition const* rendition, PX_Point const* front,
                               PX_Point const* behind, float front_w, float behind_w, PX_Point* result,
                               PX_RGB32 const* front_color, PX_RGB32 const* behind_color, PX_RGB32* result_color)
{
    return compute_line_clip<PX_Point, float>(rendition, front, behind, front_w, behind_w, result, front_color,
                                              behind_color, result_color);
}

double PV_Compute_2DW_Line_Clip(PX_Renderer_Data const*, PX_Rendition const* rendition, PX_Point_D const* front,
                                PX_Point_D const* behind, float front_w, float behind_w, PX_Point_D* result,
                                PX_RGB32 const* front_color, PX_RGB32 const* behind_color, PX_RGB32* result_color)
{
    return compute_line_clip<PX_Point_D, double>(rendition, front, behind, front_w, behind_w, result, front_color,
                                                 behind_color, result_color);
}

void PV_Cut_2DW_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                         PX_Cutting_Plane_Set const* planes, int count, PX_Point const* points,
                         PX_RGB32 const* colors, bool colors_per_segment, PX_Parameter const* parameters,
                         int parameter_width, float const* w, PX_Vector const* normals)
{
    cut_polyline(renderer, rendition, planes, count, points, colors, colors_per_segment, parameters, parameter_width,
                 w, normals);
}

void PV_Cut_2DW_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                         PX_Cutting_Plane_Set const* planes, int count, PX_Point_D const* points,
                         PX_RGB32 const* colors, bool colors_per_segment, PX_Parameter const* parameters,
                         int parameter_width, float const* w, PX_Vector const* normals)
{
    cut_polyline(renderer, rendition, planes, count, points, colors, colors_per_segment, parameters, parameter_width,
                 w, normals);
}

void PV_Standard_Draw_3D_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                  PX_Polyline const* polyline)
{
    PX_Point_Set_Data const* const body = polyline != nullptr ? polyline->data() : nullptr;
    if (body == nullptr || body->count < 2 || (body->points == nullptr && body->points_d == nullptr))
        return;
    PX_Rendition work(*rendition);
    PX_Cutting_Plane_Set planes;
    PX_Cutting_Plane_Set const* const cut = pv3d::take_cutting_planes(rendition, work, planes);
    if (body->points != nullptr)
        draw_polyline<PX_Point>(renderer, rendition, work, cut, body->count, body->points);
    else
        draw_polyline<PX_Point_D>(renderer, rendition, work, cut, body->count, body->points_d);
}
