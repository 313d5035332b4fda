// Uniform palette triangles under the pixel mask, without depth buffer.
#include "szb_policies.h"

using namespace szb;

void SZB_DCI_Polytriangle_C08M_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p)
{
    bool const m = merge(z, r);  // merge applies to patterned spans too
    palette_uniform<Depth_Rule::None, true>(z, r, n, p, m, m);
}
