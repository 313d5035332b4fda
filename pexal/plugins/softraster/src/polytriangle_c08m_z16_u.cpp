// Uniform palette triangles under the pixel mask, with depth buffer.
#include "szb_policies.h"

using namespace szb;

void SZB_DCI_Polytriangle_C08M_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p)
{
    if (depth_off(r)) {
        SZB_DCI_Polytriangle_C08M_Z00_U(z, r, n, p);
        return;
    }
    palette_uniform<Depth_Rule::Fixed, true>(z, r, n, p, false, false);
}

void SZB_DC_Polytriangle_C08M_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p)
{
    with_rounded(n, p, true, [&](PX_DCI_Point const* q) { SZB_DCI_Polytriangle_C08M_Z16_U(z, r, n, q); });
}
