// Gouraud and Phong polylines in screen coordinates that may leave the
// window: thin lines are cut (against the guard rectangle, or the window for
// integer points) with their colours interpolated at the cuts; wide or
// patterned lines well inside the window go whole to the device actions, the
// others are broken down with the window taken into account.

#include "pexal/PV_Clip.h"
#include "pexal/PV_Geometry.h"
#include "pexal/PV_Standard_2D.h"

#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shape.h"
#include "PV_2D_Support.h"
#include "PV_Shade_Support.h"
#include "PV_Shaded_Line_Walk.h"

#include <algorithm>
#include <cmath>

using namespace pv_shade;

namespace {

// Float and double screen coordinates are cut against this rectangle before
// they become integers.
constexpr PX_Int_Rectangle Guard = {-1073741824, 1073741824, -1073741824, 1073741824};

int32_t round_double(double v)
{
    if (!(v == v))
        return 0;
    double const r = v >= 0.0 ? v + 0.5 : v - 0.49999999999;
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return int32_t(r);
}

PX_DCI_Point round_any(PX_Point const& p) { return round_point(p); }
PX_DCI_Point round_any(PX_Point_D const& p)
{
    return PX_DCI_Point{round_double(p.x), round_double(p.y), round_double(p.z)};
}

PX_Int_Rectangle grown(PX_Int_Rectangle const& r, int64_t m)
{
    auto c = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return PX_Int_Rectangle{c(r.left - m), c(r.right + m), c(r.bottom - m), c(r.top + m)};
}

// The parameter along p0-p1 where the segment crosses the edges named by an
// outcode: the largest crossing when entering, the smallest when leaving.
template <class P>
double crossing(short code, PX_Int_Rectangle const& r, P const& p0, P const& p1, bool entering)
{
    double t = entering ? 0.0 : 1.0;
    double const dx = double(p1.x) - double(p0.x), dy = double(p1.y) - double(p0.y);
    auto take = [&](double v) {
        if (v == v)
            t = entering ? std::max(t, v) : std::min(t, v);
    };
    if (code & 1)
        take((double(r.left) - double(p0.x)) / dx);
    else if (code & 4)
        take((double(r.right) - double(p0.x)) / dx);
    if (code & 8)
        take((double(r.bottom) - double(p0.y)) / dy);
    else if (code & 2)
        take((double(r.top) - double(p0.y)) / dy);
    return t;
}

// The cut colours carry the alpha channel interpolated like the others.
PX_RGB32 with_cut_alpha(PX_RGB32 cut, PX_RGB32 c0, PX_RGB32 c1, double t)
{
    double const a = double(c0.alpha()) + (double(c1.alpha()) - double(c0.alpha())) * t;
    return cut.with_alpha(unsigned(round_double(a)) & 0xFFu);
}

// The thin path of the float and double forms: runs inside the guard
// rectangle, cut where they leave it with the colour at the cut, each handed
// to the 2DI Gouraud action.
template <class P>
void guard_runs(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, P const* points,
                PX_RGB32 const* colours)
{
    if (count <= 0)
        return;
    Scratch<short, 65> codes(count + 1);
    int const visible = PV_Clip(Guard, count, points, codes.get());
    Scratch<PX_DCI_Point, 64> out(count + 2);
    Scratch<PX_RGB32, 64> cut(count + 2);
    auto emit = [&](int n) {
        call<PX_Action::Draw_2DI_Gouraud_Polyline>(renderer, rendition, n, static_cast<PX_DCI_Point const*>(out.get()),
                                                   static_cast<PX_RGB32 const*>(cut.get()));
    };
    if (visible == count) {
        for (int i = 0; i < count; ++i)
            out[i] = round_any(points[i]);
        call<PX_Action::Draw_2DI_Gouraud_Polyline>(renderer, rendition, count,
                                                   static_cast<PX_DCI_Point const*>(out.get()), colours);
        return;
    }
    if (visible == 0)
        return;
    codes[count] = 0x1000;  // sentinel: none of the four bits
    int i = 0;
    if (codes[0] == 0) {
        int j = 0;
        while (codes[j] == 0)
            ++j;
        for (int k = 0; k < j; ++k) {
            out[k] = round_any(points[k]);
            cut[k] = colours[k];
        }
        PV_Preclip_Tail(codes[j], Guard, points + j - 1, &out[j], colours + j - 1, &cut[j]);
        cut[j] = with_cut_alpha(cut[j], colours[j - 1], colours[j],
                                crossing(codes[j], Guard, points[j - 1], points[j], false));
        emit(j + 1);
        i = j;
    }
    for (;;) {
        while ((codes[i + 1] & 0xF) != 0) {
            if ((codes[i] & codes[i + 1]) == 0 &&
                PV_Preclip_Ends(&codes[i], Guard, points + i, out.get(), colours + i, cut.get())) {
                cut[0] = with_cut_alpha(cut[0], colours[i], colours[i + 1],
                                        crossing(codes[i], Guard, points[i], points[i + 1], true));
                cut[1] = with_cut_alpha(cut[1], colours[i], colours[i + 1],
                                        crossing(codes[i + 1], Guard, points[i], points[i + 1], false));
                emit(2);
            }
            ++i;
        }
        if (i + 1 >= count)
            return;
        PV_Preclip_Head(codes[i], Guard, points + i, &out[0], colours + i, &cut[0]);
        cut[0] = with_cut_alpha(cut[0], colours[i], colours[i + 1],
                                crossing(codes[i], Guard, points[i], points[i + 1], true));
        int k = 0;
        while (i + 1 + k < count && codes[i + 1 + k] == 0) {
            out[k + 1] = round_any(points[i + 1 + k]);
            cut[k + 1] = colours[i + 1 + k];
            ++k;
        }
        if (i + k >= count - 1) {
            emit(k + 1);
            return;
        }
        PV_Preclip_Tail(codes[i + k + 1], Guard, points + i + k, &out[k + 1], colours + i + k, &cut[k + 1]);
        cut[k + 1] = with_cut_alpha(cut[k + 1], colours[i + k], colours[i + k + 1],
                                    crossing(codes[i + k + 1], Guard, points[i + k], points[i + k + 1], false));
        emit(k + 2);
        i = i + k + 1;
    }
}

// The thin path of the integer forms: runs inside the window go to the device
// action; segments crossing its edge are cut and drawn by the clipped line.
template <class Run>
void window_runs(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                 PX_DCI_Point const* points, PX_RGB32 const* colours, Run&& run)
{
    if (count < 2)
        return;
    Scratch<short, 64> codes(count);
    int const visible = PV_Clip(rendition->transform().hard_clip, count, points, codes.get());
    if (visible == count) {
        run(0, count);
        return;
    }
    if (visible == 0)
        return;
    int i = 0;
    while (i + 1 < count) {
        if ((codes[i] & codes[i + 1]) != 0) {
            ++i;
        } else if (codes[i] != 0 || codes[i + 1] != 0) {
            PV_Draw_Clipped_2D_Line(renderer, rendition, points + i, points + i + 1,
                                    colours != nullptr ? colours + i : nullptr,
                                    colours != nullptr ? colours + i + 1 : nullptr, false);
            ++i;
        } else {
            int e = i + 1;
            while (e + 1 < count && codes[e + 1] == 0)
                ++e;
            run(i, e - i + 1);
            i = e;
        }
    }
}

// The wide and patterned breakdown against the outer rectangle.
template <class P>
void break_down(Shading kind, PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                P const* points, Shaded_Arrays const& arrays, float w, float unit, int16_t const* array,
                PX_Int_Rectangle const& outer)
{
    PX_Int_Rectangle const& clip = rendition->transform().hard_clip;
    if (clip.left > clip.right || clip.bottom > clip.top)
        return;  // an empty window: no piece can be seen
    Scratch<short, 64> codes(std::max(count, 1));
    if (PV_Clip(outer, count, points, codes.get()) == 0)
        return;
    Shaded_Line_Walk<P> walk(kind, renderer, rendition, count, points, arrays, w, unit, array);
    walk.set_window(pv2d::piece_reach(rendition->transform().hard_clip, w, outer), codes.get());
    if (w <= 1.0f)
        walk.thin_patterned();
    else
        walk.wide();
}

struct Line_Frame {
    float w, unit;
    int16_t const* array;
    PX_Int_Rectangle inner, outer;
    bool inner_ok;
    bool thin() const { return array == nullptr && w <= 1.0f; }
};

Line_Frame frame(PX_Renderer_Data const* renderer, PX_Rendition const* rendition)
{
    PX_Line_Data const& line = rendition->line();
    Line_Frame f;
    f.w = effective_weight(renderer, line);
    f.unit = pattern_unit(renderer, line);
    f.array = shaded_dash_array(line, f.unit);
    int64_t const m = int64_t(std::max(0.0f, std::trunc(6.0f * f.w)));
    PX_Int_Rectangle const clip = rendition->transform().hard_clip;
    f.inner = grown(clip, -m);
    f.outer = grown(clip, m);
    f.inner_ok = f.inner.left < f.inner.right && f.inner.bottom < f.inner.top;
    return f;
}

template <class P>
bool all_inside(PX_Int_Rectangle const& r, int count, P const* points)
{
    if (count <= 0)
        return false;
    Scratch<short, 64> codes(count);
    return PV_Clip(r, count, points, codes.get()) == count;
}

// The common course of the float and integer forms: a user line shape draws
// the line itself; otherwise thin lines take thin(), lines well inside the
// window whole() and the others the breakdown against the outer rectangle.
template <class P, class Thin, class Whole>
void shaded_polyline(Shading kind, PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                     P const* points, Shaded_Arrays const& arrays, float const* w, Thin&& thin, Whole&& whole)
{
    bool const phong = kind == Shading::Phong;
    if (PX_Shape_Engine_Data const* engine = pv_dc::line_engine(rendition)) {
        engine->draw_2d_polyline(renderer, rendition, count, points, arrays.colours,
                                 PX_Shape_Color(phong ? 3 : 2), nullptr, phong ? 0 : 1, w, arrays.normals);
        return;
    }
    Line_Frame const f = frame(renderer, rendition);
    if (f.thin()) {
        thin();
        return;
    }
    if (f.inner_ok && all_inside(f.inner, count, points)) {
        whole();
        return;
    }
    break_down(kind, renderer, rendition, count, points, arrays, f.w, f.unit, f.array, f.outer);
}

// A point with a NaN or infinite coordinate breaks the line: each finite run
// of two or more points is drawn by draw(offset, count) with its per-point
// data taken from the same offset. False (nothing drawn) when all are finite.
template <class P, class Draw>
bool split_runs(int count, P const* points, Draw&& draw)
{
    return pv2d::split_at_non_finite(count, points, 2,
                                     [&](int n, P const* run) { draw(static_cast<int>(run - points), n); });
}

template <class T>
T const* from(T const* array, int offset)
{
    return array != nullptr ? array + offset : nullptr;
}

}  // namespace

