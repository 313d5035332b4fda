#pragma once
// Exported helpers of the device-coordinate standard routines: hatching,
// polygon planes, span lines, caps and joins of wide lines and the points of
// ellipses. Every routine takes the renderer whose action slots it calls.

#include "pexal/PX_Attributes.h"
#include "pexal/PX_Plane.h"
#include "pexal/PX_Types.h"

class PX_Renderer_Data;
class PX_Rendition;

// Draws a polygon whose face pattern is the hatch pattern: the opaque
// background when the pattern mode asks for it, then the hatch lines of
// every line set, cut to the polygon through a complex clip.
void PV_Hatch_DC_Polygon(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                         PX_Point const* points, PX_RGB32 const* colour);

// The plane of a polygon by Newell's method, normal of unit length; all zero
// for two points or fewer.
PX_Plane PV_Figure_Plane_From_Points(int count, PX_Point const* points);

// Span lines: one thin segment from points[0] to points[1] drawn as one span
// per scan line. Patterned lines and line weights of 2 or more go to the
// polyline standard routines instead.
void PV_Span_DCI_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_DCI_Point const* points);
void PV_Span_DCI_Colorized_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                PX_DCI_Point const* points, PX_RGB32 const* colour);
void PV_Span_DC_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Point const* points);
void PV_Span_DC_Colorized_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                               PX_Point const* points, PX_RGB32 const* colour);
void PV_Span_DCI_Gouraud_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                              PX_DCI_Point const* points, PX_RGB32 const* colours);
void PV_Span_DC_Gouraud_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                             PX_Point const* points, PX_RGB32 const* colours);
