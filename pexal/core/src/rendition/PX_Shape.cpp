#include "pexal/PX_Shape.h"

PX_Shape_Data::~PX_Shape_Data() = default;
PX_Shape_Data* PX_Shape_Data::copy() const { return new PX_Shape_Data(*this); }

PX_Line_Shape_Data::~PX_Line_Shape_Data() = default;
PX_Line_Shape_Data* PX_Line_Shape_Data::copy() const { return new PX_Line_Shape_Data(*this); }

PX_Fill_Shape_Data::~PX_Fill_Shape_Data() = default;
PX_Fill_Shape_Data* PX_Fill_Shape_Data::copy() const { return new PX_Fill_Shape_Data(*this); }

PX_Marker_Shape_Data::~PX_Marker_Shape_Data() = default;
PX_Marker_Shape_Data* PX_Marker_Shape_Data::copy() const { return new PX_Marker_Shape_Data(*this); }

PX_Shape_Engine_Data::~PX_Shape_Engine_Data() = default;

PX_Counted* PX_Shape_Engine_Data::copy() const { return nullptr; }

PX_Line_Shape PX_Shape_Engine_Data::line_shape(int id) const { return PX_Line_Shape(this, id); }
PX_Fill_Shape PX_Shape_Engine_Data::fill_shape(int id) const { return PX_Fill_Shape(this, id); }
PX_Marker_Shape PX_Shape_Engine_Data::marker_shape(int id) const { return PX_Marker_Shape(this, id); }

// ---- Default drawing --------------------------------------------------------

#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"

#include <vector>

namespace {

// Action slots of the integer-point 2D primitives.
enum : int {
    Slot_2DI_Polymarker = 62,
    Slot_2DI_Colorized_Polymarker = 66,
    Slot_2DI_Textured_Polymarker = 70,
};

typedef PX_Renderer_Data const* R;
typedef PX_Rendition const* N;
typedef void (*Plain_Fn)(R, N, int, PX_DCI_Point const*);
typedef void (*Colorized_Fn)(R, N, int, PX_DCI_Point const*, PX_RGB32 const*, bool);
typedef void (*Gouraud_Fn)(R, N, int, PX_DCI_Point const*, PX_RGB32 const*);
typedef void (*Phong_Fn)(R, N, int, PX_DCI_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*,
                         float const*);
typedef void (*Textured_Fn)(R, N, int, PX_DCI_Point const*, PX_RGB32 const*, PX_Parameter const*, int,
                            float const*, PX_Vector const*);

template <class Fn, class... Args>
void call_action(PX_Renderer_Data const* renderer, int slot, PX_Rendition const* rendition, Args... args)
{
    PX_Action_Entry const& entry = renderer->action(slot);
    if (entry.function == nullptr)
        return;
    reinterpret_cast<Fn>(entry.function)(entry.owner, rendition, args...);
}

// The action slots of one integer-point 2D family, from plain to textured.
struct Action_Family {
    int plain, colorized, gouraud, phong, textured;
};
constexpr Action_Family Polytriangles{12, 17, 22, 27, 32};
constexpr Action_Family Polylines{37, 42, 47, 52, 57};

// Draws through the textured action when there are parameters, else the Phong
// action when there are normals, else by the colour kind with colours (1: one
// colour a face, 2: Gouraud, otherwise one colour a vertex), else the plain one.
void draw_family(PX_Renderer_Data const* renderer, Action_Family const& family, PX_Rendition const* plain, int count,
                 PX_DCI_Point const* points, PX_RGB32 const* colors, PX_Shape_Color const& kind,
                 PX_Parameter const* parameters, int parameter_width, float const* values, PX_Vector const* normals)
{
    if (parameters != nullptr)
        call_action<Textured_Fn>(renderer, family.textured, plain, count, points, colors, parameters, parameter_width,
                                 values, normals);
    else if (normals != nullptr)
        call_action<Phong_Fn>(renderer, family.phong, plain, count, points, normals, colors,
                              static_cast<PX_Point const*>(nullptr), values);
    else if (colors != nullptr) {
        if (kind == 1)
            call_action<Colorized_Fn>(renderer, family.colorized, plain, count, points, colors, false);
        else if (kind == 2)
            call_action<Gouraud_Fn>(renderer, family.gouraud, plain, count, points, colors);
        else
            call_action<Colorized_Fn>(renderer, family.colorized, plain, count, points, colors, true);
    } else
        call_action<Plain_Fn>(renderer, family.plain, plain, count, points);
}

// Integer copies of float points: on the stack for up to 64 points.
class Rounded_Points {
public:
    Rounded_Points(int count, PX_Point const* points)
    {
        int const n = count > 0 && points != nullptr ? count : 0;
        m_count = n;
        m_points = m_stack;
        if (n > 64) {
            m_heap.resize(static_cast<size_t>(n));
            m_points = m_heap.data();
        }
        for (int i = 0; i < n; ++i)
            m_points[i] = {PV_Round_Shape_Coordinate(points[i].x), PV_Round_Shape_Coordinate(points[i].y),
                           PV_Round_Shape_Coordinate(points[i].z)};
    }
    PX_DCI_Point const* points() const { return m_points; }
    int count() const { return m_count; }

private:
    int m_count;
    PX_DCI_Point m_stack[64];
    std::vector<PX_DCI_Point> m_heap;
    PX_DCI_Point* m_points;
};

struct Polygon_Triangles {
    PX_Shape_Engine_Data const* engine;
    PX_Renderer_Data const* renderer;
    PX_Rendition const* rendition;
    PX_RGB32 const* color;
};

void draw_polygon_triangle(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* user)
{
    Polygon_Triangles const* const t = static_cast<Polygon_Triangles const*>(user);
    PX_Point const corners[3] = {*a, *b, *c};
    t->engine->draw_2d_polytriangle(t->renderer, t->rendition, 3, corners, t->color, PX_Shape_Color(-1), nullptr, 1,
                                    nullptr, nullptr);
}

}  // namespace

