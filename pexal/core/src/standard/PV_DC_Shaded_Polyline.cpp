// Gouraud and Phong polylines in device coordinates: thin solid lines go to
// the integer actions or the span lines, complex clips cut them with colours,
// normals and depth interpolated onto the cuts, and wide or patterned lines are
// broken down into pieces, caps and joins by the shaded line walk.

#include "pexal/PV_DC_Routines.h"
#include "pexal/PV_Shaded_Spans.h"
#include "pexal/PV_Standard_DC.h"

#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shape.h"
#include "PV_Shade_Support.h"
#include "PV_Shaded_Line_Walk.h"

#include <cmath>
#include <vector>

using namespace pv_shade;

namespace {

bool needs_thin_copy(PX_Rendition const* rendition)
{
    PX_Line_Data const& line = rendition->line();
    return line.line_weight >= 2 || line.line_pattern != 0;
}

// Cuts a thin polyline by the complex clip segment by segment and hands every
// inside part on with its colours (and normals) interpolated along the
// segment's longer axis. A segment that moves only in z gives its parts the
// values of its first point.
template <class Emit>
void clip_segments(PX_Rendition const* rendition, int count, PX_DCI_Point const* points, Emit&& emit)
{
    if (count < 2)
        return;
    PX_Transform_Data const& t = rendition->transform();
    PX_Contour_Set const clip = t.complex_clip;  // keeps the clip body for the call
    PX_Rendition copy(*rendition);
    copy.set_complex_clip(nullptr, false);
    Scratch<PX_Point, 64> f(count);
    for (int i = 0; i < count; ++i)
        f[i] = point_of(points[i]);
    std::vector<float> fractions;
    for (int i = 0; i + 1 < count; ++i) {
        PX_Point const& p0 = f[i];
        PX_Point const& p1 = f[i + 1];
        if (p0.x == p1.x && p0.y == p1.y && p0.z == p1.z)
            continue;
        PX_Contour_Set const segment(2, &f[i], false);
        PX_Pointer<PX_Contour_Set_Data> const parts(clip->process(PX_Contour_Operation{4}, segment.data()));
        if (!parts || parts->contour_count <= 0 || parts->points == nullptr || parts->contour_lengths == nullptr)
            continue;
        float const dx = p1.x - p0.x, dy = p1.y - p0.y;
        bool const by_x = std::fabs(dx) >= std::fabs(dy);
        float const span = by_x ? dx : dy;
        float const k = span != 0.0f ? 1.0f / span : 0.0f;
        PX_Point* p = parts->points;
        for (int c = 0; c < parts->contour_count; ++c) {
            int const n = parts->contour_lengths[c];
            if (n <= 0)
                continue;
            fractions.assign(std::size_t(n), 0.0f);
            for (int j = 0; j < n; ++j) {
                float const along = by_x ? p[j].x - p0.x : p[j].y - p0.y;
                fractions[std::size_t(j)] = k * along;  // (p1 - p0) x k x t over the axis
            }
            emit(copy, i, n, p, fractions.data());
            p += n;
        }
    }
}

uint32_t mix_channel(unsigned a, unsigned b, float t)
{
    return uint32_t(trunc_int(float(a) + float(int(b) - int(a)) * t)) & 0xFFu;
}

PX_RGB32 mix(PX_RGB32 a, PX_RGB32 b, float t)
{
    return PX_RGB32(mix_channel(a.red(), b.red(), t), mix_channel(a.green(), b.green(), t),
                    mix_channel(a.blue(), b.blue(), t), mix_channel(a.alpha(), b.alpha(), t));
}

// The common course of the Gouraud and Phong forms: a user line shape draws
// the line itself; thin solid lines take thin(), the others the shaded walk.
template <class P, class Thin>
void shaded_polyline(Shading kind, PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                     P const* points, Shaded_Arrays const& arrays, float const* w, Thin&& thin)
{
    bool const phong = kind == Shading::Phong;
    PX_Line_Data const& line = rendition->line();
    if (PX_Shape_Engine_Data const* engine = pv_dc::line_engine(rendition)) {
        engine->draw_2d_polyline(renderer, rendition, count, points, arrays.colours,
                                 PX_Shape_Color(phong ? 3 : 2), nullptr, phong ? 0 : 1, w, arrays.normals);
        return;
    }
    float const weight = effective_weight(renderer, line);
    float const unit = pattern_unit(renderer, line);
    int16_t const* array = shaded_dash_array(line, unit);
    if (array == nullptr && weight <= 1.0f) {
        thin();
        return;
    }
    Shaded_Line_Walk<P> walk(kind, renderer, rendition, count, points, arrays, weight, unit, array);
    if (weight <= 1.0f)
        walk.thin_patterned();
    else
        walk.wide();
}

// The thin integer line without a complex clip: segment(r, i) draws segment i
// as a span line, r the rendition (thinned when it has to be).
template <class Segment>
void span_segments(PX_Rendition const* rendition, int count, Segment&& segment)
{
    if (count < 2)
        return;
    std::optional<PX_Rendition> thin;
    if (needs_thin_copy(rendition))
        thin.emplace(pv_dc::thin_solid(*rendition));
    PX_Rendition const* r = thin ? &*thin : rendition;
    for (int i = 0; i + 1 < count; ++i)
        segment(r, i);
}

// ---- Gouraud ----

template <class P>
void gouraud_polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, P const* points,
                      PX_RGB32 const* colours)
{
    if (count <= 0 || points == nullptr || rendition == nullptr || colours == nullptr)
        return;
    Shaded_Arrays arrays;
    arrays.colours = colours;
    shaded_polyline(Shading::Gouraud, renderer, rendition, count, points, arrays, nullptr, [&] {
        if constexpr (std::is_same_v<P, PX_Point>) {
            pv_dc::call_rounded<PX_Action::Draw_DCI_Gouraud_Polyline>(renderer, rendition, count, points, colours);
        } else if (rendition->transform().complex_clip.empty()) {
            span_segments(rendition, count, [&](PX_Rendition const* r, int i) {
                PV_Span_DCI_Gouraud_Line(renderer, r, points + i, colours + i);
            });
        } else {
            std::vector<PX_RGB32> c;
            clip_segments(rendition, count, points, [&](PX_Rendition const& copy, int i, int n, PX_Point* p,
                                                         float const* t) {
                c.resize(std::size_t(n));
                for (int j = 0; j < n; ++j)
                    c[std::size_t(j)] = mix(colours[i], colours[i + 1], t[j]);
                call<PX_Action::Draw_DC_Gouraud_Polyline>(renderer, &copy, n, static_cast<PX_Point const*>(p),
                                                          static_cast<PX_RGB32 const*>(c.data()));
            });
        }
    });
}

