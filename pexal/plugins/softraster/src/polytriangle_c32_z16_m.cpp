// Blended RGB textured triangles with depth buffer: the textured dispatchers
// and the modulated and plain texture members.
#include "szb_texture.h"

#include "pexal/PV_Standard_DC.h"

using namespace szb;

void SZB_DCI_Polytriangle_C32_Z16_T(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                    PX_RGB32 const* c, PX_Parameter const* parameters, int width, float const* w,
                                    PX_Vector const* normals)
{
    follow_route(
        textured_route(true, false, false, r, n, c, parameters, width, normals),
        [&] { SZB_Polytriangle_Edges(z, r, n, p); },
        [&] { SZB_DCI_Polytriangle_C32_Z16_T(z, r, n, p, c, parameters, width, w, normals); },
        [&] { PV_Standard_Draw_DCI_Textured_Polytriangle(z, r, n, p, c, parameters, width, w, normals); },
        [&] { SZB_DCI_Polytriangle_C32_Z16_M(z, r, n, p, c, parameters, width); },
        [&] { SZB_DCI_Polytriangle_C32_Z16_P(z, r, n, p, c, parameters, width); });
}

void SZB_DC_Polytriangle_C32_Z16_T(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p,
                                   PX_RGB32 const* c, PX_Parameter const* parameters, int width, float const* w,
                                   PX_Vector const* normals)
{
    follow_route(
        textured_route(true, false, false, r, n, c, parameters, width, normals),
        [&] { SZB_Polytriangle_Edges(z, r, n, p); },
        [&] { SZB_DC_Polytriangle_C32_Z16_T(z, r, n, p, c, parameters, width, w, normals); },
        [&] { PV_Standard_Draw_DC_Textured_Polytriangle(z, r, n, p, c, parameters, width, w, normals); },
        [&] { SZB_DC_Polytriangle_C32_Z16_M(z, r, n, p, c, parameters, width); },
        [&] { SZB_DC_Polytriangle_C32_Z16_P(z, r, n, p, c, parameters, width); });
}

void SZB_DCI_Polytriangle_C32_Z16_M(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                    PX_RGB32 const* c, PX_Parameter const* parameters, int width)
{
    RGB_Texture<true, 4> policy{r->contrast_color()};
    textured_strip(policy, z, r, n, p, c, parameters, width);
}

void SZB_DC_Polytriangle_C32_Z16_M(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p,
                                   PX_RGB32 const* c, PX_Parameter const* parameters, int width)
{
    with_rounded(n, p, true,
                 [&](PX_DCI_Point const* q) { SZB_DCI_Polytriangle_C32_Z16_M(z, r, n, q, c, parameters, width); });
}

void SZB_DCI_Polytriangle_C32_Z16_P(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                    PX_RGB32 const* c, PX_Parameter const* parameters, int width)
{
    RGB_Texture<true, 0> policy{r->contrast_color()};
    textured_strip(policy, z, r, n, p, c, parameters, width);
}

void SZB_DC_Polytriangle_C32_Z16_P(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p,
                                   PX_RGB32 const* c, PX_Parameter const* parameters, int width)
{
    with_rounded(n, p, true,
                 [&](PX_DCI_Point const* q) { SZB_DCI_Polytriangle_C32_Z16_P(z, r, n, q, c, parameters, width); });
}
