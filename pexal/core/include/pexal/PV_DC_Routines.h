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

// One cap of a wide line at point: direction is the unit direction of the line
// at that end pointing into the line; half_width is +h at a start and -h at an
// end. color null means the rendition's colour.
void PV_Draw_Line_Cap(PX_Renderer_Data const* renderer, PX_Rendition const& rendition, PX_Line_Cap const& cap,
                      PX_Point const& point, PX_Vector const& direction, float half_width, PX_RGB32 const* color);
// One join of a wide line at vertex between the unit directions incoming and
// outgoing; angle is the signed turn angle (not 0).
void PV_Draw_Line_Join(PX_Renderer_Data const* renderer, PX_Rendition const& rendition, PX_Line_Join const& join,
                       PX_Point const& vertex, PX_Vector const& incoming, float angle, PX_Vector const& outgoing,
                       float half_width, PX_RGB32 const* color);

// Points of an ellipse or elliptical arc: count points (at least 2) from the
// start angle to the end angle, rotated by rotation, coordinates rounded to
// integers (also in the float and double forms).
void PV_Generate_Elliptical_Points(PX_Point const& centre, PX_Point const& radii, float start, float end,
                                   float rotation, int count, PX_Point* out);
void PV_Generate_Elliptical_Points(PX_Point const& centre, PX_Point const& radii, float start, float end,
                                   float rotation, int count, PX_DCI_Point* out);
void PV_Generate_Elliptical_Points(PX_DCI_Point const& centre, PX_DCI_Point const& radii, float start, float end,
                                   float rotation, int count, PX_DCI_Point* out);
void PV_Generate_Elliptical_Points(PX_Point_D const& centre, PX_Point_D const& radii, float start, float end,
                                   float rotation, int count, PX_Point_D* out);
void PV_Generate_Elliptical_Points(PX_Point_D const& centre, PX_Point_D const& radii, double start, double end,
                                   double rotation, int count, PX_Point_D* out);
void PV_Generate_Elliptical_Points(PX_Point_D const& centre, PX_Point_D const& radii, float start, float end,
                                   float rotation, int count, PX_DCI_Point* out);
void PV_Generate_Elliptical_Points(PX_Point_D const& centre, PX_Point_D const& radii, double start, double end,
                                   double rotation, int count, PX_DCI_Point* out);
