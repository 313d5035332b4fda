// Triangle strips in screen coordinates: whole strips, inside runs and cut
// triangles handed to the integer and device actions of their kind.

#include "PV_2D_Support.h"

#include "pexal/PV_Standard_2D.h"
#include "pexal/PX_Matrix.h"
#include "pexal/PX_Shape.h"

#include <algorithm>

using namespace pv2d;

namespace {

enum class Kind { Plain, Colorized, Gouraud, Phong, Textured };

// What travels with the points of a strip. The arrays are per vertex except
// the colorized colours (per triangle).
struct Strip_Data {
    Kind kind = Kind::Plain;
    PX_RGB32 const* colours = nullptr;
    bool single = false;
    PX_Vector const* normals = nullptr;
    void const* positions = nullptr;  // PX_Point or PX_Point_D, by the point type
    float const* w = nullptr;
    PX_Parameter const* params = nullptr;
    int width = 1;

    // The data from vertex (and triangle) i on.
    // P is the point type of the strip; positions are PX_Point_D for double
    // points and PX_Point otherwise.
    template <class P>
    Strip_Data from(int i) const
    {
        Strip_Data d = *this;
        if (colours && !(kind == Kind::Colorized && single))
            d.colours = colours + i;
        if (normals)
            d.normals = normals + i;
        if (positions)
        {
            if constexpr (std::is_same_v<P, PX_Point_D>)
                d.positions = static_cast<PX_Point_D const*>(positions) + i;
            else
                d.positions = static_cast<PX_Point const*>(positions) + i;
        }
        if (w)
            d.w = w + i;
        if (params)
            d.params = params + static_cast<int64_t>(i) * width;
        return d;
    }
};

PX_Shape_Engine_Data const* fill_engine(PX_Rendition const* rendition)
{
    if (rendition->face_pattern() != PX_Face_Pattern_User_Shape)
        return nullptr;
    return rendition->face().fill_shape.engine();
}

template <class P>
void shape_hand_off(PX_Shape_Engine_Data const* engine, PX_Renderer_Data const* renderer,
                    PX_Rendition const* rendition, int count, P const* points, Strip_Data const& d)
{
    PX_Shape_Color kind = -1;
    switch (d.kind) {
    case Kind::Plain:
        engine->draw_2d_polytriangle(renderer, rendition, count, points, nullptr, kind, nullptr, 1, nullptr, nullptr);
        break;
    case Kind::Colorized:
        kind = d.single ? 0 : 1;
        engine->draw_2d_polytriangle(renderer, rendition, count, points, d.colours, kind, nullptr, 1, nullptr,
                                     nullptr);
        break;
    case Kind::Gouraud:
        kind = 2;
        engine->draw_2d_polytriangle(renderer, rendition, count, points, d.colours, kind, nullptr, 1, nullptr,
                                     nullptr);
        break;
    case Kind::Phong:
        kind = 3;
        engine->draw_2d_polytriangle(renderer, rendition, count, points, d.colours, kind, nullptr, 0, d.w,
                                     d.normals);
        break;
    case Kind::Textured:
        kind = 2;
        engine->draw_2d_polytriangle(renderer, rendition, count, points, d.colours, kind, d.params, d.width, d.w,
                                     d.normals);
        break;
    }
}

// The 2DI action of the kind (2D and 2DD forms). Phong positions of the
// float form pass on; the double form has none to pass.
template <class P>
void call_2di(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, PX_DCI_Point const* pts,
              Strip_Data const& d)
{
    switch (d.kind) {
    case Kind::Plain:
        call<PX_Action::Draw_2DI_Polytriangle>(renderer, rendition, count, pts);
        break;
    case Kind::Colorized:
        call<PX_Action::Draw_2DI_Colorized_Polytriangle>(renderer, rendition, count, pts, d.colours, d.single);
        break;
    case Kind::Gouraud:
        call<PX_Action::Draw_2DI_Gouraud_Polytriangle>(renderer, rendition, count, pts, d.colours);
        break;
    case Kind::Phong: {
        PX_Point const* positions = nullptr;
        if constexpr (std::is_same_v<P, PX_Point>)
            positions = static_cast<PX_Point const*>(d.positions);
        call<PX_Action::Draw_2DI_Phong_Polytriangle>(renderer, rendition, count, pts, d.normals, d.colours,
                                                     positions, d.w);
        break;
    }
    case Kind::Textured:
        call<PX_Action::Draw_2DI_Textured_Polytriangle>(renderer, rendition, count, pts, d.colours, d.params,
                                                        d.width, d.w, d.normals);
        break;
    }
}

void call_dci(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, PX_DCI_Point const* pts,
              Strip_Data const& d)
{
    switch (d.kind) {
    case Kind::Plain:
        call<PX_Action::Draw_DCI_Polytriangle>(renderer, rendition, count, pts);
        break;
    case Kind::Colorized:
        call<PX_Action::Draw_DCI_Colorized_Polytriangle>(renderer, rendition, count, pts, d.colours, d.single);
        break;
    case Kind::Gouraud:
        call<PX_Action::Draw_DCI_Gouraud_Polytriangle>(renderer, rendition, count, pts, d.colours);
        break;
    case Kind::Phong:
        call<PX_Action::Draw_DCI_Phong_Polytriangle>(renderer, rendition, count, pts, d.normals, d.colours,
                                                     static_cast<PX_Point const*>(d.positions), d.w);
        break;
    case Kind::Textured:
        call<PX_Action::Draw_DCI_Textured_Polytriangle>(renderer, rendition, count, pts, d.colours, d.params,
                                                        d.width, d.w, d.normals);
        break;
    }
}

// Cut of triangle i of a float or double strip against the guard rectangle.
template <class P>
void cut_guarded(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, P const* points, int i,
                 Strip_Data const& strip)
{
    Strip_Data const d = strip.from<P>(i);
    PX_DCI_Point out[8];
    PX_RGB32 out_colours[8];
    PX_Vector out_normals[8];
    float out_w[8];
    int const width = std::max(d.width, 1);
    Scratch<PX_Parameter> out_params(d.kind == Kind::Textured && d.params ? 8 * width : 0);
    int n = 0;
    bool drawn = false;
    switch (d.kind) {
    case Kind::Plain:
    case Kind::Colorized:
        drawn = PV_Preclip_2D_Triangle(renderer, rendition, Guard, points + i, n, out, nullptr, nullptr, nullptr, 1,
                                       nullptr, nullptr, nullptr, nullptr, nullptr);
        break;
    case Kind::Gouraud:
        drawn = PV_Preclip_2D_Triangle(renderer, rendition, Guard, points + i, n, out, d.colours, out_colours,
                                       nullptr, 1, nullptr, nullptr, nullptr, nullptr, nullptr);
        break;
    case Kind::Phong:
        drawn = PV_Preclip_2D_Triangle(renderer, rendition, Guard, points + i, n, out, d.colours, out_colours,
                                       nullptr, 0, nullptr, nullptr, nullptr, d.normals, out_normals);
        break;
    case Kind::Textured:
        drawn = PV_Preclip_2D_Triangle(renderer, rendition, Guard, points + i, n, out, d.colours, out_colours,
                                       d.params, d.width, out_params.get(), d.w, out_w, d.normals, out_normals);
        break;
    }
    // A piece of fewer than three points holds no triangle (and its points
    // are not written).
    if (!drawn || n < 3)
        return;
    Strip_Data piece = d;
    piece.positions = nullptr;
    switch (d.kind) {
    case Kind::Plain:
        break;
    case Kind::Colorized:
        piece.single = true;
        break;
    case Kind::Gouraud:
        piece.colours = out_colours;
        break;
    case Kind::Phong:
        piece.normals = out_normals;
        piece.colours = d.colours ? out_colours : nullptr;
        piece.w = nullptr;
        break;
    case Kind::Textured:
        piece.colours = d.colours ? out_colours : nullptr;
        piece.params = d.params ? out_params.get() : nullptr;
        piece.w = d.w ? out_w : nullptr;
        piece.normals = d.normals ? out_normals : nullptr;
        break;
    }
    call_2di<P>(renderer, rendition, n, out, piece);
}

// Cut of triangle i of an integer strip against the window.
void cut_window(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_DCI_Point const* points, int i,
                Strip_Data const& strip)
{
    Strip_Data const d = strip.from<PX_DCI_Point>(i);
    PX_Point const p[3] = {to_float(points[i]), to_float(points[i + 1]), to_float(points[i + 2])};
    PX_RGB32 const* c[3] = {};
    PX_Parameter const* a[3] = {};
    PX_Vector const* nv[3] = {};
    float w[3] = {0.0f, 0.0f, 0.0f};
    int width = 1;
    switch (d.kind) {
    case Kind::Plain:
        break;
    case Kind::Colorized:
        c[0] = d.colours;
        break;
    case Kind::Gouraud:
        c[0] = d.colours;
        c[1] = d.colours + 1;
        c[2] = d.colours + 2;
        break;
    case Kind::Phong:
    case Kind::Textured:
        if (d.colours) {
            c[0] = d.colours;
            c[1] = d.colours + 1;
            c[2] = d.colours + 2;
        }
        if (d.normals) {
            nv[0] = d.normals;
            nv[1] = d.normals + 1;
            nv[2] = d.normals + 2;
        }
        if (d.kind == Kind::Phong) {
            width = 0;
            break;
        }
        width = d.width;
        if (d.params) {
            a[0] = d.params;
            a[1] = d.params + width;
            a[2] = d.params + 2 * static_cast<int64_t>(width);
        }
        if (d.w) {
            w[0] = d.w[0];
            w[1] = d.w[1];
            w[2] = d.w[2];
        }
        break;
    }
    PV_Draw_Clipped_2D_Triangle(renderer, rendition, &p[0], &p[1], &p[2], c[0], c[1], c[2], a[0], a[1], a[2], width,
                                w[0], w[1], w[2], nv[0], nv[1], nv[2]);
}

// W values made from the world-to-device matrix for a textured strip that
// has none and must be cut.
template <class In, class Out>
void apply(PX_Matrix const& m, In const& in, Out& out, float* w)
{
    if (PX_Matrix_Single_Data const* s = m.single_body())
        s->transform(in, out, w, 0.0f);
    else if (PX_Matrix_Double_Data const* d = m.double_body())
        d->transform(in, out, w, 0.0f);
    else {
        out = Out{in.x, in.y, in.z};
        *w = 1.0f;
    }
}

template <class P>
void make_w_values(PX_Rendition const* rendition, int count, P const* points, float* w)
{
    PX_Matrix m = rendition->transform().world_to_device;
    PX_Matrix a = m.adjoin();
    for (int i = 0; i < count; ++i) {
        float wq = 1.0f, wp = 1.0f;
        if constexpr (std::is_same_v<P, PX_Point_D>) {
            PX_Point_D q{}, r{};
            apply(a, points[i], q, &wq);
            apply(m, q, r, &wp);
        } else {
            PX_Point const f = to_float(points[i]);
            PX_Point q{}, r{};
            apply(a, f, q, &wq);
            apply(m, q, r, &wp);
        }
        w[i] = wp;
    }
}

// The strip walk of every form. Guarded is true for the float and double
// forms (guard rectangle, rounded points, 2DI hand-on), false for the integer
// form (window, caller's points, DCI hand-on).
template <class P>
void draw_strip(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, P const* points,
                Strip_Data data)
{
    constexpr bool guarded = !std::is_same_v<P, PX_DCI_Point>;
    if (count < 1)
        return;
    PX_Int_Rectangle const rect = guarded ? Guard : rendition->transform().hard_clip;
    Scratch<short, 65> codes(count + 1);
    int const inside = PV_Clip(rect, count, points, codes.get());
    // Points with a NaN or infinite coordinate belong to no drawable triangle.
    bool bad = false;
    if constexpr (guarded) {
        for (int i = 0; i < count; ++i)
            if (!finite_point(points[i])) {
                codes[i] = 0x10;
                bad = true;
            }
    }
    if (inside == count && !bad) {
        if constexpr (guarded) {
            Scratch<PX_DCI_Point> rounded(count);
            for (int i = 0; i < count; ++i)
                rounded[i] = round_point(points[i]);
            call_2di<P>(renderer, rendition, count, rounded.get(), data);
        } else {
            call_dci(renderer, rendition, count, points, data);
        }
        return;
    }
    if (inside == 0 || count <= 2)
        return;
    Scratch<float> made_w(data.kind == Kind::Textured && !data.w && rendition->misc().parameter_flags != 0 ? count
                                                                                                            : 0);
    if (data.kind == Kind::Textured && !data.w && rendition->misc().parameter_flags != 0) {
        make_w_values(rendition, count, points, made_w.get());
        data.w = made_w.get();
    }
    Scratch<PX_DCI_Point> rounded(guarded ? count : 0);
    int const last = count - 3;
    int i = 0;
    for (;;) {
        while (codes[i] & codes[i + 1] & codes[i + 2]) {
            if (i == last)
                return;
            ++i;
        }
        bool done = false;
        while (codes[i] || codes[i + 1] || codes[i + 2]) {
            if constexpr (guarded) {
                if (!((codes[i] | codes[i + 1] | codes[i + 2]) & 0x10))
                    cut_guarded(renderer, rendition, points, i, data);
            } else {
                cut_window(renderer, rendition, points, i, data);
            }
            if (i == last) {
                done = true;
                break;
            }
            ++i;
        }
        if (done)
            return;
        int j = i + 3;
        while (j < count && codes[j] == 0)
            ++j;
        Strip_Data const d = data.from<P>(i);
        if constexpr (guarded) {
            for (int k = i; k < j; ++k)
                rounded[k - i] = round_point(points[k]);
            Strip_Data run = d;
            call_2di<P>(renderer, rendition, j - i, rounded.get(), run);
        } else {
            call_dci(renderer, rendition, j - i, points + i, d);
        }
        if (j == count)
            return;
        i = j - 2;
    }
}

template <class P>
void draw_2d(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, P const* points,
             Strip_Data const& data)
{
    if constexpr (!std::is_same_v<P, PX_Point_D>) {
        if (PX_Shape_Engine_Data const* engine = fill_engine(rendition)) {
            shape_hand_off(engine, renderer, rendition, count, points, data);
            return;
        }
    }
    if constexpr (std::is_same_v<P, PX_DCI_Point>) {
        if (count < 2)
            return;
    }
    draw_strip(renderer, rendition, count, points, data);
}

Strip_Data plain() { return Strip_Data{}; }

Strip_Data colorized(PX_RGB32 const* colours, bool single)
{
    Strip_Data d;
    d.kind = Kind::Colorized;
    d.colours = colours;
    d.single = single;
    return d;
}

Strip_Data gouraud(PX_RGB32 const* colours)
{
    Strip_Data d;
    d.kind = Kind::Gouraud;
    d.colours = colours;
    return d;
}

Strip_Data phong(PX_Vector const* normals, PX_RGB32 const* colours, void const* positions, float const* w)
{
    Strip_Data d;
    d.kind = Kind::Phong;
    d.normals = normals;
    d.colours = colours;
    d.positions = positions;
    d.w = w;
    d.width = 0;
    return d;
}

Strip_Data textured(PX_RGB32 const* colours, PX_Parameter const* params, int width, float const* w,
                    PX_Vector const* normals)
{
    Strip_Data d;
    d.kind = Kind::Textured;
    d.colours = colours;
    d.params = params;
    d.width = width;
    d.w = w;
    d.normals = normals;
    return d;
}

} // namespace