void PX_Shape_Engine_Data::draw_2d_polygon(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                           PX_Point const* points, PX_RGB32 const* color) const
{
    Rounded_Points const rounded(count, points);
    draw_2d_polygon(renderer, rendition, rounded.count(), rounded.points(), color);
}

void PX_Shape_Engine_Data::draw_2d_polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                                int count, PX_Point const* points, PX_RGB32 const* colors,
                                                PX_Shape_Color const& kind, PX_Parameter const* parameters,
                                                int parameter_width, float const* values,
                                                PX_Vector const* normals) const
{
    Rounded_Points const rounded(count, points);
    draw_2d_polytriangle(renderer, rendition, rounded.count(), rounded.points(), colors, kind, parameters,
                         parameter_width, values, normals);
}

void PX_Shape_Engine_Data::draw_2d_polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                            int count, PX_Point const* points, PX_RGB32 const* colors,
                                            PX_Shape_Color const& kind, PX_Parameter const* parameters,
                                            int parameter_width, float const* values,
                                            PX_Vector const* normals) const
{
    Rounded_Points const rounded(count, points);
    draw_2d_polyline(renderer, rendition, rounded.count(), rounded.points(), colors, kind, parameters,
                     parameter_width, values, normals);
}

void PX_Shape_Engine_Data::draw_2d_polymarker(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                              int count, PX_Point const* points, PX_RGB32 const* colors,
                                              PX_Shape_Color const& kind, PX_Parameter const* parameters,
                                              int parameter_width, PX_Vector const* normals) const
{
    Rounded_Points const rounded(count, points);
    draw_2d_polymarker(renderer, rendition, rounded.count(), rounded.points(), colors, kind, parameters,
                       parameter_width, normals);
}

