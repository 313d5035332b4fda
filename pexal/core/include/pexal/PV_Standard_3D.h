#pragma once

// Standard routines of the 3D primitive action slots: each transforms, clips
// and breaks down its primitive with the rendition's state and hands the
// pieces to the 2D or device-coordinate entries of the renderer passed first.
//
// Every routine takes the renderer whose action entry was called (its owner)
// first and the rendition second; the further arguments are those of the
// action slot, which the routine serves through the renderer's action table.
// None returns a result.

#include "pexal/PX_Types.h"

class PX_Linestrip;
class PX_Markerstrip;
class PX_Polygon;
class PX_Polyline;
class PX_Polymarker;
class PX_Polytriangle;
class PX_Renderer_Data;
class PX_Rendition;
class PX_Text;

// Slot 3, Draw_3D_Linestrip.
void PV_Standard_Draw_3D_Linestrip(PX_Renderer_Data const*, PX_Rendition const*, PX_Linestrip const*);
// Slot 4, Draw_3D_Markerstrip.
void PV_Standard_Draw_3D_Markerstrip(PX_Renderer_Data const*, PX_Rendition const*, PX_Markerstrip const*);
// Slot 5, Draw_3D_Polytriangle.
void PV_Standard_Draw_3D_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, PX_Polytriangle const*);
// Slot 6, Draw_3D_Polyline.
void PV_Standard_Draw_3D_Polyline(PX_Renderer_Data const*, PX_Rendition const*, PX_Polyline const*);
// Slot 7, Draw_3D_Polymarker.
void PV_Standard_Draw_3D_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, PX_Polymarker const*);
// Slot 8, Draw_3D_Polygon.
void PV_Standard_Draw_3D_Polygon(PX_Renderer_Data const*, PX_Rendition const*, PX_Polygon const*);
// Slot 9, Draw_3D_Text.
void PV_Standard_Draw_3D_Text(PX_Renderer_Data const*, PX_Rendition const*, PX_Text const*);

// Transforms count points through the rendition's object-to-device transform,
// writing the transformed points and one w value per point. With a code array
// it also writes one clip code per point: 16 when the rendition's near limit
// is at least the point's w, otherwise 1 (left) or 4 (right) OR 8 (below) or 2
// (above), 0 inside; the last argument, when given, receives the OR of all
// codes. Returns the number of points of code 0; when there is none, -1 if the
// AND of all codes is 0 and 0 otherwise; 0 for a count below 1.
int PV_Transform_And_Clip(PX_Rendition const* rendition, int count, PX_Point const* points,
                          PX_Point* out_points, float* out_w, short* out_codes, short* or_of_codes);
