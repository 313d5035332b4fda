// Ellipses and elliptical arcs in device coordinates: the elliptical point
// generator, ellipses filled as polygons (whole or as sectors) and arcs
// stroked as polylines, cut to a complex clip first.

#include "pexal/PV_DC_Routines.h"
#include "pexal/PV_Standard_DC.h"

#include "pexal/PX_Contour_Set.h"
#include "PV_DC_Support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using pv_dc::call;

constexpr float Two_Pi = 6.2831854820251465f;
// The most points an ellipse or arc is flattened into, whatever its radius.
constexpr int Max_Points = 8192;

template <class S>
S round_away(S v)
{
    return v >= S(0) ? std::trunc(v + S(0.5)) : std::trunc(v - S(0.5));
}

template <class S>
void store(PX_Point& out, S x, S y, S z)
{
    out = PX_Point{float(round_away(x)), float(round_away(y)), float(z)};
}
template <class S>
void store(PX_Point_D& out, S x, S y, S z)
{
    out = PX_Point_D{double(round_away(x)), double(round_away(y)), double(z)};
}
inline int32_t to_int(double v)
{
    if (!(v == v))
        return INT32_MIN;
    return int32_t(std::clamp(v, -2147483520.0, 2147483520.0));
}
template <class S>
void store(PX_DCI_Point& out, S x, S y, S z)
{
    out = PX_DCI_Point{to_int(double(round_away(x))), to_int(double(round_away(y))), to_int(double(std::trunc(z)))};
}

template <class In, class Out, class A>
void generate_elliptical_points(In const& centre, In const& radii, A start, A end, A rotation, int count, Out* out)
{
    using S = A;  // arithmetic precision follows the angles
    if (count < 2 || out == nullptr)
        return;
    float const tau = std::min(0.5f / float(std::max(double(radii.x), double(radii.y))), 0.01f);
    A const two_pi = A(Two_Pi);
    if (end - start > A(Two_Pi - tau)) {
        start = A(0);
        end = two_pi;
    }
    bool const whole = start == A(0) && end == two_pi;
    A const delta = (end - start) / A(count - 1);
    S const cd = S(std::cos(double(delta))), sd = S(std::sin(double(delta)));
    S const cp = S(std::cos(double(rotation))), sp = S(std::sin(double(rotation)));
    S const rx = S(radii.x), ry = S(radii.y), cx = S(centre.x), cy = S(centre.y), cz = S(centre.z);
    S c = S(std::cos(double(start))), s = S(std::sin(double(start)));
    for (int i = 0; i + 1 < count; ++i) {
        store(out[i], cx + cp * (rx * c) - sp * (ry * s), cy + sp * (rx * c) + cp * (ry * s), cz);
        S const nc = c * cd - s * sd, ns = s * cd + c * sd;
        c = nc;
        s = ns;
    }
    if (whole) {
        out[count - 1] = out[0];
    } else {
        S const ce = S(std::cos(double(end))), se = S(std::sin(double(end)));
        store(out[count - 1], cx + cp * (rx * ce) - sp * (ry * se), cy + sp * (rx * ce) + cp * (ry * se), cz);
    }
}

// Normalises the angles; false when they are not numbers.
bool normalise(double& a, double& b, float tau)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    double const limit = double(Two_Pi - tau);
    if (a <= b) {
        if (b - a > limit)
            a = 0.0, b = double(Two_Pi);
    } else if (a - b > limit) {
        a = 0.0, b = double(Two_Pi);
    } else {
        a -= double(Two_Pi);
    }
    return true;
}

int point_count(double a, double b, float r)
{
    float const s = float(4.0 * std::sqrt(double(r)));
    double const n = std::trunc((b - a) * double(s) / double(Two_Pi)) + 1.0;
    if (!(n >= 2.0))
        return 2;
    return n > double(Max_Points) ? Max_Points : int(n);
}

