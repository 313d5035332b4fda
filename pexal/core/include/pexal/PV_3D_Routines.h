#pragma once
// Routines shared by the standard 3D actions and exported for plug-in
// renderers: the transform with clip codes in every precision, cutting of
// lines and triangles at the near limit and by cutting planes, and the clip of
// single screen triangles against a rectangle.
//
// "2DW" points are what PV_Transform_And_Clip leaves: x, y, z divided by w in
// front of the near limit, undivided at or behind it, with w kept apart.

#include "pexal/PV_Standard_3D.h"
#include "pexal/PX_Types.h"

class PX_Cutting_Plane_Set;

// The double-precision forms of PV_Transform_And_Clip: double points in with
// single-precision results (compares in single precision), or double results
// (compares in double precision). A point whose w is at or below the near
// limit, or that has no finite place, is coded 16 and never counts as inside.
int PV_Transform_And_Clip(PX_Rendition const* rendition, int count, PX_Point_D const* points,
                          PX_Point* out_points, float* out_w, short* out_codes, short* or_of_codes);
int PV_Transform_And_Clip(PX_Rendition const* rendition, int count, PX_Point_D const* points,
                          PX_Point_D* out_points, float* out_w, short* out_codes, short* or_of_codes);

// Cuts the segment from a point in front of the near limit to one behind it at
// the limit: writes the cut point (z = 0) and, when asked, its colour; returns
// the fraction t from front to behind. Without a finite cut (no positive limit,
// non-finite input, t outside 0..1) the result point gets NaN coordinates and
// callers leave it out.
float PV_Compute_2DW_Line_Clip(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                               PX_Point const* front, PX_Point const* behind, float front_w, float behind_w,
                               PX_Point* result, PX_RGB32 const* front_color, PX_RGB32 const* behind_color,
                               PX_RGB32* result_color);
double PV_Compute_2DW_Line_Clip(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                PX_Point_D const* front, PX_Point_D const* behind, float front_w, float behind_w,
                                PX_Point_D* result, PX_RGB32 const* front_color, PX_RGB32 const* behind_color,
                                PX_RGB32* result_color);

// Cuts a polyline segment by segment by the screen planes of the set and hands
// each surviving two-point piece, with its interpolated attributes, to the 2D
// polyline action that fits them.
void PV_Cut_2DW_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                         PX_Cutting_Plane_Set const* planes, int count, PX_Point const* points,
                         PX_RGB32 const* colors, bool colors_per_segment, PX_Parameter const* parameters,
                         int parameter_width, float const* w, PX_Vector const* normals);
void PV_Cut_2DW_Polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                         PX_Cutting_Plane_Set const* planes, int count, PX_Point_D const* points,
                         PX_RGB32 const* colors, bool colors_per_segment, PX_Parameter const* parameters,
                         int parameter_width, float const* w, PX_Vector const* normals);

// Draws the part in front of the near limit of a triangle with one or two
// corners at or behind it, through PV_Cut_2DW_Triangle when planes are given,
// else through one 2D (2DD) polytriangle action.
void PV_Draw_Clipped_2DW_Triangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                  PX_Cutting_Plane_Set const* planes, PX_Point const* p0, PX_Point const* p1,
                                  PX_Point const* p2, float w0, float w1, float w2, PX_RGB32 const* c0,
                                  PX_RGB32 const* c1, PX_RGB32 const* c2, PX_Parameter const* par0,
                                  PX_Parameter const* par1, PX_Parameter const* par2, int parameter_count,
                                  PX_Vector const* n0, PX_Vector const* n1, PX_Vector const* n2);
void PV_Draw_Clipped_2DW_Triangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                  PX_Cutting_Plane_Set const* planes, PX_Point_D const* p0, PX_Point_D const* p1,
                                  PX_Point_D const* p2, float w0, float w1, float w2, PX_RGB32 const* c0,
                                  PX_RGB32 const* c1, PX_RGB32 const* c2, PX_Parameter const* par0,
                                  PX_Parameter const* par1, PX_Parameter const* par2, int parameter_count,
                                  PX_Vector const* n0, PX_Vector const* n1, PX_Vector const* n2);

// Clips a triangle wholly in front of the near limit by every screen plane of
// the set and draws the rest through one 2D (2DD) polytriangle action.
void PV_Cut_2DW_Triangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                         PX_Cutting_Plane_Set const* planes, PX_Point const* p0, PX_Point const* p1,
                         PX_Point const* p2, float w0, float w1, float w2, PX_RGB32 const* c0, PX_RGB32 const* c1,
                         PX_RGB32 const* c2, PX_Parameter const* par0, PX_Parameter const* par1,
                         PX_Parameter const* par2, int parameter_count, PX_Vector const* n0, PX_Vector const* n1,
                         PX_Vector const* n2);
void PV_Cut_2DW_Triangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                         PX_Cutting_Plane_Set const* planes, PX_Point_D const* p0, PX_Point_D const* p1,
                         PX_Point_D const* p2, float w0, float w1, float w2, PX_RGB32 const* c0, PX_RGB32 const* c1,
                         PX_RGB32 const* c2, PX_Parameter const* par0, PX_Parameter const* par1,
                         PX_Parameter const* par2, int parameter_count, PX_Vector const* n0, PX_Vector const* n1,
                         PX_Vector const* n2);
