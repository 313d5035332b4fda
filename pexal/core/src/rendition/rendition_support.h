#pragma once
// What the rendition reads of its renderer: the current renderer options' palette,
// extent, buffer depth and pixel aspect.

#include "pexal/PX_Palette.h"
#include "pexal/PX_Types.h"

class PX_Renderer_Data;

PX_Palette PV_Renderer_Palette(PX_Renderer_Data const* renderer);
// local_extent() when the renderer works in local coordinates, else window_extent().
PX_Int_Rectangle PV_Renderer_Extent(PX_Renderer_Data const* renderer);
int PV_Renderer_Buffer_Depth(PX_Renderer_Data const* renderer);
float PV_Renderer_Pixel_Aspect(PX_Renderer_Data const* renderer);
