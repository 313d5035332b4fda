// Colorized RGB triangles under the pixel mask, without depth buffer, stored.
#include "szb_policies.h"

using namespace szb;

void SZB_DCI_Polytriangle_C24M_Z00_C(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                     PX_RGB32 const* c, bool one)
{
    if (blend_requested(r) || merge(z, r)) {
        SZB_DCI_Polytriangle_C32M_Z00_C(z, r, n, p, c, one);
        return;
    }
    rgb_colorized<Depth_Rule::None, true, false, RGB_Kind::Store>(z, r, n, p, c, one, false, false);
}
