#pragma once
// Gouraud polytriangle members of the software z-buffer: one colour per point,
// interpolated across each triangle, in the palette (C08, C08M) and RGB (C24,
// C24M, C32, C32M) colour systems, with or without the 16-bit depth buffer,
// in the DC (float points, rounded), DCI (integer points) and clipped 2DI
// forms. Triangles whose colours are nearly equal are filled with their first
// colour by the colorized member of the same colour system and depth mode.

#include "softraster/SZB_Polytriangle.h"

#define SZB_G_MEMBER(form, point, name)                                                                   \
    void SZB_##form##_Polytriangle_##name##_G(Software_Z_Buffer*, PX_Rendition const*, int, point const*, \
                                              PX_RGB32 const*);

SZB_G_MEMBER(DCI, PX_DCI_Point, C08_Z00)
SZB_G_MEMBER(DCI, PX_DCI_Point, C08_Z16)
SZB_G_MEMBER(DCI, PX_DCI_Point, C08M_Z00)
SZB_G_MEMBER(DCI, PX_DCI_Point, C08M_Z16)
SZB_G_MEMBER(DCI, PX_DCI_Point, C24_Z00)
SZB_G_MEMBER(DCI, PX_DCI_Point, C24_Z16)
SZB_G_MEMBER(DCI, PX_DCI_Point, C24M_Z00)
SZB_G_MEMBER(DCI, PX_DCI_Point, C24M_Z16)
SZB_G_MEMBER(DCI, PX_DCI_Point, C32_Z00)
SZB_G_MEMBER(DCI, PX_DCI_Point, C32_Z16)
SZB_G_MEMBER(DCI, PX_DCI_Point, C32M_Z00)
SZB_G_MEMBER(DC, PX_Point, C08_Z00)
SZB_G_MEMBER(DC, PX_Point, C08_Z16)
SZB_G_MEMBER(DC, PX_Point, C08M_Z00)
SZB_G_MEMBER(DC, PX_Point, C08M_Z16)
SZB_G_MEMBER(DC, PX_Point, C24_Z00)
SZB_G_MEMBER(DC, PX_Point, C24_Z16)
SZB_G_MEMBER(DC, PX_Point, C24M_Z00)
SZB_G_MEMBER(DC, PX_Point, C24M_Z16)
SZB_G_MEMBER(DC, PX_Point, C32_Z00)
SZB_G_MEMBER(DC, PX_Point, C32_Z16)
SZB_G_MEMBER(2DI, PX_DCI_Point, C08_Z00)
SZB_G_MEMBER(2DI, PX_DCI_Point, C08_Z16)
SZB_G_MEMBER(2DI, PX_DCI_Point, C24_Z00)
SZB_G_MEMBER(2DI, PX_DCI_Point, C24_Z16)
SZB_G_MEMBER(2DI, PX_DCI_Point, C32_Z00)
SZB_G_MEMBER(2DI, PX_DCI_Point, C32_Z16)

#undef SZB_G_MEMBER
