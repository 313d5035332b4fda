// Uniform blended RGB triangles without depth buffer: through the colorized member.
#include "szb_policies.h"

using namespace szb;

void SZB_DCI_Polytriangle_C32_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p)
{
    PX_RGB32 const face = face_color(r);
    SZB_DCI_Polytriangle_C32_Z00_C(z, r, n, p, &face, true);
}

void SZB_DC_Polytriangle_C32_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p)
{
    PX_RGB32 const face = face_color(r);
    SZB_DC_Polytriangle_C32_Z00_C(z, r, n, p, &face, true);
}
