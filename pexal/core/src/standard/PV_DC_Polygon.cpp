// Standard routines of the device-coordinate polygon actions: polygons become
// triangle strips (convex, up to 64 points) or triangulations, hatched faces
// become hatch lines, and a complex clip cuts the polygon first.

#include "pexal/PV_DC_Routines.h"
#include "pexal/PV_Geometry.h"
#include "pexal/PV_Standard_DC.h"

#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Shape.h"
#include "PV_DC_Support.h"

#include <cmath>
#include <cstdint>

namespace {

using pv_dc::call;

PX_Vector const screen_normal = {0.0f, 0.0f, 1.0f};

struct Polygon_Context {
    PX_Renderer_Data const* renderer;
    PX_Rendition const* rendition;
    PX_RGB32 const* colour;
};

void polygon_action(int count, PX_Point const* points, void* context)
{
    auto const* k = static_cast<Polygon_Context const*>(context);
    call<PX_Action::Draw_DC_Polygon>(k->renderer, k->rendition, count, points, k->colour);
}

void draw_strip(Polygon_Context const& k, int count, PX_Point const* points)
{
    if (k.colour != nullptr)
        call<PX_Action::Draw_DC_Colorized_Polytriangle>(k.renderer, k.rendition, count, points, k.colour, true);
    else
        call<PX_Action::Draw_DC_Polytriangle>(k.renderer, k.rendition, count, points);
}

void do_simple_triangle(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* context)
{
    PX_Point const p[3] = {*a, *b, *c};
    draw_strip(*static_cast<Polygon_Context const*>(context), 3, p);
}

bool finite_points(int count, PX_Point const* p)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || !std::isfinite(p[i].z))
            return false;
    return true;
}

// ---- Hatching ----

struct Hatch_Lines {
    PX_Renderer_Data const* renderer;
    PX_Rendition const* rendition;
    PX_RGB32 const* colour;
    PX_Plane plane;

    PX_Point at(float x, float y) const
    {
        return PX_Point{x, y, -(plane.a * x + plane.b * y + plane.d) / plane.c};
    }
    void line_2d(PX_Point const& a, PX_Point const& b) const
    {
        PX_Point const p[2] = {a, b};
        if (colour != nullptr)
            call<PX_Action::Draw_2D_Colorized_Polyline>(renderer, rendition, 2, static_cast<PX_Point const*>(p),
                                                        colour, true);
        else
            call<PX_Action::Draw_2D_Polyline>(renderer, rendition, 2, static_cast<PX_Point const*>(p));
    }
    void line(bool device, PX_Point const& a, PX_Point const& b) const
    {
        if (!device) {
            line_2d(a, b);
            return;
        }
        PX_Point const p[2] = {a, b};
        if (colour != nullptr)
            call<PX_Action::Draw_DC_Colorized_Polyline>(renderer, rendition, 2, static_cast<PX_Point const*>(p),
                                                        colour, true);
        else
            call<PX_Action::Draw_DC_Polyline>(renderer, rendition, 2, static_cast<PX_Point const*>(p));
    }
    void dot(bool device, PX_Point const& a) const
    {
        if (device)
            call<PX_Action::Draw_DC_Dot>(renderer, rendition, &a, colour);
        else
            call<PX_Action::Draw_2D_Dot>(renderer, rendition, &a, colour);
    }
};

// Hatch work is bounded: a family that would need more lines or dash periods
// than this over the polygon's box is skipped.
constexpr double Max_Lines = 65536.0;
constexpr double Max_Dash_Periods = 4.0e6;

int floor_index(float v)
{
    int const i = int(v);
    return v < 0.0f ? i - 1 : i;
}

