// Placeholder standard 2D routines: each routine accepts its arguments and draws
// nothing, so that every action slot holding one is safe to call. The
// routines that transform, clip, break down and rasterise the primitives
// replace these definitions one by one.

#include "pexal/PV_Standard_2D.h"

void PV_Standard_Draw_2DI_Text(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, char const*,
                               int) {}
void PV_Standard_Draw_2DI_Text_Wide(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                    wchar_t const*, int) {}
