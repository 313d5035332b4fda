// Gouraud blended RGB triangles without depth buffer, unmasked and masked.
#include "pexal/PV_Standard_DC.h"
#include "szb_gouraud.h"

using namespace szb;

void SZB_DCI_Polytriangle_C32_Z00_G(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                    PX_RGB32 const* c)
{
    if (too_complex(r)) {
        PV_Standard_Draw_DCI_Gouraud_Polytriangle(z, r, n, p, c);
        return;
    }
    if (masked_hand_over(z, r, [&] { SZB_DCI_Polytriangle_C32M_Z00_G(z, r, n, p, c); }))
        return;
    rgb_gouraud<Depth_Rule::None, false, false, Shade_Write::Blend>(
        z, r, n, p, c,
        [&](PX_DCI_Point const* q, PX_RGB32 const* k) { SZB_DCI_Polytriangle_C32_Z00_C(z, r, 3, q, k, true); });
}

void SZB_DCI_Polytriangle_C32M_Z00_G(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                     PX_RGB32 const* c)
{
    // Near-flat triangles go to the unmasked colorized member, which finds
    // the mask applying and draws them masked.
    rgb_gouraud<Depth_Rule::None, true, false, Shade_Write::Tested>(
        z, r, n, p, c,
        [&](PX_DCI_Point const* q, PX_RGB32 const* k) { SZB_DCI_Polytriangle_C32_Z00_C(z, r, 3, q, k, true); });
}

void SZB_DC_Polytriangle_C32_Z00_G(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p,
                                   PX_RGB32 const* c)
{
    if (too_complex(r)) {
        PV_Standard_Draw_DC_Gouraud_Polytriangle(z, r, n, p, c);
        return;
    }
    with_rounded(n, p, false, [&](PX_DCI_Point const* q) { SZB_DCI_Polytriangle_C32_Z00_G(z, r, n, q, c); });
}
