#pragma once
// Flattening of elliptical arcs in screen coordinates without the test for
// lying inside the window: the arc becomes a polyline drawn through the
// renderer's 2DI polyline actions, which cut it to the window.

#include "pexal/PX_Types.h"

class PX_Renderer_Data;
class PX_Rendition;

void PV_Draw_2D_Elliptical_Arc(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                               PX_Point const* centre, PX_Point const* radii, double start, double end,
                               double rotation, PX_RGB32 const* colour);
void PV_Draw_2DD_Elliptical_Arc(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                PX_Point_D const* centre, PX_Point_D const* radii, double start, double end,
                                double rotation, PX_RGB32 const* colour);

// The double-precision elliptical arc (no action slot of its own): inside the
// window it goes to the DC_Elliptical_Arc action with the centre and radii
// narrowed, otherwise it is flattened like PV_Draw_2DD_Elliptical_Arc.
void PV_Standard_Draw_2DD_Elliptical_Arc(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                         PX_Point_D const* centre, PX_Point_D const* radii, double start, double end,
                                         double rotation, PX_RGB32 const* colour);
