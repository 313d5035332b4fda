// The painter renderer: options, the pass-through test, the capture actions
// it puts in its slots, and the update.
#include "painters/Painter.h"

#include "pexal/PV_Standard_2D.h"
#include "pexal/PV_Standard_3D.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PV_Standard_Mesh.h"
#include "pexal/PX_String.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

PX_Option* add_option(PX_Option_Table& table, wchar_t const* name, PX_Option_Value const& value)
{
    PX_Option option(PX_Option_Definition(PX_String(name), value.type(), value.count(), PX_Option_Enum::Local), value);
    return table.add(option);
}

bool bool_of(PX_Option const* o)
{
    bool const* v = o->value().booleans();
    return v != nullptr && v[0];
}

Painter* self(PX_Renderer_Data const* owner) { return static_cast<Painter*>(const_cast<PX_Renderer_Data*>(owner)); }

bool opaque(PX_RGB32 c) { return c.alpha() == 255; }

PX_Point to_float(PX_Point const& p) { return p; }
PX_Point to_float(PX_DCI_Point const& p) { return PX_Point{float(p.x), float(p.y), float(p.z)}; }
bool finite(PX_Point const& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

template <class P>
bool take(P const* p, int n, PX_Point* out)
{
    for (int i = 0; i < n; ++i) {
        out[i] = to_float(p[i]);
        if (!finite(out[i]))
            return false;
    }
    return true;
}

template <class T>
T* copy_of(T const* from, int n)
{
    if (from == nullptr)
        return nullptr;
    T* const to = new T[n];
    std::copy(from, from + n, to);
    return to;
}

// An attribute record of the given arrays for one triangle or line of n vertices.
Interpolated_Info* make_info(int n, PX_RGB32 const* colors, PX_Vector const* normals, PX_Parameter const* params,
                             int width, float const* ws)
{
    Interpolated_Info* const info = new Interpolated_Info;
    if (colors != nullptr) {
        info->colors = copy_of(colors, n);
        info->flags |= Hidden_Colors;
    }
    if (normals != nullptr) {
        info->normals = copy_of(normals, n);
        info->flags |= Hidden_Normals;
    }
    if (params != nullptr && width > 0) {
        info->parameters = copy_of(params, n * width);
        info->width = width;
        info->flags |= Hidden_Parameters;
    }
    if (ws != nullptr) {
        info->ws = copy_of(ws, n);
        info->flags |= Hidden_Ws;
    }
    return info;
}

Interpolated_Info* single_color_info(PX_RGB32 c)
{
    Interpolated_Info* const info = new Interpolated_Info;
    info->colors = new PX_RGB32[1]{c};
    info->flags = Hidden_Single_Color;
    return info;
}

bool all_opaque(PX_RGB32 const* c, int n)
{
    for (int i = 0; i < n; ++i)
        if (!opaque(c[i]))
            return false;
    return true;
}

bool patterned(PX_Rendition const& r) { return r.line().line_weight > 1 || r.line().line_pattern != 0; }

// ---- Triangle strips ----

template <int Slot, class P>
void Paint_Polytriangle(PX_Renderer_Data const* o, PX_Rendition const* r, int n, P const* p)
{
    Painter* const painter = self(o);
    if (painter->face_passthru(*r)) {
        PV_Call_Action<Slot>(*painter->below(), r, n, p);
        return;
    }
    PX_Point t[3];
    for (int i = 0; i + 2 < n; ++i)
        if (take(p + i, 3, t))
            store_generic_triangle(painter, *r, t, nullptr);
}

template <int Slot, class P>
void Paint_Colorized_Polytriangle(PX_Renderer_Data const* o, PX_Rendition const* r, int n, P const* p,
                                  PX_RGB32 const* colors, bool single)
{
    Painter* const painter = self(o);
    if (painter->face_passthru(*r) || colors == nullptr) {
        PV_Call_Action<Slot>(*painter->below(), r, n, p, colors, single);
        return;
    }
    PX_Point t[3];
    for (int i = 0; i + 2 < n; ++i)
        if (take(p + i, 3, t))
            store_generic_triangle(painter, *r, t, single_color_info(colors[single ? 0 : i]));
}

template <int Slot, class P>
void Paint_Gouraud_Polytriangle(PX_Renderer_Data const* o, PX_Rendition const* r, int n, P const* p,
                                PX_RGB32 const* colors)
{
    Painter* const painter = self(o);
    if (painter->face_passthru(*r) || colors == nullptr) {
        PV_Call_Action<Slot>(*painter->below(), r, n, p, colors);
        return;
    }
    PX_Point t[3];
    for (int i = 0; i + 2 < n; ++i) {
        if (painter->transparent_only && all_opaque(colors + i, 3))
            PV_Call_Action<Slot>(*painter->below(), r, 3, p + i, colors + i);
        else if (take(p + i, 3, t))
            store_generic_triangle(painter, *r, t, make_info(3, colors + i, nullptr, nullptr, 0, nullptr));
    }
}

template <class T>
T const* at(T const* a, int i)
{
    return a != nullptr ? a + i : nullptr;
}

template <int Slot, class P>
void Paint_Phong_Polytriangle(PX_Renderer_Data const* o, PX_Rendition const* r, int n, P const* p,
                              PX_Vector const* normals, PX_RGB32 const* colors, PX_Point const* positions,
                              float const* ws)
{
    Painter* const painter = self(o);
    if (painter->face_passthru(*r) || normals == nullptr) {
        PV_Call_Action<Slot>(*painter->below(), r, n, p, normals, colors, positions, ws);
        return;
    }
    PX_Point t[3];
    for (int i = 0; i + 2 < n; ++i) {
        if (colors != nullptr && painter->transparent_only && all_opaque(colors + i, 3))
            PV_Call_Action<Slot>(*painter->below(), r, 3, p + i, normals + i, colors + i, at(positions, i),
                                 at(ws, i));
        else if (take(p + i, 3, t))
            store_generic_triangle(painter, *r, t, make_info(3, at(colors, i), normals + i, nullptr, 0, at(ws, i)));
    }
}

template <int Slot, class P>
void Paint_Textured_Polytriangle(PX_Renderer_Data const* o, PX_Rendition const* r, int n, P const* p,
                                 PX_RGB32 const* colors, PX_Parameter const* params, int width, float const* ws,
                                 PX_Vector const* normals)
{
    Painter* const painter = self(o);
    if (painter->face_passthru(*r) || params == nullptr || width <= 0) {
        PV_Call_Action<Slot>(*painter->below(), r, n, p, colors, params, width, ws, normals);
        return;
    }
    PX_Point t[3];
    for (int i = 0; i + 2 < n; ++i) {
        PX_Parameter const* const tp = params + std::ptrdiff_t(i) * width;
        if (colors != nullptr && painter->transparent_only && all_opaque(colors + i, 3))
            PV_Call_Action<Slot>(*painter->below(), r, 3, p + i, colors + i, tp, width, at(ws, i), at(normals, i));
        else if (take(p + i, 3, t))
            store_generic_triangle(painter, *r, t, make_info(3, at(colors, i), at(normals, i), tp, width, at(ws, i)));
    }
}

// ---- Polylines ----

template <int Slot, class P, void (*Standard)(PX_Renderer_Data const*, PX_Rendition const*, int, P const*)>
void Paint_Polyline(PX_Renderer_Data const* o, PX_Rendition const* r, int n, P const* p)
{
    Painter* const painter = self(o);
    if (painter->edge_passthru(*r)) {
        PV_Call_Action<Slot>(*painter->below(), r, n, p);
        return;
    }
    if (patterned(*r)) {
        Standard(o, r, n, p);
        return;
    }
    PX_Point s[2];
    for (int i = 0; i + 1 < n; ++i)
        if (take(p + i, 2, s))
            store_generic_line(painter, *r, s, nullptr);
}

template <int Slot, class P,
          void (*Standard)(PX_Renderer_Data const*, PX_Rendition const*, int, P const*, PX_RGB32 const*, bool)>
void Paint_Colorized_Polyline(PX_Renderer_Data const* o, PX_Rendition const* r, int n, P const* p,
                              PX_RGB32 const* colors, bool single)
{
    Painter* const painter = self(o);
    if (painter->edge_passthru(*r) || colors == nullptr) {
        PV_Call_Action<Slot>(*painter->below(), r, n, p, colors, single);
        return;
    }
    if (patterned(*r)) {
        Standard(o, r, n, p, colors, single);
        return;
    }
    PX_Point s[2];
    for (int i = 0; i + 1 < n; ++i)
        if (take(p + i, 2, s))
            store_generic_line(painter, *r, s, single_color_info(colors[single ? 0 : i]));
}

template <int Slot, class P,
          void (*Standard)(PX_Renderer_Data const*, PX_Rendition const*, int, P const*, PX_RGB32 const*)>
void Paint_Gouraud_Polyline(PX_Renderer_Data const* o, PX_Rendition const* r, int n, P const* p,
                            PX_RGB32 const* colors)
{
    Painter* const painter = self(o);
    bool const all = colors != nullptr ? all_opaque(colors, n) : opaque(r->colors().front.rgb);
    if (painter->edge_passthru(*r) || (painter->transparent_only && all)) {
        PV_Call_Action<Slot>(*painter->below(), r, n, p, colors);
        return;
    }
    if (patterned(*r)) {
        Standard(o, r, n, p, colors);
        return;
    }
    PX_Point s[2];
    for (int i = 0; i + 1 < n; ++i) {
        if (colors != nullptr && painter->transparent_only && all_opaque(colors + i, 2))
            PV_Call_Action<Slot>(*painter->below(), r, 2, p + i, colors + i);
        else if (take(p + i, 2, s))
            store_generic_line(painter, *r, s,
                               colors != nullptr ? make_info(2, colors + i, nullptr, nullptr, 0, nullptr) : nullptr);
    }
}

template <int Slot, class P, class Q,
          void (*Standard)(PX_Renderer_Data const*, PX_Rendition const*, int, P const*, PX_Vector const*,
                           PX_RGB32 const*, Q const*, float const*)>
void Paint_Phong_Polyline(PX_Renderer_Data const* o, PX_Rendition const* r, int n, P const* p,
                          PX_Vector const* normals, PX_RGB32 const* colors, Q const* positions, float const* ws)
{
    Painter* const painter = self(o);
    bool const all = colors != nullptr ? all_opaque(colors, n) : opaque(r->colors().front.rgb);
    if (painter->edge_passthru(*r) || (painter->transparent_only && all) || normals == nullptr) {
        PV_Call_Action<Slot>(*painter->below(), r, n, p, normals, colors, positions, ws);
        return;
    }
    if (patterned(*r)) {
        Standard(o, r, n, p, normals, colors, positions, ws);
        return;
    }
    PX_Point s[2];
    for (int i = 0; i + 1 < n; ++i) {
        if (colors != nullptr && painter->transparent_only && all_opaque(colors + i, 2))
            PV_Call_Action<Slot>(*painter->below(), r, 2, p + i, normals + i, colors + i, at(positions, i),
                                 at(ws, i));
        else if (take(p + i, 2, s))
            store_generic_line(painter, *r, s, make_info(2, at(colors, i), normals + i, nullptr, 0, at(ws, i)));
    }
}

// Textured polylines pass through or are dropped.
template <int Slot, class P>
void Paint_Textured_Polyline(PX_Renderer_Data const* o, PX_Rendition const* r, int n, P const* p,
                             PX_RGB32 const* colors, PX_Parameter const* params, int width, float const* ws,
                             PX_Vector const* normals)
{
    Painter* const painter = self(o);
    if (painter->edge_passthru(*r))
        PV_Call_Action<Slot>(*painter->below(), r, n, p, colors, params, width, ws, normals);
}

// ---- Markers, dots, images, text ----

template <int Slot, class P>
void Paint_Polymarker(PX_Renderer_Data const* o, PX_Rendition const* r, int n, P const* p)
{
    Painter* const painter = self(o);
    if (painter->misc_passthru(*r)) {
        PV_Call_Action<Slot>(*painter->below(), r, n, p);
        return;
    }
    PX_Point m;
    for (int i = 0; i < n; ++i)
        if (take(p + i, 1, &m))
            store_generic_marker(painter, *r, m);
}

void Paint_Draw_DC_Dot(PX_Renderer_Data const* o, PX_Rendition const* r, PX_Point const* p, PX_RGB32 const* c)
{
    Painter* const painter = self(o);
    PX_RGB32 const colour = c != nullptr ? *c : r->colors().front.rgb;
    if (painter->misc_passthru(*r) || (painter->transparent_only && opaque(colour)))
        PV_Call_Action<PX_Action::Draw_DC_Dot>(*painter->below(), r, p, c);
}

template <int Slot, class P>
void Paint_Image(PX_Renderer_Data const* o, PX_Rendition const* r, P const* start, PX_Shared_Image const* image)
{
    Painter* const painter = self(o);
    if (painter->misc_passthru(*r)) {
        PV_Call_Action<Slot>(*painter->below(), r, start, image);
        return;
    }
    PX_Point s;
    if (image == nullptr || image->empty() || image->data()->empty() || !take(start, 1, &s))
        return;
    PX_Point const e{s.x + float(image->data()->width - 1), s.y - float(image->data()->height - 1), s.z};
    store_generic_image(painter, *r, s, e, *image);
}

// Width and height of a DC image rectangle; false when it is empty, inverted,
// not finite or beyond the int range.
template <class P>
bool image_size(P const* start, P const* end, PX_Point& s, int& width, int& height)
{
    PX_Point e;
    if (start == nullptr || end == nullptr || !take(start, 1, &s) || !take(end, 1, &e))
        return false;
    double const w = std::trunc(double(e.x) - s.x) + 1;
    double const h = std::trunc(double(s.y) - e.y) + 1;
    if (!(w >= 1 && h >= 1 && w <= std::numeric_limits<int>::max() && h <= std::numeric_limits<int>::max()))
        return false;
    width = int(w);
    height = int(h);
    return true;
}

// Copies the caller's rows into a new image and captures it.
template <class P, class Make>
void capture_pixels(Painter* painter, PX_Rendition const* r, P const* start, P const* end, int row, void const* pixels,
                    double bytes_per_pixel, Make make)
{
    PX_Point s;
    int width = 0, height = 0;
    if (pixels == nullptr || row <= 0 || !image_size(start, end, s, width, height))
        return;
    if (double(row) < std::ceil(width * bytes_per_pixel) || double(row) * height > double(INT64_MAX / 2))
        return;
    PX_Image_Pixels const source{pixels, std::size_t(row) * std::size_t(height)};
    PX_Shared_Image const image(make(width, height, source));
    if (image.data()->empty())
        return;
    PX_Point const e{s.x + float(width - 1), s.y - float(height - 1), s.z};
    store_generic_image(painter, *r, s, e, image);
}

template <int Slot, class P>
void Paint_RGB32_Image(PX_Renderer_Data const* o, PX_Rendition const* r, P const* start, P const* end, int row,
                       PX_RGB32 const* pixels, int levels, PX_Packing const* packing)
{
    Painter* const painter = self(o);
    if (painter->misc_passthru(*r)) {
        PV_Call_Action<Slot>(*painter->below(), r, start, end, row, pixels, levels, packing);
        return;
    }
    PX_Packing const pack = packing != nullptr ? *packing : PX_Packing();
    capture_pixels(painter, r, start, end, row, pixels, 4, [&](int w, int h, PX_Image_Pixels px) {
        return new PX_Image_Data(w, h, PX_IMAGE_RGB32, row, px, levels, pack, false);
    });
}

template <int Slot, class P>
void Paint_CMYK32_Image(PX_Renderer_Data const* o, PX_Rendition const* r, P const* start, P const* end, int row,
                        PX_CMYK32 const* pixels, int levels)
{
    Painter* const painter = self(o);
    if (painter->misc_passthru(*r)) {
        PV_Call_Action<Slot>(*painter->below(), r, start, end, row, pixels, levels);
        return;
    }
    capture_pixels(painter, r, start, end, row, pixels, 4, [&](int w, int h, PX_Image_Pixels px) {
        return new PX_Image_Data(w, h, PX_IMAGE_CMYK32, row, px, levels, PX_Packing(), false);
    });
}

template <int Slot, class P>
void Paint_Index8_Image(PX_Renderer_Data const* o, PX_Rendition const* r, P const* start, P const* end, int row,
                        unsigned char const* pixels)
{
    Painter* const painter = self(o);
    if (painter->misc_passthru(*r)) {
        PV_Call_Action<Slot>(*painter->below(), r, start, end, row, pixels);
        return;
    }
    capture_pixels(painter, r, start, end, row, pixels, 1, [&](int w, int h, PX_Image_Pixels px) {
        return new PX_Image_Data(w, h, PX_IMAGE_INDEX8, row, px, false);
    });
}

template <int Slot, class P>
void Paint_Gray8_Image(PX_Renderer_Data const* o, PX_Rendition const* r, P const* start, P const* end, int row,
                       unsigned char const* pixels, int levels)
{
    Painter* const painter = self(o);
    if (painter->misc_passthru(*r)) {
        PV_Call_Action<Slot>(*painter->below(), r, start, end, row, pixels, levels);
        return;
    }
    capture_pixels(painter, r, start, end, row, pixels, 1, [&](int w, int h, PX_Image_Pixels px) {
        return new PX_Image_Data(w, h, PX_IMAGE_GRAY8, row, px, levels, false);
    });
}

template <int Slot, class P>
void Paint_Bitonal_Image(PX_Renderer_Data const* o, PX_Rendition const* r, P const* start, P const* end, int row,
                         unsigned char const* pixels, PX_Bitonal_Format const* format)
{
    Painter* const painter = self(o);
    if (painter->misc_passthru(*r)) {
        PV_Call_Action<Slot>(*painter->below(), r, start, end, row, pixels, format);
        return;
    }
    PX_Bitonal_Format const f = format != nullptr ? *format : PX_Bitonal_Format();
    capture_pixels(painter, r, start, end, row, pixels, 0.125, [&](int w, int h, PX_Image_Pixels px) {
        return new PX_Image_Data(w, h, PX_IMAGE_BITONAL, row, px, f, false);
    });
}

template <int Slot, class P, class C>
void Paint_Text(PX_Renderer_Data const* o, PX_Rendition const* r, P const* position, C const* text, int count)
{
    Painter* const painter = self(o);
    if (painter->misc_passthru(*r)) {
        PV_Call_Action<Slot>(*painter->below(), r, position, text, count);
        return;
    }
    PX_Point at;
    if (text == nullptr || !take(position, 1, &at))
        return;
    if constexpr (sizeof(C) == 1)
        store_generic_text(painter, *r, at, text, nullptr, count);
    else
        store_generic_text(painter, *r, at, nullptr, text, count);
}

// ---- 3D and clears ----

template <int Slot, class Prim, void (*Standard)(PX_Renderer_Data const*, PX_Rendition const*, Prim const*), int Test>
void Paint_3D(PX_Renderer_Data const* o, PX_Rendition const* r, Prim const* primitive)
{
    Painter* const painter = self(o);
    bool const pass = Test == 0 ? painter->face_passthru(*r) : Test == 1 ? painter->edge_passthru(*r)
                                                                         : painter->misc_passthru(*r);
    if (pass)
        PV_Call_Action<Slot>(*painter->below(), r, primitive);
    else
        Standard(o, r, primitive);
}

void Paint_Clear_Drawing_Buffer(PX_Renderer_Data const* o, PX_Rendition const* r)
{
    PV_Call_Action<PX_Action::Clear_Drawing_Buffer>(*self(o)->below(), r);
}

void Paint_Clear_Z_Buffer(PX_Renderer_Data const* o, PX_Rendition const* r)
{
    PV_Call_Action<PX_Action::Clear_Z_Buffer>(*self(o)->below(), r);
}

// The action routines under their names, one per slot taken.
constexpr auto Paint_Draw_3D_Shell = &Paint_3D<0, PX_Shell, PV_Standard_Draw_3D_Shell, 0>;
constexpr auto Paint_Draw_3D_Lattice = &Paint_3D<1, PX_Lattice, PV_Standard_Draw_3D_Lattice, 1>;
constexpr auto Paint_Draw_3D_Tristrip = &Paint_3D<2, PX_Tristrip, PV_Standard_Draw_3D_Tristrip, 0>;
constexpr auto Paint_Draw_3D_Linestrip = &Paint_3D<3, PX_Linestrip, PV_Standard_Draw_3D_Linestrip, 1>;
constexpr auto Paint_Draw_3D_Markerstrip = &Paint_3D<4, PX_Markerstrip, PV_Standard_Draw_3D_Markerstrip, 2>;
constexpr auto Paint_Draw_3D_Polytriangle = &Paint_3D<5, PX_Polytriangle, PV_Standard_Draw_3D_Polytriangle, 0>;
constexpr auto Paint_Draw_3D_Polyline = &Paint_3D<6, PX_Polyline, PV_Standard_Draw_3D_Polyline, 1>;
constexpr auto Paint_Draw_3D_Polymarker = &Paint_3D<7, PX_Polymarker, PV_Standard_Draw_3D_Polymarker, 2>;
constexpr auto Paint_Draw_3D_Polygon = &Paint_3D<8, PX_Polygon, PV_Standard_Draw_3D_Polygon, 0>;
constexpr auto Paint_Draw_3D_Text = &Paint_3D<9, PX_Text, PV_Standard_Draw_3D_Text, 2>;
constexpr auto Paint_Draw_2D_Polytriangle = &Paint_Polytriangle<10, PX_Point>;
constexpr auto Paint_Draw_DC_Polytriangle = &Paint_Polytriangle<11, PX_Point>;
constexpr auto Paint_Draw_2DI_Polytriangle = &Paint_Polytriangle<12, PX_DCI_Point>;
constexpr auto Paint_Draw_DCI_Polytriangle = &Paint_Polytriangle<13, PX_DCI_Point>;
constexpr auto Paint_Draw_2D_Colorized_Polytriangle = &Paint_Colorized_Polytriangle<15, PX_Point>;
constexpr auto Paint_Draw_DC_Colorized_Polytriangle = &Paint_Colorized_Polytriangle<16, PX_Point>;
constexpr auto Paint_Draw_2DI_Colorized_Polytriangle = &Paint_Colorized_Polytriangle<17, PX_DCI_Point>;
constexpr auto Paint_Draw_DCI_Colorized_Polytriangle = &Paint_Colorized_Polytriangle<18, PX_DCI_Point>;
constexpr auto Paint_Draw_2D_Gouraud_Polytriangle = &Paint_Gouraud_Polytriangle<20, PX_Point>;
constexpr auto Paint_Draw_DC_Gouraud_Polytriangle = &Paint_Gouraud_Polytriangle<21, PX_Point>;
constexpr auto Paint_Draw_2DI_Gouraud_Polytriangle = &Paint_Gouraud_Polytriangle<22, PX_DCI_Point>;
constexpr auto Paint_Draw_DCI_Gouraud_Polytriangle = &Paint_Gouraud_Polytriangle<23, PX_DCI_Point>;
constexpr auto Paint_Draw_2D_Phong_Polytriangle = &Paint_Phong_Polytriangle<25, PX_Point>;
constexpr auto Paint_Draw_DC_Phong_Polytriangle = &Paint_Phong_Polytriangle<26, PX_Point>;
constexpr auto Paint_Draw_2DI_Phong_Polytriangle = &Paint_Phong_Polytriangle<27, PX_DCI_Point>;
constexpr auto Paint_Draw_DCI_Phong_Polytriangle = &Paint_Phong_Polytriangle<28, PX_DCI_Point>;
constexpr auto Paint_Draw_2D_Textured_Polytriangle = &Paint_Textured_Polytriangle<30, PX_Point>;
constexpr auto Paint_Draw_DC_Textured_Polytriangle = &Paint_Textured_Polytriangle<31, PX_Point>;
constexpr auto Paint_Draw_2DI_Textured_Polytriangle = &Paint_Textured_Polytriangle<32, PX_DCI_Point>;
constexpr auto Paint_Draw_DCI_Textured_Polytriangle = &Paint_Textured_Polytriangle<33, PX_DCI_Point>;
constexpr auto Paint_Draw_2D_Polyline = &Paint_Polyline<35, PX_Point, PV_Standard_Draw_2D_Polyline>;
constexpr auto Paint_Draw_DC_Polyline = &Paint_Polyline<36, PX_Point, PV_Standard_Draw_DC_Polyline>;
constexpr auto Paint_Draw_2DI_Polyline = &Paint_Polyline<37, PX_DCI_Point, PV_Standard_Draw_2DI_Polyline>;
constexpr auto Paint_Draw_DCI_Polyline = &Paint_Polyline<38, PX_DCI_Point, PV_Standard_Draw_DCI_Polyline>;
constexpr auto Paint_Draw_2D_Colorized_Polyline = &Paint_Colorized_Polyline<40, PX_Point, PV_Standard_Draw_2D_Colorized_Polyline>;
constexpr auto Paint_Draw_DC_Colorized_Polyline = &Paint_Colorized_Polyline<41, PX_Point, PV_Standard_Draw_DC_Colorized_Polyline>;
constexpr auto Paint_Draw_2DI_Colorized_Polyline = &Paint_Colorized_Polyline<42, PX_DCI_Point, PV_Standard_Draw_2DI_Colorized_Polyline>;
constexpr auto Paint_Draw_DCI_Colorized_Polyline = &Paint_Colorized_Polyline<43, PX_DCI_Point, PV_Standard_Draw_DCI_Colorized_Polyline>;
constexpr auto Paint_Draw_2D_Gouraud_Polyline = &Paint_Gouraud_Polyline<45, PX_Point, PV_Standard_Draw_2D_Gouraud_Polyline>;
constexpr auto Paint_Draw_DC_Gouraud_Polyline = &Paint_Gouraud_Polyline<46, PX_Point, PV_Standard_Draw_DC_Gouraud_Polyline>;
constexpr auto Paint_Draw_2DI_Gouraud_Polyline = &Paint_Gouraud_Polyline<47, PX_DCI_Point, PV_Standard_Draw_2DI_Gouraud_Polyline>;
constexpr auto Paint_Draw_DCI_Gouraud_Polyline = &Paint_Gouraud_Polyline<48, PX_DCI_Point, PV_Standard_Draw_DCI_Gouraud_Polyline>;
constexpr auto Paint_Draw_2D_Phong_Polyline = &Paint_Phong_Polyline<50, PX_Point, PX_Point, PV_Standard_Draw_2D_Phong_Polyline>;
constexpr auto Paint_Draw_DC_Phong_Polyline = &Paint_Phong_Polyline<51, PX_Point, PX_Point, PV_Standard_Draw_DC_Phong_Polyline>;
constexpr auto Paint_Draw_2DI_Phong_Polyline = &Paint_Phong_Polyline<52, PX_DCI_Point, PX_Point, PV_Standard_Draw_2DI_Phong_Polyline>;
constexpr auto Paint_Draw_DCI_Phong_Polyline = &Paint_Phong_Polyline<53, PX_DCI_Point, PX_Point, PV_Standard_Draw_DCI_Phong_Polyline>;
constexpr auto Paint_Draw_2D_Textured_Polyline = &Paint_Textured_Polyline<55, PX_Point>;
constexpr auto Paint_Draw_DC_Textured_Polyline = &Paint_Textured_Polyline<56, PX_Point>;
constexpr auto Paint_Draw_2DI_Textured_Polyline = &Paint_Textured_Polyline<57, PX_DCI_Point>;
constexpr auto Paint_Draw_DCI_Textured_Polyline = &Paint_Textured_Polyline<58, PX_DCI_Point>;
constexpr auto Paint_Draw_2D_Polymarker = &Paint_Polymarker<60, PX_Point>;
constexpr auto Paint_Draw_DC_Polymarker = &Paint_Polymarker<61, PX_Point>;
constexpr auto Paint_Draw_2DI_Polymarker = &Paint_Polymarker<62, PX_DCI_Point>;
constexpr auto Paint_Draw_DCI_Polymarker = &Paint_Polymarker<63, PX_DCI_Point>;
constexpr auto Paint_Draw_2D_Image = &Paint_Image<88, PX_Point>;
constexpr auto Paint_Draw_DC_Image = &Paint_Image<89, PX_Point>;
constexpr auto Paint_Draw_2DI_Image = &Paint_Image<90, PX_DCI_Point>;
constexpr auto Paint_Draw_DCI_Image = &Paint_Image<91, PX_DCI_Point>;
constexpr auto Paint_Draw_2D_Text = &Paint_Text<92, PX_Point, char>;
constexpr auto Paint_Draw_2D_Text_Wide = &Paint_Text<93, PX_Point, wchar_t>;
constexpr auto Paint_Draw_2DI_Text = &Paint_Text<94, PX_DCI_Point, char>;
constexpr auto Paint_Draw_2DI_Text_Wide = &Paint_Text<95, PX_DCI_Point, wchar_t>;
constexpr auto Paint_Draw_DC_RGB32_Image = &Paint_RGB32_Image<96, PX_Point>;
constexpr auto Paint_Draw_DCI_RGB32_Image = &Paint_RGB32_Image<97, PX_DCI_Point>;
constexpr auto Paint_Draw_DC_CMYK32_Image = &Paint_CMYK32_Image<98, PX_Point>;
constexpr auto Paint_Draw_DCI_CMYK32_Image = &Paint_CMYK32_Image<99, PX_DCI_Point>;
constexpr auto Paint_Draw_DC_Index8_Image = &Paint_Index8_Image<100, PX_Point>;
constexpr auto Paint_Draw_DCI_Index8_Image = &Paint_Index8_Image<101, PX_DCI_Point>;
constexpr auto Paint_Draw_DC_Gray8_Image = &Paint_Gray8_Image<102, PX_Point>;
constexpr auto Paint_Draw_DCI_Gray8_Image = &Paint_Gray8_Image<103, PX_DCI_Point>;
constexpr auto Paint_Draw_DC_Bitonal_Image = &Paint_Bitonal_Image<104, PX_Point>;
constexpr auto Paint_Draw_DCI_Bitonal_Image = &Paint_Bitonal_Image<105, PX_DCI_Point>;

}  // namespace