void PV_Standard_Draw_2D_Polytriangle(PX_Renderer_Data const* r, PX_Rendition const* n, int c, PX_Point const* p)
{
    draw_2d(r, n, c, p, plain());
}
void PV_Standard_Draw_2DI_Polytriangle(PX_Renderer_Data const* r, PX_Rendition const* n, int c,
                                       PX_DCI_Point const* p)
{
    draw_2d(r, n, c, p, plain());
}
void PV_Standard_Draw_2DD_Polytriangle(PX_Renderer_Data const* r, PX_Rendition const* n, int c, PX_Point_D const* p)
{
    draw_2d(r, n, c, p, plain());
}

void PV_Standard_Draw_2D_Colorized_Polytriangle(PX_Renderer_Data const* r, PX_Rendition const* n, int c,
                                                PX_Point const* p, PX_RGB32 const* colours, bool single)
{
    draw_2d(r, n, c, p, colorized(colours, single));
}
void PV_Standard_Draw_2DI_Colorized_Polytriangle(PX_Renderer_Data const* r, PX_Rendition const* n, int c,
                                                 PX_DCI_Point const* p, PX_RGB32 const* colours, bool single)
{
    draw_2d(r, n, c, p, colorized(colours, single));
}
void PV_Standard_Draw_2DD_Colorized_Polytriangle(PX_Renderer_Data const* r, PX_Rendition const* n, int c,
                                                 PX_Point_D const* p, PX_RGB32 const* colours, bool single)
{
    draw_2d(r, n, c, p, colorized(colours, single));
}

