#pragma once
// Textured polytriangle members of the software z-buffer, all with the 16-bit
// depth buffer: the dispatchers (T) of the textured slots, which choose the
// modulated (M) or plain (P) texture member or the standard routine, and those
// members in the palette (C08, C08A with the alpha test) and RGB (C24
// stored, C32 blended) colour systems, in the clipped 2DI, DC
// (float points, rounded) and DCI (integer points) forms. Sampling is the
// nearest texel at coordinates interpolated in screen space, repeating or not
// tiling in u and v.

#include "softraster/SZB_Polytriangle.h"

#define SZB_T_MEMBER(form, point, name)                                                                   \
    void SZB_##form##_Polytriangle_##name##_T(Software_Z_Buffer*, PX_Rendition const*, int, point const*, \
                                              PX_RGB32 const*, PX_Parameter const*, int, float const*,    \
                                              PX_Vector const*);
#define SZB_MP_MEMBER(form, point, name, colouring)                                                                 \
    void SZB_##form##_Polytriangle_##name##_##colouring(Software_Z_Buffer*, PX_Rendition const*, int, point const*, \
                                                        PX_RGB32 const*, PX_Parameter const*, int);

SZB_T_MEMBER(DCI, PX_DCI_Point, C08_Z16)
SZB_T_MEMBER(DCI, PX_DCI_Point, C08A_Z16)
SZB_T_MEMBER(DC, PX_Point, C08_Z16)
SZB_T_MEMBER(DC, PX_Point, C08A_Z16)
SZB_T_MEMBER(DCI, PX_DCI_Point, C24_Z16)
SZB_T_MEMBER(DCI, PX_DCI_Point, C32_Z16)
SZB_T_MEMBER(DC, PX_Point, C24_Z16)
SZB_T_MEMBER(DC, PX_Point, C32_Z16)
SZB_MP_MEMBER(DCI, PX_DCI_Point, C08_Z16, M)
SZB_MP_MEMBER(DCI, PX_DCI_Point, C08_Z16, P)
SZB_MP_MEMBER(DCI, PX_DCI_Point, C08A_Z16, M)
SZB_MP_MEMBER(DCI, PX_DCI_Point, C08A_Z16, P)
SZB_MP_MEMBER(DC, PX_Point, C08_Z16, M)
SZB_MP_MEMBER(DC, PX_Point, C08_Z16, P)
SZB_MP_MEMBER(DC, PX_Point, C08A_Z16, M)
SZB_MP_MEMBER(DC, PX_Point, C08A_Z16, P)
SZB_MP_MEMBER(DCI, PX_DCI_Point, C24_Z16, M)
SZB_MP_MEMBER(DCI, PX_DCI_Point, C24_Z16, P)
SZB_MP_MEMBER(DCI, PX_DCI_Point, C32_Z16, M)
SZB_MP_MEMBER(DCI, PX_DCI_Point, C32_Z16, P)
SZB_MP_MEMBER(DC, PX_Point, C24_Z16, M)
SZB_MP_MEMBER(DC, PX_Point, C24_Z16, P)
SZB_MP_MEMBER(DC, PX_Point, C32_Z16, M)
SZB_MP_MEMBER(DC, PX_Point, C32_Z16, P)

// Clipped members: integer screen points cut to the rendition's clip rectangle.
SZB_T_MEMBER(2DI, PX_DCI_Point, C08_Z16)
SZB_T_MEMBER(2DI, PX_DCI_Point, C08A_Z16)
SZB_T_MEMBER(2DI, PX_DCI_Point, C24_Z16)
SZB_T_MEMBER(2DI, PX_DCI_Point, C32_Z16)
SZB_MP_MEMBER(2DI, PX_DCI_Point, C08_Z16, M)
SZB_MP_MEMBER(2DI, PX_DCI_Point, C08_Z16, P)
SZB_MP_MEMBER(2DI, PX_DCI_Point, C08A_Z16, M)
SZB_MP_MEMBER(2DI, PX_DCI_Point, C08A_Z16, P)
SZB_MP_MEMBER(2DI, PX_DCI_Point, C24_Z16, M)
SZB_MP_MEMBER(2DI, PX_DCI_Point, C24_Z16, P)
SZB_MP_MEMBER(2DI, PX_DCI_Point, C32_Z16, M)
SZB_MP_MEMBER(2DI, PX_DCI_Point, C32_Z16, P)

// The lit member (palette, depth): texels lit by the rendition's lights at
// the vertices through the material's shade.
void SZB_DCI_Polytriangle_C08_Z16_L(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*,
                                    PX_Parameter const*, int, PX_Vector const*);
void SZB_DC_Polytriangle_C08_Z16_L(Software_Z_Buffer*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*,
                                   PX_Parameter const*, int, PX_Vector const*);

#undef SZB_T_MEMBER
#undef SZB_MP_MEMBER
