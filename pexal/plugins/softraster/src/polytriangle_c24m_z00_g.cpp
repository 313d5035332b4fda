// Gouraud RGB triangles without depth buffer under the pixel mask, stored.
#include "szb_gouraud.h"

using namespace szb;

void SZB_DCI_Polytriangle_C24M_Z00_G(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                     PX_RGB32 const* c)
{
    rgb_gouraud<Depth_Rule::None, true, false, Shade_Write::Store>(
        z, r, n, p, c,
        [&](PX_DCI_Point const* q, PX_RGB32 const* k) { SZB_DCI_Polytriangle_C24M_Z00_C(z, r, 3, q, k, true); });
}

void SZB_DC_Polytriangle_C24M_Z00_G(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p,
                                    PX_RGB32 const* c)
{
    with_rounded(n, p, false, [&](PX_DCI_Point const* q) { SZB_DCI_Polytriangle_C24M_Z00_G(z, r, n, q, c); });
}
