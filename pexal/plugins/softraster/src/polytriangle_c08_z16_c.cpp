// Colorized palette triangles with depth buffer.
#include "szb_policies.h"

#include "pexal/PV_Standard_DC.h"

using namespace szb;

void SZB_DCI_Polytriangle_C08_Z16_C(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                    PX_RGB32 const* c, bool one)
{
    if (too_complex(r)) {
        PV_Standard_Draw_DCI_Colorized_Polytriangle(z, r, n, p, c, one);
        return;
    }
    if (depth_off(r)) {
        SZB_DCI_Polytriangle_C08_Z00_C(z, r, n, p, c, one);
        return;
    }
    if (masked_hand_over(z, r, [&] { SZB_DCI_Polytriangle_C08M_Z16_C(z, r, n, p, c, one); }))
        return;
    palette_colorized<Depth_Rule::Fixed, false>(z, r, n, p, c, one);
}

void SZB_DC_Polytriangle_C08_Z16_C(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p,
                                   PX_RGB32 const* c, bool one)
{
    if (too_complex(r)) {
        PV_Standard_Draw_DC_Colorized_Polytriangle(z, r, n, p, c, one);
        return;
    }
    if (depth_off(r)) {
        SZB_DC_Polytriangle_C08_Z00_C(z, r, n, p, c, one);
        return;
    }
    with_rounded(n, p, true, [&](PX_DCI_Point const* q) { SZB_DCI_Polytriangle_C08_Z16_C(z, r, n, q, c, one); });
}
