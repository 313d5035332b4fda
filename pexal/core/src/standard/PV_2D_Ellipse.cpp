// Ellipses and elliptical arcs in screen coordinates: inside the window they
// go whole to the device actions, otherwise they are flattened into integer
// points for the 2DI polygon and polyline actions, which cut them.

#include "PV_2D_Support.h"

#include "pexal/PV_2D_Ellipse.h"
#include "pexal/PV_Standard_2D.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

using namespace pv2d;

namespace {

// 2 pi in single precision, widened.
constexpr double Two_Pi = 6.2831854820251465;
constexpr float Two_Pi_F = 6.2831854820251465f;
// Most points one ellipse is flattened into.
constexpr int Max_Points = 16384;
// Beyond this distance from the origin flattened points are not rounded to
// integers: they go to the float actions, which cut them first.
constexpr double Integer_Safe = 1073741824.0;

template <class P>
using Scalar = std::conditional_t<std::is_same_v<P, PX_Point_D>, double, float>;

inline double round_half_away(double v) { return v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5); }

inline int32_t to_int(double v)
{
    if (v > -2147483649.0 && v < 2147483648.0)
        return static_cast<int32_t>(v);
    return std::isnan(v) ? 0 : (v > 0 ? INT32_MAX : INT32_MIN);
}

template <class Out>
Out make_point(double x, double y, double z)
{
    if constexpr (std::is_same_v<Out, PX_DCI_Point>)
        return PX_DCI_Point{to_int(round_half_away(x)), to_int(round_half_away(y)), to_int(std::trunc(z))};
    else
        return PX_Point{static_cast<float>(round_half_away(x)), static_cast<float>(round_half_away(y)),
                        static_cast<float>(z)};
}

// The elliptical point generator: count points from start to end, the last
// one exactly on the end angle (or repeating the first for a whole ellipse).
// S is the precision of the arithmetic.
template <class S, class In, class Out>
void generate(In const& centre, In const& radii, S start, S end, S rotation, int count, Out* out)
{
    S const rx = static_cast<S>(radii.x), ry = static_cast<S>(radii.y);
    float const r = static_cast<float>(std::max<double>(radii.x, radii.y));
    float const tau = std::min(0.5f / r, 0.01f);
    if (end - start > static_cast<S>(Two_Pi_F - tau)) {
        start = 0;
        end = static_cast<S>(Two_Pi);
    }
    bool const whole = start == 0 && end == static_cast<S>(Two_Pi);
    S const step = (end - start) / static_cast<S>(count - 1);
    S const cs = static_cast<S>(std::cos(static_cast<double>(start)));
    S const ss = static_cast<S>(std::sin(static_cast<double>(start)));
    S const cd = static_cast<S>(std::cos(static_cast<double>(step)));
    S const sd = static_cast<S>(std::sin(static_cast<double>(step)));
    S const cr = static_cast<S>(std::cos(static_cast<double>(rotation)));
    S const sr = static_cast<S>(std::sin(static_cast<double>(rotation)));
    S const cx = static_cast<S>(centre.x), cy = static_cast<S>(centre.y);
    double const z = static_cast<double>(centre.z);
    auto point = [&](S c, S s) {
        S const ex = rx * c, ey = ry * s;
        S const x = cx + cr * ex - sr * ey;
        S const y = cy + sr * ex + cr * ey;
        return make_point<Out>(static_cast<double>(x), static_cast<double>(y), z);
    };
    S c = cs, s = ss;
    for (int i = 0; i < count - 1; ++i) {
        out[i] = point(c, s);
        S const nc = c * cd - s * sd;
        S const ns = s * cd + c * sd;
        c = nc;
        s = ns;
    }
    if (whole)
        out[count - 1] = out[0];
    else
        out[count - 1] = point(static_cast<S>(std::cos(static_cast<double>(end))),
                               static_cast<S>(std::sin(static_cast<double>(end))));
}

// Angle normalisation with tolerance tau; false for angles that are not
// numbers.
bool normalise(double& a, double& b, float tau)
{
    if (std::isnan(a) || std::isnan(b))
        return false;
    double const whole = static_cast<double>(Two_Pi_F - tau);
    if (a <= b) {
        if (b - a > whole) {
            a = 0;
            b = Two_Pi;
        }
    } else if (a - b > whole) {
        a = 0;
        b = Two_Pi;
    } else {
        a = a - Two_Pi;
    }
    return true;
}