// ---- Phong ----

template <class P>
void phong_polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, P const* points,
                    PX_Vector const* normals, PX_RGB32 const* colours, PX_Point const* positions, float const* w)
{
    if (count <= 0 || points == nullptr || rendition == nullptr || normals == nullptr)
        return;
    Shaded_Arrays arrays;
    arrays.colours = colours;
    arrays.normals = normals;
    arrays.positions = positions;
    shaded_polyline(Shading::Phong, renderer, rendition, count, points, arrays, w, [&] {
        if constexpr (std::is_same_v<P, PX_Point>) {
            pv_dc::call_rounded<PX_Action::Draw_DCI_Phong_Polyline>(renderer, rendition, count, points, normals,
                                                                    colours, positions, w);
        } else if (rendition->transform().complex_clip.empty()) {
            span_segments(rendition, count, [&](PX_Rendition const* r, int i) {
                PV_Span_DCI_Phong_Line(renderer, r, points + i, normals + i, colours ? colours + i : nullptr,
                                       positions ? positions + i : nullptr, w ? w + i : nullptr);
            });
        } else {
            std::vector<PX_RGB32> c;
            std::vector<PX_Vector> n;
            clip_segments(rendition, count, points, [&](PX_Rendition const& copy, int i, int m, PX_Point* p,
                                                         float const* t) {
                c.resize(std::size_t(m));
                n.resize(std::size_t(m));
                PX_Point const p0 = point_of(points[i]), p1 = point_of(points[i + 1]);
                PX_Vector const n0 = normals[i], n1 = normals[i + 1];
                for (int j = 0; j < m; ++j) {
                    p[j].z = p0.z + (p1.z - p0.z) * t[j];
                    PX_Vector v{n0.x + (n1.x - n0.x) * t[j], n0.y + (n1.y - n0.y) * t[j],
                                n0.z + (n1.z - n0.z) * t[j]};
                    v.normalize();
                    n[std::size_t(j)] = v;
                    if (colours != nullptr)
                        c[std::size_t(j)] = mix(colours[i], colours[i + 1], t[j]);
                }
                call<PX_Action::Draw_DC_Phong_Polyline>(renderer, &copy, m, static_cast<PX_Point const*>(p),
                                                        static_cast<PX_Vector const*>(n.data()),
                                                        colours != nullptr ? static_cast<PX_RGB32 const*>(c.data())
                                                                           : nullptr,
                                                        static_cast<PX_Point const*>(nullptr),
                                                        static_cast<float const*>(nullptr));
            });
        }
    });
}

}  // namespace

void PV_Standard_Draw_DC_Gouraud_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                          PX_Point const* points, PX_RGB32 const* colors)
{
    gouraud_polyline(renderer, rendition, count, points, colors);
}

void PV_Standard_Draw_DCI_Gouraud_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                           PX_DCI_Point const* points, PX_RGB32 const* colors)
{
    gouraud_polyline(renderer, rendition, count, points, colors);
}

void PV_Standard_Draw_DC_Phong_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                        PX_Point const* points, PX_Vector const* normals, PX_RGB32 const* colors,
                                        PX_Point const* positions, float const* w)
{
    phong_polyline(renderer, rendition, count, points, normals, colors, positions, w);
}

void PV_Standard_Draw_DCI_Phong_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                         PX_DCI_Point const* points, PX_Vector const* normals, PX_RGB32 const* colors,
                                         PX_Point const* positions, float const* w)
{
    phong_polyline(renderer, rendition, count, points, normals, colors, positions, w);
}