// ---- Gouraud ----

void PV_Standard_Draw_2D_Gouraud_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                          PX_Point const* points, PX_RGB32 const* colors)
{
    if (rendition == nullptr || points == nullptr || colors == nullptr || count <= 0)
        return;
    if (split_runs(count, points, [&](int at, int n) {
            PV_Standard_Draw_2D_Gouraud_Polyline(renderer, rendition, n, points + at, colors + at);
        }))
        return;
    Shaded_Arrays arrays;
    arrays.colours = colors;
    shaded_polyline(
        Shading::Gouraud, renderer, rendition, count, points, arrays, nullptr,
        [&] { guard_runs(renderer, rendition, count, points, colors); },
        [&] { call<PX_Action::Draw_DC_Gouraud_Polyline>(renderer, rendition, count, points, colors); });
}

void PV_Standard_Draw_2DI_Gouraud_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                           int count, PX_DCI_Point const* points, PX_RGB32 const* colors)
{
    if (rendition == nullptr || points == nullptr || colors == nullptr || count <= 0)
        return;
    Shaded_Arrays arrays;
    arrays.colours = colors;
    shaded_polyline(
        Shading::Gouraud, renderer, rendition, count, points, arrays, nullptr,
        [&] {
            window_runs(renderer, rendition, count, points, colors, [&](int s, int n) {
                call<PX_Action::Draw_DCI_Gouraud_Polyline>(renderer, rendition, n, points + s, colors + s);
            });
        },
        [&] { call<PX_Action::Draw_DCI_Gouraud_Polyline>(renderer, rendition, count, points, colors); });
}

