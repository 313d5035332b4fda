// Colorized RGB triangles under the pixel mask, with depth buffer: the fixed
// depth test, depth always written, every span's depth by the general formula.
#include "szb_policies.h"

using namespace szb;

void SZB_DCI_Polytriangle_C24M_Z16_C(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                     PX_RGB32 const* c, bool one)
{
    if (depth_off(r)) {
        SZB_DCI_Polytriangle_C24M_Z00_C(z, r, n, p, c, one);
        return;
    }
    rgb_colorized<Depth_Rule::Fixed, true, true, RGB_Kind::Store>(z, r, n, p, c, one, false, true);
}