void PX_Shape_Engine_Data::draw_2d_polygon(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                           PX_DCI_Point const* points, PX_RGB32 const* color) const
{
    if (count < 3 || points == nullptr)
        return;
    if (count == 3) {
        draw_2d_polytriangle(renderer, rendition, 3, points, color, PX_Shape_Color(-1), nullptr, 1, nullptr, nullptr);
        return;
    }
    PX_Point stack_points[64];
    std::vector<PX_Point> heap_points;
    PX_Point* floats = stack_points;
    if (count > 64) {
        heap_points.resize(static_cast<size_t>(count));
        floats = heap_points.data();
    }
    for (int i = 0; i < count; ++i)
        floats[i] = {static_cast<float>(points[i].x), static_cast<float>(points[i].y),
                     static_cast<float>(points[i].z)};
    PX_Contour_Set contour(count, floats, false);
    PX_Contour_Set_Data* const body = contour.writeable(false);
    if (body == nullptr)
        return;
    body->force_projection(PX_Vector{0.0f, 0.0f, 1.0f});
    Polygon_Triangles triangles{this, renderer, rendition, color};
    body->triangulate(PX_Contour_Set_Data::Simple_Triangle_Callback(&draw_polygon_triangle), &triangles);
}

void PX_Shape_Engine_Data::draw_2d_polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                                int count, PX_DCI_Point const* points, PX_RGB32 const* colors,
                                                PX_Shape_Color const& kind, PX_Parameter const* parameters,
                                                int parameter_width, float const* values,
                                                PX_Vector const* normals) const
{
    if (renderer == nullptr || rendition == nullptr || (points == nullptr && count > 0))
        return;
    PX_Rendition plain = *rendition;
    if (plain.face_pattern() != PX_Face_Pattern_Solid) {
        PX_Face_Data* const face = plain.writeable_face(false);
        face->face_pattern = PX_Face_Pattern_Solid;
        face->fill_pattern.release();
        face->hatch_pattern.release();
        face->fill_shape.release();
    }
    draw_family(renderer, Polytriangles, &plain, count, points, colors, kind, parameters, parameter_width, values,
                normals);
}

void PX_Shape_Engine_Data::draw_2d_polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                            int count, PX_DCI_Point const* points, PX_RGB32 const* colors,
                                            PX_Shape_Color const& kind, PX_Parameter const* parameters,
                                            int parameter_width, float const* values,
                                            PX_Vector const* normals) const
{
    if (renderer == nullptr || rendition == nullptr || (points == nullptr && count > 0))
        return;
    PX_Rendition plain = *rendition;
    if (plain.line().line_pattern != PX_Line_Pattern_Solid) {
        PX_Line_Data* const line = plain.writeable_line(false);
        line->line_pattern = PX_Line_Pattern_Solid;
        line->dash_pattern.release();
        line->line_shape.release();
    }
    draw_family(renderer, Polylines, &plain, count, points, colors, kind, parameters, parameter_width, values, normals);
}

void PX_Shape_Engine_Data::draw_2d_polymarker(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                              int count, PX_DCI_Point const* points, PX_RGB32 const* colors,
                                              PX_Shape_Color const& kind, PX_Parameter const* parameters,
                                              int parameter_width, PX_Vector const* normals) const
{
    if (renderer == nullptr || rendition == nullptr || (points == nullptr && count > 0))
        return;
    PX_Rendition plain = *rendition;
    if (plain.marker().marker_symbol != PX_Marker_Symbol_Default) {
        PX_Marker_Data* const marker = plain.writeable_marker(false);
        marker->marker_symbol = PX_Marker_Symbol_Default;
        marker->marker_shape.release();
    }
    if (parameters != nullptr)
        call_action<Textured_Fn>(renderer, Slot_2DI_Textured_Polymarker, &plain, count, points, colors, parameters,
                                 parameter_width, static_cast<float const*>(nullptr), normals);
    else if (colors != nullptr)
        call_action<Colorized_Fn>(renderer, Slot_2DI_Colorized_Polymarker, &plain, count, points, colors, kind != 1);
    else
        call_action<Plain_Fn>(renderer, Slot_2DI_Polymarker, &plain, count, points);
}
