// Standard routines of the device-coordinate dot and marker actions: a dot is
// one pixel row written through the RGB32 image action; markers are drawn by
// the marker shape or glyph by glyph.

#include "pexal/PV_Marker_Glyph.h"
#include "pexal/PV_Standard_DC.h"

#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Shape.h"
#include "PV_DC_Support.h"

namespace {

using pv_dc::call;

template <class P>
void draw_markers(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, P const* points,
                  PX_RGB32 const* colours, bool one_colour, bool colorized)
{
    if (rendition == nullptr)
        return;
    PX_Marker_Data const& marker = rendition->marker();
    if (marker.marker_symbol == PX_Marker_Symbol_User_Shape) {
        if (marker.marker_shape.engine() == nullptr)
            return;
        PX_Shape_Color const kind = !colorized ? -1 : one_colour ? 0 : 1;
        marker.marker_shape.engine()->draw_2d_polymarker(renderer, rendition, count, points,
                                                          colorized ? colours : nullptr, kind, nullptr, 1, nullptr);
        return;
    }
    if (count <= 0 || points == nullptr)
        return;
    PX_RGB32 const* c = colorized ? colours : nullptr;
    for (int i = 0; i < count; ++i) {
        PX_Point const p = PX_Point{float(points[i].x), float(points[i].y), float(points[i].z)};
        PV_Draw_Marker_Glyph(renderer, rendition, &p, nullptr, c, false);
        if (c != nullptr && !one_colour)
            ++c;
    }
}

}  // namespace

void PV_Standard_Draw_DC_Dot(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Point const* point,
                             PX_RGB32 const* colour)
{
    if (rendition == nullptr || point == nullptr)
        return;
    PX_DCI_Point const p = pv_dc::round_point(*point);
    if (!pv_dc::inside(rendition->transform().hard_clip, p.x, p.y))
        return;
    call<PX_Action::Draw_DCI_Dot>(renderer, rendition, &p, colour);
}

void PV_Standard_Draw_DCI_Dot(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                              PX_DCI_Point const* point, PX_RGB32 const* colour)
{
    if (rendition == nullptr || point == nullptr)
        return;
    // A dot outside the hard clip is never written.
    if (!pv_dc::inside(rendition->transform().hard_clip, point->x, point->y))
        return;
    PX_Contour_Set const& clip = rendition->transform().complex_clip;
    if (!clip.empty() && !clip->point_inside(pv_dc::float_point(*point)))
        return;
    PX_RGB32 const pixel = colour != nullptr ? *colour : rendition->colors().front.rgb;
    PX_Packing const packing(0x02010003);
    call<PX_Action::Draw_DCI_RGB32_Image>(renderer, rendition, point, point, 0, &pixel, 256, &packing);
}

void PV_Standard_Draw_DC_Polymarker(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                    PX_Point const* points)
{
    draw_markers(renderer, rendition, count, points, nullptr, false, false);
}

void PV_Standard_Draw_DCI_Polymarker(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                     PX_DCI_Point const* points)
{
    draw_markers(renderer, rendition, count, points, nullptr, false, false);
}

void PV_Standard_Draw_DC_Colorized_Polymarker(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                              int count, PX_Point const* points, PX_RGB32 const* colours,
                                              bool one_colour_for_all)
{
    draw_markers(renderer, rendition, count, points, colours, one_colour_for_all, true);
}

void PV_Standard_Draw_DCI_Colorized_Polymarker(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                               int count, PX_DCI_Point const* points, PX_RGB32 const* colours,
                                               bool one_colour_for_all)
{
    draw_markers(renderer, rendition, count, points, colours, one_colour_for_all, true);
}