void PV_Standard_Draw_2DD_Gouraud_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                           int count, PX_Point_D const* points, PX_RGB32 const* colors)
{
    if (rendition == nullptr || points == nullptr || colors == nullptr || count <= 0)
        return;
    if (split_runs(count, points, [&](int at, int n) {
            PV_Standard_Draw_2DD_Gouraud_Polyline(renderer, rendition, n, points + at, colors + at);
        }))
        return;
    guard_runs(renderer, rendition, count, points, colors);
}

// ---- Phong ----

void PV_Standard_Draw_2D_Phong_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                        PX_Point const* points, PX_Vector const* normals, PX_RGB32 const* colors,
                                        PX_Point const* positions, float const* w)
{
    if (rendition == nullptr || points == nullptr || normals == nullptr || count <= 0)
        return;
    if (split_runs(count, points, [&](int at, int n) {
            PV_Standard_Draw_2D_Phong_Polyline(renderer, rendition, n, points + at, normals + at, from(colors, at),
                                               from(positions, at), from(w, at));
        }))
        return;
    Shaded_Arrays arrays;
    arrays.colours = colors;
    arrays.normals = normals;
    arrays.positions = positions;
    shaded_polyline(
        Shading::Phong, renderer, rendition, count, points, arrays, w,
        [&] {
            // Every point rounded (coordinates beyond the integer range held
            // at its ends); the integer action cuts against the window.
            pv_dc::call_rounded<PX_Action::Draw_2DI_Phong_Polyline>(renderer, rendition, count, points, normals,
                                                                    colors, positions, w);
        },
        [&] {
            call<PX_Action::Draw_DC_Phong_Polyline>(renderer, rendition, count, points, normals, colors, positions,
                                                    w);
        });
}