template <class P>
void draw_dc_ellipse(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, P const* centre,
                     P const* radii, double start, double end, double rotation, PX_RGB32 const* colour)
{
    if (rendition == nullptr || centre == nullptr || radii == nullptr)
        return;
    constexpr bool dc = std::is_same_v<P, PX_Point>;
    float const r = std::max(float(radii->x), float(radii->y));
    if (!(r == r) || !std::isfinite(rotation))
        return;  // no shape for radii or rotations that are not numbers
    if (dc ? r < 1.0f : r <= 0.0f) {
        if constexpr (dc)
            call<PX_Action::Draw_DC_Dot>(renderer, rendition, centre, colour);
        else
            call<PX_Action::Draw_DCI_Dot>(renderer, rendition, centre, colour);
        return;
    }
    float const tau = std::min(0.5f / r, 0.01f);
    double a = start, b = end;
    if (!normalise(a, b, tau))
        return;
    int const count = point_count(a, b, r);
    pv_dc::Scratch<PX_DCI_Point, 64> pts(count + 1);
    generate_elliptical_points(*centre, *radii, float(a), float(b), float(rotation), count, pts.get());
    int n = count;
    if (!(a == 0.0 && b == double(Two_Pi))) {
        if constexpr (dc)
            pts[n++] = PX_DCI_Point{to_int(std::trunc(double(centre->x))), to_int(std::trunc(double(centre->y))),
                                    to_int(std::trunc(double(centre->z)))};
        else
            pts[n++] = *centre;
    }
    call<PX_Action::Draw_DCI_Polygon>(renderer, rendition, n, static_cast<PX_DCI_Point const*>(pts.get()), colour);
}

void line_edits(PX_Rendition& copy)
{
    PX_Line_Data const& line = copy.line();
    if (line.adapt_patterns) {
        PX_Line_Data* w = copy.writeable_line(false);
        w->solid_end_cap = true;
        w->adapt_patterns = false;
    }
    if (copy.line().line_join != 1)
        copy.writeable_line(false)->line_join = 1;
    if (copy.line().solid_joins)
        copy.writeable_line(false)->solid_joins = false;
}

template <class P>
void draw_dc_elliptical_arc(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, P const* centre,
                            P const* radii, double start, double end, double rotation, PX_RGB32 const* colour)
{
    if (rendition == nullptr || centre == nullptr || radii == nullptr)
        return;
    constexpr bool dc = std::is_same_v<P, PX_Point>;
    PX_Rendition copy(*rendition);
    float const r = std::max(float(radii->x), float(radii->y));
    if (!(r == r) || !std::isfinite(rotation))
        return;
    if (dc ? r < 1.0f : r <= 0.0f) {
        if constexpr (dc)
            call<PX_Action::Draw_DC_Dot>(renderer, &copy, centre, colour);
        else
            call<PX_Action::Draw_DCI_Dot>(renderer, &copy, centre, colour);
        return;
    }
    double a = start, b = end;
    if (!normalise(a, b, 0.01f))
        return;
    int const count = point_count(a, b, r);
    PX_Contour_Set const& clip = rendition->transform().complex_clip;
    if (clip.empty()) {
        pv_dc::Scratch<PX_DCI_Point, 64> pts(count);
        generate_elliptical_points(*centre, *radii, float(a), float(b), float(rotation), count, pts.get());
        line_edits(copy);
        PX_DCI_Point const* q = pts.get();
        if (colour != nullptr)
            call<PX_Action::Draw_DCI_Colorized_Polyline>(renderer, &copy, count, q, colour, true);
        else
            call<PX_Action::Draw_DCI_Polyline>(renderer, &copy, count, q);
        return;
    }
    pv_dc::Scratch<PX_Point, 64> pts(count);
    PX_Point const fc{float(centre->x), float(centre->y), float(centre->z)};
    PX_Point const fr{float(radii->x), float(radii->y), float(radii->z)};
    generate_elliptical_points(fc, fr, float(a), float(b), float(rotation), count, pts.get());
    PX_Contour_Set const arc(count, pts.get(), false);
    PX_Pointer<PX_Contour_Set_Data> const parts(clip->process(PX_Contour_Operation{4}, arc.data()));
    auto draw = [&](int n, PX_Point const* p) {
        if (colour != nullptr)
            call<PX_Action::Draw_DC_Colorized_Polyline>(renderer, &copy, n, p, colour, true);
        else
            call<PX_Action::Draw_DC_Polyline>(renderer, &copy, n, p);
    };
    if (parts && parts->contour_count == 1 && parts->contour_lengths != nullptr && parts->points != nullptr &&
        parts->contour_lengths[0] == count && parts->points[0] == pts[0] && parts->points[count - 1] == pts[count - 1]) {
        copy.set_complex_clip(nullptr, false);
        double const fa = float(a), fb = float(b), fphi = float(rotation);
        if constexpr (dc)
            call<PX_Action::Draw_DC_Elliptical_Arc>(renderer, &copy, centre, radii, fa, fb, fphi, colour);
        else
            call<PX_Action::Draw_DCI_Elliptical_Arc>(renderer, &copy, centre, radii, fa, fb, fphi, colour);
        return;
    }
    PX_Renderer_Options const* options = renderer != nullptr ? &renderer->current_renderer_options() : nullptr;
    float const W = float(rendition->line().line_weight) * (options != nullptr ? options->line_thickness() : 1.0f);
    if (!(W > 1.0f)) {
        copy.set_complex_clip(nullptr, false);
        line_edits(copy);
        if (!parts || parts->contour_lengths == nullptr || parts->points == nullptr)
            return;
        PX_Point const* p = parts->points;
        for (int c = 0; c < parts->contour_count; ++c) {
            int const n = parts->contour_lengths[c];
            draw(n, p);
            p += n;
        }
        return;
    }
    line_edits(copy);
    draw(count, pts.get());
}

}  // namespace

