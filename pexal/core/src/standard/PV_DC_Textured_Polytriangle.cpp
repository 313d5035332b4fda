// Textured triangle strips in device coordinates: the edges carry texture
// parameters, world positions, colours and (by lighting) normals or lighting
// terms from row to row, hyperbolically where the rendition asks for
// perspective correction, and the spans go to one of the textured span
// rasterisers.

#include "pexal/PV_Shaded_Spans.h"
#include "pexal/PV_Standard_DC.h"

#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Material.h"
#include "pexal/PX_Pattern.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shape.h"
#include "PV_DC_Support.h"
#include "PV_Shade_Support.h"

#include <cmath>
#include <optional>

using namespace pv_shade;

namespace {

// Where the clip pieces of one triangle take their values from.
struct Clip_Context {
    PX_Renderer_Data const* renderer;
    PX_Rendition const* rendition;
    PX_Point const* triangle;
    PX_RGB32 const* colours;
    PX_Parameter const* parameters;
    int parameter_width;
    float const* w;
    PX_Vector const* normals;
};

void do_textured_triangle(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* context)
{
    auto const* k = static_cast<Clip_Context const*>(context);
    PX_Point const* t = k->triangle;
    float const d = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
    PX_Point const piece[3] = {*a, *b, *c};
    PX_RGB32 colours[3];
    PX_Parameter parameters[3];
    float w[3];
    PX_Vector normals[3];
    for (int i = 0; i < 3; ++i) {
        PX_Point const& p = piece[i];
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f;
        if (!(std::fabs(double(d)) < 0.001)) {
            b1 = ((t[2].x - p.x) * (t[0].y - p.y) - (t[2].y - p.y) * (t[0].x - p.x)) / d;
            b2 = ((t[0].x - p.x) * (t[1].y - p.y) - (t[0].y - p.y) * (t[1].x - p.x)) / d;
            b0 = 1.0f - b1 - b2;
        }
        PX_Parameter const& p0 = k->parameters[0];
        PX_Parameter const& p1 = k->parameters[k->parameter_width];
        PX_Parameter const& p2 = k->parameters[2 * k->parameter_width];
        parameters[i] = PX_Parameter{b0 * p0.u + b1 * p1.u + b2 * p2.u, b0 * p0.v + b1 * p1.v + b2 * p2.v,
                                     b0 * p0.w + b1 * p1.w + b2 * p2.w};
        if (k->colours != nullptr) {
            PX_RGB32 const* c3 = k->colours;
            auto mix = [&](unsigned c0, unsigned c1, unsigned c2) {
                return uint32_t(trunc_int(b0 * float(c0) + b1 * float(c1) + b2 * float(c2))) & 0xFFu;
            };
            colours[i] = PX_RGB32(mix(c3[0].red(), c3[1].red(), c3[2].red()),
                                  mix(c3[0].green(), c3[1].green(), c3[2].green()),
                                  mix(c3[0].blue(), c3[1].blue(), c3[2].blue()),
                                  mix(c3[0].alpha(), c3[1].alpha(), c3[2].alpha()));
        }
        if (k->w != nullptr)
            w[i] = b0 * k->w[0] + b1 * k->w[1] + b2 * k->w[2];
        if (k->normals != nullptr) {
            PX_Vector const* n = k->normals;
            normals[i] = PX_Vector{b0 * n[0].x + b1 * n[1].x + b2 * n[2].x, b0 * n[0].y + b1 * n[1].y + b2 * n[2].y,
                                   b0 * n[0].z + b1 * n[1].z + b2 * n[2].z};
        }
    }
    call<PX_Action::Draw_DC_Textured_Polytriangle>(
        k->renderer, k->rendition, 3, static_cast<PX_Point const*>(piece),
        k->colours != nullptr ? static_cast<PX_RGB32 const*>(colours) : nullptr,
        static_cast<PX_Parameter const*>(parameters), 1, k->w != nullptr ? static_cast<float const*>(w) : nullptr,
        k->normals != nullptr ? static_cast<PX_Vector const*>(normals) : nullptr);
}

void draw_clipped(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, PX_Point const* points,
                  PX_RGB32 const* colours, PX_Parameter const* parameters, int width, float const* w,
                  PX_Vector const* normals)
{
    PX_Transform_Data const& t = rendition->transform();
    PX_Contour_Set const clip = PV_Shift_Contour_Set(t.shift.x, t.shift.y, t.complex_clip);
    if (clip.empty())
        return;
    PX_Rendition copy(*rendition);
    copy.set_complex_clip(nullptr, false);
    Clip_Context k{renderer, &copy, nullptr, nullptr, nullptr, width, nullptr, nullptr};
    for (int i = 0; i + 2 < count; ++i) {
        PX_Point const* p = points + i;
        float const d = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
        PX_Point const ordered[3] = {d > 0.0f ? p[2] : p[0], p[1], d > 0.0f ? p[0] : p[2]};
        PX_Contour_Set const triangle(3, ordered, false);
        PX_Pointer<PX_Contour_Set_Data> const piece(clip->process(PX_Contour_Operation{0}, triangle.data()));
        if (!piece || piece->contour_count <= 0 || piece->points == nullptr)
            continue;
        k.triangle = p;
        k.colours = colours != nullptr ? colours + i : nullptr;
        k.parameters = parameters + std::ptrdiff_t(i) * width;
        k.w = w != nullptr ? w + i : nullptr;
        k.normals = normals != nullptr ? normals + i : nullptr;
        int total = 0;
        for (int c = 0; c < piece->contour_count; ++c)
            total += piece->contour_lengths != nullptr ? std::max(0, piece->contour_lengths[c]) : 0;
        project_pts_onto_plane(p, total, piece->points);
        piece->triangulate(&do_textured_triangle, &k);
    }
}

// The three renditions of per-vertex and per-face lighting, made once per call.
struct Lighting {
    std::optional<PX_Rendition> unlit, diffuse, highlight;