void hatch_family(Hatch_Lines const& h, PX_Parallel_Line_Set const& set, float S, PX_Int_XY origin, float box[4])
{
    float const L = set.total_length, dy = set.spacing, dx = set.offset;
    if (!(S > 0.0f) || !std::isfinite(S) || !(std::fabs(dy) > 0.0f) || !std::isfinite(dy) || !(L > 0.0f) ||
        !std::isfinite(L) || !std::isfinite(dx) || !std::isfinite(set.angle) || !std::isfinite(set.origin_x) ||
        !std::isfinite(set.origin_y))
        return;  // zero spacing, period or scale: no lines can be placed
    float const s = float(std::sin(double(set.angle))), c = float(std::cos(double(set.angle)));
    float const ox = S * set.origin_x + float(origin.x), oy = S * set.origin_y + float(origin.y);
    float vmin = 0, vmax = 0, umin = 0, umax = 0;
    for (int corner = 0; corner < 4; ++corner) {
        float const x = corner & 1 ? box[1] : box[0];
        float const y = corner & 2 ? box[3] : box[2];
        float const xl = x - S * set.origin_x - float(origin.x), yl = y - S * set.origin_y - float(origin.y);
        float const t = xl * c + yl * s, n = -xl * s + yl * c;
        float const v = n / (S * dy), u = (t - (dx / dy) * n) / (S * L);
        if (corner == 0 || v < vmin)
            vmin = v;
        if (corner == 0 || v > vmax)
            vmax = v;
        if (corner == 0 || u < umin)
            umin = u;
        if (corner == 0 || u > umax)
            umax = u;
    }
    // Line and period numbers must fit the integer loop (an origin far from
    // the polygon, such as 1e30, leaves no precision to place lines anyway).
    constexpr float Max_Index = 1073741824.0f;
    if (!(std::fabs(vmin) < Max_Index) || !(std::fabs(vmax) < Max_Index) || !(std::fabs(umin) < Max_Index) ||
        !(std::fabs(umax) < Max_Index))
        return;
    double const lines = double(vmax) - double(vmin) + 2.0, periods = double(umax) - double(umin) + 2.0;
    if (lines > Max_Lines || periods > Max_Lines * 16.0)
        return;
    if (set.dash_count > 0 && lines * periods * double(set.dash_count) > Max_Dash_Periods)
        return;
    int const k0 = floor_index(vmin), k1 = int(vmax), j0 = floor_index(umin), j1 = int(umax);
    float const step_x = S * (dx * c - dy * s), step_y = S * (dx * s + dy * c);
    float const dir_x = S * c, dir_y = S * s;
    PX_Int_Rectangle const clip = h.rendition->transform().hard_clip;
    auto inside = [&clip](float x, float y) {
        return float(clip.left) <= x && x <= float(clip.right) && float(clip.bottom) <= y && y <= float(clip.top);
    };
    for (int k = k0; k <= k1; ++k) {
        float const bx = ox + float(k) * step_x, by = oy + float(k) * step_y;
        float const ax = bx + float(j0) * L * dir_x, ay = by + float(j0) * L * dir_y;
        float const ex = bx + float(j1 + 1) * L * dir_x, ey = by + float(j1 + 1) * L * dir_y;
        if (set.dash_count <= 0 || set.dashes == nullptr) {
            h.line_2d(h.at(ax, ay), h.at(ex, ey));
            continue;
        }
        bool const device = inside(ax, ay) && inside(ex, ey);
        for (int j = j0; j <= j1; ++j) {
            float x = bx + float(j) * L * dir_x, y = by + float(j) * L * dir_y;
            for (int e = 0; e < set.dash_count; ++e) {
                float const length = set.dashes[e];
                if ((e & 1) == 0) {
                    if (length == 0.0f) {
                        h.dot(device, h.at(x, y));
                    } else {
                        float const nx = x + length * dir_x, ny = y + length * dir_y;
                        h.line(device, h.at(x, y), h.at(nx, ny));
                        x = nx;
                        y = ny;
                    }
                } else {
                    x += length * dir_x;
                    y += length * dir_y;
                }
            }
        }
    }
}

}  // namespace

PX_Plane PV_Figure_Plane_From_Points(int count, PX_Point const* p)
{
    if (count <= 2 || p == nullptr)
        return PX_Plane{0, 0, 0, 0};
    PX_Vector n{0, 0, 0};
    float mx = 0, my = 0, mz = 0;
    for (int i = 0; i < count; ++i) {
        PX_Point const& a = p[i];
        PX_Point const& b = p[i + 1 < count ? i + 1 : 0];
        n.x += (b.z - a.z) * (a.y + b.y);
        n.y += (b.x - a.x) * (a.z + b.z);
        n.z += (b.y - a.y) * (a.x + b.x);
        mx += a.x;
        my += a.y;
        mz += a.z;
    }
    n.normalize();
    mx /= float(count);
    my /= float(count);
    mz /= float(count);
    return PX_Plane{n.x, n.y, n.z, -(n.x * mx + n.y * my + n.z * mz)};
}

