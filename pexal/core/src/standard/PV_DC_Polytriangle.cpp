// Standard routines of the device-coordinate polytriangle actions: triangle
// strips are walked edge by edge into spans (16.16 fixed point for x and the
// colour channels, an integer error term for z) and handed to the span
// rasterisers in batches of up to 64 rows. The single-precision forms round
// the points and call the integer forms; hatching, fill shapes and complex
// clips take their own roads first.

#include "pexal/PV_Standard_DC.h"

#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Shape.h"
#include "pexal/PX_Span.h"
#include "pexal/PX_Transform.h"
#include "PV_DC_Support.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

using pv_dc::call;

enum Family { Plain, Colorized, Gouraud };

// A vertex of the walk: integer point and, for Gouraud, its colour.
struct Vertex {
    int32_t x, y;
    int64_t z;
    int32_t c[4];  // red, green, blue, alpha
};

struct Edge {
    uint32_t x;
    int32_t x_step;
    int64_t z;
    int64_t error, small_step, small_error, large_step, large_error;
    uint32_t ch[4];
    int32_t ch_step[4];
};

int32_t step_of(int64_t delta, int dy)
{
    return int32_t((delta * 65536) / dy);
}

void start_edge(Edge& e, Vertex const& a, Vertex const& b, bool gouraud)
{
    int const dy = b.y - a.y;  // > 0
    e.x = uint32_t(a.x) * 65536u + 32768u;
    e.x_step = step_of(int64_t(b.x) - a.x, dy);
    e.z = a.z;
    int64_t const dz = b.z - a.z;
    int64_t const q = dz / dy, r = dz % dy, ar = r < 0 ? -r : r;
    e.small_step = q;
    e.large_step = dz >= 0 ? q + 1 : q - 1;
    e.small_error = 2 * ar;
    e.large_error = 2 * ar - 2 * int64_t(dy);
    e.error = 2 * ar - dy;
    if (gouraud)
        for (int k = 0; k < 4; ++k) {
            e.ch[k] = uint32_t(a.c[k]) * 65536u + 32768u;
            e.ch_step[k] = step_of(int64_t(b.c[k]) - a.c[k], dy);
        }
}

void advance(Edge& e, bool gouraud)
{
    e.x += uint32_t(e.x_step);
    if (e.error < 0) {
        e.z += e.small_step;
        e.error += e.small_error;
    } else {
        e.z += e.large_step;
        e.error += e.large_error;
    }
    if (gouraud)
        for (int k = 0; k < 4; ++k)
            e.ch[k] += uint32_t(e.ch_step[k]);
}

void set_end(PX_Span_End& end, Edge const& e, bool gouraud)
{
    end.x = e.x & 0xFFFF0000u;
    end.z = int32_t(e.z);
    if (gouraud) {
        end.red = e.ch[0] & 0xFFFF0000u;
        end.green = e.ch[1] & 0xFFFF0000u;
        end.blue = e.ch[2] & 0xFFFF0000u;
        end.alpha = e.ch[3] & 0xFFFF0000u;
    }
}

// Collects spans and hands them to the rasteriser 64 at a time.
struct Batch {
    PX_Renderer_Data const* renderer;
    PX_Rendition const* rendition;
    PX_Span_Data const* data;
    Family family;
    PX_Span spans[PX_Span_Batch];
    int n = 0;

    void flush(int y0)
    {
        if (n == 0)
            return;
        if (family == Gouraud)
            PV_Rasterize_DC_Spans_C24_G(renderer, rendition, data, spans, n, y0);
        else if (family == Colorized || pv_dc::color_system(renderer) == 1)
            PV_Rasterize_DC_Spans_C24_C(renderer, rendition, data, spans, n, y0);
        else
            PV_Rasterize_DC_Spans_C08_U(renderer, rendition, data, spans, n, y0);
        n = 0;
    }
    void add(Edge const& left, Edge const& right, int row, bool gouraud)
    {
        set_end(spans[n].start, left, gouraud);
        set_end(spans[n].end, right, gouraud);
        if (++n == PX_Span_Batch)
            flush(row - (PX_Span_Batch - 1));
    }
};

