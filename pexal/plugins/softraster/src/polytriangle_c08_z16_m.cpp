// Textured palette triangles with depth buffer:
// the textured dispatchers, the modulated and plain texture members, and the
// lit texture member.
#include "szb_texture.h"

#include "pexal/PV_Standard_DC.h"

using namespace szb;

void SZB_DCI_Polytriangle_C08_Z16_T(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                    PX_RGB32 const* c, PX_Parameter const* parameters, int width, float const* w,
                                    PX_Vector const* normals)
{
    auto const standard = [&] {
        PV_Standard_Draw_DCI_Textured_Polytriangle(z, r, n, p, c, parameters, width, w, normals);
    };
    Textured_Route const route = textured_route(false, false, true, r, n, c, parameters, width, normals);
    if (route == Textured_Route::Lit) {
        SZB_DCI_Polytriangle_C08_Z16_L(z, r, n, p, c, parameters, width, normals);
        return;
    }
    follow_route(
        route, standard, standard, standard, [&] { SZB_DCI_Polytriangle_C08_Z16_M(z, r, n, p, c, parameters, width); },
        [&] { SZB_DCI_Polytriangle_C08_Z16_P(z, r, n, p, c, parameters, width); });
}

void SZB_DC_Polytriangle_C08_Z16_T(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p,
                                   PX_RGB32 const* c, PX_Parameter const* parameters, int width, float const* w,
                                   PX_Vector const* normals)
{
    auto const standard = [&] {
        PV_Standard_Draw_DC_Textured_Polytriangle(z, r, n, p, c, parameters, width, w, normals);
    };
    Textured_Route const route = textured_route(false, false, true, r, n, c, parameters, width, normals);
    if (route == Textured_Route::Lit) {
        SZB_DC_Polytriangle_C08_Z16_L(z, r, n, p, c, parameters, width, normals);
        return;
    }
    follow_route(
        route, standard, standard, standard, [&] { SZB_DC_Polytriangle_C08_Z16_M(z, r, n, p, c, parameters, width); },
        [&] { SZB_DC_Polytriangle_C08_Z16_P(z, r, n, p, c, parameters, width); });
}

void SZB_DCI_Polytriangle_C08_Z16_M(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                    PX_RGB32 const* c, PX_Parameter const* parameters, int width)
{
    Palette_Texture<false, 3> policy{z, contrast_index(r)};
    textured_strip(policy, z, r, n, p, c, parameters, width);
}

void SZB_DC_Polytriangle_C08_Z16_M(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p,
                                   PX_RGB32 const* c, PX_Parameter const* parameters, int width)
{
    with_rounded(n, p, true,
                 [&](PX_DCI_Point const* q) { SZB_DCI_Polytriangle_C08_Z16_M(z, r, n, q, c, parameters, width); });
}

void SZB_DCI_Polytriangle_C08_Z16_P(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                    PX_RGB32 const* c, PX_Parameter const* parameters, int width)
{
    Palette_Texture<false, 0> policy{z, contrast_index(r)};
    textured_strip(policy, z, r, n, p, c, parameters, width);
}

void SZB_DC_Polytriangle_C08_Z16_P(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p,
                                   PX_RGB32 const* c, PX_Parameter const* parameters, int width)
{
    with_rounded(n, p, true,
                 [&](PX_DCI_Point const* q) { SZB_DCI_Polytriangle_C08_Z16_P(z, r, n, q, c, parameters, width); });
}

void SZB_DCI_Polytriangle_C08_Z16_L(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                                    PX_RGB32 const* c, PX_Parameter const* parameters, int width,
                                    PX_Vector const* normals)
{
    Lit_Texture policy{z, r, contrast_index(r)};
    textured_strip(policy, z, r, n, p, c, parameters, width, normals);
}

void SZB_DC_Polytriangle_C08_Z16_L(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p,
                                   PX_RGB32 const* c, PX_Parameter const* parameters, int width,
                                   PX_Vector const* normals)
{
    with_rounded(n, p, true, [&](PX_DCI_Point const* q) {
        SZB_DCI_Polytriangle_C08_Z16_L(z, r, n, q, c, parameters, width, normals);
    });
}
