#pragma once
// Shaded span rasterisers and the producers built on them: per-pixel lit
// (Phong) spans and lines, the four textured span rasterisers, the patterned
// rectangle fill made of spans, and the plane projection used when textured
// triangles are cut by a complex clip.
//
// The rasterisers have the form of those in PX_Span.h: span i is drawn on row
// y + i, count is at least 1, rows go to the DCI_RGB32_Image action of the
// renderer passed in.

#include "pexal/PX_Span.h"
#include "pexal/PX_Types.h"

class PX_Renderer_Data;
class PX_Rendition;

// Lit spans: every pixel is shaded by the rendition's shader with the
// interpolated normal (normalised per pixel), position and colour.
void PV_Rasterize_DC_Spans_C24_R(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Span_Data const* data, PX_Span const* spans, int count, int y);

// Textured spans: unlit (T), lit per pixel (TR), lit per vertex with
// interpolated scale and offset (TG), lit once per face (TF).
void PV_Rasterize_DC_Spans_C24_T(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Span_Data const* data, PX_Span const* spans, int count, int y);
void PV_Rasterize_DC_Spans_C24_TR(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                  PX_Span_Data const* data, PX_Span const* spans, int count, int y);
void PV_Rasterize_DC_Spans_C24_TG(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                  PX_Span_Data const* data, PX_Span const* spans, int count, int y);
void PV_Rasterize_DC_Spans_C24_TF(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                  PX_Span_Data const* data, PX_Span const* spans, int count, int y);

// One thin lit line between points[0] and points[1]; colours, positions and w
// may be null. Patterned or heavy lines go to the Phong polyline routines.
void PV_Span_DCI_Phong_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                            PX_DCI_Point const* points, PX_Vector const* normals, PX_RGB32 const* colours,
                            PX_Point const* positions, float const* w);
void PV_Span_DC_Phong_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                           PX_Point const* points, PX_Vector const* normals, PX_RGB32 const* colours,
                           PX_Point const* positions, float const* w);

// Fills the inclusive rectangle, cut to the hard clip, with the rendition's
// face pattern in its drawing and contrast colours, at the farthest depth.
void PV_Span_DC_Rectangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int left, int right,
                          int bottom, int top);

// Replaces the z of count points by the z of the plane through the three
// triangle points at each point's x and y (the mean z for a degenerate triangle).
void project_pts_onto_plane(PX_Point const* triangle, int count, PX_Point* points);