// Walks one triangle whose vertices lie inside the coordinate range of the
// clip region.
void walk_triangle(Batch& batch, Vertex const& p0, Vertex const& p1, Vertex const& p2)
{
    bool const gouraud = batch.family == Gouraud;
    Vertex const *low, *mid, *high;
    if (p0.y > p1.y && p0.y > p2.y) {
        high = &p0;
        low = p1.y <= p2.y ? &p1 : &p2;
        mid = p1.y <= p2.y ? &p2 : &p1;
    } else if (p1.y < p0.y && p0.y <= p2.y) {
        low = &p1, mid = &p0, high = &p2;
    } else if (p0.y <= p1.y && p1.y <= p2.y) {
        low = &p0, mid = &p1, high = &p2;
    } else {
        high = &p1;
        low = p0.y <= p2.y ? &p0 : &p2;
        mid = p0.y <= p2.y ? &p2 : &p0;
    }
    int const H = high->y - low->y;
    if (H <= 0)
        return;
    Edge longe, shorte;
    start_edge(longe, *low, *high, gouraud);
    int row = low->y;
    int const h1 = mid->y - low->y;
    if (h1 > 0) {
        start_edge(shorte, *low, *mid, gouraud);
        bool const long_left = shorte.x_step > longe.x_step;
        for (int k = 0; k < h1; ++k, ++row) {
            if (long_left)
                batch.add(longe, shorte, row, gouraud);
            else
                batch.add(shorte, longe, row, gouraud);
            advance(longe, gouraud);
            advance(shorte, gouraud);
        }
    }
    int const h2 = high->y - mid->y;
    if (h2 > 0) {
        start_edge(shorte, *mid, *high, gouraud);
        bool const short_left = shorte.x < longe.x;
        for (int k = 0; k < h2; ++k, ++row) {
            if (short_left)
                batch.add(shorte, longe, row, gouraud);
            else
                batch.add(longe, shorte, row, gouraud);
            advance(longe, gouraud);
            advance(shorte, gouraud);
        }
    }
    batch.flush(row - batch.n);
}

// A vertex of a triangle being cut to the clip rectangle.
struct Cut_Vertex {
    double x, y, z, c[4];
};

Cut_Vertex lerp(Cut_Vertex const& a, Cut_Vertex const& b, double t)
{
    Cut_Vertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.z = a.z + (b.z - a.z) * t;
    for (int k = 0; k < 4; ++k)
        r.c[k] = a.c[k] + (b.c[k] - a.c[k]) * t;
    return r;
}

// Cuts the polygon against one side (axis 0 x, 1 y; keep values >= limit when
// keep_above, else <= limit). Returns the new count (at most count + 1).
int cut_side(Cut_Vertex const* in, int count, Cut_Vertex* out, int axis, double limit, bool keep_above)
{
    auto value = [axis](Cut_Vertex const& v) { return axis == 0 ? v.x : v.y; };
    auto keep = [&](Cut_Vertex const& v) { return keep_above ? value(v) >= limit : value(v) <= limit; };
    int n = 0;
    for (int i = 0; i < count; ++i) {
        Cut_Vertex const& a = in[i];
        Cut_Vertex const& b = in[(i + 1) % count];
        bool const ka = keep(a), kb = keep(b);
        if (ka)
            out[n++] = a;
        if (ka != kb) {
            double const t = (limit - value(a)) / (value(b) - value(a));
            out[n++] = lerp(a, b, t);
        }
    }
    return n;
}

// Draws a triangle that reaches outside the clip region: the part inside is
// cut out in double precision, rounded, and walked as a fan of triangles.
void walk_outside_triangle(Batch& batch, Vertex const& p0, Vertex const& p1, Vertex const& p2,
                           PX_Int_Rectangle const& clip)
{
    Cut_Vertex a[8], b[8];
    Vertex const* v[3] = {&p0, &p1, &p2};
    for (int i = 0; i < 3; ++i) {
        a[i] = Cut_Vertex{double(v[i]->x), double(v[i]->y), double(v[i]->z), {}};
        for (int k = 0; k < 4; ++k)
            a[i].c[k] = v[i]->c[k];
    }
    int n = 3;
    n = cut_side(a, n, b, 0, double(clip.left), true);
    n = cut_side(b, n, a, 0, double(clip.right) + 1.0, false);
    n = cut_side(a, n, b, 1, double(clip.bottom), true);
    n = cut_side(b, n, a, 1, double(clip.top) + 1.0, false);
    if (n < 3)
        return;
    Vertex r[8];
    for (int i = 0; i < n; ++i) {
        r[i].x = pv_dc::round_coordinate_d(a[i].x);
        r[i].y = pv_dc::round_coordinate_d(a[i].y);
        r[i].z = int64_t(std::clamp(a[i].z, -2147483648.0, 2147483647.0));
        for (int k = 0; k < 4; ++k)
            r[i].c[k] = int32_t(std::clamp(a[i].c[k] + 0.5, 0.0, 255.0));
    }
    for (int i = 1; i + 1 < n; ++i)
        walk_triangle(batch, r[0], r[i], r[i + 1]);
}