void PV_Generate_Elliptical_Points(PX_Point const& c, PX_Point const& r, float s, float e, float rot, int n,
                                   PX_Point* out)
{
    generate_elliptical_points(c, r, s, e, rot, n, out);
}
void PV_Generate_Elliptical_Points(PX_Point const& c, PX_Point const& r, float s, float e, float rot, int n,
                                   PX_DCI_Point* out)
{
    generate_elliptical_points(c, r, s, e, rot, n, out);
}
void PV_Generate_Elliptical_Points(PX_DCI_Point const& c, PX_DCI_Point const& r, float s, float e, float rot, int n,
                                   PX_DCI_Point* out)
{
    generate_elliptical_points(c, r, s, e, rot, n, out);
}
void PV_Generate_Elliptical_Points(PX_Point_D const& c, PX_Point_D const& r, float s, float e, float rot, int n,
                                   PX_Point_D* out)
{
    generate_elliptical_points(c, r, double(s), double(e), double(rot), n, out);
}
void PV_Generate_Elliptical_Points(PX_Point_D const& c, PX_Point_D const& r, double s, double e, double rot, int n,
                                   PX_Point_D* out)
{
    generate_elliptical_points(c, r, s, e, rot, n, out);
}
void PV_Generate_Elliptical_Points(PX_Point_D const& c, PX_Point_D const& r, float s, float e, float rot, int n,
                                   PX_DCI_Point* out)
{
    generate_elliptical_points(c, r, double(s), double(e), double(rot), n, out);
}
void PV_Generate_Elliptical_Points(PX_Point_D const& c, PX_Point_D const& r, double s, double e, double rot, int n,
                                   PX_DCI_Point* out)
{
    generate_elliptical_points(c, r, s, e, rot, n, out);
}

void PV_Standard_Draw_DC_Ellipse(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Point const* centre, PX_Point const* radii, double start, double end,
                                 double rotation, PX_RGB32 const* colour)
{
    draw_dc_ellipse(renderer, rendition, centre, radii, start, end, rotation, colour);
}

void PV_Standard_Draw_DCI_Ellipse(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                  PX_DCI_Point const* centre, PX_DCI_Point const* radii, double start, double end,
                                  double rotation, PX_RGB32 const* colour)
{
    draw_dc_ellipse(renderer, rendition, centre, radii, start, end, rotation, colour);
}

void PV_Standard_Draw_DC_Elliptical_Arc(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                        PX_Point const* centre, PX_Point const* radii, double start, double end,
                                        double rotation, PX_RGB32 const* colour)
{
    draw_dc_elliptical_arc(renderer, rendition, centre, radii, start, end, rotation, colour);
}

void PV_Standard_Draw_DCI_Elliptical_Arc(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                         PX_DCI_Point const* centre, PX_DCI_Point const* radii, double start,
                                         double end, double rotation, PX_RGB32 const* colour)
{
    draw_dc_elliptical_arc(renderer, rendition, centre, radii, start, end, rotation, colour);
}
