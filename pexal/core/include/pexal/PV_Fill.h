// Pen-stroke fills for devices that only draw thin strokes of a given pen width
// (pen plotters, the printing plot driver): polygons, triangle strips and wide or
// patterned polylines, all drawn through the renderer's polyline actions.
#pragma once

#include "pexal/PX_Types.h"

class PX_Renderer_Data;
class PX_Rendition;

// Fills a polygon by the rendition's face pattern: 64 solid (serpentine strokes
// at most one pen apart, then the outline), 65 to 72 hatches anchored to the
// device grid with period spacing_factor * pen_width. With shrink the outline
// first moves inward by half the pen width.
void PV_Fill_2DI_Polygon(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                         PX_DCI_Point const* points, int pen_width, int spacing_factor, bool horizontal, bool shrink);
void PV_Fill_2D_Polygon(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                        PX_Point const* points, int pen_width, int spacing_factor, bool horizontal, bool shrink);

// The same fills over a triangle strip (triangles p[i], p[i+1], p[i+2]).
void PV_Fill_2DI_Polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                              PX_DCI_Point const* points, int pen_width, int spacing_factor, bool horizontal);
void PV_Fill_2D_Polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                             PX_Point const* points, int pen_width, int spacing_factor, bool horizontal);

// Draws a polyline with the rendition's line weight, pattern, caps and joins as
// thin pen strokes. The last argument is not used by the drawing.
void PV_Vector_Fill_2D_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                PX_Point const* points, int pen_width, bool unused);
void PV_Vector_Fill_2DI_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                 PX_DCI_Point const* points, int pen_width, bool unused);
