// 3D polygons: broken into triangles, each handed as a three-point set to the
// renderer's 3D polytriangle action, so a renderer that draws polytriangles
// itself also receives every polygon.

#include "PV_3D_Support.h"
#include "pexal/PV_Standard_3D.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Point_Set.h"
#include "pexal/PX_Polygon.h"

namespace {

struct Hand_Off {
    PX_Renderer_Data const* renderer;
    PX_Rendition const* rendition;
};

template <class P>
void send_triangle(P const* a, P const* b, P const* c, void* context)
{
    Hand_Off const& h = *static_cast<Hand_Off const*>(context);
    P const corners[3] = {*a, *b, *c};
    PX_Polytriangle const triangle(3, corners, false);
    pv3d::call<PX_Action::Draw_3D_Polytriangle>(h.renderer, h.rendition, &triangle);
}

void triangle_action(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* context)
{
    send_triangle(a, b, c, context);
}

void triangle_action_d(PX_Point_D const* a, PX_Point_D const* b, PX_Point_D const* c, void* context)
{
    send_triangle(a, b, c, context);
}

}  // namespace

void PV_Standard_Draw_3D_Polygon(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Polygon const* polygon)
{
    PX_Point_Set_Data const* const body = polygon != nullptr ? polygon->data() : nullptr;
    if (body == nullptr || body->count < 3 || (body->points == nullptr && body->points_d == nullptr))
        return;
    if (body->count == 3) {
        PX_Polytriangle const triangle = body->points != nullptr ? PX_Polytriangle(3, body->points, false)
                                                                 : PX_Polytriangle(3, body->points_d, false);
        pv3d::call<PX_Action::Draw_3D_Polytriangle>(renderer, rendition, &triangle);
        return;
    }
    Hand_Off hand_off{renderer, rendition};
    if (body->points != nullptr) {
        PX_Contour_Set contour(body->count, body->points, false);
        contour.data()->triangulate(&triangle_action, &hand_off);
    } else {
        PX_Contour_Set contour(body->count, body->points_d, false);
        contour.data()->triangulate(&triangle_action_d, &hand_off);
    }
}
