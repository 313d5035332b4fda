#pragma once
// Dots, the blend weight table and the segment pre-clippers of the software
// z-buffer's line and point routines.

#include "pexal/PX_Types.h"

#include <cstdint>

class PX_Rendition;
class Software_Z_Buffer;

// Blend weight of an alpha byte: a for a below 255, 256 for 255, so that an
// opaque colour blends to itself.
extern int32_t const alphaTable[256];

// Coordinate range of the pre-clippers on both axes.
inline constexpr int32_t SZB_Preclip_Low = -4000;
inline constexpr int32_t SZB_Preclip_High = 28760;

// Clips the segment of two points to the pre-clip range. False when nothing of
// it lies there; otherwise both ends are written, a moved end placed on the
// border with its other coordinate and z interpolated and rounded to nearest
// and, with colours, its red, green, blue and alpha interpolated likewise; an
// unmoved end and its colour are copied.
bool preclip_RGBXYZ(PX_DCI_Point const* points, PX_DCI_Point* out, PX_RGB32 const* colors, PX_RGB32* out_colors);
// The same for a start and an end point; a cut end's z is interpolated when
// with_depth is true and 0 otherwise.
bool preclip_dci(PX_DCI_Point const* start, PX_DCI_Point const* end, PX_DCI_Point* out, bool with_depth);

// One pixel at the point in the given colour, or the rendition's colour for a
// null colour. Points outside the window draw nothing.
void SZB_DCI_Dot_C08_Z00(Software_Z_Buffer*, PX_Rendition const*, PX_DCI_Point const*, PX_RGB32 const*);
void SZB_DCI_Dot_C08_Z16(Software_Z_Buffer*, PX_Rendition const*, PX_DCI_Point const*, PX_RGB32 const*);
void SZB_DCI_Dot_C24_Z00(Software_Z_Buffer*, PX_Rendition const*, PX_DCI_Point const*, PX_RGB32 const*);
void SZB_DCI_Dot_C24_Z16(Software_Z_Buffer*, PX_Rendition const*, PX_DCI_Point const*, PX_RGB32 const*);
void SZB_DCI_Dot_C32_Z00(Software_Z_Buffer*, PX_Rendition const*, PX_DCI_Point const*, PX_RGB32 const*);
void SZB_DCI_Dot_C32_Z16(Software_Z_Buffer*, PX_Rendition const*, PX_DCI_Point const*, PX_RGB32 const*);
