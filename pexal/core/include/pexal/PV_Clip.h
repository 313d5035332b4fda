#pragma once
// Outcodes of screen points against an integer rectangle, and the cutting of
// single 2D triangles (with their per-vertex data) against a rectangle.

#include "pexal/PX_Types.h"

class PX_Renderer_Data;
class PX_Rendition;

// Outcode bits of a point against a rectangle.
enum : short {
    PV_Clip_Left = 1,
    PV_Clip_Top = 2,
    PV_Clip_Right = 4,
    PV_Clip_Bottom = 8,
};

// Writes one outcode per point: 1 when x < left, else 4 when x > right; then
// 8 when y < bottom, else 2 when y > top (strict comparisons, made in the
// points' precision). Returns the number of points with outcode 0 when there
// is one; otherwise 0 when every point lies beyond one common edge and -1 when
// not. A count below 1 returns 0.
int PV_Clip(PX_Int_Rectangle const& rect, int count, PX_Point const* points, short* outcodes);
int PV_Clip(PX_Int_Rectangle const& rect, int count, PX_Point_D const* points, short* outcodes);
int PV_Clip(PX_Int_Rectangle const& rect, int count, PX_DCI_Point const* points, short* outcodes);

// Draws the part of the segment p0-p1 inside the rendition's hard clip
// rectangle through the DC_Polyline action, or with the two end colours c0 and
// c1 through DC_Gouraud_Polyline (pass both colours or neither). Callers pass
// swapped = false. Ends with a NaN or infinite coordinate draw nothing.
void PV_Draw_Clipped_2D_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Point const* p0,
                             PX_Point const* p1, PX_RGB32 const* c0, PX_RGB32 const* c1, bool swapped);
void PV_Draw_Clipped_2D_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                             PX_DCI_Point const* p0, PX_DCI_Point const* p1, PX_RGB32 const* c0,
                             PX_RGB32 const* c1, bool swapped);

// Cuts the triangle of the three points against rect and writes the piece as
// a strip of count integer points (3 to 8), interpolating the per-vertex data
// that is given: colours (three), parameters (three runs of parameter_count),
// w values (three, required with parameters) and normals (three). Returns
// false when nothing lies in the rectangle; true with count below 3 when the
// triangle only touches it (then nothing is written).
bool PV_Preclip_2D_Triangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                            PX_Int_Rectangle const& rect, PX_Point const* points, int& count, PX_DCI_Point* out,
                            PX_RGB32 const* colours, PX_RGB32* out_colours, PX_Parameter const* parameters,
                            int parameter_count, PX_Parameter* out_parameters, float const* w, float* out_w,
                            PX_Vector const* normals, PX_Vector* out_normals);
bool PV_Preclip_2D_Triangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                            PX_Int_Rectangle const& rect, PX_Point_D const* points, int& count, PX_DCI_Point* out,
                            PX_RGB32 const* colours, PX_RGB32* out_colours, PX_Parameter const* parameters,
                            int parameter_count, PX_Parameter* out_parameters, float const* w, float* out_w,
                            PX_Vector const* normals, PX_Vector* out_normals);

// Cuts one triangle against the rendition's hard clip rectangle (widened by
// one pixel to the right and top) and draws the piece through one device
// polytriangle action chosen by the data given: parameters (textured),
// normals (Phong), c2 (Gouraud), c0 (colorized) or none (plain).
void PV_Draw_Clipped_2D_Triangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Point const* p0, PX_Point const* p1, PX_Point const* p2, PX_RGB32 const* c0,
                                 PX_RGB32 const* c1, PX_RGB32 const* c2, PX_Parameter const* a0,
                                 PX_Parameter const* a1, PX_Parameter const* a2, int parameter_count, float w0,
                                 float w1, float w2, PX_Vector const* n0, PX_Vector const* n1, PX_Vector const* n2);