void PV_Standard_Draw_2DI_Phong_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                         PX_DCI_Point const* points, PX_Vector const* normals, PX_RGB32 const* colors,
                                         PX_Point const* positions, float const* w)
{
    if (rendition == nullptr || points == nullptr || normals == nullptr || count < 2)
        return;
    Shaded_Arrays arrays;
    arrays.colours = colors;
    arrays.normals = normals;
    arrays.positions = positions;
    shaded_polyline(
        Shading::Phong, renderer, rendition, count, points, arrays, w,
        [&] {
            window_runs(renderer, rendition, count, points, colors, [&](int s, int n) {
                call<PX_Action::Draw_DCI_Phong_Polyline>(renderer, rendition, n, points + s, normals + s,
                                                         colors != nullptr ? colors + s : nullptr,
                                                         positions != nullptr ? positions + s : nullptr,
                                                         w != nullptr ? w + s : nullptr);
            });
        },
        [&] {
            call<PX_Action::Draw_DCI_Phong_Polyline>(renderer, rendition, count, points, normals, colors, positions,
                                                     w);
        });
}

void PV_Standard_Draw_2DD_Phong_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                         PX_Point_D const* points, PX_Vector const* normals, PX_RGB32 const* colors,
                                         PX_Point_D const* positions, float const* w)
{
    if (rendition == nullptr || points == nullptr || normals == nullptr || count <= 0)
        return;
    if (split_runs(count, points, [&](int at, int n) {
            PV_Standard_Draw_2DD_Phong_Polyline(renderer, rendition, n, points + at, normals + at, from(colors, at),
                                                from(positions, at), from(w, at));
        }))
        return;
    Scratch<PX_DCI_Point, 64> q(count);
    for (int i = 0; i < count; ++i)
        q[i] = round_any(points[i]);
    call<PX_Action::Draw_2DI_Phong_Polyline>(renderer, rendition, count, static_cast<PX_DCI_Point const*>(q.get()),
                                             normals, colors, static_cast<PX_Point const*>(nullptr), w);
}
