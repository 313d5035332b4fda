// Colorized palette triangles under the pixel mask, without depth buffer.
#include "szb_policies.h"

using namespace szb;

void SZB_DCI_Polytriangle_C08M_Z00_C(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                     PX_RGB32 const* c, bool one)
{
    palette_colorized<Depth_Rule::None, true>(z, r, n, p, c, one);
}

void SZB_DC_Polytriangle_C08M_Z00_C(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p,
                                    PX_RGB32 const* c, bool one)
{
    with_rounded(n, p, false, [&](PX_DCI_Point const* q) { SZB_DCI_Polytriangle_C08M_Z00_C(z, r, n, q, c, one); });
}