int point_count(double a, double b, float r)
{
    float const s = static_cast<float>(4.0 * std::sqrt(static_cast<double>(r)));
    double const n = std::trunc((b - a) * s / Two_Pi) + 1;
    if (!(n >= 2))
        return 2;
    return n > Max_Points ? Max_Points : static_cast<int>(n);
}

template <class P>
bool finite_shape(P const& centre, P const& radii, double rotation)
{
    return finite_point(centre) && finite_point(radii) && std::isfinite(rotation);
}

// Whether integer points of the flattened shape stay in the integer-safe range.
template <class P>
bool integer_safe(P const& centre, double r)
{
    return std::fabs(static_cast<double>(centre.x)) + r < Integer_Safe &&
           std::fabs(static_cast<double>(centre.y)) + r < Integer_Safe &&
           std::fabs(static_cast<double>(centre.z)) < Integer_Safe;
}

// A flattened shape reaching this far beyond the window is cut to the window
// grown by this margin before it is filled: a huge ellipse is thousands of
// points almost all far outside, and filling them costs time in proportion to
// the points, not to what is visible. The cut is made in double precision on
// the straight edges, so the part inside the window is the same shape.
constexpr double Cut_Margin = 1024.0;

template <class Point>
PX_Point_D as_double(Point const& p)
{
    return PX_Point_D{static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)};
}

// Cuts the closed polygon to the rectangle (Sutherland-Hodgman, one side at a
// time); points beyond every side are dropped, crossings are added.
std::vector<PX_Point_D> cut_to(std::vector<PX_Point_D> poly, double l, double r, double b, double t)
{
    auto side = [&poly](auto inside, auto cross) {
        std::vector<PX_Point_D> out;
        size_t const n = poly.size();
        out.reserve(n + 4);
        for (size_t i = 0; i < n; ++i) {
            PX_Point_D const& a = poly[i];
            PX_Point_D const& c = poly[(i + 1) % n];
            bool const ia = inside(a), ic = inside(c);
            if (ia)
                out.push_back(a);
            if (ia != ic)
                out.push_back(cross(a, c));
        }
        poly.swap(out);
    };
    auto at_x = [](double x) {
        return [x](PX_Point_D const& a, PX_Point_D const& c) {
            double const k = (x - a.x) / (c.x - a.x);
            return PX_Point_D{x, a.y + (c.y - a.y) * k, a.z + (c.z - a.z) * k};
        };
    };
    auto at_y = [](double y) {
        return [y](PX_Point_D const& a, PX_Point_D const& c) {
            double const k = (y - a.y) / (c.y - a.y);
            return PX_Point_D{a.x + (c.x - a.x) * k, y, a.z + (c.z - a.z) * k};
        };
    };
    side([l](PX_Point_D const& p) { return p.x >= l; }, at_x(l));
    side([r](PX_Point_D const& p) { return p.x <= r; }, at_x(r));
    side([b](PX_Point_D const& p) { return p.y >= b; }, at_y(b));
    side([t](PX_Point_D const& p) { return p.y <= t; }, at_y(t));
    return poly;
}