bool in_range(Vertex const& v, PX_Int_Rectangle const& clip)
{
    return v.x >= clip.left && int64_t(v.x) <= int64_t(clip.right) + 1 && v.y >= clip.bottom &&
           int64_t(v.y) <= int64_t(clip.top) + 1;
}

void set_colour(Vertex& v, PX_RGB32 c)
{
    v.c[0] = int32_t(c.red());
    v.c[1] = int32_t(c.green());
    v.c[2] = int32_t(c.blue());
    v.c[3] = int32_t(c.alpha());
}

// ---- Complex clip pieces ----

struct Piece_Context {
    PX_Renderer_Data const* renderer;
    PX_Rendition const* rendition;
    PX_RGB32 const* colour;
    float plane[4][4];  // Gouraud: a, b, c, d of each channel
    float factor[4];
};

void do_simple_triangle(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* context)
{
    auto const* k = static_cast<Piece_Context const*>(context);
    PX_Point const p[3] = {*a, *b, *c};
    if (k->colour != nullptr)
        call<PX_Action::Draw_DC_Colorized_Polytriangle>(k->renderer, k->rendition, 3, p, k->colour, true);
    else
        call<PX_Action::Draw_DC_Polytriangle>(k->renderer, k->rendition, 3, p);
}

uint8_t channel_at(Piece_Context const* k, int ch, PX_Point const& p)
{
    float const v = (k->plane[ch][0] * p.x + k->plane[ch][1] * p.y + k->plane[ch][3]) * k->factor[ch];
    if (!(v > -2147483520.0f && v < 2147483520.0f))
        return 0;
    return static_cast<uint8_t>(int32_t(v) & 0xFF);
}

void do_gouraud_triangle(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* context)
{
    auto const* k = static_cast<Piece_Context const*>(context);
    PX_Point const p[3] = {*a, *b, *c};
    PX_RGB32 colours[3];
    for (int i = 0; i < 3; ++i)
        colours[i] = PX_RGB32(channel_at(k, 0, p[i]), channel_at(k, 1, p[i]), channel_at(k, 2, p[i]),
                              channel_at(k, 3, p[i]));
    call<PX_Action::Draw_DC_Gouraud_Polytriangle>(k->renderer, k->rendition, 3, p,
                                                  static_cast<PX_RGB32 const*>(colours));
}

void set_planes(Piece_Context& k, PX_Point const* p, PX_RGB32 const* c)
{
    float const x0 = p[0].x, y0 = p[0].y, x1 = p[1].x, y1 = p[1].y, x2 = p[2].x, y2 = p[2].y;
    float const C = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
    for (int ch = 0; ch < 4; ++ch) {
        auto value = [ch](PX_RGB32 v) {
            return float(ch == 0 ? v.red() : ch == 1 ? v.green() : ch == 2 ? v.blue() : v.alpha());
        };
        float const c0 = value(c[0]), c1 = value(c[1]), c2 = value(c[2]);
        float const a = (y1 - y0) * (c2 - c0) - (y2 - y0) * (c1 - c0);
        float const b = (c1 - c0) * (x2 - x0) - (c2 - c0) * (x1 - x0);
        float const d = -(a * x0 + b * y0 + C * c0);
        k.plane[ch][0] = a;
        k.plane[ch][1] = b;
        k.plane[ch][2] = C;
        k.plane[ch][3] = d;
        k.factor[ch] = std::fabs(C) < 1e-6f ? 0.0f : -1.0f / C;
    }
}

