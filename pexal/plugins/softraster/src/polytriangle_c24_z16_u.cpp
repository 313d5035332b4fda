// Uniform RGB triangles with depth buffer: through the colorized members.
#include "szb_policies.h"

using namespace szb;

void SZB_DCI_Polytriangle_C24_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p)
{
    if (blend_requested(r)) {
        SZB_DCI_Polytriangle_C32_Z16_U(z, r, n, p);
        return;
    }
    PX_RGB32 const face = face_color(r);
    SZB_DCI_Polytriangle_C24_Z16_C(z, r, n, p, &face, true);
}

void SZB_DC_Polytriangle_C24_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p)
{
    if (blend_requested(r)) {
        SZB_DC_Polytriangle_C32_Z16_U(z, r, n, p);
        return;
    }
    PX_RGB32 const face = face_color(r);
    SZB_DC_Polytriangle_C24_Z16_C(z, r, n, p, &face, true);
}
