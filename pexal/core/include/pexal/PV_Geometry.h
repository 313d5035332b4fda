// Free geometry routines of the graphics interface library: arc cosine by table,
// polygon ranking and shrinking, device segment pre-clipping, face triangulation.
#pragma once

#include "pexal/PX_Types.h"

// Arc cosine in radians by linear interpolation in the shared 501-entry table.
float PV_ACos(float c);

// Polygon rank: 0 convex, 1 concave, 2 complex (the polygon is closed implicitly).
int PV_Rank_Polygon(int count, PX_Point const* points);
int PV_Rank_Polygon(int count, PX_Point_D const* points);
// Face-list form: face[0] is the vertex count, face[1] .. face_end[-1] index into points.
int PV_Rank_Polygon(PX_Point const* points, int const* face, int const* face_end);

// Moves every edge of a device polygon inward by amount pixels (outward when negative).
void PV_Shrink_DC_Polygon(int count, PX_Point* points, int amount);

// Pre-clipping of device segments against an integer rectangle, given the outcodes
// of the ends (1 left, 2 above, 4 right, 8 below). Colours are interpolated when given.
void PV_Preclip_Head(short code, PX_Int_Rectangle const& rect, PX_Point const* segment, PX_DCI_Point* out,
                     PX_RGB32 const* colours, PX_RGB32* out_colour);
void PV_Preclip_Head(short code, PX_Int_Rectangle const& rect, PX_Point_D const* segment, PX_DCI_Point* out,
                     PX_RGB32 const* colours, PX_RGB32* out_colour);
void PV_Preclip_Tail(short code, PX_Int_Rectangle const& rect, PX_Point const* segment, PX_DCI_Point* out,
                     PX_RGB32 const* colours, PX_RGB32* out_colour);
void PV_Preclip_Tail(short code, PX_Int_Rectangle const& rect, PX_Point_D const* segment, PX_DCI_Point* out,
                     PX_RGB32 const* colours, PX_RGB32* out_colour);
bool PV_Preclip_Ends(short const* codes, PX_Int_Rectangle const& rect, PX_Point const* segment, PX_DCI_Point* out,
                     PX_RGB32 const* colours, PX_RGB32* out_colours);
bool PV_Preclip_Ends(short const* codes, PX_Int_Rectangle const& rect, PX_Point_D const* segment, PX_DCI_Point* out,
                     PX_RGB32 const* colours, PX_RGB32* out_colours);

// Triangulates one planar face given as loops of vertex indices (outer loop first,
// then holes). The callback receives the user pointer, a flag (1 for triangles of
// the convex strip, 0 otherwise) and three vertex indices.
void PV_Triangulate_Face(PX_Point const* points, PX_Vector const* normal, int const* face_list,
                         int const* face_list_end, void (*triangle)(void*, int, int, int, int), void* user);