// Intersects each triangle with the complex clip and draws the pieces through
// the single-precision actions on a copy of the rendition without the clip.
void draw_clipped(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, PX_Point const* points,
                  PX_RGB32 const* colours, bool one_colour, Family family)
{
    PX_Transform_Data const& t = rendition->transform();
    PX_Contour_Set const clip = PV_Shift_Contour_Set(t.shift.x, t.shift.y, t.complex_clip);
    if (clip.empty())
        return;
    PX_Rendition copy(*rendition);
    copy.set_complex_clip(nullptr, false);
    Piece_Context k{renderer, &copy, nullptr, {}, {}};
    for (int i = 0; i + 2 < count; ++i) {
        if (family == Colorized && colours != nullptr)
            k.colour = one_colour ? colours : colours + i;
        PX_Contour_Set const triangle(3, points + i, false);
        PX_Pointer<PX_Contour_Set_Data> const piece(clip->process(PX_Contour_Operation{0}, triangle.data()));
        if (!piece || piece->contour_count <= 0)
            continue;
        if (family == Gouraud) {
            set_planes(k, points + i, colours + i);
            piece->triangulate(&do_gouraud_triangle, &k);
        } else {
            piece->triangulate(&do_simple_triangle, &k);
        }
    }
}

// ---- The integer forms ----

void draw_dci(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, PX_DCI_Point const* points,
              PX_RGB32 const* colours, bool one_colour, Family family)
{
    if (count < 3 || points == nullptr || rendition == nullptr)
        return;
    if ((family != Plain) && colours == nullptr)
        family = Plain;  // no colours: the rendition's colour
    PX_Face_Data const& face = rendition->face();
    PX_Face_Pattern const pattern = face.face_pattern;
    if (PX_Shape_Engine_Data const* engine = pv_dc::fill_engine(rendition)) {
        PX_Shape_Color const kind = family == Plain ? -1 : family == Gouraud ? 2 : one_colour ? 0 : 1;
        engine->draw_2d_polytriangle(renderer, rendition, count, points, family == Plain ? nullptr : colours,
                                     kind, nullptr, 1, nullptr, nullptr);
        return;
    }
    bool const has_clip = !rendition->transform().complex_clip.empty();
    if (pattern == PX_Face_Pattern_User_Hatch || has_clip) {
        pv_dc::Scratch<PX_Point, 64> f(count);
        for (int i = 0; i < count; ++i)
            f[i] = pv_dc::float_point(points[i]);
        if (!has_clip) {
            if (family == Plain)
                call<PX_Action::Draw_DC_Polytriangle>(renderer, rendition, count,
                                                      static_cast<PX_Point const*>(f.get()));
            else if (family == Colorized)
                call<PX_Action::Draw_DC_Colorized_Polytriangle>(renderer, rendition, count,
                                                                static_cast<PX_Point const*>(f.get()), colours,
                                                                one_colour);
            else
                call<PX_Action::Draw_DC_Gouraud_Polytriangle>(renderer, rendition, count,
                                                              static_cast<PX_Point const*>(f.get()), colours);
            return;
        }
        draw_clipped(renderer, rendition, count, f.get(), colours, one_colour, family);
        return;
    }

    PX_Fill_Pattern bits;  // held for the call
    PX_Span_Data data;
    if (!pv_dc::face_span_data(renderer, *rendition, 0, bits, data))
        return;  // a face pattern code outside the tables

    Batch batch{renderer, rendition, &data, family, {}, 0};
    PX_Int_Rectangle const clip = rendition->transform().hard_clip;
    int64_t const offset = face.face_displacement;
    for (int i = 0; i + 2 < count; ++i) {
        if (family == Colorized) {
            PX_RGB32 const c = one_colour ? colours[0] : colours[i];
            data.color.index = -1;
            data.color.set_rgb(c, renderer);
        }
        if (family == Gouraud) {
            PX_RGB32 const c0 = colours[i], c1 = colours[i + 1], c2 = colours[i + 2];
            auto near = [](unsigned a, unsigned b) { return std::abs(int(a) - int(b)) <= 3; };
            bool flat = true;
            for (PX_RGB32 c : {c1, c2})
                flat = flat && near(c0.red(), c.red()) && near(c0.green(), c.green()) && near(c0.blue(), c.blue()) &&
                       near(c0.alpha(), c.alpha());
            if (flat) {
                PV_Standard_Draw_DCI_Colorized_Polytriangle(renderer, rendition, 3, points + i, colours + i, false);
                continue;
            }
        }
        Vertex v[3];
        for (int j = 0; j < 3; ++j) {
            v[j].x = points[i + j].x;
            v[j].y = points[i + j].y;
            v[j].z = int64_t(points[i + j].z) + offset;
            if (family == Gouraud)
                set_colour(v[j], colours[i + j]);
            else
                v[j].c[0] = v[j].c[1] = v[j].c[2] = v[j].c[3] = 0;
        }
        if (in_range(v[0], clip) && in_range(v[1], clip) && in_range(v[2], clip))
            walk_triangle(batch, v[0], v[1], v[2]);
        else
            walk_outside_triangle(batch, v[0], v[1], v[2], clip);
    }
}