    void make(PX_Rendition const& source)
    {
        if (unlit)
            return;
        unlit.emplace(source);
        unlit->writeable_colors(false)->lights = PX_Light_Set();
        diffuse.emplace(source);
        diffuse->set_color(PX_RGB32(0xFFFFFFFFu), false);
        highlight.emplace(source);
        highlight->set_color(PX_RGB32(0xFF000000u), false);
        PX_Basic_Material material;
        highlight->set_shader(material, false);
        PX_RGB const black{0.0f, 0.0f, 0.0f};
        if (!(material.data()->specular_color == black))
            material.writeable(false)->specular_color = black;
        diffuse->set_shader(material, false);
    }

    static PX_RGB light(PX_Rendition const& r, PX_Vector const& normal)
    {
        PX_Shader_Data const* body = r.colors().front_shader.data();
        if (body == nullptr)
            return PX_RGB{1.0f, 1.0f, 1.0f};
        PX_RGBA const c = body->shade(&r, &normal, nullptr, nullptr, nullptr, 1, nullptr);
        return PX_RGB{c.red, c.green, c.blue};
    }
};

bool same_normal(PX_Vector const& a, PX_Vector const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;  // NaN is never equal
}

void set_lighting(Tri_Vertex& v, PX_RGB const& scale, PX_RGB const& offset)
{
    v.attribute[Scale_Red] = scale.red;
    v.attribute[Scale_Green] = scale.green;
    v.attribute[Scale_Blue] = scale.blue;
    v.attribute[Offset_Red] = offset.red;
    v.attribute[Offset_Green] = offset.green;
    v.attribute[Offset_Blue] = offset.blue;
}

}  // namespace

void project_pts_onto_plane(PX_Point const* triangle, int count, PX_Point* points)
{
    if (triangle == nullptr || points == nullptr)
        return;
    PX_Point const& t0 = triangle[0];
    PX_Point const& t1 = triangle[1];
    PX_Point const& t2 = triangle[2];
    double const dx1 = double(t1.x - t0.x), dy1 = double(t1.y - t0.y);
    double const dx2 = double(t2.x - t0.x), dy2 = double(t2.y - t0.y);
    double const d = dx1 * dy2 - dy1 * dx2;
    if (!(std::fabs(d) >= 1e-5)) {
        float const mean = (t1.z + t0.z + t2.z) / 3.0f;
        for (int i = 0; i < count; ++i)
            points[i].z = mean;
        return;
    }
    double const dz1 = double(t1.z - t0.z), dz2 = double(t2.z - t0.z);
    double const g = (dy1 * dz2 - dy2 * dz1) / d;
    double const h = (dx2 * dz1 - dx1 * dz2) / d;
    double const o = double(t0.z) + (double(t0.x) * g + double(t0.y) * h);
    for (int i = 0; i < count; ++i)
        points[i].z = float(o - double(points[i].x) * g - double(points[i].y) * h);
}