void PV_Standard_Draw_2D_Gouraud_Polytriangle(PX_Renderer_Data const* r, PX_Rendition const* n, int c,
                                              PX_Point const* p, PX_RGB32 const* colours)
{
    draw_2d(r, n, c, p, gouraud(colours));
}
void PV_Standard_Draw_2DI_Gouraud_Polytriangle(PX_Renderer_Data const* r, PX_Rendition const* n, int c,
                                               PX_DCI_Point const* p, PX_RGB32 const* colours)
{
    draw_2d(r, n, c, p, gouraud(colours));
}
void PV_Standard_Draw_2DD_Gouraud_Polytriangle(PX_Renderer_Data const* r, PX_Rendition const* n, int c,
                                               PX_Point_D const* p, PX_RGB32 const* colours)
{
    draw_2d(r, n, c, p, gouraud(colours));
}

void PV_Standard_Draw_2D_Phong_Polytriangle(PX_Renderer_Data const* r, PX_Rendition const* n, int c,
                                            PX_Point const* p, PX_Vector const* normals, PX_RGB32 const* colours,
                                            PX_Point const* positions, float const* w)
{
    draw_2d(r, n, c, p, phong(normals, colours, positions, w));
}
void PV_Standard_Draw_2DI_Phong_Polytriangle(PX_Renderer_Data const* r, PX_Rendition const* n, int c,
                                             PX_DCI_Point const* p, PX_Vector const* normals,
                                             PX_RGB32 const* colours, PX_Point const* positions, float const* w)
{
    draw_2d(r, n, c, p, phong(normals, colours, positions, w));
}
void PV_Standard_Draw_2DD_Phong_Polytriangle(PX_Renderer_Data const* r, PX_Rendition const* n, int c,
                                             PX_Point_D const* p, PX_Vector const* normals, PX_RGB32 const* colours,
                                             PX_Point_D const* positions, float const* w)
{
    draw_2d(r, n, c, p, phong(normals, colours, positions, w));
}

void PV_Standard_Draw_2D_Textured_Polytriangle(PX_Renderer_Data const* r, PX_Rendition const* n, int c,
                                               PX_Point const* p, PX_RGB32 const* colours,
                                               PX_Parameter const* params, int width, float const* w,
                                               PX_Vector const* normals)
{
    draw_2d(r, n, c, p, textured(colours, params, width, w, normals));
}
void PV_Standard_Draw_2DI_Textured_Polytriangle(PX_Renderer_Data const* r, PX_Rendition const* n, int c,
                                                PX_DCI_Point const* p, PX_RGB32 const* colours,
                                                PX_Parameter const* params, int width, float const* w,
                                                PX_Vector const* normals)
{
    draw_2d(r, n, c, p, textured(colours, params, width, w, normals));
}
void PV_Standard_Draw_2DD_Textured_Polytriangle(PX_Renderer_Data const* r, PX_Rendition const* n, int c,
                                                PX_Point_D const* p, PX_RGB32 const* colours,
                                                PX_Parameter const* params, int width, float const* w,
                                                PX_Vector const* normals)
{
    draw_2d(r, n, c, p, textured(colours, params, width, w, normals));
}