// ---- The single-precision forms ----

void draw_dc(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, PX_Point const* points,
             PX_RGB32 const* colours, bool one_colour, Family family)
{
    if (count < 3 || points == nullptr || rendition == nullptr)
        return;
    PX_Face_Data const& face = rendition->face();
    PX_Face_Pattern const pattern = face.face_pattern;
    if (PX_Shape_Engine_Data const* engine = pv_dc::fill_engine(rendition)) {
        PX_Shape_Color const kind = family == Plain ? -1 : family == Gouraud ? 2 : one_colour ? 0 : 1;
        engine->draw_2d_polytriangle(renderer, rendition, count, points, colours, kind, nullptr, 1, nullptr,
                                     nullptr);
        return;
    }
    int const mode = rendition->pattern_mode();
    bool const hatch = pattern == PX_Face_Pattern_User_Hatch;
    if (!hatch || mode == 1) {
        PX_Rendition copy(*rendition);
        if (hatch)
            copy.set_face_pattern(PX_Face_Pattern_Solid, false);
        pv_dc::Scratch<PX_DCI_Point, 64> p(count);
        for (int i = 0; i < count; ++i)
            p[i] = pv_dc::round_point(points[i]);
        PX_DCI_Point const* q = p.get();
        if (family == Plain)
            call<PX_Action::Draw_DCI_Polytriangle>(renderer, &copy, count, q);
        else if (family == Colorized)
            call<PX_Action::Draw_DCI_Colorized_Polytriangle>(renderer, &copy, count, q, colours, one_colour);
        else
            call<PX_Action::Draw_DCI_Gouraud_Polytriangle>(renderer, &copy, count, q, colours);
    }
    if (!hatch)
        return;
    PX_Rendition copy(*rendition);
    bool gouraud_colour = false;
    int new_mode = mode & 2;
    if (family == Gouraud) {
        gouraud_colour = (mode & 2) != 0 && colours != nullptr;
        new_mode = (mode & 2) ? mode : 0;
    }
    if (new_mode != mode)
        copy.writeable_misc(false)->pattern_mode = new_mode;
    for (int i = 0; i + 2 < count; ++i) {
        PX_RGB32 const* c = nullptr;
        if (family == Colorized && colours != nullptr)
            c = one_colour ? colours : colours + i;
        else if (gouraud_colour)
            c = colours + i;
        call<PX_Action::Draw_DC_Polygon>(renderer, &copy, 3, points + i, c);
    }
}

}  // namespace

void PV_Standard_Draw_DC_Polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                      PX_Point const* points)
{
    draw_dc(renderer, rendition, count, points, nullptr, false, Plain);
}

void PV_Standard_Draw_DCI_Polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                       PX_DCI_Point const* points)
{
    draw_dci(renderer, rendition, count, points, nullptr, false, Plain);
}

void PV_Standard_Draw_DC_Colorized_Polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                                int count, PX_Point const* points, PX_RGB32 const* colours,
                                                bool one_colour_for_all)
{
    draw_dc(renderer, rendition, count, points, colours, one_colour_for_all, Colorized);
}

void PV_Standard_Draw_DCI_Colorized_Polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                                 int count, PX_DCI_Point const* points, PX_RGB32 const* colours,
                                                 bool one_colour_for_all)
{
    draw_dci(renderer, rendition, count, points, colours, one_colour_for_all, Colorized);
}

void PV_Standard_Draw_DC_Gouraud_Polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                              int count, PX_Point const* points, PX_RGB32 const* colours)
{
    draw_dc(renderer, rendition, count, points, colours, false, Gouraud);
}

void PV_Standard_Draw_DCI_Gouraud_Polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                               int count, PX_DCI_Point const* points, PX_RGB32 const* colours)
{
    draw_dci(renderer, rendition, count, points, colours, false, Gouraud);
}