void PV_Standard_Draw_DC_Textured_Polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                               int count, PX_Point const* points, PX_RGB32 const* colours,
                                               PX_Parameter const* parameters, int parameter_width, float const* w,
                                               PX_Vector const* normals)
{
    if (count < 3 || points == nullptr || parameters == nullptr || rendition == nullptr)
        return;
    if (PX_Shape_Engine_Data const* engine = pv_dc::fill_engine(rendition)) {
        engine->draw_2d_polytriangle(renderer, rendition, count, points, colours, PX_Shape_Color(2), parameters,
                                     parameter_width, w, normals);
        return;
    }
    Strip_Space space(count);
    if (w == nullptr && rendition->misc().parameter_flags != 0) {
        PX_Point const* positions = nullptr;
        space.complete(*rendition, count, points, positions, w, true);
    }
    pv_dc::rounded_strip_or_hatch(renderer, rendition, count, points, colours,
                                  [&](PX_Rendition const* copy, PX_DCI_Point const* rounded) {
                                      call<PX_Action::Draw_DCI_Textured_Polytriangle>(
                                          renderer, copy, count, rounded, colours, parameters,
                                          parameter_width, w, normals);
                                  });
}

void PV_Standard_Draw_DCI_Textured_Polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                                int count, PX_DCI_Point const* points, PX_RGB32 const* colours,
                                                PX_Parameter const* parameters, int parameter_width, float const* w,
                                                PX_Vector const* normals)
{
    if (count < 3 || points == nullptr || parameters == nullptr || rendition == nullptr)
        return;
    PX_Misc_Data const& misc = rendition->misc();
    if (PX_Shape_Engine_Data const* engine = pv_dc::fill_engine(rendition)) {
        engine->draw_2d_polytriangle(renderer, rendition, count, points, colours,
                                     PX_Shape_Color(misc.lighting_interpolation == 3 ? 3 : 2), parameters,
                                     parameter_width, w, normals);
        return;
    }
    // Vertex k's parameter is k x width entries on; a negative width would
    // walk before the array, so it counts as 0 (every vertex shares the first).
    int const stride = parameter_width > 0 ? parameter_width : 0;
    Scratch<PX_Point, 64> floats(count);
    for (int i = 0; i < count; ++i)
        floats[i] = PX_Point{float(points[i].x), float(points[i].y), float(points[i].z)};
    bool const has_clip = !rendition->transform().complex_clip.empty();
    if (rendition->face_pattern() == PX_Face_Pattern_User_Hatch || has_clip) {
        if (!has_clip)
            call<PX_Action::Draw_DC_Textured_Polytriangle>(renderer, rendition, count,
                                                           static_cast<PX_Point const*>(floats.get()), colours,
                                                           parameters, parameter_width, w, normals);
        else
            draw_clipped(renderer, rendition, count, floats.get(), colours, parameters, stride, w, normals);
        return;
    }

    PX_Fill_Pattern bits;  // held for the call
    PX_Span_Data data;
    if (!pv_dc::face_span_data(renderer, *rendition, parameter_width, bits, data))
        return;  // a face pattern code outside the tables

    uint32_t const flags = misc.parameter_flags;
    PX_Point const* positions = nullptr;
    Strip_Space space(count);
    space.complete(*rendition, count, floats.get(), positions, w, flags != 0);

    Walk_Setup setup;
    setup.first_attribute = Param_U;
    setup.perspective = flags != 0;
    for (int a : {Param_U, Param_V, Param_W})
        setup.perspective_attribute[a] = (flags & 1u) != 0;
    for (int a : {Position_X, Position_Y, Position_Z})
        setup.perspective_attribute[a] = (flags & 4u) != 0;
    setup.divide = false;
    setup.depth_offset = rendition->face().face_displacement;
    setup.last_row = rendition->transform().hard_clip.top;

    bool const per_pixel = misc.lighting_interpolation == 3;
    PX_RGB32 const front = rendition->colors().front.rgb;
    Lighting lighting;
    Span_Batch batch(PV_Rasterize_DC_Spans_C24_T, renderer, rendition, &data);
    for (int i = 0; i + 2 < count; ++i) {
        Tri_Vertex v[3];
        for (int j = 0; j < 3; ++j) {
            int const n = i + j;
            Tri_Vertex& t = v[j];
            t = Tri_Vertex{};
            set_point_colour_position(t, points[n], colours != nullptr ? colours[n] : front, positions[n]);
            PX_Parameter const& p = parameters[std::ptrdiff_t(n) * stride];
            t.attribute[Param_U] = p.u;
            t.attribute[Param_V] = p.v;
            t.attribute[Param_W] = p.w;
            if (normals != nullptr)
                set_normal(t, normals[n]);
            t.w = setup.perspective && w != nullptr ? w[n] : 0.0f;
        }
        Tri_Vertex *low, *middle, *high;
        {
            Tri_Vertex const *l, *m, *h;
            sort_triangle(&v[0], &v[1], &v[2], l, m, h);
            low = const_cast<Tri_Vertex*>(l);
            middle = const_cast<Tri_Vertex*>(m);
            high = const_cast<Tri_Vertex*>(h);
        }
        if (int64_t(high->y) - low->y <= 0)
            continue;
        auto position = [](Tri_Vertex const* t) {
            return PX_Point{t->attribute[Position_X], t->attribute[Position_Y], t->attribute[Position_Z]};
        };
        data.normal = face_normal(position(low), position(middle), position(high));

        // Variant by the lighting the vertices allow.
        enum { T, TR, TF, TG } variant = T;
        PX_RGB face_scale{}, face_offset{};
        if (normals != nullptr) {
            auto normal = [](Tri_Vertex const* t) {
                return PX_Vector{t->attribute[Normal_X], t->attribute[Normal_Y], t->attribute[Normal_Z]};
            };
            if (per_pixel) {
                variant = TR;
            } else {
                lighting.make(*rendition);
                bool const flat = same_normal(normal(low), normal(middle)) && same_normal(normal(middle), normal(high));
                if (flat) {
                    variant = TF;
                    face_scale = Lighting::light(*lighting.diffuse, normal(low));
                    face_offset = Lighting::light(*lighting.highlight, normal(low));
                } else {
                    variant = TG;
                    Tri_Vertex* sorted[3] = {low, middle, high};
                    PX_RGB scale[3], offset[3];
                    for (int j = 0; j < 3; ++j)
                        scale[j] = Lighting::light(*lighting.diffuse, normal(sorted[j]));
                    for (int j = 0; j < 3; ++j)
                        offset[j] = Lighting::light(*lighting.highlight, normal(sorted[j]));
                    for (int j = 0; j < 3; ++j)
                        set_lighting(*sorted[j], scale[j], offset[j]);
                }
            }
        }
        switch (variant) {
        case T:
            setup.last_attribute = Position_Z + 1;
            batch.set_rasterizer(PV_Rasterize_DC_Spans_C24_T, rendition);
            break;
        case TR:
            setup.last_attribute = Normal_Z + 1;
            batch.set_rasterizer(PV_Rasterize_DC_Spans_C24_TR, rendition);
            break;
        case TF:
            setup.last_attribute = Position_Z + 1;
            batch.set_rasterizer(PV_Rasterize_DC_Spans_C24_TF, &*lighting.unlit);
            break;
        case TG:
            setup.last_attribute = Offset_Blue + 1;
            batch.set_rasterizer(PV_Rasterize_DC_Spans_C24_TG, &*lighting.unlit);
            break;
        }
        walk_triangle(*low, *middle, *high, setup, [&](int row, Edge const& left, Edge const& right) {
            PX_Span& s = batch.next(row);
            left.fill(s.start, setup);
            right.fill(s.end, setup);
            if (variant == TF) {
                s.start.scale_red = face_scale.red;
                s.start.scale_green = face_scale.green;
                s.start.scale_blue = face_scale.blue;
                s.start.offset_red = face_offset.red;
                s.start.offset_green = face_offset.green;
                s.start.offset_blue = face_offset.blue;
            }
            batch.after();
        });
        batch.flush();  // a batch never holds spans of two triangles
    }
}