// ---- Options and renderer ---------------------------------------------------

Paint_Options::Paint_Options(PX_Option_Table& table)
    : transparent_only(add_option(table, L"Transparent Only", PX_Option_Value(true))),
      software_only(add_option(table, L"Software Only", PX_Option_Value(false))),
      z_sort_only(add_option(table, L"Z-Sort Only", PX_Option_Value(false))),
      spatial_subdivision(add_option(table, L"Spatial Subdivision", PX_Option_Value(false))),
      enable_address(add_option(table, L"Enable Address", PX_Option_Value(nullptr)))
{
}

Painter::Painter(PX_Renderer const& next)
    : PX_Renderer_Data(next.data()), own_options(own_option_table()), current_options(current_option_table())
{
    own_renderer_options().set_buffer_depth(16);
    set_standard_actions(false);
}

Painter::~Painter()
{
    free_hidden_list(linearize_tree());
}

bool Painter::passthru(PX_Rendition const& r) const
{
    if (enable_address != nullptr && *enable_address == 0)
        return true;
    if (software_only) {
        int const type = r.colors().front_shader.type();
        if (type == 3 || type == 4 || type == 5)
            return true;
    }
    return transparent_only && opaque(r.colors().front.rgb);
}

int Painter::establish_configuration()
{
    transparent_only = bool_of(current_options.transparent_only);
    software_only = bool_of(current_options.software_only);
    z_sort_only = bool_of(current_options.z_sort_only);
    spatial_subdivision = bool_of(current_options.spatial_subdivision);
    void const* const* address = current_options.enable_address->value().pointers();
    enable_address = address != nullptr ? static_cast<unsigned char const*>(address[0]) : nullptr;

    set_action<0>(Paint_Draw_3D_Shell);
    set_action<1>(Paint_Draw_3D_Lattice);
    set_action<2>(Paint_Draw_3D_Tristrip);
    set_action<3>(Paint_Draw_3D_Linestrip);
    set_action<4>(Paint_Draw_3D_Markerstrip);
    set_action<5>(Paint_Draw_3D_Polytriangle);
    set_action<6>(Paint_Draw_3D_Polyline);
    set_action<7>(Paint_Draw_3D_Polymarker);
    set_action<8>(Paint_Draw_3D_Polygon);
    set_action<9>(Paint_Draw_3D_Text);

    set_action<10>(Paint_Draw_2D_Polytriangle);
    set_action<11>(Paint_Draw_DC_Polytriangle);
    set_action<12>(Paint_Draw_2DI_Polytriangle);
    set_action<13>(Paint_Draw_DCI_Polytriangle);
    set_action<15>(Paint_Draw_2D_Colorized_Polytriangle);
    set_action<16>(Paint_Draw_DC_Colorized_Polytriangle);
    set_action<17>(Paint_Draw_2DI_Colorized_Polytriangle);
    set_action<18>(Paint_Draw_DCI_Colorized_Polytriangle);
    set_action<20>(Paint_Draw_2D_Gouraud_Polytriangle);
    set_action<21>(Paint_Draw_DC_Gouraud_Polytriangle);
    set_action<22>(Paint_Draw_2DI_Gouraud_Polytriangle);
    set_action<23>(Paint_Draw_DCI_Gouraud_Polytriangle);
    set_action<25>(Paint_Draw_2D_Phong_Polytriangle);
    set_action<26>(Paint_Draw_DC_Phong_Polytriangle);
    set_action<27>(Paint_Draw_2DI_Phong_Polytriangle);
    set_action<28>(Paint_Draw_DCI_Phong_Polytriangle);
    set_action<30>(Paint_Draw_2D_Textured_Polytriangle);
    set_action<31>(Paint_Draw_DC_Textured_Polytriangle);
    set_action<32>(Paint_Draw_2DI_Textured_Polytriangle);
    set_action<33>(Paint_Draw_DCI_Textured_Polytriangle);

    set_action<35>(Paint_Draw_2D_Polyline);
    set_action<36>(Paint_Draw_DC_Polyline);
    set_action<37>(Paint_Draw_2DI_Polyline);
    set_action<38>(Paint_Draw_DCI_Polyline);
    set_action<40>(Paint_Draw_2D_Colorized_Polyline);
    set_action<41>(Paint_Draw_DC_Colorized_Polyline);
    set_action<42>(Paint_Draw_2DI_Colorized_Polyline);
    set_action<43>(Paint_Draw_DCI_Colorized_Polyline);
    set_action<45>(Paint_Draw_2D_Gouraud_Polyline);
    set_action<46>(Paint_Draw_DC_Gouraud_Polyline);
    set_action<47>(Paint_Draw_2DI_Gouraud_Polyline);
    set_action<48>(Paint_Draw_DCI_Gouraud_Polyline);
    set_action<50>(Paint_Draw_2D_Phong_Polyline);
    set_action<51>(Paint_Draw_DC_Phong_Polyline);
    set_action<52>(Paint_Draw_2DI_Phong_Polyline);
    set_action<53>(Paint_Draw_DCI_Phong_Polyline);
    set_action<55>(Paint_Draw_2D_Textured_Polyline);
    set_action<56>(Paint_Draw_DC_Textured_Polyline);
    set_action<57>(Paint_Draw_2DI_Textured_Polyline);
    set_action<58>(Paint_Draw_DCI_Textured_Polyline);

    set_action<60>(Paint_Draw_2D_Polymarker);
    set_action<61>(Paint_Draw_DC_Polymarker);
    set_action<62>(Paint_Draw_2DI_Polymarker);
    set_action<63>(Paint_Draw_DCI_Polymarker);
    set_action<85>(&Paint_Draw_DC_Dot);
    set_action<88>(Paint_Draw_2D_Image);
    set_action<89>(Paint_Draw_DC_Image);
    set_action<90>(Paint_Draw_2DI_Image);
    set_action<91>(Paint_Draw_DCI_Image);
    set_action<92>(Paint_Draw_2D_Text);
    set_action<93>(Paint_Draw_2D_Text_Wide);
    set_action<94>(Paint_Draw_2DI_Text);
    set_action<95>(Paint_Draw_2DI_Text_Wide);
    set_action<96>(Paint_Draw_DC_RGB32_Image);
    set_action<97>(Paint_Draw_DCI_RGB32_Image);
    set_action<98>(Paint_Draw_DC_CMYK32_Image);
    set_action<99>(Paint_Draw_DCI_CMYK32_Image);
    set_action<100>(Paint_Draw_DC_Index8_Image);
    set_action<101>(Paint_Draw_DCI_Index8_Image);
    set_action<102>(Paint_Draw_DC_Gray8_Image);
    set_action<103>(Paint_Draw_DCI_Gray8_Image);
    set_action<104>(Paint_Draw_DC_Bitonal_Image);
    set_action<105>(Paint_Draw_DCI_Bitonal_Image);
    set_action<114>(&Paint_Clear_Drawing_Buffer);
    set_action<115>(&Paint_Clear_Z_Buffer);
    return 0;
}

void Painter::update(PX_Int_Rectangle const& area)
{
    if (hidden_root == nullptr)
        return;
    Hidden_Item* const list = linearize_tree();
    cuts_left = Cut_Budget;
    if (z_sort_only) {
        for (Hidden_Item* item = list; item != nullptr; item = item->next) {
            item->rendition.set_hard_clip(area, false);
            draw_hidden_item(item);
        }
        free_hidden_list(list);
    } else if (!spatial_subdivision) {
        full_sort_and_draw(list, area);
    } else {
        int count = 0;
        for (Hidden_Item const* item = list; item != nullptr; item = item->next)
            ++count;
        quadratize_and_draw(count, list, area, true);
    }
}
