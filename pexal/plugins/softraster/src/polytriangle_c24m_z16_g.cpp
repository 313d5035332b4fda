// Gouraud RGB triangles with depth buffer under the pixel mask, stored:
// the fixed depth test, every span's depth by the general formula.
#include "szb_gouraud.h"

using namespace szb;

void SZB_DCI_Polytriangle_C24M_Z16_G(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                     PX_RGB32 const* c)
{
    if (depth_off(r)) {
        SZB_DCI_Polytriangle_C24M_Z00_G(z, r, n, p, c);
        return;
    }
    rgb_gouraud<Depth_Rule::Fixed, true, true, Shade_Write::Store>(
        z, r, n, p, c,
        [&](PX_DCI_Point const* q, PX_RGB32 const* k) { SZB_DCI_Polytriangle_C24M_Z16_C(z, r, 3, q, k, true); });
}

void SZB_DC_Polytriangle_C24M_Z16_G(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p,
                                    PX_RGB32 const* c)
{
    if (depth_off(r)) {
        SZB_DC_Polytriangle_C24M_Z00_G(z, r, n, p, c);
        return;
    }
    with_rounded(n, p, true, [&](PX_DCI_Point const* q) { SZB_DCI_Polytriangle_C24M_Z16_G(z, r, n, q, c); });
}