// Fills a flattened shape of n points: cut to the window grown by the margin
// when it reaches well beyond it (then filled as float points), otherwise
// handed whole to the polygon action of its kind. Returns false when the shape
// was left to the caller.
template <class Point>
bool fill_cut(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int n, Point const* pts,
              PX_RGB32 const* colour)
{
    PX_Int_Rectangle const& clip = rendition->transform().hard_clip;
    double const l = clip.left - Cut_Margin, r = clip.right + Cut_Margin;
    double const b = clip.bottom - Cut_Margin, t = clip.top + Cut_Margin;
    bool far = false;
    for (int i = 0; i < n && !far; ++i) {
        double const x = static_cast<double>(pts[i].x), y = static_cast<double>(pts[i].y);
        far = x < l || x > r || y < b || y > t;
    }
    if (!far)
        return false;
    std::vector<PX_Point_D> poly;
    poly.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        if (poly.empty() || !(as_double(pts[i]) == poly.back()))
            poly.push_back(as_double(pts[i]));
    poly = cut_to(std::move(poly), l, r, b, t);
    std::vector<PX_Point> out;
    out.reserve(poly.size());
    for (PX_Point_D const& p : poly) {
        PX_Point const f{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
        if (out.empty() || !(f == out.back()))
            out.push_back(f);
    }
    while (out.size() > 1 && out.front() == out.back())
        out.pop_back();
    if (out.size() >= 3)
        call<PX_Action::Draw_2D_Polygon>(renderer, rendition, static_cast<int>(out.size()), out.data(), colour);
    return true;
}

// Flattened ellipse: a polygon (whole) or a sector through the centre.
template <class P>
void draw_2d_ellipse(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, P const& centre,
                     P const& radii, double start, double end, double rotation, PX_RGB32 const* colour)
{
    if (!finite_shape(centre, radii, rotation))
        return;
    constexpr bool integer = std::is_same_v<P, PX_DCI_Point>;
    auto const r = std::max(radii.x, radii.y);
    if constexpr (integer) {
        if (r <= 0) {
            call<PX_Action::Draw_2DI_Dot>(renderer, rendition, &centre, colour);
            return;
        }
    } else {
        if (r < 1) {
            call<PX_Action::Draw_2D_Dot>(renderer, rendition, &centre, colour);
            return;
        }
    }
    if (!normalise(start, end, 0.01f))
        return;
    float const rf = static_cast<float>(r);
    int const count = point_count(start, end, rf);
    bool const whole = start == 0 && end == Two_Pi;
    float const a = static_cast<float>(start), b = static_cast<float>(end), rot = static_cast<float>(rotation);
    int const n = whole ? count : count + 1;
    if (!integer_safe(centre, std::fabs(static_cast<double>(radii.x)) + std::fabs(static_cast<double>(radii.y)))) {
        // Far out: float points for the float polygon action, which cuts them.
        Scratch<PX_Point> pts(n);
        generate<float>(centre, radii, a, b, rot, count, pts.get());
        if (!whole)
            pts[count] = PX_Point{std::trunc(static_cast<float>(centre.x)), std::trunc(static_cast<float>(centre.y)),
                                  std::trunc(static_cast<float>(centre.z))};
        if (!fill_cut(renderer, rendition, n, pts.get(), colour))
            call<PX_Action::Draw_2D_Polygon>(renderer, rendition, n, pts.get(), colour);
        return;
    }
    Scratch<PX_DCI_Point> pts(n);
    generate<float>(centre, radii, a, b, rot, count, pts.get());
    if (!whole) {
        if constexpr (integer)
            pts[count] = centre;
        else
            pts[count] = PX_DCI_Point{to_int(std::trunc(centre.x)), to_int(std::trunc(centre.y)),
                                      to_int(std::trunc(centre.z))};
    }
    if (!fill_cut(renderer, rendition, n, pts.get(), colour))
        call<PX_Action::Draw_2DI_Polygon>(renderer, rendition, n, pts.get(), colour);
}

// The line edits of flattened arcs.
void edit_line(PX_Rendition& copy)
{
    PX_Line_Data const& line = copy.line();
    if (line.adapt_patterns) {
        PX_Line_Data* w = copy.writeable_line();
        w->solid_end_cap = true;
        w->adapt_patterns = false;
    }
    if (copy.line().line_join != 1)
        copy.writeable_line()->line_join = 1;
    if (copy.line().solid_joins)
        copy.writeable_line()->solid_joins = false;
}

template <class Point>
int remove_repeats(int count, Point* pts)
{
    int n = count > 0 ? 1 : 0;
    for (int i = 1; i < count; ++i)
        if (!(pts[i] == pts[n - 1]))
            pts[n++] = pts[i];
    return n;
}

// Flattened arc: a polyline (or a dot).
template <class P>
void draw_2d_elliptical_arc(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, P const& centre,
                            P const& radii, double start, double end, double rotation, PX_RGB32 const* colour)
{
    if (!finite_shape(centre, radii, rotation))
        return;
    PX_Rendition copy(*rendition);
    constexpr bool integer = std::is_same_v<P, PX_DCI_Point>;
    auto const r = std::max(radii.x, radii.y);
    if constexpr (integer) {
        if (r <= 0) {
            call<PX_Action::Draw_2DI_Dot>(renderer, &copy, &centre, colour);
            return;
        }
    } else {
        if (static_cast<float>(r) < 1.0f) {
            PX_Point const c = PX_Point{static_cast<float>(centre.x), static_cast<float>(centre.y),
                                        static_cast<float>(centre.z)};
            call<PX_Action::Draw_2D_Dot>(renderer, &copy, &c, colour);
            return;
        }
    }
    float const rf = static_cast<float>(r);
    if (!normalise(start, end, std::min(0.5f / rf, 0.01f)))
        return;
    int const count = point_count(start, end, rf);
    using S = std::conditional_t<std::is_same_v<P, PX_Point_D>, double, float>;
    // The double template passes its angles narrowed to single precision.
    S const a = static_cast<S>(static_cast<float>(start)), b = static_cast<S>(static_cast<float>(end));
    S const rot = static_cast<S>(static_cast<float>(rotation));
    bool const safe =
        integer_safe(centre, std::fabs(static_cast<double>(radii.x)) + std::fabs(static_cast<double>(radii.y)));
    if (!safe) {
        // Far out: float points for the float polyline actions, which cut them.
        Scratch<PX_Point> pts(count);
        generate<S>(centre, radii, a, b, rot, count, pts.get());
        int const n = remove_repeats(count, pts.get());
        edit_line(copy);
        if (colour)
            call<PX_Action::Draw_2D_Colorized_Polyline>(renderer, &copy, n, pts.get(), colour, true);
        else
            call<PX_Action::Draw_2D_Polyline>(renderer, &copy, n, pts.get());
        return;
    }
    Scratch<PX_DCI_Point> pts(count);
    generate<S>(centre, radii, a, b, rot, count, pts.get());
    int const n = remove_repeats(count, pts.get());
    if (n == 1) {
        call<PX_Action::Draw_2DI_Dot>(renderer, &copy, &pts[0], colour);
        return;
    }
    edit_line(copy);
    if (colour)
        call<PX_Action::Draw_2DI_Colorized_Polyline>(renderer, &copy, n, pts.get(), colour, true);
    else
        call<PX_Action::Draw_2DI_Polyline>(renderer, &copy, n, pts.get());
}

// Half-extents of the box of an ellipse: the radii without rotation, the
// larger radius on both axes with any other (a negative radius counts by its
// size).
template <class P>
void box_half(P const& radii, double rotation, Scalar<P>& hx, Scalar<P>& hy)
{
    using S = Scalar<P>;
    S const rx = std::fabs(static_cast<S>(radii.x)), ry = std::fabs(static_cast<S>(radii.y));
    if (rotation == 0.0) {
        hx = rx;
        hy = ry;
    } else {
        hx = hy = std::max(rx, ry);
    }
}

// Inside test of the float and double forms: the box lies half a pixel
// inside the window.
template <class P>
bool inside_window(PX_Rendition const* rendition, P const& centre, P const& radii, double rotation)
{
    using S = Scalar<P>;
    if (!finite_shape(centre, radii, rotation))
        return false;
    S hx, hy;
    box_half(radii, rotation, hx, hy);
    PX_Int_Rectangle const& c = rendition->transform().hard_clip;
    S const half = static_cast<S>(0.5);
    return centre.x - hx >= static_cast<S>(c.left) + half && centre.x + hx <= static_cast<S>(c.right) - half &&
           centre.y - hy >= static_cast<S>(c.bottom) + half && centre.y + hy <= static_cast<S>(c.top) - half;
}

// Inside test of the integer forms; inverted boxes (negative radii, overflow)
// are reported as such.
enum class Int_Box { Inside, Outside, Inverted };

Int_Box integer_box(PX_Rendition const* rendition, PX_DCI_Point const& centre, PX_DCI_Point const& radii,
                    double rotation)
{
    int64_t hx = radii.x, hy = radii.y;
    if (rotation != 0.0)
        hx = hy = std::max(hx, hy);
    int64_t const l = centre.x - hx, r = centre.x + hx, b = centre.y - hy, t = centre.y + hy;
    if (r < l || t < b || l < INT32_MIN || r > INT32_MAX || b < INT32_MIN || t > INT32_MAX)
        return Int_Box::Inverted;
    PX_Int_Rectangle const& c = rendition->transform().hard_clip;
    return l >= c.left && r <= c.right && b >= c.bottom && t <= c.top ? Int_Box::Inside : Int_Box::Outside;
}

inline double narrow(double v) { return static_cast<double>(static_cast<float>(v)); }

// Angles that are not finite numbers are refused.
inline bool finite_angles(double start, double end, double rotation)
{
    return std::isfinite(start) && std::isfinite(end) && std::isfinite(rotation);
}

inline PX_Point to_point(PX_DCI_Point const& p)
{
    return PX_Point{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

} // namespace

void PV_Standard_Draw_2D_Ellipse(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Point const* centre, PX_Point const* radii, double start, double end,
                                 double rotation, PX_RGB32 const* colour)
{
    if (!finite_angles(start, end, rotation))
        return;
    if (inside_window(rendition, *centre, *radii, rotation))
        call<PX_Action::Draw_DC_Ellipse>(renderer, rendition, centre, radii, narrow(start), narrow(end),
                                         narrow(rotation), colour);
    else
        draw_2d_ellipse(renderer, rendition, *centre, *radii, start, end, rotation, colour);
}

void PV_Standard_Draw_2DI_Ellipse(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                  PX_DCI_Point const* centre, PX_DCI_Point const* radii, double start, double end,
                                  double rotation, PX_RGB32 const* colour)
{
    if (!finite_angles(start, end, rotation))
        return;
    switch (integer_box(rendition, *centre, *radii, rotation)) {
    case Int_Box::Inside:
        call<PX_Action::Draw_DCI_Ellipse>(renderer, rendition, centre, radii, narrow(start), narrow(end),
                                          narrow(rotation), colour);
        break;
    case Int_Box::Inverted:
        draw_2d_ellipse(renderer, rendition, to_point(*centre), to_point(*radii), start, end, rotation, colour);
        break;
    case Int_Box::Outside:
        draw_2d_ellipse(renderer, rendition, *centre, *radii, start, end, rotation, colour);
        break;
    }
}

void PV_Standard_Draw_2D_Elliptical_Arc(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                        PX_Point const* centre, PX_Point const* radii, double start, double end,
                                        double rotation, PX_RGB32 const* colour)
{
    if (!finite_angles(start, end, rotation))
        return;
    if (inside_window(rendition, *centre, *radii, rotation))
        call<PX_Action::Draw_DC_Elliptical_Arc>(renderer, rendition, centre, radii, narrow(start), narrow(end),
                                                narrow(rotation), colour);
    else
        draw_2d_elliptical_arc(renderer, rendition, *centre, *radii, start, end, rotation, colour);
}

void PV_Standard_Draw_2DI_Elliptical_Arc(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                         PX_DCI_Point const* centre, PX_DCI_Point const* radii, double start,
                                         double end, double rotation, PX_RGB32 const* colour)
{
    if (!finite_angles(start, end, rotation))
        return;
    switch (integer_box(rendition, *centre, *radii, rotation)) {
    case Int_Box::Inside:
        call<PX_Action::Draw_DCI_Elliptical_Arc>(renderer, rendition, centre, radii, narrow(start), narrow(end),
                                                 narrow(rotation), colour);
        break;
    case Int_Box::Inverted:
        draw_2d_elliptical_arc(renderer, rendition, to_point(*centre), to_point(*radii), start, end, rotation,
                               colour);
        break;
    case Int_Box::Outside:
        draw_2d_elliptical_arc(renderer, rendition, *centre, *radii, start, end, rotation, colour);
        break;
    }
}

void PV_Standard_Draw_2DD_Elliptical_Arc(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                         PX_Point_D const* centre, PX_Point_D const* radii, double start, double end,
                                         double rotation, PX_RGB32 const* colour)
{
    if (!finite_angles(start, end, rotation))
        return;
    if (inside_window(rendition, *centre, *radii, rotation)) {
        PX_Point const c{static_cast<float>(centre->x), static_cast<float>(centre->y), static_cast<float>(centre->z)};
        PX_Point const r{static_cast<float>(radii->x), static_cast<float>(radii->y), static_cast<float>(radii->z)};
        call<PX_Action::Draw_DC_Elliptical_Arc>(renderer, rendition, &c, &r, narrow(start), narrow(end),
                                                narrow(rotation), colour);
    } else {
        draw_2d_elliptical_arc(renderer, rendition, *centre, *radii, start, end, rotation, colour);
    }
}

void PV_Draw_2D_Elliptical_Arc(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                               PX_Point const* centre, PX_Point const* radii, double start, double end,
                               double rotation, PX_RGB32 const* colour)
{
    if (!finite_angles(start, end, rotation))
        return;
    draw_2d_elliptical_arc(renderer, rendition, *centre, *radii, start, end, rotation, colour);
}

void PV_Draw_2DD_Elliptical_Arc(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                PX_Point_D const* centre, PX_Point_D const* radii, double start, double end,
                                double rotation, PX_RGB32 const* colour)
{
    if (!finite_angles(start, end, rotation))
        return;
    draw_2d_elliptical_arc(renderer, rendition, *centre, *radii, start, end, rotation, colour);
}
