#pragma once
// Pieces shared by the actions of the two-dimensional and the area selector:
// the passing-on rules (complex clip, patterned or wide lines), integer to
// float conversion, and the declarations of the two-dimensional selector's
// per-mode actions.

#include "pexal/PX_Rendition.h"
#include "pexal/PX_Selector.h"
#include "select/Selection_Tests.h"

#include <vector>

class Selection_Renderer;

inline bool select_has_complex_clip(PX_Rendition const* rendition)
{
    return rendition != nullptr && !rendition->transform().complex_clip.empty();
}

inline PX_Point select_to_float(PX_DCI_Point const& p)
{
    return PX_Point{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Integer points as floats: up to 64 in a fixed buffer, more on the heap. A
// negative count or null points give none.
class Select_Float_Points {
public:
    Select_Float_Points(int count, PX_DCI_Point const* points);
    Select_Float_Points(Select_Float_Points const&) = delete;
    Select_Float_Points& operator=(Select_Float_Points const&) = delete;
    PX_Point const* get() const { return m_points; }
    int count() const { return m_count; }

private:
    PX_Point m_fixed[64];
    std::vector<PX_Point> m_heap;
    PX_Point* m_points;
    int m_count;
};

// The passing-on rules. Each returns true when it handed the primitive to the
// standard routine of its slot inside a bracket (complex clip; for polylines
// also a line pattern or a weight above the selector's limit), false when the
// caller tests the primitive itself.
struct Select_Pass_On {
    PX_Selector_Data* selector;
    Selection_Bracket::Callback callback;
    void* callback_data;
    // Depth of passing on in progress. Inside it primitives are tested as they
    // come: a standard routine that hands a primitive back with the same
    // rendition (a pattern without dashes, a clip it does not clear) must not
    // be passed on again, or the two would call each other without end.
    int32_t* depth;

    bool dot(PX_Rendition const* rendition, PX_Point const* p, PX_RGB32 const* colour) const;
    bool polyline(PX_Rendition const* rendition, int count, PX_Point const* points) const;
    bool polytriangle(PX_Rendition const* rendition, int count, PX_Point const* points) const;
    bool polygon(PX_Rendition const* rendition, int count, PX_Point const* points, PX_RGB32 const* colours) const;
    bool dot(PX_Rendition const* rendition, PX_DCI_Point const* p, PX_RGB32 const* colour) const;
    bool polyline(PX_Rendition const* rendition, int count, PX_DCI_Point const* points) const;
    bool polytriangle(PX_Rendition const* rendition, int count, PX_DCI_Point const* points) const;
    bool polygon(PX_Rendition const* rendition, int count, PX_DCI_Point const* points,
                 PX_RGB32 const* colours) const;
    // An image under a complex clip: its rectangle as a four-point strip,
    // with bracket through the selector's own DC polytriangle slot inside a
    // bracket, else straight into the standard DC polytriangle routine.
    bool image(PX_Rendition const* rendition, PX_Point const* start, PX_Point const* end, bool bracket) const;
    // The integer form goes to the standard DCI polytriangle routine, without a
    // bracket, so each piece it draws is a primitive of its own.
    bool image(PX_Rendition const* rendition, PX_DCI_Point const* start, PX_DCI_Point const* end) const;
};

// Dot and image tests against the rectangle (bounds inclusive); the value is
// the depth, select_no_hit for a miss.
float area_test_dot(PX_Int_Rectangle const& area, PX_Point const& p);
float area_test_image(PX_Int_Rectangle const& area, PX_Point const& start, PX_Point const& end, bool partial);

// ---- Actions of the two-dimensional selector (slot argument lists) --------

void prox_draw_dc_dot(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_RGB32 const*);
void prox_draw_dc_polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*);
void prox_draw_dc_polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*);
void prox_draw_dc_polygon(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*);
// The per-triangle callback of the polygon test; context: a pick point, a
// radius and the best distance so far.
void triangle_action(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* context);

void area_draw_dc_dot(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_RGB32 const*);
void area_draw_dc_polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*);
void area_draw_dc_polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*);
void area_draw_dc_polygon(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*);

void poly_draw_dc_dot(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_RGB32 const*);
void poly_draw_dc_polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*);
void poly_draw_dc_polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*);
void poly_draw_dc_polygon(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*);
// The smallest z of the points when the closed polygon they bound passes the
// selector's region test, else select_no_hit.
float test_clipped_polygon(Selection_Renderer* selector, int count, PX_Point const* points);
