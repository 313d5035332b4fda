// Uniform palette triangles with depth buffer.
#include "szb_policies.h"

#include "pexal/PV_Standard_DC.h"

using namespace szb;

void SZB_DCI_Polytriangle_C08_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p)
{
    if (too_complex(r)) {
        PV_Standard_Draw_DCI_Polytriangle(z, r, n, p);
        return;
    }
    if (depth_off(r)) {
        SZB_DCI_Polytriangle_C08_Z00_U(z, r, n, p);
        return;
    }
    if (masked_hand_over(z, r, [&] { SZB_DCI_Polytriangle_C08M_Z16_U(z, r, n, p); }))
        return;
    palette_uniform<Depth_Rule::Fixed, false>(z, r, n, p, false, false);
}

void SZB_DC_Polytriangle_C08_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p)
{
    if (too_complex(r)) {
        PV_Standard_Draw_DC_Polytriangle(z, r, n, p);
        return;
    }
    with_rounded(n, p, true, [&](PX_DCI_Point const* q) { SZB_DCI_Polytriangle_C08_Z16_U(z, r, n, q); });
}
