// Placeholder standard device-coordinate routines: each routine accepts its arguments and draws
// nothing, so that every action slot holding one is safe to call. The
// routines that transform, clip, break down and rasterise the primitives
// replace these definitions one by one.

#include "pexal/PV_Standard_DC.h"

void PV_Standard_Draw_DC_Colorized_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                            PX_Point const*, PX_RGB32 const*, bool) {}
void PV_Standard_Draw_DCI_Colorized_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                             PX_DCI_Point const*, PX_RGB32 const*, bool) {}
void PV_Standard_Draw_DC_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*) {}
void PV_Standard_Draw_DCI_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*) {
}
void PV_Standard_Draw_DC_Colorized_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int,
                                              PX_Point const*, PX_RGB32 const*, bool) {}
void PV_Standard_Draw_DCI_Colorized_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int,
                                               PX_DCI_Point const*, PX_RGB32 const*, bool) {}
void PV_Standard_Draw_DC_Ellipse(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                 PX_Point const*, double, double, double, PX_RGB32 const*) {}
void PV_Standard_Draw_DCI_Ellipse(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                  PX_DCI_Point const*, double, double, double, PX_RGB32 const*) {}
void PV_Standard_Draw_DC_Elliptical_Arc(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                        PX_Point const*, double, double, double, PX_RGB32 const*) {}
void PV_Standard_Draw_DCI_Elliptical_Arc(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                         PX_DCI_Point const*, double, double, double, PX_RGB32 const*) {}
void PV_Standard_Draw_DC_Dot(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_RGB32 const*) {
}
void PV_Standard_Draw_DCI_Dot(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                              PX_RGB32 const*) {}
