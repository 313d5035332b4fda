// Placeholder standard 3D routines: each routine accepts its arguments and draws
// nothing, so that every action slot holding one is safe to call. The
// routines that transform, clip, break down and rasterise the primitives
// replace these definitions one by one.

#include "pexal/PV_Standard_3D.h"

void PV_Standard_Draw_3D_Linestrip(PX_Renderer_Data const*, PX_Rendition const*, PX_Linestrip const*) {}
void PV_Standard_Draw_3D_Markerstrip(PX_Renderer_Data const*, PX_Rendition const*, PX_Markerstrip const*) {}
void PV_Standard_Draw_3D_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, PX_Polytriangle const*) {}
void PV_Standard_Draw_3D_Polyline(PX_Renderer_Data const*, PX_Rendition const*, PX_Polyline const*) {}
void PV_Standard_Draw_3D_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, PX_Polymarker const*) {}
void PV_Standard_Draw_3D_Polygon(PX_Renderer_Data const*, PX_Rendition const*, PX_Polygon const*) {}
void PV_Standard_Draw_3D_Text(PX_Renderer_Data const*, PX_Rendition const*, PX_Text const*) {}

// Until the rendition's transforms are in place no point can be placed on the
// device: each point is copied through unchanged with w = 0 and counts as
// behind the near limit (code 16), so callers draw nothing.
int PV_Transform_And_Clip(PX_Rendition const*, int count, PX_Point const* points, PX_Point* out_points,
                          float* out_w, short* out_codes, short* or_of_codes) {
    if (or_of_codes != nullptr) *or_of_codes = 0;
    if (count < 1 || points == nullptr) return 0;
    for (int i = 0; i < count; ++i) {
        if (out_points != nullptr) out_points[i] = points[i];
        if (out_w != nullptr) out_w[i] = 0.0f;
        if (out_codes != nullptr) out_codes[i] = 16;
    }
    if (or_of_codes != nullptr) *or_of_codes = 16;
    return 0;
}