void PV_Hatch_DC_Polygon(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                         PX_Point const* points, PX_RGB32 const* colour)
{
    if (count < 3 || points == nullptr || rendition == nullptr || !finite_points(count, points))
        return;
    PX_Contour_Set region(count, points, false);
    PX_Contour_Set const& complex = rendition->transform().complex_clip;
    if (!complex.empty()) {
        PX_Contour_Set_Data* const cut = complex->process(PX_Contour_Operation{0}, region.data());
        region = PX_Contour_Set(cut);
        if (region.empty() || region->contour_count <= 0)
            return;
    }
    PX_Plane const plane = PV_Figure_Plane_From_Points(count, points);
    if (!(std::fabs(plane.c) >= 1e-6f))
        return;  // seen edge-on
    PX_Rendition copy(*rendition);
    PX_RGB32 const contrast = rendition->contrast_color();
    PX_Face_Data const& face = rendition->face();
    int const mode = rendition->pattern_mode();
    copy.use_plain_form(1);
    if (copy.face_pattern() == PX_Face_Pattern_User_Hatch)
        copy.set_face_pattern(PX_Face_Pattern_Solid, false);  // the background must not hatch again
    if (mode & 1)
        call<PX_Action::Draw_DC_Polygon>(renderer, &copy, count, points, (mode & 2) ? &contrast : colour);
    PX_RGB32 const* const line_colour = (mode & 2) ? colour : &contrast;
    copy.set_complex_clip(region, false);

    PX_Contour_Set_Data const* const body = region.data();
    int total = 0;
    for (int i = 0; i < body->contour_count; ++i)
        total += body->contour_lengths != nullptr ? body->contour_lengths[i] : 0;
    if (body->points == nullptr || total <= 0)
        return;
    float box[4] = {body->points[0].x, body->points[0].x, body->points[0].y, body->points[0].y};
    for (int i = 1; i < total; ++i) {
        box[0] = std::fmin(box[0], body->points[i].x);
        box[1] = std::fmax(box[1], body->points[i].x);
        box[2] = std::fmin(box[2], body->points[i].y);
        box[3] = std::fmax(box[3], body->points[i].y);
    }
    float const S = (renderer != nullptr ? renderer->current_renderer_options().pattern_scale() : 1.0f) *
                    face.face_pattern_factor;
    Hatch_Lines const h{renderer, &copy, line_colour, plane};
    PX_Hatch_Pattern const hatch = face.hatch_pattern;
    for (int i = 0; i < hatch.count(); ++i)
        hatch_family(h, hatch.line_sets()[i], S, rendition->fill_pattern_offset(), box);
}

void PV_Standard_Draw_DC_Polygon(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                 PX_Point const* points, PX_RGB32 const* colour)
{
    if (count < 3 || points == nullptr || rendition == nullptr)
        return;
    if (PX_Shape_Engine_Data const* engine = pv_dc::fill_engine(rendition)) {
        engine->draw_2d_polygon(renderer, rendition, count, points, colour);
        return;
    }
    PX_Face_Data const& face = rendition->face();
    if (face.face_pattern == PX_Face_Pattern_User_Hatch) {
        PV_Hatch_DC_Polygon(renderer, rendition, count, points, colour);
        return;
    }
    if (!finite_points(count, points))
        return;  // no area can be given to a polygon with a vertex at no place
    PX_Contour_Set const& complex = rendition->transform().complex_clip;
    if (!complex.empty()) {
        PX_Rendition copy(*rendition);
        copy.set_complex_clip(nullptr, false);
        PX_Contour_Set const polygon(count, points, false);
        PX_Pointer<PX_Contour_Set_Data> const cut(complex->process(PX_Contour_Operation{0}, polygon.data()));
        if (cut && cut->contour_count > 0) {
            Polygon_Context k{renderer, &copy, colour};
            cut->polygonize(&polygon_action, &k, 0);
        }
        return;
    }
    Polygon_Context const k{renderer, rendition, colour};
    if (count == 3) {
        draw_strip(k, 3, points);
        return;
    }
    if (count > 64 || PV_Rank_Polygon(count, points) != 0) {
        PX_Contour_Set const polygon(count, points, false);
        polygon->force_projection(screen_normal);
        polygon->triangulate(&do_simple_triangle, const_cast<Polygon_Context*>(&k));
        return;
    }
    PX_Point strip[64];
    int front = 0, back = count - 1, n = 0;
    strip[n++] = points[front++];
    bool take_front = true;
    while (front <= back) {
        strip[n++] = take_front ? points[front++] : points[back--];
        take_front = !take_front;
    }
    draw_strip(k, count, strip);
}

void PV_Standard_Draw_DCI_Polygon(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                  PX_DCI_Point const* points, PX_RGB32 const* colour)
{
    if (count < 3 || points == nullptr || rendition == nullptr)
        return;
    if (PX_Shape_Engine_Data const* engine = pv_dc::fill_engine(rendition)) {
        engine->draw_2d_polygon(renderer, rendition, count, points, colour);
        return;
    }
    PX_Face_Data const& face = rendition->face();
    if (face.face_pattern != PX_Face_Pattern_User_Hatch && count == 3 && rendition->transform().complex_clip.empty()) {
        if (colour != nullptr)
            call<PX_Action::Draw_DCI_Colorized_Polytriangle>(renderer, rendition, 3, points, colour, false);
        else
            call<PX_Action::Draw_DCI_Polytriangle>(renderer, rendition, 3, points);
        return;
    }
    pv_dc::Scratch<PX_Point, 64> f(count);
    for (int i = 0; i < count; ++i)
        f[i] = pv_dc::float_point(points[i]);
    PV_Standard_Draw_DC_Polygon(renderer, rendition, count, f.get(), colour);
}
