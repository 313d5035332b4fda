// Gouraud RGB triangles with depth buffer, stored: the
// fixed depth test whatever the renderer's depth options say.
#include "pexal/PV_Standard_DC.h"
#include "szb_gouraud.h"

using namespace szb;

void SZB_DCI_Polytriangle_C24_Z16_G(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                    PX_RGB32 const* c)
{
    if (edges_only(r)) {
        SZB_Polytriangle_Edges(z, r, n, p);
        return;
    }
    if (blend_requested(r)) {
        SZB_DCI_Polytriangle_C32_Z16_G(z, r, n, p, c);
        return;
    }
    if (too_complex(r)) {
        PV_Standard_Draw_DCI_Gouraud_Polytriangle(z, r, n, p, c);
        return;
    }
    if (depth_off(r)) {
        SZB_DCI_Polytriangle_C24_Z00_G(z, r, n, p, c);
        return;
    }
    if (masked_hand_over(z, r, [&] { SZB_DCI_Polytriangle_C24M_Z16_G(z, r, n, p, c); }))
        return;
    rgb_gouraud<Depth_Rule::Fixed, false, false, Shade_Write::Store>(
        z, r, n, p, c,
        [&](PX_DCI_Point const* q, PX_RGB32 const* k) { SZB_DCI_Polytriangle_C24_Z16_C(z, r, 3, q, k, true); });
}

void SZB_DC_Polytriangle_C24_Z16_G(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p,
                                   PX_RGB32 const* c)
{
    if (blend_requested(r)) {
        SZB_DC_Polytriangle_C32_Z16_G(z, r, n, p, c);
        return;
    }
    if (too_complex(r)) {
        PV_Standard_Draw_DC_Gouraud_Polytriangle(z, r, n, p, c);
        return;
    }
    if (depth_off(r)) {
        SZB_DC_Polytriangle_C24_Z00_G(z, r, n, p, c);
        return;
    }
    with_rounded(n, p, true, [&](PX_DCI_Point const* q) { SZB_DCI_Polytriangle_C24_Z16_G(z, r, n, q, c); });
}
