// Uniform palette triangles without depth buffer.
#include "szb_policies.h"

#include "pexal/PV_Standard_DC.h"

using namespace szb;

void SZB_DCI_Polytriangle_C08_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p)
{
    if (too_complex(r)) {
        PV_Standard_Draw_DCI_Polytriangle(z, r, n, p);
        return;
    }
    if (masked_hand_over(z, r, [&] { SZB_DCI_Polytriangle_C08M_Z00_U(z, r, n, p); }))
        return;
    // Merge applies to solid spans only; patterned spans store plainly.
    palette_uniform<Depth_Rule::None, false>(z, r, n, p, merge(z, r), false);
}

void SZB_DC_Polytriangle_C08_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p)
{
    if (too_complex(r)) {
        PV_Standard_Draw_DC_Polytriangle(z, r, n, p);
        return;
    }
    with_rounded(n, p, false, [&](PX_DCI_Point const* q) { SZB_DCI_Polytriangle_C08_Z00_U(z, r, n, q); });
}
