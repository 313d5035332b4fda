// Placeholder standard device-coordinate routines: each routine accepts its arguments and draws
// nothing, so that every action slot holding one is safe to call. The
// routines that transform, clip, break down and rasterise the primitives
// replace these definitions one by one.

#include "pexal/PV_Standard_DC.h"

void PV_Standard_Draw_DC_Colorized_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                            PX_Point const*, PX_RGB32 const*, bool) {}
void PV_Standard_Draw_DCI_Colorized_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                             PX_DCI_Point const*, PX_RGB32 const*, bool) {}
