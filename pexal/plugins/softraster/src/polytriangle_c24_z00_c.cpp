// Colorized RGB triangles without depth buffer, stored.
#include "szb_policies.h"

#include "pexal/PV_Standard_DC.h"

using namespace szb;

void SZB_DCI_Polytriangle_C24_Z00_C(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                    PX_RGB32 const* c, bool one)
{
    if (blend_requested(r)) {
        SZB_DCI_Polytriangle_C32_Z00_C(z, r, n, p, c, one);
        return;
    }
    if (too_complex(r)) {
        PV_Standard_Draw_DCI_Colorized_Polytriangle(z, r, n, p, c, one);
        return;
    }
    if (merge(z, r)) {
        SZB_DCI_Polytriangle_C32_Z00_C(z, r, n, p, c, one);
        return;
    }
    if (masked_hand_over(z, r, [&] { SZB_DCI_Polytriangle_C24M_Z00_C(z, r, n, p, c, one); }))
        return;
    rgb_colorized<Depth_Rule::None, false, false, RGB_Kind::Store>(z, r, n, p, c, one, false, false);
}

void SZB_DC_Polytriangle_C24_Z00_C(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p,
                                   PX_RGB32 const* c, bool one)
{
    if (blend_requested(r)) {
        SZB_DC_Polytriangle_C32_Z00_C(z, r, n, p, c, one);
        return;
    }
    if (too_complex(r)) {
        PV_Standard_Draw_DC_Colorized_Polytriangle(z, r, n, p, c, one);
        return;
    }
    with_rounded(n, p, false, [&](PX_DCI_Point const* q) { SZB_DCI_Polytriangle_C24_Z00_C(z, r, n, q, c, one); });
}
